/*
 * Feeds the settings of one render settings object into the main view's settings stack, weighted
 * by an entity value. ResolveLinks binds the value and makes the component the owner of its stack
 * user at weight 0; OnActivate sets the real weight, follows its changes and registers the user
 * with the pipeline. GetSettings, the owner interface's method, hands out the object's settings.
 * OnDeactivate and the destructor take the user off the stack, and UnresolveLinks drops the owner
 * and the binding.
 */
#include "entity/graphics/EntityCpntRenderSettings.h"

#include "entity/EntityCategories.h"
#include "entity/EntitySettings.h"
#include "game_objects/BuiltinGameCallsGo.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "render/pipeline/RenderPipeline.h"

Q_META_CLASS_REGISTER(qCEntityCpntRenderSettingsSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &qCEntityCpntRenderSettingsSettings::_RegisterMembers)
Q_META_CLASS_REGISTER(qCEntityCpntRenderSettings, qIEntityCpnt, MetaClassOption_None, nullptr)

void qCEntityCpntRenderSettingsSettings::_RegisterMembers(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Render Settings"_qs);
    metaClass->SetVersion(kVersionMajor, kVersionMinor);
    AddCategory(meta, MetaCategoryGraphic());
}

bool qCEntityCpntRenderSettingsSettings::Serialize(qISerializer& s)
{
    // Reading and writing share this order and stop at the first failure. No step depends on the
    // stored version, so a field added or moved here needs a version check to keep existing data
    // readable.
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oWeight, "m_oWeight") &&
           s.SerializeBool(m_bInvert, "m_bInvert") && m_oRenderSettings.Serialize(s);
}

const qIMetaClass* qCEntityCpntRenderSettingsSettings::GetCpntMetaClass() const
{
    return qCEntityCpntRenderSettings::s_pMetaClass;
}

void qCEntityCpntRenderSettingsSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oRenderSettings.Get();
}

void qCEntityCpntRenderSettingsSettings::UnloadResources()
{
    m_oRenderSettings.Unresolve();
    qIEntityCpntSettings::UnloadResources();
}

void qCEntityCpntRenderSettingsSettings::Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner)
{
    qIEntityCpntSettings::Check(pass, report, owner);
    if (pass == 0)
        CheckGoPtr(report, "Render Settings", m_oRenderSettings, owner ? owner->GetOwnerGo() : nullptr);
}

bool qCEntityCpntRenderSettingsSettings::IsResolved() const
{
    const qCTString<qChar>& path = m_oRenderSettings.GetPath();
    // The empty test comes before the index, since GetLength() - 1 has no valid character for an
    // empty path. A path such as "level:" counts as resolved without a target, while "level:x"
    // needs one.
    return m_oRenderSettings.GetTarget() || path.IsEmpty() || path[path.GetLength() - 1] == qChar(':');
}

// ---------------------------------------------------------------------------------------------

qCEntityCpntRenderSettings::~qCEntityCpntRenderSettings()
{
    // The user is a member of this component, so it must leave the stack before its memory goes.
    // After a deactivation that already removed it, the registration test makes this a no-op.
    if (qCRenderPipeline* pipeline = GetMainViewPipeline(); pipeline && m_oUser.IsRegisteredIn(pipeline->GetSettingsStack()))
        pipeline->GetSettingsStack().RemoveUser(&m_oUser);
}

f32 qCEntityCpntRenderSettings::WeightOf(f32 value, bool invert)
{
    // NaN counts as 0.
    f32 weight = value > 0.0f ? (value > 1.0f ? 1.0f : value) : 0.0f;
    // Inversion follows the clamp: 0.25 gives 0.75, 3 gives 0, and NaN gives 1.
    return invert ? 1.0f - weight : weight;
}

qCRenderSettingsGo* qCEntityCpntRenderSettings::Target() const
{
    const auto* settings = static_cast<const qCEntityCpntRenderSettingsSettings*>(m_pSettings);
    return settings ? static_cast<qCRenderSettingsGo*>(settings->m_oRenderSettings.GetTarget()) : nullptr;
}

const qCTVector<qIRenderPipelineSettings*>& qCEntityCpntRenderSettings::GetSettings(qCRenderPipelineSettingsStack& stack,
                                                                                    bool restricted)
{
    // A reference is returned, so the empty result needs storage that outlives the call.
    static const qCTVector<qIRenderPipelineSettings*> kNone;
    qCRenderSettingsGo* target = Target();
    return target ? target->GetSettings(stack, restricted) : kNone;
}

void qCEntityCpntRenderSettings::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    if (const auto* settings = static_cast<const qCEntityCpntRenderSettingsSettings*>(m_pSettings))
        m_oWeight.Bind(m_pEntity, settings->m_oWeight);
    m_oUser.m_pOwner = this;
    // The user has no influence until OnActivate gives it the value's weight.
    m_oUser.SetWeight(0.0f);
}

void qCEntityCpntRenderSettings::UnresolveLinks()
{
    m_oUser.m_pOwner = nullptr;
    // The callback goes before the binding, so nothing that happens while unbinding can call into
    // the component.
    m_oWeight.SetChangeCallback({});
    m_oWeight.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntRenderSettings::_OnWeightChanged(const qCEntityValueUnion& value)
{
    const auto* settings = static_cast<const qCEntityCpntRenderSettingsSettings*>(m_pSettings);
    m_oUser.SetWeight(WeightOf(value.GetFloat(), settings && settings->m_bInvert));
}

void qCEntityCpntRenderSettings::OnActivate()
{
    // The current value is applied by hand, because the callback set next reports later changes.
    _OnWeightChanged(m_oWeight.GetValue());
    m_oWeight.SetChangeCallback(
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntRenderSettings::_OnWeightChanged>(this));
    qCRenderSettingsGo* target = Target();
    qCRenderPipeline* pipeline = GetMainViewPipeline();
    // Without a target or main view the user is not registered, yet the weight callback stays set
    // until OnDeactivate clears it.
    if (!target || !pipeline)
        return;
    // The priority is the render settings object's.
    m_oUser.SetPriority(target->GetPriority());
    // Registered last, when the user already carries its weight and priority.
    m_oUser.SetActive(*pipeline, true);
}

void qCEntityCpntRenderSettings::OnDeactivate()
{
    qCRenderPipeline* pipeline = GetMainViewPipeline();
    if (Target() && pipeline && m_oUser.IsRegisteredIn(pipeline->GetSettingsStack()))
        pipeline->GetSettingsStack().RemoveUser(&m_oUser);
    // Cleared whether or not the user was in the stack; the user keeps its last weight until the
    // next activation or ResolveLinks.
    m_oWeight.SetChangeCallback({});
}
