// An audio module that answers like the null module and writes down each call, and a resource
// root holding one sound, "Sounds\Tone.wav", and one music, "Music\Theme.ogg", with that
// module in place.
#pragma once

#include "audio_video/audio/AudioModule.h"
#include "audio_video/audio/SoundInstance.h"
#include "resources/ResourceTestSupport.h"

#include <algorithm>
#include <string>
#include <vector>

// Answers like the null module and writes down each call; started channels get fresh handles.
class RecordingModule : public qCNullAudioModule
{
public:
    // The answer is m_bLoads, so a test can clear that flag to see how its caller takes a failed
    // load. The path is kept either way.
    bool LoadSound(qCSound&, const qCTStringRef<qChar>& path) override
    {
        m_sLastPath.assign(path.GetData(), path.GetLength());
        return Note("LoadSound", m_bLoads);
    }
    void UnloadSound(qCSound&) override { Note("UnloadSound"); }
    float GetSoundLength(qCSound&) override { return 2.0f; }
    void PlaySound(qSSoundInstance& instance) override
    {
        Note("PlaySound");
        Start(instance);
    }
    void PlaySound3d(qSSound3dInstance& instance) override
    {
        Note("PlaySound3d");
        Start(instance);
    }
    bool StopSoundInstance(qSSoundInstance&) override { return Note("StopSoundInstance"); }
    void DetachSoundInstance(qSSoundInstance& instance) override
    {
        // An instance that never played is written down apart.
        Note(instance.HasChannel() ? "DetachSoundInstance" : "DetachIdleInstance");
    }
    void SetChannelVolume(qStudio::ChannelHandle, float volume) override { m_vVolumes.push_back(volume); }
    bool LoadMusic(qCMusic&) override { return Note("LoadMusic"); }
    void UnloadMusic(qCMusic&) override { Note("UnloadMusic"); }
    // Both pointers are set to the recorder itself as marks of an opened music; StopMusic clears
    // them again.
    void PlayMusic(qCMusic& music) override
    {
        Note("PlayMusic");
        music.m_pOpener = this;
        music.m_pModuleData = this;
    }
    void StopMusic(qCMusic& music) override
    {
        Note("StopMusic");
        music.m_pOpener = nullptr;
        music.m_pModuleData = nullptr;
    }
    void SetMusicPaused(qCMusic&, bool) override { Note("SetMusicPaused"); }
    u32 GetMusicPosition(qCMusic&) override { return 1500; }

    // Counts whole names over the recorder's lifetime; tests that need a part of it take a
    // difference.
    u32 Count(const char* call) const { return u32(std::count(m_vCalls.begin(), m_vCalls.end(), call)); }

    std::vector<std::string> m_vCalls;
    std::vector<float> m_vVolumes;
    std::vector<float> m_vPitches;
    bool m_bLoads = true;
    u32 m_uNext = 1;
    std::string m_sLastPath;

private:
    // Writes the call down and passes the answer through, so an override can do both in one
    // return.
    bool Note(const char* call, bool answer = true)
    {
        m_vCalls.push_back(call);
        return answer;
    }
    // Handles count up from 1: the first two starts get {0, 1} and {0, 2}, so a restarted instance
    // can be told from its earlier play. The pitch is noted as it was at the start.
    void Start(qSSoundInstance& instance)
    {
        instance.m_hChannel = {0, m_uNext++};
        m_vPitches.push_back(instance.m_fPitchFactor);
    }
};

class SoundLibraryTest : public ResourceFolderTest
{
protected:
    // The files must exist before the database is built from the folders. Four bytes each are
    // enough, because the recorder never decodes them.
    void SetUp() override
    {
        ResourceFolderTest::SetUp();
        Write("Root/Sounds/Tone.wav", "RIFF");
        Write("Root/Music/Theme.ogg", "OggS");
        ASSERT_TRUE(BuildDatabaseFromFolders());
        RegisterLibraries();
    }
    // Unloading comes first, while the folder and m_oModule still exist, so the unload calls reach
    // the recorder.
    void TearDown() override
    {
        UnloadAllResources();
        ResourceFolderTest::TearDown();
    }
    RecordingModule m_oModule;
};
