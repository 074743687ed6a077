/*
 * Turns an owner's placement, and optionally an end object's, into the two ends of one off-mesh
 * link and registers that link with a tiled mesh. PlaceLink computes the ends, GetTargetMesh picks
 * the mesh, and Refresh leaves the old mesh, places the link and adds it again. Entering the scene
 * only places the link and starts listening; a later owner move calls Refresh if following is on.
 * Opening and closing push flags into built tiles without changing the registration. The component
 * owns its link and a load replaces it, so a reference from GetLink must not be kept across a
 * load.
 */
#include "navigation/navmesh/DetourOffMeshLinkGo.h"

#include "entity/gameplay/StoredLayout.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Quaternion.h"
#include "meta/GoPtrMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "navigation/navmesh/DetourCategory.h"
#include "navigation/navmesh/DetourMultiTileNavMeshGo.h"
#include "navigation/navmesh/DetourNavMeshByTiles.h"
#include "navigation/navmesh/DetourNavMeshByTilesGo.h"
#include "navigation/navmesh/DetourOffMeshLink.h"

Q_META_CLASS_REGISTER(qCDetourOffMeshLinkGoCpt, qCGoComponent, MetaClassOption_NoCopy,
                      &qCDetourOffMeshLinkGoCpt::_RegisterMembers)
Q_META_CLASS_REGISTER(qCBasicDetourOffMeshLinkGo, qCPosRotGo, MetaClassOption_NoCopy,
                      &qCBasicDetourOffMeshLinkGo::_RegisterMembers)

namespace
{
// The caller owns the result. Its ends lie 2 apart along X, not at the link class's own defaults
// of z -1 and z 1, and keep these values until PlaceLink runs with an owner.
qCDetourOffMeshLink* MakeDefaultLink()
{
    auto* link = new qCDetourOffMeshLink();
    link->SetEnds(qCVec3(0.0f, 0.0f, 0.0f), qCVec3(2.0f, 0.0f, 0.0f));
    return link;
}
} // namespace

// --- Component ---------------------------------------------------------------------------------------

void qCDetourOffMeshLinkGoCpt::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Detour offMesh link component"_qs);
}

qCDetourOffMeshLinkGoCpt::qCDetourOffMeshLinkGoCpt()
    : m_oNavMeshGo(this, 1), m_oMultiTileNavMeshGo(this, 1), m_oEndGo(this, 1), m_pLink(MakeDefaultLink())
{
}

qCDetourOffMeshLinkGoCpt::~qCDetourOffMeshLinkGoCpt()
{
    // Stops the owner from calling into a destroyed component; it does nothing if the scene exit
    // has already done so. Deleting the link then takes it out of its mesh.
    SetOwnerListeners(false);
    delete m_pLink;
}

bool qCDetourOffMeshLinkGoCpt::Serialize(qISerializer& s)
{
    if (!qCGoComponent::Serialize(s) || !m_oNavMeshGo.Serialize(s))
        return false;
    // The minor decides which fields are present, not their order. Minor 1, for example, holds the
    // nav-mesh pointer, the link and the two switches, but neither the multi-tile pointer nor the
    // end object.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    if ((minor >= 2 && !m_oMultiTileNavMeshGo.Serialize(s)) || (minor >= 3 && !m_oEndGo.Serialize(s)))
        return false;
    bool ok = true;
    if (s.IsSaving())
    {
        qCDetourOffMeshLink* link = m_pLink;
        ok = SerializeTypedReference(s, link, nullptr);
    }
    else if (s.IsReleasing())
    {
        // The load takes back what it made, the link it gave this component included.
        if (m_bLinkFromLoad)
            m_pLink = MakeDefaultLink();
        // With the flag cleared, a second release keeps the default link just made instead of
        // overwriting its pointer and leaking it.
        m_bLinkFromLoad = false;
        qCDetourOffMeshLink* none = nullptr;
        ok = SerializeTypedReference(s, none, nullptr);
    }
    else
    {
        // The old link is destroyed before the read, so m_pLink stays null until the end of this
        // branch and nothing in between may use it.
        delete m_pLink;
        m_pLink = nullptr;
        m_bLinkFromLoad = false;
        qCDetourOffMeshLink* read = nullptr;
        ok = SerializeTypedReference(s, read, nullptr);
        // The destructor deletes whatever m_pLink holds, so a link is kept only if its ownership
        // passes to this component. Otherwise the reference is given back and the load fails,
        // still leaving a default link.
        if (ok && read && !s._TakeOwnership(read, "an off-mesh link component's link"))
        {
            s._ReleaseReference(read);
            read = nullptr;
            ok = false;
        }
        // Never without a link (a stored null included): every operation reads it.
        m_bLinkFromLoad = ok && read;
        m_pLink = m_bLinkFromLoad ? read : MakeDefaultLink();
    }
    return ok && (minor < 1 || (s.SerializeBool(m_bStoredSwitch, nullptr) && s.SerializeBool(m_bFollowOwner, nullptr)));
}

void qCDetourOffMeshLinkGoCpt::OnEnterScene()
{
    qCGoComponent::OnEnterScene();
    PlaceLink();
    m_oNavMeshGo.Get(GoPtrReason_Other);
    m_oMultiTileNavMeshGo.Get(GoPtrReason_Other);
    m_oEndGo.Get(GoPtrReason_Other);
    SetOwnerListeners(true);
}

void qCDetourOffMeshLinkGoCpt::OnSceneChanged()
{
    qCGoComponent::OnSceneChanged();
    m_oNavMeshGo._Reresolve();
    m_oMultiTileNavMeshGo._Reresolve();
    m_oEndGo._Reresolve();
}

void qCDetourOffMeshLinkGoCpt::OnExitScene()
{
    // Listening ends before the pointers are released, so an owner move cannot run Refresh with
    // its targets already gone.
    SetOwnerListeners(false);
    m_oNavMeshGo.Unresolve();
    m_oMultiTileNavMeshGo.Unresolve();
    m_oEndGo.Unresolve();
    qCGoComponent::OnExitScene();
}

void qCDetourOffMeshLinkGoCpt::SetOwnerListeners(bool add)
{
    // Removal uses the remembered owner, so the listener is taken off the same object it was put
    // on. The test below makes repeated calls harmless: adding twice or removing twice does
    // nothing.
    qCGameObject* owner = add ? GetOwnerGo() : m_pListenedOwner;
    if (!owner || add == (m_pListenedOwner != nullptr))
        return;
    const auto moved = qCGameObject::TransformListeners::Delegate::FromMember<&qCDetourOffMeshLinkGoCpt::_OnOwnerMoved>(this);
    owner->SetTransformListeners(moved, moved, add);
    m_pListenedOwner = add ? owner : nullptr;
}

void qCDetourOffMeshLinkGoCpt::_OnOwnerMoved(u32)
{
    if (m_bFollowOwner)
        Refresh();
}

void qCDetourOffMeshLinkGoCpt::PlaceLink()
{
    // The radius and direction settings are copied even without an owner; only the ends need one
    // and otherwise stay as they were.
    m_pLink->m_fRadius = m_fRadius;
    m_pLink->m_bUseRadius = m_bUseOwnRadius;
    m_pLink->m_bBidirectional = m_bBidirectional;
    const qCGameObject* owner = GetOwnerGo();
    if (!owner)
        return;
    const qCQuaternion rotation = owner->GetWorldRotation();
    const qCVec3 position = owner->GetWorldPosition();
    const qCVec3 start = rotation.Rotate(m_v3StartOffset) + position;
    const qCGameObject* end = m_oEndGo.GetTarget();
    // An end object's world position is used as it is, without the end offset. Otherwise the
    // offset turns with the owner: at (10, 0, 5) with no rotation, an offset of (2, 0, 0) gives an
    // end at (12, 0, 5).
    m_pLink->SetEnds(start, end ? end->GetWorldPosition() : rotation.Rotate(m_v3EndOffset) + position);
}

qCDetourNavMeshByTiles* qCDetourOffMeshLinkGoCpt::GetTargetMesh() const
{
    if (const auto* meshGo = static_cast<const qCBasicDetourNavMeshByTilesGo*>(m_oNavMeshGo.GetTarget()))
        return &meshGo->GetMesh();
    const auto* multiGo = static_cast<const qCBasicDetourMultiTileNavMeshGo*>(m_oMultiTileNavMeshGo.GetTarget());
    return multiGo ? &multiGo->GetMesh() : nullptr;
}

void qCDetourOffMeshLinkGoCpt::Refresh()
{
    // The link leaves before its ends change. LeaveNavMesh is used because RemoveFromNavMesh would
    // also disable the link, and an open link would then come back closed after each move.
    if (m_pLink->IsRegistered())
        m_pLink->LeaveNavMesh();
    PlaceLink();
    qCDetourNavMeshByTiles* mesh = GetTargetMesh();
    // Without a mesh, or with an end outside its grid, the link stays unregistered until a later
    // Refresh succeeds.
    if (mesh && m_pLink->IsInsideGrid(*mesh))
        mesh->AddOffMeshLink(*m_pLink);
}

void qCDetourOffMeshLinkGoCpt::SetEnabled(bool enabled)
{
    m_pLink->m_bEnabled = enabled;
    // A disabled link has effective flags 0, which share no bit with any include mask, so Detour's
    // standard filter refuses its connections. A link in no mesh only stores the switch.
    m_pLink->UpdateFlagsInNavMesh();
}

void qCDetourOffMeshLinkGoCpt::OpenLink()
{
    SetEnabled(true);
}

void qCDetourOffMeshLinkGoCpt::CloseLink()
{
    SetEnabled(false);
}

void qCDetourOffMeshLinkGoCpt::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams&)
{
    // Drawn against the mesh the link goes into: its radius, lift and grid decide the drawing.
    const qCDetourNavMeshByTiles* mesh = GetTargetMesh();
    if (renderer && mesh && m_pLink)
        m_pLink->DebugDraw(*renderer, *mesh);
}

// --- Object --------------------------------------------------------------------------------------------

void qCBasicDetourOffMeshLinkGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCBasicDetourOffMeshLinkGo;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Basic detour offMesh Link"_qs);
    SetClassCategory(meta, GetDetourCategory());
    Q_META_ATTRIBUTE(meta, C, m_bOpenAtStart, 0x0000AF2Au);
    RegisterMetaMethod<C>(meta, 0x0000AF29u, "Sc_Open"_qs, &C::Sc_Open);
    RegisterMetaMethod<C>(meta, 0x0000AF28u, "Sc_Close"_qs, &C::Sc_Close);
}

qCBasicDetourOffMeshLinkGo::qCBasicDetourOffMeshLinkGo()
{
    AddComponent(&m_oLink, ""_qs);
}

qCBasicDetourOffMeshLinkGo::~qCBasicDetourOffMeshLinkGo()
{
    // The component is a member and dies before the base class part, so it must be taken off the
    // object's list here.
    RemoveComponent(&m_oLink);
}

bool qCBasicDetourOffMeshLinkGo::Serialize(qISerializer& s)
{
    return qCPosRotGo::Serialize(s) && s.SerializeObject(m_oLink, nullptr) &&
           s.SerializeBool(m_bOpenAtStart, nullptr);
}

void qCBasicDetourOffMeshLinkGo::OnGameStart()
{
    qCPosRotGo::OnGameStart();
    // Overrides whatever enabled state the link had before the game started.
    if (m_bOpenAtStart)
        m_oLink.OpenLink();
    else
        m_oLink.CloseLink();
}

void qCBasicDetourOffMeshLinkGo::GetRotateAxes(bool out[3]) const
{
    out[0] = out[1] = out[2] = false;
}
