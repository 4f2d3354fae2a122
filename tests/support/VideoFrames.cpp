/*
 * Plays a clip in fixed steps and checks its pictures. playSteps gathers frame numbers and sampled
 * colours, expectedColour derives the colour a frame number should show, and expectColourNear
 * compares two colours channel by channel.
 */
#include "support/VideoFrames.h"

#include "Platform/Video/KVideoManager.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <array>

namespace testsupport {

std::filesystem::path videoFixture(const std::string& name) {
    return sourceDir() / "tests/Platform/fixtures/video" / name;
}

Rgba pixelAt(const KVideoFrame& frame, int x, int y) {
    // Rows lie back to back without padding; a frame without four bytes a pixel counts as opaque.
    const uint8_t* p = frame.pixels.data() + (static_cast<size_t>(y) * frame.width + x) * frame.bytesPerPixel;
    return {p[0], p[1], p[2], frame.bytesPerPixel == 4 ? p[3] : 255};
}

Rgba expectedColour(int frameNumber) {
    static const std::array<Rgba, 4> colours = {
        {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}};
    // Frames 0 to 4 are red, frame 7 gives 7 / 5 = 1, green, and frame 20 wraps round to red.
    return colours[static_cast<size_t>(frameNumber / 5) % 4];
}

void expectColourNear(const Rgba& got, const Rgba& want, const std::string& where) {
    constexpr int kSlack = 24;
    EXPECT_NEAR(got.r, want.r, kSlack) << where;
    EXPECT_NEAR(got.g, want.g, kSlack) << where;
    EXPECT_NEAR(got.b, want.b, kSlack) << where;
    EXPECT_NEAR(got.a, want.a, kSlack) << where;
}

std::vector<std::pair<int, int>> playSteps(KVideoManager& manager, KVideoClip* clip, int steps,
                                           std::vector<Rgba>* colours) {
    std::vector<std::pair<int, int>> shown;
    for (int step = 0; step < steps; ++step) {
        if (step > 0)
            manager.update(0.01);
        // At most one frame is taken a step, and it is read before popFrame gives it up.
        if (KVideoFrame* frame = clip->getNextFrame()) {
            shown.emplace_back(step, frame->number);
            if (colours)
                colours->push_back(pixelAt(*frame, frame->width / 4, frame->height / 4));
            clip->popFrame();
        }
    }
    return shown;
}

} // namespace testsupport
