/*
 * Loads and saves the settings of a positioning node and keeps the live node m_oGpn in step with
 * its entity. The component joins the partitioning in Init, or in OnActivate if the scene was not
 * known yet, and binds its locator, radius and flag pickers in ResolveLinks. BindPersistentData
 * then copies their first values to the node and installs the change callbacks, and OnActivate
 * inserts the node. From there on, picker changes, entity moves and the optional post-update write
 * to the node, and position, direction and radius changes are followed by UpdateAgent.
 */
#include "navigation/gpn/EntityCpntGpn.h"

#include "entity/Entity.h"
#include "entity/gameplay/StoredLayout.h"
#include "entity/EntityCategories.h"
#include "entity/EntitySettings.h"
#include "game_framework/GameScene.h"
#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillCustomFlagSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Gpn Custom Flag"_qs);
    metaClass->SetVersion(qCEntityGpnCustomFlagSettings::kVersionMajor, qCEntityGpnCustomFlagSettings::kVersionMinor);
}

void FillGpnSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Global Positioning Node (GPN)"_qs);
    metaClass->SetDescription(
        "While activated, provide an anchor point with position and radius that can easily be found by detection "
        "algorithms. \t\t\t\t\t\t\t\nEach GPN belong to a 'world', called GPN Id. \t\t\t\t\t\t\t\nCustom GPN Id can be "
        "added to each projects by code."_qs);
    metaClass->SetVersion(qCEntityCpntGpnSettings::kVersionMajor, qCEntityCpntGpnSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryGPN());
}

bool IsReading(const qISerializer& s)
{
    // A serializer can also be releasing, which is not saving either; testing IsSaving alone would
    // clear and reallocate the lists during a release.
    return !s.IsSaving() && !s.IsReleasing();
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityGpnCustomFlagSettings, qISerializable, MetaClassOption_None, &FillCustomFlagSettings)
Q_META_CLASS_REGISTER(qCEntityCpntGpnSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillGpnSettings)
Q_META_CLASS_REGISTER(qCEntityCpntGpn, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

bool qCEntityGpnCustomFlagSettings::Serialize(qISerializer& s)
{
    return s.SerializeHashId(m_oFlag) && s.SerializeObject(m_oValue, "");
}

qCEntityCpntGpnSettings::qCEntityCpntGpnSettings()
{
    m_oLocator.SetOwner(this);
}

qCEntityCpntGpnSettings::~qCEntityCpntGpnSettings()
{
    // Both lists hold raw pointers owned by these settings, so they are deleted here.
    ClearFlagValues();
    ClearCustomFlags();
}

void qCEntityCpntGpnSettings::ClearFlagValues()
{
    for (qCEntityCpntValuePicker* value : m_vpFlagValues)
        delete value;
    m_vpFlagValues.Clear();
}

void qCEntityCpntGpnSettings::ClearCustomFlags()
{
    for (qCEntityGpnCustomFlagSettings* flag : m_vpCustomFlags)
        delete flag;
    m_vpCustomFlags.Clear();
}

qCEntityCpntValuePicker& qCEntityCpntGpnSettings::AddFlagValue()
{
    // The list owns the picker; the returned reference ends with ClearFlagValues or when
    // ResizeFlagValues drops the entry.
    auto* value = new qCEntityCpntValuePicker(this, qCEntityValueUnion(false), true);
    m_vpFlagValues.Append(value);
    return *value;
}

qCEntityGpnCustomFlagSettings& qCEntityCpntGpnSettings::AddCustomFlag(const qCTStringRef<qChar>& name)
{
    auto* flag = new qCEntityGpnCustomFlagSettings(this);
    flag->m_oFlag.Assign(name, 0);
    m_vpCustomFlags.Append(flag);
    return *flag;
}

// The stored minor version decides which fields are in the stream, and their order here is the
// format. Minor 3, for example, holds the locator, a dropped bool, the flag values and the custom
// flags, but neither m_bUpdateEveryFrame nor m_bFindableByOwnEntity. Fields absent from the data
// keep the value they had, except m_bUpdateEveryFrame, which is reset below.
bool qCEntityCpntGpnSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !s.SerializeObject(m_oRadius, ""))
        return false;
    // The id is stored as a signed integer; casting there and back keeps all 32 bits.
    i32 id = i32(m_uGpnId);
    if (!s.SerializeInt(id, ""))
        return false;
    m_uGpnId = u32(id);
    const bool reading = IsReading(s);
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    // Up to minor 2 the locator was stored in another class's layout, so it goes through a
    // temporary and is converted when reading.
    if (minor <= 2)
    {
        qCEntity3dNodeCpntLocatorSettings node;
        node.SetOwner(this);
        if (!s.SerializeObject(node, ""))
            return false;
        if (reading)
            m_oLocator.SetFromNodeLocatorSettings(node);
    }
    else if (!s.SerializeObject(m_oLocator, ""))
        return false;
    // This bool has no field any more but still takes up room in the data; without consuming it,
    // everything after it would be read from the wrong place.
    if (minor >= 2 && minor <= 4)
    {
        bool discarded = false;
        if (!s.SerializeBool(discarded, ""))
            return false;
    }
    // Minor 5 data has a bool here too, so it must be consumed although its value is then thrown
    // away; only from minor 6 on is it kept.
    if (minor >= 5 && !s.SerializeBool(m_bUpdateEveryFrame, ""))
        return false;
    // Older data stored a flag that meant something else under this place.
    if (reading && minor <= 5)
        m_bUpdateEveryFrame = false;
    if (minor >= 4 && !s.SerializeBool(m_bFindableByOwnEntity, ""))
        return false;
    if (minor >= 1)
    {
        // Reading replaces the pointers, so entries from an earlier load or from AddFlagValue must
        // be deleted first or they would leak.
        if (reading)
            ClearFlagValues();
        const bool read = SerializeVectorWith(s, m_vpFlagValues, [this](qISerializer& io, qCEntityCpntValuePicker*& value, const char*) {
            // Reading gives each slot a new picker owned by the list; saving and releasing use the
            // one already there. A null entry makes the whole call fail.
            if (IsReading(io))
                value = new qCEntityCpntValuePicker(this, qCEntityValueUnion(false), true);
            return value && io.SerializeObject(*value, "");
        });
        if (!read)
            return false;
    }
    if (minor >= 2)
    {
        // Same ownership rule as for the flag values: old entries are deleted before new ones take
        // their slots.
        if (reading)
            ClearCustomFlags();
        return SerializeVectorWith(s, m_vpCustomFlags, [this](qISerializer& io, qCEntityGpnCustomFlagSettings*& flag, const char*) {
            if (IsReading(io))
                flag = new qCEntityGpnCustomFlagSettings(this);
            return flag && io.SerializeObject(*flag, "");
        });
    }
    return true;
}

const qIMetaClass* qCEntityCpntGpnSettings::GetCpntMetaClass() const
{
    return qCEntityCpntGpn::s_pMetaClass;
}

// Matches the number of flag pickers to what the scene context gives for this id. It works from
// the end, so lower indices keep their flags: with five stored and a count of three, entries 4 and
// 3 are deleted; with a count of seven, two false ones are added.
void qCEntityCpntGpnSettings::ResizeFlagValues(const qCGpnSceneContext& context)
{
    const u32 count = context.GetFlagCount(m_uGpnId);
    while (m_vpFlagValues.GetCount() > count)
    {
        delete m_vpFlagValues[m_vpFlagValues.GetCount() - 1];
        m_vpFlagValues.RemoveAt(m_vpFlagValues.GetCount() - 1);
    }
    while (m_vpFlagValues.GetCount() < count)
        AddFlagValue();
}

void qCEntityCpntGpnSettings::LoadResources(qCEntitySettings* owner)
{
    // Without an owner, a game object or a scene context the stored number of flags stays as it
    // is.
    const qCGameObject* object = owner ? owner->GetOwnerGo() : nullptr;
    if (const qCGpnSceneContext* context = object ? FindGpnSceneContext(object->GetScene()) : nullptr)
        ResizeFlagValues(*context);
    qIEntityCpntSettings::LoadResources(owner);
}

// ---------------------------------------------------------------------------------------------
// Component

qCEntityCpntGpn::~qCEntityCpntGpn()
{
    // The node is a member, so it must leave its partitioning before it is destroyed.
    m_oGpn.LeaveWorld();
}

void qCEntityCpntGpn::Init(qCEntity* entity)
{
    qIEntityCpnt::Init(entity);
    // Stored as a qIEntityCpnt pointer because GetOwnerGpnCpnt casts back through that same type.
    m_oGpn.m_pOwner = static_cast<qIEntityCpnt*>(this);
    // Derived components are recorded under this base class as well, which is enough for the
    // IsKindOf test in GetOwnerGpnCpnt.
    m_oGpn.m_pOwnerMetaClass = qCEntityCpntGpn::s_pMetaClass;
    m_oGpn.m_pOwnerEntity = entity;
    if (!entity)
        return;
    // A first position from the entity itself; the locator is bound only later, in ResolveLinks.
    m_oGpn.SetPosition(entity->GetPosition());
    JoinWorld();
}

// Called from both Init and OnActivate: the second call does nothing once the node has a
// partitioning. Joining does not insert the node; OnActivate does that separately.
void qCEntityCpntGpn::JoinWorld()
{
    const qCEntityCpntGpnSettings* settings = GetGpnSettings();
    const qCGpnSceneContext* context = m_pEntity ? FindGpnSceneContext(m_pEntity->GetScene()) : nullptr;
    if (settings && context && !m_oGpn.GetPartitioning())
        m_oGpn.AddToWorld(context->GetPartitioning(settings->m_uGpnId));
}

void qCEntityCpntGpn::Uninit()
{
    m_oGpn.LeaveWorld();
    m_oGpn.m_pOwnerEntity = nullptr;
    qIEntityCpnt::Uninit();
}

void qCEntityCpntGpn::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntGpnSettings* settings = GetGpnSettings();
    if (!settings)
        return;
    m_oLocator.Bind(m_pEntity, settings->m_oLocator);
    m_oRadius.Bind(m_pEntity, settings->m_oRadius);
    m_vFlags.clear();
    // The runtime pickers keep the order of the settings, since RefreshFlags uses the index as the
    // flag number and RefreshCustomFlags uses it to find the name.
    for (const qCEntityCpntValuePicker* value : settings->m_vpFlagValues)
    {
        m_vFlags.push_back(std::make_unique<qCEntityCpntValuePickerRt>());
        m_vFlags.back()->Bind(m_pEntity, *value);
    }
    m_vCustomFlags.clear();
    for (const qCEntityGpnCustomFlagSettings* flag : settings->m_vpCustomFlags)
    {
        m_vCustomFlags.push_back(std::make_unique<qCEntityCpntValuePickerRt>());
        m_vCustomFlags.back()->Bind(m_pEntity, flag->m_oValue);
    }
}

void qCEntityCpntGpn::UnresolveLinks()
{
    // The runtime pickers are dropped in one go, which is why ResolveLinks can build them afresh.
    m_vFlags.clear();
    m_vCustomFlags.clear();
    m_oRadius.Unbind();
    m_oLocator.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntGpn::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    qCVec3 position;
    m_oLocator.ComputePosition(position);
    m_oGpn.SetPosition(position);
    // Starting values are copied by hand, as the callbacks only report later changes. UpdateAgent
    // comes last so that the agent is refreshed once, with everything set.
    m_oGpn.SetRadius(m_oRadius.GetFloat());
    m_oRadius.SetChangeCallback(
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntGpn::_OnRadiusChanged>(this));
    // One callback serves all flags and does not say which one changed, so RefreshFlags writes
    // them all.
    const auto onFlag = qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntGpn::_OnFlagChanged>(this);
    for (auto& flag : m_vFlags)
        flag->SetChangeCallback(onFlag);
    RefreshFlags();
    const auto onCustom =
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntGpn::_OnCustomFlagChanged>(this);
    for (auto& flag : m_vCustomFlags)
        flag->SetChangeCallback(onCustom);
    RefreshCustomFlags();
    m_oGpn.UpdateAgent();
}

void qCEntityCpntGpn::UnbindPersistentData()
{
    // The callbacks point at this component, so they are taken off before the base class unbinds.
    for (auto& flag : m_vCustomFlags)
        flag->SetChangeCallback({});
    for (auto& flag : m_vFlags)
        flag->SetChangeCallback({});
    m_oRadius.SetChangeCallback({});
    qIEntityCpnt::UnbindPersistentData();
}

void qCEntityCpntGpn::PostUpdate(const qSTime&)
{
    UpdateGpn();
}

void qCEntityCpntGpn::OnActivate()
{
    // A spawned entity may meet its scene only after its components were made.
    JoinWorld();
    // Placed before the insertion so that the node enters the world at its current position and
    // not at an old one.
    UpdateGpn();
    m_oGpn.InsertInWorld();
    // The flag keeps a repeated activation from connecting the listener twice, and tells
    // OnDeactivate whether there is one to remove.
    if (m_pEntity && !m_bMoveListening)
    {
        m_pEntity->m_oMovedListeners.ConnectMember<&qCEntityCpntGpn::_OnEntityMoved>(this);
        m_bMoveListening = true;
    }
    const qCEntityCpntGpnSettings* settings = GetGpnSettings();
    // The listener above reacts to entity moves only; this setting recomputes the node in every
    // post-update, moved or not.
    if (settings && settings->m_bUpdateEveryFrame && !m_bInPostUpdate)
    {
        RegisterPostUpdate(kPostUpdatePriority);
        m_bInPostUpdate = true;
    }
}

void qCEntityCpntGpn::OnDeactivate()
{
    // Unregistering must use the same priority as the registration in OnActivate.
    if (m_bInPostUpdate)
        UnregisterPostUpdate(kPostUpdatePriority);
    m_bInPostUpdate = false;
    if (m_pEntity && m_bMoveListening)
        m_pEntity->m_oMovedListeners.RemoveMember<&qCEntityCpntGpn::_OnEntityMoved>(this);
    m_bMoveListening = false;
    m_oGpn.RemoveFromWorld();
    m_oGpn.ClearCustomFlags();
}

void qCEntityCpntGpn::UpdateGpn()
{
    // Before ResolveLinks and after UnresolveLinks there is no locator to ask, and the node keeps
    // its last position.
    if (!m_oLocator.IsBound())
        return;
    qCMatrix4 m;
    m_oLocator.ComputeMatrix(m, true);
    m_oGpn.SetPosition(m.GetTranslation());
    // The third row is the matrix's Z axis, (0, 0, 1) when there is no rotation.
    m_oGpn.SetDirection(m.GetRow(2));
    m_oGpn.UpdateAgent();
}

u32 qCEntityCpntGpn::GetGpnId() const
{
    const qCEntityCpntGpnSettings* settings = GetGpnSettings();
    return settings ? settings->m_uGpnId : 0;
}

bool qCEntityCpntGpn::IsFindableByOwnEntity() const
{
    const qCEntityCpntGpnSettings* settings = GetGpnSettings();
    return settings && settings->m_bFindableByOwnEntity;
}

void qCEntityCpntGpn::_OnRadiusChanged(const qCEntityValueUnion& value)
{
    m_oGpn.SetRadius(value.GetFloat());
    m_oGpn.UpdateAgent();
}

void qCEntityCpntGpn::_OnFlagChanged(const qCEntityValueUnion&)
{
    RefreshFlags();
}

void qCEntityCpntGpn::_OnCustomFlagChanged(const qCEntityValueUnion&)
{
    RefreshCustomFlags();
}

void qCEntityCpntGpn::_OnEntityMoved(const qCVec3&, qCVec3&)
{
    // The passed positions are ignored, because the node follows the locator, whose result may
    // differ from the entity's own position.
    UpdateGpn();
}

void qCEntityCpntGpn::RefreshFlags()
{
    for (u32 i = 0; i < m_vFlags.size(); ++i)
        m_oGpn.SetFlag(i, m_vFlags[i]->GetValue().GetBool());
}

void qCEntityCpntGpn::RefreshCustomFlags()
{
    // Flags are only ever added below, so the old set must go first or a flag turned off would
    // remain. Values true, false, true leave the ids of the first and third names.
    m_oGpn.ClearCustomFlags();
    const qCEntityCpntGpnSettings* settings = GetGpnSettings();
    if (!settings)
        return;
    // Bounded by both lists, as the settings' list can change length after ResolveLinks built the
    // pickers.
    for (u32 i = 0; i < m_vCustomFlags.size() && i < settings->m_vpCustomFlags.GetCount(); ++i)
        if (m_vCustomFlags[i]->GetValue().GetBool())
            m_oGpn.AddCustomFlag(settings->m_vpCustomFlags[i]->m_oFlag.GetId());
}

qCEntityCpntGpn* GetOwnerGpnCpnt(const qCGpn& node)
{
    // The kind is checked before the cast, since a node may belong to some other sort of owner;
    // that gives null, as does a node with no owner.
    if (!node.m_pOwner || !node.m_pOwnerMetaClass || !qCEntityCpntGpn::s_pMetaClass ||
        !node.m_pOwnerMetaClass->IsKindOf(qCEntityCpntGpn::s_pMetaClass))
        return nullptr;
    return static_cast<qCEntityCpntGpn*>(static_cast<qIEntityCpnt*>(node.m_pOwner));
}

// Rotates +Z by the entity's rotation, written out for a unit quaternion. A quarter turn about Y
// (Y and W both about 0.707) gives 2 * 0.5 = 1 for X and 1 - 2 * 0.5 = 0 for Z, so (1, 0, 0). No
// entity gives the same +Z as no rotation.
qCVec3 GetEntityForwardAxis(const qCEntity* entity)
{
    if (!entity)
        return qCVec3(0.0f, 0.0f, 1.0f);
    const qCQuaternion& q = entity->GetRotation();
    return qCVec3(2.0f * (q.m_fX * q.m_fZ + q.m_fW * q.m_fY), 2.0f * (q.m_fY * q.m_fZ - q.m_fW * q.m_fX),
                  1.0f - 2.0f * (q.m_fX * q.m_fX + q.m_fY * q.m_fY));
}
