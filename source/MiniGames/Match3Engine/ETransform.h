#pragma once

namespace NSMatch3 {

class EElement;

// A node's placement relative to its parent: a point p of the node lands at
// R(angle) * ((p + offset) * scale) + position in the parent's space, and the parent carries it
// on. The last node of every chain is the board, whose space is the board element's in the scene.
class ETransform {
public:
    virtual ~ETransform() = default;

    // Four corners (x, y pairs) from this node's space to world space.
    virtual void transformQuad(float corners[8]) const;
    // A point, an accumulated scale and an accumulated angle (radians) to world space.
    virtual void toWorld(float point[2], float scale[2], float& angle) const;
    // A world point into this node's space: the exact inverse of toWorld's point mapping. An
    // axis of scale 0 maps to 0.
    virtual void toLocal(float point[2]) const;

    // One point from this node's space to its parent's.
    void toParent(float point[2]) const;

    float x = 0;
    float y = 0;
    float scaleX = 1;
    float scaleY = 1;
    float offsetX = 0; // moves the node's content inside its own frame
    float offsetY = 0;
    float angle = 0;   // radians
    EElement* parent = nullptr; // null for the board; not owned
};

} // namespace NSMatch3
