// A figure's picture slots: its kind's pictures, the selection and explosion overlays.
#include "MiniGames/Match3Scene/HoScenesMatch3Effects.h"

#include "SceneObjects/Element/ESceneElement.h"

namespace {

float match3Scale(const EValue& value) {
    return value.kind() == vtNumber ? value.number() : 1;
}

} // namespace

void HoScenesMatch3::setFigureImage(Match3Figure& figure, Match3Image& slot, int kind, int mode) {
    if (kind < 0 || size_t(kind) >= kinds_.size())
        return;
    const Match3FigureKind& source = kinds_[size_t(kind)];
    ESceneElement* element = mode == 2 && source.foreground ? source.foreground : source.background;
    if (!element || !element->renderable) {
        slot.element = nullptr;
        return;
    }
    slot.element = element;
    // An imageless figure (size 0) keeps ratio 1 rather than dividing by zero.
    const float width = element->baseWidth * match3Scale(element->sx);
    const float height = element->baseHeight * match3Scale(element->sy);
    slot.widthRatio = figure.width > 0 ? width / figure.width : 1;
    slot.heightRatio = figure.height > 0 ? height / figure.height : 1;
    slot.animate = mode == 2;
    slot.visible = true;
    slot.updatesShown = 0;
    slot.duration = 0;
    slot.frame = 0;
    slot.firstUpdate = true;
    updateImageFrame(slot); // starts the clock and finds the source; not a shown update
    slot.updatesShown = 0;
}

void HoScenesMatch3::changeKind(Match3Figure& figure, int kind) {
    const Match3FigureKind& source = kinds_[size_t(kind)];
    figure.kindIndex = float(kind);
    figure.color = source.color;
    figure.type = source.type;
    figure.width = source.background ? source.background->baseWidth * match3Scale(source.background->sx) : 0;
    figure.height = source.background ? source.background->baseHeight * match3Scale(source.background->sy) : 0;
    figure.scaleX = figure.scaleY = 1;
    figure.destroying = figure.landed = false;
    setFigureImage(figure, figure.main, kind, 1);
    if (source.foreground) {
        setFigureImage(figure, figure.second, kind, 2);
    } else {
        figure.second.element = nullptr;
        figure.second.visible = false;
    }
}

void HoScenesMatch3::showOverlay(Match3Figure& figure, int kind, float duration) {
    // Without such a kind in the data no overlay shows.
    if (kind < 0 || size_t(kind) >= kinds_.size() || !kinds_[size_t(kind)].background)
        return;
    setFigureImage(figure, figure.overlay, kind, 1);
    figure.overlay.duration = duration;
}

void HoScenesMatch3::resetImageFrame(Match3Image& slot) {
    slot.frame = 0;
    slot.firstUpdate = true;
}

void HoScenesMatch3::stepParticleImages(Match3Figure&) {}

void HoScenesMatch3::releaseParticleImages(Match3Figure&) {}

