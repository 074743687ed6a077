// The program's game: its names, its root state, scene and pipeline classes. At start-up it loads
// the user profiles. Its UI layers, texts, saves and settings profile come with the game's
// subsystems.
#pragma once

#include "game_framework/Game.h"

class qCTkGame : public qIGame
{
    Q_META_CLASS(qCTkGame, 0x0A063DD3u)

public:
    // The engine's start-up, then the user profiles.
    void Start() override;
    qIMetaClass* GetSceneClass() const override;
    qIMetaClass* GetRootStateClass() const override;
    const char* GetClassInfix() const override { return "Tk"; }
    const char* GetGameName() const override { return "Tiklins"; }
    const char* GetGameTitle() const override { return "Tiklins game"; }
    qIMetaClass* GetRenderPipelineClass() const override;
    bool IsGameClass() const override { return true; }
};
