/*
 * Lays out one name of a hidden-object search, finds its silhouette and moves its state through
 * the archives. layout() takes the grid from gridOf() and the centre and cell sizes from the
 * owning scene, then hands them to place(). The scene pointer must therefore be set before
 * layout() or findSilhouette() runs. The archives carry neither elements nor silhouette, so both
 * have to be linked again after a load.
 */
#include "Game/HiddenObject/HoSceneHOItem.h"

#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Game/HiddenObject/HoSceneHo.h"
#include "SceneObjects/Element/ESceneElement.h"

#include <algorithm>

// Rows are rounded up, then capped: 7 slots give 3 columns and 3 rows, 16 give 4 columns and 3
// rows.
void HoSceneHOItem::gridOf(int slots, int& columns, int& rows) {
    columns = slots < 2 ? 1 : slots < 5 ? 2 : slots < 10 ? 3 : 4;
    // Wide: a slot count read from a save may be anything.
    rows = int(std::min<int64_t>(3, (int64_t(slots) + columns - 1) / columns));
}

void HoSceneHOItem::place(int slot, int columns, int rows, float cellW, float cellH, float centreX, float centreY) {
    // Slots fill from the top left, y growing upwards: in a 4 by 3 grid slot 5 is column 1, row 1,
    // half a cell left of the centre and level with it.
    x = homeX = centreX - float(columns - 1) * cellW * 0.5f + float(slot % columns) * cellW;
    y = homeY = centreY + float(rows - 1) * cellH * 0.5f - float(slot / columns) * cellH;
    w = cellW;
    h = cellH;
}

void HoSceneHOItem::layout(int slot, int slots) {
    enabled = true;
    index = slot;
    int columns = 1, rows = 1;
    gridOf(slots, columns, rows);
    float centreX = 0, centreY = 0;
    if (scene->listCentre(centreX, centreY))
        place(slot, columns, rows, scene->cellWidth(false), scene->cellHeight(false), centreX, centreY);
    silhouette = findSilhouette();
}

bool HoSceneHOItem::isConcealed() const {
    for (ESceneElement* element : elements) {
        if (HoSceneHo::propertyAbove0(element, "concealed"))
            return true;
    }
    return false;
}

ESceneElement* HoSceneHOItem::findSilhouette() const {
    if (ESceneElement* own = scene->findElement(("sil_" + name).c_str()))
        return own;
    // "ho_key" tries "sil_ho_key" first, then "sil_key"; a name of three characters or fewer has
    // no second form.
    return name.size() > 3 ? scene->findElement(("sil_" + name.substr(3)).c_str()) : nullptr;
}

bool HoSceneHOItem::serializeBinary(HoBinaryArchive& archive) {
    const char* text = name.c_str();
    if (!archive.transferString(text))
        return false;
    if (!archive.isWriting())
        name = text ? text : "";
    uint8_t flags[2] = {uint8_t(hasTarget), uint8_t(shownThisFrame)};
    if (!archive.transferInt(index) || !archive.transferInt(pickedCount) || !archive.transferInt(foundCount) ||
        !archive.transferBytes(&flags[0], 1) || !archive.transferBytes(&flags[1], 1) || !archive.transferFloat(alpha))
        return false;
    // The flags travel as one byte apiece, and a nonzero byte reads back as true.
    hasTarget = flags[0] != 0;
    shownThisFrame = flags[1] != 0;
    return true;
}

bool HoSceneHOItem::serializeXml(HoXmlArchive& archive) {
    const char* text = name.c_str();
    archive.transferString(text, "Name");
    if (!archive.isWriting() && text)
        name = text;
    archive.transferInt(index, "_Index");
    archive.transferInt(pickedCount, "_LastFoundIndex");
    archive.transferInt(foundCount, "_FoundCount");
    archive.transferBool(hasTarget, "_HasTarget");
    archive.transferBool(shownThisFrame, "_ShownInInventory");
    archive.transferFloat(alpha, "_CurrentAlpha");
    return true;
}
