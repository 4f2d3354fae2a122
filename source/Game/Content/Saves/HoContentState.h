#pragma once

#include <string>
#include <vector>

class HoBinaryArchive;
class HoContent;
class HoScene;
class HoXmlArchive;

// The content set's state in save games. The set owns the part and outlives it; the part
// reads and restores the set's scenes, items, bar, mini scenes, message and music.
class HoContentState {
public:
    explicit HoContentState(HoContent& content) : content_(content) {}

    // The set's part of a save game, written or read as the archive's direction says
    // the scene to open (the transition's target while it fades out,
    // else the main scene), the hud message, the music track and factor, the items, the bar in
    // its order, the first open close-up of the bottom and of the top mini scenes, and the
    // state of every kept scene (keptInSaves). Reading puts the saved scene in the transition
    // target for the caller to open, makes a saved track other than the current one a pending
    // change, and ends with the game scene's "##hud_deserialized" 1. Main thread only.
    //
    // Binary: tagged records to the end of the file. False when a record fails or is cut
    // short, a saved scene is not registered or a tag is unknown (what was read stays); an
    // item the set lacks is read and skipped. The binary close-up reopens after the next
    // fade-in into its parent.
    bool serializeContentBinary(HoBinaryArchive& archive);
    // XML: the node "CONTENT" below the archive's current node, and one document per kept
    // scene ("<scene>.sav" of the archive's folder; lazy scenes only while set up, and read
    // when they are set up). Reading first waits for the writer to finish the set's and each
    // scene's file, opens the saved close-ups at once and marks the saved lazy scenes to be
    // set up again; missing nodes and unknown names change nothing. Writing also records the
    // gameplay scenes' tasks and queues "tasks_data.sav" for the current profile. Always true.
    bool serializeContent(HoXmlArchive& archive);
    // Scenes whose state saves keep: the hud, the game scene, plus and gameplay scenes, and
    // system scenes whose "#serialize" is the number 1.
    bool keptInSaves(HoScene& scene) const;
    // Lazy scenes a loaded save had set up: set up again when their location is entered.
    const std::vector<HoScene*>& restoredLazyScenes() const { return restoredLazyScenes_; }
    // The scene a binary save named that the set does not register, when that ended the last
    // read (the game's scene list changed, the save is not damaged); empty otherwise.
    const std::string& unlistedScene() const { return unlistedScene_; }
    void noteUnlistedScene(const char* name) { unlistedScene_ = name ? name : ""; }

private:
    HoContent& content_;
    std::string unlistedScene_;
    std::vector<HoScene*> restoredLazyScenes_;
};
