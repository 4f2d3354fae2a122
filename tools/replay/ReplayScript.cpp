/*
 * Turns the text of a replay script into the settings, awaits, forbidden texts and timed actions
 * of a ReplayScript, one command per line. Each line gets its own stream: the first word picks the
 * command, and small helpers read the numbers, buttons and free text that follow. The first bad
 * line stops the parse with a numbered message, leaving what earlier lines stored in place.
 * Actions are sorted only once all lines are read, and endTime relies on that order, so it belongs
 * after a successful parse.
 */
#include "ReplayScript.h"

#include "Platform/System/KInput.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace {

// Takes a whole word and demands that strtod uses all of it, so "250" passes and "250ms" fails.
// The value may already be overwritten when this returns false.
bool readNumber(std::istringstream& in, double& value) {
    std::string word;
    if (!(in >> word))
        return false;
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    return end && *end == '\0';
}

// What is left of the line after one blank.
std::string rest(std::istringstream& in) {
    std::string text;
    std::getline(in, text);
    // The stream stops right before the blank that ended the last word. Only that one goes;
    // further blanks belong to the text.
    if (!text.empty() && text[0] == ' ')
        text.erase(0, 1);
    return text;
}

// Two numbers, lowest first, into the action's x and y.
bool readRange(std::istringstream& in, ReplayAction& action) {
    // Equal bounds pass, so a script can ask for one exact value; negative bounds do not.
    double low = 0, high = 0;
    if (!readNumber(in, low) || !readNumber(in, high) || low < 0 || low > high)
        return false;
    action.x = static_cast<float>(low);
    action.y = static_cast<float>(high);
    return true;
}

// The button may be left out and then means left (0). Right is 1, and another word gives -1 and
// false.
bool readButton(std::istringstream& in, int& button) {
    std::string word;
    if (!(in >> word) || word == "left") {
        button = 0;
        return true;
    }
    button = word == "right" ? 1 : -1;
    return button >= 0;
}

} // namespace

// Returns false with the error set at the first line it can't accept. A repeated frame, end or
// seed replaces the earlier one, while config, await and never lines add up.
bool ReplayScript::parse(const std::string& text, std::string& error) {
    using Kind = ReplayAction::Kind;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank lines and remarks are skipped, so messages give the line an editor
        // shows.
        ++number;
        // With CRLF line ends getline can leave the '\r', which would otherwise become part of
        // texts and paths taken by rest().
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream in(line);
        std::string command;
        if (!(in >> command) || command[0] == '#')
            continue;
        // Returns false so that a caller can report and leave in one statement.
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        if (command == "frame") {
            if (!readNumber(in, frameMilliseconds) || frameMilliseconds <= 0)
                return fail("frame needs a positive number of milliseconds");
            continue;
        }
        if (command == "end") {
            if (!readNumber(in, end) || end < 0)
                return fail("end needs a time in milliseconds");
            continue;
        }
        if (command == "config") {
            std::string key;
            in >> key;
            std::string value = rest(in);
            if (key.empty() || key.find('=') != std::string::npos)
                return fail("config needs a key and a value");
            config.emplace_back(key, value);
            continue;
        }
        if (command == "seed") {
            double value = 0;
            // The range is tested before the cast, as converting a double outside uint32_t's range
            // is undefined. The last comparison refuses fractions: 1.5 becomes 1 and no longer
            // matches.
            if (!readNumber(in, value) || value < 0 || value > 4294967295.0 || value != double(uint32_t(value)))
                return fail("seed needs a whole number");
            seed = uint32_t(value);
            continue;
        }
        if (command == "await") {
            std::string words = rest(in);
            // The time is the last word, so the text may hold blanks: "level loaded 5000" splits
            // at index 12 into "level loaded" and 5000. A trailing blank leaves nothing to
            // convert, which gives 0 and is refused.
            const size_t blank = words.find_last_of(' ');
            char* end = nullptr;
            const double limit = blank == std::string::npos ? -1 : std::strtod(words.c_str() + blank + 1, &end);
            if (blank == std::string::npos || !end || *end != '\0' || limit <= 0 || blank == 0)
                return fail("await needs a text and a time in milliseconds");
            awaits.push_back({words.substr(0, blank), limit, number});
            continue;
        }
        if (command == "never") {
            std::string what = rest(in);
            if (what.empty())
                return fail("never needs a text");
            forbidden.push_back(what);
            continue;
        }
        if (command != "at")
            return fail("unknown command \"" + command + "\"");

        ReplayAction action;
        action.line = number;
        // The number of awaits read so far: 0 before the first await line, 1 after it. This ties
        // an action to its place among the awaits, so moving an await line changes the segment of
        // the actions around it.
        action.segment = static_cast<int>(awaits.size());
        std::string verb;
        if (!readNumber(in, action.at) || action.at < 0 || !(in >> verb))
            return fail("expected: at <milliseconds> <action> ...");
        double a = 0, b = 0;
        if (verb == "move") {
            action.kind = Kind::Move;
            if (!readNumber(in, a) || !readNumber(in, b))
                return fail("move needs x and y");
            action.x = static_cast<float>(a);
            action.y = static_cast<float>(b);
        } else if (verb == "press" || verb == "release" || verb == "click") {
            action.kind = verb == "press" ? Kind::Press : verb == "release" ? Kind::Release : Kind::Click;
            if (!readButton(in, action.value))
                return fail("the button is left or right");
        } else if (verb == "wheel") {
            action.kind = Kind::Wheel;
            if (!readNumber(in, a))
                return fail("wheel needs a number of notches");
            // Fractions are cut toward zero; negative notches are allowed.
            action.value = static_cast<int>(a);
        } else if (verb == "keydown" || verb == "keyup" || verb == "key") {
            action.kind = verb == "keydown" ? Kind::KeyDown : verb == "keyup" ? Kind::KeyUp : Kind::Key;
            std::string name;
            in >> name;
            action.value = KInput::keyFromName(name.c_str());
            if (action.value < 0)
                return fail("unknown key \"" + name + "\"");
        } else if (verb == "text") {
            action.kind = Kind::Text;
            action.text = rest(in);
        } else if (verb == "focus") {
            action.kind = Kind::Focus;
            std::string state;
            in >> state;
            if (state != "lost" && state != "gained")
                return fail("focus is lost or gained");
            action.value = state == "gained";
        } else if (verb == "quit") {
            action.kind = Kind::Quit;
        } else if (verb == "relaunch") {
            action.kind = Kind::Relaunch;
        } else if (verb == "bot") {
            action.kind = Kind::Bot;
            in >> action.text;
            if (action.text.empty())
                return fail("bot needs a game or off");
        } else if (verb == "var") {
            action.kind = Kind::Var;
            in >> action.text;
            // The name is a single word, but the value runs to the end of the line and may contain
            // blanks.
            action.expected = rest(in);
            if (action.text.empty() || action.expected.empty())
                return fail("var needs a variable and a value");
        } else if (verb == "match") {
            action.kind = Kind::Match;
            in >> action.text;
            if (action.text.empty() || !readNumber(in, a) || a < 0)
                return fail("match needs a reference picture and a tolerance");
            // The tolerance travels in x, since the action has no field of its own for it here.
            action.x = static_cast<float>(a);
        } else if (verb == "file" || verb == "nofile") {
            action.kind = verb == "file" ? Kind::File : Kind::NoFile;
            action.text = rest(in);
            if (action.text.empty())
                return fail(verb + " needs a path under the state folder");
        } else if (verb == "audio") {
            action.kind = Kind::Audio;
            if (!readRange(in, action))
                return fail("audio needs the lowest and the highest RMS");
        } else if (verb == "screenshot") {
            action.kind = Kind::Screenshot;
            action.text = rest(in);
            if (action.text.empty())
                return fail("screenshot needs a file name");
        } else if (verb == "brightness") {
            action.kind = Kind::Brightness;
            if (!readRange(in, action))
                return fail("brightness needs the lowest and the highest mean (0-255)");
            // The rectangle is optional; without "in" the area keeps its defaults. Left and top
            // may be 0, but width and height must be at least 1.
            std::string word;
            if (in >> word) {
                int* area = action.area;
                if (word != "in" || !(in >> area[0] >> area[1] >> area[2] >> area[3]) || area[0] < 0 ||
                    area[1] < 0 || area[2] <= 0 || area[3] <= 0)
                    return fail("brightness takes \"in\" and a rectangle: left, top, width, height");
            }
        } else if (verb == "log") {
            action.kind = Kind::Log;
            action.text = rest(in);
            if (action.text.empty())
                return fail("log needs a text");
        } else if (verb == "count") {
            action.kind = Kind::Count;
            // The limit is checked before the cast to int, keeping the conversion in range. Zero
            // is valid, so "count 0 error" parses.
            const bool whole = readNumber(in, a) && a >= 0 && a <= 1e6 && a == double(int(a));
            action.value = whole ? int(a) : 0;
            action.text = rest(in);
            if (!whole || action.text.empty())
                return fail("count needs a whole number of lines and a text");
        } else {
            return fail("unknown action \"" + verb + "\"");
        }
        actions.push_back(action);
    }
    // Segment comes first: an action at 100 after an await sorts behind one at 5000 before it. The
    // sort must be stable so that actions at the same time, such as a move and then a press, keep
    // their script order.
    std::stable_sort(actions.begin(), actions.end(), [](const ReplayAction& l, const ReplayAction& r) {
        return l.segment != r.segment ? l.segment < r.segment : l.at < r.at;
    });
    return true;
}

// An end given by the script wins. Otherwise it is 1000 ms after the last action of the final
// segment, which the sort put at the back: 2500 gives 3500. If no action follows the last await,
// the result is 1000.
double ReplayScript::endTime() const {
    if (end >= 0)
        return end;
    const bool lastSegment = !actions.empty() && actions.back().segment == static_cast<int>(awaits.size());
    return (lastSegment ? actions.back().at : 0) + 1000;
}
