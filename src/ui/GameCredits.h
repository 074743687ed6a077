// The end credits' data: a text file, a sentence and the credit lines, each a kind and a localised
// sentence; the root settings object loads and unloads their texts with the scene.
#pragma once

#include "meta/EnumMetaClass.h"
#include "meta/Serializable.h"
#include "resources/LocalSentence.h"
#include "ui/LocalText.h"

struct qSGameCreditsLineType
{
    enum EType : u32
    {
        BigTitle = 0,
        Title = 1,
        Name = 2,
        Count = 3
    };
    // "BigTitle", "Title", "Name"; empty for any other value.
    static const char* GetName(u32 type);
};
Q_META_ENUM(qSGameCreditsLineType::EType, 0x0FEFD109u)

class qCGameCreditsLine : public qISerializable
{
    Q_META_CLASS(qCGameCreditsLine, 0x0FEFD10Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    // The kind's name, then the sentence; version 1.0 stored the kind as its number.
    bool Serialize(qISerializer& s) override;
    // The sentence's id when it names a text file, else the class's label.
    void GetClassLabel(qCTString<qChar>& out) const override;
    virtual void LoadResources() { m_oText.AcquireResource(); }
    // Told by the credits' owner when its scene changed; a line has nothing to follow.
    virtual void OnSceneChanged() {}
    virtual void UnloadResources() { m_oText.ReleaseResource(); }
    // The sentence's text, or the placeholder when its index is invalid or its text is not loaded.
    qCTString<> GetDisplayText() const;

    qCTString<> m_sKind;
    qCLocalSentence m_oText;
};

class qCGameCredits : public qISerializable
{
    Q_META_CLASS(qCGameCredits, 0x0FEFD10Du)

public:
    qCGameCredits() = default;
    qCGameCredits(const qCGameCredits&) = delete;
    qCGameCredits& operator=(const qCGameCredits&) = delete;
    // The lines are owned.
    ~qCGameCredits() override;

    // The text file, the sentence, then the lines as object references.
    bool Serialize(qISerializer& s) override;
    // The sentence's text, then every line's, in order; unloading goes the other way round.
    void LoadResources();
    void UnloadResources();
    void DeleteLines();

    qCLocalTextRef m_oTextFile;
    qCLocalSentence m_oSentence;
    qCTVector<qCGameCreditsLine*> m_vpLines;
};
