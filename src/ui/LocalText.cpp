#include "ui/LocalText.h"

#include "kernel/files/File.h"
#include "kernel/system/Log.h"
#include "kernel/system/StartHook.h"
#include "meta/MetaClass.h"
#include "resources/ResourceDatabase.h"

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
        out = u32(m_pData[m_uAt]) | (u32(m_pData[m_uAt + 1]) << 8) | (u32(m_pData[m_uAt + 2]) << 16) |
              (u32(m_pData[m_uAt + 3]) << 24);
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
    bool Skip(u32 words)
    {
        u32 ignored = 0;
        for (u32 i = 0; i < words; ++i)
            if (!U32(ignored))
                return false;
        return true;
    }
};

bool ReadVector(SReader& in, qCTVector<qCTString<>>& out)
{
    u32 count = 0;
    if (!in.U32(count))
        return false;
    const bool old = count == kOldVectorMark;
    if (old)
    {
        qCTString<> className;
        if (!in.String(className) || !in.Skip(2))
            return false;
        if (className != qCTString<>("qISerializable"_qs))
        {
            qCTString<> other;
            if (!in.String(other) || !in.Skip(2))
                return false;
        }
        if (!in.U32(count))
            return false;
    }
    if (count > kMaxStrings)
        return false;
    // Each string takes at least its length word: a count the data cannot hold reserves no more.
    const u64 room = (in.m_uSize - in.m_uAt) / 4;
    out.Reserve(out.GetCount() + u32(room < count ? room : count));
    for (u32 i = 0; i < count; ++i)
    {
        // Read straight into its place: one allocation per string.
        if (!in.String(*out.AppendDefault()))
        {
            out.RemoveAt(out.GetCount() - 1);
            return false;
        }
    }
    return !old || in.Skip(1);
}
} // namespace

bool qCLocalText::ReadStrings(const u8* data, u64 size, u32 expected, qCTVector<qCTString<>>& out)
{
    out.Clear();
    SReader in{data, data ? size : 0};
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
        {
            qCTString<> name, value;
            if (!in.String(name) || !in.String(value))
                return false;
        }
    }
    if (!in.Skip(2) || !ReadVector(in, out))
        return false;
    if (expected != 0)
    {
        while (out.GetCount() > expected)
            out.RemoveAt(out.GetCount() - 1);
        while (out.GetCount() < expected)
            out.Append(qCTString<>());
    }
    return true;
}

bool qCLocalText::ReadStringsFile(const qCTString<>& path, u32 expected, qCTVector<qCTString<>>& out)
{
    out.Clear();
    if (expected != 0 && !FileExists(path))
    {
        for (u32 i = 0; i < expected; ++i)
            out.Append(qCTString<>());
        return true;
    }
    // One read of the whole file.
    qCTVector<u8> bytes;
    if (!ReadBinaryFile(path, bytes))
        return false;
    return ReadStrings(bytes.GetData(), bytes.GetCount(), expected, out);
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
    qCTVector<qCTString<>> translations;
    qCTString<> languagePath(path);
    languagePath.Append(".Lang"_qs);
    languagePath.Append(GetLanguageCode(language));
    qCTString<> rawPath(path);
    rawPath.Append(".LangRAW"_qs);
    if (!ReadStringsFile(path, 0, m_vIds) || !ReadStringsFile(languagePath, m_vIds.GetCount(), translations) ||
        !ReadStringsFile(rawPath, 0, m_vRaws))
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
    SetTranslations(std::move(translations));
    if (m_vRaws.GetCount() == 0)
        for (u32 i = 0; i < m_vTranslations.GetCount(); ++i)
            m_vRaws.Append(qCTString<>());
    m_uLanguage = language;
    return true;
}

void qCLocalText::Empty()
{
    m_uLanguage = qLanguageNone;
    m_vIds.Clear();
    m_vRaws.Clear();
    m_vTranslations.Clear();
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
