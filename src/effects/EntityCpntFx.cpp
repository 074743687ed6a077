/*
 * Plays visual effects on an entity: the settings own a list of setups, each naming an effect and
 * two locators, and the component builds one runtime per setup when its links are resolved.
 * Activation makes each runtime spawn its effect, and the last update phase then moves the spawned
 * instances with the locators. Deactivation asks the runtimes to end their instances, but the
 * component stays in the phase until none is left, so an effect that plays its own ending is still
 * followed. A runtime drops an instance either through the effect's finished listener or by
 * letting go of it before stopping it. Reading also accepts older data layouts and converts them
 * to the current locators.
 */
#include "effects/EntityCpntFx.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "game_objects/BuiltinGameCallsGo.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/text/Format.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

// Each of these three constants names the last value in the matching table below (1, 2 and 1), so
// a value added to one of the enums has to be carried into both places.
template <>
struct qSTEnumLast<qSFxScaleOverride::EType>
{
    static constexpr u32 kValue = qSFxScaleOverride::ScaleValue;
};
template <>
struct qSTEnumLast<qSFxOrientationOverride::EType>
{
    static constexpr u32 kValue = qSFxOrientationOverride::WorldAtValue;
};
template <>
struct qSTEnumLast<qSFxPositionOverride::EType>
{
    static constexpr u32 kValue = qSFxPositionOverride::WorldPositionValue;
};

namespace
{
void FillScaleOverride(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {{0, "None", nullptr}, {1, "Scale Value", nullptr}};
    FillEnumMetaClass(meta, "qSFxScaleOverride", "Fx Scale Override", kValues, 2);
}
void FillOrientationOverride(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {0, "None", nullptr}, {1, "Locator Orientation", nullptr}, {2, "World At Value", nullptr}};
    FillEnumMetaClass(meta, "qSFxOrientationOverride", "Fx Orientation Override", kValues, 3);
}
void FillPositionOverride(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {{0, "None", nullptr}, {1, "World Position Value", nullptr}};
    FillEnumMetaClass(meta, "qSFxPositionOverride", "Fx Position Override", kValues, 2);
}
void FillFxSetup(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Fx Type"_qs);
    metaClass->SetVersion(qCEntityCpntFxSetup::kVersionMajor, qCEntityCpntFxSetup::kVersionMinor);
}
void FillFxSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Fx"_qs);
    metaClass->SetVersion(qCEntityCpntFxSettings::kVersionMajor, qCEntityCpntFxSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryGraphic());
}
void FillFxComponent(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCEntityCpntFx::kVersionMajor, qCEntityCpntFx::kVersionMinor);
}

// Position, rotation (normalised axes) and scale (the former axis lengths) of m.
void Split(const qCMatrix4& m, qCVec3& position, qCQuaternion& rotation, qCVec3& scale)
{
    position = m.GetTranslation();
    // Works on a copy because NormalizeAxes changes the matrix in place. The rotation is taken
    // from the rows only afterwards: an axis of (0, 2, 0) must reach it as (0, 1, 0), with the 2
    // going to the scale.
    qCMatrix4 axes = m;
    axes.NormalizeAxes(scale);
    rotation.SetFromRotationRows(axes.GetRow(0), axes.GetRow(1), axes.GetRow(2));
}
} // namespace

Q_META_ENUM_REGISTER(qSFxScaleOverride::EType, &FillScaleOverride)
Q_META_ENUM_REGISTER(qSFxOrientationOverride::EType, &FillOrientationOverride)
Q_META_ENUM_REGISTER(qSFxPositionOverride::EType, &FillPositionOverride)
Q_META_CLASS_REGISTER(qCEntityCpntFxSetup, qISerializable, MetaClassOption_NoCopy, &FillFxSetup)
Q_META_CLASS_REGISTER(qCEntityCpntFxSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillFxSettings)
Q_META_CLASS_REGISTER(qCEntityCpntFx, qIEntityCpnt, MetaClassOption_None, &FillFxComponent)

// ---------------------------------------------------------------------------------------------
// Setups and settings

qCEntityCpntFxSetup::qCEntityCpntFxSetup() : m_oEffect(this, 3) {}

bool qCEntityCpntFxSetup::Serialize(qISerializer& s)
{
    // Saving uses the current layout; only loading looks at the version stored with the data,
    // which picks the reader.
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (minor < 5)
        return ReadOlderPlacement(s, minor);
    if (!m_oEffect.Serialize(s) || !s.SerializeBool(m_bStayInPlace, "") || !s.SerializeObject(m_oLocator, ""))
        return false;
    // Data of 1.5 end after the main locator, so the sub-effects locator keeps the value it had
    // before the read.
    return minor < 6 || s.SerializeObject(m_oSubEffectsLocator, "");
}

// Reads the layouts of minor versions 0 to 4 and turns them into the main locator. Each field has
// to be read in its stored order, even one that is no longer used, or everything after it would be
// misread. Both branches leave their scale choice in scaleOverride, which is settled at the end.
bool qCEntityCpntFxSetup::ReadOlderPlacement(qISerializer& s, u32 minor)
{
    qCEntity3dLocatorSettings& locator = m_oLocator;
    u32 scaleOverride = qSFxScaleOverride::None;
    if (minor <= 1)
    {
        // A mode word, the stay-in-place flag, a value, a dropped bool, the effect. The word is read
        // as the scale mode of the value; another word leaves the value unused.
        bool dropped = false;
        if (!s.SerializeUInt(scaleOverride, "") || !s.SerializeBool(m_bStayInPlace, "") ||
            !s.SerializeObject(locator.m_oScaleValue, "") || !s.SerializeBool(dropped, "") || !m_oEffect.Serialize(s))
            return false;
        if (scaleOverride > qSFxScaleOverride::ScaleValue)
        {
            qLogWarn("Fx setup %s of version 1.%u: mode %u is not a scale mode; the effect keeps its own scale",
                     m_oEffect.GetPath().CStr(), minor, scaleOverride);
            scaleOverride = qSFxScaleOverride::None;
        }
    }
    else
    {
        // Versions 1.2 to 1.4 share this body and grow at its tail: 1.3 adds the scale override,
        // 1.4 a flag and a value picker that are read only to be dropped.
        qCEntity3dNodeCpntLocatorSettings node;
        u32 position = qSFxPositionOverride::None;
        u32 orientation = qSFxOrientationOverride::None;
        if (!m_oEffect.Serialize(s) || !s.SerializeObject(node, "") ||
            !s.SerializeObject(locator.m_oScaleValue, "") || !s.SerializeBool(m_bStayInPlace, "") ||
            !SerializeBoundedWord(s, position, qSFxPositionOverride::WorldPositionValue, true,
                                  "Fx setup: position override") ||
            !s.SerializeObject(locator.m_oPositionValue, "") ||
            !SerializeBoundedWord(s, orientation, qSFxOrientationOverride::WorldAtValue, true,
                                  "Fx setup: orientation override") ||
            !s.SerializeObject(locator.m_oOrientationNode, "") || !s.SerializeObject(locator.m_oOrientationValue, ""))
            return false;
        if (minor >= 3 &&
            !SerializeBoundedWord(s, scaleOverride, qSFxScaleOverride::ScaleValue, true, "Fx setup: scale override"))
            return false;
        bool droppedFlag = false;
        qCEntityCpntValuePicker droppedPicker;
        if (minor >= 4 && (!s.SerializeBool(droppedFlag, "") || !s.SerializeObject(droppedPicker, "")))
            return false;
        // The node settings go in first and the overrides read from the data after them, so that
        // the overrides have the last word.
        locator.SetFromNodeLocatorSettings(node);
        // Both override choices are the locator's own modes, value for value.
        locator.m_ePositionOverride = qSEntityLocatorPositionOverride::EType(position);
        locator.m_eOrientationOverride = qSEntityLocatorOrientationOverride::EType(orientation);
    }
    // Example: with a picked default of 2, the offset's default scale is multiplied by (2, 2, 2),
    // the picker's default goes back to 1 and the override is switched off. Leaving the override
    // on or the 2 in place would keep a second source for the same scale.
    if (scaleOverride == qSFxScaleOverride::ScaleValue)
    {
        // The value picked then becomes a constant uniform scale of the offset.
        const f32 scale = locator.m_oScaleValue.m_oDefault.GetFloat();
        locator.m_oOffset.MultiplyScaleDefault(qCVec3(scale, scale, scale));
        locator.m_oScaleValue.m_oDefault.SetFloat(1.0f);
        locator.m_eScaleOverride = qSEntityLocatorScaleOverride::None;
    }
    else
        locator.m_eScaleOverride = qSEntityLocatorScaleOverride::EType(scaleOverride);
    return true;
}

void qCEntityCpntFxSetup::Check(u32 pass, qCCheckReport& report, const qCTStringRef<qChar>& name) const
{
    // The effect reference is checked in pass 0 alone, so further passes don't report it again.
    if (pass != 0)
        return;
    const qCTString<qChar> holder(name);
    CheckGoPtrNoSceneContext(report, pass, m_oEffect, this);
    qCTString<qChar> label;
    FormatText(label, "{0} Vfx settings", holder.CStr());
    CheckGoPtr(report, label.CStr(), m_oEffect, this);
}

void qCEntityCpntFxSetup::GetClassLabel(qCTString<qChar>& out) const
{
    if (m_oEffect.GetPath().IsEmpty())
        out.Append("(Empty FX)"_qs);
    else
        out.Append(m_oEffect.GetPath());
}

qCEntityCpntFxSettings::~qCEntityCpntFxSettings()
{
    for (qCEntityCpntFxSetup* setup : m_vSetups)
        delete setup;
}

// The new setup belongs to this list, which deletes it. Its locators get these settings as owner,
// as they do when a setup is read from data. If resources are already loaded, the setup is loaded
// at once, since LoadResources has already gone through the list.
qCEntityCpntFxSetup* qCEntityCpntFxSettings::AddSetup()
{
    auto* setup = new qCEntityCpntFxSetup;
    setup->SetRelayGo(GetRelayGo());
    setup->m_oLocator.SetOwner(this);
    setup->m_oSubEffectsLocator.SetOwner(this);
    m_vSetups.Append(setup);
    if (m_bLoaded)
        LoadSetup(*setup);
    return setup;
}

// An index past the end is ignored. The setup gives back its value resources before it is deleted,
// but only if they were acquired, which m_bLoaded tells. Pointers to the setup are invalid
// afterwards.
void qCEntityCpntFxSettings::RemoveSetup(u32 index)
{
    if (index >= m_vSetups.GetCount())
        return;
    qCEntityCpntFxSetup* setup = m_vSetups[index];
    if (m_bLoaded)
        UnloadSetup(*setup);
    m_vSetups.RemoveAt(index);
    delete setup;
}

void qCEntityCpntFxSettings::LoadSetup(qCEntityCpntFxSetup& setup)
{
    setup.m_oEffect.Get(2);
    setup.m_oLocator.AcquireValueResources();
    setup.m_oSubEffectsLocator.AcquireValueResources();
}

void qCEntityCpntFxSettings::UnloadSetup(qCEntityCpntFxSetup& setup)
{
    setup.m_oLocator.ReleaseValueResources();
    setup.m_oSubEffectsLocator.ReleaseValueResources();
}

bool qCEntityCpntFxSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    // What follows the base part depends on the minor version: 1.0 has the keep-running flag and
    // the setups; 1.1 puts the end-immediately flag between them; 1.2 has that flag and the
    // setups; from 1.3 on the end-on-unbind flag comes last. A flag missing from the data keeps
    // its current value.
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // Up to 1.1 the keep-running flag came here; newer data keep it with the base part.
    if (!saving && minor <= 1)
    {
        bool keepRunning = false;
        if (!s.SerializeBool(keepRunning, ""))
            return false;
        m_bKeepsPersistentData = keepRunning;
    }
    if (minor >= 1 && !s.SerializeBool(m_bEndImmediately, ""))
        return false;
    if (!saving)
    {
        // Loading replaces the list, so the setups owned so far are deleted first; otherwise a
        // second load would leak them.
        for (qCEntityCpntFxSetup* setup : m_vSetups)
            delete setup;
        m_vSetups.Clear();
    }
    const bool read = SerializeVectorWith(s, m_vSetups, [this](qISerializer& io, qCEntityCpntFxSetup*& setup, const char*) {
        // On loading, a setup is created and given its relay object and owner before its own data
        // are read. On saving, a null entry makes the whole write fail.
        if (!io.IsSaving())
        {
            setup = new qCEntityCpntFxSetup;
            setup->SetRelayGo(GetRelayGo());
            setup->m_oLocator.SetOwner(this);
            setup->m_oSubEffectsLocator.SetOwner(this);
        }
        return setup && io.SerializeObject(*setup, "");
    });
    if (!read)
        return false;
    return minor < 3 || s.SerializeBool(m_bEndOnUnbind, "");
}

const qIMetaClass* qCEntityCpntFxSettings::GetCpntMetaClass() const
{
    return qCEntityCpntFx::s_pMetaClass;
}

void qCEntityCpntFxSettings::SetRelayGo(qCGameObject* object)
{
    qIEntityCpntSettings::SetRelayGo(object);
    for (qCEntityCpntFxSetup* setup : m_vSetups)
        setup->SetRelayGo(object);
}

void qCEntityCpntFxSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    for (qCEntityCpntFxSetup* setup : m_vSetups)
    {
        // The relay object is passed on again before the effect is fetched, so each setup loads
        // with the current one.
        setup->SetRelayGo(GetRelayGo());
        LoadSetup(*setup);
    }
    // From here on AddSetup and RemoveSetup load and unload single setups themselves.
    m_bLoaded = true;
}

void qCEntityCpntFxSettings::UnloadResources()
{
    for (qCEntityCpntFxSetup* setup : m_vSetups)
        UnloadSetup(*setup);
    m_bLoaded = false;
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------
// Runtime of one setup

void qCEntityCpntFxSetupRt::Resolve(qCEntityCpntFx* cpnt, qCEntityCpntFxSetup* setup, qCEntity* entity)
{
    // Keeps plain pointers to the component and the setup and binds both locators to the entity.
    // The setup stays owned by the settings, so it has to outlive this runtime or at least its
    // Release.
    m_pCpnt = cpnt;
    m_pSetup = setup;
    m_oLocator.Bind(entity, setup->m_oLocator);
    m_oSubEffectsLocator.Bind(entity, setup->m_oSubEffectsLocator);
}

// Returns null when there is no setup, no effect or one that isn't ready. The two matrices are
// then left unset, so callers must test the result before using them.
qCVFxSettingsGo* qCEntityCpntFxSetupRt::ReadyEffect(qCMatrix4& first, qCMatrix4& second)
{
    auto* settings = m_pSetup ? static_cast<qCVFxSettingsGo*>(m_pSetup->m_oEffect.Get()) : nullptr;
    if (!settings || !settings->IsReady())
        return nullptr;
    m_oLocator.ComputeMatrix(first, true);
    m_oSubEffectsLocator.ComputeMatrix(second, true);
    return settings;
}

// Spawns one instance and starts tracking it. If the effect isn't ready or the spawn yields
// nothing, the list stays as it was and no further attempt is made here.
void qCEntityCpntFxSetupRt::Start()
{
    qCMatrix4 first, second;
    qCVFxSettingsGo* settings = ReadyEffect(first, second);
    if (!settings)
        return;
    qCVec3 position, scale;
    qCQuaternion rotation;
    Split(first, position, rotation, scale);
    // The first locator places the effect itself, split into position, rotation and scale; the
    // second is handed over whole as the transform of the effects inside it. Update keeps the same
    // division.
    qCScheduledVfxParam param(position, rotation, scale);
    param.m_mTransform = second;
    param.m_pUser = m_pCpnt;
    param.m_pVisitor = m_pCpnt ? m_pCpnt->m_pVisitor : nullptr;
    param.m_iLoopMode = qCScheduledVfx::Loop_FromSettings;
    qCScheduledVfx* effect = settings->Spawn(param);
    if (!effect)
        return;
    effect->SetOwnerKey(this);
    // The listener holds this runtime's address, so it must be removed before the runtime goes
    // away while the effect plays on; Forget does that.
    effect->GetFinishedListeners().ConnectMember<&qCEntityCpntFxSetupRt::_OnInstanceEnded>(this);
    m_vInstances.push_back({effect, false});
}

void qCEntityCpntFxSetupRt::_OnInstanceEnded(qCScheduledVfx* effect)
{
    std::erase_if(m_vInstances, [effect](const SInstance& instance) { return instance.m_pEffect == effect; });
}

// Stops tracking an instance without stopping its effect. The listener is removed first, while the
// entry still gives access to the effect.
void qCEntityCpntFxSetupRt::Forget(size_t index)
{
    m_vInstances[index].m_pEffect->GetFinishedListeners().RemoveMember<&qCEntityCpntFxSetupRt::_OnInstanceEnded>(this);
    m_vInstances.erase(m_vInstances.begin() + std::ptrdiff_t(index));
}

// Returns whether any instance is left, which decides if the component stays active. Instances of
// a setup that stays in place keep the transform they were spawned with; others are moved to the
// locators' current matrices, including those playing their ending.
bool qCEntityCpntFxSetupRt::Update()
{
    if (m_pSetup && m_pSetup->m_bStayInPlace)
        return !m_vInstances.empty();
    for (size_t i = m_vInstances.size(); i-- > 0;)
    {
        qCMatrix4 first, second;
        m_oLocator.ComputeMatrix(first, true);
        m_oSubEffectsLocator.ComputeMatrix(second, true);
        qCScheduledVfx* effect = m_vInstances[i].m_pEffect;
        effect->GetRuntimes().SetEffectsTransform(second);
        qCVec3 position, scale;
        qCQuaternion rotation;
        Split(first, position, rotation, scale);
        PlaceScheduledVfxNode(effect->GetNode(), position, rotation, scale, false);
    }
    return !m_vInstances.empty();
}

// Ends the tracked instances. With keepRunning set, an instance can be left playing, but one that
// is already ending is still dealt with. Called twice without immediately, an effect with an "end"
// block is first sent the event and stays in the list, then is stopped by the second call.
void qCEntityCpntFxSetupRt::End(bool immediately, bool keepRunning)
{
    for (size_t i = m_vInstances.size(); i-- > 0;)
    {
        // The calls below can run code that shortens the list, so an index beyond its new end is
        // skipped. The entry is copied for a similar reason: Forget erases the element it came
        // from.
        if (i >= m_vInstances.size())
            continue;
        const SInstance instance = m_vInstances[i];
        qCScheduledVfx* effect = instance.m_pEffect;
        const bool handled = !keepRunning || instance.m_bEnding || effect->HasStickTimeBloc(""_qs);
        if (!handled)
            continue;
        if (immediately)
        {
            // Ended whether it plays or not: the list lets it go too.
            Forget(i);
            effect->Stop(true);
            continue;
        }
        if (instance.m_bEnding || !effect->HasStickTimeBloc("end"_qs))
        {
            // Forgotten before it is stopped, so that a finished notification from Stop can't
            // change the list in the middle of this loop.
            Forget(i);
            effect->Stop(false);
        }
        else
        {
            // Runs its own ending until its timeline finishes.
            m_vInstances[i].m_bEnding = true;
            effect->SendNamedEvent(qCGameNamedEvent("end"_qs));
        }
    }
}

// Lets go of the instances without stopping them: effects still playing are no longer moved or
// tracked by this runtime. Each call of Forget takes one entry off the back, which is what ends
// the loop.
void qCEntityCpntFxSetupRt::Release()
{
    while (!m_vInstances.empty())
        Forget(m_vInstances.size() - 1);
    m_oLocator.Unbind();
    m_oSubEffectsLocator.Unbind();
    m_pCpnt = nullptr;
    m_pSetup = nullptr;
}

// Draws from the settings and the current locators, so the shapes show even while no instance is
// playing.
void qCEntityCpntFxSetupRt::DebugDraw(qCImRenderer& renderer, const qSGoDebugDrawParams& params)
{
    qCMatrix4 first, second;
    qCVFxSettingsGo* settings = ReadyEffect(first, second);
    if (!settings)
        return;
    renderer.DrawAxes(first, 1.0f, 0.3f, qSImDrawParams::GetDefault());
    renderer.DrawAxes(second, 1.0f, 0.3f, qSImDrawParams::GetDefault());
    const qCVisualEffectSettings& list = settings->GetSettings().m_oSetting;
    for (u32 i = 0; i < list.GetCount(); ++i)
        if (auto* entry = static_cast<qIVisualEffectSetting*>(list.GetSettings(i)))
            entry->DebugDraw(first, renderer, params);
}

// ---------------------------------------------------------------------------------------------
// Component

qCEntityCpntFx::~qCEntityCpntFx()
{
    ReleaseRuntimes();
}

const qCEntityCpntFxSettings* qCEntityCpntFx::GetFxSettings() const
{
    return static_cast<const qCEntityCpntFxSettings*>(m_pSettings);
}

void qCEntityCpntFx::ReleaseRuntimes()
{
    for (qCEntityCpntFxSetupRt* runtime : m_vRuntimes)
        delete runtime;
    m_vRuntimes.clear();
}

// Builds the runtimes anew, in the order of the setups. Releasing the old ones first keeps a
// repeated call from leaving two runtimes for one setup. Without settings the component simply has
// none.
void qCEntityCpntFx::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    ReleaseRuntimes();
    const qCEntityCpntFxSettings* settings = GetFxSettings();
    if (!settings)
        return;
    for (qCEntityCpntFxSetup* setup : settings->m_vSetups)
    {
        auto* runtime = new qCEntityCpntFxSetupRt;
        runtime->Resolve(this, setup, m_pEntity);
        m_vRuntimes.push_back(runtime);
    }
}

void qCEntityCpntFx::UnresolveLinks()
{
    ReleaseRuntimes();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntFx::OnActivate()
{
    for (qCEntityCpntFxSetupRt* runtime : m_vRuntimes)
        runtime->Start();
    // The component can still be in the phase from an earlier activation, because OnDeactivate
    // leaves it registered while effects end; the test avoids a second registration.
    if (!IsPhaseRegistered(EntityPhase_Last))
        RegisterLastUpdate(kLastUpdatePriority);
    if (m_pEntity)
        m_pEntity->m_vRepositionedListeners.Append(
            qCEntity::EntityListener::FromFunction<&qCEntityCpntFx::_Repositioned>(this));
}

void qCEntityCpntFx::OnDeactivate()
{
    if (m_pEntity)
    {
        const qSDelegate listener = qCEntity::EntityListener::FromFunction<&qCEntityCpntFx::_Repositioned>(this);
        auto& listeners = m_pEntity->m_vRepositionedListeners;
        // Runs backwards because RemoveAt shifts the later entries down; going forwards would skip
        // the one after each removal.
        for (u32 i = listeners.GetCount(); i-- > 0;)
            if (listeners[i] == listener)
                listeners.RemoveAt(i);
    }
    // Without settings both flags are false, which means an ordinary end for each instance.
    const qCEntityCpntFxSettings* settings = GetFxSettings();
    const bool immediately = settings && settings->m_bEndImmediately;
    const bool keepRunning = settings && settings->m_bKeepsPersistentData;
    for (qCEntityCpntFxSetupRt* runtime : m_vRuntimes)
        runtime->End(immediately, keepRunning);
}

void qCEntityCpntFx::LastUpdate(const qSTime&)
{
    bool running = false;
    // The call stands on the right of |= so that each runtime is updated; a short-circuiting ||
    // would stop moving the others once one reports a running instance.
    for (qCEntityCpntFxSetupRt* runtime : m_vRuntimes)
        running |= runtime->Update();
    if (running)
        return;
    // Nothing plays any more: out of the phase, and off.
    if (IsPhaseRegistered(EntityPhase_Last))
        UnregisterLastUpdate(kLastUpdatePriority);
    Deactivate();
}

// Leaves the phase first, so LastUpdate no longer moves the instances. If the settings ask for it,
// effects are then ended without being cut off: one with an "end" block still plays it.
void qCEntityCpntFx::UnbindPersistentData()
{
    if (IsPhaseRegistered(EntityPhase_Last))
        UnregisterLastUpdate(kLastUpdatePriority);
    const qCEntityCpntFxSettings* settings = GetFxSettings();
    if (settings && settings->m_bEndOnUnbind)
        for (qCEntityCpntFxSetupRt* runtime : m_vRuntimes)
            runtime->End(false, false);
    qIEntityCpnt::UnbindPersistentData();
}

// Ends the current instances and spawns new ones at the new place. An effect with an "end" block
// stays in the list while it finishes, so a runtime can hold an old and a new instance at the same
// time; a second reposition stops the old one for good.
void qCEntityCpntFx::_OnRepositioned()
{
    for (qCEntityCpntFxSetupRt* runtime : m_vRuntimes)
    {
        runtime->End(false, false);
        runtime->Start();
    }
}

void qCEntityCpntFx::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    // Drawing can be asked for by the settings, by the caller's params or by the global Fx flag.
    // Params may therefore be null and drawing still go ahead, in which case objectParams keeps
    // its defaults.
    const bool asked = (m_pSettings && m_pSettings->m_bDebugDraw) || (params && params->IsRequested());
    if (!renderer || (!asked && !qIDebugDrawFlags::IsOn(qDebugDrawFlagId::Fx)))
        return;
    qSGoDebugDrawParams objectParams;
    if (params)
    {
        objectParams.m_abRequests[0] = params->m_abViewFlags[0];
        objectParams.m_abRequests[1] = params->m_abViewFlags[1];
        objectParams.m_bHideIcons = params->m_bHideIcons;
    }
    for (qCEntityCpntFxSetupRt* runtime : m_vRuntimes)
        runtime->DebugDraw(*renderer, objectParams);
}
