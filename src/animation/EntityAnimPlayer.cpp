/*
 * Lets an entity mix animations in two ways: a player that cross-fades from one current input to
 * the next, and a layer node that combines a base node with a second one, by weighted blend or
 * additively, optionally per bone. Both are themselves blendable nodes, so they can be nested
 * under one another. Links are resolved first, which wires the inputs' anim nodes together;
 * blend-in and blend-out then travel from the owner down to the inputs, and the per-frame pose
 * update follows the same path. The blended-in flag decides whether a new input starts mixing at
 * once or is only remembered. The layer's weights come from bound entity values, whose change
 * callbacks write straight into the blend nodes.
 */
#include "animation/EntityAnimPlayer.h"

#include "animation/AnimGraphic3dObject.h"
#include "entity/Entity.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <algorithm>

namespace
{
void FillPlayerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Animatic player"_qs);
    metaClass->SetVersion(qCEntityCpntAnimPlayerSettings::kVersionMajor, qCEntityCpntAnimPlayerSettings::kVersionMinor);
}

void FillLayerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Anim layer node"_qs);
    metaClass->SetVersion(qCEntityCpntAnimLayerNodeSettings::kVersionMajor,
                          qCEntityCpntAnimLayerNodeSettings::kVersionMinor);
}

using ValueCallback = qCEntityCpntValuePickerRt::ChangeCallback;
} // namespace

namespace
{
void FillAnimLayerMode(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {AnimLayerMode_Layer, "Layer", "Layer"},
        {AnimLayerMode_Additive, "Additive", "Additive"},
    };
    FillEnumMetaClass(meta, "qSEntityCpntAnimLayerNodeMode", "Anim layer mode", kValues, 2);
}
} // namespace

Q_META_ENUM_REGISTER(qSEntityCpntAnimLayerNodeMode, &FillAnimLayerMode)
Q_META_CLASS_REGISTER(qCEntityCpntAnimPlayerSettings, qIEntityCpntAnimNodeSettings, MetaClassOption_NoCopy,
                      &FillPlayerSettings)
Q_META_CLASS_REGISTER(qCEntityCpntAnimPlayer, qIEntityCpntAnimNode, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntAnimLayerNodeSettings, qIEntityCpntAnimNodeSettings, MetaClassOption_NoCopy,
                      &FillLayerSettings)
Q_META_CLASS_REGISTER(qCEntityCpntAnimLayerNode, qIEntityCpntAnimNode, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Player

const qIMetaClass* qCEntityCpntAnimPlayerSettings::GetCpntMetaClass() const
{
    return qCEntityCpntAnimPlayer::s_pMetaClass;
}

bool qCEntityCpntAnimPlayerSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    // The base upgrade runs only when the rename reports false, so one call applies at most one of
    // the two.
    return RenameLoadedClass(record, "qCEntityCpntAnimaticPlayerSettings"_qs, "qCEntityCpntAnimPlayerSettings"_qs) ||
           qIEntityCpntAnimNodeSettings::UpgradeClassInfo(record);
}

qCEntityCpntAnimPlayer::qCEntityCpntAnimPlayer(const qCEntityCpntAnimPlayer& other) : qIEntityCpntAnimNode(other)
{
    // Only the blend's scratch part is taken over. The source's layers and current input refer to
    // the source's own nodes, so they are not copied here.
    m_oBlend.m_oScratch = other.m_oBlend.m_oScratch;
}

void qCEntityCpntAnimPlayer::UnbindPersistentData()
{
    // The input is dropped without an OnBlendOut call; the layers are cleared along with it so
    // that the blend keeps no node from the old binding.
    m_pCurrentInput = nullptr;
    m_oBlend.ClearLayers();
    qIEntityCpntAnimNode::UnbindPersistentData();
}

void qCEntityCpntAnimPlayer::SetCurrentInput(qIEntityCpntBlendable* input, f32 fade)
{
    // Null is ignored rather than clearing the input; RemoveInput is the way to clear it.
    if (!input)
        return;
    // While the player itself is out, the input is only remembered: nothing is pushed or notified,
    // and the fade is not kept. OnBlendIn does that work later.
    if (!m_bBlendedIn)
    {
        m_pCurrentInput = input;
        return;
    }
    // The old input stays in the blend as an earlier layer while the new one fades in; only its
    // notification ends here. Passing the current input again is not filtered: it is pushed once
    // more and gets OnBlendOut, then OnBlendIn.
    m_oBlend.PushLayer(input->GetAnimNode(), fade);
    if (m_pCurrentInput)
        m_pCurrentInput->OnBlendOut();
    m_pCurrentInput = input;
    input->OnBlendIn();
}

void qCEntityCpntAnimPlayer::RemoveInput(qIEntityCpntBlendable* input)
{
    if (!input)
        return;
    // Done before the current-input test, because an input that was already replaced may still
    // have a layer fading out.
    m_oBlend.RemoveLayer(input->GetAnimNode());
    if (input != m_pCurrentInput)
        return;
    m_pCurrentInput = nullptr;
    input->OnBlendOut();
}

void qCEntityCpntAnimPlayer::OnBlendIn()
{
    m_bBlendedIn = true;
    if (!m_pCurrentInput)
        return;
    m_oBlend.PushLayer(m_pCurrentInput->GetAnimNode(), 0.0f);
    m_pCurrentInput->OnBlendIn();
}

void qCEntityCpntAnimPlayer::OnBlendOut()
{
    // The current input and the layers are kept, so a later OnBlendIn resumes with the same input.
    if (m_pCurrentInput)
        m_pCurrentInput->OnBlendOut();
    m_bBlendedIn = false;
}

void qCEntityCpntAnimPlayer::OnPoseUpdated(const qSTime& time)
{
    // Only the current input is told; inputs that are still fading out no longer receive updates.
    if (m_pCurrentInput)
        m_pCurrentInput->OnPoseUpdated(time);
}

// ---------------------------------------------------------------------------------------------
// Layer settings

qCEntityCpntAnimLayerNodeSettings::qCEntityCpntAnimLayerNodeSettings()
    : m_oWeightSwitch(this, qCEntityValueUnion(true), true)
    , m_oWeight(this, qCEntityValueUnion(1.0f), true)
    , m_oBaseNode(this)
    , m_oLayerNode(this)
    , m_oLayerWeight(this, qCEntityValueUnion(1.0f), true)
{
    // The same class that ResolveLinks asks for when it picks, and to which it casts the result.
    m_oBaseNode.m_pRequiredClass = qIEntityCpntAnimNode::s_pMetaClass;
    m_oLayerNode.m_pRequiredClass = qIEntityCpntAnimNode::s_pMetaClass;
}

const qIMetaClass* qCEntityCpntAnimLayerNodeSettings::GetCpntMetaClass() const
{
    return qCEntityCpntAnimLayerNode::s_pMetaClass;
}

bool qCEntityCpntAnimLayerNodeSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntAnimNodeSettings::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    const u32 v = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    // Before minor version 5 these members were stored in this class's own part. For example,
    // version 3 data holds the graphic picker, the blend duration, the nodes and mask, the bone
    // names and one unused float; the bone weights are then sized to the names, and the weight
    // pickers keep their constructor defaults.
    if (!saving && v < 5)
    {
        if (v != 0 && !s.SerializeObject(m_oGraphicObject, ""))
            return false;
        if (!s.SerializeFloat(m_fBlendDuration, ""))
            return false;
    }
    if (!s.SerializeObject(m_oBaseNode, "") || !s.SerializeObject(m_oLayerNode, "") ||
        !s.SerializeBool(m_bUseBoneMask, "") || !s.SerializeString(m_sMaskText, ""))
        return false;
    if ((saving || v >= 3) && !SerializeVector(s, m_vBoneNames))
        return false;
    // Versions 2 to 4 hold a float that is no longer used; it must still be read to keep the
    // following fields aligned.
    if (!saving && v >= 2 && v <= 4)
    {
        f32 dropped = 0.0f;
        if (!s.SerializeFloat(dropped, ""))
            return false;
    }
    if ((saving || v >= 4) && !SerializeVector(s, m_vBoneWeights))
        return false;
    // Gives each stored name a weight entry, as this data has names but no weights.
    if (!saving && v < 4)
        m_vBoneWeights.Resize(m_vBoneNames.GetCount());
    if ((saving || v >= 6) &&
        (!s.SerializeBool(m_bUseWeightSwitch, "") || !s.SerializeFloat(m_fWeightBlendDuration, "") ||
         !s.SerializeObject(m_oWeightSwitch, "") || !s.SerializeObject(m_oWeight, "")))
        return false;
    if (saving || v >= 7)
    {
        i32 mode = i32(m_eMode);
        if (!s.SerializeObject(m_oLayerWeight, "") || !s.SerializeInt(mode, nullptr))
            return false;
        // The unsigned cast also rejects negative values: -1 becomes 4294967295, which is past 1.
        if (u32(mode) > AnimLayerMode_Additive)
        {
            s.ReportError("the anim layer mode %d, past the last one (1)", mode);
            return false;
        }
        m_eMode = u32(mode);
        // Those files stored a layer weight that "Layer" mode never used.
        if (!saving && v == 7 && m_eMode == AnimLayerMode_Layer)
            m_oLayerWeight.m_oDefault = qCEntityValueUnion(1.0f);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Layer

qCEntityCpntAnimLayerNode::qCEntityCpntAnimLayerNode()
{
    m_oLerp.m_fRate = 1.0f;
}

qCEntityCpntAnimLayerNode::qCEntityCpntAnimLayerNode(const qCEntityCpntAnimLayerNode& other)
    : qIEntityCpntAnimNode(other), m_oWeightSwitch(other.m_oWeightSwitch), m_oWeight(other.m_oWeight),
      m_oLayerWeight(other.m_oLayerWeight), m_vBoneWeights(other.m_vBoneWeights)
{
    // The blend nodes are not copied, so the rate is set again; children and mask come from
    // ResolveLinks on the new component.
    m_oLerp.m_fRate = 1.0f;
}

const qCEntityCpntAnimLayerNodeSettings* qCEntityCpntAnimLayerNode::GetLayerSettings() const
{
    // Null when there are no settings or they are of another type; callers test for it.
    return dynamic_cast<const qCEntityCpntAnimLayerNodeSettings*>(m_pSettings);
}

void qCEntityCpntAnimLayerNode::SetupBoneMask()
{
    // Cleared first, so that each early return below leaves both blend nodes unmasked.
    m_oLerp.m_bMasked = false;
    m_oAdd.m_bMasked = false;
    const qCEntityCpntAnimLayerNodeSettings* settings = GetLayerSettings();
    const qCAnimGraphic3dObject* graphic = GetAnimatedGraphic();
    if (!settings || !settings->m_bUseBoneMask || !graphic)
        return;
    const qCSkeleton& skeleton = *graphic->GetSkeleton();
    const u32 n = skeleton.GetBoneCount();
    // A mask made for another skeleton is ignored.
    if (n != settings->m_vBoneNames.GetCount())
        return;
    m_vBoneWeights.Clear();
    m_vBoneWeights.Resize(n);
    // Weights are matched by bone name, not by index. With skeleton bones hip, arm and settings
    // names arm, hip weighted 1 and 0.25, the result is 0.25, 1. A bone without a matching name,
    // or whose name has no weight, gets 0; the first of duplicate names wins.
    for (u32 i = 0; i < n; ++i)
    {
        m_vBoneWeights[i] = 0.0f;
        const qCTString<qChar>& boneName = skeleton.m_vBones[i].m_sName;
        for (u32 k = 0; k < n; ++k)
            if (settings->m_vBoneNames[k] == boneName)
            {
                m_vBoneWeights[i] = k < settings->m_vBoneWeights.GetCount() ? settings->m_vBoneWeights[k] : 0.0f;
                break;
            }
    }
    // Both buffers point into m_vBoneWeights without owning it, so resizing that array elsewhere
    // would leave them dangling.
    for (qCTBuffer<f32>* weights : {&m_oLerp.m_oBoneWeights, &m_oAdd.m_oBoneWeights})
    {
        weights->m_uCount = n;
        weights->m_pData = m_vBoneWeights.GetData();
    }
    m_oLerp.m_bMasked = true;
    m_oAdd.m_bMasked = true;
}

void qCEntityCpntAnimLayerNode::ResolveLinks()
{
    // The base goes first: it links the graphic component through which SetupBoneMask reaches the
    // skeleton.
    qIEntityCpntAnimNode::ResolveLinks();
    const qCEntityCpntAnimLayerNodeSettings* settings = GetLayerSettings();
    if (!settings || !m_pEntity)
        return;
    SetupBoneMask();
    m_pBase = static_cast<qIEntityCpntAnimNode*>(settings->m_oBaseNode.PickOfType(m_pEntity, qIEntityCpntAnimNode::s_pMetaClass));
    m_pLayer = static_cast<qIEntityCpntAnimNode*>(settings->m_oLayerNode.PickOfType(m_pEntity, qIEntityCpntAnimNode::s_pMetaClass));
    if (m_pBase && m_pLayer)
    {
        // A layer of itself, or of one node twice, would recurse or mix a node with itself.
        if (m_pBase == this || m_pLayer == this || m_pBase == m_pLayer)
            m_pBase = m_pLayer = nullptr;
        else
        {
            // Both blend nodes are wired whatever the mode, so GetAnimNode only has to choose
            // between them.
            m_oLerp.SetChildren(m_pBase->GetAnimNode(), m_pLayer->GetAnimNode());
            m_oAdd.SetChildren(m_pBase->GetAnimNode(), m_pLayer->GetAnimNode());
        }
    }
    m_oLerp.SetTransitionTime(settings->m_fWeightBlendDuration);
    m_oWeightSwitch.Bind(m_pEntity, settings->m_oWeightSwitch);
    m_oWeight.Bind(m_pEntity, settings->m_oWeight);
    m_oLayerWeight.Bind(m_pEntity, settings->m_oLayerWeight);
}

void qCEntityCpntAnimLayerNode::UnresolveLinks()
{
    m_oWeightSwitch.Unbind();
    m_oWeight.Unbind();
    m_oLayerWeight.Unbind();
    m_pBase = m_pLayer = nullptr;
    // The children are raw pointers into other components, so they must not outlast the links.
    m_oLerp.SetChildren(nullptr, nullptr);
    m_oAdd.SetChildren(nullptr, nullptr);
    qIEntityCpntAnimNode::UnresolveLinks();
}

void qCEntityCpntAnimLayerNode::BindPersistentData()
{
    qIEntityCpntAnimNode::BindPersistentData();
    m_oWeightSwitch.SetChangeCallback(ValueCallback::FromMember<&qCEntityCpntAnimLayerNode::_OnWeightSwitch>(this));
    m_oWeight.SetChangeCallback(ValueCallback::FromMember<&qCEntityCpntAnimLayerNode::_OnWeight>(this));
    m_oLayerWeight.SetChangeCallback(ValueCallback::FromMember<&qCEntityCpntAnimLayerNode::_OnLayerWeight>(this));
    // The other two values are read in OnBlendIn; the layer weight is not, so its current value is
    // applied here.
    _OnLayerWeight(m_oLayerWeight.GetValue());
}

void qCEntityCpntAnimLayerNode::UnbindPersistentData()
{
    m_oWeightSwitch.SetChangeCallback({});
    m_oWeight.SetChangeCallback({});
    m_oLayerWeight.SetChangeCallback({});
    qIEntityCpntAnimNode::UnbindPersistentData();
}

void qCEntityCpntAnimLayerNode::_OnWeightSwitch(const qCEntityValueUnion& value)
{
    // Sets a target, reached over the transition time given in ResolveLinks, whereas _OnWeight
    // sets the weight directly.
    m_oLerp.SetTargetWeight(value.GetBool() ? 1.0f : 0.0f);
}

void qCEntityCpntAnimLayerNode::_OnWeight(const qCEntityValueUnion& value)
{
    m_oLerp.SetWeight(std::clamp(value.GetFloat(), 0.0f, 1.0f));
}

void qCEntityCpntAnimLayerNode::_OnLayerWeight(const qCEntityValueUnion& value)
{
    // The additive weight is used as it is, while the mask factor is limited to 0..1: a value of
    // 1.5 gives 1.5 here and 1 below.
    m_oAdd.m_fWeight = value.GetFloat();
    m_oLerp.m_fMaskFactor = std::clamp(value.GetFloat(), 0.0f, 1.0f);
}

qIAnimNode* qCEntityCpntAnimLayerNode::GetAnimNode()
{
    const qCEntityCpntAnimLayerNodeSettings* settings = GetLayerSettings();
    if (settings && settings->m_eMode == AnimLayerMode_Additive)
        return &m_oAdd;
    // Also the result when there are no settings. The node is a member of this component, so the
    // pointer is valid only as long as the component lives.
    return &m_oLerp;
}

void qCEntityCpntAnimLayerNode::OnBlendIn()
{
    m_bBlendedIn = true;
    const qCEntityCpntAnimLayerNodeSettings* settings = GetLayerSettings();
    f32 weight = m_oWeight.GetValue().GetFloat();
    if (!settings || settings->m_bUseWeightSwitch)
        weight = m_oWeightSwitch.GetValue().GetBool() ? 1.0f : 0.0f;
    // Set directly rather than as a target, so the layer starts at its current weight instead of
    // moving towards it.
    m_oLerp.SetWeight(weight);
    if (!HasInputs())
        return;
    // An input may already be blended in through another owner; the test avoids notifying it
    // twice. OnBlendOut mirrors this.
    for (qIEntityCpntAnimNode* input : {m_pBase, m_pLayer})
        if (!input->IsBlendedIn())
            input->OnBlendIn();
}

void qCEntityCpntAnimLayerNode::OnBlendOut()
{
    if (HasInputs())
        for (qIEntityCpntAnimNode* input : {m_pBase, m_pLayer})
            if (input->IsBlendedIn())
                input->OnBlendOut();
    m_bBlendedIn = false;
}

void qCEntityCpntAnimLayerNode::OnPoseUpdated(const qSTime& time)
{
    if (!HasInputs())
        return;
    // Both inputs are updated whatever the weight, so one that contributes nothing at the moment
    // still keeps pace.
    m_pBase->OnPoseUpdated(time);
    m_pLayer->OnPoseUpdated(time);
}
