#pragma once

#include "Core/Base/Values/EObject.h"

// A part of a larger object (a content set's kind, for one). The two hooks do nothing here; a
// subclass that must act when it joins or leaves its owner overrides them.
class EComponent : public EObject {
public:
    virtual void onAttach() {}
    virtual void onDetach() {}
};
