/*
 * Turns a camera placement, the script variables, zoom and shake into one offset, scale and angle,
 * and maps points through them in both directions. init comes first, because it stores the screen
 * centre that the view and the mappings are built on. reset and bounce change inputs only; they
 * reach the view at the next computeView.
 */
#include "SceneObjects/Camera/HoSceneCamera.h"

#include "Core/App/HoScreen.h"
#include "SceneObjects/Drawing/HoTransform.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kDegrees = M_PI / 180.0;

// R(degrees): the renderer's turn, counter-clockwise on a y-down screen.
void turn(double degrees, double& x, double& y) {
    const double c = std::cos(degrees * kDegrees), s = std::sin(degrees * kDegrees);
    // Copies of the old point, which both results need. At 90 degrees (1, 0) becomes (0, -1),
    // which is up on the screen.
    const double u = x, v = y;
    x = c * u + s * v;
    y = -s * u + c * v;
}

// Smallest x, largest x, smallest y, largest y of four corners.
void quadBounds(const float quad[8], float bounds[4]) {
    bounds[0] = std::min({quad[0], quad[2], quad[4], quad[6]});
    bounds[1] = std::max({quad[0], quad[2], quad[4], quad[6]});
    bounds[2] = std::min({quad[1], quad[3], quad[5], quad[7]});
    bounds[3] = std::max({quad[1], quad[3], quad[5], quad[7]});
}

} // namespace

// Starts from a default object, which also clears oldLogic and the bindings, so those have to be
// set after this call.
void HoSceneCamera::init(HoScene* owner) {
    *this = HoSceneCamera{};
    scene = owner;
    screenW_ = screenWidth;
    screenH_ = screenHeight;
    centreX_ = screenW_ / 2;
    centreY_ = screenH_ / 2;
    zoomCenterX = centreX_;
    zoomCenterY = centreY_;
}

void HoSceneCamera::reset() {
    zoom = 1;
    zoomCenterX = centreX_;
    zoomCenterY = centreY_;
    bounceX = bounceY = 0;
}

void HoSceneCamera::computeView(HoCameraPlacement& camera, const HoCameraVariables& variables) {
    if (oldLogic)
        computeOldView(camera, variables);
    else
        computeNewView(camera, variables);
}

void HoSceneCamera::computeOldView(const HoCameraPlacement& camera, const HoCameraVariables& variables) {
    float offsetX = 0, offsetY = 0, scale = 1, turnAngle = 0;
    if (camera.present && camera.visible) {
        const float s = camera.absScaleX;
        // With the centre at 512, a centerX of 612 and a scale of 2 give an offset of -50 and a
        // scale of 0.5. A hidden or absent CAMERA leaves the neutral values, so the variables,
        // zoom and bounce act alone.
        offsetX = -(camera.centerX - centreX_) / s;
        offsetY = -(camera.centerY - centreY_) / s;
        scale = 1 / s;
        turnAngle = camera.localAngle;
    }
    const float cs = variables.scale;
    viewOffsetX = centreX_ - zoomCenterX + (cs * offsetX - variables.x + bounceX) * zoom;
    viewScale = cs * scale * zoom;
    viewOffsetY = (offsetY * cs - variables.y + bounceY) * zoom + (centreY_ - zoomCenterY);
    viewAngle = turnAngle;
}

void HoSceneCamera::computeNewView(HoCameraPlacement& camera, const HoCameraVariables& variables) {
    const float b = zoom * variables.scale;
    // The shifts are in screen pixels: with zoom 2, an x variable of 30 and an absolute scale of
    // 1, absX moves by 15 and viewScale becomes 2, which is 30 on the screen. The placement
    // changes in place, so it must be filled afresh for each call or the shifts add up.
    camera.absX += (bounceX + zoomCenterX - centreX_ + variables.x) / b;
    camera.absY += (bounceY + zoomCenterY - centreY_ + variables.y) / b;
    camera.absScaleX /= b;
    camera.absScaleY /= b;

    double px = camera.absX, py = camera.absY;
    inverseScaleX = 1 / camera.absScaleX;
    inverseScaleY = 1 / camera.absScaleY;
    angle = -camera.absAngle;

    const double theta = camera.absAngle * kDegrees, c = std::cos(theta), s = std::sin(theta);
    if (camera.pivotX != 0.5f || camera.pivotY != 0.5f) {
        // Centre on the middle of the rectangle, not on its pivot.
        const double w = camera.baseWidth, h = camera.baseHeight;
        const double gx = w * camera.pivotX - w / 2, gy = -(h * camera.pivotY - h / 2);
        px -= gx * c - gy * s;
        py += gy * c + gx * s;
    }
    const double x = centreX_ - px, y = centreY_ - py;
    // Turned and scaled as sceneToScreen does it, so that the point px, py lands on the screen
    // centre. Both axes divide by absScaleX, because the view has a single scale.
    positionX = float((x * c - y * s) / camera.absScaleX);
    positionY = float((x * s + y * c) / camera.absScaleX);
    viewOffsetX = positionX;
    viewOffsetY = positionY;
    viewScale = 1 / camera.absScaleX;
    viewAngle = -camera.absAngle;

    // The rotated rectangle, as an image quad of the same placement is built.
    float quad[8];
    rotatedQuad(camera.absX, camera.absY, camera.baseWidth * camera.absScaleX, camera.baseHeight * camera.absScaleY,
                camera.pivotX, camera.pivotY, camera.absAngle, quad);
    quadBounds(quad, viewBounds);
}

void HoSceneCamera::bounce(float t, const HoCameraBounceSettings& settings) {
    constexpr float kE = 2.7182817f;
    constexpr float kTwoPi = float(2 * M_PI);
    // An axis whose frequency or amplitude is 0 keeps its last bounce value; reset clears it.
    if (settings.yFrequency != 0 && settings.yAmplitude != 0)
        bounceY = -std::fabs(std::sin(kTwoPi * t * settings.yFrequency)) * settings.yAmplitude *
                  std::pow(kE, -settings.yDecay * t);
    // The cosine starts at full swing, so an amplitude of 10 gives -10 at t = 0, while bounceY
    // starts from 0.
    if (settings.xFrequency != 0 && settings.xAmplitude != 0)
        bounceX = -settings.xAmplitude * std::pow(kE, -settings.xDecay * t) * std::cos(kTwoPi * t * settings.xFrequency);
}

void HoSceneCamera::screenToScene(float& x, float& y) const {
    if (viewScale == 0 || !std::isfinite(viewScale))
        return;
    // Undoes the view in reverse order: shift, scale, then turn. With centre 512, offset 20, scale
    // 2 and no angle, x = 732 gives u = 100 and the scene point 612.
    double u = (double(x) - centreX_ - viewOffsetX) / viewScale, v = (double(y) - centreY_ - viewOffsetY) / viewScale;
    turn(-viewAngle, u, v);
    x = float(u + centreX_);
    y = float(v + centreY_);
}

void HoSceneCamera::sceneToScreen(float& x, float& y) const {
    double u = double(x) - centreX_, v = double(y) - centreY_;
    turn(viewAngle, u, v);
    x = float(centreX_ + viewOffsetX + viewScale * u);
    y = float(centreY_ + viewOffsetY + viewScale * v);
}

bool HoSceneCamera::isQuadVisible(const float quad[8]) const {
    float b[4];
    quadBounds(quad, b);
    // Compares upright boxes, so a quad near a corner of a turned view may pass although it lies
    // outside the rectangle itself.
    return b[1] >= viewBounds[0] && b[0] <= viewBounds[1] && b[3] >= viewBounds[2] && b[2] <= viewBounds[3];
}
