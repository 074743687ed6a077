/*
 * Checks how a scheduled effect is bound to its settings, how it finds a runtime by type, how
 * duration blocs are stored and how lens flares share a layer. Applying settings copies the
 * timeline into the effect, points the copied blocs at the effect, the settings group and the
 * pool, and fills the pool with a runtime per setting. The small classes at the top feed that
 * path: each setting names the runtime class made for it. The lens flare tests need none of this
 * and drive the enter and exit functions, which share one count and one layer, against a fake
 * pipeline.
 */
#include "effects/LightLensFlare.h"
#include "effects/ScheduledVfx.h"

#include "game_objects/RoundTripTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "meta/RegisteredClassTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Keeps each Stop call with its immediate flag, so a test can tell whether binding settings
// stopped a running effect.
class CRuntimeA : public qIVisualEffect
{
    Q_META_CLASS(CRuntimeA, 0x7E5C4A01u)

public:
    void Stop(bool immediate) override { m_vStops.push_back(immediate); }
    std::vector<bool> m_vStops;
};
class CRuntimeB : public CRuntimeA
{
    Q_META_CLASS(CRuntimeB, 0x7E5C4A02u)
};
// A particle-like runtime that passes the runtimes it contains.
class CContainer : public qIVisualEffect
{
    Q_META_CLASS(CContainer, 0x7E5C4A03u)

public:
    // Visits itself before its children, and the children in the order they were added. The first
    // false ends the walk and is handed up, so a nested container stops its parents as well.
    bool Traverse(qIRsRuntimeTraverser& traverser) override
    {
        if (!traverser.Visit(this))
            return false;
        for (const auto& child : m_vChildren)
            if (!child->Traverse(traverser))
                return false;
        return true;
    }
    std::vector<std::unique_ptr<qIVisualEffect>> m_vChildren;
};

class CSettingA : public qIVisualEffectSetting
{
    Q_META_CLASS(CSettingA, 0x7E5C4A04u)

public:
    qIMetaClass* GetRuntimeMetaClass() const override { return CRuntimeA::GetStaticMetaClass(); }
    void DebugDraw(const qCMatrix4&, qCImRenderer&, u32) override {}
    void ComputeBounds(const qCMatrix4&, qCOBox3&) const override {}
};
class CSettingContainer : public CSettingA
{
    Q_META_CLASS(CSettingContainer, 0x7E5C4A05u)

public:
    qIMetaClass* GetRuntimeMetaClass() const override { return CContainer::GetStaticMetaClass(); }
};
} // namespace

Q_META_CLASS_REGISTER(CRuntimeA, qIVisualEffect, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(CRuntimeB, CRuntimeA, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(CContainer, qIVisualEffect, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CSettingA, qIVisualEffectSetting, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CSettingContainer, CSettingA, MetaClassOption_NoCopy, nullptr)

namespace
{
class ScheduledVfxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // Both get the same content and differ only in the loop flag, so a change seen after
        // swapping them comes from that flag or the loop mode.
        for (qCScheduledVfxSettings* settings : {&m_First, &m_Second})
        {
            settings->m_oGroup.AddSettings(new CSettingA);
            // The order counts: the tests take the event bloc at index 0 and the control bloc at
            // index 1 and cast them without a check.
            settings->m_oTimeline.m_vpBlocs.Append(new qCVfxEventCineBloc);
            settings->m_oTimeline.m_vpBlocs.Append(new qCVfxControlCineBloc);
            settings->m_oTimeline.m_fDuration = 4.0f;
            settings->m_fStartSpread = 0.5f;
        }
        m_Second.m_bLoop = true;
    }

    qCScheduledVfxSettings m_First, m_Second;
};

TEST_F(ScheduledVfxTest, BindingCopiesTheTimelineAndBindsItsBlocs)
{
    qCScheduledVfx effect;
    qCScheduledVfx::ApplySettings(&m_First, effect, qCScheduledVfx::Loop_FromSettings);
    ASSERT_EQ(effect.m_oTimeline.m_vpBlocs.GetCount(), 2u);
    EXPECT_TRUE(effect.m_oTimeline.m_bActive);
    EXPECT_EQ(static_cast<qCVfxEventCineBloc*>(effect.m_oTimeline.m_vpBlocs[0])->m_pOwner, &effect);
    auto* control = static_cast<qCVfxControlCineBloc*>(effect.m_oTimeline.m_vpBlocs[1]);
    EXPECT_EQ(control->m_pSettings, &m_First.m_oGroup);
    EXPECT_EQ(control->m_pPool, &effect.m_oPool);
    EXPECT_EQ(effect.m_fSpreadBase, 4.0f);
    EXPECT_EQ(effect.m_fStartSpread, 0.5f);
    EXPECT_EQ(effect.m_oPool.GetCount(), 1u);
    EXPECT_NE(effect.m_oTimeline.m_vpBlocs[0], m_First.m_oTimeline.m_vpBlocs[0]);

    // The same settings again: no restart, the pool re-synced in place, the blocs new objects.
    effect.Play();
    const qICineBloc* before = effect.m_oTimeline.m_vpBlocs[0];
    auto* runtime = static_cast<CRuntimeA*>(effect.m_oPool.GetRuntime(0));
    // Taken after Play, so that only a stop caused by the second ApplySettings would change the
    // count.
    const size_t stops = runtime->m_vStops.size();
    qCScheduledVfx::ApplySettings(&m_First, effect, qCScheduledVfx::Loop_FromSettings);
    EXPECT_EQ(runtime->m_vStops.size(), stops);
    EXPECT_EQ(effect.m_oPool.GetRuntime(0), runtime);
    EXPECT_NE(effect.m_oTimeline.m_vpBlocs[0], before);
}

TEST_F(ScheduledVfxTest, NewSettingsKeepThePlayingStateAndLoopModesDecide)
{
    struct SCase
    {
        bool m_bPlaying;
        i32 m_iLoopMode;
        bool m_bLoop;
    };
    const SCase cases[] = {
        {true, qCScheduledVfx::Loop_FromSettings, true},
        {false, qCScheduledVfx::Loop_Off, false},
        {true, qCScheduledVfx::Loop_On, true},
    };
    for (const SCase& c : cases)
    {
        qCScheduledVfx effect;
        // Starts with looping forced on, though m_First does not loop, so the Loop_Off case has
        // something to change.
        qCScheduledVfx::ApplySettings(&m_First, effect, qCScheduledVfx::Loop_On);
        EXPECT_TRUE(effect.m_bLoop);
        if (c.m_bPlaying)
            effect.Play();
        qCScheduledVfx::ApplySettings(&m_Second, effect, c.m_iLoopMode);
        EXPECT_EQ(effect.IsPlaying(), c.m_bPlaying);
        EXPECT_EQ(effect.m_bLoop, c.m_bLoop);
        EXPECT_EQ(effect.m_pSettings, &m_Second);
    }
    qCScheduledVfx effect;
    qCScheduledVfx::ApplySettings(&m_First, effect, qCScheduledVfx::Loop_FromSettings);
    EXPECT_FALSE(effect.m_bLoop);
}

TEST_F(ScheduledVfxTest, FindRuntimeByTypeWalksInOrder)
{
    qCScheduledVfx effect;
    // No settings are bound yet, so the search has to cope with an effect that has no runtimes.
    EXPECT_EQ(effect.FindRuntimeByType(CRuntimeA::GetStaticMetaClass()), nullptr);
    qCScheduledVfxSettings settings;
    settings.m_oGroup.AddSettings(new CSettingContainer);
    settings.m_oGroup.AddSettings(new CSettingA);
    qCScheduledVfx::ApplySettings(&settings, effect, qCScheduledVfx::Loop_FromSettings);
    ASSERT_EQ(effect.m_oPool.GetCount(), 2u);
    auto* container = static_cast<CContainer*>(effect.m_oPool.GetRuntime(0));
    // The walk meets the container, nestedB, nestedA and only then the pool's second runtime,
    // which is a CRuntimeA too. Finding nestedA therefore shows both that the derived nestedB was
    // passed over and that the search goes into the container before moving on.
    auto* nestedB = new CRuntimeB;
    auto* nestedA = new CRuntimeA;
    container->m_vChildren.emplace_back(nestedB);
    container->m_vChildren.emplace_back(nestedA);
    // A derived class does not match; the first one met wins.
    EXPECT_EQ(effect.FindRuntimeByType(CRuntimeA::GetStaticMetaClass()), nestedA);
    EXPECT_EQ(effect.FindRuntimeByType(CRuntimeB::GetStaticMetaClass()), nestedB);
    EXPECT_EQ(effect.FindRuntimeByType(qIVisualEffect::GetStaticMetaClass()), nullptr);
}

class CPipeline : public qILensLayerPipeline
{
public:
    qCLensRenderLayer* CreateLensLayer() override
    {
        m_vLayers.push_back(reinterpret_cast<qCLensRenderLayer*>(++m_uMade));
        return m_vLayers.back();
    }
    void RemoveLensLayer(qCLensRenderLayer* layer) override { std::erase(m_vLayers, layer); }
    std::vector<qCLensRenderLayer*> m_vLayers;
    std::uintptr_t m_uMade = 0;
};

// The duration base is reflected and abstract; its duration is stored after the bloc's own data,
// and the class sits in the stored class chain of every duration bloc.
TEST_F(ScheduledVfxTest, DurationBlocsStoreTheirDurationUnderTheirReflectedBase)
{
    const qIMetaClass* meta = qIDurationCineBloc::GetStaticMetaClass();
    ExpectRegisteredClass(meta, {"qIDurationCineBloc", 0x01391CFDu, "qICineBloc", {1, 0}, "Duration cinematic bloc"});
    EXPECT_TRUE(meta->HasFlags(MetaClass_Abstract));
    {
        CLogCapture log;
        EXPECT_EQ(meta->CreateInstance(), nullptr);
        EXPECT_TRUE(log.Contains("qIDurationCineBloc", qSLogLevel::Error)) << log.Text();
    }
    ExpectRegisteredClass(qCVfxControlCineBloc::GetStaticMetaClass(), {"qCVfxControlCineBloc", 127740852u,
                                                                        "qIDurationCineBloc", {1, 1}, "VFX Schedule"});

    qCVfxControlCineBloc bloc;
    EXPECT_EQ(bloc.GetDuration(), 1.0f);
    // Differs from the default of 1, so a duration lost in storage would show; 3.25 is exact in
    // binary and is written without rounding.
    bloc.SetDuration(3.25f);
    const std::string text = SaveAsText(bloc);
    // The number in brackets is the type id in decimal: 20520189 is 0x01391CFD.
    EXPECT_NE(text.find("qIDurationCineBloc[20520189](1.0)<[20520188]"), std::string::npos) << text;
    EXPECT_NE(text.find("f|=3.25"), std::string::npos) << text;
    qCVfxControlCineBloc back;
    ASSERT_TRUE(LoadFromText(back, text));
    EXPECT_EQ(back.GetDuration(), 3.25f);
    ExpectByteIdenticalRoundTrips<qCVfxControlCineBloc>([](qCVfxControlCineBloc& made) { made.SetDuration(0.5f); });
}

TEST(LightLensFlare, OneSharedLayerWhileFlaresAreInPlay)
{
    CPipeline pipeline;
    qCLensRenderLayer* first = EnterLensFlareScene(pipeline);
    EXPECT_EQ(EnterLensFlareScene(pipeline), first);
    ExitLensFlareScene(pipeline);
    // Two entries and one exit leave a count of 1, so the layer stays.
    EXPECT_EQ(pipeline.m_vLayers.size(), 1u);
    EXPECT_EQ(GetSharedLensLayer(), first);
    ExitLensFlareScene(pipeline);
    EXPECT_TRUE(pipeline.m_vLayers.empty());
    EXPECT_EQ(GetSharedLensLayer(), nullptr);
    ExitLensFlareScene(pipeline); // unbalanced: ignored
    EXPECT_EQ(GetLensFlaresInScene(), 0);
    // With the count still at 0 rather than -1, this entry is a first one again and makes layer 2.
    qCLensRenderLayer* next = EnterLensFlareScene(pipeline);
    EXPECT_NE(next, first);
    // The count outlives this test, so the last entry is matched before the local pipeline goes
    // away.
    ExitLensFlareScene(pipeline);
}

TEST(LightLensFlare, FacingIsTheTurnedZAxis)
{
    const qCVec3 identity = GetLensFlareFacing(qCQuaternion());
    EXPECT_EQ(identity.m_fX, 0.0f);
    EXPECT_EQ(identity.m_fY, 0.0f);
    EXPECT_EQ(identity.m_fZ, 1.0f);
    // A half turn about y faces -z.
    qCQuaternion halfTurn;
    // With x and z at 0, y = 1 and w = 0 is a turn of 180 degrees, and the z part of the turned
    // axis is 1 - 2(x*x + y*y) = -1.
    halfTurn.m_fY = 1.0f;
    halfTurn.m_fW = 0.0f;
    EXPECT_NEAR(GetLensFlareFacing(halfTurn).m_fZ, -1.0f, 1e-6f);
}
} // namespace
