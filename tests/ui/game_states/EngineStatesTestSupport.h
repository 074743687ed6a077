// The engine game states under test: a temporary resource root whose "Levels" archive holds the UI
// levels a test writes, a tool UI desktop the states build under, the input module driven by
// recorded platform keys, and a game-state stack walked once per frame of a fixed step.
#pragma once

#include "app/Engine.h"
#include "game_framework/GameScene.h"
#include "game_framework/LevelTestSupport.h"
#include "input/InputModule.h"
#include "meta/MetaTestSupport.h"
#include "platform/Keyboard.h"
#include "ui/elements/GameButtonDesc.h"
#include "ui/elements/LabelDesc.h"
#include "ui/elements/Navigation.h"
#include "ui/game_states/WindowDesc.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// A plain state at the bottom of the stack.
class qCTestBottomGs : public qIGameState
{
};

// SDL scancodes the tests press.
enum : i32
{
    kScanA = 4,
    kScanF = 9,
    kScanReturn = 40,
    kScanEscape = 41,
    kScanSpace = 44,
    kScanPrintScreen = 70,
    kScanRight = 79,
    kScanLeft = 80,
    kScanDown = 81,
    kScanUp = 82,
};

// An element description: size and position as fractions of the parent, pivot at the top left.
template <class T = qC2dElementDesc>
T* Desc(const char* name, f32 x, f32 y, f32 w, f32 h)
{
    auto* desc = new T();
    desc->m_sName = name;
    desc->m_fPositionX = x;
    desc->m_fPositionY = y;
    desc->m_fPivotX = desc->m_fPivotY = 0.0f;
    desc->m_fSizeX = w;
    desc->m_fSizeY = h;
    return desc;
}

inline qC2dLabelDesc* Label(const char* name, f32 x, f32 y, f32 w, f32 h)
{
    return Desc<qC2dLabelDesc>(name, x, y, w, h);
}

// A navigable frame holding a game button that listens to it.
inline qCUINavigableDesc* ButtonFrame(const char* frame, const char* button, f32 x, f32 y, f32 w, f32 h)
{
    auto* navigable = Desc<qCUINavigableDesc>(frame, x, y, w, h);
    navigable->AddChild(Desc<qCUIGameButtonDesc>(button, 0.0f, 0.0f, 1.0f, 1.0f));
    return navigable;
}

class EngineStatesTest : public LevelFolderTest
{
protected:
    void SetUp() override
    {
        LevelFolderTest::SetUp();
        EnsureMetaStarted();
        desktop = manager.CreateDesktop(nullptr, "Main");
        desktop->SetSize(1000, 500);
        manager.Init();
        qIGameState::SetUiDesktop(desktop, desktop);
        input = qCInputModule::GetInstance();
        ASSERT_NE(input, nullptr);
        calls = GetEngineInputCalls();
        ReleasePlatformKeys();
        input->Init();
        // A counter left by an earlier case would block this one's first steps.
        input->SetInputBlockCounter(0);
    }
    void TearDown() override
    {
        stack.PopAll(time);
        input->Exit();
        ReleasePlatformKeys();
        SetEngineInputCalls(&calls);
        qIGameState::SetUiDesktop(nullptr, nullptr);
        LevelFolderTest::TearDown();
    }

    // Root/Levels/<name> holding one window description with the root's children.
    void WriteScreen(const char* name, std::function<void(qC2dElementDesc&)> fill, f32 fadeTime = 0.0f)
    {
        qCGameLevel level;
        auto* go = new qC2dWindowDescGo();
        go->m_oRootElement.m_sName = name;
        go->m_oRootElement.m_fFadeTime = fadeTime;
        fill(go->m_oRootElement);
        level.AddGameObject(go);
        WriteLevelWith(name, level);
    }

    // One frame of dt seconds: the input step, then the stack's walk.
    void Frame(f32 dt = 0.05f)
    {
        time.Advance(dt);
        input->Execute(time);
        stack.Update(time);
    }
    void Frames(u32 count, f32 dt = 0.05f)
    {
        for (u32 i = 0; i < count; ++i)
            Frame(dt);
    }
    // Pressed for one frame, then released (a frame).
    void Tap(i32 scancode)
    {
        RecordPlatformScancode(scancode, true);
        Frame();
        RecordPlatformScancode(scancode, false);
        Frame();
    }
    qIGameState* PushBottom()
    {
        auto* bottom = new qCTestBottomGs();
        stack.Push(time, bottom);
        return bottom;
    }

    qCUIManager manager;
    qCUIDesktop* desktop = nullptr;
    qCInputModule* input = nullptr;
    qSEngineInputCalls calls;
    qSTime time;
    qCGameScene scene;
    qCGameStateStack stack;
};
