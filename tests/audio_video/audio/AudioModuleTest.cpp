// The audio module's shared state: the switches that silence sound, the allowed languages, and
// the null module's answers.
#include "audio_video/audio/AudioModule.h"

#include "audio_video/AudioTestSupport.h"
#include "kernel/files/IniFile.h"
#include "kernel/system/Process.h"
#include "kernel/text/Language.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

namespace AudioModuleTest
{
// Adds nothing to its base; it gives these tests a suite name of their own and the base's Make,
// which supplies the path of a settings file with the given content.
class AudioSwitchTest : public AudioFolderTest
{
};

// The settings file is asked first. The command line decides only when the file gives no usable
// number.
TEST_F(AudioSwitchTest, EnableSoundWinsOverTheSwitchAndOnlyADecimalValueDecides)
{
    struct Case
    {
        const char* m_pArg;
        const char* m_pIni; // null: no settings file
        bool m_bDisabled;
    };
    // The switch must match as a whole name: "-nosound=1" counts and "-nosoundx" does not. In the
    // Debug section 0 keeps sound on even against the switch, and 1 or 7 silences it without one.
    // "yes" is no number and the Audio section is not looked at, so in the last two rows the
    // switch decides.
    const Case cases[] = {
        {"-other", nullptr, false},
        {"-nosound", nullptr, true},
        {"-nosound=1", nullptr, true},
        {"-nosoundx", nullptr, false},
        {"-nosound", "[Debug]\nEnableSound=0\n", false},
        {"-other", "[Debug]\nEnableSound=1\n", true},
        {"-other", "[Debug]\nEnableSound=7\n", true},
        {"-nosound", "[Debug]\nEnableSound=yes\n", true},
        {"-nosound", "[Audio]\nEnableSound=0\n", true},
    };
    for (const Case& c : cases)
    {
        qSApplicationArgs args;
        // The first entry takes the place of the program name, so the switch under test is the
        // second of two.
        const char* argv[] = {"prog", c.m_pArg};
        args.Set(2, argv);
        qCIniFile ini;
        if (c.m_pIni)
        {
            ASSERT_TRUE(ini.Open(qCTStringRef<qChar>(Make("EngineSettings.ini", c.m_pIni).c_str())));
        }
        // A null settings pointer is a valid input and leaves the decision to the command line.
        EXPECT_EQ(qIAudioModule::ReadSoundDisabled(&args, c.m_pIni ? &ini : nullptr), c.m_bDisabled)
            << c.m_pArg << " / " << (c.m_pIni ? c.m_pIni : "no file");
    }
}

TEST(AudioModule, LanguageFollowsTheSysSlotAndOnlyAllowedLanguagesAreTaken)
{
    // The language slots are shared by the whole process. They are cleared here and again at the
    // end, so that neither this test nor a later one sees slots left by another.
    DestroyLanguageSlots();
    qCNullAudioModule module;
    // Constructing a module is enough to make it the global instance; Init is not needed for that.
    EXPECT_EQ(qIAudioModule::GetInstance(), &module);
    module.Init();
    EXPECT_EQ(module.GetLanguage(), 33u);
    EXPECT_TRUE(module.GetLanguageCode().IsEmpty());

    AddLanguageSlot("SYS"_qs, qLanguageDE);
    // The slot is read during Init, so a slot added after the first Init takes effect only through
    // this second one.
    module.Init();
    EXPECT_EQ(module.GetLanguage(), u32(qLanguageDE));

    module.SetLanguage(qLanguageFR); // never allowed
    // A refused language leaves the current one in place and does not fall back to a default.
    EXPECT_EQ(module.GetLanguage(), u32(qLanguageDE));
    for (u32 language : {u32(qLanguageFR), u32(qLanguageEN), u32(qLanguageFR)})
        module.AddAllowedLanguage(language);
    EXPECT_EQ(module.GetAllowedLanguages().GetCount(), 3u);
    module.SetLanguage(qLanguageFR);
    EXPECT_EQ(module.GetLanguage(), u32(qLanguageFR));
    // Built from data and length, so the check does not rely on a terminating zero.
    EXPECT_EQ(std::string(module.GetLanguageCode().GetData(), module.GetLanguageCode().GetLength()), "FR");
    module.Exit();
    EXPECT_TRUE(module.GetAllowedLanguages().IsEmpty());
    DestroyLanguageSlots();
}

// Volume, pause, stop and file loads report success, so callers that check the answer carry on
// without sound. Loading from memory and the spectrum report false, as there is no data to give.
TEST(AudioModule, TheNullModuleAnswersDoneWithoutSound)
{
    qCNullAudioModule module;
    EXPECT_STREQ(module.GetName(), "qCNullAudioModule");
    EXPECT_EQ(module.GetTypeId(), 0x1615u);
    qCSound sound;
    qCMusic music;
    qSSoundInstance instance;
    qSSound3dInstance instance3d;
    EXPECT_TRUE(module.SetSoundInstanceVolume(instance, 0.5f));
    EXPECT_TRUE(module.SetSoundInstancePaused(instance, true));
    EXPECT_TRUE(module.StopSoundInstance(instance));
    EXPECT_TRUE(module.SetSoundInstancePosition(instance, qCVec3(1, 2, 3)));
    EXPECT_TRUE(module.SetSoundInstanceDistances(instance, 1, 2));
    EXPECT_TRUE(module.SetSoundInstancePitch(instance));
    EXPECT_TRUE(module.LoadSound(sound, "Sounds\\Click.ogg"_qs));
    EXPECT_TRUE(module.LoadMusic(music));
    EXPECT_FALSE(module.LoadSoundFromMemory(sound, qSPcmSoundData{}));
    float spectrum[32];
    EXPECT_FALSE(module.GetSpectrum(spectrum));
    EXPECT_EQ(module.GetMusicPosition(music), 0u);
    EXPECT_EQ(module.GetSoundLength(sound), 0.0f);
    module.PlaySound3d(instance3d);
    // A play gives no channel, so code that looks at the handle sees an instance that is not
    // playing.
    EXPECT_TRUE(instance3d.m_hChannel.IsNull());
    // Volumes and the listener are not even stored.
    module.SetSoundVolume(0.25f);
    module.SetListener(qCVec3(1, 2, 3), qCVec3(0, 0, 1), qCVec3(0, 1, 0), qCVec3());
    // Still the starting values, although 0.25 and (1, 2, 3) were just set.
    EXPECT_EQ(module.GetSoundVolume(), 1.0f);
    EXPECT_EQ(module.GetListenerPosition().GetX(), 0.0f);
}
TEST(AudioModule, SoundFileNamesCarryTheLoopAnd2dFlags)
{
    struct Case
    {
        const char* m_pPath;
        bool m_bLooping, m_b2d;
    };
    // The marks stand between the name and the extension and can be combined: "Amb~L~2D.ogg" sets
    // both flags, "Click.ogg" neither.
    const Case cases[] = {
        {"Sounds\\Click.ogg", false, false},
        {"Sounds\\Wind~L.ogg", true, false},
        {"Sounds\\Menu~2D.wav", false, true},
        {"Sounds\\Amb~L~2D.ogg", true, true},
    };
    for (const Case& c : cases)
    {
        qCSound sound;
        sound.TakeFlagsFromFileName(qCTStringRef<qChar>(c.m_pPath));
        EXPECT_EQ(sound.m_bLooping, c.m_bLooping) << c.m_pPath;
        EXPECT_EQ(sound.m_b2d, c.m_b2d) << c.m_pPath;
    }
}

TEST(AudioModule, TheThreeModuleClassesAreReflectedAndOnlyTheSilentOneIsMade)
{
    EnsureMetaStarted();
    struct Case
    {
        const char* m_pName;
        u32 m_uTypeId;
        const char* m_pBase;
        bool m_bAbstract;
    };
    // An empty base name stands for a class without a reflected base. Only the null module's row
    // is not abstract, so it is the one that can be made by its meta class below.
    const Case cases[] = {
        {"qIAudioModule", 0x161D, "", true},
        {"qCNullAudioModule", 0x1615, "qIAudioModule", false},
        {"qCFModModule", 0x161F, "qIAudioModule", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        const qIMetaClass* meta = FindMetaClassByName(c.m_pName);
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->GetTypeId(), c.m_uTypeId);
        const qIMetaClass* base = meta->GetBaseClass();
        EXPECT_EQ(std::string(base ? base->GetName().CStr() : ""), c.m_pBase);
        EXPECT_EQ(meta->IsAbstract(), c.m_bAbstract);
    }
    // A made module becomes the global one while it lives; the one before comes back.
    qIAudioModule* before = qIAudioModule::GetInstance();
    const auto* meta = static_cast<const qCMetaClass*>(FindMetaClassByName("qCNullAudioModule"));
    // The instance comes back as a plain void pointer, which cannot be deleted directly; it has to
    // go back through DeleteInstance of the same meta class.
    void* made = meta->CreateInstance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(qIAudioModule::GetInstance()->GetTypeId(), 0x1615u);
    meta->DeleteInstance(made);
    // Puts the earlier module back by hand, if there was one, so that later tests find the global
    // instance as it was.
    if (before)
        before->qCTSingleton<qIAudioModule>::SetInstance();
}
} // namespace AudioModuleTest
