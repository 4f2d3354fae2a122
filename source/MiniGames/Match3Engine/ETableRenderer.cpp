/*
 * Puts a board on screen through the element that carries it: the renderer keeps the element's
 * earlier picture and forwards texture, graphic, frame, loop, resource and file calls to it, while
 * draw adds the board. The earlier picture may be absent, so each call tests for it first. The
 * board is held by reference and has to outlive the renderer.
 */
#include "MiniGames/Match3Engine/ETable.h"

namespace NSMatch3 {

ETable::ERenderer::ERenderer(ETable& table, const HoRenderableLink& image) : board(table), previous(image) {
    // The element still names its own picture (saves and file lists read it).
    name = previous ? previous->name : nullptr;
    blendMode = previous ? previous->blendMode : 0;
}

HoTexture* ETable::ERenderer::getTexture() {
    HoRenderable* own = previous.get();
    return own ? own->getTexture() : nullptr;
}

KGraphic* ETable::ERenderer::getGraphic() {
    HoRenderable* own = previous.get();
    return own ? own->getGraphic() : nullptr;
}

void ETable::ERenderer::getFrameRect(int32_t time, float rect[4]) {
    if (HoRenderable* own = previous.get())
        own->getFrameRect(time, rect);
    else
        HoSceneImage::getFrameRect(time, rect);
}

bool ETable::ERenderer::getLoopTime(int32_t time, int32_t& wrapped) {
    // Set first, so the caller gets a defined value even without an earlier picture.
    wrapped = 0;
    HoRenderable* own = previous.get();
    return own && own->getLoopTime(time, wrapped);
}

void ETable::ERenderer::acquire() {
    if (HoRenderable* own = previous.get())
        own->acquire();
}

void ETable::ERenderer::release() {
    if (HoRenderable* own = previous.get())
        own->release();
}

void ETable::ERenderer::draw(ESceneElement* element, float alpha, const float source[8], const float destination[8]) {
    if (HoRenderable* own = previous.get())
        own->draw(element, alpha, source, destination);
    // Drawn last, so the board lies over the picture.
    board.render(alpha);
}

void ETable::ERenderer::collectFiles(EArray<const char*>& files) {
    if (HoRenderable* own = previous.get())
        own->collectFiles(files);
}

} // namespace NSMatch3
