#include "Core/App/HoEngine.h"
#include "Core/Base/Names/HoNames.h"
#include "Core/Text/HoFontList.h"
#include "Platform/Files/KResource.h"
#include "Platform/System/KInput.h"
#include "Platform/System/KLog.h"
#include "Platform/System/KWindow.h"
#include "Scene/SceneHostFixture.h"
#include "SceneObjects/Element/ESceneElement.h"
#include "SceneObjects/Element/ETextInput.h"
#include "Script/Language/HoScriptCommandDescription.h"
#include "Script/Language/HoScriptRegistry.h"
#include "Script/Runtime/HoScriptContext.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::vector<std::string> notes;

// "note value...": records each value as text.
void cmdNote(HoScriptContext& context, HoScriptCommand& command) {
    std::string line;
    for (int i = 0; i < 3; ++i) {
        const EValue* value = context.resolveValue(command.parameter(i), kResolveRead);
        line += (i ? "|" : "") + (value ? value->toText() : std::string("null"));
    }
    notes.push_back(line);
}

HoScriptCommandDescription gTextInputRows[] = {
    {kCommandFun, "fun", "fXXXXXXXXB", nullptr},
    {kCommandPlain, "note", "***", cmdNote},
    {kCommandPlain, "", "", nullptr},
};

struct TextFields : ::testing::Test {
    testsupport::BaseFolder keptBase;
    std::unique_ptr<HoEngine> engine;
    FakeSceneHost host;
    HoScene* scene = nullptr;
    ESceneElement* field = nullptr;

    void SetUp() override {
        static std::once_flag once;
        std::call_once(once, [] { HoScriptRegistry::registerTable(gTextInputRows, -1); });
        KResource::setBaseFolder(testsupport::sourceDir().string());
        engine = std::make_unique<HoEngine>(nullptr);
        engine->fonts->generate(2, false); // PNG pages
        engine->useFont(1, true);
        ASSERT_NE(engine->getFont(1), nullptr);
        scene = &host.addScene("profiles");
        HoScriptContext* context = scene->scriptContext();
        context->parseText("fun text_changed %new %old %diff {\n note %new %old %diff\n}\n"
                           "fun text_validated {\n note validated\n}\n"
                           "fun text_refused %character %why {\n note refused %character %why\n}\n",
                           context->topBlock(), "profiles", false);
        context->bind();
        field = &addElement(*scene, "KUIEdit_name");
        field->font = 1;
        field->baseWidth = 200;
        field->baseHeight = 40;
        scene->appendToUpdateList(field);
        scene->applySettings();
        notes.clear();
    }
    void TearDown() override {
        host.scenes.clear();
        engine->useFont(1, false);
    }
    ETextInput& input() { return *field->textInput; }
    void type(const std::u32string& characters) {
        for (char32_t c : characters) {
            KEvent event;
            event.type = KEventType::Character;
            event.character = c;
            input().handleEvent(event);
        }
    }
    void key(int code) {
        KEvent event;
        event.type = KEventType::KeyDown;
        event.key = code;
        input().handleEvent(event);
    }
};

} // namespace

TEST_F(TextFields, TypingEditingAndValidating) {
    ASSERT_NE(field->textInput, nullptr);
    EXPECT_TRUE(field->isTextInput);
    EXPECT_EQ(input().maximumLength, 12);

    type(U"a");
    field->tick();
    type(U"b");
    field->tick();
    key(kKeyBackspace);
    field->tick();
    EXPECT_EQ(notes, (std::vector<std::string>{"a||a", "ab|a|b", "a|ab|-1"}));
    EXPECT_EQ(scene->findVariable("#KUIEdit_name")->value->toText(), "a");

    // An insertion before the end reports what it inserted.
    notes.clear();
    key(kKeyLeft);
    type(U"b");
    field->tick();
    EXPECT_EQ(notes, std::vector<std::string>{"ba|a|b"});

    // Backspace at 0, refused characters and a thirteenth letter change nothing: the full field
    // tells of the last character it refused, and set_input_text raises no text_changed.
    notes.clear();
    input().setText("abcdefghijkl");
    input().caret = 0;
    key(kKeyBackspace);
    type(U"-m\n");
    field->tick();
    EXPECT_EQ(notes, std::vector<std::string>{"refused|m|2"});
    EXPECT_EQ(input().text, "abcdefghijkl");
    EXPECT_EQ(input().caret, 0);
    notes.clear();

    // Enter validates; a line feed validates only a field without the filter.
    type(U"\r");
    field->tick();
    EXPECT_EQ(notes, std::vector<std::string>{"validated|?|?"});
    notes.clear();
    input().nameCharactersOnly = false;
    input().maximumLength = 255;
    type(U"\n");
    field->tick();
    EXPECT_EQ(notes, std::vector<std::string>{"validated|?|?"});
    EXPECT_NE(KLog::contents().find("RETURN KEY"), std::string::npos);

    // The Enter key validates as well: the window's text events never carry a carriage return.
    notes.clear();
    key(kKeyEnter);
    field->tick();
    EXPECT_EQ(notes, std::vector<std::string>{"validated|?|?"});
}

// A name field takes the letters its font has, digits and '-'; what it does not take (no such
// character, or a letter its font cannot draw), or takes no more of once full, is told to the
// script in the next tick, one character at a time.
TEST_F(TextFields, ANameFieldTakesTheFontsLettersAndTellsWhatItRefuses) {
    struct Case {
        const char32_t* typed;
        const char* text;   // the field's text after it
        const char* heard;  // the last note; empty: none
    };
    const Case cases[] = {
        {U"Zo\u00EB", "Zo\xC3\xAB", "Zo\xC3\xAB|Zo|\xC3\xAB"},
        {U"-\u0410\u043D\u043D\u0430", "Zo\xC3\xAB-\xD0\x90\xD0\xBD\xD0\xBD\xD0\xB0",
         "Zo\xC3\xAB-\xD0\x90\xD0\xBD\xD0\xBD\xD0\xB0|Zo\xC3\xAB-\xD0\x90\xD0\xBD\xD0\xBD|\xD0\xB0"},
        {U"@", nullptr, "refused|@|1"},
        {U" ", nullptr, "refused| |1"},
        {U"\u00D7", nullptr, "refused|\xC3\x97|1"},  // the multiplication sign is no letter
        {U"\u4E2D", nullptr, "refused|\xE4\xB8\xAD|1"}, // no letter of the three alphabets
        {U"\u0142", nullptr, "refused|\xC5\x82|3"},        // a Latin letter the font cannot draw
        {U"1234", "Zo\xC3\xAB-\xD0\x90\xD0\xBD\xD0\xBD\xD0\xB0" "1234", nullptr},
        {U"5", "Zo\xC3\xAB-\xD0\x90\xD0\xBD\xD0\xBD\xD0\xB0" "1234", "refused|5|2"},
    };
    std::string text;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text ? c.text : "(unchanged)"));
        notes.clear();
        for (const char32_t* at = c.typed; *at; ++at) {
            type(std::u32string(1, *at));
            field->tick();
        }
        if (c.text)
            text = c.text;
        EXPECT_EQ(input().text, text);
        if (c.heard) {
            EXPECT_EQ(notes.empty() ? std::string() : notes.back(), c.heard);
        }
    }
    EXPECT_EQ(input().characterCount, 12);
    // A field for any text takes what its font has.
    input().nameCharactersOnly = false;
    input().maximumLength = 255;
    notes.clear();
    type(U"@ ");
    field->tick();
    EXPECT_EQ(input().characterCount, 14);
    EXPECT_EQ(notes.size(), 1u);
}

TEST_F(TextFields, CaretBlinksAndLongTextsCutAtCharacters) {
    input().setText("ab");
    EXPECT_EQ(input().caret, 2);
    int shown = 0;
    for (int i = 0; i < 101; ++i) {
        field->tick();
        shown += input().blinkCounter <= 49;
    }
    EXPECT_EQ(shown, 50);

    // 301 bytes: byte 254 is the middle of a two-byte character.
    std::string wide = "a";
    for (int i = 0; i < 150; ++i)
        wide += "\xC3\xA9";
    input().setText(wide.c_str());
    EXPECT_EQ(input().text.size(), 253u);
    EXPECT_EQ(input().characterCount, 127);

    // Only the focused field takes a click, and only inside its box.
    input().setText("abc");
    input().caret = 3;
    KEvent click;
    click.type = KEventType::MouseDown;
    click.button = 0;
    // Clicks come in screen points: the scene points left + 1 (in the box) and below it.
    auto at = [&](float sceneY) {
        click.x = input().left + 1;
        click.y = sceneY;
        scene->camera.sceneToScreen(click.x, click.y);
        input().handleEvent(click);
    };
    const float middle = (input().top + input().bottom) / 2;
    at(middle);
    EXPECT_EQ(input().caret, 3) << "not focused";
    input().focus();
    at(input().bottom + 50);
    EXPECT_EQ(input().caret, 3) << "outside the box";
    at(middle);
    EXPECT_EQ(input().caret, 0);
    EXPECT_EQ(scene->findFocusedTextInput(), field);
}
