#pragma once

#include "Core/Base/Containers/EArray.h"
#include "Core/Base/Values/ELifetimes.h"
#include "Core/Base/Values/ESceneLink.h"
#include "Core/Base/Values/EWeak.h"

#include <cstdint>
#include <string>

class ESceneElement;
class ESceneGroup;
class HoScene;
class HoInventoryItem;
class HoSound;
class HoScriptFunction;
class HoScriptTask;
class HoScriptSignal;
class HoScriptBlock;
class HoScriptVariable;
class HoScriptObject;
class EValueIndexing;
class EValueProperty;
template <class T>
class EProducer;
class EValueSceneObject;
class EValue;

// A position of a script array: its cell held weakly (get() is null once the cell's lifetime
// has ended). Stored only with a lifetime, read only through get(): there is no conversion
// from or to a bare pointer.
class EValuePosition : public EWeak<EValue> {
public:
    EValuePosition() = default;
    EValuePosition(const EWeak<EValue>& weak) : EWeak<EValue>(weak) {}
    EValuePosition(EValue* cell, uint32_t lifetime) : EWeak<EValue>(cell, lifetime) {}
};

// A script array: item k is the cell at position k; positions may be empty. Both ends are weak
// (EWeak's rule): a position holds its cell with the lifetime of the memory the cell lives in,
// so a cell of a scene cleared since reads as an empty position whoever holds the array; and
// the array has the lifetime of its own memory, which every cell naming it is stamped with.
// A new item's cell comes from the array's own memory, whoever writes it, so what is written
// into a list lives as long as the list.
class EValueArray : public EArray<EValuePosition, 0> {
public:
    EValueArray() = default;
    // An array in memory that lives as long as lifetime (ELifetimes; kForever: as long as its holder).
    explicit EValueArray(uint32_t lifetime) : lifetime_(lifetime) {}

    uint32_t lifetime() const { return lifetime_; }
    void setLifetime(uint32_t lifetime) { lifetime_ = lifetime; }
    // The memory the array lives in: its lifetime and the pool of value cells of that memory.
    void setMemory(uint32_t lifetime, EProducer<EValue>* cells) {
        lifetime_ = lifetime;
        cells_ = cells;
    }
    // A new cell of the array's memory stored as item k (see setArrayItem); null when the array
    // has no pool of its own, or for a negative k.
    EValue* newItemCell(int item);

private:
    uint32_t lifetime_ = ELifetimes::kForever;
    EProducer<EValue>* cells_ = nullptr; // lives in the same memory as the array
};

// The kind codes are written into saves: never renumber them.
enum EValueKind : uint32_t {
    vtNone = 0,
    vtNumber = 1,
    vtText = 2,
    vtElement = 4,
    vtGroup = 5,
    vtScene = 6,
    vtInventoryItem = 7,
    vtSound = 8,
    vtFunction = 9,
    vtTask = 10,
    vtSignal = 11,
    vtBlock = 12,
    vtVariable = 13,
    vtArray = 14,
    vtIndexing = 15,
    vtProperty = 16,
    vtSceneObject = 17,
    vtToken = 18,
    vtObject = 19,
    vtTime = 21,
};

// What the text form of a value and the save archives need of the objects its payload
// points at. The layers that define those classes install these once at start; a missing
// hook prints nothing.
struct EValueObjectNames {
    // The object's name; a scene's is its full name, by which saves refer to it.
    const char* (*name)(const void* object) = nullptr;
    // The full name of the scene that owns the object (elements, groups, functions, tasks, signals).
    const char* (*sceneName)(const void* object) = nullptr;
    // The value a variable reference or a script object holds.
    const EValue* (*value)(const void* object) = nullptr;
    // The lifetime (ELifetimes) of the memory the object lives in: its scene's for elements,
    // groups and script records; null (0, for ever) for objects no scene owns.
    uint32_t (*lifetime)(const void* object) = nullptr;
};

// The tagged script value: a kind and an 8-byte payload (a float, a pointer it does not own,
// or a 64-bit time). Copying moves the whole payload.
//
// A cell is a weak holder (EWeak's rule): a pointer into a scene's memory is stored with the
// stamp of the scene's lifetime (the kind's lifetime hook), and once that scene is cleared the
// cell reads as kind 0 wherever it is (another scene's variable, a local, a closure's captured
// values, a property, a save): kind(), the typed reads and pointer() give none or null.
class EValue {
public:
    EValue() = default;

    EValueKind kind() const { return ELifetimes::alive(stamp_) ? kind_ : vtNone; }
    bool isNone() const { return kind() == vtNone; }

    void setNone() { set(vtNone, nullptr); }
    void setNumber(float number) {
        payload_.bits = 0;
        payload_.number = number;
        kind_ = vtNumber;
        stamp_ = ELifetimes::kForever;
    }
    void setText(const char* text) { set(vtText, text); }
    void setTime(int64_t seconds) {
        payload_.time = seconds;
        kind_ = vtTime;
        stamp_ = ELifetimes::kForever;
    }
    // Any pointer kind (elements, scenes, arrays, compiled references, raw tokens...), stamped
    // with the lifetime its kind's hook gives.
    void set(EValueKind kind, const void* pointer) {
        uint32_t (*lifetime)(const void*) = kind < kKindCount ? lifetimeHooks_[kind] : nullptr;
        set(kind, pointer, lifetime && pointer ? lifetime(pointer) : ELifetimes::kForever);
    }
    // The same with the lifetime given (an array of a scene's context, which knows it).
    void set(EValueKind kind, const void* pointer, uint32_t lifetime) {
        payload_.bits = 0;
        payload_.pointer = pointer;
        kind_ = kind;
        stamp_ = lifetime;
    }
    void setElement(ESceneElement* element) { set(vtElement, element); }
    void setGroup(ESceneGroup* group) { set(vtGroup, group); }
    void setScene(HoScene* scene) { set(vtScene, scene); }
    void setInventoryItem(HoInventoryItem* item) { set(vtInventoryItem, item); }
    void setSound(HoSound* sound) { set(vtSound, sound); }
    void setFunction(HoScriptFunction* function) { set(vtFunction, function); }
    void setTask(HoScriptTask* task) { set(vtTask, task); }
    void setSignal(HoScriptSignal* signal) { set(vtSignal, signal); }
    void setArray(EValueArray* array) { set(vtArray, array, array ? array->lifetime() : ELifetimes::kForever); }
    void setObject(HoScriptObject* object) { set(vtObject, object); }

    // Copies kind and whole payload; a missing source makes this cell kind 0 with payload 0.
    void assign(const EValue* other) { *this = other ? *other : EValue(); }

    // Typed reads: null (or 0) unless the kind matches.
    float number() const { return kind_ == vtNumber ? payload_.number : 0.0f; }
    const char* text() const { return kind_ == vtText ? static_cast<const char*>(payload_.pointer) : nullptr; }
    int64_t time() const { return kind_ == vtTime ? payload_.time : 0; }
    const void* pointer() const {
        return kind_ == vtNumber || kind_ == vtTime || !ELifetimes::alive(stamp_) ? nullptr : payload_.pointer;
    }
    ESceneElement* asElement() const { return as<ESceneElement>(vtElement); }
    ESceneGroup* asGroup() const { return as<ESceneGroup>(vtGroup); }
    HoScene* asScene() const { return as<HoScene>(vtScene); }
    HoInventoryItem* asInventoryItem() const { return as<HoInventoryItem>(vtInventoryItem); }
    HoSound* asSound() const { return as<HoSound>(vtSound); }
    HoScriptFunction* asFunction() const { return as<HoScriptFunction>(vtFunction); }
    HoScriptTask* asTask() const { return as<HoScriptTask>(vtTask); }
    HoScriptSignal* asSignal() const { return as<HoScriptSignal>(vtSignal); }
    HoScriptBlock* asBlock() const { return as<HoScriptBlock>(vtBlock); }
    HoScriptVariable* asVariable() const { return as<HoScriptVariable>(vtVariable); }
    EValueArray* asArray() const { return as<EValueArray>(vtArray); }
    EValueIndexing* asIndexing() const { return as<EValueIndexing>(vtIndexing); }
    EValueProperty* asProperty() const { return as<EValueProperty>(vtProperty); }
    EValueSceneObject* asSceneObject() const { return as<EValueSceneObject>(vtSceneObject); }
    const char* asToken() const { return kind_ == vtToken ? static_cast<const char*>(payload_.pointer) : nullptr; }
    HoScriptObject* asObject() const { return as<HoScriptObject>(vtObject); }

    // The number a command reads from a cell: its float when it is a number, else 0.
    static float readNumber(const EValue* value) { return value ? value->number() : 0.0f; }
    // The number in value, or fallback when value holds no number (or is null).
    static float numberOr(const EValue* value, float fallback) {
        return value && value->kind() == vtNumber ? value->number() : fallback;
    }

    // Appends the value's text form to out.
    void appendText(std::string& out) const;
    std::string toText() const;

    uint64_t payloadBits() const { return payload_.bits; }
    // The lifetime the pointer was stamped with (0: for ever).
    uint32_t lifetime() const { return stamp_; }
    // The pointer as stored, also when its scene is gone: for comparing addresses only (the
    // clear's report of what a named cell held), never for reading through.
    const void* storedPointer() const { return kind_ == vtNumber || kind_ == vtTime ? nullptr : payload_.pointer; }
    bool operator==(const EValue& other) const { return kind_ == other.kind_ && payload_.bits == other.payload_.bits; }

    // "vtNone", "vtNumber"... for the kinds that saves write; null for the others.
    static const char* kindName(EValueKind kind);
    // The kind a save names, or vtNone for an unknown name.
    static EValueKind kindFromName(const char* name);

    static void setObjectNames(EValueKind kind, const EValueObjectNames& names);
    // The hooks installed for a kind (all null when none are).
    static const EValueObjectNames& objectNames(EValueKind kind);

    static constexpr uint32_t kKindCount = 22;

private:
    template <class P>
    P* as(EValueKind kind) const {
        return kind_ == kind && ELifetimes::alive(stamp_) ? static_cast<P*>(const_cast<void*>(payload_.pointer))
                                                          : nullptr;
    }
    void appendText(std::string& out, int depth) const;

    union Payload {
        uint64_t bits;
        float number;
        const void* pointer;
        int64_t time;
    } payload_{0};
    EValueKind kind_ = vtNone;
    uint32_t stamp_ = ELifetimes::kForever; // in the padding after the kind

    static inline uint32_t (*lifetimeHooks_[kKindCount])(const void*) = {};
};
static_assert(sizeof(EValue) == 16, "a cell stays two words");

// True when text starts with a digit, or with "-" and a digit.
bool isNumberText(const char* text);

// The conditional commands' comparison of two cells (either may be missing) under an
// operator text (only its first two characters count); numbers are equal within 0.0001.
bool compareValues(const EValue* left, const EValue* right, const char* op);
// The same with the operator given as a cell: a missing or non-text operator gives false.
bool compareValues(const EValue* left, const EValue* right, const EValue* op);

// The item number that an indexing denotes: the rounded first index, or 10 x first + second
// with a second index; -1 (nothing) when negative. Missing or non-number indices count as 0.
int arrayItemNumber(const EValue* first, const EValue* second);

// Item k of a script array: the cell at position k, null when the position is empty or beyond,
// or when the cell's scene has been cleared since it was stored.
EValue* arrayItem(const EValueArray* array, int item);
// Stores cell, whose memory lives as long as lifetime (a scene's context's, or kForever), as
// item k, first growing the array to k + 1 positions; the positions it adds are empty even
// where a removal left an old pointer behind. A negative k is refused.
void setArrayItem(EValueArray& array, int item, EValue* cell, uint32_t lifetime);
