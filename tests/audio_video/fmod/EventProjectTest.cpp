// Bank sets: the file rules, bank paths beside the set, the localised lookup order, and the
// language reload that rereads every set.
#include "audio_video/fmod/EventProject.h"

#include "audio_video/AudioTestSupport.h"
#include "audio_video/fmod/FModModule.h"
#include "kernel/system/LogTestSupport.h"
#include "kernel/text/Language.h"

#include <gtest/gtest.h>

#include <string>

namespace EventProjectTest
{
std::string Bank(const std::string& events)
{
    return "[Bank]\n[bus:/Voices]\n" + events;
}

std::string Event(const std::string& path, const std::string& idTail)
{
    return "[event:/" + path + "]\nId={00000000-0000-0000-0000-" + idTail + "}\nClip0=tone.wav,0,1,1\n";
}

class EventProjectFixture : public AudioFolderTest
{
protected:
    void SetUp() override
    {
        AudioFolderTest::SetUp();
        DestroyLanguageSlots();
        AddLanguageSlot("SYS"_qs, qLanguageEN);
        m_oModule.SetOutputType(qStudio::OutputType::Offline);
        m_oModule.EnableStudio();
        m_oModule.Init();
        for (u32 language : {u32(qLanguageFR), u32(qLanguageEN), u32(qLanguageDE)})
            m_oModule.AddAllowedLanguage(language);
        Make("Audio/Bank/tone.wav", MakeSineWav(440.0f, 0.1f));
        Make("Audio/Bank/Master.bank", Bank(Event("Sample/Tone440", "000000000001")));
        Make("Audio/Bank/Voice_EN_.bank", Bank(Event("Voice_EN_/Hello", "0000000000E1") + Event("Voice_EN_/Only", "0000000000E2")));
        Make("Audio/Bank/Voice_FR_.bank", Bank(Event("Voice_FR_/Hello", "0000000000F1")));
    }
    void TearDown() override
    {
        m_oModule.Exit();
        DestroyLanguageSlots();
        AudioFolderTest::TearDown();
    }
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
    const std::string badPath = Make("Audio/Bank/Bad.bankset", "[BANKSET] \nB=Master.bank\n");
    EXPECT_FALSE(bad.LoadFile(qCTString<>(qCTStringRef<qChar>(badPath.c_str()))));
    EXPECT_TRUE(log.Contains({"Bad.bankset", "[BANKSET]"}, qSLogLevel::Error)) << log.Text();

    qCFModEventProject project;
    const std::string path = Make("Audio/Bank/Tiklins.bankset",
                                  "[BANKSET]\r\n; a comment\r\nB=Master.bank\r\nB=Master.bank\r\nB=Missing.bank\r\n"
                                  "LOCSYMBOL=_EN_\r\nB=Voice_[LOC]_.bank\r\n");
    EXPECT_TRUE(project.LoadFile(qCTString<>(qCTStringRef<qChar>(path.c_str()))));
    // Listed twice, loaded once; the missing bank is skipped.
    EXPECT_EQ(project.GetBanks().size(), 2u);
    EXPECT_EQ(project.GetBuses().size(), 1u);
    EXPECT_EQ(project.GetLocCode(), "EN");
    EXPECT_EQ(Path(project, "Sample/Tone440"), "Sample/Tone440");
    EXPECT_TRUE(log.Contains("FMOD error : (", qSLogLevel::Warn));

    EXPECT_EQ(qCFModEventProject::ResolveBankPath("Data\\Audio\\Bank\\Set.bankset", "..\\Other/./Sub//x_[LOC].bank", "FR"),
              "Data\\Audio\\Other\\Sub\\x_FR.bank");
    qCTString<qChar> name("Audio\\Old.fev"_qs);
    qCFModEventProject::GetBankSetName(name);
    EXPECT_STREQ(name.GetData(), "Audio\\Old.bankset");
}

TEST_F(EventProjectFixture, LocalisedPathsTryTheLanguageThenEnglishThenThemselves)
{
    const std::string path = Make("Audio/Bank/Tiklins.bankset",
                                  "[BANKSET]\nLOCSYMBOL=_EN_\nB=Master.bank\nB=Voice_EN_.bank\nB=Voice_FR_.bank\n");
    qCFModEventProject project;
    ASSERT_TRUE(project.LoadFile(qCTString<>(qCTStringRef<qChar>(path.c_str()))));
    EXPECT_EQ(Path(project, "event:/Voice_EN_/Hello"), "Voice_EN_/Hello");
    m_oModule.SetLanguage(qLanguageFR);
    EXPECT_EQ(m_oModule.GetLanguage(), u32(qLanguageFR));
    // The reload read the set again: the FR voice first, English where FR has none.
    EXPECT_EQ(Path(project, "event:/Voice_EN_/Hello"), "Voice_FR_/Hello");
    EXPECT_EQ(Path(project, "event:/Voice_EN_/Only"), "Voice_EN_/Only");
    qStudio::Guid english;
    ASSERT_TRUE(qStudio::ParseGuid("{00000000-0000-0000-0000-0000000000E1}", english));
    EXPECT_EQ(project.GetEventPath(project.FindEventById(english)), "Voice_FR_/Hello");
    m_oModule.SetLanguage(qLanguageDE); // no DE bank: English, then the path itself
    EXPECT_EQ(Path(project, "event:/Voice_EN_/Hello"), "Voice_EN_/Hello");

    // Unloading one set unloads the banks of every other one.
    const std::string other = Make("Audio/Bank/Other.bankset", "[BANKSET]\nB=Master.bank\n");
    qCFModEventProject second;
    second.LoadFile(qCTString<>(qCTStringRef<qChar>(other.c_str())));
    project.Unload();
    EXPECT_EQ(project.GetStudioSystem(), nullptr);
    i32 count = -1;
    m_oModule.GetStudioSystem()->GetBankCount(&count);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(project.FindEvent("Sample/Tone440"_qs).IsNull());
}

TEST_F(EventProjectFixture, ASymbolWithoutUnderscoresInItsOwnLanguageLooksUpThePathOnly)
{
    Make("Audio/Bank/Plain.bank", Bank(Event("EN/Hi", "000000000101") + Event("FR/Hi", "000000000102")));
    const std::string path = Make("Audio/Bank/Plain.bankset", "[BANKSET]\nLOCSYMBOL=EN\nB=Plain.bank\n");
    qCFModEventProject project;
    ASSERT_TRUE(project.LoadFile(qCTString<>(qCTStringRef<qChar>(path.c_str()))));
    EXPECT_EQ(Path(project, "EN/Hi"), "EN/Hi");
    m_oModule.SetLanguage(qLanguageFR);
    EXPECT_EQ(Path(project, "EN/Hi"), "FR/Hi");
}
} // namespace EventProjectTest
