// A description's hold on its sentence's localised text: it listens for the text's reloads while
// the description's resources are loaded, so the built window shows the new language at once.
#pragma once

#include "resources/LocalSentence.h"
#include "resources/Resource.h"

class qCUiSentenceListener
{
public:
    using Callback = void (*)(void* owner, qIResource* text, u32 event);

    qCUiSentenceListener() = default;
    qCUiSentenceListener(const qCUiSentenceListener&) = delete;
    qCUiSentenceListener& operator=(const qCUiSentenceListener&) = delete;
    ~qCUiSentenceListener() { Stop(); }

    // Acquires the sentence's text and listens to it (once, even when called again).
    void Start(qCLocalSentence& sentence, void* owner, Callback callback)
    {
        sentence.AcquireResource();
        Stop();
        if (qIResource* text = sentence.GetTextResource())
        {
            text->AddListener(owner, callback);
            m_pText = text;
            m_pOwner = owner;
            m_pCallback = callback;
        }
    }
    // Stops listening and releases the sentence's text.
    void Release(qCLocalSentence& sentence)
    {
        Stop();
        sentence.ReleaseResource();
    }
    void Stop()
    {
        if (m_pText)
            m_pText->RemoveListener(m_pOwner, m_pCallback);
        m_pText = nullptr;
    }
    static bool IsReloaded(u32 event) { return event == ResourceEvent_AfterReload; }

private:
    qIResource* m_pText = nullptr;
    void* m_pOwner = nullptr;
    Callback m_pCallback = nullptr;
};
