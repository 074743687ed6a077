// The character animator's layers: lists, tables, and the animations chosen when the bound
// controller's body and top states change.
#include "TkPlayerTestSupport.h"

#include "game/core/TkGameScene.h"

#include "animation/EntityAnimPlayer.h"
#include "animation/EntityAnimatic.h"
#include "app/SettingsTestSupport.h"
#include "game/player/TkAbilities.h"
#include "game/progression/TkProgressionContexts.h"
#include "entity/EntityCpnt3dNode.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "game/player/TkCharacterAnimator.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/player/states/TkPlayerStates.h"
#include "game/player/states/TkSplashJumpState.h"
#include "game_framework/InputKeyAction.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <map>

#include <memory>

namespace
{
using Lists = qSTkCharacterAnimLists;
using Animator = qCTkEntityCpntCharacterAnimator;

// One entity carries the controller, its two state machines and the animator, so a test can change
// a state and read the animator's layers straight away. The settings are filled in SetUp but
// nothing is built there: a test may still add clips, states or components before it calls
// BuildBound() or Build().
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
        // The picker lists must have their full size before Clip() runs, because Clip() writes to
        // them by index and does not grow them.
        for (u32 layer = 0; layer < Lists::LayerCount; ++layer)
            m_oAnimator.ResizeLayerPickers(m_oAnimator.m_avLayerPickers[layer], Lists::GetLayerAnimCount(layer));
        State(m_oJump, "jump", m_oMain);
        State(m_oFall, "fall", m_oMain);
        State(m_oSprint, "sprint", m_oMain);
        State(m_oSpray, "spray", m_oTop);
        State(m_oReload, "reload", m_oTop);
        // Just these entries get an animatic component. A request for an entry without one leaves
        // the layer as it is, so a test that expects another animation has to call Clip() for it
        // before building.
        for (u32 anim : {Lists::Fall, Lists::Idle, Lists::Jump, Lists::JumpSprint, Lists::FallSprint})
            Clip(Lists::Body, anim);
        for (u32 anim : {Lists::RifleIdle, Lists::RifleBeginSpray})
            Clip(Lists::Top, anim);
        for (u32 anim : {Lists::FlowerIdle, Lists::FlowerUse, Lists::FlowerSprint, Lists::FlowerJump})
            Clip(Lists::Flower, anim);
        // Settings registered here are still read at build time: tests add more clips and states
        // to the animator and the main machine after SetUp and see them work. Changes made after
        // the build have no such guarantee.
        Add(m_oMain);
        Add(m_oTop);
        Add(m_oController);
        Add(m_oAnimator);
    }
    // Registers a state under a name and links it to its machine. An empty picker is appended
    // first, then the last element is pointed at the name, so states keep the order in which they
    // are added.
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
        // The settings are held by pointer so that their address stays the same when the vector
        // grows. Tests also rely on this to change the newest clip through m_vpClips.back() after
        // it has been registered.
        m_vpClips.push_back(std::make_unique<qCEntityCpntAnimaticSettings>());
        // Layer and entry together make the name unique within the entity: Clip(0, 29) gives
        // "0.29", which cannot clash with entry 29 of another layer.
        const std::string name = std::to_string(layer) + "." + std::to_string(anim);
        TkName(*m_vpClips.back(), name.c_str());
        TkPick(m_oAnimator.m_avLayerPickers[layer][anim], name.c_str());
        Add(*m_vpClips.back());
    }
    // Builds the entity, then activates the machines, the controller and the animator before
    // binding. Get() finds components of the built entity, so Build() comes first. Binding comes
    // last, so the state changes a test makes afterwards reach an animator that is already active.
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
    // A null name clears the top state, which is how tests model the end of a spray or a reload.
    // Body() has no such case and needs the name of a registered state.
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
    // Not registered in SetUp: the test that needs the "play" state passes these settings to
    // State() itself before building.
    qCTkEntityCpntEnhancedStatePlayAnimSettings m_oPlay;
    std::vector<std::unique_ptr<qCEntityCpntAnimaticSettings>> m_vpClips;
};
} // namespace

// The last valid index of a layer is its count minus one. Layer 0 has 60 entries, so 59 has a
// label while 60 gives an empty string instead of reading past the table.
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
    // Index 59 survives the round trip. Index 60 is written without complaint, and it is the
    // loader that rejects it, so a bad index in stored data cannot reach the layer tables.
    for (const auto& [stored, expect] : {std::pair<u32, bool>{59, true}, {60, false}})
    {
        CRecords records;
        CRecordingSaver writer(records);
        u32 value = stored;
        ASSERT_TRUE(Lists::Serialize(writer, value, 0, "Test", "anim"));
        CRecordingLoader reader(records);
        // The start value 2 differs from both stored indices, so a rejected read can be seen to
        // leave the variable untouched.
        u32 read = 2;
        EXPECT_EQ(Lists::Serialize(reader, read, 0, "Test", "anim"), expect);
        EXPECT_EQ(read, expect ? stored : 2u);
    }
}

// The same body state gives different animations depending on what came before. Sprint then jump
// gives JumpSprint, and the fall after it FallSprint. A jump out of that fall no longer counts as
// coming from a sprint, so the next fall is the plain one.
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
    // The phase is written directly since no step runs here. A sprint left in phase 3 hands on no
    // momentum, so the jump that follows is the plain Jump although it comes straight from the
    // sprint state.
    static_cast<qCTkEntityCpntEnhancedStateSprint*>(S("sprint"))->m_uPhase = 3;
    Body("jump");
    EXPECT_FALSE(Anim()->HasSprintMomentum());
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Body), Lists::Jump);
}

// In the game's scene the animator reads the scene's world state (fight idles, the waiting clock,
// the stealth walk) without anyone handing it over.
TEST_F(TkCharacterAnimatorTest, TheLinksTakeTheScenesWorldState)
{
    qCTkGameScene scene;
    scene.CreateContexts();
    // The build scene has to be switched before Build(), because the animator takes its world
    // state from the scene the entity is built in.
    m_pBuildScene = &scene;
    Build();
    const qCTkWorldStateSceneContext* world = FindSceneContextOfSameType<qCTkWorldStateSceneContext>(&scene);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(Anim()->GetWorldState(), world);
    // The entity must go before the local scene does. Locals are destroyed at the end of this
    // body, earlier than the fixture's TearDown, so an entity left until then would outlive its
    // scene. The build scene pointer goes back to the fixture's own scene for the same reason.
    m_pEntity.reset();
    m_pBuildScene = &m_oScene;
}

TEST_F(TkCharacterAnimatorTest, TopStatesDriveTheTopLayerAndTheFlower)
{
    BuildBound();
    CTkValueLog& driven = m_aoLogs[0];
    CTkValueLog& pulses = m_aoLogs[1];
    // Two values are logged side by side: one tells whether a top state is driving the layer, the
    // other pulses on a top state change.
    Listen(Anim(), Animator::kTopAnimValueId, driven);
    Listen(Anim(), Animator::kTopChangedValueId, pulses);
    Body("fall");
    TopState("spray");
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Top), Lists::RifleBeginSpray);
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Flower), Lists::FlowerUse);
    Body("sprint"); // spraying while sprinting keeps the flower on sprint
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Flower), Lists::FlowerSprint);
    // With no top state the layer falls back to the idle rifle at once, without waiting for a
    // step.
    TopState(nullptr);
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Top), Lists::RifleIdle);
    // Reload has no component here: the layer keeps its animation, the value still goes out.
    TopState("reload");
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Top), Lists::RifleIdle);
    // Spray sends 1, the cleared state 0 and reload 1 again. The pulse log holds a 1 for each of
    // these three changes and nothing for the two body changes, so body states do not disturb the
    // top signals.
    EXPECT_EQ(driven.Joined(), "1 0 1");
    EXPECT_EQ(pulses.Joined(), "1 1 1");
}

// An unforced request for an animation whose component still plays changes nothing, not even the
// layer's current entry. Force makes it current again. These clips share no player, so an earlier
// one stays active after another has been requested, which is what makes the second Idle request a
// no-op.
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
    // Even force cannot select an entry without a component: the layer keeps Idle rather than
    // recording an animation that nothing plays.
    Anim()->PlayLayerAnim(Lists::Run, Lists::Body, true); // no component
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Body), Lists::Idle);
    // Deactivating also unbinds the controller. The jump after it would select the Jump clip if
    // the animator were still listening, so the unchanged Idle shows that the link is gone in both
    // directions of use: no pointer and no reaction.
    Anim()->Deactivate();
    EXPECT_EQ(Anim()->GetController(), nullptr);
    Body("jump");
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Body), Lists::Idle);
}

TEST_F(TkCharacterAnimatorTest, StepRulesPickTheSprintAndLandingAnimationsAndSendTheLocomotionSpeed)
{
    constexpr u32 kBrakeSprint = 28, kLandSoft = 29, kHurtRapide = 56;
    // The step rules choose among these entries. Without their clips the requests would be dropped
    // and the layer would keep its old animation.
    for (u32 anim : {u32(Lists::Land), u32(Lists::Sprint), kBrakeSprint, kLandSoft, kHurtRapide})
        Clip(Lists::Body, anim);
    BuildBound();
    CTkValueLog& speed = m_aoLogs[0];
    Listen(Anim(), Animator::kLocomotionSpeedValueId, speed);
    qSTime time;
    time.m_fElapsed = 1.0f / 60.0f;
    auto* sprint = static_cast<qCTkEntityCpntEnhancedStateSprint*>(S("sprint"));
    Body("sprint");
    // Drops whatever entering the sprint has sent, so that the values compared below come from the
    // steps.
    speed.m_vValues.clear();
    // One row per sprint phase: the phase to set, the body animation expected after one step and
    // the speed sent with it. kNone marks a phase in which the layer must stay as it was.
    const struct
    {
        u32 m_uPhase;
        u32 m_uAnim;
        const char* m_pSpeed;
    } kSprintCases[] = {
        {qCTkEntityCpntEnhancedStateSprint::Phase_WindUp, Lists::kNone, "0"}, // no choice yet: the sprint's speed
        {qCTkEntityCpntEnhancedStateSprint::Phase_FullSpeed, Lists::Sprint, "0"},
        {qCTkEntityCpntEnhancedStateSprint::Phase_Deceleration, kBrakeSprint, "1"},
        {qCTkEntityCpntEnhancedStateSprint::Phase_WallHit, kHurtRapide, "1"},
    };
    // Taken once before the loop, which is enough because the first row is the one that expects no
    // change. Later rows name their own animation.
    const u32 before = Anim()->GetCurrentAnim(Lists::Body);
    for (const auto& c : kSprintCases)
    {
        // The animator is stepped directly rather than through the host, so the sprint state does
        // not run its own step and cannot move on from the phase set here.
        sprint->m_uPhase = c.m_uPhase;
        Anim()->StepUpdate(time);
        EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Body), c.m_uAnim == Lists::kNone ? before : c.m_uAnim) << c.m_uPhase;
        EXPECT_EQ(speed.m_vValues.back(), c.m_pSpeed) << c.m_uPhase;
    }
    // A landing's first grounded step: played once, the flag taken.
    Body("fall");
    auto* fall = static_cast<qCTkEntityCpntEnhancedStateFall*>(S("fall"));
    // The hard landing is tried first, then the soft one. Each round raises one flag and needs the
    // step to lower it again; otherwise the hard flag would still be up in the second round and
    // the expected animation would be ambiguous.
    for (const auto& [hard, anim] : {std::pair{true, u32(Lists::Land)}, std::pair{false, kLandSoft}})
    {
        (hard ? fall->m_bHardLandingStarted : fall->m_bLandingStarted) = true;
        Anim()->StepUpdate(time);
        EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Body), anim);
        EXPECT_FALSE(fall->m_bHardLandingStarted || fall->m_bLandingStarted);
    }
}

TEST_F(TkCharacterAnimatorTest, LandingFeedbackPlayAnimSpeedAndEndedOneShotsGiveTheLoopBack)
{
    constexpr u32 kLandSoft = 29;
    Clip(Lists::Body, kLandSoft);
    m_vpClips.back()->m_bLoop = false; // no animation: a one-shot that has ended at once
    Clip(Lists::Flower, Lists::FlowerLanding);
    Clip(Lists::Top, Lists::RifleReload);
    m_vpClips.back()->m_bLoop = false;
    State(m_oPlay, "play", m_oMain);
    BuildBound();
    CTkValueLog& speed = m_aoLogs[0];
    Listen(Anim(), Animator::kLocomotionSpeedValueId, speed);
    qSTime time;
    time.m_fElapsed = 1.0f / 60.0f;

    Body("fall");
    auto* fall = static_cast<qCTkEntityCpntEnhancedStateFall*>(S("fall"));
    // Ended one-shots are replaced in PostUpdate, while StepUpdate applies the state's rules. The
    // two are called separately here so that each effect can be checked by itself.
    Anim()->PostUpdate(time); // a looping animation is kept
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Body), Lists::Fall);
    fall->m_bLandingStarted = true;
    // One landing flag drives two layers in the same step: the soft landing on the body and the
    // landing on the flower, whose component must really have been started and not just recorded
    // as current.
    Anim()->StepUpdate(time);
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Body), kLandSoft);
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Flower), Lists::FlowerLanding);
    EXPECT_TRUE(Anim()->GetLayerCpnt(Lists::FlowerLanding, Lists::Flower)->IsActive());
    Anim()->PostUpdate(time); // the soft landing ran out: the fall's loop again
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Body), Lists::Fall);

    // The top layer: the reload's one-shot ended after its state went gives the idle rifle back.
    TopState("reload");
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Top), Lists::RifleReload);
    TopState(nullptr);
    // Clearing the top state has already put the idle rifle on the layer. The forced replay brings
    // the reload back with no state behind it, so the next PostUpdate has to notice an ended
    // one-shot and restore the idle by itself.
    Anim()->PlayLayerAnim(Lists::RifleReload, Lists::Top, true);
    Anim()->PostUpdate(time);
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Top), Lists::RifleIdle);

    // A play request's speed goes out on the locomotion signal while its state is the body's.
    qCTkAnimationOptions options;
    options.m_fSpeed = 2.5f;
    options.m_bLoop = true;
    auto* playAnim = static_cast<qCTkEntityCpntEnhancedStatePlayAnim*>(S("play"));
    // The request is stored in the state before the body enters it, so the animation and speed are
    // known when the state change reaches the animator.
    playAnim->Play(static_cast<i32>(Lists::Idle), options);
    Body("play");
    speed.m_vValues.clear();
    Anim()->StepUpdate(time);
    // The log was just cleared, so this proves that the step itself sent a speed, and it guards
    // the back() call below against an empty log.
    ASSERT_FALSE(speed.m_vValues.empty());
    EXPECT_EQ(speed.m_vValues.back(), "2.5");
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Body), Lists::Idle);
}

// The splash jump's landing animation waits for the ground contact of the state's own physic, a
// steep one too; the two node pickers link 3D nodes.
TEST_F(TkCharacterAnimatorTest, TheSplashLandingWaitsForItsPhysicsGroundAndTheNodePickersLink)
{
    constexpr u32 kSplashLandPower1 = 12;
    Clip(Lists::Body, kSplashLandPower1);
    qCTkEntityCpntEnhancedStateSplashJumpSettings splash;
    // The landing entry depends on the variant: with variant 1 the test expects entry 12, which is
    // why that clip was added above.
    splash.m_uVariant = 1;
    State(splash, "splash", m_oMain);
    qCTkEntityCpntCharacterPhysicSettings physic;
    Add(physic);
    qCEntityCpnt3dNodeSettings nodeA, nodeB;
    TkName(nodeA, "nodeA");
    TkName(nodeB, "nodeB");
    Add(nodeA);
    Add(nodeB);
    // The node pickers are set after the animator's settings were registered, which works because
    // the links are resolved during the build that follows.
    TkPick(m_oAnimator.m_oNodePickerA, "nodeA");
    TkPick(m_oAnimator.m_oNodePickerB, "nodeB");
    BuildBound();
    EXPECT_EQ(Anim()->GetNodeA(), Get<qCEntityCpnt3dNode>("nodeA"));
    EXPECT_EQ(Anim()->GetNodeB(), Get<qCEntityCpnt3dNode>("nodeB"));
    m_pEntity->SetPosition(qCVec3(1.0f, 2.0f, 3.0f), "test");
    // Moving the entity is not enough for an immediate read: the node's transform is refreshed by
    // hand here because no frame runs. The node has no offset of its own, so its position equals
    // the entity's.
    Get<qCEntityCpnt3dNode>("nodeA")->GetNode().UpdateTransformNow();
    const qCVec3 first = Anim()->GetFirstNodePosition();
    EXPECT_FLOAT_EQ(first.m_fX, 1.0f);
    EXPECT_FLOAT_EQ(first.m_fY, 2.0f);
    EXPECT_FLOAT_EQ(first.m_fZ, 3.0f);

    // The physic settings were given no name, so the component is looked up by its class instead
    // of through Get().
    auto* body = m_pEntity->FindCpnt(qCTkEntityCpntCharacterPhysic::s_pMetaClass);
    ASSERT_NE(body, nullptr);
    auto* phys = static_cast<qCTkEntityCpntCharacterPhysic*>(body);
    qSTime time;
    time.m_fElapsed = 1.0f / 60.0f;
    Body("splash");
    // The ground result is written by hand and holds, because the animator alone is stepped and
    // the physic gets no chance to search for ground again.
    phys->m_oGround.m_bFound = false;
    Anim()->StepUpdate(time);
    EXPECT_NE(Anim()->GetCurrentAnim(Lists::Body), kSplashLandPower1) << "in the air";
    phys->m_oGround.m_bFound = true;
    // The normal has length of about 0.89, so its upward share is 0.4 / 0.89, about 0.45, which is
    // a slope of roughly 63 degrees. The landing starts all the same, because the rule asks
    // whether ground was found and not whether it can be walked on.
    phys->m_oGround.m_v3Normal = qCVec3(0.8f, 0.4f, 0.0f); // too steep to walk on
    Anim()->StepUpdate(time);
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Body), kSplashLandPower1);
    Anim()->UnresolveLinks();
    EXPECT_EQ(Anim()->GetNodeA(), nullptr);
    EXPECT_EQ(Anim()->GetNodeB(), nullptr);
}

namespace
{
// The animator on a visual entity of its own, following a controller entity with an idle state
// and an abilities manager.
class TkVisualAnimatorTest : public TkPlayerEntityTest
{
protected:
    // The controller, its machine, the idle state and the manager are registered for the first
    // entity. The animator and its clips are merely prepared here and go to the second entity in
    // Start(). Only the body layer gets pickers, so a test that uses another layer must size it
    // first.
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        TkName(m_oController, "ctrl");
        TkName(m_oMain, "main");
        TkName(m_oIdle, "idle");
        TkName(m_oManager, "manager");
        TkPick(m_oController.m_oMainStateMachinePicker, "main");
        TkPick(m_oController.m_oAbilitiesManagerPicker, "manager");
        m_oMain.m_vStates.Append(qCEntityCpntPicker());
        TkPick(m_oMain.m_vStates[0], "idle");
        for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&m_oMain, &m_oIdle, &m_oController, &m_oManager})
            Add(*s);
        TkName(m_oAnimator, "anim");
        m_oAnimator.ResizeLayerPickers(m_oAnimator.m_avLayerPickers[Lists::Body], Lists::GetLayerAnimCount(Lists::Body));
        // Pure red for full and pure blue for empty make a blend readable per channel: half full
        // must give 0.5 in both.
        m_oAnimator.m_cGaugeFullColor = qCColor(1.0f, 0.0f, 0.0f, 1.0f);
        m_oAnimator.m_cGaugeEmptyColor = qCColor(0.0f, 0.0f, 1.0f, 1.0f);
        // Besides Idle, entries 38, 39 and 47 are the ones the idling test watches as waiting
        // animations.
        for (u32 anim : {u32(Lists::Idle), 38u, 39u, 47u})
        {
            m_vpClips.push_back(std::make_unique<qCEntityCpntAnimaticSettings>());
            const std::string name = "clip" + std::to_string(anim);
            TkName(*m_vpClips.back(), name.c_str());
            TkPick(m_oAnimator.m_avLayerPickers[Lists::Body][anim], name.c_str());
        }
    }
    // The visual entity goes first, while the controller its animator is bound to still exists.
    // The base class then takes down the controller's entity.
    void TearDown() override
    {
        m_pVisual.reset();
        TkPlayerEntityTest::TearDown();
    }
    // Builds and activates the controller's side before the visual exists, then creates the
    // visual, activates its animator and binds it last. Extras and clips are collected at this
    // point, so a test has to add its own before calling Start().
    void Start()
    {
        Build();
        for (const char* name : {"main", "ctrl", "manager"})
            Get<qIEntityCpnt>(name)->Activate();
        qCTVector<qIEntityCpntSettings*> visual;
        visual.Append(&m_oAnimator);
        for (qIEntityCpntSettings* extra : m_vpVisualExtras)
            visual.Append(extra);
        for (auto& clip : m_vpClips)
            visual.Append(clip.get());
        m_pVisual = MakeEntity(visual);
        Anim()->Activate();
        // This world state is a plain member that belongs to no scene, so it has to be handed over
        // explicitly.
        Anim()->SetWorldState(&m_oWorld);
        Anim()->BindController(Get<qCTkEntityCpntCharacterController>("ctrl"));
    }
    // Get() searches the controller's entity, so the animator is looked up on the visual instead.
    // Valid once Start() has created that entity.
    Animator* Anim() const
    {
        return static_cast<Animator*>(m_pVisual->FindCpnt(Animator::GetStaticMetaClass()));
    }
    // Runs the step phase and then the post-update phase for the entities of the host, with the
    // same time for both. Tests that need the controller and the visual to work together use this
    // rather than calling the animator directly.
    void Frame(f32 dt)
    {
        m_oHost.RunPhase(EntityPhase_Step, dt);
        m_oHost.RunPhase(EntityPhase_PostUpdate, dt);
    }

    qCTkEntityCpntCharacterControllerSettings m_oController;
    qCEntityCpntEnhancedStateMachineSettings m_oMain;
    qCEntityCpntEnhancedStateSettings m_oIdle;
    qCTkEntityCpntAbilitiesManagerSettings m_oManager;
    qCTkEntityCpntCharacterAnimatorSettings m_oAnimator;
    std::vector<std::unique_ptr<qCEntityCpntAnimaticSettings>> m_vpClips;
    // These pointers do not own anything: the settings must live at least until Start() has built
    // the visual.
    std::vector<qIEntityCpntSettings*> m_vpVisualExtras;
    qCTkWorldStateSceneContext m_oWorld;
    std::unique_ptr<qCEntity> m_pVisual;
};
} // namespace

// 400 frames of 0.1 s cover 40 s. Even if every wait took the full 12 s, three waiting animations
// would start by about 36 s, hence the minimum of three.
TEST_F(TkVisualAnimatorTest, IdlingStartsAWaitingAnimationAfterSevenToTwelveSeconds)
{
    Start();
    const f32 dt = 0.1f;
    std::vector<f32> starts;
    f32 t = 0.0f;
    for (int i = 0; i < 400; ++i)
    {
        Frame(dt);
        t += dt;
        for (u32 waiting : {38u, 39u, 47u})
            if (qIEntityCpntAnimaticNode* clip = Anim()->GetLayerCpnt(waiting, Lists::Body); clip->IsActive())
            {
                starts.push_back(t);
                clip->Deactivate(); // the short clip is over
            }
    }
    ASSERT_GE(starts.size(), 3u);
    for (size_t i = 0; i < starts.size(); ++i)
    {
        // The first gap is measured from the start of the test, later ones from the previous
        // start. Two frames of slack are allowed because starts are noticed once per frame and the
        // wait resumes a frame later, so the accepted range is 6.8 to 12.2 s.
        const f32 gap = starts[i] - (i ? starts[i - 1] : 0.0f);
        EXPECT_GE(gap, 7.0f - 2 * dt) << i;
        EXPECT_LE(gap, 12.0f + 2 * dt) << i;
    }
}

// A body no state drives still has a pose: it idles.
TEST_F(TkVisualAnimatorTest, WithoutAMainStateTheBodyIdles)
{
    Start();
    // Without a controller there is no body state to choose an animation, so the frame below tests
    // the fallback and not the idle state's rule.
    Anim()->UnbindController();
    Frame(0.1f);
    EXPECT_TRUE(Anim()->GetLayerCpnt(Lists::Idle, Lists::Body)->IsActive());
}

TEST_F(TkVisualAnimatorTest, TheControllersEntityLeavingUnbindsTheAnimator)
{
    Start();
    ASSERT_NE(Anim()->GetController(), nullptr);
    // Leaving the scene must clear both ends of the link, the animator's controller and the
    // controller's animator, or one side would keep a pointer to an entity that may be gone.
    m_pEntity->LeaveScene();
    EXPECT_EQ(Anim()->GetController(), nullptr);
    EXPECT_EQ(Get<qCTkEntityCpntCharacterController>("ctrl")->GetAnimator(), nullptr);
    m_pEntity->EnterScene(); // no listener of the animator is left to call
}

TEST_F(TkVisualAnimatorTest, EntriesSharingAnAnimPlayerTakeItOverInTurn)
{
    // Idle and Walk feed one player, as on a skinned body: an entry the other blended out is still
    // active, and must start again when its state comes back.
    qCEntityCpntAnimPlayerSettings player;
    TkName(player, "player");
    m_vpVisualExtras.push_back(&player);
    m_vpClips.push_back(std::make_unique<qCEntityCpntAnimaticSettings>());
    TkName(*m_vpClips.back(), "walk");
    TkPick(m_oAnimator.m_avLayerPickers[Lists::Body][Lists::Walk], "walk");
    // All clips, Walk included, are linked to the one player before Start() builds them, so
    // starting one of them blends out the one shown before.
    for (auto& clip : m_vpClips)
        TkPick(clip->m_oAnimaticPlayer, "player");
    Start();
    const auto* shown = static_cast<const qCEntityCpntAnimPlayer*>(m_pVisual->FindCpnt(qCEntityCpntAnimPlayer::GetStaticMetaClass()));
    ASSERT_NE(shown, nullptr);
    // Both sides of the comparison have to be pointers to the blendable base, since that is the
    // type in which the player reports its input.
    const auto input = [&](u32 anim) { return static_cast<const qIEntityCpntBlendable*>(Anim()->GetLayerCpnt(anim, Lists::Body)); };
    Frame(0.1f);
    EXPECT_EQ(shown->GetCurrentInput(), input(Lists::Idle));
    Anim()->PlayLayerAnim(Lists::Walk, Lists::Body, false);
    EXPECT_EQ(shown->GetCurrentInput(), input(Lists::Walk));
    EXPECT_TRUE(Anim()->GetLayerCpnt(Lists::Idle, Lists::Body)->IsActive());
    // Being active does not mean being shown: Idle's component still runs, yet the player now
    // takes its pose from Walk. The test for a restart must therefore ask the player too, or Idle
    // could not come back.
    EXPECT_FALSE(Anim()->IsLayerAnimPlaying(Lists::Idle, Lists::Body, 0.1f));
    Frame(0.1f); // the idle state's rule plays Idle again
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Body), Lists::Idle);
    EXPECT_EQ(shown->GetCurrentInput(), input(Lists::Idle));
    EXPECT_FALSE(Anim()->IsLayerAnimPlaying(Lists::Walk, Lists::Body, 0.1f));
    Anim()->PlayLayerAnim(Lists::Idle, Lists::Body, false); // shown: left alone
    EXPECT_EQ(shown->GetCurrentInput(), input(Lists::Idle));
}

namespace
{
// Key states set by the test; every other key is up.
class CAnimatorKeys : public qIInputServices
{
public:
    // Installs itself as the input services and remembers the ones it replaces. The destructor
    // restores them, so the fake keys last exactly as long as the object.
    CAnimatorKeys() { m_pPrevious = SetInputServices(this); }
    ~CAnimatorKeys() override { SetInputServices(m_pPrevious); }
    void GetCurrentPadState(qSPadState& out) const override { out = qSPadState(); }
    // Returns a reference, so the state for keys that are up is a member and not a temporary. The
    // reference to a stored key is valid until the next Edge() call clears the map.
    const qSInputKeyState& GetKeyState(u32 code) const override
    {
        const auto it = m_States.find(code);
        return it == m_States.end() ? m_oUp : it->second;
    }
    // Only the key's edge of this step: pressed (true) or released.
    void Edge(u32 code, bool pressed)
    {
        // Forgets the previous key, so one key at a time has an edge. The edge then stays until
        // the next call, and stepping twice without a new Edge() reports it twice.
        m_States.clear();
        m_States[code].m_uFlags = u8(qSInputKeyState::kExists | (pressed ? qSInputKeyState::kJustPressed | qSInputKeyState::kDown
                                                                          : qSInputKeyState::kJustReleased));
    }

    std::map<u32, qSInputKeyState> m_States;
    qSInputKeyState m_oUp;
    qIInputServices* m_pPrevious = nullptr;
};
} // namespace

TEST_F(TkVisualAnimatorTest, DeveloperKeysWorkOnlyWhileCheatsAreAllowed)
{
    m_vpClips.push_back(std::make_unique<qCEntityCpntAnimaticSettings>());
    TkName(*m_vpClips.back(), "happy");
    // SetUp sized the body layer alone, so the face list has to be sized before entry 8 can be
    // linked.
    m_oAnimator.ResizeLayerPickers(m_oAnimator.m_avLayerPickers[Lists::Face], Lists::GetLayerAnimCount(Lists::Face));
    TkPick(m_oAnimator.m_avLayerPickers[Lists::Face][8], "happy");
    Start();
    CTkValueLog& flag = m_aoLogs[0];
    CTkValueLog& forced = m_aoLogs[1];
    Listen(Anim(), Animator::kAnimFlagValueId, flag);
    Listen(Anim(), Animator::kFaceForcedValueId, forced);
    CAnimatorKeys keys;
    // The same press is offered twice, first with cheats off and then on. The empty log after the
    // first step shows that the key was ignored, and the 1 after the second that it was the
    // permission that made the difference.
    keys.Edge(Animator::kDeveloperKeys[0], true);
    Anim()->StepDeveloperKeys(false);
    EXPECT_EQ(flag.Joined(), "");
    Anim()->StepDeveloperKeys(true);
    keys.Edge(Animator::kDeveloperKeys[0], false);
    Anim()->StepDeveloperKeys(true);
    EXPECT_EQ(flag.Joined(), "1 0");
    keys.Edge(Animator::kDeveloperKeys[1], true); // "Happy" while held
    Anim()->StepDeveloperKeys(true);
    // The held key forces face 8, the entry linked above. On release the value returns to -1,
    // which means that no face is forced.
    EXPECT_EQ(Anim()->GetForcedFace(), 8);
    keys.Edge(Animator::kDeveloperKeys[1], false);
    Anim()->StepDeveloperKeys(true);
    EXPECT_EQ(Anim()->GetForcedFace(), -1);
    EXPECT_EQ(forced.Joined(), "1 0");
    // The look-at key: a target a unit ahead along the visual's forward axis, gone on release.
    const qCVec3 ahead = m_pVisual->GetPosition() + m_pVisual->GetRotation().Rotate(qCVec3(0.0f, 0.0f, 1.0f));
    keys.Edge(Animator::kDeveloperKeys[4], true);
    Anim()->StepDeveloperKeys(true);
    EXPECT_TRUE(Anim()->GetLookAtTarget() == ahead);
    keys.Edge(Animator::kDeveloperKeys[4], false);
    Anim()->StepDeveloperKeys(true);
    // The zero vector stands for having no target, so a point exactly at the world's origin cannot
    // be looked at.
    EXPECT_TRUE(Anim()->GetLookAtTarget() == qCVec3(0.0f, 0.0f, 0.0f));
}

TEST_F(TkVisualAnimatorTest, TheCameraProximityFadeReachesTheAnimatorsVisibility)
{
    Start();
    CTkValueLog& visibility = m_aoLogs[0];
    Listen(Anim(), Animator::kVisibilityValueId, visibility);
    auto* controller = Get<qCTkEntityCpntCharacterController>("ctrl");
    const qCVec3 near = m_pEntity->GetPosition() + qCVec3(0.0f, 0.0f, 1.9f); // between hiding (1.8) and fading (2)
    // The visibility falls by 0.5 per call of 0.25 s: 1 to 0.5, then to 0, where it is held on the
    // third call. The value is sent again even when it has not changed. Moving the camera 10 units
    // away brings it back up by the same step, to 0.5.
    for (int i = 0; i < 3; ++i)
        controller->_UpdateCameraProximityFade(0.25f, near);
    controller->_UpdateCameraProximityFade(0.25f, m_pEntity->GetPosition() + qCVec3(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(visibility.Joined(), "0.5 0 0 0.5");
}

TEST_F(TkVisualAnimatorTest, TheHeadTurnsAtMostSeventyDegreesAndTheGaugeFollowsTheEnergy)
{
    Start();
    CTkValueLog& colour = m_aoLogs[0];
    CTkValueLog& ratio = m_aoLogs[1];
    Listen(Anim(), Animator::kEnergyRatioValueId, ratio);
    qCEntityValueListeners* colours = Anim()->GetValueListeners(Animator::kGaugeColourValueId);
    ASSERT_NE(colours, nullptr);
    qCColor last;
    // Keeps the last colour as a colour value, so that its channels can be compared as numbers
    // with a tolerance instead of as text.
    struct CColourLog
    {
        void OnArg(const qCEntityValueUnionArg& arg) { *m_pOut = arg.GetValue().GetColor(); }
        qCColor* m_pOut;
    } colourLog{&last};
    colours->Append(qCEntityValueListener::FromMember<&CColourLog::OnArg>(&colourLog));
    (void)colour;
    // Behind on the right (+x then -z): the head stops at the limit.
    Anim()->SetLookAtTarget(m_pVisual->GetPosition() + qCVec3(0.1f, 0.0f, -5.0f));
    for (int i = 0; i < 60; ++i)
        Frame(1.0f / 60.0f);
    EXPECT_NEAR(std::fabs(Anim()->GetHeadYaw()), Animator::kMaxHeadYaw, 1e-4f);
    Anim()->SetLookAtTarget(qCVec3(0.0f, 0.0f, 0.0f));
    for (int i = 0; i < 60; ++i)
        Frame(1.0f / 60.0f);
    EXPECT_NEAR(Anim()->GetHeadYaw(), 0.0f, 1e-4f);
    auto* manager = Get<qCTkEntityCpntAbilitiesManager>("manager");
    // Uses up everything above half the capacity, whatever the tank held at the start, so the
    // ratio is exactly 0.5.
    manager->ConsumeEnergy(manager->GetTankAmount() - manager->GetTankCapacity() / 2.0f);
    Frame(1.0f / 60.0f);
    EXPECT_EQ(ratio.m_vValues.back(), "0.5");
    EXPECT_FLOAT_EQ(last.m_fR, 0.5f);
    EXPECT_FLOAT_EQ(last.m_fB, 0.5f);
    // The listener points to a local object, so it is removed before that object goes out of
    // scope; the visual entity lives on until TearDown.
    colours->Clear();
}

TEST_F(TkVisualAnimatorTest, MotionOfTheVisualGoesToTheControllerEntity)
{
    Start();
    m_pEntity->SetPosition(qCVec3(2.0f, 0.0f, 0.0f), "test");
    Frame(1.0f / 60.0f);
    EXPECT_EQ(m_pVisual->GetPosition().m_fX, 2.0f); // glued to the controller
    // A move of the visual between two frames counts as the animation's own motion. The next frame
    // passes it to the controller's entity and glues the visual to it again, so Z ends at 1 on
    // both, not 2, and the X taken over earlier is kept.
    m_pVisual->SetPosition(m_pVisual->GetPosition() + qCVec3(0.0f, 0.0f, 1.0f), "root motion");
    Frame(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(m_pEntity->GetPosition().m_fZ, 1.0f);
    EXPECT_FLOAT_EQ(m_pVisual->GetPosition().m_fZ, 1.0f);
    EXPECT_FLOAT_EQ(m_pVisual->GetPosition().m_fX, 2.0f);
}

TEST_F(TkVisualAnimatorTest, TheVisualShowsTheControllersRotationWithItsLeanAndItsScale)
{
    Start();
    // A quarter turn about Y. The lean set below is about 22.5 degrees around Z, since 0.19509 is
    // the sine of half that angle.
    m_pEntity->SetRotation(qCQuaternion(0.0f, 0.7071068f, 0.0f, 0.7071068f));
    m_pEntity->SetScale(qCVec3(2.0f, 2.0f, 2.0f));
    Get<qCTkEntityCpntCharacterController>("ctrl")->SetVisualRotation(qCQuaternion(0.0f, 0.0f, 0.19509f, 0.98079f));
    Frame(1.0f / 60.0f);
    const qCQuaternion q = m_pVisual->GetRotation();
    // The result is the controller's rotation times the lean: X and Z are 0.70711 * 0.19509 =
    // 0.13795, Y and W are 0.70711 * 0.98079 = 0.69352. The other order would make X negative, so
    // its sign is what fixes the order of the product.
    EXPECT_NEAR(q.m_fX, 0.137949f, 1e-5f);
    EXPECT_NEAR(q.m_fY, 0.693520f, 1e-5f);
    EXPECT_NEAR(q.m_fZ, 0.137949f, 1e-5f);
    EXPECT_NEAR(q.m_fW, 0.693520f, 1e-5f);
    EXPECT_EQ(m_pVisual->GetScale().m_fY, 2.0f);
    // The lean is the visual's own: it is no motion of the animation handed back to the body.
    Frame(1.0f / 60.0f);
    EXPECT_NEAR(m_pEntity->GetRotation().m_fY, 0.7071068f, 1e-5f);
    EXPECT_NEAR(m_pEntity->GetRotation().m_fZ, 0.0f, 1e-5f);
}

TEST(TkCharacterAnimatorSettings, EveryStoredVersionReadsBack)
{
    EnsureMetaStarted();
    using Settings = qCTkEntityCpntCharacterAnimatorSettings;
    // Writes the settings as each minor version would have stored them and reads them back with
    // the current one. A field stored from a later minor on must come back with its default: at
    // minor 4 the attach picker and the top list are read, while the full colour is the default
    // 0.34.
    for (u32 minor = 0; minor <= Settings::kVersionMinor; ++minor)
    {
        SCOPED_TRACE("1." + std::to_string(minor));
        const auto from = [minor](u32 v) { return minor >= v; };
        // The values written differ from the defaults, because otherwise a field that was read and
        // one that was skipped would look the same.
        Settings written;
        for (u32 layer = 0; layer < Lists::LayerCount; ++layer)
            written.ResizeLayerPickers(written.m_avLayerPickers[layer], Lists::GetLayerAnimCount(layer));
        TkPick(written.m_avLayerPickers[Lists::Body][Lists::Walk], "walk");
        TkPick(written.m_avLayerPickers[Lists::Top][1], "spray");
        TkPick(written.m_avLayerPickers[Lists::Flower][2], "use");
        TkPick(written.m_oAttachCpntPicker, "attach");
        written.m_cGaugeFullColor = qCColor(0.5f, 0.5f, 0.5f, 1.0f);
        written.m_oGaugeCurveB.ResetToLinear();
        written.m_eDefaultFace = 8;
        written.m_oWaitingMaxDelayPicker.m_oDefault.SetFloat(20.0f);
        TkPick(written.m_oNodePickerB, "node");
        std::string text;
        {
            const qIMetaClass* classes[] = {Settings::GetStaticMetaClass()};
            // The older version applies while this object lives. The block ends before loading, so
            // the text is written in the old layout but read by the current code.
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        Settings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        ASSERT_EQ(read.m_avLayerPickers[Lists::Body].GetCount(), 60u);
        // The body list and its Walk link are expected at every minor version, so they are checked
        // without a version condition.
        EXPECT_NE(read.m_avLayerPickers[Lists::Body][Lists::Walk].m_oMainId.GetId(), 0u);
        EXPECT_EQ(read.m_oAttachCpntPicker.m_oMainId.GetId() != 0, from(3));
        EXPECT_EQ(read.m_avLayerPickers[Lists::Top].GetCount(), from(4) ? 14u : 0u);
        EXPECT_EQ(read.m_cGaugeFullColor.m_fR, from(5) ? 0.5f : 0.34f);
        EXPECT_EQ(read.m_avLayerPickers[Lists::Flower].GetCount(), from(9) ? 6u : 0u);
        // A linear curve starts at 0 while the default of this one starts at 1, so the value at 0
        // tells which of the two was read.
        EXPECT_NEAR(read.m_oGaugeCurveB.GetPointAt(0.0f).m_fY, from(10) ? 0.0f : 1.0f, 1e-5f);
        EXPECT_EQ(read.m_eDefaultFace, from(11) ? 8u : 0u);
        EXPECT_EQ(read.m_oWaitingMaxDelayPicker.m_oDefault.GetFloat(), from(12) ? 20.0f : 12.0f);
        EXPECT_EQ(read.m_oNodePickerB.m_oMainId.GetId() != 0, from(13));
    }
}

TEST_F(TkCharacterAnimatorTest, SprayPhasesPickTheirTopAnimationsOnceTheBeginningHasPlayed)
{
    for (u32 anim : {u32(Lists::RifleSpray), 7u, 8u})
        Clip(Lists::Top, anim);
    BuildBound();
    Body("fall");
    TopState("spray");
    auto* spray = static_cast<qCTkEntityCpntEnhancedStateSpray*>(S("spray"));
    // The beginning is still playing: the layer keeps it.
    m_oHost.RunPhase(EntityPhase_Step, 0.01f);
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Top), Lists::RifleBeginSpray);
    // Stands for the end of the beginning's clip. The phase rule may take over the layer from the
    // next step on, which is why the step before this one had to leave it alone.
    Anim()->GetLayerCpnt(Lists::RifleBeginSpray, Lists::Top)->Deactivate();
    m_oHost.RunPhase(EntityPhase_Step, 0.01f);
    EXPECT_EQ(Anim()->GetCurrentAnim(Lists::Top), Lists::RifleSpray);
    // The phase has not moved, so the switch to RifleSpray came from the beginning having ended
    // and not from a new phase.
    EXPECT_EQ(spray->GetPhase(), 0);
}
