#pragma once

#include "SceneObjects/Element/ESceneLink.h"
#include "SceneObjects/Figures/HoFigure.h"
#include "SceneObjects/Scene/HoScene.h"

#include <memory>
#include <vector>

class ESceneElement;
class HoContent;

// The untangle puzzle (scenes named "mg_untangle" and "zz_untangle").
//
// Pins are the scene's elements named "untangle_pin_..."; the script ties strings between two of
// them with "new_untangle_string" and the player moves pins (with the scene's own drag scripts)
// until no two strings cross or meet at a sharp angle. Each tick marks the tangled strings;
// the first tick without a tangle calls "on_untangle_game_over" once. Strings are drawn from the
// base elements "untangle_string" and "untangle_string_tangled" where the elements at their depth
// draw, and are kept in saves by their pins' names.
//
// Ownership: the scene owns its strings and their figures; figures borrow the scene's elements,
// so they go before the pools (clear, destructor). Pins are borrowed elements, held weakly.
class HoSceneUntangle : public HoScene {
public:
    struct UntangleString {
        // Null when a loaded name matched no element, and once the pin's scene is cleared (a
        // script may tie a string to another scene's elements).
        ESceneElementLink start;
        ESceneElementLink end;
        std::unique_ptr<HoFigure> plain;
        std::unique_ptr<HoFigure> tangledFigure;
        bool tangled = false;
        bool stretch = false;

        bool complete() const { return start && end && plain && tangledFigure; }
    };

    // content: null for a scene outside any content set (tests, fuzzing).
    explicit HoSceneUntangle(HoContent* content);
    ~HoSceneUntangle() override;
    // The factory's creator for the class key "HoSceneUntangle".
    static std::unique_ptr<HoScene> create(HoContent* content);

    void tickScene() override;
    void clear() override;
    // Drops the strings and collects the pins; without pins the puzzle never starts (reported).
    // With pins it starts and reads its settings (readSettings).
    void prepare() override;
    // Saves: the scene's own state, then the strings by their pins' names (appended on reading;
    // a name that matches no element leaves that end of its string without a pin).
    bool serializeBinary(HoBinaryArchive& archive) override;
    bool serializeXml(HoXmlArchive& archive) override;
    // The strings' part of a binary save alone: an int32 count, then the two names of each.
    bool serializeStrings(HoBinaryArchive& archive);
    // "tangles": the number of pairs of strings tangled where the pins are now, by the rule that
    // ends the game, so a script's count reads 0 exactly when the game is won.
    EValue* getMember(const char* member) override;
    void drawUntangleStrings(ESceneElement* element) override;
    bool addUntangleString(ESceneElement* start, ESceneElement* end) override { return addString(start, end); }
    // Deletes every string, forgets the pins and prepares again: the puzzle starts anew.
    void clearUntangleStrings() override;

    // A string between two pins (either may be null: a save's name that matched nothing). Not
    // added without the base elements (reported), nor when a string already joins the same two
    // pins in either order. Reads the settings again first.
    bool addString(ESceneElement* start, ESceneElement* end);
    // The strings where the elements at the string depth draw them.
    void drawStrings();

    // The pairs of strings that cross, lie on one line or meet at a sharp angle now.
    int tangledPairs() const;

    // --- What tests read ---
    bool active() const { return active_; }
    float lowAngle() const { return lowAngle_; }
    float stringDepth() const { return stringDepth_; }
    const std::vector<ESceneElement*>& pins() const { return pins_; }
    const std::vector<std::unique_ptr<UntangleString>>& strings() const { return strings_; }

    // Tiles drawn along one string are capped, so a pin flung far away cannot stall a frame.
    static constexpr int kMaxTiles = 4096;

private:
    // "#UNTANGLE_LOW_ANGLE", "#UNTANGLE_KEEP_STRINGS" and "#UNTANGLE_STRETCH_STRINGS", each
    // when a number.
    void readSettings();
    // Marks the tangled strings; true when any is.
    bool markTangles();
    bool tangle(const UntangleString& one, const UntangleString& other) const;
    void drawString(UntangleString& string, float alpha);
    void dropStrings();
    bool readBinary(HoBinaryArchive& archive);
    bool writeBinary(HoBinaryArchive& archive);

    float stringDepth_ = 0;
    bool active_ = false;
    bool keepStrings_ = false;
    bool stretchStrings_ = false;
    float lowAngle_ = 10;
    std::vector<ESceneElement*> pins_;
    std::vector<std::unique_ptr<UntangleString>> strings_;
    EValue tanglesCell_;
};
