/*
 * Takes the sound, camera shake and FMod event effects through creation from their settings, and
 * the first two through starting, stopping, detaching and destruction. An effect needs settings, a
 * node and a scene before a start does anything, so the tests call Start at each incomplete stage
 * as well. Results are read where the effects leave them: the root camera modifier's child list
 * for shakes, and a recording audio module for sounds. Round trips check which parts of the
 * settings are stored.
 */
#include "effects/framework/FModEventVisualEffect.h"
#include "effects/framework/VisualEffectCameraShake.h"
#include "effects/framework/VisualEffectSound.h"

#include "app/Scheduler.h"
#include "audio_video/audio/AudioModule.h"
#include "cameras/CameraSceneContext.h"
#include "game_framework/GameScene.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "meta/RegisteredClassTestSupport.h"
#include "render/scenegraph/SceneGraph.h"
#include "resources/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Returns true, meaning go on, so a walk that ends with false was ended by the effect and not by
// this visitor.
class CNoVisits : public qIRsRuntimeTraverser
{
public:
    bool Visit(qIRsRuntime*) override
    {
        ++m_iVisits;
        return true;
    }
    int m_iVisits = 0;
};

TEST(VisualEffectKinds, ClassesAreRegisteredAndEndEveryWalk)
{
    EnsureMetaStarted();
    // The sound effect and the FMod event effect share one label, so only the name and the id tell
    // them apart.
    const qSExpectedClass rows[] = {
        {"qCVisualEffectSoundSetting", 0x0C26E5F3u, "qIVisualEffectSetting", {}, "VFX Sound"},
        {"qCVisualEffectSound", 0x0C26E5F0u, "qIVisualEffect", {}, "Visual effect sound"},
        {"qCVisualEffectCameraShakeSetting", 0x1079E1B8u, "qIVisualEffectSetting", {}, "VFX Camera Shake"},
        {"qCVisualEffectCameraShake", 0x1079DFC1u, "qIVisualEffect", {}, "Visual effect camera shake"},
        {"qCFModEventVisualEffectSetting", 0x0D1AC5E4u, "qIVisualEffectSetting", {1, 1}, "FMod event VFX"},
        {"qCFModEventVisualEffect", 0x0D1AC5E3u, "qIVisualEffect", {1, 0}, "Visual effect sound"},
    };
    for (const qSExpectedClass& row : rows)
        ExpectRegisteredClass(FindMetaClassById(row.m_uTypeId, false), row);
    // The settings reflect what they play, for editing.
    for (const auto& [meta, member] : {std::pair{qCVisualEffectSoundSetting::GetStaticMetaClass(), "m_oSoundDesc"},
                                       std::pair{qCVisualEffectCameraShakeSetting::GetStaticMetaClass(), "m_oNoise"}})
        EXPECT_NE(static_cast<const qCMetaClass*>(meta)->FindMemberByName(EMetaMemberList::Attributes,
                                                                            qCTStringRef<qChar>(member), false),
                  nullptr)
            << member;
    qCVisualEffectSoundSetting sound;
    qCVisualEffectCameraShakeSetting shake;
    qCFModEventVisualEffectSetting event;
    EXPECT_STREQ(event.m_sName.CStr(), "FModEvent");
    for (qIVisualEffectSetting* settings : {static_cast<qIVisualEffectSetting*>(&sound),
                                            static_cast<qIVisualEffectSetting*>(&shake),
                                            static_cast<qIVisualEffectSetting*>(&event)})
    {
        // The caller owns the runtime and has to dispose of it, as no pool takes it here.
        qIRsRuntime* runtime = settings->CreateRuntime();
        ASSERT_NE(runtime, nullptr);
        CNoVisits visits;
        // These effects hold no nested runtimes to offer: the walk ends at once with false and the
        // visitor is not called.
        EXPECT_FALSE(static_cast<qIVisualEffect*>(runtime)->Traverse(visits));
        EXPECT_EQ(visits.m_iVisits, 0);
        EXPECT_FALSE(static_cast<qIVisualEffect*>(runtime)->IsAlive());
        DisposeRsObject(runtime);
    }
}

// The camera context is added by each test when it wants one, so that a start without it can be
// tried as well.
class CameraShakeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_oSettings.m_oNoise.m_v3PosAmplitude = qCVec3(1, 2, 3);
        m_oSettings.m_oNoise.m_fFadeDuration = 0.5f;
        m_oShake.SetSettings(&m_oSettings);
    }
    // Usable only after AddCameraContext, as the context pointer is null until then.
    qCCameraModifier& Root() { return m_pContext->GetRootModifier(); }
    void AddCameraContext()
    {
        // The scene takes ownership; the member only keeps the pointer so that the tests can reach
        // the root modifier.
        m_pContext = new qCCameraSceneContext;
        m_oScene.AddContext(m_pContext);
    }

    // The scene deletes its contexts last, after the shake left them.
    qIGameScene m_oScene;
    qCCameraSceneContext* m_pContext = nullptr;
    qCBasic3dGraphNode m_oNode;
    qCVisualEffectCameraShakeSetting m_oSettings;
    qCVisualEffectCameraShake m_oShake;
};

TEST_F(CameraShakeTest, StartsOnceUnderTheCameraContextAndDetachKeepsItShaking)
{
    AddCameraContext();
    // This start has no node and the one after Attach has no scene. Neither may link the modifier
    // or leave a start pending for later.
    m_oShake.Start(qSTime{});
    m_oShake.Attach(&m_oNode);
    m_oShake.Start(qSTime{});
    EXPECT_EQ(Root().m_vpChildren.GetCount(), 0u); // no scene yet
    m_oShake.SetScene(&m_oScene);
    m_oShake.Start(qSTime{});
    // A second start while the shake is linked must not add the modifier again.
    m_oShake.Start(qSTime{});
    ASSERT_EQ(Root().m_vpChildren.GetCount(), 1u);
    // The list holds the address of the modifier inside the effect, not a copy, which is why a
    // destroyed effect has to take itself out.
    EXPECT_EQ(Root().m_vpChildren[0], &m_oShake.GetModifier());
    EXPECT_EQ(m_oShake.GetModifier().m_fWeight, 1.0f);
    EXPECT_EQ(m_oShake.GetModifier().m_eFadeCurve, 3u);
    EXPECT_EQ(m_oShake.GetModifier().m_v3PosAmplitude.m_fY, 2.0f);
    // A detach takes away the node but leaves the modifier linked, so the shake plays on; compare
    // the sound effect, which is stopped by a detach.
    m_oShake.Detach();
    EXPECT_EQ(Root().m_vpChildren.GetCount(), 1u);
    {
        // The scope ends the second effect's life: the list goes from 1 to 2 and back to 1, with
        // the first shake still in it.
        qCVisualEffectCameraShake other;
        other.SetSettings(&m_oSettings);
        other.Attach(&m_oNode);
        other.SetScene(&m_oScene);
        other.Start(qSTime{});
        EXPECT_EQ(Root().m_vpChildren.GetCount(), 2u);
    }
    // Destroyed: out of the list.
    EXPECT_EQ(Root().m_vpChildren.GetCount(), 1u);
}

TEST_F(CameraShakeTest, WithoutCameraContextNothingShakes)
{
    m_oShake.Attach(&m_oNode);
    m_oShake.SetScene(&m_oScene);
    m_oShake.Start(qSTime{});
    // The weight is 1 although nothing shakes, so it does not tell whether the modifier is linked;
    // the child list does.
    EXPECT_EQ(m_oShake.GetModifier().m_fWeight, 1.0f);
    // The context comes after the start on purpose: the earlier start is not made up for, and the
    // list stays empty.
    AddCameraContext();
    EXPECT_EQ(Root().m_vpChildren.GetCount(), 0u);
}

TEST_F(CameraShakeTest, StopFadesOutOrEndsAtOnce)
{
    struct SCase
    {
        bool m_bImmediate;
        f32 m_fFadeOut;
        f32 m_fWeight;
    };
    // With 0.5 s to fade, a soft stop leaves the weight at 1 for the fade to bring down. With no
    // fade time it drops to 0 at once, and an immediate stop does the same even when 0.5 s is set.
    const SCase cases[] = {{false, 0.5f, 1.0f}, {false, 0.0f, 0.0f}, {true, 0.5f, 0.0f}};
    AddCameraContext();
    for (const SCase& c : cases)
    {
        m_oSettings.m_oNoise.m_fFadeDuration = c.m_fFadeOut;
        m_oShake.Attach(&m_oNode);
        m_oShake.SetScene(&m_oScene);
        m_oShake.Start(qSTime{});
        m_oShake.Stop(c.m_bImmediate);
        const qCNoiseCameraModifier& modifier = m_oShake.GetModifier();
        // The three stops mark the modifier alike, as inactive and due for removal once faded;
        // only the remaining weight differs.
        EXPECT_FALSE(modifier.m_bActive);
        EXPECT_TRUE(modifier.m_bRemoveWhenFaded);
        EXPECT_EQ(modifier.m_fWeight, c.m_fWeight) << c.m_bImmediate << " " << c.m_fFadeOut;
    }
    // Without a scene a stop does nothing.
    qCVisualEffectCameraShake idle;
    // This effect was given no settings, node or scene, and its modifier must stay active as it
    // was built.
    idle.Stop(true);
    EXPECT_TRUE(idle.GetModifier().m_bActive);
}

TEST_F(CameraShakeTest, SettingsStoreTheNameAndTheNoiseOnly)
{
    ExpectByteIdenticalRoundTrips<qCVisualEffectCameraShakeSetting>([](qCVisualEffectCameraShakeSetting& made) {
        made.m_sName = "Shake"_qs;
        made.m_oNoise.m_v3RotFrequency = qCVec3(4, 5, 6);
        made.m_oNoise.m_fFadeDuration = 3.0f;
    });
    qCVisualEffectCameraShakeSetting made;
    made.m_sName = "Shake"_qs;
    made.m_oNoise.m_v3RotFrequency = qCVec3(4, 5, 6);
    made.m_oNoise.m_fFadeDuration = 3.0f;
    qCVisualEffectCameraShakeSetting back;
    ASSERT_TRUE(LoadFromBinary(back, SaveAsBinary(made)));
    EXPECT_EQ(Str(back.m_sName), "Shake");
    EXPECT_EQ(back.m_oNoise.m_v3RotFrequency.m_fZ, 6.0f);
    // The fade duration is not part of the stored form: 3 goes in and 1 is read back, while the
    // rotation frequency survives. Code that needs another fade has to set it after loading.
    EXPECT_EQ(back.m_oNoise.m_fFadeDuration, 1.0f);
}

// Writes down the starts and stops that reach the module.
class CSoundModule : public qCNullAudioModule
{
public:
    // Reports success without looking at the data, so the test's sound file does not need to be
    // playable.
    bool LoadSound(qCSound&, const qCTStringRef<qChar>&) override { return true; }
    void PlaySound(qSSoundInstance& instance) override
    {
        m_vCalls.push_back("2d");
        // Each play gets a new channel number, counted from 1 and shared between 2d and 3d plays.
        instance.m_hChannel = {0, ++m_uNext};
    }
    void PlaySound3d(qSSound3dInstance& instance) override
    {
        m_vCalls.push_back("3d");
        // Keeps the position of the latest 3d play only, for comparison with the node's.
        m_vPosition = instance.m_vPosition;
        instance.m_hChannel = {0, ++m_uNext};
    }
    bool StopSoundInstance(qSSoundInstance&) override
    {
        m_vCalls.push_back("stop");
        return true;
    }
    std::vector<std::string> m_vCalls;
    qCVec3 m_vPosition;
    u32 m_uNext = 0;
};

// The order in SetUp matters: the file has to exist before the database is built from the folders,
// and the libraries are registered from there before the sound is named by library and file.
class SoundEffectTest : public ResourceFolderTest
{
protected:
    void SetUp() override
    {
        ResourceFolderTest::SetUp();
        Write("Root/Sounds/Tone.wav", "RIFF");
        ASSERT_TRUE(BuildDatabaseFromFolders());
        RegisterLibraries();
        m_oSettings.m_oSoundDesc.m_rSound.Set("Sounds"_qs, "Tone.wav"_qs);
        // Turns the repeat gate off, so that starts at the same scene time are not refused. The
        // test of the gate sets its own duration.
        m_oSettings.m_oSoundDesc.m_fGaspDuration = 0.0f;
        m_oNode.SetPosition(qCVec3(1, 2, 3));
        // Brings the node's transform up to date with the new position before a sound is placed at
        // it.
        m_oNode.UpdateTransformNow();
    }
    void TearDown() override
    {
        // The resources go before the base fixture takes down what they were loaded from.
        UnloadAllResources();
        ResourceFolderTest::TearDown();
    }
    // Not passed to any effect here, yet it records their calls, so it must be alive whenever one
    // plays or stops a sound.
    CSoundModule m_oModule;
    qIGameScene m_oScene;
    qCBasic3dGraphNode m_oNode;
    qCVisualEffectSoundSetting m_oSettings;
};

TEST_F(SoundEffectTest, PlaysTwoDOrAtTheNodeOnlyWithNodeAndScene)
{
    struct SCase
    {
        bool m_b2d;
        const char* m_pCall;
    };
    for (const SCase& c : {SCase{true, "2d"}, SCase{false, "3d"}})
    {
        m_oSettings.m_oSoundDesc.m_b2d = c.m_b2d;
        // The description was filled in by hand and not read from storage, so the sound has to be
        // loaded explicitly before it can play.
        m_oSettings.m_oSoundDesc.LoadSound();
        ASSERT_NE(m_oSettings.m_oSoundDesc.GetSound(), nullptr);
        m_oModule.m_vCalls.clear();
        qCVisualEffectSound sound;
        sound.SetSettings(&m_oSettings);
        qSTime time;
        time.m_fTotal = 1.0f;
        // Tried without a node, then with a node but no scene; the module must not be called in
        // either case.
        sound.Start(time);
        sound.Attach(&m_oNode);
        sound.Start(time);
        EXPECT_TRUE(m_oModule.m_vCalls.empty());
        sound.SetScene(&m_oScene);
        sound.Start(time);
        ASSERT_EQ(m_oModule.m_vCalls, std::vector<std::string>{c.m_pCall});
        if (!c.m_b2d)
        {
            // The node stands at (1, 2, 3), so a z of 3 shows that the sound was placed there and
            // not at the origin.
            EXPECT_EQ(m_oModule.m_vPosition.m_fZ, 3.0f);
        }
        // A stop that is not immediate cuts the sound too.
        sound.Stop(false);
        EXPECT_EQ(m_oModule.m_vCalls.back(), "stop");
    }
}

TEST_F(SoundEffectTest, DetachStopsOnlyWithANode)
{
    qCVisualEffectSound sound;
    sound.SetSettings(&m_oSettings);
    // With no node there is nothing to end, and the module must not receive a stop.
    sound.Detach();
    EXPECT_TRUE(m_oModule.m_vCalls.empty());
    sound.Attach(&m_oNode);
    sound.SetScene(&m_oScene);
    m_oSettings.m_oSoundDesc.LoadSound();
    sound.Start(qSTime{});
    sound.Detach();
    // The 2d flag is left as built, which gives a 3d play.
    EXPECT_EQ(m_oModule.m_vCalls, (std::vector<std::string>{"3d", "stop"}));
}

// The gasp gate counts on the scene's clock, whatever time the effect is given; a sound still
// playing when the effect goes is stopped with it, and one that never played is left alone.
TEST_F(SoundEffectTest, PlaysAtTheScenesTimeAndStopsWhenTheEffectGoes)
{
    qCGameScene scene;
    qSTime step;
    step.m_fElapsed = 2.0f;
    // One step of 2 s brings the scene's clock to 2, well away from the times handed to the effect
    // below.
    scene.Update(step);
    m_oSettings.m_oSoundDesc.m_fGaspDuration = 0.25f;
    m_oSettings.m_oSoundDesc.LoadSound();
    {
        qCVisualEffectSound sound;
        sound.SetSettings(&m_oSettings);
        sound.Attach(&m_oNode);
        sound.SetScene(&scene);
        qSTime own;
        own.m_fTotal = 0.1f;
        sound.Start(own);
        // The stored time is the scene's 2.0, not the 0.1 passed to Start.
        EXPECT_EQ(m_oSettings.m_oSoundDesc.m_fLastPlayTime, 2.0f);
        own.m_fTotal = 0.5f;
        // By the times passed in, 0.4 s have gone by, more than the gate's 0.25 s, so the effect
        // would have played again had it used them.
        sound.Start(own); // 0 s later on the scene's clock: refused
        EXPECT_EQ(m_oModule.m_vCalls, std::vector<std::string>{"3d"});
    }
    // The effect was neither stopped nor detached by the test; the one "stop" comes from its
    // destruction at the end of the scope.
    EXPECT_EQ(m_oModule.m_vCalls, (std::vector<std::string>{"3d", "stop"}));
    {
        // Has settings and a node but was never started, so its end must add no second "stop".
        qCVisualEffectSound silent;
        silent.SetSettings(&m_oSettings);
        silent.Attach(&m_oNode);
    }
    EXPECT_EQ(m_oModule.m_vCalls, (std::vector<std::string>{"3d", "stop"}));
}

TEST_F(SoundEffectTest, SettingsStoreTheNameThenTheDescription)
{
    ExpectByteIdenticalRoundTrips<qCVisualEffectSoundSetting>([](qCVisualEffectSoundSetting& made) {
        made.m_sName = "Ping"_qs;
        made.m_oSoundDesc.m_rSound.Set("Sounds"_qs, "Tone.wav"_qs);
        made.m_oSoundDesc.m_b2d = true;
    });
    // LoadSound is not called on this object; only its library and file name are needed for
    // storing.
    qCVisualEffectSoundSetting made;
    made.m_oSoundDesc.m_rSound.Set("Sounds"_qs, "Tone.wav"_qs);
    qCVisualEffectSoundSetting back;
    ASSERT_TRUE(LoadFromText(back, SaveAsText(made)));
    EXPECT_NE(back.m_oSoundDesc.GetSound(), nullptr); // loaded for playing
}
} // namespace
