// The content set's own walks whose steps may change the walked list: the tickables (a step
// adds or removes tickables) and the bar's items (an item's hook takes items off the bar or
// puts them back). Each entry on the list when the walk began is reached once, unless a step
// took it off before the walk reached it.
#include "ContentFixture.h"

#include "Game/Content/HoContent.h"
#include "Game/Inventory/HoInventoryItem.h"
#include "Platform/Images/KPngWriter.h"
#include "SceneObjects/Scene/ERenderable.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Ticks of three tickables x, y, z; y's tick removes the one named in the row.
struct CountedTickable : ETickable {
    void tick() override {
        ++ticks;
        if (step)
            step();
    }
    int ticks = 0;
    std::function<void()> step;
};

struct TickableRow {
    const char* what;
    char removed;        // the tickable y's tick removes ('y': itself)
    const char* ticked;  // the ticks of x, y, z after two ticks
};

const TickableRow kTickableRows[] = {
    {"y removes an earlier one", 'x', "1 2 2"},
    {"y removes itself", 'y', "2 1 2"},
    {"control y removes a later one", 'z', "2 2 0"},
};

class TickableWalk : public ::testing::TestWithParam<TickableRow> {};

void PrintTo(const TickableRow& row, std::ostream* out) {
    *out << row.what;
}

} // namespace

TEST_P(TickableWalk, EveryOtherTickableIsReachedOnce) {
    ContentFixture fixture;
    fixture.writeSet("startup=hall\nscenes.paths.gameplay=scenes/\n", {"data/c/scenes/hall/hall"});
    fixture.write("data/c/scenes/hall/hall.scene", "O BACKGROUND\nW 320\nH 240\n");
    fixture.startEngine();
    HoContent& content = fixture.current();
    CountedTickable ticking[3];
    for (CountedTickable& tickable : ticking)
        content.addTickable(&tickable);
    CountedTickable& removed = ticking[GetParam().removed - 'x'];
    ticking[1].step = [&content, &removed, &ticking] {
        content.removeTickable(&removed);
        ticking[1].step = nullptr;
    };
    content.tick();
    content.tick();
    EXPECT_EQ(std::to_string(ticking[0].ticks) + " " + std::to_string(ticking[1].ticks) + " " +
                  std::to_string(ticking[2].ticks),
              GetParam().ticked);
    for (CountedTickable& tickable : ticking)
        content.removeTickable(&tickable);
}

INSTANTIATE_TEST_SUITE_P(Rows, TickableWalk, ::testing::ValuesIn(kTickableRows),
                         [](const auto& info) { return std::string(1, info.param.removed); });

namespace {

// cup, key and coin on the bar, each hovered before: the tick's bar walk gives each its mouse-out
// hook (the inventory layer's default), which prints the item and, for key, uses the row's item
// up (it leaves the bar).
struct BarRow {
    const char* what;
    const char* used;    // the item key's hook uses up
    const char* outs;    // the mouse-outs of the tick, in order
};

const BarRow kBarRows[] = {
    {"key takes an earlier item off the bar", "cup", "cup key coin"},
    {"key takes itself off the bar", "key", "cup key coin"},
    {"control key takes a later item off the bar", "coin", "cup key"},
};

class BarWalk : public ::testing::TestWithParam<BarRow> {};

void PrintTo(const BarRow& row, std::ostream* out) {
    *out << row.what;
}

} // namespace

TEST_P(BarWalk, EveryItemStillOnTheBarIsUpdatedOnce) {
    ContentFixture fixture;
    fixture.write("data/content.cfg", "main=c\n");
    fixture.write("data/game.cfg", "startup=hall\nscenes.paths.gameplay=scenes/\nscenes.paths.common=common/\n"
                                   "scenes.paths.inventory=inventory/\n");
    fixture.write("data/c/scenes.cfg", "data/c/common/hud/hud\ndata/c/common/inventory_scene/inventory_scene\n"
                                       "data/c/scenes/hall/hall\n");
    fixture.write("data/c/common/hud/hud.scene", "O inventory_background\nW 320\nH 40\nX 1\nK 0 160\nY 1\nK 0 220\n");
    fixture.write("data/c/common/inventory_scene/inventory_scene.scene", "O ROOT\nW 40\nH 40\n");
    fixture.write("data/c/common/inventory_scene/inventory_scene.script",
                  std::string("fun s_inventory_item_mouse_out %i {\n print %i.name\n if %i.name == key {\n  use ^") +
                      GetParam().used + " 1\n }\n}\n");
    fixture.write("data/c/scenes/hall/hall.scene", "O drawer\nW 40\nH 40\nX 1\nK 0 100\nY 1\nK 0 100\n");
    fixture.write("data/c/inventory/inventory.cfg", "cup\nkey\ncoin\n");
    const std::vector<uint32_t> white(16 * 16, 0xFFFFFFFFu);
    for (const char* name : {"cup", "key", "coin"}) {
        const std::string path = std::string("data/c/inventory/") + name + ".png";
        fixture.write(path, "");
        ASSERT_TRUE(KPngWriter::writeFile(path, 16, 16, white.data()));
    }
    fixture.startEngine();
    HoContent& content = fixture.current();
    settleContent(content);
    std::vector<HoInventoryItem*> items;
    for (const char* name : {"cup", "key", "coin"}) {
        items.push_back(content.inventory().findItemNamed(name));
        ASSERT_NE(items.back(), nullptr) << name;
        items.back()->pick(1, 0);
    }
    ASSERT_EQ(content.inventory().bar().items.count(), 3);
    for (int i = 0; i < 10; ++i)
        content.tick();
    fixture.printed();
    for (HoInventoryItem* item : items)
        item->hovered = true;
    content.tick();
    std::string outs;
    for (const std::string& line : fixture.printed())
        outs += (outs.empty() ? "" : " ") + line;
    EXPECT_EQ(outs, GetParam().outs);
    EXPECT_EQ(content.inventory().bar().items.count(), 2);
}

INSTANTIATE_TEST_SUITE_P(Rows, BarWalk, ::testing::ValuesIn(kBarRows),
                         [](const auto& info) { return std::string(info.param.used); });
