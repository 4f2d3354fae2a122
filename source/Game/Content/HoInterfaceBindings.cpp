/*
 * Finds the interface elements of four layers by name and keeps borrowed pointers to them, and
 * writes engine values into the script variable cells. Each cell setter tests its own pointer
 * first, so a write before binding is simply dropped. The element lookup goes layer by layer, and
 * a null layer is skipped whole, which leaves its members as they were. The scenes keep ownership
 * of what is found, so the pointers must not be used after those scenes are gone.
 */
#include "Game/Content/HoInterfaceBindings.h"

#include "Game/Content/Scenes/HoContentLayers.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Scene/HoScene.h"

#include <cstdio>
#include <string>

namespace {

// A name with a two-digit index ("pointer_07").
std::string numberedElementName(const char* pattern, int index) {
    // Two digits are the minimum width, so index 3 gives "03". The largest index used here is 15,
    // which needs three bytes with its terminator.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", index);
    return std::string(pattern) + digits;
}

} // namespace

HoScene* HoContentCells::transitionScene() const {
    return transitionScene_ ? transitionScene_->asScene() : nullptr;
}

void HoContentCells::setPointer(float x, float y) {
    // The coordinates are tested apart, so one bound cell is still written when the other is
    // missing.
    if (pointerX_)
        pointerX_->setNumber(x);
    if (pointerY_)
        pointerY_->setNumber(y);
}

void HoContentCells::setInventoryIndex(float index) {
    if (inventoryIndex_)
        inventoryIndex_->setNumber(index);
}

void HoContentCells::setInventoryScene(HoScene* scene) {
    if (inventoryScene_)
        inventoryScene_->setScene(scene);
}

void HoContentCells::clearPaused() {
    if (paused_)
        paused_->setNumber(0);
}

void HoInterfaceBindings::bind(const HoContentLayers& layers, float messageMinAlpha) {
    if (HoScene* images = layers.images) {
        white_ = images->findElement("white");
        // Both plates get the same three elements, since the names carry no plate number.
        for (int plate = 0; plate < 2; ++plate) {
            tooltipBack_[plate] = images->findElement("tooltip_back");
            tooltipLeft_[plate] = images->findElement("tooltip_left");
            tooltipRight_[plate] = images->findElement("tooltip_right");
        }
    }
    if (HoScene* shapes = layers.pointers) {
        pointers_ = shapes->findElement("pointers");
        for (int i = 0; i < kPointerCount; ++i) {
            // The temporary string lives until the end of the statement, so c_str() stays valid
            // during the lookup.
            pointer_[i] = shapes->findElement(numberedElementName("pointer_", i).c_str());
            pointerLight_[i] = shapes->findElement(numberedElementName("pointer_light_", i).c_str());
        }
    }
    if (HoScene* hud = layers.hud) {
        pickupBack_ = hud->findElement("pickup_back");
        pickupFront_ = hud->findElement("pickup_front");
        inventoryBackground_ = hud->findElement("inventory_background");
        hudInventoryBackground_ = hud->findElement("_hud_inventory_background");
        hudInventoryLeft_ = hud->findElement("_hud_inventory_left");
        hudInventoryRight_ = hud->findElement("_hud_inventory_right");
        // Half the base size is taken off the centre: cx 512 with a baseWidth of 1000 puts the
        // left edge at 12. This is worked out once per bind, so a bar that moves later does not
        // change the stored edges.
        if (const ESceneElement* bar = inventoryBackground_) {
            inventoryLeft_ = EValue::readNumber(&bar->cx) - bar->baseWidth / 2;
            inventoryTop_ = EValue::readNumber(&bar->cy) - bar->baseHeight / 2;
        }
        // Taken over only together with a hud layer; without one it keeps its earlier value, 0 at
        // first.
        messageMinAlpha_ = messageMinAlpha;
        messageBack_ = hud->findElement("msg_back");
        faceIcon_ = hud->findElement("face_icon");
        messageText_ = hud->findElement("msg_text");
    }
    if (HoScene* journal = layers.journal) {
        for (int i = 0; i < kObjectiveCount; ++i) {
            objectiveTitle_[i] = journal->findElement(numberedElementName("objective_title_", i).c_str());
            objectiveText_[i] = journal->findElement(numberedElementName("objective_text_", i).c_str());
            completedTitle_[i] = journal->findElement(numberedElementName("completed_title_", i).c_str());
        }
    }
}
