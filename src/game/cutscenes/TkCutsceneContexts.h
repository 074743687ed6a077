// The least forms of the cutscene and dialog scene contexts: the game scene makes, keeps and
// removes them, hands the cutscene context the world state and a start value, and shows its debug
// text; cutscenes and dialog lines come with the cutscenes.
#pragma once

#include "game_framework/SceneContext.h"
#include "platform/Types.h"

class qCTkWorldStateSceneContext;

class qCTkCutsceneSceneContext : public qIGameSceneContext
{
public:
    void SetWorldState(qCTkWorldStateSceneContext* worldState) { m_pWorldState = worldState; }
    qCTkWorldStateSceneContext* GetWorldState() const { return m_pWorldState; }
    void SetValue(u32 value) { m_uValue = value; }
    u32 GetValue() const { return m_uValue; }
    const char* GetDebugText() const { return "Cutscene: none"; }
    // No cutscene plays in this least form.
    u32 GetPlayingCount() const { return 0; }
    // Stops every cutscene playing (the player died); counted until cutscenes exist.
    void StopPlaying() { ++m_uStopRequests; }
    u32 GetStopRequests() const { return m_uStopRequests; }
    // Skips every running cutscene (the cinematic pause's skip); counted until cutscenes exist.
    void SkipCutscenes() { ++m_uSkipRequests; }
    u32 GetSkipRequests() const { return m_uSkipRequests; }

private:
    qCTkWorldStateSceneContext* m_pWorldState = nullptr;
    u32 m_uValue = 0;
    u32 m_uStopRequests = 0;
    u32 m_uSkipRequests = 0;
};

class qCTkDialogSceneContext : public qIGameSceneContext
{
public:
    // The characters greeting the player now (their greet states count themselves).
    void AddGreeting(i32 delta) { m_iGreetings += delta; }
    i32 GetGreetingCount() const { return m_iGreetings; }

private:
    i32 m_iGreetings = 0;
};
