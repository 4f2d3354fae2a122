#pragma once

#include "Content/ContentFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class HoContent;
class HoSceneHo;
class HoSceneHOItem;
class ESceneElement;

// A content set with the attic fixture (14 objects, 13 items; "fixtures/ho_attic") and any
// extra scenes a test writes, label texts in the demo's body font (font 1), and helpers that
// drive one hidden-object scene tick by tick.
class HoSearchFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    // extraScenes: "name" -> scene text; each is listed after the attic. config: more lines of
    // "data/game.cfg". Starts the engine again when called again.
    void start(const std::vector<std::pair<std::string, std::string>>& extraScenes = {},
               const std::string& config = "");
    // Eleven objects "ho_i01".."ho_i11", each with its silhouette "sil_i01".. (the item name less
    // "ho_"), and "ho_c" of three objects with "sil_c": twelve items, as many as the list shows,
    // so that no strike-out hands its slot on. withoutSilhouette drops "sil_i05".
    static std::string silhouetteScene(bool withoutSilhouette = false);
    // start with that scene as "ho_sil" (and its picture "sil_c.png").
    void startSilhouettes(const std::string& config = "", bool withoutSilhouette = false);
    HoSceneHo& search(const char* name = "ho_attic");
    // Ticks the scene only (its script does not run).
    void ticks(int count, const char* name = "ho_attic");
    // Runs a scene function (a native one with no arguments).
    void call(const char* function, const char* name = "ho_attic");
    void setNumber(const char* variable, float value, const char* name = "ho_attic");
    void setText(const char* variable, const char* value, const char* name = "ho_attic");
    HoSceneHOItem* item(const char* itemName, const char* name = "ho_attic");
    ESceneElement* element(const char* elementName, const char* name = "ho_attic");
    // The lines the scene's functions printed since the last call.
    std::vector<std::string> printed() { return fixture.printed(); }
    // Picks each object of the item (its target hidden first, so it is found, not placed).
    void pickAll(HoSceneHOItem* item);
    // Ticks until the item is struck out (at most limit ticks); the ticks it took, or -1.
    int ticksUntilStruckOut(HoSceneHOItem* item, int limit = 1000, const char* name = "ho_attic");

    ContentFixture fixture;
    HoContent* content = nullptr;
};
