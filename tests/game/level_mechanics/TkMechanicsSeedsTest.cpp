// The settings of the level mechanics (bumpers and bumpables, the force-based movement, the wind
// pair, the pendulum, the destructible, the dead zone, the climbing plant and its link) and the
// saved records of the destructible and the plant, in level files: every stored layout written and
// read back in both formats; and the level loaders' fuzz seeds of them. The saved records of the
// destructible, the plant and the door in a prefab's state, as a save image carries them, and the
// save image reader's seed of it.
#include "entity/EntitySpawnerGo.h"
#include "game/level_mechanics/TkBumpers.h"
#include "game/level_mechanics/TkDeadZone.h"
#include "game/level_mechanics/TkDestructible.h"
#include "game/level_mechanics/TkForceBasedMovement.h"
#include "game/level_mechanics/TkIvy.h"
#include "game/level_mechanics/TkPendulum.h"
#include "game/level_mechanics/TkTeleportDoor.h"
#include "game/level_mechanics/TkWindPush.h"
#include "game/player/TkLevelReadBack.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "game_framework/SavesManager.h"
#include "game_objects/MultiGameObject.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/MemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace
{
// Every class here has stored layouts.
const qIMetaClass* const* MechanicsClasses(u32& count)
{
    // The array is static, so the returned pointer stays valid after the call. This one list
    // decides which settings the level gets, which classes are written in an older layout and
    // which classes are looked for after reading, so a class added here is covered in all three
    // places. The persistent data classes are not in it, so the saved records are not asked to use
    // an older layout.
    static const qIMetaClass* const classes[] = {
        qCTkEntityCpntBumperSettings::GetStaticMetaClass(),
        qCTkEntityCpntBumpableSettings::GetStaticMetaClass(),
        qCTkEntityCpntSpinBumperSettings::GetStaticMetaClass(),
        qCTkEntityCpntSpinBumpableSettings::GetStaticMetaClass(),
        qCTkEntityCpntAutoBumpableSettings::GetStaticMetaClass(),
        qCTkEntityCpntForceBasedMovementSettings::GetStaticMetaClass(),
        qCTkEntityCpntMistralPerdantSettings::GetStaticMetaClass(),
        qCTkEntityCpntMistralPerdableSettings::GetStaticMetaClass(),
        qCTkEntityCpntPendulumSettings::GetStaticMetaClass(),
        qCTkEntityCpntDestructibleSettings::GetStaticMetaClass(),
        qCTkEntityCpntDeadZoneSettings::GetStaticMetaClass(),
        qCTkEntityCpntIvyControllerSettings::GetStaticMetaClass(),
        qCTkEntityCpntIvyLinkSettings::GetStaticMetaClass(),
    };
    count = u32(std::size(classes));
    return classes;
}

// The highest minor of them (the bumper's).
constexpr u32 kMechanicsNewestMinor = qCTkEntityCpntBumperSettings::kVersionMinor;

// Works because FillMechanicsLevel names each spawner after the class of its settings. Callers use
// the result without a null check, so the class must be one of those in MechanicsClasses.
qCEntitySpawnerGo* SpawnerOf(const qCGameLevel& level, const qIMetaClass* meta)
{
    return level.FindGo<qCEntitySpawnerGo>(meta->GetName());
}

// Returns void because a fatal gtest assertion needs that. Such a failure leaves only this
// function and the caller carries on, so a first failure reported here may be followed by others.
void FillMechanicsLevel(qCGameLevel& level)
{
    u32 count = 0;
    const qIMetaClass* const* classes = MechanicsClasses(count);
    // One spawner per class keeps each layout apart and lets a failure be traced to one class.
    for (u32 i = 0; i < count; ++i)
    {
        auto* spawner = new qCEntitySpawnerGo;
        // The class name is the key by which SpawnerOf finds the spawner again, both here and in
        // the level read back.
        spawner->SetName(classes[i]->GetName());
        ASSERT_NE(spawner->GetSettings().CreateCpntSettings(classes[i]), nullptr) << classes[i]->GetName().CStr();
        level.AddGameObject(spawner);
    }
    // The curve exists so that the plant's link names an object that is really in the level; its
    // name must match the path set below.
    auto* curve = new qCCurve3dGo;
    curve->SetName("SeedIvyCurve"_qs);
    curve->RebuildSampledLine();
    level.AddGameObject(curve);
    qCEntitySpawnerGo* plant = SpawnerOf(level, qCTkEntityCpntIvyControllerSettings::GetStaticMetaClass());
    auto* ivy = static_cast<qCTkEntityCpntIvyControllerSettings*>(
        plant->GetSettings().FindCpntSettings(0, qCTkEntityCpntIvyControllerSettings::GetStaticMetaClass(), false));
    ivy->m_oCurve.SetPath("level:SeedIvyCurve"_qs);
    // Chosen to differ from 1.0, the value expected when the layout doesn't store the length, so
    // the test can tell a stored length from a default.
    ivy->m_oSegmentLength.m_oDefault.SetFloat(0.5f);
    // The record goes in as an override of the spawner and not among its settings, so the files
    // also exercise the overrides' own route through writing and reading.
    auto* grown = new qCTkEntityCpntIvyControllerPersistentData();
    grown->SetName(qCHashId("Ivy"_qs));
    grown->m_bGrown = true;
    plant->AddOverride(grown);
    auto* link = static_cast<qCTkEntityCpntIvyLinkSettings*>(
        SpawnerOf(level, qCTkEntityCpntIvyLinkSettings::GetStaticMetaClass())
            ->GetSettings()
            .FindCpntSettings(0, qCTkEntityCpntIvyLinkSettings::GetStaticMetaClass(), false));
    // The path is put together from the plant spawner's real name, which is its class name, so it
    // follows if that class is renamed.
    link->m_oPlantSpawner.SetPath(qCTString<qChar>((std::string("level:") + plant->GetName().CStr()).c_str()));
    link->m_fAppearLength = 1.5f;
    auto* broken = new qCTkEntityCpntDestructiblePersistentData();
    broken->SetName(qCHashId("Crate"_qs));
    broken->m_bDestroyed = true;
    // The record sits on the destructible's own spawner, where the reading test looks for it with
    // FindData.
    SpawnerOf(level, qCTkEntityCpntDestructibleSettings::GetStaticMetaClass())->AddOverride(broken);
}

void WriteMechanicsLevels(const std::string& base, u32 minor)
{
    // The level lives only for this call; what the callers get is the pair of files, base.level.ot
    // for text and base.level.ob for binary.
    qCGameLevel level;
    FillMechanicsLevel(level);
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    u32 count = 0;
    const qIMetaClass* const* versioned = MechanicsClasses(count);
    // Must be alive during both writes, as it makes the listed classes write the asked minor. It
    // ends with the function, so callers read the files back with the normal versions in force.
    const CMetaOlderVersions older(versioned, count, minor);
    ASSERT_TRUE(WriteLevelTextFile(&level, (base + ".level.ot").c_str(), false, &identifier, &links));
    ASSERT_TRUE(WriteLevelBinaryFile(&level, (base + ".level.ob").c_str(), false, &identifier, &links));
}

// A prefab's state whose one spawner state holds a broken crate, a grown plant and a door's partner.
void WriteMechanicsState(qCMemoryBinaryStream& image)
{
    // Names and states are two lists filled in step: the one name appended below belongs to the
    // one state.
    qCMultiGameObjectState prefab;
    auto* state = new qCEntitySpawnerGoState;
    auto* broken = new qCTkEntityCpntDestructiblePersistentData();
    broken->SetName(qCHashId("Crate"_qs));
    broken->m_bDestroyed = true;
    auto* grown = new qCTkEntityCpntIvyControllerPersistentData();
    grown->SetName(qCHashId("Ivy"_qs));
    grown->m_bGrown = true;
    auto* door = new qCTkEntityCpntTeleportDoorControllerPersistentData();
    door->SetName(qCHashId("Door"_qs));
    door->m_oPartner.SetPath("level:DoorB"_qs);
    // The order crate, plant, door is relied on by the test that reads the image, which picks the
    // records by index 0, 1 and 2.
    for (qCEntityCpntPersistentData* data : std::initializer_list<qCEntityCpntPersistentData*>{broken, grown, door})
        state->m_vpPersistentDatas.Append(data);
    prefab.m_vNames.Append("Mechanics"_qs);
    prefab.m_vpStates.Append(state);
    ASSERT_TRUE(WriteSaveImage(&prefab, image));
}

// Gives the first override of class T or of a class derived from it, or null when there is none.
// Null entries and entries without a meta class are skipped, and the IsKindOf check is what makes
// the static_cast valid.
template <class T>
const T* FindData(const qCEntitySpawnerGo* spawner)
{
    for (const qCEntityCpntPersistentData* data : spawner->GetOverrides())
        if (data && data->GetMetaClass() && data->GetMetaClass()->IsKindOf(T::GetStaticMetaClass()))
            return static_cast<const T*>(data);
    return nullptr;
}
} // namespace

TEST(TkMechanicsLevels, EveryLayoutReadsBackInBothFormats)
{
    EnsureMetaStarted();
    const std::string base = ::testing::TempDir() + "Mechanics_Settings";
    // The bound is inclusive, so the newest layout is tested along with the older ones. Each pass
    // writes the same two file names again.
    for (u32 minor = 0; minor <= kMechanicsNewestMinor; ++minor)
    {
        WriteMechanicsLevels(base, minor);
        for (bool binary : {false, true})
        {
            // Names the format and minor in each failure message, such as "binary 1.2", since the
            // same checks run for every combination.
            SCOPED_TRACE(std::string(binary ? "binary 1." : "text 1.") + std::to_string(minor));
            qCGameLevel read;
            ASSERT_TRUE(TkReadLevelBack(read, base, binary));
            u32 count = 0;
            const qIMetaClass* const* classes = MechanicsClasses(count);
            TkExpectSpawnersHoldTheirClasses(read, classes, count);
            qCEntitySpawnerGo* plant = SpawnerOf(read, qCTkEntityCpntIvyControllerSettings::GetStaticMetaClass());
            auto* ivy = static_cast<qCTkEntityCpntIvyControllerSettings*>(plant->GetSettings().FindCpntSettings(
                0, qCTkEntityCpntIvyControllerSettings::GetStaticMetaClass(), false));
            // A null here would mean the spawner came back without the plant's settings; stopping
            // avoids reading through it below.
            ASSERT_NE(ivy, nullptr);
            EXPECT_STREQ(ivy->m_oCurve.GetPath().CStr(), "level:SeedIvyCurve");
            // The segment length is kept from the plant's first numeric layout on.
            const u32 ivyMinor = std::min<u32>(minor, qCTkEntityCpntIvyControllerSettings::kVersionMinor);
            // The level's minor runs up to the bumper's newest, which can be above the plant's
            // own, hence the clamp. At minor 0 the length isn't stored and reads as 1.0; from
            // minor 1 on it is the 0.5 that was written.
            EXPECT_EQ(ivy->m_oSegmentLength.m_oDefault.GetFloat(), ivyMinor >= 1 ? 0.5f : 1.0f);
            // The records are expected at every minor, with no version condition, because only the
            // settings classes are written in older layouts.
            const auto* grown = FindData<qCTkEntityCpntIvyControllerPersistentData>(plant);
            ASSERT_NE(grown, nullptr);
            EXPECT_TRUE(grown->m_bGrown);
            const auto* broken = FindData<qCTkEntityCpntDestructiblePersistentData>(
                SpawnerOf(read, qCTkEntityCpntDestructibleSettings::GetStaticMetaClass()));
            ASSERT_NE(broken, nullptr);
            EXPECT_TRUE(broken->m_bDestroyed);
        }
    }
    std::remove((base + ".level.ot").c_str());
    std::remove((base + ".level.ob").c_str());
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: both level
// corpora get Mechanics_Settings (current layouts) and Mechanics_Settings_1_<minor>.
TEST(TkMechanicsLevels, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    // Without the variable the assertion ends the test before any file is written.
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    for (u32 minor = 0; minor <= kMechanicsNewestMinor; ++minor)
    {
        // The newest minor gets the plain name and the others a suffix: minor 0 becomes
        // Mechanics_Settings_1_0.
        const std::string name =
            minor == kMechanicsNewestMinor ? "Mechanics_Settings" : "Mechanics_Settings_1_" + std::to_string(minor);
        const std::string text = std::string(dir) + "/LevelTextFuzz/" + name;
        const std::string binary = std::string(dir) + "/LevelBinaryFuzz/" + name;
        WriteMechanicsLevels(text, minor);
        WriteMechanicsLevels(binary, minor);
        // WriteMechanicsLevels writes both formats under each base, so the one that doesn't belong
        // is removed: the text corpus keeps only the .level.ot file and the binary corpus only the
        // .level.ob file.
        std::remove((text + ".level.ob").c_str());
        std::remove((binary + ".level.ot").c_str());
    }
}

// The records come back through the save image reader with only the persistent data classes allowed.
TEST(TkMechanicsSaves, TheSavedRecordsReadBackFromAPrefabsState)
{
    EnsureMetaStarted();
    qCMemoryBinaryStream image;
    WriteMechanicsState(image);
    // The lambda is called on the spot, so the list can be filled in a loop and still be const
    // afterwards.
    const qCTVector<const qIMetaClass*> allowed = [] {
        qCTVector<const qIMetaClass*> classes;
        // The common base class is listed next to the three concrete record classes.
        for (const qIMetaClass* meta : {qCEntityCpntPersistentData::GetStaticMetaClass(),
                                        qCTkEntityCpntDestructiblePersistentData::GetStaticMetaClass(),
                                        qCTkEntityCpntIvyControllerPersistentData::GetStaticMetaClass(),
                                        qCTkEntityCpntTeleportDoorControllerPersistentData::GetStaticMetaClass()})
            classes.Append(meta);
        return classes;
    }();
    qCMultiGameObjectState read;
    ASSERT_EQ(LoadSaveImageSafely(&read, image.m_Buffer.GetData(), image.GetSize(), &allowed, nullptr, nullptr,
                                  "mechanics state"),
              SaveResult_Ok);
    // The counts are asserted before the elements are indexed, so a short list ends the test
    // instead of being read past its end.
    ASSERT_EQ(read.m_vpStates.GetCount(), 1u);
    auto* state = dynamic_cast<qCEntitySpawnerGoState*>(read.m_vpStates[0]);
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(state->m_vpPersistentDatas.GetCount(), 3u);
    // The indices follow the order in which WriteMechanicsState appended the records; a wrong
    // class at a place gives null from dynamic_cast and is caught below.
    auto* broken = dynamic_cast<qCTkEntityCpntDestructiblePersistentData*>(state->m_vpPersistentDatas[0]);
    auto* grown = dynamic_cast<qCTkEntityCpntIvyControllerPersistentData*>(state->m_vpPersistentDatas[1]);
    auto* door = dynamic_cast<qCTkEntityCpntTeleportDoorControllerPersistentData*>(state->m_vpPersistentDatas[2]);
    ASSERT_TRUE(broken && grown && door);
    EXPECT_TRUE(broken->m_bDestroyed);
    EXPECT_TRUE(grown->m_bGrown);
    EXPECT_STREQ(door->m_oPartner.GetPath().CStr(), "level:DoorB");
    // Names are compared by their hashed id, the form in which the record was given its name.
    EXPECT_EQ(door->GetName().GetId(), qCHashId("Door"_qs).GetId());
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: the save image
// reader's corpus gets Mechanics_State_1_0.ob (each record's only stored layout, 1.0).
TEST(TkMechanicsSaves, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    qCMemoryBinaryStream image;
    WriteMechanicsState(image);
    const std::string path = std::string(dir) + "/SaveImageFuzz/Mechanics_State_1_0.ob";
    // Opened in binary mode so the bytes are written unchanged on Windows too. fopen creates the
    // file but not its folder, so SaveImageFuzz must already exist under the given directory.
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    // A non-fatal check, so the file is still closed after a short write.
    EXPECT_EQ(std::fwrite(image.m_Buffer.GetData(), 1, image.GetSize(), file), image.GetSize());
    std::fclose(file);
}
