/*
 * Checks how names with a two-digit suffix become items of a shared array, and how a whole store
 * survives a trip through the binary and the XML archive. Stores are filled through findOrCreate
 * and inspected through valueOf, which creates nothing, so a variable that was not carried over
 * shows as null. In the round trips one archive writes a filled store and a second, given a
 * resolver, reads it into an empty one. The last test gives the binary reader older, hand-built
 * and shortened data.
 */
#include "Game/Content/Saves/HoProfileVariables.h"

#include "Core/Base/Names/HoNames.h"
#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Script/Language/HoScriptFunction.h"

#include "support/PoolSaveResolver.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Interns the name and looks it up without adding it. A missing variable gives null, so callers
// that dereference the result at once rely on the variable being there.
EValue* valueOf(HoProfileVariables& store, const char* name) {
    HoScriptVariable* variable = store.variables().find(gameNames().intern(name));
    return variable ? variable->value : nullptr;
}

// A store with a name, a number, an array item and two function values.
struct Store {
    // The XML filter goes by the function's name, not the variable's. "plain" therefore holds a
    // function called on_hash, which contains "hash" without the __hash__ prefix and has to
    // survive where "hashed" does not.
    Store() {
        store.profileName->setText(gameNames().intern("Ann"));
        store.findOrCreate("#&chapter1_done")->value->setNumber(1);
        store.findOrCreate("#&visits_01")->value->setNumber(4);
        hashed.name = gameNames().intern("__hash__42");
        plain.name = gameNames().intern("on_hash");
        store.findOrCreate("hashed")->value->setFunction(&hashed);
        store.findOrCreate("plain")->value->setFunction(&plain);
    }
    // Members are destroyed in reverse order, so the store goes before the functions whose
    // addresses its values were given.
    HoScriptFunction hashed, plain;
    HoProfileVariables store;
};

} // namespace

TEST(ProfileVariables, TwoDigitSuffixesAreItemsOfOneArray) {
    HoProfileVariables store;
    HoScriptVariable* seven = store.findOrCreate("level_07");
    seven->value->setNumber(3);
    // Nothing here creates "level" by name: asking for level_07 splits it into the base name and
    // index 7, and makes the array as a side effect.
    EValue* level = valueOf(store, "level");
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->asArray(), nullptr);
    EXPECT_EQ((*level->asArray())[7].get(), seven->value) << "the item is the variable's own cell";
    store.findOrCreate("level_12");
    EXPECT_EQ(valueOf(store, "level")->asArray(), level->asArray()) << "the same array";
    EXPECT_NE((*level->asArray())[12].get(), nullptr);
    EXPECT_EQ(store.findOrCreate("level_07"), seven);

    // One digit is too short a suffix and "_07" has no base name, so both stay ordinary variables.
    // A split name would add the array's variable and raise the count above 1.
    for (const char* name : {"a_1", "_07"}) {
        HoProfileVariables other;
        other.findOrCreate(name);
        EXPECT_EQ(other.variables().count(), 1) << name << " makes no array";
    }
    // A base name of any length is kept whole.
    const std::string longName(100, 'x');
    store.findOrCreate((longName + "_05").c_str());
    ASSERT_NE(valueOf(store, longName.c_str()), nullptr);
    EXPECT_NE(valueOf(store, longName.c_str())->asArray(), nullptr);

    store.reset();
    // The pointer was taken before the reset, so this read also depends on reset emptying values
    // in place instead of deleting variables.
    EXPECT_EQ(seven->value->kind(), vtNone);
    EXPECT_EQ(store.profileName->kind(), vtNone);
    EXPECT_EQ(store.findOrCreate("level_07"), seven) << "reset keeps the variables";
}

TEST(ProfileVariables, BothFormsCarryTheStoreAndOnlyBinaryKeepsHashFunctions) {
    Store saved;
    PoolSaveResolver resolver;
    // Binary.
    HoBinaryArchive writer(nullptr);
    writer.beginWrite();
    ASSERT_TRUE(saved.store.serializeBinary(writer));
    HoProfileVariables binary;
    HoBinaryArchive reader(&resolver);
    ASSERT_TRUE(reader.openReadBytes(writer.bytes()));
    // The same method writes and reads; the archive passed in decides the direction.
    EXPECT_TRUE(binary.serializeBinary(reader));
    EXPECT_STREQ(binary.profileName->text(), "Ann");
    EXPECT_EQ(valueOf(binary, "#&chapter1_done")->number(), 1);
    EXPECT_EQ(valueOf(binary, "#&visits_01")->number(), 4);
    // The array is usable again after loading: #&visits_01 leads to item 1 of #&visits.
    EXPECT_EQ((*valueOf(binary, "#&visits")->asArray())[1]->number(), 4);
    EXPECT_NE(valueOf(binary, "hashed"), nullptr) << "binary keeps __hash__ functions";

    // XML.
    HoXmlArchive xmlWriter(nullptr);
    xmlWriter.beginSave("unused");
    pugi::xml_node profile = xmlWriter.globalDocument().append_child("PROFIL");
    xmlWriter.setCurrentNode(profile);
    EXPECT_TRUE(saved.store.serializeXml(xmlWriter));
    HoXmlArchive xmlReader(&resolver);
    // pugixml's reset with a document makes a deep copy, so the reader owns its own tree. The
    // current node is set afterwards because the copy replaces whatever nodes were there before.
    xmlReader.globalDocument().reset(xmlWriter.globalDocument());
    xmlReader.setCurrentNode(xmlReader.globalDocument().first_child());
    HoProfileVariables xml;
    EXPECT_TRUE(xml.serializeXml(xmlReader));
    EXPECT_STREQ(xml.profileName->text(), "Ann");
    EXPECT_EQ(valueOf(xml, "#&chapter1_done")->number(), 1);
    EXPECT_EQ(valueOf(xml, "#&visits_01")->number(), 4);
    EXPECT_EQ(valueOf(xml, "hashed"), nullptr) << "XML leaves __hash__ functions out";
    EXPECT_EQ(valueOf(xml, "plain")->kind(), vtFunction);
}

TEST(ProfileVariables, OldOrDamagedBinaryStores) {
    Store saved;
    PoolSaveResolver resolver;
    {
        // Version 29: the name only, and the records after it are not the store's.
        HoBinaryArchive writer(nullptr);
        writer.beginWrite(29);
        ASSERT_TRUE(saved.store.serializeBinary(writer));
        HoProfileVariables old;
        HoBinaryArchive reader(&resolver);
        ASSERT_TRUE(reader.openReadBytes(writer.bytes()));
        EXPECT_TRUE(old.serializeBinary(reader));
        EXPECT_STREQ(old.profileName->text(), "Ann");
        EXPECT_EQ(old.variables().count(), 0);
    }
    {
        // Unknown tags are stepped over a byte at a time; the end of the data ends the store.
        HoBinaryArchive writer(nullptr);
        writer.beginWrite();
        const char* name = nullptr;
        const char* variable = "coins";
        uint8_t tags[] = {'?', '!', 'V'};
        EValue value;
        value.setNumber(8);
        // A null string fills the place of the profile name, which comes ahead of the tagged
        // records. After it the bytes '?' and '!' are skipped, 'V' opens a variable record, and
        // "coins" with 8 is read from it. No end mark follows.
        writer.transferString(name);
        writer.transferBytes(&tags[0], 1);
        writer.transferBytes(&tags[1], 1);
        writer.transferBytes(&tags[2], 1);
        writer.transferString(variable);
        writer.transferValue(value);
        HoProfileVariables store;
        HoBinaryArchive reader(&resolver);
        ASSERT_TRUE(reader.openReadBytes(writer.bytes()));
        EXPECT_TRUE(store.serializeBinary(reader));
        EXPECT_EQ(valueOf(store, "coins")->number(), 8);
    }
    {
        // A variable record cut short fails the store.
        HoBinaryArchive writer(nullptr);
        writer.beginWrite();
        ASSERT_TRUE(saved.store.serializeBinary(writer));
        std::string bytes = writer.bytes();
        // The cut has to fall inside a record. Data that stops right after a complete record is
        // accepted, as the case above shows.
        bytes.resize(bytes.size() - 12);
        HoProfileVariables store;
        HoBinaryArchive reader(&resolver);
        ASSERT_TRUE(reader.openReadBytes(bytes));
        EXPECT_FALSE(store.serializeBinary(reader));
    }
}
