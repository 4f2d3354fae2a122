/*
 * Checks the table that turns equal texts into one lasting pointer, so that names can be compared
 * by address, and the paged buffer that stores text copies. An intern looks a text up and adds a
 * copy when it is new, internName adds the caller's own pointer, and findName only looks. The
 * later tests cover registering the program's literals, which should precede other interning, and
 * use from two threads at once. Each test builds its own table, so counts start at zero.
 */
#include "Core/Base/Names/ENameTable.h"
#include "Core/Base/Names/EWellKnownNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// The hash starts at the length and folds in each byte as h ^= (h << 5) + (h >> 2) + byte. For
// "abc" it goes 3, 194, 6160, 200823, and 200823 % 6151 is 3991.
TEST(ENameTable, hashesAsTheDataExpects) {
    struct Case {
        std::string text;
        uint32_t hash;
        uint32_t bucket;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"a", 128, 128},
        {"abc", 200823, 3991},
        // Bytes above 0x7F count as negative.
        {"\xE9", 1u ^ ((1u << 5) + (1u >> 2) + uint32_t(-23)), (1u ^ ((1u << 5) + (1u >> 2) + uint32_t(-23))) % 6151},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hashName(c.text.c_str()), c.hash) << c.text;
        EXPECT_EQ(hashName(c.text.c_str()) % kNameBuckets, c.bucket) << c.text;
    }
    EXPECT_EQ(hashName(nullptr), 0u);

    // Long texts hash a prefix: one byte in every (length >> 5) | 1 counts, from the start.
    std::string longA(64, 'x'), longB(64, 'x');
    // At length 64 the divisor is (64 >> 5) | 1 = 3, so 64 / 3 = 21 bytes count, at indices 0 to
    // 20. Changes at 63 and 40 go unnoticed, and index 20 is the last that matters.
    longB[63] = 'y';
    longB[40] = 'z';
    EXPECT_EQ(hashName(longA.c_str()), hashName(longB.c_str()));
    longB[20] = 'z';
    EXPECT_NE(hashName(longA.c_str()), hashName(longB.c_str()));
}

TEST(ENameTable, internsOnceAndFindsWithoutAdding) {
    ENameTable table;
    std::string abc = "abc";
    EXPECT_EQ(table.findName("abc"), nullptr);
    EXPECT_EQ(table.count(), 0);

    const char* first = table.intern(abc.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, abc.c_str()); // a lasting copy, not the caller's text
    EXPECT_STREQ(first, "abc");
    // Overwriting the caller's buffer must leave the stored name alone.
    abc[0] = 'x';
    EXPECT_EQ(table.intern("abc"), first);
    EXPECT_EQ(table.findName("abc"), first);
    EXPECT_EQ(table.count(), 1);

    EXPECT_EQ(table.intern(nullptr), nullptr);
    EXPECT_EQ(table.findName(nullptr), nullptr);
    EXPECT_EQ(table.count(), 1);

    // The empty text is a name like others and has to be interned before it is found, unlike null,
    // which is not stored at all.
    EXPECT_EQ(table.findName(""), nullptr);
    const char* empty = table.intern("");
    EXPECT_EQ(table.findName(""), empty);
    EXPECT_STREQ(empty, "");

    // Texts that share a bucket stay apart.
    std::vector<std::string> texts;
    // With 20,000 texts and 6151 possible remainders, more than three share one on average, so a
    // look-up has to compare the text as well.
    for (int i = 0; i < 20000; ++i)
        texts.push_back("name_" + std::to_string(i));
    std::vector<const char*> pointers;
    for (const std::string& text : texts)
        pointers.push_back(table.intern(text.c_str()));
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(table.findName(texts[i].c_str()), pointers[i]);
        ASSERT_STREQ(pointers[i], texts[i].c_str());
    }
}

// internName keeps the given pointer without copying and adds an entry even when the text is
// known, hence the count of 2. The earlier pointer stays readable but no longer equals what
// look-ups return.
TEST(ENameTable, newestEntryWins) {
    ENameTable table;
    static const char literal[] = "door";
    const char* early = table.intern("door");
    EXPECT_EQ(table.internName(literal), literal);
    EXPECT_EQ(table.findName("door"), literal);
    EXPECT_EQ(table.intern("door"), literal);
    EXPECT_NE(early, literal);
    EXPECT_EQ(table.count(), 2);
}

TEST(ENameTable, wellKnownNamesAreTheProgramsOwnLiterals) {
    ENameTable table;
    table.registerWellKnownNames();
    EXPECT_TRUE(table.wellKnownNamesRegistered());
    EXPECT_EQ(table.count(), EName::kCount);
    table.registerWellKnownNames(); // once only
    EXPECT_EQ(table.count(), EName::kCount);

    // Text from another buffer must come back as the literal's own address, which lets code
    // compare names with EName constants by pointer.
    std::string fromFile = "music";
    EXPECT_EQ(table.intern(fromFile.c_str()), EName::music);
    EXPECT_EQ(table.intern("if"), EName::if_);
    EXPECT_EQ(table.intern("BACKGROUND_ROOT"), EName::BACKGROUND_ROOT);
    EXPECT_EQ(table.intern("bundle_get_progress"), EName::bundle_get_progress);
    // Two equal texts in kAll would fail here, since the newer entry would hide the older one.
    for (int i = 0; i < EName::kCount; ++i)
        ASSERT_EQ(table.findName(EName::kAll[i]), EName::kAll[i]) << EName::kAll[i];
    EXPECT_EQ(table.count(), EName::kCount);
    EXPECT_STREQ(EName::kAll[0], "picked");
}

TEST(ENameTable, aNameInternedBeforeRegistrationIsShadowedByTheLiteral) {
    ENameTable table;
    // A pointer obtained before registration never compares equal to the EName constant
    // afterwards, which is why registration belongs first.
    const char* early = table.intern("music");
    table.registerWellKnownNames();
    EXPECT_EQ(table.findName("music"), EName::music);
    EXPECT_NE(early, EName::music);
}

TEST(ENameTable, twoThreadsInterningTheSameTextsAgree) {
    ENameTable table;
    table.registerWellKnownNames();
    std::vector<std::string> texts;
    // 10007 is prime and i stays below it, so the products leave 10,000 different remainders in
    // scattered order. The final count relies on there being no duplicates.
    for (int i = 0; i < 10000; ++i)
        texts.push_back("element_" + std::to_string(i * 7919 % 10007));
    // Each thread writes only its own vector, so the table is the only thing they contend for.
    std::vector<const char*> results[2];
    auto work = [&](int which) {
        results[which].reserve(texts.size());
        // The two threads walk in opposite directions so that they race on new names.
        for (size_t i = 0; i < texts.size(); ++i) {
            size_t at = which ? texts.size() - 1 - i : i;
            const char* name = table.intern(texts[at].c_str());
            results[which].push_back(name);
            // A disagreement is stored as null and reported by the checks after both threads have
            // joined.
            if (table.findName(texts[at].c_str()) != name)
                results[which].back() = nullptr;
        }
    };
    std::thread first(work, 0), second(work, 1);
    first.join();
    second.join();
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_NE(results[0][i], nullptr);
        // The second thread walked backwards, so its result for text i sits at size - 1 - i.
        ASSERT_EQ(results[0][i], results[1][texts.size() - 1 - i]) << texts[i];
        ASSERT_STREQ(results[0][i], texts[i].c_str());
    }
    EXPECT_EQ(table.count(), EName::kCount + 10000);
}

// Look-ups take no lock: names interned before keep being found, as the same pointers, while
// another thread interns enough new names to make the table grow several times.
TEST(ENameTable, namesStayFoundWhileTheTableGrows) {
    ENameTable table;
    std::vector<std::string> early, late;
    for (int i = 0; i < 1000; ++i)
        early.push_back("early_" + std::to_string(i));
    for (int i = 0; i < 40000; ++i)
        late.push_back("late_" + std::to_string(i));
    std::vector<const char*> pointers;
    for (const std::string& text : early)
        pointers.push_back(table.intern(text.c_str()));
    std::atomic<bool> done{false};
    // A plain int is enough: only the reader changes it, and the main thread reads it after the
    // join.
    int misses = 0;
    std::thread reader([&] {
        while (!done.load()) {
            for (size_t i = 0; i < early.size(); ++i)
                if (table.findName(early[i].c_str()) != pointers[i])
                    ++misses;
        }
    });
    for (const std::string& text : late)
        table.intern(text.c_str());
    done = true;
    reader.join();
    EXPECT_EQ(misses, 0);
    for (size_t i = 0; i < late.size(); ++i)
        ASSERT_STREQ(table.findName(late[i].c_str()), late[i].c_str());
    EXPECT_EQ(table.count(), 41000);
}

TEST(EStringBuffer, fillsPagesToTheirLastByteButOne) {
    struct Case {
        size_t filler;  // text stored first, taking filler + 1 bytes
        bool newPage;   // whether a 10-byte text then opens a second page
    };
    // The second text takes 11 bytes with its terminator. After 65525 bytes it would reach 65536
    // and opens a new page; after 65524 it ends at 65535 and still fits.
    const Case cases[] = {{65524, true}, {65523, false}};
    for (const Case& c : cases) {
        EStringBuffer buffer;
        std::string filler(c.filler, 'f');
        buffer.store(filler.c_str());
        EXPECT_EQ(buffer.usedBytes(0), int(c.filler + 1));
        const char* copy = buffer.store("0123456789");
        EXPECT_STREQ(copy, "0123456789");
        EXPECT_EQ(buffer.pageCount(), c.newPage ? 2 : 1) << c.filler;
    }

    EStringBuffer buffer;
    EXPECT_EQ(buffer.store(nullptr), nullptr);
    // A text longer than a page is stored whole, and the small text stored next must not overwrite
    // it.
    std::string huge(200000, 'h');
    const char* copy = buffer.store(huge.c_str());
    EXPECT_EQ(std::strlen(copy), huge.size());
    const char* small = buffer.store("x");
    EXPECT_STREQ(small, "x");
    EXPECT_EQ(copy[0], 'h');
}

} // namespace
