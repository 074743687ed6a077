// Grass: the patch settings' roots and stored versions, the shader values both grass drawables
// share, the fuzz field's cells, and the grass field and fuzz placer components on an entity.
#include "world/EntityCpntGrassField.h"
#include "world/GrassField.h"
#include "world/WeatherSceneContext.h"

#include "entity/EntitySpawnerGo.h"
#include "entity/EntityTestSupport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "game_framework/GameScene.h"
#include "kernel/hashing/HashId.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "partitioning/TriangleMesh.h"
#include "render/GeometryTestSupport.h"
#include "render/RenderDefaults.h"
#include "render/RenderTarget.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/layers/ViewRenderLayer.h"
#include "render/ShaderParamSet.h"
#include "render/scenegraph/Graphic3dObject.h"
#include "render/scenegraph/SceneGraph.h"
#include "resources/Library.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <limits>
#include <memory>
#include <string>

namespace GrassFieldTests
{
// Not equal to anything, itself included, which makes it a probe for three things below: a density
// that must give no roots, a setter that compares old and new values, and a coordinate that has no
// cell.
constexpr f32 kNaN = std::numeric_limits<f32>::quiet_NaN();

// While it lives, meta is registered at minor (what the writers then write).
class COlderVersion
{
public:
    // Changes the shared meta object itself, hence the const_cast: all code that asks for this
    // class's version sees the older minor until the destructor runs. The major version is kept.
    // meta must not be null, as it is used right in the initialisers.
    COlderVersion(const qIMetaClass* meta, u16 minor)
        : m_pMeta(static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(meta))), m_oSaved(m_pMeta->GetVersion())
    {
        m_pMeta->SetVersion(m_oSaved.m_u16Major, minor);
    }
    // Being in a destructor, this also runs when a failed ASSERT returns early, so an older
    // version cannot leak into the tests that follow.
    ~COlderVersion() { m_pMeta->SetVersion(m_oSaved.m_u16Major, m_oSaved.m_u16Minor); }
    // A copy would put the saved version back a second time, at a moment when another override
    // might be in force.
    COlderVersion(const COlderVersion&) = delete;
    COlderVersion& operator=(const COlderVersion&) = delete;

private:
    // Must stay declared before m_oSaved: members are initialised in declaration order, and
    // m_oSaved is read through this pointer.
    qCMetaClass* m_pMeta;
    qSClassVersion m_oSaved;
};

// Records object at whatever version its class is registered under at that moment, which is where
// COlderVersion comes in. The check is EXPECT and not ASSERT because googletest's ASSERT needs a
// function returning void; after a failure the records made so far are returned.
template <class T>
CRecords Save(T& object)
{
    CRecords records;
    CRecordingSaver saver(records);
    EXPECT_TRUE(saver.SerializeRoot(&object, "Root"));
    return records;
}

// Hands back the loader's result without judging it, since some tests want a refusal. versions
// maps a type id to the version its data was written in, and object keeps what was read before a
// failure.
template <class T>
bool Load(const CRecords& records, T& object, std::map<u32, qSClassInfo> versions = {})
{
    CRecordingLoader loader(records);
    // Has to be in place before SerializeRoot, which does the reading.
    loader.m_FileVersions = std::move(versions);
    return loader.SerializeRoot(&object, "Root");
}

// Places the roots of one patch and returns copies of the vertices, as the mesh that receives them
// ends with this function. cap limits the number of roots; the tests pass a small one to see a
// patch cut short.
std::vector<qSVertex> Roots(const qCGrassFieldSettings& settings, u32 cap = qCGrassFieldSettings::kMaxCandidates)
{
    qSTriangleMesh mesh;
    settings.GenerateOnArea(mesh, nullptr, qCVec3(0.0f, 0.0f, 0.0f), cap);
    return std::vector<qSVertex>(mesh.m_vVertices.begin(), mesh.m_vVertices.end());
}

TEST(GrassFieldSettings, AreaRootsFollowTheSeedTheDensityAndTheCap)
{
    EnsureMetaStarted();
    qCGrassFieldSettings settings;
    settings.m_uSeed = 1;
    settings.m_fDensity = 3.0f;
    // 1 x 1 at density 3: three roots, the first at the first two draws of seed 1.
    std::vector<qSVertex> roots = Roots(settings);
    // Fatal because roots[0] and roots[1] are read below. Each root takes two draws, X then Z: 41
    // and 18467 go to the first, so the third draw, 6334, is the X of the second. A further draw
    // per root would shift that value.
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_FLOAT_EQ(roots[0].m_v3Position.m_fX, 41.0f / 32767.0f);
    EXPECT_FLOAT_EQ(roots[0].m_v3Position.m_fZ, 18467.0f / 32767.0f);
    EXPECT_EQ(roots[0].m_v3Position.m_fY, 0.0f);
    EXPECT_FLOAT_EQ(roots[1].m_v3Position.m_fX, 6334.0f / 32767.0f);
    EXPECT_FLOAT_EQ(roots[0].m_v2TexCoord.m_fX, roots[0].m_v3Position.m_fX);

    // The same settings give the same roots; another seed others.
    const std::vector<qSVertex> again = Roots(settings);
    // The sizes have to agree before the loop indexes both vectors with the same i.
    ASSERT_EQ(again.size(), roots.size());
    for (size_t i = 0; i < roots.size(); ++i)
        EXPECT_EQ(again[i].m_v3Position, roots[i].m_v3Position);
    settings.m_uSeed = 2;
    EXPECT_NE(Roots(settings)[0].m_v3Position, roots[0].m_v3Position);

    // One patch with its density and cap, and the exact number of roots it must give. m_v2Min and
    // m_v2Max are corners on the ground: their second component is a Z position.
    struct SCase
    {
        const char* m_pWhat;
        qCVec2 m_v2Min, m_v2Max;
        f32 m_fDensity;
        u32 m_uCap;
        size_t m_uRoots;
        // Part of the expected report. Null means that the log is not looked at, not that it has
        // to be empty.
        const char* m_pLogged;
    };
    // The expected count is area times density: 2 x 3 at density 4 gives 24, and equal corners
    // give an area of 0. The -32 that 4 x 4 at density -2 works out to has to end as no roots, not
    // as a large unsigned count.
    const SCase cases[] = {
        {"an empty patch", {2.0f, 2.0f}, {2.0f, 2.0f}, 16.0f, 1000, 0, nullptr},
        {"a patch of 2 x 3", {-1.0f, 0.0f}, {1.0f, 3.0f}, 4.0f, 1000, 24, nullptr},
        {"a negative density", {0.0f, 0.0f}, {4.0f, 4.0f}, -2.0f, 1000, 0, nullptr},
        {"a density that is not a number", {0.0f, 0.0f}, {4.0f, 4.0f}, kNaN, 1000, 0, nullptr},
        // 1.6e9 roots would wrap the count and exhaust memory: the patch is cut, with a report.
        {"a huge patch", {-5000.0f, -5000.0f}, {5000.0f, 5000.0f}, 16.0f, 50, 50, "cut to 50"},
        {"an infinite density", {0.0f, 0.0f}, {1.0f, 1.0f}, std::numeric_limits<f32>::infinity(), 50, 50, "cut"},
    };
    // A patch of 500 x 500 at density 16 draws its 4,000,000 candidates whole, without a report.
    {
        // A separate object, so the settings used by the cases keep their values. Only
        // CountCandidates is called, which spares the test a mesh of four million vertices: 500 x
        // 500 x 16 = 4,000,000.
        qCGrassFieldSettings large;
        large.m_v2Min = qCVec2(0.0f, 0.0f);
        large.m_v2Max = qCVec2(500.0f, 500.0f);
        large.m_fDensity = 16.0f;
        CLogCapture log;
        EXPECT_EQ(large.CountCandidates(), 4000000u);
        EXPECT_FALSE(log.Contains("cut to"));
    }
    // settings is reused, with corners and density overwritten in each round. The seed stays at 2
    // from above, which does not matter, as counts and bounds must hold for any seed.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_pWhat);
        settings.m_v2Min = c.m_v2Min;
        settings.m_v2Max = c.m_v2Max;
        settings.m_fDensity = c.m_fDensity;
        // A new capture for each case, set up before the roots are made: the report of one case
        // cannot satisfy the check of the next.
        CLogCapture log;
        const std::vector<qSVertex> placed = Roots(settings, c.m_uCap);
        EXPECT_EQ(placed.size(), c.m_uRoots);
        // Runs zero times for an empty patch, so the count above is the real check there. Both
        // ends are included: a root may lie exactly on the border.
        for (const qSVertex& v : placed)
        {
            EXPECT_GE(v.m_v3Position.m_fX, c.m_v2Min.m_fX);
            EXPECT_LE(v.m_v3Position.m_fX, c.m_v2Max.m_fX);
            EXPECT_GE(v.m_v3Position.m_fZ, c.m_v2Min.m_fY);
            EXPECT_LE(v.m_v3Position.m_fZ, c.m_v2Max.m_fY);
        }
        if (c.m_pLogged)
        {
            EXPECT_TRUE(log.Contains(c.m_pLogged));
        }
    }
}

TEST(GrassFieldSettings, DistributionsThinTheRootsByTheRamp)
{
    EnsureMetaStarted();
    qCGrassFieldSettings settings;
    settings.m_v2Min = qCVec2(-5.0f, -5.0f);
    settings.m_v2Max = qCVec2(5.0f, 5.0f);
    settings.m_fDensity = 20.0f;
    // The patch is 10 x 10, so its diagonal is the square root of 200 and half of it about 7.07,
    // the distance from the centre to a corner.
    const f32 halfDiagonal = std::sqrt(200.0f) * 0.5f;
    // The mean distance from the centre, over the half diagonal.
    auto meanCentreDistance = [&](const std::vector<qSVertex>& roots) {
        // Scaled by the half diagonal, the result runs from 0 at the centre to 1 in a corner.
        // Without roots it would be 0 / 0, a NaN, and the EXPECT_LT checks on it would fail
        // instead of passing by accident.
        f32 sum = 0.0f;
        for (const qSVertex& v : roots)
            sum += std::sqrt(v.m_v3Position.m_fX * v.m_v3Position.m_fX + v.m_v3Position.m_fZ * v.m_v3Position.m_fZ);
        return sum / f32(roots.size()) / halfDiagonal;
    };
    // "None" takes every candidate whatever the ramp.
    settings.m_oDensityRamp.SetKey(0.0f, 0.0f);
    const std::vector<qSVertex> all = Roots(settings);
    // 100 units of area at density 20, with none dropped although the ramp has just been set to 0
    // at its start.
    EXPECT_EQ(all.size(), 2000u);
    // Gives the start of the ramp full weight again, as the two distributions tried next do go by
    // the ramp.
    settings.m_oDensityRamp.SetKey(0.0f, 1.0f);

    settings.m_eDistribution = qCGrassFieldSettings::Distribution_DistanceFromCenter;
    const std::vector<qSVertex> centred = Roots(settings);
    // At most 1499 of the 2000 may remain. The test sets bounds and not exact numbers, since which
    // candidates survive depends on the draws.
    EXPECT_LT(centred.size(), all.size() * 3 / 4);
    // An even spread over a square has a mean of about 0.54 on this scale, so the thinned roots
    // have to come in below roughly 0.49. The margin of 0.05 keeps a chance difference from
    // passing as an effect.
    EXPECT_LT(meanCentreDistance(centred), meanCentreDistance(all) - 0.05f);
    // Corners (beyond 0.9 of the half diagonal) keep almost nothing.
    u32 corners = 0;
    // Adds 1 for each root farther out than 0.9 x 7.07 = 6.36. A side is only 5 from the centre,
    // so such roots can lie in the corner regions alone. A few are allowed for, as thinning goes
    // by chance.
    for (const qSVertex& v : centred)
        corners += std::sqrt(v.m_v3Position.m_fX * v.m_v3Position.m_fX +
                             v.m_v3Position.m_fZ * v.m_v3Position.m_fZ) > 0.9f * halfDiagonal;
    EXPECT_LE(corners, 6u);

    // From the edge: roots crowd the middle too, none on the border itself (t = 1, weight 0).
    settings.m_eDistribution = qCGrassFieldSettings::Distribution_DistanceFromEdge;
    const std::vector<qSVertex> inner = Roots(settings);
    EXPECT_LT(inner.size(), all.size() * 3 / 4);
    EXPECT_LT(meanCentreDistance(inner), meanCentreDistance(all) - 0.05f);
}

TEST(GrassFieldSettings, CornersStayOrdered)
{
    qCGrassFieldSettings settings;
    // Here the minimum X is still 0, so the -2 asked for is raised to 0, while 4 is taken as it
    // is: the components are held separately.
    settings.SetMax(qCVec2(-2.0f, 4.0f));
    EXPECT_EQ(settings.m_v2Max, qCVec2(0.0f, 4.0f));
    // Depends on the call before, which left the maximum X at 0: the 3 asked for is brought down
    // to 0. The patch then has no width, which is allowed, as minimum and maximum may be equal.
    settings.SetMin(qCVec2(3.0f, -1.0f));
    EXPECT_EQ(settings.m_v2Min, qCVec2(0.0f, -1.0f));
}

TEST(GrassFieldSettings, StoredVersionsAndRefusedValues)
{
    EnsureMetaStarted();
    const u32 id = qCGrassFieldSettings::kTypeId;
    // Ground mode and distribution differ from what a newly made object holds, and the extra ramp
    // key makes three of two, so a value that was not read shows up as the default.
    qCGrassFieldSettings written;
    written.m_eGround = qCGrassFieldSettings::Ground_StickToGround;
    written.m_eDistribution = qCGrassFieldSettings::Distribution_DistanceFromEdge;
    written.m_v2Min = qCVec2(-3.0f, -2.0f);
    written.m_v2Max = qCVec2(4.0f, 5.0f);
    written.m_fDensity = 7.0f;
    written.m_uSeed = 99;
    written.m_oDensityRamp.SetKey(0.5f, 0.25f);
    for (u16 minor = 0; minor <= qCGrassFieldSettings::kVersionMinor; ++minor)
    {
        SCOPED_TRACE("1." + std::to_string(minor));
        // Declared outside the block so that the override ends before the load: the data is old,
        // but the class reading it is registered at its current version, and the loader learns the
        // old one only from the map passed to Load.
        CRecords records;
        {
            const COlderVersion older(qCGrassFieldSettings::GetStaticMetaClass(), minor);
            records = Save(written);
        }
        qCGrassFieldSettings read;
        // Without this entry the loader would not be told that the records were written at an
        // older minor.
        ASSERT_TRUE(Load(records, read, {{id, {1, minor}}}));
        // These values must come back from every minor; the two checks at the end of the loop
        // depend on it. At minor 0 ramp and distribution are both defaults, at 1 the ramp has its
        // three keys, at 2 the distribution is there as well.
        EXPECT_EQ(read.m_eGround, written.m_eGround);
        EXPECT_EQ(read.m_v2Min, written.m_v2Min);
        EXPECT_EQ(read.m_v2Max, written.m_v2Max);
        EXPECT_EQ(read.m_uSeed, 99u);
        // Older files keep the default ramp (two keys) and no distribution.
        EXPECT_EQ(read.m_oDensityRamp.GetKeyCount(), minor >= 1 ? 3u : 2u);
        EXPECT_EQ(read.m_eDistribution, minor >= 2 ? written.m_eDistribution : qCGrassFieldSettings::Distribution_None);
    }

    // The ground mode is the first word, the distribution the last: out of range is refused and
    // the member left as it was.
    const CRecords records = Save(written);
    // The positions are searched for from both ends, not fixed, so records of other kinds around
    // them do not matter. An integer record added before the ground mode or after the distribution
    // would make this edit the wrong value. The loops have no bound and rely on such a record
    // being there.
    size_t first = 0, last = records.size() - 1;
    while (records[first].m_cKind != 'I')
        ++first;
    while (records[last].m_cKind != 'I')
        --last;
    struct SCase
    {
        size_t m_uAt;
        i64 m_iValue;
    };
    // One value past the end and one below zero for the ground mode, and one past the end for the
    // distribution.
    const SCase bad[] = {{first, 2}, {first, -1}, {last, 3}};
    for (const SCase& c : bad)
    {
        // Each case starts from a new copy, so exactly one value is wrong and the refusal can be
        // traced to it.
        CRecords edited = records;
        const size_t at = c.m_uAt;
        edited[at].m_iValue = c.m_iValue;
        qCGrassFieldSettings read;
        CLogCapture log;
        EXPECT_FALSE(Load(edited, read));
        // Members read before the bad value keep what was read: with a bad distribution, the
        // ground mode is already the written one. With a bad ground mode it is still the default.
        EXPECT_EQ(read.m_eGround, c.m_uAt == first ? qCGrassFieldSettings::Ground_Default : written.m_eGround);
        // Holds in all the cases for two reasons: a bad ground mode stops the load before the
        // distribution is taken over, and a bad distribution is itself refused.
        EXPECT_EQ(read.m_eDistribution, qCGrassFieldSettings::Distribution_None);
    }
}

TEST(GrassComponentSettings, EveryStoredVersionReadsBack)
{
    EnsureMetaStarted();
    qCEntityCpntGrassFieldSettings written;
    written.m_fGrassValue1 = 2.0f;
    written.m_uGrassCount = 7;
    written.m_bGrassFlag = true;
    written.m_bFollowSceneWind = true;
    written.m_oGrass.m_uSeed = 5;
    written.m_oMaterial.Set("Materials"_qs, "Lit.mat.ot"_qs);
    // The number of records per minor, in rising order, so that sizes[0] belongs to 1.0. The
    // layouts are compared through it after the loop.
    std::vector<size_t> sizes;
    for (u16 minor = 0; minor <= qCEntityCpntGrassFieldSettings::kVersionMinor; ++minor)
    {
        SCOPED_TRACE("1." + std::to_string(minor));
        CRecords records;
        {
            // Only the component settings go back to an older minor; the patch settings inside
            // them are still written at their current one, which is why the map for Load names a
            // single class.
            const COlderVersion older(qCEntityCpntGrassFieldSettings::GetStaticMetaClass(), minor);
            records = Save(written);
        }
        sizes.push_back(records.size());
        qCEntityCpntGrassFieldSettings read;
        ASSERT_TRUE(Load(records, read, {{qCEntityCpntGrassFieldSettings::kTypeId, {1, minor}}}));
        EXPECT_EQ(read.m_fGrassValue1, 2.0f);
        EXPECT_TRUE(read.m_bGrassFlag);
        EXPECT_TRUE(read.m_bFollowSceneWind);
        EXPECT_EQ(read.m_oGrass.m_uSeed, 5u);
        EXPECT_EQ(read.m_oMaterial.GetName(), "Lit.mat.ot"_qs);
        // 1.0 files keep one quad per blade.
        EXPECT_EQ(read.m_uGrassCount, minor >= 1 ? 7u : 1u);
    }
    // Up to 1.2 a game-object pointer sits before the wind flag; 1.0 lacks the count.
    ASSERT_EQ(sizes.size(), 4u);
    // Traced through: 1.1 adds the count and grows, 1.2 has as many records as 1.1, and 1.3 drops
    // the pointer and shrinks. This ensures that the loop really wrote different layouts and did
    // not read the newest one four times.
    EXPECT_LT(sizes[0], sizes[1]);
    EXPECT_EQ(sizes[1], sizes[2]);
    EXPECT_GT(sizes[2], sizes[3]);

    // These settings are registered at minor 0, so there is no older layout to go through and one
    // round trip is enough.
    qCEntityCpntFuzzPlacerSettings fuzz;
    fuzz.m_fFuzzValue2 = 0.3f;
    fuzz.m_uFuzzCount = 4;
    fuzz.m_bFuzzFlag = true;
    fuzz.m_fDensity = 2.0f;
    qCEntityCpntFuzzPlacerSettings read;
    ASSERT_TRUE(Load(Save(fuzz), read));
    EXPECT_EQ(read.m_fFuzzValue2, 0.3f);
    EXPECT_EQ(read.m_uFuzzCount, 4u);
    EXPECT_TRUE(read.m_bFuzzFlag);
    EXPECT_EQ(read.m_fDensity, 2.0f);
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to fuzz/corpus: both level
// corpora get World_Grass (current layouts) and World_Grass_1_<minor> for every older minor of the
// grass component settings (their embedded patch settings at the same minor, at most their own).
TEST(GrassComponentSettings, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // Ends the test before std::string(dir) below, which must not be given a null pointer.
    ASSERT_NE(dir, nullptr);
    const u16 newest = qCEntityCpntGrassFieldSettings::kVersionMinor;
    for (u16 minor = 0; minor <= newest; ++minor)
    {
        qCGameLevel level;
        auto* grass = new qCEntitySpawnerGo;
        grass->SetName("SampleGrass"_qs);
        // The cast relies on the settings being created from the meta class of that very type; the
        // assertion after it covers a null result.
        auto* grassSettings = static_cast<qCEntityCpntGrassFieldSettings*>(
            grass->GetSettings().CreateCpntSettings(qCEntityCpntGrassFieldSettings::GetStaticMetaClass()));
        ASSERT_NE(grassSettings, nullptr);
        grassSettings->m_oGrass.m_eGround = qCGrassFieldSettings::Ground_StickToGround;
        grassSettings->m_oGrass.m_eDistribution = qCGrassFieldSettings::Distribution_DistanceFromCenter;
        grassSettings->m_uGrassCount = 2;
        level.AddGameObject(grass);
        auto* fuzz = new qCEntitySpawnerGo;
        fuzz->SetName("SampleFuzz"_qs);
        ASSERT_NE(fuzz->GetSettings().CreateCpntSettings(qCEntityCpntFuzzPlacerSettings::GetStaticMetaClass()), nullptr);
        level.AddGameObject(fuzz);
        // With the newest minor at 3 the names are World_Grass_1_0, World_Grass_1_1 and
        // World_Grass_1_2, then plain World_Grass for the current layout. Once the minor is
        // raised, a further run adds World_Grass_1_3.
        const std::string name = minor == newest ? "World_Grass" : "World_Grass_1_" + std::to_string(minor);
        qCGameLevelIdentifier identifier;
        qCGameLevelLinks links;
        // Set up after the level is complete and kept until the end of the round, so that both
        // files are written under it. The registered versions are back before the next level is
        // built.
        const COlderVersion older(qCEntityCpntGrassFieldSettings::GetStaticMetaClass(), minor);
        // The patch settings stop at minor 2 while the component goes to 3, so the smaller value
        // is taken: component minor 3 is written with patch minor 2, and not with a version the
        // patch settings do not have.
        const COlderVersion olderPatch(qCGrassFieldSettings::GetStaticMetaClass(),
                                       std::min<u16>(minor, qCGrassFieldSettings::kVersionMinor));
        // The text and the binary file are written from the same level under the same versions, so
        // the two corpora hold matching samples.
        ASSERT_TRUE(WriteLevelTextFile(&level, (std::string(dir) + "/LevelTextFuzz/" + name).c_str(), false,
                                       &identifier, &links));
        ASSERT_TRUE(WriteLevelBinaryFile(&level, (std::string(dir) + "/LevelBinaryFuzz/" + name).c_str(), false,
                                         &identifier, &links));
    }
}

TEST(GrassClasses, RegisteredUnderTheirIdsLabelsAndVersions)
{
    EnsureMetaStarted();
    // Starts from each class's own static meta class and not from a lookup by name, so it also
    // shows that the C++ class and its registered name belong together.
    struct SClass
    {
        const qIMetaClass* m_pMeta;
        const char* m_pName;
        u32 m_uTypeId;
        // Null where no label is expected; the label is then not compared at all.
        const char* m_pLabel;
        u16 m_uMinor;
    };
    const SClass classes[] = {
        {qCGrassFieldSettings::GetStaticMetaClass(), "qCGrassFieldSettings", 0x11074663u, "Grassfield settings", 2},
        {qCGrassField::GetStaticMetaClass(), "qCGrassField", 0x10FE2AA2u, nullptr, 0},
        {qCFuzzField::GetStaticMetaClass(), "qCFuzzField", 0x12C0C0D7u, nullptr, 0},
        {qCWeatherSceneContext::GetStaticMetaClass(), "qCWeatherSceneContext", 0x1196BADBu, nullptr, 0},
        {qCEntityCpntGrassFieldSettings::GetStaticMetaClass(), "qCEntityCpntGrassFieldSettings", 0x11030FDCu,
         "Grass field", 3},
        {qCEntityCpntGrassField::GetStaticMetaClass(), "qCEntityCpntGrassField", 0x11030FDDu, nullptr, 0},
        {qCEntityCpntFuzzPlacerSettings::GetStaticMetaClass(), "qCEntityCpntFuzzPlacerSettings", 0x12C0BF7Bu,
         "Fuzz Placer", 0},
        {qCEntityCpntFuzzPlacer::GetStaticMetaClass(), "qCEntityCpntFuzzPlacer", 0x12C0BF7Cu, nullptr, 0},
    };
    for (const SClass& c : classes)
    {
        SCOPED_TRACE(c.m_pName);
        ASSERT_NE(c.m_pMeta, nullptr);
        EXPECT_EQ(c.m_pMeta->GetName(), qCTStringRef<qChar>(c.m_pName));
        EXPECT_EQ(c.m_pMeta->GetTypeId(), c.m_uTypeId);
        // The same for all rows, so the table holds the minor version only.
        EXPECT_EQ(c.m_pMeta->GetClassVersion().m_u16Major, 1u);
        EXPECT_EQ(c.m_pMeta->GetClassVersion().m_u16Minor, c.m_uMinor);
        if (c.m_pLabel)
        {
            EXPECT_EQ(c.m_pMeta->GetLabel(), qCTStringRef<qChar>(c.m_pLabel));
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Shader values

template <class P>
const P& Param(const qCShaderParamSet& set, const char* name)
{
    // dynamic_cast gives null both when the set has no such parameter and when it has one of
    // another type, so a float parameter asked for as an integer is reported too.
    const auto* param = dynamic_cast<const P*>(set.FindParam(qCHashId(qCTStringRef<qChar>(name))));
    static const P none;
    EXPECT_NE(param, nullptr) << name;
    return param ? *param : none;
}

TEST(GrassShading, ParametersStartFromTheDefaultsAndChangeOnlyWithTheirValues)
{
    EnsureMetaStarted();
    qCShaderParamSet set;
    qCGrassShading shading;
    // With false no _camPos parameter is made, as the next line checks.
    shading.CreateParams(set, false);
    EXPECT_EQ(set.FindParam(qCHashId("_camPos"_qs)), nullptr);
    EXPECT_EQ(Param<qCFloatShaderParam>(set, "_grassHeight").GetValue(), 1.0f);
    EXPECT_EQ(Param<qCFloatShaderParam>(set, "_grassWidthRatio").GetValue(), 0.1f);
    EXPECT_EQ(Param<qCIntShaderParam>(set, "_grassNbQuad").GetValue(), 1);
    EXPECT_EQ(Param<qCVec3ShaderParam>(set, "_windDirection").GetValue(), qCVec3(0.0f, 0.0f, 0.0f));
    const qCVec3 speedForceFreq = Param<qCVec3ShaderParam>(set, "_windSpeedForceFreq").GetValue();
    // The three components are speed, force and frequency as the shader takes them. The wind cases
    // below show the conversion: speed times 2 pi and force divided by 100. Read backwards,
    // 15.707964 is a speed of 2.5 and 1.0 a force of 100, while the frequency of 5 is unchanged.
    EXPECT_FLOAT_EQ(speedForceFreq.m_fX, 15.707964f);
    EXPECT_FLOAT_EQ(speedForceFreq.m_fY, 1.0f);
    EXPECT_FLOAT_EQ(speedForceFreq.m_fZ, 5.0f);
    EXPECT_EQ(Param<qCMatrix4ShaderParam>(set, "_topViewProjMat").GetValue(), qCMatrix4());
    EXPECT_NE(set.FindParam(qCHashId("_collisionMap"_qs)), nullptr);

    // An unchanged value leaves its parameter alone; a changed one (NaN always is) writes it.
    auto& height = const_cast<qCFloatShaderParam&>(Param<qCFloatShaderParam>(set, "_grassHeight"));
    // Clears the mark by hand, so that IsSet tells whether a later call has written the parameter.
    // 1.0 is the starting height, so setting it again must leave the mark cleared.
    height.SetSet(false);
    EXPECT_FALSE(shading.SetGrassHeight(1.0f));
    EXPECT_FALSE(height.IsSet());
    EXPECT_TRUE(shading.SetGrassHeight(2.5f));
    EXPECT_EQ(height.GetValue(), 2.5f);
    EXPECT_TRUE(shading.SetGrassHeight(kNaN));
    // The second call with the same NaN still reports a change, because NaN is not equal to the
    // NaN already stored.
    EXPECT_TRUE(shading.SetGrassHeight(kNaN));
    EXPECT_TRUE(shading.SetGrassNbQuad(3));
    EXPECT_EQ(Param<qCIntShaderParam>(set, "_grassNbQuad").GetValue(), 3);
    EXPECT_TRUE(shading.SetGrassCameraOriented(true));
    EXPECT_TRUE(Param<qCBoolShaderParam>(set, "_grassCameraOriented").GetValue());

    // The direction is normalised unless nearly zero.
    struct SWind
    {
        qCVec3 m_v3Direction;
        qCVec3 m_v3Expected;
    };
    // (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8). The second vector is so short that it is
    // passed on as it is and not divided by its tiny length.
    const SWind winds[] = {{{3.0f, 0.0f, 4.0f}, {0.6f, 0.0f, 0.8f}}, {{0.001f, 0.0f, 0.0f}, {0.001f, 0.0f, 0.0f}}};
    for (const SWind& w : winds)
    {
        qSWeatherWind wind;
        wind.m_v3WindDirection = w.m_v3Direction;
        wind.m_fWindSpeed = 1.0f;
        wind.m_fWindForce = 50.0f;
        wind.m_fWindFrequency = 2.0f;
        shading.SetWind(wind);
        const qCVec3 direction = Param<qCVec3ShaderParam>(set, "_windDirection").GetValue();
        EXPECT_FLOAT_EQ(direction.m_fX, w.m_v3Expected.m_fX);
        EXPECT_FLOAT_EQ(direction.m_fZ, w.m_v3Expected.m_fZ);
        const qCVec3 sff = Param<qCVec3ShaderParam>(set, "_windSpeedForceFreq").GetValue();
        // Speed 1 becomes 2 pi, force 50 becomes 0.5 and frequency 2 stays 2, whichever direction
        // is given.
        EXPECT_FLOAT_EQ(sff.m_fX, 6.2831855f);
        EXPECT_FLOAT_EQ(sff.m_fY, 0.5f);
        EXPECT_FLOAT_EQ(sff.m_fZ, 2.0f);
    }
    // Takes out all that CreateParams put in, so height above refers to nothing usable from here
    // on.
    shading.ReleaseParams(set);
    EXPECT_TRUE(set.IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// Drawables and components, with the resource libraries

class GrassSceneTest : public ::testing::Test
{
protected:
    // The order counts: the database is opened before the libraries are registered. If an
    // assertion fails here, googletest leaves out the test body but still calls TearDown.
    void SetUp() override
    {
        EnsureMetaStarted();
        ASSERT_TRUE(OpenSampleResourceDatabase());
        RegisterLibraries();
        ASSERT_TRUE(m_oScene.InstallScenePartitions());
    }
    // Undoes SetUp from the users down: first the entity, whose components hold resources, then
    // the resources, then the database they come from.
    void TearDown() override
    {
        m_pEntity.reset();
        UnloadAllResources();
        CloseResourceDatabase();
    }
    // Builds an entity with a single component from settings and puts it into the scene. The
    // entity works on the caller's object, which is why tests can change settings afterwards and
    // see the effect at the next phase, and why they reset m_pEntity before their local settings
    // end. Returns the component made for settings; callers check for null and cast it to the type
    // that belongs to the settings.
    qIEntityCpnt* Spawn(qIEntityCpntSettings& settings, const qCVec3& position)
    {
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&settings);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        // Host, components and position are all set before EnterScene, so the component starts out
        // with them.
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(list);
        m_pEntity->SetPosition(position, "test");
        m_pEntity->EnterScene();
        return m_pEntity->FindCpntBySettings(&settings);
    }

    // Declared before m_pEntity on purpose: members are destroyed in reverse order, and the entity
    // holds pointers to both the scene and the host.
    qCGameScene m_oScene;
    CTestEntityHost m_oHost;
    std::unique_ptr<qCEntity> m_pEntity;
};

qSVertex At(f32 x, f32 z)
{
    // The empty braces set the remaining vertex members to zero, so only the position differs
    // between roots.
    qSVertex v{};
    v.m_v3Position = qCVec3(x, 0.0f, z);
    return v;
}

TEST(FuzzFieldCells, ACoordinateFallsInTheCellBelowIt)
{
    // Cells are 100 wide and rounding goes down, not towards zero: -0.5 is in cell -1, and -100
    // still is, while -100.1 is in -2. NaN goes to cell 0, and values beyond the integer range
    // stop at its ends, since converting such a float directly is undefined in C++. The lowest
    // integer is written as a subtraction because 2147483648 does not fit an int.
    const std::pair<f32, i32> cases[] = {{-0.5f, -1}, {99.9f, 0},  {100.0f, 1},          {-100.0f, -1},
                                         {-100.1f, -2}, {kNaN, 0}, {1e30f, 2147483647}, {-1e30f, -2147483647 - 1}};
    for (const auto& [v, cell] : cases)
        EXPECT_EQ(qCFuzzField::CellOf(v), cell) << v;
}

// The collision map is the target of the main view's "Top View Layer"; without that layer, the
// render module's default texture (none here, without a module).
TEST_F(GrassSceneTest, CollisionMapIsTheMainViewsTopViewTarget)
{
    qCRenderPipeline pipeline;
    auto* other = new qCViewRenderLayer;
    // A near miss on purpose: a layer with a target and a texture whose name is only the beginning
    // of the one looked for. It must not be picked.
    other->SetName("Top View"_qs);
    other->m_oTarget = CreateDynamicRenderTarget();
    other->m_oTarget->m_aColorTextures[0] = CreateColorTexture(0xFF0000FFu);
    pipeline.AddLayer(other);
    // The main view pipeline is global and pipeline is local to this test, so the old value is put
    // back at the end; otherwise later code would follow a pointer to a destroyed object.
    qCRenderPipeline* previous = GetMainViewPipeline();
    SetMainViewPipeline(&pipeline);
    qCShaderParamSet set;
    qCGrassShading shading;
    shading.CreateParams(set, true);
    EXPECT_EQ(Param<qCTextureShaderParam>(set, "_collisionMap").GetValue().Get(), nullptr);

    auto* top = new qCViewRenderLayer;
    top->SetName("Top View Layer"_qs);
    top->m_oTarget = CreateDynamicRenderTarget();
    const qCTexturePtr map = CreateColorTexture(0xFF00FF00u);
    top->m_oTarget->m_aColorTextures[0] = map;
    pipeline.AddLayer(top);
    // The layer was added after CreateParams had bound the map, so the binding is asked for again.
    // The check goes by texture pointer, not by colour.
    shading.BindCollisionMap();
    EXPECT_EQ(Param<qCTextureShaderParam>(set, "_collisionMap").GetValue().Get(), map.Get());
    shading.ReleaseParams(set);
    SetMainViewPipeline(previous);
}

TEST_F(GrassSceneTest, FuzzFieldCutsItsRootsIntoCellsNewestFirst)
{
    qCFuzzField field;
    field.Init();
    ASSERT_NE(field.GetNode(), nullptr);
    EXPECT_TRUE(field.GetNode()->IsEnabled());
    qCTVector<qSVertex> roots;
    for (const qSVertex& v : {At(1, 1), At(150, 1), At(2, 2), At(-0.5f, 3), At(160, 5)})
        roots.Append(v);
    // Traced with cells of 100: X 1 and 2 fall in cell 0, 150 and 160 in cell 1, -0.5 in cell -1.
    // All Z values are in cell 0. The cells are made in the order in which their first root
    // appears.
    field.Build(roots);
    // Cells (0, 0), (1, 0), (-1, 0): the last one made comes first.
    ASSERT_EQ(field.GetCellObjects().GetCount(), 3u);
    ASSERT_EQ(field.GetCellGeometries().GetCount(), 3u);
    // Given in the field's order, newest cell first: one root in cell -1, two in cell 1, two in
    // cell 0. Within a cell the roots keep their input order, so 150 comes before 160 and 1 before
    // 2.
    const u32 expected[3] = {1, 2, 2};
    const f32 firstX[3] = {-0.5f, 150.0f, 1.0f};
    for (u32 i = 0; i < 3; ++i)
    {
        const qCGraphic3dObject* object = field.GetCellObjects()[i];
        EXPECT_EQ(object->GetNode(), field.GetNode());
        // All cells point at the one override of the field, so a shader value changed there
        // applies to each of them without visiting the cells.
        EXPECT_EQ(object->m_apOverrides[0], &field.GetOverride());
        const qSTriangleMesh& points =
            *field.GetCellGeometries()[i]->m_vMeshes[0]->m_pMeshBuffer->m_oMeshSet.GetFirstMesh();
        EXPECT_EQ(points.GetNbVertices(), expected[i]);
        // The mesh carries bare points, one vertex per root, and no triangles.
        EXPECT_EQ(points.GetNbTriangles(), 0u);
        EXPECT_EQ(points.m_vVertices[0].m_v3Position.m_fX, firstX[i]);
    }
    // Another build replaces every cell; none leaves nothing.
    field.Build(qCTVector<qSVertex>());
    EXPECT_TRUE(field.GetNode()->GetObjects().IsEmpty());
    field.Build(roots);
    // Called while there are cells, so it has something to take down: objects and node must both
    // be gone afterwards.
    field.Uninit();
    EXPECT_EQ(field.GetNode(), nullptr);
    EXPECT_EQ(field.GetCellObjects().GetCount(), 0u);
}

TEST_F(GrassSceneTest, GrassFieldComponentGrowsItsPatchAtTheEntityAndTakesTheSceneWind)
{
    qCWeatherSceneContext* weather = m_oScene.CreateContext<qCWeatherSceneContext>();
    qCEntityCpntGrassFieldSettings settings;
    // Without it the component would not take part in the last phase, where the updates below
    // happen.
    settings.m_bInitiallyActive = true;
    settings.m_oGrass.m_v2Min = qCVec2(-1.0f, -1.0f);
    settings.m_oGrass.m_v2Max = qCVec2(1.0f, 2.0f);
    settings.m_oGrass.m_fDensity = 5.0f;
    settings.m_fGrassValue1 = 0.5f;
    settings.m_bFollowSceneWind = true;
    auto* grass = static_cast<qCEntityCpntGrassField*>(Spawn(settings, qCVec3(3.0f, 1.0f, -2.0f)));
    ASSERT_NE(grass, nullptr);
    const qCGrassField& field = grass->GetField();
    ASSERT_NE(field.GetNode(), nullptr);
    // The node hangs under the scene root and not under the entity, so it does not move along by
    // itself; the update carries the position over, as checked below.
    EXPECT_EQ(field.GetNode()->GetParent(), &m_oScene.GetSceneGraph().GetRoot());
    // Entering the scene only marks the mesh as due. The roots are made in the first run of the
    // last phase, after which both dirty marks are cleared.
    EXPECT_TRUE(field.IsMeshDirty());
    EXPECT_TRUE(grass->IsPhaseRegistered(EntityPhase_Last));

    // The wind of an active weather context; the values and position reach the field.
    qSWeatherWind wind;
    wind.m_v3WindDirection = qCVec3(0.0f, 0.0f, 2.0f);
    weather->Push(wind, true);
    m_oHost.RunPhase(EntityPhase_Last, 0.02f);
    EXPECT_EQ(field.GetNode()->GetPosition(), qCVec3(3.0f, 1.0f, -2.0f));
    EXPECT_FALSE(field.IsMeshDirty());
    EXPECT_FALSE(field.IsBoundsDirty());
    // The patch is 2 x 3, and at density 5 that makes 30 roots.
    EXPECT_EQ(field.GetMeshBuffer()->m_oMeshSet.GetFirstMesh()->GetNbVertices(), 30u);
    const qCBox3& box = field.GetGraphicObject()->GetLocalBox();
    // The box is that of the patch in local space, not of the roots that happened to be drawn,
    // with the blade height of 0.5 on top. The entity's position is in the node and does not enter
    // here.
    EXPECT_EQ(box.m_v3Min, qCVec3(-1.0f, 0.0f, -1.0f));
    EXPECT_EQ(box.m_v3Max, qCVec3(1.0f, 0.5f, 2.0f));
    const qCShaderParamSet& params = field.GetOverride().m_oPxParams;
    EXPECT_EQ(Param<qCFloatShaderParam>(params, "_grassHeight").GetValue(), 0.5f);
    // The pushed direction (0, 0, 2) arrives normalised.
    EXPECT_EQ(Param<qCVec3ShaderParam>(params, "_windDirection").GetValue(), qCVec3(0.0f, 0.0f, 1.0f));
    // No main view: the top-view matrix keeps its value.
    EXPECT_EQ(Param<qCMatrix4ShaderParam>(params, "_topViewProjMat").GetValue(), qCMatrix4());

    // A context whose settings are not active, or a component that does not follow it: calm.
    for (bool active : {false, true})
    {
        weather->Push(wind, active);
        // Each round leaves just one reason for calm: first the component follows but the context
        // is inactive, then the context is active but the component does not follow.
        settings.m_bFollowSceneWind = active ? false : true;
        m_oHost.RunPhase(EntityPhase_Last, 0.02f);
        EXPECT_EQ(Param<qCVec3ShaderParam>(params, "_windDirection").GetValue(), qCVec3(0.0f, 0.0f, 0.0f));
        // Calm means the default speed with a zero direction, not a speed of zero: this is the
        // same value the parameters start from.
        EXPECT_FLOAT_EQ(Param<qCVec3ShaderParam>(params, "_windSpeedForceFreq").GetValue().m_fX, 15.707964f);
    }

    // A new height renews the bounds, not the roots; deactivated, nothing more is updated.
    settings.m_fGrassValue1 = 2.0f;
    // The changed settings only take effect when the phase runs, as the component reads them
    // there.
    m_oHost.RunPhase(EntityPhase_Last, 0.02f);
    EXPECT_EQ(field.GetGraphicObject()->GetLocalBox().m_v3Max.m_fY, 2.0f);
    EXPECT_EQ(field.GetMeshBuffer()->m_oMeshSet.GetFirstMesh()->GetNbVertices(), 30u);
    grass->Deactivate();
    EXPECT_FALSE(grass->IsPhaseRegistered(EntityPhase_Last));
    settings.m_fGrassValue1 = 4.0f;
    m_oHost.RunPhase(EntityPhase_Last, 0.02f);
    // The height stays at 2 although the settings say 4, as the deactivated component no longer
    // runs in the phase.
    EXPECT_EQ(Param<qCFloatShaderParam>(params, "_grassHeight").GetValue(), 2.0f);

    // Taking down the entity must also remove the node from the scene root, since the entity's own
    // node is not its parent. It also has to happen before the local settings end.
    m_pEntity.reset();
    EXPECT_TRUE(m_oScene.GetSceneGraph().GetRoot().GetChildren().IsEmpty());
}

// Loading the settings leaves the material alone; the field resolves it once it is given it.
TEST_F(GrassSceneTest, TheMaterialIsResolvedByTheFieldNotByTheSettings)
{
    qCEntityCpntGrassFieldSettings grass;
    qCEntityCpntFuzzPlacerSettings fuzz;
    fuzz.m_oSourceGeometry.Set("Meshes"_qs, "Plane.ogeo"_qs);
    for (qIEntityCpntSettings* settings : {static_cast<qIEntityCpntSettings*>(&grass),
                                           static_cast<qIEntityCpntSettings*>(&fuzz)})
    {
        // Both settings are handled through their common base, so comparing addresses tells which
        // one this is and which material belongs to it.
        qCMaterialRef& material = settings == &grass ? grass.m_oMaterial : fuzz.m_oMaterial;
        material.Set("Materials"_qs, "Lit.mat.ot"_qs);
        settings->LoadResources(nullptr);
        EXPECT_EQ(material.Get(), nullptr);
    }
    // Unlike the material, the source geometry is loaded by the settings themselves.
    EXPECT_NE(fuzz.m_oSourceGeometry.Get(), nullptr);

    grass.m_bInitiallyActive = true;
    auto* component = static_cast<qCEntityCpntGrassField*>(Spawn(grass, qCVec3(0.0f, 0.0f, 0.0f)));
    ASSERT_NE(component, nullptr);
    // The material must be resolved by the end of the first update, without the settings having
    // loaded it.
    m_oHost.RunPhase(EntityPhase_Last, 0.02f);
    EXPECT_NE(component->GetField().GetMaterial().Get(), nullptr);
    // The component goes first, so nothing drawn still uses the resources when the settings unload
    // them.
    m_pEntity.reset();
    grass.UnloadResources();
    fuzz.UnloadResources();
}

TEST_F(GrassSceneTest, FuzzPlacerDrawsItsPointsAndForwardsChangedValues)
{
    qCEntityCpntFuzzPlacerSettings settings;
    settings.m_bInitiallyActive = true;
    settings.m_fDensity = 2.0f;
    settings.m_oSourceGeometry.Set("Meshes"_qs, "Plane.ogeo"_qs);
    // Spawn does not load resources, so the geometry is loaded here before the component is built
    // from it.
    settings.m_oSourceGeometry.Load();
    ASSERT_NE(settings.m_oSourceGeometry.Get(), nullptr);
    auto* placer = static_cast<qCEntityCpntFuzzPlacer*>(Spawn(settings, qCVec3(0.0f, 0.0f, 0.0f)));
    ASSERT_NE(placer, nullptr);
    const qCFuzzField& field = placer->GetField();
    ASSERT_NE(field.GetNode(), nullptr);
    // Here the node hangs under the entity's own node, unlike that of the grass field, so it
    // follows the entity by itself.
    EXPECT_EQ(field.GetNode()->GetParent(), &m_pEntity->GetNode());
    // The points went to the field at Init.
    ASSERT_GT(placer->GetPoints().GetCount(), 0u);
    EXPECT_FALSE(placer->ArePointsChanged());
    // Adds up the vertices over all cells: the sum equals the number of points only if the cutting
    // neither drops a point nor puts one into two cells.
    u32 drawn = 0;
    for (const qCGeometryPtr& cell : field.GetCellGeometries())
        drawn += cell->m_vMeshes[0]->m_pMeshBuffer->m_oMeshSet.GetFirstMesh()->GetNbVertices();
    EXPECT_EQ(drawn, placer->GetPoints().GetCount());

    // GetField gives a const field, while this access to the override needs a non-const one; the
    // parameters are only read.
    const qCShaderParamSet& params = const_cast<qCFuzzField&>(field).GetOverride().m_oPxParams;
    const qCGraphic3dObject* cell = field.GetCellObjects()[0];
    settings.m_fFuzzValue2 = 0.4f;
    settings.m_uFuzzCount = 3;
    m_oHost.RunPhase(EntityPhase_Last, 0.02f);
    EXPECT_EQ(Param<qCFloatShaderParam>(params, "_grassWidthRatio").GetValue(), 0.4f);
    EXPECT_EQ(Param<qCIntShaderParam>(params, "_grassNbQuad").GetValue(), 3);
    // The same object as before the update: new shader values go through the shared override and
    // do not make the field rebuild its cells.
    EXPECT_EQ(field.GetCellObjects()[0], cell);

    // The entity was built from this geometry and from the local settings, so it goes before the
    // reference is released.
    m_pEntity.reset();
    settings.m_oSourceGeometry.Release();
}
} // namespace GrassFieldTests
