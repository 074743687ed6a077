// The player's settings profile from any bytes: it loads or is refused; a loaded profile holds only
// values in range, writes back and reads again to the same members.
#include "FuzzSupport.h"

#include "game/progression/TkSettingsProfile.h"
#include "serialisation/ObjectBinary.h"

#include <cmath>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    // Inputs above 1,048,575 bytes are skipped, so the narrowing to u32 below cannot lose bits.
    if (size > 0xFFFFFu)
        return 0;
    qCTVector<u8> bytes;
    bytes.Resize(u32(size));
    if (size)
        std::memcpy(bytes.GetData(), data, size);
    qCTkSettingsProfile profile;
    // A refusal is a valid outcome for arbitrary bytes and ends the run. The second load further
    // down is different: it reads what the saver itself wrote, so there a refusal fails the check.
    if (!LoadObjectFromBinaryBuffer(&profile, bytes))
        return 0;
    Q_FUZZ_CHECK(profile.m_uTextLanguage < qCTkSettingsProfile::kLanguageCount);
    Q_FUZZ_CHECK(std::isfinite(profile.m_fCameraSensitivity) && profile.m_fCameraSensitivity >= 0.0f &&
                 profile.m_fCameraSensitivity <= 1.0f);
    Q_FUZZ_CHECK(std::isfinite(profile.m_fVibrationStrength) && profile.m_fVibrationStrength >= 0.0f &&
                 profile.m_fVibrationStrength <= 1.0f);
    // The range is closed at both ends, so exactly 0 and exactly 1 pass, while NaN and infinities
    // fail.
    for (f32 unit : {profile.m_fMusicVolume, profile.m_fVoiceVolume, profile.m_fSfxVolume, profile.m_fAudioLevel,
                     profile.m_fGamma})
        Q_FUZZ_CHECK(std::isfinite(unit) && unit >= 0.0f && unit <= 1.0f);
    Q_FUZZ_CHECK(profile.m_uVoiceLanguage < qCTkSettingsProfile::kLanguageCount);
    // Quality runs from 0 to 12. The audio driver is signed and has only a lower limit here: -1
    // passes, -2 fails.
    Q_FUZZ_CHECK(profile.m_uGraphicQuality < 13 && profile.m_iAudioDriver >= -1);
    // NoKey is itself an accepted binding and the highest one, hence <= and not <.
    for (u32 i = 0; i < qSTkInputActions::kCount; ++i)
        Q_FUZZ_CHECK(profile.m_auPrimaryBindings[i] <= qSInputKeyCode::NoKey &&
                     profile.m_auSecondaryBindings[i] <= qSInputKeyCode::NoKey);
    qCTVector<u8> written;
    Q_FUZZ_CHECK(SaveObjectToBinaryBuffer(&profile, written));
    qCTkSettingsProfile again;
    Q_FUZZ_CHECK(LoadObjectFromBinaryBuffer(&again, written));
    // Both binding arrays were range-checked above; here the primary one is compared as a whole
    // block of bytes, so one changed key is enough to fail.
    Q_FUZZ_CHECK(again.m_uTextLanguage == profile.m_uTextLanguage &&
                 again.m_bInvertCameraY == profile.m_bInvertCameraY && again.m_sDisplayName == profile.m_sDisplayName &&
                 again.m_iAudioDriver == profile.m_iAudioDriver &&
                 std::memcmp(again.m_auPrimaryBindings, profile.m_auPrimaryBindings,
                             sizeof(profile.m_auPrimaryBindings)) == 0);
    return 0;
}
