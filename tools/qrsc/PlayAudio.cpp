// qrsc audio <bankset> <event> [-loc=XX]: plays one event of a bank set through the audio module
// and its output device (SDL's disk driver records it), then reports how long it played.
// qrsc sound <archive\file> [pitch] [fade-in]: the same for a plain sound of the resource root,
// played by a sound description through the sound library, faded in by a sound animation.
#include "app/Application.h"
#include "audio_video/audio/SoundAnim.h"
#include "audio_video/audio/SoundDesc.h"
#include "audio_video/fmod/Event.h"
#include "audio_video/fmod/FModModule.h"
#include "audio_video/studio/CoreSystem.h"
#include "kernel/files/File.h"
#include "kernel/files/IniFile.h"
#include "kernel/text/Language.h"
#include "meta/MetaRegistry.h"
#include "resources/ResourceDatabase.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace
{
bool s_bStopped = false;

void OnEnd(void*, qCFModEventInstance*, u32) { s_bStopped = true; }

// One frame of 10 ms: the module's step, then the device's own pace.
void Frame(qCFModModule& module)
{
    qSTime time;
    time.Advance(0.01f);
    module.Execute(time);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The silence after a sound: steps until the device has taken half a second more of the mix (at
// most a minute), not for half a second of the clock, which a loaded machine may spend before the
// device took any of it: the recording would then end with the sound.
template <class Step>
void StepThroughSilence(qStudio::System* core, Step step)
{
    const u64 start = core ? core->GetRenderedFrames() : 0;
    for (u32 i = 0; i < 6000; ++i)
    {
        if (i >= 50 && (!core || core->GetRenderedFrames() - start >= qStudio::kOutputRate / 2))
            return;
        step();
    }
}
} // namespace

int PlayAudioEvent(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    qCFModModule* module = qCFModModule::GetInstance();
    if (!module)
        return 1;
    // The language from "-loc=", English without one.
    DestroyLanguageSlots();
    AddLanguageSlot("SYS"_qs, GetStartupLanguage());
    module->EnableStudio();
    module->Init();
    if (!module->IsActive() || !module->HasStudio())
    {
        std::fprintf(stderr, "audio: no output device\n");
        module->Exit();
        return 1;
    }
    const qCTString<qChar> path = FromPosixPath(argv[2]);
    qCFModEventProject project;
    int result = 1;
    if (!project.LoadFile(path))
        std::fprintf(stderr, "audio: bank set %s cannot be read\n", argv[2]);
    else
    {
        qCFModEvent event;
        event.SetResolvedProject(&project);
        event.SetEventByPath(qCTStringRef<qChar>(argv[3]));
        event.Load();
        qCFModEvent2dInstance holder;
        holder.m_oOwner = {nullptr, &OnEnd};
        if (!event.Play2d(holder))
            std::fprintf(stderr, "audio: no event %s in %s\n", argv[3], argv[2]);
        else
        {
            u32 frames = 0;
            // At most a minute; a looping event is cut there.
            while (!s_bStopped && frames < 6000)
            {
                Frame(*module);
                ++frames;
            }
            holder.Stop(true);
            // Half a second of silence after it, so the recording ends quiet.
            StepThroughSilence(module->GetCoreSystem(), [module] { Frame(*module); });
            std::printf("audio: played event:/%s for %u ms\n", argv[3], frames * 10);
            std::fflush(stdout);
            result = 0;
        }
        event.Unload();
    }
    project.Unload();
    module->Exit();
    DestroyLanguageSlots();
    return result;
}

int PlaySoundFile(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    qCFModModule* module = qCFModModule::GetInstance();
    if (!module)
        return 1;
    module->Init();
    if (!module->IsActive())
    {
        std::fprintf(stderr, "sound: no output device\n");
        module->Exit();
        return 1;
    }
    qCIniFile settings;
    settings.Open(BuildEngineSettingsPath(GetResourceRoot()));
    CreatePendingMetaClasses();
    FillMetaClasses();
    BuildMetaClassLabels();
    BuildMetaClassNames();
    RegisterLibraries();
    OpenResourceDatabase(&settings);
    int result = 1;
    {
        qCSoundDesc desc;
        desc.m_b2d = true;
        desc.m_fVolume = 1.0f;
        desc.m_fPitch = argc > 3 ? float(std::atof(argv[3])) : 1.0f;
        desc.m_oFades.SetFadeIn(argc > 4 ? float(std::atof(argv[4])) : 0.0f);
        // "Archive\file" or "Archive/file".
        const qCTString<> path = FromPosixPath(argv[2]);
        const i32 split = path.IndexOf('\\');
        if (split > 0)
            desc.m_rSound.Set(qCTStringRef<>(path.GetData(), u32(split)),
                              qCTStringRef<>(path.GetData() + split + 1, path.GetLength() - u32(split) - 1));
        desc.LoadSound();
        qSSoundInstance instance;
        instance.SetFades(desc.m_oFades);
        // A fade-in is heard from silence: the channel starts muted and the fade below raises it
        // to the sound's volume, since the mixer may take a buffer before the fade's first step.
        desc.Play2d(0.0f, 0, desc.m_oFades.HasFadeIn() ? 0.0f : 1.0f, &instance);
        instance.m_fVolume = desc.m_fVolume;
        if (!instance.HasChannel())
            std::fprintf(stderr, "sound: %s cannot be played\n", argv[2]);
        else
        {
            // The fade steps on the signal step, before the module mixes ahead, on a clock one
            // step past the end of what has been mixed: a step mixes what the device took since
            // the last one, which a loaded machine makes far more than the step's 10 ms, and a
            // clock counting steps would leave the fade behind the sound. (One step past: the
            // first mix of a fade-in from silence is heard, as it would be after one step.)
            SignalStepHook(true);
            qStudio::System* core = module->GetCoreSystem();
            const u64 mixedBefore = core ? core->GetRenderedFrames() : 0;
            qSTime clock;
            qSSoundHandle handle;
            handle.m_hChannel = instance.m_hChannel;
            handle.m_pModule = module;
            std::unique_ptr<qCFadeSoundAnim> fade;
            if (desc.m_oFades.HasFadeIn())
                fade = std::make_unique<qCFadeSoundAnim>(handle, instance, clock);
            u32 frames = 0;
            auto step = [&] {
                if (core)
                    clock.SetTotal(f32(f64(core->GetRenderedFrames() - mixedBefore) / qStudio::kOutputRate) + 0.01f);
                else
                    clock.Advance(0.01f);
                GetSignalScheduleStep()->Execute(clock);
                module->Execute(clock);
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            };
            while (instance.HasChannel() && frames < 6000)
            {
                step();
                ++frames;
            }
            instance.Stop();
            StepThroughSilence(core, step);
            fade.reset();
            SignalStepHook(false);
            std::printf("sound: played %s at pitch %g for %u ms\n", argv[2], double(desc.m_fPitch), frames * 10);
            std::fflush(stdout);
            result = 0;
        }
    }
    UnloadAllResources();
    CloseResourceDatabase();
    module->Exit();
    return result;
}
