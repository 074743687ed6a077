// The entity time freeze and the scene time scale, run through the phases of a test host.
#include "entity/EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/ModifiersHolder.h"
#include "entity/gameplay/TimeScale.h"
#include "meta/MetaTestSupport.h"
#include "meta/RegisteredClassTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// A host with a time-scale holder and an unscaled clock that the unscaled phase advances.
class CTimeHost : public CTestEntityHost
{
public:
    f32 GetUnscaledSceneTime() const override { return m_oUnscaled.m_fTotal; }
    qCEntityModifiersHolder* GetTimeScaleHolder() override { return &m_oHolder; }
    // elapsed goes in as raw seconds, not multiplied by TimeScale(), so holds and ramps in the
    // tests are measured in real time whatever scale is in force.
    void RunUnscaled(f32 elapsed)
    {
        // The clock moves before the phase runs, so the scheduler gets the new time and a
        // component that asks for GetUnscaledSceneTime() during its update reads the same total.
        m_oUnscaled.Advance(elapsed);
        m_aoSchedulers[EntityPhase_Unscaled].Update(m_oUnscaled);
    }
    // Multiplies the held modifiers together: 0.2 and 0.5 give 0.1, and an empty holder gives 1.
    f32 TimeScale() const
    {
        qCEntityModifierFloatMulComputer product;
        m_oHolder.Apply(product);
        return product.m_fResult;
    }
    qSTime m_oUnscaled;
    qCEntityModifiersHolder m_oHolder;
};

class TimeScaleTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureMetaStarted(); }

    // Builds an entity with one component per settings object, in the order given, so
    // GetCpnts()[i] belongs to the i-th argument. The list holds pointers to the caller's objects,
    // and the previous entity is replaced.
    qCEntity* Make(std::initializer_list<qIEntityCpntSettings*> settings)
    {
        m_vpSettings.Clear();
        for (qIEntityCpntSettings* s : settings)
            m_vpSettings.Append(s);
        m_pEntity = std::make_unique<qCEntity>();
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(m_vpSettings);
        m_pEntity->EnterScene();
        return m_pEntity.get();
    }
    // Runs pre-update frames of dt for seconds of real time.
    void RunPreUpdate(f32 seconds, f32 dt = 0.1f)
    {
        // The small margin absorbs the rounding of the summed steps, which could otherwise add a
        // frame: 0.2 s at 0.1 s must be two frames, since the expected factors depend on it.
        for (f32 t = 0.0f; t < seconds - 1e-4f; t += dt)
            m_oHost.RunPhase(EntityPhase_PreUpdate, dt);
    }

    // Declared before the entity, so it is destroyed after it: the entity holds on to this host
    // until it goes.
    CTimeHost m_oHost;
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    std::unique_ptr<qCEntity> m_pEntity;
};
} // namespace

TEST_F(TimeScaleTest, FreezeFadesTheEntityFactorOnRawTime)
{
    struct Case
    {
        const char* name;
        f32 target;
        f32 fadeOut;
        f32 halfway;       // factor after 0.2 s active
        f32 releasedAfter; // factor one frame after deactivation
    };
    const Case cases[] = {
        // 0.8 units at 2 units per second: 0.4 s each way.
        {"defaults", 0.2f, 0.5f, 0.6f, 0.4f},
        // A factor of 0 would stop a fade on scaled time.
        {"full freeze", 0.0f, 0.5f, 0.6f, 0.2f},
        {"switch back at once", 0.2f, 0.0f, 0.6f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qCEntityCpntEntityTimeFreezeSettings settings;
        settings.m_fTargetScale = c.target;
        settings.m_fFadeOutTime = c.fadeOut;
        qCEntity* entity = Make({&settings});
        auto* freeze = static_cast<qCEntityCpntEntityTimeFreeze*>(entity->GetCpnts()[0]);
        freeze->Activate();
        // Two frames at 2 units per second take 0.4 off the factor, 1.0 to 0.6, for either target.
        RunPreUpdate(0.2f);
        EXPECT_NEAR(entity->GetTimeFactor(), c.halfway, 1e-5f);
        // Held at the target, the component leaves the phase.
        RunPreUpdate(0.6f);
        // Compared exactly: 0.8 s is longer than either fade, which has to stop on the target
        // itself and not merely near it.
        EXPECT_EQ(entity->GetTimeFactor(), c.target);
        EXPECT_FALSE(freeze->IsPhaseRegistered(EntityPhase_PreUpdate));
        freeze->Deactivate();
        // One frame gives back 0.2: 0.2 rises to 0.4 and 0 to 0.2. With a fade-out time of 0 the
        // same frame goes straight to 1.
        RunPreUpdate(0.1f);
        EXPECT_NEAR(entity->GetTimeFactor(), c.releasedAfter, 1e-5f);
        RunPreUpdate(1.0f);
        EXPECT_EQ(entity->GetTimeFactor(), 1.0f);
        EXPECT_FALSE(freeze->IsPhaseRegistered(EntityPhase_PreUpdate));
        // The entity was built from settings local to this pass, so it is destroyed while they
        // still exist.
        m_pEntity.reset();
    }
}

TEST_F(TimeScaleTest, FreezeUnboundMidwayRestoresTheFactor)
{
    qCEntityCpntEntityTimeFreezeSettings settings;
    qCEntity* entity = Make({&settings});
    auto* freeze = static_cast<qCEntityCpntEntityTimeFreeze*>(entity->GetCpnts()[0]);
    freeze->Activate();
    RunPreUpdate(0.2f);
    ASSERT_LT(entity->GetTimeFactor(), 1.0f);
    // The fade is at 0.6 here. No frame runs before the checks, so the unbind itself must restore
    // the factor and leave the phase.
    freeze->UnbindPersistentData();
    EXPECT_EQ(entity->GetTimeFactor(), 1.0f);
    EXPECT_EQ(freeze->GetCurrentScale(), 1.0f);
    EXPECT_FALSE(freeze->IsPhaseRegistered(EntityPhase_PreUpdate));
    freeze->Deactivate();
}

TEST_F(TimeScaleTest, ScalesHoldRampAndStack)
{
    qCEntityCpntTimeScaleSettings slow;
    slow.m_fScale = 0.2f;
    slow.m_fHoldTime = 1.0f;
    slow.m_fRampTime = 1.0f;
    qCEntityCpntTimeScaleSettings half;
    half.m_fScale = 0.5f;
    half.m_fHoldTime = 0.5f;
    half.m_fRampTime = 0.0f;
    qCEntity* entity = Make({&slow, &half});
    entity->GetCpnts()[0]->Activate();
    entity->GetCpnts()[1]->Activate();
    // The effect outlives the deactivation.
    entity->GetCpnts()[0]->Deactivate();
    m_oHost.RunUnscaled(0.25f);
    // Both effects are in their hold: 0.2 * 0.5.
    EXPECT_FLOAT_EQ(m_oHost.TimeScale(), 0.1f);
    // A ramp of 0 ends with the hold.
    m_oHost.RunUnscaled(0.25f);
    EXPECT_FLOAT_EQ(m_oHost.TimeScale(), 0.2f);
    // At 1.5 s the first effect is halfway up its ramp: 0.2 + 0.8 * 0.5 = 0.6.
    m_oHost.RunUnscaled(1.0f);
    EXPECT_FLOAT_EQ(m_oHost.TimeScale(), 0.6f);
    // Activating again restarts the hold without a second modifier.
    entity->GetCpnts()[0]->Activate();
    m_oHost.RunUnscaled(0.1f);
    // A second modifier of 0.2 would make this 0.04.
    EXPECT_FLOAT_EQ(m_oHost.TimeScale(), 0.2f);
    // 2.1 s after the restart, past the hold and ramp of 1 s each.
    m_oHost.RunUnscaled(2.0f);
    EXPECT_EQ(m_oHost.TimeScale(), 1.0f);
    // A leftover modifier of 1 would pass the product check above, so the holder itself must be
    // empty.
    EXPECT_FALSE(m_oHost.m_oHolder.HasAnyModifier());

    // Going away mid-effect takes the modifier along.
    entity->GetCpnts()[1]->Deactivate();
    // This component stayed active after its effect ended, hence the deactivation first. The clock
    // does not move before the next check, so the activation itself must add the modifier.
    entity->GetCpnts()[1]->Activate();
    ASSERT_TRUE(m_oHost.m_oHolder.HasAnyModifier());
    m_pEntity.reset();
    EXPECT_FALSE(m_oHost.m_oHolder.HasAnyModifier());
}

TEST_F(TimeScaleTest, StoredForms)
{
    qCEntityCpntTimeScaleSettings written;
    written.m_fScale = 0.3f;
    written.m_fHoldTime = 2.0f;
    written.m_fRampTime = 4.0f;
    const std::string text = SaveToText(written);
    qCEntityCpntTimeScaleSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_EQ(read.m_fScale, 0.3f);
    EXPECT_EQ(read.m_fHoldTime, 2.0f);
    EXPECT_EQ(read.m_fRampTime, 4.0f);

    // Minor 0 kept the auto-deactivate flag here and had no scale.
    std::string older = text;
    ASSERT_TRUE(SetRecordedVersion(older, "qCEntityCpntTimeScaleSettings", "1.0")) << older;
    // The text form of 0.3f. Hold and ramp have other values, so the replacement hits the scale
    // and puts a true flag in its place.
    ASSERT_TRUE(ReplaceOnce(older, "f|=0.300000012\n", "b|=1\n")) << older;
    qCEntityCpntTimeScaleSettings old;
    ASSERT_TRUE(LoadFromText(older, old)) << older;
    EXPECT_TRUE(old.m_bAutoDeactivate);
    // The older record has no scale to read, so the field keeps 0.2 instead of the 0.3 that was
    // written.
    EXPECT_EQ(old.m_fScale, 0.2f);
    // The field after the replaced one must still be read into its own place.
    EXPECT_EQ(old.m_fHoldTime, 2.0f);

    qCEntityCpntEntityTimeFreezeSettings freeze;
    freeze.m_fFadeInTime = 0.25f;
    qCEntityCpntEntityTimeFreezeSettings freezeRead;
    ASSERT_TRUE(LoadFromText(SaveToText(freeze), freezeRead));
    EXPECT_EQ(freezeRead.m_fFadeInTime, 0.25f);

    const qSExpectedClass rows[] = {
        {"qCEntityCpntEntityTimeFreezeSettings", 0x11088110u, "qIEntityCpntSettings", {1, 0}, "Entity Time Freeze"},
        {"qCEntityCpntEntityTimeFreeze", 0x11088111u, "qIEntityCpnt", {1, 0}, ""},
        {"qCEntityCpntTimeScaleSettings", 0x10821894u, "qIEntityCpntSettings", {1, 2}, "Time Scale"},
        {"qCEntityCpntTimeScale", 0x10821890u, "qIEntityCpnt", {1, 0}, ""},
    };
    for (const qSExpectedClass& row : rows)
        ExpectRegisteredClass(FindMetaClassById(row.m_uTypeId, false), row);
}
