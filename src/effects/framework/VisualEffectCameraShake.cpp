/*
 * Shakes the camera by hanging a noise modifier, held inside the effect, under the root modifier
 * of the scene's camera context. Start copies the authored noise into the modifier and adds it;
 * Stop only marks it to fade out and be removed, or silences it at once. The context is remembered
 * from Start so that the modifier can be taken out when the effect is destroyed.
 */
#include "effects/framework/VisualEffectCameraShake.h"

#include "cameras/CameraSceneContext.h"
#include "game_framework/GameScene.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

void qCVisualEffectCameraShakeSetting::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("VFX Camera Shake"_qs);
    // Stored by the class's own serialisation: reflected for editing only.
    Q_META_ATTRIBUTE(meta, qCVisualEffectCameraShakeSetting, m_oNoise, 0);
}

void qCVisualEffectCameraShake::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("Visual effect camera shake"_qs);
}

Q_META_CLASS_REGISTER(qCVisualEffectCameraShakeSetting, qIVisualEffectSetting, MetaClassOption_NoCopy,
                      &qCVisualEffectCameraShakeSetting::_RegisterMembers)
Q_META_CLASS_REGISTER(qCVisualEffectCameraShake, qIVisualEffect, MetaClassOption_None,
                      &qCVisualEffectCameraShake::_RegisterMembers)

bool qCVisualEffectCameraShakeSetting::Serialize(qISerializer& s)
{
    return qIVisualEffectSetting::Serialize(s) && m_oNoise.SerializeNoise(s);
}

qIMetaClass* qCVisualEffectCameraShakeSetting::GetRuntimeMetaClass() const
{
    return qCVisualEffectCameraShake::GetStaticMetaClass();
}

qCVisualEffectCameraShake::~qCVisualEffectCameraShake()
{
    // The root refers to a modifier that is a member of this object, so it has to be taken out
    // before the memory goes. The context must still exist at this point.
    if (m_pCameraContext)
        m_pCameraContext->GetRootModifier().RemoveChild(&m_oModifier);
}

void qCVisualEffectCameraShake::Start(const qSTime&)
{
    auto* settings = static_cast<qCVisualEffectCameraShakeSetting*>(GetSettings());
    if (!m_pNode || !m_pScene || !settings)
        return;
    // A copy, so editing the settings during a shake has no effect until the next Start. Weight
    // and fade curve are set after it and therefore do not come from the authored noise.
    m_oModifier = settings->m_oNoise;
    m_oModifier.m_fWeight = 1.0f;
    m_oModifier.m_eFadeCurve = qCCameraModifier::FadeCurve_EaseOut;
    qCCameraSceneContext* context = FindSceneContextOfKind<qCCameraSceneContext>(m_pScene);
    if (!context)
        return;
    // The modifier may only be under one context: leave an earlier one first.
    if (m_pCameraContext && m_pCameraContext != context)
        m_pCameraContext->GetRootModifier().RemoveChild(&m_oModifier);
    m_pCameraContext = context;
    qCCameraModifier& root = context->GetRootModifier();
    // A restart may find the modifier still in place from the last run; it is added only when
    // absent, so it is never listed twice.
    if (!root.HasChild(&m_oModifier))
        root.AddChild(&m_oModifier);
}

void qCVisualEffectCameraShake::Stop(bool immediate)
{
    if (!m_pScene)
        return;
    // The modifier stays under the root here: these flags ask for a fade and then removal.
    m_oModifier.m_bActive = false;
    m_oModifier.m_bRemoveWhenFaded = true;
    // With no fade duration there is nothing to run out, so a soft stop ends like an immediate
    // one, with the weight at zero.
    if (immediate || m_oModifier.m_fFadeDuration <= qCCameraModifier::kNoFade)
    {
        m_oModifier.m_fFadeTime = 0.0f;
        m_oModifier.m_fWeight = 0.0f;
    }
}
