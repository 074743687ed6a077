// The now-saving indicator's countdown: shown for three seconds while a save runs, its label
// cycling ".", "..", "..." every 0.2 s; a hide request takes effect only once the time has run out.
// Listening to a saves context, each operation that starts shows it with its "LOAD_LABEL" (a load)
// or its "SAVE_LABEL" (anything else), and each that finishes asks for the hide. Its seconds are
// the clock's: the game's frame step stops at a tenth of a second, which at two frames a second
// would keep the indicator up for fifteen.
#pragma once

#include "platform/Types.h"

class qCSavesSceneContext;
class qCUILabel;
class qCUIWindow;
struct qSSaveRequest;

class qCTkNowSaving
{
public:
    static constexpr f32 kDisplayTime = 3.0f;
    static constexpr f32 kDotsStep = 0.2f;

    // The indicator's window and its "SAVE_ICON_LABEL" (either may be null).
    void Bind(qCUIWindow* window, qCUILabel* label);
    // Follows the context's operations (null: none; the previous one is left).
    void Listen(qCSavesSceneContext* saves);
    void OnOperationStarted(qSSaveRequest* request);
    void OnOperationFinished(qSSaveRequest* request);
    void Show();
    void RequestHide();
    void Update(f32 dt);
    // Update by the clock's time since the previous call (none at the first).
    void UpdateOnClock(u64 microseconds);

    bool IsShown() const { return m_bShown; }
    f32 GetRemaining() const { return m_fRemaining; }

private:
    void Hide();

    qCUIWindow* m_pWindow = nullptr;
    qCUILabel* m_pLabel = nullptr;
    qCSavesSceneContext* m_pSaves = nullptr;
    f32 m_fRemaining = 0.0f;
    f32 m_fDotsTimer = 0.0f;
    i32 m_iDots = 0;
    u64 m_uLastClock = 0;
    bool m_bClockStarted = false;
    bool m_bHidePending = false;
    bool m_bShown = false;
};
