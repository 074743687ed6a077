// A gunner's target computer choosing among three heroes found by its traverser component,
// scored by distance: the number kept, the keep bonus, both aim modes, the slots, a target whose
// node goes between choices, and the stored form per minor version.
#include "navigation/gpn/EntityCpntGpnTargetComputer.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityLogicTestSupport.h"
#include "meta/MetaClass.h"
#include "navigation/gpn/EntityCpntGpn.h"
#include "navigation/gpn/EntityCpntGpnTraverser.h"
#include "navigation/gpn/EntityGpnFilters.h"
#include "navigation/gpn/EntityGpnTraversers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace EntityCpntGpnTargetComputerTest
{
// Keeps the vectors published to it in order of arrival. The newest is read with back(), so a test
// must have caused at least one publication before it looks.
struct Vec3Log
{
    void OnArg(const qCEntityValueUnionArg& arg) { m_vValues.push_back(arg.GetValue().GetVec3()); }
    std::vector<qCVec3> m_vValues;
};

// SetUp fills settings only. A test then changes them, calls MakeGunner to build the components
// from them, places heroes with Hero, and activates the computer last, so its first choice already
// sees those heroes. All heroes are built from the one m_oBody, so they differ by position alone.
class GpnTargetComputer : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        // The context and its Body world come first: the filter's flag count and the body's flag
        // values below are both sized from them.
        m_pContext = m_oScene.CreateContext<qCGpnSceneContext>();
        m_pContext->AddBodyWorld();
        NameSettings(m_oEyes, "Eyes");
        qCGpnFilter& filter = m_oEyes.m_oCommon.m_oGpnFilter;
        filter.m_iValue = i32(qCGpnSceneContext::kBodyId);
        filter.UpdateFlagCount(m_pContext);
        auto* around = new qCEntityGpnAroundPositionTraverserSettings();
        // Wide enough for the farthest hero used, at 30, so being left out is decided by score and
        // not by the search.
        around->m_oMaxRadius.m_oDefault.SetFloat(50.0f);
        m_oEyes.AddTraverser(around);
        m_oEyes.LoadResources(nullptr);
        NameSettings(m_oComputer, "Computer");
        PickCpnt(m_oComputer.m_oTraverserCpnt, "Eyes");
        PickCpnt(*m_oComputer.m_voSlotCpnts.AppendDefault(), "A");
        PickCpnt(*m_oComputer.m_voSlotCpnts.AppendDefault(), "B");
        // Nearer scores more: 1 at distance 0, 0 at 20.
        auto* distance = new qCEntityGpnDistanceScoreComputerSettings();
        // With the weight of 10 the ramp gives 10 x (20 - d) / 20: 8 at distance 4, 5 at 10, 2 at
        // 16, and 0 from 20 on.
        distance->m_oFullScoreDistance.m_oDefault.SetFloat(0.0f);
        distance->m_oZeroScoreDistance.m_oDefault.SetFloat(20.0f);
        distance->m_oWeight.m_oDefault.SetFloat(10.0f);
        m_oComputer.AddScoreComputer(distance);
        NameSettings(m_oBody, "Body");
        m_oBody.m_uGpnId = qCGpnSceneContext::kBodyId;
        // Needs m_uGpnId set just before, since the number of flag values is that of the world
        // with this id.
        m_oBody.ResizeFlagValues(*m_pContext);
        m_oBody.m_oRadius.m_oDefault.SetFloat(0.5f);
    }
    void TearDown() override
    {
        // The heroes were built on the fixture's scene and host, so they are destroyed before the
        // base class takes those down.
        m_vpHeroes.clear();
        EntityLogicTest::TearDown();
    }
    // The gunner at the origin, facing +z.
    void MakeGunner()
    {
        // Called here rather than in SetUp, so that it comes after the test has set its maximum,
        // bonus and aim mode.
        m_oComputer.LoadResources(nullptr);
        for (qIEntityCpntSettings* settings : std::initializer_list<qIEntityCpntSettings*>{&m_oEyes, &m_oComputer, &m_oA, &m_oB})
            Add(*settings);
        Build();
        // The traverser must be active for the computer to be given candidates. The computer
        // itself is left inactive for the test to start.
        Get<qIEntityCpnt>("Eyes")->Activate();
        m_pComputer = Get<qCEntityCpntGpnTargetComputer>("Computer");
        Listen("Computer", qCEntityCpntGpnTargetComputer::kTargetCountValueId, m_oCount);
        Listen("Computer", qCEntityCpntGpnTargetComputer::kRadiusValueId, m_oRadius);
        // Base + 2 is the position of the second slot, index 1. The logs are members of the
        // fixture, so the pointers held by the listeners stay good for the whole test.
        for (auto [id, log] : {std::pair{qCEntityCpntGpnTargetComputer::kPositionValueId, &m_oAim},
                               std::pair{qCEntityCpntGpnTargetComputer::kSlotPositionValueIdBase + 2, &m_oSlot1}})
            m_pComputer->GetValueListeners(id)->Append(qCEntityValueListener::FromMember<&Vec3Log::OnArg>(log));
    }
    qCEntity& Hero(const qCVec3& at)
    {
        // Held by pointer, so the returned reference survives the vector growing when more heroes
        // are added.
        m_vpHeroes.push_back(std::make_unique<qCEntity>(&m_oScene));
        qCEntity& hero = *m_vpHeroes.back();
        hero.SetSceneHost(&m_oHost);
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&m_oBody);
        hero.Build(list);
        hero.SetPositionRaw(at, "");
        hero.EnterScene();
        // Activation is what makes the node findable; entering the scene alone does not.
        hero.GetCpnts()[0]->Activate();
        return hero;
    }
    qCVec3 Aim() const { return m_oAim.m_vValues.back(); }

    qCGpnSceneContext* m_pContext = nullptr;
    qCEntityCpntGpnTraverserSettings m_oEyes;
    qCEntityCpntGpnTargetComputerSettings m_oComputer;
    qCEntityCpntGpnSettings m_oBody;
    CJournalCpntSettings m_oA{"A"}, m_oB{"B"};
    std::vector<std::unique_ptr<qCEntity>> m_vpHeroes;
    qCEntityCpntGpnTargetComputer* m_pComputer = nullptr;
    CValueLog m_oCount, m_oRadius;
    Vec3Log m_oAim, m_oSlot1;
};

TEST_F(GpnTargetComputer, OneKeptOfThreeWithSlotsAndTheKeepBonus)
{
    m_oComputer.m_oMaxTargets.m_oDefault = qCEntityValueUnion(i32(1));
    m_oComputer.m_oKeepBonus.m_oDefault.SetFloat(10.0f);
    MakeGunner();
    Hero({0.0f, 0.0f, 10.0f});
    Hero({0.0f, 0.0f, 4.0f});
    Hero({0.0f, 0.0f, 16.0f});
    // Drops what building may have logged, so that the journal below holds the activation's
    // entries alone.
    CJournalCpnt::s_sJournal.clear();
    m_pComputer->Activate();
    EXPECT_EQ(m_oCount.m_vValues.back(), "i:1");
    EXPECT_EQ(Aim(), qCVec3(0.0f, 0.0f, 4.0f)) << "the nearest";
    EXPECT_EQ(m_oRadius.m_vValues.back(), "f:0.5");
    EXPECT_EQ(m_oSlot1.m_vValues.back(), qCVec3(0.0f, 0.0f, 0.0f)) << "a slot past the kept ones: the origin";
    // One target is kept, so the component of slot 0 starts and B, the component of slot 1, stays
    // off.
    EXPECT_EQ(CJournalCpnt::s_sJournal, "A+ ");
    // The list holds the found candidates, best first, and not just the kept ones: three records,
    // of which m_bValid marks the first.
    ASSERT_EQ(m_pComputer->GetTargets().GetCount(), 3u);
    EXPECT_TRUE(m_pComputer->GetTargets()[0].m_bValid);
    EXPECT_FALSE(m_pComputer->GetTargets()[1].m_bValid);

    // A newcomer at 2 scores 1 more (10 x 0.1): the bonus of 10 keeps the chosen one first.
    Hero({0.0f, 0.0f, 2.0f});
    // The step makes a new choice: the hero at 4 now counts 8 + 10 = 18 against 9 for the newcomer
    // at 2.
    m_oHost.RunPhase(EntityPhase_Step, 0.1f);
    EXPECT_EQ(Aim(), qCVec3(0.0f, 0.0f, 4.0f));
    EXPECT_EQ(m_pComputer->GetTargets().GetCount(), 4u);

    // Its node goes between choices: no target until the next choice, the aim back on the origin.
    m_vpHeroes[1]->GetCpnts()[0]->Deactivate();
    // With false the values are refreshed from the present selection without choosing again, so
    // the lost target is not replaced by the hero at 2.
    m_pComputer->Update(false);
    EXPECT_EQ(m_oCount.m_vValues.back(), "i:0");
    EXPECT_EQ(Aim(), qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(m_oRadius.m_vValues.back(), "f:0");
    // Still selected, its target empty: the targets after it stay in the selected head.
    EXPECT_TRUE(m_pComputer->GetTargets()[0].m_bValid);
    EXPECT_EQ(m_pComputer->GetTargets()[0].m_pTarget->m_pEntity, nullptr);
    // With true the candidates are gathered and scored anew. Those at 10, 16 and 2 are left, with
    // 5, 2 and 9 points, and no bonus applies.
    m_pComputer->Update(true);
    EXPECT_EQ(Aim(), qCVec3(0.0f, 0.0f, 2.0f)) << "the next choice forgets it";
    EXPECT_EQ(m_pComputer->GetTargets().GetCount(), 3u);

    // Deactivated: no record, no target, the aim on the entity.
    m_pComputer->Deactivate();
    EXPECT_TRUE(m_pComputer->GetTargets().IsEmpty());
    EXPECT_EQ(m_oCount.m_vValues.back(), "i:0");
}

TEST_F(GpnTargetComputer, AverageOfTheKeptAndTheirSlots)
{
    m_oComputer.m_oMaxTargets.m_oDefault = qCEntityValueUnion(i32(2));
    m_oComputer.m_eTargeting = TargetComputerTargeting_AveragePos;
    MakeGunner();
    Hero({2.0f, 0.0f, 4.0f});
    Hero({-2.0f, 0.0f, 6.0f});
    Hero({0.0f, 0.0f, 30.0f});
    m_pComputer->Activate();
    EXPECT_EQ(m_oCount.m_vValues.back(), "i:2");
    // The mean of the two kept places: x (2 - 2) / 2 = 0, z (4 + 6) / 2 = 5. The hero at 30 scores
    // 0 and is cut by the maximum of two, so it does not pull on the aim.
    EXPECT_EQ(Aim(), qCVec3(0.0f, 0.0f, 5.0f));
    // An average has no single body, so the radius is 0 although each hero's is 0.5.
    EXPECT_EQ(m_oRadius.m_vValues.back(), "f:0");
    // Slots follow the score: the hero about 4.5 away takes slot 0 and the one about 6.3 away
    // takes slot 1.
    EXPECT_EQ(m_oSlot1.m_vValues.back(), qCVec3(-2.0f, 0.0f, 6.0f));
}

TEST(GpnTargetComputerSettings, MembersPerMinorVersion)
{
    EnsureMetaStarted();
    // The const is cast away because SetVersion changes the registered class itself, which the
    // whole process shares.
    auto* meta =
        static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(qCEntityCpntGpnTargetComputerSettings::s_pMetaClass));
    for (u16 minor = 0; minor <= 5; ++minor)
    {
        SCOPED_TRACE(minor);
        qCEntityCpntGpnTargetComputerSettings written;
        written.m_bSelectOnActivationOnly = true;
        PickCpnt(written.m_oTraverserCpnt, "Eyes");
        PickCpnt(written.m_oWhileTargetCpnt, "While");
        written.m_oMaxTargets.m_oDefault = qCEntityValueUnion(i32(2));
        written.m_oKeepBonus.m_oDefault.SetFloat(3.0f);
        PickCpnt(*written.m_voSlotCpnts.AppendDefault(), "A");
        written.AddScoreComputer(new qCEntityGpnDistanceScoreComputerSettings());
        written.m_eTargeting = TargetComputerTargeting_AveragePos;
        // The saver writes the layout of the registered version, so lowering it here yields text
        // as that minor stored it.
        meta->SetVersion(1, minor);
        const std::string text = SaveToText(written);
        // Set back before loading, so the reader sees older text with the newest class. It also
        // leaves 1.5 registered for the tests that follow.
        meta->SetVersion(1, 5);
        qCEntityCpntGpnTargetComputerSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        EXPECT_EQ(read.m_oTraverserCpnt.GetEffectiveId(), qCHashId("Eyes"_qs).GetId());
        // A member that the written minor did not have yet keeps its default: this pick appears in
        // minor 4, the activation switch in 2 and the slots in 5. The others come through from
        // minor 0.
        EXPECT_EQ(read.m_oWhileTargetCpnt.GetEffectiveId() != 0, minor >= 4);
        EXPECT_EQ(read.m_bSelectOnActivationOnly, minor >= 2);
        EXPECT_EQ(read.m_oMaxTargets.m_oDefault.GetInt(), 2);
        EXPECT_EQ(read.m_oKeepBonus.m_oDefault.GetFloat(), 3.0f) << "a plain number in 1.0";
        EXPECT_EQ(read.m_voSlotCpnts.GetCount(), minor >= 5 ? 1u : 0u);
        ASSERT_EQ(read.m_vpScoreComputers.GetCount(), 1u);
        EXPECT_NE(dynamic_cast<qCEntityGpnDistanceScoreComputerSettings*>(read.m_vpScoreComputers[0]), nullptr);
        EXPECT_EQ(read.m_eTargeting, u32(TargetComputerTargeting_AveragePos));
    }
}
} // namespace EntityCpntGpnTargetComputerTest
