// A test engine with windows that own no native window, a clock the test moves by hand, and a
// guard that puts the program's engine, call tables and settings back afterwards.
#pragma once

#include "app/Application.h"
#include "app/Engine.h"
#include "app/MainWindow.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <stdlib.h>

// The hand-moved clock: now and the sleeps asked for (each sleep moves the clock).
struct qSTestClock
{
    static inline i64 s_iNow = 0;
    static inline std::vector<u32> s_vSleeps;

    static i64 Now() { return s_iNow; }
    static void Sleep(u32 ms)
    {
        s_vSleeps.push_back(ms);
        s_iNow += i64(ms) * 1000;
    }
    static qSEngineClock Make()
    {
        s_iNow = 10000000; // ten seconds after the clock's start
        s_vSleeps.clear();
        return qSEngineClock{&Now, &Sleep};
    }
};

class qCTestEngine : public qIEngine
{
public:
    qCTestEngine() { SetClock(qSTestClock::Make()); }

    qIRenderWindow* CreateRenderWindow(qCUIDesktop* desktop, const qSRenderWindowParams& params) override
    {
        if (m_bRefuseWindows)
            return nullptr;
        qIRenderWindow* window = new qIRenderWindow(this, desktop);
        window->m_uClientWidth = params.m_uWidth;
        window->m_uClientHeight = params.m_uHeight;
        ++m_uCreated;
        return window;
    }
    void DestroyRenderWindow(qIRenderWindow* window) override
    {
        ++m_uDestroyed;
        delete window;
    }
    bool UpdateAndRender(const qSTime& time) override
    {
        ++m_uUpdates;
        return qIEngine::UpdateAndRender(time);
    }

    using qIEngine::DestroyQueuedWindows;
    using qIEngine::UpdateUiInput;

    bool m_bRefuseWindows = false;
    u32 m_uCreated = 0;
    u32 m_uDestroyed = 0;
    u32 m_uUpdates = 0;
};

// Puts back what a test's engine replaces: the singletons, the call tables, the frame settings,
// the particle defaults, the resource root and the loading-progress function.
struct qSEngineTestGuard
{
    qIEngine* m_pEngine = qIEngine::GetInstance();
    qIRenderWindowMgr* m_pWindowMgr = qIRenderWindowMgr::GetInstance();
    qSEngineGameCalls m_oGameCalls = GetEngineGameCalls();
    qSEngineServiceCalls m_oServiceCalls = GetEngineServiceCalls();
    qSEngineInputCalls m_oInputCalls = GetEngineInputCalls();
    qSFrameSettings m_oFrameSettings = GetFrameSettings();
    ParticleEmitterDefaults m_oParticleDefaults = GetParticleEmitterDefaults();
    qCTString<> m_sResourceRoot = GetResourceRootPath();
    qTLoadingProgressFunction m_pLoadingProgress = GetLoadingProgressFunction();

    ~qSEngineTestGuard()
    {
        if (m_pEngine)
            m_pEngine->SetInstance();
        else
            qIEngine::ResetInstance();
        if (m_pWindowMgr)
            m_pWindowMgr->qIRenderWindowMgr::SetInstance();
        else
            qIRenderWindowMgr::ResetInstance();
        SetEngineGameCalls(&m_oGameCalls);
        SetEngineServiceCalls(&m_oServiceCalls);
        SetEngineInputCalls(&m_oInputCalls);
        GetFrameSettings() = m_oFrameSettings;
        GetParticleEmitterDefaults() = m_oParticleDefaults;
        SetResourceRootPath(m_sResourceRoot);
        SetLoadingProgressFunction(m_pLoadingProgress);
        ResetBlinkColors();
    }
};

// A private folder for settings files, used as the resource root while alive.
class qCTestResourceRoot
{
public:
    qCTestResourceRoot()
    {
        char pattern[] = "/tmp/qEngineTestXXXXXX";
        if (::mkdtemp(pattern))
            m_sFolder = pattern;
        SetResourceRootPath(qCTStringRef<>((m_sFolder + "/").c_str()));
    }
    ~qCTestResourceRoot()
    {
        std::error_code error;
        std::filesystem::remove_all(m_sFolder, error);
    }
    qCTestResourceRoot(const qCTestResourceRoot&) = delete;
    qCTestResourceRoot& operator=(const qCTestResourceRoot&) = delete;

    // Writes the file; a time other than 0 becomes its modification time (whole seconds), so that
    // a rewrite within the same second still reads as a change.
    void Write(const char* name, const std::string& text, i64 modificationSeconds = 0) const
    {
        const std::string path = m_sFolder + "/" + name;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        if (modificationSeconds != 0)
            SetPlatformModificationTime(path.c_str(), modificationSeconds);
    }
    const std::string& GetFolder() const { return m_sFolder; }

private:
    std::string m_sFolder;
};

// A game the engine reaches through its call table only: whether it runs, its updates and renders,
// its state count and close answer.
struct qSCallTableGame
{
    bool m_bRunning = true;
    bool m_bUpdate = true;
    u32 m_uStates = 1;
    std::vector<std::string> m_vCalls;
};

inline qSCallTableGame* Fake(const qIGame* game)
{
    return reinterpret_cast<qSCallTableGame*>(const_cast<qIGame*>(game));
}

inline qSEngineGameCalls MakeCallTableGameCalls()
{
    qSEngineGameCalls calls;
    calls.m_pIsRunning = [](const qIGame* game) { return Fake(game)->m_bRunning; };
    calls.m_pUpdate = [](qIGame* game, const qSTime&) {
        Fake(game)->m_vCalls.push_back("Update");
        return Fake(game)->m_bUpdate;
    };
    calls.m_pRender = [](qIGame* game, const qSTime&) { Fake(game)->m_vCalls.push_back("Render"); };
    calls.m_pGetStateCount = [](const qIGame* game) { return Fake(game)->m_uStates; };
    calls.m_pStopScenes = [](qIGame* game) { Fake(game)->m_vCalls.push_back("StopScenes"); };
    calls.m_pPopAllStates = [](qIGame* game) { Fake(game)->m_vCalls.push_back("PopAllStates"); };
    calls.m_pEndPlay = [](qIGame* game) {
        Fake(game)->m_vCalls.push_back("EndPlay");
        Fake(game)->m_bRunning = false;
    };
    calls.m_pAcceptsMainWindowClose = [](qIGame* game) { return Fake(game)->m_uStates != 99; };
    return calls;
}
