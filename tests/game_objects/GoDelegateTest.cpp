#include "game_framework/CheckReport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameProbe.h"
#include "game_framework/GameScene.h"
#include "game_framework/LevelManager.h"
#include "game_objects/GoDelegate.h"
#include "game_objects/PosRotGo.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

// An object whose script methods the delegates call.
class qCDelegateTestGo : public qCDynPosRotGo
{
    Q_META_CLASS(qCDelegateTestGo, 0x7E5C0701u)

public:
    static constexpr u32 kGetInt = 0x7E5C0711u, kGetFloat = 0x7E5C0712u, kIsOn = 0x7E5C0713u, kHit = 0x7E5C0714u;
    i32 Sc_GetInt() { return m_iValue; }
    f32 Sc_GetFloat() { return m_fValue; }
    bool Sc_IsOn() { return m_bOn; }
    void Sc_Hit() { ++m_iHits; }

    static void Fill(qIMetaClass* meta)
    {
        RegisterMetaMethod<qCDelegateTestGo>(meta, kGetInt, "Sc_GetInt"_qs, &qCDelegateTestGo::Sc_GetInt, {});
        RegisterMetaMethod<qCDelegateTestGo>(meta, kGetFloat, "Sc_GetFloat"_qs, &qCDelegateTestGo::Sc_GetFloat, {});
        RegisterMetaMethod<qCDelegateTestGo>(meta, kIsOn, "Sc_IsOn"_qs, &qCDelegateTestGo::Sc_IsOn, {});
        RegisterMetaMethod<qCDelegateTestGo>(meta, kHit, "Sc_Hit"_qs, &qCDelegateTestGo::Sc_Hit, {});
    }

    i32 m_iValue = 0;
    f32 m_fValue = 0.0f;
    bool m_bOn = false;
    i32 m_iHits = 0;
};
Q_META_CLASS_REGISTER(qCDelegateTestGo, qCDynPosRotGo, MetaClassOption_NoCopy, &qCDelegateTestGo::Fill)

namespace
{
class GoDelegate : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        qCLevelRecord* record = m_oScene.GetLevelManager().CreateEmptyLevel();
        m_pHolder = Go(record, "holder");
        m_pTarget = Go(record, "lamp");
        m_oScene.StartGame();
    }
    void TearDown() override { m_oScene.StopGame(); }
    qCDelegateTestGo* Go(qCLevelRecord* record, const char* name)
    {
        auto* object = new qCDelegateTestGo;
        object->SetName(qCTStringRef<qChar>(name));
        record->m_oLevel.AddGameObject(object);
        return object;
    }
    // A probe held by the holder, with test bound to "level:lamp" and method.
    template <class T>
    T* Bind(qCGameProbe& probe, u32 method)
    {
        auto* test = new T;
        test->m_oDelegate.m_pTarget.SetPath("level:lamp"_qs);
        test->m_oDelegate.m_uMethodId = method;
        probe.SetTest(test);
        probe.Start();
        return test;
    }

    qCGameScene m_oScene;
    qCDelegateTestGo* m_pHolder = nullptr;
    qCDelegateTestGo* m_pTarget = nullptr;
};

TEST_F(GoDelegate, IntTestBoundsAreInclusiveAndNegationIsTheProbes)
{
    qCGameProbe probe(m_pHolder);
    auto* test = Bind<qCIntGoDelegateGameTest>(probe, qCDelegateTestGo::kGetInt);
    const std::pair<i32, bool> values[] = {{0, true}, {1, true}, {2, false}, {-1, false}};
    for (const auto& [value, expected] : values)
    {
        m_pTarget->m_iValue = value;
        EXPECT_EQ(probe.Test(), expected) << value;
    }
    test->m_bNegate = true;
    m_pTarget->m_iValue = 2;
    EXPECT_TRUE(probe.Test());
    qCTString<qChar> label;
    test->GetClassLabel(label);
    EXPECT_STREQ(label.GetData(), "lamp.Get int between 0 and 1");

    test->m_bNegate = false;
    test->m_bUseMin = test->m_bUseMax = false;
    m_pTarget->m_iValue = 1000;
    EXPECT_TRUE(probe.Test());
    qCCheckReport report;
    probe.Check(0, report, nullptr);
    ASSERT_EQ(report.GetEntryCount(), 1u);
    EXPECT_STREQ(report.GetEntry(0)->m_sMessage.GetData(), "Min and max are both disabled");
    probe.Stop();
}

TEST_F(GoDelegate, FloatNotANumberFailsEveryBoundAndBoolReadsTheMethod)
{
    qCGameProbe floatProbe(m_pHolder);
    auto* test = Bind<qCFloatGoDelegateGameTest>(floatProbe, qCDelegateTestGo::kGetFloat);
    m_pTarget->m_fValue = std::numeric_limits<f32>::quiet_NaN();
    EXPECT_FALSE(floatProbe.Test());
    test->m_bUseMin = false;
    EXPECT_FALSE(floatProbe.Test());
    test->m_bUseMax = false;
    EXPECT_TRUE(floatProbe.Test());
    floatProbe.Stop();

    qCGameProbe boolProbe(m_pHolder);
    Bind<qCBoolGoDelegateGameTest>(boolProbe, qCDelegateTestGo::kIsOn);
    EXPECT_FALSE(boolProbe.Test());
    m_pTarget->m_bOn = true;
    EXPECT_TRUE(boolProbe.Test());
    boolProbe.Stop();
    EXPECT_FALSE(boolProbe.Test()) << "a stopped test holds no object: not evaluable";
}

TEST_F(GoDelegate, BrokenBindingsAreNotEvaluableAndChecksSayWhy)
{
    struct SCase
    {
        const char* m_pPath;
        u32 m_uMethod;
        const char* m_pWarning;
    };
    const SCase cases[] = {
        {"level:lamp", 0, "Bool Game Test lamp method not set"},
        {"level:lamp", 0x12345678u, "Bool Game Test lamp method not found"},
        {"level:nothing", qCDelegateTestGo::kIsOn, "Bool Game Test <not found> target error"},
        {"level:", qCDelegateTestGo::kIsOn, "Bool Game Test <not found> target error"},
    };
    for (const SCase& c : cases)
    {
        qCGameProbe probe(m_pHolder);
        auto* test = Bind<qCBoolGoDelegateGameTest>(probe, c.m_uMethod);
        test->m_oDelegate.m_pTarget.SetPath(qCTStringRef<qChar>(c.m_pPath));
        test->Start();
        bool value = false;
        EXPECT_FALSE(probe.Evaluate(value)) << c.m_pPath;
        qCCheckReport report;
        probe.Check(0, report, nullptr);
        ASSERT_EQ(report.GetEntryCount(), 1u) << c.m_pWarning;
        EXPECT_STREQ(report.GetEntry(0)->m_sMessage.GetData(), c.m_pWarning);
        probe.Stop();
    }
}

TEST_F(GoDelegate, DelegateCallInvokesTheMethodWhenItsSignalFires)
{
    qCGameCallSignal signal(m_pHolder);
    auto* call = new qCGoDelegateCall;
    call->m_oDelegate.m_pTarget.SetPath("level:lamp"_qs);
    call->m_oDelegate.m_uMethodId = qCDelegateTestGo::kHit;
    signal.AddCall(call, true);
    signal.Start(&m_oScene);
    qCTString<qChar> label;
    call->GetClassLabel(label);
    EXPECT_STREQ(label.GetData(), "lamp.Hit");
    signal.Fire(qSGameCallArgs(m_pHolder));
    signal.Fire(qSGameCallArgs(m_pHolder));
    qSTime time;
    time.m_fElapsed = time.m_fTotal = 0.1f;
    m_oScene.Update(time);
    EXPECT_EQ(m_pTarget->m_iHits, 2);
    signal.Stop();

    // Stored form: method id, sub-object index and path come back.
    qCGoDelegateCall loaded;
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(*call), loaded));
    EXPECT_EQ(loaded.m_oDelegate.m_uMethodId, qCDelegateTestGo::kHit);
    EXPECT_EQ(loaded.m_oDelegate.m_iSubObject, -1);
    EXPECT_STREQ(loaded.m_oDelegate.m_pTarget.GetPath().GetData(), "level:lamp");
}
} // namespace
