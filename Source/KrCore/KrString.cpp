/*
 * Byte strings held in a shared Buffer: a header, then capacity bytes and one extra byte, all zero
 * past the content. A text buffer is read up to its first zero byte. A raw buffer may hold zero
 * bytes and is read over its stored length; the UTF-16 units made by ToUtf16 are stored this way.
 * Copies share one buffer through Retain and Drop. Operations that change bytes first get a buffer
 * of their own from MakeExclusive, Detach or NewBuffer, and Grow moves the content into a larger
 * buffer. A null buffer is the empty string, for which Text gives an empty literal.
 */
#include "KrCore/KrString.h"

#include "KrCore/KrError.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

namespace
{
const char kEmptyText[] = "";
const int32_t kMinGrownCapacity = 10;
const int32_t kTokenCapacity = 10;
// Format output shorter than this fits the stack array. Longer output is formatted a second time,
// into a heap buffer of the exact size.
const int32_t kFormatStackSize = 4096;
const char kQuote = '"';
const char kEscape = '\\';

char FoldCase(char c)
{
    // Folds only ASCII A..Z. Other bytes, including those of 0x80 and above, compare as they are.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Room for needed bytes: grow by half the capacity unless more is needed, never below 10.
int64_t GrownCapacity(int32_t capacity, int64_t needed)
{
    int64_t grown = needed;
    // Example: with capacity 20 and 25 needed, 50 < 60, so the result is 30. With 40 needed, 80 is
    // not below 60, so it is 40. Capacity 0 with 3 needed gives 3, which is raised to 10.
    if (2 * needed < 3 * int64_t(capacity))
        grown = 3 * int64_t(capacity) / 2;
    return grown < kMinGrownCapacity ? kMinGrownCapacity : grown;
}

void PutUnit(char* bytes, int32_t index, char16_t unit)
{
    // memcpy stores the unit in native byte order at any alignment, so raw buffers need no
    // char16_t alignment.
    std::memcpy(bytes + 2 * index, &unit, sizeof unit);
}

char16_t GetUnit(const char* bytes, int32_t index)
{
    char16_t unit;
    std::memcpy(&unit, bytes + 2 * index, sizeof unit);
    return unit;
}

// UTF-8 lead bytes: the longest sequence each starts and the value bits it carries.
struct Utf8Lead
{
    unsigned char last;
    int length;
    unsigned char mask;
};

// Rows ascend by last and the final row ends at 0xFF, so LeadOf always stops within the table.
// Example: 0xC3 falls in the 0xDF row, a two-byte lead whose value bits 0x1F leave 0x03.
const Utf8Lead kUtf8Leads[] = {
    {0x7F, 1, 0x7F},
    {0xBF, 5, 0x3F}, // a continuation byte in lead position
    {0xDF, 2, 0x1F},
    {0xEF, 3, 0x0F},
    {0xF7, 4, 0x07},
    {0xFB, 5, 0x03},
    {0xFF, 6, 0x01},
};

const Utf8Lead& LeadOf(unsigned char byte)
{
    const Utf8Lead* lead = kUtf8Leads;
    while (byte > lead->last)
        ++lead;
    return *lead;
}

// Like strncmp over count bytes (a common zero byte ends the comparison), optionally folded.
bool MatchesAt(const char* text, const char* needle, int32_t count, bool ignoreCase)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const char a = ignoreCase ? FoldCase(text[i]) : text[i];
        const char b = ignoreCase ? FoldCase(needle[i]) : needle[i];
        if (a != b)
            return false;
        if (a == '\0')
            return true;
    }
    return true;
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}
}

KrString::Buffer* KrString::NewBuffer(int64_t capacity, bool raw, const char* bytes, int32_t count)
{
    // Keeps the header, the capacity and the terminating byte within INT32_MAX, so every size fits
    // int32_t. A larger request raises std::bad_alloc, like a failed allocation.
    if (capacity > INT32_MAX - int64_t(sizeof(Buffer)) - 1)
        throw std::bad_alloc();
    void* block = ::operator new(sizeof(Buffer) + static_cast<size_t>(capacity) + 1);
    // count is recorded as the length even when bytes is null. The raw capacity constructor relies
    // on this for content that is all zero bytes.
    Buffer* buffer = new (block) Buffer{1, static_cast<int32_t>(capacity), count, raw};
    // Bytes past the content stay zero, so a text length never counts past the capacity.
    const int32_t copied = bytes != nullptr ? count : 0;
    if (copied > 0)
        std::memcpy(buffer->Bytes(), bytes, static_cast<size_t>(copied));
    // Zeroes from the end of the copy through the extra byte at index capacity, capacity - copied
    // + 1 bytes in all.
    std::memset(buffer->Bytes() + copied, 0, static_cast<size_t>(capacity - copied + 1));
    return buffer;
}

KrString::KrString(const char* text)
{
    // A null text leaves the buffer null, which is the empty string.
    if (text != nullptr)
    {
        const int32_t length = static_cast<int32_t>(std::strlen(text));
        buffer = NewBuffer(length, false, text, length);
    }
}

KrString::KrString(const char* bytes, int32_t count, bool raw)
{
    // A count of zero or less also leaves the buffer null.
    if (count > 0)
        buffer = NewBuffer(count, raw, bytes, count);
}

KrString::KrString(int32_t capacity, bool raw)
{
    // A raw buffer starts at its full capacity as length, all zero bytes. A text buffer starts
    // empty.
    if (capacity > 0)
        buffer = NewBuffer(capacity, raw, nullptr, raw ? capacity : 0);
}

KrString::KrString(const char16_t* units, int32_t count)
{
    // A negative count means the units end at a zero unit, which is not copied.
    if (count < 0)
    {
        count = 0;
        while (units[count] != 0)
            ++count;
    }
    if (count > 0)
    {
        const int64_t size = 2 * int64_t(count);
        // Raw, 2 bytes per unit. The zeroed extra byte after the content stays as the terminator.
        buffer = NewBuffer(size, true, nullptr, static_cast<int32_t>(size));
        std::memcpy(buffer->Bytes(), units, static_cast<size_t>(size));
    }
}

KrString::KrString(KrString&& other) noexcept : buffer(other.buffer)
{
    other.buffer = nullptr;
}

KrString& KrString::operator=(const KrString& other)
{
    if (this != &other)
    {
        // The new buffer is retained before the old one is dropped, so a buffer both strings
        // already share is never released in between.
        Buffer* old = buffer;
        buffer = other.buffer;
        Retain(buffer);
        Drop(old);
    }
    return *this;
}

KrString& KrString::operator=(KrString&& other) noexcept
{
    if (this != &other)
    {
        Drop(buffer);
        buffer = other.buffer;
        other.buffer = nullptr;
    }
    return *this;
}

KrString& KrString::operator=(const char* text)
{
    // Builds a temporary and move-assigns it, so a null text empties this string.
    return *this = KrString(text);
}

int32_t KrString::CountLength() const
{
    // Needs a non-null buffer. The stored length is refreshed from the first zero byte; a const
    // call may do this because only the pointer is const.
    buffer->length = static_cast<int32_t>(std::strlen(buffer->Bytes()));
    return buffer->length;
}

bool KrString::IsEmpty() const
{
    return Length() <= 0;
}

bool KrString::IsRaw() const
{
    return buffer != nullptr && buffer->raw;
}

const char* KrString::Text() const
{
    return buffer != nullptr ? buffer->Bytes() : kEmptyText;
}

char KrString::CharAt(int32_t index) const
{
    // Checks against the capacity, not the length, so the zero bytes past the content can be read.
    // A null buffer always raises.
    if (buffer == nullptr || index < 0 || index >= buffer->capacity)
        KR_RAISE(KrErrIndexError);
    return buffer->Bytes()[index];
}

char& KrString::CharRef(int32_t index)
{
    // Made exclusive first, so the returned reference changes only this string. The index is
    // checked against the buffer that results.
    MakeExclusive(true);
    if (index < 0 || index >= buffer->capacity)
        KR_RAISE(KrErrIndexError);
    return buffer->Bytes()[index];
}

int KrString::CompareNoCase(const char* text) const
{
    if (text == nullptr)
        KR_RAISE(KrErrArgErr);
    const char* own = Text();
    size_t i = 0;
    // Stops at the end of this text or at the first folded difference. If text is shorter, its
    // zero byte differs from any byte still left here.
    while (own[i] != '\0' && FoldCase(own[i]) == FoldCase(text[i]))
        ++i;
    // Bytes compare as signed char, so those of 0x80 and above count below ASCII. Example: 'abc'
    // against 'ABD' gives 'c' - 'd' = -1.
    return static_cast<signed char>(FoldCase(own[i])) - static_cast<signed char>(FoldCase(text[i]));
}

int32_t KrString::ToLong() const
{
    // Saturates instead of overflowing.
    const long value = std::strtol(Text(), nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

double KrString::ToDouble() const
{
    return std::strtod(Text(), nullptr);
}

void KrString::Detach()
{
    if (buffer == nullptr)
    {
        // Even the empty string gets a buffer of its own here, of capacity 0.
        buffer = NewBuffer(0, false, nullptr, 0);
        return;
    }
    const int32_t length = Length();
    // The copy's capacity equals the length, and the raw flag is kept.
    Buffer* copy = NewBuffer(length, buffer->raw, buffer->Bytes(), length);
    Drop(buffer);
    buffer = copy;
}

KrString::Buffer* KrString::Grow(int64_t needed)
{
    Buffer* old = buffer;
    // The old buffer is returned, not dropped; releasing it is left to the caller.
    buffer = NewBuffer(GrownCapacity(old->capacity, needed), old->raw, old->Bytes(), old->length);
    return old;
}

KrString& KrString::Append(const KrString& other)
{
    return AppendBytes(other.Text(), other.Length());
}

KrString& KrString::Append(const char* text)
{
    // A null text appends nothing.
    const char* bytes = text != nullptr ? text : kEmptyText;
    return AppendBytes(bytes, static_cast<int32_t>(std::strlen(bytes)));
}

KrString operator+(const KrString& left, const KrString& right)
{
    KrString sum(left);
    sum.Append(right);
    return sum;
}

KrString KrString::SetLong(int32_t value)
{
    *this = Format("%ld", static_cast<long>(value));
    return *this;
}

KrString KrString::Format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    va_list retry;
    // A va_list that vsnprintf has used cannot be reused, so this copy serves the second pass.
    va_copy(retry, arguments);
    char text[kFormatStackSize];
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);

    KrString result;
    // A negative length, an encoding error, leaves the result empty.
    if (length >= 0 && length < kFormatStackSize)
    {
        result = KrString(text);
    }
    else if (length >= kFormatStackSize)
    {
        // Too long for the stack: format again into a buffer of the exact size.
        result = KrString(NewBuffer(length, false, nullptr, length));
        // The buffer has length bytes plus the extra terminating byte, which is the length + 1
        // bytes that vsnprintf writes.
        std::vsnprintf(result.buffer->Bytes(), static_cast<size_t>(length) + 1, format, retry);
    }
    va_end(retry);
    return result;
}

KrString KrString::Substring(int32_t start, int32_t count) const
{
    const int32_t length = Length();
    // Example on 'abcdef': start 4 with count 5 becomes count 2, giving 'ef'. Start -2 becomes 0
    // and keeps its count.
    if (start >= length || count == 0)
        return KrString();
    if (start < 0)
        start = 0;
    if (count < 0 || int64_t(start) + count > length)
        count = length - start;
    // Keeps the raw flag. A count that ends up 0 gives the null-buffer empty string.
    return KrString(Text() + start, count, IsRaw());
}

KrString KrString::ReplaceChar(char from, char to) const
{
    KrString result(*this);
    // Without a match the result keeps sharing this buffer, and nothing is copied.
    if (FindChar(from, 0) < 0)
        return result;
    result.MakeExclusive(false);
    char* bytes = result.buffer->Bytes();
    const int32_t length = result.Length();
    for (int32_t i = 0; i < length; ++i)
    {
        if (bytes[i] == from)
            bytes[i] = to;
    }
    return result;
}

KrString KrString::ReplaceAll(const KrString& from, const KrString& to) const
{
    const int32_t fromLength = from.Length();
    if (fromLength <= 0 || Length() < fromLength)
        return *this;
    // Find compares like strncmp: a zero byte in the needle ends what must match, though a
    // match still replaces fromLength bytes.
    const std::string_view text(Text(), static_cast<size_t>(Length()));
    // If the needle has a zero byte at k < fromLength, only its first k + 1 bytes are sought.
    // Otherwise all fromLength bytes are.
    const size_t patternLength = std::min(std::strlen(from.Text()) + 1, static_cast<size_t>(fromLength));
    const std::string_view pattern(from.Text(), patternLength);
    const size_t lastStart = text.size() - static_cast<size_t>(fromLength);
    std::vector<int32_t> matches;
    // Matches never overlap, since each search resumes fromLength bytes on. Any position past
    // lastStart, npos included, ends the loop. Example: 'aaaa' searched for 'aa' gives 0 and 2.
    for (size_t at = text.find(pattern); at <= lastStart; at = text.find(pattern, at + static_cast<size_t>(fromLength)))
        matches.push_back(static_cast<int32_t>(at));
    if (matches.empty())
        return *this;

    const int32_t toLength = to.Length();
    const int32_t tailStart = matches.back() + fromLength;
    // The text up to the end of the last match, with each match resized. Example: in 'a.b.c',
    // replacing '.' by '--' gives matches 1 and 3, tailStart 4 and headLength 4 + 2 * 1 = 6. With
    // tailLength 1 that is seven bytes in all.
    const int64_t headLength = int64_t(tailStart) + int64_t(matches.size()) * (toLength - fromLength);
    const int64_t tailLength = int64_t(text.size()) - tailStart;
    if (headLength + tailLength > INT32_MAX)
        throw std::bad_alloc();
    // Laid out as appending the tail to the replaced head leaves it; a replacement at the very
    // start makes a text string of a raw one.
    const int64_t capacity =
        tailLength > 0 ? GrownCapacity(static_cast<int32_t>(headLength), headLength + tailLength) : headLength;
    // For the 'a.b.c' example the capacity is GrownCapacity(6, 7) = 9, since 14 < 18.
    KrString result(
        NewBuffer(capacity, IsRaw() && matches.front() > 0, nullptr, static_cast<int32_t>(headLength + tailLength)));
    char* out = result.buffer->Bytes();
    size_t copied = 0; // source bytes dealt with so far
    for (const int32_t at : matches)
    {
        // The unchanged bytes between the previous match and this one, then the replacement.
        std::memcpy(out, text.data() + copied, size_t(at) - copied);
        out += size_t(at) - copied;
        std::memcpy(out, to.Text(), static_cast<size_t>(toLength));
        out += toLength;
        copied = size_t(at) + size_t(fromLength);
    }
    std::memcpy(out, text.data() + copied, text.size() - copied);
    return result;
}

int32_t KrString::Find(const KrString& needle, int32_t start, bool ignoreCase) const
{
    const char* text = Text();
    const int32_t needleLength = needle.Length();
    const int32_t last = Length() - needleLength;
    // An empty needle matches at once, so the clamped start comes back if it is at most the
    // length. A needle longer than the text makes last negative, and nothing is found.
    for (int32_t at = start < 0 ? 0 : start; at <= last; ++at)
    {
        if (MatchesAt(text + at, needle.Text(), needleLength, ignoreCase))
            return at;
    }
    return -1;
}

int32_t KrString::FindChar(char byte, int32_t start) const
{
    const char* text = Text();
    const int32_t length = Length();
    for (int32_t at = start < 0 ? 0 : start; at < length; ++at)
    {
        if (text[at] == byte)
            return at;
    }
    return -1;
}

int32_t KrString::FindLastChar(char byte) const
{
    const char* text = Text();
    for (int32_t at = Length() - 1; at >= 0; --at)
    {
        if (text[at] == byte)
            return at;
    }
    return -1;
}

int32_t KrString::FindFirstOf(const KrString& set) const
{
    const char* text = Text();
    const int32_t length = Length();
    for (int32_t at = 0; at < length; ++at)
    {
        // The set is searched over its length, so a raw set may hold a zero byte. An empty set
        // matches nothing.
        if (std::memchr(set.Text(), text[at], static_cast<size_t>(set.Length())) != nullptr)
            return at;
    }
    return -1;
}

KrString KrString::Quote() const
{
    const char* text = Text();
    // strlen means a raw string is quoted only up to its first zero byte, and the result is a text
    // string.
    const size_t length = std::strlen(text);
    // Room for every byte escaped plus both quotes, so the content never exceeds it. Example: a"b
    // becomes "a\"b".
    KrString result(NewBuffer(2 * int64_t(length) + 2, false, nullptr, 0));
    result.Append(kQuote);
    for (size_t i = 0; i < length; ++i)
    {
        if (text[i] == kQuote || text[i] == kEscape)
            result.Append(kEscape);
        result.Append(text[i]);
    }
    result.Append(kQuote);
    return result;
}

KrString KrString::Unquote() const
{
    const char* text = Text();
    const int32_t length = Length();
    // Text that does not both open and close with a quote raises KrFormatErr; so does the empty
    // string.
    if (length < 1 || text[0] != kQuote || text[length - 1] != kQuote)
        KR_RAISE(KrErrFormatErr);
    const int32_t end = length - 1; // the closing quote; a lone quote is both
    // The capacity is the length between the quotes, which bounds the unescaped length.
    KrString result(NewBuffer(end > 1 ? end - 1 : 0, IsRaw(), nullptr, 0));
    for (int32_t i = 1; i < end; ++i)
    {
        // A backslash is dropped only before a quote or another backslash. Before any other byte,
        // or just before the closing quote, it is kept.
        const bool escape = text[i] == kEscape && i + 1 < end;
        if (escape && (text[i + 1] == kQuote || text[i + 1] == kEscape))
            ++i;
        result.Append(text[i]);
    }
    return result;
}

bool KrString::IsDelimiter(char byte, const KrString& set)
{
    if (!set.IsEmpty())
        return std::memchr(set.Text(), byte, static_cast<size_t>(set.Length())) != nullptr;
    // The empty set means the default whitespace delimiters, which include the zero byte.
    return byte == '\0' || byte == '\t' || byte == '\n' || byte == '\r' || byte == ' ';
}

KrString KrString::NextToken(int32_t& position, const KrString& set, bool quoted) const
{
    const char* text = Text();
    const int32_t length = Length();
    if (position < 0)
        position = 0;
    while (position < length && IsDelimiter(text[position], set))
        ++position;
    // Only delimiters were left: the result is empty, with position at the length.
    if (position >= length)
        return KrString();

    KrString token(NewBuffer(kTokenCapacity, false, nullptr, 0));
    const char first = text[position++];
    token.Append(first);
    // A quoted token keeps its quotes and backslashes as written. It ends after the first
    // unescaped quote, at a zero byte (which is not kept) or at the end of the text, with position
    // just after the last byte read.
    if (quoted && first == kQuote)
    {
        bool escaped = false;
        while (position < length)
        {
            const char c = text[position++];
            if (c == '\0')
                break;
            token.Append(c);
            if (escaped)
                escaped = false;
            else if (c == kEscape)
                escaped = true;
            else if (c == kQuote)
                break;
        }
    }
    else
    {
        while (position < length)
        {
            const char c = text[position++];
            // The delimiter that ends a plain token is consumed, so position then points past it.
            if (IsDelimiter(c, set))
                break;
            token.Append(c);
        }
    }
    return token;
}

KrString KrString::ToUtf16() const
{
    const unsigned char* text = reinterpret_cast<const unsigned char*>(Text());
    // strlen means decoding stops at the first zero byte.
    const size_t length = std::strlen(Text());
    // Each input byte yields at most one unit, so 2 bytes per input byte plus two are enough.
    KrString result(NewBuffer(2 * int64_t(length) + 2, true, nullptr, 0));
    char* out = result.buffer->Bytes();
    int32_t units = 0;
    size_t i = 0;
    while (i < length)
    {
        const Utf8Lead& lead = LeadOf(text[i]);
        uint32_t value = text[i++] & lead.mask;
        // Continuation bytes are taken only while they come, so a short sequence ends early with
        // the bits read so far. At the end of the text the terminating zero stops the loop.
        // Example: 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
        for (int more = lead.length - 1; more > 0 && IsContinuation(text[i]); --more)
            value = (value << 6) | (text[i++] & 0x3Fu);
        PutUnit(out, units++, static_cast<char16_t>(value));
    }
    // The length is set directly, because the result is raw and may hold zero bytes.
    result.buffer->length = 2 * units;
    return result;
}

KrString KrString::ToUtf8() const
{
    if (buffer == nullptr)
        return KrString();
    const char* bytes = Text();
    // An odd trailing byte is ignored.
    const int32_t units = Length() / 2;
    // Each unit gives at most three bytes, so 4 per unit is enough.
    KrString result(NewBuffer(4 * int64_t(units), false, nullptr, 0));
    for (int32_t i = 0; i < units; ++i)
    {
        const char16_t v = GetUnit(bytes, i);
        if (v < 0x80)
        {
            // Example: unit 0xE9 takes the next branch and becomes 0xC3 0xA9.
            result.Append(static_cast<char>(v));
        }
        else if (v < 0x800)
        {
            result.Append(static_cast<char>(0xC0 | v >> 6));
            result.Append(static_cast<char>(0x80 | (v & 0x3F)));
        }
        else
        {
            result.Append(static_cast<char>(0xE0 | v >> 12));
            result.Append(static_cast<char>(0x80 | (v >> 6 & 0x3F)));
            result.Append(static_cast<char>(0x80 | (v & 0x3F)));
        }
    }
    return result;
}

bool KrString::operator==(const KrString& other) const
{
    // Also true for two empty strings whose buffers are both null.
    if (buffer == other.buffer)
        return true;
    // Raw content is compared over its full length, zero bytes included. Two text buffers, or a
    // null one, compare up to the first zero byte, so a null buffer equals an empty text buffer.
    if (buffer != nullptr && other.buffer != nullptr && (buffer->raw || other.buffer->raw))
    {
        const int32_t length = Length();
        return length == other.Length() && std::memcmp(Text(), other.Text(), static_cast<size_t>(length)) == 0;
    }
    return std::strcmp(Text(), other.Text()) == 0;
}
