/*
 * Checks the script value cell EValue: its text form, assignment, typed reading, comparison, its
 * use as an array item and its expiry. A cell pairs a kind with a payload, and what a pointer
 * payload prints or how long it lives comes from hooks registered per kind through static
 * functions. Those hooks are shared state, so textForms installs the ones it needs first and the
 * lifetime test puts the old ones back. Reading through the wrong kind, a null cell or an ended
 * lifetime is expected to give an empty result, not a failure.
 */
#include "Core/Base/Values/EValue.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

// Stand-ins for the classes that script values point at.
class ESceneElement {
public:
    const char* scene;
    const char* name;
};
class HoScriptVariable {
public:
    EValue value;
};
class HoScriptObject {
public:
    const char* name;
    EValue value;
};

namespace {

void installNames() {
    EValueObjectNames element;
    element.name = [](const void* o) { return static_cast<const ESceneElement*>(o)->name; };
    element.sceneName = [](const void* o) { return static_cast<const ESceneElement*>(o)->scene; };
    EValue::setObjectNames(vtElement, element);
    EValueObjectNames variable;
    variable.value = [](const void* o) -> const EValue* { return &static_cast<const HoScriptVariable*>(o)->value; };
    EValue::setObjectNames(vtVariable, variable);
    EValueObjectNames object;
    object.name = [](const void* o) { return static_cast<const HoScriptObject*>(o)->name; };
    object.value = [](const void* o) -> const EValue* { return &static_cast<const HoScriptObject*>(o)->value; };
    EValue::setObjectNames(vtObject, object);
}

EValue number(float x) {
    EValue v;
    v.setNumber(x);
    return v;
}

EValue text(const char* t) {
    EValue v;
    v.setText(t);
    return v;
}

TEST(EValue, textForms) {
    installNames();
    ESceneElement door{"hall", "door"};
    HoScriptVariable variable{number(2.5f)};
    HoScriptObject object{"chest", text("gold")};
    HoScriptObject emptyObject{"box", EValue()};
    EValueArray array;

    struct Case {
        EValue value;
        std::string text;
    };
    EValue time, negativeTime, element, nullElement, group, var, obj, emptyObj, arr, token;
    // Beyond the range of 32 bits, so a shortened payload would print another number.
    time.setTime(5000000000LL);
    negativeTime.setTime(-30);
    element.setElement(&door);
    nullElement.setElement(nullptr);
    group.setGroup(nullptr);
    var.set(vtVariable, &variable);
    obj.setObject(&object);
    emptyObj.setObject(&emptyObject);
    arr.setArray(&array);
    // The payload is a real string, yet a token is expected to print as empty text.
    token.set(vtToken, "raw");
    // Numbers close to a whole one print without decimals, others with two: 0.999 gives "1", 2.004
    // gives "2" and 2.5 gives "2.50". A null element or group keeps its prefix, a variable prints
    // as the value it holds, and an object whose value is none leaves out the "Value:" part.
    const Case cases[] = {
        {EValue(), "?"},
        {number(0.999f), "1"},
        {number(-0.5f), "-0.50"},
        {number(1.25f), "1.25"},
        {number(-2.0f), "-2"},
        {number(2.004f), "2"},
        {number(2.5f), "2.50"},
        {text("abc"), "abc"},
        {text(nullptr), ""},
        {element, "$hall:door"},
        {nullElement, "$"},
        {group, "$$"},
        {var, "2.50"},
        {obj, "Object: chest Value: gold"},
        {emptyObj, "Object: box"},
        {arr, ""},
        {token, ""},
        {time, "5000000000"},
        {negativeTime, "-30"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.toText(), c.text) << c.text;

    std::string buffer = "x=";
    // appendText adds to what the buffer already holds and does not clear it.
    number(3).appendText(buffer);
    EXPECT_EQ(buffer, "x=3");

    // A variable that refers to itself ends instead of recursing for ever.
    HoScriptVariable loop;
    loop.value.set(vtVariable, &loop);
    EXPECT_EQ(loop.value.toText(), "");
}

TEST(EValue, assignmentAndReadingFollowTheKind) {
    EValue target;
    EValue source;
    // This number needs 37 bits, and the target starts as -1 with all bits set, so a copy of the
    // low half alone would leave a wrong upper half.
    source.setTime(0x1234567890LL);
    target.setTime(-1);
    target.assign(&source);
    EXPECT_EQ(target.time(), 0x1234567890LL); // the whole 64-bit payload moves
    // A null source empties the target completely: both the kind and the payload bits go back to
    // zero or none.
    target.assign(nullptr);
    EXPECT_EQ(target.kind(), vtNone);
    EXPECT_EQ(target.payloadBits(), 0u);

    ESceneElement door{"hall", "door"};
    EValue element;
    element.setElement(&door);
    EXPECT_EQ(element.asElement(), &door);
    // Each accessor answers only for its own kind; for another it returns null or 0 and does not
    // reinterpret the payload.
    EXPECT_EQ(element.asGroup(), nullptr);
    EXPECT_EQ(element.number(), 0.0f);
    EXPECT_EQ(element.text(), nullptr);
    EXPECT_EQ(EValue::readNumber(nullptr), 0.0f);
    EXPECT_EQ(EValue::readNumber(&element), 0.0f);
    EValue five = number(5);
    EXPECT_EQ(EValue::readNumber(&five), 5.0f);

    // Each of these kinds must survive the way to its name and back. vtToken has no name, and an
    // unknown name falls back to vtNone, so a caller cannot tell a misspelt name from none.
    for (EValueKind kind : {vtNone, vtNumber, vtText, vtElement, vtGroup, vtScene, vtInventoryItem, vtSound,
                            vtFunction, vtTask, vtSignal, vtArray, vtTime})
        EXPECT_EQ(EValue::kindFromName(EValue::kindName(kind)), kind);
    EXPECT_EQ(EValue::kindName(vtToken), nullptr);
    EXPECT_EQ(EValue::kindFromName("vtBogus"), vtNone);
}

TEST(EValue, comparesNumbersWithinTolerance) {
    struct Case {
        float left;
        const char* op;
        float right;
        bool result;
    };
    // A difference of 0.00005 counts as equal, so "=", "<=" and ">=" hold while "<", ">" and "<>"
    // do not. The operator must match as a whole: "==" is accepted beside "=", but "<x", "!" and
    // the empty string make the result false.
    const Case cases[] = {
        {1, "=", 1.00005f, true},   {1, ">", 1.00005f, false}, {1, "<", 1.00005f, false},
        {1, "<=", 1.00005f, true},  {1, ">=", 1.00005f, true}, {1, "<>", 1.00005f, false},
        {1, "<", 2, true},          {2, ">", 1, true},         {1, "<>", 2, true},
        {1, "==", 1, true},         {1, "<x", 2, false},       {2, ">x", 1, false},
        {1, "!", 1, false},         {1, "", 1, false},         {1, "<=", 0.5f, false},
    };
    for (const Case& c : cases) {
        EValue left = number(c.left), right = number(c.right);
        EXPECT_EQ(compareValues(&left, &right, c.op), c.result) << c.left << c.op << c.right;
    }
}

TEST(EValue, comparesMixedKinds) {
    ESceneElement door{"hall", "door"}, lamp{"hall", "lamp"};
    EValue three = number(3), abc = text("abc"), abd = text("abd"), abcCopy = text("abc"), none, zero = number(0);
    EValue nullText = text(nullptr), emptyText = text("");
    EValue doorValue, doorAgain, lampValue, timeA, timeB;
    doorValue.setElement(&door);
    doorAgain.setElement(&door);
    lampValue.setElement(&lamp);
    timeA.setTime(1LL << 40);
    timeB.setTime((1LL << 40) + (1LL << 33)); // equal in the low 32 bits only
    struct Case {
        const char* what;
        const EValue* left;
        const char* op;
        const EValue* right;
        bool result;
    };
    // A number on one side makes both sides read as numbers, so 3 < "abc" becomes 3 < 0 and is
    // false. A missing side takes the empty value that suits the other: 0, empty text or none. For
    // texts and elements "<" and ">" are expected to hold between unlike values, as with door >
    // lamp, and texts are equal by content even in separate cells.
    const Case cases[] = {
        {"text reads as 0 beside a number", &three, "<", &abc, false},
        {"text reads as 0: equal to 0", &zero, "=", &abc, true},
        {"missing side reads 0", &zero, "=", nullptr, true},
        {"texts differ under <", &abc, "<", &abd, true},
        {"same texts under <", &abc, "<", &abcCopy, false},
        {"same texts by content", &abc, "=", &abcCopy, true},
        {"null text is empty", &nullText, "=", &emptyText, true},
        {"missing side is empty text", &emptyText, "=", nullptr, true},
        {"two empties", &none, "=", nullptr, true},
        {"none against element", &none, "<>", &doorValue, true},
        {"none against none under <>", &none, "<>", nullptr, false},
        {"none against element under =", &none, "=", &doorValue, false},
        {"same element", &doorValue, "=", &doorAgain, true},
        {"other element", &doorValue, "=", &lampValue, false},
        {"other element under >", &doorValue, ">", &lampValue, true},
        {"times compare whole", &timeA, "=", &timeB, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(compareValues(c.left, c.right, c.op), c.result) << c.what;

    // The operator may also come as a cell, where only a text names one; a number cell makes the
    // comparison false.
    EValue equalOp = text("="), numberOp = number(1);
    EXPECT_TRUE(compareValues(&abc, &abcCopy, &equalOp));
    EXPECT_FALSE(compareValues(&abc, &abcCopy, &numberOp));
    // The casts pick the overload, as a bare nullptr would fit both pointer types.
    EXPECT_FALSE(compareValues(&abc, &abcCopy, static_cast<const EValue*>(nullptr)));
    EXPECT_FALSE(compareValues(&abc, &abcCopy, static_cast<const char*>(nullptr)));
}

TEST(EValue, numbersArrayItems) {
    struct Case {
        float first;
        bool hasSecond;
        float second;
        int item;
    };
    // Two parts combine as first * 10 + second, so 2 and 3 give 23. Parts are rounded, 1.5 to 2,
    // and negative results become -1, as with 0 and -20. Alone, 3e9 is held at INT_MAX, but with a
    // second part the combination no longer fits and gives -1.
    const Case cases[] = {
        {2, true, 3, 23}, {2, false, 0, 2},    {-1, false, 0, -1}, {0, true, -20, -1},
        {1.5f, false, 0, 2}, {-1.5f, false, 0, -1}, {0, true, 0, 0}, {3e9f, false, 0, INT_MAX},
        {3e9f, true, 5, -1},
    };
    for (const Case& c : cases) {
        EValue first = number(c.first), second = number(c.second);
        EXPECT_EQ(arrayItemNumber(&first, c.hasSecond ? &second : nullptr), c.item) << c.first << "," << c.second;
    }
    EValue word = text("x");
    // A cell that is no number, or no cell at all, counts as 0.
    EXPECT_EQ(arrayItemNumber(&word, nullptr), 0);
    EXPECT_EQ(arrayItemNumber(nullptr, nullptr), 0);

    // Writing past the end adds empty positions, even over slots a removal left behind.
    EValue a, b, c;
    EValueArray array;
    setArrayItem(array, 2, &a, ELifetimes::kForever);
    setArrayItem(array, 1, &b, ELifetimes::kForever);
    // Takes `a` out of position 2 again. The later write at 4 must put an empty position there and
    // not bring the old pointer back.
    array.removeAt(2);
    // A negative position stores nothing: had `c` been appended instead, position 2 would not read
    // as null below.
    setArrayItem(array, -1, &c, ELifetimes::kForever);
    setArrayItem(array, 4, &c, ELifetimes::kForever);
    EXPECT_EQ(array.count(), 5);
    EXPECT_EQ(arrayItem(&array, 1), &b);
    EXPECT_EQ(arrayItem(&array, 2), nullptr);
    EXPECT_EQ(arrayItem(&array, 4), &c);
    EXPECT_EQ(arrayItem(&array, 5), nullptr);
    EXPECT_EQ(arrayItem(nullptr, 0), nullptr);

    // Both ends are weak: a position whose cell's lifetime ended is empty, and a cell naming an
    // array whose own lifetime ended reads as none.
    {
        ELifetime scene;
        EValueArray kept(scene.stamp());
        EValue holder;
        // The cell takes over the stamp that `kept` was built with, so both the holder and
        // position 0 depend on `scene`.
        holder.setArray(&kept);
        setArrayItem(array, 0, &a, scene.stamp());
        EXPECT_EQ(arrayItem(&array, 0), &a);
        EXPECT_EQ(holder.asArray(), &kept);
        // Ends the stamps handed out so far while `a` and `kept` still exist, so the nulls below
        // come from the stamps alone. Position 1 was stored with kForever and stays.
        scene.renew();
        EXPECT_EQ(arrayItem(&array, 0), nullptr);
        EXPECT_EQ(holder.asArray(), nullptr);
        EXPECT_EQ(holder.kind(), vtNone);
        EXPECT_EQ(arrayItem(&array, 1), &b);
    }

    struct TextCase {
        const char* text;
        bool number;
    };
    // A digit must come first, or directly after a minus sign: "-2" passes, "-" and "x1" do not.
    const TextCase texts[] = {{"1", true}, {"-2", true}, {"-", false}, {"-x", false}, {"x1", false}, {"", false}, {nullptr, false}};
    for (const TextCase& t : texts)
        EXPECT_EQ(isNumberText(t.text), t.number) << (t.text ? t.text : "(null)");
}

} // namespace

namespace {

// A cell holding a pointer into a scene is stamped with the scene's lifetime through its kind's
// hook, and every copy of it reads as empty once that lifetime ends; kinds without a hook and
// plain values never expire.
TEST(EValueLifetime, CopiesOfAStampedCellReadEmptyOnceTheOwnerIsCleared) {
    // Static, so that the hook below can use it without a capture.
    static ELifetime owner;
    EValueObjectNames names = EValue::objectNames(vtTask);
    // The hooks belong to the kind and not to a cell, so the old set is kept for the end of the
    // test; otherwise later vtTask cells would depend on this owner.
    const EValueObjectNames saved = names;
    names.lifetime = [](const void*) { return owner.stamp(); };
    EValue::setObjectNames(vtTask, names);
    int task = 0, sound = 0;
    EValue held;
    // The hook is asked here, so the cell carries the stamp valid at this moment.
    held.set(vtTask, &task);
    EValue plain;
    plain.set(vtSound, &sound); // no hook: for ever
    EValue number;
    number.setNumber(3);
    const EValue copy = held;
    EXPECT_EQ(copy.kind(), vtTask);
    EXPECT_EQ(copy.pointer(), &task);
    owner.renew();
    // The cast gives both list entries one type, since `held` is not const and `copy` is.
    for (const EValue* cell : {static_cast<const EValue*>(&held), &copy}) {
        EXPECT_EQ(cell->kind(), vtNone);
        EXPECT_TRUE(cell->isNone());
        EXPECT_EQ(cell->asTask(), nullptr);
        EXPECT_EQ(cell->pointer(), nullptr);
        EXPECT_EQ(cell->toText(), EValue().toText());
        EXPECT_EQ(cell->storedPointer(), &task) << "still comparable by address";
    }
    EXPECT_EQ(plain.asSound(), reinterpret_cast<HoSound*>(&sound));
    EXPECT_EQ(number.number(), 3);
    held.set(vtTask, &task);
    EXPECT_EQ(held.kind(), vtTask) << "set again under the new lifetime";
    EValue::setObjectNames(vtTask, saved);
}

} // namespace
