// A localised sentence: one sentence of a localised text resource, named by the text's reference,
// the sentence id and the index cached from it. The texts themselves belong to the localisation
// layer, which installs a resolver at start-up; without one no text is ever held and the
// sentence reads as not loaded.
#pragma once

#include "kernel/containers/Vector.h"
#include "resources/Resource.h"
#include "resources/ResourceRef.h"

class qISerializer;

// What the localisation layer offers sentences: the class of its texts and their lookups.
class qILocalTextResolver
{
public:
    virtual ~qILocalTextResolver() = default;
    // The resource class whose library resolves text references.
    virtual const qIMetaClass* GetTextClass() const = 0;
    // The index of the first sentence with that id, -1 when none.
    virtual i32 FindSentence(qIResource* text, const qCTString<>& id) const = 0;
    virtual u32 GetSentenceCount(qIResource* text) const = 0;
    // The text shown for a sentence below GetSentenceCount, or for any sentence of a text
    // loaded as default.
    virtual const qCTString<>& GetSentence(qIResource* text, u32 index) const = 0;
    // The index of the first sentence whose id begins with prefix, -1 when none.
    virtual i32 FindSentenceByPrefix(qIResource* text, const qCTString<>& prefix) const
    {
        (void)text;
        (void)prefix;
        return -1;
    }
    // A text whose load failed: it holds no sentences and shows one placeholder for every index.
    virtual bool IsLoadedAsDefault(qIResource* text) const
    {
        (void)text;
        return false;
    }
    // The id of a sentence below GetSentenceCount; null when the text does not tell.
    virtual const qCTString<>* GetSentenceId(qIResource* text, u32 index) const
    {
        (void)text;
        (void)index;
        return nullptr;
    }
    // The sentence's text as written, before its markup is turned into what is shown.
    virtual const qCTString<>& GetRaw(qIResource* text, u32 index) const { return GetSentence(text, index); }
};

// Null removes it. Sentences holding a text must be released before the resolver goes.
void SetLocalTextResolver(qILocalTextResolver* resolver);
qILocalTextResolver* GetLocalTextResolver();

// While on, a sentence that resolves its text hears the text's reloads: it refreshes its index and
// calls its change callback. Off at start.
void SetTextChangeTracking(bool track);
bool IsTextChangeTracking();

class qCLocalSentence
{
    Q_META_VALUE_CLASS(qCLocalSentence, 875u)

public:
    static constexpr u32 kVersion = 3;

    qCLocalSentence() = default;
    // Reference, id, load flags and index are copied and the text resolved again (unless the
    // reference is empty); no listener is registered.
    qCLocalSentence(const qCLocalSentence& other);
    qCLocalSentence& operator=(const qCLocalSentence& other);
    ~qCLocalSentence();

    // Nothing is resolved.
    void Set(const qCTStringRef<>& folder, const qCTStringRef<>& file, const qCTStringRef<>& id);
    // Releases the held text, copies the reference and sets the id; nothing is resolved.
    void Assign(const qCResourceRef& ref, const qCTStringRef<>& id);
    // Releases the text, empties the reference and the id.
    void Clear();

    // Resolves the text (unless the reference is empty) and refreshes the index from the id; with
    // text-change tracking on it also listens to the text's reloads. An index the text does not
    // hold is reported once, naming the text file.
    void AcquireResource();
    // Stops listening, releases the text and resets the load flags.
    void ReleaseResource();
    // Index from the id when the text knows it; an unknown id keeps the index.
    void RefreshIndex();
    // A new id; with a text held, an empty id clears the index and another one looks itself up
    // unless the index is already -1 (RefreshIndex finds it then).
    void SetSentenceId(const qCTStringRef<>& id);
    // The first sentence of the held text whose id begins with prefix: its id and index, true;
    // false with the id emptied when none does or no text is held.
    bool SetSentenceIdByPrefix(const qCTStringRef<>& prefix);

    // Called after each reload of the held text heard with tracking on, once the index is
    // refreshed; a null function clears it.
    using TChangeFunction = void (*)(void* object, qCLocalSentence& sentence);
    void SetChangeCallback(void* object, TChangeFunction function)
    {
        m_pChangeObject = object;
        m_pChangeFunction = function;
    }
    bool IsListening() const { return m_bListening; }

    bool HasText() const { return !m_oText.IsEmpty(); }
    bool IsTextLoaded() const { return m_pText.Get() != nullptr; }
    // Empty for index -1, an empty reference or an index the text does not hold (unless the text
    // was loaded as default); "<local sentence text not loaded>" without a text; else the
    // sentence of the text.
    const qCTString<>& GetText() const;
    // "<local sentence index invalid>" for index -1, "<local sentence text not loaded>" without a
    // text, else the text's raw sentence.
    const qCTString<>& GetRaw() const;
    // True for an empty reference; false without a resolved text, for a text loaded as default, an
    // empty id or index -1; else whether the text's id at the index is the sentence's id.
    bool IsValid() const;
    qIResource* GetTextResource() const { return m_pText.Get(); }
    // The text cut to its first 20 characters (UTF-8 characters count as one) followed by "...",
    // whole when it is no longer; index -1 and a text not held take their placeholders.
    void GetShortText(qCTString<>& out) const;

    // No reference and no id: most texts name no sentence.
    bool NamesNothing() const
    {
        return m_oText.IsEmpty() && m_oText.m_sFolder.IsEmpty() && m_oText.m_sName.IsEmpty() && m_sId.IsEmpty();
    }
    // Same reference (case-sensitive) and same id; two sentences naming nothing are settled
    // without comparing texts.
    bool operator==(const qCLocalSentence& other) const
    {
        return (NamesNothing() && other.NamesNothing()) || (m_oText == other.m_oText && m_sId == other.m_sId);
    }
    bool operator!=(const qCLocalSentence& other) const { return !(*this == other); }

    // The data check: false with message replaced on the first finding (text loaded as default,
    // empty id, index -1, id differing from the text's at the index); true otherwise and for an
    // empty reference.
    bool Check(qCTString<>& message) const;

    // Version (3), reference, index, id (from version 1); ids of versions 0 and 1 are made
    // printable ASCII. Cooked output refreshes the index first.
    bool Serialize(qISerializer& s);

    qCResourceRef m_oText;
    u32 m_uLoadFlags = 0;
    i32 m_iIndex = -1;
    qCTString<> m_sId;

private:
    void Resolve();
    // Leaves the held text's listeners (also when tracking went off since).
    void StopListening();
    static void OnTextEvent(void* object, qIResource* text, u32 event);

    qCTResourcePtr<qIResource> m_pText;
    void* m_pChangeObject = nullptr;
    TChangeFunction m_pChangeFunction = nullptr;
    bool m_bListening = false;
};

// The placeholder of a sentence whose text is not held.
const qCTString<>& GetLocalSentenceNotLoadedText();

// The placeholder of a sentence without an index.
const qCTString<>& GetLocalSentenceIndexInvalidText();

class qCLocalSentencesSet;

// One sentence of a set: its index in the set's text and its id.
class qCLocalSentencesSetItem
{
    Q_META_VALUE_CLASS(qCLocalSentencesSetItem, 877u)

public:
    qCLocalSentencesSet* m_pOwner = nullptr; // set after loading
    i32 m_iIndex = -1;
    qCTString<> m_sId;
};

// The owner is the set, never the item itself.
template <>
struct qSIsRelocatable<qCLocalSentencesSetItem> : std::true_type
{
};

// Several sentences of one text, for a line picked at random among them.
class qCLocalSentencesSet
{
    Q_META_VALUE_CLASS(qCLocalSentencesSet, 876u)

public:
    static constexpr u32 kVersion = 1;

    qCLocalSentencesSet() = default;
    // The reference and the items; the copy resolves nothing.
    qCLocalSentencesSet(const qCLocalSentencesSet& other);
    qCLocalSentencesSet& operator=(const qCLocalSentencesSet& other);

    // Version (1), reference, then the items as a vector (version, index, id each); the items'
    // owner is the set after reading.
    bool Serialize(qISerializer& s);
    // Resolves the text, then each item with an id takes the index the text gives it (an unknown
    // id keeps its index).
    void RefreshIndices();
    void ReleaseResource() { m_pText.Release(); }
    u32 GetCount() const { return m_vItems.GetCount(); }
    // As a sentence's: "<local sentence index invalid>" for an item without an index (or out of
    // range), "<local sentence text not loaded>" without a text.
    const qCTString<>& GetText(u32 item) const;
    const qCTString<>& GetRaw(u32 item) const;
    const qCTString<>& GetId(u32 item) const;
    // The text of an item drawn with the runtime's generator (seed x 214013 + 2531011); the
    // placeholder of a missing item when the set is empty.
    const qCTString<>& GetRandomText();

    qCResourceRef m_oText;
    qCTVector<qCLocalSentencesSetItem> m_vItems;

private:
    const qCTString<>* CheckItem(u32 item) const;

    qCTResourcePtr<qIResource> m_pText;
    u32 m_uSeed = 1;
};
