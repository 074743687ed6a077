// The menu base's one answer to its opener: validated or cancelled, told once, early with
// notify-on-confirm, and recorded without a callback.
#include "game/menus/TkStateMenu.h"

#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class TestMenu : public qCTkStateMenu
{
};

void Record(void* context, bool result)
{
    static_cast<std::vector<bool>*>(context)->push_back(result);
}
} // namespace

TEST(TkStateMenu, TheOpenerHearsTheResultOnce)
{
    EnsureMetaStarted();
    const struct
    {
        bool m_bResult;
        bool m_bNotifyOnConfirm;
        bool m_bNotifyCalled;
        std::vector<bool> m_vAfterNotify;
    } cases[] = {
        {false, false, false, {}},  // cancelled: false at Leave
        {true, false, false, {}},   // validated: true at Leave
        {true, false, true, {}},    // NotifyResult without the flag tells nothing
        {true, true, true, {true}}, // with it, told at once and not again
    };
    for (const auto& c : cases)
    {
        std::vector<bool> heard;
        TestMenu menu;
        menu.SetCloseCallback(&Record, &heard);
        menu.m_bNotifyOnConfirm = c.m_bNotifyOnConfirm;
        qSTime time;
        menu.Enter(time);
        menu.CloseWith(c.m_bResult);
        EXPECT_TRUE(menu.IsClosing());
        if (c.m_bNotifyCalled)
            menu.NotifyResult();
        EXPECT_EQ(heard, c.m_vAfterNotify);
        menu.Leave(time);
        EXPECT_EQ(heard, std::vector<bool>{c.m_bResult});
        EXPECT_TRUE(menu.IsResultDelivered());
        menu.Leave(time);
        EXPECT_EQ(heard.size(), 1u);
    }
    // Without a callback the result is only recorded.
    TestMenu alone;
    qSTime time;
    alone.Enter(time);
    alone.CloseWith(true);
    alone.Leave(time);
    EXPECT_TRUE(alone.GetResult());
    EXPECT_TRUE(alone.IsResultDelivered());
}
