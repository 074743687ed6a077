// Input services whose Shift and Ctrl keys a test holds, installed for the fixture's lifetime.
#pragma once

#include "game_framework/InputKeyAction.h"
#include "game_framework/InputKeys.h"

struct TestModifierKeys : qIInputServices
{
    bool shift = false;
    bool ctrl = false;
    qSInputKeyState down;
    qSInputKeyState idle;
    qIInputServices* previous = nullptr;

    TestModifierKeys()
    {
        down.m_uFlags = qSInputKeyState::kExists | qSInputKeyState::kDown;
        // Keeps the services that were installed so the destructor can put them back. Nested
        // instances must therefore end in reverse order of creation.
        previous = SetInputServices(this);
    }
    ~TestModifierKeys() override { SetInputServices(previous); }
    TestModifierKeys(const TestModifierKeys&) = delete;
    TestModifierKeys& operator=(const TestModifierKeys&) = delete;

    void GetCurrentPadState(qSPadState& out) const override { out = qSPadState(); }
    // Returns a reference to a member, valid while this object lives. The flags are read at each
    // call, so a test can change shift or ctrl between queries.
    const qSInputKeyState& GetKeyState(u32 code) const override
    {
        const bool held = (code == qSInputKeyCode::Shift && shift) || (code == qSInputKeyCode::Ctrl && ctrl);
        return held ? down : idle;
    }
};
