#pragma once

#include "Core/Base/Values/EValue.h"
#include "MiniGames/Match3Engine/ETable.h"
#include "SceneObjects/Scene/HoScene.h"

#include <memory>
#include <vector>

class HoContent;

namespace NSMatch3 {

class EInfoFile;

// The scene of the table-based match-3 engine (the class "NSMatch3::EMatch3" of
// "data/templates.cfg"): boards on its elements "match3" and "match3_*", figure templates
// "figure_*" by their "index", and a level file "<folder>/<scene>.m3bin". The script plays the
// game through the boards' events and members, the commands of EMatch3Commands and the scene
// member "table", the array of the boards in the order of their elements' "index" values.
//
// Ownership: the scene owns its boards and the level file. Boards borrow the scene's elements,
// so they go before the elements do (clear, a second settings pass, the destructor), each giving
// its element back the picture it had. Boards are not saved: they fill and start from their
// records once the scene's script has run its init (content initialisation, or the end of a late
// set-up), so the copies see the templates as the init left them; a settings pass after that
// does the same at its end.
class EMatch3 : public HoScene {
public:
    explicit EMatch3(HoContent* content);
    ~EMatch3() override;
    // The factory's creator for "NSMatch3::EMatch3".
    static std::unique_ptr<HoScene> create(HoContent* content);
    // Interns the names scripts use on boards and figures; once per run.
    static void registerScriptNames();

    // The base scene's tick, then each board whose element is visible, in board order.
    void tickScene() override;
    // "table"; anything else is the base scene's.
    EValue* getMember(const char* member) override;
    void applySettings() override;
    void onContentInit() override;
    // The last step of a late set-up, after the init pass: the boards start here.
    void restoreSavedState() override;
    // The level file's path, then the elements' files.
    void collectFiles(EArray<const char*>& files) override;
    void clear() override;

    const std::vector<std::unique_ptr<ETable>>& boards() const { return boards_; }
    // The board built on the element; null when none.
    ETable* boardOn(const ESceneElement* element) const;
    // Deals the board on the element again from its record; false when the element has none.
    bool dealBoard(const ESceneElement* element);
    const ETable::Templates& templates() const { return templates_; }

private:
    void deleteBoards();
    // The log lines for the variables of any scene that hold a board about to go or its figure.
    void reportKeptBoards() const;
    void startBoards();

    std::vector<std::unique_ptr<ETable>> boards_;
    std::vector<EValue> boardValues_; // one function value per board, in board order
    EValueArray tableItems_;          // the items of "table": boardValues_'s cells
    EValue table_;
    ETable::Templates templates_{};
    ESceneElement* selectedFigure_ = nullptr; // null when the scene has none
    ESceneElement* hintFigure_ = nullptr;     // null when the scene has none
    std::unique_ptr<EInfoFile> level_;        // null without a readable level file
    bool contentInitialised_ = false;
    bool initRun_ = false; // the scene's script has run its init since it was last set up
};

} // namespace NSMatch3
