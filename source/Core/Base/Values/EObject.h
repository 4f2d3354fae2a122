#pragma once

// The root of the notification and component classes.
class EObject {
public:
    virtual ~EObject() = default;
};
