// The bubble-shooter board, drawn by the render element's picture.
#include "MiniGames/BubbleShooter/HoSceneBubbleShooter.h"

#include "Core/Graphics/HoQuadBatch.h"

namespace {

// A bubble shrunk to nothing has popped: neither it nor its pop picture shows.
void drawBubble(HoFigure& figure, float alpha) {
    if (figure.scaleX <= 0 || figure.scaleY <= 0)
        return;
    figure.render(alpha);
}

} // namespace

void HoSceneBubbleShooter::drawBoard(float alpha) {
    if (alpha <= 0)
        return;
    for (const auto* list : {&board_, &popping_, &falling_})
        for (const FigurePtr& bubble : *list)
            drawBubble(*bubble, alpha);
    if (shot_)
        shot_->render(alpha);
    HoQuadBatch::instance().flushBatch();
}
