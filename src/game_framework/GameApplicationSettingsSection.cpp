/*
 * Loads and saves the "Game" settings section across its format versions, and registers a start
 * hook that adds a default section. Serialize reads fields in file order and branches on the
 * stored minor version.
 */
#include "game_framework/GameApplicationSettingsSection.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/StartHook.h"
#include "meta/MetaClass.h"

bool qCGameApplicationSettingsSection::Serialize(qISerializer& s)
{
    if (!qIApplicationSettingsSection::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!s.SerializeFloat(m_fDefaultCameraFov, "m_fDefaultCameraFov"))
        return false;
    // The value is read even from minor 0 files to keep the stream position right, then discarded
    // for 1.2217305 radians (70 * pi / 180).
    if (!saving && minor == 0)
        m_fDefaultCameraFov = kDefaultFov;
    if (!saving && minor == 2)
    {
        u32 budget = 0;
        if (!s.SerializeUInt(budget, "m_oSectorEntityBudget"))
            return false;
        m_oSectorEntityBudget.SetAll(budget);
    }
    else if (!s.SerializeObject(m_oSectorEntityBudget, "m_oSectorEntityBudget"))
        return false;
    // Files before minor 3 end here, so both animation members keep the values they had, false and
    // 30 in a fresh object.
    if (saving || minor >= 3)
        return s.SerializeBool(m_bMultithreadedAnimation, "m_bMultithreadedAnimation") && s.SerializeUInt(m_uAnimationBatchSize, "m_uAnimationBatchSize");
    return true;
}

void CreateGameSectionHook(bool start)
{
    if (start)
        qGlApplicationSettings.AddDefaultSection(qCGameApplicationSettingsSection::kTypeId, "Game");
}

namespace
{
qSInitHook gCreateGameSectionHook(&CreateGameSectionHook, 3200);

void FillGameSection(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Game"_qs);
    metaClass->SetVersion(qCGameApplicationSettingsSection::kVersionMajor,
                          qCGameApplicationSettingsSection::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qCGameApplicationSettingsSection, qIApplicationSettingsSection, MetaClassOption_None,
                      &FillGameSection)
