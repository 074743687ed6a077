// Bank sets: the file rules, bank paths beside the set, the localised lookup order, and the
// language reload that rereads every set.
#include "audio_video/fmod/EventProject.h"

#include "audio_video/fmod/Event.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaTestSupport.h"

#include "audio_video/AudioTestSupport.h"
#include "audio_video/fmod/EventBankTestSupport.h"
#include "audio_video/fmod/FModModule.h"
#include "kernel/system/LogTestSupport.h"
#include "kernel/text/Language.h"
#include "maths/ImRenderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace EventProjectTest
{
// Each bank made here declares the same bus, so a set that loads two of them still has one bus.
std::string Bank(const std::string& events)
{
    return "[Bank]\n[bus:/Voices]\n" + events;
}

// idTail is the last group of the id and needs twelve hex digits. Two events given the same tail
// share an id, which is how Hello exists once in English and once in French.
std::string Event(const std::string& path, const std::string& idTail)
{
    return "[event:/" + path + "]\nId={00000000-0000-0000-0000-" + idTail + "}\nClip0=tone.wav,0,1,1\n";
}

// An offline module that starts in English, with one neutral bank and two voice banks. Hello is in
// both voice banks under one id, while Only is just in the English one, so the tests can tell a
// translated hit from a fallback.
class EventProjectFixture : public AudioFolderTest
{
protected:
    void SetUp() override
    {
        AudioFolderTest::SetUp();
        // Language slots outlive a test, so they are cleared before the English one is added, and
        // again in TearDown.
        DestroyLanguageSlots();
        AddLanguageSlot("SYS"_qs, qLanguageEN);
        m_oModule.SetOutputType(qStudio::OutputType::Offline);
        m_oModule.EnableStudio();
        m_oModule.Init();
        // German is allowed but gets no voice bank, which gives the lookup a language where it
        // must fall back. The casts give the list one element type.
        for (u32 language : {u32(qLanguageFR), u32(qLanguageEN), u32(qLanguageDE)})
            m_oModule.AddAllowedLanguage(language);
        Make("Audio/Bank/tone.wav", MakeSineWav(440.0f, 0.1f));
        Make("Audio/Bank/Master.bank", Bank(Event("Sample/Tone440", "000000000001")));
        Make("Audio/Bank/Voice_EN_.bank", Bank(Event("Voice_EN_/Hello", "0000000000E1") + Event("Voice_EN_/Only", "0000000000E2")));
        Make("Audio/Bank/Voice_FR_.bank", Bank(Event("Voice_FR_/Hello", "0000000000E1")));
    }
    void TearDown() override
    {
        // The module exits before the language slots are removed.
        m_oModule.Exit();
        DestroyLanguageSlots();
        AudioFolderTest::TearDown();
    }
    // Looks an event up and asks the set for the path of what it found, so the result names the
    // event really chosen: under French, "Voice_EN_/Hello" can answer "Voice_FR_/Hello". An empty
    // result means no event.
    std::string Path(qCFModEventProject& project, const char* event)
    {
        const qStudio::EventDescriptionHandle found = project.FindEvent(qCTStringRef<qChar>(event));
        return found.IsNull() ? "" : project.GetEventPath(found);
    }

    qCFModModule m_oModule;
};

TEST_F(EventProjectFixture, TheHeaderMustMatchExactlyAndBanksLoadOnceBesideTheSet)
{
    CLogCapture log;
    qCFModEventProject bad;
    // The header has one space after the bracket, which is enough for the set to be refused.
    const std::string badPath = Make("Audio/Bank/Bad.bankset", "[BANKSET] \nB=Master.bank\n");
    EXPECT_FALSE(bad.LoadFile(qCTString<>(qCTStringRef<qChar>(badPath.c_str()))));
    EXPECT_TRUE(log.Contains({"Bad.bankset", "[BANKSET]"}, qSLogLevel::Error)) << log.Text();

    qCFModEventProject project;
    // Uses CRLF line ends and a comment line, which must not disturb the reading. The symbol _EN_
    // yields the code EN, so the last entry loads Voice_EN_.bank; with Master.bank that makes two
    // banks.
    const std::string path = Make("Audio/Bank/Tiklins.bankset",
                                  "[BANKSET]\r\n; a comment\r\nB=Master.bank\r\nB=Master.bank\r\nB=Missing.bank\r\n"
                                  "LOCSYMBOL=_EN_\r\nB=Voice_[LOC]_.bank\r\n");
    EXPECT_TRUE(project.LoadFile(qCTString<>(qCTStringRef<qChar>(path.c_str()))));
    // Listed twice, loaded once; the missing bank is skipped.
    EXPECT_EQ(project.GetBanks().size(), 2u);
    // Both loaded banks declare bus:/Voices, and the set lists it once.
    EXPECT_EQ(project.GetBuses().size(), 1u);
    EXPECT_EQ(project.GetLocCode(), "EN");
    EXPECT_EQ(Path(project, "Sample/Tone440"), "Sample/Tone440");
    EXPECT_TRUE(log.Contains({"Tiklins.bankset", "Missing.bank", "File not found"}, qSLogLevel::Error)) << log.Text();
    EXPECT_TRUE(log.Contains({"Tiklins.bankset", "Master.bank", "loaded already"}, qSLogLevel::Warn)) << log.Text();

    // Each row gives the path of the set, the working folder and the expected bank path, for one
    // and the same bank entry and the code FR.
    const struct
    {
        const char* m_pSet;
        const char* m_pWorking;
        const char* m_pExpected;
    } paths[] = {
        {"Data\\Audio\\Bank\\Set.bankset", "", "Data\\Audio\\Other\\Sub\\x_FR.bank"},
        // Loaded relative to the working folder when both share the root.
        {"\\home\\u\\Data\\Audio\\Bank\\Set.bankset", "\\home\\u\\", "Data\\Audio\\Other\\Sub\\x_FR.bank"},
        {"\\home\\u\\Data\\Audio\\Bank\\Set.bankset", "\\home\\v\\run\\", "..\\..\\u\\Data\\Audio\\Other\\Sub\\x_FR.bank"},
        {"Data\\Audio\\Bank\\Set.bankset", "\\home\\u\\", "Data\\Audio\\Other\\Sub\\x_FR.bank"},
    };
    // The entry's ".." removes Bank, the "." and the doubled slash vanish, slashes become
    // backslashes and [LOC] becomes FR. In the third row the two paths share just \home, so two
    // steps lead up from v\run before u\Data follows. A set path without a root, as in the last
    // row, is not changed by the working folder.
    for (const auto& c : paths)
        EXPECT_EQ(qCFModEventProject::ResolveBankPath(c.m_pSet, "..\\Other/./Sub//x_[LOC].bank", "FR", c.m_pWorking),
                  c.m_pExpected)
            << c.m_pSet << " from " << c.m_pWorking;
    // The name is rewritten in place: the old extension is replaced and the folder stays.
    qCTString<qChar> name("Audio\\Old.fev"_qs);
    qCFModEventProject::GetBankSetName(name);
    EXPECT_STREQ(name.GetData(), "Audio\\Old.bankset");
}

// The bank is missing on purpose: the error quotes the path used for loading, which must start at
// Bank because the working folder is Audio. The set itself still loads.
TEST_F(EventProjectFixture, BanksAreLoadedByTheirPathFromTheWorkingFolder)
{
    const std::string path = Make("Audio/Bank/Tiklins.bankset", "[BANKSET]\nB=Missing.bank\n");
    // The working folder belongs to the whole process, so it is put back before the last check.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(m_sFolder + "/Audio");
    CLogCapture log;
    qCFModEventProject project;
    EXPECT_TRUE(project.LoadFile(qCTString<>(qCTStringRef<qChar>(path.c_str()))));
    std::filesystem::current_path(before);
    EXPECT_TRUE(log.Contains("bank \"Bank\\Missing.bank\" is not loaded", qSLogLevel::Error)) << log.Text();
}

TEST_F(EventProjectFixture, FailingBanksAndBankSetsAreNamedWithWhy)
{
    Make("Audio/Bank/Zeroed.bank", std::string(256, '\0'));
    // Writing a file below it turns Folder.bankset into a folder, for the last case of this test.
    const std::string folder = Make("Audio/Bank/Folder.bankset/keep", "");
    // m_bLoads is the expected result of LoadFile. An unreadable bank, or a set cut off after its
    // header, is logged as an error but still loads; a set without the header does not.
    const struct
    {
        const char* m_pName;
        std::string m_sText;
        bool m_bLoads;
        const char* m_pFile; // the failing file, then why
        const char* m_pWhy;
    } cases[] = {
        {"Zeroed.bankset", "[BANKSET]\nB=Zeroed.bank\n", true, "Zeroed.bank\"", "could not be read"},
        {"Cut.bankset", "[BANKSET]\nLOCSYM", true, "Cut.bankset", "lists no bank"},
        {"Nothing.bankset", std::string(256, '\0'), false, "Nothing.bankset", "[BANKSET]"},
    };
    for (const auto& c : cases)
    {
        // A fresh capture for each case, so a message from an earlier one cannot satisfy the
        // check.
        CLogCapture log;
        qCFModEventProject project;
        const std::string path = Make(std::string("Audio/Bank/") + c.m_pName, c.m_sText);
        EXPECT_EQ(project.LoadFile(qCTString<>(qCTStringRef<qChar>(path.c_str()))), c.m_bLoads) << c.m_pName;
        EXPECT_TRUE(log.Contains({c.m_pName, c.m_pFile, c.m_pWhy}, qSLogLevel::Error)) << log.Text();
    }
    CLogCapture log;
    qCFModEventProject removed, aFolder;
    EXPECT_FALSE(removed.LoadFile(qCTString<>(qCTStringRef<qChar>(EnginePath(m_sFolder + "/Audio/Bank/Gone.bankset").c_str()))));
    EXPECT_TRUE(log.Contains({"Gone.bankset", "not found"}, qSLogLevel::Error)) << log.Text();
    // Cuts the five characters of "/keep" to get the path of the folder itself.
    const std::string folderPath = folder.substr(0, folder.size() - 5);
    EXPECT_FALSE(aFolder.LoadFile(qCTString<>(qCTStringRef<qChar>(folderPath.c_str()))));
    EXPECT_TRUE(log.Contains({"Folder.bankset", "folder"}, qSLogLevel::Error)) << log.Text();
}

TEST_F(EventProjectFixture, LocalisedPathsTryTheLanguageThenEnglishThenThemselves)
{
    // Both voice banks are listed by their full names, without [LOC], so they are loaded together
    // in every language. What changes with the language is the lookup, which puts the current code
    // in place of EN in _EN_.
    const std::string path = Make("Audio/Bank/Tiklins.bankset",
                                  "[BANKSET]\nLOCSYMBOL=_EN_\nB=Master.bank\nB=Voice_EN_.bank\nB=Voice_FR_.bank\n");
    qCFModEventProject project;
    ASSERT_TRUE(project.LoadFile(qCTString<>(qCTStringRef<qChar>(path.c_str()))));
    // The lookup accepts the "event:/" prefix, and the path that comes back has none.
    EXPECT_EQ(Path(project, "event:/Voice_EN_/Hello"), "Voice_EN_/Hello");
    m_oModule.SetLanguage(qLanguageFR);
    EXPECT_EQ(m_oModule.GetLanguage(), u32(qLanguageFR));
    // The reload read the set again: the FR voice first, English where FR has none.
    EXPECT_EQ(Path(project, "event:/Voice_EN_/Hello"), "Voice_FR_/Hello");
    EXPECT_EQ(Path(project, "event:/Voice_EN_/Only"), "Voice_EN_/Only");
    // Both Hello events carry this id, so a lookup by id has to choose between them too, and
    // French wins here as it does by path.
    qStudio::Guid english;
    ASSERT_TRUE(qStudio::ParseGuid("{00000000-0000-0000-0000-0000000000E1}", english));
    EXPECT_EQ(project.GetEventPath(project.FindEventById(english)), "Voice_FR_/Hello");
    m_oModule.SetLanguage(qLanguageDE); // no DE bank: English, then the path itself
    EXPECT_EQ(Path(project, "event:/Voice_EN_/Hello"), "Voice_EN_/Hello");

    // Unloading one set unloads the banks of every other one.
    const std::string other = Make("Audio/Bank/Other.bankset", "[BANKSET]\nB=Master.bank\n");
    // This set lists only Master.bank, yet unloading the first set must leave the module with no
    // bank at all, its own included.
    qCFModEventProject second;
    second.LoadFile(qCTString<>(qCTStringRef<qChar>(other.c_str())));
    project.Unload();
    EXPECT_EQ(project.GetStudioSystem(), nullptr);
    // Starts at -1 so that a call that writes nothing cannot pass for a count of 0.
    i32 count = -1;
    m_oModule.GetStudioSystem()->GetBankCount(&count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(project.FindEvent("Sample/Tone440"_qs).IsNull());
}

TEST_F(EventProjectFixture, ASymbolWithoutUnderscoresInItsOwnLanguageLooksUpThePathOnly)
{
    // One bank holds both languages, told apart by the folder name alone. In English, replacing EN
    // by EN leaves "EN/Hi" as it was; in French the same request becomes "FR/Hi".
    Make("Audio/Bank/Plain.bank", Bank(Event("EN/Hi", "000000000101") + Event("FR/Hi", "000000000102")));
    const std::string path = Make("Audio/Bank/Plain.bankset", "[BANKSET]\nLOCSYMBOL=EN\nB=Plain.bank\n");
    qCFModEventProject project;
    ASSERT_TRUE(project.LoadFile(qCTString<>(qCTStringRef<qChar>(path.c_str()))));
    EXPECT_EQ(Path(project, "EN/Hi"), "EN/Hi");
    m_oModule.SetLanguage(qLanguageFR);
    EXPECT_EQ(Path(project, "EN/Hi"), "FR/Hi");
}
// Adds a loaded set with an event that plays until it is stopped, and one list in which listeners
// and owners of instances record what they are told, in order.
class EventFixture : public EventProjectFixture
{
protected:
    void SetUp() override
    {
        EventProjectFixture::SetUp();
        // Clip0 starts with 1 here and with 0 in Event(): this clip repeats until stopped, where
        // the others end after the 0.1 s of the wave. The fade-out takes 0.2 s, or 20 steps of
        // Run.
        Make("Audio/Bank/Fade.bank", "[Bank]\n[event:/Sample/Fade]\nId={00000000-0000-0000-0000-000000000F0D}\n"
                                     "FadeOut=0.2\nClip0=tone.wav,1,1,1\n");
        // [LOC] is filled in when the set is read, so just one voice bank is loaded at a time and
        // a language change swaps it for another.
        const std::string path = Make("Audio/Bank/Tiklins.bankset", "[BANKSET]\nLOCSYMBOL=_EN_\nB=Master.bank\n"
                                                                    "B=Voice_[LOC]_.bank\nB=Fade.bank\n");
        ASSERT_TRUE(m_oProject.LoadFile(qCTString<>(qCTStringRef<qChar>(path.c_str()))));
    }
    // The event gets its set first, then its path, and is loaded last, when both are known.
    void Use(qCFModEvent& event, const char* path)
    {
        event.SetResolvedProject(&m_oProject);
        event.SetEventByPath(qCTStringRef<qChar>(path));
        event.Load();
    }
    void Run(u32 frames) { RunModule(m_oModule, frames); }
    // The object pointer is the list of reasons. Listeners add the bare reason and the owner adds
    // 100 to it, so {0, 101} reads as a listener told 0, then the owner told 1.
    static void Listen(void* object, qCFModEventInstance*, u32 reason) { static_cast<std::vector<u32>*>(object)->push_back(reason); }
    static void Own(void* object, qCFModEventInstance*, u32 reason) { static_cast<std::vector<u32>*>(object)->push_back(100 + reason); }
    // Call it before playing. The owner is replaced, so it does not suit a pooled instance, whose
    // owner is the set.
    void Watch(qCFModEventInstance& holder)
    {
        holder.m_vListeners.Append({&m_vReasons, &Listen});
        holder.m_oOwner = {&m_vReasons, &Own};
    }

    qCFModEventProject m_oProject;
    std::vector<u32> m_vReasons;
};

// Loading succeeds without a set but finds no description. The name is then built from the id,
// playing fails and the distances read 0.
TEST_F(EventFixture, AnEventWithoutProjectLoadsAndShowsItsId)
{
    qCFModEvent event;
    ASSERT_TRUE(qStudio::ParseGuid("{00000000-0000-0000-0000-0000000000ab}", event.m_oId));
    event.Load();
    EXPECT_TRUE(event.IsLoaded());
    EXPECT_TRUE(event.GetDescription().IsNull());
    qCTString<qChar> name;
    event.GetDisplayName(name);
    EXPECT_STREQ(name.GetData(), "ID-{00000000-0000-0000-0000-0000000000ab} (Project not loaded)");
    qCFModEvent2dInstance holder;
    EXPECT_FALSE(event.Play2d(holder));
    EXPECT_EQ(event.GetMinDistance(), 0.0f);
}

TEST_F(EventFixture, APlayedInstanceIsReleasedOnStoppedAndItsOwnersAreTold)
{
    qCFModEvent event;
    Use(event, "Sample/Tone440");
    EXPECT_NEAR(event.GetLength(), 0.1f, 1e-6f);
    qCTString<qChar> name;
    event.GetDisplayName(name);
    EXPECT_STREQ(name.GetData(), "Sample/Tone440");
    qCFModEvent2dInstance holder;
    Watch(holder);
    ASSERT_TRUE(event.Play2d(holder));
    // 30 steps are 0.3 s, well past the 0.1 s tone, so the end has been reported and the holder is
    // empty.
    Run(30);
    EXPECT_FALSE(holder.HasInstance());
    EXPECT_EQ(m_vReasons, (std::vector<u32>{0, 101}));

    // Attaching over a playing instance stops and releases the old one at once.
    ASSERT_TRUE(event.Play2d(holder));
    // Taken before Prepare2d, which puts a new instance into the holder.
    const qStudio::EventInstanceHandle first = holder.GetInstance();
    ASSERT_TRUE(event.Prepare2d(holder));
    // Right after the call the old handle may still be valid, but it must then already be stopped.
    // The two steps that follow let the release finish, after which the handle is invalid.
    EXPECT_FALSE(m_oModule.GetStudioSystem()->IsInstanceValid(first) &&
                 [&] {
                     qStudio::PlaybackState state;
                     m_oModule.GetStudioSystem()->InstanceGetPlaybackState(first, &state);
                     return state != qStudio::PlaybackState::Stopped;
                 }());
    Run(2);
    EXPECT_FALSE(m_oModule.GetStudioSystem()->IsInstanceValid(first));
}

TEST_F(EventFixture, AFadeOutStopReleasesOnlyWhenTheStopIsReported)
{
    qCFModEvent event;
    Use(event, "Sample/Fade");
    qCFModEvent2dInstance holder;
    Watch(holder);
    ASSERT_TRUE(event.Play2d(holder));
    Run(5);
    // false lets the fade-out run. After 5 more steps, 0.05 s of the 0.2 s, the instance is still
    // held; 30 further steps take it past the end.
    EXPECT_TRUE(holder.Stop(false));
    EXPECT_TRUE(holder.HasInstance());
    Run(5);
    EXPECT_TRUE(holder.HasInstance());
    Run(30);
    EXPECT_FALSE(holder.HasInstance());
    EXPECT_EQ(m_vReasons, (std::vector<u32>{0, 101}));

    // Unmanaged: no callbacks; the owner releases it.
    m_vReasons.clear();
    qCFModEvent2dInstance unmanaged;
    // Set before playing. Even an immediate stop followed by updates then leaves the instance in
    // the holder and tells nobody until Release is called.
    unmanaged.m_bUnmanaged = true;
    Watch(unmanaged);
    ASSERT_TRUE(event.Play2d(unmanaged));
    unmanaged.Stop(true);
    Run(3);
    EXPECT_TRUE(unmanaged.HasInstance());
    EXPECT_TRUE(m_vReasons.empty());
    unmanaged.Release();
    EXPECT_EQ(m_vReasons, (std::vector<u32>{0, 101}));

    // Released on request: the listeners hear reason 1, as the owner does.
    m_vReasons.clear();
    // Release emptied the holder but left its listeners and owner in place, so it can be played
    // again without another Watch.
    ASSERT_TRUE(event.Play2d(unmanaged));
    unmanaged.ReleaseByRequest();
    EXPECT_FALSE(unmanaged.HasInstance());
    EXPECT_EQ(m_vReasons, (std::vector<u32>{1, 101}));
}

TEST_F(EventFixture, AFailedStartIsToldWithReasonTwo)
{
    // The clip names a wave that was never made.
    Make("Audio/Bank/Broken.bank", "[Bank]\n[event:/Broken]\nId={00000000-0000-0000-0000-0000000000BB}\nClip0=gone.wav,0,1,1\n");
    const std::string path = Make("Audio/Bank/Broken.bankset", "[BANKSET]\nB=Broken.bank\n");
    qCFModEventProject broken;
    ASSERT_TRUE(broken.LoadFile(qCTString<>(qCTStringRef<qChar>(path.c_str()))));
    qCFModEvent event;
    event.SetResolvedProject(&broken);
    event.SetEventByPath("Broken"_qs);
    event.Load();
    qCFModEvent2dInstance holder;
    Watch(holder);
    // Starting still succeeds: the failure shows up in the updates that follow, where the listener
    // hears 2 and the owner hears 1, as after a normal end.
    ASSERT_TRUE(event.Play2d(holder));
    Run(2);
    EXPECT_FALSE(holder.HasInstance());
    EXPECT_EQ(m_vReasons, (std::vector<u32>{2, 101}));
}

TEST_F(EventFixture, ALanguageChangeRebindsRegisteredEventsAndTheStoredFormRoundTrips)
{
    qCFModEvent event;
    Use(event, "Voice_EN_/Hello");
    EXPECT_EQ(m_oProject.GetEventPath(event.GetDescription()), "Voice_EN_/Hello");
    // The event is not touched here. The set is read again and binds its registered events anew,
    // so the same object now describes the French voice.
    m_oModule.SetLanguage(qLanguageFR);
    EXPECT_EQ(m_oProject.GetEventPath(event.GetDescription()), "Voice_FR_/Hello");
    // Rebinding must not register the event a second time.
    EXPECT_EQ(m_oProject.GetRegisteredEvents().size(), 1u);

    event.m_bRandomPitch = true;
    event.SetDistanceOverride(true, 2.0f, 9.0f);
    const std::string bytes = SaveAsBinary(event);
    qCFModEvent copy;
    ASSERT_TRUE(LoadFromBinary(copy, bytes));
    EXPECT_EQ(copy.m_oId, event.m_oId);
    EXPECT_TRUE(copy.m_bRandomPitch);
    // -1 is the default lower bound, never set by this test, so it has to survive saving and
    // loading.
    EXPECT_EQ(copy.m_afPitchRange[0], -1.0f);
    EXPECT_EQ(copy.GetMaxDistance(), 9.0f);
    // Random pitch over the default range: a draw below 0 is refused by the layer, never passed on.
    qCFModEvent2dInstance holder;
    // The range starts below 0, so several draws make it likely that a negative one occurs; each
    // start must succeed all the same.
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(event.Play2d(holder));
}
// Pooled holders belong to the set. The tone's holder is not even kept by the test, since the set
// takes it back when the tone ends.
TEST_F(EventFixture, PooledInstancesGoBackToTheSetWhenTheyStopOrItUnloads)
{
    qCFModEvent tone, fade;
    Use(tone, "Sample/Tone440");
    Use(fade, "Sample/Fade");
    ASSERT_TRUE(tone.Play2d(*m_oProject.AllocPooled2dInstance()));
    qCFModEvent3dInstance* looping = m_oProject.AllocPooled3dInstance();
    // Watch would replace the owner, and the set would no longer learn that the instance is free.
    looping->m_vListeners.Append({&m_vReasons, &Listen}); // the owner stays the set
    ASSERT_TRUE(fade.Play3d(*looping, qCVec3(1, 0, 0)));
    EXPECT_EQ(m_oProject.GetPooledCount(), 2u);
    Run(30);
    EXPECT_EQ(m_oProject.GetPooledCount(), 1u); // the tone ended, the loop plays on
    m_oProject.Unload();
    EXPECT_EQ(m_oProject.GetPooledCount(), 0u);
    // Unloading ends the loop with reason 0. No 101 follows, because the owner that was told is
    // the set and not this test.
    EXPECT_EQ(m_vReasons, (std::vector<u32>{0}));
}

// Counts the spheres the distance drawing asks for.
class SphereRecorder : public qCImRenderer
{
public:
    // Keeps every radius in drawing order, but just the colour of the last sphere.
    void DrawSphere(const qSImSphere& sphere, const qSImDrawParams& params) override
    {
        m_vRadii.push_back(sphere.m_fRadius);
        m_oColour = params.m_oColor;
    }
    std::vector<float> m_vRadii;
    qCColor m_oColour;
};

TEST_F(EventFixture, EventsAreEnumeratedRestartedAndTheirInstancesAnswer)
{
    // Master (Tone440), Voice_EN_ (Hello, Only), Fade: four events indexed in bank order.
    qCTVector<qCTString<qChar>> paths;
    m_oProject.ListEventPaths(paths);
    ASSERT_EQ(paths.GetCount(), 4u);
    EXPECT_EQ(std::string(paths[0].CStr()), "Sample/Tone440");
    EXPECT_EQ(std::string(paths[3].CStr()), "Sample/Fade");
    // Index and event must lead back to each other. One past the end gives a null handle, and a
    // null handle gives -1.
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(m_oProject.GetEventIndex(m_oProject.GetEventAt(i)), i32(i));
    EXPECT_TRUE(m_oProject.GetEventAt(4).IsNull());
    EXPECT_EQ(m_oProject.GetEventIndex({}), -1);

    // Placed in a set of its own, so that the four events counted above stay as they are. Its
    // distances, 2 and 30, are the radii expected from the drawing, the nearer first.
    Make("Audio/Bank/Space.bank", "[Bank]\n[parameter:/speed]\nValue=0\n[event:/Sample/Space]\n"
                                  "Id={00000000-0000-0000-0000-00000000005A}\nMode=3D\nMinDistance=2\nMaxDistance=30\n"
                                  "Parameters=speed\nClip0=tone.wav,1,1,1\n");
    qCFModEventProject space;
    ASSERT_TRUE(space.LoadFile(qCTString<>(qCTStringRef<qChar>(Make("Audio/Bank/Space.bankset", "[BANKSET]\nB=Space.bank\n").c_str()))));
    qCFModEvent event;
    event.SetResolvedProject(&space);
    event.SetEventByPath("Sample/Space"_qs);
    event.Load();
    EXPECT_TRUE(event.IsResolvable());
    SphereRecorder spheres;
    event.DebugDrawDistances(qCVec3(1, 2, 3), spheres, qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(spheres.m_vRadii, (std::vector<float>{2.0f, 30.0f}));
    EXPECT_EQ(spheres.m_oColour.m_fG, 0.0f);

    // Played a while, then restarted: the timeline is back at its start.
    qCFModEventXdInstance holder;
    ASSERT_TRUE(event.PlayXd(holder, qCVec3(4, 5, 6)));
    // 20 steps are 0.2 s, which leaves room above the 0.1 s asked of the timeline.
    Run(20);
    const qStudio::EventInstanceHandle first = holder.GetInstance();
    EXPECT_TRUE(IsInstancePlaying(first));
    EXPECT_GT(GetInstanceTimelinePosition(first), 0.1f);
    qCVec3 position, velocity;
    GetInstanceAttributes(first, position, velocity);
    EXPECT_EQ(position.GetY(), 5.0f);
    EXPECT_FALSE(IsInstance2d(first));
    EXPECT_EQ(GetInstancePath(first), "Sample/Space");
    EXPECT_TRUE(SetInstanceVolume(first, 0.5f));
    EXPECT_EQ(GetInstanceVolume(first), 0.5f);
    EXPECT_TRUE(SetInstanceParameter(first, "speed", 2.0f));
    EXPECT_FALSE(SetInstanceParameter(first, "none", 2.0f));
    qCTVector<qSFModParameterEntry> listed, bound;
    ListInstanceParameters(first, listed);
    ASSERT_EQ(listed.GetCount(), 1u);
    EXPECT_EQ(std::string(listed[0].m_sName.CStr()), "speed");
    qCTVector<qCTString<qChar>> names;
    names.Append(qCTString<qChar>("speed"_qs));
    // Binding succeeds only if each name is found: "speed" alone does, "speed" with "none" does
    // not.
    EXPECT_TRUE(BindInstanceParameters(first, names, bound));
    names.Append(qCTString<qChar>("none"_qs));
    EXPECT_FALSE(BindInstanceParameters(first, names, bound));
    qCFModEvent3dInstance other;
    ASSERT_TRUE(event.PlayFromStartAt(other, qCVec3()));
    // Compares the events behind two handles, which are separate instances here.
    EXPECT_TRUE(IsSameEvent(first, other.GetInstance()));
    event.RestartXd(holder, qCVec3(7, 8, 9));
    // Restarting makes a new instance instead of rewinding, so a handle taken earlier no longer
    // stands for what the holder plays.
    EXPECT_NE(holder.GetInstance(), first);
    EXPECT_EQ(GetInstanceTimelinePosition(holder.GetInstance()), 0.0f);
    holder.m_bIs2d = true;
    holder.SetPositionIfHeld(qCVec3(0, 0, 0)); // a 2D use ignores positions
    GetInstanceAttributes(holder.GetInstance(), position, velocity);
    // Still the 8 given to RestartXd; had the 2D holder passed the new position on, it would be 0.
    EXPECT_EQ(position.GetY(), 8.0f);
    // A null handle is tolerated: setting reports failure and reading gives 0.
    EXPECT_FALSE(SetInstanceVolume({}, 0.5f));
    EXPECT_EQ(GetInstanceVolume({}), 0.0f);
    event.Unload();
    holder.Stop(true);
    other.Stop(true);

    // The path player tells its delegate once the event ended; the default archive is refused.
    qCFModEventPathPlayer player;
    std::vector<u32> done;
    player.m_pCompletionObject = &done;
    // The lambda captures nothing, as it must to become a plain function pointer; the list reaches
    // it through m_pCompletionObject.
    player.m_pCompletion = [](void* object, qCFModEventPathPlayer*, u32 reason) {
        static_cast<std::vector<u32>*>(object)->push_back(reason);
    };
    player.m_rProject.GetPointer() = &m_oProject;
    player.m_sEventPath = "Sample/Tone440"_qs;
    ASSERT_TRUE(player.Play());
    EXPECT_TRUE(player.IsPlaying());
    Run(30);
    EXPECT_EQ(done, (std::vector<u32>{0}));
    EXPECT_FALSE(player.IsPlaying());
    // The same player is used again with a path the set does not hold, and Play reports that by
    // its result.
    player.m_sEventPath = "Sample/None"_qs;
    EXPECT_FALSE(player.Play());
    qCFModEventPathPlayer fromDefault;
    fromDefault.m_rProject.Set(">DEFARCHIVE"_qs, "Tiklins.bankset"_qs);
    EXPECT_FALSE(fromDefault.Play());
    player.Stop();
    space.Unload();
}

// Needs no module or bank, just the meta system, since the reference is read and never resolved.
TEST(EventReference, EveryStoredVersionReadsItsOwnFields)
{
    EnsureMetaStarted();
    // The fields each version adds, after the version, the bank set and the event path.
    const std::string id = "u|m_u32Val1=1780219905\nu|m_u32Val2=1073741824\nu|m_u32Val3=128\nu|m_u32Val4=33554432\n";
    const std::string reserved = "b|Reserved=1\n";
    const std::string pitchAndDistances = "b|RandomPitch=1\nb|DistanceOverride=1\nf|PitchMin=0.5\nf|PitchMax=2\n"
                                          "f|MinDistance=2\nf|MaxDistance=30\n";
    const std::string unused = "f|Unused=7\nf|Unused=7\nf|Unused=7\n";
    for (u32 version = 0; version <= 4; ++version)
    {
        SCOPED_TRACE(version);
        // Builds the saved text by hand. The four backslashes in the source are two in the text,
        // and the reader turns those into the single one expected below.
        std::string text = "//QPROJECT qCTextSaver\n//V1.15\n//FLAGS=0\n*Classes=2\n*Class0=qCFModEvent[8810](1.0)<[1941868]\n"
                           "*Class1=qISerializable[1941868](1.0)\n*Objects=0\nObject=C0\n{\nu|Version=" +
                           std::to_string(version) + "\ns|(null)=Audio\ns|(null)=Bank\\\\Tiklins.bankset\ns|EventPath=x\n";
        // Fields follow the order in which they are read, not the order in which versions added
        // them: the id belongs to version 4 yet comes first. Version 2, for example, has the
        // reserved flag, then pitch and distances, but neither id nor unused values.
        text += (version > 3 ? id : "") + (version >= 1 ? reserved : "") + (version >= 2 ? pitchAndDistances : "") +
                (version >= 3 ? unused : "") + "}\n";
        // A new event for each version, so that fields missing from the text show their defaults
        // and not values of the previous pass.
        qCFModEvent event;
        ASSERT_TRUE(LoadFromText(event, text)) << text;
        EXPECT_EQ(std::string(event.m_rProject.GetName().CStr()), "Bank\\Tiklins.bankset");
        EXPECT_EQ(event.IsIdEmpty(), version < 4);
        EXPECT_EQ(event.m_bReserved, version >= 1);
        EXPECT_EQ(event.m_bRandomPitch, version >= 2);
        // Before version 2 the upper pitch bound keeps its default of 1 and the distance stays 0;
        // from then on the stored 2 and 30 are read.
        EXPECT_EQ(event.m_afPitchRange[1], version >= 2 ? 2.0f : 1.0f);
        EXPECT_EQ(event.GetMaxDistance(), version >= 2 ? 30.0f : 0.0f);
    }
}
} // namespace EventProjectTest
