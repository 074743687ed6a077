/*
 * Decides which nodes a query may keep and how well a node scores, by distance or by its entity's
 * hit points. Each settings class serializes value pickers and creates a matching runtime object,
 * whose Bind ties those pickers to an entity and whose Unbind releases them. The runtime objects
 * keep a pointer to their settings, which must therefore outlive the binding. Distance scoring
 * needs BeginScoring before ComputeScore, while the hit-point filter and score look up the ratio
 * afresh for each node. Both scores go through the same linear ramp.
 */
#include "navigation/gpn/EntityGpnFilters.h"

#include "entity/Entity.h"
#include "entity/gameplay/HitPoint.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "navigation/gpn/EntityCpntGpn.h"

#include <cmath>

namespace
{
// The version set here comes from the class constants, so changing the stored layout means raising
// those constants and not a number in this function.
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
void FillHitPointFilterSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Gpn Detector HitPoint Filter"_qs);
    metaClass->SetVersion(qCEntityGpnHitPointFilterSettings::kVersionMajor,
                          qCEntityGpnHitPointFilterSettings::kVersionMinor);
}

void FillHitPointScoreSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Hit Point Score Computer"_qs);
    metaClass->SetVersion(1, 0);
}

// Guarantees that a picker's default can be read as a float. A default of another type is replaced
// by 0, not converted, so its former value is lost.
void MakeFloat(qCEntityCpntValuePicker& picker)
{
    if (picker.m_oDefault.GetType() != qCEntityValueUnion::Type_Float)
        picker.m_oDefault = qCEntityValueUnion(0.0f);
}
} // namespace

Q_META_CLASS_REGISTER(qIEntityGpnFilterSettings, qISerializable, MetaClassOption_Abstract, &FillFilterSettings)
Q_META_CLASS_REGISTER(qIEntityGpnScoreComputerSettings, qISerializable, MetaClassOption_Abstract, &FillScoreSettings)
Q_META_CLASS_REGISTER(qCEntityGpnDistanceScoreComputerSettings, qIEntityGpnScoreComputerSettings,
                      MetaClassOption_None, &FillDistanceScoreSettings)
Q_META_CLASS_REGISTER(qCEntityGpnHitPointFilterSettings, qIEntityGpnFilterSettings, MetaClassOption_NoCopy,
                      &FillHitPointFilterSettings)
Q_META_CLASS_REGISTER(qCEntityGpnHitPointScoreComputerSettings, qIEntityGpnScoreComputerSettings,
                      MetaClassOption_NoCopy, &FillHitPointScoreSettings)

bool qIEntityGpnFilterSettings::Serialize(qISerializer& s)
{
    return s.SerializeObject(m_oEnabled, "");
}

// Old files used the former base name for the record. It is mapped to the name of the object's
// actual class, taken from GetMetaClass, so one implementation serves the derived classes.
bool qIEntityGpnFilterSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    const qCTString<qChar> own = GetMetaClass() ? qCTString<qChar>(GetMetaClass()->GetName()) : qCTString<qChar>();
    return RenameLoadedClass(record, qCTString<qChar>("qIGpnDetectorFilterSettings"_qs), own) ||
           qISerializable::UpgradeClassInfo(record);
}

// Maps the same former name to the abstract base instead of the concrete class. Derived classes
// whose own record had a separate old name call this before the base UpgradeClassInfo, which would
// otherwise give the base record the derived name.
bool qIEntityGpnFilterSettings::RenameOldBaseRecord(qSClassInfoUpgrade& record)
{
    return RenameLoadedClass(record, qCTString<qChar>("qIGpnDetectorFilterSettings"_qs),
                             qCTString<qChar>(qIEntityGpnFilterSettings::_GetClassName()));
}

void qIEntityGpnFilterSettings::SetOwner(qIEntityCpntSettings* owner)
{
    m_oEnabled.SetOwner(owner);
}

void qIEntityGpnFilterSettings::LoadResources()
{
    m_oEnabled.AcquireValueResources();
}

// Counterpart of LoadResources: what was acquired there is released here, so the two have to name
// the same pickers.
void qIEntityGpnFilterSettings::UnloadResources()
{
    m_oEnabled.ReleaseValueResources();
}

// Null settings are allowed: the enabled picker is then left unbound and m_pSettings is null,
// which derived filters must test before use.
void qIEntityGpnFilter::Bind(qCEntity* entity, const qIEntityGpnFilterSettings* settings)
{
    m_pEntity = entity;
    m_pSettings = settings;
    if (settings)
        m_oEnabled.Bind(entity, settings->m_oEnabled);
}

// Releases the picker first and then forgets the entity and the settings. Bind can be called again
// afterwards.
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

// Same contract as the filter's Bind. The weight is bound here, but the ComputeScore methods below
// return a score without multiplying by it.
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

// Releases in the reverse order of LoadResources, with the base last. A picker added to one method
// must be added to the other.
void qCEntityGpnDistanceScoreComputerSettings::UnloadResources()
{
    m_oOrigin.ReleaseValueResources();
    m_oZeroScoreDistance.ReleaseValueResources();
    m_oFullScoreDistance.ReleaseValueResources();
    qIEntityGpnScoreComputerSettings::UnloadResources();
}

// Returns a new, already bound object and keeps no pointer to it, so deleting it falls to the
// caller.
qIEntityGpnScoreComputer* qCEntityGpnDistanceScoreComputerSettings::CreateScoreComputer(qCEntity* entity) const
{
    auto* computer = new qCEntityGpnDistanceScoreComputer();
    computer->Bind(entity, this);
    return computer;
}

void qCEntityGpnDistanceScoreComputer::Bind(qCEntity* entity, const qIEntityGpnScoreComputerSettings* settings)
{
    qIEntityGpnScoreComputer::Bind(entity, settings);
    // The cast is unchecked and relies on CreateScoreComputer passing its own settings class. With
    // null settings only the base part is set and the three pickers stay unbound.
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
    // The base comes last because it clears the entity and settings pointers.
    qIEntityGpnScoreComputer::Unbind();
}

// Computes the origin once, so that scoring many nodes does not repeat the work. ComputeScore uses
// the stored position, so this must run first and again whenever the origin may have moved. An
// unbound origin leaves the stored position as it was.
void qCEntityGpnDistanceScoreComputer::BeginScoring()
{
    if (m_oOrigin.IsBound())
        m_oOrigin.ComputePosition(m_v3Origin);
}

// Measures distance on the horizontal plane only; height is ignored. A node 3 away in X and 4 in Z
// is at distance 5 whatever its Y. With full score at 2 and zero score at 10, that gives (5 - 10)
// / (2 - 10) = 0.625.
f32 qCEntityGpnDistanceScoreComputer::ComputeScore(const qCEntityCpntGpn& gpn)
{
    const qCVec3& p = gpn.GetGpn().m_v3Position;
    const f32 dx = p.m_fX - m_v3Origin.m_fX, dz = p.m_fZ - m_v3Origin.m_fZ;
    const f32 d = std::sqrt(dx * dx + dz * dz);
    return ComputeGpnRampScore(d, m_oFullScore.GetFloat(), m_oZeroScore.GetFloat());
}

// Linear ramp from 0 at zero to 1 at full, limited to that range outside it. The ends may be in
// either order: full below zero favours small values, full above zero favours large ones. With
// full 1 and zero 0.5, a value of 0.75 gives 0.5, a value of 0.4 gives 0 and a value of 2 gives 1.
f32 ComputeGpnRampScore(f32 value, f32 full, f32 zero)
{
    // Ends that almost coincide would divide by about zero. The score is then 0 for every value,
    // even one equal to full.
    if (std::fabs(full - zero) <= 1e-7f)
        return 0.0f;
    const f32 s = (value - zero) / (full - zero);
    return s <= 0.0f ? 0.0f : std::fmin(s, 1.0f);
}

// Yields current over maximum hit points for the node's entity, for example 30 of 120 as 0.25. It
// returns false and leaves ratio untouched when there is no entity or no active hit-point
// component. The ratio is not limited to 0 to 1 here.
bool FindGpnHitPointRatio(const qCEntityCpntGpn& gpn, f32& ratio)
{
    const qCEntity* entity = gpn.GetEntity();
    if (!entity)
        return false;
    // The first active match in component order decides and later ones are not looked at. The kind
    // test must precede the static cast below.
    for (const qIEntityCpnt* cpnt : entity->GetCpnts())
        if (cpnt && cpnt->IsActive() && cpnt->GetMetaClass()->IsKindOf(qCEntityCpntHitPoint::s_pMetaClass))
        {
            const auto* hitPoints = static_cast<const qCEntityCpntHitPoint*>(cpnt);
            const f32 max = hitPoints->GetMaxHitPoints();
            // A maximum of zero or less counts as a ratio of 0 and still as found, which avoids
            // the division.
            ratio = max <= 1e-7f ? 0.0f : hitPoints->GetHitPoints() / max;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Hit-point filter and score computer

bool qCEntityGpnHitPointFilterSettings::Serialize(qISerializer& s)
{
    return qIEntityGpnFilterSettings::Serialize(s) && s.SerializeBool(m_bMinInclusive, "") &&
           s.SerializeBool(m_bMaxInclusive, "") && s.SerializeObject(m_oMin, "") && s.SerializeObject(m_oMax, "");
}

// Order matters: first this class's former name, then the former base name as the abstract base,
// and only then the general base handling, which would map that base name to this class.
bool qCEntityGpnHitPointFilterSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    return RenameLoadedClass(record, qCTString<qChar>("qCGpnDetectorHitPointFilterSettings"_qs),
                             qCTString<qChar>(_GetClassName())) ||
           RenameOldBaseRecord(record) || qIEntityGpnFilterSettings::UpgradeClassInfo(record);
}

void qCEntityGpnHitPointFilterSettings::SetOwner(qIEntityCpntSettings* owner)
{
    qIEntityGpnFilterSettings::SetOwner(owner);
    m_oMin.SetOwner(owner);
    m_oMax.SetOwner(owner);
    // Accept reads both limits as floats, so defaults of another type are replaced as soon as the
    // owner is set.
    MakeFloat(m_oMin);
    MakeFloat(m_oMax);
}

void qCEntityGpnHitPointFilterSettings::LoadResources()
{
    qIEntityGpnFilterSettings::LoadResources();
    m_oMin.AcquireValueResources();
    m_oMax.AcquireValueResources();
}

void qCEntityGpnHitPointFilterSettings::UnloadResources()
{
    m_oMax.ReleaseValueResources();
    m_oMin.ReleaseValueResources();
    qIEntityGpnFilterSettings::UnloadResources();
}

qIEntityGpnFilter* qCEntityGpnHitPointFilterSettings::CreateFilter(qCEntity* entity) const
{
    auto* filter = new qCEntityGpnHitPointFilter();
    filter->Bind(entity, this);
    return filter;
}

void qCEntityGpnHitPointFilter::Bind(qCEntity* entity, const qIEntityGpnFilterSettings* settings)
{
    qIEntityGpnFilter::Bind(entity, settings);
    if (const auto* own = static_cast<const qCEntityGpnHitPointFilterSettings*>(settings))
    {
        m_oMin.Bind(entity, own->m_oMin);
        m_oMax.Bind(entity, own->m_oMax);
    }
}

void qCEntityGpnHitPointFilter::Unbind()
{
    m_oMin.Unbind();
    m_oMax.Unbind();
    qIEntityGpnFilter::Unbind();
}

// Passes a node whose hit-point ratio lies between the two limits, each of which can include or
// exclude its own value. With limits 0.25 and 0.5, the lower inclusive and the upper exclusive,
// 0.25 passes and 0.5 does not. A node whose entity has no active hit-point component is refused
// whatever the limits, and a minimum above the maximum refuses everything.
bool qCEntityGpnHitPointFilter::Accept(const qCEntityCpntGpn& gpn)
{
    const auto* settings = static_cast<const qCEntityGpnHitPointFilterSettings*>(m_pSettings);
    f32 ratio = 0.0f;
    if (!settings || !FindGpnHitPointRatio(gpn, ratio))
        return false;
    const f32 min = m_oMin.GetFloat(), max = m_oMax.GetFloat();
    if (settings->m_bMinInclusive ? ratio < min : ratio <= min)
        return false;
    return settings->m_bMaxInclusive ? ratio <= max : ratio < max;
}

bool qCEntityGpnHitPointScoreComputerSettings::Serialize(qISerializer& s)
{
    return qIEntityGpnScoreComputerSettings::Serialize(s) && s.SerializeObject(m_oFullScoreRatio, "") &&
           s.SerializeObject(m_oZeroScoreRatio, "");
}

void qCEntityGpnHitPointScoreComputerSettings::SetOwner(qIEntityCpntSettings* owner)
{
    qIEntityGpnScoreComputerSettings::SetOwner(owner);
    m_oFullScoreRatio.SetOwner(owner);
    m_oZeroScoreRatio.SetOwner(owner);
}

void qCEntityGpnHitPointScoreComputerSettings::LoadResources()
{
    qIEntityGpnScoreComputerSettings::LoadResources();
    m_oFullScoreRatio.AcquireValueResources();
    m_oZeroScoreRatio.AcquireValueResources();
}

void qCEntityGpnHitPointScoreComputerSettings::UnloadResources()
{
    m_oZeroScoreRatio.ReleaseValueResources();
    m_oFullScoreRatio.ReleaseValueResources();
    qIEntityGpnScoreComputerSettings::UnloadResources();
}

qIEntityGpnScoreComputer* qCEntityGpnHitPointScoreComputerSettings::CreateScoreComputer(qCEntity* entity) const
{
    auto* computer = new qCEntityGpnHitPointScoreComputer();
    computer->Bind(entity, this);
    return computer;
}

void qCEntityGpnHitPointScoreComputer::Bind(qCEntity* entity, const qIEntityGpnScoreComputerSettings* settings)
{
    qIEntityGpnScoreComputer::Bind(entity, settings);
    // With null settings the limits stay unbound. Otherwise the settings must be of this exact
    // kind, as CreateScoreComputer ensures.
    if (const auto* own = static_cast<const qCEntityGpnHitPointScoreComputerSettings*>(settings))
    {
        m_oFullScore.Bind(entity, own->m_oFullScoreRatio);
        m_oZeroScore.Bind(entity, own->m_oZeroScoreRatio);
    }
}

void qCEntityGpnHitPointScoreComputer::Unbind()
{
    m_oFullScore.Unbind();
    m_oZeroScore.Unbind();
    qIEntityGpnScoreComputer::Unbind();
}

// Puts the hit-point ratio through the ramp. Full score at 0 and zero score at 1 favours wounded
// entities: a ratio of 0.25 gives (0.25 - 1) / (0 - 1) = 0.75. A node without hit points scores 0,
// the same as one at the zero end, so the score alone cannot tell them apart.
f32 qCEntityGpnHitPointScoreComputer::ComputeScore(const qCEntityCpntGpn& gpn)
{
    f32 ratio = 0.0f;
    if (!FindGpnHitPointRatio(gpn, ratio))
        return 0.0f;
    return ComputeGpnRampScore(ratio, m_oFullScore.GetFloat(), m_oZeroScore.GetFloat());
}
