/*
 * Keeps localised sentences bound to a text resource that may be reloaded, replaced or absent. A
 * sentence stores a reference, an id and an index: AcquireResource turns the reference into a held
 * text, RefreshIndex turns the id into an index, and the getters then read by index without
 * searching. Lookups go through one process-wide resolver pointer, and the getters fall back to
 * placeholders when it or the text is missing. A set does the same for several items sharing one
 * text, and needs RefreshIndices before its getters can find that text.
 */
#include "resources/LocalSentence.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/text/ClosestAscii.h"
#include "meta/MetaClass.h"

namespace
{
// Borrowed, not owned: nothing here deletes it. While it is null, Resolve leaves a sentence
// without a text.
qILocalTextResolver* g_pLocalTextResolver = nullptr;
// Read when a sentence acquires its text, not when the text reloads. Turning it on later adds no
// listener to sentences already acquired, and turning it off leaves the registered ones in place.
bool g_bTextChangeTracking = false;

void FillLocalSentence(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Local sentence"_qs);
}

// GetText returns a reference, so its empty result needs a string that outlives the call.
const qCTString<>& EmptyText()
{
    static const qCTString<> s_Empty;
    return s_Empty;
}
} // namespace

Q_META_CLASS_REGISTER(qCLocalSentence, qCNullClass, MetaClassOption_ValueType, &FillLocalSentence)
Q_META_CLASS_REGISTER(qCLocalSentencesSetItem, qCNullClass, MetaClassOption_ValueType, nullptr)
Q_META_CLASS_REGISTER(qCLocalSentencesSet, qCNullClass, MetaClassOption_ValueType, &FillLocalSentence)

void SetLocalTextResolver(qILocalTextResolver* resolver)
{
    g_pLocalTextResolver = resolver;
}

qILocalTextResolver* GetLocalTextResolver()
{
    return g_pLocalTextResolver;
}

void SetTextChangeTracking(bool track)
{
    g_bTextChangeTracking = track;
}

bool IsTextChangeTracking()
{
    return g_bTextChangeTracking;
}

const qCTString<>& GetLocalSentenceNotLoadedText()
{
    static const qCTString<> s_Text("<local sentence text not loaded>"_qs);
    return s_Text;
}

const qCTString<>& GetLocalSentenceIndexInvalidText()
{
    static const qCTString<> s_Text("<local sentence index invalid>"_qs);
    return s_Text;
}

// The index is taken over as it stands, not looked up again from the id. The change callback stays
// with the source.
qCLocalSentence::qCLocalSentence(const qCLocalSentence& other)
    : m_uLoadFlags(other.m_uLoadFlags), m_iIndex(other.m_iIndex)
{
    // Copied ahead of the early return, so that a copy naming nothing still keeps the resource
    // class of its reference.
    m_oText.m_pResourceClass = other.m_oText.m_pResourceClass;
    // Most texts name no sentence: their copies have no strings to copy and nothing to resolve.
    if (other.NamesNothing())
        return;
    m_oText = other.m_oText;
    m_sId = other.m_sId;
    if (!m_oText.IsEmpty())
        Resolve();
}

qCLocalSentence::~qCLocalSentence()
{
    StopListening();
    m_pText.Release();
}

// Must run while m_pText still holds the text, because the listener is removed through it.
// Releasing first could leave the text with a pointer to a sentence that no longer exists. The
// flag tells whether a listener was registered, so a second call does nothing.
void qCLocalSentence::StopListening()
{
    if (m_bListening && m_pText.Get())
        m_pText.Get()->RemoveListener(this, &OnTextEvent);
    m_bListening = false;
}

void qCLocalSentence::OnTextEvent(void* object, qIResource*, u32 event)
{
    if (event != ResourceEvent_AfterReload)
        return;
    auto* sentence = static_cast<qCLocalSentence*>(object);
    // The index comes first, so that a callback calling GetText already reads the sentence at its
    // new position.
    sentence->RefreshIndex();
    if (sentence->m_pChangeFunction)
        sentence->m_pChangeFunction(sentence->m_pChangeObject, *sentence);
}

qCLocalSentence& qCLocalSentence::operator=(const qCLocalSentence& other)
{
    // Without this test a self-assignment would drop the listener and not register it again.
    if (this == &other)
        return *this;
    // The listener and the text belong to the old reference, so both go before it is overwritten.
    // The new text is held but not listened to until AcquireResource; the target keeps its own
    // change callback.
    StopListening();
    m_pText.Release();
    m_oText = other.m_oText;
    m_sId = other.m_sId;
    m_uLoadFlags = other.m_uLoadFlags;
    m_iIndex = other.m_iIndex;
    Resolve();
    return *this;
}

void qCLocalSentence::Set(const qCTStringRef<>& folder, const qCTStringRef<>& file, const qCTStringRef<>& id)
{
    m_oText.Set(folder, file);
    m_sId = id;
}

void qCLocalSentence::Assign(const qCResourceRef& ref, const qCTStringRef<>& id)
{
    StopListening();
    m_pText.Release();
    m_oText = ref;
    m_sId = id;
}

void qCLocalSentence::Clear()
{
    StopListening();
    m_pText.Release();
    m_oText.Clear();
    m_sId.Clear();
}

// Makes m_pText match the reference, or empties it when there is no reference or no resolver. It
// touches neither index nor listener, so a caller that may be listening has to stop first: the
// held text can change here.
void qCLocalSentence::Resolve()
{
    const qILocalTextResolver* resolver = g_pLocalTextResolver;
    if (m_oText.IsEmpty() || !resolver)
    {
        m_pText.Release();
        return;
    }
    // Zero load flags go as null, which a library takes as a request for its default flags.
    m_oText.Resolve(resolver->GetTextClass(), m_pText, m_uLoadFlags ? &m_uLoadFlags : nullptr);
}

void qCLocalSentence::AcquireResource()
{
    // Makes a repeated acquire work: the old listener goes before Resolve can replace the text, so
    // the sentence is registered once at most.
    StopListening();
    m_uLoadFlags = 0;
    Resolve();
    if (!m_pText.Get())
        return;
    if (g_bTextChangeTracking)
    {
        m_pText.Get()->AddListener(this, &OnTextEvent);
        m_bListening = true;
    }
    RefreshIndex();
    // A text loaded as default was reported when its load failed.
    const qILocalTextResolver* resolver = g_pLocalTextResolver;
    // A held text implies a resolver here, since Resolve empties m_pText without one. With 5
    // sentences, indices 0 to 4 pass and 5 is reported. Index -1 is excluded first because it
    // means no index, and the cast would turn it into a huge value.
    if (m_iIndex != -1 && !resolver->IsLoadedAsDefault(m_pText.Get()) &&
        u32(m_iIndex) >= resolver->GetSentenceCount(m_pText.Get()))
    {
        qCTString<> path;
        m_oText.GetDisplayText(path);
        qLogWarn("Local text %s has no sentence %d (id \"%s\")", path.CStr(), m_iIndex,
                 m_sId.CStr());
    }
}

void qCLocalSentence::ReleaseResource()
{
    StopListening();
    m_pText.Release();
    m_uLoadFlags = 0;
}

void qCLocalSentence::RefreshIndex()
{
    const qILocalTextResolver* resolver = g_pLocalTextResolver;
    if (m_sId.IsEmpty() || m_oText.IsEmpty() || !resolver)
        return;
    // A local reference, so that refreshing a sentence that holds no text, as a cooked save may
    // do, does not leave the text held afterwards.
    qCTResourcePtr<qIResource> held = m_pText;
    if (!held.Get())
        m_oText.Resolve(resolver->GetTextClass(), held, nullptr);
    if (!held.Get())
        return;
    const i32 found = resolver->FindSentence(held.Get(), m_sId);
    // With index 4 stored, an id now found at 7 moves the index to 7, while an id the text does
    // not know leaves it at 4.
    if (found != -1 && found != m_iIndex)
        m_iIndex = found;
}

void qCLocalSentence::SetSentenceId(const qCTStringRef<>& id)
{
    if (m_sId == id)
        return;
    m_sId = id;
    const qILocalTextResolver* resolver = g_pLocalTextResolver;
    if (!m_pText.Get() || !resolver)
        return;
    // Unlike in RefreshIndex, an unknown id ends with index -1: the old index belonged to the
    // previous id and must not be shown for the new one.
    if (m_sId.IsEmpty())
        m_iIndex = -1;
    else if (m_iIndex != -1)
        m_iIndex = resolver->FindSentence(m_pText.Get(), m_sId);
}

bool qCLocalSentence::SetSentenceIdByPrefix(const qCTStringRef<>& prefix)
{
    const qILocalTextResolver* resolver = g_pLocalTextResolver;
    // A result other than -1 proves that both text and resolver exist, which the next line relies
    // on when it calls the resolver untested.
    const i32 found = m_pText.Get() && resolver ? resolver->FindSentenceByPrefix(m_pText.Get(), qCTString<>(prefix)) : -1;
    const qCTString<>* id = found != -1 ? resolver->GetSentenceId(m_pText.Get(), u32(found)) : nullptr;
    // Also reached when a sentence was found but the resolver gives no id for it, as the default
    // GetSentenceId does.
    if (!id)
    {
        m_sId.Clear();
        return false;
    }
    m_iIndex = found;
    m_sId = *id;
    return true;
}

void qCLocalSentence::GetShortText(qCTString<>& out) const
{
    constexpr u32 kShortLength = 20;
    const qILocalTextResolver* resolver = g_pLocalTextResolver;
    const qCTString<>& text = m_iIndex == -1                 ? GetLocalSentenceIndexInvalidText()
                              : !m_pText.Get() || !resolver ? GetLocalSentenceNotLoadedText()
                                                            : resolver->GetSentence(m_pText.Get(), u32(m_iIndex));
    // Counts UTF-8 characters by their lead bytes; the cut falls before the 21st.
    const char* bytes = text.CStr();
    const u32 length = text.GetLength();
    u32 characters = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted. For 21 two-byte
    // characters the 21st lead byte is at offset 40, so 40 bytes are kept and "..." follows;
    // exactly 20 characters run through the loop and stay whole.
    for (u32 i = 0; i < length; ++i)
        if ((u8(bytes[i]) & 0xC0) != 0x80 && ++characters > kShortLength)
        {
            out = qCTStringRef<>(bytes, i);
            out.Append("...");
            return;
        }
    out = text;
}

const qCTString<>& qCLocalSentence::GetText() const
{
    // Tested before the text, so that a sentence naming nothing shows blank instead of the
    // not-loaded placeholder.
    if (m_iIndex == -1 || m_oText.IsEmpty())
        return EmptyText();
    const qILocalTextResolver* resolver = g_pLocalTextResolver;
    if (!m_pText.Get() || !resolver)
        return GetLocalSentenceNotLoadedText();
    // An index past the text gets the text's own placeholder (reported when it was resolved).
    return resolver->GetSentence(m_pText.Get(), u32(m_iIndex));
}

const qCTString<>& qCLocalSentence::GetRaw() const
{
    if (m_iIndex == -1)
        return GetLocalSentenceIndexInvalidText();
    const qILocalTextResolver* resolver = g_pLocalTextResolver;
    if (!m_pText.Get() || !resolver)
        return GetLocalSentenceNotLoadedText();
    return resolver->GetRaw(m_pText.Get(), u32(m_iIndex));
}

bool qCLocalSentence::IsValid() const
{
    if (m_oText.IsEmpty())
        return true;
    const qILocalTextResolver* resolver = g_pLocalTextResolver;
    if (!m_pText.Get() || !resolver || resolver->IsLoadedAsDefault(m_pText.Get()) || m_sId.IsEmpty() ||
        m_iIndex == -1)
        return false;
    // A null id counts as invalid here, whereas Check reports nothing for it.
    const qCTString<>* id = resolver->GetSentenceId(m_pText.Get(), u32(m_iIndex));
    return id && *id == m_sId;
}

bool qCLocalSentence::Check(qCTString<>& message) const
{
    if (m_oText.IsEmpty())
        return true;
    const qILocalTextResolver* resolver = g_pLocalTextResolver;
    // A text not yet held is resolved into this local reference, so the check leaves the
    // sentence's own state unchanged.
    qCTResourcePtr<qIResource> text = m_pText;
    if (!text.Get() && resolver)
        m_oText.Resolve(resolver->GetTextClass(), text, nullptr);
    if (text.Get() && resolver->IsLoadedAsDefault(text.Get()))
    {
        message = "Local text resource file '"_qs;
        message.Append(m_oText.GetName());
        message.Append("' loaded as default");
        return false;
    }
    if (m_sId.IsEmpty())
    {
        message = "Sentence ID is empty"_qs;
        return false;
    }
    if (m_iIndex == -1)
    {
        message = "Sentence index is invalid"_qs;
        return false;
    }
    // Id and index have passed; without a text there is nothing to compare them with.
    if (!text.Get())
        return true;
    // Past the text's sentences the text's id is its invalid-index placeholder, which no id matches.
    const qCTString<>* id = resolver->GetSentenceId(text.Get(), u32(m_iIndex));
    if (id && *id != m_sId)
    {
        message = "Sentence ID '"_qs;
        message.Append(m_sId);
        message.Append("' does not match with local text file sentence ID '");
        message.Append(*id);
        message.AppendFormat("' at index %d", m_iIndex);
        return false;
    }
    return true;
}

bool qCLocalSentence::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    u32 version = kVersion;
    if (!s.SerializeUInt(version, ""))
        return false;
    if (!saving)
        m_pText.Release();
    if (!m_oText.Serialize(s))
        return false;
    // Has to precede the writing of the index, so that cooked data carries the position the id has
    // now. Other saves write the index as it stands.
    if (saving && s.IsCooked())
        RefreshIndex();
    if (!s.SerializeInt(m_iIndex, ""))
        return false;
    // Version 0 data ends with the index, so m_sId keeps the value it had before the load.
    if (version < 1)
        return true;
    if (!s.SerializeString(m_sId, ""))
        return false;
    // Version 0 has already returned, so this converts ids read from version 1.
    if (!saving && version < 2)
        MakeAscii(m_sId);
    return true;
}

// ---------------------------------------------------------------------------------------------

qCLocalSentencesSet::qCLocalSentencesSet(const qCLocalSentencesSet& other)
    : m_oText(other.m_oText), m_vItems(other.m_vItems)
{
    // The copied items still point at the source set, which may be destroyed before this one.
    for (u32 i = 0; i < m_vItems.GetCount(); ++i)
        m_vItems[i].m_pOwner = this;
}

qCLocalSentencesSet& qCLocalSentencesSet::operator=(const qCLocalSentencesSet& other)
{
    if (this == &other)
        return *this;
    m_pText.Release();
    m_oText = other.m_oText;
    m_vItems = other.m_vItems;
    for (u32 i = 0; i < m_vItems.GetCount(); ++i)
        m_vItems[i].m_pOwner = this;
    return *this;
}

bool qCLocalSentencesSet::Serialize(qISerializer& s)
{
    const bool saving = s.IsSaving();
    u32 version = kVersion;
    if (!s.SerializeUInt(version, ""))
        return false;
    // RefreshIndices resolves only when no text is held, so a text kept from the old reference
    // would be searched for the new ids.
    if (!saving)
        m_pText.Release();
    if (!m_oText.Serialize(s))
        return false;
    // Each item: its version (1, not checked on reading), index and id.
    if (!SerializeVectorWith(s, m_vItems, [](qISerializer& ser, qCLocalSentencesSetItem& item, const char* label) {
            u32 itemVersion = 1;
            return ser.SerializeUInt(itemVersion, label) && ser.SerializeInt(item.m_iIndex, "") &&
                   ser.SerializeString(item.m_sId, "");
        }))
        return false;
    // The owner is not part of the stream, so items just read have none yet.
    for (u32 i = 0; i < m_vItems.GetCount(); ++i)
        m_vItems[i].m_pOwner = this;
    return true;
}

// The text stays in m_pText, unlike in a sentence's refresh, because the set's getters read from
// it and do not resolve it themselves.
void qCLocalSentencesSet::RefreshIndices()
{
    const qILocalTextResolver* resolver = g_pLocalTextResolver;
    if (!resolver || m_oText.IsEmpty())
        return;
    if (!m_pText.Get())
        m_oText.Resolve(resolver->GetTextClass(), m_pText, nullptr);
    if (!m_pText.Get())
        return;
    for (u32 i = 0; i < m_vItems.GetCount(); ++i)
    {
        qCLocalSentencesSetItem& item = m_vItems[i];
        const i32 found = item.m_sId.IsEmpty() ? -1 : resolver->FindSentence(m_pText.Get(), item.m_sId);
        if (found != -1 && found != item.m_iIndex)
            item.m_iIndex = found;
    }
}

// Null means the item can be looked up: it exists and has an index, and both text and resolver are
// there. The getters below use all of these without testing again. The index is not compared with
// the text's sentence count.
const qCTString<>* qCLocalSentencesSet::CheckItem(u32 item) const
{
    if (item >= m_vItems.GetCount() || m_vItems[item].m_iIndex == -1)
        return &GetLocalSentenceIndexInvalidText();
    if (!m_pText.Get() || !g_pLocalTextResolver)
        return &GetLocalSentenceNotLoadedText();
    return nullptr;
}

const qCTString<>& qCLocalSentencesSet::GetText(u32 item) const
{
    if (const qCTString<>* placeholder = CheckItem(item))
        return *placeholder;
    return g_pLocalTextResolver->GetSentence(m_pText.Get(), u32(m_vItems[item].m_iIndex));
}

const qCTString<>& qCLocalSentencesSet::GetRaw(u32 item) const
{
    if (const qCTString<>* placeholder = CheckItem(item))
        return *placeholder;
    return g_pLocalTextResolver->GetRaw(m_pText.Get(), u32(m_vItems[item].m_iIndex));
}

const qCTString<>& qCLocalSentencesSet::GetId(u32 item) const
{
    if (const qCTString<>* placeholder = CheckItem(item))
        return *placeholder;
    const qCTString<>* id = g_pLocalTextResolver->GetSentenceId(m_pText.Get(), u32(m_vItems[item].m_iIndex));
    // When the resolver gives no id, the one stored in the item serves instead.
    return id ? *id : m_vItems[item].m_sId;
}

const qCTString<>& qCLocalSentencesSet::GetRandomText()
{
    // Unsigned arithmetic wraps at 32 bits. From the initial seed 1 this gives 2745024, whose bits
    // 16 to 30 are 41, so a set of 5 items draws item 1. A copied set starts at seed 1 again, and
    // an assigned one keeps its own.
    m_uSeed = m_uSeed * 214013u + 2531011u;
    // An empty set draws no item: the placeholder of a missing one.
    if (m_vItems.IsEmpty())
        return GetLocalSentenceIndexInvalidText();
    return GetText(((m_uSeed >> 16) & 0x7FFFu) % m_vItems.GetCount());
}
