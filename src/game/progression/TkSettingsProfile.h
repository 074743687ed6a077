// The player's settings profile, read at start-up from the player's data folder ("Tiklins\Settings.ob"):
// the text language, the subtitle switch that follows it, the camera and aiming options the game
// object takes over, the vibration switch and strength, and the keyboard key and secondary key of
// each of the 49 input actions. This is the least form the game core needs until the menus that
// edit it come; bad values in a file are refused member by member, never taken over.
#pragma once

#include "game/core/TkInputActions.h"
#include "meta/Serializable.h"

class qCTkGame;

class qCTkSettingsProfile : public qISerializable
{
    Q_META_CLASS(qCTkSettingsProfile, 0x7F140001u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    static constexpr u32 kNoLanguage = 33;
    static constexpr u32 kLanguageCount = 34;

    // The defaults, keys from the action table.
    qCTkSettingsProfile();

    // Every key back to the action table's default and secondary key.
    void ResetKeys();
    // Language, subtitles, the seven options, vibration switch and strength, then the 49 keys and
    // the 49 secondary keys. Reading stops at the first member that fails or is out of range
    // (language above 33, a strength or sensitivity outside [0, 1] or not a number, a key code
    // above 263); that member and those after it keep their values.
    bool Serialize(qISerializer& s) override;
    // The profile's file: the player's data folder, the game's folder, "Settings.ob".
    static qCTString<qChar> GetFilePath(const char* gameName);
    // Reads the file into a fresh profile and takes it over only when it loads whole; a missing
    // or broken file leaves this profile as it was (false).
    bool LoadFromFile(const qCTStringRef<qChar>& path);
    // Copies auto-aim, mouse sensitivity, invert X, invert Y, auto-align horizontal, auto-align
    // vertical and auto-lock, in that order, into the game.
    void Apply(qCTkGame& game) const;

    u32 m_uTextLanguage = kNoLanguage;
    bool m_bSubtitles = true;
    bool m_bAutoAim = true;
    f32 m_fMouseSensitivity = 0.5f;
    bool m_bInvertX = false;
    bool m_bInvertY = false;
    bool m_bAutoAlignHorizontal = true;
    bool m_bAutoAlignVertical = true;
    bool m_bAutoLock = true;
    bool m_bVibration = true;
    f32 m_fVibrationStrength = 1.0f;
    u32 m_auKeys[qSTkInputActions::kCount];
    u32 m_auSecondaryKeys[qSTkInputActions::kCount];
};
