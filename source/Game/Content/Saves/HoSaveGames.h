#pragma once

#include "Game/Content/Saves/HoProfileFiles.h"
#include "Game/Content/Saves/HoSaveWriter.h"
#include "Script/Runtime/HoDepartureHold.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class HoContent;
class HoScene;
class HoXmlArchive;

// The current profile's save games of a content set: when a save may be made, the two save
// forms, replacing the old save without ever losing it, loading with the backup as fallback,
// the deferred save of changed scenes, and the XML archive with its writer thread. The set owns
// the part and outlives it; it reads the set's quiet flags, scenes and mini scenes to decide.
class HoSaveGames {
public:
    explicit HoSaveGames(HoContent& content);
    ~HoSaveGames();

    // Saves the current profile's game of the set; true when a save was started. Forced saves
    // skip the tests that the game is quiet. A save asked while one is being made (by a block
    // the save finishes, or a leave event it raises) starts none: false, and one log line for
    // the save under way however many ask; when it was forced and the one under way is then
    // refused, it is made right after that one.
    bool saveProfile(bool forced);
    // Reads a save game into the set. A damaged save of the current profile is kept aside
    // (<stem>.damaged.sav, or the XML folder <stem>.damaged) and its backup takes its place; one
    // that names a scene the set does not list is moved aside with its backup (<stem>.unlisted.sav,
    // .bak); nothing else (a quick save, a file that cannot be opened) changes a file. A missing
    // save is a new game.
    bool loadProfileFile(const std::string& path);
    // The switch's save on arrival in a gameplay scene (only the list in a generated content).
    void autosave();
    // Event blocks: the scenes changed so far are saved, each once, at a later quiet tick.
    void saveChangedScenesLater();
    // Tick step: quiet passes over the marked scenes, then the save; a refused save stays
    // asked and is tried again once the game was quiet through a whole tick with no finish of
    // what waits in between (so its quiet test reads what the last finish left).
    void runDeferredSave();
    // The scene's state went into a save: it no longer waits for the deferred one. True when it
    // was waiting.
    bool takeSavedScene(HoScene* scene);

    // XML saves: the kept archive and the writer thread, started by init; the set stops the
    // writer (every queued file written) before any scene goes.
    void startSaveWriter();
    HoSaveWriter& writer() { return writer_; }
    // Null unless the set saves in XML.
    HoXmlArchive* xmlArchive() { return xmlArchive_.get(); }

    // Saves begun by saveProfile so far.
    int profileSaveCount() const { return profileSaveCount_; }
    // Tests: asked after each step of replacing a save game; false stops there as a crash would.
    void setSaveStepHook(HoProfileFiles::StepHook hook) { saveStepHook_ = std::move(hook); }

private:
    // The save refusals of an unforced save: the set or a scene is not quiet, or saving is
    // disabled by "##save_disabled".
    bool saveRefused() const;
    // The refusals of blocks and work under way (what holds the save after a task, at most so
    // long: HoDepartureHold), and the others (no gameplay scene, a transition, "##save_disabled").
    bool blocksHold() const;
    bool refusedOtherwise() const;
    enum class Outcome { Made, Refused, NotMade };
    enum class Asked { None, Unforced, Forced };
    // One save, under the save-under-way mark: Refused when an unforced save finds the game not
    // quiet, NotMade when there is nothing to save or it could not begin.
    Outcome makeSave(bool forced);
    // Pending timed actions of the scenes that a save writes: what waits when the save begins,
    // with everything those blocks schedule, in passes over the deciding scene, the open
    // close-ups and the hud layers until a pass runs nothing, in game time up to
    // HoScriptFinish::kHorizon; what is due later stays pending with its time (HoScriptFinish).
    void finishActionsBeforeSave(HoScene* deciding);
    // Counts a tick of the retry's wait: quiet, with no finish of what waits since the last one.
    bool quietSinceLastFinish();
    bool saveGameBinary(const std::string& path, const std::string& stem);
    bool saveGameXml(const std::string& folder);
    // A damaged save (binary file, or XML folder) under the first free "<stem>.damaged[N]" name,
    // with its backup put in its place when there is one; told in one line, with why when given.
    // fromBackup: what was read at the save's place was the backup (kept as .damaged[N].bak).
    void keepDamagedAside(const std::string& path, const std::string& stem, bool fromBackup, const std::string& why);
    // The save and its backup under the first free "<stem>.unlisted[N]" name, told in the log.
    void keepSaveAside(const std::string& path, const std::string& stem, const std::string& scene);
    // "<stem><tag>", or "<stem><tag>2" ... the first with no file of any of the extensions; empty
    // when a thousand are taken.
    static std::string asideName(const std::string& stem, const std::string& tag,
                                 std::initializer_list<const char*> extensions);
    // The kept XML archive, made anew when it is bound to another folder; readFolder: a new one
    // reads the folder's documents at once (a load reads them itself).
    HoXmlArchive& xmlArchiveFor(const std::string& folder, bool readFolder);

    HoContent& content_;
    HoSaveWriter writer_;
    std::unique_ptr<HoXmlArchive> xmlArchive_;
    // Scenes to save at the deferred save, each once.
    std::vector<HoScene*> scenesToSave_;
    bool deferredSaveRequested_ = false;
    // Quiet passes of the deferred save over its marked scenes.
    size_t deferredSaveTicks_ = 0;
    HoProfileFiles::StepHook saveStepHook_;
    int profileSaveCount_ = 0;
    bool saving_ = false; // saveProfile is under way
    Asked askedDuringSave_ = Asked::None; // a save asked while one was being made
    bool lastRefused_ = false;            // the last saveProfile was refused as not quiet
    // A refused deferred save waits: the finishes of what waits seen, and the quiet ticks since.
    bool retrying_ = false;
    uint64_t finishesSeen_ = 0;
    int quietTicks_ = 0;
    // The deferred save waits for the game's blocks.
    HoDepartureHold hold_;
};
