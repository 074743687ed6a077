// The game's root state: the bottom of the game-state stack for the whole run. It owns the game
// scene: entering starts the scene and asks for the root level "Game\Game_Root.level.ot" of the
// "Levels" archive; every frame after the states above have updated, the scene runs one frame
// while the root level is loaded, the window's scene pass draws the scene's graphic objects and
// its debug view the scene's debug shapes; once the root settings have entered the scene it asks
// the scene for play level 0 (until the menus and the play state come), and it takes the screenshots
// the command line names at times of the scene ("-screenshotat=") and logs the times it names for
// the log ("-logtimeat="); a root level holding the UI
// sample's mark has the test screen state pushed above the root; leaving forgets the level and
// stops the scene. A root level holding the engine-menus sample's mark has the engine menus' root
// pushed above it, and the game ends when that root closes. The splash videos, engagement,
// loading screens and menus come with the game's menus.
#pragma once

#include "app/TimedScreenshots.h"
#include "game/TkDebugView.h"
#include "game/core/TkGameScene.h"
#include "game_framework/GameState.h"
#include "render/SceneObjectsPass.h"

class qCRenderPipeline;

class qCTkRootGs : public qIGameState
{
    Q_META_CLASS(qCTkRootGs, 0x0A063DD4u)

public:
    static constexpr const char* kRootLevelArchive = "Levels";
    static constexpr const char* kRootLevelPath = "Game\\Game_Root.level.ot";

    // Publishes the root; names the scene "Tk Root Settings" and has it create its contexts.
    qCTkRootGs();
    ~qCTkRootGs() override;

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;
    void PostUpdate(const qSTime& time) override;
    void OnUncovering(const qSTime& time) override;

    qCTkGameScene& GetScene() { return m_oScene; }
    // The loaded root level, null until it is loaded and after Leave.
    const void* GetRootLevel() const { return m_pRootLevel; }
    // Frames the root ran since Enter (reported when it leaves).
    u32 GetFrameCount() const { return m_uFrames; }
    static qCTkRootGs* GetInstance() { return s_pInstance; }

private:
    // Loads the root level with its linked levels into the scene's level set and logs the set;
    // the root level's record, or null.
    void* RequestRootLevel();
    // Every level of the set, last loaded first.
    void UnloadLevels();
    // The game's main view pipeline, or null.
    qCRenderPipeline* MainPipeline() const;

    qCTkGameScene m_oScene;
    qCTkDebugView m_oDebugView;
    qCSceneObjectsPass m_oScenePass;
    qCTimedScreenshots m_oTimedScreenshots;
    qCNamedGameTimes m_oLoggedTimes{"-logtimeat=", "time mark"};
    void* m_pRootLevel = nullptr;
    // The pipeline that was given the scene.
    qCRenderPipeline* m_pScenePipeline = nullptr;
    u32 m_uFrames = 0;
    bool m_bStartLevelRequested = false;
    static inline qCTkRootGs* s_pInstance = nullptr;
};
