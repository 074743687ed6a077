// Shared pieces of the game-framework tests: a journal of calls, scene objects and input services
// that write to it.
#pragma once

#include "game_framework/CheckReport.h"
#include "game_framework/GameScene.h"
#include "game_framework/InputKeyAction.h"

#include <functional>
#include <string>
#include <vector>

// What happened, in order: "<who>:<what>" lines.
struct CJournal
{
    std::vector<std::string> m_vLines;
    void Add(const std::string& who, const std::string& what) { m_vLines.push_back(who + ":" + what); }
    void Clear() { m_vLines.clear(); }
};

// A scene object that records every lifecycle call; the update hook lets a test act mid-pass.
class CTestSceneObject : public qIGameSceneObject
{
public:
    CTestSceneObject(CJournal* journal, const char* name, bool hasUpdate = false, qCVec3 position = qCVec3(),
                     u32 typeId = 0)
        : m_pJournal(journal), m_bHasUpdate(hasUpdate), m_v3Position(position), m_uTypeId(typeId)
    {
        SetName(name);
    }
    // Like game objects, leaves its scene when destroyed.
    ~CTestSceneObject() override
    {
        if (GetScene())
            GetScene()->DropGameObject(this);
    }

    qIMetaClass* GetMetaClass() const override { return nullptr; }
    u32 GetTypeId() const override { return m_uTypeId; }
    void OnEnterScene() override { Log("enter"); }
    void OnSceneChanged() override { Log("changed"); }
    void OnExitScene() override { Log("exit"); }
    void Check(u32, qCCheckReport&) override { Log("check"); }
    void OnGameStart() override { Log("start"); }
    void OnGameStop() override { Log("stop"); }
    void OnGameReset() override { Log("reset"); }
    void GameUpdate(const qSTime& time) override
    {
        m_fLastElapsed = time.m_fElapsed;
        Log("update");
        if (m_fnOnUpdate)
            m_fnOnUpdate();
    }
    bool HasGameUpdate() const override { return m_bHasUpdate; }
    qCVec3 GetWorldPosition() const override { return m_v3Position; }

    // A queued call target.
    void Ping(i32 value) { Log("ping" + std::to_string(value)); }

    std::function<void()> m_fnOnUpdate;
    f32 m_fLastElapsed = -1.0f;

private:
    void Log(const std::string& what)
    {
        if (m_pJournal)
            m_pJournal->Add(GetName().GetData(), what);
    }

    CJournal* m_pJournal;
    bool m_bHasUpdate;
    qCVec3 m_v3Position;
    u32 m_uTypeId;
};

// Input services that hand out key states and a pad state.
class CTestInputServices : public qIInputServices
{
public:
    explicit CTestInputServices(CJournal* journal) : m_pJournal(journal) { m_pPrevious = SetInputServices(this); }
    ~CTestInputServices() override { SetInputServices(m_pPrevious); }

    void GetCurrentPadState(qSPadState& out) const override { out = m_oPad; }
    const qSInputKeyState& GetKeyState(u32 code) const override
    {
        return code < qSInputKeyCode::Count ? m_aKeys[code] : qIInputServices::GetKeyState(code);
    }
    // Journals the registered actions, newest first, as "key/modifiers".
    void LogRegisteredActions()
    {
        for (qCInputKeyAction* action : qCInputKeyAction::GetRegisteredActions())
        {
            if (m_pJournal)
                m_pJournal->Add("input", "registered " + std::to_string(action->GetKeyCode()) + "/" +
                                             std::to_string(action->GetKey(0).m_uModifiers));
        }
    }

    qSPadState m_oPad;
    qSInputKeyState m_aKeys[qSInputKeyCode::Count];

private:
    CJournal* m_pJournal;
    qIInputServices* m_pPrevious = nullptr;
};

// The action as if its key went down this step (down) or as if no key had been touched.
inline void SimulateKey(qCInputKeyAction& action, bool down)
{
    action.ResetState();
    if (!down)
        return;
    action.RequestSimulatedPress();
    qSTime time;
    time.Advance(0.1f);
    action.Update(time);
}
