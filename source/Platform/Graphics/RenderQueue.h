#pragma once

#include <cstdint>

class KPixelShader;

// The renderer's internal draw queue: every graphic and batch appends indexed triangles here.
// Consecutive primitives with the same state go to the GPU in one draw call; a state change,
// a full buffer, or any change of GL state (view, target, stencil, clip...) flushes first, so
// the drawing order always holds.
namespace render {

struct Vertex {
    float x, y;   // game units after the transform stack
    float u, v;   // 0..1
    uint32_t color; // bytes r, g, b, a
    float mu, mv; // mask texture coordinates, 0..1
};

struct State {
    unsigned texture = 0;
    unsigned mask = 0; // second texture whose alpha multiplies the result, or 0
    int blendSrc = 4;
    int blendDst = 5;
    KPixelShader* shader = nullptr;
    bool premultiplied = false; // texture colours already carry their alpha (render targets)
    bool tinted = true;         // false when every vertex colour is opaque white

    bool operator==(const State&) const = default;
};

// Room for `vertexCount` vertices and `indexCount` indices under `state`. Indices written by
// the caller are relative to the first returned vertex (`base` is added for the caller).
struct Primitive {
    Vertex* vertices;
    uint32_t* indices;
    uint32_t base;
};
Primitive append(const State& state, int vertexCount, int indexCount);

// The six indices of a quad whose corners run top-left, top-right, bottom-right, bottom-left.
// It splits along the top-right to bottom-left diagonal: Mesa's software rasteriser takes that
// pair of triangles for a rectangle and fills it on its fast path.
inline void quadIndices(uint32_t* indices, uint32_t base) {
    const uint32_t quad[6] = {base, base + 1, base + 3, base + 3, base + 1, base + 2};
    for (uint32_t index : quad)
        *indices++ = index;
}

// Applies the transform stack to the `count` vertices just written.
void transform(Vertex* vertices, int count);

uint32_t packColor(float r, float g, float b, float a);

// True on the thread whose GL context is current (the main thread).
bool hasContext();

// Deletes now when the context is current, else at the next frame start.
void releaseTexture(unsigned texture);
void releaseFramebuffer(unsigned framebuffer, unsigned renderbuffer);

// Render targets: the framebuffer stack (0 is the window).
void pushTarget(unsigned framebuffer, int width, int height);
void popTarget();

// Deletes a custom program and forgets the renderer's cached state of it (main thread).
void releaseProgram(unsigned program);

// Code that binds textures itself tells the renderer its cached binding is stale.
void forgetBoundTexture();

// A 1 x 1 white texture for solid fills.
unsigned whiteTexture();

// Binds `program` with the renderer's projection (used by custom pixel shaders).
unsigned compileProgram(const char* fragmentSource, const char* name);

} // namespace render
