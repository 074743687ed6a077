// The player sample level's objects ("Game\Sample_Player.level.ot", written by qrsc mklevels,
// linked from the root level): the game's root settings ("Tk Root Settings") whose play level
// record 0 names this level's stream, and the in-game settings naming the entity settings of the
// first playable character ("Tk Player Settings").
#include "game/core/TkInGameSettingsGo.h"
#include "game/core/TkRootSettingsGo.h"
#include "game_framework/GameLevel.h"

void AddPlayerSampleObjects(qCGameLevel& level, const char* archive, const char* levelName);

void AddPlayerSampleObjects(qCGameLevel& level, const char* archive, const char* levelName)
{
    auto* root = new qCTkRootSettingsGo();
    root->SetName("Tk Root Settings"_qs);
    qCTkLevelSettingsItemDesc& first = root->GetLevel(0);
    first.m_oLevelRef.Set(qCTStringRef<>(archive), qCTStringRef<>(levelName));
    first.m_bCanBeLoaded = true;
    level.AddGameObject(root);

    auto* inGame = new qCTkInGameSettingsGo();
    inGame->SetName("Tk InGame Settings"_qs);
    inGame->GetCharacterPointers()[0]->SetPath("Tk Player Settings"_qs);
    level.AddGameObject(inGame);
}
