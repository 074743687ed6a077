// The player profile's file image read by the saves context's own profile reader (its buffer, with
// the achievement classes a profile embeds): a refused image leaves the profile as it was; an
// accepted one holds the 28 achievements or fewer, and writes back to an image that reads the same.
#include "FuzzSupport.h"

#include "game/progression/TkPlayerProfile.h"
#include "game/progression/TkProgressionContexts.h"
#include "serialisation/MemoryStream.h"

#include <cstring>

namespace
{
bool Read(qCTkSavesSceneContext& saves, const u8* data, u32 size)
{
    qSSaveBuffer& buffer = saves.GetProfileBuffer();
    buffer.m_oData.Clear();
    buffer.m_oData.m_Buffer.Resize(size);
    if (size)
        std::memcpy(buffer.m_oData.m_Buffer.GetData(), data, size);
    buffer.m_oData.m_uWritePos = size;
    buffer.m_oData.Rewind();
    return buffer.ApplyData();
}

bool Same(qCTkPlayerProfile& a, qCTkPlayerProfile& b)
{
    if (a.m_uProfileWord != b.m_uProfileWord || a.m_uLastSlot != b.m_uLastSlot ||
        std::memcmp(a.m_auProfileWords, b.m_auProfileWords, sizeof(a.m_auProfileWords)) != 0 ||
        a.m_oAchievements.GetValueCount() != b.m_oAchievements.GetValueCount())
        return false;
    for (u32 i = 0; i < a.m_oAchievements.GetValueCount(); ++i)
        if (a.m_oAchievements.IsReached(i) != b.m_oAchievements.IsReached(i))
            return false;
    return true;
}
} // namespace

Q_FUZZ_START_BEFORE_INPUTS(true)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    if (size > 0xFFFFFu)
        return 0;
    qCTkSavesSceneContext saves;
    saves.Attach(nullptr);
    qCTkPlayerProfile* profile = saves.GetPlayerProfile();
    Q_FUZZ_CHECK(profile != nullptr);
    profile->m_uLastSlot = 2;
    profile->m_oAchievements.Unlock(3);

    if (!Read(saves, data, u32(size)))
    {
        Q_FUZZ_CHECK(profile->m_uLastSlot == 2 && profile->m_oAchievements.IsReached(3) &&
                     profile->m_oAchievements.GetValueCount() == qCTkAchievementProgression::kCount);
        saves.Detach(nullptr);
        return 0;
    }
    Q_FUZZ_CHECK(!profile->m_bChanged);
    // The game's calls on whatever the file held: out-of-kind and out-of-range ones do nothing.
    for (u32 i = 0; i <= qCTkAchievementProgression::kCount; ++i)
    {
        profile->m_oAchievements.Progress(i);
        (void)profile->m_oAchievements.GetValue(i, 0.0f);
    }
    qCMemoryBinaryStream written;
    Q_FUZZ_CHECK(WriteSaveImage(profile, written));
    qCTkSavesSceneContext again;
    again.Attach(nullptr);
    Q_FUZZ_CHECK(Read(again, written.m_Buffer.GetData(), written.GetSize()));
    Q_FUZZ_CHECK(Same(*profile, *again.GetPlayerProfile()));
    again.Detach(nullptr);
    saves.Detach(nullptr);
    return 0;
}
