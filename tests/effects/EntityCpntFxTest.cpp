// The entity effect component spawns one instance per ready setup, keeps it placed, ends it when
// deactivated (an instance with an "end" bloc is told instead), and switches itself off once none
// runs; its settings read back and older setup layouts are converted into the first locator.
#include "effects/EntityCpntFx.h"

#include "game_framework/StickTimeBloc.h"

#include "entity/EntitySpawnerGo.h"
#include "entity/EntityTestSupport.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "game_framework/SceneLevelSet.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace EntityFxTest
{
// Counts what the component hands the runtimes of its instances.
class CFxRuntime : public qIVisualEffect
{
    Q_META_CLASS(CFxRuntime, 0x7E5C4C01u)

public:
    void SetTransform(const qCMatrix4&) override { ++m_uTransforms; }
    void Stop(bool immediate) override { m_vStops.push_back(immediate); }
    u32 m_uTransforms = 0;
    std::vector<bool> m_vStops;
};

// Settings of the one sub-effect the tests use. They name CFxRuntime as the class to run, which is
// why the tests may cast an instance's runtime to it, and they record where they were asked to
// draw.
class CFxSetting : public qIVisualEffectSetting
{
    Q_META_CLASS(CFxSetting, 0x7E5C4C02u)

public:
    qIMetaClass* GetRuntimeMetaClass() const override { return CFxRuntime::GetStaticMetaClass(); }
    void DebugDraw(const qCMatrix4& m, qCImRenderer&, const qSGoDebugDrawParams&) override
    {
        m_vDrawnAt.push_back(m.GetTranslation());
    }
    void ComputeBounds(const qCMatrix4&, qCOBox3&) const override {}
    std::vector<qCVec3> m_vDrawnAt;
};
} // namespace EntityFxTest

// The registrations stand outside the namespace, so the classes are named in full. The settings
// class is registered as not copyable, the runtime class without options.
Q_META_CLASS_REGISTER(EntityFxTest::CFxRuntime, qIVisualEffect, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(EntityFxTest::CFxSetting, qIVisualEffectSetting, MetaClassOption_NoCopy, nullptr)

namespace EntityFxTest
{
class EntityFx : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_oSettings.m_oName.SetNameString(qCTString<qChar>("Sparks"));
        // The effect lives in a level; the settings find it through it.
        m_pEffect = new qCVFxSettingsGo;
        m_pEffect->SetName("Effect"_qs);
        auto* entry = new CFxSetting;
        entry->m_sName = "Spark"_qs;
        m_pEffect->GetSettings().m_oSetting.AddSettings(entry);
        m_pEffect->GetSettings().m_oCine.m_fDuration = 3.0f;
        m_oScene.GetLevelSet().CreateEmptyLevel()->m_oLevel.AddGameObject(m_pEffect);
        m_oSettings.SetRelayGo(m_pEffect);
    }
    // Builds an entity from m_oSettings and returns its effect component, not yet activated by the
    // test. Setups must be added beforehand, because the component's setup runtimes already exist
    // when this returns. A second call replaces m_pEntity, so component pointers from an earlier
    // call become invalid.
    qCEntityCpntFx* Spawn()
    {
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&m_oSettings);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        // The position is set before the entity is built and enters the scene, so that effects
        // spawned on activation start at (1, 2, 3), the place the tests compare with.
        m_pEntity->SetPositionRaw(qCVec3(1.0f, 2.0f, 3.0f), "");
        m_pEntity->Build(list);
        m_pEntity->EnterScene();
        return static_cast<qCEntityCpntFx*>(m_pEntity->FindCpntBySettings(&m_oSettings));
    }

    // Members are destroyed in reverse order, so the entity goes first, while the settings, host
    // and scene it was given still exist. Keep m_pEntity last.
    qCGameScene m_oScene;
    CTestEntityHost m_oHost;
    qCVFxSettingsGo* m_pEffect = nullptr;
    qCEntityCpntFxSettings m_oSettings;
    std::unique_ptr<qCEntity> m_pEntity;
};

TEST_F(EntityFx, SetupsThatSpawnNothingSwitchOffOnTheFirstLastUpdate)
{
    m_oSettings.AddSetup(); // no effect named
    qCEntityCpntFx* fx = Spawn();
    ASSERT_NE(fx, nullptr);
    // Activation succeeds even though nothing can be spawned. The component finds that no instance
    // runs in its last update, and there it switches off and leaves the update phase.
    fx->Activate();
    ASSERT_TRUE(fx->IsActive());
    EXPECT_TRUE(fx->IsPhaseRegistered(EntityPhase_Last));
    fx->LastUpdate(qSTime());
    EXPECT_FALSE(fx->IsActive());
    EXPECT_FALSE(fx->IsPhaseRegistered(EntityPhase_Last));
}

TEST_F(EntityFx, InstancesArePlacedAndEndedOrToldToEnd)
{
    // The first round has no end bloc, so deactivating stops the instance. The second has one, so
    // the instance is told and goes on playing.
    for (bool endBloc : {false, true})
    {
        SCOPED_TRACE(endBloc);
        qCScheduledVfxSettings& effect = m_pEffect->GetSettings();
        // Both rounds share one effect object, so instances and blocs from the round before are
        // removed; otherwise the count of 1 and the index 0 below could refer to an old instance.
        m_pEffect->GetPool().ReleaseAll();
        effect.m_oCine.ClearBlocs();
        qCStickTimeBloc* stick = nullptr;
        if (endBloc)
        {
            stick = new qCStickTimeBloc;
            // The bloc is recognised by this name. It starts at 0, the beginning of the cinematic.
            stick->m_sBlocName = "end"_qs;
            stick->m_fStartTime = 0.0f;
            effect.m_oCine.AddBloc(stick);
        }
        m_oSettings.m_vSetups.Clear();
        qCEntityCpntFxSetup* setup = m_oSettings.AddSetup();
        setup->m_oEffect.SetPath("level:Effect"_qs);
        qCEntityCpntFx* fx = Spawn();
        fx->Activate();
        ASSERT_EQ(m_pEffect->GetPool().GetEffectCount(), 1u);
        qCScheduledVfx& instance = *m_pEffect->GetPool().GetEffect(0);
        EXPECT_TRUE(instance.IsPlaying());
        // The instance is keyed by the setup runtime that spawned it, not by the component, so a
        // component with several setups can tell their instances apart.
        EXPECT_EQ(instance.GetOwnerKey(), fx->GetRuntimes()[0]);
        auto* runtime = static_cast<CFxRuntime*>(instance.GetRuntimes().GetRuntime(0));
        // Spawned and kept at the entity's place.
        EXPECT_EQ(static_cast<qCBasic3dGraphNode*>(instance.GetNode())->GetTranslation(), qCVec3(1.0f, 2.0f, 3.0f));
        // Spawning may already have placed the runtime, so the count is taken first and the test
        // asks for exactly one more transform per last update.
        const u32 transforms = runtime->m_uTransforms;
        fx->LastUpdate(qSTime());
        EXPECT_TRUE(fx->IsActive());
        EXPECT_EQ(runtime->m_uTransforms, transforms + 1);

        fx->Deactivate();
        // Playing after deactivation is expected exactly when there is an end bloc.
        EXPECT_EQ(instance.IsPlaying(), endBloc);
        if (stick)
        {
            // The instance plays its own copy of the cinematic, so the release shows on the copied
            // bloc; the stick added to the effect's settings is only the pattern for it.
            const auto* copied = static_cast<const qCStickTimeBloc*>(instance.GetCinematic().m_vpBlocs[0]);
            EXPECT_TRUE(copied->IsReleased()) << "told \"end\"";
        }
        EXPECT_EQ(fx->GetRuntimes()[0]->GetInstances().size(), endBloc ? 1u : 0u);
        // An instance that finishes on its own leaves its runtime's list.
        instance.Stop(false);
        // With an end bloc this empties a list that held one instance. Without one the list was
        // empty already, so the extra stop must change nothing.
        EXPECT_TRUE(fx->GetRuntimes()[0]->GetInstances().empty());
        m_pEntity.reset();
        // The vector holds plain pointers, so the setups are deleted before it is cleared. The
        // entity is destroyed ahead of them, so that no setup runtime outlives the setup it was
        // made from.
        for (qCEntityCpntFxSetup* s : m_oSettings.m_vSetups)
            delete s;
        m_oSettings.m_vSetups.Clear();
    }
}

// The component copies through its meta class, keeping its visitor; its setup runtimes stay
// with the source. Its settings and setups do not copy.
TEST_F(EntityFx, TheComponentCopiesWithItsVisitorAndWithoutRuntimes)
{
    EXPECT_FALSE(static_cast<const qCMetaClass*>(qCEntityCpntFxSettings::GetStaticMetaClass())->CanCopy());
    EXPECT_FALSE(static_cast<const qCMetaClass*>(qCEntityCpntFxSetup::GetStaticMetaClass())->CanCopy());
    const qIMetaClass* meta = qCEntityCpntFx::GetStaticMetaClass();
    ASSERT_TRUE(static_cast<const qCMetaClass*>(meta)->CanCopy());

    struct CVisitor : qIRsRuntimeTraverser
    {
        bool Visit(qIRsRuntime*) override { return true; }
    } visitor;
    // A component with neither entity nor settings must be copyable too. The visitor is a local of
    // this test, and the copy is expected to share its address rather than own another one.
    qCEntityCpntFx bare;
    bare.m_pVisitor = &visitor;
    auto* copy = static_cast<qCEntityCpntFx*>(meta->CloneInstance(&bare));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_pVisitor, &visitor);
    meta->DeleteInstance(copy);

    m_oSettings.AddSetup()->m_oEffect.SetPath("level:Effect"_qs);
    qCEntityCpntFx* fx = Spawn();
    // The runtime exists before any activation, which makes the empty list in the copy a real
    // difference and not just a component that has not started.
    ASSERT_EQ(fx->GetRuntimes().size(), 1u);
    copy = static_cast<qCEntityCpntFx*>(meta->CloneInstance(fx));
    ASSERT_NE(copy, nullptr);
    // The settings are shared by address, so the copy still depends on m_oSettings staying alive.
    EXPECT_EQ(copy->GetSettings(), fx->GetSettings());
    EXPECT_TRUE(copy->GetRuntimes().empty());
    meta->DeleteInstance(copy);
    m_pEntity.reset();
    for (qCEntityCpntFxSetup* s : m_oSettings.m_vSetups)
        delete s;
    m_oSettings.m_vSetups.Clear();
}

// The view's request (or the settings' switch) draws each ready setup's two locators as axes
// and has the sub-effects draw themselves at the first; without either (and no "Fx" flag) nothing.
TEST_F(EntityFx, DebugDrawShowsTheLocatorsAndTheSubEffects)
{
    // Stands in for the renderer and keeps the matrices given for axes. The list is not emptied
    // between draws, so the later sizes are running totals.
    struct CAxesRecorder : qCImRenderer
    {
        void DrawAxes(const qCMatrix4& m, f32, f32, const qSImDrawParams&) override { m_vAxes.push_back(m); }
        std::vector<qCMatrix4> m_vAxes;
    };
    qCEntityCpntFxSetup* setup = m_oSettings.AddSetup();
    setup->m_oEffect.SetPath("level:Effect"_qs);
    // Because this setup draws nothing, the 2 axes expected below are the two locators of the
    // first setup alone.
    m_oSettings.AddSetup(); // names no effect: draws nothing
    qCEntityCpntFx* fx = Spawn();
    ASSERT_NE(fx, nullptr);
    fx->Activate();
    auto* entry = static_cast<CFxSetting*>(m_pEffect->GetSettings().m_oSetting.GetSettings(0));

    CAxesRecorder recorder;
    qSEntityDebugDrawParams params;
    fx->DebugDraw(&recorder, &params);
    EXPECT_TRUE(recorder.m_vAxes.empty());
    // Entry 1 of the view flags is enough to turn on the drawing, with the settings' own switch
    // still off.
    params.m_abViewFlags[1] = true;
    fx->DebugDraw(&recorder, &params);
    ASSERT_EQ(recorder.m_vAxes.size(), 2u);
    EXPECT_EQ(recorder.m_vAxes[0].GetTranslation(), qCVec3(1.0f, 2.0f, 3.0f));
    ASSERT_EQ(entry->m_vDrawnAt.size(), 1u);
    EXPECT_EQ(entry->m_vDrawnAt[0], qCVec3(1.0f, 2.0f, 3.0f));

    m_oSettings.m_bDebugDraw = true;
    // The settings' switch works alone, even with null parameters. The second draw adds two axes
    // to the two recorded before, giving 4.
    fx->DebugDraw(&recorder, nullptr);
    EXPECT_EQ(recorder.m_vAxes.size(), 4u);
    m_pEntity.reset();
}

// Loaded settings load a setup added to them at once and let one go when it is removed.
TEST_F(EntityFx, SetupsAddedToAndRemovedFromLoadedSettings)
{
    m_oSettings.LoadResources(nullptr);
    qCEntityCpntFxSetup* first = m_oSettings.AddSetup();
    first->m_bStayInPlace = true;
    qCEntityCpntFxSetup* second = m_oSettings.AddSetup();
    second->m_oEffect.SetPath("level:Effect"_qs);
    // The path was set after the setup had been added, so the settings are unloaded and loaded
    // again before the test expects the path to lead to its object.
    m_oSettings.UnloadResources();
    m_oSettings.LoadResources(nullptr);
    EXPECT_EQ(second->m_oEffect.GetTarget(), m_pEffect);

    // The later setup moves down to index 0. That makes index 1 the first one past the end for the
    // removal that follows, which must leave the list alone.
    m_oSettings.RemoveSetup(0);
    ASSERT_EQ(m_oSettings.m_vSetups.GetCount(), 1u);
    EXPECT_EQ(m_oSettings.m_vSetups[0], second);
    m_oSettings.RemoveSetup(1); // past the end: nothing
    EXPECT_EQ(m_oSettings.m_vSetups.GetCount(), 1u);
    m_oSettings.UnloadResources();
}

TEST_F(EntityFx, SettingsReadBack)
{
    m_oSettings.m_bEndImmediately = true;
    m_oSettings.m_bEndOnUnbind = true;
    qCEntityCpntFxSetup* setup = m_oSettings.AddSetup();
    setup->m_bStayInPlace = true;
    // The records are kept in memory: the saver fills them and the loader reads the same list, so
    // no file is involved.
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&m_oSettings, "Root"));
    {
        // The second settings object starts without setups, so the one found after loading was
        // created by the loader from the records.
        qCEntityCpntFxSettings read;
        CRecordingLoader loader(records);
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_TRUE(read.m_bEndImmediately);
        EXPECT_TRUE(read.m_bEndOnUnbind);
        ASSERT_EQ(read.m_vSetups.GetCount(), 1u);
        EXPECT_TRUE(read.m_vSetups[0]->m_bStayInPlace);
        qCTString<qChar> label;
        read.m_vSetups[0]->GetClassLabel(label);
        // The effect path was left empty, and the label reports that in place of an effect's name.
        EXPECT_EQ(label, qCTString<qChar>("(Empty FX)"));
        EXPECT_EQ(read.GetOrderPriority(), -100);
    }
}

// Older setup layouts, written field by field as those versions stored them.
struct SOldSetup
{
    // Minor version whose layout is written, the three modes stored in it, and whether loading
    // should succeed. The modes are signed so that a case can store -1.
    u32 m_uMinor;
    i32 m_iPosition, m_iOrientation, m_iScale;
    bool m_bReads;
};

// Saves itself in the layout of an older minor, under the setup's class.
class COldLayoutSetup : public qCEntityCpntFxSetup
{
public:
    // The values are chosen to be recognisable after conversion: a scale of 2 differs from the
    // neutral 1, and the two node names show whether position and orientation were swapped.
    explicit COldLayoutSetup(const SOldSetup& c) : m_oCase(c)
    {
        m_oEffect.SetPath("Effect"_qs);
        m_oScale.m_oDefault.SetFloat(2.0f);
        m_oNode.m_sNodeName = qCTString<qChar>("Muzzle");
        m_oOrientationNode.m_sNodeName = qCTString<qChar>("Barrel");
    }
    // The order of the calls is the layout, so it must not be rearranged. Up to minor 1 the scale
    // mode comes first and the effect last; from minor 2 the effect leads and nodes with position
    // and orientation modes follow. Minor 3 adds the scale mode, and minor 4 a bool and one more
    // picker.
    bool Serialize(qISerializer& s) override
    {
        // The stay flag is stored as true in every layout, which lets the test see that it was
        // read from its proper place.
        bool stay = true, dropped = false;
        if (m_oCase.m_uMinor <= 1)
        {
            u32 mode = u32(m_oCase.m_iScale);
            return s.SerializeUInt(mode, "") && s.SerializeBool(stay, "") && s.SerializeObject(m_oScale, "") &&
                   s.SerializeBool(dropped, "") && m_oEffect.Serialize(s);
        }
        i32 position = m_oCase.m_iPosition, orientation = m_oCase.m_iOrientation, scale = m_oCase.m_iScale;
        // The chain stops at the first failure. m_oOther fills the places of pickers whose values
        // the test does not look at; they still have to be written, or the fields behind them
        // would shift.
        if (!m_oEffect.Serialize(s) || !s.SerializeObject(m_oNode, "") || !s.SerializeObject(m_oScale, "") ||
            !s.SerializeBool(stay, "") || !s.SerializeInt(position, "") || !s.SerializeObject(m_oOther, "") ||
            !s.SerializeInt(orientation, "") || !s.SerializeObject(m_oOrientationNode, "") ||
            !s.SerializeObject(m_oOther, ""))
            return false;
        // Minor 2 stores no scale mode, so a case of that minor has to leave it 0: any other value
        // would never reach the loader.
        if (m_oCase.m_uMinor >= 3 && !s.SerializeInt(scale, ""))
            return false;
        return m_oCase.m_uMinor < 4 || (s.SerializeBool(dropped, "") && s.SerializeObject(m_oOther, ""));
    }

private:
    SOldSetup m_oCase;
    qCEntityCpntValuePicker m_oScale, m_oOther;
    qCEntity3dNodeCpntLocatorSettings m_oNode, m_oOrientationNode;
};

// The setup check of the data pass: a "scene:" effect warns that it lives in the scene context;
// an empty one warns under "<name> Vfx settings".
TEST(EntityFxSetupCheck, SceneContextThenEmptyPath)
{
    EnsureMetaStarted();
    qCEntityCpntFxSetup setup;
    qCCheckReport report;
    // The first argument selects the pass. Pass 1 must add nothing, so the same report can be used
    // again for pass 0 and still hold exactly one warning.
    setup.Check(1, report, "Sparks"_qs);
    EXPECT_EQ(report.GetEntryCount(), 0u) << "other passes check nothing";
    setup.Check(0, report, "Sparks"_qs);
    ASSERT_EQ(report.GetCount(qSCheckSeverity::Warn), 1u);
    const std::string empty = report.GetEntry(report.GetEntryCount() - 1)->m_sMessage.CStr();
    // Searching backwards from position 0 can match only at the very start, so this tests a
    // prefix: the message must open with the name passed to Check.
    EXPECT_EQ(empty.rfind("Sparks Vfx settings: Pointer (", 0), 0u) << empty;
    EXPECT_NE(empty.find("'' is empty"), std::string::npos) << empty;

    qCCheckReport scene;
    setup.m_oEffect.SetPath("scene:Glow"_qs);
    setup.Check(0, scene, "Sparks"_qs);
    // The scene path may give more than one entry, so the whole report is searched instead of
    // relying on the order of its messages.
    bool toldContext = false;
    for (u32 i = 0; i < scene.GetEntryCount(); ++i)
        toldContext |= std::string(scene.GetEntry(i)->m_sMessage.CStr()).find("is defined in the Scene context") != std::string::npos;
    EXPECT_TRUE(toldContext);
}

TEST(EntityFxOlderSetups, PlacementModesBecomeTheFirstLocatorsAndOutOfRangeOverridesFail)
{
    EnsureMetaStarted();
    // Each row gives minor, position, orientation, scale and whether it reads. Position 1 and
    // orientation 2 are accepted, while position 2 or -1, orientation 3 and scale -1 make the load
    // fail. A scale word of 2 at minor 1 still reads, but with a warning.
    const SOldSetup cases[] = {
        {0, 0, 0, 0, true},  {1, 0, 0, 1, true},  {1, 0, 0, 2, true},  {2, 1, 2, 0, true},  {3, 0, 1, 1, true},
        {4, 1, 0, 0, true},  {4, 2, 0, 0, false}, {3, 0, 3, 0, false}, {4, 0, 0, -1, false}, {2, -1, 0, 0, false},
    };
    for (const SOldSetup& c : cases)
    {
        CRecords records;
        COldLayoutSetup old(c);
        CRecordingSaver saver(records);
        ASSERT_TRUE(saver.SerializeRoot(&old, "Root"));
        CRecordingLoader loader(records);
        // The saver wrote the old layout under the setup's present class, so the loader has to be
        // told which minor the records belong to; its choice of conversion depends on that.
        loader.m_FileVersions[qCEntityCpntFxSetup::kTypeId] = {1, u16(c.m_uMinor)};
        qCEntityCpntFxSetup setup;
        CLogCapture log;
        const std::string what = "minor " + std::to_string(c.m_uMinor) + " modes " + std::to_string(c.m_iPosition) +
                                 " " + std::to_string(c.m_iOrientation) + " " + std::to_string(c.m_iScale);
        ASSERT_EQ(loader.SerializeRoot(&setup, "Root"), c.m_bReads) << what;
        // A load that was meant to fail promises nothing about the setup's contents, so the
        // remaining checks are skipped.
        if (!c.m_bReads)
            continue;
        // The oldest layouts' word is a scale mode when it can be one, else named and left unused.
        EXPECT_EQ(log.Contains({"Effect", "is not a scale mode"}, qSLogLevel::Warn), c.m_uMinor <= 1 && c.m_iScale > 1)
            << what;
        const qCEntity3dLocatorSettings& locator = setup.m_oLocator;
        EXPECT_TRUE(setup.m_bStayInPlace) << what;
        EXPECT_EQ(setup.m_oEffect.GetPath(), qCTString<qChar>("Effect")) << what;
        // A picked scale value becomes the offset's constant scale; the mode is then none.
        const bool scaled = c.m_iScale == 1;
        EXPECT_EQ(locator.m_eScaleOverride, qSEntityLocatorScaleOverride::None) << what;
        // With scale mode 1 the stored 2 moves into the offset and the scale value returns to 1.
        // With any other mode the offset stays at 1 and the 2 remains in the scale value, unused.
        EXPECT_EQ(locator.m_oOffset.GetDefault(qCEntity3dTransformPicker::ScaleX), scaled ? 2.0f : 1.0f) << what;
        EXPECT_EQ(locator.m_oScaleValue.m_oDefault.GetFloat(), scaled ? 1.0f : 2.0f) << what;
        // Layouts up to minor 1 hold neither nodes nor position and orientation modes, so there is
        // nothing further to compare.
        if (c.m_uMinor <= 1)
            continue;
        EXPECT_EQ(locator.m_oPositionNode.m_sNodeName, qCTString<qChar>("Muzzle")) << what;
        EXPECT_EQ(locator.m_oOrientationNode.m_sNodeName, qCTString<qChar>("Barrel")) << what;
        EXPECT_EQ(u32(locator.m_ePositionOverride), u32(c.m_iPosition)) << what;
        EXPECT_EQ(u32(locator.m_eOrientationOverride), u32(c.m_iOrientation)) << what;
    }
}
// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: both level
// corpora get Scene_FxSetups_1_<minor>, a spawner whose effect settings hold a setup stored in the
// layout of that minor.
TEST(EntityFxOlderSetups, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    // The class's registered version is changed while the seeds are written, which needs a meta
    // class that is not const. The change affects the whole process, so the version is saved here
    // and put back in each round.
    auto* meta = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(qCEntityCpntFxSetup::GetStaticMetaClass()));
    const qSClassVersion current = meta->GetVersion();
    for (u32 minor = 0; minor <= 4; ++minor)
    {
        qCGameLevel level;
        auto* spawner = new qCEntitySpawnerGo;
        spawner->SetName("Fx"_qs);
        auto* settings = static_cast<qCEntityCpntFxSettings*>(
            spawner->GetSettings().CreateCpntSettings(qCEntityCpntFxSettings::GetStaticMetaClass()));
        ASSERT_NE(settings, nullptr);
        // Modes 1, 2 and 1 lie within the accepted ranges, so the same setup can be stored in all
        // five layouts and still be read.
        settings->m_vSetups.Append(new COldLayoutSetup({minor, 1, 2, 1, true}));
        level.AddGameObject(spawner);
        const std::string name = "Scene_FxSetups_1_" + std::to_string(minor);
        qCGameLevelIdentifier identifier;
        qCGameLevelLinks links;
        // The writers must see the old minor so that the files are marked with the layout they
        // hold.
        meta->SetVersion(current.m_u16Major, u16(minor));
        const bool text = WriteLevelTextFile(&level, (std::string(dir) + "/LevelTextFuzz/" + name).c_str(), false,
                                             &identifier, &links);
        const bool binary = WriteLevelBinaryFile(&level, (std::string(dir) + "/LevelBinaryFuzz/" + name).c_str(),
                                                 false, &identifier, &links);
        // Restored before the files are read, as the conversion runs only when the class is newer
        // than the file. The write results are kept in bools and tested afterwards, so a failed
        // write cannot leave the old version in place.
        meta->SetVersion(current.m_u16Major, current.m_u16Minor);
        EXPECT_TRUE(text && binary) << name;
        // Both seeds read, the setup converted.
        for (const std::string folder : {"/LevelTextFuzz/", "/LevelBinaryFuzz/"})
        {
            qCGameLevel read;
            const std::string path = std::string(dir) + folder + name;
            // Stops at the first seed that does not read and prints its path; seeds already
            // written stay on disk.
            ASSERT_TRUE(folder == "/LevelTextFuzz/" ? ReadLevelTextFile(&read, path.c_str(), nullptr, nullptr)
                                                    : ReadLevelBinaryFile(&read, path.c_str(), nullptr, nullptr))
                << path;
        }
    }
}
} // namespace EntityFxTest

TEST(EntityFxClasses, IdentitiesLabelsAndVersions)
{
    EnsureMetaStarted();
    struct SCase
    {
        const qIMetaClass* m_pMeta;
        u32 m_uTypeId;
        const char* m_pLabel;
        u16 m_uMajor, m_uMinor;
    };
    // The component's label is expected to be empty, unlike those of its settings and setup. The
    // setup's minor of 6 is the one that the older layouts, 0 to 4, are converted to.
    for (const SCase& c : {SCase{qCEntityCpntFx::GetStaticMetaClass(), 0x0CCCFE12u, "", 1, 1},
                           SCase{qCEntityCpntFxSettings::GetStaticMetaClass(), 0x0CCCFC8Eu, "Fx", 1, 3},
                           SCase{qCEntityCpntFxSetup::GetStaticMetaClass(), 0x0CCCFC8Cu, "Fx Type", 1, 6}})
    {
        // Ends the test on a null class, since the trace on the next line already reads its name.
        ASSERT_NE(c.m_pMeta, nullptr);
        SCOPED_TRACE(c.m_pMeta->GetName().CStr());
        EXPECT_EQ(c.m_pMeta->GetTypeId(), c.m_uTypeId);
        EXPECT_STREQ(c.m_pMeta->GetLabel().CStr(), c.m_pLabel);
        EXPECT_EQ(c.m_pMeta->GetClassVersion().m_u16Major, c.m_uMajor);
        EXPECT_EQ(c.m_pMeta->GetClassVersion().m_u16Minor, c.m_uMinor);
    }
}
