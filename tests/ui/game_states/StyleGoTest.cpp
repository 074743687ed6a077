/*
 * Checks that style and animation objects offer their data under their name while they are in a
 * scene, and that a style object survives being written to text and read back. Lookups happen at
 * each call: the first live object of a name wins, the next one takes over when it leaves, and a
 * description without a live match uses its own style.
 */
#include "ui/game_states/StyleGo.h"

#include "app/SettingsTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "ui/elements/ScrollDesc.h"
#include "ui/navigation/ElementAnimGo.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct StyleGoTest : ::testing::Test
{
    // Runs once before the first test of the suite, since streaming the objects needs the meta
    // system.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};
} // namespace

TEST_F(StyleGoTest, AStyleIsSharedUnderTheObjectsNameOnlyWhileItIsInAScene)
{
    qCUISplitPictureDesc split;
    // Links the description to a shared style by name. Until an object of that name enters a
    // scene, the description's own style is used.
    split.m_sStyleName = "Frame";
    qCUISplitPictureStyleGo first, second;
    first.SetName("Frame"_qs);
    second.SetName("Frame"_qs);
    first.m_oStyle.m_uTilesX = 3;
    EXPECT_EQ(first.GetStyle(), &first.m_oStyle);
    EXPECT_EQ(&split.GetSplitStyle(), &split.m_oStyle);

    first.OnEnterScene();
    second.OnEnterScene();
    EXPECT_EQ(&split.GetSplitStyle(), &first.m_oStyle) << "the first to enter";
    first.SetName("Renamed"_qs);
    EXPECT_EQ(&split.GetSplitStyle(), &first.m_oStyle) << "the name is taken on entry";
    // The exit removes the entry made under "Frame" although the object now has another name; the
    // second object then takes its place.
    first.OnExitScene();
    EXPECT_EQ(&split.GetSplitStyle(), &second.m_oStyle);
    second.OnExitScene();
    EXPECT_EQ(&split.GetSplitStyle(), &split.m_oStyle) << "none live: its own";

    // A text style of the same name is not a split picture style.
    qCUITextStyleGo text;
    text.SetName("Frame"_qs);
    text.OnEnterScene();
    EXPECT_EQ(&split.GetSplitStyle(), &split.m_oStyle);
    text.OnExitScene();
}

TEST_F(StyleGoTest, AnimationsAreSharedWhileTheirObjectIsInAScene)
{
    qC2dElementAnimGo first, second;
    first.SetName("Pop"_qs);
    second.SetName("Pop"_qs);
    first.OnEnterScene();
    second.OnEnterScene();
    EXPECT_EQ(qC2dElementAnimMgr::Get().FindAnim("Pop"_qs), &first.m_oAnim);
    first.OnExitScene();
    EXPECT_EQ(qC2dElementAnimMgr::Get().FindAnim("Pop"_qs), &second.m_oAnim);
    second.OnExitScene();
    EXPECT_EQ(qC2dElementAnimMgr::Get().FindAnim("Pop"_qs), nullptr);
}

TEST_F(StyleGoTest, StyleObjectsStreamTheirStyle)
{
    qCUITextStyleGo written;
    written.m_oStyle.m_fRelativeHeight = 0.125f;
    written.m_oEditionParams.m_fRatio = 0.5f;
    const std::string text = SaveToText(written);
    qCUITextStyleGo read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    EXPECT_FLOAT_EQ(read.m_oStyle.m_fRelativeHeight, 0.125f);
    EXPECT_FLOAT_EQ(read.m_oEditionParams.m_fRatio, 0.5f);
}
