/*
 * Runs the arithmetic, random and shuffle commands on script cells. The one-operation commands are
 * rows of a Step table handed to runStep, so defaults, zero handling and change marking are set
 * per row; cmdMath instead evaluates a whole expression with precedence. The shuffles draw from
 * KRandom's shared rand sequence, which cmdShuffleArrayA may seed and must then reseed from the
 * calendar clock. Commands whose target cannot be resolved return without storing a result.
 */
#include "Game/Commands/Values/HoMathCommands.h"

#include "Game/Commands/HoCommandArguments.h"
#include "Game/Commands/Values/HoCalendarClock.h"
#include "Platform/System/KRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

using namespace HoCommandArguments;

namespace {

// 1/180 times pi in single precision: sin and cos take their angles in degrees.
constexpr float kDegreesToRadians = 0.0055555557f * 3.1415927f;

// One row of the one-step table: the defaults of x and y, the result from own (the target's
// number), x and y, and whether the write marks the scene changed.
struct Step {
    float xDefault;
    float yDefault;
    float (*result)(float own, float x, float y);
    bool marksChanged;
};

// The target's own number is fetched after x and y are read and before the store, so a cell may be
// its own operand: adding a cell holding 4 to itself gives 8.
void runStep(HoScriptContext& context, HoScriptCommand& command, const Step& step) {
    EValue* target = write(context, command, 0);
    if (!target)
        return;
    const float x = numberOr(read(context, command, 1), step.xDefault);
    const float y = numberOr(read(context, command, 2), step.yDefault);
    target->setNumber(step.result(target->number(), x, y));
    if (step.marksChanged)
        markChanged(context);
}

constexpr Step kAdd{0, 0, [](float own, float x, float) { return own + x; }, true};
constexpr Step kSub{0, 0, [](float own, float x, float) { return own - x; }, true};
constexpr Step kMul{0, 0, [](float own, float x, float) { return own * x; }, true};
// A missing divisor counts as 1 and keeps the number; a divisor of 0 stores 0 instead of an
// infinity.
constexpr Step kDiv{1, 0, [](float own, float x, float) { return x == 0 ? 0.0f : own / x; }, true};
// Integer remainder; a divisor that truncates to 0 stores 0, as "div" does.
constexpr Step kModulo{0, 0,
                       [](float own, float x, float) {
                           const int divisor = truncated(x);
                           if (divisor == 0)
                               return 0.0f;
                           // The dividend is widened to 64 bits because the lowest 32-bit integer
                           // % -1 would overflow. The sign follows the dividend: -7 and 3 give -1,
                           // and fractions are dropped first, so 7.9 and 3.5 give 7 % 3 = 1.
                           return static_cast<float>(static_cast<int64_t>(truncated(own)) % divisor);
                       },
                       false};
constexpr Step kAbs{0, 0, [](float, float x, float) { return std::fabs(x); }, true};
constexpr Step kSqrt{0, 0, [](float, float x, float) { return std::sqrt(x); }, true};
constexpr Step kPow{0, 0, [](float, float x, float y) { return std::pow(x, y); }, true};
constexpr Step kSin{0, 0, [](float, float x, float) { return std::sin(x * kDegreesToRadians); }, true};
constexpr Step kCos{1, 0, [](float, float x, float) { return std::cos(x * kDegreesToRadians); }, true};
// x is the numerator and y the denominator. With y left out it is 1, so x = 1 gives 45 degrees; x
// = 1 with y = -1 gives 135, as atan2 keeps the quadrant.
constexpr Step kAtan{0, 1,
                     [](float, float x, float y) { return std::atan2(x, y) * 180.0f / 3.1415927f; }, true};
constexpr Step kFloor{1, 0, [](float, float x, float) { return std::floor(x); }, true};
constexpr Step kSetInt{0, 0, [](float, float x, float) { return rounded(x); }, true};

// A "math" operator text's first character; 0 when reading stops at it.
char operatorOf(const EValue* value) {
    // Only the first character counts, and a missing, valueless or empty operator ends the
    // expression.
    if (!value || value->isNone())
        return 0;
    const char* text = value->text();
    return text ? text[0] : 0;
}

// Parameter position of the optional shuffle arguments: fallback when absent, -1 when given but
// not a number.
float optionalNumber(HoScriptContext& context, const HoScriptCommand& command, int position, float fallback) {
    const EValue* value = read(context, command, position);
    if (!value || value->isNone())
        return fallback;
    return numberOr(value, -1);
}

// When both cells exist their contents are swapped and the cells stay in place, so a holder of a
// cell sees its new value. If either slot is empty there is no content to trade, and the slots
// themselves are swapped.
void exchange(EValueArray& array, int a, int b) {
    if (array[a] && array[b])
        std::swap(*array[a].get(), *array[b].get());
    else
        std::swap(array[a], array[b]);
}

} // namespace

namespace HoMathCommands {

void cmdMath(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = write(context, command, 0);
    if (!target)
        return;
    float operands[10];
    char operators[10];
    int operandCount = 0;
    int operatorCount = 0;
    for (int k = 0; k < 10; ++k) {
        // Operands sit at the odd parameters 1 to 19 and operators at the even ones between them;
        // the first operand that is not a number ends the reading.
        const EValue* operand = read(context, command, 2 * k + 1);
        if (!operand || operand->kind() != vtNumber)
            break;
        operands[operandCount++] = operand->number();
        // The tenth operand is the last, so at most nine operators are stored.
        if (k == 9)
            break;
        const char op = operatorOf(read(context, command, 2 * k + 2));
        if (!op)
            break;
        operators[operatorCount++] = op;
    }
    // A lone operand, or an operator with no number after it, leaves the target alone: "2 +"
    // yields one operand and one operator, where two operands are needed.
    if (operatorCount == 0 || operandCount != operatorCount + 1)
        return;
    // Products, quotients and remainders first, folded into the next operand.
    char sign = '+';
    // Each product moves into its right operand, leaves 0 on the left and takes over the last + or
    // - before it, so the second loop only adds and subtracts. For 10 - 2 * 3 the operands become
    // 10, 0, 6 and the operators - and -, which gives 4. A chain such as 2 * 3 * 4 carries its
    // result along in the same way.
    for (int k = 0; k < operatorCount; ++k) {
        const char op = operators[k];
        if (op == '*' || op == '/' || op == '%') {
            const float a = operands[k];
            const float b = operands[k + 1];
            // Works on floats, unlike the single commands: 7.5 % 2 is 1.5, and a zero divisor
            // gives an infinity or NaN rather than 0.
            operands[k + 1] = op == '*' ? a * b : op == '/' ? a / b : std::fmod(a, b);
            operands[k] = 0;
            operators[k] = sign;
        } else if (op == '+' || op == '-') {
            sign = op;
        } else {
            // The target is written only after both loops, so an unknown operator leaves its old
            // number.
            context.reportError(std::string("Invalid math operand \"") + op + "\"");
            return;
        }
    }
    float value = operands[0];
    for (int k = 0; k < operatorCount; ++k)
        value = operators[k] == '+' ? value + operands[k + 1] : value - operands[k + 1];
    target->setNumber(value);
}

void cmdSet(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = write(context, command, 0);
    if (!target)
        return;
    target->assign(read(context, command, 1));
    markChanged(context);
}

void cmdAdd(HoScriptContext& context, HoScriptCommand& command) { runStep(context, command, kAdd); }
void cmdSub(HoScriptContext& context, HoScriptCommand& command) { runStep(context, command, kSub); }
void cmdMul(HoScriptContext& context, HoScriptCommand& command) { runStep(context, command, kMul); }
void cmdDiv(HoScriptContext& context, HoScriptCommand& command) { runStep(context, command, kDiv); }
void cmdModulo(HoScriptContext& context, HoScriptCommand& command) { runStep(context, command, kModulo); }
void cmdAbs(HoScriptContext& context, HoScriptCommand& command) { runStep(context, command, kAbs); }
void cmdSqrt(HoScriptContext& context, HoScriptCommand& command) { runStep(context, command, kSqrt); }
void cmdPow(HoScriptContext& context, HoScriptCommand& command) { runStep(context, command, kPow); }
void cmdSin(HoScriptContext& context, HoScriptCommand& command) { runStep(context, command, kSin); }
void cmdCos(HoScriptContext& context, HoScriptCommand& command) { runStep(context, command, kCos); }
void cmdAtan(HoScriptContext& context, HoScriptCommand& command) { runStep(context, command, kAtan); }
void cmdFloor(HoScriptContext& context, HoScriptCommand& command) { runStep(context, command, kFloor); }
void cmdSetInt(HoScriptContext& context, HoScriptCommand& command) { runStep(context, command, kSetInt); }

void cmdSetRandom(HoScriptContext& context, HoScriptCommand& command) {
    EValue* target = write(context, command, 0);
    if (!target)
        return;
    const double low = rounded(numberOr(read(context, command, 1), 0));
    const double high = rounded(numberOr(read(context, command, 2), 0));
    // Scales a draw below 2^32 to 0 <= unit < 1.
    const double unit = KRandom::getRandom() / 4294967296.0;
    // Floor, not truncation: a range below zero must not yield 0.
    target->setNumber(static_cast<float>(std::floor((high - low + 0.95) * unit + low)));
    markChanged(context);
}

void cmdTextToNumber(HoScriptContext& context, HoScriptCommand& command) {
    // The source comes first and the target second, the reverse of the other commands here.
    const EValue* source = read(context, command, 0);
    const char* text = source ? source->text() : nullptr;
    if (!text)
        return;
    EValue* target = write(context, command, 1);
    if (target)
        target->setNumber(static_cast<float>(parseNumber(text)));
}

void cmdShuffleArray(HoScriptContext& context, HoScriptCommand& command) {
    const EValue* value = write(context, command, 0);
    EValueArray* array = value ? value->asArray() : nullptr;
    if (!array)
        return;
    const int count = array->count();
    // Each position trades with itself or a later one. The + 1 keeps the offset below the number
    // of items left for draws up to 32767: with 4 left the divisor is 8192, and 32767 / 8192 is 3.
    for (int i = 0; i + 1 < count; ++i)
        exchange(*array, i, i + KRandom::rand() / (32767 / (count - i) + 1));
}

void cmdShuffleArrayA(HoScriptContext& context, HoScriptCommand& command) {
    bool seeded = false;
    const EValue* seedAValue = read(context, command, 1);
    const EValue* seedBValue = read(context, command, 2);
    if ((seedAValue && !seedAValue->isNone()) || (seedBValue && !seedBValue->isNone())) {
        const float seedA = optionalNumber(context, command, 1, 0);
        const float seedB = optionalNumber(context, command, 2, 0);
        // A seed left out counts as 0, so seeding is skipped only when both come out as -1.
        if (seedA != -1 || seedB != -1) {
            // Computed in double so that the product keeps its low digits: seeds 5 and 2 give
            // 200005.
            KRandom::seedRand(static_cast<uint32_t>(truncated(static_cast<double>(seedB) * 100000 + seedA)));
            seeded = true;
        }
    }
    const EValue* value = write(context, command, 0);
    EValueArray* array = value ? value->asArray() : nullptr;
    if (array && array->count() > 0) {
        const int count = array->count();
        // For either bound, -1 or a value that is not a number selects the array's own limit. An
        // end that is left out stays 0, which makes the range empty.
        int from = truncated(optionalNumber(context, command, 3, 0));
        int to = truncated(optionalNumber(context, command, 4, 0));
        if (from == -1)
            from = 0;
        if (to == -1)
            to = count;
        // Both drawn positions stay inside [from, min(to, count) - 1].
        from = std::max(from, 0);
        to = std::min(to, count);
        const int n = to - from;
        if (n > 0) {
            // The lower limit of 1 prevents a division by zero for ranges above 32767 items.
            const int divisor = std::max(1, 32767 / n);
            for (int pass = 0; pass <= n; ++pass) {
                // The cap is needed because the division can overshoot: with n = 10 the divisor is
                // 3276, and a draw of 32767 gives offset 10, one past the last item.
                const int p = std::min(from + KRandom::rand() / divisor, to - 1);
                const int q = std::min(from + 1 + KRandom::rand() / divisor, to - 1);
                if (p != q)
                    exchange(*array, p, q);
            }
        }
    }
    // Done even when there was no array to shuffle, since the seed was already set; otherwise
    // later draws would continue the script's fixed sequence.
    if (seeded)
        KRandom::seedRand(static_cast<uint32_t>(HoCalendarClock::now()));
}

} // namespace HoMathCommands
