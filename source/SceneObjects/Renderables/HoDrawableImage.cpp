/*
 * Keeps an image's pixels in memory so that their alpha can be erased and brought back, and shows
 * them through a graphic built from them. capture fills the pixels, remembers their alpha apart
 * and uploads. erase changes only the memory and sets changed; the next draw then uploads once,
 * however many strokes came before. restore uploads at once. Both keep totalAlpha in step with the
 * pixels, so how much is left can be read without a scan.
 */
#include "SceneObjects/Renderables/HoDrawableImage.h"

#include "Core/Graphics/HoTexture.h"
#include "Platform/Graphics/KGraphic.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Renderables/HoPixelReader.h"

#include <algorithm>
#include <cmath>

HoDrawableImage::~HoDrawableImage() = default;

void HoDrawableImage::getFrameRect(int32_t, float rect[4]) {
    rect[0] = rect[1] = 0;
    rect[2] = float(width);
    rect[3] = float(height);
}

bool HoDrawableImage::getLoopTime(int32_t, int32_t& wrapped) {
    wrapped = 0;
    return false;
}

void HoDrawableImage::acquire() {
    if (!pixels.empty())
        upload();
    else if (source)
        capture(source);
}

void HoDrawableImage::release() {
    graphic.reset();
    pixels = {};
    alphaMask = {};
}

void HoDrawableImage::clearImage() {
    release();
    changed = false;
    source = nullptr;
    width = height = 0;
    totalAlpha = 0;
}

void HoDrawableImage::upload() {
    if (!graphic)
        graphic = std::make_unique<KGraphic>();
    graphic->setSmooth(true);
    graphic->makePictureFromArray(pixels.data(), int(width), int(height), true);
    changed = false;
}

void HoDrawableImage::capture(ESceneElement* element) {
    if (!pixels.empty()) {
        upload();
        return;
    }
    clearImage();
    if (!element || !element->renderable)
        return;
    // clearImage has just set source to null. The parameter is a copy of the pointer, which is why
    // acquire can pass source itself.
    source = element;
    HoRenderable* shown = element->renderable.get();
    // An element that already shows a drawable image, perhaps this very one, has no texture to
    // ask. The sourceType and name of the earlier capture then stay in use, and through them a new
    // acquire finds the picture again.
    if (shown->kind != kRenderableDrawableImage) {
        if (HoTexture* texture = shown->getTexture()) {
            sourceType = texture->typeId;
            // An animated image has no name of its own: its frame's texture names the file.
            name = shown->name ? shown->name : texture->name;
        }
    }
    KImage image;
    // On failure the image stays empty but source remains set, so a later acquire tries again.
    if (!readTexturePixels(sourceType, name, image))
        return;
    width = uint32_t(image.width);
    height = uint32_t(image.height);
    pixels = std::move(image.pixels);
    // The mask has one byte for each pixel at the same index; restore depends on that.
    alphaMask.resize(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        alphaMask[i] = uint8_t(pixels[i] >> 24);
        totalAlpha += alphaMask[i];
    }
    upload();
}

void HoDrawableImage::restore() {
    if (pixels.empty() || !graphic)
        return;
    totalAlpha = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Only the top byte is replaced: 0x40112233 with a mask of 0xFF becomes 0xFF112233. The
        // colour needs no copy, because erase leaves it alone.
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | uint32_t(alphaMask[i]) << 24;
        totalAlpha += alphaMask[i];
    }
    upload();
}

void HoDrawableImage::erase(float x, float y, float radius, float strength, float hardness) {
    // Written as a negation so that NaN is turned away together with negative values; the tests
    // below use the same form.
    if (!(radius >= 0))
        return;
    if (!(strength >= 0 && strength <= 255))
        strength = 255;
    if (!(hardness >= 0 && hardness <= 1))
        hardness = 1;
    if (pixels.empty() || !graphic || !source)
        return;
    const float elementWidth = EValue::readNumber(&source->transform.width);
    const float elementHeight = EValue::readNumber(&source->transform.height);
    if (!(elementWidth != 0 && elementHeight != 0))
        return; // an element without a size covers no pixels
    // In double: offsets stay whole numbers and squares stay exact for any radius.
    const double sx = double(width) / elementWidth, sy = double(height) / elementHeight;
    // rx and ry are the radius in pixels, inner is the hard core in the element's units. For an
    // image of 200 x 100 on an element of 100 x 100, radius 10 and hardness 0.5 give rx 20, ry 10
    // and inner 5.
    const double rx = sx * radius, ry = sy * radius, inner = double(radius) * hardness;
    const double centreX = sx * x, centreY = sy * y;
    // Only the offsets whose pixel can lie inside the image are walked: a huge radius or a far
    // centre costs no more than the image.
    const auto firstStep = [](double centre, double r) { return std::max(0.0, std::floor(r - centre - 1) - 1); };
    // The walk ends at the far rim or just past the image edge, whichever comes first. With a size
    // of 200 and r 10, centre 50 gives 20 steps; centre 195 gives 16, and the range test on the
    // pixel drops the one beyond the edge.
    const auto lastStep = [](double centre, double r, double size) {
        return std::min(std::ceil(2 * r), std::ceil(size - centre + r) + 1);
    };
    const double rowEnd = lastStep(centreY, ry, height), columnEnd = lastStep(centreX, rx, width);
    for (double rowStep = firstStep(centreY, ry); rowStep < rowEnd; ++rowStep) {
        const double dy = -ry + rowStep;
        if (!(dy < ry))
            break;
        const double row = std::trunc(centreY + dy);
        if (!(row >= 0 && row < height))
            continue;
        for (double columnStep = firstStep(centreX, rx); columnStep < columnEnd; ++columnStep) {
            const double dx = -rx + columnStep;
            if (!(dx < rx))
                break;
            // Dividing by the scale turns pixels back into the element's units, so the eraser is
            // round on the element even where it is an ellipse in the image.
            const double d = std::sqrt((dx / sx) * (dx / sx) + (dy / sy) * (dy / sy));
            if (!(d <= radius))
                continue;
            const double column = std::trunc(centreX + dx);
            if (!(column >= 0 && column < width))
                continue;
            // At the hard core (or when the core reaches the rim) the full strength.
            int amount = int(strength);
            // Strength 200, radius 10 and inner 5 take 200 / 5 * 2.5 = 100 at distance 7.5. The
            // second condition avoids a division by zero at hardness 1.
            if (d >= inner && radius > inner)
                amount = int(strength / (radius - inner) * (radius - d));
            uint32_t& pixel = pixels[size_t(row) * width + size_t(column)];
            const int alpha = int(pixel >> 24);
            // Taking no more than the pixel has keeps the alpha byte from wrapping around and
            // totalAlpha equal to the real sum.
            amount = std::min(amount, alpha);
            if (amount <= 0)
                continue;
            pixel = (pixel & 0x00FFFFFFu) | uint32_t(alpha - amount) << 24;
            totalAlpha -= uint32_t(amount);
            changed = true;
        }
    }
}

void HoDrawableImage::draw(ESceneElement* element, float alpha, const float*, const float*) {
    if (!graphic || !element)
        return;
    if (changed)
        upload();
    const HoTransform& place = element->transform;
    const float x = EValue::readNumber(&place.x), y = EValue::readNumber(&place.y);
    const float halfWidth = EValue::readNumber(&place.width) / 2, halfHeight = EValue::readNumber(&place.height) / 2;
    graphic->setColor(EValue::readNumber(&element->r), EValue::readNumber(&element->g),
                      EValue::readNumber(&element->b), EValue::readNumber(&element->alpha) * alpha);
    // The element's x and y are its centre: x 100 with a width of 40 covers 80 to 120.
    graphic->stretchBlit(0, 0, float(width), float(height), x - halfWidth, y - halfHeight, x + halfWidth,
                         y + halfHeight);
}

void HoDrawableImage::collectFiles(EArray<const char*>& files) {
    if (name)
        files.append(name);
}
