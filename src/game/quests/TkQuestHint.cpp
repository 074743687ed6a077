/*
 * Lets an entity stand as a hint that the quest context shows or hides and the scene's HUD can
 * mark. Resolving links finds the context, two nodes and the in-world UI. Activation then adds the
 * HUD marker and registers with the context, which answers through SetVisible, and deactivation
 * takes both back. With the occlusion test on, PostUpdate casts rays towards the camera at an
 * interval and publishes whether something was hit. Flags record what activation did, so that
 * deactivation undoes just that.
 */
#include "game/quests/TkQuestHint.h"

#include "entity/Entity.h"
#include "entity/EntityCpnt3dNode.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkEnums.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/hud/TkHud.h"
#include "game/screens/TkHudSettings.h"
#include "game/player/TkPlayerValues.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/quests/TkQuestSceneContext.h"
#include "game_framework/physics/PhysicWorld.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Matrix.h"
#include "meta/MetaClass.h"
#include "maths/ImRenderer.h"
#include "ui/entity_ui/EntityCpntGameUi.h"
#include "ui/toolkit/UILabel.h"

#include <cfloat>

namespace
{
// The version set here goes with the tests on v in Serialize: a new stored field needs a higher
// kVersionMinor and its own test, or older data would be read past its end.
void FillQuestHintSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Quest Hint"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntQuestHintSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Quest"));
}

// Data below minor 2 stores no pickers and relies on these names, so changing one changes which
// node such data finds.
constexpr const char* kPositionName = "Quest Hint Position";
constexpr const char* kFastTravelName = "Dummy Fast Travel";

// Null without an entity, and also when the entity lives in a scene of another type; callers test
// for both with the one check.
qCTkGameScene* HintScene(const qCEntity* entity)
{
    return entity ? dynamic_cast<qCTkGameScene*>(entity->GetScene()) : nullptr;
}

// Ray callback: user must point to an f32 that starts above any possible fraction. It keeps the
// smallest fraction, whatever order the hits arrive in.
void RayHit(qIPhysicObject*, const qCVec3&, f32 fraction, void* user)
{
    f32& closest = *static_cast<f32*>(user);
    if (fraction < closest)
        closest = fraction;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntQuestHintSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillQuestHintSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntQuestHint, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkEntityCpntQuestHintSettings::qCTkEntityCpntQuestHintSettings()
{
    m_oPosition.m_pOwner = this;
    m_oFastTravelDummy.m_pOwner = this;
    m_oPosition.m_oMainId.SetNameString(qCTString<qChar>(kPositionName));
    m_oFastTravelDummy.m_oMainId.SetNameString(qCTString<qChar>(kFastTravelName));
}

bool qCTkEntityCpntQuestHintSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Each block is read only when the stored minor has it; other fields keep their defaults. Data
    // of minor 4, for example, reads the occlusion fields, both nodes and the type, skips the
    // extra picker of minor 3, and leaves m_bShowOnHud and m_bHudFlag true.
    const u32 v = StoredMinor(s, *qCTkEntityCpntQuestHintSettings::s_pMetaClass);
    if (!m_oLevel.Serialize(s) || !s.SerializeBool(m_bHidden, "") || !s.SerializeBool(m_bExclusive, "") ||
        !s.SerializeFloat(m_fHeightOffset, "") || !s.SerializeUInt(m_uPriority, ""))
        return false;
    if (v >= 1 && (!s.SerializeBool(m_bOcclusionTest, "") || !m_oOcclusionFilter.Serialize(s)))
        return false;
    // Older data names the two nodes by their usual names (the constructor's).
    if (v >= 2 && (!s.SerializeObject(m_oPosition, "") || !s.SerializeObject(m_oFastTravelDummy, "")))
        return false;
    if (v >= 3 && !SerializeTkEnum<qSTkQuestHintType>(s, m_eType, "qCTkEntityCpntQuestHintSettings", "m_eType"))
        return false;
    // The extra picker sits between the type and whatever follows these settings in the stream, so
    // it has to be consumed for later reads to line up.
    if (v == 3 && !s.IsSaving())
    {
        // That version stored one more picker, no longer used.
        qCEntityCpntPicker dropped;
        if (!s.SerializeObject(dropped, ""))
            return false;
    }
    else if (v == 3 && s.IsSaving())
    {
        qCEntityCpntPicker unused;
        if (!s.SerializeObject(unused, ""))
            return false;
    }
    return (v < 5 || s.SerializeBool(m_bShowOnHud, "")) && (v < 6 || s.SerializeBool(m_bHudFlag, ""));
}

const qIMetaClass* qCTkEntityCpntQuestHintSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntQuestHint::s_pMetaClass;
}

// ---------------------------------------------------------------------------------------------

qCTkEntityCpntQuestHint::qCTkEntityCpntQuestHint(const qCTkEntityCpntQuestHint& other) : qIEntityCpnt(other)
{
    // A copy is registered nowhere and links once resolved itself.
}

// Without settings or an entity the links stay as they were, null for a new component. The class
// given to PickOfType is what makes the casts to the node type valid.
void qCTkEntityCpntQuestHint::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCTkEntityCpntQuestHintSettings* settings = GetHintSettings();
    if (!settings || !m_pEntity)
        return;
    qCTkGameScene* scene = HintScene(m_pEntity);
    m_pQuests = scene ? scene->GetQuestSceneContext() : nullptr;
    m_pPositionNode = static_cast<qCEntityCpnt3dNode*>(
        settings->m_oPosition.PickOfType(m_pEntity, qCEntityCpnt3dNode::GetStaticMetaClass()));
    m_pFastTravelNode = static_cast<qCEntityCpnt3dNode*>(
        settings->m_oFastTravelDummy.PickOfType(m_pEntity, qCEntityCpnt3dNode::GetStaticMetaClass()));
    // The UI component is looked up by the hash of its name, so an entity may carry other game UIs
    // without them being taken for the hint's.
    const u32 uiName = qCHashId(qCTString<qChar>(kGameUiName)).GetId();
    m_pGameUi = static_cast<qCEntityCpntGameUi*>(m_pEntity->FindCpnt(qCEntityCpntGameUi::GetStaticMetaClass(), &uiName));
}

// OnDeactivate reaches the context through m_pQuests, so a registered hint has to be deactivated
// before its links go, or the context would keep its pointer.
void qCTkEntityCpntQuestHint::UnresolveLinks()
{
    m_pQuests = nullptr;
    m_pPositionNode = m_pFastTravelNode = nullptr;
    m_pGameUi = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

// Only the ids named here are answered; any other id gives null without asking the base.
qCEntityValueListeners* qCTkEntityCpntQuestHint::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kVisibleValueId:
        return &m_vVisibleListeners;
    case kOccludedValueId:
        return &m_vOccludedListeners;
    case kShownOnHudValueId:
        return &m_vShownOnHudListeners;
    case kActiveValueId:
    case kInactiveValueId:
        return qIEntityCpnt::GetValueListeners(valueId);
    default:
        return nullptr;
    }
}

// Followers are told on each call, even when the value has not changed. The HUD is told only while
// a marker of this hint exists there.
void qCTkEntityCpntQuestHint::SetVisible(bool visible)
{
    m_bVisible = visible;
    TkPublish(m_vVisibleListeners, TkBoolValue(visible));
    if (m_bHudMarker)
        if (qCTkGameScene* scene = HintScene(m_pEntity))
            scene->GetHud().SetQuestHintEnabled(this, visible);
}

void qCTkEntityCpntQuestHint::OnActivate()
{
    // Followers start from a known "not visible" before the context has decided.
    SetVisible(false);
    const qCTkEntityCpntQuestHintSettings* settings = GetHintSettings();
    if (!settings)
        return;
    qCTkGameScene* scene = HintScene(m_pEntity);
    // The level need only be known here, not loaded. A hint of a known but unloaded level
    // registers and stays hidden until an update of the context finds that level loaded.
    if (m_pQuests && !settings->m_bHidden && qCTkQuestSceneContext::IsLevelKnown(scene, settings->m_oLevel))
    {
        if (scene && settings->m_bShowOnHud)
        {
            scene->GetHud().AddQuestHint(this);
            scene->GetHud().SetQuestHintEnabled(this, m_bVisible);
            // Set before RegisterHint, because registering calls back into SetVisible, which
            // passes the answer on to the HUD only when this flag is set.
            m_bHudMarker = true;
            ShowTypeIcon();
        }
        m_pQuests->RegisterHint(*this);
        m_bRegistered = true;
    }
    TkPublish(m_vShownOnHudListeners, TkBoolValue(settings->m_bShowOnHud));
    const qCTkRootSettingsGo* root = scene ? scene->GetRootSettings() : nullptr;
    // The root's switch is read once, at activation; a later change takes effect the next time the
    // hint is activated.
    if (settings->m_bOcclusionTest && root && root->m_oSwitchByProfile.Get())
    {
        RegisterPostUpdate(kPostUpdatePriority);
        m_bPostUpdate = true;
    }
}

bool qCTkEntityCpntQuestHint::ShowTypeIcon()
{
    const qCTkEntityCpntQuestHintSettings* settings = GetHintSettings();
    qCTkGameScene* scene = HintScene(m_pEntity);
    qCUIWindow* root = m_pGameUi ? m_pGameUi->GetRootWindow() : nullptr;
    if (!settings || !scene || !root)
        return false;
    // The search is limited to pictures, which makes the cast valid; a window of that name but
    // another kind is not found.
    auto* picture = static_cast<qCUIPicture*>(
        root->FindDescendantOfKind(qCTString<>("HINT_ICON"), qCUIPicture::GetStaticMetaClass()));
    const qCTkHudSettingsGo* hud = scene->GetHud().GetSettings();
    const qCTexturePtr* texture = hud ? hud->GetHudPicture(settings->m_eType) : nullptr;
    if (!picture || !texture)
        return false;
    // The counted pointer lets the previous picture go as it takes the new one.
    picture->SetTexture(*texture);
    qLogInfo("Quest hint: the in-world \"HINT_ICON\" shows the HUD's picture of type %u", settings->m_eType);
    return true;
}

void qCTkEntityCpntQuestHint::OnDeactivate()
{
    if (m_bHudMarker)
        if (qCTkGameScene* scene = HintScene(m_pEntity))
        {
            scene->GetHud().SetQuestHintEnabled(this, false);
            scene->GetHud().RemoveQuestHint(this);
        }
    // Cleared before the SetVisible below, which would otherwise address a marker the HUD has
    // already removed.
    m_bHudMarker = false;
    if (m_bRegistered && m_pQuests)
        m_pQuests->UnregisterHint(*this);
    m_bRegistered = false;
    // The context no longer reaches this hint once it is unregistered, so the hint has to hide
    // itself.
    SetVisible(false);
    if (m_bPostUpdate)
        UnregisterPostUpdate(kPostUpdatePriority);
    m_bPostUpdate = false;
}

void qCTkEntityCpntQuestHint::PostUpdate(const qSTime& time)
{
    const qCTkEntityCpntQuestHintSettings* settings = GetHintSettings();
    qCTkGameScene* scene = HintScene(m_pEntity);
    const qCTkRootSettingsGo* root = scene ? scene->GetRootSettings() : nullptr;
    if (!settings || !settings->m_bOcclusionTest || !root || !m_pEntity)
    {
        // Publishing false keeps followers from holding an old "occluded" when the test cannot
        // run.
        TkPublish(m_vOccludedListeners, TkBoolValue(false));
        return;
    }
    qCVec3 at = m_pEntity->GetPosition();
    at.m_fY += settings->m_fHeightOffset;
    // Outside the view, or before the interval is over: the last answer stands.
    if (!scene->IsPointInFrustum(at) || m_fOcclusionTimer > 0.0f)
    {
        // The timer also runs down while the point is out of view, so a returning point can be
        // tested at once. With an interval of 0.5 and steps of 0.2 it goes 0.3, 0.1, -0.1, and the
        // fourth update casts the next ray.
        if (m_fOcclusionTimer > 0.0f)
            m_fOcclusionTimer -= time.m_fElapsed;
        return;
    }
    // FLT_MAX stands for "nothing hit". A hit at fraction 0.4 lowers it to 0.4 and true is
    // published; with no camera value or no physic world no ray is cast and false is published.
    f32 closest = FLT_MAX;
    const qCGlobalEntityValue* camera =
        GetGlobalValueContext(scene) ? GetGlobalValueContext(scene)->FindValue(qCTkGameScene::ValueCameraPosition) : nullptr;
    if (camera && scene->GetPhysicWorld())
        scene->GetPhysicWorld()->RayCast(settings->m_oOcclusionFilter, at, camera->m_oValue.GetVec3(), &RayHit, &closest,
                                         false);
    TkPublish(m_vOccludedListeners, TkBoolValue(closest < FLT_MAX));
    m_fOcclusionTimer = root->m_fQuestHintInterval;
}

qCVec3 qCTkEntityCpntQuestHint::GetFastTravelPosition() const
{
    qCEntityCpnt3dNode* node = m_pFastTravelNode ? m_pFastTravelNode : m_pPositionNode;
    if (node)
    {
        // The node's transform is brought up to date first, since the world matrix read next could
        // otherwise be from before the entity moved.
        node->UpdateTransform();
        return node->GetNode().GetWorldMatrix().GetTranslation();
    }
    return m_pEntity ? m_pEntity->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f);
}

qCVec3 qCTkEntityCpntQuestHint::GetPosition() const
{
    if (m_pPositionNode)
    {
        m_pPositionNode->UpdateTransform();
        return m_pPositionNode->GetNode().GetWorldMatrix().GetTranslation();
    }
    return m_pEntity ? m_pEntity->GetPosition() : qCVec3(0.0f, 0.0f, 0.0f);
}

void qCTkEntityCpntQuestHint::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    const qCTkEntityCpntQuestHintSettings* settings = GetHintSettings();
    if (!renderer || !settings || !settings->m_bDebugDraw || !settings->m_bOcclusionTest || !m_pEntity)
        return;
    // The same point as the ray's start in PostUpdate; change both together or the sphere shows
    // the wrong place.
    qCVec3 at = m_pEntity->GetPosition();
    at.m_fY += settings->m_fHeightOffset;
    renderer->DrawSphere(qSImSphere(at, 0.2f, 0.04f, 16, 8), qSImDrawParams(qCColor(0.0f, 1.0f, 0.0f, 1.0f)));
}
