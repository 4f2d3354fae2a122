/*
 * Moves one element around its resting state by sway, wander, pulse and fade. setup turns seconds
 * and percents into update steps and fractions, records the element's starting values and makes
 * the first random draws. Each update then advances the counters, writes the element's cells and,
 * when a counter reaches its period, starts the next round. Random amounts and periods are drawn
 * from the stored base values, not from the previous draw, so they do not drift.
 */
#include "SceneObjects/Animation/HoElementMotion.h"

#include "Platform/System/KRandom.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "Core/Base/Text/ENumbers.h"

#include <algorithm>
#include <cmath>

namespace {

// A fresh draw in [low, high) (for low < high): u x (high - low) + low, u = 32 random bits x 2^-32.
float draw(float low, float high) {
    // Multiplied in double, since a float cannot hold 32 random bits. A u of 0.5 over 50 to 120
    // gives 85.
    float u = float(double(KRandom::getRandom()) * (1.0 / 4294967296.0));
    return u * (high - low) + low;
}

float number(const EValue& cell) {
    return EValue::readNumber(&cell);
}

} // namespace

HoElementMotion::HoElementMotion(ESceneElement* owner, const HoMotionSettings& values)
    : element(owner), settings(values) {
    current = curvePoint(0);
}

HoMotionPoint HoElementMotion::curvePoint(float t) const {
    // Blends twice: at t = 0.5 the values 0, 10, 0 on one axis give 5 and 5, then 5. t = 0 gives
    // p0 and t = 1 gives p2.
    HoMotionPoint q0{p0.x + (p1.x - p0.x) * t, p0.y + (p1.y - p0.y) * t};
    HoMotionPoint q1{p1.x + (p2.x - p1.x) * t, p1.y + (p2.y - p1.y) * t};
    return {q0.x + (q1.x - q0.x) * t, q0.y + (q1.y - q0.y) * t};
}

void HoElementMotion::setup() {
    if (settings.enabled != 1 || !element)
        return;
    setUp = true;
    ESceneElement& e = *element;
    if (settings.swayPeriod > 0) {
        float a0 = number(e.angle);
        swayBaseAngle = a0;
        swayAmplitude = settings.swayAmplitude;
        swayUpper = a0 + swayAmplitude;
        swayLower = a0 - swayAmplitude;
        e.angle.setNumber(a0 - swayAmplitude);
        swayBaseAmplitude = swayAmplitude;
        swayDirection = false;
        // Seconds times 100 give the number of update calls in a period, so 2 becomes 200; the
        // other periods are converted alike.
        swayPeriod = swayBasePeriod = settings.swayPeriod * 100;
    }
    float x = number(e.x), y = number(e.y);
    // The wander is held around the position found here, so the element must already stand in its
    // place.
    wanderBaseX = x;
    wanderBaseY = y;
    wanderRangeX = wanderBaseRangeX = settings.wanderRangeX;
    wanderRangeY = wanderBaseRangeY = settings.wanderRangeY;
    wanderPeriod = wanderBasePeriod = settings.wanderPeriod * 100;
    p0 = {x, y};
    float rx = settings.wanderRangeX, ry = settings.wanderRangeY;
    // The control points go to opposite sides of the start: with a range of 40, p1.x lies 20 to 60
    // above x and p2.x 20 to 60 below it. On a curved axis newCurves replaces both, working from
    // this p2.
    p1.x = x + draw(0.5f * rx, 1.5f * rx);
    p2.x = x - draw(0.5f * rx, 1.5f * rx);
    wanderRangeX = draw(0.5f * rx, 1.5f * rx);
    current.x = x + wanderRangeX / 2;
    p1.y = y + draw(0.5f * ry, 1.5f * ry);
    p2.y = y - draw(0.5f * ry, 1.5f * ry);
    wanderRangeY = draw(0.5f * ry, 1.5f * ry);
    current.y = y + wanderRangeY / 2;
    // With sx at 0 neither base is taken, not even baseScaleY.
    if (number(e.sx) != 0) {
        baseScaleX = number(e.sx);
        baseScaleY = number(e.sy);
    }
    pulseX = pulseBaseX = settings.pulseAmountX * 0.01f;
    pulseY = pulseBaseY = settings.pulseAmountY * 0.01f;
    pulsePeriod = pulseBasePeriod = settings.pulsePeriod * 100;
    fadeInUse = settings.fadeAmount * 0.01f;
    fadeBase = settings.fadeAmount;
    fadePeriod = fadeBasePeriod = settings.fadePeriod * 100;
    if (settings.swayRandom) {
        swayPeriod = std::floor(draw(0.8f * swayBasePeriod, 1.2f * swayBasePeriod));
        swayAmplitude = draw(2 * swayBaseAmplitude / 3, swayBaseAmplitude / 3);
    }
    newCurves();
    if (settings.pulseRandom) {
        // m is a percentage: an amount of 10 gives a base of 0.1, and m = 80 makes the pulse 0.08
        // once the factor 0.01 below is applied.
        float m = draw(50, 120);
        pulseX = pulseBaseX * m;
        pulseY = pulseBaseY * m;
        pulsePeriod = draw(0.8f * pulseBasePeriod, 1.2f * pulseBasePeriod);
        pulseX *= 0.01f;
        pulseY *= 0.01f;
    }
    if (settings.fadeRandom) {
        fadePeriod = draw(0.8f * fadeBasePeriod, 1.2f * fadeBasePeriod);
        fadeInUse = draw(0, fadeBase) * 0.01f;
    }
}

void HoElementMotion::newCurves() {
    // A curved wander varies its period between 80 and 100 percent of the base; a pure cosine
    // keeps its own.
    if (settings.curveX || settings.curveY)
        wanderPeriod = draw(0.8f * wanderBasePeriod, wanderBasePeriod);
    if (settings.curveX)
        replan(false);
    if (settings.curveY)
        replan(true);
}

void HoElementMotion::replan(bool vertical) {
    float baseRange = vertical ? wanderBaseRangeY : wanderBaseRangeX;
    float range = draw(0.5f * baseRange, baseRange);
    float position = number(vertical ? element->y : element->x);
    float base = vertical ? wanderBaseY : wanderBaseX;
    float& start = vertical ? p0.y : p0.x;
    float& middle = vertical ? p1.y : p1.x;
    float& end = vertical ? p2.y : p2.x;
    start = position;
    // Truncation makes k 1 only for draws from about 0.68 up: 0.7 gives 1.065 and so 1, 0.5 gives
    // 0.475 and so 0. The first branch is thus taken about one time in three.
    int k = int(draw(0, 1) * 2.95f - 1);
    if (k > 0) {
        // The new middle is built from the old end, so it must be set before end is overwritten.
        middle = end + range / 2;
        // Turns back near the edge: with base 100 and range 20, position 115 gives 125 > 120 and
        // heads for 95, while 105 heads for 125.
        end = position + range / 2 > base + range ? position - range : position + range;
    } else {
        middle = end - range / 2;
        end = base - range > position - range / 2 ? position + range : position - range;
    }
}

void HoElementMotion::update() {
    // A motion that was never set up has its settings still in seconds and percents.
    if (settings.enabled == 0 || !setUp || !element)
        return;
    ESceneElement& e = *element;
    if (swayAmplitude != 0) {
        if (swayCounter < swayPeriod && swayPeriod > 0) {
            swayCounter += 1;
            float sign = swayDirection ? 1.0f : -1.0f;
            // 1 - cos runs from 0 to 2, so a swing covers twice the amplitude: base 10 and
            // amplitude 5, going up, pass 15 halfway and end at 20.
            e.angle.setNumber(swayBaseAngle + sign * (1 - std::cos(kPi * swayCounter / swayPeriod)) * swayAmplitude);
        }
        if (swayCounter >= swayPeriod && swayPeriod > 0) {
            float angle = number(e.angle);
            if (settings.swayRandom) {
                swayPeriod = std::floor(draw(0.8f * swayBasePeriod, 1.2f * swayBasePeriod));
                swayAmplitude = draw(2 * swayBaseAmplitude / 3, swayBaseAmplitude);
                // swayDirection still names the swing just finished, so true means the next one
                // goes down. With angle 20, swayLower 10 and a drawn amplitude of 8, 20 - 16 falls
                // below 10, so the amplitude becomes 5 and the swing ends at 10.
                if (swayDirection && swayLower > angle - 2 * swayAmplitude)
                    swayAmplitude = std::fabs(std::fabs(angle) - std::fabs(swayLower)) / 2;
                else if (!swayDirection && angle + 2 * swayAmplitude > swayUpper)
                    swayAmplitude = std::fabs(std::fabs(angle) - std::fabs(swayUpper)) / 2;
            }
            swayDirection = !swayDirection;
            // The next swing starts from the angle reached, so the angle does not jump.
            swayBaseAngle = angle;
            swayCounter = 0;
        }
    }
    if (wanderRangeX != 0 || wanderRangeY != 0) {
        if (float(wanderCounter) < wanderPeriod && wanderPeriod > 0) {
            ++wanderCounter;
            float k = float(wanderCounter);
            // t feeds the curves; the plain cosines below use k directly, so ease does not change
            // them.
            float t = settings.ease ? 0.5f - 0.5f * std::cos(kPi * k / wanderPeriod) : k / wanderPeriod;
            if (settings.curveX || settings.curveY)
                current = curvePoint(t);
            if (wanderRangeX != 0)
                e.x.setNumber(settings.curveX ? current.x
                                              : wanderBaseX + wanderRangeX * std::cos(2 * kPi * k / wanderPeriod));
            if (wanderRangeY != 0)
                e.y.setNumber(settings.curveY ? current.y
                                              : wanderBaseY + wanderRangeY * std::cos(2 * kPi * k / wanderPeriod));
        }
        if (float(wanderCounter) >= wanderPeriod && wanderPeriod > 0) {
            // Comes after x and y are written, because replan starts the next curve at the
            // element's present position.
            newCurves();
            wanderCounter = 0;
        }
    }
    if (float(pulseCounter) < pulsePeriod && pulsePeriod > 0) {
        ++pulseCounter;
        float wave = std::sin((2 * kPi * float(pulseCounter) + kPi) / pulsePeriod);
        // The floor of 0 keeps a pulse larger than the base scale from making the scale negative.
        if (pulseX != 0)
            e.sx.setNumber(std::max(0.0f, baseScaleX + pulseX * wave));
        if (pulseY != 0)
            e.sy.setNumber(std::max(0.0f, baseScaleY + pulseY * wave));
    }
    if (float(pulseCounter) >= pulsePeriod && pulsePeriod > 0) {
        // Over a long period the wave is close to 0 at its end, so changing the amplitude here
        // causes little jump.
        if (settings.pulseRandom) {
            float m = draw(50, 120);
            if (pulseBaseX != 0)
                pulseX = pulseBaseX * m;
            if (pulseBaseY != 0)
                pulseY = pulseBaseY * m;
            pulsePeriod = draw(0.8f * pulseBasePeriod, 1.2f * pulseBasePeriod);
            pulseX *= 0.01f;
            pulseY *= 0.01f;
        }
        pulseCounter = 0;
    }
    if (float(fadeCounter) < fadePeriod && fadePeriod > 0) {
        ++fadeCounter;
        // A negative fadeAmount lets the counter run but leaves opacityOffset unchanged.
        if (settings.fadeAmount >= 0)
            opacityOffset = fadeInUse * std::sin((2 * kPi * float(fadeCounter) - kPi / 2) / fadePeriod);
    }
    if (float(fadeCounter) >= fadePeriod && fadePeriod > 0) {
        if (settings.fadeRandom) {
            fadePeriod = draw(0.8f * fadeBasePeriod, 1.2f * fadeBasePeriod);
            fadeInUse = draw(0, fadeBase) * 0.01f;
        }
        fadeCounter = 0;
    }
}
