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

#include <cassert>
#include <utility>

// One list of a text's table: a vector of strings that knows when none of them owns its bytes (the
// loaded ones borrow from the text's files or share a fixed text), so that it is emptied without a
// call per string. Changed through anything but the text's reader, it counts as owning.
class qCLocalTextList
{
public:
    using qCVector = qCTVector<qCTString<>>;

    qCLocalTextList() = default;
    qCLocalTextList(const qCLocalTextList& other) : m_vStrings(other.m_vStrings) {}
    qCLocalTextList& operator=(const qCLocalTextList& other)
    {
        if (this != &other)
            *this = other.m_vStrings;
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

    u32 GetCount() const { return m_vStrings.GetCount(); }
    bool IsEmpty() const { return m_vStrings.IsEmpty(); }
    const qCTString<>& operator[](u32 index) const { return m_vStrings[index]; }
    qCTString<>& operator[](u32 index)
    {
        m_bBorrowed = false;
        return m_vStrings[index];
    }
    const qCTString<>* begin() const { return m_vStrings.begin(); }
    const qCTString<>* end() const { return m_vStrings.end(); }
    const qCVector& GetVector() const { return m_vStrings; }
    operator const qCVector&() const { return m_vStrings; }

    qCTString<>* Append(const qCTString<>& text)
    {
        m_bBorrowed = false;
        return m_vStrings.Append(text);
    }
    qCTString<>* Append(qCTString<>&& text)
    {
        m_bBorrowed = false;
        return m_vStrings.Append(std::move(text));
    }
    void Clear()
    {
        if (m_bBorrowed)
        {
            assert(OwnsNothing());
            m_vStrings.ClearWithoutDestroying();
        }
        else
            m_vStrings.Clear();
        m_bBorrowed = false;
    }

private:
    friend class qCLocalText;

    // For the reader, which puts only strings that own nothing in it.
    qCVector& Borrowing()
    {
        if (!m_bBorrowed)
        {
            m_vStrings.Clear();
            m_bBorrowed = true;
        }
        return m_vStrings;
    }
    bool OwnsNothing() const
    {
        for (const qCTString<>& text : m_vStrings)
            if (text.GetCapacity() != 0 && !text.IsShared())
                return false;
        return true;
    }

    qCVector m_vStrings;
    bool m_bBorrowed = false;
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
    bool ReadFamily(const qCTString<>& path, const qCTString<>& languagePath, const qCTString<>& rawPath);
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
