/*
 * Checks how a shader description becomes pixel shader constants, and how a loaded shader colours
 * what is drawn. The parsing tests go through ParsedShader, which loads a fixture file and then
 * parses the test's own text into the same shader, so that a bind has a pixel shader to write to
 * and the registers can be read back. The drawing tests blit a small picture between begin and end
 * and read pixels of the window. The log, the random seed and the base folder are shared through
 * static calls, so tests clear, seed or restore them around the calls that depend on them.
 */
#include "support/RenderTest.h"
#include "support/TestEnvironment.h"

#include "Platform/Files/KResource.h"
#include "Platform/Graphics/KGraphic.h"
#include "Platform/Graphics/KPixelShader.h"
#include "Platform/Graphics/KRenderer.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KRandom.h"
#include "SceneObjects/Drawing/HoShader.h"

#include <array>
#include <filesystem>
#include <string>

namespace {

using Register = std::array<float, 4>;

// Copies the four floats into an array so that a whole register compares with one ==. The shader
// needs its pixel shader by now, since the pointer is used unchecked.
Register constant(const HoShader& shader, int index) {
    const float* c = shader.getPixelShader()->getConstant(index);
    return {c[0], c[1], c[2], c[3]};
}

// A shader with a parsed description and a kit shader that is never compiled: `begin` sets
// the constants, which the test then reads back.
struct ParsedShader {
    HoShader shader;
    bool parsed;

    explicit ParsedShader(const std::string& text) {
        EXPECT_TRUE(shader.load("Drawing/fixtures/tint.shader")); // gives it a kit shader
        // Has to follow the load: the fixture brings two parameters of its own, and the case that
        // expects a count of 0 shows that parsing replaces them.
        parsed = shader.parse(text.c_str(), "test.shader");
    }
    void bind() {
        shader.begin();
        shader.end();
    }
};

// Makes a 4 x 4 picture of one colour and draws it through the shader over (0, 0)-(16, 16).
void drawShaded(HoShader& shader, KGraphic& graphic, uint32_t color) {
    std::vector<uint32_t> pixels(16, color);
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on to its
    // pixel checks.
    ASSERT_TRUE(graphic.makePictureFromArray(pixels.data(), 4, 4, true));
    shader.begin();
    graphic.stretchBlit(0, 0, 4, 4, 0, 0, 16, 16);
    shader.end();
}

} // namespace

using ShaderTest = RenderTest;

TEST_F(ShaderTest, parametersTakeRegistersInFileOrder) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<Register> registers;
    };
    // A float4 given "1,0.5" reads {1, 0.5, -1, -1}, while a float2 without values reads {-1, -1,
    // 0, 0}: -1 fills only the components the kind has, and the rest of the register is 0. Time
    // and pointer read 0 because nothing has called update yet.
    const Case cases[] = {
        {"no parameters", "pshader=glow.psh\npshader_gl=glow.glsl\n", {}},
        {"three kinds", "pshader_gl=a.glsl\nparam float amount=0.5\nparam time t=2\nparam pointer p\n",
         {{0.5f, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
        {"missing values count as -1", "pshader_gl=a.glsl\nparam float4 tint=1,0.5\nparam float2 f\n",
         {{1, 0.5f, -1, -1}, {-1, -1, 0, 0}}},
        {"a space before a value reads 0", "pshader_gl=a.glsl\nparam float a= 0.5\nparam float2 b=3, 4\n",
         {{0, 0, 0, 0}, {3, 0, 0, 0}}},
        {"unknown kinds take no register", "pshader_gl=a.glsl\nparam wobble w=1\nparam float f=7\nparams float g=1\n",
         {{7, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParsedShader s(c.text);
        EXPECT_TRUE(s.parsed);
        // Stops the test on a wrong count, because the loop below indexes parameters and registers
        // by the expected size.
        ASSERT_EQ(s.shader.paramCount(), int(c.registers.size()));
        s.bind();
        for (size_t i = 0; i < c.registers.size(); ++i) {
            EXPECT_EQ(s.shader.param(int(i))->registerIndex, int(i));
            EXPECT_EQ(constant(s.shader, int(i)), c.registers[i]) << "register " << i;
        }
    }
}

// Registers follow the order of the lines: 0 amount, 1 t, 2 p, 3 noise, 4 slow.
TEST_F(ShaderTest, timeRandomAndPointerChangeBetweenDraws) {
    ParsedShader s("pshader_gl=a.glsl\nparam float amount=0.5\nparam time t=2\nparam pointer p\n"
                   "param random noise=10,20\nparam time slow\n");
    const float pointer[2] = {12, 34};
    // The pointer is passed at step 50 only; the 49 updates after it pass null and must leave 12,
    // 34 in place.
    for (int step = 0; step < 100; ++step)
        s.shader.update(0.01f, step == 50 ? pointer : nullptr);
    // A fixed seed makes both draws repeatable, so the check that they differ cannot fail by
    // chance.
    KRandom::seed(7);
    s.bind();
    EXPECT_NEAR(constant(s.shader, 1)[0], 2.0f, 1e-4) << "0.01 x 100 x 2";
    EXPECT_EQ(constant(s.shader, 2), (Register{12, 34, 0, 0}));
    EXPECT_NEAR(constant(s.shader, 4)[0], 1.0f, 1e-4) << "a time without speed runs at 1";
    const float first = constant(s.shader, 3)[0];
    // No update runs between the two binds, so a new number can only come from binding itself.
    s.bind();
    const float second = constant(s.shader, 3)[0];
    EXPECT_GE(first, 10);
    EXPECT_LT(first, 20);
    EXPECT_NE(first, second) << "a fresh random number at every bind";
}

TEST_F(ShaderTest, descriptionNeedsAGlPixelShader) {
    HoShader shader;
    // The parse fails for want of a GL pixel shader, yet the names it did read stay in the
    // description.
    EXPECT_FALSE(shader.parse("pshader=glow.psh\nvshader=v.vsh\n", "d3d.shader"));
    EXPECT_EQ(shader.getDescription().pixelShader, "glow.psh");
    EXPECT_EQ(shader.getDescription().vertexShader, "v.vsh");
    // A line with only a key takes the key as its value.
    EXPECT_TRUE(shader.parse("pshader_gl\n", "bare.shader"));
    EXPECT_EQ(shader.getDescription().pixelShaderGl, "pshader_gl");

    std::string many = "pshader_gl=a.glsl\n";
    for (int i = 0; i < 17; ++i)
        many += "param float f" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    // Emptied first, so a mention of many.shader can only come from this parse. Too many
    // parameters are not an error: the surplus is dropped and the parse still succeeds.
    KLog::clear();
    EXPECT_TRUE(shader.parse(many.c_str(), "many.shader"));
    EXPECT_EQ(shader.paramCount(), HoShader::kMaxParams);
    EXPECT_NE(KLog::contents().find("many.shader"), std::string::npos);

    KLog::clear();
    EXPECT_FALSE(shader.load("Drawing/fixtures/missing.shader"));
    const std::string log = KLog::contents();
    EXPECT_NE(log.find("Error in Drawing/fixtures/missing.shader: the shader file does not exist"), std::string::npos)
        << log;

    KLog::setEcho(false);
    EXPECT_FALSE(shader.load("Drawing/fixtures/broken.shader"));
    // Reached even when the check above fails, since EXPECT carries on; an ASSERT there could
    // leave the echo off for later tests.
    KLog::setEcho(true);
}

TEST_F(ShaderTest, glslColoursWhatIsDrawnUntilItEnds) {
    HoShader shader;
    ASSERT_TRUE(shader.load("Drawing/fixtures/tint.shader"));
    EXPECT_EQ(shader.getDescription().pixelShader, "tint.psh");
    KGraphic white;
    drawShaded(shader, white, 0xFFFFFFFFu);
    EXPECT_EQ(KRenderer::getPixelShader(), nullptr);
    // Drawn after end, next to the shaded square, so it must come out in plain white.
    white.stretchBlit(0, 0, 4, 4, 16, 0, 32, 16);
    EXPECT_TRUE(pixelNear(pixel(8, 8), 0xFFFF8000, 1));
    EXPECT_TRUE(pixelNear(pixel(24, 8), 0xFFFFFFFF, 0));

    // A copy reads the same description and counts its own time.
    shader.update(0.5f);
    std::unique_ptr<HoShader> copy = shader.copy();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getDescription().pixelShaderGl, shader.getDescription().pixelShaderGl);
    ASSERT_EQ(copy->paramCount(), 2);
    EXPECT_EQ(static_cast<HoShaderParamTime*>(shader.param(1))->value, 0.5f);
    EXPECT_EQ(static_cast<HoShaderParamTime*>(copy->param(1))->value, 0);
    EXPECT_NE(copy->getPixelShader(), shader.getPixelShader());
}

TEST_F(ShaderTest, demoShimmerCompiles) {
    KResource::setBaseFolder(testsupport::sourceDir().string());
    HoShader shader;
    const bool loaded = shader.load("data/shaders/shimmer.shader");
    // Put back before the ASSERT, so that a failed load does not leave the source folder set for
    // the tests that follow.
    KResource::setBaseFolder(std::filesystem::current_path().string());
    ASSERT_TRUE(loaded);
    KGraphic grey;
    drawShaded(shader, grey, 0xFF808080u);
    // The band of light starts at the top-left corner; the far corner keeps the image.
    EXPECT_GT(pixel(0, 0) & 0xFF, 0xA0u);
    EXPECT_TRUE(pixelNear(pixel(15, 15), 0xFF808080u, 1));
}
