// The abilities manager: one selected ability at a time, the tank within 0 and its capacity, and
// the published tank ratios.
#include "TkPlayerTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "meta/MetaTestSupport.h"

#include "entity/EntityCpnt3dNode.h"
#include "game/player/TkAbilities.h"
#include "game/player/TkCharacterAnimator.h"
#include "game/player/TkCharacterController.h"
#include "entity/EntitySceneContext.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/progression/TkProgressionContexts.h"
#include "meta/MetaClass.h"

#include <cmath>
#include <memory>

// Stands in for a real tool in the manager's list. Its two actions just record that they were
// called, so the tests can watch the active flag the manager switches without any side effect of
// an ability.
class CTkTestAbility : public qITkEntityCpntAbility
{
    Q_META_CLASS(CTkTestAbility, 0x7E6D0101u)

public:
    void Use(f32 input, const qSTime&) override { m_fLastInput = input; }
    void Trigger() override { ++m_uTriggers; }
    f32 m_fLastInput = 0.0f;
    u32 m_uTriggers = 0;
};

// The entity is built from settings objects, and this override is the link from these settings to
// the component class they produce. That is how an added "a0" can later be fetched from the entity
// as a component.
class CTkTestAbilitySettings : public qITkEntityCpntAbilitySettings
{
    Q_META_CLASS(CTkTestAbilitySettings, 0x7E6D0102u)

public:
    const qIMetaClass* GetCpntMetaClass() const override { return CTkTestAbility::s_pMetaClass; }
};

Q_META_CLASS_REGISTER(CTkTestAbility, qITkEntityCpntAbility, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(CTkTestAbilitySettings, qITkEntityCpntAbilitySettings, MetaClassOption_NoCopy, nullptr)

namespace
{
using Manager = qCTkEntityCpntAbilitiesManager;

// Holds the settings of one manager and three abilities, plus a game scene with root settings for
// the tests that need a tank upgrade tier. SetUp just registers the settings; each test calls
// Build itself, so it can still add nodes, a controller or a scene beforehand.
class TkAbilitiesManagerTest : public TkPlayerEntityTest
{
protected:
    void SetUp() override
    {
        TkPlayerEntityTest::SetUp();
        TkName(m_oManager, "manager");
        const char* names[] = {"a0", "a1", "a2"};
        // Picker i gets the same name as ability i, so selection index 0 means "a0", 1 means "a1"
        // and 2 means "a2". The selection tests rely on that match when they compare an index with
        // the digits of Active.
        for (u32 i = 0; i < 3; ++i)
        {
            TkName(m_aoAbilities[i], names[i]);
            m_oManager.m_vAbilityPickers.Append(qCEntityCpntPicker());
            TkPick(m_oManager.m_vAbilityPickers[i], names[i]);
            Add(m_aoAbilities[i]);
        }
        Add(m_oManager);
    }
    // Looks the component up by name on each call instead of caching it, so it needs a prior Build
    // and still gives the right object after a test has dropped the entity and built another.
    Manager* Mgr() const { return Get<Manager>("manager"); }
    // Built in a game scene whose root settings' last tank upgrade tier is 300.
    void BuildWithRootSettings()
    {
        // The three tiers differ so that a wrong pick shows: with a capacity of 150, the last one
        // gives a ratio of 300 / 150 = 2, while the first would give 1 and the second about 1.33.
        m_oRoot.m_aMaxTankLevelUpgrades[0] = 150;
        m_oRoot.m_aMaxTankLevelUpgrades[1] = 200;
        m_oRoot.m_aMaxTankLevelUpgrades[2] = 300;
        m_oTkScene.SetRootSettings(&m_oRoot);
        // Selects the scene the entity is built in, so it has to be set before Build. The plain
        // Build of the other tests leaves the manager without root settings, and therefore with a
        // tank level of 0.
        m_pBuildScene = &m_oTkScene;
        Build();
    }
    // One digit per ability in the order a0, a1, a2: "001" means that just the third is active.
    // Comparing the whole string checks all three at once, so a previous ability left switched on
    // fails the test too.
    std::string Active() const
    {
        std::string out;
        for (const char* name : {"a0", "a1", "a2"})
            out += Get<qIEntityCpnt>(name)->IsActive() ? '1' : '0';
        return out;
    }

    qCTkEntityCpntAbilitiesManagerSettings m_oManager;
    CTkTestAbilitySettings m_aoAbilities[3];
    qCTkRootSettingsGo m_oRoot;
    qCTkGameScene m_oTkScene;
};
} // namespace

TEST_F(TkAbilitiesManagerTest, CyclingKeepsExactlyOneSelectedAbilityActive)
{
    Build();
    Mgr()->SelectNext(true); // inactive: none selected, nothing switched
    EXPECT_EQ(Mgr()->GetCurrentSelection(), -1);
    EXPECT_EQ(Active(), "000");
    // Activation itself selects the first ability; no SelectNext is needed before one is usable.
    Mgr()->Activate();
    EXPECT_EQ(Active(), "100");
    // Two steps forward from index 0 give index 2, and each step has to switch the ability it
    // leaves off.
    Mgr()->SelectNext(true);
    Mgr()->SelectNext(true);
    EXPECT_EQ(Active(), "001");
    // Steps past the last ability, so the selection wraps from 2 to 0. The step back that follows
    // wraps the other way, from 0 to 2.
    Mgr()->SelectNext(true);
    EXPECT_EQ(Mgr()->GetCurrentSelection(), 0);
    Mgr()->SelectNext(false);
    EXPECT_EQ(Mgr()->GetCurrentSelection(), 2);
    EXPECT_EQ(Active(), "001");
    // The manager takes its selected ability down with it and forgets the selection, so the index
    // returns to -1 rather than staying at 2.
    Mgr()->Deactivate();
    EXPECT_EQ(Active(), "000");
    EXPECT_EQ(Mgr()->GetCurrentSelection(), -1);
}

TEST_F(TkAbilitiesManagerTest, TankStaysWithinItsCapacityAndPublishesItsRatios)
{
    Build();
    CTkValueLog& ratio = m_aoLogs[0];
    CTkValueLog& mark = m_aoLogs[1];
    CTkValueLog& inverse = m_aoLogs[2];
    // The logs are attached before Activate because activation already publishes: the first entry
    // of each log checked below comes from there.
    Listen(Mgr(), Manager::kTankRatioValueId, ratio);
    Listen(Mgr(), Manager::kTankMarkValueId, mark);
    Listen(Mgr(), Manager::kInverseScaleValueId, inverse);
    Mgr()->Activate();
    // The tank starts full, at the default capacity of 150.
    EXPECT_FLOAT_EQ(Mgr()->GetTankAmount(), 150.0f);
    // The mark is the default mark energy over the capacity: 60 / 150 = 0.4.
    EXPECT_EQ(mark.Joined(), "0.4");
    // The inverse scale is capacity over upgraded level, here 150 / 0, which is infinity in
    // floating point. The scale is the other way round, 0 / 150 = 0.
    EXPECT_EQ(inverse.Joined(), "inf"); // no upgraded tank level
    EXPECT_FLOAT_EQ(Mgr()->GetTankScale(), 0.0f);
    // The scene clock is moved off zero so that the recorded time of the last use can be told from
    // an untouched value.
    m_oHost.m_fSceneTime = 4.0f;
    Mgr()->ConsumeEnergy(30.0f);
    EXPECT_FLOAT_EQ(Mgr()->GetTankAmount(), 120.0f);
    EXPECT_FLOAT_EQ(Mgr()->GetLastTankUseTime(), 4.0f);
    // Asks for more than the 120 left. The amount stops at 0 instead of going to -380, and the
    // call still goes through.
    Mgr()->ConsumeEnergy(500.0f);
    EXPECT_FLOAT_EQ(Mgr()->GetTankAmount(), 0.0f);
    // A negative addition must not get below the lower bound either, so both limits hold whichever
    // of the two calls is used.
    Mgr()->AddEnergy(-10.0f);
    EXPECT_FLOAT_EQ(Mgr()->GetTankAmount(), 0.0f);
    Mgr()->AddEnergy(1000.0f);
    EXPECT_TRUE(Mgr()->IsTankFull());
    EXPECT_FLOAT_EQ(Mgr()->GetTankAmount(), 150.0f);
    // One entry for activation and one for each of the four changes: 150/150, 120/150, 0, 0 and
    // 150/150. The repeated 0 shows that a call publishes even when the clamped amount has not
    // moved.
    EXPECT_EQ(ratio.Joined(), "1 0.8 0 0 1");
    // Unlimited only where the developer option allows it.
    Mgr()->SetUnlimitedTank(true);
    // The unlimited flag alone changes nothing: 150 - 50 = 100. Once the developer permission is
    // set as well, the same request leaves the amount at 100.
    Mgr()->ConsumeEnergy(50.0f);
    EXPECT_FLOAT_EQ(Mgr()->GetTankAmount(), 100.0f);
    Mgr()->SetDeveloperUnlimitedAllowed(true);
    Mgr()->ConsumeEnergy(50.0f);
    EXPECT_FLOAT_EQ(Mgr()->GetTankAmount(), 100.0f);
}

// The unlocked ratio is the root settings' last tank upgrade tier over the capacity: 300 / 150.
TEST_F(TkAbilitiesManagerTest, TheTankScaleComesFromTheRootSettingsLastTier)
{
    BuildWithRootSettings();
    CTkValueLog& inverse = m_aoLogs[0];
    CTkValueLog& mark = m_aoLogs[1];
    Listen(Mgr(), Manager::kInverseScaleValueId, inverse);
    Listen(Mgr(), Manager::kTankMarkValueId, mark);
    Mgr()->Activate();
    // Scale and inverse scale are reciprocal: 300 / 150 = 2 and 150 / 300 = 0.5. The mark stays at
    // 60 / 150 = 0.4, since it depends on the capacity and not on the upgrade tier.
    EXPECT_FLOAT_EQ(Mgr()->GetTankScale(), 2.0f);
    EXPECT_EQ(inverse.Joined(), "0.5");
    EXPECT_EQ(mark.Joined(), "0.4");
    // Without the record the level is 0.
    m_oTkScene.SetRootSettings(nullptr);
    // Replacing the root settings publishes nothing by itself; the log gains its second entry from
    // this one call.
    Mgr()->UpdateUnlockedRatio();
    EXPECT_FLOAT_EQ(Mgr()->GetTankScale(), 0.0f);
    EXPECT_EQ(inverse.Joined(), "0.5 inf");
    // The refresh delegate republishes while the manager is active, and is gone once it is not.
    ASSERT_TRUE(Mgr()->GetRefreshDelegate().IsBound());
    m_oTkScene.SetRootSettings(&m_oRoot);
    // Calling the delegate has the same effect as UpdateUnlockedRatio: it reads the restored tier
    // again and publishes 150 / 300 = 0.5.
    Mgr()->GetRefreshDelegate()();
    EXPECT_EQ(inverse.Joined(), "0.5 inf 0.5");
    Mgr()->Deactivate();
    EXPECT_FALSE(Mgr()->GetRefreshDelegate().IsBound());
}

TEST_F(TkAbilitiesManagerTest, RefillConsumptionAndAdditionPublishTheirFourValues)
{
    BuildWithRootSettings(); // unlocked ratio 2
    CTkValueLog& ratio = m_aoLogs[0];
    CTkValueLog& scaled = m_aoLogs[1];
    CTkValueLog& used = m_aoLogs[2];
    CTkValueLog& usedScaled = m_aoLogs[3];
    Listen(Mgr(), Manager::kTankRatioValueId, ratio);
    Listen(Mgr(), Manager::kScaledTankRatioValueId, scaled);
    Listen(Mgr(), Manager::kResetValueAId, used);
    Listen(Mgr(), Manager::kResetValueBId, usedScaled);
    Mgr()->Activate();
    // Activation has already published into these logs. Emptying them leaves just the entries of
    // the five calls below.
    for (CTkValueLog* log : {&ratio, &scaled, &used, &usedScaled})
        log->m_vValues.clear();
    // The tank is full already, yet the refill still publishes a ratio of 1 and puts both
    // consumption values to 0, which is the first entry of each log.
    Mgr()->RefillEnergy();
    Mgr()->ConsumeEnergy(30.0f);
    Mgr()->ConsumeEnergy(0.0f); // marks use only: the two consumption values stay
    Mgr()->AddEnergy(15.0f);
    Mgr()->AddEnergy(0.0f);
    // The amounts behind the five entries are 150, 120, 120, 135 and 135, each divided by 150. The
    // scaled log holds the same ratios divided by the unlocked ratio 2, for example 0.9 / 2 =
    // 0.45.
    EXPECT_EQ(ratio.Joined(), "1 0.8 0.8 0.9 0.9");
    EXPECT_EQ(scaled.Joined(), "0.5 0.4 0.4 0.45 0.45");
    // The use of 30 gives 30 / 150 = 0.2, and 0.1 after division by 2. The final 0 appears once
    // although there are two additions, so one of them leaves the consumption values alone.
    EXPECT_EQ(used.Joined(), "0 0.2 0");
    EXPECT_EQ(usedScaled.Joined(), "0 0.1 0");
}

TEST_F(TkAbilitiesManagerTest, TheControllersAbilitiesLockDeactivatesTheManager)
{
    qCTkEntityCpntCharacterControllerSettings controller;
    TkName(controller, "ctrl");
    TkPick(controller.m_oAbilitiesManagerPicker, "manager");
    Add(controller);
    Build();
    auto* ctrl = Get<qCTkEntityCpntCharacterController>("ctrl");
    ASSERT_EQ(ctrl->GetAbilitiesManager(), Mgr());
    ctrl->Activate();
    Mgr()->Activate();
    // The lock of 0.15 s is longer than one frame of 0.1 s and shorter than two. After the first
    // update 0.05 s remain and the manager is held off; the second uses them up and the controller
    // switches the manager on again.
    ctrl->ExtendAbilitiesLock(0.15f);
    qSTime frame;
    frame.m_fElapsed = 0.1f;
    ctrl->PostUpdate(frame);
    EXPECT_FALSE(Mgr()->IsActive());
    ctrl->PostUpdate(frame);
    EXPECT_TRUE(Mgr()->IsActive());
}

// The tool's anchor nodes follow another entity while bound to it and come back to their own
// entity on a rebind; the second node stays where it was when only the first is moved, and a
// manager without nodes does nothing.
TEST_F(TkAbilitiesManagerTest, AnchorNodeLocatorsFollowTheBoundEntityAndComeBack)
{
    qCEntityCpnt3dNodeSettings first, second;
    TkName(first, "n1");
    TkName(second, "n2");
    TkPick(m_oManager.m_oAttachNode1Picker, "n1");
    TkPick(m_oManager.m_oAttachNode2Picker, "n2");
    Add(first);
    Add(second);
    Build();
    // The two entities are displaced along different axes, so a node's position tells which of
    // them it follows: (1, 0, 0) is its own entity, (0, 0, 7) the other one.
    m_pEntity->SetPosition(qCVec3(1.0f, 0.0f, 0.0f), "Test");
    const qCTVector<qIEntityCpntSettings*> none;
    std::unique_ptr<qCEntity> body = MakeEntity(none);
    body->SetPosition(qCVec3(0.0f, 0.0f, 7.0f), "Test");
    // Asks the node's locator for its position at the moment of the call, so a change of binding
    // shows without running an update.
    auto at = [](qIEntityCpnt* node) {
        qCVec3 position;
        static_cast<qCEntityCpnt3dNode*>(node)->GetLocator().ComputePosition(position);
        return position;
    };
    ASSERT_NE(Mgr()->GetFirstNode(), nullptr);
    ASSERT_NE(Mgr()->GetSecondNode(), nullptr);
    // A default locator adds no offset, so a bound node lands exactly on the body's position.
    qCEntity3dLocatorSettings locator;
    Mgr()->BindFirstNodeLocator(body.get(), locator);
    EXPECT_EQ(at(Mgr()->GetFirstNode()), qCVec3(0.0f, 0.0f, 7.0f));
    Mgr()->BindSecondNodeLocator(body.get(), locator);
    EXPECT_EQ(at(Mgr()->GetSecondNode()), qCVec3(0.0f, 0.0f, 7.0f));
    Mgr()->RebindFirstNodeLocator();
    EXPECT_EQ(at(Mgr()->GetFirstNode()), qCVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(at(Mgr()->GetSecondNode()), qCVec3(0.0f, 0.0f, 7.0f));
    Mgr()->RebindSecondNodeLocator();
    EXPECT_EQ(at(Mgr()->GetSecondNode()), qCVec3(1.0f, 0.0f, 0.0f));
    // Gone before the nodes' entity: nothing may still point at it.
    body.reset();
}

// The character animator puts the tool's anchors on the visible body it shows with its own two
// locators (each with its offset), and gives them back to the controller's entity when unbound.
TEST_F(TkAbilitiesManagerTest, TheAnimatorCarriesTheAnchorsOnTheBodyWhileBound)
{
    qCEntityCpnt3dNodeSettings first, second;
    TkName(first, "n1");
    TkName(second, "n2");
    TkPick(m_oManager.m_oAttachNode1Picker, "n1");
    TkPick(m_oManager.m_oAttachNode2Picker, "n2");
    qCTkEntityCpntCharacterControllerSettings controller;
    TkName(controller, "ctrl");
    TkPick(controller.m_oAbilitiesManagerPicker, "manager");
    Add(first);
    Add(second);
    Add(controller);
    Build();
    m_pEntity->SetPosition(qCVec3(1.0f, 0.0f, 0.0f), "Test");
    qCTkEntityCpntCharacterAnimatorSettings animator;
    TkName(animator, "anim");
    // The offsets lie on different axes, so exchanging the two locators would show. With the body
    // at (0, 0, 7), A puts the first node at (0, 2, 7) and B puts the second at (-1, 0, 7).
    animator.m_oAbilityLocatorA.m_oOffset.m_aoValues[qCEntity3dTransformPicker::PositionY].m_oDefault.SetFloat(2.0f);
    animator.m_oAbilityLocatorB.m_oOffset.m_aoValues[qCEntity3dTransformPicker::PositionX].m_oDefault.SetFloat(-1.0f);
    qCTVector<qIEntityCpntSettings*> bodySettings;
    bodySettings.Append(&animator);
    std::unique_ptr<qCEntity> body = MakeEntity(bodySettings);
    const u32 id = qCHashId("anim"_qs).GetId();
    auto* anim = static_cast<qCTkEntityCpntCharacterAnimator*>(body->FindCpntByName(&id));
    ASSERT_NE(anim, nullptr);
    auto* ctrl = Get<qCTkEntityCpntCharacterController>("ctrl");
    auto at = [](qIEntityCpnt* node) {
        qCVec3 position;
        static_cast<qCEntityCpnt3dNode*>(node)->GetLocator().ComputePosition(position);
        return position;
    };
    ASSERT_NE(Mgr()->GetFirstNode(), nullptr);
    // Binding also moves the body to the controller's entity. The body is moved away afterwards so
    // that the nodes' positions prove they follow it and not the entity they belong to.
    anim->BindController(ctrl);
    // The body stands where the controller's entity does.
    EXPECT_EQ(body->GetPosition(), qCVec3(1.0f, 0.0f, 0.0f));
    body->SetPosition(qCVec3(0.0f, 0.0f, 7.0f), "Test");
    EXPECT_EQ(at(Mgr()->GetFirstNode()), qCVec3(0.0f, 2.0f, 7.0f));
    EXPECT_EQ(at(Mgr()->GetSecondNode()), qCVec3(-1.0f, 0.0f, 7.0f));
    anim->UnbindController();
    EXPECT_EQ(at(Mgr()->GetFirstNode()), qCVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(at(Mgr()->GetSecondNode()), qCVec3(1.0f, 0.0f, 0.0f));
    // A second unbind finds no manager and changes nothing.
    anim->UnbindController();
    EXPECT_EQ(at(Mgr()->GetFirstNode()), qCVec3(1.0f, 0.0f, 0.0f));
}

TEST_F(TkAbilitiesManagerTest, AnchorNodeCallsWithoutNodesDoNothing)
{
    Build();
    qCEntity3dLocatorSettings locator;
    // The target entity and the locator are valid; what is lacking is a picked node. All four
    // calls must therefore cope with null nodes on their own.
    Mgr()->BindFirstNodeLocator(m_pEntity.get(), locator);
    Mgr()->BindSecondNodeLocator(m_pEntity.get(), locator);
    Mgr()->RebindFirstNodeLocator();
    Mgr()->RebindSecondNodeLocator();
    EXPECT_EQ(Mgr()->GetFirstNode(), nullptr);
    EXPECT_EQ(Mgr()->GetSecondNode(), nullptr);
}

// The progression context has no meta class of its own: a lookup by meta class would take the
// first context of any kind, so the abilities find it by its dynamic type.
TEST(TkFindProgression, FindsOnlyTheProgressionContext)
{
    EnsureMetaStarted();
    qCGameScene scene;
    // This context is put in first on purpose: a search that took whatever context it met would
    // return it instead of null.
    scene.CreateContext<qCEntitySceneContext>();
    qCEntity entity(&scene);
    EXPECT_EQ(TkFindProgression(&entity), nullptr) << "another kind of context is no progression";
    EXPECT_EQ(TkFindProgression(nullptr), nullptr);
    qCTkProgressionSceneContext progression;
    scene.AddContext(&progression);
    EXPECT_EQ(TkFindProgression(&entity), &progression);
    // The progression context is a local declared after the scene, so it is destroyed before the
    // scene. It is taken out by hand so that the scene is not left with a pointer to it.
    scene.RemoveContext(&progression);
}

// Filling or using the tank shows the HUD's tool gauge again for its display time (3 s without
// HUD settings); before the HUD starts there is nothing to show.
TEST_F(TkAbilitiesManagerTest, TankChangesShowTheHudsToolGauge)
{
    for (const bool fill : {false, true})
    {
        SCOPED_TRACE(fill);
        // Each pass gets a new scene, so the show time starts at 0 again and the second direction
        // cannot pass on the result of the first.
        qCTkGameScene scene;
        m_pBuildScene = &scene;
        Build();
        const auto change = [&] { fill ? Mgr()->AddEnergy(5.0f) : Mgr()->ConsumeEnergy(10.0f); };
        change();
        EXPECT_FLOAT_EQ(scene.GetHud().GetAmmoShowTime(), 0.0f);
        scene.GetHud().Start(nullptr, &scene);
        change();
        EXPECT_FLOAT_EQ(scene.GetHud().GetAmmoShowTime(), 3.0f);
        scene.GetHud().Stop();
        // The entity was built in this pass's local scene and has to go before that scene does at
        // the end of the loop body.
        m_pEntity.reset();
    }
}

TEST(TkAbilitiesManagerSettings, EveryStoredVersionReadsBack)
{
    EnsureMetaStarted();
    using Settings = qCTkEntityCpntAbilitiesManagerSettings;
    for (u32 minor : {0u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u})
    {
        SCOPED_TRACE("1." + std::to_string(minor));
        // Tells whether a field introduced in minor version v is present in the layout being
        // tested. A false result means the reader must leave the field at its default.
        const auto from = [minor](u32 v) { return minor >= v; };
        Settings written;
        written.m_vAbilityPickers.Append(qCEntityCpntPicker());
        TkPick(written.m_vAbilityPickers[0], "spray");
        written.m_vExtraAbilityPickers.Append(qCEntityCpntPicker());
        TkPick(written.m_vExtraAbilityPickers[0], "burst");
        TkPick(written.m_oEnergyEmptyCpntPicker, "empty");
        TkPick(written.m_oAttachNode2Picker, "node2");
        TkPick(written.m_oAttachNode1Picker, "node1");
        written.m_fMarkEnergy = 25.0f;
        written.m_oMaxEnergyValuePicker.m_oDefault.SetInt(200);
        std::string text;
        {
            const qIMetaClass* classes[] = {Settings::GetStaticMetaClass()};
            // The older layout applies while this object lives. The block ends it before the load,
            // so the text is written as 1.minor and read by the current classes.
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        Settings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        ASSERT_EQ(read.m_vAbilityPickers.GetCount(), 1u);
        EXPECT_NE(read.m_vAbilityPickers[0].m_oMainId.GetId(), 0u);
        EXPECT_EQ(read.m_vExtraAbilityPickers.GetCount(), from(4) ? 1u : 0u);
        EXPECT_EQ(read.m_oEnergyEmptyCpntPicker.m_oMainId.GetId() != 0, from(6));
        EXPECT_EQ(read.m_oAttachNode2Picker.m_oMainId.GetId() != 0, from(7));
        EXPECT_EQ(read.m_oAttachNode1Picker.m_oMainId.GetId(), from(7) ? written.m_oAttachNode1Picker.m_oMainId.GetId() : 0u);
        // Layouts before 1.8 lack the mark, which then falls back to 60, and those before 1.10
        // lack the capacity, which falls back to 150. The written 25 and 200 differ from both, so
        // a lost value cannot go unnoticed.
        EXPECT_EQ(read.m_fMarkEnergy, from(8) ? 25.0f : 60.0f);
        EXPECT_EQ(read.m_oMaxEnergyValuePicker.m_oDefault.GetInt(), from(10) ? 200 : 150);
    }
}
