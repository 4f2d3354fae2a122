/*
 * Prints script values as text, compares them and fills arrays of value cells. Names of objects
 * come from hooks installed per kind with setObjectNames, and a missing hook just leaves its part
 * out of the text. compareValues settles on the first rule that fits: numbers, text, unset values,
 * then raw payloads.
 */
#include "Core/Base/Values/EValue.h"

#include "Core/Base/Containers/EProducer.h"
#include "Core/Base/Text/ENumbers.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t kKindCount = EValue::kKindCount;
EValueObjectNames installedNames[kKindCount];

// A variable may hold a reference to itself; following stops here.
constexpr int kMaxFollow = 16;

// A kind out of range gets an empty set of hooks instead of a read past the table.
const EValueObjectNames& namesOf(EValueKind kind) {
    static const EValueObjectNames none;
    return kind < kKindCount ? installedNames[kind] : none;
}

void appendName(std::string& out, const char* (*hook)(const void*), const void* object) {
    if (!hook)
        return;
    if (const char* name = hook(object))
        out += name;
}

void appendNumber(std::string& out, float x) {
    char text[64];
    // Whole to two decimals prints without a fraction: 2.004 gives "2", while 2.5 gives "2.50".
    if (roundToInt(x * 100.0f) % 100 == 0)
        std::snprintf(text, sizeof text, "%d", roundToInt(x));
    else
        std::snprintf(text, sizeof text, "%.2f", double(x));
    out += text;
}

// Text of a side in a text comparison: missing, non-text and null all read as empty.
const char* comparedText(const EValue* value) {
    const char* text = value ? value->text() : nullptr;
    return text ? text : "";
}

bool isUnset(const EValue* value) { return !value || value->isNone(); }

bool compareNumbers(float left, float right, const char* op) {
    // Values within the tolerance count as equal for every operator, so 1 < 1.00005 is false and 1
    // <= 1.00005 true.
    bool equal = std::fabs(left - right) <= 0.0001f;
    switch (op[0]) {
    case '=':
        return equal;
    case '<':
        if (op[1] == 0)
            return !equal && left < right;
        if (op[1] == '=')
            return equal || left < right;
        if (op[1] == '>')
            return !equal;
        return false;
    case '>':
        if (op[1] == 0)
            return !equal && left > right;
        if (op[1] == '=')
            return equal || left > right;
        return false;
    default:
        return false;
    }
}

} // namespace

void EValue::setObjectNames(EValueKind kind, const EValueObjectNames& names) {
    if (kind < kKindCount) {
        installedNames[kind] = names;
        // The lifetime hook is held in a second table as well, so both must be set together.
        lifetimeHooks_[kind] = names.lifetime;
    }
}

const EValueObjectNames& EValue::objectNames(EValueKind kind) { return namesOf(kind); }

std::string EValue::toText() const {
    std::string out;
    appendText(out);
    return out;
}

void EValue::appendText(std::string& out) const { appendText(out, 0); }

void EValue::appendText(std::string& out, int depth) const {
    const void* object = payload_.pointer;
    const EValueKind shown = kind(); // a cell into a cleared scene prints as none
    const EValueObjectNames& names = namesOf(shown);
    // An element "door" in scene "hall" prints as "$hall:door"; a null one prints as the bare "$".
    auto prefixed = [&](const char* prefix, bool withScene) {
        out += prefix;
        if (!object)
            return;
        if (withScene) {
            appendName(out, names.sceneName, object);
            out += ':';
        }
        appendName(out, names.name, object);
    };
    switch (shown) {
    case vtNone:
        out += '?';
        break;
    case vtNumber:
        appendNumber(out, payload_.number);
        break;
    case vtText:
        if (object)
            out += static_cast<const char*>(object);
        break;
    case vtElement:
        prefixed("$", true);
        break;
    case vtGroup:
        prefixed("$$", false);
        break;
    case vtScene:
        prefixed("c'", false);
        break;
    case vtInventoryItem:
        prefixed("^", false);
        break;
    case vtSound:
        prefixed("s'", false);
        break;
    case vtFunction:
        prefixed("&", true);
        break;
    case vtTask:
        prefixed("@", true);
        break;
    case vtSignal:
        prefixed("!", true);
        break;
    case vtVariable:
        // Each hop adds one to depth, so a variable holding itself ends after 16 hops and adds no
        // text.
        if (object && names.value && depth < kMaxFollow)
            if (const EValue* held = names.value(object))
                held->appendText(out, depth + 1);
        break;
    case vtObject:
        if (!object)
            break;
        out += "Object: ";
        appendName(out, names.name, object);
        if (names.value && depth < kMaxFollow) {
            const EValue* held = names.value(object);
            // An unset value is left out here, while a variable holding one prints '?'.
            if (held && !held->isNone()) {
                out += " Value: ";
                held->appendText(out, depth + 1);
            }
        }
        break;
    case vtTime:
        // Times are 64-bit: written whole, so negative differences read back as negative.
        out += std::to_string(payload_.time);
        break;
    // Arrays end up here and add nothing.
    default:
        break;
    }
}

const char* EValue::kindName(EValueKind kind) {
    switch (kind) {
    case vtNone: return "vtNone";
    case vtNumber: return "vtNumber";
    case vtText: return "vtText";
    case vtElement: return "vtElement";
    case vtGroup: return "vtGroup";
    case vtScene: return "vtScene";
    case vtInventoryItem: return "vtInventoryItem";
    case vtSound: return "vtSound";
    case vtFunction: return "vtFunction";
    case vtTask: return "vtTask";
    case vtSignal: return "vtSignal";
    case vtArray: return "vtArray";
    case vtTime: return "vtTime";
    // Variables and objects have no name here, so kindFromName never returns those kinds.
    default: return nullptr;
    }
}

EValueKind EValue::kindFromName(const char* name) {
    if (!name)
        return vtNone;
    // Searching through kindName keeps both directions in step. An unknown name gives vtNone, just
    // as "vtNone" does.
    for (uint32_t kind = 0; kind < kKindCount; ++kind) {
        const char* known = kindName(EValueKind(kind));
        if (known && std::strcmp(known, name) == 0)
            return EValueKind(kind);
    }
    return vtNone;
}

// Looks only at an optional minus and the first digit: "-3" and "12abc" pass, ".5" and "+3" do
// not.
bool isNumberText(const char* text) {
    if (!text)
        return false;
    if (*text == '-')
        ++text;
    return *text >= '0' && *text <= '9';
}

bool compareValues(const EValue* left, const EValue* right, const char* op) {
    if (!op)
        return false;
    bool leftNumber = left && left->kind() == vtNumber;
    bool rightNumber = right && right->kind() == vtNumber;
    // One number is enough to make the comparison numeric; the other side goes through readNumber,
    // whatever its kind.
    if (leftNumber || rightNumber)
        return compareNumbers(EValue::readNumber(left), EValue::readNumber(right), op);

    bool leftText = left && left->kind() == vtText;
    bool rightText = right && right->kind() == vtText;
    if (leftText || rightText) {
        bool same = std::strcmp(comparedText(left), comparedText(right)) == 0;
        // Text has no order here: any operator not starting with '=' asks whether the two differ.
        return op[0] == '=' ? same : !same;
    }

    // Only "<>" and operators starting with '=' are settled here; others go on to the payload
    // comparison.
    if (isUnset(left) || isUnset(right)) {
        bool bothUnset = isUnset(left) && isUnset(right);
        if (op[0] == '<' && op[1] == '>')
            return !bothUnset;
        if (op[0] == '=')
            return bothUnset;
    }
    // Identity of the whole payload (pointers are 8 bytes, times 64-bit).
    bool same = (left ? left->payloadBits() : 0) == (right ? right->payloadBits() : 0);
    return op[0] == '=' ? same : !same;
}

bool compareValues(const EValue* left, const EValue* right, const EValue* op) {
    return compareValues(left, right, op ? op->text() : nullptr);
}

// 3 and 4 give item 34, and 3 alone gives 3. The sum is done in 64 bits so it cannot overflow
// before the range check; -1 is an item that newItemCell and setArrayItem refuse.
int arrayItemNumber(const EValue* first, const EValue* second) {
    int64_t number = roundToInt(EValue::readNumber(first));
    if (second)
        number = number * 10 + roundToInt(EValue::readNumber(second));
    return number < 0 || number > INT32_MAX ? -1 : int(number);
}

EValue* arrayItem(const EValueArray* array, int item) { return array ? array->get(item).get() : nullptr; }

EValue* EValueArray::newItemCell(int item) {
    if (!cells_ || item < 0)
        return nullptr;
    EValue* cell = cells_->allocate();
    // The handle carries the array's own lifetime, so it goes dead together with that lifetime.
    setArrayItem(*this, item, cell, lifetime_);
    return cell;
}

void setArrayItem(EValueArray& array, int item, EValue* cell, uint32_t lifetime) {
    if (item < 0)
        return;
    // Fills the gap with empty handles: setting item 5 in an array of two appends four, and the
    // last is then overwritten.
    while (array.count() <= item)
        array.append(EWeak<EValue>());
    array[item] = EWeak<EValue>(cell, lifetime);
}
