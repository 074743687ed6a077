#include "entity/EntityRetriever.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

namespace
{
void FillRetriever(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Entity Retriever"_qs);
    metaClass->SetVersion(1, 0);
}

void FillSelector(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Entity Retriever Selector"_qs);
    metaClass->SetVersion(1, 0);
}
} // namespace

Q_META_CLASS_REGISTER(qIEntityRetriever, qISerializable, MetaClassOption_Abstract, &FillRetriever)
Q_META_CLASS_REGISTER(qCEntityRetrieverSelector, qISerializable, MetaClassOption_NoCopy, &FillSelector)

bool qIEntityRetriever::Bind(qIGameScene* scene)
{
    m_pContext = scene;
    return true;
}

qCEntityRetrieverSelector::~qCEntityRetrieverSelector()
{
    delete m_pRetriever;
}

void qCEntityRetrieverSelector::SetRetriever(qIEntityRetriever* retriever)
{
    if (retriever == m_pRetriever)
        return;
    delete m_pRetriever;
    m_pRetriever = retriever;
}

bool qCEntityRetrieverSelector::Serialize(qISerializer& s)
{
    qIEntityRetriever* retriever = m_pRetriever;
    if (!SerializeTypedReference(s, retriever, ""))
        return false;
    if (!s.IsSaving())
        SetRetriever(retriever);
    return true;
}

void qCEntityRetrieverSelector::GetClassLabel(qCTString<qChar>& out) const
{
    if (m_pRetriever)
        m_pRetriever->GetClassLabel(out);
    else
        qISerializable::GetClassLabel(out);
}

qCEntity* qCEntityRetrieverSelector::Retrieve()
{
    return m_pRetriever ? m_pRetriever->Retrieve() : nullptr;
}

bool qCEntityRetrieverSelector::BindSelector(qIGameScene* scene)
{
    if (!m_pRetriever)
    {
        const qIMetaClass* meta = FindMetaClassById(kDefaultRetrieverTypeId, false);
        if (meta && meta->IsKindOf(qIEntityRetriever::s_pMetaClass))
            SetRetriever(static_cast<qIEntityRetriever*>(meta->CreateInstance()));
    }
    if (!m_pRetriever)
        return false;
    m_pRetriever->SetRelayTarget(GetRelayTarget());
    return m_pRetriever->Bind(scene);
}

void qCEntityRetrieverSelector::PostLoadSelector()
{
    if (m_pRetriever)
        m_pRetriever->PostLoadResources();
}

void qCEntityRetrieverSelector::UnbindSelector()
{
    if (!m_pRetriever)
        return;
    m_pRetriever->Unbind();
    m_pRetriever->SetRelayTarget(nullptr);
}

bool qCEntityRetrieverSelector::IsSelectorResolved() const
{
    return m_pRetriever && m_pRetriever->IsResolved();
}

void qCEntityRetrieverSelector::CheckSelector(u32 pass, qCCheckReport& report, const qIBase* object)
{
    if (m_pRetriever)
        m_pRetriever->Check(pass, report, object);
}
