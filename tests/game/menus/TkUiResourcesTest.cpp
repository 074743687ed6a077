// The resources the game's screens name: none is empty, each lies in one of the resource folders,
// and the splash videos play in their order.
#include "game/menus/TkUiResources.h"

#include <gtest/gtest.h>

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
