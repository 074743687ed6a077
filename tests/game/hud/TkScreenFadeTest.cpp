// The scene's screen fade: show requests hold the window, hides release it, and a hold keeps it
// up for at least its time.
#include "game/hud/TkScreenFade.h"

#include <gtest/gtest.h>

TEST(TkScreenFade, ShowsHoldTheWindowUntilTheLastHideAndItsHold)
{
    qCTkScreenFade fade;
    fade.Show(0.2f);
    fade.Show(0.3f);
    EXPECT_EQ(fade.GetCount(), 2);
    fade.Hide(0.2f, 0.0f);
    EXPECT_TRUE(fade.IsShown());
    fade.Hide(0.4f, 0.0f);
    EXPECT_FALSE(fade.IsShown());
    EXPECT_FLOAT_EQ(fade.GetFadeTime(), 0.4f);
    // A hide with a hold keeps the window that long, even with no holder left.
    fade.Show(0.2f);
    fade.Hide(0.5f, 0.5f);
    EXPECT_TRUE(fade.IsShown());
    fade.Update(0.3f);
    EXPECT_TRUE(fade.IsShown());
    fade.Update(0.25f);
    EXPECT_FALSE(fade.IsShown());
    // The hold outlasts its own hide only: the next last hide ends it.
    fade.Show(0.2f);
    fade.Hide(0.5f, 0.5f);
    fade.Show(0.2f);
    fade.Hide(0.3f, 0.0f);
    EXPECT_FALSE(fade.IsShown());
    // More hides than shows leave no debt; bad times fade at once.
    fade.Hide(0.1f, 0.0f);
    EXPECT_EQ(fade.GetCount(), 0);
    fade.Show(-1.0f);
    EXPECT_TRUE(fade.IsShown());
    EXPECT_EQ(fade.GetFadeTime(), 0.0f);
}

TEST(TkScreenFade, AFlashIsBlackForOneUpdateThenFadesBack)
{
    qCTkScreenFade fade;
    fade.Flash();
    EXPECT_TRUE(fade.IsShown());
    EXPECT_EQ(fade.GetFadeTime(), 0.0f);
    fade.Update(0.02f);
    EXPECT_FALSE(fade.IsShown());
    EXPECT_FLOAT_EQ(fade.GetFadeTime(), 0.5f);
    // A flash over a held screen leaves it held.
    fade.Show(0.2f);
    fade.Flash();
    fade.Update(0.02f);
    EXPECT_TRUE(fade.IsShown());
    EXPECT_EQ(fade.GetCount(), 1);
}
