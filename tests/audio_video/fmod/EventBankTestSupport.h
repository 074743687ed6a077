// A module without output and one bank set, "Sample/Engine" (3D, parameters speed 2..10, rpm
// read-only, wind 0..1, fade-out 0.2 s) and the global parameter wind, for the tests of events and their holders.
#pragma once

#include "audio_video/AudioTestSupport.h"
#include "audio_video/fmod/DrivenEvent.h"
#include "audio_video/fmod/FModModule.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// frames steps of 10 ms: the module's update, then the mix.
inline void RunModule(qCFModModule& module, u32 frames)
{
    // Render is given a frame count and the buffer holds two floats for each frame, hence 480 * 2.
    // Each step overwrites it, since callers look at the state of events and not at the sound.
    std::vector<float> out(480 * 2);
    for (u32 i = 0; i < frames; ++i)
    {
        qSTime time;
        time.Advance(0.01f);
        module.Execute(time);
        module.GetCoreSystem()->Render(out.data(), 480);
    }
}

class EventBankFixture : public AudioFolderTest
{
protected:
    // The output type and the studio switch are set before Init, and the wave, the bank and the
    // set are written before LoadFile needs them. A failed ASSERT here makes gtest skip the test
    // body.
    void SetUp() override
    {
        AudioFolderTest::SetUp();
        EnsureMetaStarted();
        m_oModule.SetOutputType(qStudio::OutputType::Offline);
        m_oModule.EnableStudio();
        m_oModule.Init();
        Make("Audio/Bank/tone.wav", MakeSineWav(440.0f, 0.1f));
        Make("Audio/Bank/Engine.bank", "[Bank]\n[parameter:/wind]\nValue=0\n[event:/Sample/Engine]\nId={00000000-0000-0000-0000-0000000000E9}\n"
                                       "Mode=3D\nFadeOut=0.2\nParameters=speed:2:10, rpm:0:8000:ro, wind\nClip0=tone.wav,1,1,1\n");
        const std::string path = Make("Audio/Bank/Engine.bankset", "[BANKSET]\nB=Engine.bank\n");
        ASSERT_TRUE(m_oProject.LoadFile(qCTString<>(qCTStringRef<qChar>(path.c_str()))));
    }
    // The reverse of SetUp: the set is unloaded while the module that holds its banks still runs,
    // and the folder goes last.
    void TearDown() override
    {
        m_oProject.Unload();
        m_oModule.Exit();
        AudioFolderTest::TearDown();
    }
    void Use(qCFModEvent& event)
    {
        event.SetResolvedProject(&m_oProject);
        event.SetEventByPath("Sample/Engine"_qs);
        event.Load();
    }
    static float Parameter(const qCFModEventInstance& holder, const char* name)
    {
        // Every range in the bank starts at 0 or above, so -1 shows that the call wrote nothing.
        float value = -1.0f;
        holder.GetStudio()->InstanceGetParameterByName(holder.GetInstance(), name, &value);
        return value;
    }
    void Run(u32 frames) { RunModule(m_oModule, frames); }
    static void Add(qCFModDataDrivenEvent& event, const char* name, float value)
    {
        qCFModDataDrivenEventParameter* p = event.m_vParameters.AppendDefault();
        p->m_sName.Assign(qCTStringRef<qChar>(name));
        p->m_fValue = value;
    }
    static std::string Names(const qCFModDataDrivenEvent& event)
    {
        // Gives name=value pairs in stored order, each followed by a space. Values are cut to
        // whole numbers, so speed 2.7 reads "speed=2 ".
        std::string names;
        for (const qCFModDataDrivenEventParameter& p : event.m_vParameters)
            names += std::string(p.m_sName.CStr()) + "=" + std::to_string(int(p.m_fValue)) + " ";
        return names;
    }

    // Declared before the project, so it is destroyed after it.
    qCFModModule m_oModule;
    qCFModEventProject m_oProject;
};

