#pragma once

#include <cstdint>
#include <vector>

class KPixelShader;
class KWindow;

// Blend factors, numbered as the kit numbers them (source alpha / inverse source alpha is 4, 5).
enum KBlendFactor {
    K_BLEND_ZERO = 0,
    K_BLEND_ONE,
    K_BLEND_SRC_COLOR,
    K_BLEND_INV_SRC_COLOR,
    K_BLEND_SRC_ALPHA,
    K_BLEND_INV_SRC_ALPHA,
    K_BLEND_DST_ALPHA,
    K_BLEND_INV_DST_ALPHA,
    K_BLEND_DST_COLOR,
    K_BLEND_INV_DST_COLOR,
};

enum class KStencilFunc { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class KStencilOp { Keep, Zero, Replace, Increment, Decrement, Invert };

// The drawing state shared by every graphic: frame set-up, the world view and projection, the
// transform stack, the window clip rectangle, stencil, the current pixel shader and read-back.
// Main thread only (the thread whose OpenGL context is current).
//
// Coordinates are the game's logical units, y down. The projection maps the game resolution
// into the window's drawable area, letterboxed. While a render target is bound, one unit is one
// target pixel.
//
// Whoever presents, clears or reads the window outside the renderer flushes first (flush), since
// draws wait in a queue until a state change or a full buffer sends them.
class KRenderer {
public:
    // Takes the game resolution, viewport and world view from the window (its view listener).
    static void attachWindow(KWindow* window);
    // Without a window: the game resolution, letterboxed into the current drawable.
    static void setGameResolution(int width, int height);
    static int getGameWidth();
    static int getGameHeight();

    // Frame start: performs uploads queued by other threads, frees GL objects released there
    // and sets the letterboxed viewport for the current window's drawable size.
    static void beginFrame();
    // Sends every queued primitive to the GPU (drawing order is kept without it).
    static void flush();
    // Frees the renderer's own GL objects; call while the context is still current, before it goes.
    static void shutdown();

    // World view: the scene turned by `rotation` degrees (counter-clockwise on screen) and scaled
    // by `zoom` about the centre of the game resolution, then moved by (x, -y): as in the kit, the
    // view's y offset counts upward (the scene hands its camera's offset over with y negated).
    static void set2DView(float x, float y, float rotation, float zoom);
    static void reset2DView() { set2DView(0, 0, 0, 1); }

    // Transform stack: each push applies to what is drawn afterwards, the last push first.
    static void pushTranslation(float x, float y);
    static void pushRotation(float degrees);
    static void pushScale(float x, float y);
    static void popTransform();
    static int getTransformDepth();
    // Maps a point through the current transform stack (not the view).
    static void transformPoint(float& x, float& y);

    // Window clip rectangle in game units (after the view); disabled draws everywhere.
    static void setClipRect(bool enabled, float left, float top, float right, float bottom);
    // The clip state last set, so that a temporary clip can put it back.
    static void getClipRect(bool& enabled, float rect[4]);

    static void setClearColor(float r, float g, float b, float a);
    static void clear();
    static void clearStencil(int value);
    static void setColorWrite(bool enabled);
    static void setStencilTest(bool enabled);
    static void setStencilFunc(KStencilFunc func, int ref, unsigned mask);
    static void setStencilOps(KStencilOp fail, KStencilOp depthFail, KStencilOp pass);

    // The pixel shader used by every draw until set back to null.
    static void setPixelShader(KPixelShader* shader);
    static KPixelShader* getPixelShader();

    // Reads a rectangle of the bound framebuffer (window or render target) in its own pixels,
    // top row first, as 0xAARRGGBB words.
    static bool readPixels(int x, int y, int width, int height, std::vector<uint32_t>& out);
    static int getMaxTextureSize();
    // GPU draw calls issued so far (benchmarks report calls per frame).
    static uint64_t getDrawCallCount();
    // While on, draws into the window are prepared and counted but not sent: for a driver that
    // reads no pixels of the frame (a software rasterizer's fill is then most of a replay's
    // time). Render targets still draw, since their pictures outlive the frame.
    static void setWindowDrawsSkipped(bool skipped);
};
