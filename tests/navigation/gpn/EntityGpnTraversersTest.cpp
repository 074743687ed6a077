// Entity-side queries from their settings: the six kinds on one world, the enable switch, the
// vertical band, the accept delegate, and the stored forms (old class names, old minors).
#include "navigation/gpn/EntityGpnTraversers.h"

#include "entity/EntityCpnt3dNode.h"
#include "entity/EntityLogicTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace EntityGpnTraversersTest
{
// Lets every candidate through. Tests still have to set it, because a query whose delegate is
// empty does not run at all.
bool AcceptAll(void*, const qCGpn*)
{
    return true;
}

// The nodes are bare ones owned by the fixture, with no entity behind them, and the entity from
// Build serves as the frame the queries start from. Run takes a query through its whole life once
// and returns the names found, so a test changes settings, runs again and compares strings.
class EntityGpnTraversers : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        m_pContext = m_oScene.CreateContext<qCGpnSceneContext>();
        m_pWorld = m_pContext->AddBodyWorld();
        // The query looks up its world by this id; an id the scene lacks makes it find nothing.
        m_oCommon.m_oGpnFilter.m_iValue = i32(qCGpnSceneContext::kBodyId);
        Build();
    }
    void TearDown() override
    {
        // Nodes leave while the world still exists; it belongs to the scene's context, which the
        // base class takes down next.
        for (auto& node : m_vNodes)
            node->LeaveWorld();
        EntityLogicTest::TearDown();
    }
    void AddNode(const char* name, const qCVec3& at, f32 radius = 0.0f)
    {
        auto& node = m_vNodes.emplace_back(std::make_unique<qCGpn>());
        // Position and radius are set before the node is inserted. AddToWorld ties it to the world
        // and InsertInWorld makes it findable, in that order.
        node->SetPosition(at);
        if (radius > 0.0f)
            node->SetRadius(radius);
        // Pushed together with the node, so that both vectors share an index. Names depends on
        // that.
        m_vNames.push_back(name);
        node->AddToWorld(m_pWorld);
        node->InsertInWorld();
    }
    // The names of the nodes the settings' query finds from the entity, sorted.
    std::string Run(const qIEntityGpnTraverserSettings& settings, bool accept = true)
    {
        // The traverser is made from the settings for this run alone. Changes a test makes to the
        // settings or to m_oCommon therefore take effect at the next Run.
        std::unique_ptr<qIEntityGpnTraverser> traverser(settings.CreateTraverser(m_pEntity.get(), &m_oCommon));
        if (accept)
            *traverser->GetAcceptDelegate() = {nullptr, &AcceptAll};
        traverser->AttachToWorld();
        qCTVector<qCGpn*> out;
        // Leaves the list empty when the query is switched off, has no delegate or found no world,
        // so all three read as an empty string.
        traverser->TraverseIfEnabled(out);
        // Taken down in reverse: out of the world first, then loose from the entity and the
        // settings.
        traverser->DetachFromWorld();
        traverser->Unbind();
        return Names(out);
    }
    // Turns node pointers back into names by looking each one up. A node found twice would appear
    // twice, so duplicates are not hidden.
    std::string Names(const qCTVector<qCGpn*>& out) const
    {
        std::vector<std::string> names;
        for (const qCGpn* node : out)
            for (u32 i = 0; i < m_vNodes.size(); ++i)
                if (m_vNodes[i].get() == node)
                    names.push_back(m_vNames[i]);
        // The order in which a query reports nodes is no part of what is tested; sorting makes the
        // strings comparable.
        std::sort(names.begin(), names.end());
        std::string joined;
        for (const std::string& name : names)
            joined += (joined.empty() ? "" : " ") + name;
        return joined;
    }

    qCGpnSceneContext* m_pContext = nullptr;
    qIPartitioning* m_pWorld = nullptr;
    qCEntityGpnTraverserCommonSettings m_oCommon;
    std::vector<std::unique_ptr<qCGpn>> m_vNodes;
    std::vector<std::string> m_vNames;
};

// The index follows the kind's own size order, which differs from the argument order of
// SetPickers: for the ring and the cone 0 is the minimum and 1 the maximum, and the cone's angle
// is 2.
void SetSize(qIEntityGpnTraverserSettings& settings, u32 index, f32 value)
{
    settings.GetSize(index).m_oDefault.SetFloat(value);
}

TEST_F(EntityGpnTraversers, SixKindsFromTheEntitysFrame)
{
    // The entity at the origin faces +z.
    AddNode("ahead5", {0.0f, 0.0f, 5.0f});
    // About 4.93 from the origin, so inside a radius of 5, but some 84 degrees off the facing
    // direction, so outside the cone.
    AddNode("side5", {4.9f, 0.0f, 0.5f});
    AddNode("near", {0.0f, 0.0f, 1.0f}, 0.5f);
    // The centre is at 5.4, beyond the search radius of 5; the node's own 0.5 brings its edge to
    // 4.9 and into reach.
    AddNode("ring", {5.4f, 0.0f, 0.0f}, 0.5f);
    AddNode("behind", {0.0f, 0.0f, -3.0f});

    qCEntityGpnAroundPositionTraverserSettings around;
    SetSize(around, 1, 5.0f);
    EXPECT_EQ(Run(around), "ahead5 behind near ring side5");
    // The near node ends at 1 + 0.5 = 1.5, short of the minimum of 2, so even its radius does not
    // bring it into the ring.
    SetSize(around, 0, 2.0f);
    EXPECT_EQ(Run(around), "ahead5 behind ring side5") << "the ring leaves out the near node";
    around.m_bIgnoreGpnRadius = true;
    // By centres alone "ring" at 5.4 is too far, and "near" at 1 remains too close.
    EXPECT_EQ(Run(around), "ahead5 behind side5");

    qCEntityGpnInConeTraverserSettings cone;
    SetSize(cone, 1, 10.0f);
    // The angle is the full opening, so the cone spans 45 degrees to either side of +z. That
    // leaves out "side5" and "ring", and "behind" lies the other way.
    SetSize(cone, 2, 1.5707964f); // a quarter each side
    EXPECT_EQ(Run(cone), "ahead5 near");
    SetSize(cone, 0, 2.0f);
    // The same cut as in the ring: "near" reaches 1.5 and the minimum is 2.
    EXPECT_EQ(Run(cone), "ahead5");

    qCEntityGpnInLineTraverserSettings line;
    SetSize(line, 0, 2.0f);
    SetSize(line, 1, 4.0f);
    // The line runs forward from the entity: "ahead5" lies past its end, "behind" before its
    // start, and the other two far to the side.
    EXPECT_EQ(Run(line), "near");

    qCEntityGpnInBoxTraverserSettings box;
    SetSize(box, 2, 5.0f);
    // The box extends both ways from its centre, which lets in "behind" at -3. Its faces count as
    // inside, since "ahead5" sits exactly on the one at 5.
    EXPECT_EQ(Run(box), "ahead5 behind near") << "half sizes 0.5, 0.5, 5 around the origin";

    qCEntityGpnClosestTraverserSettings closest;
    SetSize(closest, 0, 10.0f);
    // At most one node is returned, the one with the smallest distance, here 1.
    EXPECT_EQ(Run(closest), "near");

    qCEntityGpnBestFacingTraverserSettings facing;
    SetSize(facing, 0, 10.0f);
    // An opening of a full circle rules out no direction, so the result is left to the weights.
    SetSize(facing, 1, 6.2831855f);
    facing.m_fDistanceWeight = 0.0f;
    EXPECT_EQ(Run(facing), "ahead5") << "straight ahead wins on the angle alone";
}

TEST_F(EntityGpnTraversers, SwitchesBandAndAcceptDelegate)
{
    // This node and "top" sit exactly on the bounds of the default band, and "high" is 0.1 above
    // it. The radius of 5 used below takes in all three, so what is missing later was removed by
    // the band or the flags.
    AddNode("low", {0.0f, -0.5f, 1.0f});
    AddNode("high", {0.0f, 1.6f, 1.0f});
    AddNode("top", {0.0f, 1.5f, 2.0f});
    qCEntityGpnAroundPositionTraverserSettings around;
    SetSize(around, 1, 5.0f);
    EXPECT_EQ(Run(around), "high low top");
    EXPECT_EQ(Run(around, false), "") << "no accept delegate: the query does not run";
    m_oCommon.m_oUseVerticalBand.m_oDefault.SetBool(true);
    EXPECT_EQ(Run(around), "low top") << "band [-0.5, 1.5], bounds included";
    around.m_oEnabled.m_oDefault.SetBool(false);
    EXPECT_EQ(Run(around), "");
    // A world the scene lacks: never attached, never run.
    around.m_oEnabled.m_oDefault.SetBool(true);
    // No world has this id, so attaching finds nothing and the run comes back empty although the
    // query is enabled and has its delegate.
    m_oCommon.m_oGpnFilter.m_iValue = 99;
    EXPECT_EQ(Run(around), "");
    // The filter's flags reach the core's tester.
    m_oCommon.m_oGpnFilter.m_iValue = i32(qCGpnSceneContext::kBodyId);
    // The two lists have one entry per flag, so these single entries speak for flag 0.
    m_oCommon.m_oGpnFilter.m_viFirstIds.Append(2);  // any: not considered
    m_oCommon.m_oGpnFilter.m_viSecondIds.Append(1); // all: Hero set
    // Index 2 is "top". The other two lack the flag, and the band, still switched on, lets "top"
    // pass.
    m_vNodes[2]->SetFlag(0, true);
    EXPECT_EQ(Run(around), "top");
    // In a box looking straight down, nothing.
    qCEntityGpnInBoxTraverserSettings box;
    // The three axes turn the box so that its forward axis is world -y and its up axis is world
    // +z. They form a proper rotation: (1, 0, 0) x (0, 0, 1) = (0, -1, 0). The half height of 0.5
    // now runs along z, where the nodes are at 1 and 2.
    box.m_oLocator.m_oOffset.SetFromMatrix(qCMatrix4(qCVec3(1, 0, 0), qCVec3(0, 0, 1), qCVec3(0, -1, 0), qCVec3()));
    EXPECT_EQ(Run(box), "");
}

// One traverser lives through the whole test, unlike in Run, so the changes must reach it through
// its pickers.
TEST_F(EntityGpnTraversers, PickedSizesAndSwitchFollowTheirSourcesFromRunToRun)
{
    AddNode("mid", {0.0f, 0.0f, 1.5f});
    AddNode("far", {0.0f, 0.0f, 3.0f});
    qCEntityGpnAroundPositionTraverserSettings around;
    SetSize(around, 1, 2.0f); // until the source publishes
    // The three pickers share one source and differ in type, so each Publish moves one of them: a
    // Float the radius, a Bool the enable switch, an Int the band.
    PickSource(around.m_oMaxRadius, qCEntityValueUnion::Type_Float);
    PickSource(around.m_oEnabled, qCEntityValueUnion::Type_Bool);
    m_oCommon.m_oUseVerticalBand.m_oDefault.SetBool(true);
    PickSource(m_oCommon.m_oUseVerticalBand, qCEntityValueUnion::Type_Int);
    // At height 1.6 it is just above the band, and so it shows whether the band is on. On the
    // ground it is only 0.5 away.
    AddNode("up", {0.0f, 1.6f, 0.5f});

    std::unique_ptr<qIEntityGpnTraverser> traverser(around.CreateTraverser(m_pEntity.get(), &m_oCommon));
    *traverser->GetAcceptDelegate() = {nullptr, &AcceptAll};
    traverser->AttachToWorld();
    // Starts from an empty list each time, so nothing found by an earlier run is carried over.
    const auto run = [&] {
        qCTVector<qCGpn*> out;
        traverser->TraverseIfEnabled(out);
        return Names(out);
    };
    EXPECT_EQ(run(), "mid") << "the defaults: radius 2, enabled, band on";
    Source()->Publish(qCEntityValueUnion(4.0f));
    // The radius of 4 now reaches "far" at 3. "up" is still held back by the band.
    EXPECT_EQ(run(), "far mid");
    Source()->Publish(qCEntityValueUnion(false));
    EXPECT_EQ(run(), "");
    // Switches the query on again before the band is changed, since a disabled query would return
    // nothing whatever the band.
    Source()->Publish(qCEntityValueUnion(true));
    // An Int serves as a switch here: 0 reads as off.
    Source()->Publish(qCEntityValueUnion(i32(0)));
    EXPECT_EQ(run(), "far mid up") << "band off";
    Source()->Publish(qCEntityValueUnion(1.0f));
    // Distance is taken on the ground: "up" counts as 0.5 away and is found with a radius of 1,
    // although its height puts it about 1.7 from the origin. "mid" at 1.5 is out.
    EXPECT_EQ(run(), "up");
    // Back in the scene the pickers start again from their defaults.
    m_pEntity->LeaveScene();
    m_pEntity->EnterScene();
    // The values published so far are forgotten: radius 2 loses "far" and the band, on again,
    // removes "up".
    EXPECT_EQ(run(), "mid");

    // Bound again to settings with no sources, it reads their values.
    qCEntityGpnAroundPositionTraverserSettings plain;
    SetSize(plain, 1, 4.0f);
    // The common settings are bound along with the new ones, so their picker must lose its source
    // too, or the band would still follow it.
    m_oCommon.m_oUseVerticalBand.SetSource(""_qs, qCEntityCpntValuePicker::kNoValue);
    m_oCommon.m_oUseVerticalBand.m_oDefault.SetBool(false);
    // Binds over the earlier binding. The delegate and the attachment to the world carry over, as
    // the next run works without setting either again.
    traverser->Bind(m_pEntity.get(), &m_oCommon, &plain);
    EXPECT_EQ(run(), "far mid up");
    traverser->DetachFromWorld();
    traverser->Unbind();
}

// Each class is handed a record with the name found in the file and the name the reader expects.
// When it knows the pair it returns true, replaces the file name with the expected one and fills
// in the matching id.
TEST(EntityGpnTraverserSettings, OldClassNamesReadAsTheCurrentOnes)
{
    EnsureMetaStarted();
    struct Case
    {
        std::unique_ptr<qIEntityGpnTraverserSettings> settings;
        const char* legacy;
    };
    Case cases[6];
    cases[0] = {std::make_unique<qCEntityGpnAroundPositionTraverserSettings>(), "qCGpnDetectorAroundPositionTraverserSettings"};
    cases[1] = {std::make_unique<qCEntityGpnInConeTraverserSettings>(), "qCGpnDetectorInConeTraverserSettings"};
    cases[2] = {std::make_unique<qCEntityGpnInLineTraverserSettings>(), "qCGpnDetectorInLineTraverserSettings"};
    cases[3] = {std::make_unique<qCEntityGpnInBoxTraverserSettings>(), "qCGpnDetectorInBoxTraverserSettings"};
    cases[4] = {std::make_unique<qCEntityGpnClosestTraverserSettings>(), "qCGpnDetectorClosestTraverserSettings"};
    // This name is not the current one with another prefix: it says Facing where the class says
    // BestFacing, so a plain prefix swap would miss it.
    cases[5] = {std::make_unique<qCEntityGpnBestFacingTraverserSettings>(), "qCGpnDetectorFacingTraverserSettings"};
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.legacy);
        qSClassInfoUpgrade record;
        record.m_sFileName = qCTString<qChar>(qCTStringRef<qChar>(c.legacy));
        record.m_sExpectedName = qCTString<qChar>(c.settings->GetMetaClass()->GetName());
        EXPECT_TRUE(c.settings->UpgradeClassInfo(record));
        EXPECT_EQ(record.m_sFileName, record.m_sExpectedName);
        // The id must change along with the name and equal that of the concrete class.
        EXPECT_EQ(record.m_uFileId, c.settings->GetTypeId());
        // The old base name, where the base is expected.
        qSClassInfoUpgrade base;
        base.m_sFileName = qCTString<qChar>("qIGpnDetectorTraverserSettings"_qs);
        base.m_sExpectedName = qCTString<qChar>("qIEntityGpnTraverserSettings"_qs);
        EXPECT_TRUE(c.settings->UpgradeClassInfo(base));
        // The same object now answers with the base's id: the result follows from the names in the
        // record and not from the class that is asked.
        EXPECT_EQ(base.m_uFileId, qIEntityGpnTraverserSettings::kTypeId);
    }
    qCEntityGpnTraverserCommonSettings common;
    qSClassInfoUpgrade record;
    record.m_sFileName = qCTString<qChar>("qCGpnDetectorTraverserCommonSettings"_qs);
    record.m_sExpectedName = qCTString<qChar>("qCEntityGpnTraverserCommonSettings"_qs);
    // The common settings do not derive from the traverser settings tested above, so their rename
    // is checked separately.
    EXPECT_TRUE(common.UpgradeClassInfo(record));
}

TEST(EntityGpnTraverserSettings, StoredFormsOfEachMinor)
{
    EnsureMetaStarted();
    // Common settings: minor 0 takes both bools as defaults, minor 1 only the band's.
    qCEntityGpnTraverserCommonSettings common;
    common.m_fVerticalBandMin = -2.0f;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&common, "Root"));
    // The two stored bools sit just before the band's top and just after its bottom: both true.
    u32 top = 0;
    // Finds the record of the band's top by its default of 1.5, which the test leaves alone. If
    // there is none the loop ends at the size.
    while (top < records.size() && !(records[top].m_cKind == 'F' && records[top].m_fValue == 1.5f))
        ++top;
    // Guards the accesses on both sides: top is unsigned, so top - 1 would wrap at 0, and top + 2
    // must still be a record.
    ASSERT_TRUE(top > 0 && top + 2 < records.size());
    // The kinds are checked before the values are overwritten, so a changed layout fails here and
    // does not spoil some other member.
    ASSERT_EQ(records[top - 1].m_cKind, 'B');
    ASSERT_EQ(records[top + 2].m_cKind, 'B');
    // Saving writes these two as false, which would look the same as the pickers' defaults.
    // Patched to true, they show which minors use them.
    records[top - 1].m_uValue = 1;
    records[top + 2].m_uValue = 1;
    for (u32 minor : {0u, 1u, 2u})
    {
        SCOPED_TRACE(minor);
        qCEntityGpnTraverserCommonSettings read;
        CRecordingLoader loader(records);
        // Replays the same records as if stored by this minor; the three versions share one
        // layout.
        loader.m_FileVersions[qCEntityGpnTraverserCommonSettings::kTypeId] = {1, minor};
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_EQ(read.m_fVerticalBandMin, -2.0f);
        // In minors 0 and 1 the old bool overrides the picker's stored default; in minor 2 the
        // picker keeps its own false. The line-of-sight switch below already goes its own way from
        // minor 1.
        EXPECT_EQ(read.m_oUseVerticalBand.m_oDefault.GetBool(), minor <= 1);
        EXPECT_EQ(read.m_oOldLineOfSight.m_oDefault.GetBool(), minor == 0);
    }

    // Cone settings round trip; base minor 0 resets the enable default to true.
    qCEntityGpnInConeTraverserSettings cone;
    // These values are changed so that a lost member would read back as something else; the enable
    // switch, for one, starts as true.
    cone.m_oEnabled.m_oDefault.SetBool(false);
    cone.m_bIgnoreGpnRadius = true;
    SetSize(cone, 2, 1.0f);
    CRecords coneRecords;
    CRecordingSaver coneSaver(coneRecords);
    ASSERT_TRUE(coneSaver.SerializeRoot(&cone, "Root"));
    qCEntityGpnInConeTraverserSettings read;
    CRecordingLoader loader(coneRecords);
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_FALSE(read.m_oEnabled.m_oDefault.GetBool());
    EXPECT_TRUE(read.m_bIgnoreGpnRadius);
    EXPECT_EQ(read.m_oAngle.m_oDefault.GetFloat(), 1.0f);
}

// The two former switches are kept in the current layout as false, whatever the pickers hold.
TEST(EntityGpnTraverserSettings, TheCurrentFormWritesTheFormerSwitchesAsFalse)
{
    EnsureMetaStarted();
    qCEntityGpnTraverserCommonSettings common;
    common.m_oUseVerticalBand.m_oDefault.SetBool(true);
    common.m_oOldLineOfSight.m_oDefault.SetBool(true);
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&common, "Root"));
    u32 top = 0;
    // The same search as above: the two former switches have no name in the records and are found
    // by their place around the band's limits.
    while (top < records.size() && !(records[top].m_cKind == 'F' && records[top].m_fValue == 1.5f))
        ++top;
    ASSERT_TRUE(top > 0 && top + 2 < records.size());
    ASSERT_EQ(records[top - 1].m_cKind, 'B');
    ASSERT_EQ(records[top + 2].m_cKind, 'B');
    // The picker was set to true, so 0 shows that the value written is fixed and not taken from
    // it.
    EXPECT_EQ(records[top - 1].m_uValue, 0u);
    EXPECT_EQ(records[top + 2].m_uValue, 0u);
    // The pickers themselves carry the switches.
    qCEntityGpnTraverserCommonSettings read;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    // Both come back true although the two old records say false, so the current version reads
    // those and ignores them.
    EXPECT_TRUE(read.m_oUseVerticalBand.m_oDefault.GetBool());
    EXPECT_TRUE(read.m_oOldLineOfSight.m_oDefault.GetBool());
}

// Every concrete settings class copies through its meta class, pickers and locator included.
TEST(EntityGpnTraverserSettings, EverySettingsClassCopiesThroughItsMetaClass)
{
    EnsureMetaStarted();
    qCEntityGpnTraverserCommonSettings common;
    common.m_oGpnFilter.m_iValue = 7;
    common.m_oGpnFilter.m_viFirstIds.Append(1);
    common.m_oUseVerticalBand.SetSource("Band"_qs, 3);
    common.m_fVerticalBandMax = 4.0f;
    common.m_fVerticalBandMin = -3.0f;
    common.m_bIgnoreOwnEntity = false;
    common.m_oOldOriginNode.m_sNodeName = qCTString<qChar>("Origin"_qs);
    // CloneInstance returns a new object that belongs to the caller. It is typed by the class
    // only, hence the cast.
    auto* commonCopy = static_cast<qCEntityGpnTraverserCommonSettings*>(
        qCEntityGpnTraverserCommonSettings::GetStaticMetaClass()->CloneInstance(&common));
    ASSERT_NE(commonCopy, nullptr);
    EXPECT_EQ(commonCopy->m_oGpnFilter.m_iValue, 7);
    EXPECT_EQ(commonCopy->m_oGpnFilter.m_viFirstIds.GetCount(), 1u);
    EXPECT_EQ(commonCopy->m_oUseVerticalBand.m_iValueId, 3);
    EXPECT_EQ(commonCopy->m_fVerticalBandMax, 4.0f);
    EXPECT_EQ(commonCopy->m_fVerticalBandMin, -3.0f);
    EXPECT_FALSE(commonCopy->m_bIgnoreOwnEntity);
    EXPECT_EQ(std::string(commonCopy->m_oOldOriginNode.m_sNodeName.CStr()), "Origin");
    // Given back through the meta class that made it, in place of a plain delete.
    commonCopy->GetMetaClass()->DeleteInstance(commonCopy);

    std::unique_ptr<qIEntityGpnTraverserSettings> kinds[] = {
        std::make_unique<qCEntityGpnAroundPositionTraverserSettings>(),
        std::make_unique<qCEntityGpnInConeTraverserSettings>(),
        std::make_unique<qCEntityGpnInLineTraverserSettings>(),
        std::make_unique<qCEntityGpnInBoxTraverserSettings>(),
        std::make_unique<qCEntityGpnClosestTraverserSettings>(),
        std::make_unique<qCEntityGpnBestFacingTraverserSettings>(),
    };
    for (auto& kind : kinds)
    {
        SCOPED_TRACE(kind->GetMetaClass()->GetName().CStr());
        // Set through the base pointer, so members of the base and of its nested locator are
        // covered for all six kinds by the same lines.
        kind->m_oEnabled.SetSource("Switch"_qs, 5);
        kind->m_bIgnoreGpnRadius = true;
        kind->m_oLocator.m_ePositionOverride = qSEntityLocatorPositionOverride::WorldPositionValue;
        kind->m_oLocator.m_oPositionValue.SetSource("Place"_qs, 6);
        kind->m_oLocator.m_oOrientationNode.m_sNodeName = qCTString<qChar>("Head"_qs);
        SetSize(*kind, 0, 2.5f);
        auto* copy = static_cast<qIEntityGpnTraverserSettings*>(kind->GetMetaClass()->CloneInstance(kind.get()));
        ASSERT_NE(copy, nullptr);
        // Cloning through a base pointer must still yield the concrete kind; a sliced copy would
        // report another class.
        EXPECT_EQ(copy->GetMetaClass(), kind->GetMetaClass());
        EXPECT_EQ(copy->m_oEnabled.m_iValueId, 5);
        EXPECT_TRUE(copy->m_bIgnoreGpnRadius);
        EXPECT_EQ(copy->m_oLocator.m_ePositionOverride, qSEntityLocatorPositionOverride::WorldPositionValue);
        EXPECT_EQ(copy->m_oLocator.m_oPositionValue.m_iValueId, 6);
        EXPECT_EQ(std::string(copy->m_oLocator.m_oOrientationNode.m_sNodeName.CStr()), "Head");
        if (copy->GetSizeCount() > 0)
        {
            EXPECT_EQ(copy->GetSize(0).m_oDefault.GetFloat(), 2.5f);
        }
        copy->GetMetaClass()->DeleteInstance(copy);
    }
}

// The owner reaches the node locators' pickers, which offer only 3D node components by name.
TEST(EntityGpnTraverserSettings, SetOwnerLimitsTheNodeLocatorsToNamed3dNodes)
{
    EnsureMetaStarted();
    const qIMetaClass* nodeSettings = FindMetaClassById(0x1349036Cu, false);
    ASSERT_NE(nodeSettings, nullptr);
    qCEntityGpnInConeTraverserSettings cone;
    // Pointers into the settings themselves, two levels below the object whose SetOwner is called.
    // The test thus shows that the owner is passed down through the locator and its nodes.
    qCEntityCpntPicker* nodes[] = {&cone.m_oLocator.m_oPositionNode.m_oCpnt, &cone.m_oLocator.m_oOrientationNode.m_oCpnt};
    for (qCEntityCpntPicker* node : nodes)
        node->m_bAcceptAny = true;
    // Starts from the opposite of the expected value, so the false checked at the end can only
    // come from SetOwner.
    qCEntityCpnt3dNodeSettings owner;
    qIEntityCpntSettings* ownerSettings = &owner;
    cone.SetOwner(ownerSettings);
    for (qCEntityCpntPicker* node : nodes)
    {
        EXPECT_EQ(node->m_pOwner, ownerSettings);
        // SetOwner has to install the class found by id above, which confines the pick to
        // components with those settings.
        EXPECT_EQ(node->m_pRequiredClass, nodeSettings);
        EXPECT_FALSE(node->m_bAcceptAny);
    }
}
} // namespace EntityGpnTraversersTest

namespace EntityGpnTraversersTest
{
// A kind given an older registered version writes that layout; reading it back applies the
// conversions of that version.
TEST(EntityGpnTraverserSettings, DirectedKindsOfMinorZeroTakeTheirDirectionFromTheOldNode)
{
    EnsureMetaStarted();
    auto* meta = static_cast<qCMetaClass*>(qCEntityGpnInConeTraverserSettings::GetStaticMetaClass());
    // Kept for putting the class back: the version set below is shared by the whole process.
    const qSClassVersion current = meta->GetVersion();
    qCEntityGpnInConeTraverserSettings cone;
    SetSize(cone, 1, 7.0f);
    CRecords records;
    meta->SetVersion(current.m_u16Major, 0);
    CRecordingSaver saver(records);
    const bool saved = saver.SerializeRoot(&cone, "Root");
    // Restored before the result is asserted. A failing assert leaves the test at once and would
    // otherwise leave minor 0 registered for the tests after it.
    meta->SetVersion(current.m_u16Major, current.m_u16Minor);
    ASSERT_TRUE(saved);
    qCEntityGpnInConeTraverserSettings read;
    CRecordingLoader loader(records);
    // The loader must be told the version the records were written with; otherwise it would read
    // the old layout by the current rules.
    loader.m_FileVersions[qCEntityGpnInConeTraverserSettings::kTypeId] = {1, 0};
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_EQ(read.m_oMaxDistance.m_oDefault.GetFloat(), 7.0f);
    // The conversion changes the locator: the direction now comes from its orientation setting.
    // The distance checked before shows that the remaining members were read in step.
    EXPECT_EQ(read.m_oLocator.m_eOrientationOverride, qSEntityLocatorOrientationOverride::LocatorOrientation);
}
} // namespace EntityGpnTraversersTest

namespace EntityGpnTraversersPickers
{
TEST(EntityGpnTraverserSettings, SetPickersFillsEachKindInItsOrder)
{
    EnsureMetaStarted();
    qCEntityCpntValuePicker given[3];
    for (int i = 0; i < 3; ++i)
    {
        // Picker i gets the value id 10 + i and the default i + 1, so the checks below can tell
        // which argument ended up in which member.
        given[i].SetSource(qCTString<qChar>(("Source" + std::to_string(i)).c_str()), 10 + i);
        given[i].m_oDefault.SetFloat(f32(i + 1));
    }
    qCEntityGpnAroundPositionTraverserSettings around;
    qCEntityGpnInConeTraverserSettings cone;
    qCEntityGpnInLineTraverserSettings line;
    qCEntityGpnInBoxTraverserSettings box;
    qCEntityGpnClosestTraverserSettings closest;
    qCEntityGpnBestFacingTraverserSettings facing;
    // The members are listed in the order of the arguments. The ring and the cone take the maximum
    // first and the minimum second, the reverse of their size indices.
    const std::pair<qIEntityGpnTraverserSettings*, std::vector<const qCEntityCpntValuePicker*>> cases[] = {
        {&around, {&around.m_oMaxRadius, &around.m_oMinRadius}},
        {&cone, {&cone.m_oMaxDistance, &cone.m_oMinDistance, &cone.m_oAngle}},
        {&line, {&line.m_oWidth, &line.m_oLength}},
        {&box, {}},
        {&closest, {&closest.m_oMaxDistance}},
        {&facing, {&facing.m_oMaxDistance, &facing.m_oAngle}},
    };
    int kind = 0;
    for (const auto& [settings, members] : cases)
    {
        SCOPED_TRACE(kind++);
        // All kinds get the full set of arguments and take as many pickers as they have use for:
        // three for the cone, one for the closest kind, none for the box.
        settings->SetPickers(&given[0], &given[1], &given[2], 0.25f, 0.75f);
        for (size_t i = 0; i < members.size(); ++i)
        {
            // Source name, value id and default are compared, since a picker that copied just one
            // of them would follow the wrong value.
            EXPECT_EQ(members[i]->m_oCpntName.GetId(), given[i].m_oCpntName.GetId()) << i;
            EXPECT_EQ(members[i]->m_iValueId, 10 + i32(i));
            EXPECT_EQ(members[i]->m_oDefault.GetFloat(), f32(i + 1));
        }
    }
    // The box ignores the call altogether, so its half size is still without a source.
    EXPECT_EQ(box.m_oHalfSizeX.m_iValueId, qCEntityCpntValuePicker::kNoValue);
    EXPECT_EQ(facing.m_fAngleWeight, 0.25f);
    EXPECT_EQ(facing.m_fDistanceWeight, 0.75f);
    // A second call on settings that are already filled: the id 10 from the first one must
    // survive.
    closest.SetPickers(nullptr, nullptr, nullptr, 0.0f, 0.0f);
    EXPECT_EQ(closest.m_oMaxDistance.m_iValueId, 10) << "a null picker leaves its member";
}
} // namespace EntityGpnTraversersPickers
