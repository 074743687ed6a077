/*
 * Checks the settings and components of four-direction animatics: their check passes, their stored
 * text form, and how published values reach their nodes. The plain tests work on settings objects
 * alone. The fixture gives an entity one single-speed and one two-speed set; its tests finish the
 * settings, call Build(), then publish floats through the shared source and read what arrived in
 * each component's node. Target values follow a publish while the component is bound, and the
 * current direction catches up when the component blends in.
 */
#include "EntityAnimTestSupport.h"

#include "animation/EntityAnimatic.h"
#include "animation/EntityQuadDirAnimatic.h"
#include "game_framework/CheckReport.h"
#include "game_framework/CineBloc.h"
#include "game_objects/RoundTripTestSupport.h"

#include <initializer_list>
#include <string>

namespace
{
// The slot index becomes part of the file name, so a reference that lands in the wrong slot shows
// up: with "Walk", slot 2 holds Walk2.anim.ot. The parameter binds to arrays of exactly four,
// which rules out the two-speed settings with their slot 7.
void Name(qCAnimationRef (&animations)[4], const char* prefix)
{
    for (u32 i = 0; i < 4; ++i)
        animations[i].Set("Animations"_qs, qCTStringRef<>((std::string(prefix) + std::to_string(i) + ".anim.ot").c_str()));
}

// Replaces the first occurrence of what in text.
void ReplaceOnce(std::string& text, const std::string& what, const std::string& with)
{
    const size_t at = text.find(what);
    // ASSERT_NE returns from this helper alone. On a miss the text stays as it was and the calling
    // test goes on with it, so the failure message prints both strings.
    ASSERT_NE(at, std::string::npos) << what << "\n" << text;
    text.replace(at, what.size(), with);
}

// A bloc that reports every check pass it is given.
class CReportingBloc : public qIInstantCineBloc
{
public:
    // The pass number goes into the message, so a test can read back which passes arrived and in
    // what order.
    void Check(u32 pass, qCCheckReport& report, const qIBase* object) override
    {
        report.AddWarning(qCTString<qChar>(("bloc pass " + std::to_string(pass)).c_str()), object);
    }
};
} // namespace

// Every animatic kind's check runs its timeline's blocs after the settings' own check.
TEST(EntityAnimaticSettingsCheck, RunsTheTimelinesBlocs)
{
    EnsureMetaStarted();
    qCEntityCpntAnimaticSettings animatic;
    qCEntityCpntQuadDirAnimaticSettings quadDir;
    qCEntityCpntQuadDirTwoSpeedAnimaticSettings twoSpeed;
    const char* kinds[] = {"animatic", "quad dir", "two speed"};
    u32 kind = 0;
    // Going through the base pointer makes one loop serve the three kinds; kind advances in step
    // with the list, so both must keep the same order.
    for (qIEntityCpntAnimaticNodeSettings* settings :
         std::initializer_list<qIEntityCpntAnimaticNodeSettings*>{&animatic, &quadDir, &twoSpeed})
    {
        const char* what = kinds[kind++];
        settings->m_oCinematic.AddBloc(new CReportingBloc());
        qCCheckReport report;
        settings->Check(0, report, nullptr);
        settings->Check(2, report, nullptr);
        // An exact count of 2 also requires that the settings' own check reports nothing for these
        // default objects.
        ASSERT_EQ(report.GetEntryCount(), 2u) << what;
        EXPECT_STREQ(report.GetEntry(0)->m_sMessage.CStr(), "bloc pass 0");
        EXPECT_STREQ(report.GetEntry(1)->m_sMessage.CStr(), "bloc pass 2");
    }
}

TEST(EntityQuadDirAnimaticSettingsTest, RoundTripsAndAnimationArraysOfAnyStoredCount)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCEntityCpntQuadDirAnimaticSettings>([](qCEntityCpntQuadDirAnimaticSettings& s) {
        Name(s.m_arAnimations, "Walk");
        s.m_fTurnRate = 3.0f;
        s.m_fStored = 0.5f;
    });
    ExpectByteIdenticalRoundTrips<qCEntityCpntQuadDirTwoSpeedAnimaticSettings>(
        [](qCEntityCpntQuadDirTwoSpeedAnimaticSettings& s) {
            s.m_arAnimations[7].Set("Animations"_qs, "RunRight.anim.ot"_qs);
            s.m_fSpeedBlendDuration = 0.5f;
            s.m_afStored[1] = 2.0f;
        });

    // Three stored: the fourth stays empty. Five stored: the fifth is read and dropped.
    qCEntityCpntQuadDirAnimaticSettings saved;
    Name(saved.m_arAnimations, "Walk");
    const std::string text = SaveAsText(saved);
    // The fixed-array form: marker, length, then each reference followed by a line break.
    EXPECT_NE(text.find("// typeof(_qCArray)\nu|Array.Length=4\ns|(null)=Animations\ns|(null)=Walk0.anim.ot\n// \n//\n"
                        "s|(null)=Animations\ns|(null)=Walk1.anim.ot\n// \n//\n"),
              std::string::npos)
        << text;
    // The length line and the entries are edited together, because the reader goes by the stored
    // length. Lowering it alone would leave a reference in the text that belongs to no slot.
    std::string three = text;
    ReplaceOnce(three, "Array.Length=4", "Array.Length=3");
    ReplaceOnce(three, "s|(null)=Animations\ns|(null)=Walk3.anim.ot\n", "");
    qCEntityCpntQuadDirAnimaticSettings read;
    // Filling the slots with old names first makes the empty fourth slot meaningful: loading has
    // to clear it, not just skip it.
    Name(read.m_arAnimations, "Old");
    ASSERT_TRUE(LoadFromText(read, three)) << three;
    EXPECT_EQ(read.m_arAnimations[2].GetName(), "Walk2.anim.ot"_qs);
    EXPECT_TRUE(read.m_arAnimations[3].IsEmpty());

    std::string five = text;
    ReplaceOnce(five, "Array.Length=4", "Array.Length=5");
    // The extra reference goes in straight after Walk3, so it is the fifth in reading order and
    // the first four keep their slots.
    ReplaceOnce(five, "s|(null)=Walk3.anim.ot\n", "s|(null)=Walk3.anim.ot\ns|(null)=Animations\ns|(null)=Extra.anim.ot\n");
    qCEntityCpntQuadDirAnimaticSettings longer;
    ASSERT_TRUE(LoadFromText(longer, five)) << five;
    EXPECT_EQ(longer.m_arAnimations[3].GetName(), "Walk3.anim.ot"_qs);
    EXPECT_EQ(longer.m_fTurnRate, saved.m_fTurnRate) << "what follows the array reads in place";
}

namespace
{
class EntityQuadDirAnimaticTest : public EntityLogicTest
{
protected:
    // The base fixture is set up first, since the calls below rely on it. Settings may still
    // change after this: a test can pick more sources as long as it does so before Build().
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        NameSettings(m_oQuad, "Quad");
        NameSettings(m_oTwoSpeed, "TwoSpeed");
        PickSource(m_oQuad.m_oAngle, qCEntityValueUnion::Type_Float);
        PickSource(m_oTwoSpeed.m_oAngle, qCEntityValueUnion::Type_Float);
        // The two-speed set keeps looping, so the same IsFinished() question gets opposite answers
        // from the two components.
        m_oQuad.m_bLoop = false;
        Add(m_oQuad);
        Add(m_oTwoSpeed);
    }
    qCEntityCpntQuadDirAnimaticSettings m_oQuad;
    qCEntityCpntQuadDirTwoSpeedAnimaticSettings m_oTwoSpeed;
};
} // namespace

TEST_F(EntityQuadDirAnimaticTest, BlendingInSnapsToTheDirectionValueWithoutTurning)
{
    Build();
    // One publish reaches both components, as both angles listen to the same source. It moves the
    // target direction to pi and leaves the current direction at 0 until OnBlendIn() copies the
    // target over.
    Source()->Publish(qCEntityValueUnion(3.1415927f));
    auto* quad = Get<qCEntityCpntQuadDirAnimatic>("Quad");
    auto* twoSpeed = Get<qCEntityCpntQuadDirTwoSpeedAnimatic>("TwoSpeed");
    EXPECT_FLOAT_EQ(quad->GetNode().m_fTargetDirection, 3.1415927f);
    EXPECT_EQ(quad->GetNode().m_fCurrentDirection, 0.0f) << "a change of value turns over time";
    quad->OnBlendIn();
    twoSpeed->OnBlendIn();
    EXPECT_FLOAT_EQ(quad->GetNode().m_fCurrentDirection, 3.1415927f);
    EXPECT_FLOAT_EQ(twoSpeed->GetNode().m_oFirstSpeed.m_fCurrentDirection, 3.1415927f);
    // The two-speed node keeps a direction state for each speed, and both have to snap.
    EXPECT_FLOAT_EQ(twoSpeed->GetNode().m_oSecondSpeed.m_fCurrentDirection, 3.1415927f);

    // Without animations a non-looping set lasts nothing; a looping one never ends.
    EXPECT_TRUE(quad->IsFinished(0.0f));
    EXPECT_FALSE(twoSpeed->IsFinished(100.0f));
    twoSpeed->SetTime(0.5f);
    EXPECT_EQ(twoSpeed->GetTime(), 0.5f) << "a fast front of no length keeps the times";
}

TEST_F(EntityQuadDirAnimaticTest, WithoutAnAnimatedGraphicTheTwoSpeedValuesWaitForTheirFirstChange)
{
    // Together with the angle picked in SetUp(), three inputs now listen to one source, so a
    // single published float drives the rate, the fast weight and the direction.
    PickSource(m_oTwoSpeed.m_oSpeed, qCEntityValueUnion::Type_Float);
    PickSource(m_oTwoSpeed.m_oFastWeight, qCEntityValueUnion::Type_Float);
    // The default equals the value published below, so a copy made at binding would show 2.5
    // whichever of the two it came from.
    m_oTwoSpeed.m_oSpeed.m_oDefault = qCEntityValueUnion(2.5f);
    Build();
    Source()->Publish(qCEntityValueUnion(2.5f));
    auto* twoSpeed = Get<qCEntityCpntQuadDirTwoSpeedAnimatic>("TwoSpeed");
    twoSpeed->UnbindPersistentData();
    // 1.0 serves as a marker: written while unbound, it survives BindPersistentData() only if
    // binding copies nothing.
    twoSpeed->GetNode().m_fTimeFactor = 1.0f;
    twoSpeed->BindPersistentData();
    EXPECT_EQ(twoSpeed->GetNode().m_fTimeFactor, 1.0f) << "no graphic component: the rate is not copied at once";

    Source()->Publish(qCEntityValueUnion(-0.75f));
    EXPECT_EQ(twoSpeed->GetNode().m_fTimeFactor, -0.75f);
    EXPECT_EQ(twoSpeed->GetNode().m_fTargetWeight, -0.75f) << "stored as it comes, not clamped";
    EXPECT_EQ(twoSpeed->GetNode().m_oFirstSpeed.m_fTargetDirection, -0.75f);
    EXPECT_EQ(twoSpeed->GetNode().m_oSecondSpeed.m_fTargetDirection, -0.75f);

    twoSpeed->UnbindPersistentData();
    Source()->Publish(qCEntityValueUnion(3.0f));
    EXPECT_EQ(twoSpeed->GetNode().m_fTimeFactor, -0.75f) << "unbound: the listeners are gone";
    // Binds again so that the component ends the test in the state it had after Build().
    twoSpeed->BindPersistentData();
}
