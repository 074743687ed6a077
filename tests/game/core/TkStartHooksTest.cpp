// The game's start hooks in the engine's list, and what the extra navigation test accepts.
#include "game/core/TkStartHooks.h"
#include "audio_video/fmod/FModModule.h"
#include "game/core/TkGame.h"
#include "game_framework/navigation/DetourFlags.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "kernel/system/StartHook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Checks the game's start hooks through the engine parts they plug into: the sorted hook list, the
// navigation flags manager and the audio module. This stub answers a navigation query with a fixed
// number, so the extra test can be tried on single values. The flag set test works on the manager
// shared by the whole process and puts its former serialize hook back, while the others use
// managers or modules of their own or only sort and read the list.
class SUsability : public qIDetourUsability
{
public:
    explicit SUsability(i32 answer) : m_iAnswer(answer) {}
    i32 QueryUsability() const override { return m_iAnswer; }

private:
    i32 m_iAnswer;
};
} // namespace

TEST(TkStartHooksTest, TheHookListRunsHigherPrioritiesFirst)
{
    // Sorting comes first, since the order is read from the links as they stand.
    SortInitHooks();
    qSInitHookList* list = GetInitHookList();
    ASSERT_NE(list, nullptr);
    std::vector<u32> priorities;
    // The walk ends at a null link or at the list's end marker, whose priority is not collected.
    for (qSInitHook* hook = list->m_pFirst; hook && hook != InitHookEnd(); hook = hook->m_pNext)
        priorities.push_back(hook->m_uPriority);
    ASSERT_FALSE(priorities.empty());
    // Neighbours may be equal, because several hooks share a priority, as the two at 3000 do.
    for (size_t i = 1; i < priorities.size(); ++i)
        EXPECT_GE(priorities[i - 1], priorities[i]);
    // The game's own: 20001, 9999, 3001, 3000 twice, 1750 three times and 0.
    for (u32 wanted : {20001u, 9999u, 3001u, 3000u, 1750u, 0u})
        EXPECT_NE(std::find(priorities.begin(), priorities.end(), wanted), priorities.end()) << wanted;
}

TEST(TkStartHooksTest, TheExtraNavigationTestWantsUsabilityOne)
{
    qCDetourFlagsMgr flags;
    // Without an extra test even a usability of 0 is accepted. Once the test is set only 1 passes:
    // 2 is refused like 0, so the answer is not treated as a plain yes or no.
    EXPECT_TRUE(flags.Accepts(SUsability(0)));
    flags.SetExtraTest(&qSTkStartHooks::IsNavigationObjectUsable);
    EXPECT_TRUE(flags.Accepts(SUsability(1)));
    EXPECT_FALSE(flags.Accepts(SUsability(0)));
    EXPECT_FALSE(flags.Accepts(SUsability(2)));
    EXPECT_EQ(flags.GetFlagName(5), "Flag 5"_qs);
    EXPECT_EQ(flags.GetFlagName(6), ""_qs);
    EXPECT_FALSE(flags.IsFlagUsed(0));
}

// Stores one navigation flag set, as the game's objects embed one.
class qCTkTestFlagsHolder : public qISerializable
{
    Q_META_CLASS(qCTkTestFlagsHolder, 0x7E5A5E61u)

public:
    qCDetourFlagSet m_oFlags;
    bool Serialize(qISerializer& s) override { return m_oFlags.Serialize(s); }
};
Q_META_CLASS_REGISTER(qCTkTestFlagsHolder, qISerializable, MetaClassOption_None, nullptr)

TEST(TkStartHooksTest, TheGamesNavigationFlagSetsCarryOneMoreValue)
{
    EnsureMetaStarted();
    qCDetourFlagsMgr& flags = qCDetourFlagsMgr::GetInstance();
    const qCDetourFlagsMgr::SerializeHook before = flags.GetSerializeHook();
    flags.SetSerializeHook(nullptr);
    qCTkTestFlagsHolder holder;
    holder.m_oFlags.Set(0x21);
    const std::string plain = SaveAsBinary(holder);
    // The same holder is saved with and without the hook, so the 4 bytes between the two sizes are
    // the hook's value alone.
    flags.SetSerializeHook(&qSTkStartHooks::SerializeDetourFlagsExtra);
    const std::string game = SaveAsBinary(holder);
    EXPECT_EQ(game.size(), plain.size() + 4);
    // Read while the hook is still set, because the reader has to take in the extra 4 bytes that
    // the writer added.
    qCTkTestFlagsHolder back;
    EXPECT_TRUE(LoadFromBinary(back, game));
    EXPECT_EQ(back.m_oFlags.m_u8Flags, 0x21);
    flags.SetSerializeHook(before);
}

TEST(TkStartHooksTest, TheAudioModuleStartsWithItsEventSystemAndTheGamesLanguages)
{
    qCFModModule module;
    // The output type and the event system are both chosen before Init, which starts the module
    // with them.
    module.SetOutputType(qStudio::OutputType::Offline);
    qSTkStartHooks::EnableStudioAudio();
    module.Init();
    EXPECT_TRUE(module.HasStudio());
    qCTkGame::AddAudioLanguages(module);
    // The list keeps the order in which the game adds its languages; it is not sorted by number.
    const qCTVector<u32>& languages = module.GetAllowedLanguages();
    EXPECT_EQ(std::vector<u32>(languages.begin(), languages.end()), (std::vector<u32>{1, 0, 2, 3, 10}));
    module.SetLanguage(10);
    EXPECT_EQ(std::string(module.GetLanguageCode().GetData(), module.GetLanguageCode().GetLength()), "PL");
    module.Exit();
}
