// Writes the level text and binary seeds of every stored version of the point-network and
// line-of-sight settings that levels hold (Q_SEED_DIR: the fuzz corpus folder): a hero with its
// node, a wall, free-shape occluders of 0 to 2 points, and a watcher whose traverser component runs
// each query kind with line-of-sight and hit-point filters for its detector, its target computer
// (distance and hit-point scores) and its proximity, the hero with a proximity tester and two
// collision nodes (one of 0 passes); then the same level with the older class names, and with a
// filter claiming more than a million states.
#include "entity/EntitySpawnerGo.h"
#include "entity/SeedSpawnerTestSupport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelSeedTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "navigation/gpn/EntityCpntCollisionGpn.h"
#include "navigation/gpn/EntityCpntGpn.h"
#include "navigation/gpn/EntityCpntGpnProximity.h"
#include "navigation/gpn/EntityCpntGpnTargetComputer.h"
#include "navigation/gpn/EntityCpntGpnDetector.h"
#include "navigation/gpn/EntityCpntGpnTraverser.h"
#include "navigation/los/LosFilters.h"
#include "navigation/los/LosOccluder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace GpnSeeds
{
// Fills a level with three spawners, hero, walls and watcher, and turns it into fuzz seeds.
// AddSeedObjects is handed to WriteEveryMinorSeeds as the level builder, and is called directly in
// the loop that covers the traverser component. WriteEditedSeed then reads text seeds written by
// those steps and saves changed copies, so the edits must come after the writing. The two edited
// files are loaded at the end, one expected to succeed and the other to be refused. The objects
// refer to each other by name and id, so these must be changed together.
void AddSeedObjects(qCGameLevel& level)
{
    qCEntitySpawnerGo& hero = AddSeedSpawner(level, "Hero");
    auto* body = AddSeedCpnt<qCEntityCpntGpnSettings>(hero, "Body");
    // The watcher's filter uses the same id below; change both together.
    body->m_uGpnId = 0x13A7A5C6u;
    // Five flag values, of which only the first is true.
    for (u32 i = 0; i < 5; ++i)
        body->AddFlagValue().m_oDefault.SetBool(i == 0);
    // The same name appears in the custom flag of the watcher's filter.
    body->AddCustomFlag("Boss"_qs);

    qCEntitySpawnerGo& walls = AddSeedSpawner(level, "Walls");
    // Keeps the default shape, so the level holds an occluder whose shape was never set, next to
    // the rectangle and the free shapes.
    AddSeedCpnt<qCEntityCpntLosOccluderSettings>(walls, "Round");
    auto* rectangle = AddSeedCpnt<qCEntityCpntLosOccluderSettings>(walls, "Wall");
    rectangle->m_eShape = qSLosOccluderShape::Rectangle;
    // Gives Free0 with no points, Free1 with (0, 1) and Free2 with (0, 1) and (1, 1), so the
    // stored point list is seen empty, with one element and with several.
    for (u32 points = 0; points <= 2; ++points)
    {
        auto* free = AddSeedCpnt<qCEntityCpntLosOccluderSettings>(walls, ("Free" + std::to_string(points)).c_str());
        free->m_eShape = qSLosOccluderShape::FreeShape;
        for (u32 i = 0; i < points; ++i)
            free->m_vPoints.Append(qCVec2(f32(i), 1.0f));
    }

    qCEntitySpawnerGo& watcher = AddSeedSpawner(level, "Watcher");
    auto* eyes = AddSeedCpnt<qCEntityCpntGpnTraverserSettings>(watcher, "Eyes");
    // The id is below 2^31, so the cast to a signed value doesn't change it.
    eyes->m_oCommon.m_oGpnFilter.m_iValue = i32(0x13A7A5C6u);
    // The huge-count edit in the test searches the text for a list of length 1 whose first element
    // is 2, which is this one. Appending another id or changing the value would make that search
    // miss. The second list holds 1 instead of 2, so it doesn't match the search.
    eyes->m_oCommon.m_oGpnFilter.m_viFirstIds.Append(2);
    eyes->m_oCommon.m_oGpnFilter.m_viSecondIds.Append(1);
    eyes->m_oCommon.m_oGpnFilter.m_voCustomFlags.AppendDefault()->m_oName.Assign("Boss"_qs, 0);
    eyes->AddTraverser(new qCEntityGpnAroundPositionTraverserSettings());
    eyes->AddTraverser(new qCEntityGpnInConeTraverserSettings());
    eyes->AddTraverser(new qCEntityGpnInLineTraverserSettings());
    eyes->AddTraverser(new qCEntityGpnInBoxTraverserSettings());
    eyes->AddTraverser(new qCEntityGpnClosestTraverserSettings());
    eyes->AddTraverser(new qCEntityGpnBestFacingTraverserSettings());
    eyes->AddFilter(new qCEntityGpnLosFilterSettings());
    auto* physic = new qCEntityGpnPhysicLosFilterSettings();
    physic->m_oPhysicFilter = qCPhysicFilter(-1, 1, 3);
    eyes->AddFilter(physic);
    eyes->AddFilter(new qCEntityGpnHitPointFilterSettings());
    auto* detector = AddSeedCpnt<qCEntityCpntGpnDetectorSettings>(watcher, "Detector");
    // Links between components are names: this must equal the name given to the traverser
    // component above, as must the one in the target computer.
    detector->m_oTraverserCpnt.m_oMainId.SetNameString("Eyes"_qs);
    auto* aim = AddSeedCpnt<qCEntityCpntGpnTargetComputerSettings>(watcher, "Aim");
    aim->m_oTraverserCpnt.m_oMainId.SetNameString("Eyes"_qs);
    aim->m_voSlotCpnts.AppendDefault()->m_oMainId.SetNameString("Detector"_qs);
    aim->AddScoreComputer(new qCEntityGpnDistanceScoreComputerSettings());
    aim->AddScoreComputer(new qCEntityGpnHitPointScoreComputerSettings());
    aim->m_eTargeting = TargetComputerTargeting_AveragePos;
    auto* proximity = AddSeedCpnt<qCEntityCpntGpnProximitySettings>(watcher, "Proximity");
    // Names the component added to the hero in the next statement, so this reference crosses from
    // one spawner to another. That tester in turn points to Body, on its own spawner.
    proximity->m_oTesterName.SetNameString("Tester"_qs);
    AddSeedCpnt<qCEntityCpntGpnProximityTesterSettings>(hero, "Tester")->m_oNearCpnt.m_oMainId.SetNameString("Body"_qs);
    auto* solid = AddSeedCpnt<qCEntityCpntCollisionGpnSettings>(hero, "Solid");
    solid->m_bImmovable = false;
    AddSeedCpnt<qCEntityCpntCollisionGpnSettings>(hero, "Still")->m_uIterations = 0;
}

std::string ReadAll(const std::string& path)
{
    // Binary mode keeps the \r\n line ends as stored, which the huge-count edit needs for its
    // two-line match. A file that can't be opened gives an empty string and no error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A copy of a text seed with every whole occurrence of from replaced by to.
void WriteEditedSeed(const char* dir, const std::string& source, const std::string& name,
                     std::initializer_list<std::pair<const char*, const char*>> edits)
{
    // The source must already have been written to this folder by the same run or an earlier one.
    std::string text = ReadAll(std::string(dir) + "/LevelTextFuzz/" + source);
    // Edits run in order, each on the result of the one before. The search resumes after the
    // inserted text, so a replacement that contains its own search text can't loop forever. An
    // edit that matches nothing is passed over silently.
    for (const auto& [from, to] : edits)
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + std::string(to).size()))
            text.replace(at, std::string(from).size(), to);
    // The temporary stream is closed at the end of the statement, so the caller can read the
    // complete file straight away.
    std::ofstream(std::string(dir) + "/LevelTextFuzz/" + name, std::ios::binary) << text;
}

// The DISABLED_ prefix keeps this out of normal test runs, since it writes files; GoogleTest runs
// it only when disabled tests are asked for.
TEST(GpnSeeds, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // Stops here when the variable is unset, because the code below builds a std::string from dir,
    // which must not be null.
    ASSERT_NE(dir, nullptr);
    // Each label becomes part of a file name, followed by the version: the edits below open
    // Gpn_Detector_1_4 and Gpn_Filter_1_1. Renaming the prefix or those two labels breaks them.
    WriteEveryMinorSeeds(dir, "Gpn",
                         {
                             {qCEntityCpntGpnSettings::GetStaticMetaClass(), "EntityCpntGpn"},
                             {qCEntityGpnCustomFlagSettings::GetStaticMetaClass(), "CustomFlag"},
                             {qCGpnFilter::GetStaticMetaClass(), "Filter"},
                             {qCGpnFilterCustomFlag::GetStaticMetaClass(), "FilterCustomFlag"},
                             {qCEntityGpnTraverserCommonSettings::GetStaticMetaClass(), "TraverserCommon"},
                             {qIEntityGpnTraverserSettings::GetStaticMetaClass(), "TraverserBase"},
                             {qCEntityGpnAroundPositionTraverserSettings::GetStaticMetaClass(), "AroundPosition"},
                             {qCEntityGpnInConeTraverserSettings::GetStaticMetaClass(), "InCone"},
                             {qCEntityGpnInLineTraverserSettings::GetStaticMetaClass(), "InLine"},
                             {qCEntityGpnInBoxTraverserSettings::GetStaticMetaClass(), "InBox"},
                             {qCEntityGpnClosestTraverserSettings::GetStaticMetaClass(), "Closest"},
                             {qCEntityGpnBestFacingTraverserSettings::GetStaticMetaClass(), "BestFacing"},
                             {qCEntityCpntGpnDetectorSettings::GetStaticMetaClass(), "Detector"},
                             {qIEntityGpnFilterSettings::GetStaticMetaClass(), "FilterBase"},
                             {qCEntityGpnLosFilterSettings::GetStaticMetaClass(), "LosFilter"},
                             {qCEntityGpnPhysicLosFilterSettings::GetStaticMetaClass(), "PhysicLosFilter"},
                             {qCEntityCpntLosOccluderSettings::GetStaticMetaClass(), "LosOccluder"},
                             {qCEntityGpnHitPointFilterSettings::GetStaticMetaClass(), "HitPointFilter"},
                             {qCEntityGpnHitPointScoreComputerSettings::GetStaticMetaClass(), "HitPointScore"},
                             {qCEntityCpntGpnTargetComputerSettings::GetStaticMetaClass(), "TargetComputer"},
                             {qCEntityCpntGpnProximitySettings::GetStaticMetaClass(), "Proximity"},
                             {qCEntityCpntGpnProximityTesterSettings::GetStaticMetaClass(), "ProximityTester"},
                             {qCEntityCpntCollisionGpnSettings::GetStaticMetaClass(), "CollisionGpn"},
                         },
                         &AddSeedObjects);
    // Every stored form of the traverser component, the inline query of those before 1.15 too.
    for (u16 minor = 0; minor <= qCEntityCpntGpnTraverserSettings::kVersionMinor;
         ++minor)
    {
        // A new level for each version; reusing one would add the same spawners again on each
        // pass.
        qCGameLevel level;
        AddSeedObjects(level);
        WriteLevelSeeds(dir, "Gpn_TraverserCpnt_1_" + std::to_string(minor), level,
                        qCEntityCpntGpnTraverserSettings::GetStaticMetaClass(), minor);
    }
    // Works on the text form, where class names are plain words that can be swapped. Most entries
    // only change the prefix, but BestFacing becomes Facing and the detector component becomes
    // AutoDetect, so the old names can't be derived by one rule. The physics line-of-sight filter
    // is not in the list and keeps its current name.
    WriteEditedSeed(dir, "Gpn_Detector_1_4", "Gpn_LegacyNames",
                    {{"qCEntityGpnAroundPositionTraverserSettings", "qCGpnDetectorAroundPositionTraverserSettings"},
                     {"qCEntityGpnInConeTraverserSettings", "qCGpnDetectorInConeTraverserSettings"},
                     {"qCEntityGpnInLineTraverserSettings", "qCGpnDetectorInLineTraverserSettings"},
                     {"qCEntityGpnInBoxTraverserSettings", "qCGpnDetectorInBoxTraverserSettings"},
                     {"qCEntityGpnClosestTraverserSettings", "qCGpnDetectorClosestTraverserSettings"},
                     {"qCEntityGpnBestFacingTraverserSettings", "qCGpnDetectorFacingTraverserSettings"},
                     {"qCEntityGpnTraverserCommonSettings", "qCGpnDetectorTraverserCommonSettings"},
                     {"qIEntityGpnTraverserSettings", "qIGpnDetectorTraverserSettings"},
                     {"qCEntityGpnLosFilterSettings", "qCGpnDetectorLosFilterSettings"},
                     {"qCEntityGpnHitPointFilterSettings", "qCGpnDetectorHitPointFilterSettings"},
                     {"qIEntityGpnFilterSettings", "qIGpnDetectorFilterSettings"},
                     {"qCEntityCpntGpnDetectorSettings", "qCEntityCpntGpnAutoDetectSettings"}});
    qCGameLevel legacy;
    // Loading succeeds only if the reader still accepts the older class names.
    EXPECT_TRUE(ReadLevelTextFile(&legacy, (std::string(dir) + "/LevelTextFuzz/Gpn_LegacyNames").c_str(), nullptr, nullptr));
    // The watcher's filter claims more any states than are ever read: refused, no crash.
    WriteEditedSeed(dir, "Gpn_Filter_1_1", "Gpn_FilterHugeCount",
                    {{"u|Vector.Length=1\r\ni|Vector[0]=2", "u|Vector.Length=1000001\r\ni|Vector[0]=2"}});
    // The edited file declares 1000001 elements but still stores just one.
    const std::string huge = ReadAll(std::string(dir) + "/LevelTextFuzz/Gpn_FilterHugeCount");
    // Proves that the edit took effect. Without a match the file would be an unchanged copy, and
    // the load below would not be testing the huge count.
    EXPECT_NE(huge.find("Vector.Length=1000001"), std::string::npos);
    qCGameLevel refused;
    // A false result is the expected outcome: the reader has to reject the count instead of trying
    // to fill the list.
    EXPECT_FALSE(ReadLevelTextFile(&refused, (std::string(dir) + "/LevelTextFuzz/Gpn_FilterHugeCount").c_str(), nullptr, nullptr));
}
} // namespace GpnSeeds
