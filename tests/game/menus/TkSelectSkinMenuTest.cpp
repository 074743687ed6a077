// The skin select screen above the root state, without its description: the set in use decides
// which two sets show and which slot has the focus; pressing a slot dresses the four characters at
// once and closes with a positive result after the confirmation second; scrolling moves one set;
// back closes without a change.
#include "game/menus/TkSelectSkinMenuGs.h"

#include "game/core/TkGameSceneTestSupport.h"
#include "game/progression/TkProgressionContexts.h"
#include "kernel/system/LogTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class TkSelectSkinMenuTest : public TkRootStateFixture
{
protected:
    void SetUp() override
    {
        TkRootStateFixture::SetUp();
        Push();
    }
    qCTkProgressionSceneContext& Progression() { return *Scene().GetProgressionSceneContext(); }
    qCTkSelectSkinMenuGs* Open()
    {
        auto* menu = new qCTkSelectSkinMenuGs();
        menu->SetScene(&Scene());
        menu->SetCloseCallback([](void* context, bool result) { *static_cast<int*>(context) = result ? 1 : 0; },
                               &m_iResult);
        m_pRoot->PushChild(menu);
        return menu;
    }
    bool IsOpen()
    {
        return m_oGame.GetStateStack().FindStateOfKind(qCTkSelectSkinMenuGs::GetStaticMetaClass()) != nullptr;
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_oGame.GetStateStack().Update(m_oTime);
    }
    std::vector<i32> Costumes()
    {
        std::vector<i32> costumes;
        for (u32 c = 0; c < qCTkProgressionSceneContext::kPlayableCount; ++c)
            costumes.push_back(Progression().GetCostume(c));
        return costumes;
    }
    int m_iResult = -1;
};
} // namespace

TEST_F(TkSelectSkinMenuTest, TheSetInUsePlacesTheSlotsAndTheFocus)
{
    const struct
    {
        i32 m_iCostume;
        u32 m_uSet, m_uOffset, m_uFocused;
    } cases[] = {{0, 0, 0, 0}, {3, 0, 0, 0}, {1, 1, 1, 0}, {5, 2, 1, 1}};
    for (const auto& c : cases)
    {
        Progression().SetCostume(0, c.m_iCostume);
        qCTkSelectSkinMenuGs* menu = Open();
        SCOPED_TRACE(c.m_iCostume);
        EXPECT_EQ(menu->GetCurrentEntry(), c.m_uSet);
        EXPECT_EQ(menu->GetOffset(), c.m_uOffset);
        EXPECT_EQ(menu->GetFocusedSlot(), c.m_uFocused);
        ASSERT_EQ(menu->GetEntries().GetCount(), 3u);
        for (u32 set = 0; set < 3; ++set)
            EXPECT_EQ(menu->GetEntries()[set].m_bSelected, set == c.m_uSet) << set;
        menu->Back();
        Frames(1);
        EXPECT_FALSE(IsOpen());
        EXPECT_EQ(m_iResult, 0);
        EXPECT_EQ(Progression().GetCostume(0), c.m_iCostume) << "back changes nothing";
    }
}

TEST_F(TkSelectSkinMenuTest, APressDressesEveryoneAndClosesAfterTheConfirmation)
{
    qCTkSelectSkinMenuGs* menu = Open();
    // Right from the last slot scrolls one set on; the list's end stops it.
    EXPECT_FALSE(menu->ScrollRight()) << "the focus is on the first slot";
    menu->FocusSlot(1);
    EXPECT_EQ(menu->GetCurrentEntry(), 1u);
    EXPECT_TRUE(menu->ScrollRight());
    Frames(1);
    EXPECT_EQ(menu->GetOffset(), 1u);
    EXPECT_EQ(menu->GetSlot(1).m_uEntry, 2u);
    menu->FocusSlot(1);
    EXPECT_EQ(menu->GetCurrentEntry(), 2u);
    EXPECT_FALSE(menu->ScrollRight());

    CLogCapture log;
    menu->PressSlot(1);
    EXPECT_EQ(Costumes(), (std::vector<i32>{5, 6, 7, 8})) << "characters 0, 2, 1, 3 take 5, 7, 6, 8";
    EXPECT_TRUE(menu->GetEntries()[2].m_bSelected);
    EXPECT_FALSE(menu->GetEntries()[0].m_bSelected);
    ASSERT_TRUE(menu->IsConfirming());
    Frames(40);
    EXPECT_TRUE(IsOpen());
    Frames(15);
    EXPECT_FALSE(IsOpen());
    EXPECT_EQ(m_iResult, 1);
    EXPECT_TRUE(log.Contains("Skin select: set 2 applied"));

    // Set 1, and set 0 back.
    qCTkSelectSkinMenuGs::ApplySkinSet(&Scene(), 1);
    EXPECT_EQ(Costumes(), (std::vector<i32>{1, 2, 3, 4}));
    EXPECT_EQ(qCTkSelectSkinMenuGs::GetSetInUse(&Scene()), 1u);
    qCTkSelectSkinMenuGs::ApplySkinSet(&Scene(), 0);
    EXPECT_EQ(Costumes(), (std::vector<i32>{0, 0, 0, 0}));
}
