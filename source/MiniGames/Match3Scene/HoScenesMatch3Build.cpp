// Building the board from "#mg_match3Properties".
#include "MiniGames/Match3Scene/HoScenesMatch3Effects.h"

#include "Core/App/HoEngine.h"
#include "Platform/System/KLog.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"
#include "Script/Language/HoScriptFunction.h"
#include "Script/Runtime/HoScriptContext.h"

#include <cmath>
#include <cstdio>

// Fills the table on the first call and returns that same table afterwards. property() takes
// interned names, so lookups use keys from here and not plain literals.
const Match3Names& match3Names() {
    static const Match3Names names = [] {
        auto in = [](const char* text) { return HoEngine::intern(text); };
        Match3Names made{};
        made.created = in("created");
        made.table = in("table");
        made.cols = in("cols");
        made.rows = in("rows");
        made.hintTime = in("hintTime");
        made.movingSpeed = in("movingSpeed");
        made.figures = in("figures");
        made.background = in("background");
        made.foreground = in("foreground");
        made.color = in("color");
        made.type = in("type");
        made.dropChance = in("drop_chance");
        made.fields = in("fields");
        made.figure = in("figure");
        made.bottom = in("bottom");
        made.top = in("top");
        made.effectThunderbolt = in("effectThunderbolt");
        made.effectSelection = in("effectSelection");
        made.effectExplosion = in("effectExplosion");
        made.hintSpecial = in("hintSpecial");
        made.tutorial[0] = in("tutorial1");
        made.tutorial[1] = in("tutorial2");
        made.tutorial[2] = in("tutorial3");
        return made;
    }();
    return names;
}

namespace {

// The element when it has a picture; null otherwise.
ESceneElement* match3PictureElement(ESceneElement* element) {
    return element && element->renderable ? element : nullptr;
}

// Clamps before the cast, because converting a float outside the range of uint32_t is undefined in
// C++. A missing, non-number or non-finite value gives 0, as does -3; 2.9 gives 2 and 5e9 gives
// 0xFFFFFFFF.
uint32_t match3Unsigned(const EValue* value) {
    if (!value || value->kind() != vtNumber || !std::isfinite(value->number()))
        return 0;
    const double number = value->number();
    return number <= 0 ? 0 : number >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(number);
}

// The caller picks a neutral fallback for a value that is not a number: 0 for a position or angle,
// 1 for a scale.
float match3ElementNumber(const EValue& value, float fallback) {
    return value.kind() == vtNumber ? value.number() : fallback;
}

} // namespace

// Null stands for a missing value, a value that is no record and a name that is not found, so
// callers need one check. The result points into the record itself and is good only while that
// entry exists.
const EValue* HoScenesMatch3::property(const EValue* properties, const char* internedName) const {
    HoScriptFunction* record = properties ? properties->asFunction() : nullptr;
    ENamedValue* found = record ? record->properties.findOrCreate(internedName, false) : nullptr;
    return found ? &found->value : nullptr;
}

// Turns a script number into an index for kinds_, so readKinds() must have run first. The fraction
// is cut: with 5 kinds, 4.9 gives 4, while 5 and -1 are refused. The test is written as !(x > -1)
// so that NaN fails too. On failure kind keeps its old value, so callers must look at the result
// before using it.
bool HoScenesMatch3::readKindIndex(const EValue* value, int& kind) const {
    if (!value || value->kind() != vtNumber || !(value->number() > -1) || value->number() >= float(kinds_.size()))
        return false;
    kind = int(value->number());
    return true;
}

// Returns true once the whole board is made. The order is a chain of needs: sizes first, then
// kinds, cells and pool, and last the fields and special figures, which look up kinds_ and write
// into cells_. The tests before freeBoard() return without touching the board that is already
// there.
bool HoScenesMatch3::buildBoard(const EValue* properties) {
    HoScriptContext* context = scriptContext();
    if (!context || !properties || properties->kind() != vtFunction)
        return false;
    const Match3Names& names = match3Names();
    const EValue* created = property(properties, names.created);
    if (!created || created->kind() != vtNumber || created->number() != 1.0f)
        return false;
    ESceneElement* table = own_.take(*this, property(properties, names.table));
    if (!table) {
        context->reportError("#mg_match3Properties.table je nepostojeci element");
        return false;
    }
    // Sizes outside 1..100 would make no cells, a negative array or an endless one.
    int sides[2] = {10, 10};
    const char* sideNames[2] = {names.cols, names.rows};
    for (int i = 0; i < 2; ++i) {
        const EValue* side = property(properties, sideNames[i]);
        // A side that is absent or none keeps the default of 10.
        if (!side || side->isNone())
            continue;
        const float number = side->number();
        // NaN fails this form of the test as well. The upper bound is kMaxSide + 1 because the
        // fraction is cut off below: 100.7 passes and becomes 100, while 0.9 is refused.
        if (!(number >= 1 && number < float(kMaxSide + 1))) {
            // Tried again every tick: told once for each size the script gives.
            char text[128];
            // A side written as text is quoted as it stands, since its number would not show what
            // the script holds. The limit of 40 characters leaves room in the buffer for the end
            // of the message.
            if (const char* written = side->text())
                std::snprintf(text, sizeof text, "match3: %s must be 1 to %d, the board is not built (it is \"%.40s\")",
                              sideNames[i], kMaxSide, written);
            else
                std::snprintf(text, sizeof text, "match3: %s must be 1 to %d, the board is not built (it is %g)",
                              sideNames[i], kMaxSide, double(number));
            toldCauses().log(text);
            return false;
        }
        sides[i] = int(number);
    }
    // The old board goes only after the new sizes have passed. dropTotal_ and dropTable_ are added
    // to further down, so they rely on starting empty from here.
    freeBoard();
    init();
    properties_ = properties->asFunction();
    columns_ = sides[0];
    rows_ = sides[1];
    // The kinds and the number of fields first: a board that cannot build tries again every
    // tick, and should not make its cells and figures each time.
    const EValue* fields = property(properties, names.fields);
    // fieldsFit() compares with columns_ * rows_, so both must be set before this test.
    if (!readKinds(property(properties, names.figures)) || !fieldsFit(fields)) {
        freeBoard();
        init();
        return false;
    }

    board_ = std::make_unique<Match3Board>();
    Match3Board& board = *board_;
    board.table = table;
    board.width = table->baseWidth;
    board.height = table->baseHeight;
    board.x = match3ElementNumber(table->x, 0);
    board.y = match3ElementNumber(table->y, 0);
    // The table's x and y are its middle: 800 wide at x 400 gives a left edge of 0. The cells are
    // laid out at the table's base size, and its scale is kept apart in scaleX and scaleY.
    board.left = board.x - board.width / 2;
    board.top = board.y - board.height / 2;
    board.scaleX = match3ElementNumber(table->sx, 1);
    board.scaleY = match3ElementNumber(table->sy, 1);
    board.angle = match3ElementNumber(table->angle, 0);
    cellWidth_ = board.width / float(columns_);
    cellHeight_ = board.height / float(rows_);
    cellDiagonal_ = std::sqrt(cellWidth_ * cellWidth_ + cellHeight_ * cellHeight_);
    // For cells of 60 by 80 the diagonal is 100 and the ratio 1.25. A board without height gets 1
    // instead of a division by zero.
    diagonalRatio_ = cellHeight_ > 0 ? cellDiagonal_ / cellHeight_ : 1;

    cells_.resize(size_t(columns_) * size_t(rows_));
    // Points into the vector's storage, so cells_ must not be resized after this without setting
    // it again.
    cellData_ = cells_.data();
    for (int row = 0; row < rows_; ++row)
        for (int column = 0; column < columns_; ++column) {
            // Cells lie row by row: with 8 columns, column 3 of row 2 is at 2 * 8 + 3 = 19.
            // readFields() relies on the same order.
            Match3Cell& cell = cells_[size_t(row * columns_ + column)];
            cell.column = column;
            cell.row = row;
            cell.left = board.left + float(column) * cellWidth_;
            cell.top = board.top + float(row) * cellHeight_;
            cell.centerX = cell.left + cellWidth_ / 2;
            cell.centerY = cell.top + cellHeight_ / 2;
        }
    // One figure for each cell and 4 more for those that stand on no cell: the thunderbolt picture
    // and the three tutorial pictures. Figures are handed out as pointers into this vector, so it
    // must not grow during play.
    pool_.resize(cells_.size() + 4);
    for (Match3Figure& figure : pool_) {
        figure.effects.reserve(8);
        // updateImageFrame() holds a slot without this flag at frame 0.
        figure.second.animate = true;
    }
    // keepRoomForPlay() reads this capacity, so the reserve has to come before that call.
    boardEffects_.reserve(16);

    readFields(fields);
    readSpecialFigures(properties);
    // Each kind is entered as many times as its chance. Chances of 3 and 1 give the table 0, 0, 0,
    // 1 and a total of 4, so an even pick from it yields kind 0 three times in four. A chance of 0
    // adds no entry.
    for (size_t kind = 0; kind < kinds_.size(); ++kind) {
        dropTotal_ += kinds_[kind].dropChance;
        for (int i = 0; i < kinds_[kind].dropChance; ++i)
            dropTable_.push_back(int(kind));
    }
    keepRoomForPlay();
    // Set last, because drawFigures() takes it as the sign that the board can be drawn.
    built_ = true;
    return true;
}

// Must run after pool_, boardEffects_ and kinds_ are filled or reserved, as the amounts come from
// them. An 8 by 8 board has 68 figures and so asks for at least 68 * 2 + 16 = 152 free effect
// slots, which the pool rounds up to whole blocks.
void HoScenesMatch3::keepRoomForPlay() {
    // Every figure may run a few effects at once and show its kind's particles: the effect slots
    // and the particle lists are there before play, so that the first busy cascade does not
    // allocate.
    effectPool_->reserve(pool_.size() * 2 + boardEffects_.capacity());
    hintGrid_.reserve(size_t((columns_ + 4) * (rows_ + 4)));
    // One kind could come to fill the board, so each particle picture gets room for as many
    // instances as there are figures.
    for (const Match3FigureKind& kind : kinds_)
        for (const ESceneElement* picture : {kind.background, kind.foreground})
            if (picture && picture->particleSystem)
                HoParticleSystemInstance::keepRoomFor(int(pool_.size()), picture->particleSystem);
}

// Without a figures array this succeeds and adds no kinds. An empty array, or a record lacking one
// of its five properties, fails and stops the build.
bool HoScenesMatch3::readKinds(const EValue* figures) {
    const EValueArray* items = figures ? figures->asArray() : nullptr;
    if (!items)
        return true;
    if (items->count() == 0)
        return false;
    const Match3Names& names = match3Names();
    // Sized to the script's array at once, so an item skipped below keeps its place with default
    // values and the indices after it still match the script's numbering.
    kinds_.assign(size_t(items->count()), Match3FigureKind());
    for (int i = 0; i < items->count(); ++i) {
        const EValue* item = arrayItem(items, i);
        if (!item || item->kind() != vtFunction)
            continue;
        const EValue* background = property(item, names.background);
        const EValue* foreground = property(item, names.foreground);
        const EValue* color = property(item, names.color);
        const EValue* type = property(item, names.type);
        const EValue* chance = property(item, names.dropChance);
        if (!background || !foreground || !color || !type || !chance) {
            scriptContext()->reportError("#mg_match3Properties.figures[" + std::to_string(i) + "] je neispravno");
            return false;
        }
        Match3FigureKind& kind = kinds_[size_t(i)];
        kind.background = match3PictureElement(own_.take(*this, background));
        kind.foreground = match3PictureElement(own_.take(*this, foreground));
        kind.color = match3Unsigned(color);
        kind.type = match3Unsigned(type);
        const float number = chance->kind() == vtNumber && std::isfinite(chance->number()) ? chance->number() : 0;
        // Keeps the low byte as a signed number, so the result lies in -128 to 127: 100 stays 100
        // and 300 becomes 44. The fmod comes first because casting a huge float to an integer is
        // undefined.
        kind.dropChance = int8_t(uint8_t(int64_t(std::fmod(double(number), 4294967296.0)) & 0xFF));
        // The first such kind stands for the others.
        if (!kind.background && toldCauses().first("match3: a kind without a background picture"))
            KLog::print("match3: kind %d has no background picture; its figures have no size", i);
    }
    return true;
}

// Having no fields array is fine, but a given one must match the board exactly. readFields()
// indexes cells_ by the item's position without a check of its own and depends on this test.
bool HoScenesMatch3::fieldsFit(const EValue* fields) const {
    const EValueArray* items = fields ? fields->asArray() : nullptr;
    return !items || items->count() == columns_ * rows_;
}

void HoScenesMatch3::readFields(const EValue* fields) {
    const EValueArray* items = fields ? fields->asArray() : nullptr;
    if (!items)
        return;
    const Match3Names& names = match3Names();
    for (int i = 0; i < items->count(); ++i) {
        const EValue* item = arrayItem(items, i);
        const EValue* figure = property(item, names.figure);
        const EValue* bottom = property(item, names.bottom);
        const EValue* top = property(item, names.top);
        const EValue* type = property(item, names.type);
        // One missing property skips the whole entry, so its cell keeps the values it was made
        // with.
        if (!figure || !bottom || !top || !type)
            continue;
        Match3Cell& cell = cells_[size_t(i)];
        int kind = -1;
        // The reverse of the index used when the cells were made: with 8 columns, item 19 is
        // column 3 of row 2.
        if (readKindIndex(figure, kind))
            createFigure(kind, i % columns_, i / columns_);
        // bottom and top are kind numbers as well, and the cell borrows that kind's background
        // picture. A number outside the kinds, such as -1, leaves the image unset.
        if (readKindIndex(bottom, kind))
            cell.bottomImage = kinds_[size_t(kind)].background;
        if (readKindIndex(top, kind))
            cell.topImage = kinds_[size_t(kind)].background;
        // Tested here because match3Unsigned() would turn a value that is no number into 0 and
        // overwrite the cell's default type.
        if (type->kind() == vtNumber)
            cell.type = match3Unsigned(type);
    }
}

// The -1 for column and row asks for a figure that stands on no cell. The result can be null, so
// callers check it.
Match3Figure* HoScenesMatch3::makeLooseFigure(int kind, int layer) {
    Match3Figure* figure = createFigure(kind, -1, -1);
    if (figure)
        figure->layer = layer;
    return figure;
}

// Needs kinds_ and board_ to be filled. A property that is missing or out of range leaves its
// member as it was, so the scene can run without that picture.
void HoScenesMatch3::readSpecialFigures(const EValue* properties) {
    const Match3Names& names = match3Names();
    int kind = -1;
    if (readKindIndex(property(properties, names.effectThunderbolt), kind)) {
        thunderboltImage_ = makeLooseFigure(kind, 3);
        if (thunderboltImage_) {
            // One figure serves for all beams. It stays hidden until EffectThunderbolt shows it,
            // and drawBeams() moves and stretches it for each direction.
            thunderboltImage_->main.visible = false;
            thunderboltImage_->main.animate = true;
        }
    }
    if (readKindIndex(property(properties, names.effectSelection), kind))
        selectionKind = kind;
    if (readKindIndex(property(properties, names.effectExplosion), kind))
        explosionKind = kind;
    if (readKindIndex(property(properties, names.hintSpecial), kind))
        hintSpecialKind = kind;
    const Match3Board& board = *board_;
    for (int stage = 0; stage < 3; ++stage) {
        if (!readKindIndex(property(properties, names.tutorial[stage]), kind))
            continue;
        Match3Figure* figure = makeLooseFigure(kind, 2);
        tutorial_[stage] = figure;
        if (!figure)
            continue;
        // Placed where its picture element stands, as the table's scale moves it.
        if (ESceneElement* element = kinds_[size_t(kind)].background) {
            // At scale 1 nothing moves. With the table at x 400 and scale 1.1, an element at x 500
            // gets 500 - 0.1 * 100 = 490.
            const float ex = match3ElementNumber(element->x, 0), ey = match3ElementNumber(element->y, 0);
            figure->x = ex - (board.scaleX - 1) * (ex - board.x);
            figure->y = ey - (board.scaleY - 1) * (ey - board.y);
        }
        // Takes the table's scale out of the size: 120 wide on a table scaled 1.5 becomes 80. A
        // scale of 0 is skipped, as it cannot be divided by.
        if (board.scaleX != 0)
            figure->width /= board.scaleX;
        if (board.scaleY != 0)
            figure->height /= board.scaleY;
        placeOnScreen(*figure);
        // The first tutorial picture starts visible and the other two start hidden.
        figure->main.visible = stage == 0;
    }
}
