#include "ui/LocalText.h"

#include "kernel/files/File.h"
#include "kernel/system/Log.h"
#include "kernel/system/StartHook.h"
#include "meta/MetaClass.h"
#include "resources/ResourceDatabase.h"

#include <cstdio>
#include <cstring>
#include <thread>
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

// Compared where they lie: no string is made.
i32 FindFirst(const qCLocalTextList& texts, const qCTStringRef<>& text)
{
    for (u32 i = 0; i < texts.GetCount(); ++i)
    {
        const qCTStringRef<> candidate = texts.GetView(i);
        if (candidate.GetLength() == text.GetLength() &&
            std::memcmp(candidate.GetData(), text.GetData(), text.GetLength()) == 0)
            return i32(i);
    }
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
    i32 FindSentenceByPrefix(qIResource* text, const qCTString<>& prefix) const override
    {
        return static_cast<qCLocalText*>(text)->FindSentenceByPrefix(prefix);
    }
    bool IsLoadedAsDefault(qIResource* text) const override
    {
        return static_cast<qCLocalText*>(text)->IsLoadedAsDefault();
    }
    const qCTString<>* GetSentenceId(qIResource* text, u32 index) const override
    {
        return &static_cast<qCLocalText*>(text)->GetId(index);
    }
    const qCTString<>& GetRaw(qIResource* text, u32 index) const override
    {
        return static_cast<qCLocalText*>(text)->GetRaw(index);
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

// The string whose length word is at at, its place written to offset and at moved past it; false
// for a short or oversized one. The walk only places the strings: a string's bytes stay where
// they are and are terminated when it is made (its terminator takes the first byte of the next
// place, whose length the places tell), so the load writes nothing into the strings' lines.
[[gnu::always_inline]] inline bool TakeString(u8*& at, const u8* end, const u8* data, u32* offset)
{
    u8* const word = at;
    if (end - word < 4)
        return false;
    const u32 length = LittleU32(word);
    if (length > kMaxStringBytes || u64(end - (word + 4)) < length)
        return false;
    *offset = u32(word - data);
    at = word + 4 + length;
    return true;
}

// One file of a family walked in place: the place of each string (its length word's offset in
// the file, one more after the last string) goes to the offsets, which have room for m_uRoom + 1.
struct SPlacedFile
{
    u8* m_pData = nullptr;
    u8* m_pAt = nullptr;
    const u8* m_pEnd = nullptr;
    u32 m_uCount = 0;
    u32 m_uRead = 0;
    u32 m_uRoom = 0;
    bool m_bOld = false;
    u32* m_pOffsets = nullptr;

    // The head read and the room known: as many strings as the bytes can hold.
    // Places are offsets from base (the file's start unless told: a family's three files share
    // their block's).
    bool Begin(u8* data, u64 size, u8* base = nullptr)
    {
        SReader in{data, data ? size : 0};
        if (!ReadHead(in, m_uCount, m_bOld))
            return false;
        m_pData = base ? base : data;
        m_pAt = data + in.m_uAt;
        m_pEnd = data + size;
        m_uRoom = in.Room(m_uCount);
        return true;
    }

    // The next string placed; false for a short or oversized one.
    bool Take()
    {
        if (m_uRead == m_uRoom || !TakeString(m_pAt, m_pEnd, m_pData, m_pOffsets + m_uRead))
            return false;
        ++m_uRead;
        return true;
    }

    // The strings not taken yet, then the old form's last word.
    bool Finish()
    {
        bool ok = true;
        while (ok && m_uRead < m_uCount)
            ok = Take();
        ok = ok && (!m_bOld || m_pEnd - m_pAt >= 4);
        Close();
        return ok;
    }

    // Closes the last string's place and terminates it (the strings read before a failure stay
    // whole too).
    void Close()
    {
        if (!m_pAt)
            return;
        *m_pAt = 0;
        if (m_pOffsets)
            m_pOffsets[m_uRead] = u32(m_pAt - m_pData);
    }
};

// The string placed at offsets[index] of the file at data, made borrowing its bytes into slot:
// its reference set straight, with no flag and no buffer of its own. Neither shared nor owning,
// such a string is never freed or written in place, and its copies and assignments copy the
// bytes. It is terminated here, in the first byte of the next place: that length word has been
// read, and no other string's bytes lie there. Empty text gives the shared empty text, as an empty
// string has.
void MakeBorrowed(qCTString<>* slot, char* data, const u32* offsets, u32 index)
{
    ::new (static_cast<void*>(slot)) qCTString<>();
    const u32 length = offsets[index + 1] - offsets[index] - 4;
    data[offsets[index + 1]] = 0;
    static_cast<qCTStringRef<>&>(*slot) =
        qCTStringRef<>(data + offsets[index] + 4, length, length ? 0 : qCTStringRef<>::kShared);
}

bool ReadInPlace(u8* data, u64 size, u32 expected, qCTVector<qCTString<>>& out)
{
    out.Clear();
    // Places are offsets within the file, as for a family's files.
    if (size >= 0xFFFFFFFFull)
        return false;
    SPlacedFile file;
    if (!file.Begin(data, size))
        return false;
    qCTVector<u32> offsets;
    offsets.Reserve(file.m_uRoom + 1);
    offsets.SetCountGrow(file.m_uRoom + 1);
    file.m_pOffsets = offsets.GetData();
    const bool ok = file.Finish();
    out.Reserve(file.m_uRead);
    for (u32 i = 0; i < file.m_uRead; ++i)
        MakeBorrowed(out.GetData() + i, reinterpret_cast<char*>(data), offsets.GetData(), i);
    out.SetCountGrow(file.m_uRead);
    if (!ok)
        return false;
    FitToExpected(out, expected);
    return true;
}

// A family's three files in step: three chains of lengths, each string's place known only once
// the length before it is read, keep the processor busy where one would make it wait on each.
// Each file has kFamilyPadding readable bytes after it, so a length word is read before it is
// known to lie inside the file and the three strings of a step are judged by one branch. Kept
// out of line, its cursors in registers. Exact only on success: a failure fails the whole
// family, which is then emptied.
constexpr u32 kFamilyPadding = 4;

[[gnu::noinline]] bool TakeInStep(SPlacedFile& ids, SPlacedFile& translations, SPlacedFile& raws)
{
    SPlacedFile* const files[3] = {&ids, &translations, &raws};
    u32 n = ~0u;
    for (const SPlacedFile* f : files)
    {
        const u32 left = (f->m_uCount < f->m_uRoom ? f->m_uCount : f->m_uRoom) - f->m_uRead;
        n = left < n ? left : n;
    }
    // The three files share one base: their places are offsets in the family's block. The cursors
    // are those offsets, so a place is stored as it is; signed and 64-bit, so a step past a file's
    // end shows as a negative distance to it and no sum wraps.
    const u8* const base = ids.m_pData;
    i64 p0 = ids.m_pAt - base;
    i64 p1 = translations.m_pAt - base;
    i64 p2 = raws.m_pAt - base;
    const i64 e0 = ids.m_pEnd - base;
    const i64 e1 = translations.m_pEnd - base;
    const i64 e2 = raws.m_pEnd - base;
    u32* const o0 = ids.m_pOffsets + ids.m_uRead;
    u32* const o1 = translations.m_pOffsets + translations.m_uRead;
    u32* const o2 = raws.m_pOffsets + raws.m_uRead;
    bool bad = false;
    u32 i = 0;
    for (; i < n; ++i)
    {
        const u32 l0 = LittleU32(base + p0), l1 = LittleU32(base + p1), l2 = LittleU32(base + p2);
        o0[i] = u32(p0);
        o1[i] = u32(p1);
        o2[i] = u32(p2);
        const i64 n0 = p0 + 4 + l0;
        const i64 n1 = p1 + 4 + l1;
        const i64 n2 = p2 + 4 + l2;
        // One test for the three ends and lengths: the or of the lengths reaches kMaxStringBytes
        // only when one of them does, and only exactly kMaxStringBytes, which is allowed, needs a
        // closer look.
        const i64 fits = (e0 - n0) | (e1 - n1) | (e2 - n2) | (i64(kMaxStringBytes - 1) - i64(l0 | l1 | l2));
        if (fits < 0) [[unlikely]]
        {
            if (!(n0 <= e0 && n1 <= e1 && n2 <= e2 && l0 <= kMaxStringBytes && l1 <= kMaxStringBytes &&
                  l2 <= kMaxStringBytes))
            {
                // The cursors stay inside their files.
                p0 = e0;
                p1 = e1;
                p2 = e2;
                bad = true;
                break;
            }
        }
        p0 = n0;
        p1 = n1;
        p2 = n2;
    }
    u8* const a0 = const_cast<u8*>(base) + p0;
    u8* const a1 = const_cast<u8*>(base) + p1;
    u8* const a2 = const_cast<u8*>(base) + p2;
    ids.m_pAt = a0;
    translations.m_pAt = a1;
    raws.m_pAt = a2;
    if (bad)
        return false;
    for (SPlacedFile* f : files)
        f->m_uRead += n;
    return true;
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
            // A folder or any other thing of that name is no missing file: it is refused.
            m_bMissing = optional && !FileExists(path) && !FolderExists(path);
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

bool qCLocalText::ReadFamily(const qCTString<>& path, const qCTString<>& languagePath, const qCTString<>& rawPath,
                             const qCTString<>*& failed)
{
    // The three files in one block: one allocation, three reads.
    SFamilyFile files[3];
    failed = nullptr;
    if (!files[0].Open(path, false))
        failed = &path;
    else if (!files[1].Open(languagePath, true))
        failed = &languagePath;
    else if (!files[2].Open(rawPath, false))
        failed = &rawPath;
    if (failed)
        return false;
    const u64 total = files[0].m_uSize + files[1].m_uSize + files[2].m_uSize + 3 * kFamilyPadding;
    if (total >= 0xFFFFFFFFull)
        return false;
    m_vBytes.Reserve(u32(total));
    m_vBytes.SetCountGrow(u32(total));
    u8* data[3];
    data[0] = m_vBytes.GetData();
    data[1] = data[0] + files[0].m_uSize + kFamilyPadding;
    data[2] = data[1] + files[1].m_uSize + kFamilyPadding;
    for (u32 i = 0; i < 3; ++i)
    {
        if (!files[i].Read(data[i]))
            return false;
        std::memset(data[i] + files[i].m_uSize, 0, kFamilyPadding);
    }

    SPlacedFile ids, translations, raws;
    u8* const block = data[0];
    if (!ids.Begin(data[0], files[0].m_uSize, block) || !raws.Begin(data[2], files[2].m_uSize, block))
        return false;
    ids.m_pOffsets = m_vIds.BeginBorrowing(block, ids.m_uRoom, false);
    raws.m_pOffsets = m_vRaws.BeginBorrowing(block, raws.m_uRoom, false);
    if (files[1].m_bMissing)
    {
        // No file of this language: as many empty translations as ids, silently; with no ids the
        // language read has no count to fill and fails, as a missing file read without one does.
        if (!ids.Finish() || !raws.Finish() || ids.m_uRead == 0)
            return false;
        m_vIds.SetBorrowedCount(ids.m_uRead, ids.m_uRead);
        m_vRaws.SetBorrowedCount(raws.m_uRead, raws.m_uRead);
        m_vTranslations.BeginBorrowing(nullptr, 0, true);
        m_vTranslations.SetBorrowedCount(0, ids.m_uRead);
        return true;
    }
    if (!translations.Begin(data[1], files[1].m_uSize, block))
    {
        ids.Close();
        raws.Close();
        return false;
    }
    translations.m_pOffsets = m_vTranslations.BeginBorrowing(block, translations.m_uRoom, true);
    if (!TakeInStep(ids, translations, raws))
    {
        ids.Close();
        translations.Close();
        raws.Close();
        return false;
    }
    // What is left of the longer files.
    if (!(ids.Finish() & translations.Finish() & raws.Finish()))
        return false;
    m_vIds.SetBorrowedCount(ids.m_uRead, ids.m_uRead);
    m_vRaws.SetBorrowedCount(raws.m_uRead, raws.m_uRead);
    // Cut or padded with empty translations to the ids.
    m_vTranslations.SetBorrowedCount(translations.m_uRead, ids.m_uRead);
    return true;
}

bool qCLocalText::Load()
{
    qCTString<> path;
    GetReadPath(path);
    if (!path.IsEmpty() && LoadFile(path))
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
    const qCTString<>* failed = nullptr;
    if (!ReadFamily(path, languagePath, rawPath, failed))
    {
        if (failed)
            qLogError("Local text %s cannot be opened as a file", failed->CStr());
        else
            qLogError("Local text %s (with %s and %s) is damaged: its strings do not read", path.CStr(),
                      languagePath.CStr(), rawPath.CStr());
        Empty();
        return false;
    }
    if (m_vRaws.GetCount() == 0)
        m_vRaws.SetBorrowedCount(0, m_vTranslations.GetCount());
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
    {
        const qCTStringRef<> id = m_vIds.GetView(i);
        if (id.GetLength() >= prefix.GetLength() && std::memcmp(id.GetData(), prefix.GetData(), prefix.GetLength()) == 0)
            return i32(i);
    }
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

const qCTString<>& qCLocalTextList::EmptyText()
{
    return Placeholder(Placeholder_Empty);
}

void qCLocalTextList::MakeAt(qCTString<>* slot, u32 index) const
{
    if (index >= m_uRead)
        ::new (static_cast<void*>(slot)) qCTString<>();
    else if (m_bNulls && m_pOffsets[index + 1] - m_pOffsets[index] == 4 + 6 &&
             std::memcmp(m_pBase + m_pOffsets[index] + 4, "<null>", 6) == 0) [[unlikely]]
        ::new (static_cast<void*>(slot)) qCTString<>(Placeholder(Placeholder_Null));
    else
        MakeBorrowed(slot, m_pBase, m_pOffsets, index);
}

const qCTString<>& qCLocalTextList::Make(u32 index) const
{
    // Several threads may ask at once: one makes the string, the others wait for it.
    std::atomic_ref<u8> state(m_pStates[index]);
    qCTString<>* const slot = m_vSlots.GetData() + index;
    u8 seen = state.load(std::memory_order_acquire);
    for (;;)
    {
        if (seen & kMade)
            return *slot;
        if (seen & kMaking)
        {
            std::this_thread::yield();
            seen = state.load(std::memory_order_acquire);
            continue;
        }
        if (state.compare_exchange_weak(seen, u8(seen | kMaking), std::memory_order_acquire))
        {
            MakeAt(slot, index);
            state.store(u8(seen | kMade), std::memory_order_release);
            return *slot;
        }
    }
}

void qCLocalTextList::OwnStrings()
{
    if (!m_bBorrowed)
        return;
    // The strings borrow as the made ones do; the made ones stay until the list is emptied.
    m_vStrings.Reserve(m_uCount);
    for (u32 i = 0; i < m_uCount; ++i)
        MakeAt(m_vStrings.GetData() + i, i);
    m_vStrings.SetCountGrow(m_uCount);
    m_bBorrowed = false;
}

u32* qCLocalTextList::BeginBorrowing(u8* base, u32 room, bool nulls)
{
    Clear();
    m_bBorrowed = true;
    m_bNulls = nulls;
    m_pBase = reinterpret_cast<char*>(base);
    // The places, then a state byte a string.
    const u32 words = room + 1 + (room + 3) / 4;
    m_vPlaces.Reserve(words);
    m_vPlaces.SetCountGrow(words);
    u32* const offsets = m_vPlaces.GetData();
    m_pOffsets = offsets;
    m_pStates = reinterpret_cast<u8*>(offsets + room + 1);
    std::memset(m_pStates, 0, room);
    m_vSlots.Reserve(room);
    return offsets;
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
