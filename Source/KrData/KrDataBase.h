// A small hierarchical settings store kept in a text file: ordered key-value entries, any of
// which may own a nested data base. Entries are addressed by paths such as "Display0/Gain":
// one leading '/' is ignored, a trailing '/' adds nothing, and each component is the key of
// the first entry that has it.
#pragma once

#include "KrCore/KrObject.h"
#include "KrCore/KrString.h"
#include "KrData/KrDBData.h"
#include "KrData/KrList.h"

#include <cstdint>
#include <vector>

class KrFileSpec;

class KrDataBase : public KrObject
{
public:
    KrDataBase() = default;
    ~KrDataBase() noexcept override = default;

    // Replaces the content by the file's (read in binary form).
    void Load(const KrFileSpec& fileSpec);
    // Writes ToText to the file as a whole: a save that fails leaves the old file as it was.
    void Save(const KrFileSpec& fileSpec) const;
    // Replaces the content by the entries read from text. Malformed entries raise KrFormatErr,
    // a block before any entry of its level KrIndexError, nesting deeper than kMaxNesting
    // levels KrFormatErr; the entries read before the failure stay.
    void ParseText(const KrString& text);
    KrString ToText() const;
    // Appends the text of the entries, each line indented by depth TABs.
    void AppendText(KrString& text, int32_t depth) const;

    bool Exists(const KrString& path) const;
    KrString GetString(const KrString& path, const KrString& defaultText) const;
    // The value as a decimal number (0 when it is none), or defaultValue when nothing is there.
    int32_t GetInt(const KrString& path, int32_t defaultValue) const;
    // Creates the entry and every data base on the way as needed, then sets the value.
    void Set(const KrString& path, const KrString& value);
    // The child of the entry at path, borrowed. With create, whatever is missing is created
    // first; without it, null when anything is missing.
    KrDataBase* GetChild(const KrString& path, bool create);

    int32_t Count() const { return entries.Count(); }
    const KrDBData& Entry(int32_t index) const { return entries.At(index); }
    // The index of the first entry of this level whose key equals key, or -1. Keys compare as
    // texts, up to a first zero byte, as path components do.
    int32_t Find(const KrString& key) const { return Find(key.Text(), key.Length()); }

    static constexpr int32_t kMaxNesting = 1000;

private:
    // A slot of the key index: the position + 1 of the first entry with a key (0 when the slot
    // is free) and that key's hash.
    struct IndexSlot
    {
        int32_t position;
        uint32_t hash;
    };

    // The entry at path, or null; with create, missing entries and data bases are made.
    KrDBData* Walk(const KrString& path, bool create);
    // Reads items into this level until its '}' or the end of the text.
    void ReadLevel(const KrString& text, int32_t& position, int32_t depth);
    // As Find, for the key's bytes.
    int32_t Find(const char* key, int32_t length) const;
    KrDBData& AppendEntry(const KrDBData& entry);
    // Adds the entry at position unless an earlier entry has its key.
    void IndexEntry(int32_t position) const;
    // The slot holding the key, or the free slot where it would go.
    IndexSlot& SlotOf(const char* key, int32_t length, uint32_t hash) const;
    // Moves the index into size slots (a power of two).
    void ResizeIndex(size_t size) const;

    KrList<KrDBData> entries;
    // Open addressing over the entries' positions, so that the index never points into storage
    // that moves when the list grows. Built by the first look-up, kept by every append; empty
    // until then. A cache: look-ups of a const data base may build it.
    mutable std::vector<IndexSlot> index;
    mutable int32_t indexedKeys = 0;
};
