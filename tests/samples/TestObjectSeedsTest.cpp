/*
 * Fills a level with the samples' test objects and has it written out as fuzz seeds.
 * AddTestObjectSeeds is passed as a function, so the seed writer can build the same level for each
 * class in the table. The class chooses whose stored versions are written, and the label goes into
 * the seed's name. The test needs Q_SEED_DIR to be set and is disabled, so googletest skips it
 * unless disabled tests are asked for.
 */
#include "effects/LevelSeedsTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "samples/AnimTesterGo.h"
#include "navigation/pathfinding/RVOResult.h"
#include "samples/GpnTestGo.h"
#include "samples/MovementSampleGo.h"
#include "samples/RvoTestObjects.h"
#include "samples/ShapeTestObjects.h"
#include "samples/TestObjects.h"

#include <cstdlib>

namespace
{
// One of each test object with values off their defaults, so that every stored field shows.
void AddTestObjectSeeds(qCGameLevel& level)
{
    // Fields are set before the object goes to the level, and nothing here deletes an object
    // afterwards. A new stored field needs a value set here if its default would not show in the
    // seeds.
    auto* colours = new qCColorRampTestGo;
    colours->m_oRamp.SetKey(0.5f, qCColor(0.2f, 0.4f, 0.6f, 0.8f));
    level.AddGameObject(colours);
    auto* floats = new qCFloatRampTestGo;
    floats->m_oRamp.SetKey(0.5f, 4.0f);
    level.AddGameObject(floats);
    auto* reader = new qCGoReaderTestGo;
    reader->m_oReader.m_uMemberId = 0x1234;
    // No object of this name is added below, so the seed holds a path to an object that the level
    // lacks.
    reader->m_oReader.m_pTarget.SetPath("level:Other"_qs);
    level.AddGameObject(reader);
    auto* input = new qCInputTestGo;
    input->m_oVibrationState.m_bXInputStateSet = true;
    level.AddGameObject(input);
    auto* local = new qCLocalTestGo;
    local->m_oSentence.Set("texts"_qs, "menus.txt"_qs, "TITLE"_qs);
    level.AddGameObject(local);
    // The listener, the line, the frustum, the steering object and the avoidance scene go in just
    // as they are constructed.
    level.AddGameObject(new qCAudioListenerTestGo);
    level.AddGameObject(new qCLine3dTestGo);
    auto* spherical = new qCSphericalTestGo;
    spherical->m_oVal.m_fLatitude = 0.5f;
    level.AddGameObject(spherical);
    level.AddGameObject(new qCFrustumTestGo);
    auto* geometry = new qCGeomtryIntersectTestGo;
    geometry->m_bDisplayBoundingAABox1 = true;
    level.AddGameObject(geometry);
    level.AddGameObject(new qCSteeringTestGo);
    auto* finder = new qCGpnTestGo;
    finder->m_iGpnTestId = 2;
    level.AddGameObject(finder);
    auto* rvo = new qCRVOTestGo;
    rvo->m_uGpnCount = 3;
    level.AddGameObject(rvo);
    level.AddGameObject(new qCRVOTestSceneGo);
    auto* agent = new qCRVOTestAgentGo;
    agent->m_v3Target = qCVec3(1.0f, 0.0f, 2.0f);
    level.AddGameObject(agent);
    auto* padWalk = new qCPadWalkSampleGo;
    padWalk->m_uGpnWorld = 7;
    padWalk->m_fMoveDistance = 2.0f;
    level.AddGameObject(padWalk);
    auto* followers = new qCFollowersSampleGo;
    followers->m_uNodeCount = 3;
    followers->m_fGatherRadius = 4.0f;
    level.AddGameObject(followers);
    auto* tester = new qCAnimTesterGO;
    tester->m_rrAnim.Set("Animations"_qs, "Walk.anim.ot"_qs);
    tester->m_fBone1Angle = 0.5f;
    level.AddGameObject(tester);
}
} // namespace

// Writes the level text and binary seeds (Q_SEED_DIR: the fuzz corpus folder), each read back.
TEST(TestObjectSeeds, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // An unset variable gives null, and the assert ends the test before the path is used.
    ASSERT_NE(dir, nullptr);
    const std::pair<const qIMetaClass*, const char*> classes[] = {
        {qCLocalTestGo::GetStaticMetaClass(), "LocalTest"},
        {qCInputTestGo::GetStaticMetaClass(), "InputTest"},
        {qCRVOTestGo::GetStaticMetaClass(), "RvoTest"},
        {qCRVOTestSceneGo::GetStaticMetaClass(), "RvoTestScene"},
        {qCRVOTestAgentGo::GetStaticMetaClass(), "RvoTestAgent"},
        // The avoidance objects' settings at each stored layout (dropped float, dropped bool).
        {qCRVOSettings::GetStaticMetaClass(), "RvoSettings"},
        {qCPadWalkSampleGo::GetStaticMetaClass(), "PadWalkSample"},
        {qCFollowersSampleGo::GetStaticMetaClass(), "FollowersSample"},
        {qCGeomtryIntersectTestGo::GetStaticMetaClass(), "GeometryTest"},
        {qCAnimTesterGO::GetStaticMetaClass(), "AnimTester"},
        {qCColorRampTestGo::GetStaticMetaClass(), "TestObjects"},
    };
    // All the objects are in the level on every pass, including those whose class is not in the
    // table. The label only tells the outputs apart, as in Samples_RvoTest.
    for (const auto& [meta, label] : classes)
        WriteLevelSeedVersions(dir, meta, std::string("Samples_") + label, &AddTestObjectSeeds);
}
