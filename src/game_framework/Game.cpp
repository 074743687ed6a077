/*
 * Turns the engine's start-up, frame and stop calls into virtual calls on a qIGame, through a
 * function table installed during static initialisation. Update stores the time and advances the
 * state stack, which decides whether the game goes on; Render hands the play view's pipeline the
 * cameras picked by the free-camera flags. StartPlay and StopPlay enclose play: they take and drop
 * the play view and the display-awake request. CreateUiDesktop has to run before the window
 * queries find a UI root. UI work goes through installed function pointers and key queries through
 * the input services; both may be absent, and the queries then answer null, 0 or false.
 */
#include "game_framework/Game.h"

#include "app/Engine.h"
#include "app/MainWindow.h"
#include "game_framework/GameScene.h"
#include "game_framework/InputKeyAction.h"
#include "game_framework/MainViewCamera.h"
#include "game_framework/UserProfile.h"
#include "kernel/system/Log.h"
#include "kernel/system/MessageBox.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "platform/Display.h"
#include "render/RenderView.h"
#include "render/pipeline/RenderPipeline.h"

#include <cmath>
#include <cstring>

namespace
{
// Constant-initialised to null, so GetInstance may be called from static constructors in other
// units before a game exists.
constinit qIGame* gGame = nullptr;
// Set while the game keeps the display awake for play.
constinit bool gDisplayRequired = false;
// Starts with null entries. The uses below test the entry they call, so the game also runs when no
// UI layer has installed its calls.
constinit qSGameUiCalls gUiCalls{};
} // namespace

void SetGameUiCalls(const qSGameUiCalls* calls)
{
    gUiCalls = calls ? *calls : qSGameUiCalls{};
}

const qSGameUiCalls& GetGameUiCalls()
{
    return gUiCalls;
}

qCVec3 qIGame::s_vFreeCameraDefaultEye{0.0f, 0.0f, 0.0f};
qCVec3 qIGame::s_vFreeCameraDefaultTarget{100.0f, 30.0f, 80.0f};

qIGame::qIGame() : m_oStateStack(this)
{
    // The latest game constructed takes over, without remembering the one before it.
    gGame = this;
    m_oFreeCamera.m_v3Eye = qCVec3(0.0f, 0.0f, 0.0f);
    m_oFreeCamera.m_v3Target = qCVec3(100.0f, 30.0f, 80.0f);
    m_oFreeCamera.m_bOrthographic = false;
    s_vFreeCameraDefaultEye = m_oFreeCamera.m_v3Eye;
    s_vFreeCameraDefaultTarget = m_oFreeCamera.m_v3Target;
}

qIGame::~qIGame()
{
    // The states go while the game they point at still exists.
    m_oStateStack.PopAll(m_oTime);
    // With game A made first and B second, destroying A leaves B in place, while destroying B
    // leaves null and does not bring A back.
    if (gGame == this)
        gGame = nullptr;
}

qIGame** qIGame::GetInstanceAddress()
{
    return &gGame;
}

// ---------------------------------------------------------------------------------------------
// Start-up

namespace
{
struct qSCategoryWalk
{
    qIGame* m_pGame;
    qCTString<qChar> m_sPrefix;
    qCMetaClassCategory m_oCategory;
};

// Files one class under the game's title if its name starts with the prefix and no one has filed
// it yet. The comparison is case-sensitive: with the prefix "qCAb", "qCAbDoor" matches and
// "qCDoor" does not. It returns false on every path, so the result does not tell whether the class
// was filed.
bool FileUnderGameTitle(void* userData, qIMetaClass* meta)
{
    auto* walk = static_cast<qSCategoryWalk*>(userData);
    const qCTString<qChar>& name = meta->GetName();
    const u32 prefixLength = walk->m_sPrefix.GetLength();
    // The length test comes first so that memcmp never reads past a name shorter than the prefix.
    if (name.GetLength() < prefixLength || std::memcmp(name.CStr(), walk->m_sPrefix.CStr(), prefixLength) != 0)
        return false;
    // A class without a category and one in the default category both count as unfiled; any other
    // category is left alone.
    const qCMetaClassCategory* category = FindCategory(meta);
    if (category && !(*category == DefaultCategory()))
        return false;
    AddCategory(meta, walk->m_oCategory);
    return false;
}
} // namespace

void qIGame::Start()
{
    // The prefix is "qC" plus the class infix. A game that keeps the default empty infix therefore
    // matches every unfiled class below the two bases whose name starts with "qC".
    qSCategoryWalk walk{this, "qC"_qs, qCMetaClassCategory(qCTStringRef<qChar>(GetGameTitle()), qCTStringRef<qChar>())};
    walk.m_sPrefix.Append(qCTStringRef<qChar>(GetClassInfix()));
    // Game objects and entity component settings only; classes filed elsewhere keep their place.
    if (const qIMetaClass* objects = FindMetaClassByName("qIGameObject", false))
        ForEachMetaClassOfKind(objects, &FileUnderGameTitle, &walk);
    if (const qIMetaClass* settings = FindMetaClassById(0x0C608329u, false))
        ForEachMetaClassOfKind(settings, &FileUnderGameTitle, &walk);
}

void qIGame::PopAllStates(const qSTime& time)
{
    // Raised before the states are popped, so a state that is leaving can already see it through
    // WereStatesReset. No method of this class lowers it again.
    m_bStatesReset = true;
    m_oStateStack.PopAll(time);
}

i32 ReadStartScreenIndex(const qCIniFile& ini, qIEngine& engine)
{
    qChar text[129] = {};
    if (!ini.GetString("Render", "StartScreenIndex", text, sizeof(text)))
        return -1;
    const char* file = engine.GetEngineSettingsIniPath().CStr();
    i32 index = -1;
    // Parsing stops at the first character that is not part of the number, so "2nd" gives 2, while
    // "abc" and "-1" end in the warning and -1.
    if (std::sscanf(text, "%d", &index) != 1 || index < 0)
    {
        qLogWarn("%s: [Render] StartScreenIndex '%s' is not a monitor number; the default monitor is used", file,
                 text);
        return -1;
    }
    const qCTVector<qSMonitorInfo>& monitors = engine.EnumerateMonitors();
    // Negative values were turned away above, so the cast cannot wrap. With two monitors, 0 and 1
    // pass and 2 falls back to -1.
    if (u32(index) >= monitors.GetCount())
    {
        // Headless runs have no monitor at all: nothing to report there.
        if (!monitors.IsEmpty())
            qLogWarn("%s: [Render] StartScreenIndex %d is past the %u monitors; the default monitor is used", file,
                     index, monitors.GetCount());
        return -1;
    }
    return index;
}

void qIGame::ReadRenderSettings()
{
    qIEngine* engine = qIEngine::GetInstance();
    if (!engine)
        return;
    const qCIniFile& ini = engine->GetEngineSettingsIni();
    const i32 screen = ReadStartScreenIndex(ini, *engine);
    if (screen >= 0)
    {
        engine->m_sDisplayDeviceName = engine->GetMonitors()[u32(screen)].m_sDeviceName;
        engine->m_uDisplayWidth = qIEngine::kDefaultWidth;
        engine->m_uDisplayHeight = qIEngine::kDefaultHeight;
    }
    i32 fullScreen = 0;
    qChar text[129] = {};
    // A missing key leaves 0, and so does text that is not a number, such as "yes". Any other
    // number than 0 turns full screen on.
    if (ini.GetString("Render", "FullScreen", text, sizeof(text)) && std::sscanf(text, "%d", &fullScreen) != 1)
        fullScreen = 0;
    engine->m_uDisplayWidth = qIEngine::kDefaultWidth;
    engine->m_uDisplayHeight = qIEngine::kDefaultHeight;
    engine->m_sDisplayDeviceName.Clear();
    engine->m_bFullScreen = fullScreen != 0;
}

void qIGame::CreateUiDesktop(qCLocalGameInfo* localGameInfo)
{
    const qIEngine* engine = qIEngine::GetInstance();
    // The root and the game info are stored before the early return, so they are refreshed even
    // when an existing desktop is kept. The root must also be set before GetMainWindow is called
    // below, because that method starts from it.
    m_pUiRoot = engine ? engine->GetUiDesktop() : nullptr;
    m_pLocalGameInfo = localGameInfo;
    if (m_pUiDesktop || !gUiCalls.m_pCreateGameUiDesktop)
        return;
    if (qCUIWindow* window = GetMainWindow())
        m_pUiDesktop = gUiCalls.m_pCreateGameUiDesktop(window);
}

qCUIWindow* qIGame::GetMainWindow() const
{
    return m_pUiRoot && gUiCalls.m_pGetFirstWindow ? gUiCalls.m_pGetFirstWindow(m_pUiRoot) : nullptr;
}

i32 qIGame::GetToolUiRootHeight() const
{
    // GetMainWindow may give null here. That is passed on, since the installed call is expected to
    // answer 0 for no window.
    return gUiCalls.m_pGetWindowHeight ? gUiCalls.m_pGetWindowHeight(GetMainWindow()) : 0;
}

i32 qIGame::GetUiDesktopViewHeight() const
{
    return gUiCalls.m_pGetViewWindowHeight ? gUiCalls.m_pGetViewWindowHeight(m_pUiDesktop) : 0;
}

void qIGame::PushState(const qSTime& time, qIGameState* state)
{
    m_oStateStack.Push(time, state);
}

void qIGame::CheckScene(qCGameScene* scene, u32 pass, qCCheckReport& report)
{
    (void)scene;
    (void)pass;
    (void)report;
}

qIMetaClass* qIGame::GetSceneClass() const
{
    return qCGameScene::GetStaticMetaClass();
}

qCTString<qChar> qIGame::GetResourcesFolder() const
{
    // No separator is put between the two parts: the default name "IGame" gives "IGameResources\".
    qCTString<qChar> folder{qCTStringRef<qChar>(GetGameName())};
    folder.Append("Resources\\"_qs);
    return folder;
}

// ---------------------------------------------------------------------------------------------
// Play

void qIGame::StartPlay(const qSTime& time)
{
    m_bPlaying = true;
    m_oTime = time;
    // The flag makes the platform call happen only on a change, so a repeated StartPlay does not
    // ask twice. It belongs to the process, not to one game object.
    if (!gDisplayRequired)
    {
        gDisplayRequired = true;
        SetPlatformDisplayAwake(true);
    }
    m_pPlayView = FindMainView();
    if (m_pPlayView)
        m_pPlayView->StartPlay();
}

// Looked up afresh on each call because the engine's main window can change or close. Null without
// an engine, a window or a view.
qCRenderView* qIGame::FindMainView()
{
    // The render module's main view: the one the engine's main window shows.
    const qIEngine* engine = qIEngine::GetInstance();
    const qIRenderWindow* window = engine ? engine->GetMainWindow() : nullptr;
    return window ? window->GetRenderView() : nullptr;
}

qCRenderView* qIGame::GetLivePlayView()
{
    // A main window closed before play ends takes its view with it.
    if (m_pPlayView && m_pPlayView != FindMainView())
        m_pPlayView = nullptr;
    return m_pPlayView;
}

void qIGame::NotifyStates()
{
    for (u32 i = 0; i < m_oStateStack.GetCount(); ++i)
        m_oStateStack.GetState(i)->OnNotify();
}

void qIGame::StopPlay(const qSTime& time)
{
    m_bPlaying = false;
    // Goes through the liveness check, so StopPlay is not called on a view that went away with its
    // window.
    if (qCRenderView* view = GetLivePlayView())
        view->StopPlay();
    m_pPlayView = nullptr;
    m_oTime = time;
    if (gDisplayRequired)
    {
        gDisplayRequired = false;
        SetPlatformDisplayAwake(false);
    }
}

qIMetaClass* qIGame::GetRenderPipelineClass() const
{
    return FindMetaClassByName("qCRenderPipeline", false);
}

qCRenderPipeline* qIGame::NewViewPipeline(qCRenderView* view, u32 mode)
{
    qIMetaClass* meta = GetRenderPipelineClass();
    if (!view || !meta)
        return nullptr;
    // The cast is unchecked: an override of GetRenderPipelineClass must return a class derived
    // from qCRenderPipeline.
    auto* pipeline = static_cast<qCRenderPipeline*>(meta->CreateInstance());
    if (!pipeline)
    {
        qCTString<qChar> name;
        meta->AppendName(name);
        qLogError("Game: the render pipeline class %s could not be created", name.CStr());
        return nullptr;
    }
    view->LendPipeline(pipeline);
    pipeline->Setup(view);
    // Modes other than 0 and 2 get the pipeline after Setup with neither cameras nor shader
    // parameters from here.
    if (mode == 0)
    {
        pipeline->SetRenderCamera(&GetFirstViewCamera());
        pipeline->SetCullCamera(&GetSecondViewCamera());
    }
    else if (mode == 2)
    {
        pipeline->CreateGlobalParams();
        // A secondary view starts from the picture settings the main view shows.
        if (qCRenderPipeline* main = GetMainViewPipeline(); main && main != pipeline)
            main->GetSettingsStack().Apply(*pipeline);
        if (qCRenderView* play = GetLivePlayView())
            play->m_vpPlayPipelines.Append(pipeline);
    }
    return pipeline;
}

void qIGame::CreateRenderPipeline(void* view, u32 mode)
{
    auto* renderView = static_cast<qCRenderView*>(view);
    // The pipeline comes back only lent to the view, and adopting it passes ownership over. A null
    // view yields a null pipeline, so renderView is not followed in that case. The void pointer
    // must really point to a qCRenderView.
    if (qCRenderPipeline* pipeline = NewViewPipeline(renderView, mode))
        renderView->AdoptPipeline(pipeline);
}

void qIGame::ForwardToViewPipeline(void* view, u32 value, void* object)
{
    auto* renderView = static_cast<qCRenderView*>(view);
    if (renderView && renderView->m_pPipeline)
        renderView->m_pPipeline->OnForwarded(value, object);
}

bool qIGame::Update(const qSTime& time)
{
    // The time is stored even when the stack is empty, so GetTime stays current.
    m_oTime = time;
    if (m_oStateStack.IsEmpty())
        return false;
    m_oStateStack.Update(time);
    // Asked again after the update, because the states may have popped the last one. False tells
    // UpdateAndRender to skip Render.
    return !m_oStateStack.IsEmpty();
}

void qIGame::Render()
{
    if (qCRenderView* view = GetLivePlayView(); view && view->m_pPipeline)
        HandViewCameras(*view->m_pPipeline);
}

bool FindMainViewCamera(const qCCamera*& camera, qCUInt2& viewport)
{
    const qCRenderPipeline* pipeline = GetMainViewPipeline();
    const qCRenderView* view = pipeline ? pipeline->GetView() : nullptr;
    const qIGame* game = qIGame::GetInstance();
    if (!view || !game)
        return false;
    // The outputs are written only on success. The pointer refers to a camera inside the game
    // object, so it lives as long as the game, but it does not follow a later SetFreeCamera; ask
    // again each frame.
    camera = &game->GetFirstViewCamera();
    viewport = qCUInt2(view->m_oViewport.m_uWidth, view->m_oViewport.m_uHeight);
    return true;
}

void qIGame::HandViewCameras(qCRenderPipeline& pipeline)
{
    // A view's four render calls: render and cull cameras, camera parameters, culling.
    qCCamera* first = &GetFirstViewCamera();
    // Both pointers name the game camera by default. With the free camera on for the first view
    // only, the picture is drawn from the free camera while culling still follows the game camera,
    // which makes the culling result visible from outside.
    qCCamera* second = &GetSecondViewCamera();
    pipeline.SetRenderCamera(first);
    pipeline.SetCullCamera(second);
    pipeline.UpdateCameraParams(first);
    pipeline.Cull(second);
}

void qIGame::ForwardToTopState(u32 value, void* first, void* second)
{
    // With an empty stack the call is dropped silently.
    if (qIGameState* top = m_oStateStack.GetTop())
        top->OnForwarded(value, first, second);
}

bool qIGame::UpdateAndRender(const qSTime& time)
{
    if (Update(time))
        Render();
    // The stack is asked once more instead of reusing Update's answer, since an overridden Render
    // may have changed it.
    return !m_oStateStack.IsEmpty();
}

void qIGame::InitUserProfiles()
{
    // Falls back to the shared instance while CreateUiDesktop has not stored one.
    qCLocalGameInfo* info = m_pLocalGameInfo ? m_pLocalGameInfo : qCLocalGameInfo::GetInstance();
    info->InitProfiles();
}

void qIGame::SetFreeCamera(bool enable, bool copyGameCamera, bool alsoSecondView)
{
    m_bFreeCameraFirstView = enable;
    // The second view can only be free together with the first: passing false for enable clears
    // both flags whatever alsoSecondView says.
    m_bFreeCameraSecondView = enable && alsoSecondView;
    if (enable && copyGameCamera)
    {
        // Only the position, target, up vector and field of view are taken over; the free camera
        // keeps its other settings, such as its own orthographic flag. Without the copy it resumes
        // where it was last left.
        m_oFreeCamera.m_v3Eye = m_oGameCamera.m_v3Eye;
        m_oFreeCamera.m_v3Target = m_oGameCamera.m_v3Target;
        m_oFreeCamera.m_v3Up = m_oGameCamera.m_v3Up;
        m_oFreeCamera.m_fFov = m_oGameCamera.m_fFov;
    }
}

void qIGame::ShowMessage(const qCTStringRef<qChar>& text)
{
    const qCTString<qChar> copy(text);
    ShowMessageBox(copy.CStr(), "Message", qMessageBoxInformation);
}

// ---------------------------------------------------------------------------------------------
// Input

namespace
{
// Key names are ASCII: compared with A to Z folded.
bool EqualNoCase(const char* a, const char* b, size_t length)
{
    for (size_t i = 0; i < length; ++i)
    {
        u8 x = u8(a[i]), y = u8(b[i]);
        x = (x >= 'A' && x <= 'Z') ? u8(x + 32) : x;
        y = (y >= 'A' && y <= 'Z') ? u8(y + 32) : y;
        if (x != y)
            return false;
    }
    return true;
}
} // namespace

// Walks the whole key table on each call and returns the lowest matching code. Starting at 1
// leaves 0 free to mean "not found", which KeyFlags turns into no flags, so an unknown name reads
// as a key at rest.
u32 qIGame::FindKeyCode(const char* name)
{
    const qIInputServices* input = GetInputServices();
    if (!input || !name)
        return 0;
    const size_t length = std::strlen(name);
    // Code 0 ("None") never matches.
    for (u32 code = 1; code < input->GetKeyCount(); ++code)
    {
        const char* keyName = input->GetKeyName(code);
        if (keyName && std::strlen(keyName) == length && EqualNoCase(keyName, name, length))
            return code;
    }
    return 0;
}

namespace
{
u32 KeyFlags(u32 code)
{
    const qIInputServices* input = GetInputServices();
    return input && code ? input->GetKeyFlags(code) : 0;
}
} // namespace

bool qIGame::IsKeyReleased(const char* name) const
{
    const u32 flags = KeyFlags(FindKeyCode(name));
    // An ignored key reports no edges: flags 0x11 (went up, ignored) answer false, 0x10 alone
    // answers true.
    return (flags & kKeyWentUp) && !(flags & kKeyIgnored);
}

bool qIGame::IsKeyPressed(const char* name) const
{
    const u32 flags = KeyFlags(FindKeyCode(name));
    return (flags & kKeyWentDown) && !(flags & kKeyIgnored);
}

bool qIGame::IsKeyDown(const char* name) const
{
    // Unlike the two edge queries, this one does not look at kKeyIgnored, so flags 0x05 still
    // count as held.
    return (KeyFlags(FindKeyCode(name)) & kKeyHeld) != 0;
}

// Up is negative y and right is positive x. Opposite keys do not cancel: the one tested later
// wins, so up and down together give y = 1.
qCVec2 qIGame::GetDebugMoveInput() const
{
    f32 x = 0.0f, y = 0.0f;
    u32 held = 0;
    if (KeyFlags(kKeyUp) & kKeyHeld)
    {
        y = -1.0f;
        ++held;
    }
    if (KeyFlags(kKeyDown) & kKeyHeld)
    {
        y = 1.0f;
        ++held;
    }
    if (KeyFlags(kKeyLeft) & kKeyHeld)
    {
        x = -1.0f;
        ++held;
    }
    if (KeyFlags(kKeyRight) & kKeyHeld)
    {
        x = 1.0f;
        ++held;
    }
    if (held == 0)
    {
        // The pad is read only when no arrow key is held, and its values are passed on without
        // normalising.
        const qSPadState pad = GetCurrentPadState();
        return qCVec2(pad.m_afAnalog[0], pad.m_afAnalog[1]);
    }
    if (held >= 2)
    {
        // Keeps diagonals from being faster than straight moves: up and right give (1, -1) with
        // squared length 2, which becomes about (0.707, -0.707). With a key held, one axis is
        // always 1 or -1, so squared is 1 or 2 here.
        const f32 squared = x * x + y * y;
        if (squared >= 4e-12f)
        {
            const f32 length = std::sqrt(squared);
            if (length > 1e-4f)
            {
                x /= length;
                y /= length;
            }
        }
    }
    return qCVec2(x, y);
}

qCVec3 qIGame::GetDebugMoveVector() const
{
    const qCVec2 input = GetDebugMoveInput();
    // Lays the input on the ground plane with both axes negated, so the up key, (0, -1), gives +z.
    return qCVec3(-input.m_fX, 0.0f, -input.m_fY);
}

qCVec3 qIGame::GetDebugMoveWorldDirection() const
{
    const qCVec2 input = GetDebugMoveInput();
    // Uses the game camera even while the free camera draws the picture. Because up is y = -1, the
    // final negation makes the up key move along the view axis.
    const qCVec3 direction = m_oGameCamera.GetHorizontalRightAxis() * input.m_fX + m_oGameCamera.GetViewAxis() * input.m_fY;
    return -direction;
}

qCVec3 qIGame::GetMousePositionVector() const
{
    // Stays at (0, 0) when there are no input services.
    i32 x = 0, y = 0;
    if (const qIInputServices* input = GetInputServices())
        input->GetMousePosition(x, y);
    return qCVec3(f32(x), f32(y), 0.0f);
}

// ---------------------------------------------------------------------------------------------
// The engine's calls

namespace
{
qSTime EngineTime()
{
    const qIEngine* engine = qIEngine::GetInstance();
    return engine ? engine->GetTime() : qSTime{};
}

// The entries are matched to the members of qSEngineGameCalls by position, so their order must
// follow that struct. The calls are virtual where qIGame declares them so, which lets a derived
// game's overrides answer the engine.
const qSEngineGameCalls kGameCalls{
    [](const qIGame* game) { return game->IsPlaying(); },
    [](qIGame* game, const qSTime& time) { return game->Update(time); },
    [](qIGame* game, const qSTime&) { game->Render(); },
    [](const qIGame* game) { return game->GetStateStack().GetCount(); },
    nullptr, // the root state stops its scene when it leaves the stack
    [](qIGame* game) { game->PopAllStates(EngineTime()); },
    [](qIGame* game) { game->StopPlay(EngineTime()); },
    // The main window's view gets the game's pipeline, which is handed the cameras (mode 0).
    [](qIGame* game, qIRenderWindow* mainWindow) { game->CreateRenderPipeline(mainWindow->GetRenderView(), 0); },
    nullptr,
    [](const qIGame* game) { return game->GetApplicationName(); },
    [](qIGame* game) { game->StartPlay(EngineTime()); },
    [](qIGame* game) { game->Start(); },
    [](qIGame* game, qIGameState* state) { game->PushState(EngineTime(), state); },
    [](qIGame* game, qIGameState*) { game->ReadRenderSettings(); },
    [](qIGame* game) { game->CreateUiDesktop(qCLocalGameInfo::GetInstance()); },
    [](const qIGame* game) { return game->GetStartStateClass(); },
};

// Its constructor runs during static initialisation, after the table above it in the same unit, so
// no start-up code has to install the calls.
struct qSInstallGameCalls
{
    qSInstallGameCalls() { InstallEngineGameCalls(); }
} gInstallGameCalls;
} // namespace

void InstallEngineGameCalls()
{
    SetEngineGameCalls(&kGameCalls);
}

namespace
{
void FillGame(qIMetaClass* meta)
{
    meta->SetLabel("Game"_qs);
    static_cast<qCMetaClass*>(meta)->SetFlags(MetaItem_Trait2, true);
}
} // namespace

Q_META_CLASS_REGISTER(qIGame, qISerializable, MetaClassOption_Abstract, &FillGame)
