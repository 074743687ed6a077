/*
 * Measures how far a located point lies from a box and publishes the distance, its square, or both
 * to whoever listens. Activation copies the box from the settings and freezes the entity's
 * transform, so the box stays where the entity stood then, even if the entity moves. Each
 * post-update afterwards takes the point from the locator, passes it with the frozen matrix and
 * box to ComputeSquaredDistanceToPlacedBox, and publishes. ResolveLinks must bind the locator
 * first; while it is unbound, or the entity has no graphic object component, nothing is published.
 */
#include "entity/EntityCpntDistanceWithBoundingCalculator.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillDistanceSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Distance with bounding calculator"_qs);
    metaClass->SetVersion(qCEntityCpntDistanceWithBoundingCalculatorSettings::kVersionMajor,
                          qCEntityCpntDistanceWithBoundingCalculatorSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryMove());
}

// Climbs the base class chain, so a class derived from the wanted one matches too; a null class
// matches nothing.
bool IsOfKind(const qIMetaClass* meta, u32 typeId)
{
    for (; meta; meta = meta->GetBaseClass())
        if (meta->GetTypeId() == typeId)
            return true;
    return false;
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntDistanceWithBoundingCalculatorSettings, qIEntityCpntSettings,
                      MetaClassOption_NoCopy, &FillDistanceSettings)
Q_META_CLASS_REGISTER(qCEntityCpntDistanceWithBoundingCalculator, qIEntityCpnt, MetaClassOption_None, nullptr)

f32 ComputeSquaredDistanceToPlacedBox(const qCMatrix4& transform, const qCBox3& box, const qCVec3& point)
{
    qCVec3 axes[3];
    f32 lengths[3];
    bool degenerate[3];
    for (u32 i = 0; i < 3; ++i)
    {
        // A row is a local axis times its scale, so its length gives the scale and the divided row
        // the direction.
        axes[i] = transform.GetRow(i);
        const f32 length = std::sqrt(axes[i].Dot(axes[i]));
        lengths[i] = length;
        // Written as a negated comparison so that a NaN length also counts as degenerate and the
        // division below is skipped.
        degenerate[i] = !(length * length > kVec3NormalizeLimit);
        if (!degenerate[i])
            axes[i] = axes[i] / length;
    }
    // A flattened axis still measures along its direction: the normal of the two others.
    for (u32 i = 0; i < 3; ++i)
        if (degenerate[i])
        {
            const u32 j = (i + 1) % 3, k = (i + 2) % 3;
            axes[i] = qCVec3(0.0f, 0.0f, 0.0f);
            lengths[i] = 0.0f;
            // With two or three axes flattened no normal can be found; the axis then stays zero
            // and adds nothing to the sum.
            if (!degenerate[j] && !degenerate[k])
            {
                axes[i] = axes[j].Cross(axes[k]);
                axes[i].Normalize();
            }
        }
    const qCVec3 local = point - transform.GetTranslation();
    const f32 mins[3] = {box.m_v3Min.m_fX, box.m_v3Min.m_fY, box.m_v3Min.m_fZ};
    const f32 maxs[3] = {box.m_v3Max.m_fX, box.m_v3Max.m_fY, box.m_v3Max.m_fZ};
    f32 squared = 0.0f;
    for (u32 i = 0; i < 3; ++i)
    {
        const f32 s = lengths[i];
        const f32 l = local.Dot(axes[i]);
        // The box is scaled rather than the point, which keeps the result in world units. With
        // scale 2, bounds -1 to 1 and l = 5, the clamp gives 2, e is -3 and 9 is added; a point
        // between the bounds adds 0. The inner max keeps the upper bound from falling below the
        // lower one, as std::clamp requires, so an inverted box shrinks to its minimum.
        const f32 e = std::clamp(l, s * mins[i], std::max(s * mins[i], s * maxs[i])) - l;
        squared += e * e;
    }
    return squared;
}

qCEntityCpntDistanceWithBoundingCalculatorSettings::qCEntityCpntDistanceWithBoundingCalculatorSettings()
{
    m_oLocator.SetOwner(this);
}

bool qCEntityCpntDistanceWithBoundingCalculatorSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !s.SerializeObject(m_oLocator, ""))
        return false;
    // Version 1.0 data carries no box: m_oBox keeps its value, by default a zero-size box, and the
    // distance is then measured to the entity's position.
    if (s.IsSaving() || s.GetClassVersion(kTypeId).m_uMinor >= 1)
        return ::Serialize(s, m_oBox);
    return true;
}

const qIMetaClass* qCEntityCpntDistanceWithBoundingCalculatorSettings::GetCpntMetaClass() const
{
    return qCEntityCpntDistanceWithBoundingCalculator::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------

void qCEntityCpntDistanceWithBoundingCalculator::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    if (const auto* settings = static_cast<const qCEntityCpntDistanceWithBoundingCalculatorSettings*>(m_pSettings))
        m_oLocator.Bind(m_pEntity, settings->m_oLocator);
}

void qCEntityCpntDistanceWithBoundingCalculator::UnresolveLinks()
{
    qIEntityCpnt::UnresolveLinks();
    m_oLocator.Unbind();
}

void qCEntityCpntDistanceWithBoundingCalculator::PostUpdate(const qSTime&)
{
    MeasureAndPublish();
}

qCEntityValueListeners* qCEntityCpntDistanceWithBoundingCalculator::GetValueListeners(u32 valueId)
{
    if (valueId == kDistanceId)
        return &m_vDistanceListeners;
    if (valueId == kSquaredDistanceId)
        return &m_vSquaredDistanceListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}

void qCEntityCpntDistanceWithBoundingCalculator::OnActivate()
{
    RegisterPostUpdate(kPostUpdatePriority);
    if (const auto* settings = static_cast<const qCEntityCpntDistanceWithBoundingCalculatorSettings*>(m_pSettings))
        m_oBox = settings->m_oBox;
    m_mReference.SetIdentity();
    if (m_pEntity)
    {
        m_mReference.SetRotationScale(m_pEntity->GetRotation(), m_pEntity->GetScale());
        m_mReference.SetTranslation(m_pEntity->GetPosition());
    }
    MeasureAndPublish();
}

void qCEntityCpntDistanceWithBoundingCalculator::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    if (!renderer || !m_pSettings || !m_pSettings->m_bDebugDraw)
        return;
    qSImDrawParams draw = qSImDrawParams::GetDefault();
    draw.m_oColor = qCColor(0.0f, 1.0f, 1.0f, 1.0f);
    // Drawn with the frozen transform, not the entity's present one, so the picture shows the box
    // actually measured against.
    draw.m_m4Transform = m_mReference;
    draw.m_v3CullPosition = m_mReference.GetTranslation();
    qSImBoxDesc box;
    box.m_v3Min = m_oBox.m_v3Min;
    box.m_v3Max = m_oBox.m_v3Max;
    renderer->DrawBox(box, draw);
}

void qCEntityCpntDistanceWithBoundingCalculator::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_PostUpdate))
        UnregisterPostUpdate(kPostUpdatePriority);
}

bool qCEntityCpntDistanceWithBoundingCalculator::HasGraphicObject() const
{
    if (!m_pEntity)
        return false;
    // Searched on every measurement rather than stored, so the answer follows the entity's present
    // component list.
    for (const qIEntityCpnt* cpnt : m_pEntity->GetCpnts())
        if (cpnt && IsOfKind(cpnt->GetMetaClass(), kGraphicObjectCpntTypeId))
            return true;
    return false;
}

void qCEntityCpntDistanceWithBoundingCalculator::MeasureAndPublish()
{
    // Without listeners neither the component search nor the locator needs to run.
    if (m_vDistanceListeners.IsEmpty() && m_vSquaredDistanceListeners.IsEmpty())
        return;
    if (!HasGraphicObject() || !m_oLocator.IsBound())
        return;
    qCVec3 point;
    m_oLocator.ComputePosition(point);
    const f32 squared = ComputeSquaredDistanceToPlacedBox(m_mReference, m_oBox, point);
    if (!m_vSquaredDistanceListeners.IsEmpty())
        PublishEntityValue(m_vSquaredDistanceListeners, qCEntityValueUnionArg::FromFloat(squared));
    if (!m_vDistanceListeners.IsEmpty())
        PublishEntityValue(m_vDistanceListeners, qCEntityValueUnionArg::FromFloat(std::sqrt(squared)));
}
