/*
 * Checks that an editor memo camera survives a binary save and load unchanged, and that files of
 * older minor versions, which held one camera, load as a single main slot. The old files are made
 * by saving an empty memo and patching its version and body.
 */
#include "cameras/EditorMemoCamera.h"

#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

namespace
{
class EditorMemoCameraTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    // A memo camera as a file of version 1.minor: an empty slot list's count word replaced by body.
    static std::vector<u8> OldImage(u32 minor, const SBytes& body)
    {
        qCEditorMemoCamera empty;
        std::vector<u8> bytes = SaveBinaryBytes(empty);
        PutU32(bytes, FindClassEntry(bytes, "qCEditorMemoCamera") + 8, minor);
        // The saved bytes end with the slot count and the close tag, four bytes each. The count is
        // cut out and the body goes in just before the tag.
        bytes.erase(bytes.end() - 8, bytes.end() - 4);
        bytes.insert(bytes.end() - 4, body.v.begin(), body.v.end());
        return bytes;
    }
};

TEST_F(EditorMemoCameraTest, CurrentFormRoundTripsByteForByte)
{
    qCEditorMemoCamera memo;
    qCEditorMemoCameraSlot& main = memo.FindOrAddMainSlot();
    // Written before the append below; from there on the slots are reached through m_vSlots, since
    // growing a list may move its elements.
    main.m_afView[5] = 6.0f;
    qCEditorMemoCameraSlot* other = memo.m_vSlots.AppendDefault();
    other->m_sName = qCTString<qChar>("main_scene_view_slot"); // another case: another slot
    other->m_afView[0] = -1.5f;
    EXPECT_EQ(memo.FindMainSlot(), &memo.m_vSlots[0]);

    const std::vector<u8> bytes = SaveBinaryBytes(memo);
    qCEditorMemoCamera read;
    ASSERT_TRUE(LoadBinaryBytes(bytes, read));
    ASSERT_EQ(read.m_vSlots.GetCount(), 2u);
    EXPECT_EQ(read.m_vSlots[0].m_afView[5], 6.0f);
    EXPECT_EQ(read.m_vSlots[1].m_afView[0], -1.5f);
    EXPECT_EQ(SaveBinaryBytes(read), bytes);
}

TEST_F(EditorMemoCameraTest, OldSingleCameraBecomesTheMainSlot)
{
    SBytes six;
    for (int i = 1; i <= 6; ++i)
        six.Float(f32(i));
    // These 15 values must be read past and discarded; a 99 showing up in the view would fail the
    // check for 1 to 6.
    SBytes dropped;
    for (int i = 0; i < 15; ++i)
        dropped.Float(99.0f);
    // The bodies build on each other: 6 floats, then 21, then 21 and a zero count.
    SBytes v11 = six;
    v11.Bytes(dropped);
    SBytes v12 = v11;
    v12.U32(0); // an empty slot list
    const struct
    {
        u32 m_uMinor;
        const SBytes* m_pBody;
    } cases[] = {{0, &six}, {1, &v11}, {2, &v12}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_uMinor);
        qCEditorMemoCamera memo;
        ASSERT_TRUE(LoadBinaryBytes(OldImage(c.m_uMinor, *c.m_pBody), memo));
        ASSERT_EQ(memo.m_vSlots.GetCount(), 1u);
        ASSERT_NE(memo.FindMainSlot(), nullptr);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(memo.m_vSlots[0].m_afView[i], f32(i + 1));
    }
    // A cut-off old file is refused.
    qCEditorMemoCamera memo;
    // Half of the six floats that version 1.0 needs.
    SBytes three;
    three.Float(1).Float(2).Float(3);
    EXPECT_FALSE(LoadBinaryBytes(OldImage(0, three), memo));
}
} // namespace
