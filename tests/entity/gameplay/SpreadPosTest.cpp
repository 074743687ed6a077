// The spread position component: where its placements fall, when they are emitted and its stored
// form. The entity sits at the origin, unrotated, so the shape and direction frames are the world's.
#include "entity/EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/gameplay/PathfindingProfile.h"
#include "entity/gameplay/SpreadPos.h"
#include "game_framework/navigation/DetourRequestTestSupport.h"
#include "game_objects/DebugDrawTestSupport.h"
#include "meta/EnumMetaClass.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr f32 kPi = 3.1415927f;

// Publishes one integer under value id 1 whenever the test sets it.
class CCountSourceCpnt : public CJournalCpnt
{
    Q_META_CLASS(CCountSourceCpnt, 0x7E6C33A1u)

public:
    static constexpr u32 kValueId = 1;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override
    {
        return valueId == kValueId ? &m_vListeners : qIEntityCpnt::GetValueListeners(valueId);
    }
    void Set(i32 value) { PublishEntityValue(m_vListeners, qCEntityValueUnionArg(qCEntityValueUnion(value))); }

    qCEntityValueListeners m_vListeners;
};

class CCountSourceCpntSettings : public CJournalCpntSettings
{
    Q_META_CLASS(CCountSourceCpntSettings, 0x7E6C33A2u)

public:
    using CJournalCpntSettings::CJournalCpntSettings;
    const qIMetaClass* GetCpntMetaClass() const override { return CCountSourceCpnt::s_pMetaClass; }
};

struct CPlacementRecorder
{
    void OnPosition(const qCEntityValueUnionArg& value) { m_vPositions.push_back(value.GetValue().GetVec3()); }
    void OnDirection(const qCEntityValueUnionArg& value) { m_vDirections.push_back(value.GetValue().GetVec3()); }
    std::vector<qCVec3> m_vPositions;
    std::vector<qCVec3> m_vDirections;
};

void ExpectNear(const qCVec3& actual, const qCVec3& expected)
{
    EXPECT_NEAR(actual.m_fX, expected.m_fX, 1e-5f);
    EXPECT_NEAR(actual.m_fY, expected.m_fY, 1e-5f);
    EXPECT_NEAR(actual.m_fZ, expected.m_fZ, 1e-5f);
}

// Counts what the spread component's debug drawing asks for.
class CSpreadShapes : public qCImRenderer
{
public:
    void DrawAxes(const qCMatrix4&, f32, f32, const qSImDrawParams&) override { ++m_uAxes; }
    void DrawCircleAxes(const qCVec3&, f32 r, const qCVec3&, const qCVec3&, const qSImDrawParams&) override
    {
        m_vfCircles.push_back(r);
    }
    void DrawPolyline(const qSImPointView& points, bool, const qSImDrawParams&) override { m_vuArcs.push_back(points.m_uCount); }
    void DrawLine(const qCVec3&, const qCVec3& to, const qSImDrawParams&) override { m_vLines.push_back(to); }
    void DrawLineStrip(const qSImPointView& points, const qSImDrawParams&) override { m_vuPaths.push_back(points.m_uCount); }
    u32 m_uAxes = 0;
    std::vector<f32> m_vfCircles;
    std::vector<u32> m_vuArcs;
    std::vector<qCVec3> m_vLines;
    std::vector<u32> m_vuPaths;
};

class SpreadPosTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        CJournalCpnt::s_sJournal.clear();
        m_oSpread.m_oItemCpntPicker.m_oMainId.SetNameString("item"_qs);
        m_oSpread.m_oRadiusPicker.m_oDefault.SetFloat(2.0f);
    }

    void Make(bool withProfile = false, qIEntityCpntSettings* extra = nullptr)
    {
        m_vpSettings.Clear();
        m_vpSettings.Append(&m_oSpread);
        m_vpSettings.Append(&m_oItem);
        if (extra)
            m_vpSettings.Append(extra);
        if (withProfile)
        {
            m_oProfile.m_oName.SetNameString("profile"_qs);
            m_oSpread.m_oPathfindingPicker.m_oMainId.SetNameString("profile"_qs);
            m_vpSettings.Append(&m_oProfile);
        }
        m_pEntity = std::make_unique<qCEntity>();
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(m_vpSettings);
        m_pEntity->EnterScene();
        Spread()->GetValueListeners(qCEntityCpntSpreadPos::kPositionValueId)
            ->Append(qCEntityValueListener::FromMember<&CPlacementRecorder::OnPosition>(&m_oRecorder));
        Spread()->GetValueListeners(qCEntityCpntSpreadPos::kDirectionValueId)
            ->Append(qCEntityValueListener::FromMember<&CPlacementRecorder::OnDirection>(&m_oRecorder));
    }
    qCEntityCpntSpreadPos* Spread() const { return static_cast<qCEntityCpntSpreadPos*>(m_pEntity->GetCpnts()[0]); }
    qCEntityCpntPathfindingProfile* Profile() const
    {
        return static_cast<qCEntityCpntPathfindingProfile*>(m_pEntity->GetCpnts()[2]);
    }
    void SetCount(i32 count) { m_oSpread.m_oCountPicker.m_oDefault.SetInt(count); }

    CTestEntityHost m_oHost;
    qCEntityCpntSpreadPosSettings m_oSpread;
    CJournalCpntSettings m_oItem{"item"};
    qCEntityCpntPathfindingProfileSettings m_oProfile;
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    std::unique_ptr<qCEntity> m_pEntity;
    CPlacementRecorder m_oRecorder;
};
} // namespace

Q_META_CLASS_REGISTER(CCountSourceCpnt, CJournalCpnt, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CCountSourceCpntSettings, CJournalCpntSettings, MetaClassOption_NoCopy, nullptr)

TEST_F(SpreadPosTest, PlacesItemsOverTheShape)
{
    using Shape = qSEntityCpntSpreadShape;
    using Dir = qSEntityCpntSpreadDir;
    struct Case
    {
        const char* name;
        Shape::EType shape;
        Dir::EType dir;
        i32 count;
        f32 arc;
        std::vector<qCVec3> positions;
        std::vector<qCVec3> directions;
    };
    const qCVec3 front(0.0f, 0.0f, 1.0f);
    const Case cases[] = {
        // A full circle spreads over a / n: -pi, -pi/2, 0, pi/2 around Z.
        {"full circle of 4",
         Shape::CircleUp,
         Dir::Epicenter,
         4,
         2.0f * kPi,
         {{0.0f, 0.0f, -2.0f}, {-2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, {2.0f, 0.0f, 0.0f}},
         {{0.0f, 0.0f, -1.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}}},
        // A partial arc spreads over a / (n - 1), both ends included.
        {"half circle of 3",
         Shape::CircleUp,
         Dir::Fix,
         3,
         kPi,
         {{-2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 2.0f}, {2.0f, 0.0f, 0.0f}},
         {front, front, front}},
        {"one item in the arc's middle", Shape::CircleUp, Dir::Fix, 1, 2.0f * kPi, {{0.0f, 0.0f, 2.0f}}, {front}},
        {"line of 3", Shape::LineAt, Dir::Fix, 3, 0.0f, {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 2.0f}}, {front, front, front}},
        // A position on the epicentre has no direction of its own: the frame's Z.
        {"epicentre at the point", Shape::Point, Dir::Epicenter, 1, 0.0f, {{0.0f, 0.0f, 0.0f}}, {front}},
        {"no items", Shape::CircleUp, Dir::Fix, 0, 2.0f * kPi, {}, {}},
        {"negative count", Shape::Point, Dir::Fix, -2, 0.0f, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_oSpread.m_eShape = c.shape;
        m_oSpread.m_eDir = c.dir;
        m_oSpread.m_oArcPicker.m_oDefault.SetFloat(c.arc);
        SetCount(c.count);
        m_oRecorder = CPlacementRecorder();
        CJournalCpnt::s_sJournal.clear();
        Make();
        Spread()->Activate();
        // Interval 0: everything during the activation, and no step joined.
        EXPECT_FALSE(Spread()->IsEmitting());
        ASSERT_EQ(m_oRecorder.m_vPositions.size(), c.positions.size());
        ASSERT_EQ(m_oRecorder.m_vDirections.size(), c.directions.size());
        for (std::size_t i = 0; i < c.positions.size(); ++i)
        {
            SCOPED_TRACE(i);
            ExpectNear(m_oRecorder.m_vPositions[i], c.positions[i]);
            ExpectNear(m_oRecorder.m_vDirections[i], c.directions[i]);
        }
        EXPECT_EQ(CJournalCpnt::s_sJournal, c.positions.empty() ? "" : "item+ ");
        m_pEntity.reset();
    }
}

// The count is taken once per run: an item's activation that lowers it ends the series only at
// the next run, and the items of this one keep their places over the first count.
TEST_F(SpreadPosTest, ACountChangedByAnItemWaitsForTheNextRun)
{
    m_oSpread.m_eShape = qSEntityCpntSpreadShape::LineAt;
    m_oSpread.m_eDir = qSEntityCpntSpreadDir::Fix;
    SetCount(4);
    m_oSpread.m_oCountPicker.SetSource("Source"_qs, i32(CCountSourceCpnt::kValueId));
    CCountSourceCpntSettings source("Source");
    Make(false, &source);
    auto* sourceCpnt = static_cast<CCountSourceCpnt*>(m_pEntity->GetCpnts()[2]);
    static_cast<CJournalCpnt*>(m_pEntity->GetCpnts()[1])->m_fnOnActivate = [sourceCpnt](CJournalCpnt*) {
        sourceCpnt->Set(2);
    };
    Spread()->Activate();
    ASSERT_EQ(m_oRecorder.m_vPositions.size(), 4u);
    for (u32 a = 0; a < 4; ++a)
        ExpectNear(m_oRecorder.m_vPositions[a], qCVec3(0.0f, 0.0f, 2.0f * f32(a) / 3.0f));
    EXPECT_FALSE(Spread()->IsEmitting());
}

TEST_F(SpreadPosTest, JittersStayWithinTheirWidths)
{
    // A circle of radius 2 with a radius jitter of 1 (total width), a fixed direction with a
    // cone jitter of 0.3 rad: every placement between 1.5 and 2.5 out, every direction within
    // 0.3 rad of +Z, and not all alike.
    m_oSpread.m_eShape = qSEntityCpntSpreadShape::CircleUp;
    m_oSpread.m_eDir = qSEntityCpntSpreadDir::Fix;
    m_oSpread.m_oArcPicker.m_oDefault.SetFloat(2.0f * kPi);
    m_oSpread.m_oRadiusJitterPicker.m_oDefault.SetFloat(1.0f);
    m_oSpread.m_fConeJitter = 0.3f;
    SetCount(64);
    Make();
    Spread()->Activate();
    ASSERT_EQ(m_oRecorder.m_vPositions.size(), 64u);
    f32 nearest = 10.0f, farthest = 0.0f, widest = 0.0f;
    for (std::size_t i = 0; i < m_oRecorder.m_vPositions.size(); ++i)
    {
        const f32 radius = m_oRecorder.m_vPositions[i].GetNorm();
        nearest = std::min(nearest, radius);
        farthest = std::max(farthest, radius);
        const f32 turn = std::acos(std::clamp(m_oRecorder.m_vDirections[i].m_fZ, -1.0f, 1.0f));
        widest = std::max(widest, turn);
    }
    EXPECT_GE(nearest, 1.5f - 1e-4f);
    EXPECT_LE(farthest, 2.5f + 1e-4f);
    EXPECT_GT(farthest - nearest, 0.1f) << "the radius varies";
    EXPECT_LE(widest, 0.3f + 1e-4f);
    EXPECT_GT(widest, 0.0f) << "the direction varies";
}

TEST_F(SpreadPosTest, EmitsOneItemPerIntervalUntilDone)
{
    SetCount(3);
    m_oSpread.m_oIntervalPicker.m_oDefault.SetFloat(1.0f);
    Make();
    // The entity's time factor does not slow the series.
    m_pEntity->SetTimeFactor(0.25f);
    Spread()->Activate();
    EXPECT_EQ(Spread()->GetEmittedCount(), 0) << "the timer starts at the interval";
    EXPECT_TRUE(Spread()->IsEmitting());
    m_oHost.RunPhase(EntityPhase_PostUpdate, 0.5f);
    EXPECT_EQ(Spread()->GetEmittedCount(), 0);
    m_oHost.RunPhase(EntityPhase_PostUpdate, 0.5f);
    EXPECT_EQ(Spread()->GetEmittedCount(), 1);

    // A deactivation lets the series run on; a long frame emits everything due.
    Spread()->Deactivate();
    m_oHost.RunPhase(EntityPhase_PostUpdate, 5.0f);
    EXPECT_EQ(Spread()->GetEmittedCount(), 3);
    EXPECT_FALSE(Spread()->IsEmitting());
    EXPECT_EQ(m_oRecorder.m_vPositions.size(), 3u);

    // A new activation restarts from the first item; dropping the persistent data ends it.
    Spread()->Activate();
    EXPECT_TRUE(Spread()->IsEmitting());
    Spread()->UnbindPersistentData();
    EXPECT_FALSE(Spread()->IsEmitting());
    m_oHost.RunPhase(EntityPhase_PostUpdate, 5.0f);
    EXPECT_EQ(Spread()->GetEmittedCount(), 0);
}

// With a profile on a navigation world, each position is pulled to its path's end, or to the
// entity when there is no path; the request is registered only while a series runs.
TEST_F(SpreadPosTest, PositionsFollowTheNavigationWorld)
{
    SetCount(2);
    m_oSpread.m_eShape = qSEntityCpntSpreadShape::LineAt;
    CScriptedRequestMesh world;
    struct Case
    {
        qSDetourRequestStatus::EType status;
        f32 secondZ;
    };
    // Paths that end at the goal, half way to it, or none at all.
    const Case cases[] = {{qSDetourRequestStatus::PathFound, 2.0f},
                          {qSDetourRequestStatus::PathFoundNearEndNode, 1.0f},
                          {qSDetourRequestStatus::PathFoundCantReach, 1.0f},
                          {qSDetourRequestStatus::PathNotFound, 0.0f}};
    Make(true);
    Profile()->SetNavigationWorld(&world);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.status);
        world.m_eOutcome = c.status;
        m_oRecorder = CPlacementRecorder();
        Spread()->Activate();
        Spread()->Deactivate();
        ASSERT_EQ(m_oRecorder.m_vPositions.size(), 2u);
        ExpectNear(m_oRecorder.m_vPositions[1], qCVec3(0.0f, 0.0f, c.secondZ));
        EXPECT_FALSE(Spread()->IsPathRequestRegistered()) << "the series ended";
        EXPECT_TRUE(world.GetRequests().IsEmpty());
    }

    // A series in progress keeps its request; dropping the persistent data removes it.
    m_oSpread.m_oIntervalPicker.m_oDefault.SetFloat(1.0f);
    Make(true);
    Profile()->SetNavigationWorld(&world);
    Spread()->Activate();
    EXPECT_TRUE(Spread()->IsPathRequestRegistered());
    EXPECT_EQ(world.GetRequests().GetCount(), 1u);
    Spread()->UnbindPersistentData();
    EXPECT_FALSE(Spread()->IsPathRequestRegistered());
    EXPECT_TRUE(world.GetRequests().IsEmpty());

    // No world: positions stay where the shape puts them.
    m_oSpread.m_oIntervalPicker.m_oDefault.SetFloat(0.0f);
    Make(true);
    m_oRecorder = CPlacementRecorder();
    Spread()->Activate();
    ASSERT_EQ(m_oRecorder.m_vPositions.size(), 2u);
    ExpectNear(m_oRecorder.m_vPositions[1], qCVec3(0.0f, 0.0f, 2.0f));
}

TEST_F(SpreadPosTest, DebugDrawShowsThePathFramesAndShape)
{
    SetCount(2);
    m_oSpread.m_eShape = qSEntityCpntSpreadShape::CircleUp;
    m_oSpread.m_oIntervalPicker.m_oDefault.SetFloat(1.0f);
    CScriptedRequestMesh world;
    Make(true);
    Profile()->SetNavigationWorld(&world);
    Spread()->Activate();
    m_oHost.RunPhase(EntityPhase_PostUpdate, 1.0f);
    ASSERT_TRUE(Spread()->IsPathRequestRegistered());
    {
        CSpreadShapes off;
        CDebugDrawFlagScope finders(qCEntityCpntSpreadPos::kPathFindersFlagId, false);
        Spread()->DebugDraw(&off, nullptr);
        EXPECT_TRUE(off.m_vuPaths.empty() && off.m_uAxes == 0 && off.m_vfCircles.empty());
    }
    {
        // The path finders' flag: the path alone.
        CSpreadShapes path;
        CDebugDrawFlagScope finders(qCEntityCpntSpreadPos::kPathFindersFlagId, true);
        Spread()->DebugDraw(&path, nullptr);
        EXPECT_EQ(path.m_vuPaths, std::vector<u32>{2});
        EXPECT_EQ(path.m_uAxes, 0u);
    }
    // The settings' flag: the path and both frames.
    m_oSpread.m_bDebugDraw = true;
    CSpreadShapes full;
    Spread()->DebugDraw(&full, nullptr);
    EXPECT_EQ(full.m_vuPaths, std::vector<u32>{2});
    EXPECT_EQ(full.m_uAxes, 2u);
    m_oSpread.m_bDebugDraw = false;
}

// The settings' flag draws the shape: a full circle, a part of one, a line; the extent (a sphere
// of radius 0 here) comes as one more circle.
TEST_F(SpreadPosTest, DebugDrawOfEachShape)
{
    m_oSpread.m_bDebugDraw = true;
    struct Case
    {
        qSEntityCpntSpreadShape::EType shape;
        f32 arc;
        std::vector<f32> circles;
        std::vector<u32> arcs;
        size_t lines;
    };
    const Case cases[] = {
        {qSEntityCpntSpreadShape::CircleUp, 2.0f * kPi, {2.0f, 0.0f}, {}, 0},
        {qSEntityCpntSpreadShape::CircleUp, kPi, {0.0f}, {17}, 0},
        {qSEntityCpntSpreadShape::LineAt, kPi, {0.0f}, {}, 1},
        {qSEntityCpntSpreadShape::Point, kPi, {0.0f}, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.shape << " " << c.arc);
        m_oSpread.m_eShape = c.shape;
        m_oSpread.m_oArcPicker.m_oDefault.SetFloat(c.arc);
        Make();
        CSpreadShapes shapes;
        Spread()->DebugDraw(&shapes, nullptr);
        EXPECT_EQ(shapes.m_uAxes, 2u);
        EXPECT_EQ(shapes.m_vfCircles, c.circles);
        EXPECT_EQ(shapes.m_vuArcs, c.arcs);
        ASSERT_EQ(shapes.m_vLines.size(), c.lines);
        if (c.lines)
            ExpectNear(shapes.m_vLines[0], qCVec3(0.0f, 0.0f, 2.0f));
    }
}

TEST(SpreadPosEnumerations, ReflectedWithTheirNames)
{
    EnsureMetaStarted();
    struct Case
    {
        const qIMetaClass* meta;
        const char* label;
        u32 value;
        const char* name;
    };
    const Case cases[] = {
        {qSTMetaEnum<qSEntityCpntSpreadShape::EType>::s_pMetaClass, "Spread Shape", 2, "Line At"},
        {qSTMetaEnum<qSEntityCpntSpreadDir::EType>::s_pMetaClass, "Spread Dir", 3, "Cone Along Z"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const auto* meta = static_cast<const qCEnumMetaClass*>(c.meta);
        ASSERT_NE(meta, nullptr);
        EXPECT_STREQ(meta->GetLabel().CStr(), c.label);
        EXPECT_EQ(meta->GetValueCount(), c.value + 1);
        ASSERT_NE(meta->FindValue(c.value), nullptr);
        EXPECT_STREQ(meta->FindValue(c.value)->GetName().CStr(), c.name);
    }
}

TEST_F(SpreadPosTest, StoredForms)
{
    m_oSpread.m_eShape = qSEntityCpntSpreadShape::LineAt;
    m_oSpread.m_eDir = qSEntityCpntSpreadDir::ConeAlongZ;
    m_oSpread.m_bEvenSpread = false;
    m_oSpread.m_fConeJitter = 0.25f;
    m_oSpread.m_oIntervalPicker.m_oDefault.SetFloat(3.0f);
    const std::string text = SaveToText(m_oSpread);
    qCEntityCpntSpreadPosSettings read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_EQ(read.m_eShape, qSEntityCpntSpreadShape::LineAt);
    EXPECT_EQ(read.m_eDir, qSEntityCpntSpreadDir::ConeAlongZ);
    EXPECT_FALSE(read.m_bEvenSpread);
    EXPECT_EQ(read.m_fConeJitter, 0.25f);
    EXPECT_EQ(read.m_oIntervalPicker.m_oDefault.GetFloat(), 3.0f);
    EXPECT_EQ(read.m_oExtent.m_uKind, u32(qEExtentKind_Sphere));

    // A shape past the last one fails the read.
    std::string bad = text;
    ASSERT_TRUE(ReplaceOnce(bad, "u|=2\n", "u|=3\n")) << bad;
    qCEntityCpntSpreadPosSettings rejected;
    EXPECT_FALSE(LoadFromText(bad, rejected));
}
