// The resources the game's screens name: none is empty, each lies in one of the resource folders,
// and the splash videos play in their order; the sample root holds the screens and pictures.
#include "game/menus/TkUiResources.h"

#include "audio_video/audio/SoundInstance.h"
#include "audio_video/video/Video.h"
#include "game/core/TkGameSceneTestSupport.h"
#include "kernel/system/StartHook.h"
#include "meta/MetaTestSupport.h"
#include "render/Shader.h"
#include "render/Texture.h"
#include "resources/GameStream.h"
#include "resources/GlobalResourceRef.h"
#include "ui/LocalText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

TEST(TkUiResources, EveryReferenceIsSetInAResourceFolder)
{
    const std::set<std::string> folders = {"Ui", "Levels", "Videos", "Texts", "Audio", "shaders"};
    u32 count = 0;
    const qSResourcePath* all = qTkUiResources::GetAll(count);
    ASSERT_EQ(count, 47u);
    for (u32 i = 0; i < count; ++i)
    {
        EXPECT_FALSE(all[i].IsEmpty()) << i;
        EXPECT_TRUE(folders.count(all[i].GetFolder().CStr())) << all[i].GetFolder().CStr();
    }
    EXPECT_TRUE(qSResourcePath().IsEmpty());
    const char* const order[] = {"Farrowgate", "Halvard", "Lumeth", "Aubrel"};
    for (u32 i = 0; i < qTkUiResources::kSplashCount; ++i)
    {
        EXPECT_EQ(std::string(qTkUiResources::GetSplashVideo(i).m_oVideo.GetName().CStr()), std::string(order[i]) + ".ogv");
        EXPECT_EQ(std::string(qTkUiResources::GetSplashVideo(i).m_oMusic.GetName().CStr()), std::string(order[i]) + ".ogg");
    }
    EXPECT_STREQ(qTkUiResources::GetSystemMessageLevel().GetName().CStr(), "Menus\\SystemMessageUiDesc.level.ot");
}

// The sample root holds every screen and picture of "Ui" the game names but the credits' picture
// screen.
TEST(TkUiResources, TheSampleRootHoldsTheNamedUiResources)
{
    u32 count = 0;
    const qSResourcePath* all = qTkUiResources::GetAll(count);
    for (u32 i = 0; i < count; ++i)
    {
        const std::string name = all[i].GetName().CStr();
        if (std::string(all[i].GetFolder().CStr()) != "Ui" || name == "Menus\\CreditsJandorPictureUiDesc.level.ot")
            continue;
        EXPECT_TRUE(std::filesystem::exists(SampleDataFile(("Ui\\" + name).c_str()))) << name;
    }
}

// The typed ones are global references of their resource class (the key-binding row twice: the
// settings' and the second-player menu's); the plain paths are in no list; the UI module holds its
// place among the start hooks at 2999.
TEST(TkUiResources, TheTypedOnesAreGlobalReferencesOfTheirClass)
{
    EnsureMetaStarted();
    const struct
    {
        const char* m_pFolder;
        const char* m_pName;
        const qIMetaClass* m_pClass;
        u32 m_uCount;
    } cases[] = {
        {"Videos", "Farrowgate.ogv", qCVideo::GetStaticMetaClass(), 1},
        {"Videos", "Aubrel.ogg", qCMusic::GetStaticMetaClass(), 1},
        {"shaders", "u_DecodeYUV.px.ot", qCShader::GetStaticMetaClass(), 1},
        {"Ui", "Menus\\SaveMenu.level.ot", qCGameStream::GetStaticMetaClass(), 1},
        {"Levels", "01_Village\\Zone3\\Chap1_Village_Zone3_Dam_Master.level.ot", qCGameStream::GetStaticMetaClass(), 1},
        {"Ui", "Menus\\OptionMenuKeyBindingElementUiDesc.level.ot", qCGameStream::GetStaticMetaClass(), 2},
        {"Texts", "GameOver~GAM.csv", qCLocalText::GetStaticMetaClass(), 1},
        {"Ui", "Controls\\ButtonControlsSwitch-Solo.png", qCTexture::GetStaticMetaClass(), 1},
        {"Ui", "Menus\\CreditsUiDesc.level.ot", nullptr, 0},
        {"Ui", "Menus\\EngagementModalUiDesc.level.ot", nullptr, 0},
    };
    qTGlobalResourceRefList* list = GetGlobalReferenceList();
    ASSERT_NE(list, nullptr);
    for (const auto& c : cases)
    {
        u32 found = 0;
        for (qIGlobalResourceRef* ref : *list)
        {
            if (std::string(ref->GetFolder().CStr()) != c.m_pFolder || std::string(ref->GetName().CStr()) != c.m_pName)
                continue;
            ++found;
            ref->BindClass();
            ASSERT_NE(c.m_pClass, nullptr) << c.m_pName;
            EXPECT_EQ(ref->GetResourceClass(), c.m_pClass) << c.m_pName;
        }
        EXPECT_EQ(found, c.m_uCount) << c.m_pName;
    }
    const qSInitHook& hook = qTkUiResources::GetStartHook();
    EXPECT_EQ(hook.m_uPriority, 2999u);
    ASSERT_NE(GetInitHookList(), nullptr);
    EXPECT_EQ(hook.m_pList, GetInitHookList());
}
