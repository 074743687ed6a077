// The own layer's events through an offline render: banks read as ini text, lookups by path and
// id, deferred stop and start-failure callbacks, fades, and handles that go stale on unloadAll.
#include "audio_video/studio/StudioSystem.h"

#include "audio_video/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace StudioSystemTest
{
using namespace qStudio;

// The bank that SetUp loads for each test. A clip's second field decides looping: Tone440 has 0
// and reports its file's 250 ms, while Fading has 1 and reports a length of 0. Fading also carries
// the 3D distances, the half-second fade and the parameter. Missing names a file that is not made,
// so its start can fail. No Sections line is given, and the bank still loads. Tests compare
// against these numbers, so a change here has to be carried to them.
const char* kBank = "[Bank]\n"
                    "[bus:/Voices]\n"
                    "[vca:/Music]\n"
                    "[parameter:/music_sequence]\nValue=2\n"
                    "[event:/Sample/Tone440]\nId={11111111-2222-3333-4444-555555555555}\nMode=2D\n"
                    "Bus=bus:/Voices\nClip0=tone.wav,0,1,1\n"
                    "[event:/Sample/Fading]\nId={11111111-2222-3333-4444-555555555556}\nMode=3D\n"
                    "MinDistance=2\nMaxDistance=30\nFadeOut=0.5\nParameters=size\nClip0=tone.wav,1,1,1\n"
                    "Clip1=tone.wav,1,1,2,size,1,2\n"
                    "[event:/Sample/Missing]\nId={11111111-2222-3333-4444-555555555557}\nClip0=none.wav,0,1,1\n";

struct Calls;
// Declared ahead of its definition further down because Record needs the name first.
extern Calls* s_pCalls;
struct Calls
{
    // The callback types in the order they arrived, so that a test can compare the whole sequence
    // and also catch an extra or repeated call.
    std::vector<u32> m_vTypes;
};

// Leaves its user pointer unused and writes through s_pCalls without a null check. A test must
// therefore point s_pCalls at a living Calls before an instance with this callback can report
// anything.
Result Record(u32 type, EventInstanceHandle instance, void*)
{
    s_pCalls->m_vTypes.push_back(type);
    (void)instance;
    return Result::Ok;
}

class StudioSystemFixture : public AudioFolderTest
{
protected:
    // The order matters: the output is switched to Offline before Initialize, so rendering is
    // pulled by the tests, and the wave file exists before the bank that names it is loaded. A
    // failed ASSERT here makes gtest skip the test body, so the tests can use m_pStudio and
    // m_hBank unchecked.
    void SetUp() override
    {
        AudioFolderTest::SetUp();
        ASSERT_EQ(StudioSystem::Create(kVersion, m_pStudio), Result::Ok);
        m_pStudio->GetCoreSystem()->SetOutput(OutputType::Offline);
        ASSERT_EQ(m_pStudio->Initialize(64), Result::Ok);
        Make("tone.wav", MakeSineWav(440.0f, 0.25f));
        m_sBank = Make("Master.bank", kBank);
        ASSERT_EQ(m_pStudio->LoadBankFile(m_sBank.c_str(), &m_hBank), Result::Ok);
    }
    // Renders and updates in 10 ms steps, as frames would.
    std::vector<float> Run(u32 milliseconds)
    {
        // The result is interleaved stereo: 480 frames for 10 ms means 48 frames a millisecond, so
        // Run(400) gives 40 blocks, 19200 frames or 38400 floats. A length that is no multiple of
        // 10 is rounded up to a whole block, and 0 gives an empty vector without an update.
        std::vector<float> all;
        for (u32 t = 0; t < milliseconds; t += 10)
        {
            std::vector<float> out(480 * 2);
            // Update comes before Render so that what the test asked for since the last step is
            // already heard in this block.
            m_pStudio->Update();
            m_pStudio->GetCoreSystem()->Render(out.data(), 480);
            all.insert(all.end(), out.begin(), out.end());
        }
        return all;
    }
    std::unique_ptr<StudioSystem> m_pStudio;
    // Kept so that a test can load the same path a second time and meet ErrAlreadyLoaded.
    std::string m_sBank;
    BankHandle m_hBank;
};

TEST_F(StudioSystemFixture, EventsAreFoundByPathAndIdAndDescribeThemselves)
{
    EventDescriptionHandle byPath, byId;
    ASSERT_EQ(m_pStudio->GetEvent("event:/Sample/Tone440", &byPath), Result::Ok);
    Guid id;
    ASSERT_TRUE(ParseGuid("{11111111-2222-3333-4444-555555555555}", id));
    ASSERT_EQ(m_pStudio->GetEventById(id, &byId), Result::Ok);
    EXPECT_EQ(byPath, byId);
    // A braced GUID has 38 characters, 36 for the digits and hyphens and 2 for the braces, and the
    // terminator makes 39.
    char text[39];
    FormatGuid(id, text);
    EXPECT_STREQ(text, "{11111111-2222-3333-4444-555555555555}");
    char path[128];
    i32 retrieved = 0;
    EXPECT_EQ(m_pStudio->DescriptionGetPath(byPath, path, sizeof(path), &retrieved), Result::Ok);
    EXPECT_STREQ(path, "event:/Sample/Tone440");
    i32 length = 0;
    EXPECT_EQ(m_pStudio->DescriptionGetLength(byPath, &length), Result::Ok);
    // Lengths are in milliseconds: the 0.25 s wave made in SetUp gives 250.
    EXPECT_EQ(length, 250);

    EventDescriptionHandle fading;
    ASSERT_EQ(m_pStudio->GetEvent("event:/Sample/Fading", &fading), Result::Ok);
    bool is3d = false;
    float minimum = 0, maximum = 0;
    m_pStudio->DescriptionIs3D(fading, &is3d);
    m_pStudio->DescriptionGetMinimumDistance(fading, &minimum);
    m_pStudio->DescriptionGetMaximumDistance(fading, &maximum);
    EXPECT_TRUE(is3d);
    EXPECT_EQ(minimum, 2.0f);
    EXPECT_EQ(maximum, 30.0f);
    EXPECT_EQ(m_pStudio->DescriptionGetLength(fading, &length), Result::Ok);
    EXPECT_EQ(length, 0); // only looping clips
    EXPECT_EQ(m_pStudio->DescriptionGetParameterByName(fading, "size"), Result::Ok);

    EventDescriptionHandle none;
    EXPECT_EQ(m_pStudio->GetEvent("event:/Sample/Nothing", &none), Result::ErrEventNotFound);
    BusHandle bus;
    EXPECT_EQ(m_pStudio->GetBus("bus:/Voices", &bus), Result::Ok);
    VcaHandle vca;
    // The bank declares "vca:/Music"; the lookup also takes the bare name.
    EXPECT_EQ(m_pStudio->GetVca("Music", &vca), Result::Ok);
    float value = 0;
    EXPECT_EQ(m_pStudio->GetParameterByName("music_sequence", &value, nullptr), Result::Ok);
    // The value comes from the Value=2 line of the bank, as nothing has set the parameter since
    // loading.
    EXPECT_EQ(value, 2.0f);
    BankHandle again;
    EXPECT_EQ(m_pStudio->LoadBankFile(m_sBank.c_str(), &again), Result::ErrAlreadyLoaded);
}

// Null between tests: a test that records sets it to a local Calls and clears it before that local
// goes out of scope.
Calls* s_pCalls = nullptr;

TEST_F(StudioSystemFixture, AnInstancePlaysItsClipStopsWithADeferredCallbackAndIsFreedOnRelease)
{
    Calls calls;
    s_pCalls = &calls;
    EventDescriptionHandle event;
    ASSERT_EQ(m_pStudio->GetEvent("event:/Sample/Tone440", &event), Result::Ok);
    EventInstanceHandle instance;
    ASSERT_EQ(m_pStudio->DescriptionCreateInstance(event, &instance), Result::Ok);
    // Set before the start, or the Started call could not be counted on in the sequence compared
    // below.
    m_pStudio->InstanceSetCallback(instance, Record, kEventCallbackAll);
    EXPECT_EQ(m_pStudio->InstanceSetPitch(instance, 0.0f), Result::ErrInvalidParam);
    EXPECT_EQ(m_pStudio->InstanceSetPitch(instance, -1.0f), Result::ErrInvalidParam);
    ASSERT_EQ(m_pStudio->InstanceStart(instance), Result::Ok);
    // Releasing right after the start must not cut the sound: the instance plays its clip out,
    // still makes its callbacks, and only then does its handle become invalid.
    m_pStudio->InstanceRelease(instance);
    // 400 ms outlasts the 250 ms clip, which leaves updates after its end for the Stopped callback
    // and the release to take effect.
    const std::vector<float> out = Run(400);
    EXPECT_NEAR(MeasureFrequency(out, 0, 12000), 440.0, 5.0);
    EXPECT_EQ(calls.m_vTypes, (std::vector<u32>{kEventCallbackStarted, kEventCallbackStopped}));
    EXPECT_FALSE(m_pStudio->IsInstanceValid(instance));
    EXPECT_EQ(m_pStudio->InstanceStart(instance), Result::ErrInvalidHandle);

    // A clip that cannot load fails the start, told at the next update.
    calls.m_vTypes.clear();
    // The handles are reused, so the stale instance from the first half is overwritten here.
    ASSERT_EQ(m_pStudio->GetEvent("event:/Sample/Missing", &event), Result::Ok);
    ASSERT_EQ(m_pStudio->DescriptionCreateInstance(event, &instance), Result::Ok);
    m_pStudio->InstanceSetCallback(instance, Record, kEventCallbackAll);
    m_pStudio->InstanceStart(instance);
    // The callback must not run inside InstanceStart itself; it waits for the Update in the
    // following Run. The single StartFailed expected there also means that a failed start reports
    // neither Started nor Stopped.
    EXPECT_TRUE(calls.m_vTypes.empty());
    Run(10);
    EXPECT_EQ(calls.m_vTypes, (std::vector<u32>{kEventCallbackStartFailed}));
    s_pCalls = nullptr;
}

// An event stopped at once and a bus resumed in the same call take effect together at the next
// update, as starts and pauses do: the mix never falls silent between the two (the loading music
// giving way to the menus').
TEST_F(StudioSystemFixture, AStopAtOnceAndABusResumeTakeEffectAtTheSameUpdate)
{
    // The two events are told apart by their routing: Fading names no bus and is heard at once,
    // while Tone440 goes through bus:/Voices, which is paused before the start, so it stays silent
    // until the resume.
    EventDescriptionHandle looping, voiced;
    ASSERT_EQ(m_pStudio->GetEvent("event:/Sample/Fading", &looping), Result::Ok);
    ASSERT_EQ(m_pStudio->GetEvent("event:/Sample/Tone440", &voiced), Result::Ok);
    EventInstanceHandle loading, menus;
    ASSERT_EQ(m_pStudio->DescriptionCreateInstance(looping, &loading), Result::Ok);
    ASSERT_EQ(m_pStudio->DescriptionCreateInstance(voiced, &menus), Result::Ok);
    BusHandle voices;
    ASSERT_EQ(m_pStudio->GetBus("bus:/Voices", &voices), Result::Ok);
    ASSERT_EQ(m_pStudio->BusSetPaused(voices, true), Result::Ok);
    ASSERT_EQ(m_pStudio->InstanceStart(loading), Result::Ok);
    ASSERT_EQ(m_pStudio->InstanceStart(menus), Result::Ok);
    Run(20);
    // Renders one 10 ms block without calling Update, unlike Run. That lets the test listen
    // between a request and the update that applies it.
    auto peak = [&] {
        std::vector<float> out(480 * 2);
        m_pStudio->GetCoreSystem()->Render(out.data(), 480);
        float most = 0.0f;
        for (const float v : out)
            most = std::max(most, std::abs(v));
        return most;
    };
    // Both requests are made with no Update between them. The first peak must therefore still hear
    // the looping event, and the second, after one Update, must hear the event on the resumed bus.
    ASSERT_EQ(m_pStudio->InstanceStop(loading, StopMode::Immediate), Result::Ok);
    ASSERT_EQ(m_pStudio->BusSetPaused(voices, false), Result::Ok);
    EXPECT_GT(peak(), 0.05f) << "the stop came before the resume";
    m_pStudio->Update();
    EXPECT_GT(peak(), 0.05f) << "the resumed bus is silent";
    PlaybackState state = PlaybackState::Playing;
    ASSERT_EQ(m_pStudio->InstanceGetPlaybackState(loading, &state), Result::Ok);
    // With the looping event stopped, the sound in the second peak can only come from the other
    // one.
    EXPECT_EQ(state, PlaybackState::Stopped);
}

TEST_F(StudioSystemFixture, AFadeOutStopsLaterAndUnloadAllMakesEveryHandleStale)
{
    Calls calls;
    s_pCalls = &calls;
    EventDescriptionHandle event;
    ASSERT_EQ(m_pStudio->GetEvent("event:/Sample/Fading", &event), Result::Ok);
    EventInstanceHandle instance;
    ASSERT_EQ(m_pStudio->DescriptionCreateInstance(event, &instance), Result::Ok);
    // Only Stopped is asked for, so the list stays empty through the start and the fade, and one
    // entry at the end is the whole expected sequence.
    m_pStudio->InstanceSetCallback(instance, Record, kEventCallbackStopped);
    m_pStudio->InstanceStart(instance);
    Run(100);
    m_pStudio->InstanceStop(instance, StopMode::AllowFadeOut);
    // The fade lasts 0.5 s. After 200 ms the instance is still Stopping; the 400 ms that follow
    // bring it to 600 ms, past the end of the fade.
    Run(200);
    PlaybackState state;
    m_pStudio->InstanceGetPlaybackState(instance, &state);
    EXPECT_EQ(state, PlaybackState::Stopping);
    EXPECT_TRUE(calls.m_vTypes.empty());
    Run(400);
    m_pStudio->InstanceGetPlaybackState(instance, &state);
    EXPECT_EQ(state, PlaybackState::Stopped);
    EXPECT_EQ(calls.m_vTypes, (std::vector<u32>{kEventCallbackStopped}));

    // The instance was stopped but not released, so the same handle can be started again. This
    // gives UnloadAll something that is playing.
    m_pStudio->InstanceStart(instance);
    Run(20);
    EXPECT_EQ(m_pStudio->UnloadAll(), Result::Ok);
    EXPECT_EQ(m_pStudio->InstanceSetVolume(instance, 1.0f), Result::ErrInvalidHandle);
    bool is3d;
    EXPECT_EQ(m_pStudio->DescriptionIs3D(event, &is3d), Result::ErrInvalidHandle);
    EXPECT_EQ(m_pStudio->UnloadBank(m_hBank), Result::ErrInvalidHandle);
    // Starting from -1 makes sure that the 0 was written by the call; the channel count below does
    // the same. No Update runs between UnloadAll and these checks, so the channels must be free as
    // soon as it returns.
    i32 count = -1;
    m_pStudio->GetBankCount(&count);
    EXPECT_EQ(count, 0);
    i32 playing = -1;
    m_pStudio->GetCoreSystem()->GetChannelsPlaying(&playing);
    EXPECT_EQ(playing, 0);
    s_pCalls = nullptr;
}

// The settings' volumes reach the speakers through VCAs: a VCA scales the buses and events the bank
// data puts under it, several VCAs multiply, and one that controls nothing of an event leaves it.
TEST_F(StudioSystemFixture, AVcaVolumeScalesThePlayingEventsItControls)
{
    const std::string path = Make("Vcas.bank", "[Bank]\n"
                                               "[vca:/MUSIQUE]\n[vca:/SFX]\n"
                                               "[bus:/Music_Master]\nVca=vca:/MUSIQUE\n"
                                               "[event:/Music/OnBus]\nId={11111111-2222-3333-4444-000000000101}\n"
                                               "Bus=bus:/Music_Master\nClip0=tone.wav,1,1,1\n"
                                               "[event:/Music/Direct]\nId={11111111-2222-3333-4444-000000000102}\n"
                                               "Vca=MUSIQUE\nClip0=tone.wav,1,1,1\n"
                                               "[event:/Music/Both]\nId={11111111-2222-3333-4444-000000000103}\n"
                                               "Bus=bus:/Music_Master\nVca=vca:/SFX\nClip0=tone.wav,1,1,1\n");
    BankHandle bank;
    ASSERT_EQ(m_pStudio->LoadBankFile(path.c_str(), &bank), Result::Ok);
    VcaHandle music, sfx;
    ASSERT_EQ(m_pStudio->GetVca("vca:/MUSIQUE", &music), Result::Ok);
    ASSERT_EQ(m_pStudio->GetVca("vca:/SFX", &sfx), Result::Ok);
    // The event's peak over 40 ms, the VCAs at the given volumes since the last update.
    auto peak = [&](const char* event, float musicVolume, float sfxVolume) {
        EventDescriptionHandle description;
        EventInstanceHandle instance;
        EXPECT_EQ(m_pStudio->GetEvent(event, &description), Result::Ok);
        EXPECT_EQ(m_pStudio->DescriptionCreateInstance(description, &instance), Result::Ok);
        // VCA volumes outlast the event that was playing, so both go back to 1 before the start.
        // Otherwise the 0 of the silenced case would carry over into the start of the next one.
        m_pStudio->VcaSetVolume(music, 1.0f);
        m_pStudio->VcaSetVolume(sfx, 1.0f);
        m_pStudio->InstanceStart(instance);
        Run(20);
        // Set while the event plays: the next update carries it to the output.
        EXPECT_EQ(m_pStudio->VcaSetVolume(music, musicVolume), Result::Ok);
        EXPECT_EQ(m_pStudio->VcaSetVolume(sfx, sfxVolume), Result::Ok);
        // This Run's Update applies the new volumes, and its block is thrown away so that the
        // change itself does not count towards the peak.
        Run(10);
        float most = 0.0f;
        // 40 ms holds more than 17 periods of 440 Hz, enough for the peak to show the full swing.
        for (const float v : Run(40))
            most = std::max(most, std::abs(v));
        m_pStudio->InstanceStop(instance, StopMode::Immediate);
        m_pStudio->InstanceRelease(instance);
        // Gives the stop and release an update to act on before the next event starts, so that two
        // events do not add up in one measurement.
        Run(10);
        return most;
    };
    const float full = peak("event:/Music/OnBus", 1.0f, 1.0f);
    // The cases allow a difference of 0.01, which says little about a faint signal. Above 0.1, a
    // gain of 0.5 lies more than 0.05 away from full volume, so an ignored VCA cannot pass.
    ASSERT_GT(full, 0.1f);
    const struct
    {
        const char* m_pEvent;
        float m_fMusic, m_fSfx, m_fGain;
    } cases[] = {
        {"event:/Music/OnBus", 0.5f, 1.0f, 0.5f},  // through its bus
        {"event:/Music/OnBus", 0.0f, 1.0f, 0.0f},  // silenced
        {"event:/Music/OnBus", 1.0f, 0.25f, 1.0f}, // a VCA that controls neither
        {"event:/Music/Direct", 0.5f, 1.0f, 0.5f}, // the event itself, named without "vca:/"
        {"event:/Music/Both", 0.5f, 0.5f, 0.25f},  // its bus's and its own multiply
    };
    for (const auto& c : cases)
        EXPECT_NEAR(peak(c.m_pEvent, c.m_fMusic, c.m_fSfx), full * c.m_fGain, 0.01f)
            << c.m_pEvent << " at " << c.m_fMusic << " and " << c.m_fSfx;
    float volume = 0.0f;
    EXPECT_EQ(m_pStudio->VcaGetVolume(music, &volume), Result::Ok);
    // The last case, Both, left this VCA at 0.5, and peak does not reset the volumes after
    // measuring.
    EXPECT_EQ(volume, 0.5f);
    EXPECT_EQ(m_pStudio->VcaSetVolume(music, -1.0f), Result::ErrInvalidParam);
}

TEST_F(StudioSystemFixture, DamagedBanksAreRefused)
{
    // After the two texts without a [Bank] heading, each entry spoils one thing in an otherwise
    // short event: the id, the mode, a clip with a field too few, a clip whose last number is 0,
    // distances the wrong way round, then a parameter with a reversed range, no maximum, an
    // unknown flag or no name.
    const char* cases[] = {
        "",
        "[NotABank]\n",
        "[Bank]\n[event:/A]\nId=not-a-guid\n",
        "[Bank]\n[event:/A]\nId={11111111-2222-3333-4444-000000000001}\nMode=4D\n",
        "[Bank]\n[event:/A]\nId={11111111-2222-3333-4444-000000000001}\nClip0=tone.wav,0,1\n",
        "[Bank]\n[event:/A]\nId={11111111-2222-3333-4444-000000000001}\nClip0=tone.wav,0,1,0\n",
        "[Bank]\n[event:/A]\nId={11111111-2222-3333-4444-000000000001}\nMinDistance=5\nMaxDistance=1\n",
        "[Bank]\n[event:/A]\nId={11111111-2222-3333-4444-000000000001}\nParameters=speed:5:1\n",
        "[Bank]\n[event:/A]\nId={11111111-2222-3333-4444-000000000001}\nParameters=speed:0\n",
        "[Bank]\n[event:/A]\nId={11111111-2222-3333-4444-000000000001}\nParameters=speed:0:1:rw\n",
        "[Bank]\n[event:/A]\nId={11111111-2222-3333-4444-000000000001}\nParameters=:0:1\n",
    };
    int n = 0;
    for (const char* text : cases)
    {
        BankHandle bank;
        const std::string path = Make("bad" + std::to_string(n++) + ".bank", text);
        EXPECT_EQ(m_pStudio->LoadBankFile(path.c_str(), &bank), Result::ErrFileBad) << text;
    }
    BankHandle bank;
    // A path where nothing was written must give its own result, apart from the one for unreadable
    // contents.
    EXPECT_EQ(m_pStudio->LoadBankFile(EnginePath(m_sFolder + "/none.bank").c_str(), &bank), Result::ErrFileNotFound);
}

TEST_F(StudioSystemFixture, ABankCutShortOfTheSectionsItDeclaresIsRefused)
{
    // Sections counts the headings after [Bank]: one bus and two events make 3. The lines end in
    // carriage return and line feed, so this bank also covers that form.
    const std::string whole = "[Bank]\r\nSections=3\r\n[bus:/Sfx]\r\n"
                              "[event:/Cut/A]\r\nId={11111111-2222-3333-4444-0000000000a1}\r\nClip0=tone.wav,0,1,1\r\n"
                              "[event:/Cut/B]\r\nId={11111111-2222-3333-4444-0000000000b1}\r\nClip0=tone.wav,0,1,1\r\n";
    struct Case
    {
        const char* m_pName;
        std::string m_sText;
        Result m_eResult;
    };
    // Cutting 5 characters leaves all three headings but ends the text at "Clip0=tone.wav,0,". The
    // answer expected is still ErrFileCutShort, not the ErrFileBad that a clip short of a field
    // gets in a bank without Sections. A fourth section against a declared 3 counts as a mismatch
    // too.
    const Case cases[] = {
        {"whole", whole, Result::Ok},
        // Cut where a section ends: every section left reads well, one of the two events is gone.
        {"cut after its first event", whole.substr(0, whole.find("[event:/Cut/B]")), Result::ErrFileCutShort},
        {"cut inside its last line", whole.substr(0, whole.size() - 5), Result::ErrFileCutShort},
        {"more sections than declared", whole + "[vca:/Extra]\r\n", Result::ErrFileCutShort},
        {"a count that is no number", "[Bank]\r\nSections=two\r\n[bus:/Sfx]\r\n", Result::ErrFileBad},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        BankHandle bank;
        // Each case gets its own file name, since loading the path of the whole bank again would
        // be answered with ErrAlreadyLoaded.
        const std::string path = Make("cut" + std::to_string(n++) + ".bank", c.m_sText);
        EXPECT_EQ(m_pStudio->LoadBankFile(path.c_str(), &bank), c.m_eResult) << c.m_pName;
    }
    EventDescriptionHandle event;
    // Asked after the refused banks, which repeat the same event paths and ids: their refusal must
    // leave the events of the bank loaded first in place.
    EXPECT_EQ(m_pStudio->GetEvent("event:/Cut/B", &event), Result::Ok) << "the whole bank's events are there";
    EXPECT_STREQ(ErrorString(Result::ErrFileCutShort), "The file ends before the contents it declares (cut short)");
}
} // namespace StudioSystemTest
