/*
 * Serializes, resets and blends the near and far level-of-detail distances, handing each field to
 * shared helpers together with the class name and a field label.
 */
#include "game/core/TkLoDSettings.h"

#include "game/core/TkSettingsValues.h"
#include "meta/MetaClass.h"

namespace
{
constexpr const char* kLoDClass = "qCTkLoDSettings";
}

namespace
{
void RegisterTkLoD(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins LoD settings"_qs);
    metaClass->SetVersion(1, 0);
}
} // namespace

Q_META_CLASS_REGISTER(qCTkLoDSettings, qIRenderPipelineSettings, MetaClassOption_None, &RegisterTkLoD)

bool qCTkLoDSettings::Serialize(qISerializer& s)
{
    // The chain stops at the first failure, so the far distance is not touched once the near one
    // has failed.
    return qIRenderPipelineSettings::Serialize(s) && qTkSerializeFloat(s, m_fNearDistance, kLoDClass, "near distance") &&
           qTkSerializeFloat(s, m_fFarDistance, kLoDClass, "far distance");
}

void qCTkLoDSettings::ResetToDefaults()
{
    m_fNearDistance = kDefaultNear;
    m_fFarDistance = kDefaultFar;
}

void qCTkLoDSettings::Lerp(const qIRenderPipelineSettings& other, f32 t)
{
    const auto* o = dynamic_cast<const qCTkLoDSettings*>(&other);
    // Another settings class or a refused factor leaves both distances as they were.
    if (!o || !qTkFiniteBlendFactor(t, kLoDClass))
        return;
    qTkBlend(m_fNearDistance, o->m_fNearDistance, t, kLoDClass, "near distance");
    qTkBlend(m_fFarDistance, o->m_fFarDistance, t, kLoDClass, "far distance");
}
