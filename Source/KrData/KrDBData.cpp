#include "KrData/KrDBData.h"

#include "KrCore/KrError.h"
#include "KrData/KrDataBase.h"

#include <cstring>

namespace
{
const char kQuote = '"';
const char kEscape = '\\';
const char kTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";

bool IsBlank(char byte)
{
    return byte == ' ' || byte == '\t';
}

// Keys and values holding one of these bytes are written quoted.
bool NeedsQuotes(const KrString& text)
{
    const char* bytes = text.Text();
    const int32_t length = text.Length();
    for (int32_t i = 0; i < length; ++i)
    {
        if (IsBlank(bytes[i]) || KrIsLineEnd(bytes[i]) || bytes[i] == kQuote)
            return true;
    }
    return false;
}

// Most quoted texts hold blanks or line ends only, which are written as they are; the rest
// (with a quote, a backslash or a zero byte) are written by Quote.
void AppendField(KrString& text, const KrString& field, bool quoted)
{
    if (!quoted)
    {
        text.Append(field);
    }
    else if (std::strcspn(field.Text(), "\"\\") == static_cast<size_t>(field.Length()))
    {
        text.Append(kQuote);
        text.Append(field);
        text.Append(kQuote);
    }
    else
    {
        text.Append(field.Quote());
    }
}

void AppendTabs(KrString& text, int32_t count)
{
    const int32_t chunk = static_cast<int32_t>(sizeof kTabs - 1);
    for (; count > chunk; count -= chunk)
        text.Append(kTabs);
    text.Append(kTabs + chunk - count);
}

// The bytes from position up to end; position moves past the delimiter at end, if any.
KrString TakeUpTo(const char* bytes, int32_t length, int32_t& position, int32_t end)
{
    KrString token(bytes + position, end - position, false);
    position = end < length ? end + 1 : end;
    return token;
}

int32_t KeyEnd(const char* bytes, int32_t length, int32_t position)
{
    while (position < length && !KrIsWhitespace(bytes[position]))
        ++position;
    return position;
}

int32_t LineEnd(const char* bytes, int32_t length, int32_t position)
{
    const char* from = bytes + position;
    const void* lineFeed = std::memchr(from, '\n', static_cast<size_t>(length - position));
    const char* end = lineFeed != nullptr ? static_cast<const char*>(lineFeed) : bytes + length;
    const void* carriageReturn = std::memchr(from, '\r', static_cast<size_t>(end - from));
    return static_cast<int32_t>((carriageReturn != nullptr ? static_cast<const char*>(carriageReturn) : end) - bytes);
}

// The quoted text whose opening quote is at position, unquoted: a backslash before a quote or
// a backslash is dropped, any other stays. It ends after its closing quote; none before the
// end of the text or a zero byte raises KrFormatErr. A text is followed by a zero byte, which
// bounds the scans.
KrString ReadQuoted(const char* bytes, int32_t length, int32_t& position)
{
    const int32_t start = ++position;
    int32_t escapes = 0;
    for (;;)
    {
        position += static_cast<int32_t>(std::strcspn(bytes + position, "\"\\"));
        if (position >= length || bytes[position] != kEscape)
            break;
        const char escaped = position + 1 < length ? bytes[position + 1] : '\0';
        if (escaped == kQuote || escaped == kEscape)
            ++escapes;
        position += escaped != '\0' ? 2 : 1; // the escaped byte is passed over, whatever it is
    }
    if (position >= length || bytes[position] != kQuote)
        KR_RAISE(KrErrFormatErr);
    const int32_t end = position++;
    if (escapes == 0)
        return KrString(bytes + start, end - start, false);

    // The text holds no zero byte, so its length is counted from the bytes written.
    KrString unquoted(end - start - escapes, false);
    char* out = &unquoted.CharRef(0);
    for (int32_t at = start; at < end;)
    {
        const void* escape = std::memchr(bytes + at, kEscape, static_cast<size_t>(end - at));
        const int32_t run = escape != nullptr ? static_cast<int32_t>(static_cast<const char*>(escape) - bytes) - at : end - at;
        std::memcpy(out, bytes + at, static_cast<size_t>(run));
        out += run;
        at += run;
        if (at >= end)
            break;
        const bool dropped = bytes[at + 1] == kQuote || bytes[at + 1] == kEscape;
        *out++ = bytes[dropped ? at + 1 : at];
        at += dropped ? 2 : 1;
    }
    return unquoted;
}
}

KrDBData::KrDBData(const KrDBData& other) = default;
KrDBData& KrDBData::operator=(const KrDBData& other) = default;
KrDBData::~KrDBData() = default;

void KrDBData::ToText(KrString& text, int32_t depth) const
{
    AppendTabs(text, depth);
    AppendField(text, key, key.IsEmpty() || NeedsQuotes(key));
    text.Append(" = ");
    AppendField(text, value, NeedsQuotes(value));
    text.Append('\n');
    if (child.Get() == nullptr)
        return;
    AppendTabs(text, depth);
    text.Append("{\n");
    child->AppendText(text, depth + 1);
    AppendTabs(text, depth);
    text.Append("}\n");
}

void KrDBData::Parse(const KrString& text, int32_t& position)
{
    const char* bytes = text.Text();
    const int32_t length = text.Length();

    if (position < 0)
        position = 0;
    while (position < length && KrIsWhitespace(bytes[position]))
        ++position;
    if (position >= length)
        key = KrString();
    else if (bytes[position] == kQuote)
        key = ReadQuoted(bytes, length, position);
    else
        key = TakeUpTo(bytes, length, position, KeyEnd(bytes, length, position));

    // The separator is a lone '=': whitespace (or the end of the text) on both sides.
    while (position < length && KrIsWhitespace(bytes[position]))
        ++position;
    const bool separated = position + 1 >= length || KrIsWhitespace(bytes[position + 1]);
    if (position >= length || bytes[position] != '=' || !separated)
        KR_RAISE(KrErrFormatErr);
    ++position;

    while (position < length && IsBlank(bytes[position]))
        ++position;
    if (position >= length || KrIsLineEnd(bytes[position]))
        value = KrString();
    else if (bytes[position] == kQuote)
        value = ReadQuoted(bytes, length, position);
    else
        value = TakeUpTo(bytes, length, position, LineEnd(bytes, length, position)); // blanks kept
}

KrDataBase* KrDBData::NewChild()
{
    KrDataBase* created = new KrDataBase;
    child = created;
    created->Release(); // the entry's reference is now the only one
    return created;
}
