// Window updaters animate one tool window's size, or its position and width, over time. An
// attached updater sits in its window's updater chain and in the per-frame list of the window's
// root desktop, which ticks it each frame until its step reports the end; then it detaches (and
// frees itself when self-owned).
#pragma once

#include "platform/Types.h"

#include <cstdint>

class qCUIDesktop;
class qCUIWindow;
// The frame time: elapsed and total seconds.
struct qSTime;

class qIUIWindowUpdater
{
public:
    explicit qIUIWindowUpdater(bool selfOwned) : m_bSelfOwned(selfOwned) {}
    virtual ~qIUIWindowUpdater();
    qIUIWindowUpdater(const qIUIWindowUpdater&) = delete;
    qIUIWindowUpdater& operator=(const qIUIWindowUpdater&) = delete;

    virtual void OnAttached() {}
    virtual void OnDetached() {}
    virtual void Start(const qSTime&) {}
    virtual void OnFinished() {}
    // True once the animation reached its end.
    virtual bool Step(const qSTime& time) = 0;

    // Links the updater to a window that has a root (false, changing nothing, otherwise or when
    // already attached).
    bool Attach(qCUIWindow* window);
    // Leaves the window and its root's list; a self-owned updater is freed: touch it no more.
    void Detach();
    // The root's per-frame call: starts on the first tick, detaches after the last step.
    void Tick(f32 dt);

    bool IsAttached() const { return m_pWindow != nullptr; }
    bool IsLinked() const { return m_pNext != kUnlinked; }
    bool IsStarted() const { return m_bStarted; }
    qCUIWindow* GetWindow() const { return m_pWindow; }
    qIUIWindowUpdater* GetNext() const { return m_pNext == kUnlinked ? nullptr : m_pNext; }

    // The window's root moves: the per-frame entry leaves the old list and joins the new one.
    void MoveRoot(qCUIDesktop* oldRoot, qCUIDesktop* newRoot);

private:
    static inline qIUIWindowUpdater* const kUnlinked = reinterpret_cast<qIUIWindowUpdater*>(~uintptr_t(0));

    qIUIWindowUpdater* m_pNext = kUnlinked;
    qCUIWindow* m_pWindow = nullptr;
    bool m_bSelfOwned = false;
    bool m_bStarted = false;
    // A self-owned updater detached inside its own tick is freed once the tick returns.
    bool m_bTicking = false;
    bool m_bFreeAfterTick = false;
};

// 0 linear, 1 sine in, 2 sine out, anything else sine in-out; u in [0, 1].
f32 UIUpdaterEasing(i32 easing, f32 u);

class qCSizeWindowUpdater : public qIUIWindowUpdater
{
public:
    explicit qCSizeWindowUpdater(bool selfOwned = false) : qIUIWindowUpdater(selfOwned) {}

    void Start(const qSTime& time) override;
    bool Step(const qSTime& time) override;
    // The start or the target size from the window's current size.
    void SetStartFromWindow();
    void SetTargetFromWindow();

    static constexpr f32 kFromWindow = 3.402823466e+38f;

    i32 m_iEasing = 0;
    f32 m_fDuration = 1.0f;
    f32 m_fStartTime = 0.0f;
    f32 m_fEndTime = 0.0f;
    f32 m_aStart[2] = {kFromWindow, kFromWindow};
    f32 m_aCurrent[2] = {0.0f, 0.0f};
    f32 m_aTarget[2] = {0.0f, 0.0f};
};

// Rectangles are {x, y, width, height}; the height is interpolated but not applied.
class qCPositionSizeWindowUpdater : public qIUIWindowUpdater
{
public:
    explicit qCPositionSizeWindowUpdater(bool selfOwned) : qIUIWindowUpdater(selfOwned) {}

    void Start(const qSTime& time) override;
    bool Step(const qSTime& time) override;
    void SetStartFromWindow();
    void SetTargetFromWindow();

    static constexpr f32 kFromWindow = qCSizeWindowUpdater::kFromWindow;

    i32 m_iEasing = 0;
    f32 m_fDuration = 1.0f;
    f32 m_fStartTime = 0.0f;
    f32 m_fEndTime = 0.0f;
    f32 m_aStart[4] = {kFromWindow, kFromWindow, kFromWindow, kFromWindow};
    f32 m_aCurrent[4] = {};
    f32 m_aTarget[4] = {};
};
