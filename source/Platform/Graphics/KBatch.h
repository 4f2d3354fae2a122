#pragma once

class KGraphic;

// The quad batch: quads of one graphic, drawn with the graphic's blending as it was when the
// batch began. Consecutive quads go to the GPU together, at most `capacity` at a time; a change
// of graphic or blending, and any direct draw, sends the queued quads first, so the drawing
// order always holds.
class KBatch {
public:
    static constexpr int kMaxCapacity = 16384;

    explicit KBatch(int capacity = 1024);

    void beginBatch(KGraphic* graphic);
    void endBatch();
    bool isOpen() const { return graphic_ != nullptr; }
    KGraphic* getGraphic() const { return graphic_; }

    void setColor(float r, float g, float b, float a);
    // Four source corners (texture pixels) onto four destination corners (game units).
    void drawQuad(const float source[8], const float destination[8]);
    // A source rectangle onto four destination corners.
    void drawRect(float sx1, float sy1, float sx2, float sy2, const float destination[8]);
    // The same quad with its own colour at each corner (r, g, b, a each, in corner order) in
    // place of the batch colour; it joins the batch like any other quad.
    void drawQuad(const float source[8], const float destination[8], const float colors[16]);

private:
    void appendQuad(const float source[8], const float destination[8], const unsigned colors[4], bool tinted);

    KGraphic* graphic_ = nullptr;
    unsigned texture_ = 0;
    int blendSrc_ = 4;
    int blendDst_ = 5;
    bool premultiplied_ = false;
    float inverseWidth_ = 0;
    float inverseHeight_ = 0;
    unsigned color_ = 0xFFFFFFFF;
    int capacity_;
    int queued_ = 0;
};
