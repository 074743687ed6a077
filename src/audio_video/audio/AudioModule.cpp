/*
 * Sets up and keeps the state that audio modules share: the language, the sound-disabled switch
 * and the listener. Init takes the language from the slot and the switch from the command line and
 * settings; later language changes must pass the allowed list. Nothing here makes a sound.
 */
#include "audio_video/audio/AudioModule.h"

#include "app/Application.h"
#include "kernel/files/IniFile.h"
#include "kernel/system/Process.h"
#include "kernel/text/Language.h"

#include "meta/MetaClass.h"

#include <cstdlib>
#include <string>

// No reflected members; only the silent module can be made through its meta class.
Q_META_CLASS_REGISTER(qIAudioModule, qCNullClass, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qCNullAudioModule, qIAudioModule, MetaClassOption_NoCopy, nullptr)

bool qIAudioModule::ReadSoundDisabled(const qSApplicationArgs* args, const qCIniFile* settings)
{
    // The command line is read first because a valid settings value replaces its answer.
    bool disabled = HasCommandLineSwitch(args, "-nosound");
    if (settings && settings->IsOpen())
    {
        qChar buffer[128];
        if (settings->ReadRaw("Debug", "EnableSound", buffer, sizeof(buffer)))
        {
            // Only a whole decimal integer decides; anything else leaves the switch's answer.
            char* end = nullptr;
            // A text such as "1x" stops the parse before its end and so decides nothing.
            const long value = std::strtol(buffer, &end, 10);
            if (end != buffer && *end == '\0')
                disabled = value != 0;
        }
    }
    return disabled;
}

void qIAudioModule::Init()
{
    m_uLanguage = GetSlotLanguage("SYS"_qs);
    // An index above the table is folded into kNoLanguage, so the stored language never exceeds 33
    // after this step.
    if (m_uLanguage > kNoLanguage)
        m_uLanguage = kNoLanguage;
    const qIApplication* application = qIApplication::GetInstance();
    m_bSoundDisabled = ReadSoundDisabled(application ? &application->GetArgs() : nullptr, GetSettingsIni());
}

void qIAudioModule::SetLanguage(u32 language)
{
    if (language == m_uLanguage)
        return;
    // A language outside the list is ignored without a report, and an empty list blocks every
    // change. Init does not consult the list.
    if (m_vAllowedLanguages.Contains(language))
        m_uLanguage = language;
}

const qCTStringRef<qChar>& qIAudioModule::GetLanguageCode() const
{
    // An index past the table gives the empty text.
    return ::GetLanguageCode(m_uLanguage);
}

void qIAudioModule::StoreListener(const qCVec3& position, const qCVec3& forward, const qCVec3& up,
                                  const qCVec3& velocity)
{
    // Only stores, so an implementation that overrides SetListener can still keep these values for
    // the getters.
    m_vListenerPosition = position;
    m_vListenerForward = forward;
    m_vListenerUp = up;
    m_vListenerVelocity = velocity;
}

void qIAudioModule::SetListener(const qCVec3& position, const qCVec3& forward, const qCVec3& up,
                                const qCVec3& velocity)
{
    StoreListener(position, forward, up, velocity);
}
