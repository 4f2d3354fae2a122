#pragma once

#include "Core/Base/Text/EWordReader.h"

#include <string>

class HoScriptBlock;
class HoScriptCommand;
class HoScriptContext;

// Turns the words of one script text into statements inside blocks. Used by
// HoScriptContext::parseText; keeps no state beyond one text. Syntax errors are reported with
// the source name and line and parsing goes on.
class HoScriptParser {
public:
    HoScriptParser(HoScriptContext& context, const char* text, const char* sourceName);

    // Reads top-level statements into block until the end of the text or a stray "}"; then
    // reports "Parsing stopped!" when words remain.
    void parseTopLevel(HoScriptBlock* block, bool insertAtFront);

    // Deeper blocks than this drop the rest of the text (a stack guard for garbage input).
    static constexpr int kMaxNesting = 64;

private:
    // True when it stopped at a "}" (or, nested, at the end of the text); false when a
    // top-level parse reached the end of the text.
    // openLine: the line of a nested block's "{".
    bool parseBlock(HoScriptBlock* block, bool nested, bool insertAtFront, int depth, int openLine);
    void parseStatement(HoScriptBlock* block, bool insertAtFront, int depth);
    HoScriptBlock* parseNestedBlock(int depth);
    // The next word that is not an end-of-line mark; null at the end of the text.
    const char* nextWord();
    void skipLine();
    void report(const char* message);
    void reportAt(int line, const std::string& message);
    // "Unknown command <name>", with the nearest known command or event block when one is close.
    void reportUnknown(const char* name);
    // A comparison written with "!=", which the language does not have: it never holds. Told
    // at the statement's line with "<>" in its place.
    void reportNotEquals(const HoScriptCommand& command, int line);

    HoScriptContext& context_;
    EWordReader reader_;
    const char* sourceName_;
    const char* internedSource_; // what each statement keeps
    bool ended_ = false;        // the reader reached the end of the text
    bool closePending_ = false; // a statement ended at a "}" that is still the current word
    bool abandoned_ = false;    // blocks nested too deeply: the rest of the text is dropped
};
