/*
 * Runs the hero's tools: it picks the ability components named in the settings, activates one
 * selectable ability at a time and keeps the energy tank. Links have to be resolved before
 * activation, because OnActivate selects from the picked list and fills the tank to the bound
 * capacity. The tank then changes through RefillEnergy, AddEnergy and ConsumeEnergy, which also
 * restart the HUD gauge's timer and publish ratios to the manager's listener lists. The ability
 * base supplies a barrel position and matrix with a fallback to the entity, and two free functions
 * find the scene's progression context.
 */
#include "game/player/TkAbilities.h"

#include "entity/Entity.h"
#include "entity/EntityCpnt3dNode.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/player/TkPlayerValues.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Matrix.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillAbilitySettings(qIMetaClass* meta)
{
    // Serialize compares stored data with this minor number, so a field added there needs a higher
    // minor; otherwise older data would be read with the new layout.
    static_cast<qCMetaClass*>(meta)->SetVersion(qITkEntityCpntAbilitySettings::kVersionMajor,
                                                qITkEntityCpntAbilitySettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}

void FillManagerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins abilities manager"_qs);
    metaClass->SetVersion(qCTkEntityCpntAbilitiesManagerSettings::kVersionMajor,
                          qCTkEntityCpntAbilitiesManagerSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
} // namespace

Q_META_CLASS_REGISTER(qITkEntityCpntAbilitySettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillAbilitySettings)
Q_META_CLASS_REGISTER(qITkEntityCpntAbility, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTkEntityCpntAbilitiesManagerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillManagerSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntAbilitiesManager, qIEntityCpnt, MetaClassOption_None, nullptr)

qITkEntityCpntAbilitySettings::qITkEntityCpntAbilitySettings()
{
    m_oLocator.SetOwner(this);
}

bool qITkEntityCpntAbilitySettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Data below minor 3 ends after the base part. Returning true counts as a complete load and
    // leaves the locator settings as constructed; reading on would take bytes that belong to
    // something else for a locator.
    if (!s.IsSaving() && s.GetClassVersion(kTypeId).m_uMinor < 3)
        return true;
    return s.SerializeObject(m_oLocator, "");
}

void qITkEntityCpntAbilitySettings::LoadResources(qCEntitySettings* owner)
{
    m_oLocator.SetOwner(this);
    m_oLocator.AcquireValueResources();
    qIEntityCpntSettings::LoadResources(owner);
}

void qITkEntityCpntAbilitySettings::UnloadResources()
{
    m_oLocator.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

void qITkEntityCpntAbility::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    // Without settings or an entity the locator stays unbound, and the barrel methods below use
    // their fallbacks.
    if (const qITkEntityCpntAbilitySettings* settings = GetAbilitySettings(); settings && m_pEntity)
        m_oLocator.Bind(m_pEntity, settings->m_oLocator);
}

void qITkEntityCpntAbility::UnresolveLinks()
{
    m_oLocator.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

qCVec3 qITkEntityCpntAbility::GetBarrelPosition() const
{
    if (m_oLocator.IsBound())
    {
        qCVec3 position;
        m_oLocator.ComputePosition(position);
        return position;
    }
    // An unbound ability still gives a point: the entity's own position, or the origin when there
    // is no entity.
    return m_pEntity ? m_pEntity->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f);
}

void qITkEntityCpntAbility::GetBarrelMatrix(qCMatrix4& out) const
{
    if (m_oLocator.IsBound())
        m_oLocator.ComputeMatrix(out, true);
    else
        out = m_pEntity ? m_pEntity->GetNode().GetWorldMatrix() : qCMatrix4();
}

void qITkEntityCpntAbility::DrawBarrelAxes(qCImRenderer* renderer) const
{
    qCMatrix4 barrel;
    GetBarrelMatrix(barrel);
    const qCVec3 origin = barrel.GetTranslation();
    const qCColor axes[3] = {qCColor(1.0f, 0.0f, 0.0f, 1.0f), qCColor(0.0f, 1.0f, 0.0f, 1.0f),
                             qCColor(0.0f, 0.0f, 1.0f, 1.0f)};
    qSImDrawParams draw;
    for (u32 i = 0; i < 3; ++i)
    {
        const qCVec3 axis = barrel.GetRow(i);
        // The matrix rows carry the scale, so each is divided by its length to be drawn one unit
        // long: a row of length 2 is multiplied by 0.5. A zero row is used as it is, which avoids
        // dividing by zero.
        const f32 length = std::sqrt(axis.Dot(axis));
        draw.m_oColor = axes[i];
        renderer->DrawLine(origin, origin + (length > 0.0f ? axis * (1.0f / length) : axis), draw);
    }
}

// ---------------------------------------------------------------------------------------------

qCTkEntityCpntAbilitiesManagerSettings::qCTkEntityCpntAbilitiesManagerSettings()
    : m_oEnergyEmptyCpntPicker(this)
    , m_oAttachNode2Picker(this)
    , m_oAttachNode1Picker(this)
    , m_oMaxEnergyValuePicker(this, TkIntValue(150), true)
{
}

bool qCTkEntityCpntAbilitiesManagerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // Versions below 10 kept a word and two floats that nothing reads any more.
    u32 droppedWord = 0;
    f32 dropped = 0.0f;
    // The chain reads the fields in stored order, so the order of these terms is the data layout,
    // and the first failed read stops the rest. Minor 5, for example, holds the two lists, the
    // dropped word and the two dropped floats. Minor 10 holds the two lists, the energy-empty and
    // attach node pickers, the mark energy and the capacity picker.
    return SerializeVector(s, m_vAbilityPickers) && (v < 4 || SerializeVector(s, m_vExtraAbilityPickers)) &&
           (v >= 10 || s.SerializeUInt(droppedWord, "")) && (v < 6 || s.SerializeObject(m_oEnergyEmptyCpntPicker, "")) &&
           (v < 7 || (s.SerializeObject(m_oAttachNode2Picker, "") && s.SerializeObject(m_oAttachNode1Picker, ""))) &&
           (v < 8 || s.SerializeFloat(m_fMarkEnergy, "")) &&
           (v >= 10 || (s.SerializeFloat(dropped, "") && s.SerializeFloat(dropped, ""))) &&
           (v < 10 || s.SerializeObject(m_oMaxEnergyValuePicker, ""));
}

const qIMetaClass* qCTkEntityCpntAbilitiesManagerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntAbilitiesManager::s_pMetaClass;
}

void qCTkEntityCpntAbilitiesManagerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    // The constructor hands an owner to the single pickers, but the elements of the two lists come
    // later, so their owner and required class are set here, before anything picks with them.
    for (qCTVector<qCEntityCpntPicker>* list : {&m_vAbilityPickers, &m_vExtraAbilityPickers})
        for (u32 i = 0; i < list->GetCount(); ++i)
        {
            (*list)[i].m_pOwner = this;
            (*list)[i].m_pRequiredClass = qITkEntityCpntAbility::s_pMetaClass;
        }
    m_oAttachNode1Picker.m_pRequiredClass = qCEntityCpnt3dNode::s_pMetaClass;
    m_oAttachNode2Picker.m_pRequiredClass = qCEntityCpnt3dNode::s_pMetaClass;
    m_oMaxEnergyValuePicker.AcquireValueResources();
}

void qCTkEntityCpntAbilitiesManagerSettings::UnloadResources()
{
    // Undoes LoadResources in reverse order: the base was loaded first and is unloaded last.
    m_oMaxEnergyValuePicker.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

// The copy keeps the state and selection; links and listeners are the copy's own. The ability
// vectors, the tank-empty component and the anchor nodes are the original entity's components
// (the copy would select and switch them), the listener lists hold delegates to others of them and
// the capacity picker listens to its source: the copy picks and binds its own with its links.
qCTkEntityCpntAbilitiesManager::qCTkEntityCpntAbilitiesManager(const qCTkEntityCpntAbilitiesManager& other)
    : qIEntityCpnt(other)
    , m_fTankScale(other.m_fTankScale)
    , m_iCurrentSelection(other.m_iCurrentSelection)
    , m_fTankAmount(other.m_fTankAmount)
    , m_fLastTankUseTime(other.m_fLastTankUseTime)
    , m_bActivated(other.m_bActivated)
    , m_bUnlimitedTank(other.m_bUnlimitedTank)
{
}

void qCTkEntityCpntAbilitiesManager::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCTkEntityCpntAbilitiesManagerSettings* settings = GetManagerSettings();
    if (!settings || !m_pEntity)
        return;
    // The result of each pick is appended even when it is null, so an index in the list stays
    // equal to the index of its picker in the settings. Code that walks the lists has to skip null
    // entries, as ApplySelection and FindAbility do.
    for (u32 i = 0; i < settings->m_vAbilityPickers.GetCount(); ++i)
        m_vpSelectable.Append(static_cast<qITkEntityCpntAbility*>(
            settings->m_vAbilityPickers[i].PickOfType(m_pEntity, qITkEntityCpntAbility::s_pMetaClass)));
    for (u32 i = 0; i < settings->m_vExtraAbilityPickers.GetCount(); ++i)
        m_vpOthers.Append(static_cast<qITkEntityCpntAbility*>(
            settings->m_vExtraAbilityPickers[i].PickOfType(m_pEntity, qITkEntityCpntAbility::s_pMetaClass)));
    m_pFirstNode = settings->m_oAttachNode1Picker.PickOfType(m_pEntity, qCEntityCpnt3dNode::s_pMetaClass);
    m_pSecondNode = settings->m_oAttachNode2Picker.PickOfType(m_pEntity, qCEntityCpnt3dNode::s_pMetaClass);
    m_pTankEmpty = settings->m_oEnergyEmptyCpntPicker.Pick(m_pEntity);
    // Activation divides by the capacity, so the picker has to be bound by then.
    m_oCapacity.Bind(m_pEntity, settings->m_oMaxEnergyValuePicker);
    RegisterPostUpdate(kPostUpdatePriority);
}

void qCTkEntityCpntAbilitiesManager::UnresolveLinks()
{
    UnregisterPostUpdate(kPostUpdatePriority);
    // ResolveLinks appends to these lists, so without the clearing a second resolve would leave
    // every ability in them twice.
    m_vpSelectable.Clear();
    m_vpOthers.Clear();
    m_pTankEmpty = nullptr;
    m_pFirstNode = nullptr;
    m_pSecondNode = nullptr;
    m_oCapacity.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntAbilitiesManager::OnActivate()
{
    // Each activation starts again from the first ability, whatever was selected before.
    if (!m_vpSelectable.IsEmpty())
    {
        m_iCurrentSelection = 0;
        ApplySelection();
    }
    RefillEnergy();
    m_bReloadAllowed = true;
    m_bActivated = true;
    m_oRefresh = qCTDelegate<void()>::FromMember<&qCTkEntityCpntAbilitiesManager::UpdateUnlockedRatio>(this);
    UpdateUnlockedRatio();
}

void qCTkEntityCpntAbilitiesManager::OnDeactivate()
{
    // No list index equals -1, so ApplySelection deactivates every selectable ability.
    m_iCurrentSelection = -1;
    ApplySelection();
    m_oRefresh.Clear();
}

qCEntityValueListeners* qCTkEntityCpntAbilitiesManager::GetValueListeners(u32 valueId)
{
    // The place in this table is the index that the publishing methods use: 0 and 2 carry the tank
    // ratios, 1 and 3 the last use, 4 the mark and 5 the inverse scale. Changing the order on one
    // side only would send values to the wrong listeners.
    const u32 ids[6] = {kTankRatioValueId, kResetValueAId, kScaledTankRatioValueId,
                        kResetValueBId,    kTankMarkValueId, kInverseScaleValueId};
    for (u32 i = 0; i < 6; ++i)
        if (ids[i] == valueId)
            return &m_avListeners[i];
    return qIEntityCpnt::GetValueListeners(valueId);
}

void qCTkEntityCpntAbilitiesManager::ApplySelection()
{
    // Abilities are switched in list order, so moving from index 2 to 1 activates the new ability
    // before the old one is deactivated, while moving from 1 to 2 does it the other way round.
    for (u32 i = 0; i < m_vpSelectable.GetCount(); ++i)
    {
        qITkEntityCpntAbility* ability = m_vpSelectable[i];
        if (!ability)
            continue;
        if (static_cast<i32>(i) == m_iCurrentSelection)
            ability->Activate();
        else
            ability->Deactivate();
    }
}

void qCTkEntityCpntAbilitiesManager::SelectNext(bool next)
{
    const i32 count = static_cast<i32>(m_vpSelectable.GetCount());
    // Returns before the modulo below, which an empty list would turn into a division by zero. An
    // inactive manager ends up with no selection.
    if (!count || !IsActive())
    {
        m_iCurrentSelection = -1;
        return;
    }
    // The selection wraps at both ends. With three abilities, next from 2 gives 3 % 3 = 0, and
    // previous from 0 gives -1, then -1 + 3 = 2. The addition is needed because % keeps the sign
    // of a negative number in C++.
    if (next)
        m_iCurrentSelection = (m_iCurrentSelection + 1) % count;
    else
    {
        m_iCurrentSelection -= 1;
        if (m_iCurrentSelection < 0)
            m_iCurrentSelection += count;
    }
    ApplySelection();
}

f32 qCTkEntityCpntAbilitiesManager::GetTankCapacity() const
{
    // Read again at each use, so a changed capacity counts at once, while the stored amount is not
    // cut down until the next AddEnergy or refill. IsTankFull compares with >= and therefore still
    // holds when the capacity falls below the amount.
    return static_cast<f32>(m_oCapacity.GetValue().GetInt());
}

void qCTkEntityCpntAbilitiesManager::UpdateUnlockedRatio()
{
    const qCTkEntityCpntAbilitiesManagerSettings* settings = GetManagerSettings();
    const f32 capacity = GetTankCapacity();
    // The tank level of the root settings' last upgrade tier (not a capacity of the in-game
    // settings record, which the manager's own rule does not read); none without root settings.
    const auto* scene = m_pEntity ? dynamic_cast<const qCTkGameScene*>(m_pEntity->GetScene()) : nullptr;
    const qCTkRootSettingsGo* root = scene ? scene->GetRootSettings() : nullptr;
    const u32 level = root ? root->m_aMaxTankLevelUpgrades[2] : 0;
    // With an upgrade level of 300 and a capacity of 150 the scale is 2 and its published inverse
    // 0.5; a mark energy of 60 is published as 60 / 150 = 0.4.
    m_fTankScale = static_cast<f32>(level) / capacity;
    TkPublish(m_avListeners[5], TkFloatValue(1.0f / m_fTankScale));
    TkPublish(m_avListeners[4], TkFloatValue((settings ? settings->m_fMarkEnergy : 60.0f) / capacity));
}

void qCTkEntityCpntAbilitiesManager::PublishTankRatios()
{
    // Dividing by the scale cancels the capacity and leaves the amount over the upgrade level.
    // With 75 in a tank of 150 and a scale of 2, the plain ratio is 0.5 and the scaled one 0.25,
    // which is 75 of 300.
    const f32 ratio = m_fTankAmount / GetTankCapacity();
    TkPublish(m_avListeners[0], TkFloatValue(ratio));
    TkPublish(m_avListeners[2], TkFloatValue(ratio / m_fTankScale));
}

void qCTkEntityCpntAbilitiesManager::PublishLastUse(f32 amount)
{
    const f32 ratio = amount / GetTankCapacity();
    TkPublish(m_avListeners[1], TkFloatValue(ratio));
    // A use of 0 is published as a plain 0, because dividing 0 by a scale of 0 would give NaN.
    TkPublish(m_avListeners[3], TkFloatValue(amount == 0.0f ? 0.0f : ratio / m_fTankScale));
}

void qCTkEntityCpntAbilitiesManager::RefillEnergy()
{
    // The amount equals the capacity from here on, so the ratio is published as the constant 1
    // without a division.
    m_fTankAmount = GetTankCapacity();
    ShowTankGauge();
    TkPublish(m_avListeners[0], TkFloatValue(1.0f));
    TkPublish(m_avListeners[2], TkFloatValue(1.0f / m_fTankScale));
    PublishLastUse(0.0f);
}

qITkEntityCpntAbility* qCTkEntityCpntAbilitiesManager::GetSelectedAbility() const
{
    // Index -1 stands for no selection. An index within the list can still give null, when its
    // picker found no component.
    if (m_iCurrentSelection < 0 || static_cast<u32>(m_iCurrentSelection) >= m_vpSelectable.GetCount())
        return nullptr;
    return m_vpSelectable[static_cast<u32>(m_iCurrentSelection)];
}

// A negative amount drains the tank, but unlike ConsumeEnergy it neither activates the tank-empty
// component nor records the time. With a capacity of 150, adding 20 to 140 stops at 150.
void qCTkEntityCpntAbilitiesManager::AddEnergy(f32 amount)
{
    // The tank never leaves 0 to its capacity.
    m_fTankAmount = std::max(std::min(amount + m_fTankAmount, GetTankCapacity()), 0.0f);
    ShowTankGauge();
    PublishTankRatios();
    // A real gain resets the published last use to 0; a zero or negative amount leaves the
    // previous one standing.
    if (amount > 0.0f)
        PublishLastUse(0.0f);
}

void qCTkEntityCpntAbilitiesManager::ShowTankGauge()
{
    if (auto* scene = m_pEntity ? dynamic_cast<qCTkGameScene*>(m_pEntity->GetScene()) : nullptr)
        if (scene->GetHud().IsInitialised())
            scene->GetHud().RestartAmmoShowTimer();
}

void qCTkEntityCpntAbilitiesManager::ConsumeEnergy(f32 amount)
{
    // Both flags have to be set. The early return skips everything, so an unlimited use does not
    // touch the gauge, the use time or the published ratios.
    if (m_bUnlimitedTank && m_bDeveloperAllowsUnlimited)
        return;
    // An amount equal to the tank takes the second branch: 30 out of 30 empties it and activates
    // the tank-empty component. On a tank that is already empty neither branch runs, so the
    // component is activated once per emptying and not at each further use.
    if (amount < m_fTankAmount)
        m_fTankAmount -= amount;
    else if (m_fTankAmount != 0.0f)
    {
        m_fTankAmount = 0.0f;
        if (m_pTankEmpty)
            m_pTankEmpty->Activate();
    }
    if (m_pEntity && m_pEntity->GetSceneHost())
        m_fLastTankUseTime = m_pEntity->GetSceneHost()->GetSceneTime();
    ShowTankGauge();
    PublishTankRatios();
    // This is the amount asked for, not the amount taken: asking for 50 from a tank holding 30
    // publishes 50 over the capacity.
    if (amount > 0.0f)
        PublishLastUse(amount);
}

qITkEntityCpntAbility* qCTkEntityCpntAbilitiesManager::FindAbility(const qIMetaClass* meta) const
{
    // The selectable list is searched first and so wins when both lists hold a match. IsKindOf
    // also accepts classes derived from the one asked for.
    for (const qCTVector<qITkEntityCpntAbility*>* list : {&m_vpSelectable, &m_vpOthers})
        for (u32 i = 0; i < list->GetCount(); ++i)
        {
            qITkEntityCpntAbility* ability = (*list)[i];
            if (ability && ability->GetMetaClass()->IsKindOf(meta))
                return ability;
        }
    return nullptr;
}

namespace
{
void BindNodeLocator(qIEntityCpnt* cpnt, qCEntity* entity, const qCEntity3dLocatorSettings& settings)
{
    // The cast depends on ResolveLinks having picked the component with the qCEntityCpnt3dNode
    // class. A null pointer stays null through it, so one test afterwards is enough.
    auto* node = static_cast<qCEntityCpnt3dNode*>(cpnt);
    if (!node)
        return;
    // The old binding is released first, so the locator follows one entity at a time.
    if (node->GetLocator().IsBound())
        node->GetLocator().Unbind();
    node->GetLocator().Bind(entity, settings);
}

void RebindNodeLocator(qIEntityCpnt* cpnt)
{
    auto* node = static_cast<qCEntityCpnt3dNode*>(cpnt);
    const qCEntityCpnt3dNodeSettings* settings = node ? node->GetNodeSettings() : nullptr;
    // An unbound locator is left unbound: this call only moves a live binding back to the node's
    // own entity and settings.
    if (!settings || !node->GetLocator().IsBound())
        return;
    node->GetLocator().Unbind();
    node->GetLocator().Bind(node->GetEntity(), settings->m_oLocator);
}
} // namespace

void qCTkEntityCpntAbilitiesManager::BindFirstNodeLocator(qCEntity* entity, const qCEntity3dLocatorSettings& settings)
{
    BindNodeLocator(m_pFirstNode, entity, settings);
}

void qCTkEntityCpntAbilitiesManager::BindSecondNodeLocator(qCEntity* entity, const qCEntity3dLocatorSettings& settings)
{
    BindNodeLocator(m_pSecondNode, entity, settings);
}

void qCTkEntityCpntAbilitiesManager::RebindFirstNodeLocator()
{
    RebindNodeLocator(m_pFirstNode);
}

void qCTkEntityCpntAbilitiesManager::RebindSecondNodeLocator()
{
    RebindNodeLocator(m_pSecondNode);
}

qCTkProgressionSceneContext* TkFindWritableProgression(qCEntity* entity)
{
    // Asking for a non-const entity keeps code that can only read the entity from getting a
    // writable context this way.
    return const_cast<qCTkProgressionSceneContext*>(TkFindProgression(static_cast<const qCEntity*>(entity)));
}

const qCTkProgressionSceneContext* TkFindProgression(const qCEntity* entity)
{
    const qIGameScene* scene = entity ? entity->GetScene() : nullptr;
    if (!scene)
        return nullptr;
    // The first matching context in the scene's order is returned.
    for (const qIGameSceneContext* context : scene->GetContexts())
        if (auto* progression = dynamic_cast<const qCTkProgressionSceneContext*>(context))
            return progression;
    return nullptr;
}
