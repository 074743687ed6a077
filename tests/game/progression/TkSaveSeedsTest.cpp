// The stored versions of the three files the saves folder holds: every progression record from
// 1.4 and every settings profile from 1.0 reads back what its version stores (the profile's own
// versions are read back in TkPlayerProfileTest). A disabled test writes the fuzz seeds at every
// stored version.
#include "game/progression/TkPlayerProfile.h"
#include "game/progression/TkPlayerSaveData.h"
#include "game/progression/TkSettingsProfile.h"
#include "game_framework/SavesManager.h"
#include "kernel/hashing/Crc.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/MemoryStream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// The object's save image with its class registered at minor.
std::string ImageAt(qISerializable& object, u32 minor)
{
    const qIMetaClass* classes[] = {object.GetMetaClass()};
    // Stays in scope until the return, so the image is written while it exists and callers read
    // the image back after it has been destroyed.
    const CMetaOlderVersions older(classes, 1, minor);
    qCMemoryBinaryStream stream;
    // A failed write comes back as an empty string, which the seed writer checks for before it
    // opens a file.
    if (!WriteSaveImage(&object, stream))
        return {};
    // The length is passed because the image is binary and may hold zero bytes; the copy outlives
    // the local stream's buffer.
    return std::string(reinterpret_cast<const char*>(stream.m_Buffer.GetData()), stream.GetSize());
}

// Copies the bytes out because `at` need not be aligned for a u32. There is no bounds check: the
// caller must make sure that at + 4 is within the string.
u32 Le32(const std::string& bytes, size_t at)
{
    u32 value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Gives an edited image the checksum of its new content: the checksum sits where the original's
// matches the original's content after it.
bool Resign(const std::string& original, std::string& edited)
{
    // Two words come before the content, the kind at at - 8 and the checksum at at - 4, so the
    // search starts at 8 and moves one byte at a time. An image shorter than 12 bytes is never
    // searched and gives false.
    for (size_t at = 8; at + 4 <= original.size(); ++at)
    {
        // The kind is compared first, so the checksum is computed only where the kind matches; the
        // second test then rejects bytes that merely look like the kind.
        if (Le32(original, at - 8) != SaveImage::kChecksumKind ||
            Le32(original, at - 4) != Crc32Static(original.data() + at, original.size() - at))
            continue;
        // The offset found in the original is used in the edited image, so an edit must keep the
        // layout in front of it and must not shorten the image past it.
        const u32 crc = Crc32Static(edited.data() + at, edited.size() - at);
        std::memcpy(edited.data() + at - 4, &crc, 4);
        return true;
    }
    return false;
}

// True only for SaveResult_Ok; any other result counts as a failed read. The settings tests pass
// an empty class list.
bool Read(qISerializable& object, const std::string& image, const qCTVector<const qIMetaClass*>& allowed)
{
    return LoadSaveImageSafely(&object, reinterpret_cast<const u8*>(image.data()), u32(image.size()), &allowed, nullptr,
                               nullptr, "seed") == SaveResult_Ok;
}

// The last four values differ from those expected of records too old to store them (6 against 0, 1
// against 2, 0 against 2, 12 against 0), so a test can tell a stored field from an absent one.
void Fill(qCTkPlayerSaveData& slot)
{
    qCTkPlayerProgressionData& r = slot.m_oPlayerProgression;
    r.m_eCurrentLevel = 4;
    r.m_uMoney = 21;
    r.m_avHardCurrency[1].Append(qCTkCollectedCollectibleInfo(3, 4));
    r.m_vTankUpgrades.Append(qCTkCollectedCollectibleInfo(8, 2));
    r.m_eMaxTravelLevel = 6;
    r.m_eDifficulty = 1;
    r.m_eLowestDifficulty = 0;
    r.m_uMaxObjective = 12;
}

qCTVector<const qIMetaClass*> SlotClasses()
{
    qCTVector<const qIMetaClass*> allowed;
    allowed.Append(qCTkPlayerProgressionData::GetStaticMetaClass());
    allowed.Append(qCTkCollectedCollectibleInfo::GetStaticMetaClass());
    return allowed;
}
} // namespace

TEST(TkSaveVersions, EveryStoredRecordFrom4ReadsBackWhatItsVersionHolds)
{
    EnsureMetaStarted();
    // The upper bound is the class's current minor, included, so a raised version is covered
    // without changing the loop.
    for (u32 minor = 4; minor <= qCTkPlayerProgressionData::kVersionMinor; ++minor)
    {
        SCOPED_TRACE("1." + std::to_string(minor));
        qCTkPlayerSaveData written;
        Fill(written);
        qCTkPlayerSaveData read;
        // Only the record's class is set to the older minor. ImageAt would not do here, as it
        // takes the class of the object it writes, which is the slot.
        const qIMetaClass* classes[] = {qCTkPlayerProgressionData::GetStaticMetaClass()};
        std::string image;
        {
            const CMetaOlderVersions older(classes, 1, minor);
            qCMemoryBinaryStream stream;
            ASSERT_TRUE(WriteSaveImage(&written, stream));
            image.assign(reinterpret_cast<const char*>(stream.m_Buffer.GetData()), stream.GetSize());
        }
        ASSERT_TRUE(Read(read, image, SlotClasses()));
        const qCTkPlayerProgressionData& b = read.m_oPlayerProgression;
        EXPECT_EQ(b.m_eCurrentLevel, 4u);
        EXPECT_EQ(b.m_uMoney, 21u);
        // Stops the test on a wrong count, because the next lines index the first element.
        ASSERT_EQ(b.m_avHardCurrency[1].GetCount(), 1u);
        EXPECT_EQ(b.m_avHardCurrency[1][0].m_iId, 3);
        EXPECT_EQ(b.m_avHardCurrency[1][0].m_eLevel, 4u);
        EXPECT_EQ(b.m_vTankUpgrades.GetCount(), 1u);
        // From here on the expected value depends on the minor: a 1.4 record gives 0 and a 1.5
        // record 6; the difficulties change between 1.6 and 1.7, the objective between 1.17 and
        // 1.18.
        EXPECT_EQ(b.m_eMaxTravelLevel, minor >= 5 ? 6u : 0u);
        EXPECT_EQ(b.m_eDifficulty, minor >= 7 ? 1u : 2u);
        EXPECT_EQ(b.m_eLowestDifficulty, minor >= 7 ? 0u : 2u);
        EXPECT_EQ(b.m_uMaxObjective, minor >= 18 ? 12u : 0u);
    }
}

TEST(TkSaveVersions, EveryStoredSettingsProfileReadsBack)
{
    EnsureMetaStarted();
    for (u32 minor = 0; minor <= qCTkSettingsProfile::kVersionMinor; ++minor)
    {
        SCOPED_TRACE("1." + std::to_string(minor));
        qCTkSettingsProfile written;
        qCTkSettingsProfile read;
        // Checks only that each version loads; the bindings of older versions are compared in the
        // next test.
        ASSERT_TRUE(Read(read, ImageAt(written, minor), {}));
    }
}

// Bindings stored before 1.11, or under a count other than 49, all return to their defaults (the
// listeners hear 49); a whole 1.11 file keeps its own.
TEST(TkSaveVersions, OlderSettingsAndAWrongBindingCountResetEveryBinding)
{
    EnsureMetaStarted();
    const qCTkSettingsProfile defaults;
    qCTkSettingsProfile written;
    for (u32 i = 0; i < qSTkInputActions::kCount; ++i)
        written.m_auPrimaryBindings[i] = written.m_auSecondaryBindings[i] = qSInputKeyCode::A + 9;
    const std::string current = ImageAt(written, qCTkSettingsProfile::kVersionMinor);
    // The stored count is the image's last 49.
    std::string short48 = current;
    // The count as four little-endian bytes. Its length is given explicitly below because three of
    // them are zero.
    const char count49[4] = {49, 0, 0, 0};
    const size_t at = short48.rfind(std::string(count49, 4));
    ASSERT_NE(at, std::string::npos);
    // Changes the low byte in place, 49 to 48, so the image keeps its size and every offset stays
    // valid for Resign.
    short48[at] = 48;
    // Without this the stored checksum would no longer match the edited content.
    ASSERT_TRUE(Resign(current, short48));
    struct Case
    {
        std::string name;
        std::string image;
        bool reset;
    };
    // 1.10 and 1.11 stand on either side of the version limit, and the edited image tests the
    // count alone at the current version.
    const Case cases[] = {
        {"1.1", ImageAt(written, 1), true},
        {"1.10", ImageAt(written, 10), true},
        {"1.11 of 48 bindings", short48, true},
        {"1.11", current, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qCTkSettingsProfile read;
        std::vector<u32> heard;
        struct SListener
        {
            std::vector<u32>* m_pHeard;
            void On(u32 action) { m_pHeard->push_back(action); }
        } listener{&heard};
        // Connected before the read, since the notification under test is raised while loading.
        read.m_vListeners.ConnectMember<&SListener::On>(&listener);
        ASSERT_TRUE(Read(read, c.image, {}));
        // The listener is destroyed before `read`, which was declared earlier, so it is removed
        // while both still exist.
        read.m_vListeners.RemoveMember<&SListener::On>(&listener);
        // Samples the first and last bindings, 12, which neither player's key page resets, and 21,
        // the end of the second page.
        for (u32 i : {0u, 12u, 21u, 48u})
        {
            const u32 stored = u32(qSInputKeyCode::A + 9);
            EXPECT_EQ(read.m_auPrimaryBindings[i], c.reset ? defaults.m_auPrimaryBindings[i] : stored) << i;
            EXPECT_EQ(read.m_auSecondaryBindings[i], c.reset ? defaults.m_auSecondaryBindings[i] : stored) << i;
        }
        // Checks both directions: a reset must end with 49 heard, and a whole file must not. The
        // empty test guards back().
        EXPECT_EQ(!heard.empty() && heard.back() == qCTkSettingsProfile::kAllActions, c.reset);
    }
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to the fuzz corpus folder:
// the settings profile at 1.0 to 1.11, the player profile at 1.0 to 1.5 and a slot whose record
// is at 1.4 to 1.18, each in its target's folder.
TEST(TkSaveVersions, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    // A failed assertion leaves only this lambda, so the loops go on to the next file although the
    // test has failed. The stream creates no folders, so the target folders must already exist.
    const auto write = [&](const std::string& file, const std::string& image) {
        ASSERT_FALSE(image.empty()) << file;
        std::ofstream out(std::string(dir) + "/" + file, std::ios::binary);
        out << image;
        ASSERT_TRUE(bool(out)) << file;
    };
    for (u32 minor = 0; minor <= qCTkSettingsProfile::kVersionMinor; ++minor)
    {
        qCTkSettingsProfile settings;
        write("SettingsProfileFuzz/Settings_1_" + std::to_string(minor) + ".ob", ImageAt(settings, minor));
    }
    for (u32 minor = 0; minor <= qCTkPlayerProfile::kVersionMinor; ++minor)
    {
        qCTkPlayerProfile profile;
        profile.m_uLastSlot = 1;
        profile.m_auProfileWords[2] = 5;
        profile.m_oAchievements.Unlock(4);
        for (int i = 0; i < 12; ++i)
            profile.m_oAchievements.Progress(10);
        write("PlayerProfileFuzz/Profile_1_" + std::to_string(minor) + ".ob", ImageAt(profile, minor));
    }
    for (u32 minor = 4; minor <= qCTkPlayerProgressionData::kVersionMinor; ++minor)
    {
        qCTkPlayerSaveData slot;
        Fill(slot);
        const qIMetaClass* classes[] = {qCTkPlayerProgressionData::GetStaticMetaClass()};
        // Made anew on each pass and destroyed at its end, so each minor is set separately. The
        // number in the file name is the record's version, not the slot's.
        const CMetaOlderVersions older(classes, 1, minor);
        qCMemoryBinaryStream stream;
        ASSERT_TRUE(WriteSaveImage(&slot, stream));
        write("SaveSlotFuzz/Slot_Record_1_" + std::to_string(minor) + ".ob",
              std::string(reinterpret_cast<const char*>(stream.m_Buffer.GetData()), stream.GetSize()));
    }
}
