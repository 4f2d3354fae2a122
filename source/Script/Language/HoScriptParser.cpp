/*
 * Turns script text into commands by recursive descent: parseBlock() reads the first word of each
 * statement, parseStatement() fills that command's parameters by its signature, and a "{" among
 * them leads through parseNestedBlock() back into parseBlock(). All levels share one reader, so a
 * word read by one level is gone for the others; closePending_ passes a "}" from a statement up to
 * its block. Errors are reported and reading goes on, except that too deep a nesting sets
 * abandoned_, which makes every level return.
 */
#include "Script/Language/HoScriptParser.h"

#include "Core/Base/Names/HoNames.h"
#include "Core/Resources/HoAuthorReport.h"
#include "Script/Language/HoScriptBlock.h"
#include "Script/Language/HoScriptCommand.h"
#include "Script/Language/HoScriptCommandDescription.h"
#include "Script/Language/HoScriptRegistry.h"
#include "Script/Runtime/HoScriptContext.h"

#include <cstring>
#include <string>

// sourceName_ is just the caller's pointer, which may end with the parse. The commands belong to
// the context and stay longer, so they get the interned name.
HoScriptParser::HoScriptParser(HoScriptContext& context, const char* text, const char* sourceName)
    : context_(context), reader_(text), sourceName_(sourceName),
      internedSource_(sourceName ? gameNames().intern(sourceName) : nullptr) {}

void HoScriptParser::parseTopLevel(HoScriptBlock* block, bool insertAtFront) {
    if (!parseBlock(block, false, insertAtFront, 0, 0) || abandoned_)
        return;
    closePending_ = false;
    if (nextWord())
        report("Parsing stopped!");
}

const char* HoScriptParser::nextWord() {
    while (!ended_) {
        if (!reader_.next()) {
            ended_ = true;
            break;
        }
        // The reader succeeding with a null word means the end of a line, which is skipped here
        // but ends a statement in parseStatement().
        if (reader_.word())
            return reader_.word();
    }
    return nullptr;
}

void HoScriptParser::skipLine() {
    while (!ended_) {
        if (!reader_.next()) {
            ended_ = true;
            return;
        }
        if (!reader_.word())
            return;
    }
}

void HoScriptParser::report(const char* message) {
    reportAt(reader_.lineNumber(), message);
}

void HoScriptParser::reportAt(int line, const std::string& message) {
    context_.reportError(message, sourceName_, line);
}

void HoScriptParser::reportUnknown(const char* name) {
    std::string message = std::string("Unknown command ") + name;
    if (const HoScriptCommandDescription* meant = HoScriptRegistry::nearest(name))
        message += std::string("; did you mean ") + (meant->kind == kCommandEvent ? "the event block " : "") +
                   meant->name + "?";
    reportAt(reader_.lineNumber(), message);
}

bool HoScriptParser::parseBlock(HoScriptBlock* block, bool nested, bool insertAtFront, int depth, int openLine) {
    for (;;) {
        // True rather than false, though the text was not read to its end; the callers look at
        // abandoned_ themselves.
        if (abandoned_)
            return true;
        if (!closePending_) {
            const char* word = nextWord();
            if (!word) {
                // Where the block opened is where the author must look, not the file's end.
                if (nested)
                    reportAt(openLine, "Expected } to close the block opened on this line");
                return nested;
            }
            if (word[0] == ';') {
                skipLine();
                continue;
            }
            if (word[0] != '}') {
                parseStatement(block, insertAtFront, depth);
                // A statement may have stopped at the block's own "}", as in "{ a 1 }". Reading
                // another word then would lose that brace, so control falls through to the closing
                // below.
                if (!closePending_)
                    continue;
            }
        }
        // The current word is "}".
        closePending_ = false;
        if (!nested)
            report("Found } without matching {");
        return true;
    }
}

HoScriptBlock* HoScriptParser::parseNestedBlock(int depth) {
    // Top-level statements have depth 0 and each block adds one, so 64 blocks can be open at once
    // and the 65th "{" abandons the text.
    if (depth >= kMaxNesting) {
        report("Blocks nested too deeply");
        abandoned_ = true;
        return nullptr;
    }
    HoScriptBlock* nested = context_.newBlock();
    parseBlock(nested, true, false, depth + 1, reader_.lineNumber());
    return abandoned_ ? nullptr : nested;
}

void HoScriptParser::parseStatement(HoScriptBlock* block, bool insertAtFront, int depth) {
    const char* name = reader_.word();
    const HoScriptCommandDescription* description = HoScriptRegistry::findText(name);
    HoScriptCommand* command = nullptr;
    if (description) {
        command = context_.newCommand(description);
        command->sourceName = internedSource_;
        command->line = reader_.lineNumber();
        if (description->kind != kCommandInclude) {
            if (insertAtFront) {
                // Each new command goes to index 0, so statements a, b, c end up in the order c,
                // b, a. Nested blocks are parsed without this and keep their written order.
                block->commands.insert(0);
                block->commands[0] = command;
            } else {
                block->commands.append(command);
            }
        }
    } else if (std::strcmp(name, "?") != 0 && std::strcmp(name, "on_completed") != 0) {
        // The words that follow are still read, with command null, so that the blocks of an
        // unknown statement are consumed and their braces stay matched.
        reportUnknown(name);
    }

    int position = 0;
    const int letters = description ? description->signatureLength : 0;
    // The include's own line, for its errors: the reader moves on while its file is parsed.
    int statementLine = reader_.lineNumber();
    bool surplus = false;
    while (!ended_ && !abandoned_) {
        if (!reader_.next()) {
            ended_ = true;
            break;
        }
        const char* word = reader_.word();
        if (!word)
            break;
        if (word[0] == '}') {
            closePending_ = true;
            break;
        }
        if (word[0] == ';') {
            // This also consumes the end-of-line mark, so the statement has to end here or it
            // would run on into the next line.
            skipLine();
            break;
        }
        if (word[0] == '{' && word[1] == 0) {
            // The nested block consumes its own "}", so words after it on the same line still
            // belong to this statement.
            HoScriptBlock* nested = parseNestedBlock(depth);
            if (!nested || !command)
                continue;
            const char* signature = description->signature;
            // A block goes to the next block letter, passing over places left out. With the
            // signature "xxb" and one word given, position is 1, at becomes 2 and position then 3;
            // the second place stays unset. The passed places count as filled in the check for too
            // few parameters.
            int at = position;
            while (at < letters && signature[at] != 'b' && signature[at] != 'B')
                ++at;
            if (position >= letters || at >= letters) {
                report("Block is not expected here");
                continue;
            }
            command->parameters[at].set(vtBlock, nested, context_.lifetime());
            // Only a "B" block gets a set of locals of its own here.
            if (signature[at] == 'B')
                nested->locals = context_.newLocals();
            position = at + 1;
            continue;
        }
        if (!command)
            continue;
        // A function's ninth formal would take its body's place.
        const bool function = description->kind == kCommandFun;
        // The length is tested first, so the signature is not read past its end. Surplus words are
        // reported once per statement and leave position unchanged, so a function's body block
        // still finds its place.
        if (position >= letters || (function && description->signature[position] == 'B')) {
            if (!surplus)
                report(function ? "Too many parameters: a function takes at most eight" : "Too many parameters");
            surplus = true;
            continue;
        }
        // The parameter keeps a pointer, so it needs the interned word and not the reader's
        // current one.
        const char* interned = gameNames().intern(word);
        if (description->signature[position] == 'X')
            command->parameters[position].setText(interned);
        else
            command->parameters[position].set(vtToken, interned);
        ++position;
    }

    // Positions left empty read as nothing at run time; a command that cannot do without them
    // says how many it needs.
    if (command && !abandoned_ && position < description->required)
        reportAt(statementLine, std::string("Too few parameters: ") + description->name + " needs " +
                                    std::to_string(description->required));

    if (command && !abandoned_)
        reportNotEquals(*command, statementLine);

    if (command && description->kind == kCommandInclude) {
        // The included text is parsed at once into the same block, before the next statement of
        // this text is read.
        const char* included = command->parameters[0].asToken();
        if (included && !abandoned_)
            context_.includeFile(included, block, sourceName_, statementLine);
    }
}

void HoScriptParser::reportNotEquals(const HoScriptCommand& command, int line) {
    // A comparison's operator stands between two values ("*x*"); the words before the first
    // block are the statement's own. Written without blanks, "!=" sticks to a value
    // ("##motto!=1", "!=1") and the words after it shift: any of them holding it is the mistake.
    const char* letters = command.description ? command.description->signature : "";
    if (!std::strstr(letters, "*x*"))
        return;
    int words = 0;
    while (words < command.parameterCount() && command.letter(words) != 'b' && command.letter(words) != 'B')
        ++words;
    // A logic word ("&") is kept as a text, the others as tokens.
    auto wordAt = [&command](int i) {
        const HoScriptParameter& parameter = *command.parameter(i);
        return parameter.asToken() ? parameter.asToken() : parameter.text();
    };
    // All words before the first block are gathered, not just the faulty ones, so the report can
    // show the whole statement rewritten.
    bool found = false;
    std::string written = command.name();
    for (int i = 0; i < words; ++i) {
        const char* word = wordAt(i);
        if (!word)
            continue;
        std::string shown = word;
        // "~word" is the word as plain text, whatever it holds: "~!=" is a value.
        const size_t from = shown[0] == '~' ? std::string::npos : shown.find("!=");
        // In "##motto!=1" the match is at 7, the word becomes "##motto <> 1" and the search
        // resumes at 11, behind the four characters put in. "!=1" becomes " <> 1" and loses its
        // leading blank below.
        for (size_t at = from; at != std::string::npos; at = shown.find("!=", at)) {
            found = true;
            shown.replace(at, 2, " <> ");
            at += 4;
        }
        // The blanks put round "<>" stand alone at the word's ends.
        if (const size_t first = shown.find_first_not_of(' '); first != std::string::npos)
            written += " " + shown.substr(first, shown.find_last_not_of(' ') - first + 1);
    }
    if (!found)
        return;
    HoAuthorReport::report(sourceName_ ? sourceName_ : "", line,
                           "\"!=\" is no operator, so the comparison never holds; \"<>\" is not equal: " + written);
}
