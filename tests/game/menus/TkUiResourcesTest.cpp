// The resources the game's screens name: none is empty, each lies in one of the resource folders,
// and the splash videos play in their order; the sample root holds the screens and pictures.
#include "game/menus/TkUiResources.h"

#include "game/core/TkGameSceneTestSupport.h"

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
