#include "render/pipeline/RenderPipeline.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qIRenderPipelineSettings, qISerializable, MetaClassOption_Abstract, [](qIMetaClass* meta) {
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Render pipeline settings"_qs);
    metaClass->SetVersion(qIRenderPipelineSettings::kVersionMajor, qIRenderPipelineSettings::kVersionMinor);
})

bool qIRenderPipelineSettings::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (minor >= 1 && !s.SerializeBool(m_bOverrideDefaultValues, nullptr))
        return false;
    return minor < 2 || s.SerializeBool(m_bActive, nullptr);
}

void qIRenderPipelineBloc::ApplySettings(qIRenderPipelineSettings*) {}

void qIRenderPipelineBloc::SetEnabled(bool on)
{
    if (on == m_bEnabled)
        return;
    m_bEnabled = on;
    if (on)
        OnEnable();
    else
        OnDisable();
}

qCRenderPipeline::~qCRenderPipeline()
{
    for (qIRenderLayer* layer : m_vpLayers)
        delete layer;
    m_vpLayers.Clear();
}

qIRenderLayer* qCRenderPipeline::AddLayer(qIRenderLayer* layer)
{
    if (!layer)
        return nullptr;
    m_vpLayers.Append(layer);
    layer->SetPipeline(this);
    return layer;
}

bool qCRenderPipeline::RemoveLayer(qIRenderLayer* layer)
{
    if (!layer || !m_vpLayers.Remove(layer))
        return false;
    layer->SetPipeline(nullptr);
    return true;
}

qIRenderLayer* qCRenderPipeline::FindLayer(const qCTStringRef<>& name) const
{
    for (qIRenderLayer* layer : m_vpLayers)
        if (layer && layer->GetName() == name)
            return layer;
    return nullptr;
}

void qCRenderPipeline::AddBloc(qIRenderPipelineBloc* bloc)
{
    if (bloc)
        m_vpBlocs.Append(bloc);
}

void qCRenderPipeline::ApplySettings(qIRenderPipelineSettings* settings)
{
    for (qIRenderPipelineBloc* bloc : m_vpBlocs)
        bloc->ApplySettings(settings);
}

void qCRenderPipeline::BeginFrame()
{
    if (!m_bRefreshSettings)
        return;
    m_oSettingsStack.Rebuild(*this);
    m_bRefreshSettings = false;
}

void qCRenderPipeline::Shutdown()
{
    for (qIRenderLayer* layer : m_vpLayers)
        layer->SetPipeline(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Settings stack

qCRenderPipelineSettingsStack::~qCRenderPipelineSettingsStack()
{
    for (qCRenderPipelineSettingsUser* user : m_vUsers)
        user->m_pStack = nullptr;
    for (qIRenderPipelineSettings* settings : m_vSettings)
        delete settings;
}

void qCRenderPipelineSettingsStack::Rebuild(qCRenderPipeline& pipeline)
{
    for (qIRenderPipelineSettings* settings : m_vSettings)
    {
        settings->ResetToDefaults();
        settings->SetActive(m_uMode == 0);
    }
    for (u32 i = 0; i < m_vUsers.GetCount(); ++i)
        m_vUsers[i]->MergeInto(*this, m_uMode == 1);
    // By index: the merge may have appended objects, and they are applied too.
    for (u32 i = 0; i < m_vSettings.GetCount(); ++i)
        pipeline.ApplySettings(m_vSettings[i]);
}

void qCRenderPipelineSettingsStack::AddUser(qCRenderPipelineSettingsUser* user)
{
    if (!user)
        return;
    // Bisection: after every user of equal or lower priority.
    u32 low = 0, high = m_vUsers.GetCount();
    while (low < high)
    {
        const u32 middle = (low + high) / 2;
        if (m_vUsers[middle]->m_iPriority <= user->m_iPriority)
            low = middle + 1;
        else
            high = middle;
    }
    *m_vUsers.InsertAt(low) = user;
    user->m_pStack = this;
}

void qCRenderPipelineSettingsStack::RemoveUser(qCRenderPipelineSettingsUser* user)
{
    if (!user)
        return;
    m_vUsers.Remove(user);
    user->m_pStack = nullptr;
}

qIRenderPipelineSettings* qCRenderPipelineSettingsStack::FindSettings(u32 typeId) const
{
    for (qIRenderPipelineSettings* settings : m_vSettings)
        if (settings->GetTypeId() == typeId)
            return settings;
    return nullptr;
}

void qCRenderPipelineSettingsStack::AppendSettings(qIRenderPipelineSettings* settings)
{
    if (settings)
        m_vSettings.Append(settings);
}

qCRenderPipelineSettingsUser::~qCRenderPipelineSettingsUser()
{
    if (m_pStack)
        m_pStack->RemoveUser(this);
}

void qCRenderPipelineSettingsUser::MergeInto(qCRenderPipelineSettingsStack& stack, bool onlyFlagged)
{
    if (!m_pOwner)
        return;
    const qCTVector<qIRenderPipelineSettings*>& entries = m_pOwner->GetSettings(stack, onlyFlagged);
    for (qIRenderPipelineSettings* entry : entries)
    {
        if (!entry || (onlyFlagged && !entry->GetRestrictedParticipation()))
            continue;
        qIRenderPipelineSettings* effective = stack.FindSettings(entry->GetTypeId());
        if (!effective)
        {
            const qIMetaClass* meta = entry->GetMetaClass();
            effective = meta ? static_cast<qIRenderPipelineSettings*>(meta->CreateInstance()) : nullptr;
            // A class that cannot be built through its meta class is left out (the meta layer says why).
            if (!effective)
                continue;
            stack.AppendSettings(effective);
            stack.m_bGrown = true;
        }
        if (entry->GetOverrideDefaultValues())
            effective->Lerp(*entry, m_fWeight);
        effective->SetActive(entry->GetActive());
    }
}
