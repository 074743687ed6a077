// Secondary cutscenes: the group choice by condition, the availability value (never while the
// player is dead), activation without a cutscene to start, a group advancing through spawned
// cutscenes (the last repeating, an interrupted one despawned), the stored forms of 1.0 and 1.1,
// and the group's meta copy.
#include "game/cutscenes/TkCutsceneSecondary.h"

#include "entity/SpawnerSceneTestSupport.h"
#include "game/core/TkEnums.h"
#include "game/cutscenes/Dialog.h"
#include "game/cutscenes/TkCutsceneDialog.h"

#include "app/SettingsTestSupport.h"
#include "entity/Entity.h"
#include "entity/EntityLogicTestSupport.h"
#include "entity/EntityTestSupport.h"
#include "game/core/TkGameScene.h"
#include "game/progression/TkProgressionContexts.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// One entity with two journal components as conditions and the secondary component. Groups have to
// be added before Build(), which makes the components from the settings.
class TkCutsceneSecondaryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_oScene.CreateContexts();
        m_oSecondary.m_oName.SetNameString("Secondary"_qs);
    }
    // A null condition leaves the group's picker unset. The returned group stays in the settings'
    // list and is not the caller's to delete.
    qCTkCutsceneSecondaryGroup* AddGroup(const char* condition, std::initializer_list<const char*> spawners)
    {
        auto* group = new qCTkCutsceneSecondaryGroup();
        if (condition)
            group->m_oConditionPicker.m_oMainId.SetNameString(qCTString<qChar>(condition));
        for (const char* path : spawners)
            group->m_oCutsceneSpawners.Append(qCTStringRef<qChar>(path));
        m_oSecondary.m_vpGroups.Append(group);
        // Sets the groups' back pointers to the settings, so it is called again after every
        // append.
        m_oSecondary.AdoptGroups();
        return group;
    }
    void Build()
    {
        qCTVector<qIEntityCpntSettings*> list;
        for (qIEntityCpntSettings* settings : std::initializer_list<qIEntityCpntSettings*>{&m_oA, &m_oB, &m_oSecondary})
            list.Append(settings);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(list);
        m_pEntity->EnterScene();
    }
    qIEntityCpnt* Get(const char* name) const
    {
        const u32 id = qCHashId(qCTStringRef<qChar>(name)).GetId();
        return m_pEntity->FindCpntByName(&id);
    }
    qCTkEntityCpntCutsceneSecondary* Secondary() const
    {
        return static_cast<qCTkEntityCpntCutsceneSecondary*>(Get("Secondary"));
    }
    // Asks the settings directly, with the entity serving to look the conditions up. No match
    // gives -1, and the list that is found is ignored.
    i32 Selected()
    {
        const qCTGoPtrList<qCEntitySpawnerGo>* list = nullptr;
        i32 index = -1;
        return m_oSecondary.SelectGroup(m_pEntity.get(), list, index) ? index : -1;
    }

    qCTkGameScene m_oScene;
    CTestEntityHost m_oHost;
    CJournalCpntSettings m_oA{"CondA"}, m_oB{"CondB"};
    qCTkEntityCpntCutsceneSecondarySettings m_oSecondary;
    std::unique_ptr<qCEntity> m_pEntity;
};

// A condition holds while its component is active. With neither on there is no choice; with B on
// it is group 1; with A on as well it is group 0, because the order of the groups decides.
TEST_F(TkCutsceneSecondaryTest, TheFirstGroupWhoseConditionHoldsIsChosen)
{
    AddGroup("CondA", {"level:First"});
    AddGroup("CondB", {"level:Second"});
    Build();
    EXPECT_EQ(Selected(), -1);
    Get("CondB")->Activate();
    EXPECT_EQ(Selected(), 1);
    Get("CondA")->Activate();
    EXPECT_EQ(Selected(), 0);
    // A lone group without a condition always qualifies.
    qCTkEntityCpntCutsceneSecondarySettings lone;
    // These settings were never built into an entity; the fixture's is passed only because the
    // call wants one.
    lone.m_vpGroups.Append(new qCTkCutsceneSecondaryGroup());
    const qCTGoPtrList<qCEntitySpawnerGo>* list = nullptr;
    i32 index = -1;
    EXPECT_TRUE(lone.SelectGroup(m_pEntity.get(), list, index));
    EXPECT_EQ(index, 0);
}

TEST_F(TkCutsceneSecondaryTest, AvailabilityIsPublishedEachFrameAndNothingStartsWithoutACutscene)
{
    // The path leads to no spawner. The group still counts as available below, because the
    // published value does not look for the cutscene itself.
    AddGroup(nullptr, {"level:Nowhere"});
    Build();
    CValueLog available;
    // Registered before the first phase runs, so the log holds the value from the first frame on.
    Secondary()->GetValueListeners(qCTkEntityCpntCutsceneSecondary::kAvailableValueId)
        ->Append(qCEntityValueListener::FromMember<&CValueLog::OnArg>(&available));
    m_oHost.RunPhase(EntityPhase_PostUpdate, 0.1f);
    m_oScene.GetWorldStateSceneContext()->SetInDeath(true);
    m_oHost.RunPhase(EntityPhase_PostUpdate, 0.1f);
    m_oScene.GetWorldStateSceneContext()->SetInDeath(false);
    m_oHost.RunPhase(EntityPhase_PostUpdate, 0.1f);
    // One frame alive, one in death and one alive again.
    EXPECT_EQ(available.Joined(), "b:1 b:0 b:1");
    // The spawner does not resolve: the component ends at once.
    Secondary()->Activate();
    // Nothing could be started, so no group is remembered and the entry to start next stays the
    // first.
    EXPECT_FALSE(Secondary()->IsActive());
    EXPECT_EQ(Secondary()->GetSelectedGroup(), -1);
    EXPECT_EQ(Secondary()->GetNextEntry(0), 0u);
}

// A villager spawner whose secondary group points at cutscene spawners placed in the level, each
// cutscene a dialog core over its own dialog data.
class TkCutsceneSecondarySpawnTest : public SpawnerScene
{
protected:
    // With 0 lines the dialog has just its closing interlude and can be played to its end at once;
    // with 1 line it can be broken off on that line.
    void AddCutscene(const char* name, u32 lines)
    {
        auto* spawner = new qCEntitySpawnerGo;
        spawner->SetName(qCTString<qChar>(name));
        // The spawner waits until the secondary component asks for it; otherwise every cutscene
        // would be there from the start.
        spawner->m_bSpawnAtStart = false;
        auto* data = new qCTkEntityCpntCutsceneDialogDataSettings;
        data->m_oName.SetNameString("Data"_qs);
        for (u32 i = 0; i < lines; ++i)
            data->m_vpDialogs.Append(new qCDialogLine);
        auto* core = new qCTkEntityCpntCutsceneDialogCoreSettings;
        core->m_oName.SetNameString("Core"_qs);
        core->m_eCutsceneType = qSTkCutsceneType::Secondary;
        core->m_oDialogDataPicker.m_oMainId.SetNameString("Data"_qs);
        spawner->GetSettings().AddCpntSettings(data);
        spawner->GetSettings().AddCpntSettings(core);
        Add(spawner);
        // The order of these calls gives the index that Offer() returns.
        m_vpCutscenes.push_back(spawner);
    }
    // Comes after all AddCutscene() calls, since it also starts the scene.
    void StartVillager(std::initializer_list<const char*> cutscenes)
    {
        auto* villager = new qCEntitySpawnerGo;
        villager->SetName("Villager"_qs);
        auto* secondary = new qCTkEntityCpntCutsceneSecondarySettings;
        secondary->m_oName.SetNameString("Secondary"_qs);
        auto* group = new qCTkCutsceneSecondaryGroup();
        for (const char* path : cutscenes)
            group->m_oCutsceneSpawners.Append(qCTString<qChar>(path));
        secondary->m_vpGroups.Append(group);
        secondary->AdoptGroups();
        villager->GetSettings().AddCpntSettings(secondary);
        Add(villager);
        Start();
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(villager->GetEntity(), nullptr);
        m_pSecondary = static_cast<qCTkEntityCpntCutsceneSecondary*>(
            villager->GetEntity()->FindCpnt(qCTkEntityCpntCutsceneSecondary::GetStaticMetaClass()));
        ASSERT_NE(m_pSecondary, nullptr);
    }
    // Activates the secondary component; the index of the cutscene spawner whose core it follows
    // (-1 for none).
    i32 Offer()
    {
        m_pSecondary->Activate();
        qCTkEntityCpntCutsceneDialogCore* core = m_pSecondary->GetRunningCore();
        // With no running core the loop is not entered. Otherwise the cutscene is recognised by
        // its entity, as the core lives on the one its spawner made.
        for (u32 i = 0; core && i < m_vpCutscenes.size(); ++i)
            if (m_vpCutscenes[i]->GetEntity() == core->GetEntity())
                return i32(i);
        return -1;
    }

    std::vector<qCEntitySpawnerGo*> m_vpCutscenes;
    qCTkEntityCpntCutsceneSecondary* m_pSecondary = nullptr;
};

// Two talks are offered as 0, 1, 1, 1: finishing the first moves the group to entry 1, and as
// there is no entry 2 it stays there.
TEST_F(TkCutsceneSecondarySpawnTest, AFinishedDialogAdvancesTheGroupAndTheLastRepeats)
{
    AddCutscene("Talk1", 0);
    AddCutscene("Talk2", 0);
    StartVillager({"level:Talk1", "level:Talk2"});
    EXPECT_EQ(CountSpawned(m_vpCutscenes), 0u);
    for (i32 expected : {0, 1, 1, 1})
    {
        ASSERT_EQ(Offer(), expected);
        EXPECT_TRUE(m_pSecondary->IsActive());
        EXPECT_EQ(m_pSecondary->GetSelectedGroup(), 0);
        qCTkEntityCpntCutsceneDialogCore* core = m_pSecondary->GetRunningCore();
        // An empty dialog stands on its closing interlude: played to its end.
        core->Activate();
        // Deactivating a core that has reached its end counts as finished. The secondary component
        // hears of it, lets go of the core and ends itself.
        core->Deactivate();
        EXPECT_FALSE(m_pSecondary->IsActive());
        EXPECT_EQ(m_pSecondary->GetRunningCore(), nullptr);
        // Holds in every round: from entry 0 the group moves to 1, and from 1 it stays.
        EXPECT_EQ(m_pSecondary->GetNextEntry(0), 1u);
        // A despawn would only show after a frame, so one is run before checking that the entity
        // is still there.
        Frame();
        EXPECT_NE(m_vpCutscenes[u32(expected)]->GetEntity(), nullptr) << "a finished cutscene stays";
    }
}

// Here the core is stopped while it still stands on a line. The group does not advance, and the
// half-played cutscene is removed so that the next offer spawns it anew.
TEST_F(TkCutsceneSecondarySpawnTest, AnInterruptedDialogIsDespawnedAndOfferedAgain)
{
    // One line is enough to keep the dialog short of its closing interlude after it is activated.
    AddCutscene("Talk1", 1);
    AddCutscene("Talk2", 0);
    StartVillager({"level:Talk1", "level:Talk2"});
    ASSERT_EQ(Offer(), 0);
    qCTkEntityCpntCutsceneDialogCore* core = m_pSecondary->GetRunningCore();
    core->Activate();
    ASSERT_EQ(core->GetCurrentIndex(), 0) << "on its line";
    // A copy made while the cutscene runs holds the running core and lets go of it with the original.
    qCTkEntityCpntCutsceneSecondary copy(*m_pSecondary);
    EXPECT_EQ(copy.GetRunningCore(), core);
    core->Deactivate();
    EXPECT_EQ(copy.GetRunningCore(), nullptr);
    EXPECT_FALSE(m_pSecondary->IsActive());
    // Unlike after a finished dialog, the entry to play next is still the first.
    EXPECT_EQ(m_pSecondary->GetNextEntry(0), 0u);
    // The despawn has taken effect once the frame has run.
    Frame();
    EXPECT_EQ(m_vpCutscenes[0]->GetEntity(), nullptr);
    // The same cutscene starts afresh.
    EXPECT_EQ(Offer(), 0);
    EXPECT_NE(m_vpCutscenes[0]->GetEntity(), nullptr);
}

// Two talks guarded by "Cond", the first group of settings.
qCTkCutsceneSecondaryGroup* AddTalkGroup(qCTkEntityCpntCutsceneSecondarySettings& settings)
{
    auto* group = new qCTkCutsceneSecondaryGroup();
    group->m_oCutsceneSpawners.Append("level:Talk1"_qs);
    group->m_oCutsceneSpawners.Append("level:Talk2"_qs);
    group->m_oConditionPicker.m_oMainId.SetNameString("Cond"_qs);
    settings.m_vpGroups.Append(group);
    return group;
}

// The current form is saved and loaded first. Then a 1.0 text is made by hand from a 1.1 text with
// one group, by changing the version, dropping the group's own object and writing its list in
// place of the pointer to it.
TEST(TkCutsceneSecondaryStoredTest, AVersion10ListBecomesOneGroupWithoutCondition)
{
    EnsureMetaStarted();
    qCTkEntityCpntCutsceneSecondarySettings settings;
    AddTalkGroup(settings);
    // A second, empty group shows that groups are kept even with nothing in them.
    settings.m_vpGroups.Append(new qCTkCutsceneSecondaryGroup());
    settings.AdoptGroups();
    const std::string saved = SaveToText(settings);
    qCTkEntityCpntCutsceneSecondarySettings back;
    ASSERT_TRUE(LoadFromText(saved, back)) << saved;
    ASSERT_EQ(back.m_vpGroups.GetCount(), 2u);
    EXPECT_EQ(back.m_vpGroups[0]->m_oCutsceneSpawners.GetCount(), 2u);
    EXPECT_EQ(back.m_vpGroups[0]->m_oConditionPicker.m_oMainId.GetId(), qCHashId("Cond"_qs).GetId());
    // Loading sets the back pointer to the object being filled, not to the one that was saved.
    EXPECT_EQ(back.m_vpGroups[0]->m_pOwner, &back);

    // 1.0: the single list right after the base.
    qCTkEntityCpntCutsceneSecondarySettings single;
    auto* only = new qCTkCutsceneSecondaryGroup();
    only->m_oCutsceneSpawners.Append("level:Talk1"_qs);
    single.m_vpGroups.Append(only);
    std::string text = SaveToText(single);
    const std::string record = "qCTkEntityCpntCutsceneSecondarySettings[350469238](1.1)";
    ASSERT_NE(text.find(record), std::string::npos) << text;
    text.replace(text.find(record), record.size(), "qCTkEntityCpntCutsceneSecondarySettings[350469238](1.0)");
    // The inline form of a list with one entry, the path "level:Talk1", as the 1.0 record holds
    // it.
    const std::string list = "=C3\n{\nu|Vector.Length=1\ni|(null)=2\ns|Path=level:Talk1\n}\n";
    // The group object goes; the list stands inline after the base.
    const size_t objects = text.find("*Objects=1\n");
    const size_t body = text.find("Object=C4");
    ASSERT_TRUE(objects != std::string::npos && body != std::string::npos) << text;
    // Keeps what comes before the count, writes the count as 0 and goes on with the main body,
    // which cuts the group's object out whole.
    text = text.substr(0, objects) + "*Objects=0\n" + text.substr(body);
    const std::string pointers = "u|Vector.Length=1\nVector[0]=&0\n}";
    ASSERT_NE(text.find(pointers), std::string::npos) << text;
    // The searched text ends with the record's closing brace, so the brace is written again after
    // the list.
    text.replace(text.find(pointers), pointers.size(), list + "}");
    qCTkEntityCpntCutsceneSecondarySettings old;
    ASSERT_TRUE(LoadFromText(text, old)) << text;
    ASSERT_EQ(old.m_vpGroups.GetCount(), 1u);
    EXPECT_EQ(old.m_vpGroups[0]->m_oCutsceneSpawners.GetCount(), 1u);
    // The old form has no condition, so the picker holds the same id as a hash that was never
    // given a name.
    EXPECT_EQ(old.m_vpGroups[0]->m_oConditionPicker.m_oMainId.GetId(), qCHashId().GetId());
}

// The copy is made and destroyed through the meta class alone, in memory that the test provides,
// as code that does not know the type would do it.
TEST(TkCutsceneSecondaryStoredTest, AGroupCopiesThroughItsMetaClassWithPathsOfItsOwn)
{
    EnsureMetaStarted();
    qCTkEntityCpntCutsceneSecondarySettings settings;
    qCTkCutsceneSecondaryGroup* group = AddTalkGroup(settings);
    settings.AdoptGroups();

    const auto* meta = static_cast<const qCMetaClass*>(qCTkCutsceneSecondaryGroup::GetStaticMetaClass());
    ASSERT_TRUE(meta->CanCopy());
    // Raw memory of the right size and alignment: the copy is constructed in place, and no
    // destructor runs for it by itself.
    alignas(qCTkCutsceneSecondaryGroup) unsigned char storage[sizeof(qCTkCutsceneSecondaryGroup)];
    ASSERT_TRUE(meta->CopyConstruct(storage, group));
    auto* copy = reinterpret_cast<qCTkCutsceneSecondaryGroup*>(storage);
    // Both members and the back pointer; the list's elements are the copy's own.
    EXPECT_EQ(copy->m_pOwner, &settings);
    EXPECT_EQ(copy->m_oConditionPicker.m_oMainId.GetId(), qCHashId("Cond"_qs).GetId());
    ASSERT_EQ(copy->m_oCutsceneSpawners.GetCount(), 2u);
    // Different addresses mean that the two lists do not share their elements, so destroying one
    // cannot empty the other.
    EXPECT_NE(&copy->m_oCutsceneSpawners[0], &group->m_oCutsceneSpawners[0]);
    EXPECT_EQ(std::string(copy->m_oCutsceneSpawners[1].GetPath().CStr()), "level:Talk2");
    EXPECT_EQ(copy->m_oCutsceneSpawners.GetOwner(), group->m_oCutsceneSpawners.GetOwner());
    EXPECT_EQ(copy->m_oCutsceneSpawners.GetTargetClass(), group->m_oCutsceneSpawners.GetTargetClass());
    // Ends the copy by hand, while the original must still have both of its entries afterwards.
    meta->Destruct(copy);
    EXPECT_EQ(group->m_oCutsceneSpawners.GetCount(), 2u);
}
} // namespace
