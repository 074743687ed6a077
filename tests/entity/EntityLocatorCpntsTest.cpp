/*
 * Checks components and helpers that work with locators, distances and values. The runtime tests
 * build an entity from settings, attach recorders to published values, then activate components
 * and run their post-update phase. The storage tests save settings into a list of records and
 * either compare the kinds of those records or read them back under a chosen file version. Two
 * helpers, one that fixes a locator at a point and one that lists record kinds, are shared between
 * the tests.
 */
#include "EntityValueCpntsTestSupport.h"

#include "game_objects/DebugDrawTestSupport.h"

#include "entity/EntityCpntAngleValue.h"
#include "entity/EntityCpntClampedRatioCalculator.h"
#include "entity/EntityCpntDistanceWithBoundingCalculator.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/EntityCpntLocatorOperation.h"
#include "entity/EntityCpntSpawnerValue.h"
#include "entity/EntityCpntValueOperation.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/Quaternion.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using V = qCEntityValueUnion;

// A locator at a picked world position.
void PlaceAt(qCEntity3dLocatorSettings& locator, const qCVec3& position)
{
    // The override is needed as well as the value: left at None, the locator would stay on the
    // entity's origin whatever position is picked.
    locator.m_ePositionOverride = qSEntityLocatorPositionOverride::WorldPositionValue;
    locator.m_oPositionValue.m_oDefault.SetVec3(position.m_fX, position.m_fY, position.m_fZ);
}

// The record kinds an object writes when embedded.
std::string EmbeddedKinds(qISerializable& object)
{
    CRecords records;
    CRecordingSaver saver(records);
    EXPECT_TRUE(saver.SerializeRoot(&object, "Root"));
    // Record 0 is the object count that only a root has. It is left out and "O" takes its place,
    // so the string can be joined to those of other members.
    std::string kinds = "O";
    for (size_t i = 1; i < records.size(); ++i) // after the object count
        kinds += records[i].m_cKind;
    return kinds;
}
} // namespace

TEST(EntityLocatorCpnts, LocatorOperationsPublishTheDistanceOfTwoLocators)
{
    qCEntityCpntLocatorOperationSettings settings;
    PlaceAt(settings.m_oFirst, qCVec3(1.0f, 1.0f, 1.0f));
    // The points differ by (3, 4, 0), so the distance is 5.
    PlaceAt(settings.m_oSecond, qCVec3(4.0f, 5.0f, 1.0f));
    qCEntityCpntLocatorOperationSettings same; // both on the entity's origin
    CValueCpntEntity entity({&settings, &same});
    CValueRecorder log, zero;
    ASSERT_TRUE(log.Listen(entity.Cpnt(0), qCEntityCpntLocatorOperation::kDistanceId));
    ASSERT_TRUE(zero.Listen(entity.Cpnt(1), qCEntityCpntLocatorOperation::kDistanceId));
    entity.Cpnt(0)->Activate();
    entity.Cpnt(1)->Activate();
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"5"}));
    EXPECT_EQ(zero.Take(), (std::vector<std::string>{"0"}));
    // The value is published at activation and again in each post-update phase, even if unchanged.
    // Take empties the recorder, so this is a single new "5".
    entity.RunPhase(EntityPhase_PostUpdate, 0.1f);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"5"}));
    entity.Cpnt(0)->Deactivate();
    EXPECT_FALSE(entity.Cpnt(0)->IsPhaseRegistered(EntityPhase_PostUpdate));
    // After deactivation, running the phase must publish nothing more.
    entity.RunPhase(EntityPhase_PostUpdate, 0.1f);
    EXPECT_TRUE(log.Take().empty());
}

TEST(EntityLocatorCpnts, DistancesToAPlacedBox)
{
    const qCBox3 unit(-1, -1, -1, 1, 1, 1);
    qCMatrix4 scaled;
    scaled.SetRotationScale(qCQuaternion(0, 0, 0, 1), qCVec3(2, 2, 2));
    qCMatrix4 turned; // 90 degrees about y: the box's x axis points along -z
    // The components are the sine and cosine of half the angle, 45 degrees, which are both the
    // square root of 0.5.
    turned.SetRotationScale(qCQuaternion(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)), qCVec3(1, 1, 1));
    turned.SetTranslation(qCVec3(10, 0, 0));
    qCMatrix4 flat; // no extent along x
    flat.SetRotationScale(qCQuaternion(0, 0, 0, 1), qCVec3(0, 1, 1));
    struct SCase
    {
        const char* name;
        const qCMatrix4* transform;
        qCBox3 box;
        qCVec3 point;
        // A squared distance. The scaled box reaches from -2 to 2, so (5, 0, 0) is 3 away and
        // gives 9, and (3, 4, 0) is 1 and 2 away and gives 5. The turned box runs from z 0 to -4,
        // so z -6 is 2 away and gives 4. The flattened box lies at x 0, so x 5 still gives 25.
        f32 expected;
    } const kCases[] = {
        {"inside", &scaled, unit, {1.5f, -1.5f, 0.5f}, 0.0f},
        {"beside a scaled box", &scaled, unit, {5, 0, 0}, 9.0f},
        {"off a corner", &scaled, unit, {3, 4, 0}, 5.0f},
        {"an empty box is its origin", &turned, qCBox3(0, 0, 0, 0, 0, 0), {13, 4, 0}, 25.0f},
        {"a turned box", &turned, qCBox3(0, 0, 0, 4, 1, 1), {10, 0, -6}, 4.0f},
        {"a flattened axis still measures", &flat, unit, {5, 0, 0}, 25.0f},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // The rotation uses rounded square roots, so an exact comparison would be too strict.
        EXPECT_NEAR(ComputeSquaredDistanceToPlacedBox(*c.transform, c.box, c.point), c.expected, 1e-4f);
    }
}

TEST(EntityLocatorCpnts, DistanceCalculatorsPlaceTheBoxAtActivationAndNeedAGraphicObject)
{
    qCEntityCpntDistanceWithBoundingCalculatorSettings settings;
    settings.m_oBox = qCBox3(-1, -1, -1, 1, 1, 1);
    PlaceAt(settings.m_oLocator, qCVec3(5, 0, 0));
    CValueCpntEntity entity({&settings});
    // Set before the activation, so the transform taken there includes it and its first row
    // becomes (2, 0, 0).
    entity.Entity()->SetScale(qCVec3(2, 2, 2));
    auto* calculator = entity.Get<qCEntityCpntDistanceWithBoundingCalculator>(0);
    CValueRecorder distance, squared;
    ASSERT_TRUE(distance.Listen(calculator, qCEntityCpntDistanceWithBoundingCalculator::kDistanceId));
    ASSERT_TRUE(squared.Listen(calculator, qCEntityCpntDistanceWithBoundingCalculator::kSquaredDistanceId));
    calculator->Activate();
    EXPECT_TRUE(calculator->IsPhaseRegistered(EntityPhase_PostUpdate));
    EXPECT_EQ(calculator->GetReferenceTransform().GetRow(0), qCVec3(2, 0, 0));

    // Moving the entity does not move the box until the next activation.
    entity.Entity()->SetPositionRaw(qCVec3(1, 0, 0), "");
    // The phase is run to show that an update does not take the transform again either.
    entity.RunPhase(EntityPhase_PostUpdate, 0.1f);
    EXPECT_EQ(calculator->GetReferenceTransform().GetTranslation(), qCVec3(0, 0, 0));
    calculator->Deactivate();
    EXPECT_FALSE(calculator->IsPhaseRegistered(EntityPhase_PostUpdate));
    calculator->Activate();
    EXPECT_EQ(calculator->GetReferenceTransform().GetTranslation(), qCVec3(1, 0, 0));

    // This entity has no 3D graphic object component: nothing is ever published.
    EXPECT_TRUE(distance.Take().empty());
    EXPECT_TRUE(squared.Take().empty());
}

TEST(EntityLocatorCpnts, DistanceCalculatorsDrawTheirBoxWhenTheirSettingsAsk)
{
    qCEntityCpntDistanceWithBoundingCalculatorSettings settings;
    settings.m_oBox = qCBox3(-1, -2, -3, 1, 2, 3);
    CValueCpntEntity entity({&settings});
    entity.Entity()->SetPositionRaw(qCVec3(4, 0, 0), "");
    auto* calculator = entity.Get<qCEntityCpntDistanceWithBoundingCalculator>(0);
    calculator->Activate();
    CImRecorder renderer;
    calculator->DebugDraw(&renderer, nullptr);
    EXPECT_EQ(renderer.GetCount(), 0u) << "debug drawing is off in the settings";

    settings.m_bDebugDraw = true;
    calculator->DebugDraw(&renderer, nullptr);
    // A null renderer must be accepted. It adds nothing, so the count below stays at 1.
    calculator->DebugDraw(nullptr, nullptr);
    ASSERT_EQ(renderer.m_vBoxes.size(), 1u);
    // The box is passed on in its own space, exactly as set; the position travels separately in
    // the transform.
    EXPECT_EQ(renderer.m_vBoxes[0].m_oBox.m_v3Min, qCVec3(-1, -2, -3));
    EXPECT_EQ(renderer.m_vBoxes[0].m_oBox.m_v3Max, qCVec3(1, 2, 3));
    EXPECT_EQ(renderer.m_vBoxes[0].m_oParams.m_m4Transform.GetTranslation(), qCVec3(4, 0, 0))
        << "placed with the transform taken at activation";
}

TEST(EntityLocatorCpnts, SettingsStoreTheirFieldsInOrder)
{
    EnsureMetaStarted();
    CJournalCpntSettings plain;
    // The number of records the base class writes, without the leading "O". It is measured, so a
    // change to the base does not break the rows below.
    const size_t baseCount = EmbeddedKinds(plain).size() - 1;
    qCEntityCpntValuePicker picker;
    qCEntityCpntPicker cpntPicker;
    qCEntity3dLocatorSettings locator;
    V value;
    // These are also measured from the nested objects, so the rows state only which members are
    // stored and in what order.
    const std::string P = EmbeddedKinds(picker), L = EmbeddedKinds(locator);

    qCEntityCpntConstantValueSettings constant;
    qCEntityCpntAngleValueSettings angle;
    qCEntityCpntDistanceWithBoundingCalculatorSettings distance;
    qCEntityCpntClampedRatioCalculatorSettings ratio;
    qCEntityCpntSpawnerValueSettings spawnerValue;
    qCEntityCpntLocatorOperationSettings locatorOperation;
    qCEntityCpntValueOperationSettings valueOperation;
    struct SCase
    {
        qIEntityCpntSettings* settings;
        // The records after those of the base class. The six F in the distance row are the two
        // corners of the box, three floats each.
        std::string fields;
    } const kCases[] = {
        {&constant, EmbeddedKinds(value)},
        {&angle, P + P},
        {&distance, L + "FFFFFF"},
        {&ratio, P + P + P},
        {&spawnerValue, EmbeddedKinds(cpntPicker) + "S" + P},
        {&locatorOperation, L + L},
        {&valueOperation, "U" + P + "UU" + P},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.settings->GetMetaClass()->GetLabel().CStr());
        const std::string kinds = EmbeddedKinds(*c.settings);
        // Guards the substr below, which throws if its start lies beyond the end of the string.
        ASSERT_GT(kinds.size(), baseCount);
        // Skips the "O" and the base records. If the base wrote 3 records, they would sit at
        // indexes 1 to 3 and the own fields would start at 4.
        EXPECT_EQ(kinds.substr(baseCount + 1), c.fields);
    }
}

TEST(EntityLocatorCpnts, SettingsReadBackAndOlderVersionsKeepDefaults)
{
    EnsureMetaStarted();
    qCEntityCpntDistanceWithBoundingCalculatorSettings distance;
    distance.m_oBox = qCBox3(-1, -2, -3, 1, 2, 3);
    PlaceAt(distance.m_oLocator, qCVec3(1, 2, 3));
    qCEntityCpntLocatorOperationSettings locators;
    PlaceAt(locators.m_oFirst, qCVec3(1, 0, 0));
    PlaceAt(locators.m_oSecond, qCVec3(2, 0, 0));
    qCEntityCpntValueOperationSettings operation;
    // The values set here differ from what the checks expect of unread fields, so a field that was
    // skipped cannot pass as read.
    operation.m_iFirstType = V::Type_Int;
    operation.m_uOperation = qSEntityCpntValueOperation::Max;
    operation.m_oSecond.m_oDefault.SetFloat(4.0f);
    qCEntityCpntSpawnerValueSettings spawnerValue;
    spawnerValue.m_sTargetName = "Target"_qs;
    spawnerValue.m_oSpawner.m_oMainId.SetNameString("Spawner"_qs);

    struct SCase
    {
        qIEntityCpntSettings* source;
        // The minor version under which the records are read. The box is read from 1.1 on and the
        // second locator from 1.2 on; below that they keep their defaults.
        u16 minor;
        std::function<void(qIEntityCpntSettings&)> check;
    } const kCases[] = {
        {&distance, 1,
         [](qIEntityCpntSettings& read) {
             auto& d = static_cast<qCEntityCpntDistanceWithBoundingCalculatorSettings&>(read);
             EXPECT_EQ(d.m_oBox.m_v3Max, qCVec3(1, 2, 3));
             EXPECT_EQ(d.m_oLocator.m_oPositionValue.m_oDefault.GetVec3(), qCVec3(1, 2, 3));
         }},
        {&distance, 0,
         [](qIEntityCpntSettings& read) {
             auto& d = static_cast<qCEntityCpntDistanceWithBoundingCalculatorSettings&>(read);
             EXPECT_EQ(d.m_oBox.m_v3Min, qCVec3(0, 0, 0));
             EXPECT_EQ(d.m_oBox.m_v3Max, qCVec3(0, 0, 0));
         }},
        {&locators, 2,
         [](qIEntityCpntSettings& read) {
             auto& l = static_cast<qCEntityCpntLocatorOperationSettings&>(read);
             EXPECT_EQ(l.m_oSecond.m_oPositionValue.m_oDefault.GetVec3(), qCVec3(2, 0, 0));
         }},
        {&locators, 1,
         [](qIEntityCpntSettings& read) {
             auto& l = static_cast<qCEntityCpntLocatorOperationSettings&>(read);
             EXPECT_EQ(l.m_oFirst.m_oPositionValue.m_oDefault.GetVec3(), qCVec3(1, 0, 0));
             EXPECT_EQ(l.m_oSecond.m_ePositionOverride, qSEntityLocatorPositionOverride::None);
         }},
        {&operation, 0,
         [](qIEntityCpntSettings& read) {
             auto& o = static_cast<qCEntityCpntValueOperationSettings&>(read);
             EXPECT_EQ(o.m_iFirstType, V::Type_Int);
             EXPECT_EQ(o.m_uOperation, qSEntityCpntValueOperation::Max);
             EXPECT_EQ(o.m_oSecond.m_oDefault.GetFloat(), 4.0f);
         }},
        {&spawnerValue, 1,
         [](qIEntityCpntSettings& read) {
             auto& s = static_cast<qCEntityCpntSpawnerValueSettings&>(read);
             EXPECT_STREQ(s.m_sTargetName.CStr(), "Target");
             // Compares the id with the hash of the name, which must be the same number.
             EXPECT_EQ(s.m_oSpawner.m_oMainId.GetId(), MakeHashId("Spawner"_qs, 0));
         }},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.source->GetMetaClass()->GetLabel().CStr() << " 1." << c.minor);
        CRecords records;
        CRecordingSaver saver(records);
        ASSERT_TRUE(saver.SerializeRoot(c.source, "Root"));
        CRecordingLoader loader(records);
        // Only the version of the settings class is lowered; the records themselves are written in
        // the current layout, so fields at the end are simply left unread.
        loader.m_FileVersions[c.source->GetTypeId()] = {1, c.minor};
        // CreateInstance returns a new object of the same class as the source, and the unique_ptr
        // frees it even if a later assertion leaves the test.
        std::unique_ptr<qIEntityCpntSettings> read(
            static_cast<qIEntityCpntSettings*>(c.source->GetMetaClass()->CreateInstance()));
        ASSERT_TRUE(loader.SerializeRoot(read.get(), "Root"));
        c.check(*read);
    }
}

TEST(EntityLocatorCpnts, EntitySpawnerSettingsStoreTheirWholeForm)
{
    EnsureMetaStarted();
    qCEntityCpntEntitySpawnerSettings settings;
    settings.m_oName.SetNameString("Spawner"_qs);
    // Starts before the saving because a true result is not enough here: an error naming this
    // component must not be logged either.
    CLogCapture log;
    CRecords records;
    CRecordingSaver saver(records);
    EXPECT_TRUE(saver.SerializeRoot(&settings, "Root"));
    EXPECT_FALSE(log.Contains("Entity Spawner 'Spawner'", qSLogLevel::Error)) << log.Text();
}

TEST(EntityLocatorCpnts, OffsetsFollowTheAxesOfATurnedNode)
{
    using P = qCEntity3dTransformPicker;
    qCEntityCpntLocatorOperationSettings settings; // only its owner role: the locators are bound by hand
    CValueCpntEntity entity({&settings});
    const qCQuaternion quarterTurnY(0, std::sqrt(0.5f), 0, std::sqrt(0.5f));
    entity.Entity()->SetRotation(quarterTurnY);
    entity.Entity()->SetPositionRaw(qCVec3(10, 0, 0), "");
    qCMatrix4 node;
    node.SetRotationScale(quarterTurnY, qCVec3(1, 1, 1));

    qCEntity3dLocatorSettings locator;
    locator.SetOwner(&settings);
    // One unit along the node's own z axis. The quarter turn points that axis along the world's x,
    // so the expected position is about (11, 0, 0).
    locator.m_oOffset.m_aoValues[P::PositionZ].m_oDefault.SetFloat(1.0f);
    qCEntity3dLocator rt;
    rt.Bind(entity.Entity(), locator);
    entity.Entity()->LeaveScene();
    entity.Entity()->EnterScene(); // the offset is rebuilt on entering the scene
    qCVec3 position;
    rt.ComputePosition(position);
    // Row 2 of the rotation is the turned z axis, so this adds the offset of 1 in the node's
    // directions and not in the world's.
    const qCVec3 expected = qCVec3(10, 0, 0) + node.GetRow(2);
    EXPECT_NEAR(position.m_fX, expected.m_fX, 1e-6f);
    EXPECT_NEAR(position.m_fY, expected.m_fY, 1e-6f);
    EXPECT_NEAR(position.m_fZ, expected.m_fZ, 1e-6f);
    qCMatrix4 matrix;
    rt.ComputeMatrix(matrix, true);
    // This is a squared length, so the limit allows the position to be off by 1e-5.
    EXPECT_NEAR((matrix.GetTranslation() - expected).GetSquaredNorm(), 0.0f, 1e-10f);
    // Released while the entity and the locator settings it was bound to still exist.
    rt.Unbind();
}
