#pragma once

// Something that takes part in the 10 ms update step.
class ETickable {
public:
    virtual ~ETickable() = default;
    virtual void tick() = 0;
};

// Something the update step moves and the frame draws at a depth (smaller is nearer).
class ERenderable : public ETickable {
public:
    virtual void render(float alpha) = 0;
    virtual float getZ() const = 0;
};
