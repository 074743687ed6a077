#include "effects/GoCptLensFlare.h"

#include "game_objects/GameObjectClasses.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

Q_META_CLASS_REGISTER(qCGoCptLensFlare, qCGoComponent, MetaClassOption_Abstract, &qCGoCptLensFlare::_RegisterMembers)

void qCGoCptLensFlare::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Lens flare component"_qs);
}

void qCLensFlareRuntimeHolder::SetLayer(qCLensRenderLayer* layer)
{
    if (layer != m_pLayer && m_bActive)
    {
        if (m_pLayer)
            ++m_uLeaves;
        if (layer)
        {
            m_oSettings.SyncRuntimePool(m_oPool);
            ++m_uJoins;
        }
    }
    m_pLayer = layer;
}

void qCLensFlareRuntimeHolder::ReleaseLayer()
{
    if (m_pLayer && m_bActive)
        ++m_uLeaves;
    m_pLayer = nullptr;
}
