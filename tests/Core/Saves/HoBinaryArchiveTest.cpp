/*
 * Checks that what goes through a binary archive comes back the same, and that damaged, cut or
 * oversized data is refused. One transfer routine serves both directions: writing gathers records
 * in memory behind a 15-byte header and close puts them into the file, while reading opens bytes
 * or a file and runs the same transfers in the same order. References are looked up again through
 * a resolver, which lets a test read with another resolver that knows less. Several tests take
 * good bytes from writeFile and then change or cut them.
 */
#include "Core/Base/Names/HoNames.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Platform/System/KRandom.h"
#include "SaveResolverFixture.h"
#include "support/TestEnvironment.h"

#include <climits>
#include <cstring>
#include <deque>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Transfers = std::function<bool(HoBinaryArchive&)>;

// Writes through a fresh archive into a file and returns the file's bytes.
std::string writeFile(const std::filesystem::path& path, HoSaveResolver* resolver, const Transfers& transfers) {
    // openWrite comes after the transfers and close does the writing, so a failure to reach the
    // disk shows in the result of close.
    HoBinaryArchive archive(resolver);
    EXPECT_TRUE(archive.beginWrite());
    EXPECT_TRUE(transfers(archive));
    EXPECT_TRUE(archive.openWrite(path.string()));
    EXPECT_TRUE(archive.close());
    return testsupport::readFile(path);
}

// Whether bytes open and the transfers all succeed on them.
bool reads(std::string bytes, HoSaveResolver* resolver, const Transfers& transfers) {
    // The transfers run only if the header was accepted. Success says that each record asked for
    // was read, not that the bytes ended there.
    HoBinaryArchive archive(resolver);
    return archive.openReadBytes(std::move(bytes)) && transfers(archive);
}

class BinaryArchive : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    // Initialized from dir, so it has to stay declared after it.
    std::filesystem::path file = dir.path() / "profile.sav";
    FakeSaveResolver resolver;
};

TEST_F(BinaryArchive, everyTypedTransferRoundTrips) {
    FakeObject* room = resolver.addScene("room");

    // null and empty start with the opposite of what is written, so a transfer that does nothing
    // cannot pass for one that read null or an empty string.
    struct Fields {
        int32_t integer = 0;
        float number = 0;
        int64_t time = 0;
        const char* null = "not null";
        const char* empty = nullptr;
        const char* text = nullptr;
        ESceneElement* noElement = nullptr;
        SavedReferences refs;
        EValue values[6];
    };
    // Used for writing and reading alike, which keeps the order of the records equal on both
    // sides. The first failing transfer stops the rest.
    auto transfer = [](Fields& f) {
        return [&f](HoBinaryArchive& a) {
            SavedReferences& r = f.refs;
            bool ok = a.transferInt(f.integer) && a.transferFloat(f.number) && a.transferInt64(f.time) &&
                      a.transferString(f.null) && a.transferString(f.empty) && a.transferString(f.text) &&
                      a.transferElementRef(f.noElement) && a.transferElementRef(r.element) &&
                      a.transferGroupRef(r.group) && a.transferSceneRef(r.scene) &&
                      a.transferInventoryItemRef(r.item) && a.transferSoundRef(r.sound) &&
                      a.transferFunctionRef(r.function) && a.transferTaskRef(r.task) && a.transferSignalRef(r.signal);
            for (EValue& value : f.values)
                ok = ok && a.transferValue(value);
            return ok;
        };
    };

    Fields written;
    written.integer = -123456;
    written.number = 1.2345678f;
    written.time = int64_t(1) << 40;
    written.null = nullptr;
    written.empty = "";
    written.text = "Schlüssel";
    written.refs = SavedReferences::make(resolver, room);
    EValueArray inner;
    // The slot points at values[0], whose number is set only on the next line; the reader still
    // finds -0.5 in the array.
    inner.append({&written.values[0], ELifetimes::kForever});
    written.values[0].setNumber(-0.5f);
    written.values[1].setText("hello");
    written.values[2].setTime(-(int64_t(1) << 40));
    written.values[3].setElement(written.refs.element);
    written.values[4].setArray(&inner);
    // values[5] stays kind 0
    writeFile(file, &resolver, transfer(written));

    Fields read;
    HoBinaryArchive archive(&resolver);
    ASSERT_TRUE(archive.openRead(file.string()));
    EXPECT_EQ(archive.version(), 38);
    ASSERT_TRUE(transfer(read)(archive));
    archive.close();

    EXPECT_EQ(read.integer, written.integer);
    EXPECT_EQ(read.number, written.number);
    EXPECT_EQ(read.time, written.time);
    EXPECT_EQ(read.null, nullptr);
    EXPECT_STREQ(read.empty, "");
    // With two char pointers EXPECT_EQ compares addresses, so this holds only if the read text is
    // the very pointer from the name table.
    EXPECT_EQ(read.text, gameNames().intern("Schlüssel")); // interned
    EXPECT_EQ(read.noElement, nullptr);
    EXPECT_TRUE(read.refs == written.refs);
    for (int i : {0, 2, 3})
        EXPECT_EQ(read.values[i], written.values[i]) << i;
    EXPECT_EQ(read.values[1].text(), gameNames().intern("hello"));
    ASSERT_NE(read.values[4].asArray(), nullptr);
    ASSERT_EQ(read.values[4].asArray()->count(), 1);
    EXPECT_EQ(read.values[4].asArray()->get(0).get()->number(), -0.5f);
    EXPECT_TRUE(read.values[5].isNone());
    // The script objects are already known to this resolver, so reading finds them and makes none.
    EXPECT_EQ(resolver.created(vtFunction) + resolver.created(vtTask) + resolver.created(vtSignal), 0);
}

TEST_F(BinaryArchive, referencesToWhatIsGoneReadAsNullButScriptObjectsAreMade) {
    FakeObject* hall = resolver.addScene("hall");
    FakeObject* room = resolver.addScene("room");
    // door lives in the scene that the later resolver lacks, lamp in the one it has.
    FakeObject* door = resolver.add(vtElement, hall, "door");
    FakeObject* lamp = resolver.add(vtElement, room, "lamp");
    FakeObject* onOpen = resolver.add(vtFunction, room, "on_open");
    FakeObject* ring = resolver.add(vtSignal, room, "ring");
    FakeObject* item = resolver.addItem("coin");
    EValue values[5];
    values[0].setElement(FakeSaveResolver::as<ESceneElement>(door));
    values[1].setElement(FakeSaveResolver::as<ESceneElement>(lamp));
    values[2].setFunction(FakeSaveResolver::as<HoScriptFunction>(onOpen));
    values[3].setSignal(FakeSaveResolver::as<HoScriptSignal>(ring));
    values[4].setInventoryItem(FakeSaveResolver::as<HoInventoryItem>(item));
    auto transfer = [](EValue* v) {
        return [v](HoBinaryArchive& a) {
            for (int i = 0; i < 5; ++i)
                if (!a.transferValue(v[i]))
                    return false;
            return true;
        };
    };
    std::string bytes = writeFile(file, &resolver, transfer(values));

    // A new game in which "hall" is gone and "room" has its script objects made afresh.
    FakeSaveResolver later;
    FakeObject* newRoom = later.addScene("room");
    FakeObject* newLamp = later.add(vtElement, newRoom, "lamp");
    EValue read[5];
    ASSERT_TRUE(reads(bytes, &later, transfer(read)));
    // The kind survives although the object is gone: this is an element value holding null, not an
    // empty value. The coin below behaves the same.
    EXPECT_EQ(read[0].kind(), vtElement);
    EXPECT_EQ(read[0].asElement(), nullptr);
    EXPECT_EQ(read[1].asElement(), FakeSaveResolver::as<ESceneElement>(newLamp));
    EXPECT_NE(read[2].asFunction(), nullptr);
    EXPECT_NE(read[3].asSignal(), nullptr);
    EXPECT_EQ(later.created(vtFunction), 1);
    EXPECT_EQ(later.created(vtSignal), 1);
    EXPECT_EQ(read[4].kind(), vtInventoryItem);
    EXPECT_EQ(read[4].asInventoryItem(), nullptr);
}

TEST_F(BinaryArchive, arrayWithAnEmptySlotIsCountFlagsAndValues) {
    ThreeSlotArray slots;
    std::string bytes =
        writeFile(file, &resolver, [&](HoBinaryArchive& a) { return a.transferValueArray(slots.array); });

    // The same file read record by record.
    HoBinaryArchive archive(&resolver);
    ASSERT_TRUE(archive.openReadBytes(bytes));
    int32_t count = 0, kind = 0;
    uint8_t flag = 9;
    float number = 0;
    const char* text = nullptr;
    ASSERT_TRUE(archive.transferInt(count));
    EXPECT_EQ(count, 3);
    ASSERT_TRUE(archive.transferBytes(&flag, 1));
    EXPECT_EQ(flag, 1);
    // A filled slot is its flag and then a value, which is the kind as an int followed by the
    // payload.
    ASSERT_TRUE(archive.transferInt(kind) && archive.transferFloat(number));
    EXPECT_EQ(kind, vtNumber);
    EXPECT_EQ(number, 1.0f);
    // The empty slot is the flag 0 alone; the next record is already the flag of the third slot.
    ASSERT_TRUE(archive.transferBytes(&flag, 1));
    EXPECT_EQ(flag, 0);
    ASSERT_TRUE(archive.transferBytes(&flag, 1));
    EXPECT_EQ(flag, 1);
    ASSERT_TRUE(archive.transferInt(kind) && archive.transferString(text));
    EXPECT_EQ(kind, vtText);
    EXPECT_STREQ(text, "three");
    EXPECT_FALSE(archive.transferBytes(&flag, 1)); // nothing follows

    // Read back into an array whose middle slot held a value: the slot is emptied.
    EValue stale;
    EValueArray read;
    // Two slots meet a file of three: the empty one is filled, the full one is emptied and a third
    // is added.
    read.append({});
    read.append({&stale, ELifetimes::kForever});
    ASSERT_TRUE(reads(bytes, &resolver, [&](HoBinaryArchive& a) { return a.transferValueArray(read); }));
    ASSERT_EQ(read.count(), 3);
    EXPECT_EQ(read[0]->number(), 1.0f);
    EXPECT_EQ(read[1].get(), nullptr);
    EXPECT_STREQ(read[2]->text(), "three");
}

TEST_F(BinaryArchive, anyChangedByteOrMovedRecordIsRefused) {
    EValue value;
    value.setText("a value");
    int32_t a = 1111, b = 2222;
    const char* text = "some text";
    auto transfer = [&](HoBinaryArchive& archive) {
        return archive.transferInt(a) && archive.transferInt(b) && archive.transferString(text) &&
               archive.transferValue(value);
    };
    std::string bytes = writeFile(file, &resolver, transfer);
    ASSERT_TRUE(reads(bytes, &resolver, transfer));

    // The masks flip the lowest bit, the highest bit and all eight, so each pass really changes
    // the byte. Reading writes into the variables the bytes were made from, but bytes was taken
    // before and stays as it is.
    for (size_t i = 0; i < bytes.size(); ++i)
        for (unsigned mask : {0x01u, 0x80u, 0xFFu}) {
            std::string damaged = bytes;
            damaged[i] = static_cast<char>(damaged[i] ^ mask);
            EXPECT_FALSE(reads(damaged, &resolver, transfer)) << "byte " << i << " mask " << mask;
        }

    // The header is 15 bytes; a and b are the next two 5-byte records.
    std::string swapped = bytes;
    // Swaps bytes 15 to 19 with 20 to 24. Both records are whole, so only their position gives the
    // damage away.
    std::swap_ranges(swapped.begin() + 15, swapped.begin() + 20, swapped.begin() + 20);
    EXPECT_FALSE(reads(swapped, &resolver, transfer));
}

TEST_F(BinaryArchive, sameBytesAtAnotherOffsetAreStoredDifferently) {
    int32_t same = 0x12345678;
    std::string bytes =
        writeFile(file, &resolver, [&](HoBinaryArchive& a) { return a.transferInt(same) && a.transferInt(same); });
    EXPECT_NE(bytes.substr(15, 5), bytes.substr(20, 5));
}

TEST_F(BinaryArchive, headerCases) {
    auto header = [](uint32_t seed) {
        // Seeding makes the random numbers in the header repeat, so seeds 1 and 2 give the same
        // two headers on every run.
        KRandom::seed(seed);
        HoBinaryArchive archive(nullptr);
        EXPECT_TRUE(archive.beginWrite());
        return archive.bytes();
    };
    std::string one = header(1), two = header(2);
    ASSERT_EQ(one.size(), 15u);
    ASSERT_NE(one, two);
    HoBinaryArchive archive(nullptr);
    ASSERT_TRUE(archive.openReadBytes(one));
    EXPECT_EQ(archive.version(), 38);

    // Valid records, each at its own offset, but the two random numbers differ.
    std::string mixed = one.substr(0, 5) + two.substr(5);
    EXPECT_FALSE(HoBinaryArchive(nullptr).openReadBytes(mixed));
    for (size_t length : {0, 4, 5, 14})
        EXPECT_FALSE(HoBinaryArchive(nullptr).openReadBytes(one.substr(0, length))) << length;
    EXPECT_FALSE(HoBinaryArchive(nullptr).openRead((dir.path() / "nothing.sav").string()));
}

TEST_F(BinaryArchive, aFileEndingInsideARecordFails) {
    int32_t value = 7;
    std::string bytes = writeFile(file, &resolver, [&](HoBinaryArchive& a) { return a.transferInt(value); });
    ASSERT_EQ(bytes.size(), 20u);
    // 15 leaves the header without a record, 16 one byte of the record and 19 all but its last.
    // The target keeps its 0 each time.
    for (size_t length : {15, 16, 19}) {
        int32_t read = 0;
        EXPECT_FALSE(reads(bytes.substr(0, length), &resolver, [&](HoBinaryArchive& a) { return a.transferInt(read); }))
            << length;
        EXPECT_EQ(read, 0);
    }
}

TEST_F(BinaryArchive, badLengthsAndCountsAreRefusedBeforeAnythingGrows) {
    for (int32_t length : {-5, -2, 65536, INT32_MAX}) {
        // A string begins with its length as an int, so a lone int forges a string of a chosen
        // length. 65536 is one more than the longest that is accepted.
        std::string bytes = writeFile(file, &resolver, [&](HoBinaryArchive& a) { return a.transferInt(length); });
        const char* text = "unchanged";
        EXPECT_FALSE(reads(bytes, &resolver, [&](HoBinaryArchive& a) { return a.transferString(text); })) << length;
        EXPECT_STREQ(text, "unchanged");
    }
    // Three slots need at least three flag records: a count of 4 over what follows is refused too.
    EValue one;
    one.setNumber(1);
    for (int32_t count : {INT32_MIN, INT32_MAX, -1, 4}) {
        // The forged array claims count slots but carries three empty ones. Capacity 0 afterwards
        // shows that nothing was reserved on the strength of the count.
        std::string bytes = writeFile(file, &resolver, [&](HoBinaryArchive& a) {
            uint8_t flag = 0;
            return a.transferInt(count) && a.transferBytes(&flag, 1) && a.transferBytes(&flag, 1) &&
                   a.transferBytes(&flag, 1);
        });
        EValueArray array;
        EXPECT_FALSE(reads(bytes, &resolver, [&](HoBinaryArchive& a) { return a.transferValueArray(array); })) << count;
        EXPECT_EQ(array.capacity(), 0) << count;
    }

    HoBinaryArchive archive(&resolver);
    ASSERT_TRUE(archive.beginWrite());
    // The writer has the same limit and must check it before it adds a byte, or part of a record
    // would stay in the output.
    size_t before = archive.bytes().size();
    std::string big(65536, 'x');
    const char* text = big.c_str();
    EXPECT_FALSE(archive.transferString(text));
    EXPECT_FALSE(archive.transferBytes(big.data(), 65536));
    EXPECT_EQ(archive.bytes().size(), before);
    big.resize(65535);
    // Taken again because resize may invalidate the earlier pointer.
    text = big.c_str();
    EXPECT_TRUE(archive.transferString(text));
}

TEST_F(BinaryArchive, arraysNestAtMost64Deep) {
    // Arrays 64 deep go; an array that holds itself fails instead of recursing forever.
    std::deque<EValue> values(65);
    std::deque<EValueArray> arrays(64);
    // values[i] is an array whose one slot points at values[i + 1], so values[0] holds 64 nested
    // arrays with the number 64 at the bottom. Both deques have their full size from the start, so
    // these addresses stay valid.
    for (int i = 0; i < 64; ++i) {
        values[i].setArray(&arrays[i]);
        arrays[i].append({&values[i + 1], ELifetimes::kForever});
    }
    values[64].setNumber(64);
    std::string bytes = writeFile(file, &resolver, [&](HoBinaryArchive& a) { return a.transferValue(values[0]); });
    EValue read;
    ASSERT_TRUE(reads(bytes, &resolver, [&](HoBinaryArchive& a) { return a.transferValue(read); }));
    const EValue* deepest = &read;
    for (int i = 0; i < 64 && deepest; ++i)
        deepest = deepest->asArray() ? deepest->asArray()->get(0).get() : nullptr;
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(deepest->number(), 64.0f);

    // The innermost slot now points back to the outermost value, which closes the ring.
    arrays[63][0] = {&values[0], ELifetimes::kForever};
    HoBinaryArchive archive(&resolver);
    ASSERT_TRUE(archive.beginWrite());
    EXPECT_FALSE(archive.transferValue(values[0]));
}

TEST_F(BinaryArchive, aFailedWriteLeavesTheOldFileWhole) {
    int32_t value = 1;
    std::string old = writeFile(file, &resolver, [&](HoBinaryArchive& a) { return a.transferInt(value); });
    std::filesystem::create_directory(file.string() + ".tmp"); // the temporary sibling cannot be made

    HoBinaryArchive archive(&resolver);
    value = 2;
    // The directory holds the temporary file's name, yet openWrite succeeds: the obstacle is met
    // in close, before the old file is touched.
    ASSERT_TRUE(archive.beginWrite() && archive.transferInt(value) && archive.openWrite(file.string()));
    EXPECT_FALSE(archive.close());
    EXPECT_EQ(testsupport::readFile(file), old);
}

} // namespace
