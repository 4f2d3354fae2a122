/*
 * Builds small match-3 boards for tests by filling a scene's script records and elements directly.
 * Match3Properties gathers kinds, fields and numbers in one script function, and publishing puts
 * that function into a scene variable. Match3Setup turns rows of characters into those records,
 * publishes them and ticks the scene, which builds its board from the variable. After a later
 * change rebuild publishes, resets and ticks again. The other helpers read the built board back or
 * tick it until it is still.
 */
#include "Match3BoardFixture.h"

#include "Core/App/HoEngine.h"
#include "MiniGames/Match3Scene/HoScenesMatch3Effects.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <gtest/gtest.h>

namespace {

EValue* propertyCell(HoScriptFunction* record, const char* name) {
    return &record->properties.findOrCreate(HoEngine::intern(name), true)->value;
}

ESceneElement* makeElement(HoScene& scene, const std::string& name, float width, float height, float x, float y) {
    ESceneElement* element = scene.newElement(HoEngine::intern(name.c_str()));
    element->baseWidth = width;
    element->baseHeight = height;
    element->x.setNumber(x);
    element->y.setNumber(y);
    element->sx.setNumber(1);
    element->sy.setNumber(1);
    element->angle.setNumber(0);
    return element;
}

} // namespace

Match3Properties::Match3Properties(HoScene& owner, int columnCount, int rowCount, HoScene* records)
    : scene(owner), columns(columnCount), rows(rowCount), records_(records ? *records : owner) {
    // The functions come from records_, while the elements and the published variable belong to
    // scene, so the two can be different scenes.
    properties = record("props");
    table = makeElement(scene, "table", 10.0f * float(columns), 10.0f * float(rows), 100, 100);
    setNumber("created", 1);
    setElement("table", table);
    setNumber("cols", float(columns));
    setNumber("rows", float(rows));
}

HoScriptFunction* Match3Properties::record(const std::string& name) {
    return records_.scriptContext()->findOrCreateFunction(HoEngine::intern(name.c_str()));
}

int Match3Properties::addKind(uint32_t color, uint32_t type, float dropChance) {
    // The index is the count before the push: the first kind is 0, with record kind0 and element
    // k0. addPlainKinds starts its colours at 1, so on a fresh board kind 0 has colour 1.
    const int index = int(kinds_.size());
    HoScriptFunction* kind = record("kind" + std::to_string(index));
    ESceneElement* element = makeElement(scene, "k" + std::to_string(index), 8, 8, 0, 0);
    kindElements.push_back(element);
    propertyCell(kind, "background")->setElement(element);
    propertyCell(kind, "foreground")->setNumber(0);
    propertyCell(kind, "color")->setNumber(float(color));
    propertyCell(kind, "type")->setNumber(float(type));
    propertyCell(kind, "drop_chance")->setNumber(dropChance);
    kinds_.push_back(kind);
    // The whole list is written again after each kind, so the figures property is complete without
    // a closing call.
    setItems("figures", kinds_);
    return index;
}

void Match3Properties::addPlainKinds(int count, float dropChance) {
    for (int i = 1; i <= count; ++i)
        addKind(uint32_t(i), 0, dropChance);
}

void Match3Properties::setFields(const std::vector<int>& kinds, const std::vector<uint32_t>& types) {
    std::vector<HoScriptFunction*> items;
    for (size_t i = 0; i < kinds.size(); ++i) {
        HoScriptFunction* field = record("field" + std::to_string(i));
        propertyCell(field, "figure")->setNumber(float(kinds[i]));
        propertyCell(field, "bottom")->setNumber(-1);
        propertyCell(field, "top")->setNumber(-1);
        // types may be shorter than kinds: with four kinds and one type, fields 1 to 3 get type 0.
        propertyCell(field, "type")->setNumber(i < types.size() ? float(types[i]) : 0);
        items.push_back(field);
    }
    setItems("fields", items);
}

void Match3Properties::setItems(const char* name, const std::vector<HoScriptFunction*>& items) {
    HoScriptContext* context = records_.scriptContext();
    // A new array takes the place of the old one, so a shorter list keeps no items from a longer
    // one.
    EValueArray* array = context->newArray();
    for (size_t i = 0; i < items.size(); ++i) {
        context->newItemCell(*array, int(i))->setFunction(items[i]);
    }
    propertyCell(properties, name)->setArray(array);
}

void Match3Properties::set(const char* name, const EValue& value) {
    *propertyCell(properties, name) = value;
}

void Match3Properties::setKindBackground(int kind, ESceneElement* element) {
    propertyCell(kinds_[size_t(kind)], "background")->setElement(element);
}

void Match3Properties::setKindForeground(int kind, ESceneElement* element) {
    propertyCell(kinds_[size_t(kind)], "foreground")->setElement(element);
}

void Match3Properties::setNumber(const char* name, float number) {
    propertyCell(properties, name)->setNumber(number);
}

void Match3Properties::setElement(const char* name, ESceneElement* element) {
    propertyCell(properties, name)->setElement(element);
}

void Match3Properties::remove(const char* name) {
    propertyCell(properties, name)->setNone();
}

EValue Match3Properties::value() const {
    EValue value;
    value.setFunction(properties);
    return value;
}

void Match3Properties::publish() {
    const EValue made = value();
    scene.findOrCreateVariable("#mg_match3Properties")->value->assign(&made);
}

Match3Setup::Match3Setup(const std::vector<std::string>& rows, int plainKinds, float dropChance, HoContent* content)
    : scene(std::make_unique<HoScenesMatch3>(content)) {
    // The first row sets the column count and the fields go into one flat list, so the rows need
    // equal lengths.
    const int columns = rows.empty() ? 0 : int(rows[0].size());
    board = std::make_unique<Match3Properties>(*scene, columns, int(rows.size()));
    board->addPlainKinds(plainKinds, dropChance);
    std::vector<int> kinds;
    std::vector<uint32_t> types;
    for (const std::string& row : rows)
        for (char c : row) {
            // For the rows "01#" and "s.2" the kinds are 0, 1, -1, -1, -1, 2 and the types are 0,
            // 0, wall, spawner, 0, 0. Only digits name a kind, so walls and spawners start without
            // a figure.
            kinds.push_back(c >= '0' && c <= '9' ? c - '0' : -1);
            types.push_back(c == '#' ? uint32_t(kCellWall) : c == 's' ? uint32_t(kCellSpawner) : 0u);
        }
    board->setFields(kinds, types);
    board->publish();
    scene->tick(); // builds
}

// Defined here because unique_ptr needs the full scene class to delete it, and the header only
// declares that class. The board goes before the scene it refers to, since members are destroyed
// in reverse order.
Match3Setup::~Match3Setup() = default;

void Match3Setup::rebuild() {
    board->publish();
    scene->reset(nullptr);
    scene->tick();
    EXPECT_TRUE(scene->built());
}

Match3Figure* Match3Setup::at(int column, int row) {
    Match3Cell* cell = scene->cellAt(column, row);
    return cell && cell->occupied ? cell->figure : nullptr;
}

std::vector<std::string> Match3Setup::layout() {
    std::vector<std::string> rows;
    for (int row = 0; row < scene->rows(); ++row) {
        std::string text;
        for (int column = 0; column < scene->columns(); ++column) {
            const Match3Cell* cell = scene->cellAt(column, row);
            // Walls are told apart first. An empty spawner reads as '.', so the result can differ
            // from the text the board was made from.
            if (cell->type & kCellWall)
                text += '#';
            else if (!cell->occupied || !cell->figure)
                text += '.';
            else
                text += char('0' + int(cell->figure->kindIndex));
        }
        rows.push_back(text);
    }
    return rows;
}

int Match3Setup::settle(int limit) {
    // It ticks before it looks, so a board already at rest gives 1, not 0.
    for (int step = 1; step <= limit; ++step) {
        scene->tick();
        bool busy = false;
        for (Match3Figure& figure : scene->pool())
            busy = busy || (!figure.free && (!figure.effects.empty() || figure.moving));
        // Empty spawners count only while dropTotal is above 0; without that test, one that stays
        // empty would use up the limit and give -1.
        for (int i = 0; i < scene->cellCount() && scene->dropTotal() > 0; ++i)
            busy = busy || ((scene->cells()[i].type & kCellSpawner) && !scene->cells()[i].occupied);
        if (!busy)
            return step;
    }
    return -1;
}

int lentParticleInstances(HoScenesMatch3& scene) {
    int lent = 0;
    // Free figures are counted as well, so particles still held by a figure back in the pool show
    // up.
    for (Match3Figure& figure : scene.pool())
        for (const Match3Image* slot : {&figure.main, &figure.second, &figure.overlay})
            lent += slot->particles ? 1 : 0;
    return lent;
}
