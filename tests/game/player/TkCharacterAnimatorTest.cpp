// The character animator's layers: lists, tables, and the animations chosen when the bound
// controller's body and top states change.
#include "TkPlayerTestSupport.h"

#include "animation/EntityAnimatic.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "game/player/TkCharacterAnimator.h"
#include "game/player/TkCharacterController.h"
#include "game/player/states/TkPlayerStates.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <memory>

namespace
{
using Lists = qSTkCharacterAnimLists;
using Animator = qCTkEntityCpntCharacterAnimator;

class TkCharacterAnimatorTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        TkName(m_oController, "ctrl");
        TkName(m_oMain, "main");
        TkName(m_oTop, "top");
        TkName(m_oAnimator, "anim");
        TkPick(m_oController.m_oMainStateMachinePicker, "main");
        TkPick(m_oController.m_oSecondStateMachinePicker, "top");
        for (u32 layer = 0; layer < Lists::LayerCount; ++layer)
            m_oAnimator.ResizeLayerPickers(m_oAnimator.m_avLayerPickers[layer], Lists::GetLayerAnimCount(layer));
        State(m_oJump, "jump", m_oMain);
        State(m_oFall, "fall", m_oMain);
        State(m_oSprint, "sprint", m_oMain);
        State(m_oSpray, "spray", m_oTop);
        State(m_oReload, "reload", m_oTop);
        for (u32 anim : {Lists::Fall, Lists::Idle, Lists::Jump, Lists::JumpSprint, Lists::FallSprint})
            Clip(Lists::Body, anim);
        for (u32 anim : {Lists::RifleIdle, Lists::RifleBeginSpray})
            Clip(Lists::Top, anim);
        for (u32 anim : {Lists::FlowerIdle, Lists::FlowerUse, Lists::FlowerSprint, Lists::FlowerJump})
            Clip(Lists::Flower, anim);
        Add(m_oMain);
        Add(m_oTop);
        Add(m_oController);
        Add(m_oAnimator);
    }
    void State(qCEntityCpntEnhancedStateSettings& state, const char* name, qCEntityCpntEnhancedStateMachineSettings& machine)
    {
        TkName(state, name);
        machine.m_vStates.Append(qCEntityCpntPicker());
        TkPick(machine.m_vStates[machine.m_vStates.GetCount() - 1], name);
        Add(state);
    }
    // An animatic for the entry, named "<layer>.<anim>".
    void Clip(u32 layer, u32 anim)
    {
        m_vpClips.push_back(std::make_unique<qCEntityCpntAnimaticSettings>());
        const std::string name = std::to_string(layer) + "." + std::to_string(anim);
        TkName(*m_vpClips.back(), name.c_str());
        TkPick(m_oAnimator.m_avLayerPickers[layer][anim], name.c_str());
        Add(*m_vpClips.back());
    }
    void BuildBound()
    {
        Build();
        Get<qCEntityCpntEnhancedStateMachine>("main")->Activate();
        Get<qCEntityCpntEnhancedStateMachine>("top")->Activate();
        Get<qCTkEntityCpntCharacterController>("ctrl")->Activate();
        Anim()->Activate();
        Anim()->BindController(Get<qCTkEntityCpntCharacterController>("ctrl"));
    }
    Animator* Anim() const { return Get<Animator>("anim"); }
    void Body(const char* state) { Get<qCEntityCpntEnhancedStateMachine>("main")->SetState(S(state), true); }
    void TopState(const char* state) { Get<qCEntityCpntEnhancedStateMachine>("top")->SetState(state ? S(state) : nullptr, true); }
    qCEntityCpntEnhancedState* S(const char* name) const { return Get<qCEntityCpntEnhancedState>(name); }

    qCTkEntityCpntCharacterControllerSettings m_oController;
    qCEntityCpntEnhancedStateMachineSettings m_oMain, m_oTop;
    qCTkEntityCpntCharacterAnimatorSettings m_oAnimator;
    qCTkEntityCpntEnhancedStateJumpSettings m_oJump;
    qCTkEntityCpntEnhancedStateFallSettings m_oFall;
    qCTkEntityCpntEnhancedStateSprintSettings m_oSprint;
    qCTkEntityCpntEnhancedStateSpraySettings m_oSpray;
    qCTkEntityCpntEnhancedStateReloadSettings m_oReload;
    std::vector<std::unique_ptr<qCEntityCpntAnimaticSettings>> m_vpClips;
};
} // namespace

TEST(TkCharacterAnimLists, CountsLabelsAndRangeCheckedReads)
{
    EXPECT_EQ(Lists::GetLayerAnimCount(0), 60u);
    EXPECT_EQ(Lists::GetLayerAnimCount(1), 14u);
    EXPECT_EQ(Lists::GetLayerAnimCount(2), 9u);
    EXPECT_EQ(Lists::GetLayerAnimCount(3), 1u);
    EXPECT_EQ(Lists::GetLayerAnimCount(7), 6u);
    EXPECT_STREQ(Lists::GetLabel(0, 59), "Hurt Deadzone");
    EXPECT_STREQ(Lists::GetLabel(0, 37), "Splash Jump Start");
    EXPECT_STREQ(Lists::GetLabel(1, 13), "Top Neat Pattern");
    EXPECT_STREQ(Lists::GetLabel(4, 2), "Tiklinizer Use");
    EXPECT_STREQ(Lists::GetLabel(0, 60), "");
    EXPECT_STREQ(Lists::GetDisplayName(4), "Tiklinizer Flower anim");
    for (const auto& [stored, expect] : {std::pair<u32, bool>{59, true}, {60, false}})
    {
        CRecords records;
        CRecordingSaver writer(records);
        u32 value = stored;
        ASSERT_TRUE(Lists::Serialize(writer, value, 0, "Test", "anim"));
        CRecordingLoader reader(records);
        u32 read = 2;
        EXPECT_EQ(Lists::Serialize(reader, read, 0, "Test", "anim"), expect);
        EXPECT_EQ(read, expect ? stored : 2u);
    }
}

TEST_F(TkCharacterAnimatorTest, BodyFollowsSprintMomentumThroughJumpAndFall)
{
    BuildBound();
    EXPECT_EQ(Anim()->GetController(), Get<qCTkEntityCpntCharacterController>("ctrl"));
    Body("fall");
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Body), Lists::Fall);
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Flower), Lists::FlowerIdle);
    Body("sprint"); // no body choice: the layer stays
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Body), Lists::Fall);
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Flower), Lists::FlowerSprint);
    Body("jump");
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Body), Lists::JumpSprint);
    Body("fall");
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Body), Lists::FallSprint);
    Body("jump");
    Body("fall");
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Body), Lists::Fall); // a fall after a plain jump
    Body("sprint");
    static_cast<qCTkEntityCpntEnhancedStateSprint*>(S("sprint"))->m_uPhase = 3;
    Body("jump");
    EXPECT_FALSE(Anim()->HasSprintMomentum());
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Body), Lists::Jump);
}

TEST_F(TkCharacterAnimatorTest, TopStatesDriveTheTopLayerAndTheFlower)
{
    BuildBound();
    CTkValueLog& driven = m_aoLogs[0];
    CTkValueLog& pulses = m_aoLogs[1];
    Listen(Anim(), Animator::kTopAnimValueId, driven);
    Listen(Anim(), Animator::kTopChangedValueId, pulses);
    Body("fall");
    TopState("spray");
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Top), Lists::RifleBeginSpray);
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Flower), Lists::FlowerUse);
    Body("sprint"); // spraying while sprinting keeps the flower on sprint
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Flower), Lists::FlowerSprint);
    TopState(nullptr);
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Top), Lists::RifleIdle);
    // Reload has no component here: the layer keeps its animation, the value still goes out.
    TopState("reload");
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Top), Lists::RifleIdle);
    EXPECT_EQ(driven.Joined(), "1 0 1");
    EXPECT_EQ(pulses.Joined(), "1 1 1");
}

TEST_F(TkCharacterAnimatorTest, PlayLayerAnimRestartsOnlyWithForceAndUnbindingReleases)
{
    BuildBound();
    Anim()->PlayLayerAnim(Lists::Idle, Lists::Body, false);
    qIEntityCpntAnimaticNode* idle = Anim()->GetLayerCpnt(Lists::Idle, Lists::Body);
    ASSERT_NE(idle, nullptr);
    EXPECT_TRUE(idle->IsActive());
    Anim()->PlayLayerAnim(Lists::Jump, Lists::Body, false);
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Body), Lists::Jump);
    Anim()->PlayLayerAnim(Lists::Idle, Lists::Body, false); // still playing: not restarted
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Body), Lists::Jump);
    Anim()->PlayLayerAnim(Lists::Idle, Lists::Body, true);
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Body), Lists::Idle);
    Anim()->PlayLayerAnim(Lists::Run, Lists::Body, true); // no component
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Body), Lists::Idle);
    Anim()->Deactivate();
    EXPECT_EQ(Anim()->GetController(), nullptr);
    Body("jump");
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Body), Lists::Idle);
}
