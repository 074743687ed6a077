/*
 * Checks how animation nodes are handed to a player, which start time they get on activation, and
 * how a layer node mixes two of them. Activating a node makes it the current input of its player,
 * which tells the old input to blend out and the new one to blend in, but only while the player is
 * itself blended in. The nodes write these calls to a static journal string, so its text proves
 * both the calls and their order, and tests clear it before the part they check. The settings
 * tests rewrite saved text as an older version and read it back.
 */
#include "AnimTestSupport.h"
#include "EntityAnimTestSupport.h"

#include "animation/EntityAnimClip.h"
#include "animation/EntityAnimNode.h"
#include "animation/EntityAnimPlayer.h"
#include "game_objects/RoundTripTestSupport.h"
#include "maths/Random.h"

#include <iterator>
#include <string>
#include <utility>

namespace
{
// An entity with a player and two node components A and B handed to it.
class EntityAnimNodeTest : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        NameSettings(m_oPlayer, "Player");
        for (CTestNodeSettings* node : {&m_oNodeA, &m_oNodeB})
        {
            // The player is picked by name here and added only after the loop; the two meet when
            // the entity is built.
            PickCpnt(node->m_oAnimaticPlayer, "Player");
            // A fade over 0.5 s means a fade rate of 1 / 0.5 = 2 per second, the number expected
            // further down.
            node->m_fBlendDuration = 0.5f;
            Add(*node);
        }
        Add(m_oPlayer);
    }
    CTestNodeCpnt* A() const { return Get<CTestNodeCpnt>("A"); }
    CTestNodeCpnt* B() const { return Get<CTestNodeCpnt>("B"); }
    qCEntityCpntAnimPlayer* Player() const { return Get<qCEntityCpntAnimPlayer>("Player"); }

    qCEntityCpntAnimPlayerSettings m_oPlayer;
    CTestNodeSettings m_oNodeA{"A"}, m_oNodeB{"B"};
};
} // namespace

TEST_F(EntityAnimNodeTest, ActivationHandsTheNodeOverToABlendedInPlayer)
{
    Build();
    ASSERT_EQ(A()->GetPlayer(), Player());
    // Nothing above the player blends it in, so the test does. Without this call, activating A
    // would only be recorded and no layer would be pushed.
    Player()->OnBlendIn();
    CJournalCpnt::s_sJournal.clear();
    A()->Activate();
    EXPECT_EQ(CJournalCpnt::s_sJournal, "A>in ");
    EXPECT_EQ(Player()->GetCurrentInput(), A());
    ASSERT_EQ(Player()->GetBlendNode().GetLayerCount(), 1u);

    // The layer of A stays beneath while B fades in, so there are two layers although only B is
    // the current input.
    B()->Activate();
    EXPECT_EQ(CJournalCpnt::s_sJournal, "A>in A>out B>in ");
    ASSERT_EQ(Player()->GetBlendNode().GetLayerCount(), 2u);
    EXPECT_FLOAT_EQ(Player()->GetBlendNode().GetLayer(1).m_fFadeRate, 2.0f) << "B fades in over its 0.5 s";

    // Handing over the current input again restarts it.
    CJournalCpnt::s_sJournal.clear();
    // The same node is both old and new input here, so it is told out and then in. Skipping the
    // call as a repeat would leave it without a restart.
    Player()->SetCurrentInput(B(), 0.25f);
    EXPECT_EQ(CJournalCpnt::s_sJournal, "B>out B>in ");

    // Removing a node that is not current tells it nothing; removing the current one does.
    CJournalCpnt::s_sJournal.clear();
    // A was already told to blend out when B took over, so a second notice would be one too many.
    Player()->RemoveInput(A());
    EXPECT_EQ(CJournalCpnt::s_sJournal, "");
    Player()->RemoveInput(B());
    EXPECT_EQ(CJournalCpnt::s_sJournal, "B>out ");
    EXPECT_EQ(Player()->GetCurrentInput(), nullptr);
}

TEST_F(EntityAnimNodeTest, ACopiedPlayerKeepsTheWorkingPoseAndStartsWithoutInputs)
{
    Build();
    Player()->OnBlendIn();
    A()->Activate();
    qSLocalPose& pose = Player()->GetBlendNode().m_oScratch;
    pose.Resize(2);
    // Only the second bone gets a value, so the copy must carry the content of the pose and not
    // just its size.
    pose.m_vTransforms[1].m_v3Translation = qCVec3(1.0f, 2.0f, 3.0f);
    pose.m_uRootBone = 1;
    {
        // The inner braces end the copy's life before the source is checked again. This shows that
        // destroying a copy does not pull the input out of the original player.
        qCEntityCpntAnimPlayer copy(*Player());
        EXPECT_EQ(copy.GetCurrentInput(), nullptr);
        EXPECT_EQ(copy.GetBlendNode().GetLayerCount(), 0u);
        ASSERT_EQ(copy.GetBlendNode().m_oScratch.GetCount(), 2u);
        EXPECT_EQ(copy.GetBlendNode().m_oScratch.m_vTransforms[1].m_v3Translation.m_fZ, 3.0f);
        EXPECT_EQ(copy.GetBlendNode().m_oScratch.m_uRootBone, 1u);
    }
    // The copy's end leaves the source's input in place.
    EXPECT_EQ(Player()->GetCurrentInput(), A());
    ASSERT_EQ(Player()->GetBlendNode().GetLayerCount(), 1u);
    // The remaining layer still points at A's own node, so the copy neither took over nor emptied
    // the source's layers.
    EXPECT_EQ(Player()->GetBlendNode().GetLayer(0).m_pChild, A()->GetAnimNode());

    qCEntityCpntAnimPlayer fresh;
    EXPECT_EQ(fresh.GetCurrentInput(), nullptr);
    // A new player has no working pose to keep. Its root is the marker for none rather than bone
    // 0, which would be a valid index.
    EXPECT_EQ(fresh.GetBlendNode().m_oScratch.m_uRootBone, qSLocalPose::kNoRoot);
    EXPECT_TRUE(fresh.GetBlendNode().m_oScratch.IsEmpty());
}

TEST_F(EntityAnimNodeTest, APlayerNotBlendedInRecordsTheNodeAndPushesItWhenItIs)
{
    Build();
    // The player remembers the node but tells it nothing, because what is not heard yet has no
    // blend to start.
    A()->Activate();
    EXPECT_EQ(CJournalCpnt::s_sJournal, "");
    EXPECT_EQ(Player()->GetCurrentInput(), A());
    EXPECT_EQ(Player()->GetBlendNode().GetLayerCount(), 0u);
    // Now the remembered node is told and pushed. It gets weight 1 at once, since there is no
    // earlier input to fade from.
    Player()->OnBlendIn();
    EXPECT_EQ(CJournalCpnt::s_sJournal, "A>in ");
    ASSERT_EQ(Player()->GetBlendNode().GetLayerCount(), 1u);
    EXPECT_EQ(Player()->GetBlendNode().GetLayer(0).m_fWeight, 1.0f) << "pushed with no fade";

    Player()->OnPoseUpdated(AnimStep(0.1f));
    EXPECT_EQ(A()->m_uPoseUpdates, 1u) << "the current input is told";
    Player()->OnBlendOut();
    EXPECT_EQ(CJournalCpnt::s_sJournal, "A>in A>out ");

    // Unbinding forgets the input without a word and drops the layers.
    CJournalCpnt::s_sJournal.clear();
    Player()->OnBlendIn();
    // Unlike RemoveInput, unbinding sends no blend-out. The journal therefore holds only the entry
    // of the blend-in just before it.
    Player()->UnbindPersistentData();
    EXPECT_EQ(Player()->GetCurrentInput(), nullptr);
    EXPECT_EQ(Player()->GetBlendNode().GetLayerCount(), 0u);
    EXPECT_EQ(CJournalCpnt::s_sJournal, "A>in ");
}

TEST_F(EntityAnimNodeTest, ActivationPlacesTheStartTime)
{
    struct SCase
    {
        const char* m_pName;
        bool m_bLoop, m_bBlendedIn, m_bReversed, m_bRandom, m_bReference;
        f32 m_fExpected; // -1: anywhere in [0, duration)
    };
    // The possible sources give different numbers: 0 for a restart, 1.25 for the time kept, 2 for
    // the duration and 0.75 for the reference. The result therefore shows which rule was applied.
    const SCase cases[] = {
        {"non-looping restarts", false, true, false, false, false, 0.0f},
        {"looping and mixed keeps its time", true, true, false, false, false, 1.25f},
        {"looping, not mixed restarts", true, false, false, false, false, 0.0f},
        {"reversed starts at its duration", false, false, true, false, false, 2.0f},
        {"random start", false, false, false, true, false, -1.0f},
        {"the reference wins over random", false, false, false, true, true, 0.75f},
    };
    // Without a player nobody else blends A in or out, so the loop below has that state fully in
    // hand.
    m_oNodeA.m_oAnimaticPlayer = qCEntityCpntPicker(&m_oNodeA);
    PickCpnt(m_oNodeA.m_oAnimaticStartTimeRef, "B");
    Build();
    // A fixed seed makes the random row repeat the same way on every run.
    qSRand(7);
    for (const SCase& c : cases)
    {
        CTestNodeCpnt* a = A();
        a->m_bLoop = c.m_bLoop;
        a->m_bReversed = c.m_bReversed;
        a->m_fTime = 1.25f;
        m_oNodeA.m_bRandomStartTime = c.m_bRandom;
        B()->m_fTime = 0.75f;
        // The rows share one component, so the state left by the row before is brought to what
        // this row needs. Blending out is asked for only if the node is blended in.
        if (c.m_bBlendedIn)
            a->OnBlendIn();
        else if (a->IsBlendedIn())
            a->OnBlendOut();
        // The reference is resolved with the links; the other cases do without it.
        a->UnresolveLinks();
        // The picker is emptied or set again between unresolving and resolving, because a change
        // to the settings alone would not reach a reference that is already resolved.
        if (!c.m_bReference)
            m_oNodeA.m_oAnimaticStartTimeRef = qCEntityCpntPicker(&m_oNodeA);
        else
            PickCpnt(m_oNodeA.m_oAnimaticStartTimeRef, "B");
        a->ResolveLinks();
        // The start time is placed on activation, so the node is first taken down from the row
        // before.
        a->Deactivate();
        a->Activate();
        // A random start has no single right answer. It is held to the half-open range, since a
        // start at the full 2 s would already be the end.
        if (c.m_fExpected < 0.0f)
        {
            EXPECT_GE(a->m_fTime, 0.0f) << c.m_pName;
            EXPECT_LT(a->m_fTime, 2.0f) << c.m_pName;
        }
        else
            EXPECT_FLOAT_EQ(a->m_fTime, c.m_fExpected) << c.m_pName;
    }
}

TEST(EntityAnimNodeSettingsTest, OlderDataKeepsTheDefaultsOfLaterMembers)
{
    EnsureMetaStarted();
    auto fill = [](qCEntityCpntAnimPlayerSettings& s) {
        // Saved as true, so that reading false later can only come from the default and not from
        // the stored value.
        s.m_bRandomStartTime = true;
        s.m_fBlendDuration = 0.7f;
        PickCpnt(s.m_oAnimaticStartTimeRef, "Other");
    };
    ExpectByteIdenticalRoundTrips<qCEntityCpntAnimPlayerSettings>(fill);
    qCEntityCpntAnimPlayerSettings saved;
    fill(saved);
    std::string text = SaveAsText(saved);
    // Version 1.1 lacks the random flag: its line goes, and the flag reads false.
    const std::string current = "qIEntityCpntAnimNodeSettings[262770537](1.2)";
    const size_t at = text.find(current);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, current.size(), "qIEntityCpntAnimNodeSettings[262770537](1.1)");
    // The flag is the line before the last value, the blend duration.
    const size_t blend = text.rfind("\nf|");
    ASSERT_NE(blend, std::string::npos) << text;
    // Finds the line break in front of the flag's line. Erasing from there up to the break before
    // the blend duration removes exactly one line and keeps the separator.
    const size_t previous = text.rfind('\n', blend - 1);
    text.erase(previous, blend - previous);
    qCEntityCpntAnimPlayerSettings read;
    ASSERT_TRUE(LoadFromText(read, text)) << text;
    EXPECT_FALSE(read.m_bRandomStartTime);
    // The value after the missing flag still reads correctly, so the reader skipped the flag
    // instead of taking the next line for it.
    EXPECT_FLOAT_EQ(read.m_fBlendDuration, 0.7f);
    EXPECT_EQ(read.m_oAnimaticStartTimeRef.m_oMainId.GetId(), qCHashId("Other"_qs).GetId());
}

namespace
{
// A layer mixing A (base) and B (layer), its three weights picked from the source's values.
class EntityAnimLayerTest : public EntityAnimNodeTest
{
protected:
    void SetUp() override
    {
        EntityAnimNodeTest::SetUp();
        NameSettings(m_oLayer, "Layer");
        PickCpnt(m_oLayer.m_oBaseNode, "A");
        PickCpnt(m_oLayer.m_oLayerNode, "B");
        m_oLayer.m_fWeightBlendDuration = 0.5f;
        // One source feeds all three values, and the type picks which ones move: a Bool reaches
        // the switch alone, a Float reaches both weights and leaves the switch as it was.
        PickSource(m_oLayer.m_oWeightSwitch, qCEntityValueUnion::Type_Bool);
        PickSource(m_oLayer.m_oWeight, qCEntityValueUnion::Type_Float);
        PickSource(m_oLayer.m_oLayerWeight, qCEntityValueUnion::Type_Float);
        Add(m_oLayer);
    }
    qCEntityCpntAnimLayerNode* Layer() const { return Get<qCEntityCpntAnimLayerNode>("Layer"); }

    qCEntityCpntAnimLayerNodeSettings m_oLayer;
};
} // namespace

TEST_F(EntityAnimLayerTest, InputsThatAreMissingEqualOrTheLayerItselfLeaveTheNodesEmpty)
{
    const struct
    {
        const char* m_pBase;
        const char* m_pLayer;
        bool m_bLinked;
    } cases[] = {{"A", "B", true}, {"A", "A", false}, {"Layer", "B", false}, {"A", "", false}};
    // A layer needs two different inputs, neither of them itself. In the last row A alone would be
    // usable, but it is still not linked and is told nothing.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.m_pBase) + "/" + c.m_pLayer);
        PickCpnt(m_oLayer.m_oBaseNode, c.m_pBase);
        // Emptied first, so a row without a layer name does not keep the pick of the row before.
        m_oLayer.m_oLayerNode = qCEntityCpntPicker(&m_oLayer);
        if (*c.m_pLayer)
            PickCpnt(m_oLayer.m_oLayerNode, c.m_pLayer);
        Build();
        EXPECT_EQ(Layer()->GetLerpNode().HasChildren(), c.m_bLinked);
        EXPECT_EQ(Layer()->GetAddNode().HasChildren(), c.m_bLinked);
        // Cleared after Build, so the journal covers only the three calls below. A linked layer
        // passes each of them to the base first and to the layer second.
        CJournalCpnt::s_sJournal.clear();
        Layer()->OnBlendIn();
        Layer()->OnPoseUpdated(AnimStep(0.1f));
        Layer()->OnBlendOut();
        EXPECT_EQ(CJournalCpnt::s_sJournal, c.m_bLinked ? "A>in B>in A>out B>out " : "");
        EXPECT_EQ(A()->m_uPoseUpdates, c.m_bLinked ? 1u : 0u);
    }
}

TEST_F(EntityAnimLayerTest, WeightsFollowTheirValuesClampedWhereTheyMixPoses)
{
    Build();
    qCAnimAutoLerpNode& lerp = Layer()->GetLerpNode();
    EXPECT_FLOAT_EQ(lerp.m_fRate, 2.0f);
    EXPECT_EQ(Layer()->GetAnimNode(), &lerp) << "Layer mode mixes through the lerp";

    // A Bool moves only the target. The current weight then travels towards it in Update, so that
    // switching does not make the pose jump.
    Source()->Publish(qCEntityValueUnion(false));
    EXPECT_EQ(lerp.m_fTargetWeight, 0.0f);
    EXPECT_EQ(lerp.m_fCurrentWeight, 0.0f) << "the switch only moves the target";
    Source()->Publish(qCEntityValueUnion(true));
    // 0.25 s at a rate of 2 per second covers 0.5 of the way from 0 to 1.
    lerp.Update(AnimStep(0.25f));
    EXPECT_FLOAT_EQ(lerp.m_fCurrentWeight, 0.5f) << "glides at 1 / 0.5 s";

    // This one value reaches both weights. The lerp holds its share to 1, because it mixes between
    // two poses, while the additive node takes 1.7 as it is.
    Source()->Publish(qCEntityValueUnion(1.7f));
    EXPECT_EQ(lerp.m_fCurrentWeight, 1.0f) << "the weight applies at once, clamped";
    EXPECT_FLOAT_EQ(Layer()->GetAddNode().m_fWeight, 1.7f) << "the additive weight is not clamped";
    EXPECT_EQ(lerp.m_fMaskFactor, 1.0f);

    // Blending in snaps to the switch, or to the raw weight without one.
    Source()->Publish(qCEntityValueUnion(false));
    // Blending in does not glide: the current weight goes straight to 0, the value of the switch.
    Layer()->OnBlendIn();
    EXPECT_EQ(lerp.m_fCurrentWeight, 0.0f);
    // With the switch off the weight itself is used, and on this path it is not clamped: 1.7
    // arrives as 1.7, unlike the published value above that ended at 1.
    m_oLayer.m_bUseWeightSwitch = false;
    Layer()->OnBlendIn();
    EXPECT_FLOAT_EQ(lerp.m_fCurrentWeight, 1.7f);

    // The mode is read from the settings when the node is asked for, so changing it after Build is
    // enough to swap the lerp for the additive node.
    m_oLayer.m_eMode = AnimLayerMode_Additive;
    EXPECT_EQ(Layer()->GetAnimNode(), &Layer()->GetAddNode());
}

TEST(EntityAnimLayerSettingsTest, RoundTripsAndVersionSevenLayerModeGetsTheDefaultLayerWeight)
{
    EnsureMetaStarted();
    auto fill = [](qCEntityCpntAnimLayerNodeSettings& s) {
        s.m_bUseBoneMask = true;
        s.m_sMaskText = "upper body"_qs;
        s.m_vBoneNames.Append("Spine"_qs);
        s.m_vBoneWeights.Append(0.5f);
        s.m_fWeightBlendDuration = 0.3f;
        s.m_oLayerWeight.m_oDefault = qCEntityValueUnion(0.25f);
        PickCpnt(s.m_oBaseNode, "A");
    };
    ExpectByteIdenticalRoundTrips<qCEntityCpntAnimLayerNodeSettings>(fill);
    // Both modes are read from the same older text to show that the rule for old data depends on
    // the mode.
    for (u32 mode : {u32(AnimLayerMode_Layer), u32(AnimLayerMode_Additive)})
    {
        qCEntityCpntAnimLayerNodeSettings saved;
        fill(saved);
        saved.m_eMode = mode;
        std::string text = SaveAsText(saved);
        const std::string current = "qCEntityCpntAnimLayerNodeSettings[262781183](1.8)";
        const size_t at = text.find(current);
        ASSERT_NE(at, std::string::npos) << text;
        // Only the version number changes, since the rest of the text loads as it stands under
        // 1.7.
        text.replace(at, current.size(), "qCEntityCpntAnimLayerNodeSettings[262781183](1.7)");
        qCEntityCpntAnimLayerNodeSettings read;
        ASSERT_TRUE(LoadFromText(read, text));
        EXPECT_EQ(read.m_eMode, mode);
        // In Layer mode the stored 0.25 gives way to 1, so old layers play at full weight. In
        // additive mode the stored 0.25 is kept.
        EXPECT_FLOAT_EQ(read.m_oLayerWeight.m_oDefault.GetFloat(), mode == AnimLayerMode_Layer ? 1.0f : 0.25f);
        EXPECT_EQ(read.m_vBoneNames.GetCount(), 1u);
    }
}

// The node and clip pickers offer the settings classes of the components they take.
TEST(EntityAnimPickers, AcceptTheSettingsClassesOfTheirComponents)
{
    EnsureMetaStarted();
    CTestNodeSettings node;
    qCEntityCpntAnimClipSettings clip;
    // (picker, the settings class it offers); only the graphic object's takes the first found.
    const std::pair<const qCEntityCpntPicker*, const char*> cases[] = {
        {&node.m_oGraphicObject, "qCEntityCpnt3dGraphicObjectSettings"},
        {&node.m_oAnimaticPlayer, "qCEntityCpntAnimPlayerSettings"},
        {&node.m_oAnimaticStartTimeRef, "qIEntityCpntAnimNodeSettings"},
        {&clip.m_oIntro, "qIEntityCpntAnimNodeSettings"},
        {&clip.m_oLoop, "qIEntityCpntAnimNodeSettings"},
        {&clip.m_oOutro, "qIEntityCpntAnimNodeSettings"},
    };
    for (u32 index = 0; index < std::size(cases); ++index)
    {
        const auto& [picker, offered] = cases[index];
        // Stops the test before the next line uses the pointer; the index tells which picker
        // failed.
        ASSERT_NE(picker->m_pRequiredClass, nullptr) << index;
        EXPECT_STREQ(picker->m_pRequiredClass->GetName().CStr(), offered) << index;
        EXPECT_EQ(picker->m_bAcceptAny, index == 0) << index;
    }
    // The follow-up has no required class, so it may be a component of any kind, such as the
    // journal component in the clip tests.
    EXPECT_EQ(clip.m_oFollowUp.m_pRequiredClass, nullptr);
    qCTString<qChar> label;
    clip.m_oLoop.GetClassLabel(label);
    // Only the end of the label is compared, since that is the part naming the accepted class.
    EXPECT_TRUE(std::string(label.CStr()).ends_with(" (Anim Node)")) << label.CStr();
}
