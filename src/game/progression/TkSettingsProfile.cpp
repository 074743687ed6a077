/*
 * Holds the player's options in memory, moves them to and from the settings file, and pushes them
 * into the running systems. Values change through the reset methods, the binding setters,
 * SetVibration, direct edits of the public members, or LoadFromFile, which reads into a scratch
 * profile and copies it over only on success. Apart from SetVibration, such a change reaches the
 * game, audio, renderer or window request only when the matching Apply method is called. Binding
 * changes made here are also announced through m_vListeners. The Apply methods reach their targets
 * through m_pScene and m_pGame, which may both be null; the part that needs a missing one is then
 * left out or replaced by a fallback.
 */
#include "game/progression/TkSettingsProfile.h"

#include "app/Engine.h"
#include "app/EngineSettings.h"
#include "app/PerformanceProfile.h"
#include "audio_video/fmod/FModModule.h"
#include "audio_video/fmod/FModEventGo.h"
#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkInputSceneContext.h"
#include "game/quests/TkQuestSceneContext.h"
#include "game/screens/TkLoadingScreen.h"
#include "game/core/TkRenderPipeline.h"
#include "game_framework/SavesManager.h"
#include "input/PadManager.h"
#include "kernel/files/File.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/text/Language.h"
#include "meta/MetaClass.h"
#include "platform/Window.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace
{
// The thirteen performance profiles (the first four are offered to the player).
constexpr u32 kProfileCount = 13;

// Any finite value is taken as stored (the camera uses its sensitivity clamped to 0..1); only a
// value that is not a number or infinite, which no menu writes, fails the file.
bool Finite(f32 value)
{
    return std::isfinite(value);
}

bool Language(u32 value)
{
    // kLanguageCount is 34, so 0 to 33 pass; 33 is kNoLanguage, which has to be storable because
    // it is the default.
    return value < qCTkSettingsProfile::kLanguageCount;
}

bool Any(bool)
{
    return true;
}

// Every stored driver index is taken; applying ignores one outside the drivers.
bool AnyDriver(i32)
{
    return true;
}

// Reads into a temporary and takes it only when accepted.
template <class T, class Accept>
bool Member(qISerializer& s, T& member, Accept accept)
{
    // Starts from the current value, so the same code writes it when saving and replaces it when
    // loading.
    T value = member;
    bool ok;
    if constexpr (std::is_same_v<T, bool>)
        ok = s.SerializeBool(value, nullptr);
    else if constexpr (std::is_same_v<T, f32>)
        ok = s.SerializeFloat(value, nullptr);
    else if constexpr (std::is_same_v<T, i32>)
        ok = s.SerializeInt(value, nullptr);
    else
        ok = s.SerializeUInt(value, nullptr);
    // The accept test runs on loading only; when saving, the member is written as it stands, even
    // if a later load would refuse it.
    if (!ok || (!s.IsSaving() && !accept(value)))
        return false;
    member = value;
    return true;
}

// A table of 49 keys as a fixed array, taken only when every stored key is a key code.
bool Keys(qISerializer& s, u32 (&keys)[qSTkInputActions::kCount])
{
    // The keys go through a local copy so that a failed read, or one bad key in the middle, leaves
    // the whole table untouched instead of half replaced.
    u32 read[qSTkInputActions::kCount];
    for (u32 i = 0; i < qSTkInputActions::kCount; ++i)
        read[i] = keys[i];
    if (!SerializeArray(s, read))
        return false;
    if (s.IsSaving())
        return true;
    // NoKey is the highest value allowed, so an action without a key passes this check.
    for (u32 key : read)
        if (key > qSInputKeyCode::NoKey)
            return false;
    for (u32 i = 0; i < qSTkInputActions::kCount; ++i)
        keys[i] = read[i];
    return true;
}

void FillSettingsProfile(qIMetaClass* meta)
{
    auto* m = static_cast<qCMetaClass*>(meta);
    // Serialize asks the meta class for this minor version when it saves, so the number set here
    // decides which fields are written.
    m->SetVersion(qCTkSettingsProfile::kVersionMajor, qCTkSettingsProfile::kVersionMinor);
    m->SetLabel("Tiklins Settings Profile"_qs);
}
} // namespace

namespace
{
void OnPadSlotChanged(void* profile, const qCInputPadManager::SSlotChange&)
{
    // The cast is valid because the constructor registers its own this pointer, of exactly this
    // type, as the listener's context.
    static_cast<qCTkSettingsProfile*>(profile)->OnInputDevicesChanged();
}
} // namespace

qCTkSettingsProfile::qCTkSettingsProfile()
{
    // The two binding tables have no initialisers in the class, so this call is what first fills
    // them. It comes before the registration, so a device change never reaches a profile without
    // values.
    SetDefaults();
    qCInputPadManager::Get().AddSlotListener(this, &OnPadSlotChanged);
    m_bHearsDevices = true;
}

qCTkSettingsProfile::~qCTkSettingsProfile()
{
    // A copied profile has this flag false because it was never registered, so it must not remove
    // a listener it did not add.
    if (m_bHearsDevices)
        qCInputPadManager::Get().RemoveSlotListener(this, &OnPadSlotChanged);
}

qCTkSettingsProfile::qCTkSettingsProfile(const qCTkSettingsProfile& other)
    : qISerializable(other), m_vListeners(other.m_vListeners), m_pScene(other.m_pScene), m_pGame(other.m_pGame)
{
    // m_bHearsDevices is deliberately absent from the copy: it keeps its initial false, which
    // tells the destructor that there is no registration to undo.
    CopyValues(other);
}

qCTkSettingsProfile& qCTkSettingsProfile::operator=(const qCTkSettingsProfile& other)
{
    // Only the values are taken over. The target keeps its own listeners, scene, game and device
    // registration, and no listener is told of the new keys.
    if (this != &other)
        CopyValues(other);
    return *this;
}

void qCTkSettingsProfile::CopyValues(const qCTkSettingsProfile& o)
{
    // Copying, assignment and LoadFromFile all go through this list, so a new setting must be
    // added here too; otherwise it would be read from the file and then lost with the scratch
    // profile.
    m_uTextLanguage = o.m_uTextLanguage;
    m_uVoiceLanguage = o.m_uVoiceLanguage;
    m_bQuestHints = o.m_bQuestHints;
    m_fVibrationStrength = o.m_fVibrationStrength;
    m_bAutoAim = o.m_bAutoAim;
    m_fCameraSensitivity = o.m_fCameraSensitivity;
    m_bInvertCameraX = o.m_bInvertCameraX;
    m_bInvertCameraY = o.m_bInvertCameraY;
    m_bAutoAlignHorizontal = o.m_bAutoAlignHorizontal;
    m_bAutoAlignVertical = o.m_bAutoAlignVertical;
    m_bAutoLock = o.m_bAutoLock;
    m_bDepthOfField = o.m_bDepthOfField;
    m_fAudioLevel = o.m_fAudioLevel;
    m_fMusicVolume = o.m_fMusicVolume;
    m_fVoiceVolume = o.m_fVoiceVolume;
    m_fSfxVolume = o.m_fSfxVolume;
    m_bAudioSwitch = o.m_bAudioSwitch;
    m_sDisplayName = o.m_sDisplayName;
    m_uResolutionWidth = o.m_uResolutionWidth;
    m_uResolutionHeight = o.m_uResolutionHeight;
    m_uGraphicQuality = o.m_uGraphicQuality;
    m_fGamma = o.m_fGamma;
    m_bWindowed = o.m_bWindowed;
    m_bVSync = o.m_bVSync;
    m_bBloom = o.m_bBloom;
    m_bSsao = o.m_bSsao;
    m_bIndirectLighting = o.m_bIndirectLighting;
    m_iAudioDriver = o.m_iAudioDriver;
    for (u32 i = 0; i < qSTkInputActions::kCount; ++i)
    {
        m_auPrimaryBindings[i] = o.m_auPrimaryBindings[i];
        m_auSecondaryBindings[i] = o.m_auSecondaryBindings[i];
    }
    m_bVibration = o.m_bVibration;
}

void qCTkSettingsProfile::SetDefaults()
{
    ResetAudio();
    m_uTextLanguage = kNoLanguage;
    m_uVoiceLanguage = kNoLanguage;
    // This calls the binding listeners before the display and gameplay values are reset, so a
    // listener that looks at those still sees the old ones.
    ResetAllBindings();
    ResetDisplay();
    ResetGameplay();
}

void qCTkSettingsProfile::ResetGameplay()
{
    m_bQuestHints = true;
    m_fVibrationStrength = 1.0f;
    m_bAutoAim = true;
    m_fCameraSensitivity = 0.5f;
    m_bInvertCameraX = false;
    m_bInvertCameraY = false;
    m_bAutoAlignHorizontal = true;
    m_bAutoAlignVertical = true;
    m_bAutoLock = true;
}

void qCTkSettingsProfile::ResetAudio()
{
    m_fAudioLevel = 0.8f;
    m_fMusicVolume = 0.8f;
    m_fVoiceVolume = 1.0f;
    m_fSfxVolume = 1.0f;
    m_bAudioSwitch = true;
    m_iAudioDriver = -1;
}

void qCTkSettingsProfile::ResetDisplay()
{
    m_bWindowed = false;
    m_sDisplayName.Clear();
    m_uResolutionWidth = m_uResolutionHeight = 0;
    m_bVSync = m_bBloom = m_bSsao = m_bIndirectLighting = true;
    m_uGraphicQuality = kDefaultGraphicQuality;
    m_fGamma = 0.5f;
    m_bDepthOfField = true;
}

void qCTkSettingsProfile::ResetBindings(u32 first, u32 last)
{
    // Both ends are included, and the second test stops at the end of the tables if last is too
    // large. With first above last nothing changes.
    for (u32 i = first; i <= last && i < qSTkInputActions::kCount; ++i)
    {
        m_auPrimaryBindings[i] = qSTkInputActions::GetDefaultKey(i);
        m_auSecondaryBindings[i] = qSTkInputActions::GetDefaultSecondaryKey(i);
    }
}

void qCTkSettingsProfile::ResetFirstBindingPage()
{
    ResetBindings(0, 11);
    NotifyBindings(kAllActions);
}

void qCTkSettingsProfile::ResetSecondBindingPage()
{
    // Action 12 (the join) is shared and stays.
    ResetBindings(13, 21);
    NotifyBindings(kAllActions);
}

void qCTkSettingsProfile::ResetAllBindings()
{
    // Listeners are called three times in all. During the first two calls the actions outside the
    // two pages, such as 12 and those from 22 up, may still have their old keys; only the last
    // call sees both tables fully reset.
    ResetFirstBindingPage();
    ResetSecondBindingPage();
    ResetBindings(0, qSTkInputActions::kCount - 1);
    m_bVibration = true;
    NotifyBindings(kAllActions);
}

void qCTkSettingsProfile::SetPrimaryBinding(u32 action, u32 key)
{
    // An action or key out of range is dropped without a notification. kAllActions equals kCount,
    // so it is refused here as an index. The key is not compared with those of other actions, so
    // two actions may hold the same one.
    if (action >= qSTkInputActions::kCount || key > qSInputKeyCode::NoKey)
        return;
    m_auPrimaryBindings[action] = key;
    NotifyBindings(action);
}

void qCTkSettingsProfile::SetSecondaryBinding(u32 action, u32 key)
{
    if (action >= qSTkInputActions::kCount || key > qSInputKeyCode::NoKey)
        return;
    m_auSecondaryBindings[action] = key;
    NotifyBindings(action);
}

bool qCTkSettingsProfile::Serialize(qISerializer& s)
{
    // Written at the registered version, so that older files can be made for tests and seeds.
    const u32 minor =
        s.IsSaving() ? GetStaticMetaClass()->GetClassVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    auto resolution = [](u32 v) { return v <= 65535; };
    auto quality = [](u32 v) { return v < kProfileCount; };
    // The order of these calls is the file layout, and the fields up to m_bAudioSwitch are in
    // files of every minor version. A failure returns at once but does not undo the members
    // already read, which is why LoadFromFile reads into a separate profile.
    if (!Member(s, m_bWindowed, Any) || !s.SerializeString(m_sDisplayName, nullptr) ||
        !Member(s, m_uResolutionWidth, resolution) || !Member(s, m_uResolutionHeight, resolution) ||
        !Member(s, m_bVSync, Any) || !Member(s, m_uGraphicQuality, quality) || !Member(s, m_fAudioLevel, Finite) ||
        !Member(s, m_fMusicVolume, Finite) || !Member(s, m_fVoiceVolume, Finite) || !Member(s, m_fSfxVolume, Finite) ||
        !Member(s, m_bAudioSwitch, Any))
        return false;
    // Each minor version appends its fields after those of the one before, so a new field belongs
    // at the end under a new minor. A file of minor 3, for example, gives the common fields, the
    // primary keys, vibration and gamma; the later blocks are skipped and their members stay as
    // they were.
    if (minor >= 1 && !Keys(s, m_auPrimaryBindings))
        return false;
    if (minor >= 2 && !Member(s, m_bVibration, Any))
        return false;
    if (minor >= 3 && !Member(s, m_fGamma, Finite))
        return false;
    if (minor >= 4 && (!Member(s, m_bBloom, Any) || !Member(s, m_bSsao, Any) || !Member(s, m_bIndirectLighting, Any) ||
                       !Member(s, m_bDepthOfField, Any)))
        return false;
    if (minor >= 5 && !Member(s, m_uTextLanguage, Language))
        return false;
    if (minor >= 6 && !Member(s, m_iAudioDriver, AnyDriver))
        return false;
    if (minor >= 7)
    {
        // A retired string: written empty, read and dropped.
        qCTString<> retired;
        if (!s.SerializeString(retired, nullptr))
            return false;
    }
    if (minor >= 8 && !Member(s, m_uVoiceLanguage, Language))
        return false;
    if (minor >= 9 &&
        (!Member(s, m_bQuestHints, Any) || !Member(s, m_fVibrationStrength, Finite) || !Member(s, m_bAutoAim, Any) ||
         !Member(s, m_fCameraSensitivity, Finite) || !Member(s, m_bInvertCameraX, Any) ||
         !Member(s, m_bInvertCameraY, Any) || !Member(s, m_bAutoAlignHorizontal, Any) ||
         !Member(s, m_bAutoAlignVertical, Any) || !Member(s, m_bAutoLock, Any)))
        return false;
    if (minor >= 10 && !Keys(s, m_auSecondaryBindings))
        return false;
    // Preset to the current count, which is what gets written when saving. A file older than minor
    // 11 stores no count and leaves the preset in place, so the check below has to test the
    // version as well.
    u32 bindingCount = qSTkInputActions::kCount;
    if (minor >= 11 && !s.SerializeUInt(bindingCount, nullptr))
        return false;
    // Stored keys are matched to actions by index alone, so tables from an older file or with
    // another count are given up for the defaults. This comes last because it must overwrite the
    // tables read above.
    if (!s.IsSaving() && (minor <= 10 || bindingCount != qSTkInputActions::kCount))
        ResetAllBindings();
    return true;
}

qCTString<qChar> qCTkSettingsProfile::GetFilePath(const char* gameName)
{
    // Nothing is put between the root and the game name, so the root has to end with its own
    // separator.
    qCTString<qChar> path = GetSavesRoot();
    path.Append(qCTStringRef<qChar>(gameName));
    path.Append("\\Settings.ob"_qs);
    return path;
}

bool qCTkSettingsProfile::LoadFromFile(const qCTStringRef<qChar>& path)
{
    // The backup sits beside the file: "Settings.ob" becomes "Settings.BACKUP.ob". A path without
    // the ".ob" ending simply gets the suffix added.
    qCTString<qChar> backup(path);
    if (backup.EndsWith(".ob"_qs))
        backup.TruncateBy(3);
    backup.Append(".BACKUP.ob"_qs);
    for (const qCTString<qChar>& file : {qCTString<qChar>(path), backup})
    {
        qCTVector<u8> bytes;
        // A missing file is skipped without a warning, since having no settings yet is not an
        // error; the backup is still tried.
        if (!FileExists(file))
            continue;
        // Created anew for each candidate, so nothing read from a refused file carries over to the
        // backup, and fields an older file lacks come out as defaults. It has no scene and no
        // listeners, so a device change during the load has no effect through it.
        qCTkSettingsProfile loaded;
        // The tests run left to right: the image is parsed only after a successful read that gave
        // at least one byte. An empty file therefore counts as broken and leads to the warning and
        // then to the backup.
        if (ReadBinaryFile(file, bytes) && !bytes.IsEmpty() &&
            LoadSaveImageSafely(&loaded, bytes.GetData(), bytes.GetCount(), nullptr, nullptr, nullptr, file.CStr()) ==
                SaveResult_Ok)
        {
            CopyValues(loaded);
            // Sent after the copy so that listeners read the new keys. The other values are only
            // stored at this point; they take effect through the Apply methods.
            NotifyBindings(kAllActions);
            return true;
        }
        qLogWarn("%s: the settings profile cannot be read; the defaults stay", file.CStr());
    }
    return false;
}

void qCTkSettingsProfile::Apply(qCTkGame& game) const
{
    game.m_bAutoAim = m_bAutoAim;
    game.m_fMouseSensitivity = m_fCameraSensitivity;
    game.m_bInvertRotationX = m_bInvertCameraX;
    game.m_bInvertRotationY = m_bInvertCameraY;
    game.m_bAutoAlignHorizontal = m_bAutoAlignHorizontal;
    game.m_bAutoAlignVertical = m_bAutoAlignVertical;
    game.m_bAutoLock = m_bAutoLock;
}

void qCTkSettingsProfile::ApplyQuestHints() const
{
    // Does nothing without a scene or without a quest context in it.
    if (qCTkQuestSceneContext* quests = m_pScene ? m_pScene->GetQuestSceneContext() : nullptr)
    {
        quests->SetHintsShown(m_bQuestHints);
        qLogInfo("Settings: quest hints %s", quests->AreHintsShown() ? "shown" : "hidden");
    }
}

void qCTkSettingsProfile::ApplyGameOptions(qCTkGame& game) const
{
    ApplyQuestHints();
    Apply(game);
}

void qCTkSettingsProfile::ApplyGameplay() const
{
    // The quest hints need only the scene, so they are still applied when no game is set.
    if (m_pGame)
        ApplyGameOptions(*m_pGame);
    else
        ApplyQuestHints();
}

void qCTkSettingsProfile::ApplyAll() const
{
    // The window request is not part of this sequence; ApplyDisplay writes that separately.
    ApplyGameplay();
    ApplyVolumes();
    ApplyTextLanguage();
    ApplyVoiceLanguage();
    ApplyVibration();
    // ApplyRender needs a game, so without one the vertical sync, which lives in the frame
    // settings, is set directly.
    if (m_pGame)
        ApplyRender(*m_pGame);
    else
        GetFrameSettings().m_bVSync = m_bVSync;
    ApplyAudioDriver();
    if (qCTkInputSceneContext* input = m_pScene ? m_pScene->GetInputSceneContext() : nullptr)
        input->Rebind();
}

namespace
{
// The scene of the root state on the game's state stack; null without one.
qCTkGameScene* FindRootScene(const qCTkGame* game)
{
    // A null game falls back to the global game instance, so the menu music can be found for a
    // profile whose m_pGame was never set.
    return qCTkGameScene::FindFromGame(game ? static_cast<const qIGame*>(game) : qIGame::GetInstance());
}
} // namespace

void qCTkSettingsProfile::StopMainMenuSounds() const
{
    qCTkGameScene* root = FindRootScene(m_pGame);
    // The cast gives null for a missing object and for one of another class; both are logged as
    // not in the scene.
    auto* menu = root ? dynamic_cast<qCBasicFModEventGo*>(root->FindBasicFModEventGo("MAINMENU"_qs)) : nullptr;
    if (menu)
        menu->Stop(true);
    qLogInfo("Music: sound object \"MAINMENU\" stopped%s", menu ? "" : " (not in the scene)");
}

void qCTkSettingsProfile::OnInputDevicesChanged()
{
    // Listeners are told even when there is no scene; the rebinding and the refresh of pads and
    // prompts need the scene's input context.
    m_vListeners.Invoke(kAllActions);
    if (qCTkInputSceneContext* input = m_pScene ? m_pScene->GetInputSceneContext() : nullptr)
    {
        input->Rebind();
        input->RefreshPadsAndPrompts();
    }
}

void qCTkSettingsProfile::ApplyTextLanguage() const
{
    // The member itself stays at 33, so an automatic choice is resolved afresh each time this
    // runs. The log line appears only when SetSlotLanguage returns true.
    const u32 language = m_uTextLanguage == kNoLanguage ? ResolveSlotLanguage("GAM"_qs) : m_uTextLanguage;
    if (SetSlotLanguage("GAM"_qs, language))
        qLogInfo("Settings: the \"GAM\" slot switched to %s", qCTString<>(GetLanguageCode(language)).CStr());
}

u32 qCTkSettingsProfile::ResolveVoiceLanguage(u32 voiceLanguage, u32 systemLanguage)
{
    // French, English, German, Spanish, Polish.
    static const u32 kSpoken[] = {1, 0, 2, 3, 10};
    qCTVector<u32> spoken;
    for (u32 language : kSpoken)
        spoken.Append(language);
    // Values from 33 up are never looked up. The result 33 means that no spoken language was
    // found, which is what lets the system language have its turn below.
    const auto map = [&spoken](u32 language) {
        return language < kNoLanguage ? FindRelatedLanguage(language, spoken) : kNoLanguage;
    };
    u32 language = map(voiceLanguage);
    if (language == kNoLanguage)
        language = map(systemLanguage);
    // With voice 33 and system 33 both lookups give 33, and the result is 0, English. The function
    // therefore always returns a real language, never kNoLanguage.
    return language == kNoLanguage ? 0 : language;
}

u32 qCTkSettingsProfile::ApplyVoiceLanguage() const
{
    qCFModModule* audio = qCFModModule::GetInstance();
    if (!audio)
        return kNoLanguage;
    // The resolved language is used and returned but not stored, so m_uVoiceLanguage keeps the
    // player's choice, automatic included.
    const u32 language = ResolveVoiceLanguage(m_uVoiceLanguage, GetSlotLanguage("SYS"_qs));
    // The menu music plays from the banks being replaced.
    StopMainMenuSounds();
    audio->SetLanguage(language);
    qLogInfo("Settings: voices in %s (the audio module speaks %s)", qCTString<>(GetLanguageCode(language)).CStr(),
             qCTString<>(audio->GetLanguageCode()).CStr());
    // The music can start again only now, after SetLanguage has been called.
    qTkMenuMusic::RestartMainMenuMusic(FindRootScene(m_pGame));
    return language;
}

void qCTkSettingsProfile::ApplyVolumes() const
{
    // The VCAs are reached through the studio system, so a module without one is left alone.
    qCFModModule* audio = qCFModModule::GetInstance();
    if (!audio || !audio->HasStudio())
        return;
    audio->SetVcaVolume("vca:/SFX"_qs, m_fSfxVolume);
    audio->SetVcaVolume("vca:/MUSIQUE"_qs, m_fMusicVolume);
    audio->SetVcaVolume("vca:/VOIX"_qs, m_fVoiceVolume);
}

void qCTkSettingsProfile::ApplyVibration() const
{
    qCInputPadManager::Get().EnableVibration(m_bVibration);
}

void qCTkSettingsProfile::SetVibration(bool on)
{
    // The member is set first because ApplyVibration reads it.
    m_bVibration = on;
    ApplyVibration();
}

void qCTkSettingsProfile::ApplyAudioDriver() const
{
    qCFModModule* audio = qCFModModule::GetInstance();
    if (!audio)
        return;
    // -1 means the first driver; any other index outside the drivers selects nothing.
    const u32 count = audio->GetDriverCount();
    // With 3 drivers, a stored -1 gives 0 and selects the first, 2 selects the last, and 5 or -2
    // leaves the current driver alone. The sign is tested before the conversion to unsigned, which
    // would turn a negative index into a huge one.
    const i32 index = m_iAudioDriver == -1 ? 0 : m_iAudioDriver;
    if (count > 0 && index >= 0 && u32(index) < count)
    {
        audio->SetDriver(index);
        qLogInfo("Settings: audio output driver %d of %u", index, count);
    }
}

void qCTkSettingsProfile::ApplyRender(const qCTkGame& game) const
{
    // Set before the pipeline is looked up, so the vertical sync takes effect even when the
    // function returns early.
    GetFrameSettings().m_bVSync = m_bVSync;
    auto* pipeline = dynamic_cast<qCTkRenderPipeline*>(game.GetMainPipeline());
    if (!pipeline)
        return;
    // The scale is reversed: a stored 0.5 gives the neutral factor 1.0, 0 gives 1.5 and 1 gives
    // 0.5.
    pipeline->SetGammaFactor(1.5f - m_fGamma);
    pipeline->SetSsaoEnabled(m_bSsao);
    pipeline->SetBloomEnabled(m_bBloom);
    pipeline->SetDofEnabled(m_bDepthOfField);
    // As the pipeline and the frame settings now hold them.
    const auto state = [](bool on) { return on ? "on" : "off"; };
    qLogInfo("Game: render values from the settings profile (gamma factor %.2f, SSAO %s, bloom %s, depth of field %s, "
             "vertical sync %s)",
             static_cast<double>(1.5f - m_fGamma), state(pipeline->GetSsaoBloc().m_bEnabled),
             state(pipeline->GetBloomBloc().m_bEnabled), state(pipeline->GetDofBloc().m_bEnabled),
             state(GetFrameSettings().m_bVSync));
}

void qCTkSettingsProfile::ApplyDisplay() const
{
    // The member is public and can be edited without going through Serialize, so its range is
    // checked again here. The profile is set even when there is no engine.
    if (m_uGraphicQuality < kProfileCount)
        SetPerformanceProfile(m_uGraphicQuality);
    if (!qIEngine::HasInstance())
        return;
    qIEngine& engine = *qIEngine::GetInstance();
    const qCTVector<qSMonitorInfo>& monitors = engine.EnumerateMonitors();
    // ChooseDisplay repeats this choice with the same list and name, so the modes and work area
    // gathered below belong to the monitor it picks. With -1 they stay empty and 0 x 0, and no
    // fitting to a work area takes place.
    const i32 index = ChooseMonitor(monitors, m_sDisplayName);
    qCTVector<qSDisplayMode> modes;
    qCUInt2 workArea(0, 0);
    if (index >= 0)
    {
        const qSMonitorInfo& monitor = monitors[u32(index)];
        EnumerateDisplayModes(monitor, modes);
        workArea = GetWorkArea(monitor);
    }
    // No window exists yet, so the window manager has no frame to tell: none is counted.
    const qSTkDisplayChoice choice = ChooseDisplay(monitors, modes, qCUInt2(0, 0), workArea);
    // A monitor of unknown size gives no size: the engine keeps its own.
    if (choice.m_uWidth > 0 && choice.m_uHeight > 0)
    {
        engine.m_uDisplayWidth = choice.m_uWidth;
        engine.m_uDisplayHeight = choice.m_uHeight;
    }
    // The device name and the full-screen flag are written even when the size was left alone.
    engine.m_sDisplayDeviceName = choice.m_sDeviceName;
    engine.m_bFullScreen = choice.m_bFullScreen;
}

qCUInt2 qCTkSettingsProfile::GetWorkArea(const qSMonitorInfo& monitor)
{
    i32 x = 0, y = 0;
    u32 width = 0, height = 0;
    // Only the size of the area matters here; its position is asked for because the call returns
    // it, then dropped.
    if (GetPlatformDisplayWorkArea(monitor.m_sDeviceName.CStr(), x, y, width, height))
        return qCUInt2(width, height);
    return qCUInt2(monitor.m_uWidth, monitor.m_uHeight);
}

i32 qCTkSettingsProfile::ChooseMonitor(const qCTVector<qSMonitorInfo>& monitors, const qCTStringRef<>& name)
{
    // A name match wins over position, so the player's chosen monitor is kept wherever it lies on
    // the desktop.
    for (u32 i = 0; i < monitors.GetCount(); ++i)
        if (monitors[i].m_sDeviceName == name)
            return i32(i);
    i32 origin = -1;
    for (u32 i = 0; i < monitors.GetCount(); ++i)
        if (monitors[i].m_iDesktopX == 0 && monitors[i].m_iDesktopY == 0)
            origin = i32(i);
    // With monitors at (-1920, 0) and (0, 0) and a name that matches neither, the result is 1.
    return origin >= 0 ? origin : (monitors.GetCount() > 0 ? 0 : -1);
}

qCUInt2 qCTkSettingsProfile::FitWindowed(const qCUInt2& size, const qCUInt2& frame, const qCUInt2& available)
{
    // A zero side would make the divisions below divide by zero.
    if (size.m_uX == 0 || size.m_uY == 0)
        return size;
    const f64 width = size.m_uX, height = size.m_uY;
    const f64 frameWidth = width + frame.m_uX, frameHeight = height + frame.m_uY;
    f64 scale = 1.0;
    // The frame keeps its thickness, so only the client size is scaled, by one factor for both
    // sides. For 1920 x 1080 with a 16 x 39 frame and 1904 x 1024 available, the outer height is
    // 1119, the scale is (1080 + 1024 - 1119) / 1080 = 985 / 1080, and the result is 1751 x 985.
    // The width sets the scale only when the height already fits.
    if (available.m_uY < frameHeight)
        scale = (height + available.m_uY - frameHeight) / height;
    else if (available.m_uX < frameWidth)
        scale = (width + available.m_uX - frameWidth) / width;
    // A work area smaller than the frame itself leaves no client area: keep one pixel.
    scale = std::max(scale, 0.0);
    // Rounds to the nearest whole pixel with an exact half going down: 2.5 gives 2 and 2.6 gives
    // 3. The lower limit of 1 keeps a scale of 0 from producing an empty window.
    const auto round = [](f64 value) {
        const f64 whole = std::floor(value);
        return u32(std::max(1.0, value - whole > 0.5 ? whole + 1.0 : whole));
    };
    return qCUInt2(round(width * scale), round(height * scale));
}

qSTkDisplayChoice qCTkSettingsProfile::ChooseDisplay(const qCTVector<qSMonitorInfo>& monitors,
                                                     const qCTVector<qSDisplayMode>& modes, const qCUInt2& frame,
                                                     const qCUInt2& workArea) const
{
    qSTkDisplayChoice choice;
    choice.m_bFullScreen = !m_bWindowed;
    const u32 askedWidth = m_uResolutionWidth;
    const u32 askedHeight = m_uResolutionHeight;
    // This size stands if there is no monitor at all; with one, the block below replaces it.
    qCUInt2 size(askedWidth, askedHeight);
    const i32 index = ChooseMonitor(monitors, m_sDisplayName);
    if (index >= 0)
    {
        const qSMonitorInfo& monitor = monitors[u32(index)];
        choice.m_sDeviceName = monitor.m_sDeviceName;
        const qCUInt2 current(monitor.m_uWidth, monitor.m_uHeight);
        // Only 0 x 0 asks for the current mode. A single zero, as in 1920 x 0, goes through the
        // mode search like any other size.
        if (askedWidth == 0 && askedHeight == 0)
            size = current;
        else
        {
            const qSDisplayMode* exact = nullptr;
            const qSDisplayMode* taller = nullptr;
            for (const qSDisplayMode& mode : modes)
            {
                if (mode.m_uWidth == askedWidth && mode.m_uHeight == askedHeight)
                {
                    exact = &mode;
                    break;
                }
                // Overwritten by each taller mode, so the list order decides and the width plays
                // no part. Asking for 1280 x 800 among 1280 x 720, 1920 x 1080 and 2560 x 1440
                // ends with 2560 x 1440.
                if (mode.m_uHeight > askedHeight)
                    taller = &mode;
            }
            const qSDisplayMode* chosen = exact ? exact : taller;
            size = chosen ? qCUInt2(chosen->m_uWidth, chosen->m_uHeight) : current;
        }
    }
    if (m_bWindowed && workArea.m_uX > 0 && workArea.m_uY > 0)
    {
        // The sides are unsigned, so a work area of 16 pixels or less is turned into 0 instead of
        // wrapping round to a huge number. For a 1920 x 1040 area this gives 1904 x 1024; a 1920 x
        // 1080 window with no frame then becomes 1820 x 1024.
        const qCUInt2 available(workArea.m_uX > 16 ? workArea.m_uX - 16 : 0, workArea.m_uY > 16 ? workArea.m_uY - 16 : 0);
        size = FitWindowed(size, frame, available);
    }
    choice.m_uWidth = size.m_uX;
    choice.m_uHeight = size.m_uY;
    return choice;
}

// Ties FillSettingsProfile to the class, so the version and label it sets belong to the meta class
// that Serialize consults when saving.
Q_META_CLASS_REGISTER(qCTkSettingsProfile, qISerializable, MetaClassOption_None, &FillSettingsProfile)
