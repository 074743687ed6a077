// Sound and music resources, sound instances, fades and sound descriptions over a module that
// records what it is asked, then the sound library on a resource root.
#include "audio_video/audio/AudioModule.h"
#include "audio_video/audio/SoundAnim.h"
#include "audio_video/audio/SoundDesc.h"

#include "audio_video/audio/RecordingModuleTestSupport.h"
#include "render/RenderTestSupport.h"
#include "resources/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <string>
#include <vector>

namespace SoundInstanceTest
{
// Bit 0x40 of the load flags makes a sound loop and bit 0x20 makes it 2D. The markers ~L and ~2D
// in the path do the same on their own, so either source is enough: the last row has flags 0 and
// still gets both. Case counts, so ~l and ~2d in the sixth row change nothing.
TEST(SoundRecords, LoadFlagsAndCaseSensitiveNameMarkersChooseLoopAnd2d)
{
    RecordingModule module;
    struct Case
    {
        u32 m_uFlags;
        const char* m_pPath;
        bool m_bLoop, m_b2d;
    };
    const Case cases[] = {
        {0x1, "Sounds\\Click.ogg", false, false},  {0x41, "Sounds\\Click.ogg", true, false},
        {0x21, "Sounds\\Click.ogg", false, true},   {0x1, "Sounds\\Wind~L.ogg", true, false},
        {0x1, "Sounds\\Menu~2D.wav", false, true},  {0x1, "Sounds\\amb~l~2d.ogg", false, false},
        {0x0, "Sounds\\Amb~2D~L.ogg", true, true},
    };
    for (const Case& c : cases)
    {
        qCSound sound;
        // The flags must be set before Load, which works out m_bLooping and m_b2d from them
        // together with the path.
        sound.m_uLoadFlags = c.m_uFlags;
        EXPECT_TRUE(sound.Load(qCTStringRef<qChar>(c.m_pPath))) << c.m_pPath;
        EXPECT_EQ(sound.m_bLooping, c.m_bLoop) << c.m_pPath;
        EXPECT_EQ(sound.m_b2d, c.m_b2d) << c.m_pPath;
    }
    // Music obeys the same loop marker, and the marker stays part of the stored path.
    qCMusic music;
    EXPECT_TRUE(music.Load("Music\\Theme~L.ogg"_qs));
    EXPECT_TRUE(music.m_bLooping);
    EXPECT_EQ(std::string(music.m_sPath.CStr()), "Music\\Theme~L.ogg");

    // A failed load is kept as missing: its unload asks the module nothing.
    module.m_bLoads = false;
    qCSound broken;
    EXPECT_FALSE(broken.Load("Sounds\\Broken.ogg"_qs));
    // Load only reports its failure here; the missing mark is set by hand. Reset then skips the
    // module's unload and takes the mark off again.
    broken.MarkMissing();
    broken.Reset();
    EXPECT_EQ(module.Count("UnloadSound"), 0u);
    EXPECT_FALSE(broken.IsMissing());
    EXPECT_EQ(broken.GetLength(), 2.0f);

    // In cache mode the library's load reads the cooked copy; otherwise the file itself.
    EnsureMetaStarted();
    module.m_bLoads = true;
    qSResourceDbEntry entry;
    entry.m_sFullPath = "/root/Sounds/Click.ogg"_qs;
    entry.m_sCookedPath = "/root/_Cooking/Sounds/Click.ogg"_qs;
    qCResourceDatabase& database = GetResourceDatabase();
    // The database is shared beyond this test, so its cache setting is remembered here and put
    // back after the loop.
    const bool cache = database.m_bUseCache;
    for (bool useCache : {false, true})
    {
        database.m_bUseCache = useCache;
        qCSound cooked;
        cooked.m_pDatabaseEntry = &entry;
        EXPECT_TRUE(cooked.LoadContent(false));
        EXPECT_EQ(module.m_sLastPath, useCache ? "/root/_Cooking/Sounds/Click.ogg" : "/root/Sounds/Click.ogg");
        // The entry is a local that the sound only points to, so the link is cut before the sound
        // is destroyed at the end of the pass.
        cooked.m_pDatabaseEntry = nullptr;
    }
    database.m_bUseCache = cache;
}

TEST(SoundRecords, FadesStoreNoFadeAsMinusOneAndRoundTripWithTheDescription)
{
    struct Case
    {
        float m_fIn, m_fOut;
        float m_fStoredIn, m_fStoredOut;
        u32 m_uMask;
    };
    // Zero and negative durations both mean no fade and are stored as -1. The mask has bit 1 for a
    // fade-in and bit 2 for a fade-out: {0.5, -1} gives 1, {0, 2} gives 2 and {1, 1} gives 3.
    const Case cases[] = {
        {0.5f, -1.0f, 0.5f, -1.0f, 1}, {0.0f, 2.0f, -1.0f, 2.0f, 2}, {-3.0f, 0.0f, -1.0f, -1.0f, 0},
        {1.0f, 1.0f, 1.0f, 1.0f, 3},
    };
    for (const Case& c : cases)
    {
        qSSoundFades fades;
        fades.SetFadeIn(c.m_fIn);
        fades.SetFadeOut(c.m_fOut);
        EXPECT_EQ(fades.m_fFadeIn, c.m_fStoredIn);
        EXPECT_EQ(fades.m_fFadeOut, c.m_fStoredOut);
        EXPECT_EQ(fades.GetMask(), c.m_uMask);
    }

    EnsureMetaStarted();
    qCSoundDesc desc;
    EXPECT_EQ(desc.GetMetaClass()->GetVersion().m_u16Major, 1u);
    EXPECT_EQ(desc.GetMetaClass()->GetVersion().m_u16Minor, 8u);
    // The values set from here on are chosen to differ from what a fresh description holds, so a
    // field lost on the way through the text shows up in the copy.
    desc.m_rSound.Set("Sounds"_qs, "Tone.wav"_qs);
    desc.m_fGaspDuration = 0.5f;
    desc.m_fPitchVariation = 0.25f;
    desc.m_oFades.SetFadeIn(0.75f);
    desc.m_b2d = true;
    desc.m_fLastPlayTime = 9.0f;
    // A stored fade of 0 reads back as none.
    const std::string text = Replaced(SaveAsText(desc), "FadeOut=-1", "FadeOut=0");
    qCSoundDesc copy;
    ASSERT_TRUE(LoadFromText(copy, text)) << text;
    EXPECT_EQ(std::string(copy.m_rSound.GetName().CStr()), "Tone.wav");
    EXPECT_EQ(copy.m_fGaspDuration, 0.5f);
    // The volume was not set above, so 0.5 is the default surviving the round trip.
    EXPECT_EQ(copy.m_fVolume, 0.5f);
    EXPECT_EQ(copy.m_fPitchVariation, 0.25f);
    EXPECT_EQ(copy.m_oFades.m_fFadeIn, 0.75f);
    EXPECT_EQ(copy.m_oFades.m_fFadeOut, -1.0f);
    EXPECT_TRUE(copy.Is2d());
    EXPECT_FALSE(copy.IsLooping());
    EXPECT_EQ(copy.m_fLastPlayTime, 0.0f); // not stored

    // One string is reused for all the labels: GetClassLabel must replace its content, not append
    // to it. The label is the sound's name with (2D) or (3D) behind it, or a fixed text when the
    // reference is empty.
    qCTString<qChar> label;
    copy.GetClassLabel(label);
    EXPECT_EQ(std::string(label.CStr()), "Tone.wav (2D)");
    copy.m_b2d = false;
    copy.GetClassLabel(label);
    EXPECT_EQ(std::string(label.CStr()), "Tone.wav (3D)");
    // The file name keeps its folders.
    copy.m_rSound.Set("Sounds"_qs, "Sfx\\Boom.wav"_qs);
    copy.GetClassLabel(label);
    EXPECT_EQ(std::string(label.CStr()), "Sfx\\Boom.wav (3D)");
    qCSoundDesc empty;
    empty.GetClassLabel(label);
    EXPECT_EQ(std::string(label.CStr()), "Sound component");
}

TEST(SoundRecords, InstancesWithoutAChannelAnswerWithoutTheModule)
{
    RecordingModule module;
    qCSound sound;
    // No module is passed in: the instance finds the one created above by itself. It also takes a
    // reference on the sound, which has to be given back by Stop or by the destructor.
    qSSound3dInstance instance(&sound);
    EXPECT_EQ(instance.m_pModule, &module);
    EXPECT_EQ(sound.GetReferenceCount(), 1);
    EXPECT_EQ(instance.m_iLoopCount, 0);
    EXPECT_EQ(instance.m_fMinDistance, 25.0f);
    // Idle: Stop is done and changes nothing; setters store nothing; 3D values are kept.
    EXPECT_TRUE(instance.Stop());
    EXPECT_FALSE(instance.m_bStopped);
    // The setters answer whether a channel took the value. Volume and pitch are dropped without
    // one, while position and distances are remembered even though the answer is false.
    EXPECT_FALSE(instance.SetVolume(0.3f));
    EXPECT_FALSE(instance.SetPitch(2.0f));
    EXPECT_EQ(instance.GetVolume(), 1.0f);
    EXPECT_EQ(instance.m_fPitchFactor, 1.0f);
    EXPECT_FALSE(instance.SetPosition(qCVec3(1, 2, 3)));
    EXPECT_FALSE(instance.SetDistances(5.0f, 50.0f));
    EXPECT_EQ(instance.m_vPosition.GetY(), 2.0f);
    EXPECT_EQ(instance.m_fMaxDistance, 50.0f);
    EXPECT_TRUE(module.m_vCalls.empty());

    // Playing: the module is asked, and Stop leaves it idle without its sound.
    instance.Play();
    EXPECT_TRUE(instance.m_bPlaying);
    EXPECT_TRUE(instance.SetVolume(0.3f));
    EXPECT_EQ(instance.GetVolume(), 0.3f);
    EXPECT_TRUE(instance.SetPosition(qCVec3(4, 5, 6)));
    // Pausing clears m_bPlaying and answers false, yet the channel is still held: the Stop that
    // follows does reach the module.
    EXPECT_FALSE(instance.SetPaused(true));
    EXPECT_FALSE(instance.m_bPlaying);
    EXPECT_TRUE(instance.Stop());
    // Compare the idle Stop above, which left m_bStopped false. The flag is set only when there
    // was a channel to stop, and the reference on the sound is dropped at the same time.
    EXPECT_TRUE(instance.m_bStopped);
    EXPECT_FALSE(instance.HasChannel());
    EXPECT_EQ(sound.GetReferenceCount(), 0);
    EXPECT_EQ(module.Count("StopSoundInstance"), 1u);

    // A destroyed instance leaves its channel playing: it is detached, never stopped.
    {
        // The inner scope forces the destructor to run while the channel is in use. The stop count
        // therefore has to remain at the 1 left by the explicit Stop, while the sound's reference
        // still goes back to 0.
        qSSoundInstance playing(&sound);
        playing.Play();
    }
    EXPECT_EQ(module.Count("DetachSoundInstance"), 1u);
    EXPECT_EQ(module.Count("StopSoundInstance"), 1u);
    EXPECT_EQ(sound.GetReferenceCount(), 0);
}

TEST(SoundRecords, MusicKeepsItsStateAndAsksTheModuleOnlyWithAStream)
{
    RecordingModule module;
    qCMusic music;
    music.SetVolume(0.5f);
    // Without a stream the paused state is only stored. Play then clears it, so music paused
    // beforehand starts unpaused and no pause call is made for it.
    music.SetPaused(true);
    EXPECT_TRUE(music.m_bPaused);
    EXPECT_EQ(module.Count("SetMusicPaused"), 0u);
    music.Play();
    EXPECT_TRUE(music.m_bPlaying);
    EXPECT_FALSE(music.m_bPaused);
    // SetPaused compares with the stored state first; only a real change is passed on, which is
    // why the count moves from 0 to 1 at the next call and not here.
    music.SetPaused(false); // already unpaused
    EXPECT_EQ(module.Count("SetMusicPaused"), 0u);
    music.SetPaused(true);
    EXPECT_EQ(module.Count("SetMusicPaused"), 1u);
    EXPECT_EQ(music.GetPosition(), 1.5f);

    struct Ended
    {
        // The callback is a plain function with an untyped object pointer. Here the object is the
        // address of told, so a call writes down which music ended.
        static void Call(void* object, qCMusic* m) { *static_cast<qCMusic**>(object) = m; }
    };
    qCMusic* told = nullptr;
    music.SetEndedCallback(&told, &Ended::Call);
    music.OnEnded();
    EXPECT_EQ(told, &music);
    EXPECT_TRUE(music.m_bEnded);
    music.Stop();
    EXPECT_FALSE(music.m_bPlaying);
    EXPECT_EQ(module.Count("StopMusic"), 1u);
}

TEST(SoundRecords, TheFadeInRaisesTheVolumeOverItsTimeThenLetsGo)
{
    RecordingModule module;
    qCMainScheduler scheduler;
    // The fades run from the schedule step's signal, so the hook has to be on before the first
    // fade is built. It is switched off again at the end of the test.
    SignalStepHook(true);
    qCSound sound;
    qSSoundInstance instance(&sound);
    instance.m_fVolume = 0.8f;
    qSSoundHandle handle;
    handle.m_pModule = &module;

    struct Case
    {
        float m_fIn, m_fOut;
        float m_afVolumes[4]; // at 1.25, 1.5, 2.5 and 3.75 s from a start at 1 s (length 2 s)
        bool m_bDone;          // let go by 3.75 s
    };
    // The sound runs from 1 s to 3 s and full volume is 0.8. A 0.5 s fade-in is half done at 1.25
    // s, giving 0.4. A 1 s fade-out starts at 2 s and is half done at 2.5 s, again 0.4. In the
    // last row the fade-in ends at 2.5 s, after the fade-out has begun, and the lower of the two
    // values wins.
    const Case cases[] = {
        {0.5f, -1.0f, {0.4f, 0.8f, 0.8f, 0.8f}, true},   // fade-in only: the last value, then done
        {-1.0f, 1.0f, {0.8f, 0.8f, 0.4f, 0.0f}, true},   // fade-out over the last second
        {0.5f, 1.0f, {0.4f, 0.8f, 0.4f, 0.0f}, true},    // one after the other
        {1.5f, 1.0f, {0.8f / 6.0f, 0.8f / 3.0f, 0.4f, 0.0f}, true}, // overlapping: the lower
    };
    for (const Case& c : cases)
    {
        instance.m_oFades.SetFadeIn(c.m_fIn);
        instance.m_oFades.SetFadeOut(c.m_fOut);
        qSTime now;
        now.SetTotal(1.0f);
        module.m_vVolumes.clear();
        qCFadeSoundAnim fade(handle, instance, now);
        // The set-up touches no volume: the first change comes from the first step.
        EXPECT_TRUE(module.m_vVolumes.empty()) << c.m_fIn << "/" << c.m_fOut;
        EXPECT_TRUE(fade.IsConnected());
        EXPECT_EQ(handle.m_lAnimations.GetFirst(), &fade);
        // A fade that is not wanted gets a limit no time can reach: its fade-in ended before
        // everything, its fade-out starts after everything. Otherwise a fade-in of 0.5 ends at 1.5
        // and a fade-out of 1 starts at 2.
        EXPECT_EQ(fade.GetFadeInEnd(), c.m_fIn > 0.0f ? 1.0f + c.m_fIn : -FLT_MAX);
        EXPECT_EQ(fade.GetFadeOutStart(), c.m_fOut > 0.0f ? 3.0f - c.m_fOut : FLT_MAX);
        const float times[] = {1.25f, 1.5f, 2.5f, 3.75f};
        for (u32 i = 0; i < 4; ++i)
        {
            module.m_vVolumes.clear();
            // The small push moves the second sample just past 1.5 s, the exact end of the 0.5 s
            // fade-in. In the 1.5 s fade-in it shifts the volume by about 0.0005, well inside the
            // tolerance of 0.002.
            now.SetTotal(times[i] + (i == 1 ? 0.001f : 0.0f));
            GetSignalScheduleStep()->Execute(now);
            // A step may leave the volume alone, as before a fade-out starts or after a fade has
            // finished. That is accepted only where full volume is expected.
            if (!module.m_vVolumes.empty())
                EXPECT_NEAR(module.m_vVolumes.back(), c.m_afVolumes[i], 2e-3f) << c.m_fIn << "/" << c.m_fOut << " at " << i;
            else
                EXPECT_EQ(c.m_afVolumes[i], 0.8f) << "no volume set at " << i;
        }
        // A finished fade has to leave both places it joined: the step's signal and the handle's
        // animation list.
        EXPECT_EQ(!fade.IsConnected() && !fade.IsLinked(), c.m_bDone);
    }
    EXPECT_TRUE(handle.m_lAnimations.IsEmpty());
    EXPECT_EQ(GetSignalScheduleStep()->GetSignal().GetCount(), 0u);
    SignalStepHook(false);
}

TEST_F(SoundLibraryTest, DescriptionsLoadByTheirFlagsAndPlayAfterTheGaspDuration)
{
    qCSoundDesc desc3d, desc2d;
    desc3d.m_rSound.Set("Sounds"_qs, "Tone.wav"_qs);
    desc2d = desc3d;
    desc2d.m_b2d = desc2d.m_bLoop = true;
    desc3d.LoadSound();
    desc2d.LoadSound();
    ASSERT_NE(desc3d.GetSound(), nullptr);
    ASSERT_NE(desc2d.GetSound(), nullptr);
    // Both descriptions name the same file, but different load flags give separate sound
    // resources. The 0x61 below is the base flag 0x1 with 0x20 for 2D and 0x40 for looping.
    EXPECT_NE(desc3d.GetSound(), desc2d.GetSound());
    EXPECT_EQ(desc2d.GetSound()->GetLoadFlags(), 0x61u);
    EXPECT_TRUE(desc2d.GetSound()->m_bLooping && desc2d.GetSound()->m_b2d);
    EXPECT_FALSE(desc3d.GetSound()->m_b2d);

    // Gasp 0.25 s: 1.0 and 1.3 play, 1.1 and 1.4 do not; the clock going back plays.
    qSSoundInstance held;
    struct Play
    {
        float m_fTime;
        bool m_bPlays;
        float m_fLastAfter;
    };
    const Play plays[] = {{1.0f, true, 1.0f}, {1.1f, false, 1.0f}, {1.3f, true, 1.3f}, {1.4f, false, 1.3f},
                          {0.5f, true, 0.5f}};
    for (const Play& p : plays)
    {
        // The module's counts only grow, so each pass compares with the count from before its own
        // play. A refused play also leaves the last play time alone: 1.4 is measured from 1.3, not
        // from an earlier refusal.
        const u32 before = m_oModule.Count("PlaySound");
        desc2d.Play2d(p.m_fTime, -1, &held);
        EXPECT_EQ(m_oModule.Count("PlaySound") - before, p.m_bPlays ? 1u : 0u) << p.m_fTime;
        EXPECT_EQ(desc2d.m_fLastPlayTime, p.m_fLastAfter);
    }
    // Each play on a held instance stopped the one before it, and made no temporary instance.
    EXPECT_EQ(m_oModule.Count("StopSoundInstance"), 2u);
    EXPECT_EQ(m_oModule.Count("DetachIdleInstance"), 0u);
    EXPECT_EQ(held.m_iLoopCount, -1);
    EXPECT_EQ(held.GetVolume(), 0.5f);

    // Time 0 always plays while the last play time is 0; temporary instances are detached.
    desc3d.m_fPitchVariation = 0.2f;
    m_oModule.m_vPitches.clear();
    for (int i = 0; i < 20; ++i)
        desc3d.Play3d(qCVec3(1, 2, 3), 0.0f, 0, nullptr);
    ASSERT_EQ(m_oModule.Count("PlaySound3d"), 20u);
    EXPECT_EQ(m_oModule.Count("DetachSoundInstance"), 20u);
    // A play on a held 3D instance makes no temporary either.
    qSSound3dInstance held3d;
    desc3d.Play3d(qCVec3(1, 2, 3), 0.0f, 0, &held3d);
    EXPECT_TRUE(held3d.HasChannel());
    EXPECT_EQ(m_oModule.Count("DetachIdleInstance"), 0u);
    // A variation of 0.2 around a pitch of 1 keeps the factors between 0.8 and 1.2. The spread of
    // more than 0.1 shows that the plays do not all get the same factor.
    const auto [low, high] = std::minmax_element(m_oModule.m_vPitches.begin(), m_oModule.m_vPitches.end());
    EXPECT_GE(*low, 0.8f);
    EXPECT_LE(*high, 1.2f);
    EXPECT_LT(*high - *low, 0.4f + 1e-6f);
    EXPECT_GT(*high - *low, 0.1f);
    // Without variation the factor is exactly the pitch, and the generator still moves.
    desc3d.m_fPitchVariation = 0.0f;
    // The state is read through the class, not through desc3d. It must advance even when the
    // variation is 0 and the drawn number has no effect on the pitch.
    const u32 state = qCSoundDesc::PitchState();
    desc3d.Play3d(qCVec3(), 0.0f, 0, nullptr);
    EXPECT_EQ(m_oModule.m_vPitches.back(), 1.0f);
    EXPECT_NE(qCSoundDesc::PitchState(), state);

    // Missing files and empty references never play.
    qCSoundDesc missing, empty;
    missing.m_rSound.Set("Sounds"_qs, "None.wav"_qs);
    missing.LoadSound();
    empty.LoadSound();
    // Taken after both LoadSound calls, so only calls caused by the two plays could change the
    // total.
    const u32 before = u32(m_oModule.m_vCalls.size());
    missing.Play2d(0.0f, 0, nullptr);
    empty.Play2d(0.0f, 0, nullptr);
    EXPECT_EQ(m_oModule.m_vCalls.size(), before);
    EXPECT_EQ(empty.GetSound(), nullptr);
}
} // namespace SoundInstanceTest
