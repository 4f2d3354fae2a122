#pragma once

#include "Core/Base/Containers/EArray.h"

// A tree of pointers: each node owns its child nodes, never its value.
template <class T>
class ETree {
public:
    explicit ETree(T* value = nullptr) : value_(value) {}
    ETree(const ETree&) = delete;
    ETree& operator=(const ETree&) = delete;
    ~ETree() { children_.deleteAll(); }

    T* value() const { return value_; }
    void setValue(T* value) { value_ = value; }
    const EArray<ETree*, 0>& children() const { return children_; }

    ETree* addChild(T* value) { return children_.append(new ETree(value)); }

    // Pre-order: this node's value first, then every child subtree in order.
    void forEach(void (T::*function)()) {
        if (value_)
            (value_->*function)();
        for (ETree* child : children_)
            child->forEach(function);
    }

    // The same walk, calling function on the object that member of each value points at.
    template <class M>
    void forEachMember(void (M::*function)(), M* T::*member) {
        if (value_ && value_->*member)
            ((value_->*member)->*function)();
        for (ETree* child : children_)
            child->forEachMember(function, member);
    }

private:
    T* value_;
    EArray<ETree*, 0> children_;
};
