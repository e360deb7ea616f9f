/*
 * Reads and writes the text form of a hierarchical key-value data base and answers path look-ups
 * on it. Load reads a whole file and hands it to ParseText, which clears the entries and the
 * index, skips a byte-order mark and an optional outer brace, and lets ReadLevel read entries
 * recursively, each '{' block going into a new child of the entry read just before it. Look-ups go
 * through Walk, which splits a path at '/' and calls Find on each level. Find builds an
 * open-addressing hash index on its first use, and AppendEntry keeps that index current from then
 * on. The index maps a key only to its first entry, so later duplicates stay in the list and are
 * written out, but are never found.
 */
#include "KrData/KrDataBase.h"

#include "KrCore/KrError.h"
#include "Krio/KrFile.h"
#include "Krio/KrFileSpec.h"

#include <cstring>
#include <functional>
#include <string_view>

namespace
{
const char kByteOrderMark[] = "\xEF\xBB\xBF";
const int32_t kByteOrderMarkLength = 3;
// SlotOf and ResizeIndex reduce a hash with size - 1 as a mask, so every index size must be a
// power of two; it starts here and doubles.
const size_t kInitialIndexSlots = 16;

// Passes over whitespace and comments, to where the next item may start. A "#{" comment runs
// to the first line that starts with "#}" and ends after its '}'; any other '#' comments out
// the rest of its line.
void SkipToItem(const char* bytes, int32_t length, int32_t& position)
{
    while (position < length)
    {
        if (KrIsWhitespace(bytes[position]))
        {
            ++position;
        }
        else if (bytes[position] != '#')
        {
            return;
        }
        else if (position + 1 < length && bytes[position + 1] == '{')
        {
            int32_t at = position + 2;
            // Stops at a line end followed by "#}". For "#{ a\n#} b" the scan stops at the '\n',
            // position moves to the blank after '}', and " b" is read as items again.
            while (at + 2 < length && !(KrIsLineEnd(bytes[at]) && bytes[at + 1] == '#' && bytes[at + 2] == '}'))
                ++at;
            position = at + 2 < length ? at + 3 : length; // an unclosed comment runs to the end
        }
        else
        {
            ++position;
            while (position < length && !KrIsLineEnd(bytes[position]))
                ++position;
        }
    }
}

// Where the top level starts: after a byte-order mark and inside an outer brace pair.
int32_t TopLevelStart(const KrString& text)
{
    const char* bytes = text.Text();
    const int32_t length = text.Length();
    int32_t start = 0;
    if (length >= kByteOrderMarkLength && std::memcmp(bytes, kByteOrderMark, kByteOrderMarkLength) == 0)
        start = kByteOrderMarkLength;
    int32_t first = start;
    SkipToItem(bytes, length, first);
    // Only a '{' as the first item opens an outer brace; its '}' ends the top-level ReadLevel, and
    // nothing after it is read.
    return first < length && bytes[first] == '{' ? first + 1 : start;
}

uint32_t HashOf(const char* key, int32_t length)
{
    // Both indexing (keys measured by strlen) and look-ups (cut at a zero byte) hash exactly the
    // bytes they compare, so equal keys always land on the same probe chain.
    return static_cast<uint32_t>(std::hash<std::string_view>()(std::string_view(key, static_cast<size_t>(length))));
}

// Keys compare as zero-terminated texts; key holds length bytes, none of them zero.
bool KeyEquals(const KrString& entryKey, const char* key, int32_t length)
{
    const char* bytes = entryKey.Text();
    // The check of bytes[length] rejects longer entry keys: "Gain2" against "Gain" passes strncmp
    // but has '2' there. A shorter key such as "Ga" already differs inside strncmp, at its
    // terminating zero.
    return std::strncmp(bytes, key, static_cast<size_t>(length)) == 0 && bytes[length] == '\0';
}
}

void KrDataBase::Load(const KrFileSpec& fileSpec)
{
    KrFile file;
    file.SetFileSpec(fileSpec);
    file.Open(KrFileModeRead, false);
    const KrString text = file.ReadAll();
    // The file is closed before parsing, so a KrFormatErr from ParseText comes with the file
    // already closed.
    file.Close();
    ParseText(text);
}

void KrDataBase::Save(const KrFileSpec& fileSpec) const
{
    KrFile::Replace(fileSpec, ToText());
}

void KrDataBase::ParseText(const KrString& text)
{
    const KrString source(text); // text may be a value of an entry that Clear drops
    entries.Clear();
    // An empty index makes the next Find rebuild it from the new entries, and indexedKeys must
    // restart at zero with it because the load check in IndexEntry counts from it.
    index = std::vector<IndexSlot>();
    indexedKeys = 0;
    int32_t position = TopLevelStart(source);
    ReadLevel(source, position, 0);
}

void KrDataBase::ReadLevel(const KrString& text, int32_t& position, int32_t depth)
{
    const char* bytes = text.Text();
    const int32_t length = text.Length();
    for (;;)
    {
        SkipToItem(bytes, length, position);
        if (position >= length)
            return;
        // The byte is consumed. A '}' ends this level: for a child, the brace closing its block,
        // and at the top level, the outer brace or a stray one.
        const char first = bytes[position++];
        if (first == '}')
            return;
        if (first == '{')
        {
            // A block belongs to the last entry read at this level; a second block after the same
            // entry replaces the first one through NewChild.
            if (entries.Count() == 0)
                KR_RAISE(KrErrIndexError);
            // The top level has depth 0, so at most kMaxNesting levels can nest below it, which
            // bounds the recursion.
            if (depth >= kMaxNesting)
                KR_RAISE(KrErrFormatErr);
            entries.At(entries.Count() - 1).NewChild()->ReadLevel(text, position, depth + 1);
            continue;
        }
        // An entry written as "<key = value>" must be followed by '>', with whitespace or comments
        // allowed before it.
        const bool bracketed = first == '<';
        if (!bracketed)
            --position; // the byte starts the entry
        KrDBData entry;
        entry.Parse(text, position);
        AppendEntry(entry);
        if (bracketed)
        {
            SkipToItem(bytes, length, position);
            if (position >= length || bytes[position] != '>')
                KR_RAISE(KrErrFormatErr);
            ++position;
        }
    }
}

KrString KrDataBase::ToText() const
{
    KrString text;
    AppendText(text, 0);
    return text;
}

void KrDataBase::AppendText(KrString& text, int32_t depth) const
{
    for (int32_t i = 0; i < entries.Count(); ++i)
        entries.At(i).ToText(text, depth);
}

KrDBData* KrDataBase::Walk(const KrString& path, bool create)
{
    const KrString kept(path); // path may be a key of an entry that moves when entries grow
    const char* bytes = kept.Text();
    // "/Display0/Gain/" gives from 1 and end 14, so the components are "Display0" and "Gain". An
    // empty path, or "/", looks up the empty key.
    int32_t from = kept.Length() > 0 && bytes[0] == '/' ? 1 : 0;
    int32_t end = kept.Length();
    if (end > from && bytes[end - 1] == '/')
        --end;

    KrDataBase* level = this;
    for (;;)
    {
        // The search is bounded by end, so a trailing '/' is never taken as a separator; "a//b"
        // looks up an empty key between the two slashes.
        const void* slash = std::memchr(bytes + from, '/', static_cast<size_t>(end - from));
        const int32_t to = slash != nullptr ? static_cast<int32_t>(static_cast<const char*>(slash) - bytes) : end;
        const int32_t found = level->Find(bytes + from, to - from);
        KrDBData* entry = found >= 0 ? &level->entries.At(found) : nullptr;
        if (entry == nullptr && !create)
            return nullptr;
        if (entry == nullptr)
            entry = &level->AppendEntry(KrDBData(KrString(bytes + from, to - from, false), KrString()));
        if (to >= end)
            return entry;
        if (entry->Child() == nullptr && !create)
            return nullptr;
        level = entry->Child() != nullptr ? entry->Child() : entry->NewChild();
        from = to + 1;
    }
}

int32_t KrDataBase::Find(const char* key, int32_t length) const
{
    // Cutting at a zero byte matches IndexEntry, which measures keys with strlen: a key "ab\0c" of
    // length 4 is looked up as "ab".
    const void* zero = std::memchr(key, '\0', static_cast<size_t>(length));
    if (zero != nullptr)
        length = static_cast<int32_t>(static_cast<const char*>(zero) - key);
    if (index.empty())
    {
        // IndexEntry may double the index while it is being built here, since it keeps the index
        // at most half full.
        ResizeIndex(kInitialIndexSlots);
        for (int32_t i = 0; i < entries.Count(); ++i)
            IndexEntry(i);
    }
    const IndexSlot& slot = SlotOf(key, length, HashOf(key, length));
    // Positions are stored plus one so that 0 can mark a free slot; a free slot therefore gives
    // -1.
    return slot.position - 1;
}

KrDBData& KrDataBase::AppendEntry(const KrDBData& entry)
{
    entries.Append(entry);
    const int32_t position = entries.Count() - 1;
    if (!index.empty())
        IndexEntry(position);
    return entries.At(position);
}

void KrDataBase::IndexEntry(int32_t position) const
{
    const char* key = entries.At(position).Key().Text();
    const int32_t length = static_cast<int32_t>(std::strlen(key));
    const uint32_t hash = HashOf(key, length);
    IndexSlot& slot = SlotOf(key, length, hash);
    // A slot already taken by an earlier entry with the same key is kept, so Find returns the
    // first such entry.
    if (slot.position != 0)
        return;
    slot = IndexSlot{position + 1, hash};
    // With 16 slots, the ninth key makes 18 > 16 and moves the index into 32 slots.
    if (2 * size_t(++indexedKeys) > index.size()) // at most half full keeps probes short
        ResizeIndex(2 * index.size());
}

KrDataBase::IndexSlot& KrDataBase::SlotOf(const char* key, int32_t length, uint32_t hash) const
{
    const size_t mask = index.size() - 1;
    // Linear probing. Because the index is never more than half full, a free slot always exists
    // and the loop ends.
    for (size_t at = hash & mask;; at = (at + 1) & mask)
    {
        IndexSlot& slot = index[at];
        if (slot.position == 0 || (slot.hash == hash && KeyEquals(entries.At(slot.position - 1).Key(), key, length)))
            return slot;
    }
}

void KrDataBase::ResizeIndex(size_t size) const
{
    // The stored hashes place the old slots again without hashing the keys anew, and no keys are
    // compared because the old slots hold distinct keys.
    std::vector<IndexSlot> old(size, IndexSlot{0, 0});
    old.swap(index);
    const size_t mask = size - 1;
    for (const IndexSlot& slot : old)
    {
        if (slot.position == 0)
            continue;
        size_t at = slot.hash & mask;
        while (index[at].position != 0)
            at = (at + 1) & mask;
        index[at] = slot;
    }
}

bool KrDataBase::Exists(const KrString& path) const
{
    // Walking without create changes no entry.
    return const_cast<KrDataBase*>(this)->Walk(path, false) != nullptr;
}

KrString KrDataBase::GetString(const KrString& path, const KrString& defaultText) const
{
    const KrDBData* entry = const_cast<KrDataBase*>(this)->Walk(path, false);
    return entry != nullptr ? entry->Value() : defaultText;
}

int32_t KrDataBase::GetInt(const KrString& path, int32_t defaultValue) const
{
    const KrDBData* entry = const_cast<KrDataBase*>(this)->Walk(path, false);
    return entry != nullptr ? entry->Value().ToLong() : defaultValue;
}

void KrDataBase::Set(const KrString& path, const KrString& value)
{
    const KrString kept(value); // value may live in an entry that moves when entries grow
    Walk(path, true)->SetValue(kept);
}

KrDataBase* KrDataBase::GetChild(const KrString& path, bool create)
{
    KrDBData* entry = Walk(path, create);
    if (entry == nullptr)
        return nullptr;
    if (entry->Child() == nullptr && create)
        return entry->NewChild();
    return entry->Child();
}
