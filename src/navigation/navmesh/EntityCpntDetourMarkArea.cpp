/*
 * Keeps one oriented box of flags on an entity in step with the scene's Detour world. Binding
 * places the mark, adds it to the world and subscribes to rebuilds and to the entity's transform;
 * unbinding and destruction take it out again. Place copies the settings and the entity's
 * transform into the mark, and polygon flags are written through ApplyFlags, which does nothing
 * without a scene context. Activation writes the plain flags under the mark's full mask; from then
 * on PostUpdate feeds the picked bool to SetInverted, which writes only bits in both the mark's
 * mask and the settings' input mask.
 */
#include "navigation/navmesh/EntityCpntDetourMarkArea.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/EntitySettings.h"
#include "entity/gameplay/StoredLayout.h"
#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "navigation/navmesh/DetourSceneContext.h"

namespace
{
void FillMarkAreaSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Detour Mark Area"_qs);
    metaClass->SetVersion(qCEntityCpntDetourMarkAreaSettings::kVersionMajor,
                          qCEntityCpntDetourMarkAreaSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Path finding"));
}

using Vec3Listener = qCEntity::Vec3Listener;
using RotationListener = qCEntity::RotationListener;
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntDetourMarkAreaSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillMarkAreaSettings)
Q_META_CLASS_REGISTER(qCEntityCpntDetourMarkArea, qIEntityCpnt, MetaClassOption_None, nullptr)

qCEntityCpntDetourMarkAreaSettings::qCEntityCpntDetourMarkAreaSettings() = default;

// Fields go through in stored order, so a new one needs a new minor and its own branch. Minor 0
// has an int before the box, and minors 0 and 1 have a bool after it; both pass through locals to
// keep the stream aligned. Minor 1, for example, has no int, passes the box and the bool, and ends
// by copying the mask.
bool qCEntityCpntDetourMarkAreaSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    i32 droppedInt = 0;
    bool droppedBool = false;
    if (minor == 0 && !s.SerializeInt(droppedInt, nullptr))
        return false;
    if (!::Serialize(s, m_oBox) || (minor <= 1 && !s.SerializeBool(droppedBool, nullptr)))
        return false;
    if (!s.SerializeBool(m_bGrowByAgentRadius, nullptr) || !m_oMask.Serialize(s) || !m_oValue.Serialize(s) ||
        !s.SerializeObject(m_oInput, nullptr))
        return false;
    if (minor >= 4)
        return m_oInputMask.Serialize(s);
    // Data before minor 4 hold no input mask. Taking the mark's mask lets the input switch every
    // bit the mark covers; the default of 0x00 would leave it none.
    m_oInputMask = m_oMask;
    return true;
}

const qIMetaClass* qCEntityCpntDetourMarkAreaSettings::GetCpntMetaClass() const
{
    return qCEntityCpntDetourMarkArea::s_pMetaClass;
}

qCEntityCpntDetourMarkArea::qCEntityCpntDetourMarkArea()
{
    // The mark refers to its frame by pointer, here into this same object, so a plain member copy
    // would leave it aimed at the other component's matrix.
    m_oMark.m_pTransform = &m_m4Transform;
}

// m_bFollowing is not copied and starts false: the copy has added no listeners to the entity, so
// its destructor has none to remove.
qCEntityCpntDetourMarkArea::qCEntityCpntDetourMarkArea(const qCEntityCpntDetourMarkArea& other)
    : qIEntityCpnt(other), m_oMark(other.m_oMark), m_m4Transform(other.m_m4Transform),
      m_vInvertedListeners(other.m_vInvertedListeners), m_oInput(other.m_oInput), m_bInverted(other.m_bInverted),
      m_pSceneContext(other.m_pSceneContext)
{
    // The copy's frame is its own.
    m_oMark.m_pTransform = &m_m4Transform;
}

qCEntityCpntDetourMarkArea::~qCEntityCpntDetourMarkArea()
{
    SetEntityListeners(false);
    LeaveWorld();
}

void qCEntityCpntDetourMarkArea::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    if (const auto* settings = GetMarkSettings())
        m_oInput.Bind(m_pEntity, settings->m_oInput);
}

void qCEntityCpntDetourMarkArea::UnresolveLinks()
{
    m_oInput.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

// Missing settings or a missing entity leave that half of the mark as it was. Only the mark and
// its matrix change: no polygon flags are written and no rebuild is queued here.
void qCEntityCpntDetourMarkArea::Place()
{
    if (const auto* settings = GetMarkSettings())
    {
        m_oMark.m_bGrowByAgentRadius = settings->m_bGrowByAgentRadius;
        m_oMark.m_oMask = settings->m_oMask;
        m_oMark.m_oValue = settings->m_oValue;
        m_oMark.m_oBox = settings->m_oBox;
    }
    if (m_pEntity)
    {
        m_m4Transform.SetRotationScale(m_pEntity->GetRotation(), m_pEntity->GetScale());
        m_m4Transform.SetTranslation(m_pEntity->GetPosition());
    }
    m_oMark.m_pTransform = &m_m4Transform;
}

void qCEntityCpntDetourMarkArea::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    // The mark needs its box, flags and frame before it joins the world's marks below.
    Place();
    m_pSceneContext = FindDetourSceneContext(m_pEntity ? m_pEntity->GetScene() : nullptr);
    if (m_pSceneContext)
    {
        m_pSceneContext->m_oWorld.AddAreaMark(m_oMark);
        m_pSceneContext->m_oWorld.m_vRebuildFinishedListeners.Append({this, &_OnNavMeshRebuilt});
    }
    SetEntityListeners(true);
    qCGameObject* go = m_pEntity && m_pEntity->GetEntitySettings() ? m_pEntity->GetEntitySettings()->GetOwnerGo()
                                                                    : nullptr;
    // "<folder>/<debug name> [Entity]".
    m_oMark.m_sName.Clear();
    // Without an owner object the name comes out as "/ [Entity]".
    if (go)
        m_oMark.m_sName = go->GetFolder();
    m_oMark.m_sName.AppendCStr("/");
    if (go)
    {
        qCTString<qChar> name;
        go->GetDebugName(name);
        m_oMark.m_sName.Append(name);
    }
    m_oMark.m_sName.AppendCStr(" [Entity]");
    m_oMark.m_pOwner = go;
}

void qCEntityCpntDetourMarkArea::UnbindPersistentData()
{
    m_oMark.m_sName.Clear();
    m_oMark.m_pOwner = nullptr;
    SetEntityListeners(false);
    Place();
    LeaveWorld();
    qIEntityCpnt::UnbindPersistentData();
}

// Called from both the unbind and the destructor, so it may run twice; the link test keeps a mark
// that is already out from being unlinked again.
void qCEntityCpntDetourMarkArea::LeaveWorld()
{
    if (m_pSceneContext)
        m_pSceneContext->m_oWorld.m_vRebuildFinishedListeners.Remove({this, &_OnNavMeshRebuilt});
    if (m_oMark.IsLinked())
        qCTNodeList<qSDetourAreaMark>::Unlink(&m_oMark);
}

// m_bFollowing turns a repeated call into a no-op, so no listener is appended twice. The delegates
// are built anew from the same methods and object on each call, which lets Remove match those
// appended earlier.
void qCEntityCpntDetourMarkArea::SetEntityListeners(bool add)
{
    if (!m_pEntity || add == m_bFollowing)
        return;
    const qSDelegate moved = Vec3Listener::FromMember<&qCEntityCpntDetourMarkArea::_OnEntityMoved>(this);
    const qSDelegate rotated = RotationListener::FromMember<&qCEntityCpntDetourMarkArea::_OnEntityRotated>(this);
    if (add)
    {
        m_pEntity->m_vPositionListeners.Append(moved);
        m_pEntity->m_vRotationListeners.Append(rotated);
        // Scale shares the position delegate: both pass a vector, and Place reads the values from
        // the entity, not from the argument.
        m_pEntity->m_vScaleListeners.Append(moved);
    }
    else
    {
        m_pEntity->m_vPositionListeners.Remove(moved);
        m_pEntity->m_vRotationListeners.Remove(rotated);
        m_pEntity->m_vScaleListeners.Remove(moved);
    }
    m_bFollowing = add;
}

void qCEntityCpntDetourMarkArea::_OnEntityMoved(const qCVec3&)
{
    Place();
}

void qCEntityCpntDetourMarkArea::_OnEntityRotated(const qCQuaternion&)
{
    Place();
}

// Forced, because the inversion itself has not changed and SetInverted would otherwise return
// before writing any flags after the rebuild. Listeners are sent the current value again too.
void qCEntityCpntDetourMarkArea::_OnNavMeshRebuilt(void* self, bool)
{
    auto* cpnt = static_cast<qCEntityCpntDetourMarkArea*>(self);
    cpnt->SetInverted(cpnt->m_bInverted, true);
}

// A mask of 0xFF is replaced by the mark's own. Callers that have already ANDed their mask with
// the mark's reach 0xFF only when the mark's mask is 0xFF too, so the replacement changes nothing
// for them.
void qCEntityCpntDetourMarkArea::ApplyFlags(u8 value, u8 mask)
{
    if (!m_pSceneContext)
        return;
    qSDetourMarkOptions options{qCDetourFlagSet{value},
                                qCDetourFlagSet{mask == kMarkMask ? m_oMark.m_oMask.m_u8Flags : mask}};
    options.m_bFullyInside = true;
    options.m_bIncludeInactive = false;
    options.m_bGrowByAgentRadius = m_oMark.m_bGrowByAgentRadius;
    m_pSceneContext->m_oWorld.MarkAreaOrientedBox(m_oMark, options);
}

// The complement is cut to the low six bits: value 0x05 becomes 0x3A. The mask is the overlap of
// mark and input, so 0x0F with 0x03 gives 0x03, and without settings it is 0. The state is stored
// and published even when there is no scene context to write to.
void qCEntityCpntDetourMarkArea::SetInverted(bool inverted, bool force)
{
    if (inverted == m_bInverted && !force)
        return;
    m_bInverted = inverted;
    const u8 inputMask = GetMarkSettings() ? GetMarkSettings()->m_oInputMask.m_u8Flags : 0;
    const u8 value = m_oMark.m_oValue.m_u8Flags;
    ApplyFlags(inverted ? u8(~value & 0x3F) : value, u8(m_oMark.m_oMask.m_u8Flags & inputMask));
    PublishEntityValue(m_vInvertedListeners, qCEntityValueUnionArg(m_bInverted));
}

// The box is carried through the matrix of the last Place, so the area follows the entity as last
// placed.
void qCEntityCpntDetourMarkArea::QueueRebuild()
{
    if (!m_pSceneContext)
        return;
    qCBox3 area;
    area.SetTransformed(m_m4Transform, m_oMark.m_oBox);
    m_pSceneContext->m_oWorld.QueueRebuildInBox(area);
}

// Starts again from the plain state under the mark's full mask, not just the input's bits. The
// reset is not published here; OnActivate does that after the call.
void qCEntityCpntDetourMarkArea::Reapply()
{
    Place();
    m_bInverted = false;
    ApplyFlags(m_oMark.m_oValue.m_u8Flags, m_oMark.m_oMask.m_u8Flags);
}

// Leaves m_bInverted alone and tells no listener, so the next unforced SetInverted still compares
// against the state from before this write.
void qCEntityCpntDetourMarkArea::ApplyInvertedMasked(u8 mask)
{
    ApplyFlags(u8(~m_oMark.m_oValue.m_u8Flags & 0x3F), u8(mask & m_oMark.m_oMask.m_u8Flags));
}

void qCEntityCpntDetourMarkArea::ApplyMasked(u8 mask)
{
    ApplyFlags(m_oMark.m_oValue.m_u8Flags, u8(mask & m_oMark.m_oMask.m_u8Flags));
}

// An unchanged input costs one comparison. An input already true at activation causes its first
// inversion here, since Reapply has set the state to false.
void qCEntityCpntDetourMarkArea::PostUpdate(const qSTime&)
{
    SetInverted(m_oInput.GetValue().GetBool(), false);
}

qCEntityValueListeners* qCEntityCpntDetourMarkArea::GetValueListeners(u32 valueId)
{
    if (valueId == kInvertedValueId)
        return &m_vInvertedListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}

void qCEntityCpntDetourMarkArea::OnActivate()
{
    if (!IsPhaseRegistered(EntityPhase_PostUpdate))
        RegisterPostUpdate(kPostUpdatePriority);
    Reapply();
    // Sent even if the state was false before, so listeners get a value at every activation.
    PublishEntityValue(m_vInvertedListeners, qCEntityValueUnionArg(false));
}

// Only the per-frame update stops: the mark stays in the world until the unbind, and no flags are
// taken back from the polygons.
void qCEntityCpntDetourMarkArea::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_PostUpdate))
        UnregisterPostUpdate(kPostUpdatePriority);
}

void qCEntityCpntDetourMarkArea::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    if (!renderer)
        return;
    const qIDebugDrawFlags* flags = qIDebugDrawFlags::GetInstance();
    // One of three switches is enough: the settings' own, the view's request or the global
    // environment flag. A null pointer counts as that switch being off.
    if (!(m_pSettings && m_pSettings->m_bDebugDraw) && !(params && params->IsRequested()) &&
        !(flags && flags->IsFlagActive(qCDetourSceneContext::kEnvironmentFlagId)))
        return;
    // In the view's colour (the mark's flags colour with the view's opacity).
    const qSImDrawParams draw(params ? params->m_cColor : qSEntityDebugDrawParams().m_cColor);
    m_oMark.DebugDraw(*renderer, draw);
    const auto* settings = GetMarkSettings();
    if (settings && settings->m_bSeeThrough)
        m_oMark.DebugDraw(*renderer, SeeThroughParams(draw, settings->m_fSeeThroughAlpha));
}
