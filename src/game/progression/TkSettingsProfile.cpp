#include "game/progression/TkSettingsProfile.h"

#include "game/core/TkGame.h"
#include "game_framework/SavesManager.h"
#include "kernel/files/File.h"
#include "kernel/serialize/Serializer.h"
#include "serialisation/ObjectBinary.h"
#include "meta/MetaClass.h"

#include <cmath>
#include <type_traits>

namespace
{
bool Unit(f32 value)
{
    return std::isfinite(value) && value >= 0.0f && value <= 1.0f;
}

// Reads into a temporary and takes it only when accepted.
template <class T, class Accept>
bool Member(qISerializer& s, T& member, Accept accept)
{
    T value = member;
    bool ok;
    if constexpr (std::is_same_v<T, bool>)
        ok = s.SerializeBool(value, nullptr);
    else if constexpr (std::is_same_v<T, f32>)
        ok = s.SerializeFloat(value, nullptr);
    else
        ok = s.SerializeUInt(value, nullptr);
    if (!ok || (!s.IsSaving() && !accept(value)))
        return false;
    member = value;
    return true;
}

bool Any(bool)
{
    return true;
}

void FillSettingsProfile(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCTkSettingsProfile::kVersionMajor, qCTkSettingsProfile::kVersionMinor);
}
} // namespace

qCTkSettingsProfile::qCTkSettingsProfile()
{
    ResetKeys();
}

void qCTkSettingsProfile::ResetKeys()
{
    for (u32 i = 0; i < qSTkInputActions::kCount; ++i)
    {
        m_auKeys[i] = qSTkInputActions::GetDefaultKey(i);
        m_auSecondaryKeys[i] = qSTkInputActions::GetDefaultSecondaryKey(i);
    }
}

bool qCTkSettingsProfile::Serialize(qISerializer& s)
{
    auto language = [](u32 v) { return v < kLanguageCount; };
    auto key = [](u32 v) { return v <= qSInputKeyCode::NoKey; };
    if (!Member(s, m_uTextLanguage, language) || !Member(s, m_bSubtitles, Any) || !Member(s, m_bAutoAim, Any) ||
        !Member(s, m_fMouseSensitivity, Unit) || !Member(s, m_bInvertX, Any) || !Member(s, m_bInvertY, Any) ||
        !Member(s, m_bAutoAlignHorizontal, Any) || !Member(s, m_bAutoAlignVertical, Any) ||
        !Member(s, m_bAutoLock, Any) || !Member(s, m_bVibration, Any) || !Member(s, m_fVibrationStrength, Unit))
        return false;
    for (u32& k : m_auKeys)
        if (!Member(s, k, key))
            return false;
    for (u32& k : m_auSecondaryKeys)
        if (!Member(s, k, key))
            return false;
    return true;
}

qCTString<qChar> qCTkSettingsProfile::GetFilePath(const char* gameName)
{
    qCTString<qChar> path = GetSavesRoot();
    path.Append(qCTStringRef<qChar>(gameName));
    path.Append("\\Settings.ob"_qs);
    return path;
}

bool qCTkSettingsProfile::LoadFromFile(const qCTStringRef<qChar>& path)
{
    qCTVector<u8> bytes;
    if (!FileExists(path) || !ReadBinaryFile(path, bytes) || bytes.IsEmpty())
        return false;
    qCTkSettingsProfile loaded;
    if (!LoadObjectFromBinaryBuffer(&loaded, bytes))
        return false;
    m_uTextLanguage = loaded.m_uTextLanguage;
    m_bSubtitles = loaded.m_bSubtitles;
    m_bAutoAim = loaded.m_bAutoAim;
    m_fMouseSensitivity = loaded.m_fMouseSensitivity;
    m_bInvertX = loaded.m_bInvertX;
    m_bInvertY = loaded.m_bInvertY;
    m_bAutoAlignHorizontal = loaded.m_bAutoAlignHorizontal;
    m_bAutoAlignVertical = loaded.m_bAutoAlignVertical;
    m_bAutoLock = loaded.m_bAutoLock;
    m_bVibration = loaded.m_bVibration;
    m_fVibrationStrength = loaded.m_fVibrationStrength;
    for (u32 i = 0; i < qSTkInputActions::kCount; ++i)
    {
        m_auKeys[i] = loaded.m_auKeys[i];
        m_auSecondaryKeys[i] = loaded.m_auSecondaryKeys[i];
    }
    return true;
}

void qCTkSettingsProfile::Apply(qCTkGame& game) const
{
    game.m_bAutoAim = m_bAutoAim;
    game.m_fMouseSensitivity = m_fMouseSensitivity;
    game.m_bInvertRotationX = m_bInvertX;
    game.m_bInvertRotationY = m_bInvertY;
    game.m_bAutoAlignHorizontal = m_bAutoAlignHorizontal;
    game.m_bAutoAlignVertical = m_bAutoAlignVertical;
    game.m_bAutoLock = m_bAutoLock;
}

Q_META_CLASS_REGISTER(qCTkSettingsProfile, qISerializable, MetaClassOption_None, &FillSettingsProfile)
