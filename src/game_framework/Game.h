// The game object: the one object that owns the game-state stack, the UI desktop, the cameras of
// play and the render view while the game plays, and that the engine asks once per frame to update
// and render the game. The engine's interface gives the default behaviour; the game derives its own
// class and answers its names, its root state, its scene and pipeline classes.
//
// The game UI desktop is a UI class above this layer: the UI installs the calls that make it.
#pragma once

#include "app/Scheduler.h"
#include "game_framework/GameState.h"
#include "kernel/text/String.h"
#include "maths/Vector.h"
#include "meta/Serializable.h"
#include "render/Camera.h"

class qCCheckReport;
class qCRenderPipeline;
class qCGameScene;
class qCLocalGameInfo;
class qCRenderView;
class qCUIDesktop;
class qCUIWindow;
class qIMetaClass;

// What the game asks of the UI: the first window of a UI root, and a game UI desktop made as a child
// of a window, at (0, 0) over its client area, its two lowest window flags cleared and its full-size
// setting at 15; a window's height, and the height of a game UI desktop's view window (both 0 for
// no window).
struct qSGameUiCalls
{
    qCUIWindow* (*m_pGetFirstWindow)(qCUIDesktop* root) = nullptr;
    qCUIWindow* (*m_pCreateGameUiDesktop)(qCUIWindow* parent) = nullptr;
    i32 (*m_pGetWindowHeight)(const qCUIWindow* window) = nullptr;
    i32 (*m_pGetViewWindowHeight)(const qCUIWindow* desktop) = nullptr;
};
// Copies the calls (null removes them).
void SetGameUiCalls(const qSGameUiCalls* calls);
const qSGameUiCalls& GetGameUiCalls();

class qIGame : public qISerializable
{
    Q_META_CLASS(qIGame, 0x169Du)

public:
    // The arrow keys of the input module's key table.
    static constexpr u32 kKeyUp = 59, kKeyDown = 60, kKeyLeft = 61, kKeyRight = 62;
    // Key state flags set by the input module.
    static constexpr u32 kKeyIgnored = 0x01, kKeyHeld = 0x04, kKeyWentDown = 0x08, kKeyWentUp = 0x10;

    // Becomes the process-wide game.
    qIGame();
    qIGame(const qIGame&) = delete;
    qIGame& operator=(const qIGame&) = delete;
    // Pops what is left of the stack; the process-wide game is cleared when it is this one.
    ~qIGame() override;

    static qIGame** GetInstanceAddress();
    static qIGame* GetInstance() { return *GetInstanceAddress(); }

    // Files the game's own object and component-settings classes under its title in the editors.
    virtual void Start();
    virtual void PopAllStates(const qSTime& time);
    // Full screen from "FullScreen" of section "Render" of the engine settings file, at the
    // default resolution on the default monitor. The monitor "StartScreenIndex" selects is taken
    // first and then reset with the rest, so it leaves no trace (games keep theirs in their own
    // settings profile).
    virtual void ReadRenderSettings();
    // Stores the engine's UI root and the local game info, and makes the game UI desktop under the
    // root's first window (none without a UI root or without the UI's calls; a desktop the game
    // made already is kept).
    virtual void CreateUiDesktop(qCLocalGameInfo* localGameInfo);
    virtual void PushState(const qSTime& time, qIGameState* state);
    virtual void CheckScene(qCGameScene* scene, u32 pass, qCCheckReport& report);
    virtual qIMetaClass* GetSceneClass() const;
    virtual qIMetaClass* GetStartStateClass() const { return GetRootStateClass(); }
    virtual qIMetaClass* GetRootStateClass() const = 0;
    virtual const char* GetClassInfix() const { return ""; }
    virtual const char* GetGameName() const { return "IGame"; }
    virtual const char* GetGameTitle() const { return "Game interface"; }
    // The application name used when the application settings give none: the title here.
    virtual const char* GetApplicationName() const { return GetGameTitle(); }
    // The game name followed by "Resources\".
    virtual qCTString<qChar> GetResourcesFolder() const;
    // Playing; the main view of the engine's main window becomes the play view and is started.
    virtual void StartPlay(const qSTime& time);
    virtual void NotifyStates();
    virtual void StopPlay(const qSTime& time);
    // Null while no render pipeline class is registered.
    virtual qIMetaClass* GetRenderPipelineClass() const;
    // A new pipeline of the pipeline class, owned by view (see NewViewPipeline).
    virtual void CreateRenderPipeline(void* view, u32 mode);
    virtual bool IsGameClass() const { return false; }
    // value and object on to the view's pipeline; nothing for a view without one.
    virtual void ForwardToViewPipeline(void* view, u32 value, void* object);
    virtual void Idle() {}
    // Stores the time and walks the stack; whether it holds a state.
    virtual bool Update(const qSTime& time);
    virtual void Render();
    virtual void ForwardToTopState(u32 value, void* first, void* second);

    // Update, then Render while the stack runs; whether the stack holds a state.
    bool UpdateAndRender(const qSTime& time);
    // The first window of the UI root; null before CreateUiDesktop or without a root.
    qCUIWindow* GetMainWindow() const;
    qCUIWindow* GetUiDesktopWindow() const { return m_pUiDesktop; }
    qCUIDesktop* GetUiRoot() const { return m_pUiRoot; }
    // Pixel heights of the tool UI's root window and of the game UI desktop's view window; 0 while
    // there is none. Entity cameras widen their field of view by their ratio.
    i32 GetToolUiRootHeight() const;
    i32 GetUiDesktopViewHeight() const;
    // The play view while it is still the main view.
    qCRenderView* GetPlayView() { return GetLivePlayView(); }
    // Loads the user profiles; when none exists afterwards, creates one (and writes it unless the
    // file was refused).
    void InitUserProfiles();
    void SetFreeCamera(bool enable, bool copyGameCamera, bool alsoSecondView);
    // An information box titled "Message"; logged instead when headless.
    void ShowMessage(const qCTStringRef<qChar>& text);

    // Key state by name from the input module's key table (case ignored; "None" and unknown
    // names answer false).
    bool IsKeyReleased(const char* name) const;
    bool IsKeyPressed(const char* name) const;
    bool IsKeyDown(const char* name) const;
    // The key code of name, or 0.
    static u32 FindKeyCode(const char* name);

    // The arrow keys (or the pad's first analog pair when none is held) as (x, y).
    qCVec2 GetDebugMoveInput() const;
    qCVec3 GetDebugMoveVector() const;
    // The input turned into a world direction by the game camera.
    qCVec3 GetDebugMoveWorldDirection() const;
    qCVec3 GetMousePositionVector() const;

    qCGameStateStack& GetStateStack() { return m_oStateStack; }
    const qCGameStateStack& GetStateStack() const { return m_oStateStack; }
    const qSTime& GetTime() const { return m_oTime; }
    bool IsPlaying() const { return m_bPlaying; }
    bool WereStatesReset() const { return m_bStatesReset; }
    qCCamera& GetGameCamera() { return m_oGameCamera; }
    qCCamera& GetFreeCamera() { return m_oFreeCamera; }
    bool IsFreeCameraFirstView() const { return m_bFreeCameraFirstView; }
    bool IsFreeCameraSecondView() const { return m_bFreeCameraSecondView; }
    // The cameras of the two views: the free one when its flag is set, else the game camera.
    const qCCamera& GetFirstViewCamera() const { return m_bFreeCameraFirstView ? m_oFreeCamera : m_oGameCamera; }
    const qCCamera& GetSecondViewCamera() const { return m_bFreeCameraSecondView ? m_oFreeCamera : m_oGameCamera; }
    qCCamera& GetFirstViewCamera() { return m_bFreeCameraFirstView ? m_oFreeCamera : m_oGameCamera; }
    qCCamera& GetSecondViewCamera() { return m_bFreeCameraSecondView ? m_oFreeCamera : m_oGameCamera; }
    qCLocalGameInfo* GetLocalGameInfo() const { return m_pLocalGameInfo; }
    // Fast dialogs: a cutscene dialog's hold-to-skip takes a short hold.
    bool IsFastDialog() const { return m_bFastDialog; }
    void SetFastDialog(bool fast) { m_bFastDialog = fast; }

    // The free camera's defaults, copied by every game's constructor.
    static qCVec3 s_vFreeCameraDefaultEye;
    static qCVec3 s_vFreeCameraDefaultTarget;

protected:
    // A pipeline of the pipeline class set up for view and lent to it (the caller owns it). Mode 0
    // hands it the first-view camera to render and the second-view camera to cull; mode 2 prepares
    // its shader parameters and lists it with the play view's pipelines. Null without a view or a
    // creatable class (reported).
    qCRenderPipeline* NewViewPipeline(qCRenderView* view, u32 mode);
    // The first-view camera to render from, the second-view camera to cull from, in the four calls
    // of a view's frame.
    void HandViewCameras(qCRenderPipeline& pipeline);
    // A game that makes its own UI desktop records it here.
    void SetUiDesktopWindow(qCUIWindow* desktop) { m_pUiDesktop = desktop; }

private:
    static qCRenderView* FindMainView();
    // The play view while it is still the main view, else null (and forgotten).
    qCRenderView* GetLivePlayView();

    qCGameStateStack m_oStateStack;
    qCTString<qChar> m_sText;
    u32 m_uWord0 = 0;
    qCUIWindow* m_pUiDesktop = nullptr;
    qCRenderView* m_pPlayView = nullptr;
    qCCamera m_oGameCamera;
    qCCamera m_oFreeCamera;
    qSTime m_oTime;
    bool m_bPlaying = false;
    bool m_bStatesReset = false;
    bool m_bFreeCameraFirstView = false;
    bool m_bFreeCameraSecondView = false;
    bool m_bFastDialog = false;
    u8 m_uByte0 = 0;
    u8 m_uByte1 = 1;
    qCUIDesktop* m_pUiRoot = nullptr;
    qCLocalGameInfo* m_pLocalGameInfo = nullptr;
    u32 m_uWord1 = 1;
};

// Installs the game's answers to the engine (the frame, the start-up, the stop).
void InstallEngineGameCalls();

class qCIniFile;
class qIEngine;
// The monitor "StartScreenIndex" of section "Render" selects among the engine's monitors (the list
// is enumerated again when the key is there): its index, or -1 when the key is missing, is not a
// number, is negative or is past the list. A faulty value is logged naming the settings file.
i32 ReadStartScreenIndex(const qCIniFile& ini, qIEngine& engine);
