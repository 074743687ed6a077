// The tool states on an upper-body machine under scripted keys: the vacuuming state's attract and
// push modes (catch hold, one shot with its recoil, salvo), the spray's phases, minimum time and
// re-arm after a push, and the reload's countdown and refill; each settings class at every stored
// version.
#include "TkPlayerTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "cameras/CameraSceneContext.h"
#include "game/cameras/TkCameraTps.h"
#include "game_framework/GameLevel.h"
#include "game_objects/PosRotGo.h"
#include "entity/EntityCpntEnhancedStateMachine.h"
#include "game/player/TkAbilities.h"
#include "game/player/TkAspirable.h"
#include "game/player/TkVacuum.h"
#include "game/player/states/TkReloadState.h"
#include "game/core/TkGameScene.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/player/states/TkSprayState.h"
#include "game/player/states/TkVacuumingState.h"
#include "game_framework/InputKeyAction.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
// An ability that keeps every input it is given.
class CTkRecordingAbility : public qITkEntityCpntAbility
{
    Q_META_CLASS(CTkRecordingAbility, 0x7E6D0205u)

public:
    // Inputs are kept in call order, one per call, so a test can read the last strength sent or
    // count the frames that sent zero.
    void Use(f32 input, const qSTime&) override { m_vInputs.push_back(input); }
    void Trigger() override {}
    std::vector<f32> m_vInputs;
};

// Lets the entity build the recording ability from a settings list, as it builds the real
// components.
class CTkRecordingAbilitySettings : public qITkEntityCpntAbilitySettings
{
    Q_META_CLASS(CTkRecordingAbilitySettings, 0x7E6D0206u)

public:
    const qIMetaClass* GetCpntMetaClass() const override { return CTkRecordingAbility::s_pMetaClass; }
};
} // namespace

Q_META_CLASS_REGISTER(CTkRecordingAbility, qITkEntityCpntAbility, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CTkRecordingAbilitySettings, qITkEntityCpntAbilitySettings, MetaClassOption_NoCopy, nullptr)

namespace
{
using Vacuuming = qCTkEntityCpntEnhancedStateVacuuming;
using Spray = qCTkEntityCpntEnhancedStateSpray;
using Reload = qCTkEntityCpntEnhancedStateReload;
using Aspirable = qCTkEntityCpntAspirable;
constexpr f32 kToolDt = 1.0f / 60.0f;

// Builds one entity with the three tool states, their machine and the components they use, then
// drives it by simulated keys. A test first changes settings, then calls Start, then Frame or
// RunWhile; Store and Item come after Start when they need the vacuum.
class TkToolStatesTest : public TkPlayerEntityTest
{
protected:
    // The settings are handed over by address and read when the entity is built, so a test may
    // still change them between here and Start.
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        // Pickers find their components by these names, and Get looks them up by the hash of the
        // same text, so a name changed here must change in both places.
        TkName(m_oVacuum, "vacuum");
        TkName(m_oSuction, "suction");
        TkName(m_oManager, "manager");
        TkName(m_oSprayer, "sprayer");
        TkName(m_oVacuuming, "vacuuming");
        TkName(m_oSpray, "spray");
        TkName(m_oReload, "reload");
        TkName(m_oTop, "top");
        TkPick(m_oVacuum.m_oSuctionTraverserPicker, "suction");
        TkPick(m_oVacuuming.m_oVacuumPicker, "vacuum");
        TkPick(m_oVacuuming.m_oSprayStatePicker, "spray");
        TkPick(m_oSpray.m_oAbilitiesManagerPicker, "manager");
        TkPick(m_oSpray.m_oAbilityPicker, "sprayer");
        TkPick(m_oReload.m_oAbilitiesManagerPicker, "manager");
        m_oManager.m_vAbilityPickers.Append(qCEntityCpntPicker());
        TkPick(m_oManager.m_vAbilityPickers[0], "sprayer");
        // Vacuuming stands before the spray; a test that presses push and fire in the same frame
        // expects vacuuming to be entered.
        for (const char* state : {"reload", "vacuuming", "spray"})
        {
            m_oTop.m_vStates.Append(qCEntityCpntPicker());
            TkPick(m_oTop.m_vStates[m_oTop.m_vStates.GetCount() - 1], state);
        }
        // The element type is spelled out because the addresses have eight different types, from
        // which a plain braced list could not deduce one.
        for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{
                 &m_oVacuum, &m_oSuction, &m_oManager, &m_oSprayer, &m_oVacuuming, &m_oSpray, &m_oReload, &m_oTop})
            Add(*s);
        // These settings are not added to the list above: they belong to the separate entities
        // that Item makes.
        m_oAspirable.m_oTransitionTime.m_oDefault.SetFloat(0.05f);
    }
    // Some tests call this several times, each time after dropping the last entity, so it has to
    // set up again whatever an earlier pass left behind.
    void Start()
    {
        Build();
        // States are left to the machine. The vacuum is left off too, because the attract test
        // checks that it is active during vacuuming and inactive afterwards, which would show
        // nothing if it were switched on here.
        for (qIEntityCpnt* cpnt : m_pEntity->GetCpnts())
            if (!cpnt->IsActive() && !cpnt->GetMetaClass()->IsKindOf(qCEntityCpntEnhancedState::GetStaticMetaClass()) &&
                cpnt != Vac())
                cpnt->Activate();
        Get<Vacuuming>("vacuuming")->SetActions(&m_oPush, &m_oAttract);
        Get<Spray>("spray")->SetFireAction(&m_oFire);
        // The keys belong to the fixture and outlive the entity, so a press held at the end of one
        // pass must not carry into the next.
        for (qCInputKeyAction* key : {&m_oPush, &m_oAttract, &m_oFire})
            key->ResetState();
        // One frame with no key held, so that the first key a test holds arrives as a fresh press.
        Frame();
    }
    qCTkEntityCpntVacuum* Vac() const { return Get<qCTkEntityCpntVacuum>("vacuum"); }
    qCTkEntityCpntAbilitiesManager* Manager() const { return Get<qCTkEntityCpntAbilitiesManager>("manager"); }
    CTkRecordingAbility* Sprayer() const { return Get<CTkRecordingAbility>("sprayer"); }
    // Null while no state runs, which is how tests check that a press was refused.
    qCEntityCpntEnhancedState* Current() const
    {
        return Get<qCEntityCpntEnhancedStateMachine>("top")->GetCurrentState();
    }
    // One frame: the held keys, the machine's step, then the post-updates.
    void Frame(f32 dt = kToolDt, bool push = false, bool attract = false, bool fire = false)
    {
        // The clock moves before anything is updated, so the host's scene time and the total
        // passed to the keys and phases agree within the frame.
        m_oHost.m_fSceneTime += dt;
        qSTime time;
        time.m_fElapsed = dt;
        time.m_fTotal = m_oHost.m_fSceneTime;
        const std::pair<qCInputKeyAction*, bool> keys[] = {{&m_oPush, push}, {&m_oAttract, attract}, {&m_oFire, fire}};
        for (const auto& [key, held] : keys)
        {
            // A hold is a press requested again each frame; a frame without the request counts as
            // the release.
            if (held)
                key->RequestSimulatedPress();
            key->Update(time);
        }
        // Keys are updated before this step, so a press is seen in the same frame. The state it
        // enters gets its own first step in the next frame, which is why tests often run one frame
        // to enter and another to see an effect.
        m_oHost.m_aoSchedulers[EntityPhase_Step].Update(time);
        m_oHost.m_aoSchedulers[EntityPhase_PostUpdate].Update(time);
    }
    // Frames until the machine leaves state (at most seconds); the time it took.
    f32 RunWhile(const qCEntityCpntEnhancedState* state, f32 seconds, bool push = false, bool attract = false,
                 bool fire = false)
    {
        // Returns 0 if the state is not current to begin with. If the state never ends, the result
        // is at least the given limit, so a time check after the call fails instead of the loop
        // hanging.
        f32 t = 0.0f;
        while (Current() == state && t < seconds)
        {
            Frame(kToolDt, push, attract, fire);
            t += kToolDt;
        }
        return t;
    }
    // Makes an item on its own entity, always in the fixture's scene, and activates it at the
    // given place. The result stays valid until m_vpItems drops the entity.
    Aspirable* Item(const qCVec3& at)
    {
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&m_oAspirable);
        // Growing the vector moves the owning pointers and not the entities, so items returned
        // earlier keep their addresses.
        m_vpItems.push_back(MakeEntity(settings));
        m_vpItems.back()->SetPosition(at, "test");
        auto* aspirable = static_cast<Aspirable*>(m_vpItems.back()->FindCpnt(Aspirable::s_pMetaClass));
        aspirable->Activate();
        return aspirable;
    }
    // A failed assertion here leaves this helper but not the test that called it, which then
    // carries on with fewer items than it asked for.
    void Store(u32 count)
    {
        for (u32 i = 0; i < count; ++i)
            ASSERT_TRUE(Vac()->AddToInventory(Item(qCVec3(0.0f, 0.0f, 0.0f))));
    }

    // The entity refers to these settings and to the keys below. Members of this class are
    // destroyed before those of the base, so it matters that TearDown drops the entity earlier
    // still.
    qCTkEntityCpntVacuumSettings m_oVacuum;
    CTkTraverserSettings m_oSuction;
    qCTkEntityCpntAbilitiesManagerSettings m_oManager;
    CTkRecordingAbilitySettings m_oSprayer;
    qCTkEntityCpntEnhancedStateVacuumingSettings m_oVacuuming;
    qCTkEntityCpntEnhancedStateSpraySettings m_oSpray;
    qCTkEntityCpntEnhancedStateReloadSettings m_oReload;
    qCEntityCpntEnhancedStateMachineSettings m_oTop;
    qCTkEntityCpntAspirableSettings m_oAspirable;
    qCInputKeyAction m_oPush, m_oAttract, m_oFire;
    // Owns the entities made by Item; the inventory of the vacuum merely refers to their
    // components.
    std::vector<std::unique_ptr<qCEntity>> m_vpItems;
};
} // namespace

// Runs as one frame to enter, one to catch and one to see the pulse, then releases the key and
// measures how long the state stays.
TEST_F(TkToolStatesTest, AttractCatchesAndHoldsTheStateForTheCatchHoldTimeAfterRelease)
{
    Start();
    auto* vacuuming = Get<Vacuuming>("vacuuming");
    CTkValueLog& caught = m_aoLogs[0];
    Listen(vacuuming, Vacuuming::kCaughtValueId, caught);
    Aspirable* item = Item(qCVec3(0.0f, 0.0f, 0.1f));
    // The node copies the item's position at this moment and does not follow it later.
    Get<CTkTraverserCpnt>("suction")->Find(item);
    Frame(kToolDt, false, true);
    ASSERT_EQ(Current(), vacuuming);
    EXPECT_TRUE(vacuuming->m_bAttracting);
    EXPECT_TRUE(Vac()->IsActive());
    Frame(kToolDt, false, true); // sucks: the item is caught at once
    EXPECT_EQ(item->GetState(), Aspirable::State_Caught);
    Frame(kToolDt, false, true);
    EXPECT_TRUE(vacuuming->IsCatchPulse());
    // The whole log is searched, since the pulse may already have been followed by other values.
    EXPECT_NE(std::find(caught.m_vValues.begin(), caught.m_vValues.end(), "1"), caught.m_vValues.end());
    // Attracting drives the vacuum with a negative input; after the state has ended the input is
    // back at 0.
    EXPECT_EQ(Vac()->GetInput(), -1.0f);
    // Released just after the catch: the state stays for the rest of the hold time (1 s).
    const f32 held = RunWhile(vacuuming, 2.0f);
    EXPECT_NEAR(held, 1.0f, 2.5f * kToolDt);
    EXPECT_EQ(Vac()->GetInput(), 0.0f);
    EXPECT_FALSE(Vac()->IsActive());
    EXPECT_TRUE(Get<Spray>("spray")->IsRearmed());
    // The caught item remains in the tank when the state ends.
    EXPECT_EQ(Vac()->GetRawCount(), 1u);
}

TEST_F(TkToolStatesTest, AttractWithAFullVacuumDoesNotEnter)
{
    // Has to come before Start. With room for two, the two stored items fill the vacuum.
    m_oVacuum.m_oCapacityValuePicker.m_oDefault.SetInt(2);
    Start();
    Store(2);
    Frame(kToolDt, false, true);
    EXPECT_EQ(Current(), nullptr);
    // Empties the inventory while the items and the vacuum both still exist.
    Vac()->ReleaseAll();
}

TEST_F(TkToolStatesTest, AOneShotPushThrowsOneItemRecoilsAMetreAndEndsAfterTheEndDelay)
{
    // The three rates show that shot time, recoil distance and end delay do not depend on the
    // step. Each pass builds a new entity and starts the clock from zero.
    for (f32 rate : {30.0f, 60.0f, 144.0f})
    {
        SCOPED_TRACE(rate);
        const f32 dt = 1.0f / rate;
        m_oHost.m_fSceneTime = 0.0f;
        Start();
        Store(2);
        auto* vacuuming = Get<Vacuuming>("vacuuming");
        CTkValueLog& push = m_aoLogs[0];
        // The logs outlive the entity, and tearing down the previous one may have added values, so
        // the exact comparison below needs an empty log.
        push.m_vValues.clear();
        Listen(vacuuming, Vacuuming::kPushValueId, push);
        const f32 z = m_pEntity->GetPosition().m_fZ;
        Frame(dt, true);
        ASSERT_EQ(Current(), vacuuming);
        EXPECT_FALSE(vacuuming->m_bAttracting);
        // Held on: still one item per press.
        f32 shotAt = 0.0f;
        // Time is counted from the frame after the entry. It is advanced before shotAt is set, so
        // a shotAt of 0 can stand for no shot yet.
        f32 t = 0.0f;
        while (Current() == vacuuming && t < 3.0f)
        {
            Frame(dt, true);
            t += dt;
            if (shotAt == 0.0f && Vac()->GetRawCount() == 1u)
                shotAt = t;
        }
        // One of the two items is left although push was held to the end.
        EXPECT_EQ(Vac()->GetRawCount(), 1u);
        EXPECT_GT(shotAt, 0.2f); // the vacuum's shoot gate
        EXPECT_NEAR(t - shotAt, 0.8f, 2.5f * dt);
        // 0.1 s at 10 m/s, to within one step.
        EXPECT_NEAR(z - m_pEntity->GetPosition().m_fZ, 1.0f, 10.0f * dt + 1e-4f);
        // A single 1 among the published values: one pulse for the one shot.
        EXPECT_EQ(push.Joined(), "0 1 0 0");
        EXPECT_TRUE(Get<Spray>("spray")->IsRearmed());
        // The order matters: the inventory lets go of the items, then the vacuum's entity goes,
        // then the items themselves.
        Vac()->ReleaseAll();
        m_pEntity.reset();
        m_vpItems.clear();
    }
}

TEST_F(TkToolStatesTest, APushWhoseTankEmptiedBeforeItsFirstStepShootsNothingAndEndsAfterTheDelay)
{
    Start();
    Store(1);
    auto* vacuuming = Get<Vacuuming>("vacuuming");
    // The press enters at the end of the machine's step; the tank is emptied before the next one.
    Frame(kToolDt, true);
    ASSERT_EQ(Current(), vacuuming);
    Vac()->ReleaseAll();
    // Push stays held all the while. With nothing to shoot, the end delay of 0.8 s runs from the
    // state's first steps instead of from a shot.
    const f32 t = RunWhile(vacuuming, 3.0f, true);
    EXPECT_NEAR(t, 0.8f, 2.5f * kToolDt);
    EXPECT_EQ(Vac()->GetInput(), 0.0f);
}

TEST_F(TkToolStatesTest, ASalvoShootsWhileHeldWithItsIntervalAndEndsAfterTheLastShot)
{
    // The repeat value turns one shot per press into a salvo for as long as push is held.
    m_oVacuuming.m_oRepeatValuePicker.m_oDefault.SetBool(true);
    Start();
    Store(3);
    auto* vacuuming = Get<Vacuuming>("vacuuming");
    Frame(kToolDt, true);
    ASSERT_EQ(Current(), vacuuming);
    std::vector<f32> shots;
    f32 t = 0.0f;
    u32 count = 3;
    while (Current() == vacuuming && t < 5.0f)
    {
        Frame(kToolDt, true);
        t += kToolDt;
        // A shot shows as a drop in the stored count. Two items lost in the same frame would be
        // logged once, and the check for three shots would then fail.
        if (Vac()->GetRawCount() < count)
        {
            count = Vac()->GetRawCount();
            shots.push_back(t);
        }
    }
    ASSERT_EQ(shots.size(), 3u);
    // The recoil (0.1 s) runs first, then the interval (0.3 s).
    for (u32 i = 1; i < 3; ++i)
        EXPECT_NEAR(shots[i] - shots[i - 1], 0.4f, 3.5f * kToolDt) << i;
    // The third shot empties the tank, and the end delay counts from it. With shots 0.4 s apart
    // the state ends about 1.6 s after the first one, well inside the 5 s limit.
    EXPECT_NEAR(t - shots[2], 0.8f, 2.5f * kToolDt);
}

TEST_F(TkToolStatesTest, SprayRunsItsMinimumTimeAndPausesAtTheMarkThenSpraysReduced)
{
    Start();
    auto* spray = Get<Spray>("spray");
    Frame(kToolDt, false, false, true); // a tap
    ASSERT_EQ(Current(), spray);
    // Read after the entering frame, so that the energy used and the time t cover the same frames.
    // A tap of 0.5 s costs about 0.5.
    const f32 energy = Manager()->GetTankAmount();
    const f32 t = RunWhile(spray, 2.0f);
    EXPECT_NEAR(t, 0.5f, 1.5f * kToolDt);
    EXPECT_NEAR(energy - Manager()->GetTankAmount(), t, 1e-3f); // 1 a second
    EXPECT_EQ(Sprayer()->m_vInputs.back(), 0.0f);               // told to stop on leaving

    // Energy at the mark (60): a 0.2 s pause, then reduced power.
    Manager()->ConsumeEnergy(Manager()->GetTankAmount() - 60.0f);
    // Drops the zero sent on leaving the first spray, which would otherwise be counted as a paused
    // frame below.
    Sprayer()->m_vInputs.clear();
    Frame(kToolDt, false, false, true);
    ASSERT_EQ(Current(), spray);
    // Thirty frames are 0.5 s, long enough to get past the 0.2 s pause and into the reduced phase.
    for (int i = 0; i < 30; ++i)
        Frame(kToolDt, false, false, true);
    EXPECT_EQ(spray->GetPhase(), Spray::Phase_Reduced);
    const auto paused = std::count(Sprayer()->m_vInputs.begin(), Sprayer()->m_vInputs.end(), 0.0f);
    // A pause of 0.2 s is 12 frames at 60 a second, so 11 to 13 zeros pass.
    EXPECT_NEAR(f32(paused), 0.2f / kToolDt, 1.5f);
    EXPECT_EQ(Sprayer()->m_vInputs.back(), 0.5f);
    // Fire is no longer held, so the spray ends by itself before the entity is torn down.
    RunWhile(spray, 2.0f);
}

TEST_F(TkToolStatesTest, LeavingTheSprayEndsTheThirdPersonCamerasFocus)
{
    // The context has to be in the scene before the camera is requested and before the entity is
    // built.
    auto* cameras = m_oScene.CreateContext<qCCameraSceneContext>();
    ASSERT_NE(cameras, nullptr);
    qCGameLevel level;
    auto* lamp = new qCPosRotGo;
    lamp->SetName("Lamp"_qs);
    level.AddGameObject(lamp);
    qCPosRotGo target;
    qCTkCameraTpsGo* camera = TkUseThirdPersonCamera(*cameras, level, target);
    ASSERT_EQ(qCTkCameraTpsGo::FindActive(&m_oScene), camera);
    Start();
    auto* spray = Get<Spray>("spray");
    Frame(kToolDt, false, false, true);
    ASSERT_EQ(Current(), spray);
    // The test starts the focus itself, so what is checked below is that leaving the state ends
    // it.
    ASSERT_TRUE(camera->StartFocus(lamp, false));
    RunWhile(spray, 2.0f);
    // Makes sure RunWhile stopped because the spray ended and not because its 2 s ran out.
    EXPECT_NE(Current(), spray);
    EXPECT_FALSE(camera->m_bFocus);
    EXPECT_EQ(camera->GetFocusObject(), nullptr);
    EXPECT_FALSE(camera->m_bFocusRequested);
    // The entity goes first, while the cameras still work. The scene outlives this test's level,
    // so its context must let go of the camera, and target is destroyed before level, so the
    // camera must forget it.
    m_pEntity.reset();
    cameras->UnbindCamera(camera);
    camera->m_pTargetObject = nullptr;
}

TEST_F(TkToolStatesTest, AHeldFireDoesNotSprayAfterAPushUntilPressedAgain)
{
    Start();
    Store(1);
    auto* vacuuming = Get<Vacuuming>("vacuuming");
    // Both keys go down together; push wins and fire is already held when vacuuming ends.
    Frame(kToolDt, true, false, true);
    ASSERT_EQ(Current(), vacuuming);
    RunWhile(vacuuming, 3.0f, true, false, true);
    // Ten frames with fire still down must not start the spray, because that press was never
    // released.
    for (int i = 0; i < 10; ++i)
        Frame(kToolDt, false, false, true);
    EXPECT_EQ(Current(), nullptr);
    // A frame with no keys is the release that arms the spray again.
    Frame(kToolDt);
    Frame(kToolDt, false, false, true); // a fresh press
    EXPECT_EQ(Current(), Get<Spray>("spray"));
}

TEST_F(TkToolStatesTest, SprayWithoutItsOwnAbilityUsesTheSelectedOne)
{
    // Replaces the picker that SetUp pointed at the sprayer with one that has no name set, so the
    // spray has to turn to the manager's selection.
    m_oSpray.m_oAbilityPicker = qCEntityCpntPicker(&m_oSpray);
    Start();
    Manager()->ApplySelection();
    Manager()->SelectNext(true);
    auto* spray = Get<Spray>("spray");
    ASSERT_EQ(spray->GetSprayer(), Sprayer());
    // The first frame enters the state; the second is its first step, which sends full power.
    Frame(kToolDt, false, false, true);
    Frame(kToolDt, false, false, true);
    EXPECT_EQ(Sprayer()->m_vInputs.back(), 1.0f);
}

TEST_F(TkToolStatesTest, ReloadCountsDownWhileAllowedAndRefillsOnTheStepAfter)
{
    Start();
    auto* reload = Get<Reload>("reload");
    CTkValueLog& progress = m_aoLogs[0];
    Listen(reload, Reload::kProgressValueId, progress);
    // Far more than the tank holds: the amount stops at 0, as checked below, and the empty tank
    // brings in the reload on the next frame.
    Manager()->ConsumeEnergy(1000.0f);
    Frame();
    ASSERT_EQ(Current(), reload);
    EXPECT_EQ(progress.m_vValues.front(), "0");
    Manager()->SetReloadAllowed(false);
    for (int i = 0; i < 10; ++i)
        Frame();
    // The full second is still left after ten frames, because the countdown stands still while
    // reloading is not allowed.
    EXPECT_FLOAT_EQ(reload->GetRemaining(), 1.0f);
    EXPECT_EQ(progress.m_vValues.back(), "0");
    Manager()->SetReloadAllowed(true);
    // One second at 60 frames a second takes 60 steps, give or take one for rounding. The limit of
    // 200 keeps a stuck countdown from looping forever.
    int steps = 0;
    while (reload->GetRemaining() > 0.0f && steps < 200)
    {
        Frame();
        ++steps;
    }
    EXPECT_NEAR(steps, 60, 1);
    // When the countdown reaches 0 the state is still current and the tank still empty; the refill
    // and the exit belong to the following step.
    EXPECT_EQ(Current(), reload);
    EXPECT_EQ(Manager()->GetTankAmount(), 0.0f);
    Frame();
    EXPECT_NE(Current(), reload);
    EXPECT_EQ(Manager()->GetTankAmount(), Manager()->GetTankCapacity());
}

// Asked for while the Spray ability may not be used (not unlocked, abilities disabled, or a lock
// held), the spray switches its unavailable component on.
TEST_F(TkToolStatesTest, ASprayThatMayNotBeUsedSwitchesItsUnavailableComponentOn)
{
    // This local is added by address and used by each Start below, so the entity must be dropped
    // before the test returns, which the end of each pass does.
    CTkMarkCpntSettings no;
    TkName(no, "no");
    Add(no);
    TkPick(m_oSpray.m_oUnavailableCpntPicker, "no");
    const struct
    {
        // The last column is true as soon as one condition fails: not unlocked, disabled, or
        // locked. For example, unlocked but locked gives unavailable.
        bool m_bUnlocked, m_bDisabled, m_bLocked, m_bUnavailable;
    } kCases[] = {{true, false, false, false}, {false, false, false, true}, {true, true, false, true}, {true, false, true, true}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.m_bUnlocked) + std::to_string(c.m_bDisabled) + std::to_string(c.m_bLocked));
        // A new context for each case, so no lock or switch carries over from the one before.
        qCTkProgressionSceneContext progression;
        m_oScene.AddContext(&progression);
        progression.SetAbilityUnlocked(0, c.m_bUnlocked);
        progression.SetAbilitiesDisabled(c.m_bDisabled);
        if (c.m_bLocked)
            progression.LockAbilities();
        Start();
        // Start activates this component along with the others. Without switching it off here, the
        // first case would find it active although the spray was available.
        Get<CTkMarkCpnt>("no")->Deactivate();
        Frame(kToolDt, false, false, true);
        EXPECT_EQ(Get<CTkMarkCpnt>("no")->IsActive(), c.m_bUnavailable);
        // The entity is dropped before the context it may use, and the context leaves the scene
        // before the local is destroyed.
        m_pEntity.reset();
        m_oScene.RemoveContext(&progression);
    }
}

// A reload that counts down keeps the HUD's tool gauge showing; a paused one does not.
TEST_F(TkToolStatesTest, ACountingReloadShowsTheToolGauge)
{
    qCTkGameScene scene;
    // The entity has to be built in a game scene here, since that is the scene with a HUD.
    m_pBuildScene = &scene;
    Start();
    Manager()->ConsumeEnergy(1000.0f);
    Frame();
    ASSERT_EQ(Current(), Get<Reload>("reload"));
    scene.GetHud().Start(nullptr, &scene);
    Manager()->SetReloadAllowed(false);
    Frame();
    // The paused step asks for no show time, which gives the 3 s after the next, counting step
    // something to differ from.
    EXPECT_FLOAT_EQ(scene.GetHud().GetAmmoShowTime(), 0.0f);
    Manager()->SetReloadAllowed(true);
    Frame();
    EXPECT_FLOAT_EQ(scene.GetHud().GetAmmoShowTime(), 3.0f);
    scene.GetHud().Stop();
    // The scene is a local, so the entity must leave it before the test returns.
    m_pEntity.reset();
}

TEST_F(TkToolStatesTest, AReloadOfNoDurationRefillsOnItsFirstStep)
{
    // With no duration there is nothing to count down, so the wait of the previous reload test
    // falls away: one frame enters and the next refills.
    m_oReload.m_oDurationValuePicker.m_oDefault.SetFloat(0.0f);
    Start();
    Manager()->ConsumeEnergy(1000.0f);
    Frame();
    ASSERT_EQ(Current(), Get<Reload>("reload"));
    Frame();
    EXPECT_EQ(Manager()->GetTankAmount(), Manager()->GetTankCapacity());
}

// Each class written at each of its stored layouts reads back what that layout holds.
TEST(TkToolStateSettings, EveryStoredVersionReadsBack)
{
    EnsureMetaStarted();
    // Saves written as version 1.minor of the given class and loads the text into read, giving
    // back whether the load succeeded.
    const auto atVersion = [](qISerializable& written, qISerializable& read, const qIMetaClass* meta, u32 minor) {
        std::string text;
        {
            const qIMetaClass* classes[] = {meta};
            // The older version applies while this object lives. The inner block ends it before
            // loading, so the text is read by the current version.
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        return LoadFromText(text, read);
    };
    for (u32 minor = 0; minor <= 8; ++minor)
    {
        SCOPED_TRACE("1." + std::to_string(minor));
        // True when the version being tested already stores a field added in minor v. At minor 4
        // the recoil speed and shot interval come back as written, while the end delay keeps its
        // default.
        const auto from = [minor](u32 v) { return minor >= v; };
        // One is written, one is read, and the third is left untouched to supply the default
        // expected for fields a version doesn't hold.
        qCTkEntityCpntEnhancedStateVacuumingSettings vw, vr, vd;
        vw.m_fAnimFactor = 0.5f;
        vw.m_fRecoilSpeed = 4.0f;
        vw.m_fShotInterval = 0.7f;
        vw.m_fEndDelay = 0.6f;
        vw.m_fCatchHoldTime = 2.0f;
        TkPick(vw.m_oSuctionCpntPicker, "suction");
        vw.m_oRepeatValuePicker.m_oDefault.SetBool(true);
        ASSERT_TRUE(atVersion(vw, vr, vw.GetMetaClass(), minor));
        EXPECT_EQ(vr.m_fAnimFactor, 0.5f);
        EXPECT_EQ(vr.m_fRecoilSpeed, from(3) ? 4.0f : vd.m_fRecoilSpeed);
        EXPECT_EQ(vr.m_fShotInterval, from(4) ? 0.7f : vd.m_fShotInterval);
        EXPECT_EQ(vr.m_fEndDelay, from(5) ? 0.6f : vd.m_fEndDelay);
        EXPECT_EQ(vr.m_fCatchHoldTime, from(6) ? 2.0f : vd.m_fCatchHoldTime);
        // The name itself isn't compared: a picker that was not stored has an id of 0.
        EXPECT_EQ(vr.m_oSuctionCpntPicker.m_oMainId.GetId() != 0, from(7));
        EXPECT_EQ(vr.m_oRepeatValuePicker.m_oDefault.GetBool(), from(8));
        // The spray's layouts are tested up to minor 7 and the reload's up to 3, so each drops out
        // of the loop earlier than vacuuming.
        if (minor <= 7)
        {
            qCTkEntityCpntEnhancedStateSpraySettings sw, sr, sd;
            sw.m_fAnimFactor = 0.5f;
            sw.m_uEnergyPerSecond = 7;
            sw.m_fLowEnergyInput = 0.25f;
            sw.m_fMinDuration = 0.1f;
            TkPick(sw.m_oUnavailableCpntPicker, "no");
            ASSERT_TRUE(atVersion(sw, sr, sw.GetMetaClass(), minor));
            EXPECT_EQ(sr.m_fAnimFactor, from(1) ? 0.5f : sd.m_fAnimFactor);
            EXPECT_EQ(sr.m_uEnergyPerSecond, from(3) ? 7u : sd.m_uEnergyPerSecond);
            EXPECT_EQ(sr.m_fLowEnergyInput, from(4) ? 0.25f : sd.m_fLowEnergyInput);
            EXPECT_EQ(sr.m_fMinDuration, from(6) ? 0.1f : sd.m_fMinDuration);
            EXPECT_EQ(sr.m_oUnavailableCpntPicker.m_oMainId.GetId() != 0, from(7));
        }
        if (minor <= 3)
        {
            qCTkEntityCpntEnhancedStateReloadSettings rw, rr, rd;
            rw.m_fAnimFactor = 0.5f;
            rw.m_oDurationValuePicker.m_oDefault.SetFloat(2.0f);
            ASSERT_TRUE(atVersion(rw, rr, rw.GetMetaClass(), minor));
            EXPECT_EQ(rr.m_fAnimFactor, from(2) ? 0.5f : rd.m_fAnimFactor);
            // Older files give a duration of 1 s, the same as the default countdown in the reload
            // test.
            EXPECT_EQ(rr.m_oDurationValuePicker.m_oDefault.GetFloat(), from(3) ? 2.0f : 1.0f);
        }
    }
}
// Versions up to 7 carry a retired flag after the recoil, also those before the recoil (0 to 2),
// where it follows the spray picker: such a file reads, the flag whatever it holds.
TEST(TkToolStateSettings, TheVacuumingsRetiredFlagIsInEveryVersionUpTo7)
{
    EnsureMetaStarted();
    qCTkEntityCpntEnhancedStateVacuumingSettings written, read;
    written.m_fAnimFactor = 0.5f;
    std::string text;
    {
        const qIMetaClass* classes[] = {written.GetMetaClass()};
        // Minor 2 comes before the recoil speed, which is stored from 3 on, so the flag must be
        // found without it.
        const CMetaOlderVersions older(classes, 1, 2);
        text = SaveToText(written);
    }
    // The search runs from the end and finds the last such line, so the tail compared below starts
    // at the animation factor.
    const size_t anim = text.rfind("f|=0.5\n");
    ASSERT_NE(anim, std::string::npos);
    std::string tail = text.substr(anim);
    // Trailing line breaks are cut off before the comparison, so the number of them at the end of
    // the text does not matter.
    EXPECT_EQ(tail.substr(0, tail.find_last_not_of('\n') + 1), "f|=0.5\n=C2\n{\ns|(null)=\ns|(null)=\n}\nb|=0\n}");
    // The braces on both sides tie the match to the flag after the spray picker, not to some other
    // bool in the text.
    ASSERT_TRUE(ReplaceOnce(text, "}\nb|=0\n}", "}\nb|=1\n}"));
    ASSERT_TRUE(LoadFromText(text, read));
    EXPECT_EQ(read.m_fAnimFactor, 0.5f);
}
