// One seeded step of one effector over a small tank, checked against hand-computed records.
#pragma once

#include "app/Scheduler.h"
#include "effects/ParticleEffector.h"
#include "meta/MetaClass.h"
#include "render/particles/ParticleTank.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace ParticleEffectorTestSupport
{
// Objects made by a meta class go back to it.
struct CMetaDelete
{
    // unique_ptr never calls this with a null pointer, so the object can be asked for its meta
    // class without a check.
    template <class T>
    void operator()(T* object) const
    {
        object->GetMetaClass()->DeleteInstance(object);
    }
};
template <class T>
using TMade = std::unique_ptr<T, CMetaDelete>;

// One step of one effector over a small tank.
struct CStep
{
    const char* name;
    std::function<qI3dParticleEffectorSetting*()> settings;
    qCMatrix4 simulation;
    f32 dt;
    u32 seed;                           // 0: the runtime keeps the shared state
    std::vector<qSParticle> particles;  // before
    std::vector<qSParticle> expected;   // after
    // Compared with the step's own state, which the effector draws from only when seed is set;
    // with a seed of 0 that state stays 0, so a step that checks the end value needs both.
    u32 endSeed;                        // 0: not checked
};

// Records of one settings class read at a given minor version: true when all were taken.
template <class S>
bool ReadAt(const CRecords& values, u32 minor, S& out)
{
    // The object record with the type id goes in front here, so callers list the field values
    // alone.
    CRecords records = {MakeRecordU('O', S::kTypeId)};
    records.insert(records.end(), values.begin(), values.end());
    CRecordingLoader loader(records);
    loader.m_FileVersions[S::kTypeId] = qSClassInfo{1, minor};
    // A reader that takes too few records stops short of the end, and that counts as a failure
    // just like a refused read.
    return loader.SerializeObject(out, nullptr) && loader.GetPosition() == records.size();
}
inline CRecord F(f32 v)
{
    CRecord r;
    r.m_cKind = 'F';
    r.m_fValue = v;
    return r;
}
inline CRecord B(bool v)
{
    return MakeRecordU('B', v ? 1 : 0);
}

inline qSParticle At(qCVec3 position, qCVec3 velocity = qCVec3(0, 0, 0), f32 life = 1.0f, f32 total = 1.0f)
{
    qSParticle p;
    p.m_v3Position = position;
    p.m_v3Velocity = velocity;
    p.m_fLife = life;
    p.m_fTotalLife = total;
    return p;
}

inline qSParticle Spun(qSParticle p, f32 angularSpeed)
{
    p.m_fAngularSpeed = angularSpeed;
    return p;
}

template <class S>
std::function<qI3dParticleEffectorSetting*()> Make(std::function<void(S&)> edit)
{
    // The edit is captured by value, so the function can outlive Make's argument. Each call makes
    // a new object that the caller owns; RunStep puts it into a unique_ptr.
    return [edit] {
        auto* s = new S;
        edit(*s);
        return s;
    };
}

// What else a step can be given: the effect transform, the parent colour, and whether the new
// particles first go through InitParticle.
struct CStepContext
{
    qCMatrix4 m_mTransform;
    qCColor m_oParentColor{1.0f, 1.0f, 1.0f, 1.0f};
    qCVec3 m_v3ParentVelocity{0.0f, 0.0f, 0.0f};
    bool m_bInit = false;
};

// Makes the settings and their effector, fills the tank in list order, updates once and checks the
// end seed. The results stay in the caller's tank for ExpectParticles, which reads from slot 0, so
// the tank should come in empty.
inline void RunStep(const CStep& c, qCParticleTank& tank, const CStepContext& extra = CStepContext())
{
    std::unique_ptr<qI3dParticleEffectorSetting> settings(c.settings());
    TMade<qI3dParticleEffector> made(
        static_cast<qI3dParticleEffector*>(settings->GetRuntimeMetaClass()->CreateInstance()));
    qI3dParticleEffector* runtime = made.get();
    runtime->SetSettings(settings.get());
    u32 state = c.seed;
    if (c.seed)
        runtime->m_pRandomState = &state;
    for (const qSParticle& p : c.particles)
    {
        const i32 index = tank.Allocate();
        // Overwrites the whole slot, so the particle starts exactly as the step lists it.
        // InitParticle then changes the tank's copy, not the step's.
        tank.m_vParticles[index] = p;
        if (extra.m_bInit && runtime->m_bEnabled)
            runtime->InitParticle(tank.m_vParticles[index]);
    }
    qSParticleUpdateContext context;
    context.m_pTank = &tank;
    context.m_mSimulation = c.simulation;
    context.m_mTransform = extra.m_mTransform;
    context.m_oParentColor = extra.m_oParentColor;
    context.m_v3ParentVelocity = extra.m_v3ParentVelocity;
    qSTime time;
    time.m_fElapsed = c.dt;
    // A fixed total time keeps effectors that depend on it repeatable from step to step.
    time.m_fTotal = 3.0f;
    // A disabled effector gets neither InitParticle nor Update, so such a step expects its
    // particles unchanged.
    if (runtime->m_bEnabled)
        runtime->Update(context, time);
    // Lets go of the settings while both objects are still alive.
    runtime->SetSettings(nullptr);
    if (c.endSeed)
    {
        EXPECT_EQ(state, c.endSeed) << c.name;
    }
}

// Compares slot by slot from 0 for as many particles as the step expects; slots beyond that are
// not looked at.
inline void ExpectParticles(const CStep& c, const qCParticleTank& tank)
{
    for (size_t i = 0; i < c.expected.size(); ++i)
    {
        const qSParticle& got = tank.m_vParticles[u32(i)];
        const qSParticle& want = c.expected[i];
        for (u32 k = 0; k < 3; ++k)
        {
            // Indexing from m_fX reads y and z as the next two floats, which needs the three to
            // lie side by side in the vector.
            EXPECT_NEAR((&got.m_v3Position.m_fX)[k], (&want.m_v3Position.m_fX)[k], 1e-5f) << c.name << " p" << i;
            EXPECT_NEAR((&got.m_v3Velocity.m_fX)[k], (&want.m_v3Velocity.m_fX)[k], 1e-5f) << c.name << " v" << i;
            EXPECT_NEAR((&got.m_v3At.m_fX)[k], (&want.m_v3At.m_fX)[k], 1e-5f) << c.name << " first axis" << i;
            EXPECT_NEAR((&got.m_v3Up.m_fX)[k], (&want.m_v3Up.m_fX)[k], 1e-5f) << c.name << " second axis" << i;
        }
        EXPECT_NEAR(got.m_fAngularSpeed, want.m_fAngularSpeed, 1e-5f) << c.name;
        EXPECT_NEAR(got.m_fLife, want.m_fLife, 1e-6f) << c.name << " life" << i;
        EXPECT_NEAR(got.m_fRotation, want.m_fRotation, 1e-5f) << c.name << " rotation" << i;
        for (u32 k = 0; k < 4; ++k)
            EXPECT_NEAR(got.m_afColor[k], want.m_afColor[k], 1e-5f) << c.name << " colour" << i;
        for (u32 k = 0; k < 2; ++k)
        {
            EXPECT_NEAR(got.m_afHalfSize[k], want.m_afHalfSize[k], 1e-5f) << c.name << " half size" << i;
            EXPECT_NEAR(got.m_afFrameFactor[k], want.m_afFrameFactor[k], 1e-5f) << c.name << " factor" << i;
            EXPECT_NEAR(got.m_afUvOffset[k], want.m_afUvOffset[k], 1e-5f) << c.name << " uv" << i;
        }
        EXPECT_NEAR(got.m_fSubImage, want.m_fSubImage, 1e-4f) << c.name << " sub-image" << i;
    }
}

} // namespace ParticleEffectorTestSupport
