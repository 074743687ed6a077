// The engine entry, the entry-point object that owns the run loop, and the application object
// whose Init, Frame, IsDone and Shutdown drive everything else. The calling order is always Init
// once, Frame while IsDone is false, then Shutdown once.
#pragma once

#include "kernel/system/Process.h"
#include "kernel/containers/Singleton.h"
#include "kernel/text/String.h"
#include "platform/Types.h"

class qIEngine;
class qIGame;
class qIGameState;
class qIMetaClass;

// Runs the program with the C runtime's arguments: raises the process priority, then runs the
// registered entry point, or the default one. Returns the process exit code.
int RunEngineEntry(u32 argc, char** argv);

class qIWinEntryPoint : public qCTSingleton<qIWinEntryPoint>
{
public:
    virtual ~qIWinEntryPoint() = default;
    // Copies the arguments into the application, then Init, Frame until done, Shutdown. Without an
    // application nothing happens. Returns 0.
    virtual i64 Run(u32 argc, char** argv);
};

class qCDefaultWinEntryPoint : public qIWinEntryPoint
{
};

class qIApplication : public qCTSingleton<qIApplication>
{
public:
    // Publishes the argument list and sets the default application name.
    qIApplication();
    qIApplication(const qIApplication&) = delete;
    qIApplication& operator=(const qIApplication&) = delete;
    virtual ~qIApplication() = default;

    // Level 1 means resources, level 2 an engine and a game; start hooks test it first.
    virtual bool HasLevel(u32 level) const { return level == 0; }
    bool UsesSubsystem(u32 kind) const { return HasLevel(kind); }
    // An empty title selects the default application name.
    virtual void SetTitle(const qCTStringRef<>& title);
    // The start procedure: switches, then every start hook. A second Init stops the program.
    virtual void Init();
    // Every stop hook, in reverse start order. Returns the number of hooks that have a callback.
    virtual u32 Shutdown();
    virtual void Frame();
    virtual bool IsDone() { return true; }
    virtual void OnIdle() {}

    qSApplicationArgs& GetArgs() { return m_oArgs; }
    const qSApplicationArgs& GetArgs() const { return m_oArgs; }
    bool IsInitialised() const { return m_bInitialised; }
    // A stop was asked for from outside (SIGINT, SIGTERM): the run ends as when the main window
    // closes.
    static bool IsDoneRequested() { return IsProcessStopRequested(); }

protected:
    qSApplicationArgs m_oArgs;
    bool m_bInitialised = false;
};

class qCResourceApplication : public qIApplication
{
public:
    explicit qCResourceApplication(const qCTStringRef<>& resourceFolder);

    bool HasLevel(u32 level) const override { return level <= 1; }
    u32 Shutdown() override;
    // The purge slot: runs the resource purge.
    void OnIdle() override { PurgeUnusedResources(); }
    // Every library releases its unreferenced file resources and deletes its unused ones, in
    // passes until one deletes nothing; the number deleted (0 before the resource system is in).
    u32 PurgeUnusedResources();

    const qCTString<>& GetResourceFolder() const { return m_sResourceFolder; }
    void ClearResourceFolder() { m_sResourceFolder.Clear(); }

protected:
    qCTString<> m_sResourceFolder;
};

// The resource system installs its purge here (the application layer sits below it).
void SetResourcePurgeCall(u32 (*purge)());

// The resource root path in use (set by the resource start-up from "-ord=" or the application's
// resource folder); the engine settings files are looked up below it.
const qCTString<>& GetResourceRootPath();
void SetResourceRootPath(const qCTStringRef<>& path);

// The path of the engine settings file below a resource root: doubled separators made single,
// trailing separators removed; the name alone for an empty root.
qCTString<> BuildEngineSettingsPath(const qCTStringRef<>& resourceRoot);

class qCEngineApplication : public qCResourceApplication
{
public:
    // The game class type id that means "the game was given, neither created nor destroyed here".
    static constexpr u32 kSuppliedGame = 1;
    static constexpr u32 kGameInterfaceTypeId = 0x169D;
    static constexpr u32 kGameStateInterfaceTypeId = 5790;
    static constexpr u32 kRootGameStateTypeId = 0x0A063DD4;

    // gameTypeId 0: the first concrete class derived from the game interface.
    qCEngineApplication(const qCTStringRef<>& resourceFolder, qIEngine* engine, u32 gameTypeId, u32 rootStateTypeId);
    qCEngineApplication(qIEngine* engine, qIGame* game);

    bool HasLevel(u32 level) const override { return level <= 2; }
    // With a game: the title, the start of play, the game's start-up and its root state.
    void Init() override;
    // The title the settings give a game: the mastering section's application name, or the game's
    // name when that is empty. False (title unchanged) without a game or without that section.
    static bool GetTitleFromSettings(qIGame* game, qCTString<qChar>& title);
    // Also the engine's title, shown by its main window.
    void SetTitle(const qCTStringRef<>& title) override;
    u32 Shutdown() override;
    void Frame() override;
    // The engine's done flag, or a stop asked for from outside (which ends the run as closing the
    // main window does); true without an engine.
    bool IsDone() override;

    qIEngine* GetEngine() const { return m_pEngine; }
    qIGame* GetGame() const { return m_pGame; }
    qIGameState* GetRootGameState() const { return m_pRootGameState; }
    u32 GetGameTypeId() const { return m_uGameTypeId; }
    u32 GetRootGameStateTypeId() const { return m_uRootGameStateTypeId; }

    // The game class a level-2 start-up creates: by type id when not 0, else the first class
    // derived from the game interface that is neither abstract (0x40) nor flagged 0x80 and whose
    // type id is not 788. Null when there is none.
    static qIMetaClass* FindGameMetaClass(u32 gameTypeId);

private:
    friend void CreateGameHook(bool start);
    friend void StartEngineHook(bool start);

    qIEngine* m_pEngine = nullptr;
    u32 m_uGameTypeId = 0;
    u32 m_uRootGameStateTypeId = 0;
    qIGame* m_pGame = nullptr;
    qIGameState* m_pRootGameState = nullptr;
    // The class the root state was created through; the game owns the state once it was pushed,
    // until then the application does.
    qIMetaClass* m_pRootGameStateMetaClass = nullptr;
    bool m_bRootGameStatePushed = false;
    qIMetaClass* m_pGameMetaClass = nullptr; // the class the game was created through
};

// Start hooks of the application (each does nothing below level 2).
void EngineSettingsPathHook(bool start);
// Claims the user's files; a second instance on the same user's data is told, and writes none.
void UserFilesHook(bool start);
void CreateGameHook(bool start);
void StartEngineHook(bool start);
