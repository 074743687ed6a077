// Enemy movement behaviours: the rotation sweep with its pauses and links, the jump arc with the
// fall start, the random point around the entity with its draws, and the older class names and
// stored minors.
#include "entity/EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "game/combat/TkMovementBehaviours.h"
#include "maths/Random.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace TkMovementBehavioursTests
{

namespace
{
// Collects the vectors from one value id. Unlike a handler that sorts by type, it reads each value
// as a vector, so it may listen to vector values only.
struct SVec3s
{
    void OnValue(const qCEntityValueUnionArg& arg) { m_vValues.push_back(arg.GetValue().GetVec3()); }
    // The listener refers to this object by address, so the recorder has to stay alive for as long
    // as the component may publish.
    void Listen(qIEntityCpnt* cpnt, u32 id)
    {
        cpnt->GetValueListeners(id)->Append(qCEntityValueListener::FromMember<&SVec3s::OnValue>(this));
    }
    std::vector<qCVec3> m_vValues;
};

// One entity of the behaviour's settings and two journal components to link.
class TkBehaviourTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        qSRand(1);
        CJournalCpnt::s_sJournal.clear();
    }
    // Safe to call twice: the scene check turns the framework's closing call into a no-op after a
    // test has torn down by hand. The entity object itself stays until the next Make replaces it.
    void TearDown() override
    {
        if (m_pEntity && m_pEntity->IsInScene())
            m_pEntity->LeaveScene();
    }
    // Puts the behaviour at index 0 and the journal components a and b at 1 and 2; the tests reach
    // them by these indices. The caller casts the result to the class that matches its settings.
    // Any earlier entity must have left the scene, since the assignment destroys it.
    qIEntityCpnt* Make(qIEntityCpntSettings& settings)
    {
        m_pEntity = std::make_unique<qCEntity>();
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&settings);
        list.Append(&m_oA);
        list.Append(&m_oB);
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(list);
        m_pEntity->EnterScene();
        return m_pEntity->GetCpnts()[0];
    }
    void Step(f32 dt) { m_oHost.RunPhase(EntityPhase_PostUpdate, dt); }

    CTestEntityHost m_oHost;
    CJournalCpntSettings m_oA{"a"};
    CJournalCpntSettings m_oB{"b"};
    std::unique_ptr<qCEntity> m_pEntity;
};
} // namespace

TEST_F(TkBehaviourTest, RotationSweepsAndPausesAtEachEnd)
{
    // Runs the same sweep with a pause of 1 s and with none. Speed and largest angle are left at
    // their defaults, which the expected offsets show to be 1 radian per second and 1 radian.
    for (f32 pause : {1.0f, 0.0f})
    {
        qCTkEntityCpntRotationSimplePatternSettings settings;
        settings.m_oPauseValuePicker.m_oDefault.SetFloat(pause);
        settings.m_oDistanceValuePicker.m_oDefault.SetFloat(2.0f);
        settings.m_oActivateOnTurnCpnt.m_oMainId.SetNameString("a"_qs);
        settings.m_oActivateOnPauseEndCpnt.m_oMainId.SetNameString("b"_qs);
        CJournalCpnt::s_sJournal.clear();
        auto* pattern = static_cast<qCTkEntityCpntRotationSimplePattern*>(Make(settings));
        SVec3s directions;
        // Listening starts before the activation, so a value published by Activate itself would be
        // counted too. The totals below show that there is none.
        directions.Listen(pattern, qCTkEntityCpntRotationSimplePattern::kDirectionValueId);
        pattern->Activate();
        std::vector<f32> offsets;
        std::string journal;
        for (int i = 0; i < 10; ++i)
        {
            Step(0.25f);
            offsets.push_back(pattern->GetOffset());
            // A dot stands for a step without a link, so the position in the string tells in which
            // step each link came.
            journal += CJournalCpnt::s_sJournal.empty() ? "." : CJournalCpnt::s_sJournal;
            // The links back off, so that each request shows.
            m_pEntity->GetCpnts()[1]->Deactivate();
            m_pEntity->GetCpnts()[2]->Deactivate();
            // Switching the links off may write to the journal as well, so it is cleared after
            // that and not before.
            CJournalCpnt::s_sJournal.clear();
        }
        if (pause > 0.0f)
        {
            // Clamped at 1 with a turn, then a second's pause (nothing published) ending with the
            // pause-end link, then back.
            EXPECT_EQ(offsets, (std::vector<f32>{0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.75f}));
            EXPECT_EQ(journal, "....a+ ...b+ .");
            EXPECT_EQ(directions.m_vValues.size(), 6u);
        }
        else
        {
            // Without a pause the sweep turns back right after the clamped step, and the lower end
            // at 0 behaves the same: step 9 reaches it, step 10 is clamped and fires a. The
            // pause-end link b does not come at all, and every step publishes.
            EXPECT_EQ(offsets, (std::vector<f32>{0.25f, 0.5f, 0.75f, 1.0f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f}));
            EXPECT_EQ(journal, "....a+ ....a+ ");
            EXPECT_EQ(directions.m_vValues.size(), 10u);
        }
        // Heading 0 is +z, growing towards +x, at the distance value.
        const qCVec3 d = directions.m_vValues[0];
        // The first direction belongs to the first step, at offset 0.25: about (0.495, 0, 1.938)
        // for a distance of 2.
        EXPECT_NEAR(d.m_fX, 2.0f * std::sin(0.25f), 1e-5f);
        EXPECT_NEAR(d.m_fZ, 2.0f * std::cos(0.25f), 1e-5f);
        // The id is not published in this test, but asking for its listeners must still give a
        // list, so that a link to it can be made.
        EXPECT_NE(pattern->GetValueListeners(qCTkEntityCpntRotationSimplePattern::kUnusedValueId), nullptr);
        // Leaves the scene while the settings and the recorder of this pass still exist.
        TearDown();
    }
}

TEST_F(TkBehaviourTest, JumpArcsAndReportsTheFall)
{
    qCTkEntityCpntSpecificBehaviorJumpSettings settings;
    // The height part of 5 must be dropped and the rest normalised; otherwise the horizontal speed
    // would not come out as exactly 3 along x.
    settings.m_oDirectionValuePicker.m_oDefault.SetVec3(qCVec3(2.0f, 5.0f, 0.0f));
    settings.m_oHorizontalSpeedValuePicker.m_oDefault.SetFloat(3.0f);
    settings.m_oHeightValuePicker.m_oDefault.SetFloat(2.0f);
    settings.m_oGravityValuePicker.m_oDefault.SetFloat(-10.0f);
    settings.m_oActivateOnFallStartCpnt.m_oMainId.SetNameString("a"_qs);
    auto* jump = static_cast<qCTkEntityCpntSpecificBehaviorJump*>(Make(settings));
    jump->Activate();
    // The take-off speed is the one that just reaches the wanted height: the root of 2 * 10 * 2 =
    // 40, about 6.32.
    EXPECT_NEAR(jump->GetVelocity().m_fY, std::sqrt(40.0f), 1e-5f);
    EXPECT_NEAR(jump->GetVelocity().m_fX, 3.0f, 1e-5f);
    // The vertical speed turns negative in the seventh step of 0.1 s: the fall starts there.
    std::string journal;
    for (int i = 0; i < 8; ++i)
    {
        Step(0.1f);
        journal += CJournalCpnt::s_sJournal.empty() ? "." : CJournalCpnt::s_sJournal;
        CJournalCpnt::s_sJournal.clear();
    }
    // The speed falls by 1 per step, from 6.32 to 0.32 after six steps and to -0.68 in the
    // seventh, so the link comes there and not again in the eighth.
    EXPECT_EQ(journal, "......a+ .");
    // Eight steps of 0.1 s at a horizontal speed of 3.
    EXPECT_NEAR(m_pEntity->GetPosition().m_fX, 2.4f, 1e-4f);
    // Gravity is applied before the move, so step 7 already falls with its new speed of about
    // -0.675. That gives 0.068 for step 7 and 0.168 for step 8, together about 0.235.
    const f32 vy7 = std::sqrt(40.0f) - 0.7f * 10.0f;
    EXPECT_NEAR(jump->GetFallDistance(), -(vy7 * 0.1f) - ((vy7 - 1.0f) * 0.1f), 1e-4f);

    // No horizontal direction, or a gravity that is not negative: no jump.
    for (const qCVec3& direction : {qCVec3(0.0f, 1.0f, 0.0f), qCVec3(1.0f, 0.0f, 0.0f)})
    {
        TearDown();
        settings.m_oDirectionValuePicker.m_oDefault.SetVec3(direction);
        // Pairs each direction with a gravity so that one cause is tested at a time: the upright
        // direction keeps a valid gravity of -10, the level one gets 0.
        settings.m_oGravityValuePicker.m_oDefault.SetFloat(direction.m_fX != 0.0f ? 0.0f : -10.0f);
        auto* idle = Make(settings);
        idle->Activate();
        EXPECT_FALSE(idle->IsActive());
    }

    // A negative height has no arc: the take-off is level, never a root of a negative number.
    TearDown();
    settings.m_oDirectionValuePicker.m_oDefault.SetVec3(qCVec3(1.0f, 0.0f, 0.0f));
    settings.m_oGravityValuePicker.m_oDefault.SetFloat(-10.0f);
    settings.m_oHeightValuePicker.m_oDefault.SetFloat(-2.0f);
    auto* level = static_cast<qCTkEntityCpntSpecificBehaviorJump*>(Make(settings));
    level->Activate();
    // The formula would take the root of -40 here. A NaN would fail this comparison, since it
    // equals nothing.
    EXPECT_EQ(level->GetVelocity().m_fY, 0.0f);
}

TEST_F(TkBehaviourTest, RandomPositionDrawsOnceOnTheCircleTwiceInside)
{
    qCTkEntityCpntRandomPositionAroundEntitySettings settings;
    settings.m_oDistanceValuePicker.m_oDefault.SetFloat(4.0f);
    auto* random = static_cast<qCTkEntityCpntRandomPositionAroundEntity*>(Make(settings));
    // The entity is moved before the activation because the point is worked out from where it
    // stands.
    m_pEntity->SetPosition(qCVec3(1.0f, 2.0f, 3.0f), "test");
    // The runtime's rand() after seed 1: 41, 18467, 6334.
    random->Activate();
    // The first draw, 41, counts as the fraction 0.041 of a full turn, about 0.258 radians. The
    // offset is then about (3.87, 0, 1.02), at the full distance of 4.
    const f32 a1 = 0.041f * 6.2831855f;
    EXPECT_NEAR(random->GetOffset().m_fX, 4.0f * std::cos(a1), 1e-4f);
    EXPECT_NEAR(random->GetOffset().m_fZ, 4.0f * std::sin(a1), 1e-4f);
    // The offset is level, so the point keeps the entity's height.
    EXPECT_NEAR(random->GetPoint().m_fY, 2.0f, 1e-6f);
    random->Deactivate();

    TearDown();
    settings.m_oOnCircleValuePicker.m_oDefault.SetBool(false);
    // The generator is not seeded again, so this activation goes on with the second and third
    // draws. That the angle gets 0.467 also proves that the first activation used a single draw.
    random = static_cast<qCTkEntityCpntRandomPositionAroundEntity*>(Make(settings));
    random->Activate();
    const f32 a2 = 0.467f * 6.2831855f;
    // The angle is drawn first, then the share of the distance: 0.334 * 4 puts the point about
    // 1.34 from the entity.
    EXPECT_NEAR(random->GetOffset().m_fX, 4.0f * 0.334f * std::cos(a2), 1e-4f);
    EXPECT_NEAR(random->GetOffset().m_fZ, 4.0f * 0.334f * std::sin(a2), 1e-4f);
    EXPECT_TRUE(settings.GetDefaultAutoDeactivate());
}

TEST(TkMovementBehaviourSettings, FormerNamesAndStoredMinors)
{
    EnsureMetaStarted();
    {
        qCTkEntityCpntRotationSimplePatternSettings written;
        written.m_oMaxAngleValuePicker.m_oDefault.SetFloat(0.5f);
        std::string text = SaveToText(written);
        // The count must be above 0, or the text would still hold the current name and the load
        // would prove nothing about the former one.
        ASSERT_GT(ReplaceAllOf(text, "qCTkEntityCpntRotationSimplePatternSettings",
                               "qCTkEntityCpntSpecificBehaviorGenerateMovingOrientationSettings"),
                  0);
        qCTkEntityCpntRotationSimplePatternSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        EXPECT_EQ(read.m_oMaxAngleValuePicker.m_oDefault.GetFloat(), 0.5f);
    }
    {
        qCTkEntityCpntRandomPositionAroundEntitySettings written;
        written.m_oDistanceValuePicker.m_oDefault.SetFloat(9.0f);
        std::string text = SaveToText(written);
        ASSERT_GT(ReplaceAllOf(text, "qCTkEntityCpntRandomPositionAroundEntitySettings",
                               "qCTkEntityCpntSpecificBehaviorGeneratePositionAroundEntitySettings"),
                  0);
        qCTkEntityCpntRandomPositionAroundEntitySettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        EXPECT_EQ(read.m_oDistanceValuePicker.m_oDefault.GetFloat(), 9.0f);
    }
    // Minor 1 adds the gravity, minor 2 the landing link and minor 3 the fall-start link. The
    // horizontal speed is there from minor 0.
    for (u32 minor : {0u, 1u, 2u, 3u})
    {
        qCTkEntityCpntSpecificBehaviorJumpSettings written;
        written.m_oHorizontalSpeedValuePicker.m_oDefault.SetFloat(6.0f);
        written.m_oGravityValuePicker.m_oDefault.SetFloat(-20.0f);
        written.m_oActivateOnLandingCpnt.m_oMainId.SetNameString("land"_qs);
        written.m_oActivateOnFallStartCpnt.m_oMainId.SetNameString("fall"_qs);
        std::string text;
        {
            const qIMetaClass* classes[] = {qCTkEntityCpntSpecificBehaviorJumpSettings::GetStaticMetaClass()};
            // Ends with the block, so the older form applies to the save alone and the load runs
            // with the current version.
            const CMetaOlderVersions older(classes, 1, minor);
            text = SaveToText(written);
        }
        qCTkEntityCpntSpecificBehaviorJumpSettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        EXPECT_EQ(read.m_oHorizontalSpeedValuePicker.m_oDefault.GetFloat(), 6.0f);
        // Without a stored gravity the default of -1 remains, still negative, so such a jump can
        // start.
        EXPECT_EQ(read.m_oGravityValuePicker.m_oDefault.GetFloat(), minor >= 1 ? -20.0f : -1.0f) << minor;
        // An id of 0 means that no component was named, which is how a link missing from the older
        // form reads back.
        EXPECT_EQ(read.m_oActivateOnLandingCpnt.m_oMainId.GetId() != 0, minor >= 2) << minor;
        EXPECT_EQ(read.m_oActivateOnFallStartCpnt.m_oMainId.GetId() != 0, minor >= 3) << minor;
    }
}
} // namespace TkMovementBehavioursTests
