/*
 * Joins the runtimes of an embedded flare description to a lens layer while the component is
 * active and takes them out when it is not. The holder's SetLayer and Refresh weigh the active
 * flag, the layer and the pool's state, then attach or detach. Scene and game events only call
 * Refresh, so a repeated event changes nothing. The pool asks for its source through PoolSource,
 * which forwards to the owner's callback.
 */
#include "effects/GoCptLensFlare.h"

#include "effects/framework/VisualEffect.h"
#include "game_framework/CheckReport.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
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
    if (layer == m_pLayer)
        return;
    if (m_bActive)
    {
        if (m_pLayer)
            m_oPool.DetachFromLayer();
        if (layer)
        {
            m_oSettings.SyncRuntimePool(m_oPool);
            m_oPool.AttachToLayer(layer, m_bDepthCheck);
        }
    }
    // Stored while inactive too, so that a later activation followed by Refresh has a layer to
    // attach to.
    m_pLayer = layer;
}

void qCLensFlareRuntimeHolder::Refresh()
{
    if (!m_pLayer)
        return;
    if (m_bActive && !m_oPool.IsAttached())
    {
        m_oSettings.SyncRuntimePool(m_oPool);
        m_oPool.AttachToLayer(m_pLayer, m_bDepthCheck);
    }
    else if (!m_bActive && m_oPool.IsAttached())
        m_oPool.DetachFromLayer();
}

qCGoCptLensFlare::qCGoCptLensFlare()
{
    m_oHolder.m_oPool.SetSource(this, &qCGoCptLensFlare::PoolSource);
}

qCGoCptLensFlare::~qCGoCptLensFlare()
{
    // Detaching comes first, while the holder still knows its layer: Refresh returns early without
    // one. The pool is emptied last.
    Deactivate();
    m_oHolder.ReleaseLayer();
    m_oHolder.m_oPool.Clear();
}

void qCGoCptLensFlare::PoolSource(void* object, qSLensFlareSource& source, const qCMatrix4&, const qCCamera&)
{
    static_cast<const qCGoCptLensFlare*>(object)->GetSource(source);
}

bool qCGoCptLensFlare::Serialize(qISerializer& s)
{
    if (!qCGoComponent::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 minor = GetEffectClassMinor(s, GetStaticMetaClass());
    // Data of minor 2, for example, supplies the settings and the second flag, while the depth
    // check and the query size keep the values they had.
    if (saving || minor >= 1)
    {
        if (!s.SerializeObject(m_oHolder.m_oSettings, "m_oSettings"))
            return false;
        if (!saving)
            m_oHolder.m_oSettings.SyncRuntimePool(m_oHolder.m_oPool);
    }
    if ((saving || minor >= 2) && !s.SerializeBool(m_bSecondFlag, "m_bSecondFlag"))
        return false;
    if ((saving || minor >= 3) && !s.SerializeBool(m_oHolder.m_bDepthCheck, "m_bDepthCheck"))
        return false;
    if ((saving || minor >= 4) && !s.SerializeFloat(m_fQuerySize, "m_fQuerySize"))
        return false;
    return true;
}

void qCGoCptLensFlare::OnEnterScene()
{
    qCGoComponent::OnEnterScene();
    m_oHolder.Refresh();
}

void qCGoCptLensFlare::OnGameStart()
{
    qCGoComponent::OnGameStart();
    m_oHolder.Refresh();
}

void qCGoCptLensFlare::OnGameStop()
{
    qCGoComponent::OnGameStop();
    m_oHolder.Refresh();
}

void qCGoCptLensFlare::Check(u32 pass, qCCheckReport& report)
{
    qCGoComponent::Check(pass, report);
    if (!m_oHolder.GetLayer())
        report.AddWarning("No lens flare layer assigned", this);
}

void qCGoCptLensFlare::Deactivate()
{
    if (!m_oHolder.IsActive())
        return;
    m_oHolder.SetActive(false);
    m_oHolder.Refresh();
}
