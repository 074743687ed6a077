/*
 * Places area marks in a level and keeps the navigation polygons under them flagged. The component
 * links its record into the scene's Detour world on entry, follows its owner through transform
 * listeners, and writes its flags again after each navigation mesh rebuild. The object embeds that
 * component, routes its scripts through one Apply method and saves the inversion. Placement has
 * two forms: an oriented mark keeps its local box and puts the owner's placement in the matrix,
 * while an axis-aligned one moves the box and has an identity matrix. Code that moves or resizes
 * the mark takes the old world area first, so that a rebuild covers both places.
 */
#include "navigation/navmesh/DetourAreaMarkGo.h"

#include "game_framework/GameScene.h"
#include "game_framework/GoDebugDrawParams.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "maths/Quaternion.h"
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"
#include "entity/gameplay/StoredLayout.h"
#include "navigation/navmesh/DetourCategory.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourSceneContext.h"

#include <algorithm>

Q_META_CLASS_REGISTER(qCDetourAreaMarkGoCpt, qCGoComponent, MetaClassOption_NoCopy,
                      &qCDetourAreaMarkGoCpt::_RegisterMembers)
Q_META_CLASS_REGISTER(qCBasicDetourAreaMarkGoState, qIGoState, MetaClassOption_None,
                      &qCBasicDetourAreaMarkGoState::_RegisterMembers)
Q_META_CLASS_REGISTER(qCBasicDetourAreaMarkGo, qCPosRotGo, MetaClassOption_NoCopy,
                      &qCBasicDetourAreaMarkGo::_RegisterMembers)

namespace
{
// The record's name in the world's messages: folder, "/", debug name, the kind.
void NameMark(qSDetourAreaMark& mark, const qCGameObject& owner, const char* kind)
{
    qCTString<qChar> name;
    owner.GetDebugName(name);
    mark.m_sName = owner.GetFolder();
    mark.m_sName.AppendCStr("/");
    mark.m_sName.Append(name);
    mark.m_sName.AppendCStr(kind);
}

qCMatrix4 PlacementMatrix(const qCQuaternion& rotation, const qCVec3& position)
{
    qCMatrix4 m;
    m.SetRotationFromQuaternion(rotation);
    m.SetTranslation(position);
    return m;
}
} // namespace

// --- Component ---------------------------------------------------------------------------------------

void qCDetourAreaMarkGoCpt::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Detour area mark"_qs);
}

qCDetourAreaMarkGoCpt::qCDetourAreaMarkGoCpt()
{
    // The record points into this very component, so the matrix lives exactly as long as the
    // record does.
    m_oMark.m_pTransform = &m_m4Transform;
}

qCDetourAreaMarkGoCpt::~qCDetourAreaMarkGoCpt()
{
    // After a normal OnExitScene both calls find nothing left to do, as the listened owner and the
    // scene context are already null.
    SetTransformListeners(false);
    LeaveWorld();
}

bool qCDetourAreaMarkGoCpt::Serialize(qISerializer& s)
{
    if (!qCGoComponent::Serialize(s) || !m_oMark.Serialize(s))
        return false;
    m_oMark.m_pTransform = &m_m4Transform;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    // Takes the value of stored flags that no longer have a field; they still have to be read to
    // keep the stream in step.
    bool dropped = false;
    if (minor >= 1 && !::Serialize(s, m_oLocalBox))
        return false;
    if (minor >= 9)
        for (u32 r = 0; r < 4; ++r)
            for (u32 c = 0; c < 4; ++c)
                if (!s.SerializeFloat(m_m4Transform.m_af[r][c], "value[]"))
                    return false;
    if (minor == 8 && !s.SerializeBool(dropped, nullptr))
        return false;
    if (minor >= 1 && !s.SerializeBool(m_bRebuildNavMesh, nullptr))
        return false;
    if (minor <= 6)
    {
        // The old switches (no behaviour reads them) in their stored order: first, third, second, fourth, fifth.
        static constexpr u32 kOrder[5] = {0, 2, 1, 3, 4};
        // The minor from which each entry of kOrder is stored. Minor 1 reads slots 0 and 2, minor
        // 2 adds slot 1, and minors 3 to 6 read all five.
        static constexpr u32 kFrom[5] = {1, 1, 2, 3, 3};
        for (u32 i = 0; i < 5; ++i)
            if (minor >= kFrom[i] && !s.SerializeBool(m_abLegacy[kOrder[i]], nullptr))
                return false;
    }
    // Minor 8 drops two flags in all: one before the rebuild flag and this one after it.
    if (minor >= 4 && minor <= 8 && !s.SerializeBool(dropped, nullptr))
        return false;
    return (minor < 4 || s.SerializeBool(m_bDrawBox, nullptr)) &&
           (minor < 5 || s.SerializeBool(m_bFullyInside, nullptr)) &&
           (minor < 6 || s.SerializeBool(m_bDrawGrownBox, nullptr));
}

qCDetourWorld* qCDetourAreaMarkGoCpt::GetWorld() const
{
    return m_pSceneContext ? &m_pSceneContext->m_oWorld : nullptr;
}

void qCDetourAreaMarkGoCpt::OnEnterScene()
{
    qCGoComponent::OnEnterScene();
    // The context has to be found before GetWorld is used below, since the world is reached
    // through it.
    m_pSceneContext = FindDetourSceneContext(GetScene());
    if (m_bTrackTransform)
        SetTransformListeners(true);
    if (qCDetourWorld* world = GetWorld())
    {
        world->AddAreaMark(m_oMark);
        world->m_vRebuildFinishedListeners.Append({this, &_OnNavMeshRebuilt});
    }
    const qCGameObject* owner = GetOwnerGo();
    if (m_bOriented && owner)
        m_m4Transform = PlacementMatrix(owner->GetRotation(), owner->GetPosition());
    else
        m_m4Transform.SetIdentity();
    UpdateMark();
    // Each entry starts with the plain flags, whatever was applied during an earlier stay in a
    // scene.
    m_bInverted = false;
    if (owner)
    {
        NameMark(m_oMark, *owner, " [GO]");
        m_oMark.m_pOwner = const_cast<qCGameObject*>(owner);
    }
}

void qCDetourAreaMarkGoCpt::OnExitScene()
{
    m_oMark.m_sName.Clear();
    m_oMark.m_pOwner = nullptr;
    SetTransformListeners(false);
    LeaveWorld();
    qCGoComponent::OnExitScene();
}

void qCDetourAreaMarkGoCpt::LeaveWorld()
{
    // The world is reached through the scene context, so the listener must go before the context
    // is cleared. Left in place, it would call a component that has gone.
    if (qCDetourWorld* world = GetWorld())
        world->m_vRebuildFinishedListeners.Remove({this, &_OnNavMeshRebuilt});
    if (m_oMark.IsLinked())
        qCTNodeList<qSDetourAreaMark>::Unlink(&m_oMark);
    m_pSceneContext = nullptr;
}

void qCDetourAreaMarkGoCpt::SetTransformListeners(bool add)
{
    // Removal uses the remembered owner, so the listeners come off the object they were put on.
    // When adding, a remembered owner means they are already there, and the call does nothing
    // instead of adding them twice.
    qCGameObject* owner = add ? GetOwnerGo() : m_pListenedOwner;
    if (!owner || add == (m_pListenedOwner != nullptr))
        return;
    owner->SetTransformListeners(
        qCGameObject::TransformListeners::Delegate::FromMember<&qCDetourAreaMarkGoCpt::_OnTransformChanged>(this),
        qCGameObject::TransformListeners::Delegate::FromMember<&qCDetourAreaMarkGoCpt::_OnMovedBy>(this), add);
    m_pListenedOwner = add ? owner : nullptr;
}

void qCDetourAreaMarkGoCpt::TrackTransform()
{
    if (m_bTrackTransform)
        return;
    m_bTrackTransform = true;
    if (IsInScene())
        SetTransformListeners(true);
}

// Rebuilds the record's box from the local box, so repeated calls do not add up. An axis-aligned
// local box from -1 to 1 with its owner at (10, 0, 5) becomes 9 to 11, -1 to 1 and 4 to 6. An
// oriented mark stops before the translation, as its matrix already holds the position and would
// apply it a second time.
void qCDetourAreaMarkGoCpt::UpdateMark()
{
    m_oMark.m_pTransform = &m_m4Transform;
    m_oMark.m_oBox = m_oLocalBox;
    if (m_bOriented)
        return;
    if (const qCGameObject* owner = GetOwnerGo())
        m_oMark.m_oBox.Translate(owner->IsPlaying() ? owner->GetWorldPosition() : owner->GetPosition());
}

qCBox3 qCDetourAreaMarkGoCpt::GetWorldArea() const
{
    qCBox3 area;
    area.SetTransformed(m_m4Transform, m_oMark.m_oBox);
    return area;
}

// The argument matters only to an oriented mark, whose matrix takes either the world placement or
// the owner's own. For an axis-aligned mark UpdateMark chooses the position by whether the owner
// is playing.
void qCDetourAreaMarkGoCpt::TakeOwnerPlacement(bool world)
{
    const qCGameObject* owner = GetOwnerGo();
    if (m_bOriented && owner)
        m_m4Transform = world ? PlacementMatrix(owner->GetWorldRotation(), owner->GetWorldPosition())
                              : PlacementMatrix(owner->GetRotation(), owner->GetPosition());
    else
        m_m4Transform.SetIdentity();
    UpdateMark();
}

void qCDetourAreaMarkGoCpt::_OnMovedBy(u32)
{
    TakeOwnerPlacement(true);
}

void qCDetourAreaMarkGoCpt::_OnTransformChanged(u32)
{
    // Taken before the placement changes, as the old area can't be worked out afterwards.
    const qCBox3 old = GetWorldArea();
    TakeOwnerPlacement(false);
    if (m_bRebuildNavMesh)
        QueueRebuild(old);
}

void qCDetourAreaMarkGoCpt::QueueRebuild(const qCBox3& oldArea)
{
    qCBox3 area = GetWorldArea();
    // One box spans both places: a mark moved from 0 to 2 on X to 5 to 7 queues 0 to 7. The old
    // place must be rebuilt to lose the mark and the new one to get it.
    area.AddBox(oldArea);
    QueueRebuildInBox(area);
}

void qCDetourAreaMarkGoCpt::QueueRebuildInBox(const qCBox3& box)
{
    if (qCDetourWorld* world = GetWorld())
        world->QueueRebuildInBox(box);
}

bool qCDetourAreaMarkGoCpt::IsRebuildingNavMesh() const
{
    const qCGameObject* owner = GetOwnerGo();
    // A component without an owner counts as not playing, so the flag alone decides.
    return m_bRebuildNavMesh && !(owner && owner->IsPlaying());
}

void qCDetourAreaMarkGoCpt::SetOriented(bool oriented)
{
    if (oriented == m_bOriented)
        return;
    m_bOriented = oriented;
    // Outside a scene only the choice is kept; OnEnterScene places the mark by it.
    if (!IsInScene())
        return;
    // The orientation flag has changed by now, but the matrix and the box are still the old pair,
    // so this is the area before the switch.
    const qCBox3 old = GetWorldArea();
    TakeOwnerPlacement(false);
    // A change of orientation queues a rebuild only if the scene allows it as well.
    if (IsRebuildingNavMesh() && GetScene() && GetScene()->m_bRebuildOnMarkOrientation)
        QueueRebuild(old);
}

void qCDetourAreaMarkGoCpt::SetLocalBox(const qCBox3& box)
{
    const qCBox3 old = GetWorldArea();
    m_oLocalBox = box;
    UpdateMark();
    if (IsRebuildingNavMesh())
        QueueRebuild(old);
}

void qCDetourAreaMarkGoCpt::SetPriority(i32 priority)
{
    m_oMark.m_iPriority = priority;
    if (!m_oMark.IsLinked())
        return;
    // The record is taken out and added again so that the world can list it by its new priority.
    // An unlinked record just keeps the number until it enters a world.
    qCTNodeList<qSDetourAreaMark>::Unlink(&m_oMark);
    if (qCDetourWorld* world = GetWorld())
        world->AddAreaMark(m_oMark);
    if (m_bRebuildNavMesh)
        QueueRebuildInBox(GetWorldArea());
}

void qCDetourAreaMarkGoCpt::ApplyFlags(u8 value, u8 mask)
{
    qCDetourWorld* world = GetWorld();
    if (!world)
        return;
    // kStoredMask is replaced by the record's mask: with a stored mask of 0x3F, a mask argument of
    // 0xFF becomes 0x3F, while 0x04 is used as given.
    qSDetourMarkOptions options{qCDetourFlagSet{value},
                                qCDetourFlagSet{mask == kStoredMask ? m_oMark.m_oMask.m_u8Flags : mask}};
    options.m_bFullyInside = m_bFullyInside;
    options.m_bIncludeInactive = false;
    options.m_bGrowByAgentRadius = m_oMark.m_bGrowByAgentRadius;
    if (m_bOriented)
        world->MarkAreaOrientedBox(m_oMark, options);
    else
    {
        // An axis-aligned mark has an identity matrix once placed, so this translation adds
        // nothing to the position UpdateMark has already put in the box.
        qCBox3 box = m_oMark.m_oBox;
        box.Translate(m_m4Transform.GetTranslation());
        world->MarkAreaBox(box, options);
    }
}

void qCDetourAreaMarkGoCpt::ApplyCurrent()
{
    const u8 value = m_oMark.m_oValue.m_u8Flags;
    // Inversion flips the low six bits and clears the rest: 0x05 gives 0x3A, and so does 0x45. The
    // stored value itself is not changed, so inverting again starts from the same bits.
    ApplyFlags(m_bInverted ? u8(~value & 0x3F) : value, kStoredMask);
}

void qCDetourAreaMarkGoCpt::ApplyStoredFlags()
{
    // The choice is remembered before it is applied, because ApplyCurrent reads it now and again
    // after each rebuild.
    m_bInverted = false;
    ApplyCurrent();
}

void qCDetourAreaMarkGoCpt::ApplyInvertedStoredFlags()
{
    m_bInverted = true;
    ApplyCurrent();
}

void qCDetourAreaMarkGoCpt::_OnNavMeshRebuilt(void* self, bool)
{
    // A tile build marks with the stored value, so an inverted mark would fall back to its plain
    // flags if they were not applied again here.
    static_cast<qCDetourAreaMarkGoCpt*>(self)->ApplyCurrent();
}

bool qCDetourAreaMarkGoCpt::CountCoveredPolygons(u32& count, bool fullyInside) const
{
    // The count is zero even when the call fails for want of a world.
    count = 0;
    const qCDetourWorld* world = GetWorld();
    if (!world)
        return false;
    qSDetourMarkOptions options{m_oMark.m_oValue, m_oMark.m_oMask};
    // The caller's choice is used here, not the member that ApplyFlags goes by.
    options.m_bFullyInside = fullyInside;
    options.m_bGrowByAgentRadius = m_oMark.m_bGrowByAgentRadius;
    return m_bOriented ? world->CountPolysInOrientedBox(m_oMark, options, count)
                       : world->CountPolysInBox(m_oMark.m_oBox, options, count);
}

void qCDetourAreaMarkGoCpt::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    const qIDebugDrawFlags* flags = qIDebugDrawFlags::GetInstance();
    if (!renderer || !flags || !flags->IsFlagActive(qCDetourSceneContext::kEnvironmentFlagId))
        return;
    const qSImDrawParams& draw = params.m_oDrawParams;
    DrawMark(*renderer, draw);
    if (m_bSeeThrough)
    {
        DrawMark(*renderer, SeeThroughParams(draw, m_fSeeThroughAlpha));
    }
}

void qCDetourAreaMarkGoCpt::DrawMark(qCImRenderer& renderer, const qSImDrawParams& params)
{
    if (m_bDrawBox)
        m_oMark.DebugDraw(renderer, params);
    const qCVec3 half = m_oMark.m_oBox.GetExtent() * 0.5f;
    const qCGameObject* owner = GetOwnerGo();
    const qCDetourWorld* world = GetWorld();
    if (!m_oMark.m_bGrowByAgentRadius || !m_bDrawGrownBox || !owner || !world || half[0] < 0.0f || half[1] < 0.0f ||
        half[2] < 0.0f)
        return;
    // The amount to grow by depends on the mesh, so without an active one around the owner no
    // grown box is drawn.
    if (const qCDetourNavMeshByTiles* mesh = world->FindActiveNavMesh(owner->GetWorldPosition(), half))
    {
        qCBox3 grown = m_oMark.m_oBox;
        // The growth is the sum of both sizes: a cell width of 0.3 and a walkable radius of 0.6
        // give 0.9.
        grown.InflateBy(mesh->m_oConfig.GetProbeCellWidth() + mesh->m_oConfig.GetWalkableRadius());
        renderer.DrawBox(grown, m_m4Transform, params);
    }
}

// --- State ---------------------------------------------------------------------------------------------

void qCBasicDetourAreaMarkGoState::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Basic Detour Area Mark state"_qs);
}

bool qCBasicDetourAreaMarkGoState::Serialize(qISerializer& s)
{
    return s.SerializeBool(m_bInverted, nullptr);
}

// --- Object --------------------------------------------------------------------------------------------

void qCBasicDetourAreaMarkGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCBasicDetourAreaMarkGo;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Basic detour area mark"_qs);
    SetClassCategory(meta, GetDetourCategory());
    RegisterMetaMethod<C>(meta, 0x0D0D8070u, "Sc_ApplyFlags"_qs, &C::Sc_ApplyFlags);
    RegisterMetaMethod<C>(meta, 0x0D0D8071u, "Sc_ApplyInvertedFlags"_qs, &C::Sc_ApplyInvertedFlags);
    RegisterMetaMethod<C>(meta, 0x0D0D8072u, "Sc_ToggleFlags"_qs, &C::Sc_ToggleFlags);
}

qCBasicDetourAreaMarkGo::qCBasicDetourAreaMarkGo()
{
    for (bool& legacy : m_oMark.m_abLegacy)
        legacy = true;
    AddComponent(&m_oMark, ""_qs);
    // The object is not in a scene yet, so this only sets the wish; the listeners join in
    // OnEnterScene.
    m_oMark.TrackTransform();
}

qCBasicDetourAreaMarkGo::~qCBasicDetourAreaMarkGo()
{
    // The component is a member of this object, so it is taken off the list before its own
    // destructor runs.
    RemoveComponent(&m_oMark);
}

bool qCBasicDetourAreaMarkGo::Serialize(qISerializer& s)
{
    if (!qCPosRotGo::Serialize(s) || !s.SerializeObject(m_oMark, nullptr))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if (minor >= 3 && !s.SerializeBool(m_bUseRotation, nullptr))
        return false;
    if (minor == 1)
        for (u32 i = 0; i < 6; ++i)
        {
            f32 dropped = 0.0f;
            if (!s.SerializeFloat(dropped, nullptr))
                return false;
        }
    return true;
}

void qCBasicDetourAreaMarkGo::OnEnterScene()
{
    // The component must already be in the scene when it is oriented; only then does SetOriented
    // place it again at once.
    qCPosRotGo::OnEnterScene();
    if (m_bUseRotation)
        m_oMark.SetOriented(true);
    // A state loaded before this point is forgotten. For OnGameStart to see it, LoadState has to
    // run after the object has entered.
    ClearPendingRestore();
}

void qCBasicDetourAreaMarkGo::OnExitScene()
{
    // Done before the base class takes the component out of the scene, so the mark is placed again
    // as axis-aligned while it still has its world.
    if (m_bUseRotation)
        m_oMark.SetOriented(false);
    ClearPendingRestore();
    qCPosRotGo::OnExitScene();
}

void qCBasicDetourAreaMarkGo::OnGameStart()
{
    qCPosRotGo::OnGameStart();
    ApplyCurrentFlags();
}

void qCBasicDetourAreaMarkGo::Apply(bool inverted)
{
    // This copy is the one that gets toggled and saved; the component keeps its own for rebuilds.
    // Going through this method keeps the two in step.
    m_bInverted = inverted;
    if (inverted)
        m_oMark.ApplyInvertedStoredFlags();
    else
        m_oMark.ApplyStoredFlags();
}

void qCBasicDetourAreaMarkGo::Sc_ApplyFlags()
{
    Apply(false);
}

void qCBasicDetourAreaMarkGo::Sc_ApplyInvertedFlags()
{
    Apply(true);
}

void qCBasicDetourAreaMarkGo::Sc_ToggleFlags()
{
    Apply(!m_bInverted);
}

void qCBasicDetourAreaMarkGo::ApplyCurrentFlags()
{
    // The pending restore is read but not cleared, so the call from LoadState and the later one
    // from OnGameStart give the same result. With none pending the plain flags are applied, even
    // if a script had inverted them.
    Apply(m_bRestorePending && m_bRestoredInverted);
}

void qCBasicDetourAreaMarkGo::GetDebugBox(qCOBox3& out) const
{
    const bool playing = IsPlaying();
    out.m_m4Transform = PlacementMatrix(playing ? GetWorldRotation() : GetRotation(),
                                        playing ? GetWorldPosition() : GetPosition());
    // The local box is given, as the matrix above already holds the placement; the record's box
    // may have the position added.
    out.m_b3Box = m_oMark.m_oLocalBox;
}

void qCBasicDetourAreaMarkGo::GetRotateAxes(bool out[3]) const
{
    if (m_oMark.IsOriented())
        qCPosRotGo::GetRotateAxes(out);
    else
        out[0] = out[1] = out[2] = false;
}

qIMetaClass* qCBasicDetourAreaMarkGo::GetSaveStateClass() const
{
    return qCBasicDetourAreaMarkGoState::GetStaticMetaClass();
}

void qCBasicDetourAreaMarkGo::SaveState(qIGoState* state)
{
    // The cast relies on the state being of the class that GetSaveStateClass names.
    if (state)
        static_cast<qCBasicDetourAreaMarkGoState*>(state)->m_bInverted = m_bInverted;
}

void qCBasicDetourAreaMarkGo::LoadState(qIGoState* state)
{
    if (!state)
        return;
    // Both fields must be set before ApplyCurrentFlags, which takes the inversion from them.
    m_bRestorePending = true;
    m_bRestoredInverted = static_cast<qCBasicDetourAreaMarkGoState*>(state)->m_bInverted;
    ApplyCurrentFlags();
}
