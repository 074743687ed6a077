#include "navigation/gpn/EntityGpnFilters.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "navigation/gpn/EntityCpntGpn.h"

#include <cmath>

namespace
{
void FillFilterSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Gpn Filter"_qs);
    metaClass->SetVersion(qIEntityGpnFilterSettings::kVersionMajor, qIEntityGpnFilterSettings::kVersionMinor);
}
void FillScoreSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Gpn Score Computer"_qs);
    metaClass->SetVersion(1, 0);
}

void FillDistanceScoreSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Gpn Distance Score Computer"_qs);
    metaClass->SetVersion(1, 0);
}
} // namespace

Q_META_CLASS_REGISTER(qIEntityGpnFilterSettings, qISerializable, MetaClassOption_Abstract, &FillFilterSettings)
Q_META_CLASS_REGISTER(qIEntityGpnScoreComputerSettings, qISerializable, MetaClassOption_Abstract, &FillScoreSettings)
Q_META_CLASS_REGISTER(qCEntityGpnDistanceScoreComputerSettings, qIEntityGpnScoreComputerSettings,
                      MetaClassOption_NoCopy, &FillDistanceScoreSettings)

bool qIEntityGpnFilterSettings::Serialize(qISerializer& s)
{
    return s.SerializeObject(m_oEnabled, "");
}

bool qIEntityGpnFilterSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    return RenameLoadedClass(record, qCTString<qChar>("qIGpnDetectorFilterSettings"_qs),
                             qCTString<qChar>(qIEntityGpnFilterSettings::_GetClassName())) ||
           qISerializable::UpgradeClassInfo(record);
}

void qIEntityGpnFilterSettings::SetOwner(qIEntityCpntSettings* owner)
{
    m_oEnabled.SetOwner(owner);
}

void qIEntityGpnFilterSettings::LoadResources()
{
    m_oEnabled.AcquireValueResources();
}

void qIEntityGpnFilterSettings::UnloadResources()
{
    m_oEnabled.ReleaseValueResources();
}

void qIEntityGpnFilter::Bind(qCEntity* entity, const qIEntityGpnFilterSettings* settings)
{
    m_pEntity = entity;
    m_pSettings = settings;
    if (settings)
        m_oEnabled.Bind(entity, settings->m_oEnabled);
}

void qIEntityGpnFilter::Unbind()
{
    m_oEnabled.Unbind();
    m_pEntity = nullptr;
    m_pSettings = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Score computers

bool qIEntityGpnScoreComputerSettings::Serialize(qISerializer& s)
{
    return s.SerializeObject(m_oWeight, "");
}

void qIEntityGpnScoreComputerSettings::SetOwner(qIEntityCpntSettings* owner)
{
    m_oWeight.SetOwner(owner);
}

void qIEntityGpnScoreComputerSettings::LoadResources()
{
    m_oWeight.AcquireValueResources();
}

void qIEntityGpnScoreComputerSettings::UnloadResources()
{
    m_oWeight.ReleaseValueResources();
}

void qIEntityGpnScoreComputer::Bind(qCEntity* entity, const qIEntityGpnScoreComputerSettings* settings)
{
    m_pEntity = entity;
    m_pSettings = settings;
    if (settings)
        m_oWeight.Bind(entity, settings->m_oWeight);
}

void qIEntityGpnScoreComputer::Unbind()
{
    m_oWeight.Unbind();
    m_pEntity = nullptr;
    m_pSettings = nullptr;
}

bool qCEntityGpnDistanceScoreComputerSettings::Serialize(qISerializer& s)
{
    return qIEntityGpnScoreComputerSettings::Serialize(s) && s.SerializeObject(m_oFullScoreDistance, "") &&
           s.SerializeObject(m_oZeroScoreDistance, "") && s.SerializeObject(m_oOrigin, "");
}

void qCEntityGpnDistanceScoreComputerSettings::SetOwner(qIEntityCpntSettings* owner)
{
    qIEntityGpnScoreComputerSettings::SetOwner(owner);
    m_oFullScoreDistance.SetOwner(owner);
    m_oZeroScoreDistance.SetOwner(owner);
    m_oOrigin.SetOwner(owner);
}

void qCEntityGpnDistanceScoreComputerSettings::LoadResources()
{
    qIEntityGpnScoreComputerSettings::LoadResources();
    m_oFullScoreDistance.AcquireValueResources();
    m_oZeroScoreDistance.AcquireValueResources();
    m_oOrigin.AcquireValueResources();
}

void qCEntityGpnDistanceScoreComputerSettings::UnloadResources()
{
    m_oOrigin.ReleaseValueResources();
    m_oZeroScoreDistance.ReleaseValueResources();
    m_oFullScoreDistance.ReleaseValueResources();
    qIEntityGpnScoreComputerSettings::UnloadResources();
}

qIEntityGpnScoreComputer* qCEntityGpnDistanceScoreComputerSettings::CreateScoreComputer(qCEntity* entity) const
{
    auto* computer = new qCEntityGpnDistanceScoreComputer();
    computer->Bind(entity, this);
    return computer;
}

void qCEntityGpnDistanceScoreComputer::Bind(qCEntity* entity, const qIEntityGpnScoreComputerSettings* settings)
{
    qIEntityGpnScoreComputer::Bind(entity, settings);
    const auto* own = static_cast<const qCEntityGpnDistanceScoreComputerSettings*>(settings);
    if (!own)
        return;
    m_oFullScore.Bind(entity, own->m_oFullScoreDistance);
    m_oZeroScore.Bind(entity, own->m_oZeroScoreDistance);
    m_oOrigin.Bind(entity, own->m_oOrigin);
}

void qCEntityGpnDistanceScoreComputer::Unbind()
{
    m_oFullScore.Unbind();
    m_oZeroScore.Unbind();
    m_oOrigin.Unbind();
    qIEntityGpnScoreComputer::Unbind();
}

void qCEntityGpnDistanceScoreComputer::BeginScoring()
{
    if (m_oOrigin.IsBound())
        m_oOrigin.ComputePosition(m_v3Origin);
}

f32 qCEntityGpnDistanceScoreComputer::ComputeScore(const qCEntityCpntGpn& gpn)
{
    const qCVec3& p = gpn.GetGpn().m_v3Position;
    const f32 dx = p.m_fX - m_v3Origin.m_fX, dz = p.m_fZ - m_v3Origin.m_fZ;
    const f32 d = std::sqrt(dx * dx + dz * dz);
    const f32 full = m_oFullScore.GetFloat(), zero = m_oZeroScore.GetFloat();
    if (std::fabs(full - zero) <= 1e-7f)
        return 0.0f;
    const f32 s = (d - zero) / (full - zero);
    return s <= 0.0f ? 0.0f : std::fmin(s, 1.0f);
}
