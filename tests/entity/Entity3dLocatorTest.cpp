/*
 * Places locators and transform listeners on a small test entity and compares the resulting
 * positions and matrices with values worked out by hand. The fixture tests share one flow: fill
 * the settings, bind to the entity, enter the scene, read the result, leave. Two tests bind before
 * entering and one after it, and some change a global value in between to see it arrive. The
 * remaining tests need no entity: they record settings, read them back under older version numbers
 * or with a spoiled record, or turn a matrix into picker values and back.
 */
#include "EntityTestSupport.h"

#include "entity/Entity3dLocator.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// The key that ties a picker to a scene value: the tests pass it to DeclareValue, SetValue and
// SetGlobalSource alike.
constexpr i32 kGlobalId = 0x1508E9C4;

// Compares by component with a tolerance, because the expected values are exact while the computed
// ones pass through matrix products.
void ExpectVec(const qCVec3& actual, const qCVec3& expected)
{
    EXPECT_NEAR(actual.m_fX, expected.m_fX, 1e-5f);
    EXPECT_NEAR(actual.m_fY, expected.m_fY, 1e-5f);
    EXPECT_NEAR(actual.m_fZ, expected.m_fZ, 1e-5f);
}

// Target for the listener's change callback. The call count shows whether a change was reported at
// all, which the last matrix alone could not tell.
struct CMatrixLog
{
    void OnMatrix(const qCMatrix4& matrix)
    {
        m_mLast = matrix;
        ++m_uCalls;
    }
    qCMatrix4 m_mLast;
    u32 m_uCalls = 0;
};

// Each test gets a fresh entity at (1, 2, 3) with scale 2, so offsets and inherited scales show up
// as factors of two in the expected numbers.
class Entity3dLocatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // The list holds a pointer to the fixture's own settings and has to be filled before Build
        // receives it.
        m_vpSettings.Append(&m_oCpnt);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(m_vpSettings);
        m_pEntity->SetPositionRaw(qCVec3(1.0f, 2.0f, 3.0f), "");
        m_pEntity->SetScale(qCVec3(2.0f, 2.0f, 2.0f));
    }
    // Destroys the entity while the scene, host and settings it was built with still exist.
    void TearDown() override { m_pEntity.reset(); }

    qIGameScene m_oScene;
    CTestEntityHost m_oHost;
    CJournalCpntSettings m_oCpnt{"Cpnt"};
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    // Declared last, so that even without TearDown it would be destroyed before the members it was
    // given pointers to.
    std::unique_ptr<qCEntity> m_pEntity;
};
} // namespace

TEST_F(Entity3dLocatorTest, LocatorsPlaceOnTheEntityNode)
{
    using P = qCEntity3dTransformPicker;
    // The entity sits at (1, 2, 3) with unrotated axes of length 2.
    struct SCase
    {
        const char* name;
        // WorldPositionValue replaces the node's translation, while WorldDecalValue adds to it: a
        // picked x of 10 ends at 1 + 10 = 11 with y and z still 2 and 3.
        qSEntityLocatorPositionOverride::EType position;
        // Both orientation overrides give axes of length 1 even without a scale override, so the
        // node's scale of 2 is lost with its rotation.
        qSEntityLocatorOrientationOverride::EType orientation;
        // ScaleValue sets the axis length outright: 3 gives axes of length 3, not 3 * 2 = 6.
        qSEntityLocatorScaleOverride::EType scale;
        // Measured along the located frame's axes, so (1, 0, 0) moves x by 2: from 1 to 3 on the
        // node, and from 10 to 12 on a world position.
        qCVec3 offset;     // offset translation
        // Multiplies the node's scale. A zero is held at 0.005, which on axes of length 2 gives
        // the 0.01 of the last case.
        f32 offsetScale;   // uniform
        // Written to both the position and the orientation value; the overrides of the case decide
        // which of them has an effect.
        qCVec3 value;      // picked position or direction
        f32 scaleValue;
        qCVec3 expectedPosition;
        // Rows 0 to 2 are the axes, whose length carries the scale, and row 3 is the translation.
        // Row 3 repeats expectedPosition because ComputePosition and ComputeMatrix have to agree.
        qCVec3 expectedRows[4];
    } const kCases[] = {
        {"the node itself", qSEntityLocatorPositionOverride::None, qSEntityLocatorOrientationOverride::None,
         qSEntityLocatorScaleOverride::None, {0, 0, 0}, 1.0f, {0, 0, 0}, 1.0f, {1, 2, 3},
         {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {1, 2, 3}}},
        {"offset in the node's axes", qSEntityLocatorPositionOverride::None, qSEntityLocatorOrientationOverride::None,
         qSEntityLocatorScaleOverride::None, {1, 0, 0}, 1.0f, {0, 0, 0}, 1.0f, {3, 2, 3},
         {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {3, 2, 3}}},
        {"world position", qSEntityLocatorPositionOverride::WorldPositionValue, qSEntityLocatorOrientationOverride::None,
         qSEntityLocatorScaleOverride::None, {1, 0, 0}, 1.0f, {10, 0, 0}, 1.0f, {12, 0, 0},
         {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {12, 0, 0}}},
        {"decal position", qSEntityLocatorPositionOverride::WorldDecalValue, qSEntityLocatorOrientationOverride::None,
         qSEntityLocatorScaleOverride::None, {0, 0, 0}, 1.0f, {10, 0, 0}, 1.0f, {11, 2, 3},
         {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {11, 2, 3}}},
        {"looking straight up uses the other basis", qSEntityLocatorPositionOverride::None,
         qSEntityLocatorOrientationOverride::WorldAtValue, qSEntityLocatorScaleOverride::None, {0, 0, 0}, 1.0f,
         {0, 1, 0}, 1.0f, {1, 2, 3}, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}, {1, 2, 3}}},
        {"a degenerate direction looks along z", qSEntityLocatorPositionOverride::None,
         qSEntityLocatorOrientationOverride::WorldAtValue, qSEntityLocatorScaleOverride::None, {0, 0, 0}, 1.0f,
         {0, 0, 0}, 1.0f, {1, 2, 3}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}}},
        {"locator orientation drops the scale", qSEntityLocatorPositionOverride::None,
         qSEntityLocatorOrientationOverride::LocatorOrientation, qSEntityLocatorScaleOverride::None, {0, 0, 0}, 1.0f,
         {0, 0, 0}, 1.0f, {1, 2, 3}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 2, 3}}},
        {"a scale value replaces the node's scale", qSEntityLocatorPositionOverride::None,
         qSEntityLocatorOrientationOverride::None, qSEntityLocatorScaleOverride::ScaleValue, {0, 0, 0}, 1.0f,
         {0, 0, 0}, 3.0f, {1, 2, 3}, {{3, 0, 0}, {0, 3, 0}, {0, 0, 3}, {1, 2, 3}}},
        {"a tiny scale is raised to 0.01", qSEntityLocatorPositionOverride::None,
         qSEntityLocatorOrientationOverride::None, qSEntityLocatorScaleOverride::ScaleValue, {0, 0, 0}, 1.0f,
         {0, 0, 0}, 0.001f, {1, 2, 3}, {{0.01f, 0, 0}, {0, 0.01f, 0}, {0, 0, 0.01f}, {1, 2, 3}}},
        {"a zero offset scale is kept at 0.005", qSEntityLocatorPositionOverride::None,
         qSEntityLocatorOrientationOverride::None, qSEntityLocatorScaleOverride::None, {0, 0, 0}, 0.0f, {0, 0, 0},
         1.0f, {1, 2, 3}, {{0.01f, 0, 0}, {0, 0.01f, 0}, {0, 0, 0.01f}, {1, 2, 3}}},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        qCEntity3dLocatorSettings settings;
        settings.SetOwner(&m_oCpnt);
        settings.m_ePositionOverride = c.position;
        settings.m_eOrientationOverride = c.orientation;
        settings.m_eScaleOverride = c.scale;
        settings.m_oPositionValue.m_oDefault.SetVec3(c.value.m_fX, c.value.m_fY, c.value.m_fZ);
        settings.m_oOrientationValue.m_oDefault.SetVec3(c.value.m_fX, c.value.m_fY, c.value.m_fZ);
        settings.m_oScaleValue.m_oDefault.SetFloat(c.scaleValue);
        settings.m_oOffset.m_aoValues[P::PositionX].m_oDefault.SetFloat(c.offset.m_fX);
        // Setting ScaleX is enough for three axes because a picker starts with uniform scale on.
        settings.m_oOffset.m_aoValues[P::ScaleX].m_oDefault.SetFloat(c.offsetScale);

        qCEntity3dLocator locator;
        locator.Bind(m_pEntity.get(), settings);
        m_pEntity->EnterScene();
        qCVec3 position;
        locator.ComputePosition(position);
        ExpectVec(position, c.expectedPosition);
        qCMatrix4 matrix;
        // True includes the offset; the relative matrix test passes false to get the node's frame
        // without it.
        locator.ComputeMatrix(matrix, true);
        for (u32 row = 0; row < 4; ++row)
            ExpectVec(matrix.GetRow(row), c.expectedRows[row]);
        m_pEntity->LeaveScene();
        // The entity is shared by the cases while locator and settings die with each pass, so
        // nothing of them may stay registered on it.
        locator.Unbind();
        EXPECT_TRUE(m_pEntity->GetRuntimePickers().IsEmpty());
        EXPECT_TRUE(m_pEntity->m_vEnteredSceneListeners.IsEmpty());
    }
}

TEST_F(Entity3dLocatorTest, TransformListenerFollowsPickedValuesInTheScene)
{
    using P = qCEntity3dTransformPicker;
    auto* globals = m_oScene.CreateContext<qCGlobalEntityValueSceneContext>();
    globals->DeclareValue(kGlobalId, qCEntityValueUnion(4.0f), "Offset"_qs, ""_qs);
    qCEntity3dTransformPicker picker;
    picker.SetOwner(&m_oCpnt);
    picker.m_aoValues[P::PositionY].SetGlobalSource(kGlobalId);
    // With uniform scale on, ScaleX would stand for the z axis too and the value set for ScaleZ
    // would not show.
    picker.m_bUniformScale = false;
    // Too small in magnitude: it is raised to 0.005 but keeps its sign, hence the -0.005 expected
    // below.
    picker.m_aoValues[P::ScaleZ].m_oDefault.SetFloat(-0.001f);

    // Lives outside the block because the listener calls into it and its count is read after the
    // listener is gone.
    CMatrixLog log;
    {
        qCEntity3dTransformListener listener;
        listener.SetChangeCallback(qCEntity3dTransformListener::ChangeCallback::FromMember<&CMatrixLog::OnMatrix>(&log));
        listener.Bind(m_pEntity.get(), picker);
        m_pEntity->EnterScene();
        // Entering rebuilds without telling the owner.
        EXPECT_EQ(log.m_uCalls, 0u);
        ExpectVec(listener.GetMatrix().GetTranslation(), {0, 4, 0});
        ExpectVec(listener.GetMatrix().GetRow(2), {0, 0, -0.005f});
        globals->SetValue(kGlobalId, qCEntityValueUnion(6.0f));
        // In the scene, one change of the global gives one call, and the matrix passed already
        // holds the new y of 6.
        EXPECT_EQ(log.m_uCalls, 1u);
        ExpectVec(log.m_mLast.GetTranslation(), {0, 6, 0});
        m_pEntity->LeaveScene();
        // The listener is still bound here, but out of the scene a change is not reported, so the
        // count stays at 1.
        globals->SetValue(kGlobalId, qCEntityValueUnion(7.0f));
        EXPECT_EQ(log.m_uCalls, 1u);
        // Unbound while in the scene: nothing of the listener is left with the entity.
        m_pEntity->EnterScene();
    }
    // The listener's destructor has just run without an explicit unbind and must have removed its
    // pickers from the entity.
    EXPECT_TRUE(m_pEntity->GetRuntimePickers().IsEmpty());
    m_pEntity->LeaveScene();
    EXPECT_EQ(log.m_uCalls, 1u);
}

TEST_F(Entity3dLocatorTest, ALocatorBoundInTheSceneTakesItsOffsetAtOnce)
{
    using P = qCEntity3dTransformPicker;
    auto* globals = m_oScene.CreateContext<qCGlobalEntityValueSceneContext>();
    globals->DeclareValue(kGlobalId, qCEntityValueUnion(1.0f), "Offset"_qs, ""_qs);
    qCEntity3dLocatorSettings settings;
    settings.SetOwner(&m_oCpnt);
    settings.m_oOffset.m_aoValues[P::PositionX].SetGlobalSource(kGlobalId);
    // Entering before Bind means no scene entry follows to trigger a first build; Bind itself has
    // to fetch the global value.
    m_pEntity->EnterScene();
    qCEntity3dLocator locator;
    locator.Bind(m_pEntity.get(), settings);
    // Axes of length 2 at (1, 2, 3): an offset of 1 along x, then 2.
    qCVec3 position;
    locator.ComputePosition(position);
    ExpectVec(position, {3, 2, 3});
    // No new Bind follows: the next ComputePosition must see the change, giving x = 1 + 2 * 2 = 5.
    globals->SetValue(kGlobalId, qCEntityValueUnion(2.0f));
    locator.ComputePosition(position);
    ExpectVec(position, {5, 2, 3});
    m_pEntity->LeaveScene();
    locator.Unbind();
    EXPECT_TRUE(m_pEntity->m_vEnteredSceneListeners.IsEmpty());
}

TEST(Entity3dLocatorStoredForm, OlderLocatorsAreUpgradedAndBadOverridesRefused)
{
    EnsureMetaStarted();
    using P = qCEntity3dTransformPicker;
    qCEntity3dLocatorSettings source;
    source.m_eScaleOverride = qSEntityLocatorScaleOverride::ScaleValue;
    source.m_oScaleValue.m_oDefault.SetFloat(2.0f);
    source.m_oOffset.m_bUniformScale = false;
    source.m_ePositionOverride = qSEntityLocatorPositionOverride::WorldDecalValue;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));

    struct SCase
    {
        // Version 5 reads the values as stored. Version 4 moves the scale value of 2 into the
        // three offset scales and leaves 1 in its place, so the scale is not applied twice.
        u16 version;
        f32 offsetScale, scaleValue;
    } const kCases[] = {{5, 1.0f, 2.0f}, {4, 2.0f, 1.0f}};
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.version);
        CRecordingLoader loader(records);
        // One recording serves both cases; just the version the loader reports for this type
        // differs.
        loader.m_FileVersions[qCEntity3dLocatorSettings::kTypeId] = {1, c.version};
        qCEntity3dLocatorSettings read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_EQ(read.m_ePositionOverride, qSEntityLocatorPositionOverride::WorldDecalValue);
        EXPECT_EQ(read.m_eScaleOverride, qSEntityLocatorScaleOverride::ScaleValue);
        for (u32 i = P::ScaleX; i < P::ValueCount; ++i)
            EXPECT_EQ(read.m_oOffset.GetDefault(P::EValue(i)), c.offsetScale);
        EXPECT_EQ(read.m_oScaleValue.m_oDefault.GetFloat(), c.scaleValue);
    }

    // The position override follows the legacy matrix's sixteen floats; 3 is past its last value.
    CRecords bad = records;
    // Finds the record after the first run of sixteen floats. Any other kind resets the count, and
    // the loop's last increment steps past the run: floats at 10 to 25 leave the index at 26.
    size_t floats = 0, at = 0;
    for (; at < bad.size() && floats < 16; ++at)
        floats = bad[at].m_cKind == 'F' ? floats + 1 : 0;
    ASSERT_LT(at, bad.size());
    // Makes sure the search hit the position override, stored as 2 for WorldDecalValue, before it
    // is spoiled; otherwise the load could fail for another reason.
    ASSERT_EQ(bad[at].m_cKind, 'U');
    ASSERT_EQ(bad[at].m_uValue, 2u);
    bad[at].m_uValue = 3;
    CRecordingLoader loader(bad);
    qCEntity3dLocatorSettings read;
    EXPECT_FALSE(loader.SerializeRoot(&read, "Root"));
}

TEST_F(Entity3dLocatorTest, RelativeMatrixIsExpressedInTheReferenceFrame)
{
    using P = qCEntity3dTransformPicker;
    qCEntity3dLocatorSettings settings;
    settings.m_oOffset.m_aoValues[P::PositionX].m_oDefault.SetFloat(1.0f);
    settings.m_oOffset.m_aoValues[P::RotationY].m_oDefault.SetFloat(0.5f);
    // Declared after the settings and destroyed before TearDown, so both settings and entity
    // outlive the binding.
    qCEntity3dLocator locator;
    locator.Bind(m_pEntity.get(), settings);
    m_pEntity->EnterScene();
    // Seen from the entity's own node, the located frame is the offset itself.
    qCMatrix4 node, relative;
    locator.ComputeMatrix(node, false);
    locator.ComputeRelativeMatrix(relative, node);
    const qCMatrix4& offset = locator.GetOffset().GetMatrix();
    for (u32 row = 0; row < 4; ++row)
        ExpectVec(relative.GetRow(row), offset.GetRow(row));
    // The offset stays 1 although the node's axes make it 2 in the world: expressing it in the
    // node's frame cancels the scale and the position.
    ExpectVec(relative.GetTranslation(), {1, 0, 0});
    m_pEntity->LeaveScene();
}

TEST(Entity3dLocatorStoredForm, NodeLocatorsAnswerToTheirFormerNamesAndDropTheVersionOneFlag)
{
    EnsureMetaStarted();
    for (const char* former : {"qCAnimaticMeshLocator", "qC3dGraphicObjectCpntLocator", "qCEntity3dNodeLocator"})
    {
        SCOPED_TRACE(former);
        qCEntity3dNodeCpntLocatorSettings settings;
        qSClassInfoUpgrade record;
        record.m_sFileName.Assign(qCTStringRef<qChar>(former));
        // Rewrites the record in place, so a former name comes back with the current class name
        // and type id.
        ASSERT_TRUE(settings.UpgradeClassInfo(record));
        EXPECT_TRUE(record.m_sFileName == "qCEntity3dNodeCpntLocatorSettings"_qs);
        EXPECT_EQ(record.m_uFileId, qCEntity3dNodeCpntLocatorSettings::kTypeId);
    }

    qCEntity3dNodeCpntLocatorSettings source;
    source.m_sNodeName.Assign("Hand"_qs);
    source.m_mOffset.SetTranslation(qCVec3(4.0f, 5.0f, 6.0f));
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    // The offset matrix is stored as sixteen separate entries, the fourth column included.
    EXPECT_EQ(std::count_if(records.begin(), records.end(), [](const CRecord& r) { return r.m_sLabel == "value[]"; }), 16);
    CRecords versionOne = records;
    // A version 1 recording is the current one plus a trailing flag, so the shared part needs no
    // second source object.
    versionOne.push_back(CRecord{'B', "", 1, 0, 0.0f, {}, {}, {}});
    struct SCase
    {
        u16 version;
        const CRecords* records;
    } const kCases[] = {{2, &records}, {1, &versionOne}};
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.version);
        CRecordingLoader loader(*c.records);
        loader.m_FileVersions[qCEntity3dNodeCpntLocatorSettings::kTypeId] = {1, c.version};
        qCEntity3dNodeCpntLocatorSettings read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_TRUE(read.m_sNodeName == "Hand"_qs);
        EXPECT_EQ(read.m_mOffset.GetTranslation().m_fZ, 6.0f);
        // Reading has to end exactly at the last record: version 1 must consume the extra flag
        // although its value is dropped, and version 2 must not look for one.
        EXPECT_EQ(loader.GetPosition(), c.records->size());
    }
}

TEST(Entity3dTransformPicker, SetFromMatrixRoundTripsAScaledMatrix)
{
    using P = qCEntity3dTransformPicker;
    qCMatrix4 source;
    source.SetRotationEuler(qCVec3(0.3f, -0.5f, 1.1f));
    const f32 scale[3] = {2.0f, 3.0f, 0.5f};
    for (u32 row = 0; row < 3; ++row)
        for (u32 column = 0; column < 3; ++column)
            source.m_af[row][column] *= scale[row];
    source.SetTranslation(qCVec3(1.0f, -2.0f, 3.0f));

    P picker;
    ASSERT_TRUE(picker.m_bUniformScale);
    picker.SetFromMatrix(source);
    // The three scales differ, so the flag must go off or ScaleX would be used for y and z as
    // well.
    EXPECT_FALSE(picker.m_bUniformScale);
    EXPECT_NEAR(picker.GetDefault(P::ScaleX), 2.0f, 1e-6f);
    EXPECT_NEAR(picker.GetDefault(P::ScaleY), 3.0f, 1e-6f);
    EXPECT_NEAR(picker.GetDefault(P::ScaleZ), 0.5f, 1e-6f);
    EXPECT_EQ(picker.GetDefault(P::PositionY), -2.0f);

    // The defaults build the same matrix again, as a transform listener builds it.
    qCMatrix4 rebuilt;
    rebuilt.SetRotationEuler(qCVec3(picker.GetDefault(P::RotationX), picker.GetDefault(P::RotationY),
                                    picker.GetDefault(P::RotationZ)));
    for (u32 row = 0; row < 3; ++row)
        for (u32 column = 0; column < 3; ++column)
            rebuilt.m_af[row][column] *= picker.GetDefault(P::EValue(P::ScaleX + row));
    rebuilt.SetTranslation(qCVec3(picker.GetDefault(P::PositionX), picker.GetDefault(P::PositionY),
                                  picker.GetDefault(P::PositionZ)));
    for (u32 row = 0; row < 4; ++row)
        for (u32 column = 0; column < 3; ++column)
            EXPECT_NEAR(rebuilt.m_af[row][column], source.m_af[row][column], 1e-5f) << row << ", " << column;
}
