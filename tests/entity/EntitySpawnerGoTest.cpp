/*
 * Drives entity spawners through a live test scene and checks spawning, pooled release, persistent
 * data, saved state, editor checks, orphan handling and spawns for the UI. Scene tests add
 * spawners and settings first, then call Start(), because the entities and their persistent
 * entries come into being there; later steps change the spawner, run a frame or stop the game. A
 * spawner's entity returns to the free list of its settings, which is how release and reuse are
 * observed. Save tests pass objects through in-memory records into a fresh object, so a value that
 * was not stored cannot appear to survive.
 */
#include "SpawnerSceneTestSupport.h"

#include "entity/EntityCpntPersistentData.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameState.h"
#include "game_objects/EditorControlTestSupport.h"
#include "kernel/files/File.h"
#include "kernel/files/OutputFiles.h"
#include "maths/ImRenderer.h"
#include "serialisation/RecordingSerializerTestSupport.h"
#include "ui/entity_ui/EntityCpntGameUi.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/toolkit/UIManager.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{
using EntitySpawnerGo = SpawnerScene;

// Gives null for no entry as well as for several, so a non-null result also proves that the count
// is one.
qCEntityCpntPersistentData* OnlyData(qCEntitySpawnerGo* spawner)
{
    return spawner->GetPersistentData().GetCount() == 1 ? spawner->GetPersistentData()[0] : nullptr;
}

TEST_F(EntitySpawnerGo, GameStartSpawnsAtTheSpawnerAndScriptsSpawnAndDespawn)
{
    // The ids and the label, with its leading space, are pinned as literals, so a change to any of
    // them shows up here.
    EXPECT_EQ(qCEntitySpawnerGo::kTypeId, 0x0D3A4778u);
    EXPECT_EQ(qCEntitySpawnerGoState::kTypeId, 0x0D699021u);
    EXPECT_STREQ(qCEntitySpawnerGoState::GetStaticMetaClass()->GetLabel().CStr(), " Entity Spawner State");
    // The spawner reflects its three script methods and no field of its own.
    const qIMetaClass* meta = qCEntitySpawnerGo::GetStaticMetaClass();
    EXPECT_EQ(meta->GetAttributes().GetCount(), 0u);
    EXPECT_EQ(meta->GetProperties().GetCount(), 0u);
    for (const char* method : {"Sc_Spawn", "Sc_Despawn", "Sc_IsSpawned"})
        EXPECT_NE(meta->FindMethodByName<qIMetaMethod>(qCTStringRef<qChar>(method), false), nullptr) << method;
    qCEntitySpawnerGo* spawner = AddSpawner("Door");
    // The position is set before Start() because the entity takes it over when it spawns; the y of
    // 2 is then read back from both entity and spawner.
    spawner->SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(m_pContext->GetSpawners().Contains(&spawner->GetSpawner()));
    Start();

    qCEntity* entity = spawner->GetEntity();
    ASSERT_NE(entity, nullptr);
    EXPECT_TRUE(entity->IsInScene());
    EXPECT_EQ(entity->GetPosition().m_fY, 2.0f);
    EXPECT_EQ(spawner->GetWorldPosition().m_fY, 2.0f);
    ASSERT_NE(OnlyData(spawner), nullptr);
    EXPECT_TRUE(OnlyData(spawner)->IsActive());

    spawner->Sc_Spawn();
    EXPECT_EQ(spawner->GetEntity(), entity) << "an existing entity is kept";

    // A change of the kept activation survives a despawn by the sector but not a scripted respawn.
    OnlyData(spawner)->Sc_Deactivate();
    // Despawning drops the wish to be spawned along with the entity, but leaves the persistent
    // entry in place and inactive. Only the Sc_Spawn() that follows puts it back to active.
    spawner->Sc_Despawn();
    EXPECT_FALSE(spawner->Sc_IsSpawned());
    EXPECT_FALSE(spawner->IsSpawnWanted());
    EXPECT_FALSE(OnlyData(spawner)->IsActive());
    spawner->Sc_Spawn();
    ASSERT_TRUE(spawner->Sc_IsSpawned());
    EXPECT_TRUE(OnlyData(spawner)->IsActive());

    m_oScene.StopGame();
    EXPECT_FALSE(spawner->Sc_IsSpawned());
    EXPECT_EQ(spawner->GetSettings().GetFreeList().GetCount(), 1u) << "the entity went back to the pool";
}

TEST_F(EntitySpawnerGo, DespawnRequestIsReleasedAtTheEndOfTheFrameAndNotRespawned)
{
    qCEntitySpawnerGo* spawner = AddSpawner("Crate");
    Start();
    qCEntity* entity = spawner->GetEntity();
    ASSERT_NE(entity, nullptr);

    // Asked from a component: it waits for the flush after the running phase.
    entity->QueueDeferredNotify();
    // The queued request runs here. The entity leaves the scene and the spawner lets go of it at
    // once, but the free list stays empty: the spawner is only noted in the context as having a
    // release to do.
    m_oScene.GetCallQueue().Flush();
    EXPECT_FALSE(entity->IsInScene());
    EXPECT_EQ(spawner->GetEntity(), nullptr);
    EXPECT_FALSE(spawner->IsSpawnWanted());
    EXPECT_EQ(m_pContext->GetSpawnersWithPendingReleases().GetCount(), 1u);
    EXPECT_EQ(spawner->GetSettings().GetFreeList().GetCount(), 0u) << "not released in the middle of a phase";

    // A whole frame carries out the pending release, which moves the entity to the free list and
    // empties the context's list.
    Frame();
    EXPECT_TRUE(m_pContext->GetSpawnersWithPendingReleases().IsEmpty());
    EXPECT_EQ(spawner->GetSettings().GetFreeList().GetCount(), 1u);
    // Enabling gives the spawner an occasion to spawn; nothing happens because the despawn request
    // has cleared IsSpawnWanted().
    spawner->SetEnabled(true);
    EXPECT_FALSE(spawner->Sc_IsSpawned()) << "the spawner does not respawn by itself";

    // The same pooled entity spawned again carries the spawner's listeners once.
    spawner->Sc_Spawn();
    // The equal pointer proves that the entity came from the pool, which gives the counts below
    // their meaning: a 2 would be a listener left over from the first spawn.
    ASSERT_EQ(spawner->GetEntity(), entity);
    EXPECT_EQ(entity->m_oDespawnRequestSignal.GetCount(), 1u);
    EXPECT_EQ(entity->m_vBeforeBuildListeners.GetCount(), 1u);
}

TEST_F(EntitySpawnerGo, RemovedSpawnerReleasesItsPendingDespawnsAtOnce)
{
    qCEntitySpawnerGo* spawner = AddSpawner("Barrel");
    Start();
    qCEntity* entity = spawner->GetEntity();
    ASSERT_NE(entity, nullptr);
    entity->RequestDespawn(false);
    EXPECT_TRUE(spawner->GetSpawner().HasPendingDespawns());

    // No frame runs between the request and these checks, so the removal itself has to finish the
    // release; otherwise the context would go on listing a spawner it no longer holds.
    m_pContext->RemoveSpawner(&spawner->GetSpawner());
    EXPECT_FALSE(spawner->GetSpawner().HasPendingDespawns());
    EXPECT_TRUE(m_pContext->GetSpawnersWithPendingReleases().IsEmpty());
    EXPECT_FALSE(entity->IsInSpawnerList());
    EXPECT_EQ(spawner->GetSettings().GetFreeList().GetCount(), 1u);
    // Undoes the removal, so the context holds the spawner again when the test ends.
    m_pContext->AddSpawner(&spawner->GetSpawner());
}

TEST_F(EntitySpawnerGo, SavedStateRoundTripsThroughItsStoredForm)
{
    // Both spawners are despawned before saving and differ in m_bNoStateInSaves, so the same
    // situation must load with opposite results.
    qCEntitySpawnerGo* spawner = AddSpawner("Lever");
    qCEntitySpawnerGo* stateless = AddSpawner("Torch");
    stateless->m_bNoStateInSaves = true;
    Start();
    OnlyData(spawner)->Sc_Deactivate();
    spawner->Sc_Despawn();
    stateless->Sc_Despawn();

    for (qCEntitySpawnerGo* saved : {spawner, stateless})
    {
        SCOPED_TRACE(saved->GetName().CStr());
        qCEntitySpawnerGoState state;
        saved->SaveState(&state);
        CRecords records;
        CRecordingSaver saver(records);
        ASSERT_TRUE(saver.SerializeRoot(&state, "Root"));
        qCEntitySpawnerGoState read;
        CRecordingLoader loader(records);
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));

        // A fresh start, then the load.
        saved->ApplyState(nullptr);
        // The spawner has to be spawned at this point, or the load below could not be seen to
        // despawn it.
        ASSERT_TRUE(saved->Sc_IsSpawned());
        saved->LoadState(&read);
        // Lever is restored: m_bReset is false, and it ends despawned with an inactive entry.
        // Torch stores no state: m_bReset is true, and it stays spawned with an active entry
        // although it was despawned when saved.
        const bool restored = saved == spawner;
        EXPECT_EQ(read.m_bReset, !restored);
        EXPECT_EQ(saved->Sc_IsSpawned(), !restored) << "a stateless spawner restarts as at the game start";
        EXPECT_EQ(OnlyData(saved)->IsActive(), !restored);
    }

    // A state holding fewer entries than the spawner restores the flag alone.
    qCEntitySpawnerGoState empty;
    empty.m_bSpawned = false;
    spawner->ApplyState(nullptr);
    // Made inactive so that the last check can tell an entry the load left alone from one put back
    // to its active start value.
    OnlyData(spawner)->Sc_Deactivate();
    spawner->LoadState(&empty);
    EXPECT_FALSE(spawner->Sc_IsSpawned());
    EXPECT_FALSE(OnlyData(spawner)->IsActive());
}

TEST(EntitySpawnerGoForm, StoredFormRoundTripsAndOlderFormsKeepDefaults)
{
    // This test uses no scene fixture, so it starts the meta system itself before creating
    // reflected objects.
    EnsureMetaStarted();
    qCEntitySpawnerGo source;
    source.m_bNoStateInSaves = true;
    source.m_bSpawnAtStart = false;
    // Scale, uniform scale and flag are set away from their defaults of 1, false and false, so the
    // older form below cannot pass by picking up the stored values.
    source.m_v3Scale = qCVec3(2.0f, 3.0f, 4.0f);
    source.m_bUniformScale = true;
    source.m_bFlag = true;
    source.GetSectorPtr().SetPath("level:S"_qs);
    auto* data = new qCEntityCpntPersistentData;
    data->SetName(qCHashId("Door"_qs));
    source.AddOverride(data);
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));

    qCEntitySpawnerGo read;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_TRUE(read.m_bNoStateInSaves);
    EXPECT_FALSE(read.m_bSpawnAtStart);
    EXPECT_EQ(read.m_v3Scale.m_fZ, 4.0f);
    EXPECT_TRUE(read.m_bUniformScale);
    EXPECT_TRUE(read.m_bFlag);
    EXPECT_STREQ(read.GetSectorPtr().GetPath().CStr(), "level:S");

    // A version-0 form ends after the despawn-request signal: scale, uniform scale and flag keep
    // their defaults.
    CRecords old(records.begin(), records.end() - 5);
    qCEntitySpawnerGo older;
    CRecordingLoader oldLoader(old);
    // Has to be set before loading, since the version tells the loader not to expect the records
    // that were cut off.
    oldLoader.m_FileVersions[qCEntitySpawnerGo::kTypeId] = {1, 0};
    ASSERT_TRUE(oldLoader.SerializeRoot(&older, "Root"));
    EXPECT_EQ(older.m_v3Scale.m_fX, 1.0f);
    EXPECT_FALSE(older.m_bUniformScale);
    EXPECT_FALSE(older.m_bFlag);
}

// An entry kind with a value of its own.
class CCountData : public qCEntityCpntPersistentData
{
    Q_META_CLASS(CCountData, 0x7E6C0501u)

public:
    // The base part is copied first. The cast allows a source of the plain base class, in which
    // case m_iCount keeps its value.
    void CopyFrom(const qCEntityCpntPersistentData& other) override
    {
        qCEntityCpntPersistentData::CopyFrom(other);
        if (const auto* count = dynamic_cast<const CCountData*>(&other))
            m_iCount = count->m_iCount;
    }
    i32 m_iCount = 0;
};
Q_META_CLASS_REGISTER(CCountData, qCEntityCpntPersistentData, MetaClassOption_NoCopy, nullptr)

TEST_F(EntitySpawnerGo, OverridesAndStateCopiesKeepTheirKind)
{
    qCEntitySpawnerGo* spawner = AddSpawner("Gate");
    // Same name, same class: copied into the created entry. Same name, other class: added.
    auto* same = new qCEntityCpntPersistentData;
    // The name equals the spawner's because the entry created at the start carries that name; the
    // match is made on name and class together. Both overrides are added before Start(), which
    // merges them.
    same->SetName(qCHashId("Gate"_qs));
    auto* other = new CCountData;
    other->SetName(qCHashId("Gate"_qs));
    other->m_iCount = 7;
    spawner->AddOverride(same);
    spawner->AddOverride(other);
    Start();
    const auto& data = spawner->GetPersistentData();
    ASSERT_EQ(data.GetCount(), 2u);
    // A newly made entry is inactive while the one a spawner creates starts active, so an inactive
    // first entry shows that the override was copied in. The entry of the other class follows at
    // index 1.
    EXPECT_FALSE(data[0]->IsActive()) << "the override's activation replaced the default";
    ASSERT_NE(dynamic_cast<CCountData*>(data[1]), nullptr);

    qCEntitySpawnerGoState state;
    spawner->SaveState(&state);
    // Set only on the source, to show that the copy constructor leaves the reset flag behind while
    // it copies the entries.
    state.m_bReset = true;
    qCEntitySpawnerGoState copy(state);
    EXPECT_FALSE(copy.m_bReset);
    ASSERT_EQ(copy.m_vpPersistentDatas.GetCount(), 2u);
    // The 7 set on the override has to pass through the spawner's data, the saved state and this
    // copy. A step that rebuilt the entry as the base class would make the cast give null.
    const auto* kept = dynamic_cast<CCountData*>(copy.m_vpPersistentDatas[1]);
    ASSERT_NE(kept, nullptr) << "a copied save keeps what a derived entry holds";
    EXPECT_EQ(kept->m_iCount, 7);
    qCEntitySpawnerGoState assigned;
    assigned.m_bReset = true;
    // Assignment takes the two entries but leaves the target's own reset flag: copy holds false,
    // assigned stays true.
    assigned = copy;
    EXPECT_TRUE(assigned.m_bReset);
    EXPECT_EQ(assigned.m_vpPersistentDatas.GetCount(), 2u);
}

TEST_F(EntitySpawnerGo, DeprecatedSettingsAreReportedForSpawnersOnly)
{
    qCEntitySpawnerGo* spawner = AddSpawner("Old");
    spawner->GetSettings().AddCpntSettings(new qCEntityCpntGameCheckDeprecatedSettingsSettings);
    auto* shared = new qCEntitySettingsGo;
    shared->SetName("Shared"_qs);
    shared->GetSettings().AddCpntSettings(new qCEntityCpntGameCheckDeprecatedSettingsSettings);
    Add(shared);
    Start();

    qCCheckReport report;
    spawner->Check(0, report);
    shared->Check(0, report);
    // Both objects use the same deprecated component settings, so a single error shows that the
    // shared settings object reports none itself.
    ASSERT_EQ(report.GetCount(qSCheckSeverity::Error), 1u);
    for (u32 i = 0; i < report.GetEntryCount(); ++i)
        if (report.GetEntry(i)->m_uSeverity == qSCheckSeverity::Error)
        {
            // Old appears twice since the message names the spawner first and then its settings,
            // which bear the same name here.
            EXPECT_STREQ(report.GetEntry(i)->m_sMessage.CStr(),
                         "The spawner Old use the settings Old which is deprecated. Please remove or replace that spawner.");
            EXPECT_EQ(report.GetEntry(i)->m_pSubject, spawner);
        }
}
// Stores the box and the colour of each call at the same index in two vectors and draws nothing,
// so the checks can pair them up.
class CBoxRecorder : public qCImRenderer
{
public:
    void DrawBox(const qSImBoxDesc& box, const qSImDrawParams& params) override
    {
        m_vBoxes.push_back(box);
        m_vColors.push_back(params.m_oColor);
    }
    std::vector<qSImBoxDesc> m_vBoxes;
    std::vector<qCColor> m_vColors;
};

TEST_F(EntitySpawnerGo, OrphansAreSpawnersWithoutASectorThatMayNotBeOutsideOne)
{
    AddSector("S");
    qCEntitySpawnerGo* orphan = AddSpawner("Lost");
    AddSpawner("Placed", "S");
    // Free has no sector either, but the flag permits that; with Placed inside S, Lost is the only
    // orphan left.
    AddSpawner("Free")->m_bMayBeOutsideSectors = true;
    Start();
    qCTVector<qCEntitySpawnerGo*> orphans;
    m_pContext->CollectOrphanSpawners(orphans);
    ASSERT_EQ(orphans.GetCount(), 1u);
    EXPECT_EQ(orphans[0], orphan);

    // The report: one line per orphan, in its own output folder.
    qCTString<qChar> folder;
    // The literal has to match the name that ReportOrphanSpawners() uses for its folder and file.
    ASSERT_TRUE(GetExeOutputFolder(folder, "OrphanSwpaners"_qs));
    const std::filesystem::path reports(ToPosixPath(folder));
    std::error_code error;
    // Clears the output of an earlier run, so the file read below comes from this call. The
    // overload with an error code does not throw.
    std::filesystem::remove_all(reports, error);
    ASSERT_TRUE(m_pContext->ReportOrphanSpawners());
    // Opened as binary so that the line end stays two characters; text mode on Windows would turn
    // it into a single newline and the check for it would fail.
    std::ifstream file(reports / "OrphanSwpaners.txt", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    // Searching backwards from position 0 can only match at the very start, so this means "begins
    // with Lost".
    EXPECT_EQ(text.str().rfind("Lost", 0), 0u) << text.str();
    EXPECT_EQ(text.str().substr(text.str().size() - 2), "\r\n");
    std::filesystem::remove_all(reports, error);

    CBoxRecorder recorder;
    qSImDrawParams params;
    params.m_oColor = qCColor(0.0f, 1.0f, 0.0f, 1.0f);
    m_pContext->DrawOrphanSpawners(recorder, params);
    // One orphan gives two boxes: the first with the passed green of 1.0 halved to 0.5, the second
    // with the full value. The second box reaches 0.25 below zero in x, the spawner having been
    // given no position.
    ASSERT_EQ(recorder.m_vBoxes.size(), 2u);
    EXPECT_EQ(recorder.m_vColors[0].m_fG, 0.5f);
    EXPECT_EQ(recorder.m_vColors[1].m_fG, 1.0f);
    EXPECT_EQ(recorder.m_vBoxes[1].m_v3Min.m_fX, -0.25f);

    struct CSelection : CTestEditorBehaviour
    {
        void SetSelection(const qCTVector<qCGameObject*>& objects) override { m_vpSelected = objects; }
        void Select(qCGameObject* object) override
        {
            m_vpSelected.Clear();
            m_vpSelected.Append(object);
        }
        bool IsSelected(const qCGameObject* object) const override
        {
            // The cast is needed because the list holds non-const pointers; the look-up changes
            // nothing.
            return m_vpSelected.Contains(const_cast<qCGameObject*>(object));
        }
        qCTVector<qCGameObject*> m_vpSelected;
    } selection;
    EXPECT_FALSE(m_pContext->SelectOrphanSpawners()) << "no editor attached";
    SetEditorControlBehaviour(&selection);
    // Added after Start(), which shows that orphans are collected anew on each request.
    qCEntitySpawnerGo* second = AddSpawner("Lost2");
    EXPECT_TRUE(m_pContext->SelectOrphanSpawners());
    EXPECT_EQ(selection.m_vpSelected.GetCount(), 2u);
    selection.Select(orphan);
    // Steps from the selected Lost to Lost2. A further step returns false instead of wrapping
    // round to the first.
    EXPECT_TRUE(m_pContext->SelectNextOrphanSpawner());
    EXPECT_TRUE(selection.IsSelected(second));
    EXPECT_FALSE(m_pContext->SelectNextOrphanSpawner()) << "the last one has no next";
    // The selection object lives on this test's stack, so it must be detached before it goes out
    // of scope.
    SetEditorControlBehaviour(nullptr);
}

// The first parameter is the bound target, so the visitor can carry the address of a local vector
// to each call.
void CollectEntity(std::vector<qCEntity*>* out, qCEntity* entity)
{
    out->push_back(entity);
}

TEST_F(EntitySpawnerGo, UiSpawnsGoToTheGivenSpawnerAndTheContextSpawnerEmptiesOnStop)
{
    auto* shared = new qCEntitySettingsGo;
    shared->SetName("Menu"_qs);
    shared->m_uPoolSize = 1; // kept after the despawn
    shared->GetSettings().AddCpntSettings(new CJournalCpntSettings("Menu"));
    Add(shared);
    Start();

    qCEntityGameUiSpawner unset;
    // With neither target nor path set there is nothing to spawn from, and the result is null.
    EXPECT_EQ(unset.Spawn(m_pContext->GetContextSpawner(), nullptr), nullptr);

    qCEntityGameUiSpawner ui;
    ui.SetRelayTarget(shared);
    ui.GetPtr().SetPath("level:Menu"_qs);
    qCEntity* entity = ui.Spawn(m_pContext->GetContextSpawner(), nullptr);
    ASSERT_NE(entity, nullptr);
    EXPECT_TRUE(entity->IsInScene());
    // The entity belongs to the spawner passed to Spawn(), not to the settings object it was built
    // from.
    EXPECT_EQ(entity->GetSpawner(), &m_pContext->GetContextSpawner());
    std::vector<qCEntity*> visited;
    m_pContext->ForEachContextEntity(qCEntitySceneContext::EntityVisitor::FromFunction<&CollectEntity>(&visited));
    ASSERT_EQ(visited.size(), 1u);
    EXPECT_EQ(visited[0], entity);

    m_oScene.StopGame();
    // The entity can still be read here because the pool size of 1 keeps it after the stop.
    EXPECT_FALSE(entity->IsInScene());
    EXPECT_TRUE(m_pContext->GetContextSpawner().GetSpawned().IsEmpty());
}

// A window given to a UI spawn goes to the new entity's first game UI component: its screen becomes
// the window's child.
TEST_F(EntitySpawnerGo, AUiSpawnHandsTheWindowToTheFirstGameUiComponent)
{
    constexpr u32 kLayer = 0x4755494Cu;
    qCUIManager manager;
    qCUIDesktop* root = manager.CreateDesktop(nullptr, "Main");
    root->SetSize(1920, 1080);
    manager.Init();
    qCGameUiDesktop* desktop = qCGameUiDesktop::Create(root);
    qCUIWindow* layer = desktop->AddLayer(kLayer, "GameUi");
    qCUIWindow* window = layer->AddWindow();

    auto* shared = new qCEntitySettingsGo;
    shared->SetName("Menu"_qs);
    for (const char* name : {"First screen", "Second screen"})
    {
        auto* ui = new qCEntityCpntGameUiSettings;
        ui->m_oName.SetNameString(qCTString<qChar>(name));
        // The same id as given to AddLayer() ties both screens to that layer.
        ui->m_iLayerId = i32(kLayer);
        ui->m_bFollowLocator = false;
        // Names each screen's root window, which later tells which of the two components received
        // the window.
        ui->m_oRootDesc.m_sName = qCTString<>(name);
        shared->GetSettings().AddCpntSettings(ui);
    }
    Add(shared);
    Start();
    qCEntityGameUiSpawner ui;
    ui.SetRelayTarget(shared);
    ui.GetPtr().SetPath("level:Menu"_qs);
    qCEntity* entity = ui.Spawn(m_pContext->GetContextSpawner(), window);
    ASSERT_NE(entity, nullptr);
    qCTVector<qIEntityCpnt*> screens;
    // Fetches by class, which is what makes the static casts below valid.
    entity->GetCpntsOfType(screens, qCEntityCpntGameUi::GetStaticMetaClass());
    ASSERT_EQ(screens.GetCount(), 2u);
    qCUIWindow* first = static_cast<qCEntityCpntGameUi*>(screens[0])->GetRootWindow();
    qCUIWindow* second = static_cast<qCEntityCpntGameUi*>(screens[1])->GetRootWindow();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(first->GetName().CStr(), "First screen");
    EXPECT_EQ(first->GetParent(), window);
    // Only the first component takes the window; the second must get another parent.
    EXPECT_NE(second->GetParent(), window);
    m_oScene.StopGame();
    // Clears the game state's UI pointers while the manager, a local of this test, still exists,
    // so none is left pointing at it afterwards.
    qIGameState::SetUiDesktop(nullptr, nullptr);
}
} // namespace
