/*
 * Gathers the vertices of many draws in one CPU queue and sends them to OpenGL as a single indexed
 * draw. append decides whether a draw can join the queue, and drawQueued binds program,
 * projection, textures and blending, then submits and empties it. Calls that change the view,
 * clip, stencil or target flush first, so queued vertices are drawn under the old settings. One
 * Renderer holds this state along with a cache of GL bindings, which code that binds textures
 * elsewhere must reset. ensureReady creates the GL objects on demand and again for a new context.
 */
#include "Platform/Graphics/KRenderer.h"

#include "Platform/Graphics/KGraphic.h"
#include "Platform/System/KLog.h"
#include "Platform/Graphics/KPixelShader.h"
#include "Platform/System/KWindow.h"
#include "Platform/Graphics/RenderPrograms.h"
#include "Platform/Graphics/RenderQueue.h"
#include "Platform/Graphics/RenderTransform.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

namespace {

constexpr int kQueueVertices = 65536; // 16384 quads: the largest batch
// Six indices for each of those quads: 16384 x 6 = 98304. A long fan needs nearly three indices
// per vertex and reaches this limit first.
constexpr int kQueueIndices = 98304;

using render::Affine;
using render::rotation;

// projectionStamp tells which projection the program was last given. It starts at 0 and the
// renderer's at 1, so a new program gets the matrix at its first draw.
struct Program {
    GLuint id = 0;
    GLint projection = -1;
    unsigned projectionStamp = 0;
};

struct Target {
    GLuint framebuffer;
    int width;
    int height;
};

// The queued vertices all share one state, and the bound and blend fields mirror what GL currently
// has set.
struct Renderer {
    SDL_GLContext context = nullptr;
    GLuint vao = 0, vbo = 0, ibo = 0, white = 0;
    Program plain, masked, plainPremultiplied, maskedPremultiplied, untinted;
    std::vector<Program> custom; // looked up by id for user shaders
    unsigned projectionStamp = 1;

    std::vector<render::Vertex> vertices;
    std::vector<uint32_t> indices;
    render::State state;

    KWindow* window = nullptr;
    int gameWidth = 0, gameHeight = 0;
    int drawableWidth = 0, drawableHeight = 0;
    int viewportX = 0, viewportY = 0, viewportWidth = 0, viewportHeight = 0;
    std::vector<Target> targets;

    float viewX = 0, viewY = 0, viewRotation = 0, viewZoom = 1;
    // Holds the transforms to go back to; current is the product in force.
    std::vector<Affine> stack;
    Affine current;
    bool currentIdentity = true;

    bool clipEnabled = false;
    float clip[4] = {};
    float clearColor[4] = {0, 0, 0, 1};
    KPixelShader* shader = nullptr;

    // Zero means unknown or unbound, so the next draw binds again.
    GLuint boundTexture = 0, boundMask = 0;
    uint64_t drawCalls = 0; // for benchmarks: GPU draw calls so far
    bool windowDrawsSkipped = false;
    GLuint boundProgram = 0;
    // No blend factor is -1, so the first draw after a reset sets the blending.
    int blendSrc = -1, blendDst = -1;
    bool blendPremultiplied = false;
};

Renderer& renderer() {
    static Renderer r;
    return r;
}

// Guards the two lists below, which threads without a GL context fill and beginFrame empties.
std::mutex& releaseLock() {
    static std::mutex m;
    return m;
}
std::vector<GLuint>& releasedTextures() {
    static std::vector<GLuint> v;
    return v;
}
std::vector<std::pair<GLuint, GLuint>>& releasedFramebuffers() {
    static std::vector<std::pair<GLuint, GLuint>> v;
    return v;
}

Program programOf(GLuint id) {
    Program p;
    p.id = id;
    p.projection = glGetUniformLocation(id, "projection");
    return p;
}

// Records the program as bound without a glUseProgram of its own, so it relies on
// linkWithVertexStage leaving the new program in use.
Program makeProgram(const std::string& source, const char* name) {
    const GLuint id = render::linkWithVertexStage(source.c_str(), name);
    renderer().boundProgram = id;
    return programOf(id);
}

// Only forgets names and deletes nothing, so shutdown has to delete first. View, transforms and
// clip are kept and are applied again in a new context.
void forgetObjects(Renderer& r) {
    r.vao = r.vbo = r.ibo = r.white = 0;
    r.plain = r.masked = r.plainPremultiplied = r.maskedPremultiplied = r.untinted = Program();
    r.custom.clear();
    r.boundTexture = r.boundMask = r.boundProgram = 0;
    r.blendSrc = r.blendDst = -1;
    r.targets.clear();
}

void applyViewport();
void applyClip();

// Makes the renderer's GL objects for the current context (again after a context change).
bool ensureReady() {
    Renderer& r = renderer();
    SDL_GLContext context = SDL_GL_GetCurrentContext();
    if (!context)
        return false;
    // The quick way out for nearly every call, as ensureReady guards most entry points.
    if (r.context == context && r.vao)
        return true;
    // Object names from another context mean nothing in this one.
    forgetObjects(r);
    r.context = context;
    glGenVertexArrays(1, &r.vao);
    glBindVertexArray(r.vao);
    glGenBuffers(1, &r.vbo);
    glGenBuffers(1, &r.ibo);
    glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
    // The index buffer binding is stored in the vertex array object, which is why drawQueued binds
    // only the vertex buffer again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.ibo);
    const GLsizei stride = sizeof(render::Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(render::Vertex, x));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(render::Vertex, u));
    glEnableVertexAttribArray(2);
    // Normalised, so a colour byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, (void*)offsetof(render::Vertex, color));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(render::Vertex, mu));
    using render::BuiltInProgram;
    r.plain = makeProgram(render::builtInSource(BuiltInProgram::Plain), "built-in image program");
    r.masked = makeProgram(render::builtInSource(BuiltInProgram::Masked), "built-in mask program");
    r.plainPremultiplied = makeProgram(render::builtInSource(BuiltInProgram::PlainPremultiplied), "built-in target program");
    r.maskedPremultiplied =
        makeProgram(render::builtInSource(BuiltInProgram::MaskedPremultiplied), "built-in masked target program");
    r.untinted = makeProgram(render::builtInSource(BuiltInProgram::Untinted), "built-in untinted program");
    glGenTextures(1, &r.white);
    glBindTexture(GL_TEXTURE_2D, r.white);
    const uint32_t white = 0xFFFFFFFF;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    r.boundTexture = r.white;
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Rows of 32-bit pixels are multiples of four bytes at any width, so this alignment adds no
    // padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    r.vertices.reserve(kQueueVertices);
    r.indices.reserve(kQueueIndices);
    r.projectionStamp++;
    applyViewport();
    applyClip();
    return true;
}

// The innermost render target sets the coordinate range. Without one it is the game size, which
// can differ from the window's pixels.
int targetWidth() {
    Renderer& r = renderer();
    return r.targets.empty() ? r.gameWidth : r.targets.back().width;
}

int targetHeight() {
    Renderer& r = renderer();
    return r.targets.empty() ? r.gameHeight : r.targets.back().height;
}

// An attached window decides the game size when it has one; otherwise the value from
// setGameResolution stands. With no window, an unset game size falls back to the drawable size.
void updateDrawableSize() {
    Renderer& r = renderer();
    if (r.window) {
        r.window->getDrawableSize(r.drawableWidth, r.drawableHeight);
        if (r.window->getGameWidth() > 0 && r.window->getGameHeight() > 0) {
            r.gameWidth = r.window->getGameWidth();
            r.gameHeight = r.window->getGameHeight();
        }
        return;
    }
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (window)
        SDL_GL_GetDrawableSize(window, &r.drawableWidth, &r.drawableHeight);
    if (r.gameWidth <= 0 || r.gameHeight <= 0) {
        r.gameWidth = r.drawableWidth;
        r.gameHeight = r.drawableHeight;
    }
}

void applyViewport() {
    Renderer& r = renderer();
    if (!r.targets.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, r.targets.back().framebuffer);
        glViewport(0, 0, r.targets.back().width, r.targets.back().height);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // The window decides the viewport (letterboxed or stretched); without one, letterboxed.
        // Its origin is the top left, GL's the bottom left.
        const KRect v = r.window ? r.window->getViewport()
                                 : KWindow::computeViewport(r.drawableWidth, r.drawableHeight, r.gameWidth,
                                                            r.gameHeight, true);
        r.viewportX = v.x;
        // With a drawable height of 1000, a viewport whose top is at 60 and whose height is 900
        // starts at 1000 - 60 - 900 = 40 from the bottom.
        r.viewportY = r.drawableHeight - v.y - v.height;
        r.viewportWidth = v.width;
        r.viewportHeight = v.height;
        glViewport(r.viewportX, r.viewportY, r.viewportWidth, r.viewportHeight);
    }
    // The projection depends on the target's size and direction. Raising the stamp makes each
    // program fetch the new matrix when it next draws.
    r.projectionStamp++;
}

// The clip is stored in game units, or in pixels inside a render target, so it must be worked out
// again after each change of viewport or target.
void applyClip() {
    Renderer& r = renderer();
    if (!r.clipEnabled) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    double sx, sy, ox, oy;
    int height;
    bool flip;
    if (r.targets.empty()) {
        sx = r.gameWidth > 0 ? double(r.viewportWidth) / r.gameWidth : 1;
        sy = r.gameHeight > 0 ? double(r.viewportHeight) / r.gameHeight : 1;
        ox = r.viewportX;
        oy = r.viewportY;
        height = r.viewportHeight;
        flip = true;
    } else {
        sx = sy = 1;
        ox = oy = 0;
        height = r.targets.back().height;
        flip = false;
    }
    // Edges are rounded, not widths, so clips that share an edge meet without gap or overlap. At a
    // scale of 1.5, left 101 gives 152 and right 201 gives 302, a width of 150.
    const double left = std::floor(r.clip[0] * sx + 0.5), right = std::floor(r.clip[2] * sx + 0.5);
    const double top = std::floor(r.clip[1] * sy + 0.5), bottom = std::floor(r.clip[3] * sy + 0.5);
    // A reversed rectangle becomes an empty one, since glScissor rejects negative sizes.
    const int width = int(std::max(0.0, right - left));
    const int clipHeight = int(std::max(0.0, bottom - top));
    // In the window the bottom edge is measured from below: offset 60, height 960 and bottom 300
    // give y = 60 + 960 - 300 = 720. Targets keep row 0 at y = 0 and need no flip.
    const int y = flip ? int(oy + height - bottom) : int(oy + top);
    glEnable(GL_SCISSOR_TEST);
    glScissor(int(ox + left), y, width, clipHeight);
}

// Column-major 3 x 3 matrix from game units (after the transform stack) to clip space.
void projectionMatrix(float out[9]) {
    Renderer& r = renderer();
    // At least 1, so an unset size cannot cause a division by zero.
    const float w = float(std::max(1, targetWidth())), h = float(std::max(1, targetHeight()));
    // View: s = C + o + k R (p - C), o = (x, -y).
    const float cx = r.gameWidth * 0.5f, cy = r.gameHeight * 0.5f;
    // a.then(b) applies b to the point first, so this reads from the last line up: centre to the
    // origin, rotate, zoom, then back with the view offset.
    Affine view = Affine{1, 0, 0, 1, cx + r.viewX, cy - r.viewY}
                      .then(Affine{r.viewZoom, 0, 0, r.viewZoom, 0, 0})
                      .then(rotation(r.viewRotation))
                      .then(Affine{1, 0, 0, 1, -cx, -cy});
    // Window: y = 0 is the top (clip +1). Targets: y = 0 is texture row 0 (clip -1).
    const float ySign = r.targets.empty() ? -1.f : 1.f;
    // For a window 480 units high, y = 0 gives +1 and y = 480 gives -2 + 1 = -1.
    Affine ndc{2.f / w, 0, 0, ySign * 2.f / h, -1.f, -ySign};
    Affine m = ndc.then(view);
    const float result[9] = {m.a, m.b, 0, m.c, m.d, 0, m.e, m.f, 1};
    std::copy(result, result + 9, out);
}

// The factor is an index into the table, so the order of the entries matters: 4 and 5, the
// defaults in KGraphic, are source alpha and its inverse.
GLenum glFactor(int factor) {
    static const GLenum table[] = {GL_ZERO, GL_ONE, GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR, GL_SRC_ALPHA,
                                   GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR,
                                   GL_ONE_MINUS_DST_COLOR};
    return factor >= 0 && factor < 10 ? table[factor] : GL_ONE;
}

void applyBlend(const render::State& s) {
    Renderer& r = renderer();
    if (r.blendSrc == s.blendSrc && r.blendDst == s.blendDst && r.blendPremultiplied == s.premultiplied)
        return;
    r.blendSrc = s.blendSrc;
    r.blendDst = s.blendDst;
    r.blendPremultiplied = s.premultiplied;
    // Premultiplied sources (render targets) already carry their alpha in their colour.
    GLenum src = glFactor(s.blendSrc);
    // Multiplying by alpha a second time would darken the picture: white at alpha 0.5 is stored as
    // 0.5 and would come out as 0.25.
    if (s.premultiplied && src == GL_SRC_ALPHA)
        src = GL_ONE;
    // With the separate alpha factors below, 0.5 drawn over 0.5 gives 0.5 + 0.5 x 0.5 = 0.75. The
    // ordinary factors would give 0.25 + 0.25 = 0.5 and lose coverage.
    const GLenum dst = glFactor(s.blendDst);
    // Normal blending keeps coverage in alpha, so that a render target drawn later gives what
    // drawing directly would have.
    if (s.blendDst == K_BLEND_INV_SRC_ALPHA)
        glBlendFuncSeparate(src, dst, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    else
        glBlendFunc(src, dst);
}

// A user shader wins if it yields a program; otherwise a built-in one is chosen. The result may
// point into r.custom, so it holds only until that list next changes.
Program* programFor(const render::State& s) {
    Renderer& r = renderer();
    if (s.shader) {
        GLuint id = s.shader->useProgram();
        if (id) {
            auto it = std::find_if(r.custom.begin(), r.custom.end(), [&](const Program& p) { return p.id == id; });
            if (it == r.custom.end()) {
                r.custom.push_back(programOf(id));
                return &r.custom.back();
            }
            return &*it;
        }
    }
    // An opaque white colour makes the straight and premultiplied tints equal, so one untinted
    // program serves both kinds of picture.
    if (!s.tinted && !s.mask)
        return &r.untinted;
    if (s.premultiplied)
        return s.mask ? &r.maskedPremultiplied : &r.plainPremultiplied;
    return s.mask ? &r.masked : &r.plain;
}

// Sends the whole queue as one draw call and leaves it empty on every path. Without a GL context
// the queued vertices are dropped.
void drawQueued() {
    Renderer& r = renderer();
    if (r.indices.empty() || !ensureReady()) {
        r.vertices.clear();
        r.indices.clear();
        return;
    }
    const render::State& s = r.state;
    Program* program = programFor(s);
    if (r.boundProgram != program->id) {
        glUseProgram(program->id);
        r.boundProgram = program->id;
    }
    // Each program keeps its own uniforms, so each is brought up to date only when it draws.
    if (program->projectionStamp != r.projectionStamp) {
        float m[9];
        projectionMatrix(m);
        glUniformMatrix3fv(program->projection, 1, GL_FALSE, m);
        program->projectionStamp = r.projectionStamp;
    }
    if (s.mask && r.boundMask != s.mask) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, s.mask);
        // Unit 0 is made active again because the other binds assume it.
        glActiveTexture(GL_TEXTURE0);
        r.boundMask = s.mask;
    }
    const GLuint texture = s.texture ? s.texture : r.white;
    if (r.boundTexture != texture) {
        glBindTexture(GL_TEXTURE_2D, texture);
        r.boundTexture = texture;
    }
    applyBlend(s);
    // The state above is still set and the call still counted; only the submission is left out.
    // Draws into render targets go ahead as usual.
    if (r.windowDrawsSkipped && r.targets.empty()) {
        ++r.drawCalls;
        r.vertices.clear();
        r.indices.clear();
        return;
    }
    glBindVertexArray(r.vao);
    glBindBuffer(GL_ARRAY_BUFFER, r.vbo);
    // Replacing the whole buffer lets the driver hand out new storage rather than wait for an
    // earlier draw that still reads the old one.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(r.vertices.size() * sizeof(render::Vertex)), r.vertices.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(r.indices.size() * sizeof(uint32_t)), r.indices.data(),
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, GLsizei(r.indices.size()), GL_UNSIGNED_INT, nullptr);
    ++r.drawCalls;
    // clear keeps the reserved memory, so refilling the queue does not allocate.
    r.vertices.clear();
    r.indices.clear();
}

// The lists are swapped out under the lock and handled after it is dropped, because the release
// functions can take the same lock.
void deleteReleased() {
    std::vector<GLuint> textures;
    std::vector<std::pair<GLuint, GLuint>> framebuffers;
    {
        std::lock_guard<std::mutex> guard(releaseLock());
        textures.swap(releasedTextures());
        framebuffers.swap(releasedFramebuffers());
    }
    for (GLuint t : textures)
        render::releaseTexture(t);
    for (auto [f, b] : framebuffers)
        render::releaseFramebuffer(f, b);
}

GLenum toGlStencilOp(KStencilOp op) {
    switch (op) {
    case KStencilOp::Keep: return GL_KEEP;
    case KStencilOp::Zero: return GL_ZERO;
    case KStencilOp::Replace: return GL_REPLACE;
    // GL_INCR and GL_DECR stop at the ends of the stencil range and do not wrap round.
    case KStencilOp::Increment: return GL_INCR;
    case KStencilOp::Decrement: return GL_DECR;
    case KStencilOp::Invert: return GL_INVERT;
    }
    return GL_KEEP;
}

} // namespace

namespace render {

// Reserves room in the queue for the caller to fill at once: the pointers go stale at the next
// append or flush. Indices count from the start of the queue, so callers add the returned base.
Primitive append(const State& state, int vertexCount, int indexCount) {
    Renderer& r = renderer();
    // Opaque white vertices draw the same through the tinting program: a tinted and an untinted
    // run of one picture join there, as a state change costs a software rasterizer a copy of all
    // its fragment state.
    State joined = state;
    joined.tinted = state.tinted || r.state.tinted;
    // Both sides get the same tinted flag, so the comparison turns on the other fields alone.
    State queued = r.state;
    queued.tinted = joined.tinted;
    if (!r.vertices.empty() && !(queued == joined))
        drawQueued();
    // With 65534 vertices queued, a quad's 4 would pass 65536, so the queue is sent first. A
    // single draw above the limit still goes through, alone in an empty queue.
    if (!r.vertices.empty() &&
        (r.vertices.size() + size_t(vertexCount) > size_t(kQueueVertices) ||
         r.indices.size() + size_t(indexCount) > size_t(kQueueIndices)))
        drawQueued();
    // An empty queue takes the new state as it is, so a tinted flag left from the last batch does
    // not carry over.
    r.state = r.vertices.empty() ? state : joined;
    const size_t base = r.vertices.size();
    const size_t firstIndex = r.indices.size();
    r.vertices.resize(base + size_t(vertexCount));
    r.indices.resize(firstIndex + size_t(indexCount));
    return {r.vertices.data() + base, r.indices.data() + firstIndex, uint32_t(base)};
}

// Changes the positions in place, so it must run exactly once on each group of appended vertices.
void transform(Vertex* vertices, int count) {
    Renderer& r = renderer();
    if (r.currentIdentity)
        return;
    const Affine m = r.current; // a copy: the vertex writes cannot alias it
    for (int i = 0; i < count; ++i)
        m.apply(vertices[i].x, vertices[i].y);
}

// Red goes in the lowest byte, which puts r, g, b, a in memory order on a little-endian machine,
// as the vertex attribute reads them. Picture pixels use another order. Values are clamped first:
// (1, 0.5, 0, 1) gives bytes 255, 128, 0, 255, or 0xFF0080FF.
uint32_t packColor(float r, float g, float b, float a) {
    auto byte = [](float v) { return uint32_t(std::lround(std::clamp(v, 0.f, 1.f) * 255.f)); };
    return byte(r) | byte(g) << 8 | byte(b) << 16 | byte(a) << 24;
}

// The current context is a per-thread setting, so this also tells the main thread from loading
// threads.
bool hasContext() { return SDL_GL_GetCurrentContext() != nullptr; }

// Deletes at once in the renderer's own context. On a thread without one the name waits for the
// next beginFrame.
void releaseTexture(unsigned texture) {
    if (!texture)
        return;
    Renderer& r = renderer();
    if (hasContext() && SDL_GL_GetCurrentContext() == r.context) {
        // The queue holds only the texture's name, so its draws must go out while the texture
        // exists.
        if (r.state.texture == texture || r.state.mask == texture)
            drawQueued();
        // GL may give the same name to a new texture; a stale cache entry would then skip the bind
        // it needs.
        if (r.boundTexture == texture)
            r.boundTexture = 0;
        if (r.boundMask == texture)
            r.boundMask = 0;
        glDeleteTextures(1, &texture);
    } else if (!hasContext()) {
        std::lock_guard<std::mutex> guard(releaseLock());
        releasedTextures().push_back(texture);
    }
    // A texture of a context that is gone went with it.
}

void releaseFramebuffer(unsigned framebuffer, unsigned renderbuffer) {
    Renderer& r = renderer();
    if (hasContext() && SDL_GL_GetCurrentContext() == r.context) {
        auto drawnInto = std::find_if(r.targets.begin(), r.targets.end(),
                                      [&](const Target& t) { return t.framebuffer == framebuffer; });
        if (framebuffer && drawnInto != r.targets.end()) {
            // A target freed while drawn into: drawing goes back to what stood below it.
            drawQueued();
            // Targets nested above the freed one go too, since they were begun inside it.
            r.targets.erase(drawnInto, r.targets.end());
            applyViewport();
            applyClip();
        }
        if (framebuffer)
            glDeleteFramebuffers(1, &framebuffer);
        if (renderbuffer)
            glDeleteRenderbuffers(1, &renderbuffer);
    } else if (!hasContext()) {
        std::lock_guard<std::mutex> guard(releaseLock());
        releasedFramebuffers().emplace_back(framebuffer, renderbuffer);
    }
}

void pushTarget(unsigned framebuffer, int width, int height) {
    if (!ensureReady())
        return;
    // What is queued belongs to the target drawn into until now.
    drawQueued();
    renderer().targets.push_back({framebuffer, width, height});
    applyViewport();
    applyClip();
}

// With no target pushed this does nothing, so a spare pop cannot disturb the window.
void popTarget() {
    Renderer& r = renderer();
    if (r.targets.empty() || !ensureReady())
        return;
    drawQueued();
    r.targets.pop_back();
    applyViewport();
    applyClip();
}

void releaseProgram(unsigned program) {
    if (!program || !hasContext())
        return;
    // Queued draws may still need this program.
    drawQueued();
    // GL may hand the name to the next program made: its cached projection must not carry over.
    Renderer& r = renderer();
    std::erase_if(r.custom, [program](const Program& p) { return p.id == program; });
    if (r.boundProgram == program)
        r.boundProgram = 0;
    glDeleteProgram(program);
}

void forgetBoundTexture() { renderer().boundTexture = 0; }

unsigned whiteTexture() {
    ensureReady();
    return renderer().white;
}

unsigned compileProgram(const char* fragmentSource, const char* name) {
    if (!ensureReady())
        return 0;
    const GLuint program = render::linkWithVertexStage(fragmentSource, name);
    renderer().boundProgram = program;
    return program;
}

} // namespace render

void KRenderer::attachWindow(KWindow* window) {
    Renderer& r = renderer();
    drawQueued();
    // The old window must no longer drive the view once it is replaced.
    if (r.window && r.window != window)
        r.window->setViewListener(nullptr);
    r.window = window;
    if (!window)
        return;
    // The listener captures nothing and looks up the attached window when it runs, so it follows
    // r.window.
    window->setViewListener([] {
        Renderer& r = renderer();
        const KWorldView& view = r.window->getWorldView();
        KRenderer::set2DView(view.x, view.y, view.rotation, view.zoom);
        if (ensureReady()) {
            updateDrawableSize();
            applyViewport();
            applyClip();
        }
    });
    if (ensureReady()) {
        updateDrawableSize();
        applyViewport();
        applyClip();
    }
}

// With a window attached, the next updateDrawableSize replaces these values if the window has a
// game size of its own.
void KRenderer::setGameResolution(int width, int height) {
    Renderer& r = renderer();
    if (r.gameWidth == width && r.gameHeight == height)
        return;
    drawQueued();
    r.gameWidth = width;
    r.gameHeight = height;
    if (ensureReady()) {
        applyViewport();
        applyClip();
    }
}

int KRenderer::getGameWidth() { return renderer().gameWidth; }
int KRenderer::getGameHeight() { return renderer().gameHeight; }

// Starts a frame in a fixed order: send leftovers, delete what other threads released, upload what
// they decoded, then point drawing at the window in its current size.
void KRenderer::beginFrame() {
    if (!ensureReady())
        return;
    // Before the targets are cleared below, so leftovers still reach the target they were meant
    // for.
    drawQueued();
    deleteReleased();
    KGraphic::processPendingUploads();
    Renderer& r = renderer();
    updateDrawableSize();
    if (!r.targets.empty()) {
        KLog::print("Renderer: a render target was left bound; drawing goes to the window again");
        r.targets.clear();
    }
    applyViewport();
    applyClip();
}

void KRenderer::flush() { drawQueued(); }

// Queued draws are discarded. GL objects are deleted only when their own context is current, and a
// later ensureReady builds everything anew.
void KRenderer::shutdown() {
    Renderer& r = renderer();
    r.vertices.clear();
    r.indices.clear();
    if (r.context && SDL_GL_GetCurrentContext() == r.context) {
        glDeleteBuffers(1, &r.vbo);
        glDeleteBuffers(1, &r.ibo);
        glDeleteVertexArrays(1, &r.vao);
        glDeleteTextures(1, &r.white);
        for (const Program* p : {&r.plain, &r.masked, &r.plainPremultiplied, &r.maskedPremultiplied, &r.untinted})
            glDeleteProgram(p->id);
    }
    forgetObjects(r);
    r.context = nullptr;
    r.shader = nullptr;
    r.stack.clear();
    r.current = Affine();
    r.currentIdentity = true;
}

// The view is part of the projection and not of the vertices, so a real change has to flush. The
// early return keeps a batch whole when the same view is set again.
void KRenderer::set2DView(float x, float y, float rotationDegrees, float zoom) {
    Renderer& r = renderer();
    if (r.viewX == x && r.viewY == y && r.viewRotation == rotationDegrees && r.viewZoom == zoom)
        return;
    drawQueued();
    r.viewX = x;
    r.viewY = y;
    r.viewRotation = rotationDegrees;
    r.viewZoom = zoom;
    r.projectionStamp++;
}

namespace {
// The new transform acts on points before the older ones: after pushTranslation(100, 0) and
// pushScale(2, 2), the point (10, 0) lands at (120, 0). No flush is needed, as queued vertices are
// already transformed.
void pushAffine(const Affine& m) {
    Renderer& r = renderer();
    r.stack.push_back(r.current);
    r.current = r.current.then(m);
    r.currentIdentity = r.current.identity();
}
} // namespace

void KRenderer::pushTranslation(float x, float y) { pushAffine({1, 0, 0, 1, x, y}); }
void KRenderer::pushRotation(float degrees) { pushAffine(rotation(degrees)); }
void KRenderer::pushScale(float x, float y) { pushAffine({x, 0, 0, y, 0, 0}); }

// Restores the saved transform and computes no inverse, so nothing drifts and even a scale of zero
// can be undone.
void KRenderer::popTransform() {
    Renderer& r = renderer();
    if (r.stack.empty())
        return;
    r.current = r.stack.back();
    r.stack.pop_back();
    r.currentIdentity = r.current.identity();
}

int KRenderer::getTransformDepth() { return int(renderer().stack.size()); }

// Applies the transform stack only; the 2D view is not included.
void KRenderer::transformPoint(float& x, float& y) { renderer().current.apply(x, y); }

// Takes edges, not a width and height. Without a context the values are still stored, and
// ensureReady applies them later.
void KRenderer::setClipRect(bool enabled, float left, float top, float right, float bottom) {
    Renderer& r = renderer();
    drawQueued();
    r.clipEnabled = enabled;
    r.clip[0] = left;
    r.clip[1] = top;
    r.clip[2] = right;
    r.clip[3] = bottom;
    if (ensureReady())
        applyClip();
}

void KRenderer::getClipRect(bool& enabled, float rect[4]) {
    const Renderer& r = renderer();
    enabled = r.clipEnabled;
    for (int i = 0; i < 4; ++i)
        rect[i] = r.clip[i];
}

void KRenderer::setClearColor(float r, float g, float b, float a) {
    float* c = renderer().clearColor;
    c[0] = r;
    c[1] = g;
    c[2] = b;
    c[3] = a;
}

void KRenderer::clear() {
    if (!ensureReady())
        return;
    drawQueued();
    const float* c = renderer().clearColor;
    // glClear obeys the scissor rectangle, so it is switched off to clear the whole target,
    // letterbox bars included; applyClip brings it back.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(c[0], c[1], c[2], c[3]);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    applyClip();
}

// Leaves the colours alone, so a new stencil shape can be started in the middle of a frame.
void KRenderer::clearStencil(int value) {
    if (!ensureReady())
        return;
    drawQueued();
    glDisable(GL_SCISSOR_TEST);
    glClearStencil(value);
    glClear(GL_STENCIL_BUFFER_BIT);
    applyClip();
}

void KRenderer::setColorWrite(bool enabled) {
    if (!ensureReady())
        return;
    drawQueued();
    // GL applies this mask to glClear as well, so while it is off clear() resets the stencil but
    // not the colours.
    glColorMask(enabled, enabled, enabled, enabled);
}

void KRenderer::setStencilTest(bool enabled) {
    if (!ensureReady())
        return;
    drawQueued();
    if (enabled)
        glEnable(GL_STENCIL_TEST);
    else
        glDisable(GL_STENCIL_TEST);
}

void KRenderer::setStencilFunc(KStencilFunc func, int ref, unsigned mask) {
    if (!ensureReady())
        return;
    drawQueued();
    // GL numbers its eight comparisons in a row from GL_NEVER, so KStencilFunc must list them in
    // the same order.
    glStencilFunc(GL_NEVER + GLenum(func), ref, mask);
}

void KRenderer::setStencilOps(KStencilOp fail, KStencilOp depthFail, KStencilOp pass) {
    if (!ensureReady())
        return;
    drawQueued();
    glStencilOp(toGlStencilOp(fail), toGlStencilOp(depthFail), toGlStencilOp(pass));
}

// No flush here: the shader is part of each draw's state, so the next append with another shader
// splits the batch.
void KRenderer::setPixelShader(KPixelShader* shader) { renderer().shader = shader; }
KPixelShader* KRenderer::getPixelShader() { return renderer().shader; }

bool KRenderer::readPixels(int x, int y, int width, int height, std::vector<uint32_t>& out) {
    out.clear();
    if (width <= 0 || height <= 0 || !ensureReady())
        return false;
    drawQueued();
    Renderer& r = renderer();
    out.resize(size_t(width) * height);
    // Only this read's own error counts (a few tries: a lost context keeps reporting).
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    if (r.targets.empty()) {
        updateDrawableSize(); // the window may have been resized since the frame began
        glReadBuffer(GL_BACK);
        // y counts from the top: with a drawable height of 720, y = 10 and height 100 start
        // reading at GL row 610.
        glReadPixels(x, r.drawableHeight - y - height, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out.data());
        // GL rows run bottom up.
        for (int row = 0; row < height / 2; ++row)
            std::swap_ranges(out.begin() + ptrdiff_t(row) * width, out.begin() + ptrdiff_t(row + 1) * width,
                             out.begin() + ptrdiff_t(height - 1 - row) * width);
    } else {
        // Row 0 of a target is already its top row, so the result needs no turning over.
        glReadPixels(x, y, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out.data());
    }
    return glGetError() == GL_NO_ERROR;
}

uint64_t KRenderer::getDrawCallCount() { return renderer().drawCalls; }

void KRenderer::setWindowDrawsSkipped(bool skipped) { renderer().windowDrawsSkipped = skipped; }

// Returns 0 without a context, so a size checked against it is refused.
int KRenderer::getMaxTextureSize() {
    if (!ensureReady())
        return 0;
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return size;
}
