/*
 * Hangs a noise modifier, owned by the call, under the root of the scene's camera modifier tree.
 * OnEnterScene finds the camera context, Call adds the noise, and OnExitScene or the destructor
 * takes it off. The tree refers to a member of this object, so the noise has to come off before
 * the object goes.
 */
#include "cameras/CameraShakeCall.h"

#include "cameras/CameraSceneContext.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillShake(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCCameraShakeCall::kVersionMajor, qCCameraShakeCall::kVersionMinor);
    meta->SetLabel("Camera shake"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCCameraShakeCall, qIGameCall, MetaClassOption_None, &FillShake)

qCCameraShakeCall::~qCCameraShakeCall()
{
    DetachNoise();
}

void qCCameraShakeCall::DetachNoise()
{
    if (!m_pCameraContext)
        return;
    qCCameraModifier& root = m_pCameraContext->GetRootModifier();
    // Repeated until nothing is removed, so no entry for this noise stays behind.
    while (root.RemoveChild(&m_oNoise))
    {
    }
}

bool qCCameraShakeCall::Serialize(qISerializer& s)
{
    if (!qIGameCall::Serialize(s) || !s.SerializeFloat(m_fReserved, nullptr))
        return false;
    if (!s.IsSaving())
    {
        const qSClassInfo version = s.GetClassVersion(kTypeId);
        if (version.m_uMajor == 1 && version.m_uMinor <= 1)
        {
            // Versions 1.0 and 1.1 kept a string here.
            qCTString<qChar> dropped;
            // Nothing keeps the string, but it must be read so that the noise data after it starts
            // at the right place.
            if (!s.SerializeString(dropped, nullptr))
                return false;
        }
    }
    return m_oNoise.SerializeNoise(s);
}

void qCCameraShakeCall::OnEnterScene()
{
    qCGameCallSignal* signal = GetSignal();
    qCGameScene* scene = signal ? signal->GetScene() : nullptr;
    if (qCCameraSceneContext* context = scene ? FindSceneContextOfSameType<qCCameraSceneContext>(scene) : nullptr)
        m_pCameraContext = context;
}

void qCCameraShakeCall::Call()
{
    // The test keeps a call that fires repeatedly from adding the same noise twice.
    if (m_pCameraContext && !m_pCameraContext->GetRootModifier().HasChild(&m_oNoise))
        m_pCameraContext->GetRootModifier().AddChild(&m_oNoise);
}

void qCCameraShakeCall::OnExitScene()
{
    DetachNoise();
    m_pCameraContext = nullptr;
}
