// Placed sounds and music: plays through the component at the position taken at the start, each
// play stopping the previous one, play-on-start cases, the gasp setter, and every stored version
// of the sound object and the component.
#include "audio_video/BasicSoundGo.h"

#include "audio_video/audio/RecordingModuleTestSupport.h"
#include "game_framework/GoDebugDrawParams.h"
#include "game_objects/RoundTripTestSupport.h"
#include "maths/ImRenderer.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace BasicSoundGoTest
{
// The recording module adds up calls over the whole test, so each count below depends on the plays
// and stops before it. Changing the order of the steps changes the expected numbers.
TEST_F(SoundLibraryTest, PlaysStopTheLastOneAndTakeThePositionOnce)
{
    qCBasicSoundGo go;
    go.m_oSound.m_oSound.m_rSound.Set("Sounds"_qs, "Tone.wav"_qs);
    go.m_oSound.m_oSound.m_fGaspDuration = 0.0f;
    // Entering the scene resolves the reference into a loaded sound. Without this step GetSound
    // stays null and there would be nothing to play.
    go.m_oSound.OnEnterScene();
    ASSERT_NE(go.m_oSound.m_oSound.GetSound(), nullptr);
    go.SetPosition(qCVec3(1, 2, 3));
    go.Sc_PlayLoop();
    EXPECT_EQ(m_oModule.Count("PlaySound3d"), 1u);
    // A loop count of -1 means an endless loop, and 0, as after Sc_Play below, means a single
    // pass.
    EXPECT_EQ(go.m_o3dInstance.m_iLoopCount, -1);
    EXPECT_EQ(go.m_o3dInstance.m_vPosition.GetY(), 2.0f);
    go.SetWorldPosition(qCVec3(7, 7, 7));
    EXPECT_EQ(go.GetPosition().GetX(), 7.0f);
    EXPECT_EQ(go.m_o3dInstance.m_vPosition.GetY(), 2.0f); // does not follow
    // The loop is still running here, so this play first stops it: the stop count goes from 0 to
    // 1, and OnGameStop then brings it to 2.
    go.Sc_Play();
    EXPECT_EQ(m_oModule.Count("StopSoundInstance"), 1u);
    EXPECT_EQ(go.m_o3dInstance.m_iLoopCount, 0);
    go.OnGameStop();
    EXPECT_EQ(m_oModule.Count("StopSoundInstance"), 2u);

    // Play on start: the loop flag alone plays nothing; a 2D sound plays on the 2D instance.
    struct Case
    {
        bool m_bOnStart, m_bLoops, m_b2d;
        u32 m_u2d, m_u3d;
    };
    // Columns are start flag, loop flag, 2D flag, then the expected new 2D and 3D plays. The last
    // row starts a looping 2D sound, so it adds one PlaySound and no PlaySound3d.
    const Case cases[] = {{false, true, false, 0, 0}, {true, false, false, 0, 1}, {true, true, true, 1, 0}};
    for (const Case& c : cases)
    {
        // Taken afresh for each case, because the module still holds the plays of the steps above.
        // The names are compared whole, so a PlaySound3d does not count as a PlaySound.
        const u32 before2d = m_oModule.Count("PlaySound"), before3d = m_oModule.Count("PlaySound3d");
        go.m_bPlayOnStart = c.m_bOnStart;
        go.m_bPlayOnStartLoops = c.m_bLoops;
        go.m_oSound.m_oSound.m_b2d = c.m_b2d;
        go.OnGameStart();
        EXPECT_EQ(m_oModule.Count("PlaySound") - before2d, c.m_u2d);
        EXPECT_EQ(m_oModule.Count("PlaySound3d") - before3d, c.m_u3d);
        go.OnGameStop();
    }
    // Left by the last case, the looping 2D one: stopping the sound does not reset the loop count
    // of its instance.
    EXPECT_EQ(go.m_o2dInstance.m_iLoopCount, -1);

    // A negative duration is raised to 0, while 0.5 is kept as given.
    go.Sc_SetGaspDuration(-1.0f);
    EXPECT_EQ(go.Sc_GetGaspDuration(), 0.0f);
    go.Sc_SetGaspDuration(0.5f);
    EXPECT_EQ(go.Sc_GetGaspDuration(), 0.5f);
    go.m_oSound.OnExitScene();
    EXPECT_EQ(go.m_oSound.m_oSound.GetSound(), nullptr);
}

// The editor view: the icon unless the third request is set, the 25 and 100 m spheres of a 3D
// sound on the first or second request, drawn with the caller's parameters.
class CSoundDrawRecorder : public qCImRenderer
{
public:
    // Both overrides append a word to one string, so a comparison checks what was drawn and also
    // in which order.
    void DrawClassIcon(const qIMetaClass*, const qCVec3&, f32, i32, bool) override { m_sDrawn += "icon "; }
    void DrawSphere(const qSImSphere& sphere, const qSImDrawParams& params) override
    {
        // The radius is cut to a whole number, so 25.0 gives "sphere25". "red" is added only when
        // the colour has no green, which shows that the caller's colour arrived.
        m_sDrawn += "sphere" + std::to_string(int(sphere.m_fRadius)) + (params.m_oColor.m_fG == 0.0f ? "red " : " ");
    }
    std::string m_sDrawn;
};

TEST(BasicSoundGoDrawing, TheThirdRequestHidesTheIconAndSpheresTakeTheCallersParameters)
{
    struct Case
    {
        bool m_abRequests[3];
        bool m_bHideIcons, m_b2d;
        const char* m_sDrawn;
    };
    // The third row hides the icon and still draws the spheres asked for by the second request.
    // The fifth sets m_bHideIcons and yet expects the icon, and the last shows that a 2D sound has
    // no spheres even when both requests are set.
    const Case cases[] = {
        {{false, false, false}, false, false, "icon "},
        {{true, false, false}, false, false, "icon sphere25red sphere100red "},
        {{false, true, true}, false, false, "sphere25red sphere100red "},
        {{false, false, true}, false, false, ""},
        {{false, true, false}, true, false, "icon sphere25red sphere100red "},
        {{true, true, false}, false, true, "icon "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_sDrawn);
        // A new object for each case, never put in a scene: drawing needs no loaded sound.
        qCBasicSoundGo go;
        go.m_oSound.m_oSound.m_b2d = c.m_b2d;
        qSGoDebugDrawParams params;
        for (int i = 0; i < 3; ++i)
            params.m_abRequests[i] = c.m_abRequests[i];
        params.m_bHideIcons = c.m_bHideIcons;
        params.m_oDrawParams.m_oColor = qCColor(1, 0, 0, 1);
        CSoundDrawRecorder recorder;
        go.DebugDraw(&recorder, params);
        EXPECT_EQ(recorder.m_sDrawn, c.m_sDrawn);
    }
}

// Follows one description through its states: empty, named but not resolved, loaded, loaded again
// after a flag change, and released.
TEST_F(SoundLibraryTest, LoadFlagSettersReloadOnlyALoadedSoundThatChanges)
{
    qCSoundDesc desc;
    desc.ResolveSound(); // an empty reference: nothing
    EXPECT_EQ(desc.GetSound(), nullptr);
    desc.m_rSound.Set("Sounds"_qs, "Tone.wav"_qs);
    desc.SetLoop(true); // never resolved: stored only
    desc.Set2D(true);
    EXPECT_TRUE(desc.IsLooping());
    EXPECT_TRUE(desc.Is2d());
    EXPECT_EQ(desc.GetSound(), nullptr);
    desc.ResolveSound();
    const qCSound* loaded = desc.GetSound();
    ASSERT_NE(loaded, nullptr);
    desc.SetLoop(true); // the same value: kept as it is
    EXPECT_EQ(desc.GetSound(), loaded);
    // A real change from true to false on a loaded sound. The check below asks only that a sound
    // is held again, not that its address differs from the earlier one.
    desc.SetLoop(false);
    EXPECT_FALSE(desc.IsLooping());
    EXPECT_NE(desc.GetSound(), nullptr) << "loaded again with the new flags";
    desc.ReleaseSound();
    EXPECT_EQ(desc.GetSound(), nullptr);
}

TEST_F(SoundLibraryTest, TheMusicObjectStartsItsMusicAtTheMultiplierAndStopsIt)
{
    qCBasicMusicGo go;
    go.m_oMusic.m_rMusic.Set("Music"_qs, "Theme.ogg"_qs);
    go.m_oMusic.m_fVolumeMultiplier = 0.25f;
    go.m_oMusic.Play(); // not held outside a scene
    EXPECT_EQ(m_oModule.Count("PlayMusic"), 0u);
    go.m_oMusic.OnEnterScene();
    ASSERT_NE(go.m_oMusic.m_rMusic.Get(), nullptr);
    // The start flag has not been touched yet, so this play also shows that a new music object
    // plays on start by default.
    go.OnGameStart();
    EXPECT_EQ(m_oModule.Count("PlayMusic"), 1u);
    EXPECT_TRUE(go.m_oMusic.IsPlaying());
    EXPECT_EQ(go.m_oMusic.m_rMusic.Get()->m_fVolume, 0.25f);
    go.OnGameStop();
    EXPECT_EQ(m_oModule.Count("StopMusic"), 1u);
    EXPECT_FALSE(go.m_oMusic.IsPlaying());
    // With the flag off, a second start leaves the count at the 1 of the first start.
    go.m_bPlayOnStart = false;
    go.OnGameStart();
    EXPECT_EQ(m_oModule.Count("PlayMusic"), 1u);
    go.m_oMusic.OnExitScene();
    EXPECT_EQ(go.m_oMusic.m_rMusic.Get(), nullptr);
}

TEST(BasicSoundGoStore, EveryStoredVersionReadsItsOwnFields)
{
    EnsureMetaStarted();
    // The component stored at 1.4: reference, gasp and volume, distances, pitch, the dropped bool.
    qCBasicSoundGo source;
    // A default object saved in the current version is the base for both older texts, which are
    // made by cutting and replacing parts of it.
    const std::string text = SaveAsText(source);
    const std::string cptClass = "qCGoCptSound[3842226](1.9)";
    // The replacements below use the position found, and std::string::replace throws when given
    // npos, so a changed class version must end the test here.
    ASSERT_NE(text.find(cptClass), std::string::npos) << text;
    // The description's own block inside the component's.
    const size_t embedded = text.find("m_oSound=C9\n{\n");
    ASSERT_NE(embedded, std::string::npos) << text;
    const size_t close = text.find("}\n", embedded) + 2;
    // The header and block of the description give way to nine nameless fields. They are told
    // apart by order alone: of the floats the second, 0.9, is read as volume, the fourth, 30, as
    // the maximum distance and the sixth, 0.2, as the pitch variation.
    std::string old = text.substr(0, embedded) +
                      "s|(null)=Sounds\ns|(null)=Tone.wav\nf|(null)=0.1\nf|(null)=0.9\nf|(null)=3\nf|(null)=30\n"
                      "f|(null)=1.5\nf|(null)=0.2\nb|(null)=1\n" + text.substr(close);
    old.replace(old.find(cptClass), cptClass.size(), "qCGoCptSound[3842226](1.4)");
    qCBasicSoundGo read;
    ASSERT_TRUE(LoadFromText(read, old)) << old;
    const qCSoundDesc& d = read.m_oSound.m_oSound;
    EXPECT_EQ(std::string(d.m_rSound.GetName().CStr()), "Tone.wav");
    EXPECT_EQ(d.m_fVolume, 0.9f);
    EXPECT_EQ(d.m_fMaxDistance, 30.0f);
    EXPECT_EQ(d.m_fPitchVariation, 0.2f);
    EXPECT_EQ(d.m_oFades.m_fFadeIn, -1.0f);
    // The old text ends its fields with a bool of 1. Both flags being false shows that this value
    // is read past and does not land in either of them.
    EXPECT_FALSE(d.m_b2d || d.m_bLoop);

    // The object stored at 1.0: no transform, no flags.
    const std::string goClass = "qCBasicSoundGo[43622535](1.2)";
    ASSERT_NE(text.find(goClass), std::string::npos) << text;
    std::string v0 = text;
    v0.replace(v0.find(goClass), goClass.size(), "qCBasicSoundGo[43622535](1.0)");
    // The last x in the text belongs to the object's own transform. Everything from there on is
    // cut, and a single closing brace ends the object again.
    const size_t x = v0.rfind("f|x=");
    ASSERT_NE(x, std::string::npos);
    v0 = v0.substr(0, x) + "}\n";
    qCBasicSoundGo v0Read;
    ASSERT_TRUE(LoadFromText(v0Read, v0)) << v0;
    EXPECT_EQ(v0Read.GetPosition().GetX(), 0.0f);
    EXPECT_FALSE(v0Read.m_bPlayOnStart || v0Read.m_bPlayOnStartLoops);

    // The lambda sets values that differ from the defaults, since a field lost in storing would
    // otherwise come back with the same value and go unnoticed.
    ExpectByteIdenticalRoundTrips<qCBasicSoundGo>([](qCBasicSoundGo& go) {
        go.SetPosition(qCVec3(1, 2, 3));
        go.m_bPlayOnStart = go.m_bPlayOnStartLoops = true;
        go.m_oSound.m_oSound.m_b2d = true;
    });
    ExpectByteIdenticalRoundTrips<qCBasicMusicGo>([](qCBasicMusicGo& go) {
        // Music plays on start by default, so false is the value that tests the storing here.
        go.m_bPlayOnStart = false;
        go.SetPosition(qCVec3(4, 5, 6));
    });
}
} // namespace BasicSoundGoTest
