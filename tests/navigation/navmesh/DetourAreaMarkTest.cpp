/*
 * Checks how an area mark combines its value and mask with area flags, what copying keeps, how
 * presets fill it in, and how stored data of several versions is read back. Loading runs through
 * the mark's own Serialize, while a holder class can write the older layouts field by field. The
 * preset test works on the shared flags manager, so it resets that before and after use.
 */
#include "navigation/navmesh/DetourAreaMark.h"

#include "game_objects/RoundTripTestSupport.h"
#include "kernel/serialize/Serializer.h"
#include "maths/Matrix.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

// Stores one mark, or writes the layout of an older version by hand.
class qCTestAreaMarkHolder : public qISerializable
{
    Q_META_CLASS(qCTestAreaMarkHolder, 0x7E5A5E51u)

public:
    qSDetourAreaMark m_oMark;
    i32 m_iWriteVersion = -1;

    bool Serialize(qISerializer& s) override
    {
        // Loading takes this path even when a write version is set, so bytes laid out by hand are
        // read by the mark's real reader.
        if (m_iWriteVersion < 0 || !s.IsSaving())
            return m_oMark.Serialize(s);
        u32 version = u32(m_iWriteVersion);
        qCDetourFlagSet value = m_oMark.m_oValue, mask = m_oMark.m_oMask;
        // Version 0 holds box and value, version 1 adds the mask and version 2 the priority. The
        // preset and the grow flag are in none of them.
        return s.SerializeUInt(version, nullptr) && ::Serialize(s, m_oMark.m_oBox) && value.Serialize(s) &&
               (version < 1 || mask.Serialize(s)) && (version < 2 || s.SerializeInt(m_oMark.m_iPriority, nullptr));
    }
};

Q_META_CLASS_REGISTER(qCTestAreaMarkHolder, qISerializable, MetaClassOption_None, nullptr)

namespace DetourAreaMarkTest
{
TEST(DetourAreaMark, DefaultsCopiesAndMasking)
{
    qSDetourAreaMark m;
    EXPECT_TRUE(m.IsInertAtRunTime());
    EXPECT_EQ(m.Apply(0x2A), 0x00) << "the build still marks with an inert mark";
    EXPECT_EQ(m.m_pTransform, &qCMatrix4::Identity);
    m.m_oValue.Set(0x40);
    EXPECT_FALSE(m.IsInertAtRunTime());
    m.m_oValue.Set(0x01);
    m.m_oMask.Set(0x05);
    EXPECT_FALSE(m.IsInertAtRunTime());
    // Bits in the mask are replaced and the rest kept: 0x3E without 0x05 is 0x3A, and value 0x01
    // makes it 0x3B.
    EXPECT_EQ(m.Apply(0x3E), 0x3B);

    const qCMatrix4 frame;
    m.m_pTransform = &frame;
    m.m_iPriority = 7;
    m.m_bGrowByAgentRadius = false;
    m.m_sName.Assign("Pit"_qs);
    qCTNodeList<qSDetourAreaMark> list;
    // Linking the source first gives the IsLinked check on the copy its meaning: list membership
    // must not be copied along.
    list.Append(&m);
    const qSDetourAreaMark copy(m);
    EXPECT_EQ(copy.m_pTransform, &frame);
    EXPECT_EQ(copy.m_iPriority, 7);
    EXPECT_EQ(copy.m_oMask.m_u8Flags, 0x05);
    EXPECT_FALSE(copy.m_bGrowByAgentRadius);
    EXPECT_TRUE(copy.m_sName.IsEmpty());
    EXPECT_FALSE(copy.IsLinked());
    list.UnlinkAll();
}

TEST(DetourAreaMark, PresetsSetValueAndMask)
{
    qCDetourFlagsMgr& flags = qCDetourFlagsMgr::GetInstance();
    flags.Reset();
    flags.AddFlagPreset("Water"_qs, ""_qs, 3, 0x04, 0x0C);
    qSDetourAreaMark m;
    // No preset 9 is registered, so the mark stays at -1.
    m.SetPreset(9);
    EXPECT_EQ(m.m_iPreset, -1);
    m.SetPreset(3);
    EXPECT_EQ(m.m_iPreset, 3);
    EXPECT_EQ(m.m_oValue.m_u8Flags, 0x04);
    EXPECT_EQ(m.m_oMask.m_u8Flags, 0x0C);
    m.SetPreset(-1);
    EXPECT_EQ(m.m_iPreset, -1);
    // Going back to -1 drops only the preset number; the flags it filled in stay.
    EXPECT_EQ(m.m_oMask.m_u8Flags, 0x0C);
    qCTString<qChar> label;
    for (const auto& [id, text] : {std::pair{-1, "Custom"}, std::pair{3, "Water"}, std::pair{12, "Unknown (12)"}})
    {
        qSDetourAreaMark::GetPresetLabel(id, label);
        EXPECT_STREQ(label.CStr(), text);
    }
    flags.Reset();
}

TEST(DetourAreaMark, StoredVersionsReadWhatTheyHold)
{
    EnsureMetaStarted();
    const auto fill = [](qCTestAreaMarkHolder& h) {
        h.m_oMark.m_oBox = qCBox3(1, 2, 3, 4, 5, 6);
        h.m_oMark.m_iPreset = 5;
        h.m_oMark.m_oValue.Set(0x11);
        h.m_oMark.m_oMask.Set(0x13);
        h.m_oMark.m_iPriority = -2;
        h.m_oMark.m_bGrowByAgentRadius = false;
    };
    ExpectByteIdenticalRoundTrips<qCTestAreaMarkHolder>(fill);
    for (i32 version = 0; version <= 2; ++version)
    {
        SCOPED_TRACE(version);
        qCTestAreaMarkHolder written;
        fill(written);
        written.m_iWriteVersion = version;
        const std::string binary = SaveAsBinary(written);
        qCTestAreaMarkHolder read;
        ASSERT_TRUE(LoadFromBinary(read, binary));
        EXPECT_EQ(read.m_oMark.m_oBox.m_v3Max[2], 6.0f);
        EXPECT_EQ(read.m_oMark.m_oValue.m_u8Flags, 0x11);
        // A field the stored version lacks keeps its default: mask 0x3F before version 1, priority
        // 0 before version 2.
        EXPECT_EQ(read.m_oMark.m_oMask.m_u8Flags, version >= 1 ? 0x13 : 0x3F);
        EXPECT_EQ(read.m_oMark.m_iPriority, version >= 2 ? -2 : 0);
        EXPECT_TRUE(read.m_oMark.m_bGrowByAgentRadius);
        EXPECT_EQ(read.m_oMark.m_iPreset, -1);
    }
}
} // namespace DetourAreaMarkTest
