#include "platform/Keyboard.h"

#include <gtest/gtest.h>

TEST(PlatformKeyboard, ScancodesBecomeVirtualKeysAndBothSidesHoldOneKey)
{
    // SDL scancodes are the USB usage numbers.
    const struct
    {
        i32 m_iScancode;
        u32 m_uVirtualKey;
    } cases[] = {
        {4, 'A'}, {29, 'Z'}, {30, '1'}, {39, '0'}, {58, 112}, {69, 123}, {70, 44}, {40, 13}, {88, 13},
        {98, 96}, {97, 105}, {82, 38}, {224, 17}, {228, 17}, {225, 16}, {53, 222}, {0, 0}, {127, 0},
        // "+" and "-" on the pad and on the main row ("=" carries "+" on a US keyboard).
        {87, 107}, {86, 109}, {46, 107}, {45, 109},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPlatformVirtualKey(c.m_iScancode), c.m_uVirtualKey) << c.m_iScancode;

    ReleasePlatformKeys();
    RecordPlatformScancode(224, true); // left Ctrl
    RecordPlatformScancode(228, true); // right Ctrl
    RecordPlatformScancode(224, true); // a repeat changes nothing
    RecordPlatformScancode(224, false);
    EXPECT_TRUE(IsPlatformKeyDown(17));
    RecordPlatformScancode(228, false);
    EXPECT_FALSE(IsPlatformKeyDown(17));
    // A layout's "+" and "-" keys where the US keyboard has brackets and a slash.
    RecordPlatformKey(48, '+', true);
    RecordPlatformKey(56, '-', true);
    EXPECT_TRUE(IsPlatformKeyDown(107));
    EXPECT_TRUE(IsPlatformKeyDown(109));
    RecordPlatformKey(48, '+', false);
    RecordPlatformKey(56, '-', false);
    EXPECT_FALSE(IsPlatformKeyDown(107));
    EXPECT_FALSE(IsPlatformKeyDown(109));
    RecordPlatformScancode(-1, true);
    RecordPlatformScancode(100000, true);

    RecordPlatformMouseButton(3, true); // right button
    EXPECT_TRUE(IsPlatformKeyDown(2));
    RecordPlatformScancode(70, true);
    ReleasePlatformKeys();
    EXPECT_FALSE(IsPlatformKeyDown(2));
    EXPECT_FALSE(IsPlatformKeyDown(44));
    EXPECT_FALSE(IsPlatformKeyDown(1000));
}

TEST(PlatformKeyboard, EachTapBetweenTwoReadsReadsDownOnce)
{
    // A slow frame can see a key go down and up before the input module reads it: the press still
    // counts, once.
    ReleasePlatformKeys();
    RecordPlatformScancode(80, true); // Left
    RecordPlatformScancode(80, false);
    EXPECT_TRUE(IsPlatformKeyDown(37));
    EXPECT_FALSE(IsPlatformKeyDown(37));

    // A held key reads down until its release, then up.
    RecordPlatformScancode(80, true);
    EXPECT_TRUE(IsPlatformKeyDown(37));
    EXPECT_TRUE(IsPlatformKeyDown(37));
    RecordPlatformScancode(80, false);
    EXPECT_FALSE(IsPlatformKeyDown(37));

    // Two taps within one frame read as two presses with an up between them, and so does a release
    // and a new press of a held key; the other side of a held Ctrl is no new press.
    RecordPlatformScancode(80, true);
    RecordPlatformScancode(80, false);
    RecordPlatformScancode(80, true);
    RecordPlatformScancode(80, false);
    EXPECT_TRUE(IsPlatformKeyDown(37));
    EXPECT_FALSE(IsPlatformKeyDown(37));
    EXPECT_TRUE(IsPlatformKeyDown(37));
    EXPECT_FALSE(IsPlatformKeyDown(37));
    RecordPlatformScancode(80, true);
    EXPECT_TRUE(IsPlatformKeyDown(37));
    RecordPlatformScancode(80, false);
    RecordPlatformScancode(80, true);
    EXPECT_FALSE(IsPlatformKeyDown(37));
    EXPECT_TRUE(IsPlatformKeyDown(37));
    EXPECT_TRUE(IsPlatformKeyDown(37));
    RecordPlatformScancode(80, false);
    EXPECT_FALSE(IsPlatformKeyDown(37));
    RecordPlatformScancode(224, true);
    EXPECT_TRUE(IsPlatformKeyDown(17));
    RecordPlatformScancode(228, true);
    RecordPlatformScancode(224, false);
    EXPECT_TRUE(IsPlatformKeyDown(17));
    RecordPlatformScancode(228, false);
    EXPECT_FALSE(IsPlatformKeyDown(17));
    EXPECT_FALSE(IsPlatformKeyDown(17));

    // Losing the focus forgets an unread tap as well.
    RecordPlatformMouseButton(1, true);
    RecordPlatformMouseButton(1, false);
    ReleasePlatformKeys();
    EXPECT_FALSE(IsPlatformKeyDown(1));
}
