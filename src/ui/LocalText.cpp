#include "ui/LocalText.h"

#include "kernel/files/File.h"
#include "kernel/system/Log.h"
#include "kernel/system/StartHook.h"
#include "meta/MetaClass.h"
#include "resources/ResourceDatabase.h"

#include <cstdio>
#include <cstring>
#include <utility>

namespace
{
void FillLocalText(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Localized text"_qs);
}

qCTLibrary<qCLocalText> gLocalTextLibrary;

// The placeholders and the "<null>" translation: one shared string each.
enum EPlaceholder : u32
{
    Placeholder_Null,
    Placeholder_DefaultSentence,
    Placeholder_InvalidSentence,
    Placeholder_EmptySentence,
    Placeholder_DefaultId,
    Placeholder_InvalidId,
    Placeholder_DefaultRaw,
    Placeholder_InvalidRaw,
    Placeholder_Empty,
};

const qCTString<>& Placeholder(EPlaceholder which)
{
    static const qCTString<> s_aTexts[] = {
        qCTString<>("<null>"_qs),
        qCTString<>("<default sentence>"_qs),
        qCTString<>("<no sentence, invalid sentence index>"_qs),
        qCTString<>("<empty sentence, empty raw, no id>"_qs),
        qCTString<>("<default id>"_qs),
        qCTString<>("<no id, invalid sentence index>"_qs),
        qCTString<>("<default raw>"_qs),
        qCTString<>("<no raw, invalid sentence index>"_qs),
        qCTString<>(),
    };
    return s_aTexts[which];
}

bool IsNullTranslation(const qCTString<>& text)
{
    return text.CStr() == Placeholder(Placeholder_Null).CStr();
}

i32 FindFirst(const qCTVector<qCTString<>>& texts, const qCTStringRef<>& text)
{
    for (u32 i = 0; i < texts.GetCount(); ++i)
        if (texts[i].GetLength() == text.GetLength() &&
            std::memcmp(texts[i].CStr(), text.GetData(), text.GetLength()) == 0)
            return i32(i);
    return -1;
}

class qCLocalTextResolver final : public qILocalTextResolver
{
public:
    const qIMetaClass* GetTextClass() const override { return qCLocalText::s_pMetaClass; }
    i32 FindSentence(qIResource* text, const qCTString<>& id) const override
    {
        return static_cast<qCLocalText*>(text)->FindSentence(id);
    }
    u32 GetSentenceCount(qIResource* text) const override
    {
        return static_cast<qCLocalText*>(text)->GetSentenceCount();
    }
    const qCTString<>& GetSentence(qIResource* text, u32 index) const override
    {
        return static_cast<qCLocalText*>(text)->GetSentence(index);
    }
    bool IsLoadedAsDefault(qIResource* text) const override
    {
        return static_cast<qCLocalText*>(text)->IsLoadedAsDefault();
    }
    const qCTString<>* GetSentenceId(qIResource* text, u32 index) const override
    {
        return &static_cast<qCLocalText*>(text)->GetId(index);
    }
};

qCLocalTextResolver gResolver;

// After the language slots (2999), before the game and the engine that load levels.
qSInitHook gLocalTextResolverHook(&LocalTextResolverHook, 2990);
} // namespace

Q_META_CLASS_REGISTER(qCLocalText, qIResource, MetaClassOption_NoCopy, &FillLocalText)
Q_META_RESOURCE_REF_INSTANCE(qCLocalTextRef)

namespace
{
constexpr u32 kOldVectorMark = 0xAABB1111u;
constexpr u32 kMaxStrings = 1000000u;
constexpr u32 kMaxStringBytes = 0x4000000u;

u32 LittleU32(const u8* at)
{
    return u32(at[0]) | (u32(at[1]) << 8) | (u32(at[2]) << 16) | (u32(at[3]) << 24);
}

// Little-endian reads over one file in memory; a short read fails.
struct SReader
{
    const u8* m_pData;
    u64 m_uSize;
    u64 m_uAt = 0;

    bool U32(u32& out)
    {
        if (m_uSize - m_uAt < 4)
            return false;
        out = LittleU32(m_pData + m_uAt);
        m_uAt += 4;
        return true;
    }
    bool String(qCTString<>& out)
    {
        u32 length = 0;
        if (!U32(length) || length > kMaxStringBytes || m_uSize - m_uAt < length)
            return false;
        out.Assign(qCTStringRef<>(reinterpret_cast<const char*>(m_pData + m_uAt), length));
        m_uAt += length;
        return true;
    }
    // A string whose bytes are not kept.
    bool SkipString()
    {
        u32 length = 0;
        if (!U32(length) || length > kMaxStringBytes || m_uSize - m_uAt < length)
            return false;
        m_uAt += length;
        return true;
    }
    bool Skip(u32 words)
    {
        if ((m_uSize - m_uAt) / 4 < words)
            return false;
        m_uAt += u64(words) * 4;
        return true;
    }
    // Room for at most this many more strings: each takes at least its length word.
    u32 Room(u32 count) const
    {
        const u64 room = (m_uSize - m_uAt) / 4;
        return u32(room < count ? room : count);
    }
};

// Everything before the strings: the version, the flag block, the reserved word, the count and
// the vector's head (in either form). Leaves the reader at the first string.
bool ReadHead(SReader& in, u32& count, bool& old)
{
    u32 version = 0;
    // The old vector mark in first place is the unsupported version 1.
    if (!in.U32(version) || version == kOldVectorMark || version > 0xFFFFu || version < 2)
        return false;
    if (version > 2)
    {
        u32 flags = 0;
        if (!in.U32(flags))
            return false;
        for (u32 i = 0; i < flags; ++i)
            if (!in.SkipString() || !in.SkipString())
                return false;
    }
    if (!in.Skip(2) || !in.U32(count))
        return false;
    old = count == kOldVectorMark;
    if (old)
    {
        qCTString<> className;
        if (!in.String(className) || !in.Skip(2))
            return false;
        if (className != qCTString<>("qISerializable"_qs))
        {
            if (!in.SkipString() || !in.Skip(2))
                return false;
        }
        if (!in.U32(count))
            return false;
    }
    return count <= kMaxStrings;
}

// Cut or padded with empty strings to expected (0: as read).
void FitToExpected(qCTVector<qCTString<>>& out, u32 expected)
{
    if (expected == 0)
        return;
    if (out.GetCount() > expected)
        out.Shrink(expected);
    if (out.GetCount() < expected)
    {
        const u32 from = out.GetCount();
        out.Reserve(expected);
        for (u32 i = from; i < expected; ++i)
            ::new (static_cast<void*>(out.GetData() + i)) qCTString<>();
        out.SetCountGrow(expected);
    }
}

// The string at at into slot, at moved past it; false for a short or oversized one. The string
// borrows its bytes, terminated in place: the terminator takes the first byte of the length word
// read here (the previous string's end; before the first string a byte of its own length), and
// the last string's goes after the vector. Translations reading "<null>" become the shared
// "<null>" text.
template <bool Nulls>
[[gnu::always_inline]] inline bool TakeString(u8*& at, const u8* end, qCTString<>* slot)
{
    u8* const word = at;
    if (end - word < 4)
        return false;
    const u32 length = LittleU32(word);
    *word = 0;
    const char* text = reinterpret_cast<const char*>(word + 4);
    if (length > kMaxStringBytes || u64(end - (word + 4)) < length)
        return false;
    ::new (static_cast<void*>(slot)) qCTString<>();
    if (Nulls && length == 6 && std::memcmp(text, "<null>", 6) == 0) [[unlikely]]
        *slot = Placeholder(Placeholder_Null);
    else
        // The string's reference set straight, with no flag and no buffer of its own: neither shared
        // nor owning, such a string is never freed or written in place, and its copies and
        // assignments copy the bytes. Empty text gives the shared empty text, as an empty string has.
        static_cast<qCTStringRef<>&>(*slot) = qCTStringRef<>(text, length, length ? 0 : qCTStringRef<>::kShared);
    at = word + 4 + length;
    return true;
}

// One file of a family read in place. The text keeps the file's bytes (with one spare byte after
// them) and each string borrows its own: its terminator goes where the next string's length word
// began, once that word is read, and the last one's into the byte after the vector. The strings
// are built in the vector's reserved storage and counted once all of them are in place, so that
// the vector never counts a slot that holds no string.
struct SInPlaceFile
{
    u8* m_pAt = nullptr;
    const u8* m_pEnd = nullptr;
    u32 m_uCount = 0;
    u32 m_uRead = 0;
    u32 m_uRoom = 0;
    bool m_bOld = false;
    qCTVector<qCTString<>>* m_pOut = nullptr;
    qCTString<>* m_pSlots = nullptr;

    // The head read, the vector emptied and given room for the strings the bytes can hold.
    bool Begin(u8* data, u64 size, qCTVector<qCTString<>>& out)
    {
        m_pOut = &out;
        out.Clear();
        SReader in{data, data ? size : 0};
        if (!ReadHead(in, m_uCount, m_bOld))
            return false;
        m_pAt = data + in.m_uAt;
        m_pEnd = data + size;
        m_uRoom = in.Room(m_uCount);
        out.Reserve(m_uRoom);
        m_pSlots = out.GetData();
        return true;
    }

    // The next string into its slot; false for a short or oversized one.
    template <bool Nulls>
    bool Take()
    {
        if (m_uRead == m_uRoom || !TakeString<Nulls>(m_pAt, m_pEnd, m_pSlots + m_uRead))
            return false;
        ++m_uRead;
        return true;
    }

    // The strings not taken yet, then the old form's last word. Counts what was read, also on
    // failure.
    template <bool Nulls>
    bool Finish()
    {
        bool ok = true;
        while (ok && m_uRead < m_uCount)
            ok = Take<Nulls>();
        ok = ok && (!m_bOld || m_pEnd - m_pAt >= 4);
        Close();
        return ok;
    }

    // Counts the strings read and terminates the last one (the strings read before a failure stay
    // whole too).
    void Close()
    {
        if (m_pAt)
            *m_pAt = 0;
        if (m_pOut && m_pOut->GetData())
            m_pOut->SetCountGrow(m_uRead);
    }
};

bool ReadInPlace(u8* data, u64 size, u32 expected, qCTVector<qCTString<>>& out)
{
    SInPlaceFile file;
    if (!file.Begin(data, size, out))
        return false;
    if (!file.Finish<false>())
        return false;
    FitToExpected(out, expected);
    return true;
}

// A family's three files in step: three chains of lengths, each string's place known only once
// the length before it is read, keep the processor busy where one would make it wait on each.
// Kept out of line and on copies of the cursors, so that they all stay in registers; a failure
// counts only the strings of the steps before it.
[[gnu::noinline]] bool TakeInStep(SInPlaceFile& ids, SInPlaceFile& translations, SInPlaceFile& raws)
{
    SInPlaceFile* const files[3] = {&ids, &translations, &raws};
    u32 n = ~0u;
    for (const SInPlaceFile* f : files)
    {
        const u32 left = (f->m_uCount < f->m_uRoom ? f->m_uCount : f->m_uRoom) - f->m_uRead;
        n = left < n ? left : n;
    }
    u8* a0 = ids.m_pAt;
    u8* a1 = translations.m_pAt;
    u8* a2 = raws.m_pAt;
    const u8* const e0 = ids.m_pEnd;
    const u8* const e1 = translations.m_pEnd;
    const u8* const e2 = raws.m_pEnd;
    qCTString<>* const first = ids.m_pSlots + ids.m_uRead;
    qCTString<>* const last = first + n;
    qCTString<>* o0 = first;
    qCTString<>* o1 = translations.m_pSlots + translations.m_uRead;
    qCTString<>* o2 = raws.m_pSlots + raws.m_uRead;
    for (; o0 != last; ++o0, ++o1, ++o2)
        if (!TakeString<false>(a0, e0, o0) || !TakeString<true>(a1, e1, o1) || !TakeString<false>(a2, e2, o2))
            break;
    ids.m_pAt = a0;
    translations.m_pAt = a1;
    raws.m_pAt = a2;
    const u32 steps = u32(o0 - first);
    for (SInPlaceFile* f : files)
        f->m_uRead += steps;
    return o0 == last;
}

// One file of a family opened; missing when optional and no file of that name exists.
struct SFamilyFile
{
    qCWholeFile m_File;
    u64 m_uSize = 0;
    bool m_bMissing = false;

    bool Open(const qCTString<>& path, bool optional)
    {
        if (!m_File.Open(path))
        {
            m_bMissing = optional && !FileExists(path);
            return m_bMissing;
        }
        m_uSize = m_File.GetSize();
        return m_uSize < 0xFFFFFFFFull;
    }
    // Reads the whole file to data, which has one spare byte after it.
    bool Read(u8* data) { return m_bMissing || m_File.Read(data); }
};
} // namespace

bool qCLocalText::ReadStrings(const u8* data, u64 size, u32 expected, qCTVector<qCTString<>>& out)
{
    out.Clear();
    SReader in{data, data ? size : 0};
    u32 count = 0;
    bool old = false;
    if (!ReadHead(in, count, old))
        return false;
    out.Reserve(in.Room(count));
    for (u32 i = 0; i < count; ++i)
    {
        // Read straight into its place: one allocation per string.
        if (!in.String(*out.AppendDefault()))
        {
            out.RemoveAt(out.GetCount() - 1);
            return false;
        }
    }
    if (old && !in.Skip(1))
        return false;
    FitToExpected(out, expected);
    return true;
}

bool qCLocalText::ReadStringsInPlace(u8* data, u64 size, u32 expected, qCTVector<qCTString<>>& out)
{
    return ReadInPlace(data, size, expected, out);
}

bool qCLocalText::ReadStringsFile(const qCTString<>& path, u32 expected, qCTVector<qCTString<>>& out,
                                  qCTVector<u8>& bytes)
{
    out.Clear();
    bytes.Clear();
    SFamilyFile file;
    if (!file.Open(path, expected != 0))
        return false;
    if (file.m_bMissing)
    {
        FitToExpected(out, expected);
        return true;
    }
    bytes.Reserve(u32(file.m_uSize + 1));
    bytes.SetCountGrow(u32(file.m_uSize + 1));
    return file.Read(bytes.GetData()) && ReadInPlace(bytes.GetData(), file.m_uSize, expected, out);
}

bool qCLocalText::ReadFamily(const qCTString<>& path, const qCTString<>& languagePath, const qCTString<>& rawPath)
{
    // The three files in one block: one allocation, three reads.
    SFamilyFile files[3];
    if (!files[0].Open(path, false) || !files[1].Open(languagePath, true) || !files[2].Open(rawPath, false))
        return false;
    const u64 total = files[0].m_uSize + files[1].m_uSize + files[2].m_uSize + 3;
    if (total >= 0xFFFFFFFFull)
        return false;
    m_vBytes.Reserve(u32(total));
    m_vBytes.SetCountGrow(u32(total));
    u8* data[3];
    data[0] = m_vBytes.GetData();
    data[1] = data[0] + files[0].m_uSize + 1;
    data[2] = data[1] + files[1].m_uSize + 1;
    for (u32 i = 0; i < 3; ++i)
        if (!files[i].Read(data[i]))
            return false;

    SInPlaceFile ids, translations, raws;
    if (!ids.Begin(data[0], files[0].m_uSize, m_vIds.Borrowing()) ||
        !raws.Begin(data[2], files[2].m_uSize, m_vRaws.Borrowing()))
        return false;
    if (files[1].m_bMissing)
    {
        // No file of this language: as many empty translations as ids, unless there are none.
        if (!ids.Finish<false>() || !raws.Finish<false>() || m_vIds.IsEmpty())
            return false;
        FitToExpected(m_vTranslations.Borrowing(), m_vIds.GetCount());
        return true;
    }
    if (!translations.Begin(data[1], files[1].m_uSize, m_vTranslations.Borrowing()))
    {
        ids.Close();
        raws.Close();
        return false;
    }
    if (!TakeInStep(ids, translations, raws))
    {
        ids.Close();
        translations.Close();
        raws.Close();
        return false;
    }
    // What is left of the longer files.
    if (!(ids.Finish<false>() & translations.Finish<true>() & raws.Finish<false>()))
        return false;
    FitToExpected(m_vTranslations.Borrowing(), m_vIds.GetCount());
    return true;
}

bool qCLocalText::Load()
{
    const qSResourceDbEntry* entry = GetDatabaseEntry();
    if (entry && !entry->m_sFullPath.IsEmpty() && LoadFile(entry->m_sFullPath))
        return true;
    qCTString<> name;
    GetClassLabel(name);
    qLogWarn("Local text %s cannot be read: it is loaded as default", name.CStr());
    return false;
}

qCLocalText::~qCLocalText()
{
    if (m_bFollowsSlot)
        RemoveLanguageListener(m_sSlot, qCLanguageListener::FromMember<&qCLocalText::OnSlotLanguage>(this));
    Empty();
}

void qCLocalText::OnSlotLanguage(const qCTStringRef<qChar>&, u32, u32)
{
    if (GetDatabaseEntry() && (m_uLoaded == 1 || IsMissing()))
    {
        Reload();
        return;
    }
    Dispatch(ResourceEvent_BeforeReload);
    LoadFile(m_sPath);
    Dispatch(ResourceEvent_AfterReload);
}

bool qCLocalText::LoadFile(const qCTString<>& path)
{
    Empty();
    m_sPath = path;
    if (m_sSlot.IsEmpty())
    {
        // "Common~GAM.csv" follows the slot "GAM" when there is one, every other name "SYS".
        const char* data = path.CStr();
        const char* name = std::strrchr(data, '\\');
        const char* tilde = name ? std::strchr(name, '~') : nullptr;
        const char* dot = tilde ? std::strchr(tilde, '.') : nullptr;
        const qCTString<> candidate(dot ? qCTStringRef<>(tilde + 1, u32(dot - tilde - 1)) : qCTStringRef<>());
        m_sSlot = dot && FindLanguageSlot(candidate) ? candidate : qCTString<>("SYS"_qs);
        m_bFollowsSlot =
            AddLanguageListener(m_sSlot, qCLanguageListener::FromMember<&qCLocalText::OnSlotLanguage>(this));
    }
    u32 language = GetSlotLanguage(m_sSlot);
    if (language == qLanguageNone)
        language = GetSlotLanguage("SYS"_qs);
    qCTString<> languagePath(path);
    languagePath.Append(".Lang"_qs);
    languagePath.Append(GetLanguageCode(language));
    qCTString<> rawPath(path);
    rawPath.Append(".LangRAW"_qs);
    if (!ReadFamily(path, languagePath, rawPath))
    {
        Empty();
        return false;
    }
    // Raw texts that do not pair with the ids belong to another family or a broken one.
    if (!m_vRaws.IsEmpty() && m_vRaws.GetCount() != m_vIds.GetCount())
    {
        qLogError("Local text %s: %u raw texts for %u sentence ids", rawPath.CStr(), m_vRaws.GetCount(),
                  m_vIds.GetCount());
        Empty();
        return false;
    }
    if (m_vRaws.GetCount() == 0)
        FitToExpected(m_vRaws.Borrowing(), m_vTranslations.GetCount());
    m_uLanguage = language;
    return true;
}

void qCLocalText::Empty()
{
    m_uLanguage = qLanguageNone;
    m_vIds.Clear();
    m_vRaws.Clear();
    m_vTranslations.Clear();
    // After the strings that borrow from it.
    m_vBytes.Clear();
}

void qCLocalText::MarkMissing()
{
    Empty();
    qIResource::MarkMissing();
}

void qCLocalText::Reset()
{
    Empty();
    qIResource::Reset();
}

const qCTString<>& qCLocalText::GetSentence(u32 index) const
{
    if (IsLoadedAsDefault())
        return Placeholder(Placeholder_DefaultSentence);
    if (index >= m_vTranslations.GetCount())
        return Placeholder(Placeholder_InvalidSentence);
    const qCTString<>& translation = m_vTranslations[index];
    if (IsNullTranslation(translation))
        return Placeholder(Placeholder_Empty);
    if (!translation.IsEmpty())
        return translation;
    if (index < m_vRaws.GetCount() && !m_vRaws[index].IsEmpty())
        return m_vRaws[index];
    if (index < m_vIds.GetCount())
        return m_vIds[index];
    return Placeholder(Placeholder_EmptySentence);
}

const qCTString<>& qCLocalText::GetId(u32 index) const
{
    if (IsLoadedAsDefault())
        return Placeholder(Placeholder_DefaultId);
    return index < m_vIds.GetCount() ? m_vIds[index] : Placeholder(Placeholder_InvalidId);
}

const qCTString<>& qCLocalText::GetRaw(u32 index) const
{
    if (IsLoadedAsDefault())
        return Placeholder(Placeholder_DefaultRaw);
    return index < m_vRaws.GetCount() ? m_vRaws[index] : Placeholder(Placeholder_InvalidRaw);
}

i32 qCLocalText::FindSentence(const qCTStringRef<>& id) const
{
    return FindFirst(m_vIds, id);
}

i32 qCLocalText::FindSentenceByPrefix(const qCTStringRef<>& prefix) const
{
    for (u32 i = 0; i < m_vIds.GetCount(); ++i)
        if (m_vIds[i].GetLength() >= prefix.GetLength() &&
            std::memcmp(m_vIds[i].CStr(), prefix.GetData(), prefix.GetLength()) == 0)
            return i32(i);
    return -1;
}

i32 qCLocalText::FindByTranslation(const qCTStringRef<>& text) const
{
    return FindFirst(m_vTranslations, text);
}

i32 qCLocalText::FindByRaw(const qCTStringRef<>& text) const
{
    return FindFirst(m_vRaws, text);
}

void qCLocalText::SetTranslations(const qCTVector<qCTString<>>& translations)
{
    SetTranslations(qCTVector<qCTString<>>(translations));
}

void qCLocalText::SetTranslations(qCTVector<qCTString<>>&& translations)
{
    m_vTranslations = std::move(translations);
    for (u32 i = 0; i < m_vTranslations.GetCount(); ++i)
        if (m_vTranslations[i] == Placeholder(Placeholder_Null))
            m_vTranslations[i] = Placeholder(Placeholder_Null);
}

qCTLibrary<qCLocalText>& GetLocalTextLibrary()
{
    return gLocalTextLibrary;
}

qILocalTextResolver& GetLocalTextResolverOfTexts()
{
    return gResolver;
}

void LocalTextResolverHook(bool start)
{
    SetLocalTextResolver(start ? &gResolver : nullptr);
}
