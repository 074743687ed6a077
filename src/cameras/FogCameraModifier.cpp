/*
 * Blends the camera's fog in place towards the modifier's own values, with Apply forwarding to
 * ApplyFog so that a caller without a time can make the same edit.
 */
#include "cameras/FogCameraModifier.h"

#include "meta/MetaClass.h"
#include "render/Camera.h"

Q_META_CLASS_REGISTER(qCFogCameraModifier, qCCameraModifier, MetaClassOption_None,
                      [](qIMetaClass* meta) { static_cast<qCMetaClass*>(meta)->SetVersion(1, 0); })

void qCFogCameraModifier::Apply(const qSTime&, qCCamera& camera, f32 weight)
{
    ApplyFog(camera, weight);
}

void qCFogCameraModifier::ApplyFog(qCCamera& camera, f32 weight) const
{
    qCFogSettings& fog = camera.m_oFog;
    fog.m_bEnabled = m_bEnabled;
    if (!m_bEnabled)
        return;
    // With a weight of 0.25, a camera start of 10 and an own start of 50 give 10 * 0.75 + 50 *
    // 0.25 = 20.
    const f32 keep = 1.0f - weight;
    fog.m_oColor = qCColor(fog.m_oColor.m_fR * keep + m_oColor.m_fR * weight, fog.m_oColor.m_fG * keep + m_oColor.m_fG * weight,
                           fog.m_oColor.m_fB * keep + m_oColor.m_fB * weight, fog.m_oColor.m_fA * keep + m_oColor.m_fA * weight);
    fog.m_fStart = fog.m_fStart * keep + m_fStart * weight;
    fog.m_fEnd = fog.m_fEnd * keep + m_fEnd * weight;
}
