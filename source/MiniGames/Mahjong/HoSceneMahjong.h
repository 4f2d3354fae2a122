#pragma once

#include "SceneObjects/Scene/HoScene.h"

#include <memory>

class HoContent;
class HoSceneHo;
class HoScriptCommand;
class MahjongBoard;

// A mahjong solitaire over a painted scene (the class "HoSceneMahjong" of "data/templates.cfg"):
// the player clicks two free tiles of one face to clear them until the board is empty.
//
// Entering or opening the scene deals a board: 12 x 6 tiles on its own, or 6 tiles per item
// left beside a hidden-object main scene, where every special pair found finds one of its
// items and an emptied board is dealt again while items remain. Scripts deal again with
// "e_mahjong_reset" (n: n x 6 tiles, input on at once), shuffle with "e_mahjong_shuffle" (as
// End does), find a free pair with "e_mahjong_hint" (#e_mj_hint 1 and the two tiles' centres in
// #e_mj_hint_x1, _y1, _x2, _y2; 0 when there is none) and hear "e_mj_on_select",
// "e_mj_on_bad_select", "e_mj_on_match_normal", "e_mj_on_match_special" and "e_mj_on_finish".
// After every match the main scene's "#e_mahjong_private_saved" holds the board's trace.
// The scene keeps nothing in saves: a loaded game deals afresh.
//
// Ownership: the scene owns its board (null until the first deal) and the two hint markers
// (from its element pool).
class HoSceneMahjong : public HoScene {
public:
    // content: null for a scene outside any content set (tests, benchmarks).
    explicit HoSceneMahjong(HoContent* content);
    ~HoSceneMahjong() override;
    // The factory's creator for the class key "HoSceneMahjong".
    static std::unique_ptr<HoScene> create(HoContent* content);

    void tickScene() override;
    void clear() override;
    void applySettings() override;
    void unloadResources() override;
    bool findHint(EArray<ESceneElement*, 0>& goThere) override;
    void onEnter() override;
    void onEntered() override;
    void onOpen() override;
    void onOpened() override;
    bool serializeBinary(HoBinaryArchive& archive) override;
    bool serializeXml(HoXmlArchive& archive) override;

    // A new board of n x 6 tiles (0: as many as the main scene's items left, or 12); input
    // waits for the scene to be entered unless n was given. From inside the board's step the
    // deal waits for the step's end.
    void reset(int n);

    MahjongBoard* board() const { return board_.get(); }
    HoContent* content() const { return content_; }
    // The content set's main scene when it is a hidden-object scene; else null.
    HoSceneHo* mainSearch() const;
    // The main scene (this scene outside a content set or before the first switch).
    HoScene* mainScene();
    // Hint marker 0 or 1: an unnamed, invisible element of the scene.
    ESceneElement* hintMarker(int which);

private:
    // The mahjong scene whose script calls a native; null for any other.
    static HoSceneMahjong* callerOf(void* context);
    static void nativeReset(void* context, HoScriptCommand* command);
    static void nativeShuffle(void* context, HoScriptCommand* command);
    static void nativeHint(void* context, HoScriptCommand* command);
    void deleteBoard();

    HoContent* content_;
    std::unique_ptr<MahjongBoard> board_;
    ESceneElement* markers_[2] = {};
    bool stepping_ = false;
    bool resetPending_ = false;
    int pendingCount_ = 0;
};
