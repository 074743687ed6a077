/*
 * Keeps an occlusion culler alive for as long as the object is in a scene. OnEnterScene asks the
 * main view's pipeline for one, OnExitScene deletes it, and Serialize handles the stored camera
 * values, which do not feed into the culler.
 */
#include "game/core/TkOccludersTestGo.h"

#include "entity/EntityCpntSettings.h"
#include "game/core/TkRenderPipeline.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "render/pipeline/culling/RenderCuller.h"

namespace
{
void FillOccludersTest(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Occluders Test Go"_qs);
    metaClass->SetVersion(1, 0);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
} // namespace

Q_META_CLASS_REGISTER(qCTkOccludersTestGo, qCPosRotGo, MetaClassOption_NoCopy, &FillOccludersTest)

qCTkOccludersTestGo::~qCTkOccludersTestGo()
{
    delete m_pCuller;
}

bool qCTkOccludersTestGo::Serialize(qISerializer& s)
{
    return qCPosRotGo::Serialize(s) && s.SerializeFloat(m_fNear, nullptr) && s.SerializeFloat(m_fFar, nullptr) &&
           s.SerializeFloat(m_fFov, nullptr) && SerializeUInt2(s, m_auResolution[0], m_auResolution[1]) &&
           s.SerializeBool(m_bOption, nullptr);
}

void qCTkOccludersTestGo::OnEnterScene()
{
    qCPosRotGo::OnEnterScene();
    // One culler per stay in the scene.
    delete m_pCuller;
    // Cleared at once because the pipeline may be missing or of another class, and a stale pointer
    // would then be deleted again on exit.
    m_pCuller = nullptr;
    m_pPipeline = dynamic_cast<qCTkRenderPipeline*>(GetMainViewPipeline());
    if (m_pPipeline)
        m_pCuller = m_pPipeline->CreateCameraCuller();
}

void qCTkOccludersTestGo::OnExitScene()
{
    // The culler goes before the pointer to the pipeline that made it is dropped.
    delete m_pCuller;
    m_pCuller = nullptr;
    m_pPipeline = nullptr;
    qCPosRotGo::OnExitScene();
}
