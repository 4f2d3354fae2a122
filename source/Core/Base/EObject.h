#pragma once

// The root of the notification and content-type classes.
class EObject {
public:
    virtual ~EObject() = default;
};
