#include "ui/toolkit/UIDialogTemplate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(DialogTemplate, CaptionCutItemLimitAndLayout)
{
    CXDialogTemplate dialog;
    dialog.SetCaption(std::string(2000, 'c').c_str());
    EXPECT_EQ(std::strlen(dialog.GetCaption()), 1023u);
    dialog.SetCaption("Hi");
    for (u32 i = 0; i < 20; ++i)
    {
        auto* item = new CXDialogItem(0x0080);
        item->SetText("Ok");
        item->m_uId = u16(i + 1);
        EXPECT_TRUE(dialog.AddItem(item));
    }
    EXPECT_FALSE(dialog.AddItem(new CXDialogItem(0x0082)));
    EXPECT_EQ(dialog.GetItemCount(), 20u);

    // Header: 18 bytes, two zero words, "Hi" and its terminator = 28; each item 18 + 4 + 6 + 2 = 30,
    // padded to 32 but for the last.
    EXPECT_EQ(dialog.ComputeSize(), 28u + 19u * 32u + 30u);
    qCTVector<u8> bytes;
    ASSERT_TRUE(dialog.Build(bytes));
    ASSERT_EQ(bytes.GetCount(), dialog.ComputeSize());
    u16 count = 0;
    std::memcpy(&count, bytes.GetData() + 8, 2);
    EXPECT_EQ(count, 20u);
    u16 word = 0;
    std::memcpy(&word, bytes.GetData() + 22, 2);
    EXPECT_EQ(word, u16('H'));
    // The first item starts aligned after the header: its class marker follows header and id.
    std::memcpy(&word, bytes.GetData() + 28 + 18, 2);
    EXPECT_EQ(word, 0xFFFFu);
    std::memcpy(&word, bytes.GetData() + 28 + 20, 2);
    EXPECT_EQ(word, 0x0080u);
}
