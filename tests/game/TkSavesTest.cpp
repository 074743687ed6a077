/*
 * Checks saving from the game's side: which folder a saves manager derives from the game and the
 * root provider, and that a delayed save gets written purely by updating a game whose pushed state
 * is the root state. Both tests reach the shared manager through GetSavesManager().
 */
#include "game/core/TkGame.h"
#include "game/menus/TkRootGs.h"

#include "game_framework/SavesTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

Q_META_CLASS_REGISTER(qCSaveTestChild, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCSaveTestProfile, qISerializable, MetaClassOption_None, nullptr)

namespace
{
class TkSavesTest : public SavesFolderFixture
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

TEST_F(TkSavesTest, TheGamesShortNameNamesTheSavesFolder)
{
    qCTkGame game;
    qCPcSavesManager manager;
    // The provider is needed only during Init, so the old one goes back before the folder is
    // checked.
    const qFnSavesRootProvider old = SetSavesRootProvider([] { return qCTString<qChar>("R:\\Root\\"); });
    manager.Init(game, ""_qs);
    SetSavesRootProvider(old);
    GetSavesManager().SetInstance();
    EXPECT_STREQ(manager.GetFolder().CStr(), "R:\\Root\\Tiklins\\");
}

TEST_F(TkSavesTest, TheRootStatesFramesRunADelayedSave)
{
    qCTkGame game;
    const qSTime time{0.02f, 1.0f};
    auto* root = static_cast<qCTkRootGs*>(qCTkRootGs::GetStaticMetaClass()->Allocate());
    ASSERT_TRUE(qCTkRootGs::GetStaticMetaClass()->Construct(root));
    CLogCapture log;
    game.PushState(time, root);

    qCSaveTestProfile profile;
    qSSaveBuffer buffer;
    buffer.Setup(&profile, "Delayed"_qs);
    GetSavesManager().StartSaveOne(buffer, 0.03f);
    // The check precedes each update, so the file must still be missing after two updates and
    // exist after the third.
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_FALSE(std::filesystem::exists(File("Delayed.ob"))) << "frame " << frame;
        EXPECT_TRUE(game.Update(time));
    }
    EXPECT_TRUE(std::filesystem::exists(File("Delayed.ob")));
    game.PopAllStates(time);
}
} // namespace
