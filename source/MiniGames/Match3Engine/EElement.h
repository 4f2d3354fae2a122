#pragma once

#include "MiniGames/Match3Engine/ETransform.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace NSMatch3 {

class EEffect;

// A node of the match-3 engine's own tree (board, cells, figures): a placement, a size and
// colour, children it does not own, the effects it runs (owned) and a busy state that tells the
// game rules not to touch it yet.
//
// Busy counting: whatever keeps a node busy during a tick (an effect step, a sleep) adds 1 to
// the counter; the tick ends by setting the flag from the counter and the counter back to 0, so
// a node stays busy exactly as long as something keeps counting.
class EElement : public ETransform {
public:
    enum Kind : int32_t { kPlain = 0, kBoard = 1, kCell = 2, kFigure = 3 };

    EElement();
    ~EElement() override;
    EElement(const EElement&) = delete;
    EElement& operator=(const EElement&) = delete;

    // Set up, start and the reserved hook: each passes the call on to every child in order.
    virtual void setup();
    virtual void tick();
    virtual void start();
    virtual void reservedHook7();
    // Draws the outline when the outline flag is set; otherwise nothing.
    virtual void render(float opacity);
    // The node's rectangle around its origin, corners TL, TR, BR, BL.
    virtual void getQuad(float corners[8]) const;
    // One step of every effect: finished effects are deleted, the others step or finish. An
    // effect with limit N steps N times, finishes on the following call and is deleted on the
    // call after that. Effects started meanwhile join the same pass.
    virtual void updateEffects();

    bool isBusy() const { return busyFlag || busyCounter > 0; }
    void addBusy() { ++busyCounter; }

    // Appends a child and makes this node its parent.
    void addChild(EElement* child);
    // Removes a child; the last child takes its place.
    void removeChild(EElement* child);
    const std::vector<EElement*>& children() const { return children_; }
    void clearChildren() { children_.clear(); }

    // Takes an effect into the list (EEffect::start calls this).
    void appendEffect(std::unique_ptr<EEffect> effect);
    // Finishes every running effect of that key: listener, then finish action.
    void finishEffects(int32_t key);
    // Deletes every effect without its finish action.
    void deleteEffects();
    const std::vector<std::unique_ptr<EEffect>>& effects() const { return effects_; }

    int32_t kind = kPlain;
    int32_t busyCounter = 0;
    bool busyFlag = false;
    bool outline = false;
    float width = 0;
    float height = 0;
    float red = 1;
    float green = 1;
    float blue = 1;
    float alpha = 1;
    float depth = 0;

private:
    std::vector<EElement*> children_;
    std::vector<std::unique_ptr<EEffect>> effects_;
};

} // namespace NSMatch3
