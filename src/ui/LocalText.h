// Localised texts: resources holding one table of sentences (an id, the authors' raw text and the
// translation in the loaded language each), and the localisation layer's resolver through which
// localised sentences find their texts. The resolver is installed at start-up. Texts read no file
// yet: each one loads as default and its sentences show "<default sentence>".
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/Language.h"
#include "kernel/text/String.h"
#include "resources/Library.h"
#include "resources/LocalSentence.h"

class qCLocalText : public qIResource
{
    Q_META_CLASS(qCLocalText, 22016549u)

public:
    qCLocalText() = default;

    // No reader for the text files yet: the load fails, with a warning naming the file, and the
    // library keeps the text as default.
    bool Load() override;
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

    u32 m_uLanguage = qLanguageNone;
    qCTString<> m_sSlot;
    qCTVector<qCTString<>> m_vIds;
    qCTVector<qCTString<>> m_vRaws;
    qCTVector<qCTString<>> m_vTranslations;

private:
    void Empty();
};

using qCLocalTextRef = qCTResourceRef<qCLocalText>;
using qCLocalTextPtr = qCTResourcePtr<qCLocalText>;

qCTLibrary<qCLocalText>& GetLocalTextLibrary();

// The resolver the start-up hook installs into localised sentences.
qILocalTextResolver& GetLocalTextResolverOfTexts();
// The hook's callback: start installs the resolver, stop removes it.
void LocalTextResolverHook(bool start);
