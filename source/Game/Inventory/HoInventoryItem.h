#pragma once

#include "Core/Base/Containers/EArray.h"
#include "Core/Base/Containers/EPropertiesArray.h"
#include "Core/Base/Values/EValue.h"
#include "Core/Saves/HoSaveObject.h"
#include "SceneObjects/Element/ESceneLink.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ESceneElement;
class HoContent;
class HoFigure;
class HoScene;
class HoParticleSystemInstance;
class HoTexture;

// One inventory item of a content set: what the player can hold, with its counters and its
// place in the bar. The content set owns its items (made by the list loader, deleted with the
// set); scripts name them "^key". Counters live in script-visible number cells and are read as
// rounded(v), halves away from zero.
//
// Counters: total_count is how many exist, max_count how many are still to be used, count how
// many the player holds (never above max_count); picked is 1 while the item is in the bar and
// used 1 once every instance has been used (the item never returns to the bar).
class HoInventoryItem : public HoSaveObject {
public:
    // Kinds by the list line that made the item.
    enum Kind : int32_t { kPlain = 0, kAparatus = 1, kPieces = 2, kPlus = 3, kGroup = 4 };
    static constexpr int kPartCount = 16;

    // Sets the fields, takes "hud.inventory.item.hover_pointer" and runs one update.
    HoInventoryItem(HoContent* content, const char* name, int32_t kind);
    // Unloads (the image references go back).
    virtual ~HoInventoryItem();
    HoInventoryItem(const HoInventoryItem&) = delete;
    HoInventoryItem& operator=(const HoInventoryItem&) = delete;

    // Resolves the pictures ("<folder><name>.png", parts "<name>_NN.png") and the hover
    // particles; loading waits for the next update.
    virtual void refresh();
    // Takes the picture references (the first one loads the file) and builds the frame figures
    // of the "inventory_frame" scene's groups "back" and "count" when it has a "ROOT".
    virtual void load();
    // Gives the references back and drops the frame figures.
    virtual void unload();
    // One tick in the bar: pending load, hover hooks, then the bar layout.
    virtual void update();
    // Draws the frame's back, the picture (and the picked parts) zoomed about its centre, then
    // the counter's frame when more than one exists.
    virtual void render(float zoomFactor);
    // Draws the item held on the pointer over quad (corners TL, TR, BR, BL): its picture and
    // its picked parts.
    virtual void renderHeld(const float quad[8], float alpha);
    // Saves: picked, used, count, max_count, the part flags and whether the pictures were
    // loaded (binary archives from version 10 on; older ones leave the item as the lists
    // made it). A save that says loaded references the pictures again.
    bool serializeBinary(HoBinaryArchive& archive) override;
    bool serializeXml(HoXmlArchive& archive) override;
    // Appends the picture files, each name once (interned, compared by pointer).
    virtual void collectFiles(std::vector<const char*>& files);
    // The cell of a script member ("name", "picked", "used", "count", "max_count",
    // "total_count", "index", "x", "y", "on_hover", "on_hovering", "on_mouse_out",
    // "hover_pointer") by interned name; null for any other name.
    virtual EValue* getMember(const char* internedName);
    // The player gains amount (clamped to 0..max_count); part 1..16 of a multi item is marked
    // picked. Joins the bar and calls "on_picked_inventory_item".
    virtual void pick(int32_t amount, int32_t part);
    // The player holds none any more but the item is not used up: it leaves the bar.
    virtual void onEmptied();
    // The last instance has been used: used, out of the bar, "on_use_inventory".
    virtual void onUsedUp();
    // One "use" of amount (at most what is held): count and max_count fall, then the item is
    // used up or emptied when they reach 0.
    void use(int32_t amount);

    // A picture stretched over quad (corners TL, TR, BR, BL), white at alpha, blended by its
    // alpha. Nothing for a texture without a picture.
    static void drawImage(HoTexture* texture, const float quad[8], float alpha);
    // The picked part pictures of a multi item over quad.
    void drawPartImages(const float quad[8], float alpha) const;

    bool isPicked() const;
    bool isUsed() const;
    int32_t getCount() const;
    int32_t getTotalCount() const;
    int32_t getMaxCount() const;

    HoContent* content = nullptr; // the owner
    int32_t kind = kPlain;
    int listLine = 0;           // the line of the set's inventory.cfg that made the item (0: none)
    const char* name = nullptr; // interned
    EValue nameValue;
    EValue indexValue; // the animated bar position
    float position = -1;
    int32_t slot = -1; // -1 while not in the bar
    uint64_t barWalk = 0; // the last of the bar's update walks that reached it (HoInventoryBar::walks)
    float x = 0, y = 0;          // top-left corner of the item's box on screen
    float width = 0, height = 0; // inner size of the box
    float slotX = 0, slotY = 0;  // top-left corner of the slot a flight lands in
    float slideDistance = 0, slideFrom = 0, slideTo = 0; // recentring slide of a centred bar
    float wobbleOffset = 0;
    bool wobbleRight = false;
    float zoom = 0; // hover zoom; the held item runs -1..1
    float edgeAlpha = 0, fadeAlpha = 0, fadeTarget = 0;
    int32_t flightsInProgress = 0;
    bool highlighted = false;
    HoParticleSystemInstance* hoverParticles = nullptr; // from the set's pools; null for none
    HoTexture* image = nullptr;                         // null before refresh
    HoTexture* partImages[kPartCount] = {};
    bool loadPending = false;
    bool loaded = false; // the pictures are referenced
    EValue xValue, yValue;
    bool hovered = false;
    bool relayout = false;
    bool placeDirectly = false;
    bool multi = false;
    bool partPicked[kPartCount] = {};
    EValue pickedValue, usedValue, countValue, maxCountValue, totalCountValue;
    EValue onHover, onHovering, onMouseOut, hoverPointerValue;
    EPropertiesArray properties;
    HoScene* frameScene = nullptr;                    // "inventory_frame" while loaded with it; null otherwise
    std::unique_ptr<HoFigure> backFigure, countFigure; // null without that scene or group
    // Elements the item may be used on this tick (filled by the "on_use" declarations); each
    // reads null once its scene is cleared.
    EArray<ESceneElementLink, 0> targetElements;
    // "data/<folder>/<inventory folder>": the set's item list, item scenes and item pictures,
    // with the folder of game.cfg "scenes.paths.inventory" ("data/inventory/" without one).
    static std::string inventoryFolder(const HoContent& content);

protected:
    // "data/<folder>/<inventory folder><name><suffix>.png".
    std::string picturePath(const std::string& suffix) const;
    // Appends file once (interned, compared by pointer).
    static void addFileOnce(std::vector<const char*>& files, const std::string& file);
    // The hover particles of "inventory_hover" at the item's centre, once.
    void startHoverParticles();
    // The hover pointer from game.cfg key, when the key is there.
    void overrideHoverPointer(const char* key);
    // The alpha the item draws with: its edge and bar fades times the bar background's alpha.
    float renderAlpha() const;

private:
    // Out of the bar, and no longer held.
    void leaveBar();
    void updateHover();
    void reloadAfterRead(bool wasLoaded);
    // Takes or gives back the references on the picture and the part pictures.
    void referencePictures(bool take);
    void layout();
    // The name of part n (1-based) or of the whole picture (0).
    std::string pictureName(int part) const;
};
