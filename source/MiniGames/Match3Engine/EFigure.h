#pragma once

#include "MiniGames/Match3Engine/EElement.h"
#include "SceneObjects/Animation/ESceneElementProperty.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <memory>
#include <vector>

namespace NSMatch3 {

class EField;
class ETable;

// A piece of a board: a node of the board's tree (board, cell, figure) and a copy of a template
// element of the scene that gives it its look. Each tick the copy is placed where the tree puts
// it, then updated and ticked by the scene element machinery; the board draws it.
//
// Both bases name some fields alike (x, y, angle, alpha, parent): node() and element() say which
// one is meant. Figures come from the board's pool and go back there; the board owns them.
class EFigure : public EElement, public ESceneElement {
public:
    using Animations = std::vector<EElementAnimation>;

    EFigure();

    EElement& node() { return *this; }
    const EElement& node() const { return *this; }
    ESceneElement& element() { return *this; }
    const ESceneElement& element() const { return *this; }

    // Forgets what a previous use left: placement, effects, cell, sub-figures, permissions.
    void reset();

    // A prototype, marker or pattern from a template element (null: a figure that draws nothing).
    // Child elements of the template become sub-figures; a live figure joins the board's live
    // figures, which the board draws.
    void setupFromElement(ESceneElement* templateElement, ETable& owner, bool live);
    // A board figure cloned from a prototype, sharing its tracks; extra's sub-figures (the
    // pattern's) decorate it too. Null extra: none.
    void cloneFrom(EFigure& prototype, EFigure* extra);
    // Gives back the particle instance, deletes the effects, drops the element's pending blocks
    // unrun and returns every sub-figure to the board's pool. The figure itself is the caller's
    // to give back.
    void release();

    void tick() override;
    void render(float alpha) override;
    EValue* getMember(const char* member) override;
    // The board's figures' lifetime: a figure kept by a script or another scene reads as
    // nothing once its board is deleted (its scene's clear, a second settings pass).
    uint32_t memoryLifetime() const override;

    // Pushes the board's other figures away from this one's cell (needs a board and a cell).
    void pulse(float strength);

    // Permissions: a number other than 0, and the figure is not busy.
    bool allowsDrop() const { return allows(allowDrop); }
    bool allowsSelect() const { return allows(allowSelect); }
    bool allowsMatch() const { return allows(allowMatch); }

    int32_t kindId = 0;
    EValue allowDrop, allowSelect, allowMatch;
    std::shared_ptr<const Animations> animations; // a prototype's own tracks, shared by its clones
    ETable* board = nullptr;                      // null until set up
    std::vector<EFigure*> subFigures;             // from the same pool
    EField* cell = nullptr;                       // null when no cell holds it
    EValue row, column;
    float pulseVelocityX = 0;
    float pulseVelocityY = 0;
    EValue emitPulse;
    bool pulseResponse = true;
    EValue sleepTime; // seconds

private:
    bool allows(const EValue& permission) const {
        return permission.kind() == vtNumber && permission.number() != 0 && !isBusy();
    }
    // Runs the scene element's update and tick with the tree's placement added to its values.
    void placeAndTickElement();
    EFigure* takeSubFigure();
};

} // namespace NSMatch3
