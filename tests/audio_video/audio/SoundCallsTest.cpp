// Spatialised events reach the receivers of exactly the receiver class within the event's radius
// whose filter takes the message, each firing its own signal at the event's place; the sound call
// plays at the signal's position.
#include "audio_video/audio/SoundCalls.h"

#include "audio_video/audio/RecordingModuleTestSupport.h"
#include "audio_video/entity/EntityCpntFModEvent.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_objects/RoundTripTestSupport.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "render/DebugDrawFlags.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace SoundCallsTest
{
// One firing of a receiver's signal: the name of the object that fired and the position it passed
// on.
struct SHeard
{
    std::string m_sReceiver;
    qCVec3 m_vPosition;
};
// The calls run inside the scene's update and have no link to the fixture, so they write to this
// one shared list. SetUp and Send clear it, otherwise firings of an earlier event would be counted
// again.
std::vector<SHeard>& Heard()
{
    static std::vector<SHeard> heard;
    return heard;
}

// Notes the firing object and the position of the block it runs with.
class qCHeardCall : public qIGameCall
{
    Q_META_CLASS(qCHeardCall, 0x7E5C3E31u)

public:
    void Call() override
    {
        const qSGameCallArgs* args = GetArgs();
        // Without arguments, or with a sender that is not a game object, the entry gets the name
        // "?", which then shows up in the compared string.
        const auto* sender = args ? dynamic_cast<const qCGameObject*>(args->m_pSender) : nullptr;
        Heard().push_back({sender ? sender->GetName().CStr() : "?", args ? args->m_vPosition : qCVec3()});
    }
};

// Behaves like its base and differs only in class, to show that a derived receiver is passed over.
class qCDerivedReceiverGo : public qCSpatiatializedEventReceiverGo
{
    Q_META_CLASS(qCDerivedReceiverGo, 0x7E5C3E32u)
};
} // namespace SoundCallsTest

Q_META_CLASS_REGISTER(SoundCallsTest::qCHeardCall, qIGameCall, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(SoundCallsTest::qCDerivedReceiverGo, qCSpatiatializedEventReceiverGo, MetaClassOption_None, nullptr)

namespace SoundCallsTest
{
// Receivers are added first and the scene is entered by the first Send, so they are already in the
// level when the game starts.
class SpatialisedEvents : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        Heard().clear();
    }
    void TearDown() override
    {
        // A test that never sends has not added the level to the scene, so there is nothing to
        // remove.
        if (m_bEntered)
            m_oScene.RemoveLevel(&m_oLevel);
    }
    // Gives the receiver one noting call and hands it to the level. The returned pointer is for
    // further settings, such as the radius; the tests do not delete it.
    template <class T = qCSpatiatializedEventReceiverGo>
    T* AddReceiver(const char* name, const qCVec3& position, const char* filter = "")
    {
        auto* receiver = new T();
        receiver->SetName(qCTStringRef<qChar>(name));
        receiver->SetPosition(position);
        receiver->m_sMessageFilter = qCTStringRef<qChar>(filter);
        receiver->m_oSignal.AddCall(new qCHeardCall, true);
        m_oLevel.AddGameObject(receiver);
        return receiver;
    }
    // An event of message and radius sent from origin, then a frame that runs the receivers' calls.
    std::string Send(const char* message, f32 radius, const qCVec3& origin = qCVec3(0, 0, 0))
    {
        // Only the first Send enters the level and starts the game; later ones in the same test
        // use the running scene.
        if (!m_bEntered)
        {
            m_oScene.AddLevel(&m_oLevel, true);
            m_oScene.StartGame();
            m_bEntered = true;
        }
        // Cleared after the start, so that only firings caused by this event are compared.
        Heard().clear();
        qCGameCallSignal signal(nullptr);
        auto* call = new qCSpatiatializedEventGameCall;
        call->m_sMessage = qCTStringRef<qChar>(message);
        call->m_fRadius = radius;
        signal.AddCall(call, true);
        signal.Start(&m_oScene);
        // Runs the call directly, with no sender and with origin as the place of the event.
        call->Run(qSGameCallArgs(nullptr, origin));
        m_oTime.Advance(0.1f);
        // The receivers' calls run in this frame. Reading the list before it would miss them.
        m_oScene.Update(m_oTime);
        // By name: receivers fired at one time run in no fixed order.
        std::vector<std::string> heard;
        for (const SHeard& one : Heard())
        {
            heard.push_back(one.m_sReceiver);
            // The position must be that of the event and not the receiver's own: a receiver at (3,
            // 4, 0) still reports (0, 0, 0).
            EXPECT_EQ(one.m_vPosition, origin) << one.m_sReceiver;
        }
        std::sort(heard.begin(), heard.end());
        std::string names;
        for (const std::string& name : heard)
            names += name + " ";
        // The signal is a local object, so it is stopped before it goes out of scope.
        signal.Stop();
        return names;
    }

    qCGameScene m_oScene;
    qCGameLevel m_oLevel;
    qSTime m_oTime;
    bool m_bEntered = false;
};

// Distance is measured from the event to the receiver's position, and the event's radius alone
// decides.
TEST_F(SpatialisedEvents, TheRadiusIsInclusiveAndOnlyTheExactClassIsReached)
{
    AddReceiver("A", qCVec3(3, 4, 0));                 // exactly 5 away
    AddReceiver("B", qCVec3(4, 4, 0));                 // 5.66 away
    AddReceiver("C", qCVec3(0, 5, 0))->m_fRadius = 100; // its own radius is only drawn
    // At distance 0 it would be the nearest of all, yet it is missing from the results because its
    // class is a derived one.
    AddReceiver<qCDerivedReceiverGo>("D", qCVec3(0, 0, 0));
    AddReceiver("E", qCVec3(0, 0, 50))->m_fRadius = 100;
    // A at (3, 4, 0) is the square root of 9 + 16 = 5 away, just on the limit, and so is C. B at
    // (4, 4, 0) is the square root of 32, about 5.66, and stays out. E is 50 away, and its own
    // radius of 100 does not help.
    EXPECT_EQ(Send("", 5.0f), "A C ");
    EXPECT_EQ(Send("", 1.0f), "");
    // From z = 49.5 the receiver E at z = 50 is 0.5 away and within the radius of 1.
    EXPECT_EQ(Send("", 1.0f, qCVec3(0, 0, 49.5f)), "E ");
}

// All three receivers lie within the radius of 2, so only the filters make a difference.
TEST_F(SpatialisedEvents, FiltersMatchTheMessageExactly)
{
    AddReceiver("Open", qCVec3(0, 0, 0));
    AddReceiver("Door", qCVec3(1, 0, 0), "Door");
    AddReceiver("Bell", qCVec3(0, 1, 0), "Bell");
    const struct
    {
        const char* m_pMessage;
        const char* m_pHeard;
    } cases[] = {{"Door", "Door Open "}, {"door", "Open "}, {"", "Bell Door Open "}, {"Doors", "Open "}};
    for (const auto& c : cases)
        EXPECT_EQ(Send(c.m_pMessage, 2.0f), c.m_pHeard) << c.m_pMessage;
}

TEST_F(SpatialisedEvents, TheReceiverAndTheCallKeepTheirStoredForms)
{
    qCSpatiatializedEventReceiverGo receiver;
    receiver.SetPosition(qCVec3(1, 2, 3));
    receiver.m_fRadius = 4.0f;
    receiver.m_sMessageFilter = "Bell"_qs;
    receiver.m_oSignal.AddCall(new qCHeardCall, true);
    qCSpatiatializedEventReceiverGo readReceiver;
    ASSERT_TRUE(LoadFromText(readReceiver, SaveAsText(receiver)));
    EXPECT_EQ(readReceiver.GetPosition(), qCVec3(1, 2, 3));
    EXPECT_EQ(readReceiver.m_fRadius, 4.0f);
    EXPECT_STREQ(readReceiver.m_sMessageFilter.CStr(), "Bell");
    EXPECT_EQ(readReceiver.m_oSignal.GetAttachedCalls().GetCount(), 1u);

    qCSpatiatializedEventGameCall call;
    call.m_sMessage = "Bell"_qs;
    call.m_fRadius = 7.0f;
    // Only the path is stored and compared; no object of that name has to exist.
    call.m_pForcePosition.SetPath("level:Bell"_qs);
    qCSpatiatializedEventGameCall readCall;
    ASSERT_TRUE(LoadFromText(readCall, SaveAsText(call)));
    EXPECT_EQ(readCall.m_fRadius, 7.0f);
    EXPECT_STREQ(readCall.m_pForcePosition.GetPath().CStr(), "level:Bell");
    qCTString<qChar> label;
    readCall.GetClassLabel(label);
    // The label of the call is its message, so the one read back also shows that the message was
    // stored.
    EXPECT_STREQ(label.CStr(), "Bell");
    EXPECT_STREQ(qCSoundCall::GetStaticMetaClass()->GetLabel().CStr(), "Play sound");
}

class CSphereCounter : public qCImRenderer
{
public:
    void DrawSphere(const qSImSphere& sphere, const qSImDrawParams& params) override
    {
        ++m_uSpheres;
        m_fRadius = sphere.m_fRadius;
        m_uSegments = sphere.m_uSegments;
        m_uRings = sphere.m_uRings;
        m_fGreen = params.m_oColor.m_fG;
    }
    u32 m_uSpheres = 0;
    f32 m_fRadius = 0.0f;
    u32 m_uSegments = 0, m_uRings = 0;
    // Starts at -1, a value no drawn colour here has, so the 0 expected later can only come from a
    // real draw.
    f32 m_fGreen = -1.0f;
};

// The receiver draws its reach whenever it is asked to draw (the caller keeps play pictures
// clear): one 16 x 8 sphere of its own radius with the caller's parameters.
TEST_F(SpatialisedEvents, TheReceiverDrawsItsReachWithTheCallersParameters)
{
    qCSpatiatializedEventReceiverGo receiver;
    receiver.m_fRadius = 4.0f;
    qSGoDebugDrawParams plain;
    plain.m_oDrawParams.m_oColor = qCColor(1, 0, 0, 1);
    CSphereCounter drawn;
    receiver.DebugDraw(&drawn, plain);
    EXPECT_EQ(drawn.m_uSpheres, 1u);
    EXPECT_EQ(drawn.m_fRadius, 4.0f);
    EXPECT_EQ(drawn.m_uSegments, 16u);
    EXPECT_EQ(drawn.m_uRings, 8u);
    EXPECT_EQ(drawn.m_fGreen, 0.0f);
}

// The call is driven by hand through OnEnterScene, Run and OnExitScene, without a scene, so each
// step's effect on the recorder can be counted.
TEST_F(SoundLibraryTest, TheSoundCallPlaysAtTheSignalsPositionReplacingItsLastSound)
{
    qCGameCallSignal signal(nullptr);
    auto* call = new qCSoundCall;
    call->m_oSoundDesc.m_rSound.Set("Sounds"_qs, "Tone.wav"_qs);
    call->m_oSoundDesc.m_fGaspDuration = 0.25f;
    call->m_oSoundDesc.m_bLoop = true;
    signal.AddCall(call, true);
    // Loads the sound. The call must have entered before it runs, or it holds nothing to play.
    call->OnEnterScene();
    ASSERT_NE(call->m_oSoundDesc.GetSound(), nullptr);
    call->Run(qSGameCallArgs(nullptr, qCVec3(10, 0, 2)));
    EXPECT_EQ(m_oModule.Count("PlaySound3d"), 1u);
    EXPECT_EQ(call->Get3dInstance().m_vPosition, qCVec3(10, 0, 2));
    // The loop flag of the description reaches the instance as an endless loop count.
    EXPECT_EQ(call->Get3dInstance().m_iLoopCount, -1);
    // An accepted firing stops the previous sound first.
    call->Run(qSGameCallArgs(nullptr, qCVec3(1, 0, 0)));
    EXPECT_EQ(m_oModule.Count("PlaySound3d"), 2u);
    EXPECT_EQ(m_oModule.Count("StopSoundInstance"), 1u);
    EXPECT_EQ(call->Get3dInstance().m_vPosition, qCVec3(1, 0, 0));
    qCTString<qChar> label;
    call->GetClassLabel(label);
    // The label joins the file name and the kind of sound; the 2D flag is still off here.
    EXPECT_STREQ(label.CStr(), "Tone.wav (3D)");
    // Stopping the signal stops the sound and lets the sound go until the next start.
    call->OnExitScene();
    EXPECT_EQ(m_oModule.Count("StopSoundInstance"), 2u);
    EXPECT_EQ(call->m_oSoundDesc.GetSound(), nullptr);
    // Changed while no sound is held, so the next OnEnterScene loads the sound with the new flag.
    call->m_oSoundDesc.m_b2d = true;
    call->OnEnterScene();
    call->Run(qSGameCallArgs(nullptr, qCVec3(1, 0, 0)));
    // The same Run now goes to PlaySound, whose count was 0 until here, because the first two
    // firings were 3D.
    EXPECT_EQ(m_oModule.Count("PlaySound"), 1u);
    call->OnExitScene();
}
} // namespace SoundCallsTest
