// Localised texts: resources holding one table of sentences (an id, the authors' raw text and the
// translation in the loaded language each), and the localisation layer's resolver through which
// localised sentences find their texts. The resolver is installed at start-up. A text is a family
// of files, each a list of strings: the ids (the resource's own file P), the translations
// (P + ".Lang" + language code) and the raw texts (P + ".LangRAW"). A text follows the language
// slot its file name names ("Common~GAM.csv" follows "GAM"), else "SYS", and reloads itself when
// that slot changes language (its listeners hear events 1 and 3 around the reload).
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/Language.h"
#include "kernel/text/String.h"
#include "resources/Library.h"
#include "resources/LocalSentence.h"

#include <atomic>
#include <cassert>
#include <utility>

// One list of a text's table. A loaded list keeps only where each string lies in the text's files
// (4 bytes a string) and makes a string the first time it is asked for, borrowing its bytes (or
// sharing a fixed text): the load builds no string object. Changed through anything but the
// text's reader, it becomes a vector of strings of its own. Either way a string handed out stays
// valid until the list is emptied or assigned.
class qCLocalTextList
{
public:
    using qCVector = qCTVector<qCTString<>>;

    // Walks the list by index; each string is made as it is reached.
    class qCIterator
    {
    public:
        qCIterator(const qCLocalTextList* list, u32 index) : m_pList(list), m_uIndex(index) {}
        const qCTString<>& operator*() const { return (*m_pList)[m_uIndex]; }
        qCIterator& operator++()
        {
            ++m_uIndex;
            return *this;
        }
        bool operator!=(const qCIterator& other) const { return m_uIndex != other.m_uIndex; }
        bool operator==(const qCIterator& other) const { return m_uIndex == other.m_uIndex; }

    private:
        const qCLocalTextList* m_pList;
        u32 m_uIndex;
    };

    qCLocalTextList() = default;
    // Copies own their bytes.
    qCLocalTextList(const qCLocalTextList& other) : m_vStrings(other.ToVector()) {}
    qCLocalTextList& operator=(const qCLocalTextList& other)
    {
        if (this != &other)
            *this = other.ToVector();
        return *this;
    }
    qCLocalTextList& operator=(const qCVector& strings)
    {
        Clear();
        m_vStrings = strings;
        return *this;
    }
    qCLocalTextList& operator=(qCVector&& strings)
    {
        Clear();
        m_vStrings = std::move(strings);
        return *this;
    }
    ~qCLocalTextList() { Clear(); }

    u32 GetCount() const { return m_bBorrowed ? m_uCount : m_vStrings.GetCount(); }
    bool IsEmpty() const { return GetCount() == 0; }
    const qCTString<>& operator[](u32 index) const
    {
        assert(index < GetCount());
        if (!m_bBorrowed)
            return m_vStrings[index];
        if (index >= m_uRead)
            return EmptyText();
        const u8 state = std::atomic_ref<u8>(m_pStates[index]).load(std::memory_order_acquire);
        if (state & kMade) [[likely]]
            return m_vSlots.GetData()[index];
        return Make(index);
    }
    qCTString<>& operator[](u32 index)
    {
        OwnStrings();
        return m_vStrings[index];
    }
    // The bytes of a string without making it.
    qCTStringRef<> GetView(u32 index) const
    {
        assert(index < GetCount());
        if (!m_bBorrowed)
            return m_vStrings[index];
        if (index >= m_uRead)
            return qCTStringRef<>();
        return qCTStringRef<>(m_pBase + m_pOffsets[index] + 4, m_pOffsets[index + 1] - m_pOffsets[index] - 4);
    }
    qCIterator begin() const { return qCIterator(this, 0); }
    qCIterator end() const { return qCIterator(this, GetCount()); }
    // A copy whose strings own their bytes (shared fixed texts stay shared).
    qCVector ToVector() const
    {
        qCVector out;
        out.Reserve(GetCount());
        for (u32 i = 0; i < GetCount(); ++i)
            out.Append((*this)[i]);
        return out;
    }
    operator qCVector() const { return ToVector(); }

    qCTString<>* Append(const qCTString<>& text)
    {
        OwnStrings();
        return m_vStrings.Append(text);
    }
    qCTString<>* Append(qCTString<>&& text)
    {
        OwnStrings();
        return m_vStrings.Append(std::move(text));
    }
    void Clear()
    {
        m_vStrings.Clear();
        // Made strings borrow or share: nothing of theirs to release.
        m_vSlots.ClearWithoutDestroying();
        m_vPlaces.Clear();
        m_pBase = nullptr;
        m_pOffsets = nullptr;
        m_pStates = nullptr;
        m_uRead = 0;
        m_uCount = 0;
        m_bBorrowed = false;
        m_bNulls = false;
    }

private:
    friend class qCLocalText;

    static constexpr u8 kMade = 1;
    static constexpr u8 kMaking = 2;

    static const qCTString<>& EmptyText();
    const qCTString<>& Make(u32 index) const;
    // The string at index constructed in slot; in a list of translations one reading "<null>" is
    // made as the shared "<null>" text.
    void MakeAt(qCTString<>* slot, u32 index) const;
    // A borrowed list turned into strings of its own; strings handed out before stay valid.
    void OwnStrings();

    // For the reader: emptied and given room for the places of room strings, whose bytes are in
    // the block at base (terminated there as they are made); nulls for translations. Returns the
    // places (room + 1 offsets).
    u32* BeginBorrowing(u8* base, u32 room, bool nulls);
    // The strings placed so far: read of them, count as the list's count (cut, or padded with
    // empty strings).
    void SetBorrowedCount(u32 read, u32 count)
    {
        m_uRead = read;
        m_uCount = count;
    }

    qCVector m_vStrings;
    // The loaded form: the place of each string (its length word's offset in the block, and one
    // past the last string, so that a length is the distance to the next place less the length
    // word) followed by a state byte a string, and room for the strings made so far.
    qCTVector<u32> m_vPlaces;
    mutable qCVector m_vSlots;
    char* m_pBase = nullptr;
    const u32* m_pOffsets = nullptr;
    u8* m_pStates = nullptr;
    u32 m_uRead = 0;
    u32 m_uCount = 0;
    bool m_bBorrowed = false;
    bool m_bNulls = false;
};

class qCLocalText : public qIResource
{
    Q_META_CLASS(qCLocalText, 22016549u)

public:
    qCLocalText() = default;
    // Stops following the slot.
    ~qCLocalText() override;

    // Reads the family of the database entry's file in the slot's language; a failure (logged,
    // naming the file) leaves the text empty and the library keeps it as default.
    bool Load() override;
    bool LoadFile(const qCTString<>& path) override;
    // One file of the family held in memory: false for a rejected version, count or string, or a
    // short read (the strings read so far stay). With expected above 0 the list is cut or padded
    // with empty strings to that many.
    static bool ReadStrings(const u8* data, u64 size, u32 expected, qCTVector<qCTString<>>& out);
    // The same read in place: data holds size bytes and one spare byte after them, and the strings
    // borrow their bytes from it (terminated in place, so data is changed). Translations are not
    // told apart here: "<null>" stays a string like any other.
    static bool ReadStringsInPlace(u8* data, u64 size, u32 expected, qCTVector<qCTString<>>& out);
    // A file of the family read whole into bytes, its strings borrowing from bytes: a missing one
    // with expected above 0 gives that many empty strings.
    static bool ReadStringsFile(const qCTString<>& path, u32 expected, qCTVector<qCTString<>>& out,
                                qCTVector<u8>& bytes);
    // Loaded as default: no language and no sentences.
    void MarkMissing() override;
    // Unloaded: no language and no sentences.
    void Reset() override;

    bool IsLoadedAsDefault() const { return IsMissing(); }

    // The text shown for a sentence: "<default sentence>" for a text loaded as default,
    // "<no sentence, invalid sentence index>" past the table, empty for a "<null>" translation,
    // else the translation, the raw text or the id, the first not empty, else
    // "<empty sentence, empty raw, no id>".
    const qCTString<>& GetSentence(u32 index) const;
    const qCTString<>& GetId(u32 index) const;
    const qCTString<>& GetRaw(u32 index) const;
    // The first sentence whose id equals id (byte for byte), or starts with prefix; -1 when none.
    i32 FindSentence(const qCTStringRef<>& id) const;
    i32 FindSentenceByPrefix(const qCTStringRef<>& prefix) const;
    i32 FindByTranslation(const qCTStringRef<>& text) const;
    i32 FindByRaw(const qCTStringRef<>& text) const;
    u32 GetSentenceCount() const { return m_vTranslations.GetCount(); }

    // The translations of a load: each one reading "<null>" becomes the shared "<null>" text,
    // which shows as an empty sentence instead of falling back to the raw text.
    void SetTranslations(const qCTVector<qCTString<>>& translations);
    void SetTranslations(qCTVector<qCTString<>>&& translations);

    // The loaded table's strings borrow their bytes from the text (the files as read), which lets
    // them go only when the table is emptied (an unload, a failed load or the next load): a text
    // handed out is valid until then, and every copy made of it copies its bytes.
    u32 m_uLanguage = qLanguageNone;
    qCTString<> m_sSlot;
    qCLocalTextList m_vIds;
    qCLocalTextList m_vRaws;
    qCLocalTextList m_vTranslations;

private:
    void Empty();
    // The three files of the family read into one block in place (translations reading "<null>"
    // become the shared one); false on any failure, leaving what was read for Empty.
    // failed: the file that could not be opened, null when the contents are at fault.
    bool ReadFamily(const qCTString<>& path, const qCTString<>& languagePath, const qCTString<>& rawPath,
                    const qCTString<>*& failed);
    // The slot's listener: the resource system reloads a text it loaded; a text read straight
    // from a file reads that file again.
    void OnSlotLanguage(const qCTStringRef<qChar>& slot, u32 oldLanguage, u32 newLanguage);

    qCTString<> m_sPath;
    // The family's files as read, which the table's strings point into.
    qCTVector<u8> m_vBytes;
    bool m_bFollowsSlot = false;
};

using qCLocalTextRef = qCTResourceRef<qCLocalText>;
using qCLocalTextPtr = qCTResourcePtr<qCLocalText>;

qCTLibrary<qCLocalText>& GetLocalTextLibrary();

// The resolver the start-up hook installs into localised sentences.
qILocalTextResolver& GetLocalTextResolverOfTexts();
// The hook's callback: start installs the resolver, stop removes it.
void LocalTextResolverHook(bool start);
