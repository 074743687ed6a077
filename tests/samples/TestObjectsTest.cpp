#include "samples/TestObjects.h"

#include "audio_video/audio/AudioModule.h"
#include "effects/StoredVersionsTestSupport.h"
#include "game_framework/GameSceneTestSupport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "input/PadManager.h"
#include "maths/ImRecorderTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/maths/MathsReflection.h"
#include "game_objects/TimedLogicTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// The mark call's registration and the body of LogicMarks belong in one source file of the test
// program. A second body for LogicMarks elsewhere would clash when linking.
Q_META_CLASS_REGISTER(qCLogicMarkCall, qIGameCall, MetaClassOption_None, nullptr)

std::vector<std::string>& LogicMarks()
{
    // Built on the first call and then shared by all callers. The reference lets a test sort or
    // clear the list in place.
    static std::vector<std::string> s_vMarks;
    return s_vMarks;
}

namespace
{
// An empty engine string may hold a null pointer, which std::string must not be built from, so
// null becomes an empty string.
std::string Text(const qCTString<qChar>& text)
{
    return text.GetData() ? std::string(text.GetData()) : std::string();
}

// A recorder that also keeps the 3D texts, icons and arrows.
class CTextRecorder : public CImCallRecorder
{
public:
    void DrawText3d(const qCTString<>& text, const qCVec3& position, f32 size, const qSImDrawParams& p) override
    {
        // The words go to a list of their own because a recorded call has no place for them. The
        // call itself keeps the position and size, so an index into m_vTexts is not an index into
        // m_vCalls.
        m_vTexts.push_back(Text(text));
        m_vCalls.push_back({"Text", p, {position}, {size}, false, qCMatrix4()});
    }
    void DrawClassIcon(const qIMetaClass*, const qCVec3& position, f32, i32, bool) override
    {
        // Only the position of an icon is kept; its class, size and flags are dropped, so a test
        // cannot check them here.
        m_vCalls.push_back({"Icon", qSImDrawParams(), {position}, {}, false, qCMatrix4()});
    }
    void DrawArrow(const qCVec3& from, const qCVec3& to, f32 head, const qSImDrawParams& p) override
    {
        m_vCalls.push_back({"Arrow", p, {from, to}, {head}, false, qCMatrix4()});
    }
    std::vector<std::string> m_vTexts;
};

// The silent module, keeping the listener it is given.
class CListenerModule : public qCNullAudioModule
{
public:
    void SetListener(const qCVec3& position, const qCVec3& forward, const qCVec3& up, const qCVec3& velocity) override
    {
        // The slots are position, forward, up and velocity, in the order of the parameters. Each
        // call overwrites the last, and the counter tells whether there was more than one.
        m_av3Listener[0] = position;
        m_av3Listener[1] = forward;
        m_av3Listener[2] = up;
        m_av3Listener[3] = velocity;
        ++m_uCalls;
    }
    qCVec3 m_av3Listener[4];
    u32 m_uCalls = 0;
};
} // namespace

// Stored levels name these classes by their ids; tools show the labels (the reader has none).
TEST(TestObjectRegistration, ClassesCarryTheirIdsBasesLabelsAndVersions)
{
    EnsureMetaStarted();
    struct Row
    {
        const char* name;
        u32 id;
        const char* base;
        const char* label;
        u16 minor;
    };
    const Row rows[] = {
        {"qCColorRampTestGo", 954, "qIImmaterialGo", "Color ramp test", 0},
        {"qCFloatRampTestGo", 957, "qIImmaterialGo", "Float ramp test", 0},
        {"qCInputTestGo", 9954, "qIImmaterialGo", "Input test", 1},
        {"qCLocalTestGo", 85395921, "qCGameObject", "Localization test", 1},
        {"qCAudioListenerTestGo", 951, "qCPosRotGo", "Audio listener test", 0},
        {"qCVideoTestGo", 125332878, "qIImmaterialGo", "Video test", 4},
        {"qCAnimTesterGO", 85395920, "qCGameObject", "Animation tester", 7},
        {"qCGoReaderTestGo", 9955, "qIImmaterialGo", "", 0},
        {"qCGpnTestGo", 212918515, "qCPosRotGo", "Gpn Finder Test", 0},
        {"qCRVOTestGo", 213439129, "qCPosRotGo", "RVO Test", 2},
        {"qCRVOTestAgentGo", 213634106, "qCPosRotGo", "RVO Test Agent", 5},
        {"qCRVOTestSceneGo", 213634110, "qCPosRotGo", "RVO Test Scene", 3},
        {"qCSteeringTestGo", 212918475, "qCPosRotGo", "Steering Test", 0},
        {"qCLine3dTestGo", 952, "qCPosRotGo", "3D line test", 0},
        {"qCSphericalTestGo", 958, "qCPosRotGo", "Spherical test", 0},
        {"qCGeomtryIntersectTestGo", 941, "qIImmaterialGo", "Geometry intersections test", 1},
        {"qCFrustumTestGo", 947, "qIImmaterialGo", "Frustum test", 0},
    };
    for (const Row& row : rows)
    {
        const qIMetaClass* meta = FindMetaClassByName(row.name);
        ASSERT_NE(meta, nullptr) << row.name;
        EXPECT_EQ(meta->GetTypeId(), row.id) << row.name;
        // Looking up by name and by id has to lead to the same class object, so an id that
        // resolves to another class fails here.
        EXPECT_EQ(FindMetaClassById(row.id, false), meta) << row.name;
        ASSERT_NE(meta->GetBaseClass(), nullptr) << row.name;
        EXPECT_EQ(Text(meta->GetBaseClass()->GetName()), row.base) << row.name;
        EXPECT_EQ(Text(meta->GetLabel()), row.label) << row.name;
        EXPECT_EQ(meta->GetClassVersion().m_u16Minor, row.minor) << row.name;
        EXPECT_EQ(meta->GetClassVersion().m_u16Major, 1) << row.name;
    }
}

TEST(TestObjectRegistration, MembersCarryTheirIdsNamesAndLabels)
{
    EnsureMetaStarted();
    struct Row
    {
        const char* owner;
        u32 id;
        bool property;
        const char* name;
        const char* label;
        const char* group;
    };
    // Member ids are looked up within their own class, so they may equal a class id: 958 is the
    // float ramp's attribute here and the spherical test's class in the table above. A null label
    // means that the label is not checked, while an empty text means that it must be empty.
    const Row rows[] = {
        {"qCColorRampTestGo", 955, false, "m_oRamp", "Attribute", ""},
        {"qCColorRampTestGo", 956, true, "GetRamp/SetRamp", "Property", ""},
        {"qCFloatRampTestGo", 958, false, "m_oRamp", "Attribute", ""},
        {"qCFloatRampTestGo", 959, true, "GetRamp/SetRamp", "Property", ""},
        {"qCInputTestGo", 1461, true, "_Ui_GetRequiredPadscount/_Ui_SetRequiredPadscount", nullptr, ""},
        {"qCInputTestGo", 1450, false, "m_oButton0Signal", "ButtonQuadDown", "Key strikes"},
        {"qCInputTestGo", 1451, false, "m_oButton1Signal", "ButtonQuadRight", "Key strikes"},
        {"qCInputTestGo", 1452, false, "m_oButton2Signal", "ButtonQuadLeft", "Key strikes"},
        {"qCInputTestGo", 1453, false, "m_oButton3Signal", "ButtonQuadUp", "Key strikes"},
        {"qCInputTestGo", 1454, false, "m_oVibrationState", nullptr, "Key strikes"},
        {"qCLocalTestGo", 85395922, false, "m_oSentence", nullptr, ""},
        {"qCGoReaderTestGo", 9956, false, "m_oReader", nullptr, ""},
    };
    for (const Row& row : rows)
    {
        // The cast may come before the null check, because a null pointer stays null when cast.
        const auto* meta = static_cast<const qCMetaClass*>(FindMetaClassByName(row.owner));
        ASSERT_NE(meta, nullptr) << row.owner;
        // Properties and attributes are searched separately, so the row says which kind to look
        // for. Both results are cast to the shared member base to give the expression one type.
        const qIMetaMember* member = row.property
                                         ? static_cast<const qIMetaMember*>(meta->FindPropertyById<qIMetaProperty>(row.id, false))
                                         : static_cast<const qIMetaMember*>(meta->FindAttributeById<qIMetaAttribute>(row.id, false));
        ASSERT_NE(member, nullptr) << row.owner << " " << row.id;
        EXPECT_EQ(Text(member->GetName()), row.name);
        if (row.label)
        {
            EXPECT_EQ(Text(member->GetLabel()), row.label) << row.name;
        }
        EXPECT_EQ(Text(member->GetGroup()), row.group) << row.name;
    }
    // The localisation test lists the plain game object's members, not the positioned one's.
    const qIMetaClass* local = FindMetaClassByName("qCLocalTestGo");
    EXPECT_FALSE(local->IsKindOf(FindMetaClassByName("qCPosRotGo")));
}

TEST(RampTestObjects, DefaultsRoundTripsAndBothReflectionPaths)
{
    EnsureMetaStarted();
    qCColorRampTestGo colours;
    const qCColor start = colours.m_oRamp.Evaluate(0.0f), end = colours.m_oRamp.Evaluate(1.0f);
    EXPECT_FLOAT_EQ(start.m_fB, 0.5f);
    EXPECT_FLOAT_EQ(start.m_fR, 0.0f);
    EXPECT_FLOAT_EQ(end.m_fR, 1.0f);
    EXPECT_FLOAT_EQ(end.m_fG, 0.6f);
    // The default limits are the lowest and highest finite float values, so in effect the ramp is
    // not limited.
    EXPECT_EQ(colours.m_oRamp.GetRangeMin(), -3.4028235e38f);
    EXPECT_EQ(colours.m_oRamp.GetRangeMax(), 3.4028235e38f);
    qCFloatRampTestGo floats;
    EXPECT_FLOAT_EQ(floats.m_oRamp.Evaluate(0.0f), 0.2f);
    EXPECT_FLOAT_EQ(floats.m_oRamp.Evaluate(1.0f), 0.9f);

    ExpectByteIdenticalRoundTrips<qCFloatRampTestGo>([](qCFloatRampTestGo& go) {
        go.m_oRamp.SetKey(0.5f, 3.0f);
        go.m_oRamp.SetRange(-2.0f, 2.0f);
    });
    ExpectByteIdenticalRoundTrips<qCColorRampTestGo>([](qCColorRampTestGo& go) {
        go.m_oRamp.SetKey(0.25f, qCColor(0.1f, 0.2f, 0.3f, 0.4f));
    });

    // Through the property and through the attribute the same ramp lands in the member.
    qCFloatRamp edited;
    // These keys differ from the defaults in number, place and value, so a ramp that was merged or
    // left alone would show.
    edited.SetKey(0.0f, 7.0f);
    edited.SetKey(2.0f, 9.0f);
    const auto* meta = static_cast<const qCMetaClass*>(qCFloatRampTestGo::GetStaticMetaClass());
    qCFloatRampTestGo byProperty, byAttribute;
    qCVariant value;
    ASSERT_TRUE(value.SetReferenceTo(edited));
    ASSERT_TRUE(meta->FindPropertyById<qIMetaProperty>(959, false)->SetValue(&byProperty, value));
    ASSERT_TRUE(meta->FindAttributeById<qIMetaAttribute>(958, false)->SetValue(&byAttribute, value));
    for (const qCFloatRampTestGo* go : {&byProperty, &byAttribute})
    {
        // Two keys mean that the defaults were replaced, not added to. Position 1 is halfway
        // between 7 at 0 and 9 at 2, which gives 8.
        ASSERT_EQ(go->m_oRamp.GetKeyCount(), 2u);
        EXPECT_FLOAT_EQ(go->m_oRamp.Evaluate(1.0f), 8.0f);
    }
}

TEST(GoReaderTestObject, EmptyByDefaultAndRoundTripsItsBinding)
{
    EnsureMetaStarted();
    qCGoReaderTestGo fresh;
    EXPECT_TRUE(fresh.m_oReader.m_pTarget.GetPath().IsEmpty());
    EXPECT_FALSE(fresh.m_oReader.IsValid());
    ExpectByteIdenticalRoundTrips<qCGoReaderTestGo>([](qCGoReaderTestGo& go) {
        go.m_oReader.m_uMemberId = 0x1234;
        go.m_oReader.m_pTarget.SetPath("level:Other"_qs);
    });
}

TEST(InputTestObject, StrokesFireOncePerPressAndTheVibrationIsPushed)
{
    CLogicScene s;
    CTestInputServices input(nullptr);
    auto* go = s.Add<qCInputTestGo>("Pads");
    // Only the first and last of the four button signals get a mark, which is enough to show that
    // pad key 0 leads to signal 0 and key 3 to signal 3.
    CLogicScene::Mark(go->m_oButton0Signal, "down");
    CLogicScene::Mark(go->m_oButton3Signal, "up");
    go->m_oVibrationState.m_fDefaultLeft = 0.75f;
    go->m_oVibrationState.m_bXInputStateSet = true;
    s.Enter();

    qSInputKeyState& down = input.m_aKeys[qSInputKeyCode::FirstPad + 0];
    qSInputKeyState& up = input.m_aKeys[qSInputKeyCode::FirstPad + 3];
    down.m_uFlags = qSInputKeyState::kExists | qSInputKeyState::kDown | qSInputKeyState::kJustPressed;
    up.m_uFlags = down.m_uFlags;
    s.Frame(0.1f);
    // The keys stay down, but the just-pressed flag is cleared before the next frame. Left set, it
    // would count as a second stroke.
    down.m_uFlags = qSInputKeyState::kExists | qSInputKeyState::kDown;
    up.m_uFlags = down.m_uFlags;
    s.Frame(0.0f); // delayed calls run
    // Both strokes fall in the same frame, so the marks are sorted and the check does not depend
    // on which signal ran first.
    std::sort(LogicMarks().begin(), LogicMarks().end());
    EXPECT_EQ(LogicMarks(), (std::vector<std::string>{"down", "up"}));

    // Held: no new stroke; blocked strokes fire nothing.
    LogicMarks().clear();
    // Two reasons for silence are tested in one frame: the first key is held without a new press,
    // and the other is newly pressed but blocked.
    down.m_uFlags = qSInputKeyState::kExists | qSInputKeyState::kDown;
    up.m_uFlags = qSInputKeyState::kExists | qSInputKeyState::kDown | qSInputKeyState::kJustPressed |
                  qSInputKeyState::kBlocked;
    s.Frame(0.1f);
    // The second frame is needed for the check to mean anything, since a call that was wrongly
    // queued would leave its mark only now.
    s.Frame(0.0f);
    EXPECT_TRUE(LogicMarks().empty());

    // The state set on the object before the start is compared with what reached the pad manager.
    // The set flag arrives, while the 0.75 given as the left rest value does not and stays 0.
    const qCInputPadVibrationState& pad = qCInputPadManager::Get().GetMainState().m_oVibration;
    EXPECT_TRUE(pad.m_bXInputStateSet);
    EXPECT_EQ(pad.m_fDefaultLeft, 0.0f) << "the rest values are not pushed";
}

TEST(InputTestObject, RequiredPadCountIsCappedAtFour)
{
    EnsureMetaStarted();
    qCInputTestGo go;
    // The count is read first and put back after the cap is checked, so the 4 does not remain for
    // the code that follows.
    const u32 before = go._Ui_GetRequiredPadscount();
    go._Ui_SetRequiredPadscount(7);
    EXPECT_EQ(go._Ui_GetRequiredPadscount(), 4u);
    go._Ui_SetRequiredPadscount(before);
    ExpectByteIdenticalRoundTrips<qCInputTestGo>([](qCInputTestGo& g) { g.m_oVibrationState.m_bSceStateSet = true; });
}

TEST(LocalTestObject, DrawsTheSentenceAboveItselfAndReadsTheOldFlag)
{
    EnsureMetaStarted();
    qCLocalTestGo go;
    CTextRecorder none;
    go.DebugDraw(&none, qSGoDebugDrawParams());
    EXPECT_TRUE(none.m_vCalls.empty()) << "no sentence chosen";

    // An index alone counts as a chosen sentence. Its text was never loaded, so the placeholder is
    // drawn, one unit above the object: (1, 2, 3) becomes (1, 3, 3).
    go.m_oSentence.m_iIndex = 2;
    go.SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    CTextRecorder drawn;
    go.DebugDraw(&drawn, qSGoDebugDrawParams());
    ASSERT_EQ(drawn.m_vTexts.size(), 1u);
    EXPECT_EQ(drawn.m_vTexts[0], "<local sentence text not loaded>");
    EXPECT_EQ(drawn.m_vCalls[0].m_vPoints[0], qCVec3(1.0f, 3.0f, 3.0f));

    // Minor 0 stored one more flag; the position is never stored.
    go.m_oSentence.Set("texts"_qs, "menus.txt"_qs, "TITLE"_qs);
    qCLocalTestGo older;
    // The source stands at (1, 2, 3), so the zero position read back shows that none was stored.
    // The sentence id arriving whole shows that the extra old flag was stepped over.
    ASSERT_TRUE(ReadBackAtVersion(go, older, 0, 0));
    EXPECT_EQ(older.GetPosition(), qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Text(older.m_oSentence.m_sId), "TITLE");
}

TEST(AudioListenerTestObject, PlacesTheListenerAndDrawsItsFacing)
{
    EnsureMetaStarted();
    qCAudioListenerTestGo go;
    go.SetPosition(qCVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(go.GetFacing(), qCVec3(0.0f, 0.0f, 1.0f));
    // Drawn with no request and no flag set; the third request alone hides it.
    CTextRecorder drawn;
    go.DebugDraw(&drawn, qSGoDebugDrawParams());
    ASSERT_EQ(drawn.Count("Arrow"), 1u);
    // The arrow is the last call and reaches three units along the facing: (1, 0, 0) plus 3 times
    // (0, 0, 1) is (1, 0, 3).
    EXPECT_EQ(drawn.m_vCalls.back().m_vPoints[1], qCVec3(1.0f, 0.0f, 3.0f));
    EXPECT_EQ(drawn.Count("Icon"), 1u);
    qSGoDebugDrawParams hidden;
    hidden.m_abRequests[2] = true;
    CTextRecorder none;
    go.DebugDraw(&none, hidden);
    EXPECT_EQ(none.Count("Arrow") + none.Count("Icon"), 0u);

    // A quarter turn about y faces +x.
    go.SetRotation(qCQuaternion(0.0f, 0.70710677f, 0.0f, 0.70710677f));
    const qCVec3 f = go.GetFacing();
    EXPECT_NEAR(f.m_fX, 1.0f, 1e-6f);
    EXPECT_NEAR(f.m_fZ, 0.0f, 1e-6f);
    CListenerModule audio;
    // Constructing the module has to make it the current one. Otherwise PlaceListener would talk
    // to another module and the values below would stay unset.
    ASSERT_EQ(qIAudioModule::GetInstance(), &audio);
    go.PlaceListener();
    ASSERT_EQ(audio.m_uCalls, 1u);
    EXPECT_EQ(audio.m_av3Listener[0], qCVec3(1.0f, 0.0f, 0.0f));
    EXPECT_NEAR(audio.m_av3Listener[1].m_fX, 1.0f, 1e-5f);
    EXPECT_EQ(audio.m_av3Listener[2], qCVec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(audio.m_av3Listener[3], qCVec3(0.0f, 0.0f, 0.0f));
    // Turning the object afterwards leaves the listener until the next game start.
    go.SetRotation(qCQuaternion());
    EXPECT_NEAR(audio.m_av3Listener[1].m_fX, 1.0f, 1e-5f);
}
