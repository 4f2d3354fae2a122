#pragma once

#include "MiniGames/Credits/CreditsSheet.h"
#include "SceneObjects/Scene/HoScene.h"

#include <memory>
#include <vector>

class ESceneElement;
class HoContent;
class HoScriptFunction;

// The scrolling credits (a scene whose class in "data/templates.cfg" is "ESceneCredits").
//
// "credits.xml" in the scene's folder (a spreadsheet saved as XML) gives one line a row; the
// scene shows them on at most kMaxLines text elements of its own ("e_credits_01" ...), styled
// like "e_credits_title" (bold lines) or "e_credits_text" and stacked below "e_credits_target",
// which scroll up and are used again for the next line once they have left the top. Long runs of
// names go three to a row. Scene variables steer it: "#e_speed", "#e_paused",
// "#e_vertical_offset", "#e_horizontal_offset" (read at each use), "#e_split_num" (at loading),
// "#e_top_limit" and "#e_bottom_limit" (once). Functions of the scene hear about it:
// "e_on_text_set", "e_on_text_enter", "e_on_text_leave" (element, text) and "e_on_end_credits",
// once a visit.
//
// Ownership: the line elements come from the scene's pool; the scene holds one reference on each
// model's font from content init to its destruction.
class ESceneCredits : public HoScene {
public:
    static constexpr int kMaxLines = 50;

    explicit ESceneCredits(HoContent* content);
    ~ESceneCredits() override;
    // The factory's creator for the class key "ESceneCredits".
    static std::unique_ptr<HoScene> create(HoContent* content);

    void tickScene() override;
    void clear() override;
    void applySettings() override;
    // Reads the credits and makes the line elements.
    void onContentInit() override;
    // Starts the credits again from the first line.
    void onEnter() override;
    // Draws the scene as draw does, through the camera's view.
    void drawClipped(float alpha, ESceneGroup* root) { draw(alpha, root, true); }

    // --- What tests read ---
    const CreditsSheet& sheet() const { return sheet_; }
    const std::vector<ESceneElement*>& lines() const { return lines_; }
    int nextEntry() const { return nextEntry_; }

private:
    // Reads the credits and makes the line elements, once both the settings and the set's
    // content init have come (in either order: a lazy scene is set up after it).
    void setUpLines();
    void loadSheet();
    void makeLines();
    void placeNextEntry(int line);
    void scroll();
    void callTextEvent(HoScriptFunction* function, ESceneElement* line);
    float variableOr(const char* name, float fallback);
    float halfHeight(const ESceneElement* line) const;

    CreditsSheet sheet_;
    std::vector<ESceneElement*> lines_;
    std::vector<bool> inView_;
    ESceneElement* target_ = nullptr;
    ESceneElement* title_ = nullptr;
    ESceneElement* text_ = nullptr;
    HoScriptFunction* onEnd_ = nullptr;
    HoScriptFunction* onEnter_ = nullptr;
    HoScriptFunction* onLeave_ = nullptr;
    HoScriptFunction* onSet_ = nullptr;
    float topLimit_ = 0;
    float bottomLimit_ = 0;
    int nextEntry_ = 0;
    int lastPlaced_ = 0;
    bool endReported_ = false;
    bool contentInitSeen_ = false;
    std::vector<int> heldFonts_; // the fonts this scene acquired, each given back once
};
