/*
 * Checks the XML form of saves, from single transfers up to whole scenes and the files they end
 * in. An archive keeps a global document and one for each scene asked for; a transfer works on the
 * current node, which the caller sets, and writes or reads by the archive's state. beginSave
 * starts writing, save hands the documents to the resolver as jobs, a job's write makes the zipped
 * file, and load turns the same archive to reading. Other tests feed it old, deep, damaged or
 * missing files and scene names it must refuse.
 */
#include "Core/Base/Names/HoNames.h"
#include "Core/Saves/HoSaveDocument.h"
#include "Core/Saves/HoSaveObject.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Platform/Files/KResourceFile.h"
#include "Platform/Files/KZipArchive.h"
#include "Platform/System/KLog.h"
#include "SaveResolverFixture.h"
#include "support/ArchiveMaker.h"
#include "support/TestEnvironment.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using testsupport::logHas;

// A saved object whose one transfer routine the test supplies.
struct SavedObject : HoSaveObject {
    // Must be set before the object is serialized: calling an empty std::function throws.
    std::function<void(HoXmlArchive&)> transfer;
    bool serializeBinary(HoBinaryArchive&) override { return false; }
    bool serializeXml(HoXmlArchive& archive) override {
        transfer(archive);
        return true;
    }
};

class XmlArchive : public ::testing::Test {
protected:
    XmlArchive() {
        KLog::setEcho(false);
        // The log is shared by the whole program, so it is emptied to let logHas see only messages
        // of the running test.
        KLog::clear();
        room = resolver.addScene("room");
    }

    // The documents go through the save writer to the files and are read back.
    void saveAndLoad(HoXmlArchive& archive) {
        // save only queues the jobs at the resolver; the files appear when each job is written.
        // The queue is then emptied so that a later save starts from none. A failed ASSERT returns
        // from this helper only, and the calling test goes on.
        ASSERT_TRUE(archive.save());
        for (auto& job : resolver.jobs)
            ASSERT_TRUE(job->write()) << job->path;
        resolver.jobs.clear();
        ASSERT_TRUE(archive.load(folder.string(), true));
    }

    testsupport::TempDir dir;
    fs::path folder = dir.path() / "profile1";
    FakeSaveResolver resolver;
    FakeObject* room;
};

// Every typed transfer, as one saved class would write and read them. The group, item,
// function, task, signal and time transfers always name their node "item", so each of those
// goes under a node of its own (transferInOwnNodes), as a class with several of them must do.
struct Fields {
    // no and nullText start with values that differ from what the test writes, so a field that was
    // read can be told from one left alone.
    uint8_t byte = 0;
    float number = 0;
    bool yes = false, no = true;
    int32_t integer = 0;
    const char* text = nullptr;
    const char* nullText = "kept";
    SavedReferences refs;
    int64_t time = 0;
    EValue values[5];
    EValue* optional = nullptr;

    // The archive's state picks the direction, so one routine both writes and reads, with the same
    // node names. The names v0 to v4 keep the five values apart.
    void transfer(HoXmlArchive& a) {
        a.transferChar(byte, "byte");
        a.transferFloat(number, "number");
        a.transferBool(yes, "yes");
        a.transferBool(no, "no");
        a.transferInt(integer, "integer");
        a.transferString(text, "text");
        a.transferString(nullText, "null_text");
        a.transferElementRef(refs.element);
        a.transferSceneRef(refs.scene);
        a.transferSoundRef(refs.sound, "sound");
        for (int i = 0; i < 5; ++i)
            a.transferValue(values[i], ("v" + std::to_string(i)).c_str());
        a.transferOptionalValue(optional, "optional");
    }
};

void transferInOwnNodes(HoXmlArchive& archive, Fields& f) {
    const char* names[] = {"group", "item", "function", "task", "signal", "time"};
    // steps[i] runs under names[i], so the two lists must keep the same order, and their length
    // must match the count in the loop below.
    std::function<void()> steps[] = {
        [&] { archive.transferGroupRef(f.refs.group); },
        [&] { archive.transferInventoryItemRef(f.refs.item); },
        [&] { archive.transferFunctionRef(f.refs.function); },
        [&] { archive.transferTaskRef(f.refs.task); },
        [&] { archive.transferSignalRef(f.refs.signal); },
        [&] { archive.transferTime(f.time); },
    };
    pugi::xml_node parent = archive.currentNode();
    for (int i = 0; i < 6; ++i) {
        // Writing makes the child, reading looks it up by name, so the order of these nodes in the
        // file does not matter.
        pugi::xml_node node = archive.isWriting() ? parent.append_child(names[i]) : parent.child(names[i]);
        archive.setCurrentNode(node);
        steps[i]();
    }
    // Back to the node found on entry, so the caller can go on with it.
    archive.setCurrentNode(parent);
}

TEST_F(XmlArchive, everyTypedTransferRoundTripsThroughTheSaveFiles) {
    EValueArray array;
    EValue slot;
    slot.setNumber(3);
    array.append({&slot, ELifetimes::kForever});

    Fields written;
    written.byte = 255;
    written.number = 1.2345678f;
    written.yes = true;
    written.no = false;
    written.integer = -7;
    // Has characters outside ASCII and ones that XML must escape.
    written.text = "Schlüssel & <Tür>";
    written.nullText = nullptr;
    written.refs = SavedReferences::make(resolver, room);
    written.time = int64_t(1) << 40;
    written.values[0].setNumber(0.1f);
    written.values[1].setText("hello");
    written.values[2].setTime(-(int64_t(1) << 40));
    written.values[3].setElement(written.refs.element);
    written.values[4].setArray(&array);

    HoXmlArchive archive(&resolver);
    archive.beginSave(folder.string());
    archive.setCurrentNode(archive.globalDocument().append_child("Game"));
    written.transfer(archive);
    transferInOwnNodes(archive, written);
    std::string printed = printSaveDocument(archive.globalDocument());
    // A byte is printed as signed: 255 is 0xFF, which is -1 in eight signed bits, and must come
    // back as 255.
    EXPECT_NE(printed.find("<byte type=\"char\" value=\"-1\" />"), std::string::npos) << printed;
    EXPECT_NE(printed.find("<no type=\"bool\" value=\"false\" />"), std::string::npos);
    EXPECT_NE(printed.find("<item type=\"time\" value=\"1099511627776\" />"), std::string::npos);
    // A null string leaves no node, which is why reading keeps the value already in the field.
    EXPECT_EQ(printed.find("null_text"), std::string::npos);
    saveAndLoad(archive);

    Fields read;
    // load filled the document afresh, so nodes from the writing pass are of no use and the
    // current node has to be set again.
    archive.setCurrentNode(archive.globalDocument().first_child());
    read.transfer(archive);
    transferInOwnNodes(archive, read);
    EXPECT_EQ(read.byte, 255);
    EXPECT_EQ(read.number, 1.2345678f);
    EXPECT_TRUE(read.yes);
    EXPECT_FALSE(read.no);
    EXPECT_EQ(read.integer, -7);
    EXPECT_EQ(read.text, gameNames().intern("Schlüssel & <Tür>"));
    EXPECT_STREQ(read.nullText, "kept"); // nothing was written: unchanged
    EXPECT_TRUE(read.refs == written.refs);
    EXPECT_EQ(read.time, written.time);
    EXPECT_EQ(read.values[0], written.values[0]);
    EXPECT_EQ(read.values[1].text(), gameNames().intern("hello"));
    EXPECT_EQ(read.values[2], written.values[2]);
    EXPECT_EQ(read.values[3], written.values[3]);
    ASSERT_NE(read.values[4].asArray(), nullptr);
    EXPECT_NE(read.values[4].asArray(), &array);
    ASSERT_EQ(read.values[4].asArray()->count(), 1);
    EXPECT_EQ(read.values[4].asArray()->get(0).get()->number(), 3.0f);
    ASSERT_NE(read.optional, nullptr); // a null cell gets one from the pool
    EXPECT_TRUE(read.optional->isNone());

    // A later game whose "room" holds nothing yet: objects read as null, script objects are made.
    FakeSaveResolver later;
    later.addScene("room");
    HoXmlArchive again(&later);
    ASSERT_TRUE(again.load(folder.string(), false));
    Fields fresh;
    // Filled with live pointers first, so the nulls checked below must come from the read.
    fresh.refs = written.refs;
    again.setCurrentNode(again.globalDocument().first_child());
    fresh.transfer(again);
    transferInOwnNodes(again, fresh);
    EXPECT_EQ(fresh.refs.element, nullptr);
    EXPECT_EQ(fresh.refs.group, nullptr);
    EXPECT_EQ(fresh.refs.item, nullptr);
    EXPECT_EQ(fresh.refs.sound, nullptr);
    EXPECT_NE(fresh.refs.scene, nullptr);
    // The function, the task and the signal, one each. The scene itself is found, since later has
    // a room.
    EXPECT_EQ(later.created(vtFunction) + later.created(vtTask) + later.created(vtSignal), 3);
}

TEST_F(XmlArchive, arrayWithAnEmptyMiddleSlot) {
    ThreeSlotArray three;
    EValue value;
    value.setArray(&three.array);

    HoXmlArchive archive(&resolver);
    archive.beginSave(folder.string());
    pugi::xml_node game = archive.globalDocument().append_child("Game");
    archive.setCurrentNode(game);
    archive.transferValue(value);
    pugi::xml_node written = game.child("value");
    EXPECT_STREQ(written.attribute("evalue_type").value(), "vtArray");
    EXPECT_STREQ(written.attribute("evalue_type2").value(), "14");
    // The attribute is spelled array_lenght in the files, so the code must keep that spelling to
    // read them.
    EXPECT_STREQ(written.attribute("array_lenght").value(), "3");
    std::vector<std::string> slots;
    for (pugi::xml_node slot : written.children())
        slots.push_back(slot.attribute("evalue_type2").value());
    // A filled slot carries its kind as a number, an empty one the word vtNone. The empty slot
    // still gets a node, so the third slot stays at index 2.
    EXPECT_EQ(slots, (std::vector<std::string>{"1", "vtNone", "2"}));
    saveAndLoad(archive);

    EValue read;
    archive.setCurrentNode(archive.globalDocument().first_child());
    archive.transferValue(read);
    EValueArray* slotsRead = read.asArray();
    ASSERT_NE(slotsRead, nullptr);
    ASSERT_EQ(slotsRead->count(), 3);
    EXPECT_EQ((*slotsRead)[0]->number(), 1.0f);
    EXPECT_EQ((*slotsRead)[1].get(), nullptr);
    EXPECT_STREQ((*slotsRead)[2]->text(), "three");
}

TEST_F(XmlArchive, handWrittenAndOldFormFilesRead) {
    resolver.addItem("key");
    fs::create_directories(dir.path() / "zip");
    // The fixture is plain XML; it becomes a save by being zipped under the entry name data.xml.
    fs::copy_file(testsupport::sourceDir() / "tests/Core/Saves/fixtures/old-global.xml", dir.path() / "zip/data.xml");
    fs::create_directories(folder);
    ASSERT_TRUE(testsupport::zipFolder(dir.path() / "zip", folder / "global.sav"));

    HoXmlArchive archive(&resolver);
    ASSERT_TRUE(archive.load(folder.string(), false));
    archive.setCurrentNode(archive.globalDocument().first_child());
    float number = 0;
    int64_t time = 0;
    // The starting values here and below differ from the expected ones, except for absent and
    // missing, which have no node and must keep theirs.
    bool lowerY = false, upperT = false, zero = true, absent = true;
    int32_t count = 99, missing = 99;
    HoInventoryItem* item = nullptr;
    EValue big;
    archive.transferFloat(number);
    archive.transferTime(time);
    archive.transferBool(lowerY, "lower_y");
    archive.transferBool(upperT, "upper_t");
    archive.transferBool(zero, "zero");
    archive.transferBool(absent, "absent");
    archive.transferInt(count, "count");
    archive.transferInt(missing, "missing");
    archive.transferValue(big, "huge_array");
    pugi::xml_node game = archive.currentNode();
    archive.setCurrentNode(game.child("inventory"));
    archive.transferInventoryItemRef(item);

    EXPECT_EQ(number, 1.23457f);
    EXPECT_EQ(time, -2147483000);
    EXPECT_TRUE(lowerY);
    EXPECT_TRUE(upperT);
    EXPECT_FALSE(zero);
    EXPECT_TRUE(absent); // no node: unchanged
    EXPECT_EQ(count, 12);
    EXPECT_EQ(missing, 99);
    EXPECT_EQ(item, resolver.findInventoryItem("key"));
    // A length far beyond its slot nodes grows the array only to the nodes there are.
    ASSERT_NE(big.asArray(), nullptr);
    EXPECT_EQ(big.asArray()->count(), 2);
    EXPECT_EQ(big.asArray()->get(1).get()->number(), 2.0f);
}

TEST_F(XmlArchive, savesTheScenesThatHaveStateAsTabbedDocuments) {
    FakeObject* door = resolver.add(vtElement, room, "door");
    resolver.addScene("empty");
    resolver.addScene("attic", /*maySave=*/false);

    EValue counter, list, first;
    counter.setNumber(2.5f);
    first.setElement(FakeSaveResolver::as<ESceneElement>(door));
    EValueArray array;
    array.append({&first, ELifetimes::kForever});
    array.append({});
    list.setArray(&array);
    bool visible = true;
    SavedObject element, scene, attic;
    element.transfer = [&](HoXmlArchive& a) { a.transferBool(visible, "visible"); };
    scene.transfer = [&](HoXmlArchive& a) {
        pugi::xml_node sceneNode = a.currentNode();
        // serializeElement is given a different node in each direction: the list node ELEMENTS
        // when writing, since the element's own node does not exist yet, and that Element node
        // itself when reading.
        pugi::xml_node elements = a.isWriting() ? sceneNode.append_child("ELEMENTS") : sceneNode.child("ELEMENTS");
        a.setCurrentNode(a.isWriting() ? elements : elements.child("Element"));
        a.serializeElement(element, "door");
        pugi::xml_node vars = a.isWriting() ? sceneNode.append_child("VARS") : sceneNode.child("VARS");
        a.setCurrentNode(vars);
        // Variables follow the same pattern: written one after the other below VARS, but looked up
        // by their name attribute before each read.
        if (a.isWriting()) {
            a.serializeVariable("#counter", counter);
            a.serializeVariable("#list", list);
        } else {
            a.setCurrentNode(vars.find_child_by_attribute("var", "name", "#counter"));
            a.serializeVariable("#counter", counter);
            a.setCurrentNode(vars.find_child_by_attribute("var", "name", "#list"));
            a.serializeVariable("#list", list);
        }
        a.setCurrentNode(sceneNode);
    };
    // Gives attic some content, so that only its maySave flag can keep it from being saved.
    attic.transfer = [](HoXmlArchive& a) { a.currentNode().append_child("ELEMENTS"); };

    HoXmlArchive archive(&resolver);
    archive.beginSave(folder.string());
    archive.globalDocument().append_child("Game");
    for (auto [name, object] : {std::pair<const char*, SavedObject*>{"room", &scene}, {"attic", &attic}}) {
        // A scene is written from its document, where the scene's node is still to be made; the
        // reading further down starts from that node, the document's first child.
        archive.setCurrentNode(*archive.sceneDocument(name));
        EXPECT_TRUE(archive.serializeScene(*object, name));
    }
    // Has a document but no content, so it gets no job.
    archive.sceneDocument("empty");
    ASSERT_TRUE(archive.save());

    // Two jobs for four documents: global comes first and has no owner, then room with its scene
    // as owner.
    ASSERT_EQ(resolver.jobs.size(), 2u);
    EXPECT_EQ(resolver.jobs[0]->path, (folder / "global.sav").string());
    EXPECT_EQ(resolver.jobs[0]->owner, nullptr);
    EXPECT_EQ(resolver.jobs[1]->path, (folder / "room.sav").string());
    EXPECT_EQ(resolver.jobs[1]->owner, FakeSaveResolver::as<HoScene>(room));
    EXPECT_EQ(resolver.jobs[1]->text,
              testsupport::readFile(testsupport::sourceDir() / "tests/Core/Saves/fixtures/room.golden.xml"));
    EXPECT_FALSE(archive.sceneDocument("room")->first_child()); // emptied once queued
    EXPECT_FALSE(archive.sceneDocument("attic")->first_child());

    // One deflated entry "data.xml" that the kit's ZIP reader reads back.
    for (auto& job : resolver.jobs)
        ASSERT_TRUE(job->write());
    std::string zip = testsupport::readFile(folder / "room.sav");
    // 30 bytes is the fixed part of a ZIP entry header, so the indexes below stay within the
    // string.
    ASSERT_GT(zip.size(), 30u);
    EXPECT_EQ(zip.compare(0, 4, "PK\x03\x04"), 0);
    EXPECT_EQ(zip[8], 8); // deflated
    // With no comment at the end, the closing directory record is the last 22 bytes, and the entry
    // count starts 10 bytes into it.
    EXPECT_EQ(zip[zip.size() - 22 + 10], 1); // one entry in the directory
    std::unique_ptr<KZipArchive> read = KZipArchive::load((folder / "room.sav").string(), "");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->entryCount(), 1u);
    std::unique_ptr<KResourceFile> entry = read->open("data.xml");
    ASSERT_NE(entry, nullptr);
    std::string text(size_t(entry->size()), '\0');
    entry->read(text.data(), text.size());
    EXPECT_EQ(text, resolver.jobs[1]->text);

    // The scene reads itself back from its document.
    visible = false;
    counter.setNone();
    list.setNone();
    resolver.jobs.clear();
    ASSERT_TRUE(archive.load(folder.string(), false));
    pugi::xml_document* document = archive.loadSceneDocument("room");
    ASSERT_NE(document, nullptr);
    archive.setCurrentNode(document->first_child());
    EXPECT_TRUE(archive.serializeScene(scene, "room"));
    EXPECT_TRUE(visible);
    EXPECT_EQ(counter.number(), 2.5f);
    ASSERT_NE(list.asArray(), nullptr);
    ASSERT_EQ(list.asArray()->count(), 2);
    EXPECT_EQ(list.asArray()->get(0).get()->asElement(), FakeSaveResolver::as<ESceneElement>(door));
    EXPECT_EQ(list.asArray()->get(1).get(), nullptr);
    EXPECT_EQ(archive.currentNode(), document->first_child());
}

TEST_F(XmlArchive, aFailedWriteLeavesTheOldFileWhole) {
    fs::create_directories(folder);
    HoSaveJob old((folder / "room.sav").string(), "<Scene />\n", nullptr);
    ASSERT_TRUE(old.write());
    std::string before = testsupport::readFile(folder / "room.sav");
    // A directory under the temporary file's name makes the write fail before the old file is
    // replaced.
    fs::create_directory(folder / "room.sav.tmp");
    HoSaveJob job((folder / "room.sav").string(), "<Scene name=\"new\" />\n", nullptr);
    EXPECT_FALSE(job.write());
    EXPECT_EQ(testsupport::readFile(folder / "room.sav"), before);
}

TEST_F(XmlArchive, missingFilesChangeNothingAndUnsafeSceneNamesAreRefused) {
    pugi::xml_document document;
    document.append_child("Kept");
    EXPECT_FALSE(loadZippedXml(document, (dir.path() / "missing.sav").string()));
    // A missing file leaves the document as it was, whereas a damaged one, as in the last test,
    // empties it.
    EXPECT_TRUE(document.child("Kept"));

    HoXmlArchive archive(&resolver);
    archive.globalDocument().append_child("Kept");
    EXPECT_FALSE(archive.load(folder.string(), true));
    EXPECT_TRUE(archive.globalDocument().child("Kept"));
    EXPECT_FALSE(archive.isWriting());
    // No file for a valid name gives an empty document; null is the answer to a refused name.
    ASSERT_NE(archive.loadSceneDocument("room"), nullptr);
    EXPECT_FALSE(archive.loadSceneDocument("room")->first_child());

    for (const char* name : {"../x", "a/b", "a\\b", "..", "tab\there", ""}) {
        // Cleared for each name, or a message from the round before would satisfy the check.
        KLog::clear();
        EXPECT_EQ(archive.sceneDocument(name), nullptr) << name;
        EXPECT_EQ(archive.loadSceneDocument(name), nullptr) << name;
        EXPECT_TRUE(logHas("Refused scene name")) << name;
    }
    archive.beginSave(folder.string());
    ASSERT_TRUE(archive.save());
    ASSERT_EQ(resolver.jobs.size(), 1u); // global.sav only
    // The names tried above must leave nothing behind, in the folder or beside it.
    for (const char* file : {"x.sav", "../x.sav"})
        EXPECT_FALSE(fs::exists(folder / file));
}

TEST_F(XmlArchive, arraysNestedTooDeepReadAsEmpty) {
    std::string deep;
    // 66 arrays, each the one slot of the array around it, with the number 5 at the bottom.
    for (int i = 0; i < 66; ++i)
        deep += "<value evalue_type2=\"14\" type=\"evalue\" evalue_type=\"vtArray\" array_lenght=\"1\">";
    deep += "<value evalue_type2=\"1\" type=\"evalue\"><value type=\"float\" value=\"5\" /></value>";
    for (int i = 0; i < 66; ++i)
        deep += "</value>";
    fs::create_directories(folder);
    ASSERT_TRUE(HoSaveJob((folder / "global.sav").string(), "<Game>" + deep + "</Game>", nullptr).write());
    HoXmlArchive archive(&resolver);
    ASSERT_TRUE(archive.load(folder.string(), false));
    archive.setCurrentNode(archive.globalDocument().first_child());
    EValue read;
    archive.transferValue(read);
    const EValue* level = &read;
    int depth = 0;
    // Counts the arrays on the way down: 64 are read, the slot of the last holds an empty value,
    // and the two deeper arrays and the 5 are dropped.
    for (; level && level->asArray(); ++depth)
        level = level->asArray()->get(0).get();
    EXPECT_EQ(depth, 64);
    ASSERT_NE(level, nullptr);
    EXPECT_TRUE(level->isNone());
    EXPECT_TRUE(logHas("nested more than 64 deep"));
}

TEST_F(XmlArchive, aDamagedDocumentReadsAsEmpty) {
    fs::create_directories(folder);
    // The ZIP around it is whole and only the XML breaks off inside a tag, so the failure comes
    // from parsing.
    HoSaveJob damaged((folder / "global.sav").string(), "<Game><value type=\"int\"", nullptr);
    ASSERT_TRUE(damaged.write());
    HoXmlArchive archive(&resolver);
    archive.globalDocument().append_child("Old");
    EXPECT_FALSE(archive.load(folder.string(), false));
    EXPECT_FALSE(archive.globalDocument().first_child());
    EXPECT_TRUE(logHas("is damaged"));
}

} // namespace
