#include "ui/navigation/ElementAnimGo.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillElementAnimGo(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("2d Element Anim"_qs);
    metaClass->SetVersion(qC2dElementAnimGo::kVersionMajor, qC2dElementAnimGo::kVersionMinor);
}
} // namespace

qC2dElementAnimGo::~qC2dElementAnimGo()
{
    // The manager never keeps an animation that is gone.
    if (m_bRegistered)
        qC2dElementAnimMgr::Get().RemoveAnim(&m_oAnim);
}

bool qC2dElementAnimGo::Serialize(qISerializer& s)
{
    return qIImmaterialGo::Serialize(s) && s.SerializeObject(m_oAnim, "");
}

void qC2dElementAnimGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    m_oAnim.m_sName = qCTString<>(GetName());
    if (!m_bRegistered)
        qC2dElementAnimMgr::Get().AddAnim(&m_oAnim);
    m_bRegistered = true;
}

void qC2dElementAnimGo::OnExitScene()
{
    if (m_bRegistered)
        qC2dElementAnimMgr::Get().RemoveAnim(&m_oAnim);
    m_bRegistered = false;
    qIImmaterialGo::OnExitScene();
}

Q_META_CLASS_REGISTER(qC2dElementAnimGo, qIImmaterialGo, MetaClassOption_NoCopy, &FillElementAnimGo)
