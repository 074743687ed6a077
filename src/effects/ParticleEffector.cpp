/*
 * Supplies what particle effectors have in common: linking a runtime to its settings, a fallback
 * random state and editor drawing. Applying settings stores the pointer and then calls a hook,
 * which by default copies the active flag; releasing clears the pointer and calls the opposite
 * hook. The drawing helpers place their marks through one combined matrix.
 */
#include "effects/ParticleEffector.h"

#include "effects/framework/ActiveProperty.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/ShapeRecords.h"
#include "render/scenegraph/SceneGraph.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

namespace
{
// Effectors without a state of their own hold a pointer to this one, so each draw affects the
// numbers the others get.
u32 gEffectorRandomState = 1;

void FillEffectorSetting(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    RegisterActiveProperty<qI3dParticleEffectorSetting>(meta);
}
} // namespace

Q_META_CLASS_REGISTER(qI3dParticleEffectorSetting, qIRsSettings, MetaClassOption_Abstract, &FillEffectorSetting)
Q_META_CLASS_REGISTER(qI3dParticleEffector, qIRsRuntime, MetaClassOption_Abstract, nullptr)

bool qI3dParticleEffectorSetting::Serialize(qISerializer& s)
{
    return s.SerializeBool(m_bActive, nullptr);
}

u32& GetSharedEffectorRandomState()
{
    return gEffectorRandomState;
}

void qI3dParticleEffector::_ApplySettings(qIRsSettings* settings)
{
    // The cast is unchecked, so settings must be an effector setting. The pointer is stored first
    // because OnSettingsSet reads it.
    m_pSettings = static_cast<qI3dParticleEffectorSetting*>(settings);
    OnSettingsSet();
}

void qI3dParticleEffector::_ReleaseSettings()
{
    m_pSettings = nullptr;
    OnSettingsCleared();
}

void qI3dParticleEffector::OnSettingsSet()
{
    // This is a copy: a later UiSetActive changes the settings but not this runtime.
    m_bEnabled = m_pSettings->m_bActive;
}

qCMatrix4 EditorDrawMatrix(const qI3dGraphNode* parent, const qCMatrix4& simulation)
{
    qCMatrix4 m;
    // The parent is dereferenced unchecked and must not be null.
    m.SetProduct(parent->GetWorldMatrix(), simulation);
    return m;
}

void DrawEffectorPoint(qCImRenderer& renderer, const qI3dGraphNode* parent, const qCMatrix4& simulation,
                       const qCVec3& point)
{
    qSImDrawParams params = qSImDrawParams::GetDefault();
    params.m_oColor = qCColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Only the centre is transformed; the radius stays 0.1 whatever the matrix scales.
    renderer.DrawSphere(qSImSphere(EditorDrawMatrix(parent, simulation).TransformPoint(point), 0.1f, 0.01f), params);
}

void DrawEffectorArrow(qCImRenderer& renderer, const qI3dGraphNode* parent, const qCMatrix4& simulation,
                       const qCVec3& from, const qCVec3& direction)
{
    const qCMatrix4 w = EditorDrawMatrix(parent, simulation);
    const qCVec3 start = w.TransformPoint(from);
    // The direction's transformed length sets the arrow's length, so it need not be normalised.
    renderer.DrawArrow(start, start + w.TransformDirection(direction), 0.3f, qSImDrawParams::GetDefault());
}
