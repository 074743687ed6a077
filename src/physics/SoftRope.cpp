/*
 * Builds the segment bodies once, then adds them to a physics world and takes them out again on
 * request. The links between segments exist only while the rope is in a world, whereas the bodies
 * and the one capsule shape they share last as long as the rope. The capsules' Y axis runs along
 * the rope, and the links, the placement in SetTransform() and the end pins all measure along it.
 */
#include "physics/SoftRope.h"

#include "meta/MetaClass.h"
#include "physics/BulletWorld.h"

qCBulletSoftRope::qCBulletSoftRope(u32 segments, f32 segmentMass, f32 radius, f32 segmentLength)
    : m_fRadius(radius), m_fHalfHeight(segmentLength * 0.5f), m_oShape(radius, segmentLength)
{
    m_eKind = qSPhysicObjectKind::Other;
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    m_oShape.calculateLocalInertia(segmentMass, inertia);
    m_vpSegments.reserve(segments);
    for (u32 i = 0; i < segments; ++i)
    {
        // No motion state is given, so transforms are read from and written to the bodies
        // directly.
        btRigidBody::btRigidBodyConstructionInfo info(segmentMass, nullptr, &m_oShape, inertia);
        info.m_friction = 4.0f;
        m_vpSegments.push_back(std::make_unique<btRigidBody>(info));
    }
}

// Members are destroyed in reverse order of declaration: pins and links before the segments they
// refer to, and the shared shape after those.
qCBulletSoftRope::~qCBulletSoftRope()
{
    if (m_bInWorld)
        DetachFromWorld();
}

btDiscreteDynamicsWorld* qCBulletSoftRope::LibraryWorld() const
{
    auto* world = static_cast<qCBulletWorld*>(GetWorld());
    return world ? world->GetDynamicsWorld() : nullptr;
}

bool qCBulletSoftRope::AttachToWorld(qIPhysicWorld* world)
{
    // The base call comes first because LibraryWorld() asks GetWorld() for the world.
    qIPhysicObject::AttachToWorld(world);
    btDiscreteDynamicsWorld* library = LibraryWorld();
    if (!library || m_bInWorld)
        return true;
    for (auto& segment : m_vpSegments)
        library->addRigidBody(segment.get());
    // The joint sits just past the capsule's round end: radius 0.1 and length 0.4 give 0.1 + 0.2 +
    // 0.005 = 0.305 from the centre.
    const f32 pivot = m_fRadius + m_fHalfHeight + 0.05f * m_fRadius;
    for (size_t i = 0; i + 1 < m_vpSegments.size(); ++i)
    {
        m_vpLinks.push_back(std::make_unique<btPoint2PointConstraint>(
            *m_vpSegments[i], *m_vpSegments[i + 1], btVector3(0.0f, pivot, 0.0f), btVector3(0.0f, -pivot, 0.0f)));
        library->addConstraint(m_vpLinks.back().get(), false);
    }
    m_bInWorld = true;
    return true;
}

void qCBulletSoftRope::DetachFromWorld()
{
    Detach(m_oStart);
    Detach(m_oEnd);
    btDiscreteDynamicsWorld* library = LibraryWorld();
    if (!library || !m_bInWorld)
        return;
    // Constraints leave the world before the bodies they join; clearing them lets the next
    // AttachToWorld() build the links anew.
    for (auto& link : m_vpLinks)
        library->removeConstraint(link.get());
    m_vpLinks.clear();
    for (auto& segment : m_vpSegments)
        library->removeRigidBody(segment.get());
    m_bInWorld = false;
}

void qCBulletSoftRope::SetTransform(const qCMatrix4& transform)
{
    btTransform t = ToBtTransform(transform);
    const btVector3 axis(transform.m_af[1][0], transform.m_af[1][1], transform.m_af[1][2]);
    // Twice the link pivot, so neighbouring joints meet from the start: radius 0.1 and half height
    // 0.2 give 0.61.
    const f32 spacing = 2.0f * (m_fRadius + m_fHalfHeight) + 0.1f * m_fRadius;
    for (auto& segment : m_vpSegments)
    {
        segment->setWorldTransform(t);
        t.setOrigin(t.getOrigin() + axis * spacing);
    }
}

void qCBulletSoftRope::SetStartTransform(const qCMatrix4& transform)
{
    if (!m_vpSegments.empty())
        m_vpSegments.front()->setWorldTransform(ToBtTransform(transform));
}

void qCBulletSoftRope::SetEndTransform(const qCMatrix4& transform)
{
    if (!m_vpSegments.empty())
        m_vpSegments.back()->setWorldTransform(ToBtTransform(transform));
}

void qCBulletSoftRope::GetStartTransform(qCMatrix4& out) const
{
    if (!m_vpSegments.empty())
        FromBtTransform(m_vpSegments.front()->getWorldTransform(), out);
}

void qCBulletSoftRope::GetEndTransform(qCMatrix4& out) const
{
    if (!m_vpSegments.empty())
        FromBtTransform(m_vpSegments.back()->getWorldTransform(), out);
}

// The caller's array needs room for GetSegmentCount() matrices.
void qCBulletSoftRope::GetSegmentTransforms(qCMatrix4* out) const
{
    for (size_t i = 0; i < m_vpSegments.size(); ++i)
        FromBtTransform(m_vpSegments[i]->getWorldTransform(), out[i]);
}

bool qCBulletSoftRope::Attach(SAttachment& end, qIRigidObject* target, const qCMatrix4& frame, bool start)
{
    if (!target || m_vpSegments.empty())
        return false;
    // The ids are compared exactly, so any other kind of body is refused.
    const u32 type = target->GetMetaClass()->GetTypeId();
    if (type != qCBulletDynamicBox::kTypeId && type != qCBulletDynamicSphere::kTypeId)
        return false;
    btRigidBody* body = btRigidBody::upcast(target->GetCollisionObject());
    if (!body)
        return false;
    // The old pin is dropped only after the checks, so a refused target leaves it in place.
    Detach(end);
    btRigidBody* segment = start ? m_vpSegments.front().get() : m_vpSegments.back().get();
    btTransform segmentFrame;
    segmentFrame.setIdentity();
    // The pin sits at the outer end: SetTransform() lays the rope out towards +Y, so the first
    // segment's free end is at -Y.
    segmentFrame.setOrigin(btVector3(0.0f, start ? -m_fHalfHeight : m_fHalfHeight, 0.0f));
    end.m_pConstraint = std::make_unique<btConeTwistConstraint>(*segment, *body, segmentFrame, ToBtTransform(frame));
    end.m_pConstraint->setLimit(0.7853982f, 1.5707964f, 1.5707964f, 0.0f, 0.3f, 1.0f);
    if (btDiscreteDynamicsWorld* library = LibraryWorld())
        library->addConstraint(end.m_pConstraint.get(), true);
    // Keeps the pinned segment from falling asleep; one with simulation disabled stays that way.
    if (segment->getActivationState() != DISABLE_SIMULATION)
        segment->setActivationState(DISABLE_DEACTIVATION);
    end.m_pSegment = segment;
    end.m_pTarget = body;
    return true;
}

void qCBulletSoftRope::Detach(SAttachment& end)
{
    if (!end.m_pConstraint)
        return;
    if (btDiscreteDynamicsWorld* library = LibraryWorld())
        library->removeConstraint(end.m_pConstraint.get());
    // setActivationState() cannot leave DISABLE_DEACTIVATION, which is why that state needs
    // forceActivationState() below.
    const int state = end.m_pSegment->getActivationState();
    if (state != DISABLE_DEACTIVATION && state != DISABLE_SIMULATION)
        end.m_pSegment->setActivationState(ACTIVE_TAG);
    else if (state == DISABLE_DEACTIVATION)
        end.m_pSegment->forceActivationState(ACTIVE_TAG); // the pin's own never-sleep ends with it
    end = SAttachment();
}

Q_META_CLASS_REGISTER(qCBulletSoftRope, qISoftRope, MetaClassOption_Abstract, nullptr)
