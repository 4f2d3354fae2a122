// A figure's picture slots: its kind's pictures, the selection and explosion overlays.
#include "MiniGames/Match3Scene/HoScenesMatch3Effects.h"

#include "Core/Base/Text/ENumbers.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Particles/HoParticlePools.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"
#include "SceneObjects/Scene/HoSceneHost.h"

namespace {

// A value that is not a number counts as scale 1, so an element without one keeps its base size.
float match3Scale(const EValue& value) {
    return value.kind() == vtNumber ? value.number() : 1;
}

// The element's instance starts once; with its "play" above 0.5 it starts full.
void startParticles(ESceneElement& element, HoParticleSystemInstance& instance) {
    if (instance.started)
        return;
    instance.start(&element, true, nullptr, &element, 0, 0, -1);
    if (EValue::readNumber(&element.play) > 0.5f)
        instance.preEmit();
}

} // namespace

// Runs when a slot's particle pointer is reset or replaced: the instance goes back to the pool it
// came from and is not deleted.
void Match3ParticleReturn::operator()(HoParticleSystemInstance* instance) const {
    if (pools)
        pools->giveInstance(instance);
}

// Moves the shared scene element to the figure's screen position for as long as this object lives.
// Figures of one kind use the same element, so the old position is saved first. screenX and
// screenY must be fresh, which means placeOnScreen runs before this.
HoScenesMatch3::ParticleStage::ParticleStage(ESceneElement& shown, const Match3Figure& figure)
    : element(shown), x(shown.transform.x), y(shown.transform.y) {
    element.transform.x.setNumber(figure.screenX);
    element.transform.y.setNumber(figure.screenY);
}

HoScenesMatch3::ParticleStage::~ParticleStage() {
    element.transform.x = x;
    element.transform.y = y;
}

// Mode 2 takes the kind's foreground and falls back to the background; other modes take the
// background. The figure's width and height must already be set, since the ratios divide by them.
// A kind out of range leaves the slot as it was, while a kind with nothing to render empties it.
void HoScenesMatch3::setFigureImage(Match3Figure& figure, Match3Image& slot, int kind, int mode) {
    if (kind < 0 || size_t(kind) >= kinds_.size())
        return;
    const Match3FigureKind& source = kinds_[size_t(kind)];
    ESceneElement* element = mode == 2 && source.foreground ? source.foreground : source.background;
    slot.particles.reset(); // the picture it showed gives its particles back
    if (!element || !element->renderable) {
        slot.element = nullptr;
        return;
    }
    slot.element = element;
    // An imageless figure (size 0) keeps ratio 1 rather than dividing by zero.
    const float width = element->baseWidth * match3Scale(element->sx);
    const float height = element->baseHeight * match3Scale(element->sy);
    // The ratio sizes a picture against its figure: an overlay 120 wide on a figure 80 wide gets
    // 1.5. A main picture gets 1, because changeKind took the figure's size from the same element.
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
    HoParticlePools* pools = host() ? host()->particlePools() : nullptr;
    if (element->particleSystem && pools) {
        slot.particles = Match3Particles(pools->takeInstance(nullptr), Match3ParticleReturn{pools});
        placeOnScreen(figure);
        ParticleStage stage(*element, figure);
        startParticles(*element, *slot.particles);
    }
}

// The kind must be a valid index, as it is used here before setFigureImage tests the range. Size
// is set ahead of the pictures because their ratios depend on it.
void HoScenesMatch3::changeKind(Match3Figure& figure, int kind) {
    const Match3FigureKind& source = kinds_[size_t(kind)];
    figure.kindIndex = float(kind);
    figure.color = source.color;
    figure.type = source.type;
    figure.width = source.background ? source.background->baseWidth * match3Scale(source.background->sx) : 0;
    figure.height = source.background ? source.background->baseHeight * match3Scale(source.background->sy) : 0;
    figure.scaleX = figure.scaleY = 1;
    // With destroying cleared, destroyFigure accepts the figure again and stepFigure lets it fall
    // and match in its new kind.
    figure.destroying = figure.landed = false;
    setFigureImage(figure, figure.main, kind, 1);
    // Tested here because mode 2 would otherwise fall back to the background and show the same
    // picture in both slots.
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
    // Set after setFigureImage, which zeroes it. A duration of 0 or less feeds particles without
    // limit.
    figure.overlay.duration = duration;
}

void HoScenesMatch3::resetImageFrame(Match3Image& slot) {
    slot.frame = 0;
    slot.firstUpdate = true;
}

void HoScenesMatch3::stepParticleImages(Match3Figure& figure) {
    for (Match3Image* slot : {&figure.main, &figure.second, &figure.overlay}) {
        if (!slot->particles || !slot->element)
            continue;
        ESceneElement& element = *slot->element;
        HoParticleSystemInstance& instance = *slot->particles;
        slot->updatesShown += 1;
        // With a duration of 20, updates 1 to 20 feed new particles. From update 21 the instance
        // gets 0 and runs on until it is no longer alive, when the slot gives it back.
        const bool feeding = slot->duration <= 0 || slot->updatesShown <= slot->duration;
        ParticleStage stage(element, figure);
        startParticles(element, instance);
        // A negative active asks for the particles to be cleared; writing 0 uses the request up,
        // so it does not repeat on the next step.
        if (roundToInt(EValue::readNumber(&element.active)) < 0) {
            instance.clear();
            element.active.setNumber(0);
        }
        instance.update(feeding ? roundToInt(2 * EValue::readNumber(&element.play)) : 0);
        if (!instance.alive)
            slot->particles.reset();
    }
}

void HoScenesMatch3::releaseParticleImages(Match3Figure& figure) {
    figure.main.particles.reset();
    figure.second.particles.reset();
    figure.overlay.particles.reset();
}

