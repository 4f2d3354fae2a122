// The ball-chain board, drawn by the render element's picture: markers between the balls by
// path index, the chain, the dying list and the shot.
#include "MiniGames/BallChain/HoSceneZuma.h"

#include "Core/Graphics/HoQuadBatch.h"

namespace {

// A flattened or invisible figure without children shows nothing: its quad is skipped.
void drawZumaFigure(HoFigure& figure, float alpha) {
    if (figure.children.empty() && (alpha <= 0 || figure.scaleX == 0 || figure.scaleY == 0))
        return;
    figure.render(alpha);
}

} // namespace

void HoSceneZuma::drawBoard(float alpha) {
    if (!setUp_)
        return;
    size_t m = 0;
    if (!markers_.empty())
        markers_[0]->render(alpha);
    for (const FigurePtr& ball : chain_) {
        while (m + 1 < markers_.size() && ball->pathIndex >= markers_[m]->pathIndex) {
            ++m;
            markers_[m]->render(alpha);
            // A marker may share the balls' texture: its quad must not join their batch.
            HoQuadBatch::instance().flushBatch();
        }
        ball->render(alpha);
    }
    for (size_t k = m + 1; k < markers_.size(); ++k)
        markers_[k]->render(alpha);
    // While a bomb plays out the other burst balls are not shown.
    bool bombPlaying = false;
    for (const FigurePtr& figure : dying_)
        bombPlaying = bombPlaying || (figure->kind == Figure::kBomb && figure->animated);
    for (const FigurePtr& figure : dying_)
        drawZumaFigure(*figure, bombPlaying && figure->kind != Figure::kBomb ? 0 : alpha);
    if (shot_)
        shot_->render(alpha);
}
