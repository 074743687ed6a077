/*
 * Checks the older particle emitters for points, boxes, spheres and cylinders, both as running
 * emitters and as stored or edited settings. CEmitted builds a runtime emitter from settings,
 * gives it a tank, a seeded random state and a transform, and lets the tests read the particles
 * that come out. Equal seeds make two emitters comparable particle by particle. The settings tests
 * go through the recording serializer, the setters and the reflected fields; one of them changes
 * the version on a shared meta class for a moment and must put it back.
 */
#include "effects/PartHolder3dObject.h"
#include "effects/particles/ParticleEmitter.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "meta/Variant.h"
#include "meta/maths/MathsReflection.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// count particles of an emitter of settings (seeded), emitted one by one, then burst ones.
struct CEmitted
{
    // The emitter holds the address of m_uState and the context that of m_oHolder, so the object
    // has to stay where it was built. Two instances with the same seed start from the same random
    // state, which the comparisons rely on.
    CEmitted(qI3dParticleEmitterSetting& settings, u32 count, u32 seed = 7) : m_uState(seed)
    {
        EnsureMetaStarted();
        m_oHolder.SetTank(CreateDynamicParticleTank().Get());
        m_pEmitter.reset(static_cast<qI3dParticleEmitter*>(settings.CreateRuntime()));
        m_pEmitter->m_pRandomState = &m_uState;
        m_oContext.m_pHolder = &m_oHolder;
        // The emitter stands at x = 10, so a position that ignored the transform would show up in
        // the checks.
        m_oContext.m_mSimulation.SetTranslation(qCVec3(10, 0, 0));
        for (u32 i = 0; i < count; ++i)
            m_pEmitter->EmitParticle(m_oContext, nullptr);
    }
    ~CEmitted()
    {
        // The settings are detached before the emitter goes. release() then gives up the pointer,
        // so that DisposeRsObject alone destroys the emitter and the unique_ptr does not delete it
        // again.
        m_pEmitter->SetSettings(nullptr);
        DisposeRsObject(m_pEmitter.release());
    }
    const qSParticle& At(u32 i) const { return m_oHolder.GetTank()->m_vParticles[i]; }

    u32 m_uState;
    qCPartHolder3dObject m_oHolder;
    std::unique_ptr<qI3dParticleEmitter> m_pEmitter;
    qSParticleEmitContext m_oContext;
};

// Creates the object through its meta class, as a counterpart to DisposeRsObject, with which the
// tests end the settings made here.
template <class T>
T* MakeByMeta()
{
    return static_cast<T*>(T::GetStaticMetaClass()->CreateInstance());
}
} // namespace

TEST(OlderParticleEmitter, EachEmitsLikeTheGeneralEmitterOfItsShape)
{
    EnsureMetaStarted();
    auto* point = MakeByMeta<qC3dParticleEmitterPointSettings>();
    point->m_fRandomRadius = 0.5f;
    point->m_v3LocalOffset = qCVec3(0, 1, 0);
    point->m_v3SpeedMean = qCVec3(0, 3, 0);
    point->m_v3SpeedBias = qCVec3(1, 0, 1);
    auto* box = MakeByMeta<qC3dParticleEmitterBoxSettings>();
    box->m_v3SpeedMean = qCVec3(1, 2, 3);
    box->m_v3SpeedBias = qCVec3(0.5f, 0.5f, 0.5f);
    auto* sphere = MakeByMeta<qC3dParticleEmitterSphereSettings>();
    sphere->m_fRadius = 2.0f;
    sphere->m_bOnSurface = false;
    sphere->m_v3Speed = qCVec3(3, 1, 0);
    for (qIOlderParticleEmitterSetting* older : std::initializer_list<qIOlderParticleEmitterSetting*>{point, box, sphere})
    {
        SCOPED_TRACE(older->GetMetaClass()->GetName().CStr());
        auto* general = MakeByMeta<qC3dParticleEmitterSettings>();
        // The older settings write their shape into general settings, so both describe the same
        // emitter in two forms.
        older->DescribeShape(*general);
        // Both start from seed 7 and the results are compared exactly. The two emitters must
        // therefore draw the same random numbers in the same order; one extra draw in either would
        // shift the particles after it.
        CEmitted a(*older, 8), b(*general, 8);
        for (u32 i = 0; i < 8; ++i)
        {
            EXPECT_EQ(a.At(i).m_v3Position, b.At(i).m_v3Position) << i;
            EXPECT_EQ(a.At(i).m_v3Velocity, b.At(i).m_v3Velocity) << i;
        }
        qCBox3 boxA = qCBox3::Empty, boxB = qCBox3::Empty;
        a.m_pEmitter->GetLocalBounds(boxA, a.m_oContext.m_mSimulation);
        b.m_pEmitter->GetLocalBounds(boxB, b.m_oContext.m_mSimulation);
        EXPECT_EQ(boxA, boxB);
        DisposeRsObject(general);
        DisposeRsObject(older);
    }
}

TEST(OlderParticleEmitter, CylinderSpeedTakesNoDrawsAndPointBurstsStartAtTheEmitter)
{
    EnsureMetaStarted();
    // Speed (0, 0, 2) along the vertical axis: velocity y = 2 d.y = 2 p.y / height, in the volume.
    auto* cylinder = MakeByMeta<qC3dParticleEmitterCylinderSettings>();
    cylinder->m_fRadius = 1.0f;
    cylinder->m_fHeight = 4.0f;
    cylinder->m_v3Speed = qCVec3(0, 0, 2);
    {
        // The inner block ends the emitter before its settings are disposed of.
        CEmitted c(*cylinder, 6);
        for (u32 i = 0; i < 6; ++i)
        {
            const qSParticle& p = c.At(i);
            // The emitter's own x of 10 is taken off to get the distance from the cylinder's axis.
            const f32 x = p.m_v3Position.m_fX - 10.0f, z = p.m_v3Position.m_fZ;
            EXPECT_LE(x * x + z * z, 1.0f + 1e-5f) << i;
            // A particle at y = 1, for example, must rise at 2 * 1 / 4 = 0.5, and one at y = -2
            // must sink at 1.
            EXPECT_NEAR(p.m_v3Velocity.m_fY, 2.0f * p.m_v3Position.m_fY / 4.0f, 1e-5f) << i;
        }
    }
    DisposeRsObject(cylinder);

    // With interpolation, burst particles take no offset from an older position.
    auto* point = MakeByMeta<qC3dParticleEmitterPointSettings>();
    point->m_bInterpolateBetweenFrames = true;
    point->m_uEmissionBurst = 3;
    {
        // A count of 0 emits nothing up front, so the tank holds only the burst.
        CEmitted p(*point, 0);
        // The older position is 10 units from the emitter. Interpolation would spread particles
        // between x = 0 and x = 10, so finding all three at 10 proves that the burst leaves it
        // out.
        static_cast<qC3dParticleEmitterPoint*>(p.m_pEmitter.get())->m_v3PreviousPosition = qCVec3(0, 0, 0);
        qCTVector<u32> indices;
        p.m_pEmitter->EmitBurst(p.m_oContext, indices);
        ASSERT_EQ(indices.GetCount(), 3u);
        for (u32 i : indices)
            EXPECT_EQ(p.At(i).m_v3Position, qCVec3(10, 0, 0));
    }
    DisposeRsObject(point);
}

// Only the point runtime holds an added velocity and a previous position; the sphere's and the
// cylinder's fallback directions (radius 0) continue one generator of their class, so a second
// emitter does not repeat the first one's direction.
TEST(OlderParticleEmitter, OnlyThePointHoldsVectorsAndFallbacksContinueTheirClassGenerator)
{
    EnsureMetaStarted();
    // Equal sizes show that these classes add no data of their own to the base emitter.
    EXPECT_EQ(sizeof(qC3dParticleEmitterBox), sizeof(qI3dParticleEmitter));
    EXPECT_EQ(sizeof(qC3dParticleEmitterSphere), sizeof(qI3dParticleEmitter));
    EXPECT_EQ(sizeof(qC3dParticleEmitterCylinder), sizeof(qI3dParticleEmitter));
    qC3dParticleEmitterPoint point;
    EXPECT_EQ(point.m_v3AddedVelocity, qCVec3(0, 0, 0));
    // The previous position starts at the largest finite float in each component; zero would be a
    // real place in the scene.
    EXPECT_EQ(point.m_v3PreviousPosition, qCVec3(3.4028235e38f, 3.4028235e38f, 3.4028235e38f));

    // A new cylinder setting is upright.
    auto* cylinder = MakeByMeta<qC3dParticleEmitterCylinderSettings>();
    EXPECT_EQ(cylinder->m_v3Axis, qCVec3(0, 1, 0));
    // With no radius and no height the particle sits at the centre, where its position gives no
    // direction, so the fallback has to supply one. The speed of 1 makes that direction visible as
    // velocity.
    cylinder->m_fRadius = 0.0f;
    cylinder->m_fHeight = 0.0f;
    cylinder->m_v3Speed = qCVec3(1, 0, 0);
    auto* sphere = MakeByMeta<qC3dParticleEmitterSphereSettings>();
    sphere->m_fRadius = 0.0f;
    sphere->m_v3Speed = qCVec3(1, 0, 0);
    // The casts give both list entries one type, which the range loop needs to deduce its list.
    for (qI3dParticleEmitterSetting* settings : {static_cast<qI3dParticleEmitterSetting*>(sphere),
                                                 static_cast<qI3dParticleEmitterSetting*>(cylinder)})
    {
        CEmitted first(*settings, 1);
        // Both emitters use the default seed 7. If the fallback came from that state the two
        // velocities would be equal, so a difference shows that it comes from the generator shared
        // by the class.
        CEmitted second(*settings, 1);
        const qCVec3 a = first.At(0).m_v3Velocity, b = second.At(0).m_v3Velocity;
        EXPECT_NE(a, qCVec3(0, 0, 0));
        EXPECT_NE(a, b);
    }
    DisposeRsObject(sphere);
    DisposeRsObject(cylinder);
}

TEST(OlderParticleEmitterSettings, StoredFormsAtEveryVersion)
{
    EnsureMetaStarted();
    qC3dParticleEmitterPointSettings point;
    point.m_fRandomRadius = 0.25f;
    point.m_v3SpeedBias = qCVec3(1, 2, 3);
    point.m_v3LocalOffset = qCVec3(4, 5, 6);
    point.m_bInterpolateBetweenFrames = true;
    qC3dParticleEmitterCylinderSettings cylinder;
    cylinder.m_fHeight = 3.0f;
    cylinder.m_bCorrolarPosition = true;
    qC3dParticleEmitterBoxSettings box;
    box.m_oExtent.m_v3Max = qCVec3(2, 2, 2);
    qC3dParticleEmitterSphereSettings sphere;
    sphere.m_bOnSurface = false;
    // Each object carries at least one value set above, so a field lost in storage shows up as a
    // default in the copy.
    for (qISerializable* object : std::initializer_list<qISerializable*>{&point, &cylinder, &box, &sphere})
    {
        CRecords records;
        CRecordingSaver saver(records);
        ASSERT_TRUE(saver.SerializeObject(*object, nullptr));
        CRecordingLoader loader(records);
        auto* back = static_cast<qIRsSettings*>(object->GetMetaClass()->CreateInstance());
        EXPECT_TRUE(loader.SerializeObject(*back, nullptr));
        // The position at the end means that the reader consumed as many records as the writer
        // made, with none left over.
        EXPECT_EQ(loader.GetPosition(), records.size());
        // The casts pick the checks that fit the class of the copy; the other branches are
        // skipped.
        if (auto* p = dynamic_cast<qC3dParticleEmitterPointSettings*>(back))
        {
            EXPECT_EQ(p->m_v3LocalOffset, qCVec3(4, 5, 6));
            EXPECT_TRUE(p->m_bInterpolateBetweenFrames);
        }
        if (auto* c = dynamic_cast<qC3dParticleEmitterCylinderSettings*>(back))
        {
            EXPECT_TRUE(c->m_fHeight == 3.0f && c->m_bCorrolarPosition);
        }
        if (auto* b = dynamic_cast<qC3dParticleEmitterBoxSettings*>(back))
        {
            EXPECT_EQ(b->m_oExtent.m_v3Max, qCVec3(2, 2, 2));
        }
        if (auto* s = dynamic_cast<qC3dParticleEmitterSphereSettings*>(back))
        {
            EXPECT_FALSE(s->m_bOnSurface);
        }
        DisposeRsObject(back);
    }

    // Point 1.0: the base part, three dropped floats, the radius; the rest keeps its defaults.
    // Written through the meta class's older version, read back.
    auto* meta = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(qC3dParticleEmitterPointSettings::GetStaticMetaClass()));
    for (u16 minor : {u16(0), u16(2), u16(3)})
    {
        SCOPED_TRACE(minor);
        // The version sits on the meta object shared by the whole class, so this changes how every
        // point setting is saved until it is set back.
        meta->SetVersion(1, minor);
        CRecords records;
        CRecordingSaver saver(records);
        const bool saved = saver.SerializeObject(point, nullptr);
        // The current version is restored before the result is checked, because a failing ASSERT
        // leaves the test at once and would keep the old version in place for later tests.
        meta->SetVersion(1, qC3dParticleEmitterPointSettings::kVersionMinor);
        ASSERT_TRUE(saved);
        CRecordingLoader loader(records);
        // The meta class is current again, so the loader has to be told which version the records
        // were written in.
        loader.m_FileVersions[meta->GetTypeId()] = qSClassInfo{1, minor};
        qC3dParticleEmitterPointSettings back;
        ASSERT_TRUE(loader.SerializeObject(back, nullptr));
        EXPECT_EQ(loader.GetPosition(), records.size());
        EXPECT_EQ(back.m_fRandomRadius, 0.25f);
        // The bias is stored from minor 2 on and the offset from minor 3. Minor 2 thus returns the
        // bias (1, 2, 3) but an offset of zero, and minor 0 returns neither.
        EXPECT_EQ(back.m_v3SpeedBias, minor >= 2 ? qCVec3(1, 2, 3) : qCVec3(0, 0, 0));
        EXPECT_EQ(back.m_v3LocalOffset, minor >= 3 ? qCVec3(4, 5, 6) : qCVec3(0, 0, 0));
        // The flag is true in the saved object, yet none of these three versions stores it, so the
        // copy keeps its default.
        EXPECT_FALSE(back.m_bInterpolateBetweenFrames);
    }
}

TEST(OlderParticleEmitterSettings, SpeedBiasSettersStoreNoNegativeComponent)
{
    qC3dParticleEmitterPointSettings point;
    qC3dParticleEmitterBoxSettings box;
    // One clearly negative, one positive and one barely negative component: both negatives must
    // become exactly 0, however small, while 0.5 passes unchanged.
    const qCVec3 given(-2.0f, 0.5f, -0.0001f);
    point.UiSetSpeedBias(given);
    box.UiSetSpeedBias(given);
    for (const qCVec3& stored : {point.GetSpeedBias(), box.GetSpeedBias()})
    {
        EXPECT_EQ(stored.m_fX, 0.0f);
        EXPECT_EQ(stored.m_fY, 0.5f);
        EXPECT_EQ(stored.m_fZ, 0.0f);
    }
}

// Tools write the older settings through their reflected properties: the speed bias through its
// setter, the radii above their minimum; the classes stay out of the lists tools offer.
TEST(OlderParticleEmitterSettings, ReflectedPropertiesKeepTheSettersAndMinimums)
{
    EnsureMetaStarted();
    qC3dParticleEmitterPointSettings point;
    qC3dParticleEmitterBoxSettings box;
    qC3dParticleEmitterCylinderSettings cylinder;
    const struct
    {
        qISerializable* m_pObject;
        u32 m_uId;
    } kBiases[] = {{&point, 0x0E41CF7Au}, {&box, 0x06D4F00Au}};
    for (const auto& c : kBiases)
    {
        // The field is looked up by its id, so a changed id makes the lookup return null and the
        // test stop here.
        const auto* field =
            static_cast<const qCMetaClass*>(c.m_pObject->GetMetaClass())->FindFieldById<qIMetaField>(c.m_uId, false);
        ASSERT_NE(field, nullptr) << std::hex << c.m_uId;
        qCVariant given;
        given.Assign(qCVec3(-2.0f, 0.5f, 1.0f));
        // The constrained write has to end in the same setter as a direct call, which turns the -2
        // into 0 and keeps the other two components.
        ASSERT_TRUE(field->SetValueConstrained(c.m_pObject, given));
    }
    EXPECT_EQ(point.GetSpeedBias(), qCVec3(0.0f, 0.5f, 1.0f));
    EXPECT_EQ(box.GetSpeedBias(), qCVec3(0.0f, 0.5f, 1.0f));
    const auto* height = static_cast<const qCMetaClass*>(cylinder.GetMetaClass())->FindFieldById<qIMetaField>(0x0E41D44Cu, false);
    ASSERT_NE(height, nullptr);
    qCVariant negative;
    negative.Assign(-3.0f);
    // The call reports success although the value is out of range: -3 is raised to the minimum of
    // 0 and not refused.
    ASSERT_TRUE(height->SetValueConstrained(&cylinder, negative));
    EXPECT_EQ(cylinder.m_fHeight, 0.0f);
    for (const qIMetaClass* meta : {point.GetMetaClass(), box.GetMetaClass(), cylinder.GetMetaClass()})
        EXPECT_TRUE(meta->HasFlags(MetaClass_Hidden)) << meta->GetName().CStr();
}
