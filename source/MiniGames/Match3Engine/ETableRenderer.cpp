#include "MiniGames/Match3Engine/ETable.h"

namespace NSMatch3 {

ETable::ERenderer::ERenderer(ETable& table, HoRenderable* image) : board(table), previous(image) {
    // The element still names its own picture (saves and file lists read it).
    name = previous ? previous->name : nullptr;
    blendMode = previous ? previous->blendMode : 0;
}

HoTexture* ETable::ERenderer::getTexture() { return previous ? previous->getTexture() : nullptr; }

KGraphic* ETable::ERenderer::getGraphic() { return previous ? previous->getGraphic() : nullptr; }

void ETable::ERenderer::getFrameRect(int32_t time, float rect[4]) {
    if (previous)
        previous->getFrameRect(time, rect);
    else
        HoSceneImage::getFrameRect(time, rect);
}

bool ETable::ERenderer::getLoopTime(int32_t time, int32_t& wrapped) {
    wrapped = 0;
    return previous && previous->getLoopTime(time, wrapped);
}

void ETable::ERenderer::acquire() {
    if (previous)
        previous->acquire();
}

void ETable::ERenderer::release() {
    if (previous)
        previous->release();
}

void ETable::ERenderer::draw(ESceneElement* element, float alpha, const float source[8], const float destination[8]) {
    if (previous)
        previous->draw(element, alpha, source, destination);
    board.render(alpha);
}

void ETable::ERenderer::collectFiles(EArray<const char*>& files) {
    if (previous)
        previous->collectFiles(files);
}

} // namespace NSMatch3
