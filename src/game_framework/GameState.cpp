/*
 * Runs a stack of states in which the per-frame call enters at the bottom state and climbs through
 * the child links. Push and Pop keep the slot array, the parent and child links and the active
 * flag in step. Closing is only a mark: the state is removed later in the walk, or at once when it
 * is already closing as its Enter returns. The desktop, root window and modal query are file-wide,
 * so all states see the same ones.
 */
#include "game_framework/GameState.h"

#include "app/Engine.h"
#include "game_framework/Game.h"
#include "kernel/system/Cursor.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

namespace
{
using qTModalWindowQuery = bool (*)();
constinit qTModalWindowQuery gModalWindowQuery = nullptr;
constinit qCUIDesktop* gUiDesktop = nullptr;
constinit qCUIWindow* gUiRootWindow = nullptr;
} // namespace

qIGameState::~qIGameState()
{
    // A child set to open but never pushed (the stack went first) is this state's to free.
    delete m_pPendingChild;
    m_lKeyActions.UnlinkAll();
}

void qIGameState::Enter(const qSTime&)
{
    // Actions already registered are passed over, so none is registered twice; Leave makes the
    // mirrored check. An override that skips this base call leaves the registering to itself.
    for (qCGameStateInputKeyAction* action : m_lKeyActions)
        if (!action->IsRegistered())
            action->Register();
}

void qIGameState::Leave(const qSTime&)
{
    for (qCGameStateInputKeyAction* action : m_lKeyActions)
        if (action->IsRegistered())
            action->Unregister();
}

qCUIDesktop* qIGameState::GetUiDesktop()
{
    return gUiDesktop;
}

qCUIWindow* qIGameState::GetRootWindow()
{
    return gUiRootWindow;
}

void qIGameState::SetUiDesktop(qCUIDesktop* desktop, qCUIWindow* rootWindow)
{
    gUiDesktop = desktop;
    gUiRootWindow = rootWindow;
}

void qIGameState::SetModalWindowQuery(bool (*query)())
{
    gModalWindowQuery = query;
}

void qIGameState::Activate(const qSTime&)
{
    // The value found at activation is what Deactivate puts back. With the cursor visible (0), a
    // CursorHide state saves 0 and hides it; when a CursorShow state is pushed above, the first
    // restores 0 before the second saves its own 0. After the pop the lower state activates again
    // and hides the cursor anew.
    m_iSavedCursorHidden = IsCursorHidden();
    if (m_eCursorMode == CursorShow)
        SetCursorHidden(0);
    else if (m_eCursorMode == CursorHide)
        SetCursorHidden(1);
}

void qIGameState::Deactivate(const qSTime&)
{
    if (m_eCursorMode != CursorKeep)
        SetCursorHidden(m_iSavedCursorHidden);
}

void qIGameState::Close()
{
    // The mark goes upwards because a covered state can leave only after those above it. Nothing
    // is destroyed here, so a state may call this from its own Update.
    for (qIGameState* state = this; state; state = state->m_pChild)
        state->m_bClosing = true;
}

void qIGameState::PushChild(qIGameState* state)
{
    if (!m_pStack)
    {
        qLogError("%s: a state off the stack cannot push a child", GetMetaClass() ? GetMetaClass()->GetName().CStr() : "game state");
        // Ownership passes with the call whatever the outcome, so the caller must not use the
        // pointer afterwards.
        delete state;
        return;
    }
    m_pStack->Push(m_pGame ? m_pGame->GetTime() : qSTime{}, state);
}

void qIGameState::SetActive(const qSTime& time, bool active)
{
    if (m_bActive == active)
        return;
    // The flag changes before the hook runs, and a repeated call with the same value returned
    // above, so Activate and Deactivate strictly alternate.
    m_bActive = active;
    if (active)
        Activate(time);
    else
        Deactivate(time);
}

bool qIGameState::IsActive() const
{
    // An open modal window makes every state answer true here, but m_bActive stays as it was and
    // no activation hook runs.
    return m_bActive || (gModalWindowQuery && gModalWindowQuery());
}

bool qIGameState::IsClosing() const
{
    return m_bClosing || qCGameStateStack::IsEngineStopping();
}

qIGameState* qIGameState::FindParentOfKind(const qIMetaClass* meta) const
{
    // The search begins at the parent, so the state itself is never the answer.
    for (qIGameState* state = m_pParent; state; state = state->m_pParent)
        if (state->GetMetaClass() && state->GetMetaClass()->IsKindOf(meta))
            return state;
    return nullptr;
}

qIGameState* qIGameState::FindParentOfClass(const qIMetaClass* meta) const
{
    for (qIGameState* state = m_pParent; state; state = state->m_pParent)
        if (state->GetMetaClass() == meta)
            return state;
    return nullptr;
}

void qIGameState::Walk(const qSTime& time)
{
    if (m_pPendingChild && IsActive())
    {
        // The member is cleared before the push because the stack owns the child from then on; a
        // pointer left here would be deleted again by the destructor. The pushed state becomes
        // m_pChild and can be walked in this same pass.
        qIGameState* child = m_pPendingChild;
        m_pPendingChild = nullptr;
        m_pStack->Push(m_pGame ? m_pGame->GetTime() : time, child);
    }
    // The stack may pop this state below (a closed state pops itself in its own walk): keep what
    // the rest of the walk needs.
    qCGameStateStack* stack = m_pStack;
    Update(time);
    if (qIGameState* child = m_pChild)
    {
        // Only an active child is popped directly; a covered one is walked first so that those
        // above it go before it. With A, B, C on the stack and B closed, A walks B, B pops C and
        // becomes active again, then B pops itself at the end of its own walk.
        if (child->IsClosing() && child->IsActive())
            stack->Pop(time);
        else
            child->Walk(time);
    }
    PostUpdate(time);
    if (IsActive() && IsClosing())
        stack->Pop(time);
}

// ---------------------------------------------------------------------------------------------

qCGameStateStack::~qCGameStateStack()
{
    PopAll(qSTime{});
}

bool qCGameStateStack::IsEngineStopping()
{
    const qIEngine* engine = qIEngine::GetInstance();
    return engine && engine->IsStarted() && engine->IsDone();
}

bool qCGameStateStack::Push(const qSTime& time, qIGameState* state)
{
    if (!state)
        return false;
    if (s_bLogChanges)
        qLogInfo("Game state pushed: %s", state->GetMetaClass() ? state->GetMetaClass()->GetName().CStr() : "?");
    // Checked before the top state hears of the push, so a refusal leaves the states already
    // stacked untouched.
    if (m_uCount >= kMaxStates)
    {
        qLogError("%s: the game-state stack already holds %u states; the state is dropped",
                  state->GetMetaClass() ? state->GetMetaClass()->GetName().CStr() : "game state", kMaxStates);
        delete state;
        return false;
    }
    if (qIGameState* top = GetTop())
    {
        // The old top hears OnChildPush while its own flag is still unchanged and the new state is
        // not yet linked; OnCovered comes after both have changed.
        top->OnChildPush(time, state);
        top->SetActive(time, false);
        top->m_pChild = state;
        state->m_pParent = top;
        top->OnCovered(time);
    }
    m_apStates[m_uCount++] = state;
    state->m_pGame = m_pGame;
    state->m_pStack = this;
    state->Enter(time);
    if (!state->IsClosing())
    {
        // Enter may itself have pushed another state. That one is then on top, and this one must
        // stay inactive beneath it.
        if (GetTop() == state)
            state->SetActive(time, true);
        return true;
    }
    // A state that is closing after Enter leaves without having been activated here. The result is
    // still true, which means accepted, not that the state still exists.
    Pop(time);
    return true;
}

void qCGameStateStack::Pop(const qSTime& time)
{
    if (m_uCount == 0)
        return;
    qIGameState* top = m_apStates[m_uCount - 1];
    qIGameState* below = m_uCount > 1 ? m_apStates[m_uCount - 2] : nullptr;
    if (s_bLogChanges)
        qLogInfo("Game state popped: %s", top->GetMetaClass() ? top->GetMetaClass()->GetName().CStr() : "?");
    // At this point the state above is still alive and still linked as the child.
    if (below)
        below->OnUncovering(time);
    top->SetActive(time, false);
    top->Leave(time);
    // The slot is given up only after Leave, so the leaving state can still use its stack, game
    // and parent there.
    m_apStates[--m_uCount] = nullptr;
    top->m_pStack = nullptr;
    top->m_pGame = nullptr;
    top->m_pParent = nullptr;
    delete top;
    if (below)
    {
        // While the engine stops every state counts as closing, so the one below is not activated
        // on its way out; it still hears OnUncovered.
        if (!IsEngineStopping())
            below->SetActive(time, true);
        below->m_pChild = nullptr;
        below->OnUncovered(time);
    }
}

void qCGameStateStack::PopAll(const qSTime& time)
{
    while (m_uCount)
        Pop(time);
}

void qCGameStateStack::Update(const qSTime& time)
{
    // Only the bottom state is called; the others are reached through its child links.
    if (m_uCount)
        m_apStates[0]->Walk(time);
}

qIGameState* qCGameStateStack::FindStateOfKind(const qIMetaClass* meta) const
{
    for (u32 i = m_uCount; i-- > 0;)
        if (m_apStates[i]->GetMetaClass() && m_apStates[i]->GetMetaClass()->IsKindOf(meta))
            return m_apStates[i];
    return nullptr;
}

qIGameState* qCGameStateStack::FindStateOfClass(const qIMetaClass* meta) const
{
    for (u32 i = m_uCount; i-- > 0;)
        if (m_apStates[i]->GetMetaClass() == meta)
            return m_apStates[i];
    return nullptr;
}

qIGameState* qCGameStateStack::FindSceneOwner(const qCGameScene* scene) const
{
    if (!scene)
        return nullptr;
    // A state counts as owner only if it returns a window for the scene, so one that returns null
    // is passed over.
    for (u32 i = m_uCount; i-- > 0;)
        if (m_apStates[i]->GetSceneUiWindow(scene))
            return m_apStates[i];
    return nullptr;
}

Q_META_CLASS_REGISTER(qIGameState, qCNullClass, MetaClassOption_Abstract, nullptr)
