/*
 * Keeps movable bodies from overlapping on the ground plane, using the nodes that the base
 * component holds in the partitioning. ResolveLinks publishes this body's mode and priority in its
 * agent and starts the neighbour query; OnActivate puts movable bodies into an array step. In that
 * step _CollisionUpdate sets the query box and traverses, each agent found goes through
 * CNeighbourQuery to _TestPair, and the pushes gather in m_v3Soft and m_v3Hard. The update then
 * turns those sums into one entity move per pass.
 */
#include "navigation/gpn/EntityCpntCollisionGpn.h"

#include "app/Scheduler.h"
#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/StoredLayout.h"
#include "kernel/memory/SlabArena.h"
#include "kernel/serialize/Serializer.h"
#include "maths/PartitioningInterfaces.h"
#include "meta/MetaClass.h"

#include <cmath>

namespace
{
void FillCollisionGpnSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Collision GPN"_qs);
    metaClass->SetVersion(qCEntityCpntCollisionGpnSettings::kVersionMajor,
                          qCEntityCpntCollisionGpnSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryGPN());
}

using CollisionStep = qCTArrayScheduleStep<qCEntityCpntCollisionGpn, &qCEntityCpntCollisionGpn::_CollisionUpdate>;
// Used as the half height of the query box, so bodies meet whatever their height; _TestPair
// likewise compares only X and Z.
constexpr f32 kFar = 1e30f;
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntCollisionGpnSettings, qCEntityCpntGpnSettings, MetaClassOption_NoCopy,
                      &FillCollisionGpnSettings)
Q_META_CLASS_REGISTER(qCEntityCpntCollisionGpn, qCEntityCpntGpn, MetaClassOption_NoCopy, nullptr)

// Every node whose agent meets the query box goes to the owner's pair test, through its agent's
// record.
class qCEntityCpntCollisionGpn::CNeighbourQuery : public qIGpnTraverser, public qSEntityArenaObject
{
public:
    explicit CNeighbourQuery(qCEntityCpntCollisionGpn& owner) : m_rOwner(owner) {}
    void Traverse(qCTVector<qCGpn*>& out) override
    {
        (void)out;
        // The out vector stays empty: what the traversal finds ends up in the owner's push sums.
        RunTraversal();
    }
    void VisitNodeAgent(qIPartitioningAgent& agent) override { m_rOwner._TestPair(agent); }
    // Not called: the agent's record decides.
    void Visit(qCGpn* node) override { (void)node; }

private:
    // The owner holds this query in m_pQuery, so the reference outlives it.
    qCEntityCpntCollisionGpn& m_rOwner;
};

// ---------------------------------------------------------------------------------------------
// Settings

qCEntityCpntCollisionGpnSettings::qCEntityCpntCollisionGpnSettings()
{
    m_uGpnId = qCGpnSceneContext::kCollisionId;
}

bool qCEntityCpntCollisionGpnSettings::Serialize(qISerializer& s)
{
    if (!qCEntityCpntGpnSettings::Serialize(s))
        return false;
    // The version is looked up by this class's own meta class, apart from the one the base
    // settings use for their part.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    // Data of minor 0 ends after the push speed; on load the iterations and damping then keep
    // their initial 4 and 1.0.
    return s.SerializeBool(m_bImmovable, "") && s.SerializeObject(m_oPriority, "") &&
           s.SerializeObject(m_oPushSpeed, "") &&
           (minor < 1 || (s.SerializeUInt(m_uIterations, "") && s.SerializeFloat(m_fDamping, "")));
}

const qIMetaClass* qCEntityCpntCollisionGpnSettings::GetCpntMetaClass() const
{
    return qCEntityCpntCollisionGpn::s_pMetaClass;
}

void qCEntityCpntCollisionGpnSettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpntGpnSettings::LoadResources(owner);
    m_oPriority.AcquireValueResources();
    m_oPushSpeed.AcquireValueResources();
}

void qCEntityCpntCollisionGpnSettings::UnloadResources()
{
    m_oPushSpeed.ReleaseValueResources();
    m_oPriority.ReleaseValueResources();
    qCEntityCpntGpnSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------
// Component

qCEntityCpntCollisionGpn::qCEntityCpntCollisionGpn() = default;

// Defined here because m_pQuery can only delete a CNeighbourQuery where that class is complete.
qCEntityCpntCollisionGpn::~qCEntityCpntCollisionGpn() = default;

bool qCEntityCpntCollisionGpn::HasNeighbourQuery() const
{
    return m_pQuery && m_pQuery->IsAttached();
}

void qCEntityCpntCollisionGpn::ResolveLinks()
{
    qCEntityCpntGpn::ResolveLinks();
    const qCEntityCpntCollisionGpnSettings* settings = GetCollisionSettings();
    if (settings)
    {
        m_oPriority.Bind(m_pEntity, settings->m_oPriority);
        m_oPushSpeed.Bind(m_pEntity, settings->m_oPushSpeed);
    }
    // The node tells its neighbours what they need of this body.
    qCGpn& node = GetGpn();
    // Neighbours read the agent's record, not the node, so mode and priority must both be set
    // before UpdateAgent carries them over. The priority can be read only once its picker is bound
    // above.
    node.m_eCollisionMode =
        settings && settings->m_bImmovable ? qCGpn::CollisionMode_Immovable : qCGpn::CollisionMode_Movable;
    node.m_iCollisionPriority = GetPriority();
    node.UpdateAgent();
    m_oPriority.SetChangeCallback(
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntCollisionGpn::_OnPriorityChanged>(this));
    // Without a partitioning there is no query, and _CollisionUpdate returns at once.
    if (qIPartitioning* world = GetGpn().GetPartitioning())
    {
        m_pQuery = std::make_unique<CNeighbourQuery>(*this);
        m_pQuery->Begin(world);
    }
}

void qCEntityCpntCollisionGpn::UnresolveLinks()
{
    // The query goes first, while everything it refers to is still in place. Mode None then makes
    // the neighbours' pair tests pass over this node, once UpdateAgent has published it.
    m_pQuery.reset();
    m_oPriority.SetChangeCallback({});
    GetGpn().m_eCollisionMode = qCGpn::CollisionMode_None;
    GetGpn().UpdateAgent();
    m_oPriority.Unbind();
    m_oPushSpeed.Unbind();
    qCEntityCpntGpn::UnresolveLinks();
}

void qCEntityCpntCollisionGpn::OnActivate()
{
    // Entering the scene set the picker back to its default or global value without a call;
    // the node's agent takes it when it is inserted.
    GetGpn().m_iCollisionPriority = GetPriority();
    qCEntityCpntGpn::OnActivate();
    const qCEntityCpntCollisionGpnSettings* settings = GetCollisionSettings();
    // An immovable body is still found by the others' queries; it just never runs a step of its
    // own. m_bJoined prevents a second entry when activation is repeated.
    if (!settings || settings->m_bImmovable || m_bJoined)
        return;
    if (qCScheduler* scheduler = GetPhaseScheduler(EntityPhase_PostUpdate))
    {
        scheduler->AddToArrayStep<CollisionStep>(this, {kCollisionStepPriority, kCollisionStepTypeId, false, 1});
        m_bJoined = true;
    }
}

void qCEntityCpntCollisionGpn::OnDeactivate()
{
    // The key must repeat the priority and type id given to AddToArrayStep in OnActivate.
    if (m_bJoined)
        if (qCScheduler* scheduler = GetPhaseScheduler(EntityPhase_PostUpdate))
            scheduler->RemoveFromArrayStep(this, qSScheduleStepKey{kCollisionStepPriority, kCollisionStepTypeId});
    m_bJoined = false;
    qCEntityCpntGpn::OnDeactivate();
}

void qCEntityCpntCollisionGpn::_OnPriorityChanged(const qCEntityValueUnion& value)
{
    GetGpn().m_iCollisionPriority = value.GetInt();
    GetGpn().UpdateAgent();
}

// Adds the push that one neighbour causes to the soft or hard sum; nothing moves here. As read
// below, the record's m_afValues hold X, Z and radius, m_pKey the owner entity, m_uFlags the
// collision mode and m_iValue the priority.
void qCEntityCpntCollisionGpn::_TestPair(const qIPartitioningAgent& agent)
{
    // Only the agent's record of its node is read: the agents lie together, the nodes in their
    // owners, apart.
    const qCGpn& own = GetGpn();
    // The query box surrounds this node too, so the traversal can return its own agent.
    if (agent.m_pUser == &own)
        return;
    const qIPartitioningAgent::SUserRecord& node = agent.m_oUserRecord;
    const f32 radii = own.m_fRadius + node.m_afValues[2];
    const f32 dx = own.m_v3Position.m_fX - node.m_afValues[0];
    const f32 dz = own.m_v3Position.m_fZ - node.m_afValues[1];
    const f32 squared = dx * dx + dz * dz;
    // Bodies that just touch do not count, and the negated test also turns away a NaN distance.
    if (!(std::sqrt(squared) < radii))
        return;
    if (node.m_pKey == m_pEntity || node.m_uFlags == qCGpn::CollisionMode_None)
        return;
    f32 factor = 1.0f;
    bool shared = false;
    if (node.m_uFlags == qCGpn::CollisionMode_Movable)
    {
        // Priorities matter only between movable bodies. With 3 against 5 this body takes the
        // whole correction; with 5 against 3 it takes none and leaves it to the other's own step;
        // when equal, each takes half.
        const i32 mine = own.m_iCollisionPriority, theirs = node.m_iValue;
        if (mine > theirs)
            return;
        if (mine == theirs)
        {
            factor = 0.5f;
            shared = true;
        }
    }
    // Centres closer than about 0.0017 give no usable direction, so the push goes along +Z with
    // the distance taken as zero, which avoids dividing by almost nothing.
    qCVec3 u(0.0f, 0.0f, 1.0f);
    f32 distance = 0.0f;
    if (squared > 3e-6f)
    {
        distance = std::sqrt(squared);
        u = qCVec3(dx / distance, 0.0f, dz / distance);
    }
    // Negative while overlapping. Two radii of 1 at distance 1.5 give -0.5, or -0.25 when shared,
    // and the body is pushed that far along u, away from the neighbour.
    const f32 penetration = (distance - radii) * factor;
    if (!(penetration < 0.0f))
        return;
    if (shared)
        m_v3Soft = m_v3Soft + u * -penetration;
    else
    {
        m_v3Hard = m_v3Hard + u * -penetration;
        ++m_uHardCount;
    }
}

void qCEntityCpntCollisionGpn::PrefetchForStep(u32 stage) const
{
    qIEntityCpnt::PrefetchForStep(stage);
    if (stage == 0)
    {
        const char* from = reinterpret_cast<const char*>(&GetGpn());
        const char* end = reinterpret_cast<const char*>(this + 1);
        for (; from < end; from += 64)
            __builtin_prefetch(from);
        // The start need not lie on a cache line boundary, so 64-byte strides can miss the last
        // line: from offset 60 to 130 they touch 60 and 124, but not the line at 128.
        __builtin_prefetch(end - 1);
        return;
    }
    // Fetched in a later stage because m_pQuery itself lies in the memory requested at stage 0.
    if (const char* query = reinterpret_cast<const char*>(m_pQuery.get()))
        for (u32 line = 0; line < sizeof(CNeighbourQuery); line += 64)
            __builtin_prefetch(query + line);
}

void qCEntityCpntCollisionGpn::_CollisionUpdate(const qSTime& time)
{
    const qCEntityCpntCollisionGpnSettings* settings = GetCollisionSettings();
    if (!HasNeighbourQuery() || !settings || !m_pEntity)
        return;
    const u32 passes = settings->m_uIterations;
    for (u32 i = 0; i < passes;)
    {
        // Each pass starts from zero, or the push already applied by the previous pass would be
        // applied again.
        m_v3Soft = m_v3Hard = qCVec3(0.0f, 0.0f, 0.0f);
        m_uHardCount = 0;
        const qCGpn& own = GetGpn();
        const f32 r = own.m_fRadius;
        const qCVec3& p = own.m_v3Position;
        // The box is rebuilt from the node in each pass. Its corners reach beyond the circle, so
        // _TestPair still checks the real distance.
        m_pQuery->m_oQueryBox = qCBox3(p.m_fX - r, -kFar, p.m_fZ - r, p.m_fX + r, kFar, p.m_fZ + r);
        qCTVector<qCGpn*> unused;
        m_pQuery->Traverse(unused);
        m_v3Hard = m_v3Hard * settings->m_fDamping;
        // One hard push cannot conflict with another, so the loop ends; two or more may drive the
        // body into a further neighbour and call for another pass, up to the limit. Only this
        // final kind of pass applies the soft push, hence at most once per update.
        const bool last = m_uHardCount < 2;
        i = last ? passes : i + 1;
        const f32 softSquared = m_v3Soft.GetSquaredNorm();
        if (last && softSquared > 3e-6f)
        {
            const f32 length = std::sqrt(softSquared);
            // Limits the shared correction to the push speed without overshooting: 0.02 s at speed
            // 1 against a length of 0.25 gives a step of 0.02, so 0.08 of the soft vector is
            // added.
            const f32 step = std::fmin(time.m_fElapsed * m_oPushSpeed.GetFloat(), length);
            m_v3Hard = m_v3Hard + m_v3Soft * (step / length);
        }
        // Skips the move when nothing pushed. The pushes have no Y part, so the entity keeps its
        // height.
        if (m_v3Hard.m_fX != 0.0f || m_v3Hard.m_fY != 0.0f || m_v3Hard.m_fZ != 0.0f)
            m_pEntity->SetPosition(m_pEntity->GetPosition() + m_v3Hard, "qCEntityCpntCollisionGpn::StepUpdate");
    }
}
