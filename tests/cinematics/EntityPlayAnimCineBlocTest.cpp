/*
 * Checks a bloc that plays an animation on an entity's anim player as part of a cinematic. The
 * tests call the bloc's activation, start, update, stop and deactivation themselves instead of
 * running the timeline. A start makes the bloc the player's current input, updates write the local
 * time into the bloc's node, and deactivation takes the input out and lets the animation go. The
 * bloc also listens for the despawn of the entity it found, so that it stops calling a player
 * whose entity is removed.
 */
#include "cinematics/EntityPlayAnimCineBloc.h"

#include "animation/EntityAnimPlayer.h"
#include "entity/EntityLogicTestSupport.h"
#include "game_framework/Cinematic.h"
#include "game_framework/CheckReport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string PlayAnimLabelOf(const qISerializable& object)
{
    // CStr() can be null for an empty label, and a std::string must not be built from a null
    // pointer.
    qCTString<qChar> label;
    object.GetClassLabel(label);
    return label.CStr() ? label.CStr() : "";
}

// A bloc of a cinematic owned by the anim player of an entity, holding a 3 s animation.
class EntityPlayAnimCineBlocTest : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        NameSettings(m_oPlayer, "Player");
        Add(m_oPlayer);
        Build();
        m_oAnimation.SetDuration(3.0f);
        m_oAnimation.m_uLoaded = 1;
        m_pBloc = new qCEntityPlayAnimCineBloc;
        m_pBloc->m_rAnimation.Set("Animations"_qs, "Chars\\Wave.anim.ot"_qs);
        // The animation is a member of the fixture, so the pointer is filled in by hand after Set
        // has given the reference its path. The expected label takes its file name from that path,
        // without the folder.
        m_pBloc->m_rAnimation.GetPointer() = qCAnimationPtr(&m_oAnimation);
        PickCpnt(m_pBloc->m_oCpntPicker, "Player");
        m_oCinematic.AddBloc(m_pBloc);
        m_oCinematic.m_pScene = &m_oScene;
        // The owner entry is the bloc's way to an entity: a started bloc is expected to resolve to
        // the one that holds Player().
        m_oCinematic.m_vOwners.Append({Player(), qIEntityCpnt::GetStaticMetaClass()});
    }
    void TearDown() override
    {
        // Deactivation comes first, while the player and entity the bloc may have to leave still
        // exist. The reference is then released before m_oAnimation is destroyed with the fixture.
        m_pBloc->Deactivate();
        m_pBloc->m_rAnimation.Release();
        EntityLogicTest::TearDown();
    }
    qCEntityCpntAnimPlayer* Player() const { return Get<qCEntityCpntAnimPlayer>("Player"); }

    qCEntityCpntAnimPlayerSettings m_oPlayer;
    qCAnimation m_oAnimation;
    qCCinematic m_oCinematic;
    qCEntityPlayAnimCineBloc* m_pBloc = nullptr;
};
} // namespace

TEST_F(EntityPlayAnimCineBlocTest, TheSpanIsTheAnimationOverTheSpeedOrTheFixedDuration)
{
    EXPECT_EQ(qCEntityPlayAnimCineBloc::kTypeId, 0x12C33F03u);
    EXPECT_EQ(PlayAnimLabelOf(*m_pBloc), "Entity play animation 'Wave.anim.ot'");
    struct Case
    {
        f32 length, speed;
        bool fixed;
        f32 expected;
    };
    // Without a fixed duration the span is length over the size of the speed: 3 s at 2 or at -2
    // gives 1.5 s. A result of 0.05 s is raised to 0.1 s, and speed 0 gives 0 instead of a
    // division by zero. The fixed case ignores both numbers and returns the 2 s set in the loop.
    const Case cases[] = {
        {3.0f, 2.0f, false, 1.5f}, {3.0f, -2.0f, false, 1.5f}, {0.05f, 1.0f, false, 0.1f},
        {3.0f, 0.0f, false, 0.0f}, {3.0f, 2.0f, true, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.length << " s at " << c.speed << (c.fixed ? " fixed" : ""));
        m_oAnimation.SetDuration(c.length);
        m_pBloc->m_fSpeed = c.speed;
        m_pBloc->m_bFixedDuration = c.fixed;
        m_pBloc->SetDuration(2.0f);
        EXPECT_EQ(m_pBloc->HasDuration(), c.fixed);
        EXPECT_FLOAT_EQ(m_pBloc->GetDuration(), c.expected);
    }
    // Exactly three points, whatever the vector held.
    qCTVector<qCVec2> curve;
    curve.Append(qCVec2(9.0f, 9.0f));
    // The loop ended on the fixed case with a duration of 2 s, which is where the last point lies.
    // The point appended beforehand must be gone.
    m_pBloc->GetDisplayCurve(curve);
    ASSERT_EQ(curve.GetCount(), 3u);
    EXPECT_EQ(curve[0], qCVec2(0.0f, 0.0f));
    EXPECT_EQ(curve[1], qCVec2(0.2f, 1.0f));
    EXPECT_EQ(curve[2], qCVec2(2.0f, 1.0f));

    // Without an animation there is nothing to play.
    m_pBloc->m_bFixedDuration = false;
    m_pBloc->m_rAnimation.Release();
    EXPECT_EQ(m_pBloc->GetDuration(), 0.0f);

    // An empty reference is no missing file.
    qCCheckReport report;
    m_pBloc->m_rAnimation = qCTResourceRef<qCAnimation>();
    m_pBloc->Check(0, report, nullptr);
    EXPECT_EQ(report.GetEntryCount(), 0u);
}

TEST_F(EntityPlayAnimCineBlocTest, ThePlayerBlendsToTheNodeWhoseTimeFollowsTheCinematicUntilDeactivation)
{
    m_pBloc->m_fBlendTime = 0.3f;
    m_pBloc->m_eRootMotion = qSRootMotion::TranslationXZRotationY;
    m_pBloc->Activate();
    m_pBloc->OnStart({0.0f, 0.0f});
    EXPECT_TRUE(m_pBloc->IsPlaying());
    ASSERT_EQ(m_pBloc->GetAnimPlayer(), Player());
    EXPECT_EQ(Player()->GetCurrentInput(), m_pBloc);
    EXPECT_EQ(m_pBloc->GetNode().m_pAnimation.Get(), &m_oAnimation);
    EXPECT_FALSE(m_pBloc->GetNode().m_bLoop) << "the last pose holds without a fixed duration";
    EXPECT_EQ(m_pBloc->GetNode().m_eRootMotion, qSRootMotion::TranslationXZRotationY);

    // The second number is the local time and goes to the node as it is; the step of 0.5 is not
    // added to it.
    m_pBloc->OnUpdate({0.5f, 1.25f});
    EXPECT_EQ(m_pBloc->GetNode().m_fTime, 1.25f);
    // A stuck player holds a bloc without fixed duration at its local time.
    m_oCinematic.GetPlayer().Stick();
    m_pBloc->OnUpdate({0.0f, 1.25f});
    EXPECT_EQ(m_pBloc->GetNode().m_fTime, 1.25f);
    m_oCinematic.GetPlayer().Unstick();

    // The stop freezes the node in the player; deactivation takes it out.
    m_pBloc->OnStop({0.0f, 0.0f});
    EXPECT_FALSE(m_pBloc->IsPlaying());
    EXPECT_EQ(Player()->GetCurrentInput(), m_pBloc);
    m_pBloc->Deactivate();
    EXPECT_EQ(Player()->GetCurrentInput(), nullptr);
    EXPECT_EQ(m_pBloc->GetAnimPlayer(), nullptr);
    EXPECT_EQ(m_pBloc->m_rAnimation.Get(), nullptr) << "the animation is let go";

    // A fixed-duration bloc loops its animation.
    m_pBloc->m_rAnimation.GetPointer() = qCAnimationPtr(&m_oAnimation);
    m_pBloc->m_bFixedDuration = true;
    m_pBloc->Activate();
    m_pBloc->OnStart({0.0f, 0.0f});
    EXPECT_TRUE(m_pBloc->GetNode().m_bLoop);
    EXPECT_EQ(Player()->GetCurrentInput(), m_pBloc);
}

TEST_F(EntityPlayAnimCineBlocTest, WithoutAnimationOrPlayerNothingPlays)
{
    m_pBloc->m_rAnimation.Release();
    // The reference is replaced as well as released, so activation finds no path to load an
    // animation from.
    m_pBloc->m_rAnimation = qCTResourceRef<qCAnimation>();
    m_pBloc->Activate();
    m_pBloc->OnStart({0.0f, 0.0f});
    EXPECT_EQ(m_pBloc->GetAnimPlayer(), nullptr) << "no animation: the player is forgotten";
    EXPECT_EQ(Player()->GetCurrentInput(), nullptr);
    // The node follows the local time even when there is no player to show it.
    m_pBloc->OnUpdate({0.1f, 0.1f});
    EXPECT_EQ(m_pBloc->GetNode().m_fTime, 0.1f);
}

TEST_F(EntityPlayAnimCineBlocTest, StoredFormsAtEveryVersion)
{
    auto& bloc = *m_pBloc;
    bloc.m_fBlendTime = 0.4f;
    bloc.m_fSpeed = 1.5f;
    bloc.m_eRootMotion = qSRootMotion::TranslationXZNoRotation;
    bloc.m_bFixedDuration = true;
    bloc.m_fFixedDuration = 2.5f;
    bloc.m_oAnimPlayerName = qCHashId("Upper"_qs);
    bloc.m_oSelector.m_bThisEntity = false;
    auto* meta = static_cast<qCMetaClass*>(qCEntityPlayAnimCineBloc::GetStaticMetaClass());
    for (u16 minor = 0; minor <= qCEntityPlayAnimCineBloc::kVersionMinor; ++minor)
    {
        SCOPED_TRACE(minor);
        // The class version is lowered just for the two saves, which makes them write the older
        // form. It is restored before loading, so the current class reads old data by the version
        // stored in it.
        meta->SetVersion(1, minor);
        const std::string text = SaveAsText(bloc);
        const std::string binary = SaveAsBinary(bloc);
        meta->SetVersion(1, qCEntityPlayAnimCineBloc::kVersionMinor);
        qCEntityPlayAnimCineBloc fromText, fromBinary;
        ASSERT_TRUE(LoadFromText(fromText, text)) << text;
        ASSERT_TRUE(LoadFromBinary(fromBinary, binary));
        for (const qCEntityPlayAnimCineBloc* read : {&fromText, &fromBinary})
        {
            EXPECT_EQ(read->m_fBlendTime, 0.4f);
            EXPECT_EQ(read->m_fSpeed, 1.5f);
            EXPECT_EQ(read->m_eRootMotion, qSRootMotion::TranslationXZNoRotation);
            EXPECT_EQ(read->m_oAnimPlayerName.GetId(), bloc.m_oAnimPlayerName.GetId());
            EXPECT_FALSE(read->m_oSelector.m_bThisEntity);
            EXPECT_EQ(read->m_rAnimation.GetName(), bloc.m_rAnimation.GetName());
            // The two fixed-duration members are stored from minor version 1 on. At minor 0 the
            // saved true and 2.5 are lost, and the reader keeps its defaults of false and 1.
            EXPECT_EQ(read->m_bFixedDuration, minor >= 1);
            EXPECT_EQ(read->m_fFixedDuration, minor >= 1 ? 2.5f : 1.0f);
        }
    }
    qCEntityPlayAnimCineBloc copy;
    ASSERT_TRUE(LoadFromText(copy, SaveAsText(bloc)));
    EXPECT_EQ(SaveAsText(copy), SaveAsText(bloc));

    // A root motion above 2 fails the load.
    std::string text = SaveAsText(bloc);
    // The enum is stored as a plain number, so the text can hold a 3, one above the highest
    // accepted value. The replacement has the same five characters, which leaves the rest of the
    // text unchanged.
    const size_t at = text.find("u|=2\n");
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, 5, "u|=3\n");
    qCEntityPlayAnimCineBloc bad;
    EXPECT_FALSE(LoadFromText(bad, text));
}

TEST_F(EntityPlayAnimCineBlocTest, TheEntitysRemovalLeavesOnlyTheNodeDriven)
{
    m_pBloc->Activate();
    m_pBloc->OnStart({0.0f, 0.0f});
    qCEntity* entity = Player()->GetEntity();
    ASSERT_EQ(m_pBloc->GetEntity(), entity);
    EXPECT_EQ(entity->m_oDespawnListeners.GetCount(), 1u);
    // Found once: a second start keeps the entity and its one listener.
    m_pBloc->OnStart({0.0f, 0.0f});
    EXPECT_EQ(entity->m_oDespawnListeners.GetCount(), 1u);

    // The listeners are called by hand and the entity is not really removed, so its list and its
    // player can still be examined. The bloc's listener takes itself off the list during this
    // call.
    entity->m_oDespawnListeners.Invoke(entity);
    EXPECT_EQ(m_pBloc->GetEntity(), nullptr);
    EXPECT_EQ(m_pBloc->GetAnimPlayer(), nullptr);
    EXPECT_EQ(entity->m_oDespawnListeners.GetCount(), 0u);
    m_pBloc->OnUpdate({0.5f, 0.75f});
    EXPECT_EQ(m_pBloc->GetNode().m_fTime, 0.75f);
    m_pBloc->Deactivate();
    EXPECT_EQ(Player()->GetCurrentInput(), m_pBloc) << "the removed entity's player is not called";
    // The bloc had forgotten the player, so its deactivation could not take the input out.
    // Removing it here keeps the player from holding a pointer to the bloc and lets the next start
    // begin with no input.
    Player()->RemoveInput(m_pBloc);

    // Deactivation leaves the list of an entity still there.
    m_pBloc->m_rAnimation.GetPointer() = qCAnimationPtr(&m_oAnimation);
    m_pBloc->Activate();
    m_pBloc->OnStart({0.0f, 0.0f});
    EXPECT_EQ(entity->m_oDespawnListeners.GetCount(), 1u);
    m_pBloc->Deactivate();
    EXPECT_EQ(entity->m_oDespawnListeners.GetCount(), 0u);
}
