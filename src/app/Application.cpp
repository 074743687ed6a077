/*
 * Takes the program from process entry to exit: an entry point hands the arguments to the
 * application object, initialises it, calls Frame until it is done and shuts it down. The engine
 * settings path, the claim on the user's files, the game and the engine are brought up by start
 * hooks, which get true on the way up and false, in the opposite order, on the way down. The hooks
 * share the application's game, root state and meta class pointers, so that the stop can release
 * what the start made. After the hooks, Init starts the game and pushes the root state, which the
 * game then owns.
 */
#include "app/Application.h"

#include "app/ApplicationSettings.h"
#include "app/CommandLine.h"
#include "app/Engine.h"
#include "app/EngineGl.h"
#include "kernel/files/UserFolders.h"
#include "kernel/system/Desktop.h"
#include "kernel/system/Log.h"
#include "kernel/system/MessageBox.h"
#include "kernel/system/StartHook.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "platform/Window.h"

int RunEngineEntry(u32 argc, char** argv)
{
    RaiseProcessPriority();
    // The class name is set before any entry point runs, so it is in place for windows made during
    // the run.
    SetPlatformWindowClass(kDesktopWindowClassName);
    if (qIWinEntryPoint* registered = qIWinEntryPoint::GetInstance())
        return static_cast<int>(registered->Run(argc, argv));
    // Registered for the length of the run, withdrawn by its destructor.
    qCDefaultWinEntryPoint entryPoint;
    // The result can be dropped: the default entry point does not override Run, which returns 0 on
    // both of its paths.
    entryPoint.Run(argc, argv);
    return 0;
}

i64 qIWinEntryPoint::Run(u32 argc, char** argv)
{
    qIApplication* application = qIApplication::GetInstance();
    if (!application)
        return 0;
    // The arguments must be in the application before Init, whose first step is to parse the
    // command line.
    application->GetArgs().Set(argc, argv);
    application->Init();
    // A stop asked for from outside ends the loop as closing the main window does.
    while (!qIApplication::IsDoneRequested() && !application->IsDone())
        application->Frame();
    // This is reached even when a stop was requested during Init. The loop then runs no frame, but
    // what Init set up is still taken down.
    application->Shutdown();
    return 0;
}

// ---------------------------------------------------------------------------------------------

qIApplication::qIApplication()
{
    SetApplicationName(qCTStringRef<>());
}

void qIApplication::SetTitle(const qCTStringRef<>& title)
{
    SetApplicationName(title);
}

void qIApplication::Init()
{
    if (m_bInitialised)
        qDebugTrap();
    ParseCommandLine();
    // The flag is set only after ParseCommandLine has returned, so code that runs inside that call
    // still sees IsInitialised() as false.
    m_bInitialised = true;
}

u32 qIApplication::Shutdown()
{
    if (!m_bInitialised)
        qDebugTrap();
    // False selects the stop side of the hooks. The initialised flag is cleared only afterwards,
    // so the hooks still see an initialised application while they clean up.
    const u32 count = RunInitHooks(false);
    m_bInitialised = false;
    RestoreStopSignalHandlers();
    return count;
}

void qIApplication::Frame()
{
    if (!m_bInitialised)
        qDebugTrap();
}

// ---------------------------------------------------------------------------------------------

namespace
{
using qTResourcePurgeCall = u32 (*)();
// Constant initialisation gives the pointer its null before any dynamic initialiser runs, so a
// purge installed by another file's static object is not overwritten later.
constinit qTResourcePurgeCall gResourcePurgeCall = nullptr;
} // namespace

void SetResourcePurgeCall(u32 (*purge)())
{
    gResourcePurgeCall = purge;
}

u32 qCResourceApplication::PurgeUnusedResources()
{
    // Until a purge is installed the call counts as having deleted nothing, so OnIdle may run at
    // any time.
    return gResourcePurgeCall ? gResourcePurgeCall() : 0;
}

qCResourceApplication::qCResourceApplication(const qCTStringRef<>& resourceFolder)
    : m_sResourceFolder(resourceFolder)
{
}

u32 qCResourceApplication::Shutdown()
{
    // The sections go before the stop hooks, which may free what they point into.
    qGlApplicationSettings.DeleteAllSections();
    return qIApplication::Shutdown();
}

namespace
{
// Constant-initialised, so the path can be read or set from static initialisers of other files
// whatever order they run in.
constinit qCTString<> gResourceRootPath;
} // namespace

const qCTString<>& GetResourceRootPath()
{
    return gResourceRootPath;
}

void SetResourceRootPath(const qCTStringRef<>& path)
{
    gResourceRootPath.Assign(path);
}

qCTString<> BuildEngineSettingsPath(const qCTStringRef<>& resourceRoot)
{
    // The file name is appended without adding a separator, so the root has to end in one. A root
    // of "data//" first gives "data//EngineSettings.ini" and then, with the pair made single,
    // "data/EngineSettings.ini".
    qCTString<> path(resourceRoot);
    path.Append("EngineSettings.ini"_qs);
    path.ReplaceAll("\\\\"_qs, "\\"_qs);
    path.ReplaceAll("//"_qs, "/"_qs);
    while (path.EndsWith('\\') || path.EndsWith('/'))
        path.TruncateBy(1);
    return path;
}

// ---------------------------------------------------------------------------------------------

qCEngineApplication::qCEngineApplication(const qCTStringRef<>& resourceFolder, qIEngine* engine, u32 gameTypeId,
                                         u32 rootStateTypeId)
    : qCResourceApplication(resourceFolder), m_pEngine(engine), m_uGameTypeId(gameTypeId),
      m_uRootGameStateTypeId(rootStateTypeId)
{
}

// The type id kSuppliedGame makes CreateGameHook leave this game alone at both start and stop, so
// the caller keeps ownership. No root state type is named, so that choice falls to the game's
// first state class.
qCEngineApplication::qCEngineApplication(qIEngine* engine, qIGame* game)
    : qCResourceApplication("TiklinsResources\\"_qs), m_pEngine(engine), m_uGameTypeId(kSuppliedGame), m_pGame(game)
{
}

void qCEngineApplication::Init()
{
    // The base call comes first because the start hooks fill in what the rest of this method uses:
    // the settings sections for the title, the game and the root state.
    qCResourceApplication::Init();
    if (!m_pGame)
        return;
    qCTString<qChar> title;
    if (GetTitleFromSettings(m_pGame, title))
        SetTitle(title);
    const qSEngineGameCalls& game = GetEngineGameCalls();
    if (game.m_pStartPlay)
        game.m_pStartPlay(m_pGame);
    if (game.m_pStartUp)
        game.m_pStartUp(m_pGame);
    if (game.m_pSetRootState && m_pRootGameState)
    {
        // The state was created by StartEngineHook. From here on the game owns it, and the flag
        // set next keeps the stop from destroying it a second time. If the game offers no such
        // call, the flag stays false and the application frees the state itself.
        game.m_pSetRootState(m_pGame, m_pRootGameState);
        m_bRootGameStatePushed = true;
    }
}

bool qCEngineApplication::GetTitleFromSettings(qIGame* game, qCTString<qChar>& title)
{
    constexpr u32 kMasteringSectionTypeId = 0x131AB496u;
    // The section is present only between the settings hooks at start and the DeleteAllSections
    // call in Shutdown, so a call outside that span returns false.
    const qIApplicationSettingsSection* section = qGlApplicationSettings.FindSection(kMasteringSectionTypeId);
    if (!game || !section)
        return false;
    const qCTString<qChar>* name = section->GetApplicationName();
    if (name && !name->IsEmpty())
    {
        title = *name;
        return true;
    }
    const qSEngineGameCalls& calls = GetEngineGameCalls();
    const char* gameName = calls.m_pGetName ? calls.m_pGetName(game) : nullptr;
    // The fallback literal keeps the string reference from being built on a null pointer when
    // there is no name call or it returns null.
    title = qCTStringRef<qChar>(gameName ? gameName : "");
    return true;
}

void qCEngineApplication::SetTitle(const qCTStringRef<>& title)
{
    // The base sets the application name for the process; the engine gets the same text only if
    // there is one.
    qCResourceApplication::SetTitle(title);
    if (m_pEngine)
        m_pEngine->SetTitle(title);
}

u32 qCEngineApplication::Shutdown()
{
    // The engine is stopped (fully) before the settings sections and the stop hooks.
    if (m_pEngine && m_bInitialised)
        m_pEngine->Stop(true);
    // The base calls continue downwards: the resource level deletes the settings sections, then
    // the root level runs the stop hooks and clears the initialised flag.
    return qCResourceApplication::Shutdown();
}

void qCEngineApplication::Frame()
{
    if (!m_bInitialised)
        qDebugTrap();
    if (m_pEngine)
        m_pEngine->Frame();
}

bool qCEngineApplication::IsDone()
{
    // The order of the tests matters: the engine is asked only once it is known to exist. Without
    // one the answer is true at once, so the run loop makes no frame.
    return IsDoneRequested() || !m_pEngine || m_pEngine->IsDone();
}

qIMetaClass* qCEngineApplication::FindGameMetaClass(u32 gameTypeId)
{
    // An explicit id skips the filter below. The value 1 (kSuppliedGame) does not get here from
    // CreateGameHook, which returns before the lookup.
    if (gameTypeId != 0)
        return FindMetaClassById(gameTypeId, true);
    constexpr u32 kExcludedFlags = MetaClass_Abstract | 0x80;
    constexpr u32 kExcludedTypeId = 788;
    // Without the game framework there is no game interface and no game to make.
    const qIMetaClass* base = FindMetaClassById(kGameInterfaceTypeId, false);
    if (!base)
        return nullptr;
    // The loop moves along sibling links only and does not go down into the classes derived from
    // each one. With several candidates, the first in that order wins.
    for (qIMetaClass* derived = base->GetFirstDerivedClass(); derived; derived = derived->GetNextSiblingClass())
    {
        // One excluded bit is enough to skip a class. With abstract as 0x40 the mask is 0xC0:
        // flags 0x41 leave 0x40 and are skipped, while flags 0x01 leave 0 and pass, unless the
        // type id is 788.
        if ((derived->GetFlags() & kExcludedFlags) == 0 && derived->GetTypeId() != kExcludedTypeId)
            return derived;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------

namespace
{
// Gives the hooks their application, or null when there is none, when it stops below level 2, or
// when it claims level 2 without being a qCEngineApplication. The last case is why the cast is
// dynamic.
qCEngineApplication* GetLevel2Application()
{
    qIApplication* application = qIApplication::GetInstance();
    if (!application || !application->HasLevel(2))
        return nullptr;
    return dynamic_cast<qCEngineApplication*>(application);
}
} // namespace

void EngineSettingsPathHook(bool start)
{
    // The resource root is read at this moment, so it must have been set by something that runs
    // before this hook.
    if (start && GetLevel2Application())
        SetEngineSettingsPath(BuildEngineSettingsPath(GetResourceRootPath()));
}

void UserFilesHook(bool start)
{
    // The tests run left to right, so the claim is tried only at start and only for a level 2
    // application. A successful claim ends the hook; a failed one is reported and the start goes
    // on.
    if (!start || !GetLevel2Application() || ClaimUserFiles())
        return;
    const char* text = "Another instance of the program is running on this user's data. This one runs without "
                       "writing settings, saves, profiles or achievements; changes made here are not kept.";
    qLogWarn("%s", text);
    if (!AreMessageBoxesSuppressed())
        ShowMessageBox(text, "Already running", 1);
}

void CreateGameHook(bool start)
{
    qCEngineApplication* application = GetLevel2Application();
    if (!application)
        return;
    // Whether the application came without a game is decided once for the whole run.
    static const bool s_bCameWithoutGame = application->m_pGame == nullptr;
    if (!s_bCameWithoutGame || application->m_uGameTypeId == qCEngineApplication::kSuppliedGame)
        return;
    if (start)
    {
        if (application->m_pGame)
            return;
        qIMetaClass* meta = qCEngineApplication::FindGameMetaClass(application->m_uGameTypeId);
        if (!meta)
            return;
        void* object = meta->Allocate();
        if (!object)
            return;
        if (!meta->Construct(object))
        {
            // Construction failed, so there is no object to destruct and only its memory is given
            // back. The application then goes on without a game.
            meta->Free(object);
            return;
        }
        application->m_pGame = static_cast<qIGame*>(object);
        application->m_pGameMetaClass = meta;
        return;
    }
    // The recorded meta class shows that the game was made here. The same class that allocated the
    // object must destruct and free it, in that order.
    if (application->m_pGame && application->m_pGameMetaClass)
    {
        application->m_pGameMetaClass->Destruct(application->m_pGame);
        application->m_pGameMetaClass->Free(application->m_pGame);
    }
    application->m_pGame = nullptr;
    application->m_pGameMetaClass = nullptr;
}

namespace
{
// A state class the application may create: registered, neither abstract nor flagged 0x80.
qIMetaClass* CreatableStateClass(qIMetaClass* meta)
{
    constexpr u32 kExcludedFlags = MetaClass_Abstract | 0x80;
    return meta && (meta->GetFlags() & kExcludedFlags) == 0 ? meta : nullptr;
}

// Tries three sources in turn: the type id set on the application, the first state class the game
// names, and the class registered for the state interface. The first two count only if they pass
// CreatableStateClass. outMeta is written on success alone, so a caller never gets a class without
// its object.
qIGameState* CreateRootGameState(const qCEngineApplication& application, qIMetaClass*& outMeta)
{
    qIMetaClass* meta = nullptr;
    if (application.GetRootGameStateTypeId() != 0)
        meta = CreatableStateClass(FindMetaClassById(application.GetRootGameStateTypeId(), false));
    const qSEngineGameCalls& game = GetEngineGameCalls();
    if (!meta && game.m_pGetFirstStateMetaClass)
        meta = CreatableStateClass(game.m_pGetFirstStateMetaClass(application.GetGame()));
    if (!meta)
        meta = FindMetaClassById(qCEngineApplication::kGameStateInterfaceTypeId, false);
    if (!meta)
        return nullptr;
    void* object = meta->Allocate();
    if (!object)
        return nullptr;
    if (!meta->Construct(object))
    {
        meta->Free(object);
        return nullptr;
    }
    outMeta = meta;
    return static_cast<qIGameState*>(object);
}
} // namespace

// At start the game already exists, since CreateGameHook has the higher priority. At stop this
// hook runs first, so the engine lets go of the game before the game is destroyed.
void StartEngineHook(bool start)
{
    qCEngineApplication* application = GetLevel2Application();
    if (!application || !application->m_pEngine)
        return;
    qIEngine* engine = application->m_pEngine;
    if (start)
    {
        engine->ResetFrameClock();
        // Made with or without a game: the game owns it once it has pushed it, and the stop frees
        // one that never reached a game's stack.
        application->m_pRootGameState = CreateRootGameState(*application, application->m_pRootGameStateMetaClass);
        // The engine needs its game before Start, and the render settings are read in between so
        // that they are known when it starts. The UI desktop is created only once the engine is
        // running.
        engine->SetGame(application->m_pGame);
        const qSEngineGameCalls& game = GetEngineGameCalls();
        if (application->m_pGame && game.m_pReadRenderSettings)
            game.m_pReadRenderSettings(application->m_pGame, application->m_pRootGameState);
        engine->Start();
        if (application->m_pGame && game.m_pCreateUiDesktop)
            game.m_pCreateUiDesktop(application->m_pGame);
        return;
    }
    // In a regular shutdown the application's Shutdown has already called Stop(true), so the
    // engine must accept this second call.
    engine->Stop(true);
    engine->Teardown();
    engine->SetGame(nullptr);
    // A root state that never reached the game's stack (the run stopped before Init pushed it).
    if (application->m_pRootGameState && !application->m_bRootGameStatePushed && application->m_pRootGameStateMetaClass)
    {
        application->m_pRootGameStateMetaClass->Destruct(application->m_pRootGameState);
        application->m_pRootGameStateMetaClass->Free(application->m_pRootGameState);
    }
    // These are cleared whether or not the state was freed here. For a pushed state only the
    // pointer is dropped, as the object belongs to the game.
    application->m_pRootGameState = nullptr;
    application->m_pRootGameStateMetaClass = nullptr;
    application->m_bRootGameStatePushed = false;
    application->ClearResourceFolder();
}

namespace
{
// A higher number starts earlier and stops later. The user's files are thus claimed before
// anything else here, and the settings hooks (3300 to 3100) run between the settings path and the
// creation of the game.
qSInitHook gUserFilesHook(&UserFilesHook, 9550);
qSInitHook gEngineSettingsPathHook(&EngineSettingsPathHook, 9500);
qSInitHook gCreateGameHook(&CreateGameHook, 1800);
qSInitHook gStartEngineHook(&StartEngineHook, 600);

// The program's application: resources in "TiklinsResources\", the program's engine, the game
// found by reflection, the root game state of the game's own class.
qCEngineApplication gApplication("TiklinsResources\\"_qs, GetProgramEngine(), 0,
                                 qCEngineApplication::kRootGameStateTypeId);
} // namespace
