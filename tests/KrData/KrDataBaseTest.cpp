/*
 * Tests KrDataBase, a tree of key/value entries where an entry may hold a child level, through its
 * text format (ToText and ParseText), '/'-separated path lookups, Set, Find, and saving and
 * loading files. The helpers flatten a database into a bracketed string, so expectations compare
 * structure rather than written text. Parse tests are table driven, and each case runs on a fresh
 * database. File tests use a temporary-folder fixture that resets the platform file creator after
 * each test, so an injected failing creator cannot reach later tests.
 */
#include "KrData/KrDataBase.h"

#include "../KrCore/KrExpectError.h"
#include "KrTempFolder.h"
#include "../KrFiles/KrUnwritableFile.h"
#include "KrPlatform/KrPlatform.h"
#include "Krio/KrFileSpec.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>

namespace
{
// Copies by length rather than up to a terminator, so zero bytes inside keys and values reach the
// comparison.
std::string Text(const KrString& text)
{
    return std::string(text.Text(), static_cast<size_t>(text.Length()));
}

// The entries as [key]=[value], a child in braces, so that results read without ToText.
std::string Structure(const KrDataBase& db)
{
    std::string out;
    // Recursion prints an entry's child in braces even when it is empty, so "[a]=[1]{}" differs
    // from "[a]=[1]". For example, a with child b gives "[a]=[]{[b]=[1]}".
    for (int32_t i = 0; i < db.Count(); ++i)
    {
        const KrDBData& entry = db.Entry(i);
        out += "[" + Text(entry.Key()) + "]=[" + Text(entry.Value()) + "]";
        if (entry.Child() != nullptr)
            out += "{" + Structure(*entry.Child()) + "}";
    }
    return out;
}

std::string ParsedStructure(const std::string& text)
{
    KrDataBase db;
    // The explicit size lets embedded zero bytes reach the parser, which the c_str calls elsewhere
    // cannot pass.
    db.ParseText(KrString(text.data(), static_cast<int32_t>(text.size()), false));
    return Structure(db);
}

// Opens a brace per level and never closes one, relying on the parser accepting unclosed braces at
// the end. Nested(2) is "k = v\n{\nk = v\n{\n", which gives two child levels below the top.
std::string Nested(int levels)
{
    std::string text;
    for (int i = 0; i < levels; ++i)
        text += "k = v\n{\n";
    return text;
}

TEST(KrDataBase, ToTextWritesTheFormat)
{
    KrDataBase db;
    db.Set("Width", "1920");
    db.Set("Title", "two words");
    db.Set("Panel/Gain", "0.5");
    db.Set("Panel/Inner/Deep", "");
    db.Set("", "empty key");
    db.Set("Quote", "say \"hi\" \\o/");
    db.Set("Lines", "one\r\ntwo");
    // Single-word values are written bare. Values with spaces, quotes, backslashes or line breaks
    // are quoted, and only quote and backslash are escaped. An empty value leaves nothing after "=
    // ", and an empty key is written as "". Each path part becomes an entry with an empty value
    // whose child is braced and indented one tab deeper.
    EXPECT_EQ(Text(db.ToText()), "Width = 1920\n"
                                 "Title = \"two words\"\n"
                                 "Panel = \n"
                                 "{\n"
                                 "\tGain = 0.5\n"
                                 "\tInner = \n"
                                 "\t{\n"
                                 "\t\tDeep = \n"
                                 "\t}\n"
                                 "}\n"
                                 "\"\" = \"empty key\"\n"
                                 "Quote = \"say \\\"hi\\\" \\\\o/\"\n"
                                 "Lines = \"one\r\ntwo\"\n");
}

TEST(KrDataBase, SetOfANestedPathOnAnEmptyDataBase)
{
    KrDataBase db;
    db.Set("a/b", "1");
    EXPECT_EQ(Text(db.ToText()), "a = \n{\n\tb = 1\n}\n");
    EXPECT_EQ(Structure(db), "[a]=[]{[b]=[1]}");
}

TEST(KrDataBase, ParseTextReadsTheFormat)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {" \t\r\n", ""},
        {"# only a comment\n  # another\r\n#{\nblock\n#}\n", ""},
        {"\xEF\xBB\xBF", ""},
        {"\xEF\xBB\xBF"
         "a = 1\n",
         "[a]=[1]"},
        {"{\na = 1\nb = 2\n}\n", "[a]=[1][b]=[2]"},
        {"{\n}\n", ""},
        {"{", ""},
        {"# header\n{\na = 1\n}\nignored = 2\n", "[a]=[1]"},
        {"a =   spaced value  \n", "[a]=[spaced value  ]"},
        {"a = 1\r\nb = 2\r\n", "[a]=[1][b]=[2]"},
        {"a =", "[a]=[]"},
        {"a = \nb = 2", "[a]=[][b]=[2]"},
        {"a\n=\tx\n", "[a]=[x]"},
        {"\"two words\"= x\n", "[two words]=[x]"},
        {"k = \"line1\nline2\"\n", "[k]=[line1\nline2]"},
        {"k = \"a\\\"b\\\\c\\d\"\n", "[k]=[a\"b\\c\\d]"},
        {"k = \"v\" # comment after a quoted value\n", "[k]=[v]"},
        {"k = \"v\" next = 1\n", "[k]=[v][next]=[1]"},
        {"k = 1 # not a comment\n", "[k]=[1 # not a comment]"},
        {"k = 1\nk = 2\n", "[k]=[1][k]=[2]"},
        {"a = 1\n# at the end\r\n", "[a]=[1]"},
        {"a = 1\n#", "[a]=[1]"},
        {"a = 1\n#\nb = 2", "[a]=[1][b]=[2]"},
        {"#{ opens\na = 1\n  #} indented: not an end\nb = 2\n#} c = 3\nd = 4\n", "[c]=[3][d]=[4]"},
        {"#{\na = 1\n", ""},
        {"#{ same line #}\na = 1\n", ""},
        {"a = 1\n{\nb = 2\n{\nc = 3\n}\n}\nd = 4\n", "[a]=[1]{[b]=[2]{[c]=[3]}}[d]=[4]"},
        {"a = 1\n{\nb = 2\n}\n{\nc = 3\n}\n", "[a]=[1]{[c]=[3]}"},
        {"a = 1\n{\n}\n", "[a]=[1]{}"},
        {"a = 1\n{\nb = 2", "[a]=[1]{[b]=[2]}"},
        {"a = 1\n}\nb = 2\n", "[a]=[1]"},
        {"<a = \"1\">\n", "[a]=[1]"},
        {"<\"k\" = \"v\"\n# comment\n>b = 2\n", "[k]=[v][b]=[2]"},
        {"x = y = z\n", "[x]=[y = z]"},
        {"a = 1\rb = 2\r", "[a]=[1][b]=[2]"},
        {"k = \"\"\n", "[k]=[]"},
        {"k = \"\\\\\"\n", "[k]=[\\]"},
        {"k = \"\\n\\t\\\"\\\\x\"\n", "[k]=[\\n\\t\"\\x]"},
        {"\"a\\\"b\" = \"c\\\\d\"\n", "[a\"b]=[c\\d]"},
        {"k = \"#{ } < >\"\n", "[k]=[#{ } < >]"},
        {std::string("a = b\0c\nd = e", 13), std::string("[a]=[b\0c][d]=[e]", 16)},
    };
    for (const auto& c : cases)
    {
        // Streams the input so a failing case can be identified among the many.
        EXPECT_EQ(ParsedStructure(c.first), c.second) << c.first;
    }
}

TEST(KrDataBase, MalformedTextRaises)
{
    // '=' needs whitespace on both sides, an unquoted key cannot contain a space, a truncated BOM
    // or a zero byte inside quotes is rejected, and more than kMaxNesting levels is a format
    // error. A brace with no entry before it, other than the leading body brace, raises an index
    // error instead.
    const std::pair<std::string, KrErrorKind> cases[] = {
        {"a=1\n", KrErrFormatErr},
        {"a =1\n", KrErrFormatErr},
        {"a\n", KrErrFormatErr},
        {"a b = 1\n", KrErrFormatErr},
        {"\xEF\xBB", KrErrFormatErr},
        {"<a = \"1\" b>", KrErrFormatErr},
        {"<a = 1>\n", KrErrFormatErr}, // the bare value takes the '>'
        {"<", KrErrFormatErr},
        {"k = \"unterminated\nvalue\n", KrErrFormatErr},
        {"\"unterminated key = 1\n", KrErrFormatErr},
        {"k = \"escaped end\\\"", KrErrFormatErr},
        {"k = \"", KrErrFormatErr},
        {std::string("k = \"cut\0\"", 10), KrErrFormatErr},
        {std::string("k = \"cut\\\0\"", 11), KrErrFormatErr},
        {"k = \"ends in an escape\\", KrErrFormatErr},
        {"\"k\\\" = 1\n", KrErrFormatErr},
        {"{\n{\n", KrErrIndexError},
        {"# c\n{\n{\na = 1\n}\n}\n", KrErrIndexError},
        {"a = 1\n{\n{\n}\n}\n", KrErrIndexError},
        {Nested(KrDataBase::kMaxNesting + 1), KrErrFormatErr},
        {"{" + Nested(KrDataBase::kMaxNesting + 1), KrErrFormatErr},
    };
    for (const auto& c : cases)
    {
        KrDataBase db;
        // The message is cut to 40 characters so the long nested inputs do not flood the output.
        EXPECT_RAISES(db.ParseText(KrString(c.first.data(), static_cast<int32_t>(c.first.size()), false)), c.second)
            << c.first.substr(0, 40);
    }
}

TEST(KrDataBase, NestingIsLimitedNotTheStack)
{
    KrDataBase db;
    // Exactly kMaxNesting levels must parse. Depth is counted by following the first entry's child
    // down to a level without one.
    db.ParseText(Nested(KrDataBase::kMaxNesting).c_str());
    const KrDataBase* level = &db;
    int depth = 0;
    while (level->Count() > 0 && level->Entry(0).Child() != nullptr)
    {
        level = level->Entry(0).Child();
        ++depth;
    }
    EXPECT_EQ(depth, KrDataBase::kMaxNesting);

    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "k = v\n{\n";
    // A depth far past the limit must be rejected with a format error rather than being recursed
    // into.
    EXPECT_RAISES(db.ParseText(deep.c_str()), KrErrFormatErr);
}

TEST(KrDataBase, EntriesReadBeforeAFailureStayAndParseTextReplacesTheContent)
{
    KrDataBase db;
    db.Set("old", "1");
    // The second line "b=2" fails. The old entry is already gone and "a", read before the failure,
    // remains.
    EXPECT_RAISES(db.ParseText("a = 1\nb=2\n"), KrErrFormatErr);
    EXPECT_EQ(Structure(db), "[a]=[1]");
    db.ParseText("c = 3\n");
    EXPECT_EQ(Structure(db), "[c]=[3]");
    db.ParseText("");
    EXPECT_EQ(db.Count(), 0);
}

TEST(KrDataBase, TextRoundTrips)
{
    // Each pair targets a quoting rule: trailing spaces, an empty key, quotes, every line-break
    // kind, backslashes, a leading '#', and '='. The last path gives the existing Deep entry,
    // whose value is "1", a child of its own.
    const std::pair<const char*, const char*> entries[] = {
        {"Width", "1920"},
        {"spaced", "two words"},
        {"trailing", "spaces  "},
        {"empty", ""},
        {"", "empty key"},
        {"key with space", "x"},
        {"\"quoted\"", "\"quoted\""},
        {"lines", "line1\nline2\r\nline3\rend"},
        {"escapes", "back\\slash \\\" \\"},
        {"hash", "#not a comment"},
        {"=", "="},
        {"a=b", "c = d"},
        {"braces", "{ } < >"},
        {"Section/Inner/Deep", "1"},
        {"Section/Other", "2"},
        {"Section/Inner/Deep/Deeper", " "},
    };
    KrDataBase db;
    for (const auto& entry : entries)
        db.Set(entry.first, entry.second);
    const KrString text = db.ToText();
    KrDataBase back;
    back.ParseText(text);
    EXPECT_EQ(Structure(back), Structure(db)) << Text(text);
    // Writing a parsed result must reproduce the same bytes, so the format is stable under
    // repeated round trips.
    EXPECT_EQ(Text(back.ToText()), Text(text));
    // Line breaks inside quotes are written raw, not as escapes.
    EXPECT_NE(Text(text).find("lines = \"line1\nline2\r\nline3\rend\"\n"), std::string::npos);
    EXPECT_NE(Text(text).find("empty = \n"), std::string::npos);
}

TEST(KrDataBase, KeysThatStartLikeSyntaxDoNotReadBack)
{
    // These keys are written bare, so reading them back sees a comment, brace or bracket. Only the
    // loss of the key is required, whether or not parsing raises, which is why the catch is empty.
    for (const char* key : {"#k", "{k", "}k", "<k"})
    {
        KrDataBase db;
        db.Set(key, "1");
        EXPECT_EQ(Text(db.ToText()), std::string(key) + " = 1\n");
        KrDataBase back;
        try
        {
            back.ParseText(db.ToText());
        }
        catch (const KrError&)
        {
        }
        EXPECT_FALSE(back.Exists(key)) << key;
    }
}

TEST(KrDataBase, PathsLeadThroughChildren)
{
    KrDataBase db;
    db.ParseText("Display0 = Left\n"
                 "Left = \n{\n\tVeltPort = 1\n\tName = first\n\tName = second\n\tWord = 12abc\n"
                 "\tEmpty = \n\tHuge = 99999999999\n\tTiny = -99999999999\n}\n"
                 "Leaf = x\n");
    // Leading and trailing slashes are ignored and matching is case-sensitive. A path cannot
    // continue through an entry without a child. An empty path finds nothing here because no entry
    // has an empty key yet.
    const std::pair<const char*, bool> exists[] = {
        {"Display0", true},   {"/Display0", true},   {"Display0/", true}, {"Left/VeltPort", true},
        {"/Left/Name/", true}, {"left/VeltPort", false}, {"Left/Missing", false}, {"Leaf/x", false},
        {"Missing/x", false}, {"", false},
    };
    for (const auto& c : exists)
        EXPECT_EQ(db.Exists(c.first), c.second) << c.first;

    // With a duplicated key the first entry answers.
    EXPECT_EQ(Text(db.GetString("Left/Name", "default")), "first");
    EXPECT_EQ(Text(db.GetString("Left/Nope", "default")), "default");
    EXPECT_EQ(db.GetInt("Left/VeltPort", -1), 1);
    EXPECT_EQ(db.GetInt("Left/Nope", -1), -1);
    // GetInt reads leading digits ("12abc" gives 12), turns an empty value into 0 rather than the
    // default, and clamps overflow to the int32 limits.
    EXPECT_EQ(db.GetInt("Left/Word", -1), 12);
    EXPECT_EQ(db.GetInt("Left/Empty", -1), 0);
    EXPECT_EQ(db.GetInt("Left/Huge", -1), INT32_MAX);
    EXPECT_EQ(db.GetInt("Left/Tiny", -1), INT32_MIN);

    // Lookups with create false return null and, as the count check shows, add no entries.
    EXPECT_EQ(db.GetChild("Leaf", false), nullptr);
    EXPECT_EQ(db.GetChild("Missing/Deeper", false), nullptr);
    EXPECT_EQ(db.GetChild("Left", false), db.Entry(1).Child());
    EXPECT_EQ(db.Count(), 3); // lookups created nothing

    // With create true an existing leaf gains an empty child and keeps its value "x". A new path
    // builds every missing level, as the structure string shows.
    KrDataBase* created = db.GetChild("Leaf", true);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->Count(), 0);
    EXPECT_EQ(created->RefCount(), 1); // the entry holds the only reference
    EXPECT_EQ(db.GetChild("Leaf", true), created);
    EXPECT_NE(db.GetChild("New/Path", true), nullptr);
    EXPECT_EQ(Structure(db).substr(Structure(db).find("[Leaf]")), "[Leaf]=[x]{}[New]=[]{[Path]=[]{}}");

    db.Set("Left/Name", "changed"); // the first of the two
    EXPECT_EQ(Text(db.GetString("Left/Name", "")), "changed");
    EXPECT_EQ(Text(db.GetString("", "none")), "none");
    db.Set("/", "root");
    EXPECT_EQ(Text(db.GetString("", "none")), "root"); // "/" and "" both name the empty key
}

TEST(KrDataBase, ArgumentsMayComeFromItsOwnEntries)
{
    KrDataBase db;
    // Each Set below passes a key or value held by one of db's own entries while adding an entry
    // that relocates the list. The expected results show the arguments are still read correctly.
    for (int i = 0; i < 10; ++i) // the list is full: the next new entry moves all of them
        db.Set(KrString::Format("k%d", i), KrString::Format("value %d", i));
    db.Set(KrString::Format("k%d", 0) + "copy", db.Entry(0).Value());
    db.Set(db.Entry(3).Value(), db.Entry(5).Key());
    EXPECT_EQ(Text(db.GetString("k0copy", "")), "value 0");
    EXPECT_EQ(Text(db.GetString("value 3", "")), "k5");

    db.Set("text", "inner = 1\n");
    // The text being parsed is owned by an entry that ParseText clears, yet the result is still
    // the parsed content.
    db.ParseText(db.Entry(db.Count() - 1).Value());
    EXPECT_EQ(Structure(db), "[inner]=[1]");
}

TEST(KrDataBase, IsAnObjectWithTheBaseName)
{
    // The object is reference counted: it is created with new and freed by Release. ClassName
    // gives the base name, and Cast accepts only that name.
    KrDataBase* db = new KrDataBase;
    EXPECT_STREQ(db->ClassName(), "KrObject");
    EXPECT_EQ(db->Cast("KrObject"), db);
    EXPECT_EQ(db->Cast("KrDataBase"), nullptr);
    db->Release();
}

// A level of many keys, some of them twice, in an order unlike that of their names.
std::string ManyKeysText(int count)
{
    // Since 37 shares no factor with any count used, i*37 % count visits each key once in
    // scrambled order. For count 16, i=1 gives k5. Every third i then appends a duplicate, which
    // adds (count+2)/3 lines.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "k" + std::to_string(i * 37 % count) + " = first" + std::to_string(i) + "\n";
    for (int i = 0; i < count; i += 3)
        text += "k" + std::to_string(i * 37 % count) + " = again" + std::to_string(i) + "\n";
    return text;
}

// The first entry with the key, found by reading every entry in order.
int32_t FirstByScan(const KrDataBase& db, const KrString& key)
{
    for (int32_t i = 0; i < db.Count(); ++i)
    {
        if (db.Entry(i).Key() == key)
            return i;
    }
    return -1;
}

TEST(KrDataBase, LookupsAnswerTheFirstEntryOfAKeyAsTheLevelGrows)
{
    // Counts around 16, plus one far larger, are each checked against a plain linear scan.
    for (int count : {1, 15, 16, 17, 1000})
    {
        KrDataBase db;
        db.ParseText(ManyKeysText(count).c_str());
        for (int32_t i = 0; i < db.Count(); ++i)
        {
            const KrString& key = db.Entry(i).Key();
            const int32_t first = FirstByScan(db, key);
            ASSERT_EQ(db.Find(key), first) << Text(key) << " of " << count;
            EXPECT_EQ(Text(db.GetString(key, "none")), Text(db.Entry(first).Value())) << Text(key) << " of " << count;
        }
        // New keys after the look-ups, each answering at once; the old ones still do.
        for (int i = 0; i < count; ++i)
        {
            const KrString key = KrString::Format("new%d", i);
            db.Set(key, KrString::Format("%d", i));
            ASSERT_EQ(db.GetInt(key, -1), i) << count;
        }
        for (int32_t i = 0; i < db.Count(); ++i)
            ASSERT_EQ(db.Find(db.Entry(i).Key()), FirstByScan(db, db.Entry(i).Key())) << count;
        EXPECT_EQ(db.Find("missing"), -1);
        // For count 16 this is 16 + 6 duplicates + 16 new keys, which is 38.
        EXPECT_EQ(db.Count(), count + (count + 2) / 3 + count); // Set changed no old entry
    }
}

TEST(KrDataBase, SetChangesTheFirstOfTwoEntriesAndParseTextForgetsTheOldKeys)
{
    KrDataBase db;
    db.ParseText("k = 1\nk = 2\nother = 3\n");
    EXPECT_EQ(Text(db.GetString("k", "")), "1");
    db.Set("k", "changed");
    EXPECT_EQ(Structure(db), "[k]=[changed][k]=[2][other]=[3]");

    db.ParseText("other = 4\nk = 5\n"); // after look-ups: every key has moved
    EXPECT_EQ(db.Find("k"), 1);
    EXPECT_EQ(Text(db.GetString("k", "")), "5");
    EXPECT_EQ(Text(db.GetString("other", "")), "4");
    db.ParseText("x = 1\n");
    EXPECT_FALSE(db.Exists("k"));
    EXPECT_EQ(db.Find("x"), 0);
}

TEST(KrDataBase, KeysCompareAsTextsInPathsAndFind)
{
    KrDataBase db;
    db.Set("k", "1");
    db.Set("Section/Inner", "2");
    const KrString cut("k\0tail", 6, false); // a zero byte ends the text of a key
    const KrString cutSection("Section\0x/Inner", 15, false);
    // Find does not split paths, so "Section/Inner" is no top-level key. A zero byte cuts a key's
    // text, and Find matches whole keys only, so prefixes, case changes and trailing spaces fail.
    const std::pair<KrString, int32_t> finds[] = {
        {"k", 0}, {cut, 0}, {"K", -1}, {"k ", -1}, {"", -1}, {"Section", 1}, {"Sectio", -1}, {"Section/Inner", -1},
    };
    for (const auto& c : finds)
        EXPECT_EQ(db.Find(c.first), c.second) << Text(c.first);
    EXPECT_EQ(Text(db.GetString(cut, "")), "1");
    // Within a path the zero byte cuts only its component, so "Section\0x" matches Section and
    // "/Inner" is still followed.
    EXPECT_EQ(Text(db.GetString(cutSection, "")), "2");
    EXPECT_EQ(db.Count(), 2);
}

TEST(KrDataBase, LookupsOfAConstDataBaseAndOfSharedChildren)
{
    KrDataBase db;
    for (int i = 0; i < 100; ++i)
        db.Set(KrString::Format("Section/k%d", i), KrString::Format("%d", i));
    const KrDataBase& reader = db;
    EXPECT_EQ(reader.GetInt("Section/k42", -1), 42);
    EXPECT_TRUE(reader.Exists("Section/k99"));

    // A copied entry shares its child: what is set through one is found through the other.
    KrDBData copy(db.Entry(0));
    db.Set("Section/late", "x");
    // The child already holds k0 to k99, so "late" lands at index 100.
    EXPECT_EQ(copy.Child()->Find("late"), 100);
    EXPECT_EQ(Text(copy.Child()->GetString("k7", "")), "7");
}

TEST(KrDataBase, ToTextKeepsTheOrderOfInsertion)
{
    KrDataBase db;
    std::string expected;
    // Because 7 shares no factor with 200, the keys are distinct in scrambled order. For example,
    // i=1 gives k7 and i=29 gives k3.
    for (int i = 0; i < 200; ++i)
    {
        const std::string key = "k" + std::to_string(i * 7 % 200);
        db.Set(key.c_str(), "v");
        expected += key + " = v\n";
    }
    for (int i = 199; i >= 0; i -= 2)
        db.Set(("k" + std::to_string(i)).c_str(), "v"); // existing keys stay where they are
    EXPECT_EQ(Text(db.ToText()), expected);
}

TEST(KrDataBase, QuotedFieldsAreWrittenAsQuoteGivesThem)
{
    const KrString fields[] = {
        "two words", "say \"hi\"", "back\\slash and space", "\\\"", "tab\there", "cr\rlf\n", "\"", " ",
        KrString("cut at\0zero", 11, false),
    };
    for (const KrString& field : fields)
    {
        KrDataBase db;
        db.Set("k", field);
        EXPECT_EQ(Text(db.ToText()), "k = " + Text(field.Quote()) + "\n") << Text(field);
        KrDataBase keyed;
        keyed.Set(field, "v");
        EXPECT_EQ(Text(keyed.ToText()), Text(field.Quote()) + " = v\n") << Text(field);
    }
}

TEST(KrDataBase, DeepNestingIsIndentedByOneTabPerLevel)
{
    // Depths on both sides of 16 and one well beyond, each with depth tabs before the innermost
    // entry.
    for (int depth : {1, 16, 17, 40})
    {
        KrDataBase db;
        std::string path = "k";
        for (int i = 0; i < depth; ++i)
            path += "/k";
        db.Set(path.c_str(), "v");
        const std::string text = Text(db.ToText());
        EXPECT_NE(text.find("\n" + std::string(size_t(depth), '\t') + "k = v\n"), std::string::npos) << depth;
        // No line may be indented past the deepest level.
        EXPECT_EQ(text.find(std::string(size_t(depth) + 1, '\t')), std::string::npos) << depth;
        KrDataBase back;
        back.ParseText(db.ToText());
        EXPECT_EQ(Structure(back), Structure(db));
    }
}

class KrDataBaseFiles : public ::testing::Test
{
protected:
    // Restores the default creator after tests that inject one.
    void TearDown() override { KrPlatformSetFileCreator(nullptr); }

    KrFileSpec StateFileSpec(const char* name = "MonitorSimulation.txt") const { return KrFileSpec(temp.Path(name).c_str()); }

    KrTempFolder temp;
};

TEST_F(KrDataBaseFiles, SaveWritesToTextAndLoadReadsItBack)
{
    KrDataBase db;
    db.Set("Display0", "Left");
    db.Set("Left/VeltPort", "0");
    db.Set("Left/_RLUT", " 0.000000 0.003922");
    // Save writes exactly the text ToText gives and leaves no extra file in the folder.
    db.Save(StateFileSpec());
    EXPECT_EQ(KrTempFolder::Read(temp.Path("MonitorSimulation.txt")), Text(db.ToText()));
    EXPECT_EQ(temp.Names(), std::set<std::string>{"MonitorSimulation.txt"});

    db.Set("Left/_Connected", "true");
    db.Save(StateFileSpec());
    KrDataBase loaded;
    // Load replaces existing content, so "stale" must disappear.
    loaded.Set("stale", "gone");
    loaded.Load(StateFileSpec());
    EXPECT_EQ(Structure(loaded), Structure(db));
    EXPECT_EQ(temp.Names(), std::set<std::string>{"MonitorSimulation.txt"});
}

TEST_F(KrDataBaseFiles, LoadingAMissingFileRaisesTheOpenError)
{
    KrDataBase db;
    try
    {
        db.Load(StateFileSpec());
        ADD_FAILURE() << "nothing raised";
    }
    catch (const KrError& error)
    {
        // The error carries code 12, and its name states the open mode, the errno and the full
        // path.
        EXPECT_EQ(error.Code(), 12);
        EXPECT_EQ(error.Name(), "FileNotOpen (for reading, errno=" + std::to_string(ENOENT) + "): " +
                                    temp.Path("MonitorSimulation.txt"));
    }
}

TEST_F(KrDataBaseFiles, LoadReadsRawBytesAndMalformedFilesRaise)
{
    // The length 11 keeps the embedded zero byte. Load must skip the BOM and keep the zero byte
    // inside the value.
    KrTempFolder::Write(temp.Path("MonitorSimulation.txt"), std::string("\xEF\xBB\xBFk = v\0w\n", 11));
    KrDataBase db;
    db.Load(StateFileSpec());
    EXPECT_EQ(Structure(db), std::string("[k]=[v\0w]", 9));

    KrTempFolder::Write(temp.Path("MonitorSimulation.txt"), "k=v\n");
    EXPECT_RAISES(db.Load(StateFileSpec()), KrErrFormatErr);
}

// Saving twice replaces the file that the first save made.
TEST_F(KrDataBaseFiles, SavesAgainAndLoadsInAFolderNamedBeyondAscii)
{
    const std::string folder = temp.Path("Kalibrierung-\xC3\xA4\xE2\x82\xAC");
    // u8path reads the name as UTF-8, so the folder is created under the intended non-ASCII name
    // on every platform.
    std::filesystem::create_directory(std::filesystem::u8path(folder));
    const KrFileSpec fileSpec((folder + "/MonitorSimulation.txt").c_str());
    KrDataBase db;
    db.Set("Left/_Brightness", "0.250000");
    db.Save(fileSpec);
    db.Set("Left/_Brightness", "0.500000");
    db.Save(fileSpec);
    KrDataBase loaded;
    loaded.Load(fileSpec);
    EXPECT_EQ(Text(loaded.GetString("Left/_Brightness", "")), "0.500000");
}

TEST_F(KrDataBaseFiles, ASaveThatFailsLeavesTheOldFileByteForByte)
{
    const std::string old = "# prepared by hand\r\nDisplay0 = Left\nLeft = \n{\n  VeltPort = 0\n}\n";
    KrTempFolder::Write(temp.Path("MonitorSimulation.txt"), old);
    KrDataBase db;
    db.Load(StateFileSpec());
    db.Set("Left/_Brightness", "0.500000");

    // The injected creator makes writing fail. The save must report a write failure for the target
    // path, keep the old bytes, and leave no temporary file behind.
    KrPlatformSetFileCreator(KrCreateUnwritableFile);
    EXPECT_TRUE(KrRaisesWriteFailed([&] { db.Save(StateFileSpec()); }, temp.Path("MonitorSimulation.txt")));
    EXPECT_EQ(KrTempFolder::Read(temp.Path("MonitorSimulation.txt")), old);
    EXPECT_EQ(temp.Names(), std::set<std::string>{"MonitorSimulation.txt"});

    // With the default creator restored the same save succeeds, showing the failed attempt kept
    // db's content.
    KrPlatformSetFileCreator(nullptr);
    db.Save(StateFileSpec());
    KrDataBase loaded;
    loaded.Load(StateFileSpec());
    EXPECT_EQ(Text(loaded.GetString("Left/_Brightness", "")), "0.500000");
}
}
