#pragma once

class ESceneElement;

// Something asked before an element draws (mini-games that draw some pieces themselves, tools):
// answering false cancels the element's drawing for this frame. Hooks are borrowed: whoever
// adds one to ESceneElement::drawHooks takes it out before it goes.
class ESceneElementDrawHook {
public:
    virtual ~ESceneElementDrawHook() = default;
    virtual bool beforeDraw(ESceneElement& element, float alpha) = 0;
};
