// The player's settings profile, kept in the player's data folder as "Tiklins\Settings.ob" (a save
// image written through the saves manager, with its backup copy): the two languages, the gameplay
// and camera options, vibration, the audio volumes and output driver, the display and render
// switches, and the keyboard key and secondary key of each of the 49 input actions. The settings
// menu edits the members in place and calls the apply operations; bad values in a file are refused
// member by member, never taken over.
#pragma once

#include "app/Monitor.h"
#include "game/core/TkInputActions.h"
#include "kernel/containers/Delegate.h"
#include "kernel/text/String.h"
#include "maths/IntVector.h"
#include "meta/Serializable.h"

class qCTkGame;
class qCTkGameScene;

// What the display settings ask of the main window.
struct qSTkDisplayChoice
{
    qCTString<> m_sDeviceName;
    u32 m_uWidth = 0;
    u32 m_uHeight = 0;
    bool m_bFullScreen = true;
};

class qCTkSettingsProfile : public qISerializable
{
    Q_META_CLASS(qCTkSettingsProfile, 0x7F140001u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 11;
    static constexpr u32 kNoLanguage = 33;
    static constexpr u32 kLanguageCount = 34;
    static constexpr u32 kAllActions = qSTkInputActions::kCount;
    static constexpr u32 kDefaultGraphicQuality = 2;
    // Called with an action index, or kAllActions for every action.
    using BindingListeners = qCDelegateList<void(u32)>;

    // The defaults (SetDefaults); the profile hears the pad manager's device changes until it is
    // destroyed. A copy takes every value, the binding listeners and both owners, and does not
    // hear the device changes.
    qCTkSettingsProfile();
    qCTkSettingsProfile(const qCTkSettingsProfile& other);
    ~qCTkSettingsProfile() override;
    qCTkSettingsProfile& operator=(const qCTkSettingsProfile& other);

    // Audio defaults, both languages automatic, every binding, display defaults, gameplay defaults.
    void SetDefaults();
    // Quest hints, vibration strength, auto aim, sensitivity, the inversions, auto aligns, auto lock.
    void ResetGameplay();
    // The unseen audio level 0.8, music 0.8, voice 1.0, SFX 1.0, the unseen switch, driver -1.
    void ResetAudio();
    // Windowed off, default screen and resolution, the four render switches on, quality 2, gamma
    // 0.5, depth of field on.
    void ResetDisplay();
    // Both binding pages, then every action of both tables, vibration on; listeners hear 49.
    void ResetAllBindings();
    // Actions 0 to 11 (player 1) / 13 to 21 (player 2) of both tables; listeners hear 49.
    void ResetFirstBindingPage();
    void ResetSecondBindingPage();
    void ResetKeys() { ResetAllBindings(); }
    void SetPrimaryBinding(u32 action, u32 key);
    void SetSecondaryBinding(u32 action, u32 key);
    void NotifyBindings(u32 action) { m_vListeners.Invoke(action); }

    // Reading stops at the first member that fails or is out of range (a language above 33, a
    // unit value outside [0, 1] or not a number, a key code above 263, a quality above 12); that
    // member and those after it keep their values. Members a file's minor version lacks keep
    // theirs; an older file (or a binding count other than 49) resets every binding.
    bool Serialize(qISerializer& s) override;
    // The profile's file: the player's data folder, the game's folder, "Settings.ob".
    static qCTString<qChar> GetFilePath(const char* gameName);
    // Reads the file (its backup copy when the file is refused) into a fresh profile and takes it
    // over only when it loads whole; a missing or broken file leaves this profile as it was (false;
    // a broken one with a warning naming it).
    bool LoadFromFile(const qCTStringRef<qChar>& path);
    // Copies auto-aim, mouse sensitivity, invert X, invert Y, auto-align horizontal, auto-align
    // vertical and auto-lock, in that order, into the game.
    void Apply(qCTkGame& game) const;
    // The quest-hint option into the scene's quest context, then Apply: what the settings menu
    // puts in effect when it closes.
    void ApplyGameOptions(qCTkGame& game) const;
    // The text language into the game's "GAM" slot (33: the slot's default language).
    void ApplyTextLanguage() const;
    // The render switches into the game's main pipeline (gamma factor 1.5 - m_fGamma; the SSAO,
    // bloom and depth-of-field blocs) and the vertical sync into the engine's frame settings, which
    // the engine applies before its next swap. Without a game pipeline only the sync applies.
    void ApplyRender(const qCTkGame& game) const;
    // The vibration switch into the pad code's own (no motor runs while it is off).
    void ApplyVibration() const;
    void SetVibration(bool on);
    // The spoken language of the voice language: French, English, German, Spanish or Polish (a
    // language without voices takes its nearest spoken relative); without one (33, or no spoken
    // relative) the system's language the same way, else English.
    static u32 ResolveVoiceLanguage(u32 voiceLanguage, u32 systemLanguage);
    // The menu music stops, the audio module loads its localised banks again for that language,
    // and the menu music starts again at the profile's volumes; the language set (33 without an
    // audio module).
    u32 ApplyVoiceLanguage() const;
    // The VCAs "vca:/SFX", "vca:/MUSIQUE" and "vca:/VOIX" of the audio module when it runs.
    void ApplyVolumes() const;
    // Output driver m_iAudioDriver (-1: 0) when the audio module has that many drivers.
    void ApplyAudioDriver() const;
    // The quest-hint option into the scene's quest context, then the camera and aim options into
    // the game.
    void ApplyGameplay() const;
    // Gameplay, volumes, text language, voice language, vibration, render switches and audio
    // driver, in that order, then the input context's keys anew: the whole profile in effect.
    void ApplyAll() const;
    // Every sound of the "MAINMENU" object of the root state on the game's state stack, faded out.
    void StopMainMenuSounds() const;
    // Pads came or went: the binding listeners hear every action, then the input context binds its
    // keys and assigns its devices anew.
    void OnInputDevicesChanged();

    // The graphic quality as the performance profile, then the monitor, size and full-screen flag
    // of ChooseDisplay into the engine's window request (the desktop's monitors and the chosen
    // one's work area; no window frame, since no window exists yet).
    void ApplyDisplay() const;
    // The monitor's work area as the platform tells it, else its current mode.
    static qCUInt2 GetWorkArea(const qSMonitorInfo& monitor);
    // The monitor named m_sDisplayName, else the last one at the desktop origin, else the first;
    // its current mode for a 0 x 0 resolution, else the mode of that exact size, else the last one
    // taller than asked, else the current mode; windowed, the size is scaled to fit workArea less
    // 16 pixels each way once frame (the window's outer size beyond its client area) is added.
    // Without a monitor: the size asked, named nothing.
    qSTkDisplayChoice ChooseDisplay(const qCTVector<qSMonitorInfo>& monitors,
                                    const qCTVector<qSDisplayMode>& modes, const qCUInt2& frame,
                                    const qCUInt2& workArea) const;
    // The index of the monitor ChooseDisplay picks; -1 when the list is empty.
    static i32 ChooseMonitor(const qCTVector<qSMonitorInfo>& monitors, const qCTStringRef<>& name);
    // A client size scaled so that its outer frame fits the available area; unchanged when it fits.
    static qCUInt2 FitWindowed(const qCUInt2& size, const qCUInt2& frame, const qCUInt2& available);

    BindingListeners m_vListeners;
    // Set by the scene that owns the profile when it builds its contexts.
    qCTkGameScene* m_pScene = nullptr;
    qCTkGame* m_pGame = nullptr;
    u32 m_uTextLanguage = kNoLanguage;
    u32 m_uVoiceLanguage = kNoLanguage;
    bool m_bQuestHints = true;
    f32 m_fVibrationStrength = 1.0f;
    bool m_bAutoAim = true;
    f32 m_fCameraSensitivity = 0.5f;
    bool m_bInvertCameraX = false;
    bool m_bInvertCameraY = false;
    bool m_bAutoAlignHorizontal = true;
    bool m_bAutoAlignVertical = true;
    bool m_bAutoLock = true;
    bool m_bDepthOfField = true;
    f32 m_fAudioLevel = 0.8f;
    f32 m_fMusicVolume = 0.8f;
    f32 m_fVoiceVolume = 1.0f;
    f32 m_fSfxVolume = 1.0f;
    bool m_bAudioSwitch = true;
    qCTString<> m_sDisplayName;
    // Both 0: the monitor's current mode. Kept side by side: the resolution row edits them as a pair.
    u32 m_uResolutionWidth = 0;
    u32 m_uResolutionHeight = 0;
    u32 m_uGraphicQuality = kDefaultGraphicQuality;
    f32 m_fGamma = 0.5f;
    bool m_bWindowed = false;
    bool m_bVSync = true;
    bool m_bBloom = true;
    bool m_bSsao = true;
    bool m_bIndirectLighting = true;
    i32 m_iAudioDriver = -1;
    u32 m_auPrimaryBindings[qSTkInputActions::kCount];
    u32 m_auSecondaryBindings[qSTkInputActions::kCount];
    bool m_bVibration = true;

private:
    void CopyValues(const qCTkSettingsProfile& other);
    void ApplyQuestHints() const;
    bool m_bHearsDevices = false;
    void ResetBindings(u32 first, u32 last);
};
