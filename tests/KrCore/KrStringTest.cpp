/*
 * Unit tests pin down KrString's behaviour: construction forms, capacity growth on Append,
 * copy-on-write sharing between copies, the bounds of CharAt and CharRef, searching, ReplaceAll,
 * quoting and tokenizing, UTF-8 and UTF-16 conversion, comparison and number conversion. Raw
 * strings count their bytes and may hold zeros, and are checked next to text strings, whose length
 * ends at the first zero byte. No test reads capacity directly: the Capacity helper probes CharAt
 * upward until it raises, so every capacity expectation rests on CharAt refusing exactly the first
 * index past the buffer. Most tests are case tables run under SCOPED_TRACE so a failure names its
 * case.
 */
#include "KrCore/KrString.h"

#include "KrExpectError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Copies Length bytes instead of stopping at a zero, so raw contents with inner zero bytes compare
// whole.
std::string Bytes(const KrString& s)
{
    return std::string(s.Text(), static_cast<size_t>(s.Length()));
}

// Builds a raw string from every byte of bytes, inner zeros included, through the counted
// constructor with the raw flag set.
KrString Raw(const std::string& bytes)
{
    return KrString(bytes.data(), static_cast<int32_t>(bytes.size()), true);
}

// The first index CharAt refuses.
int32_t Capacity(const KrString& s)
{
    // Loops without bound until CharAt raises; the index returned is the number of addressable
    // bytes, and 0 for a string with no buffer.
    for (int32_t i = 0;; ++i)
    {
        try
        {
            s.CharAt(i);
        }
        catch (const KrError&)
        {
            return i;
        }
    }
}

// Reads the bytes as 16-bit units in host byte order; Length is in bytes, so the division drops an
// odd trailing byte.
std::vector<char16_t> Units(const KrString& s)
{
    std::vector<char16_t> units(static_cast<size_t>(s.Length() / 2));
    if (!units.empty())
        std::memcpy(units.data(), s.Text(), units.size() * 2);
    return units;
}

// Passes a unit count, not a byte count: the constructor tests show that KrString(units, 4) gives
// Length 8 and a raw string.
KrString FromUnits(const std::vector<char16_t>& units)
{
    return KrString(units.data(), static_cast<int32_t>(units.size()));
}
}

TEST(KrString, EmptyFormsAreAlike)
{
    // Six routes to an empty string must all read as the same empty text: a null pointer, a zero
    // byte count, zero room, and a UTF-16 text that ends at once.
    const KrString forms[] = {KrString(), KrString(""), KrString(static_cast<const char*>(nullptr)),
                              KrString("abc", 0, true), KrString(0, false), KrString(u"", -1)};
    for (const KrString& s : forms)
    {
        EXPECT_EQ(s.Length(), 0);
        EXPECT_TRUE(s.IsEmpty());
        EXPECT_STREQ(s.Text(), "");
        EXPECT_TRUE(s == KrString());
    }
}

TEST(KrString, ConstructorsSetCapacityAndLength)
{
    struct Case
    {
        const char* what;
        KrString s;
        int32_t length;
        int32_t capacity;
        bool raw;
    };
    const char16_t units[] = {u'a', u'b', 0, u'c'};
    // A UTF-16 constructor yields raw bytes, twice the unit count; with -1 it counts units up to
    // the first zero unit, so {a, b, 0, c} gives 2 units, which is 4 bytes. Room for text leaves
    // Length 0, while room for raw counts the whole room as its length.
    const Case cases[] = {
        {"text", KrString("hello"), 5, 5, false},
        {"bytes", KrString("a\0b", 3, true), 3, 3, true},
        {"text room", KrString(8, false), 0, 8, false},
        {"raw room", KrString(8, true), 8, 8, true},
        {"units to zero", KrString(units, -1), 4, 4, true},
        {"units counted", KrString(units, 4), 8, 8, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.s.Length(), c.length);
        EXPECT_EQ(Capacity(c.s), c.capacity);
        EXPECT_EQ(c.s.IsRaw(), c.raw);
    }
}

TEST(KrString, AppendGrowsByTheGrowthRule)
{
    struct Case
    {
        const char* what;
        KrString start;
        const char* appended;
        int32_t capacity;
    };
    // Every expected capacity fits one rule: when the needed length exceeds the capacity, the new
    // capacity is the larger of the needed length and of 10 or one and a half times the old
    // capacity. Traces: 4 + 1 needs 5 and max(10, 6) gives 10; 20 + 1 gives 30; room 10 + 25 needs
    // 25, which beats 15; a capacity with room left is kept.
    const Case cases[] = {
        {"4-byte text + 1", KrString("abcd"), "e", 10},
        {"full 20 + 1", KrString("abcdefghijabcdefghij"), "k", 30},
        {"empty room 10 + 25", KrString(10, false), "abcdefghijklmnopqrstuvwxy", 25},
        {"full 10 + 1", KrString("abcdefghij"), "k", 15},
        {"room left", KrString(10, false), "abcde", 10},
        {"empty text + 1", KrString(""), "a", 10},
        {"no buffer + 12", KrString(), "abcdefghijkl", 12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        KrString s = c.start;
        const std::string expected = Bytes(s) + c.appended;
        s.Append(c.appended);
        EXPECT_EQ(Bytes(s), expected);
        EXPECT_EQ(Capacity(s), c.capacity);
    }
}

TEST(KrString, SingleByteAppendsGrowByHalf)
{
    // Each step is the previous capacity times 1.5, truncated: 15 gives 22, 33 gives 49 and 49
    // gives 73. Sixty appends pass 49, so 73 is the last step.
    const int32_t expected[] = {10, 15, 22, 33, 49, 73};
    std::vector<int32_t> capacities;
    KrString s;
    std::string reference;
    for (int i = 0; i < 60; ++i)
    {
        const char c = static_cast<char>('a' + i % 26);
        s.Append(c);
        reference += c;
        const int32_t capacity = Capacity(s);
        // Records a capacity only when it changes, so the vector lists the growth steps instead of
        // one entry per append.
        if (capacities.empty() || capacities.back() != capacity)
            capacities.push_back(capacity);
    }
    EXPECT_EQ(capacities, std::vector<int32_t>(std::begin(expected), std::end(expected)));
    EXPECT_EQ(Bytes(s), reference);
}

TEST(KrString, AppendForms)
{
    KrString s("ab");
    // Append returns the string itself, so the calls chain; a null pointer appends nothing.
    s.Append(KrString("cd")).Append('e').Append("fg").Append(static_cast<const char*>(nullptr));
    EXPECT_EQ(Bytes(s), "abcdefg");
    EXPECT_EQ(Bytes(KrString("x") + "y" + KrString()), "xy");

    // Appending one raw string to another keeps both inner zero bytes and the raw flag.
    KrString raw = Raw(std::string("a\0", 2));
    raw.Append(Raw(std::string("\0b", 2)));
    EXPECT_EQ(Bytes(raw), std::string("a\0\0b", 4));
    EXPECT_TRUE(raw.IsRaw());
}

TEST(KrString, AppendToItselfAppendsItsPreviousContent)
{
    KrString full("abcd"); // no room left: the append reallocates
    full.Append(full);
    EXPECT_EQ(Bytes(full), "abcdabcd");

    KrString roomy(20, false);
    roomy.Append("xyz");
    // The argument points into the string's own buffer, at yz; the expected xyzyz shows that
    // exactly the two bytes present before the call are appended.
    roomy.Append(roomy.Text() + 1);
    EXPECT_EQ(Bytes(roomy), "xyzyz");

    KrString shared("pq");
    KrString copy(shared);
    // copy shares its buffer with shared, so appending copy must not pick up the bytes being added
    // to shared, and copy must stay pq.
    shared.Append(copy);
    EXPECT_EQ(Bytes(shared), "pqpq");
    EXPECT_EQ(Bytes(copy), "pq");
}

// Each test starts with two strings that share one buffer, because copy is built from source.
class KrStringSharing : public ::testing::Test
{
protected:
    KrString source{"shared text"};
    KrString copy{source};
};

TEST_F(KrStringSharing, CopiesShareUntilOneChanges)
{
    // Equal Text pointers show that the copy shares the buffer; the append then gives copy a
    // buffer of its own, and source keeps the old one.
    EXPECT_EQ(copy.Text(), source.Text());

    copy.Append("!");
    EXPECT_EQ(Bytes(source), "shared text");
    EXPECT_EQ(Bytes(copy), "shared text!");
    EXPECT_NE(copy.Text(), source.Text());
}

TEST_F(KrStringSharing, EveryMutatorLeavesTheOtherSharerAlone)
{
    // CharRef hands out a writable byte, so it must first give copy a private buffer, or the write
    // would show through source.
    copy.CharRef(0) = 'S';
    EXPECT_EQ(Bytes(source), "shared text");
    EXPECT_EQ(Bytes(copy), "Shared text");

    KrString third(source);
    third.SetLong(42);
    EXPECT_EQ(Bytes(third), "42");
    EXPECT_EQ(Bytes(source), "shared text");

    KrString fourth(source);
    // MakeExclusive gives fourth a private buffer with the same content, as the different pointers
    // and the equality show.
    fourth.MakeExclusive(false);
    EXPECT_NE(fourth.Text(), source.Text());
    EXPECT_TRUE(fourth == source);

    // ReplaceChar returns a new string and leaves the string it is called on unchanged.
    EXPECT_EQ(Bytes(source.ReplaceChar('e', 'E')), "sharEd tExt");
    EXPECT_EQ(Bytes(source), "shared text");
}

TEST_F(KrStringSharing, AssignmentSharesAndDropsTheOldBuffer)
{
    KrString other("other");
    other = source;
    EXPECT_EQ(other.Text(), source.Text());
    // Assigning a string to itself through a reference must keep the content instead of releasing
    // the buffer before reading it.
    const KrString& alias = other;
    other = alias;
    EXPECT_EQ(Bytes(other), "shared text");
    // Assigning a C string replaces only other's buffer, not the one source still holds.
    other = "plain";
    EXPECT_EQ(Bytes(other), "plain");
    EXPECT_EQ(Bytes(source), "shared text");
}

TEST(KrString, CharAtIsBoundedByTheCapacity)
{
    // Room for 8 bytes with 3 appended: indices 3 to 7 lie inside the buffer and read as zero,
    // while index 8 lies outside.
    KrString roomy(8, false);
    roomy.Append("abc");
    EXPECT_EQ(roomy.CharAt(3), '\0'); // the position Length, inside the capacity
    EXPECT_EQ(roomy.CharAt(7), '\0');
    EXPECT_RAISES(roomy.CharAt(8), KrErrIndexError);
    EXPECT_RAISES(roomy.CharAt(-1), KrErrIndexError);

    const KrString exact("abc");
    EXPECT_EQ(exact.CharAt(2), 'c');
    // A string built from text has no spare byte, so its terminating zero cannot be reached
    // through CharAt.
    EXPECT_RAISES(exact.CharAt(3), KrErrIndexError);
    EXPECT_RAISES(KrString().CharAt(0), KrErrIndexError);
}

TEST(KrString, CharRefWritesAndTheLengthFollowsTheFirstZero)
{
    // After each write through CharRef, a text string's Length is recounted up to its first zero
    // byte.
    KrString s(6, false);
    s.CharRef(0) = 'a';
    s.CharRef(1) = 'b';
    EXPECT_EQ(Bytes(s), "ab");
    s.CharRef(5) = 'z'; // past a zero byte: not counted
    EXPECT_EQ(s.Length(), 2);
    s.CharRef(2) = 'c';
    s.CharRef(3) = 'd';
    s.CharRef(4) = 'e';
    EXPECT_EQ(Bytes(s), "abcdez"); // the byte after the capacity stays zero
    // Writing a zero byte shortens a text string to the bytes before it.
    s.CharRef(1) = '\0';
    EXPECT_EQ(Bytes(s), "a");

    EXPECT_RAISES(s.CharRef(6), KrErrIndexError);
    EXPECT_RAISES(s.CharRef(-1), KrErrIndexError);
    KrString none;
    EXPECT_RAISES(none.CharRef(0), KrErrIndexError);

    // A raw string keeps its byte count, so replacing its inner zero leaves Length at 3.
    KrString raw = Raw(std::string("a\0c", 3));
    raw.CharRef(1) = 'b';
    EXPECT_EQ(Bytes(raw), "abc");
}

TEST(KrString, Substring)
{
    struct Case
    {
        int32_t start;
        int32_t count;
        const char* expected;
    };
    // Cases on hello: a negative start counts from 0; a negative count, or one past the end,
    // reaches the end; a start at or past 5 gives an empty string. A count of 2147483647 from 1
    // gives ello, so start plus count does not wrap.
    const Case cases[] = {
        {3, 10, "lo"}, {5, 1, ""},   {-2, -1, "hello"}, {0, 0, ""},   {1, 3, "ell"},
        {-2, 2, "he"}, {4, -1, "o"}, {6, 1, ""},        {0, 5, "hello"}, {2, -7, "llo"},
        {1, 2147483647, "ello"},
    };
    const KrString s("hello");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.start << ", " << c.count);
        const KrString part = s.Substring(c.start, c.count);
        EXPECT_EQ(Bytes(part), c.expected);
        // Each part gets a buffer exactly its own length.
        EXPECT_EQ(Capacity(part), part.Length());
    }
    // A raw part keeps the raw flag and its inner zero.
    const KrString raw = Raw(std::string("a\0bc", 4)).Substring(1, 2);
    EXPECT_TRUE(raw.IsRaw());
    EXPECT_EQ(Bytes(raw), std::string("\0b", 2));
}

TEST(KrString, Find)
{
    struct Case
    {
        const char* text;
        const char* needle;
        int32_t start;
        bool ignoreCase;
        int32_t expected;
    };
    // An empty needle is found at the start position up to Length and not beyond it; a negative
    // start counts from 0. With ignoreCase, only ASCII letters fold: [ and { differ by 32 like a
    // letter pair, yet they still differ.
    const Case cases[] = {
        {"abc", "", 0, false, 0},
        {"abc", "", 3, false, 3},
        {"abc", "", 4, false, -1},
        {"xabcx", "ABC", 0, true, 1},
        {"xabcx", "ABC", 0, false, -1},
        {"xABcx", "abC", 0, true, 1},
        {"abcabc", "abc", 1, false, 3},
        {"abcabc", "abc", 4, false, -1},
        {"abc", "abcd", 0, false, -1},
        {"abc", "c", 2, false, 2},
        {"abc", "a", -5, false, 0},
        {"x[", "x{", 0, true, -1},          // only letters fold
        {"@", "`", 0, true, -1},
        {"\xC3\x84", "\xC3\xA4", 0, true, -1}, // bytes above 127 never fold
        {"\xC3\xA4", "\xC3\xA4", 0, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.text << " / " << c.needle << " from " << c.start);
        EXPECT_EQ(KrString(c.text).Find(c.needle, c.start, c.ignoreCase), c.expected);
    }
    // A raw haystack compares like strncmp: bytes after a common zero do not count.
    EXPECT_EQ(Raw(std::string("ab\0x", 4)).Find(Raw(std::string("b\0y", 3)), 0, false), 1);
}

TEST(KrString, CharSearches)
{
    const KrString path("a/b/c");
    // FindChar clamps a negative start to 0. In a text string it never finds the zero byte, which
    // lies at Length, while a raw string finds its inner zero.
    EXPECT_EQ(path.FindChar('/', 0), 1);
    EXPECT_EQ(path.FindChar('/', 2), 3);
    EXPECT_EQ(path.FindChar('/', 4), -1);
    EXPECT_EQ(path.FindChar('/', -3), 1);
    EXPECT_EQ(path.FindChar('\0', 0), -1);
    EXPECT_EQ(path.FindLastChar('/'), 3);
    EXPECT_EQ(path.FindLastChar('x'), -1);
    EXPECT_EQ(KrString().FindLastChar('x'), -1);
    // FindFirstOf gives the first position holding any byte of the set, here = at 3, ahead of ; at
    // 9; an empty set matches nothing.
    EXPECT_EQ(KrString("key=value;").FindFirstOf(";="), 3);
    EXPECT_EQ(KrString("key").FindFirstOf(""), -1);
    EXPECT_EQ(KrString("key").FindFirstOf(";="), -1);

    const KrString raw = Raw(std::string("a\0b", 3));
    EXPECT_EQ(raw.FindChar('\0', 0), 1);
    EXPECT_EQ(raw.FindLastChar('b'), 2);
    EXPECT_EQ(raw.FindFirstOf(Raw(std::string("\0", 1))), 1);
}

TEST(KrString, ReplaceAll)
{
    // Raw texts and needles are given with their byte counts, so they may hold zero bytes.
    struct Case
    {
        const char* text;
        size_t textSize;
        bool raw;
        const char* from;
        size_t fromSize;
        const char* to;
        const char* expected;
        size_t expectedSize;
        bool expectedRaw;
        int32_t expectedCapacity;
    };
    // Matches are taken left to right without overlap, and a replacement is never searched again,
    // so aaaaa with aa to b gives bba. When nothing is replaced, as with an empty needle or no
    // match, the result keeps the source's length as its capacity, and an empty result has
    // capacity 0.
    const Case cases[] = {
        {"a//b", 4, false, "//", 2, "/", "a/b", 3, false, 10},
        {"///", 3, false, "//", 2, "/", "//", 2, false, 10}, // a replacement is not searched again
        {"aaa", 3, false, "a", 1, "aa", "aaaaaa", 6, false, 6},
        {"aaaa", 4, false, "aa", 2, "a", "aa", 2, false, 2},
        {"aaaaa", 5, false, "aa", 2, "b", "bba", 3, false, 10}, // overlapping matches: left to right
        {"banana", 6, false, "ana", 3, "_", "b_na", 4, false, 10},
        {"abab", 4, false, "ab", 2, "ba", "baba", 4, false, 4},
        {"abc", 3, false, "", 0, "x", "abc", 3, false, 3},
        {"abc", 3, false, "b", 1, "", "ac", 2, false, 10},
        {"abc", 3, false, "abc", 3, "", "", 0, false, 0},
        {"", 0, false, "a", 1, "b", "", 0, false, 0},
        {"aaa", 3, false, "aaaa", 4, "b", "aaa", 3, false, 3},
        {"a", 1, false, "a", 1, "", "", 0, false, 0},
        {"abab", 4, false, "ab", 2, "", "", 0, false, 0},
        {"xxabxx", 6, false, "x", 1, "", "ab", 2, false, 2},
        {"a.b.c", 5, false, ".", 1, "::", "a::b::c", 7, false, 10},
        {"aXbX", 4, false, "X", 1, "XX", "aXXbXX", 6, false, 6},
        {"ab", 2, false, "ab", 2, "ab", "ab", 2, false, 2},
        {"abcabc", 6, false, "c", 1, "abc", "ababcababc", 10, false, 10},
        {"abcdefghijklmnopqrstuvwxyz", 26, false, "z", 1, "0123456789", "abcdefghijklmnopqrstuvwxy0123456789", 35,
         false, 35},
        {"0123456789abcdefghijklmnopqrst", 30, false, "0", 1, "", "123456789abcdefghijklmnopqrst", 29, false, 29},
        {"0123456789abcdefghijklmnopqrst", 30, false, "5", 1, "", "012346789abcdefghijklmnopqrst", 29, false, 29},
        {"0123456789abcdefghijklmnopqrst", 30, false, "t", 1, "", "0123456789abcdefghijklmnopqrs", 29, false, 29},
        // Raw texts: a replacement at the start leaves a text string.
        {"ab\0cd", 5, true, "\0", 1, "-", "ab-cd", 5, true, 10},
        {"ab\0cd", 5, true, "ab", 2, "X", "X\0cd", 4, false, 10},
        {"ab\0cd", 5, true, "cd", 2, "XYZ", "ab\0XYZ", 6, true, 6},
        {"xab\0cd", 6, true, "ab", 2, "", "x\0cd", 4, true, 10},
        // A zero byte in the needle ends the comparison, as in strncmp.
        {"abcd", 4, false, "b\0x", 3, "-", "abcd", 4, false, 4},
        {"ab\0x", 4, true, "b\0y", 3, "-", "a-", 2, true, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        const std::string text(c.text, c.textSize);
        const KrString source = c.raw ? Raw(text) : KrString(c.text);
        // A needle whose strlen falls short of its size holds a zero byte, and it must be built
        // raw to keep the bytes after that zero.
        const KrString from = std::strlen(c.from) != c.fromSize ? Raw(std::string(c.from, c.fromSize)) : KrString(c.from);
        const KrString result = source.ReplaceAll(from, c.to);
        EXPECT_EQ(Bytes(result), std::string(c.expected, c.expectedSize));
        EXPECT_EQ(result.IsRaw(), c.expectedRaw);
        EXPECT_EQ(Capacity(result), c.expectedCapacity);
        // ReplaceAll returns a new string and must leave the source's bytes as they were.
        EXPECT_EQ(Bytes(source), text);
    }
    EXPECT_EQ(Bytes(KrString("a\\b\\c").ReplaceChar('\\', '/')), "a/b/c");
}

TEST(KrString, ReplaceAllOfManyMatchesInALongText)
{
    std::string text;
    // The 5000 pieces give thousands of matches, including runs of three slashes where matches and
    // leftover slashes alternate.
    for (int i = 0; i < 5000; ++i)
        text += i % 3 == 0 ? "//x/" : "y///";
    std::string expected;
    // Builds the expected text with std::string::find, stepping past each match, which follows the
    // same left-to-right, non-overlapping rule.
    for (size_t at = 0;;)
    {
        const size_t match = text.find("//", at);
        expected.append(text, at, match == std::string::npos ? std::string::npos : match - at);
        if (match == std::string::npos)
            break;
        expected += "/";
        at = match + 2;
    }
    EXPECT_EQ(Bytes(KrString(text.c_str()).ReplaceAll("//", "/")), expected);
}

TEST(KrString, QuoteAndUnquoteRoundTrip)
{
    const char* texts[] = {"", "plain", "say \"hi\"", "back\\slash", "\\", "\"", "trailing\\", "\\\"", "tab\tline\n",
                           "\xC3\xA9t\xC3\xA9"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        const KrString quoted = KrString(text).Quote();
        // The capacity leaves room for every byte to need an escape, plus the two quotes: a 5-byte
        // text gets 12.
        EXPECT_EQ(Capacity(quoted), 2 * static_cast<int32_t>(std::strlen(text)) + 2);
        EXPECT_EQ(Bytes(quoted.Unquote()), text);
    }
    EXPECT_EQ(Bytes(KrString("a\"b\\c").Quote()), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(Bytes(KrString().Quote()), "\"\"");
    EXPECT_EQ(Bytes(Raw(std::string("ab\0cd", 5)).Quote()), "\"ab\""); // up to the first zero byte
}

TEST(KrString, Unquote)
{
    struct Case
    {
        std::string quoted;
        std::string expected;
    };
    // Each input is built raw, so a zero byte inside the quotes survives into the result. A lone
    // quote counts as both the opening and the closing quote.
    const Case cases[] = {
        {"\"", ""},
        {"\"\"", ""},
        {"\"abc\"", "abc"},
        {"\"a\\nb\"", "a\\nb"},        // an unknown escape keeps both bytes
        {"\"a\\\"", "a\\"},            // a backslash before the closing quote stays
        {"\"\\\\\\\"\"", "\\\""},       // escaped backslash, escaped quote
        {"\"a\"b\"", "a\"b"},          // an inner quote is copied
        {std::string("\"a\0b\"", 5), std::string("a\0b", 3)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.quoted);
        EXPECT_EQ(Bytes(Raw(c.quoted).Unquote()), c.expected);
    }
    // Each of these texts lacks a leading or a trailing quote; Unquote raises, and the string it
    // was called on is left as it was.
    const char* malformed[] = {"", "abc", "\"abc", "abc\"", "a"};
    for (const char* text : malformed)
    {
        SCOPED_TRACE(text);
        const KrString s(text);
        EXPECT_RAISES(s.Unquote(), KrErrFormatErr);
        EXPECT_EQ(Bytes(s), text);
    }
}

TEST(KrString, NextToken)
{
    struct Case
    {
        std::string text;
        const char* set;
        bool quoted;
        int32_t start;
        std::string token;
        int32_t position;
    };
    // An unquoted token ends at a delimiter, and position moves one byte past that delimiter, so x
    // at index 2 of "  x y" leaves position 4. A quoted token ends just after its closing quote,
    // and nothing after it is skipped. A non-empty set replaces the default delimiters. A start
    // below 0 counts from 0, and a start past the end gives an empty token and leaves position
    // unchanged.
    const Case cases[] = {
        {"  x y", "", false, 0, "x", 4},
        {"\"a b\" c", "", true, 0, "\"a b\"", 5},
        {"\"a b\" c", "", false, 0, "\"a", 3},
        {"\"a\\\"b\" c", "", true, 0, "\"a\\\"b\"", 6},   // an escaped quote does not close
        {"\"a\\\\\"b", "", true, 0, "\"a\\\\\"", 5},       // an escaped backslash does not escape
        {"\"open", "", true, 0, "\"open", 5},
        {"\"a\"b", "", true, 0, "\"a\"", 3},              // nothing after the closing quote
        {"   ", "", false, 0, "", 3},
        {"", "", true, 0, "", 0},
        {"a,b", ",", false, 1, "b", 3},
        {"a b", ",", false, 0, "a b", 3},
        {"\ta\r\nb", "", false, 0, "a", 3},
        {std::string("a\0b", 3), "", false, 0, "a", 2},    // zero is a default delimiter
        {std::string("a\0b", 3), ",", false, 0, std::string("a\0b", 3), 3},
        {std::string("\"a\0b\"", 5), "", true, 0, "\"a", 3}, // zero ends a quoted token
        {"xy", "", false, -4, "xy", 2},
        {"xy", "", false, 9, "", 9},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        int32_t position = c.start;
        const KrString token = Raw(c.text).NextToken(position, c.set, c.quoted);
        EXPECT_EQ(Bytes(token), c.token);
        EXPECT_EQ(position, c.position);
    }
}

TEST(KrString, NextTokenSplitsALine)
{
    const KrString line("  key = \"a \\\"quoted\\\" value\"\t# note ");
    const char* expected[] = {"key", "=", "\"a \\\"quoted\\\" value\"", "#", "note"};
    std::vector<std::string> tokens;
    int32_t position = 0;
    // The loop stops at the first empty token, which NextToken returns once position has passed
    // the last token and the trailing space.
    for (KrString token = line.NextToken(position, "", true); !token.IsEmpty();
         token = line.NextToken(position, "", true))
        tokens.push_back(Bytes(token));
    EXPECT_EQ(tokens, std::vector<std::string>(std::begin(expected), std::end(expected)));
    // The quoted token keeps its quotes and escapes until Unquote removes them.
    EXPECT_EQ(Bytes(KrString(tokens[2].c_str()).Unquote()), "a \"quoted\" value");
}

TEST(KrString, IsDelimiter)
{
    // An empty set means the default delimiters: zero, tab, newline, carriage return and space,
    // but not vertical tab.
    for (char c : {'\0', '\t', '\n', '\r', ' '})
        EXPECT_TRUE(KrString::IsDelimiter(c, KrString()));
    EXPECT_FALSE(KrString::IsDelimiter('\v', KrString()));
    // A given set replaces the defaults. A zero byte counts as a delimiter only when the set holds
    // one, and that needs a raw set.
    EXPECT_FALSE(KrString::IsDelimiter(' ', ","));
    EXPECT_TRUE(KrString::IsDelimiter(',', ";,"));
    EXPECT_TRUE(KrString::IsDelimiter('\0', Raw(std::string("\0", 1))));
    EXPECT_FALSE(KrString::IsDelimiter('\0', ","));
}

TEST(KrString, ToUtf16DecodesByTheLeadByteTable)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        std::vector<char16_t> units;
    };
    // Each lead byte fixes how many continuation bytes follow, and their bits are gathered into
    // one unit that keeps only the low 16 bits, so a four-byte sequence loses its high bits. For
    // C3 A9: (0xC3 & 0x1F) << 6 | (0xA9 & 0x3F) = 0xC0 | 0x29 = 0xE9. A new lead byte, or the end,
    // cuts a sequence short with the bits gathered so far, so E2 then A yields 0x0002 and then
    // 0x0041.
    const Case cases[] = {
        {"ascii", "A~", {0x41, 0x7E}},
        {"two bytes", "\xC3\xA9", {0x00E9}},
        {"three bytes", "\xE2\x82\xAC", {0x20AC}},
        {"four bytes, low 16 bits", "\xF0\x9F\x98\x80", {0xF600}},
        {"surrogate as encoded", "\xED\xA0\xBD", {0xD83D}},
        {"lone continuation", "\x80", {0x0000}},
        {"continuation lead absorbs", "\xBF\xBF", {0x0FFF}},
        {"continuation lead takes four", "\x81\x80\x80\x80\x80\x81", {0x0000, 0x0001}},
        {"truncated by end", "\xE2\x82", {0x0082}},
        {"truncated by a lead", "\xE2" "A", {0x0002, 0x0041}},
        {"truncated by another lead", "\xC3\xC3\xA9", {0x0003, 0x00E9}},
        {"overlong", "\xC0\xAF", {0x002F}},
        {"five bytes", "\xF8\x88\x80\x80\x81", {0x0001}},
        {"six bytes", "\xFD\xBF\xBF\xBF\xBF\xBF", {0xFFFF}},
        {"six bytes then one more", "\xFC\x80\x80\x80\x80\x80\x81", {0x0000, 0x0001}},
        {"lone 0xFF", "\xFF", {0x0001}},
        {"stops at a zero byte", std::string("a\0b", 3), {0x61}},
        {"empty", "", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const KrString utf16 = Raw(c.bytes).ToUtf16();
        EXPECT_TRUE(utf16.IsRaw());
        EXPECT_EQ(Units(utf16), c.units);
        // The capacity is two bytes per input byte up to the first zero, plus two for the 16-bit
        // terminator checked below.
        const int32_t textLength = static_cast<int32_t>(std::strlen(Raw(c.bytes).Text()));
        EXPECT_EQ(Capacity(utf16), 2 * textLength + 2);
        const int32_t end = utf16.Length();
        EXPECT_EQ(utf16.CharAt(end), '\0'); // a 16-bit zero follows
        EXPECT_EQ(utf16.CharAt(end + 1), '\0');
    }
}

TEST(KrString, ToUtf8EncodesEachUnit)
{
    struct Case
    {
        std::vector<char16_t> units;
        std::string bytes;
    };
    const Case cases[] = {
        {{0x41}, "A"},
        {{0x7F}, "\x7F"},
        {{0x80}, "\xC2\x80"},
        {{0x00E9}, "\xC3\xA9"},
        {{0x07FF}, "\xDF\xBF"},
        {{0x0800}, "\xE0\xA0\x80"},
        {{0x20AC}, "\xE2\x82\xAC"},
        {{0xD83D}, "\xED\xA0\xBD"},
        {{0xD83D, 0xDE00}, "\xED\xA0\xBD\xED\xB8\x80"},
        {{0xFFFF}, "\xEF\xBF\xBF"},
        {{0x0000}, std::string("\0", 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        const KrString utf8 = FromUnits(c.units).ToUtf8();
        EXPECT_FALSE(utf8.IsRaw());
        EXPECT_EQ(Bytes(utf8), c.bytes);
        // Each unit gets room for four bytes, although at most three are written.
        EXPECT_EQ(Capacity(utf8), 4 * static_cast<int32_t>(c.units.size()));
    }
    EXPECT_EQ(Bytes(Raw(std::string("A\0B", 3)).ToUtf8()), "A"); // an odd last byte is ignored
    // A single byte makes no whole unit, so the result is empty.
    EXPECT_EQ(Raw("A").ToUtf8().Length(), 0);
    EXPECT_TRUE(KrString().ToUtf8() == KrString());
}

TEST(KrString, Utf8RoundTripsThroughUtf16)
{
    const char* texts[] = {"", "plain", "\xC3\xA9t\xC3\xA9", "\xE2\x82\xAC 5", "\xEF\xBF\xBF\xE0\xA0\x80\xDF\xBF",
                           "\x7F\xC2\x80"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        // Only code points below 0x10000 are used here, since ToUtf16 keeps just 16 bits of each.
        EXPECT_EQ(Bytes(KrString(text).ToUtf16().ToUtf8()), text);
    }
}

TEST(KrString, EqualityOfRawAndTextStrings)
{
    struct Case
    {
        const char* what;
        KrString a;
        KrString b;
        bool equal;
    };
    // Raw strings compare every byte up to Length, zeros included. A raw string equals a text
    // string only with the same bytes and no zero. A text string with spare room equals the empty
    // text, since its length is 0. Each case is checked in both orders.
    const Case cases[] = {
        {"no buffer and empty text", KrString(), KrString(""), true},
        {"texts", KrString("abc"), KrString("abc"), true},
        {"different texts", KrString("abc"), KrString("abd"), false},
        {"raw with the same zero", Raw(std::string("a\0b", 3)), Raw(std::string("a\0b", 3)), true},
        {"raw differing after a zero", Raw(std::string("a\0b", 3)), Raw(std::string("a\0c", 3)), false},
        {"raw and text alike", Raw("abc"), KrString("abc"), true},
        {"raw shorter than text", Raw("ab"), KrString("abc"), false},
        {"raw with zero and its text prefix", Raw(std::string("a\0b", 3)), KrString("a"), false},
        {"raw and no buffer", Raw("a"), KrString(), false},
        {"text room and text", KrString(5, false), KrString(""), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.b == c.a, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

TEST(KrString, CompareNoCase)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    // The result is the difference of the first differing bytes after folding, taken as signed
    // char. abc against ab gives c minus the terminator. The bytes C3 and E3 read as -61 and -29,
    // giving -32, so bytes above 127 are not folded.
    const Case cases[] = {
        {"abc", "ABC", 0}, {"Key", "kEY", 0}, {"abc", "abd", -1}, {"b", "A", 1},
        {"abc", "ab", 'c'}, {"", "a", -'a'}, {"\xC3", "\xE3", -61 - -29}, {"[", "{", '[' - '{'},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.a << " / " << c.b);
        EXPECT_EQ(KrString(c.a).CompareNoCase(c.b), c.expected);
    }
    // A null argument raises KrErrArgErr instead of being read as empty text.
    EXPECT_RAISES(KrString("a").CompareNoCase(nullptr), KrErrArgErr);
}

TEST(KrString, NumbersInAndOut)
{
    struct Case
    {
        const char* text;
        int32_t number;
    };
    // ToLong skips leading spaces, stops at the first non-digit, gives 0 when no digit comes
    // first, and clamps to the int32 range instead of wrapping.
    const Case cases[] = {
        {"42", 42}, {"  -17x", -17}, {"abc", 0}, {"", 0}, {"99999999999", 2147483647}, {"-99999999999", -2147483647 - 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KrString(c.text).ToLong(), c.number) << c.text;
    EXPECT_DOUBLE_EQ(KrString("2.5e1").ToDouble(), 25.0);
    EXPECT_DOUBLE_EQ(KrString("x").ToDouble(), 0.0);
    EXPECT_TRUE(std::isinf(KrString("1e999").ToDouble()));

    KrString s("old");
    // SetLong writes the decimal text into s and returns a string equal to it; the lowest int32
    // checks that the sign and all ten digits fit.
    const KrString result = s.SetLong(-2147483647 - 1);
    EXPECT_EQ(Bytes(s), "-2147483648");
    EXPECT_TRUE(result == s);
}

TEST(KrString, FormatProducesTheWholeText)
{
    EXPECT_EQ(Bytes(KrString::Format("%d-%s-%.2f", 7, "x", 0.5)), "7-x-0.50");
    // An empty result equals a default-constructed string.
    EXPECT_TRUE(KrString::Format("%s", "") == KrString());
    // Output lengths around 4096 bytes and at 10000 bytes check that long results come back whole.
    for (size_t size : {4095u, 4096u, 10000u})
    {
        SCOPED_TRACE(size);
        const std::string text(size, 'q');
        const KrString formatted = KrString::Format("<%s>", text.c_str());
        EXPECT_EQ(Bytes(formatted), "<" + text + ">");
    }
}
