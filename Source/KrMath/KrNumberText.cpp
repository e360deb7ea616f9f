#include "KrMath/KrNumberText.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Tokens up to this length are converted from a copy on the stack.
const size_t kShortToken = 63;

bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether text starts with word, ignoring ASCII case; word is lower case.
bool StartsWithWord(const char* text, const char* word)
{
    for (; *word != '\0'; ++text, ++word)
    {
        if (Lower(*text) != *word)
            return false;
    }
    return true;
}

// The end of the characters the C scanner's "%f" takes from token (white space already
// skipped), or null when it refuses them outright. It reads greedily, one character at a time
// and without going back, so what it takes may end in a part that is not a number ("1e",
// "0x."): the conversion then uses the longest number at its start.
const char* FloatTokenEnd(const char* token)
{
    const char* p = token;
    if (*p == '+' || *p == '-')
        ++p;
    if (*p == '\0')
        return nullptr;
    if (Lower(*p) == 'n')
        return StartsWithWord(p, "nan") ? p + 3 : nullptr; // a "(...)" after it is left
    if (Lower(*p) == 'i')
    {
        if (!StartsWithWord(p, "inf"))
            return nullptr;
        p += 3;
        if (Lower(*p) != 'i')
            return p;
        return StartsWithWord(p, "inity") ? p + 5 : nullptr; // once past "inf" it must be "infinity"
    }

    const char* const numberStart = p;
    bool hex = false;
    bool gotDigit = false;
    if (*p == '0')
    {
        ++p;
        if (Lower(*p) == 'x')
        {
            ++p;
            hex = true;
        }
        else
        {
            gotDigit = true;
        }
    }
    const char exponentMark = hex ? 'p' : 'e';
    bool gotDot = false;
    bool gotExponent = false;
    for (;; ++p)
    {
        const char c = *p;
        if (IsDigit(c) || (hex && !gotExponent && IsHexDigit(c)))
            gotDigit = true;
        else if (gotExponent && Lower(p[-1]) == exponentMark && (c == '+' || c == '-'))
            continue;
        else if (gotDigit && !gotExponent && Lower(c) == exponentMark)
            gotExponent = gotDot = true;
        else if (!gotDot && c == '.')
            gotDot = true;
        else
            break;
    }
    if (hex && p == numberStart + 2) // "0x" alone
        return nullptr;
    return p;
}
}

int32_t KrScanFloat(const char* text, double& value)
{
    const char* token = text;
    while (IsSpace(*token))
        ++token;
    const char* end = FloatTokenEnd(token);
    if (end == nullptr)
        return 0;

    // The conversion must not look past the token: a copy bounds it.
    const size_t length = static_cast<size_t>(end - token);
    char shortCopy[kShortToken + 1];
    std::string longCopy;
    char* copy = shortCopy;
    if (length > kShortToken)
    {
        longCopy.assign(token, length);
        copy = &longCopy[0];
    }
    else
    {
        std::memcpy(shortCopy, token, length);
        shortCopy[length] = '\0';
    }
    char* converted = nullptr;
    const float number = std::strtof(copy, &converted);
    if (converted == copy)
        return 0;
    value = number;
    return static_cast<int32_t>(end - text);
}

int32_t KrScanInt32(const char* text, int32_t& value)
{
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (number < INT32_MIN)
        value = INT32_MIN;
    else if (number > INT32_MAX)
        value = INT32_MAX;
    else
        value = static_cast<int32_t>(number);
    return static_cast<int32_t>(end - text);
}
