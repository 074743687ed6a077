// Placed events: the object and the component own their instances (released ones leave), the
// object follows only its world position and keeps its playing state across a save, the stored
// flags come with their versions, and the sample object drives its first parameter.
#include "audio_video/fmod/FModEventGo.h"

#include "audio_video/BasicSoundGo.h"
#include "audio_video/fmod/EventBankTestSupport.h"
#include "game_framework/CheckReport.h"
#include "game_objects/GameObjectClasses.h"
#include "game_objects/RoundTripTestSupport.h"
#include "maths/ImRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace FModEventGoTest
{
class FModEventGoFixture : public EventBankFixture
{
protected:
    static qCVec3 At(const qCFModEventInstance& holder)
    {
        qCVec3 position, velocity;
        GetInstanceAttributes(holder.GetInstance(), position, velocity);
        return position;
    }
};

TEST_F(FModEventGoFixture, TheObjectOwnsItsInstancesFollowsItsWorldPositionAndKeepsItsPlayingState)
{
    qCBasicFModEventGo go;
    go.SetPosition(qCVec3(1, 0, 0));
    Use(go.m_oEvent);
    go.Sc_Start();
    go.Sc_Start();
    ASSERT_EQ(go.GetInstanceCount(), 2u);
    EXPECT_TRUE(IsInstancePlaying(go.GetInstances().GetAt(1)->GetInstance()));
    EXPECT_EQ(At(*go.GetInstances().GetAt(0)).GetX(), 1.0f);
    go.SetPosition(qCVec3(2, 0, 0));
    EXPECT_EQ(At(*go.GetInstances().GetAt(0)).GetX(), 1.0f); // not moved
    go.SetWorldPosition(qCVec3(3, 0, 0));
    EXPECT_EQ(At(*go.GetInstances().GetAt(1)).GetX(), 3.0f);
    go.Sc_SetParamIntensity50(); // the event has no such parameter: ignored
    go.SetParameterByName("speed", 7.0f);
    EXPECT_EQ(Parameter(*go.GetInstances().GetAt(0), "speed"), 7.0f);

    // A fade-out stop keeps the instances until the event reports them stopped.
    go.Sc_Stop();
    EXPECT_EQ(go.GetInstanceCount(), 2u);
    Run(40);
    EXPECT_EQ(go.GetInstanceCount(), 0u);
    go.Sc_Start();
    go.Sc_StopImmediate();
    EXPECT_EQ(go.GetInstanceCount(), 0u);

    // Saved playing: restored only when the object keeps that, as one instance at the saved place.
    go.Sc_Start();
    qCBasicFModEventGoState state;
    go.SaveState(&state);
    EXPECT_TRUE(state.m_bIsPlaying);
    EXPECT_EQ(state.m_v3CurrentPos.GetX(), 3.0f);
    go.SetWorldPosition(qCVec3(9, 0, 0));
    go.LoadState(&state);
    EXPECT_EQ(go.GetInstanceCount(), 0u);
    go.m_bSaveWhetherPlaying = true;
    go.LoadState(&state);
    ASSERT_EQ(go.GetInstanceCount(), 1u);
    EXPECT_EQ(At(*go.GetInstances().GetAt(0)).GetX(), 3.0f);
    go.Sc_Start();
    go.OnGameStop();
    EXPECT_EQ(go.GetInstanceCount(), 0u);

    // Leaving the scene unloads the event only: what plays stays the object's until its game stops.
    go.Sc_Start();
    go.OnExitScene();
    ASSERT_EQ(go.GetInstanceCount(), 1u);
    EXPECT_TRUE(IsInstancePlaying(go.GetInstances().GetAt(0)->GetInstance()));
    go.OnGameStop();
    EXPECT_EQ(go.GetInstanceCount(), 0u);

    // Started and left playing: the object going away releases its instances first.
    auto* playing = new qCBasicFModEventGo;
    Use(playing->m_oEvent);
    playing->Play();
    delete playing;
    Run(5);
}

// What the editor draws: the icon the event's kind picks (unless the view hides icons), and the
// distance spheres of a 3D event or sound only when the object is selected or hovered.
class CIconRecorder : public qCImRenderer
{
public:
    void DrawIcon(const qCTStringRef<qChar>& path, const qCVec3&, const qSImDrawParams&) override
    {
        m_sDrawn += std::string(path.GetData(), path.GetLength()) + " ";
    }
    void DrawClassIcon(const qIMetaClass* meta, const qCVec3&, f32, i32 variant, bool) override
    {
        m_sDrawn += std::string("class:") + meta->GetName().CStr() + ":" + std::to_string(variant) + " ";
    }
    void DrawSphere(const qSImSphere&, const qSImDrawParams&) override { m_sDrawn += "sphere "; }
    std::string m_sDrawn;
};

TEST_F(FModEventGoFixture, EditorDrawingShowsTheEventsIconAndItsDistancesWhenSelected)
{
    const std::string path = Make("Audio/Bank/Flat.bankset", "[BANKSET]\nB=Flat.bank\n");
    Make("Audio/Bank/Flat.bank", "[Bank]\n[event:/Sample/Flat]\nId={00000000-0000-0000-0000-0000000000EA}\nMode=2D\n"
                                 "Clip0=tone.wav,1,1,1\n");
    qCFModEventProject flat;
    ASSERT_TRUE(flat.LoadFile(qCTString<>(qCTStringRef<qChar>(path.c_str()))));
    qCBasicFModEventGo none, spatial, plain;
    Use(spatial.m_oEvent);
    plain.m_oEvent.SetResolvedProject(&flat);
    plain.m_oEvent.SetEventByPath("Sample/Flat"_qs);
    plain.m_oEvent.Load();
    qCBasicSoundGo sound, flatSound;
    flatSound.m_oSound.m_oSound.m_b2d = true;
    qCSampleFModCodeDrivenEventGo sample;
    struct SCase
    {
        qCGameObject* m_pGo;
        bool m_bSelected, m_bHideIcons;
        const char* m_sDrawn;
    };
    const SCase cases[] = {
        {&none, true, false, "Editor\\Icon\\icon_fmod_error_32.png "},
        {&spatial, false, false, "class:qCBasicFModEventGo:0 "},
        {&spatial, true, false, "class:qCBasicFModEventGo:0 sphere sphere "},
        {&spatial, true, true, "sphere sphere "},
        {&plain, true, false, "Editor\\Icon\\icon_fmod_2d_32.png "},
        {&sound, false, false, "class:qCBasicSoundGo:0 "},
        {&sound, true, true, "class:qCBasicSoundGo:0 sphere sphere "},
        {&flatSound, true, false, "class:qCBasicSoundGo:0 "},
        {&sample, false, false, "class:qCSampleFModCodeDrivenEventGo:0 "},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_sDrawn);
        qSGoDebugDrawParams params;
        params.m_abRequests[1] = c.m_bSelected;
        params.m_bHideIcons = c.m_bHideIcons;
        CIconRecorder recorder;
        c.m_pGo->DebugDraw(&recorder, params);
        EXPECT_EQ(recorder.m_sDrawn, c.m_sDrawn);
    }
    plain.m_oEvent.Unload();
    flat.Unload();
}

// The selected object's spheres are the distances the event plays with: its overrides.
TEST_F(FModEventGoFixture, TheSelectedObjectsSpheresTakeTheEventsDistanceOverrides)
{
    class CRadii : public qCImRenderer
    {
    public:
        void DrawSphere(const qSImSphere& sphere, const qSImDrawParams&) override { m_vRadii.push_back(sphere.m_fRadius); }
        std::vector<f32> m_vRadii;
    };
    qCBasicFModEventGo spatial;
    Use(spatial.m_oEvent);
    spatial.m_oEvent.SetDistanceOverride(true, 3.0f, 9.0f);
    qSGoDebugDrawParams selected;
    selected.m_abRequests[1] = true;
    CRadii drawn;
    spatial.DebugDraw(&drawn, selected);
    EXPECT_EQ(drawn.m_vRadii, (std::vector<f32>{3.0f, 9.0f}));
}

TEST_F(FModEventGoFixture, TheComponentPlaysAtItsOwnerAndOnlyTheObjectWarnsOfAnInvalidSound)
{
    qCPosRotGo owner;
    owner.SetPosition(qCVec3(0, 0, 5));
    qCFModEventGoCpt component;
    component.SetOwner(&owner);
    component.m_bPlayOnStart = true;
    Use(component.m_oEvent);
    component.OnGameStart();
    ASSERT_EQ(component.GetInstanceCount(), 1u);
    owner.SetPosition(qCVec3(0, 0, 8));
    EXPECT_EQ(At(*component.GetInstances().GetAt(0)).GetZ(), 5.0f); // stays at the start
    component.Play(qCVec3(1, 1, 1));
    component.OnExitScene(); // unloads the event, keeps what plays
    EXPECT_EQ(component.GetInstanceCount(), 2u);
    component.OnGameStop();
    EXPECT_EQ(component.GetInstanceCount(), 0u);

    // Nothing plays without a resolved event; the data pass warns of the placed object only.
    qCFModEventGoCpt silent;
    silent.SetName("Hum"_qs);
    silent.SetOwner(&owner);
    silent.m_bPlayOnStart = true;
    silent.OnGameStart();
    EXPECT_EQ(silent.GetInstanceCount(), 0u);
    qCCheckReport report;
    silent.Check(0, report);
    EXPECT_EQ(report.GetEntryCount(), 0u);
    qCBasicFModEventGo go;
    go.SetName("Hum"_qs);
    go.Check(1, report);
    EXPECT_EQ(report.GetEntryCount(), 0u);
    go.Check(0, report);
    ASSERT_EQ(report.GetEntryCount(), 1u);
    EXPECT_STREQ(report.GetEntry(0)->m_sMessage.CStr(), "FMod Event Hum has an invalid sound");
    EXPECT_EQ(report.GetEntry(0)->m_pSubject, &go);
    go.Play();
    EXPECT_EQ(go.GetInstanceCount(), 0u);
    qCTString<qChar> label;
    go.GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "ID-{00000000-0000-0000-0000-000000000000} (Project not loaded)");
}

TEST_F(FModEventGoFixture, TheSampleObjectDrivesItsFirstParameterFromTheSceneTime)
{
    // The sample has no category of its own (the placed event object is an "Audio" one).
    EXPECT_FALSE(GetClassCategory(qCSampleFModCodeDrivenEventGo::GetStaticMetaClass()).GetName() == "Audio"_qs);
    EXPECT_TRUE(GetClassCategory(qCBasicFModEventGo::GetStaticMetaClass()).GetName() == "Audio"_qs);

    qCSampleFModCodeDrivenEventGo go;
    Use(go.m_oEvent);
    go.OnGameStart();
    ASSERT_TRUE(go.m_oInstance.HasInstance());
    EXPECT_FALSE(IsInstancePlaying(go.m_oInstance.GetInstance())); // prepared, not started
    ASSERT_TRUE(go.m_aParameters[0].IsBound());
    go.DriveParameter(0.25f);
    EXPECT_NEAR(Parameter(go.m_oInstance, "speed"), 1.0f, 1e-6f);
    go.OnExitScene(); // unloads the event, keeps the instance
    EXPECT_TRUE(go.m_oInstance.HasInstance());
    go.OnGameStop();
    EXPECT_FALSE(go.m_oInstance.HasInstance());
}

TEST(FModEventGoStore, FlagsComeWithTheirVersionsAndTheStoredFormsRoundTrip)
{
    EnsureMetaStarted();
    qCBasicFModEventGo source;
    source.m_bPlayOnStart = source.m_bSaveWhetherPlaying = true;
    const std::string text = SaveAsText(source);
    const std::string current = "qCBasicFModEventGo[8800](1.2)";
    ASSERT_NE(text.find(current), std::string::npos) << text;
    for (u32 minor = 0; minor <= 2; ++minor)
    {
        SCOPED_TRACE(minor);
        std::string old = text;
        old.replace(old.find(current), current.size(), "qCBasicFModEventGo[8800](1." + std::to_string(minor) + ")");
        if (minor < 2)
            old.erase(old.find("b|m_bSaveWhetherPlaying=1\n"), 26);
        if (minor < 1)
            old.erase(old.find("b|m_bPlayOnStart=1\n"), 19);
        qCBasicFModEventGo read;
        ASSERT_TRUE(LoadFromText(read, old)) << old;
        EXPECT_EQ(read.m_bPlayOnStart, minor >= 1);
        EXPECT_EQ(read.m_bSaveWhetherPlaying, minor >= 2);
    }
    ExpectByteIdenticalRoundTrips<qCBasicFModEventGo>([](qCBasicFModEventGo& go) {
        go.m_bPlayOnStart = true;
        go.m_oEvent.m_fVolume = 0.5f;
    });
    ExpectByteIdenticalRoundTrips<qCFModEventGoCpt>([](qCFModEventGoCpt& c) { c.m_bPlayOnStart = true; });
    ExpectByteIdenticalRoundTrips<qCSampleFModCodeDrivenEventGo>([](qCSampleFModCodeDrivenEventGo&) {});
    ExpectByteIdenticalRoundTrips<qCBasicFModEventGoState>([](qCBasicFModEventGoState& st) {
        st.m_v3CurrentPos = qCVec3(1, 2, 3);
        st.m_bIsPlaying = true;
    });
}
} // namespace FModEventGoTest
