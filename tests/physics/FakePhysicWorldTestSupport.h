// A world that answers ray casts from a scripted list of hits and counts its steps; every other
// operation does nothing.
#pragma once

#include "game_framework/physics/PhysicWorld.h"

#include <vector>

// Serves as an identity to hand out in scripted hits. Setters drop their values and getters return
// fixed ones, so nothing written can be read back; code that receives it must also cope with a
// null collision object.
class qCFakePhysicObject : public qIRigidObject
{
public:
    void SetPosition(const qCVec3&) override {}
    void SetTransform(const qCMatrix4&) override {}
    // Writes a full matrix, so a caller that passes an uninitialised one still gets defined
    // values.
    void GetTransform(qCMatrix4& out) const override { out = qCMatrix4::Identity; }
    void SetFriction(f32) override {}
    f32 GetFriction() const override { return 0; }
    void SetRestitution(f32) override {}
    f32 GetRestitution() const override { return 0; }
    btCollisionObject* GetCollisionObject() const override { return nullptr; }
};

// Tests script it and read it through the public members. It owns nothing: objects named in hits
// belong to the test and must stay alive while casts can report them.
class qCFakePhysicWorld : public qIPhysicWorld
{
public:
    // One scripted answer, used for ray casts and for object sweeps alike.
    struct Hit
    {
        qIPhysicObject* object;
        qCVec3 normal;
        f32 fraction;
    };
    // Reported in stored order without sorting by fraction, so a test can present a far hit before
    // a near one.
    std::vector<Hit> m_vHits;
    // Holds one elapsed time for each step taken while enabled, so it can be shorter than the call
    // count.
    std::vector<f32> m_vSteps;
    int m_iStepCalls = 0;
    int m_iStarts = 0, m_iStops = 0;
    // Run from inside the ray cast, before the hits are reported.
    void (*m_pfnDuringCast)(qCFakePhysicWorld*) = nullptr;

    // Like a real world: every call is counted, a disabled world does not step.
    void Step(const f32* elapsed) override
    {
        // Counted before the enabled check. Three calls with the world disabled for the second
        // give a count of 3 and two recorded times. The pointer is read only when enabled.
        ++m_iStepCalls;
        if (IsEnabled())
            m_vSteps.push_back(*elapsed);
    }
    // Start and stop are merely counted; neither changes whether the world is enabled.
    void OnSceneStart() override { ++m_iStarts; }
    void OnSceneStop() override { ++m_iStops; }
    void SetGravity(const qCVec3&) override {}
    // Does not reflect an earlier SetGravity, whose value is dropped.
    qCVec3 GetGravity() const override { return {}; }
    // This and the other creators return null whatever they are given, so code under test gets no
    // body from this world. The matching destroy functions ignore their argument and accept null
    // too.
    qIStaticBox* CreateStaticBox(const qCPhysicFilter&, const qCVec3&, const qSPhysicPlacement&) override { return nullptr; }
    void DestroyStaticBox(qIStaticBox*) override {}
    qIStaticSphere* CreateStaticSphere(const qCPhysicFilter&, f32, const qSPhysicPlacement&) override { return nullptr; }
    void DestroyStaticSphere(qIStaticSphere*) override {}
    qIStaticCylinder* CreateStaticCylinder(const qCPhysicFilter&, f32, f32, const qSPhysicPlacement&) override { return nullptr; }
    void DestroyStaticCylinder(qIStaticCylinder*) override {}
    qIStaticCapsule* CreateStaticCapsule(const qCPhysicFilter&, f32, f32, const qSPhysicPlacement&) override { return nullptr; }
    void DestroyStaticCapsule(qIStaticCapsule*) override {}
    qIRigidObject* CreateStaticPrimitive(const qCPhysicFilter&, const qCExtentUnion&, const qSPhysicPlacement&) override { return nullptr; }
    void DestroyStaticPrimitive(qIRigidObject*) override {}
    qIStaticConvex* CreateStaticConvex(const qCPhysicFilter&, const qSTriangleMesh&, const qSPhysicPlacement&) override { return nullptr; }
    void DestroyStaticConvex(qIStaticConvex*) override {}
    qIStaticTriangleMesh* CreateStaticTriangleMesh(const qCPhysicFilter&, const qSTriangleMesh&, const qSPhysicPlacement&) override { return nullptr; }
    void DestroyStaticTriangleMesh(qIStaticTriangleMesh*) override {}
    qIStaticSharedShapeList* CreateStaticSharedShapeList(const qCPhysicFilter&, qSPhysicShapeSet*, const qSPhysicPlacement&) override { return nullptr; }
    void DestroyStaticSharedShapeList(qIStaticSharedShapeList*) override {}
    qIDynamicBox* CreateDynamicBox(const qCPhysicFilter&, f32, const qCVec3&) override { return nullptr; }
    void DestroyDynamicBox(qIDynamicBox*) override {}
    qIDynamicSphere* CreateDynamicSphere(const qCPhysicFilter&, f32, f32) override { return nullptr; }
    void DestroyDynamicSphere(qIDynamicSphere*) override {}
    qIDynamicCylinder* CreateDynamicCylinder(const qCPhysicFilter&, f32, f32, f32) override { return nullptr; }
    void DestroyDynamicCylinder(qIDynamicCylinder*) override {}
    qIDynamicCapsule* CreateDynamicCapsule(const qCPhysicFilter&, f32, f32, f32) override { return nullptr; }
    void DestroyDynamicCapsule(qIDynamicCapsule*) override {}
    qIPhysicCharacter* CreateCharacter(const qCPhysicFilter&, f32, f32, f32) override { return nullptr; }
    void DestroyCharacter(qIPhysicCharacter*) override {}
    qIDynamicConvex* CreateDynamicConvex(const qCPhysicFilter&, f32, const qSTriangleMesh&) override { return nullptr; }
    void DestroyDynamicConvex(qIDynamicConvex*) override {}
    qIDynamicBody* CreateDynamicPrimitive(const qCPhysicFilter&, f32, const qCExtentUnion&) override { return nullptr; }
    void DestroyDynamicPrimitive(qIDynamicBody*) override {}
    qISoftRope* CreateSoftRope(const qCPhysicFilter&, u32, f32, f32, f32) override { return nullptr; }
    void DestroySoftRope(qISoftRope*) override {}
    qIPhysicTerrain* CreateTerrain(const qCPhysicFilter&, const qSPhysicTerrainDesc&, const qSPhysicPlacement&) override { return nullptr; }
    void DestroyTerrain(qIPhysicTerrain*) override {}
    void AddObject(qIPhysicObject*) override {}
    void RemoveObject(qIPhysicObject*) override {}

    // Filter, end points and the final flag are ignored: every scripted hit is reported, even one
    // the filter would exclude. The masked variant behaves the same.
    void RayCast(const qCPhysicFilter&, const qCVec3&, const qCVec3&, qFnPhysicRayHit hit, void* user, bool) override
    {
        Report(hit, user);
    }
    void RayCastMasked(const qSPhysicRayMasks&, const qCVec3&, const qCVec3&, qFnPhysicRayHit hit, void* user, bool) override
    {
        Report(hit, user);
    }
    // The callback is never called, so a box sweep finds nothing; the box query and the contact
    // test act likewise.
    void SweepBox(const qCPhysicFilter&, const qCVec3&, const qCMatrix4&, const qCMatrix4&, qFnPhysicBoxSweepHit, void*) override {}
    void QueryAabb(const qCPhysicFilter&, const qCVec3&, const qCVec3&, qFnPhysicOverlap, void*) override {}
    void SweepObject(const qCPhysicFilter&, qIRigidObject*, const qCMatrix4&, const qCMatrix4&, qFnPhysicConvexSweepHit hit,
                     void* user) override
    {
        // Loops here instead of using Report because this callback also takes a hit point. The
        // point is made up from the fraction, so 0.25 gives (0.25, 0, 0) and a test can tell which
        // hit it came from. The hook for ray casts is not run.
        for (const Hit& h : m_vHits)
            hit(h.object, h.normal, h.fraction, qCVec3(h.fraction, 0, 0), user);
    }
    void ContactTest(const qCPhysicFilter&, qIRigidObject*, qFnPhysicContact, void*) override {}
    // Returns the same default slot on each call, so two slots cannot be told apart.
    qSPhysicBitSlot NewBitSlot() override { return {}; }

private:
    void Report(qFnPhysicRayHit hit, void* user)
    {
        // Runs before the loop begins, so the hook may change the hit list and the cast reports
        // the changed one. The hit callback itself must not resize the list, since the loop below
        // is iterating over it. The hook stays set and runs again on each later cast.
        if (m_pfnDuringCast)
            m_pfnDuringCast(this);
        for (const Hit& h : m_vHits)
            hit(h.object, h.normal, h.fraction, user);
    }
};
