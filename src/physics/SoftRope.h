// A rope of equal capsule segments, each a rigid body, linked end to end by point-to-point
// constraints; either end can be pinned to a dynamic box or sphere by a cone-twist constraint.
#pragma once

#include "physics/BulletObjects.h"

#include <memory>
#include <vector>

class qCBulletSoftRope : public qISoftRope, public qSBulletHeapObject
{
    Q_META_CLASS(qCBulletSoftRope, 21545615u)

public:
    qCBulletSoftRope(u32 segments, f32 segmentMass, f32 radius, f32 segmentLength);
    ~qCBulletSoftRope() override;

    bool AttachToWorld(qIPhysicWorld* world) override;
    // Pinned ends are detached first, so no constraint is left behind on a freed segment.
    void DetachFromWorld() override;

    void SetTransform(const qCMatrix4& transform) override;
    void SetStartTransform(const qCMatrix4& transform) override;
    void SetEndTransform(const qCMatrix4& transform) override;
    void GetStartTransform(qCMatrix4& out) const override;
    void GetEndTransform(qCMatrix4& out) const override;
    f32 GetRadius() const override { return m_fRadius; }
    f32 GetSegmentLength() const override { return 2.0f * m_fHalfHeight; }
    u32 GetSegmentCount() const override { return u32(m_vpSegments.size()); }
    void GetSegmentTransforms(qCMatrix4* out) const override;
    bool AttachStart(qIRigidObject* target, const qCMatrix4& frame) override { return Attach(m_oStart, target, frame, true); }
    void DetachStart() override { Detach(m_oStart); }
    bool AttachEnd(qIRigidObject* target, const qCMatrix4& frame) override { return Attach(m_oEnd, target, frame, false); }
    void DetachEnd() override { Detach(m_oEnd); }

    btRigidBody* GetSegment(u32 index) const { return m_vpSegments[index].get(); }
    u32 GetLinkCount() const { return u32(m_vpLinks.size()); }
    bool IsStartAttached() const { return m_oStart.m_pConstraint != nullptr; }
    bool IsEndAttached() const { return m_oEnd.m_pConstraint != nullptr; }

private:
    struct SAttachment
    {
        std::unique_ptr<btConeTwistConstraint> m_pConstraint;
        btRigidBody* m_pSegment = nullptr;
        btRigidBody* m_pTarget = nullptr;
    };
    bool Attach(SAttachment& end, qIRigidObject* target, const qCMatrix4& frame, bool start);
    void Detach(SAttachment& end);
    btDiscreteDynamicsWorld* LibraryWorld() const;

    f32 m_fRadius = 0.0f;
    f32 m_fHalfHeight = 0.0f;
    btCapsuleShape m_oShape;
    std::vector<std::unique_ptr<btRigidBody>> m_vpSegments;
    std::vector<std::unique_ptr<btPoint2PointConstraint>> m_vpLinks;
    SAttachment m_oStart;
    SAttachment m_oEnd;
    bool m_bInWorld = false;
};
