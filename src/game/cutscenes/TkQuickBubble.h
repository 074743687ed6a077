// What a speaking character and its quick speech bubble decide before anything is shown or heard:
// whether an actor may speak a sentence now (its speech and talking state, the minimum interval
// between lines) and which line a bubble plays (in sequence or at random among its enabled lines,
// refused while someone greets the player). The bubble and actor components keep one each.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

#include <cfloat>

class qCEntity;
class qCLocalSentence;
class qCTkDialogSceneContext;
class qIEntityCpnt;

class qCTkDialogActorSpeech
{
public:
    // False while speaking, or unforced while the time since the talking state last changed is
    // not above the minimum interval; otherwise the context plays the voice line and its answer
    // becomes the speaking flag.
    bool Speak(qCTkDialogSceneContext* context, const qCTString<>& sentenceId, bool forced, f32 sceneTime);
    // A change records its scene time.
    void SetTalking(bool talking, f32 sceneTime);
    void EndSpeech() { m_bSpeaking = false; }

    bool IsSpeaking() const { return m_bSpeaking; }
    bool IsTalking() const { return m_bTalking; }
    f32 GetTalkingChangeTime() const { return m_fTalkingChanged; }

    f32 m_fMinInterval = 0.0f;
    // Where the voice plays and whose removal ends it; null for none.
    qCEntity* m_pEntity = nullptr;

private:
    bool m_bSpeaking = false;
    bool m_bTalking = false;
    f32 m_fTalkingChanged = -FLT_MAX;
};

class qCTkQuickBubbleLines
{
public:
    struct SItem
    {
        qCTString<> m_sSentenceId;
        // Into m_pTable; -1 for none.
        i32 m_iSentenceIndex = -1;
        const qCTVector<qCTString<>>* m_pTable = nullptr;
        bool m_bEnabled = true;
        // When set, the text comes from the sentence (and the index is its own) instead of m_pTable.
        const qCLocalSentence* m_pSentence = nullptr;
    };
    static constexpr const char* kInvalidIndexText = "<local sentence index invalid>";
    static constexpr const char* kNotLoadedText = "<local sentence text not loaded>";

    // Line 0 when its item is enabled, not forced; true when it shows.
    bool StartSequence();
    // The next line, forced; false once the list is done (the bubble then ends). Whether the line
    // showed is WasLastShown.
    bool PlayNextLine();
    // The r-th enabled line (r = qRand() mod their count), not forced; true when it shows.
    bool PlayRandomLine();
    bool PlayLine(const SItem& item, bool forced);
    bool WasLastShown() const { return m_bLastShown; }

    const qCTVector<SItem>* CurrentList() const;
    i32 GetLineIndex() const { return m_iLine; }
    const qCTString<>& GetShownText() const { return m_sShown; }

    // One list per character type.
    qCTVector<qCTVector<SItem>> m_vLists;
    u32 m_uCharacterType = 0;
    bool m_bSpeechRequired = false;
    // The text window, as far as the choice goes: lines show only while it exists.
    bool m_bHasTextWindow = true;
    qIEntityCpnt* m_pLinkedCpnt = nullptr;
    qCTkDialogActorSpeech* m_pActor = nullptr;
    qCTkDialogSceneContext* m_pContext = nullptr;
    f32 m_fSceneTime = 0.0f;

private:
    i32 m_iLine = -1;
    bool m_bLastShown = false;
    qCTString<> m_sShown;
};

// An item holds a string and plain pointers into other objects.
template <>
struct qSIsRelocatable<qCTkQuickBubbleLines::SItem> : std::true_type
{
};
