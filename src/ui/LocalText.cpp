#include "ui/LocalText.h"

#include "kernel/system/Log.h"
#include "kernel/system/StartHook.h"
#include "meta/MetaClass.h"

#include <cstring>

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

bool qCLocalText::Load()
{
    qCTString<> name;
    GetClassLabel(name);
    qLogWarn("Local text %s is loaded as default: localised text files are not read yet", name.CStr());
    return false;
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
    m_vTranslations = translations;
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
