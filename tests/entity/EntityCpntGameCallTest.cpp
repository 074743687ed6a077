/*
 * Checks the component that fires a signal of game calls when it is activated. A test call writes
 * its tag and the x position it was fired from into one shared list, which the tests compare with
 * what they expect. Calls are added to the settings first, then Make() loads the settings and
 * builds the entity, and Advance() moves the clock and updates the scene so that delayed calls
 * come due. Stored settings are read back from current text and from text rewritten to version
 * 1.0.
 */
#include "entity/EntityCpntGameCall.h"
#include "EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "game_framework/GameScene.h"
#include "game_objects/DummyGo.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// One list shared by all tests, because the calls have no link to the fixture. SetUp empties it so
// that no test sees another's entries.
std::vector<std::string>& Runs()
{
    static std::vector<std::string> s_Runs;
    return s_Runs;
}
} // namespace

// Notes its tag and the x of the position it was fired from.
class qCEntityGameCallTestCall : public qIGameCall
{
    Q_META_CLASS(qCEntityGameCallTestCall, 0x7E6C1101u)

public:
    qCEntityGameCallTestCall() = default;
    explicit qCEntityGameCallTestCall(const char* tag) : m_sTag(tag) {}
    // The base part goes first and the tag after it, for saving and loading alike. If the base
    // part fails, the tag is not touched.
    bool Serialize(qISerializer& s) override { return qIGameCall::Serialize(s) && s.SerializeString(m_sTag, nullptr); }
    void Call() override
    {
        // Without arguments the x is noted as -1. Otherwise it is cut to a whole number, so 2.0
        // gives x@2.
        const qSGameCallArgs* args = GetArgs();
        Runs().push_back(std::string(m_sTag.CStr()) + "@" +
                         std::to_string(args ? static_cast<int>(args->m_vPosition.m_fX) : -1));
    }
    void PostLoadResources() override { Runs().push_back("post " + std::string(m_sTag.CStr())); }
    qCTString<qChar> m_sTag;
};
Q_META_CLASS_REGISTER(qCEntityGameCallTestCall, qIGameCall, MetaClassOption_None, nullptr)

namespace
{
class EntityCpntGameCallTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        Runs().clear();
        m_oScene.StartGame();
        m_oHolder.SetScene(&m_oScene);
        m_oSettings.SetRelayGo(&m_oHolder);
        m_oSettings.m_oName.SetNameString("call"_qs);
    }
    void TearDown() override
    {
        // The entity goes first, as it was built from a pointer to the settings. The settings are
        // unloaded next, and the holder leaves the scene while both still exist.
        m_pEntity.reset();
        m_oSettings.UnloadResources();
        m_oHolder.SetScene(nullptr);
    }
    void AddCall(const char* tag, f32 delay)
    {
        auto* call = new qCEntityGameCallTestCall(tag);
        call->m_fDelay = delay;
        m_oSettings.m_oSignal.AddCall(call, true);
    }
    void Make()
    {
        m_oSettings.LoadResources(nullptr);
        m_vpSettings.Clear();
        m_vpSettings.Append(&m_oSettings);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->Build(m_vpSettings);
    }
    qIEntityCpnt* Cpnt() const { return m_pEntity->GetCpnts()[0]; }
    void Advance(f32 elapsed)
    {
        m_oTime.Advance(elapsed);
        m_oScene.Update(m_oTime);
    }

    qSTime m_oTime;
    qCGameScene m_oScene;
    qCDummyGo m_oHolder;
    qCEntityCpntGameCallSettings m_oSettings;
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    std::unique_ptr<qCEntity> m_pEntity;
};
} // namespace

TEST_F(EntityCpntGameCallTest, Registration)
{
    const qIMetaClass* meta = qCEntityCpntGameCallSettings::s_pMetaClass;
    EXPECT_EQ(meta->GetTypeId(), 0x0F811B67u);
    EXPECT_STREQ(meta->GetLabel().CStr(), "Game Call");
    EXPECT_EQ(meta->GetVersion(), (qSClassVersion{1, 1}));
    EXPECT_EQ(qCEntityCpntGameCall::s_pMetaClass->GetTypeId(), 0x0F811B69u);
    EXPECT_EQ(m_oSettings.GetCpntMetaClass(), qCEntityCpntGameCall::s_pMetaClass);
    EXPECT_EQ(m_oSettings.GetOrderPriority(), 980);
    EXPECT_TRUE(m_oSettings.GetDefaultAutoDeactivate());
    EXPECT_TRUE(m_oSettings.GetBoolQuery());
    EXPECT_TRUE(m_oSettings.m_bAutoDeactivate);
    EXPECT_EQ(m_oSettings.m_oSignal.GetOwner(), static_cast<qIGoPtrOwner*>(&m_oSettings));
}

TEST_F(EntityCpntGameCallTest, EachActivationFiresFromWhereTheHolderIsThen)
{
    AddCall("x", 0.5f);
    Make();
    // Positions 1 and 2 are the ones at the two activations. Position 3 is set before anything
    // fires and must not appear in the result.
    m_oHolder.SetPosition(qCVec3(1.0f, 0.0f, 0.0f));
    Cpnt()->Activate();
    // Auto deactivation has already ended this activation, so the second Activate() starts from an
    // inactive component and fires again.
    EXPECT_FALSE(Cpnt()->IsActive());
    m_oHolder.SetPosition(qCVec3(2.0f, 0.0f, 0.0f));
    Cpnt()->Activate();
    m_oHolder.SetPosition(qCVec3(3.0f, 0.0f, 0.0f));
    // 0.25 is short of the delay of 0.5. The next step brings the total to 0.75, so both calls
    // come due in one update.
    Advance(0.25f);
    EXPECT_TRUE(Runs().empty());
    Advance(0.5f);
    // Same trigger time: the later firing goes first.
    EXPECT_EQ(Runs(), (std::vector<std::string>{"x@2", "x@1"}));
}

TEST_F(EntityCpntGameCallTest, PostLoadReachesEveryCallInOrder)
{
    AddCall("a", 0.0f);
    AddCall("b", 1.0f);
    // Loading alone must not notify the calls; that is left to PostLoadResources(). No entity is
    // needed for either.
    m_oSettings.LoadResources(nullptr);
    EXPECT_TRUE(Runs().empty());
    m_oSettings.PostLoadResources();
    EXPECT_EQ(Runs(), (std::vector<std::string>{"post a", "post b"}));
}

TEST_F(EntityCpntGameCallTest, UnloadingDropsCallsNotYetDue)
{
    AddCall("late", 1.0f);
    Make();
    Cpnt()->Activate();
    // Unloads while the call is still waiting for its delay of 1.0; the 2.0 advanced afterwards
    // would otherwise have fired it.
    m_oSettings.UnloadResources();
    EXPECT_FALSE(m_oSettings.m_oSignal.IsActive());
    Advance(2.0f);
    EXPECT_TRUE(Runs().empty());
}

TEST_F(EntityCpntGameCallTest, StoredFormKeepsTheCalls)
{
    AddCall("a", 0.0f);
    AddCall("b", 2.0f);
    const std::string text = SaveToText(m_oSettings);
    qCEntityCpntGameCallSettings back;
    ASSERT_TRUE(LoadFromText(text, back)) << text;
    ASSERT_EQ(back.m_oSignal.GetCallCount(), 2u);
    auto* second = dynamic_cast<qCEntityGameCallTestCall*>(back.m_oSignal.GetCall(1));
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(second->m_sTag.CStr(), "b");
    EXPECT_EQ(second->m_fDelay, 2.0f);
    EXPECT_EQ(second->GetSignal(), &back.m_oSignal); // attached after reading

    // Version 1.0 held a picker before the signal and a second signal after it: both dropped.
    std::string old = text;
    ASSERT_TRUE(SetRecordedVersion(old, "qCEntityCpntGameCallSettings", "1.0")) << old;
    // Splits the one signal with two calls into a picker block, a signal with call 0 and a signal
    // with call 1. Reading must keep the middle part, so a remains and b is dropped.
    ASSERT_TRUE(ReplaceOnce(old, "u|(null)=1\nu|Vector.Length=2\nVector[0]=&0\nVector[1]=&1\nu|(null)=1\nb|(null)=0\n",
                            "=C4\n{\ns|(null)=x\ns|(null)=\n}\n"
                            "u|(null)=1\nu|Vector.Length=1\nVector[0]=&0\nu|(null)=1\nb|(null)=0\n"
                            "u|(null)=1\nu|Vector.Length=1\nVector[0]=&1\nu|(null)=1\nb|(null)=0\n"))
        << old;
    qCEntityCpntGameCallSettings first;
    ASSERT_TRUE(LoadFromText(old, first)) << old;
    ASSERT_EQ(first.m_oSignal.GetCallCount(), 1u);
    EXPECT_STREQ(static_cast<qCEntityGameCallTestCall*>(first.m_oSignal.GetCall(0))->m_sTag.CStr(), "a");
    first.LoadResources(nullptr);
    first.UnloadResources();
}
