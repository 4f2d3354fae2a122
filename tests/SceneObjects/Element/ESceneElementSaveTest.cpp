/*
 * Checks that an element's saved state survives a trip through the binary and XML archives. A
 * table pairs a change to the lamp with a way to read that change back as text. The tests change
 * the lamp of one world, write it, read it into the lamp of a second world and compare the two
 * readings, with an untouched third world giving the defaults. Each side uses its own world's
 * resolver, so a reference to another element has to be found again in the loading world. Further
 * tests cover older binary versions, a cut-off record, and particles and images taken from other
 * elements.
 */
#include "SceneObjects/Element/ESceneElement.h"

#include "Core/Saves/HoBinaryArchive.h"
#include "Core/Saves/HoXmlArchive.h"
#include "Scene/SceneSaveFixture.h"
#include "SceneObjects/Particles/HoParticleSystemInstance.h"
#include "SceneObjects/Renderables/HoSceneImage.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// One scene "room" with a lamp, its shade and a sparks element, in a content set of its own;
// a save written from one world is read into another.
struct World {
    // The lamp and the shade each get an image of their own, so comparing pointers later tells
    // whether the lamp shows its own image or the shade's.
    World() : room(host.addScene("room")) {
        lamp = &addElement(room, "lamp");
        shade = &addElement(room, "shade");
        sparks = &addElement(room, "sparks");
        lamp->renderable = room.pools().images.allocate();
        shade->renderable = room.pools().images.allocate();
    }
    // Must stay above resolver and room: members are built in declaration order, and both of those
    // are made from host.
    FakeSceneHost host;
    SceneSaveResolver resolver{host};
    HoScene& room;
    ESceneElement* lamp;
    ESceneElement* shade;
    ESceneElement* sparks;
};

// References are compared by name because the two worlds hold different element objects. A missing
// one reads as "null", so it still differs from a named one.
std::string nameOf(const ESceneElement* element) { return element ? element->name : "null"; }

std::string particlesOf(const ESceneElement& element) {
    // No instance, an instance without an owner and an owner that is not an ESceneElement all end
    // as "null", since dynamic_cast gives null for a null pointer or a type that does not match.
    const HoParticleOwner* owner = element.particleInstance ? element.particleInstance->owner.get() : nullptr;
    return nameOf(dynamic_cast<const ESceneElement*>(owner));
}

// Every saved field: how a script would change it, how it reads back, and the first binary
// version that carries it.
struct Field {
    // Shown in failure messages, since the checks run in a loop and would otherwise not tell which
    // row failed.
    const char* label;
    // A file of version v carries the field when v >= since; below that, the loading lamp is
    // expected to keep its fresh value.
    int32_t since;
    // Has to leave the lamp with a reading that differs from an untouched lamp's, or the round
    // trip would prove nothing for this row.
    std::function<void(World&)> change;
    // Gives text, so that numbers, flags, script values and references can all be compared in one
    // loop.
    std::function<std::string(const ESceneElement&)> read;
};

// Flags and integers convert to float first, so true reads as "1.000000". Six decimals are printed
// each time, which keeps joined readings distinct: x 5 and y -6 give "5.000000-6.000000".
std::string text(float value) { return std::to_string(value); }

const std::vector<Field>& fields() {
    // Built on the first call and shared by the tests. A row that covers several members joins
    // their readings into one string, so losing one of the changed members changes the whole
    // string. A newly saved field needs a row here to be covered by the round trips.
    static const std::vector<Field> table = {
        {"from", 10, [](World& w) { w.lamp->animateFrom = 3; }, [](auto& e) { return text(e.animateFrom); }},
        {"to", 10, [](World& w) { w.lamp->animateTo = 40; }, [](auto& e) { return text(e.animateTo); }},
        {"speed", 25, [](World& w) { w.lamp->animateSpeed = 2.5f; }, [](auto& e) { return text(e.animateSpeed); }},
        {"time", 25, [](World& w) { w.lamp->currentTime = 12.25f; }, [](auto& e) { return text(e.currentTime); }},
        {"running", 25, [](World& w) { w.lamp->animating = true; }, [](auto& e) { return text(e.animating); }},
        {"fx", 25, [](World& w) { w.lamp->animationFx = true; }, [](auto& e) { return text(e.animationFx); }},
        {"forced position", 10, [](World& w) { w.lamp->forcedPosition = true; },
         [](auto& e) { return text(e.forcedPosition); }},
        {"forced x, y", 10, [](World& w) { w.lamp->forcedX = 5, w.lamp->forcedY = -6; },
         [](auto& e) { return text(e.forcedX) + text(e.forcedY); }},
        {"forced z flag", 10, [](World& w) { w.lamp->forcedZ = true; }, [](auto& e) { return text(e.forcedZ); }},
        {"colour flags", 10, [](World& w) { w.lamp->forcedRgba = w.lamp->forcedRgb = true; },
         [](auto& e) { return text(e.forcedRgba) + text(e.forcedRgb); }},
        {"forced colour", 36,
         [](World& w) { w.lamp->forcedR = 0.1f, w.lamp->forcedG = 0.2f, w.lamp->forcedB = 0.3f, w.lamp->forcedA = 0.4f; },
         [](auto& e) { return text(e.forcedR) + text(e.forcedG) + text(e.forcedB) + text(e.forcedA); }},
        {"forced z", 10, [](World& w) { w.lamp->forcedZValue = 7; }, [](auto& e) { return text(e.forcedZValue); }},
        {"forced angle", 10, [](World& w) { w.lamp->forcedAngle = true, w.lamp->forcedAngleValue = 45; },
         [](auto& e) { return text(e.forcedAngle) + text(e.forcedAngleValue); }},
        {"custom alpha", 10, [](World& w) { w.lamp->customAlpha = 0.5f; }, [](auto& e) { return text(e.customAlpha); }},
        {"parent", 29, [](World& w) { w.lamp->parent = w.shade; }, [](auto& e) { return nameOf(e.parent.get()); }},
        {"visible", 10, [](World& w) { w.lamp->visible = false; }, [](auto& e) { return text(e.visible); }},
        {"active", 10, [](World& w) { w.lamp->active.setNumber(3); }, [](auto& e) { return e.active.toText(); }},
        {"pro_active", 10, [](World& w) { w.lamp->proActive.setText("yes"); },
         [](auto& e) { return e.proActive.toText(); }},
        {"look, pick, goto, move", 10,
         [](World& w) { w.lamp->lookable = w.lamp->pickable = w.lamp->gotoable = w.lamp->movable = true; },
         [](auto& e) { return text(e.lookable) + text(e.pickable) + text(e.gotoable) + text(e.movable); }},
        {"bounder", 10, [](World& w) { w.lamp->bounder = w.sparks; }, [](auto& e) { return nameOf(e.bounder.get()); }},
        {"moving type", 10, [](World& w) { w.lamp->movingType = 2; }, [](auto& e) { return text(e.movingType); }},
        {"rotate, click, slide", 10,
         [](World& w) { w.lamp->rotatable = w.lamp->clickable = w.lamp->slidable = true; },
         [](auto& e) { return text(e.rotatable) + text(e.clickable) + text(e.slidable); }},
        {"takeable", 34, [](World& w) { w.lamp->takeable = true; }, [](auto& e) { return text(e.takeable); }},
        {"pointer", 10, [](World& w) { w.lamp->pointerIndex = 4; }, [](auto& e) { return text(e.pointerIndex); }},
        {"no_hint", 23, [](World& w) { w.lamp->noHint.setNumber(1); }, [](auto& e) { return e.noHint.toText(); }},
        {"particles", 10, [](World& w) { w.lamp->showParticlesOf(w.sparks); }, particlesOf},
        {"image", 10, [](World& w) { w.lamp->showImageOf(w.shade); },
         [](auto& e) { return nameOf(e.imageElement.get()); }},
        {"hover volume", 10, [](World& w) { w.lamp->hoverVolume = 0.75f; }, [](auto& e) { return text(e.hoverVolume); }},
        {"text", 10, [](World& w) { w.lamp->text.setText("hello"); }, [](auto& e) { return e.text.toText(); }},
        {"text key", 10, [](World& w) { w.lamp->textKey.setText("k_lamp"); }, [](auto& e) { return e.textKey.toText(); }},
        {"text colour", 10,
         [](World& w) { w.lamp->textColorR.setNumber(1), w.lamp->textColorG.setNumber(0.5f), w.lamp->textColorB.setNumber(0.25f); },
         [](auto& e) { return e.textColorR.toText() + e.textColorG.toText() + e.textColorB.toText(); }},
    };
    return table;
}

// The lamp of a world with every field changed.
void changeAll(World& world) {
    // The changes pile up on the same lamp in table order, so a row must not undo what an earlier
    // one set.
    for (const Field& field : fields())
        field.change(world);
}

// Writes the lamp in binary at version, reads it into the other world's lamp.
bool binaryTrip(World& from, World& to, int32_t version) {
    // The same serializeBinary call writes or reads depending on how its archive was opened. Each
    // archive gets the resolver of its own world, so references are written from one set of
    // elements and looked up in the other.
    HoBinaryArchive writer(&from.resolver);
    EXPECT_TRUE(writer.beginWrite(version));
    EXPECT_TRUE(from.lamp->serializeBinary(writer));
    HoBinaryArchive reader(&to.resolver);
    EXPECT_TRUE(reader.openReadBytes(writer.bytes()));
    // The reader is not told the version; it has to come out of the bytes themselves.
    EXPECT_EQ(reader.version(), version);
    // Returned rather than checked here, so the caller can add its own message to a failure.
    return to.lamp->serializeBinary(reader);
}

// Writes the lamp's XML node, reads it into the other world's lamp; edit may change the node
// between.
void xmlTrip(World& from, World& to, const std::function<void(pugi::xml_node)>& edit = {}) {
    // Both archives stay in memory: the document goes from writer to reader directly, and the name
    // given to beginSave is not used to load anything back.
    HoXmlArchive writer(&from.resolver);
    writer.beginSave("unused");
    writer.serializeElement(*from.lamp, "lamp");
    HoXmlArchive reader(&to.resolver);
    // In pugixml, reset with a document makes a deep copy, so an edit below changes the reader's
    // nodes and leaves the writer's alone.
    reader.globalDocument().reset(writer.globalDocument());
    // The default argument is an empty std::function, which tests as false and leaves the node as
    // it was written.
    if (edit)
        edit(reader.globalDocument().first_child());
    // Reading starts from the same top node that edit was given, so a child removed there is
    // really absent for the read.
    reader.setCurrentNode(reader.globalDocument().first_child());
    EXPECT_TRUE(reader.serializeElement(*to.lamp, "lamp"));
}

} // namespace

TEST(ElementSave, BothFormsRestoreEveryField) {
    for (bool xml : {false, true}) {
        // New worlds for each form, so nothing the binary pass loaded can make the XML pass
        // succeed. fresh is left alone and supplies the defaults.
        World saved, fresh, loaded;
        changeAll(saved);
        if (xml)
            xmlTrip(saved, loaded);
        else
            EXPECT_TRUE(binaryTrip(saved, loaded, HoBinaryArchive::kVersion));
        EXPECT_TRUE(saved.lamp->touched && loaded.lamp->touched) << "both directions mark the element";
        for (const Field& field : fields()) {
            // Compares the two lamps' readings, not the literal values of the table, so a row can
            // change its value without a change here.
            EXPECT_EQ(field.read(*loaded.lamp), field.read(*saved.lamp)) << field.label << (xml ? " (xml)" : " (binary)");
            // Guards the table itself: if a change matched the default, the check above would pass
            // even for a field that is not saved at all.
            EXPECT_NE(field.read(*saved.lamp), field.read(*fresh.lamp)) << field.label << " is not changed by the table";
        }
        EXPECT_EQ(loaded.lamp->renderable, loaded.shade->renderable) << "the image element's image is shown";
        // Compares pointers, because the table's check by name would also accept the shade of the
        // saving world.
        EXPECT_EQ(loaded.lamp->parent, loaded.shade);
    }
}

TEST(ElementSave, OlderBinaryFilesCarryFewerFields) {
    // 9: nothing; 24: no speed, time, running, fx, parent or takeable but no_hint; 35: colour
    // flags without their values; 36 on: everything.
    for (int32_t version : {9, 24, 35, 36}) {
        // Each version starts from untouched worlds, so a field loaded at one version cannot pass
        // for a default at the next.
        World saved, fresh, loaded;
        changeAll(saved);
        // The read must succeed even at version 9, where not one field of the table is present.
        EXPECT_TRUE(binaryTrip(saved, loaded, version)) << version;
        for (const Field& field : fields()) {
            // At version 24, no_hint (since 23) must match the saved lamp, while speed (since 25)
            // must match the untouched one. 9, 24 and 35 each lie just below a version that adds
            // fields (10, 25 and 36), so a limit set one too low shows up here.
            const std::string expected = version >= field.since ? field.read(*saved.lamp) : field.read(*fresh.lamp);
            EXPECT_EQ(field.read(*loaded.lamp), expected) << field.label << " at version " << version;
        }
    }
}

TEST(ElementSave, ATruncatedRecordFailsTheTransfer) {
    World saved, loaded;
    changeAll(saved);
    HoBinaryArchive writer(&saved.resolver);
    writer.beginWrite();
    saved.lamp->serializeBinary(writer);
    std::string bytes = writer.bytes();
    // Cuts the end off and leaves the start whole, so the archive still opens and the failure has
    // to come from reading the element.
    bytes.resize(bytes.size() - 3);
    HoBinaryArchive reader(&loaded.resolver);
    // Stops the test if opening fails, because a false result below would then have another cause.
    ASSERT_TRUE(reader.openReadBytes(bytes));
    EXPECT_FALSE(loaded.lamp->serializeBinary(reader));
}

TEST(ElementSave, ReadingShowsAnotherElementsParticlesAndMakesUnknownProperties) {
    World saved, loaded;
    saved.lamp->showParticlesOf(saved.sparks);
    saved.lamp->findProperty("mood", true)->value.setNumber(7);
    // The loading lamp must lack the property beforehand; otherwise finding it afterwards would
    // not show that reading made it.
    ASSERT_EQ(loaded.lamp->findProperty("mood", false), nullptr);
    // Kept so that the check after the read can tell a new instance from the one the lamp began
    // with, if it had one.
    HoParticleSystemInstance* before = loaded.lamp->particleInstance;
    xmlTrip(saved, loaded);
    EXPECT_EQ(particlesOf(*loaded.lamp), "sparks");
    EXPECT_NE(loaded.lamp->particleInstance, before);
    // Owner and anchor differ here: the particles belong to sparks but are anchored to the lamp
    // that shows them.
    EXPECT_EQ(loaded.lamp->particleInstance->anchor, loaded.lamp);
    EXPECT_TRUE(loaded.lamp->particleInstance->looping);
    // Passing false only looks the property up, so a result here was made by the read and not by
    // this call.
    ENamedValue* mood = loaded.lamp->findProperty("mood", false);
    ASSERT_NE(mood, nullptr);
    EXPECT_EQ(mood->value.number(), 7);
}

TEST(ElementSave, ReadingTheImageElementTwiceKeepsTheOwnImage) {
    World saved, loaded;
    // Remembered before the first load, while the lamp still shows its own image.
    HoRenderable* own = loaded.lamp->renderable.get();
    saved.lamp->showImageOf(saved.shade);
    xmlTrip(saved, loaded);
    // By now the lamp already shows the shade's image. If reading stored the current image as the
    // saved one again, the shade's would replace own and the lamp's image would be lost.
    xmlTrip(saved, loaded); // a second load of the same save
    EXPECT_EQ(loaded.lamp->renderable, loaded.shade->renderable);
    EXPECT_EQ(loaded.lamp->savedRenderable, own) << "clearing the image must bring the lamp's own back";
}

// The lamp's own particle instance (a particles element's, as its set-up makes it) across a
// save: ended by "particles", or still there, it comes back so in both forms, made again or
// ended over what the fresh world's scene file made. A binary file older than the field and
// an XML node without it leave the fresh world's as it is.
TEST(ElementSave, TheOwnParticlesEmitOrNotAsTheSaveFoundThem) {
    // Gives the lamp an instance straight from the host's pool. A lamp that does not get one
    // stands for particles that have ended.
    auto giveEmitter = [](World& w) { w.lamp->particleInstance = w.host.pools.takeInstance(nullptr); };
    // Removes the field between writing and reading, which makes a current node look like one
    // saved without it.
    auto dropField = [](pugi::xml_node node) { node.remove_child("_EmitsParticles"); };
    struct Case {
        const char* label;
        bool savedEmits;  // the lamp at the save
        bool freshEmits;  // the loading world's lamp before the read
        const char* form; // "binary" (current version), "binary 37", "xml", "xml without the field"
        bool emitsAfter;
    };
    // With the field present, the result follows savedEmits; without it, the result follows
    // freshEmits. So the last row ends without particles although the saved lamp had them.
    const Case cases[] = {
        {"ended", false, true, "binary", false},
        {"ended", false, true, "xml", false},
        {"control: still there", true, true, "binary", true},
        {"control: still there", true, true, "xml", true},
        {"there, none in the fresh world", true, false, "binary", true},
        {"there, none in the fresh world", true, false, "xml", true},
        {"ended, in an older file", false, true, "binary 37", true},
        {"ended, in a node without the field", false, true, "xml without the field", true},
        {"there, in an older file", true, false, "binary 37", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + ", " + c.form);
        World saved, loaded;
        if (c.savedEmits)
            giveEmitter(saved);
        if (c.freshEmits)
            giveEmitter(loaded);
        const std::string form = c.form;
        // Both binary forms take the same path and differ only in the version written.
        if (form == "binary" || form == "binary 37")
            EXPECT_TRUE(binaryTrip(saved, loaded, form == "binary" ? HoBinaryArchive::kVersion : 37));
        else
            xmlTrip(saved, loaded, form == "xml" ? std::function<void(pugi::xml_node)>() : dropField);
        // Whether the lamp emits is judged by whether it has an instance at all.
        EXPECT_EQ(loaded.lamp->particleInstance != nullptr, c.emitsAfter);
        // The null test comes first because several rows end without an instance; those count as
        // not started.
        const bool started = loaded.lamp->particleInstance && loaded.lamp->particleInstance->started;
        EXPECT_FALSE(started) << "it starts with the element's next tick";
    }
}
