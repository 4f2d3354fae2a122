#pragma once

namespace NSMatch3 {

class EElement;
class EField;

// The board as the effects of its cells see it.
class EFieldBoard {
public:
    virtual ~EFieldBoard() = default;
    // The cell's figure is released later in the same board tick, and gravity refills it.
    virtual void clearLater(EField& cell) = 0;
    // The figure moves to the end of the live figures, above figures of equal depth.
    virtual void drawOnTop(EElement& figure) = 0;
};

} // namespace NSMatch3
