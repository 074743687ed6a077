/*
 * Checks keyframed tracks from time conversion through editing and evaluation to storage and class
 * registration. A track document supplies frame rate and end time, and the tracks it adds get keys
 * at the start and end frame. Float keys feed an evaluation curve, and a vector track combines
 * three float sub-tracks, with changes passing both ways between its own keys and theirs. The
 * editing tests go through the track methods and then compare the list of frames or the values
 * read back. The storage tests also write fields directly or edit the saved text, to get values
 * past the setters.
 */
#include "cinematics/EntityCpntTrackSequencer.h"
#include "cinematics/SequencerTrackVec3.h"
#include "cinematics/TrackEditor.h"

#include "kernel/system/Log.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/EnumMetaClass.h"
#include "meta/MetaTestSupport.h"
#include "meta/RegisteredClassTestSupport.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// Target for a delegate: the counter's address is bound with it, so a call without arguments can
// still count.
void CountCall(int* count)
{
    ++*count;
}

class SequencerTrackTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureMetaStarted(); }
};

qCSequencerTrackDefault* FloatTrack(qCTrackEditor& document)
{
    return static_cast<qCSequencerTrackDefault*>(document.AddDefaultTrack());
}

qCSequencerTrackVec3* VectorTrack(qCTrackEditor& document)
{
    return static_cast<qCSequencerTrackVec3*>(document.AddVec3Track());
}

std::string Frames(const qCSequencerTrack& track)
{
    // Joined in stored order, so one comparison such as 0 5 9 600 checks the count, the frames and
    // their order together.
    std::string out;
    for (i32 frame : track.m_viFrames)
        out += (out.empty() ? "" : " ") + std::to_string(frame);
    return out;
}

// Code and values of a vector key, "code:x,y,z".
std::string VectorKey(const qCSequencerTrackVec3& track, i32 frame)
{
    // The code says which sub-tracks have a key at the frame: in the tests below 1 is Y alone, 2
    // is Z alone, 5 is Y with Z and 6 is all three. Components without a key read 0.
    const qCSequencerKeyframeVec3* key = track.GetVec3KeyAt(frame);
    if (!key)
        return "none";
    char text[96];
    std::snprintf(text, sizeof(text), "%u:%g,%g,%g", key->m_eComponents, double(key->m_v3Value.m_fX),
                  double(key->m_v3Value.m_fY), double(key->m_v3Value.m_fZ));
    return text;
}
} // namespace

// Products go to the nearest frame: 60 x 0.0125 = 0.75 gives 1, 60 x 0.0083 = 0.498 gives 0, and
// the negative time mirrors the positive one. A rate of 0 gives frame 0, and products beyond the
// range of i32 stop at its limits instead of overflowing.
TEST(SequencerTimeTest, FramesRoundHalvesAwayFromZero)
{
    struct SCase
    {
        u32 rate;
        f32 seconds;
        i32 frame;
    } const kCases[] = {
        {60, 10.0f, 600}, {60, 0.5f, 30}, {60, 0.0125f, 1}, {60, -0.0125f, -1}, {60, 0.0124f, 1},
        {60, 0.0083f, 0}, {0, 5.0f, 0},   {120, 1e12f, INT32_MAX}, {120, -1e12f, INT32_MIN},
    };
    for (const SCase& c : kCases)
        EXPECT_EQ(SequencerTimeToFrame(c.rate, c.seconds), c.frame) << c.rate << " x " << c.seconds;
}

TEST_F(SequencerTrackTest, DocumentFramerateTimeConversionsAndAddedTracks)
{
    qCTrackEditor document;
    EXPECT_EQ(document.GetFramerate(), 60u);
    EXPECT_EQ(document.TimeToFrame(document.m_fEndTime), 600);
    EXPECT_EQ(document.TimeToFrame(0.5f), 30);
    EXPECT_FLOAT_EQ(document.FrameToTime(30), 0.5f);
    document.SetFramerate(120);
    EXPECT_EQ(document.GetFramerate(), 120u);
    // 120 is the highest rate the setter lets through; asking for 121 leaves it at 120.
    document.SetFramerate(121);
    EXPECT_EQ(document.GetFramerate(), 120u);
    document.SetFramerate(60);

    qCSequencerTrack* vector = document.AddVec3Track();
    ASSERT_EQ(document.m_vTracks.GetCount(), 1u);
    ASSERT_EQ(vector->m_vpChildren.GetCount(), 3u);
    // The search goes down into sub-tracks: the document lists one track, yet three float tracks
    // are found, in the order of the children.
    const qCTVector<qCSequencerTrack*> floats = document.GetTracksOfClass(qCSequencerTrackDefault::s_pMetaClass);
    ASSERT_EQ(floats.GetCount(), 3u);
    for (u32 i = 0; i < 3; ++i)
    {
        EXPECT_EQ(floats[i], vector->m_vpChildren[i]);
        EXPECT_EQ(floats[i]->m_pEnclosingTrack, vector);
        EXPECT_FALSE(floats[i]->IsDeletable());
    }
    EXPECT_EQ(std::string(floats[1]->m_sName.CStr()), "Y");
    // Sub-tracks are not deletable; the vector track is, with them. The tracks-changed delegate
    // hears only of a deletion done.
    int changes = 0;
    document.m_dTracksChanged = qCTDelegate<void()>::FromFunction<&CountCall>(&changes);
    EXPECT_FALSE(document.DeleteTrack(floats[0]));
    EXPECT_EQ(changes, 0);
    qCSequencerTrack* single = document.AddDefaultTrack();
    EXPECT_EQ(std::string(single->m_sName.CStr()), "Default Track");
    EXPECT_EQ(std::string(single->m_sTypeLabel.CStr()), "Default");
    // The three sub-tracks go with their vector track, so of five tracks only the single one is
    // left, and the pointers in floats are no longer valid.
    EXPECT_TRUE(document.DeleteTrack(vector));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(document.GetTracksOfClass(qCSequencerTrack::s_pMetaClass).GetCount(), 1u);

    // The frame rate is reflected as a property, the window command as a tool action.
    const auto* meta = static_cast<const qCMetaClass*>(qCTrackEditor::s_pMetaClass);
    EXPECT_NE(meta->FindPropertyByName("GetFramerate/SetFramerate"_qs, false), nullptr);
    const qIMetaMethod* show = meta->FindMethodByName("UiShowWindow"_qs, false);
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(std::string(show->GetLabel().CStr()), "Open edition window");
    EXPECT_TRUE(show->HasFlags(kMetaMethodFlag_ToolAction));

    // Playing wraps past the end back to the start.
    document.StartPlaying();
    document.m_fTime = 9.9f;
    document.Update(0.2f);
    // 9.9 + 0.2 passes the end at 10, and the time becomes exactly 0: the 0.1 left over is not
    // carried into the next round.
    EXPECT_EQ(document.m_fTime, 0.0f);
}

TEST_F(SequencerTrackTest, NewFloatTrackHoldsDefaultKeysAtStartAndEnd)
{
    qCTrackEditor document;
    qCSequencerTrackDefault* track = FloatTrack(document);
    EXPECT_EQ(Frames(*track), "0 600");
    for (i32 frame : {0, 600})
    {
        const qCSequencerKeyframeDefault* key = track->GetFloatKeyAt(frame);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->m_fValue, 0.0f);
        EXPECT_EQ(key->m_eInterpolation, qSSequencerInterpolation::Linear);
        EXPECT_EQ(key->GetTime(), frame);
    }
    EXPECT_EQ(track->m_oCurve.GetPointCount(), 2u);

    // One middle key gains start and end keys; a lone key at the start frame is replaced.
    qCSequencerTrackDefault lone;
    // This track belongs to no document, so the range is passed to RebuildCurve, which adds the
    // missing end keys.
    lone.SetKey(300, 4.0f);
    lone.RebuildCurve(0, 600);
    EXPECT_EQ(Frames(lone), "0 300 600");
    qCSequencerTrackDefault atStart;
    atStart.SetKey(0, 4.0f);
    atStart.RebuildCurve(0, 600);
    EXPECT_EQ(Frames(atStart), "0 600");
    EXPECT_EQ(atStart.GetFloatKeyAt(0)->m_fValue, 0.0f);
}

TEST_F(SequencerTrackTest, EvaluatesEachInterpolationAndClampsOutsideTheKeys)
{
    qCTrackEditor document;
    qCSequencerTrackDefault* track = FloatTrack(document);
    // Frames 0 and 600 already hold default keys, which these calls replace. Frame 30 is halfway
    // from 0 to 6 and gives 3. Before the first key and after the last, the value of that end key
    // holds.
    track->SetKeyAndNotify(0, 0.0f);
    track->SetKeyAndNotify(60, 6.0f);
    track->SetKeyAndNotify(120, 0.0f);
    track->SetKeyAndNotify(600, 10.0f);
    EXPECT_NEAR(track->GetValueAt(30), 3.0f, 1e-3f);
    EXPECT_NEAR(track->GetValueAt(90), 3.0f, 1e-3f);
    EXPECT_EQ(track->GetValueAt(-5), 0.0f);
    EXPECT_EQ(track->GetValueAt(600), 10.0f);
    EXPECT_EQ(track->GetValueAt(5000), 10.0f);

    // A key's interpolation governs the stretch up to the next key, so frame 59 still reads the 0
    // of frame 0.
    track->GetFloatKeyAt(0)->ChangeInterpolation(qSSequencerInterpolation::Constant);
    EXPECT_NEAR(track->GetValueAt(59), 0.0f, 1e-4f);
    // Manual with automatic tangents: an inner peak is a smooth, flat-topped curve.
    track->GetFloatKeyAt(0)->ChangeInterpolation(qSSequencerInterpolation::Manual);
    track->GetFloatKeyAt(60)->ChangeInterpolation(qSSequencerInterpolation::Manual);
    const f32 before = track->GetValueAt(57), top = track->GetValueAt(60), after = track->GetValueAt(63);
    EXPECT_LT(before, top);
    EXPECT_GT(before, 5.5f);
    EXPECT_LT(after, top);
    EXPECT_GT(after, 5.5f);
    qCSequencerKeyframeDefault* manual = track->GetFloatKeyAt(60);
    // Keys at 0, 60, 120 and 600 own the curve's points in that order, so frame 60 has index 1.
    // Key and point find each other in both directions.
    EXPECT_EQ(manual->GetControlPoint(), &track->m_oCurve.GetControlPoint(1));
    EXPECT_EQ(track->FindKeyByControlPoint(manual->GetControlPoint()), manual);

    // Replacing a key makes a fresh "Linear" one; without a curve the default value is read.
    track->SetKey(60, 1.0f);
    EXPECT_EQ(track->GetFloatKeyAt(60)->m_eInterpolation, qSSequencerInterpolation::Linear);
    qCSequencerTrackDefault bare;
    bare.SetDefaultValue(2.5f);
    EXPECT_EQ(bare.GetValueAt(10), 2.5f);
}

TEST_F(SequencerTrackTest, MoveAndRemoveRules)
{
    qCTrackEditor document;
    qCSequencerTrackDefault* track = FloatTrack(document);
    track->SetKeyAndNotify(5, 1.0f);
    track->SetKeyAndNotify(9, 2.0f);
    qCSequencerKeyframe* key5 = track->GetKeyAt(5);
    // Frame 9 already has a key and frame 7 has none to move, so both moves are refused and the
    // frames stay as they were.
    EXPECT_FALSE(track->MoveKey(5, 9));
    EXPECT_FALSE(track->MoveKey(7, 8));
    EXPECT_TRUE(track->m_bChanged);
    EXPECT_EQ(Frames(*track), "0 5 9 600");
    EXPECT_TRUE(key5->MoveTo(7));
    // The move keeps the key object and changes its frame, so pointers to the key stay good.
    EXPECT_EQ(track->GetKeyAt(7), key5);
    EXPECT_EQ(Frames(*track), "0 7 9 600");
    EXPECT_EQ(track->NextKeyFrame(7), 9);
    // Stepping wraps round: after the last key comes the first, before the first comes the last.
    EXPECT_EQ(track->NextKeyFrame(600), 0);
    EXPECT_EQ(track->PrevKeyFrame(0), 600);
    EXPECT_EQ(track->NextKeyFrame(track->GetKeyAt(600)), 0);
    EXPECT_EQ(track->PrevKeyFrame(track->GetKeyAt(0)), 600);

    // A vector track: its key at 5 moves with every sub-track key there.
    qCSequencerTrackVec3* vector = VectorTrack(document);
    vector->SetVec3Key(5, qCVec3(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(vector->MoveKey(5, 9));
    EXPECT_EQ(VectorKey(*vector, 9), "6:1,2,3");
    for (u32 i = 0; i < 3; ++i)
        EXPECT_EQ(Frames(*vector->GetSubTrack(i)), "0 9 600");

    // Removing one of two sub-track keys refreshes the vector key; the last one removes it.
    vector->GetSubTrack(1)->SetKeyAndNotify(30, 4.0f);
    EXPECT_EQ(VectorKey(*vector, 30), "1:0,4,0");
    vector->GetSubTrack(2)->SetKeyAndNotify(30, 5.0f);
    EXPECT_EQ(VectorKey(*vector, 30), "5:0,4,5");
    vector->GetSubTrack(1)->RemoveKey(30);
    EXPECT_EQ(VectorKey(*vector, 30), "2:0,0,5");
    vector->GetSubTrack(2)->RemoveKey(30);
    EXPECT_EQ(VectorKey(*vector, 30), "none");
    // Removing the vector key removes the sub-track keys.
    vector->RemoveKey(9);
    EXPECT_EQ(Frames(*vector), "0 600");
    EXPECT_EQ(Frames(*vector->GetSubTrack(0)), "0 600");
}

TEST_F(SequencerTrackTest, VectorTrackKeysFollowTheSubTracks)
{
    qCTrackEditor document;
    qCSequencerTrackVec3* vector = VectorTrack(document);
    EXPECT_EQ(Frames(*vector), "0 600");
    EXPECT_EQ(VectorKey(*vector, 0), "6:0,0,0");
    EXPECT_EQ(VectorKey(*vector, 600), "6:0,0,0");
    vector->SetVec3Key(300, qCVec3(3.0f, 6.0f, -3.0f));
    const qCVec3 half = vector->GetValueAt(150);
    EXPECT_NEAR(half.m_fX, 1.5f, 1e-3f);
    EXPECT_NEAR(half.m_fY, 3.0f, 1e-3f);
    EXPECT_NEAR(half.m_fZ, -1.5f, 1e-3f);
    // A sub-track key's new value reaches the vector key.
    vector->GetSubTrack(0)->GetFloatKeyAt(300)->SetValue(8.0f);
    EXPECT_EQ(VectorKey(*vector, 300), "6:8,6,-3");
    EXPECT_NEAR(vector->GetValueAt(300).m_fX, 8.0f, 1e-4f);
    // An existing vector key is returned as it is.
    EXPECT_EQ(vector->AddDefaultKey(300), vector->GetKeyAt(300));
    EXPECT_EQ(VectorKey(*vector, 300), "6:8,6,-3");
    // A sub-track without control points reads 0.
    vector->GetSubTrack(1)->m_oCurve.m_aPoints.Clear();
    EXPECT_EQ(vector->GetValueAt(300).m_fY, 0.0f);

    // Equal start and end frames: one vector key.
    qCTrackEditor flat;
    // An end time of 0 puts both default keys on frame 0, and a second key there would clash with
    // the first.
    flat.m_fEndTime = 0.0f;
    qCSequencerTrackVec3* one = VectorTrack(flat);
    EXPECT_EQ(Frames(*one), "0");
}

// A document with a float, a vector and an activation track, through both object formats.
TEST_F(SequencerTrackTest, DocumentRoundTripsInBothFormats)
{
    qCEntityCpntTrackSequencerSettings settings;
    qCTrackEditor& document = settings.m_oTrackEditor;
    document.m_sText = "Doc"_qs;
    // Set before the tracks are added, so that their end keys land on 2 x 60 = 120.
    document.m_fEndTime = 2.0f;
    qCSequencerTrackDefault* fade = FloatTrack(document);
    fade->SetKeyAndNotify(60, 0.5f);
    fade->GetFloatKeyAt(60)->ChangeInterpolation(qSSequencerInterpolation::Constant);
    VectorTrack(document)->SetVec3Key(30, qCVec3(1.0f, 2.0f, 3.0f));
    auto* light = static_cast<qCSequencerTrackActivateCpnt*>(document.AddActivateCpntTrack());
    light->SetStateKey(30, 0);
    light->SetStateKey(60, 1);

    // ASSERT leaves just this lambda, so a failure in the text form does not keep the binary form
    // from being checked.
    auto check = [](const qCTrackEditor& read) {
        ASSERT_EQ(read.m_vTracks.GetCount(), 3u);
        EXPECT_EQ(std::string(read.m_sText.CStr()), "Doc");
        EXPECT_EQ(read.GetEndFrame(), 120);
        const auto* f = dynamic_cast<const qCSequencerTrackDefault*>(read.m_vTracks[0]);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(Frames(*f), "0 60 120");
        EXPECT_EQ(f->GetFloatKeyAt(60)->m_eInterpolation, qSSequencerInterpolation::Constant);
        // The constant key at 60 holds 0.5 up to the end key at 120; a linear one would give 0.25
        // here.
        EXPECT_EQ(f->GetValueAt(90), 0.5f);
        const auto* v = dynamic_cast<const qCSequencerTrackVec3*>(read.m_vTracks[1]);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(VectorKey(*v, 30), "6:1,2,3");
        // The pointers back to the enclosing track, the owner and the element's track must lead to
        // the objects just read, and not to those of the saved document.
        EXPECT_EQ(v->GetSubTrack(2)->m_pEnclosingTrack, v);
        EXPECT_NEAR(v->GetValueAt(30).m_fZ, 3.0f, 1e-4f);
        const auto* a = dynamic_cast<const qCSequencerTrackActivateCpnt*>(read.m_vTracks[2]);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->m_bLinked);
        EXPECT_EQ(a->m_pOwner, &read);
        ASSERT_NE(a->m_pElement, nullptr);
        EXPECT_EQ(a->m_pElement->m_pTrack, a);
        EXPECT_EQ(a->GetStateKeyAt(60)->m_eState, qSActivateEntityCpntTrackSequencerMode::Deactivate);
    };

    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&settings, text));
    qCEntityCpntTrackSequencerSettings fromText;
    ASSERT_TRUE(LoadObjectFromTextString(&fromText, text));
    check(fromText.m_oTrackEditor);

    qCTVector<u8> binary;
    ASSERT_TRUE(SaveObjectToBinaryBuffer(&settings, binary));
    qCEntityCpntTrackSequencerSettings fromBinary;
    ASSERT_TRUE(LoadObjectFromBinaryBuffer(&fromBinary, binary));
    check(fromBinary.m_oTrackEditor);
}

// Stored values out of range fail the read with a report naming them.
TEST_F(SequencerTrackTest, BadStoredValuesFailTheRead)
{
    qCTrackEditor document;
    // Written straight into the field, since 3 is outside the values the reader accepts. Saving
    // takes it, and the load is where it is refused.
    FloatTrack(document)->GetFloatKeyAt(600)->m_eInterpolation = 3;
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&document, text));
    qCTrackEditor read;
    EXPECT_FALSE(LoadObjectFromTextString(&read, text));

    // A stored rate above the setter's 120 is read as it stands.
    qCTrackEditor fast;
    // The field is set directly because SetFramerate would not let 240 through.
    fast.m_uFrameRate = 240;
    ASSERT_TRUE(SaveObjectToTextString(&fast, text));
    qCTrackEditor readFast;
    EXPECT_TRUE(LoadObjectFromTextString(&readFast, text));
    EXPECT_EQ(readFast.GetFramerate(), 240u);

    // The key map of a good document edited: too many entries, a frame twice, frames that do not
    // match the map.
    qCTrackEditor good;
    FloatTrack(good);
    ASSERT_TRUE(SaveObjectToTextString(&good, text));
    const std::string saved(text.CStr());
    struct SEdit
    {
        const char* m_pFrom;
        const char* m_pTo;
        const char* m_pReport;
    } const kEdits[] = {
        {"u|=2", "u|=1000001", "more than 1000000"}, // the key map's count comes first
        {"i|Key=600", "i|Key=0", "a second key at frame 0"},
        {"i|Vector[1]=600", "i|Vector[1]=599", "ascending"},
    };
    for (const SEdit& edit : kEdits)
    {
        std::string edited = saved;
        const size_t at = edited.find(edit.m_pFrom);
        // Without this check an edit that no longer matches the saved text would test the good
        // document.
        ASSERT_NE(at, std::string::npos) << edit.m_pFrom;
        edited.replace(at, std::strlen(edit.m_pFrom), edit.m_pTo);
        // Made afresh for each edit and before the load, so a report from an earlier round cannot
        // satisfy the check.
        CLogCapture log;
        qCTrackEditor bad;
        EXPECT_FALSE(LoadObjectFromTextString(&bad, qCTString<qChar>(qCTStringRef<qChar>(edited.c_str()))))
            << edit.m_pTo;
        EXPECT_TRUE(log.Contains(edit.m_pReport, qSLogLevel::Error)) << edit.m_pTo;
    }
}

TEST_F(SequencerTrackTest, ClassesRegisterUnderTheirIds)
{
    // The ids and names are written out here rather than taken from the classes, so a change to a
    // registration shows up as a failure.
    const qSExpectedClass kClasses[] = {
        {"qCSequencerKeyframe", 336992311u, "qISerializable", {1, 1}, "Keyframe"},
        {"qCSequencerKeyframeDefault", 337444296u, "qCSequencerKeyframe", {1, 1}, "Keyframe Default"},
        {"qCSequencerTrack", 336991601u, "qISerializable", {1, 0}, nullptr},
        {"qCSequencerTrackDefault", 337160980u, "qCSequencerTrack", {1, 0}, "Default Track"},
        {"qCSequencerKeyframeVec3", 337445427u, "qCSequencerKeyframe", {1, 0}, "Keyframe Vec3"},
        {"qCSequencerTrackVec3", 337005683u, "qCSequencerTrack", {1, 0}, "3D Vector Track"},
        {"qCSequencerKeyframeActivateCpnt", 337445578u, "qCSequencerKeyframe", {1, 0}, "Keyframe Activate Component"},
        {"qCSequencerTrackActivateCpnt", 337005694u, "qCSequencerTrack", {1, 0}, "Track Activate Component"},
        {"qCSequencerCpntElement", 337005605u, "qISerializable", {1, 0}, "Activate Component Element"},
        {"qCActivateEntityCpntTrackSequencer", 264606765u, "qCSequencerCpntElement", {1, 0}, "Activate entity cpnt"},
        {"qCEntityCpntTrackSequencerSettings", 336833529u, "qIEntityCpntSettings", {1, 0}, "Track Sequencer"},
        {"qCEntityCpntTrackSequencer", 336822162u, "qIEntityCpnt", {1, 0}, nullptr},
        {"qCTrackEditor", 336839937u, "qISerializable", {1, 0}, "Track Editor"},
    };
    for (const qSExpectedClass& expected : kClasses)
        ExpectRegisteredClass(FindMetaClassById(expected.m_uTypeId, false), expected);
    EXPECT_TRUE(qCSequencerTrack::s_pMetaClass->IsAbstract());
    // The activation states, their items numbered after the enumeration's id.
    const auto* mode = dynamic_cast<const qCEnumMetaClass*>(FindMetaClassById(311157345u, false));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(std::string(mode->GetLabel().CStr()), "Activate EntityCpnt Track Sequencer Mode");
    ASSERT_EQ(mode->GetValueCount(), 3u);
    // Items count on from the enumeration's id plus one: value 2 has 311157345 + 1 + 2 =
    // 311157348.
    EXPECT_EQ(mode->FindValue(2)->GetId(), 311157348u);
    EXPECT_EQ(std::string(mode->FindValue(1)->GetName().CStr()), "Deactivate");
}

// An activation key shows its state, and nothing else, to the property editors.
TEST_F(SequencerTrackTest, AnActivationKeyReflectsItsStateAlone)
{
    const qIMetaClass* meta = FindMetaClassById(337445578u, false);
    ASSERT_NE(meta, nullptr);
    ASSERT_EQ(meta->GetAttributes().GetCount(), 1u);
    // The state is a plain member, so it appears among the attributes; properties are the getter
    // and setter pairs, and this class has none.
    EXPECT_TRUE(meta->GetProperties().IsEmpty());
    const qIMetaAttribute* state = meta->GetAttributes()[0];
    EXPECT_EQ(std::string(state->GetName().CStr()), "m_eState");
    // No display name of its own: the registry's, made from the member's name.
    EXPECT_EQ(std::string(state->GetLabel().CStr()), "State");
    EXPECT_EQ(state->GetValueType(), FindMetaClassById(311157345u, false));
    qCSequencerKeyframeActivateCpnt key;
    // The address worked out from the class data must be that of the real member, or editors would
    // write to another place in the key.
    EXPECT_EQ(state->GetMemberAddress(&key), static_cast<void*>(&key.m_eState));
}
