// Game states and the game's stack of them. A state is one screen or mode of the running program
// (the root state that owns the game scene, menus, the play state); only the top state is active.
// Every frame the game walks the stack from the bottom, so each state gets its Update before and
// its PostUpdate after the states above it, and states that asked to close leave in that walk.
//
// The stack owns the states on it: a popped state is destroyed. Main thread only.
#pragma once

#include "app/Scheduler.h"
#include "game_framework/InputKeyAction.h"
#include "meta/Serializable.h"

class qCGameScene;
class qCGameStateStack;
class qCUIDesktop;
class qCUIWindow;
class qIGame;
class qIMetaClass;

class qIGameState : public qIBase
{
    Q_META_CLASS(qIGameState, 5790u)

public:
    // What an active state does to the mouse cursor.
    enum ECursorMode : u32
    {
        CursorHide = 0,
        CursorShow = 1,
        CursorKeep = 2,
    };

    qIGameState() = default;
    // Key actions still in the list (members of a derived state are gone by now) are let go.
    ~qIGameState() override;
    qIGameState(const qIGameState&) = delete;
    qIGameState& operator=(const qIGameState&) = delete;

    virtual bool Serialize(qISerializer&) { return true; }
    // Placed on the stack / about to leave it: registers / unregisters the state's key actions.
    virtual void Enter(const qSTime&);
    virtual void Leave(const qSTime&);
    // A state is about to be pushed above this top state / was pushed above.
    virtual void OnChildPush(const qSTime&, qIGameState*) {}
    virtual void OnCovered(const qSTime&) {}
    // The state above is about to be popped / was popped and destroyed.
    virtual void OnUncovering(const qSTime&) {}
    virtual void OnUncovered(const qSTime&) {}
    // Stops or starts being the active top state: the cursor rule.
    virtual void Deactivate(const qSTime&);
    virtual void Activate(const qSTime&);
    // Per-frame work before / after the states above.
    virtual void Update(const qSTime&) {}
    virtual void PostUpdate(const qSTime&) {}
    // Forwarded by the game to the top state only; nothing here.
    virtual void OnForwarded(u32, void*, void*) {}
    // Called by the game on every state, bottom first; nothing here.
    virtual void OnNotify() {}
    // The UI window of this state when it owns scene (tool windows over that scene go there);
    // null for a state that does not own it.
    virtual qCUIWindow* GetSceneUiWindow(const qCGameScene*) const { return nullptr; }

    // Marks this state and every state above it as closing; they leave in the next walk.
    void Close();
    // A state to push above this one at the next walk where this state is active; owned here
    // until then.
    void SetPendingChild(qIGameState* state) { m_pPendingChild = state; }
    qIGameState* GetPendingChild() const { return m_pPendingChild; }
    // Pushes state on this state's stack at once, with the game's current frame time.
    void PushChild(qIGameState* state);
    void SetActive(const qSTime& time, bool active);
    // The active flag, or a modal tool window being open.
    bool IsActive() const;
    // The closing flag, or the engine stopping.
    bool IsClosing() const;
    qIGameState* FindParentOfKind(const qIMetaClass* meta) const;
    qIGameState* FindParentOfClass(const qIMetaClass* meta) const;

    qIGameState* GetParent() const { return m_pParent; }
    qIGameState* GetChild() const { return m_pChild; }
    qCGameStateStack* GetStack() const { return m_pStack; }
    qIGame* GetGame() const { return m_pGame; }
    ECursorMode GetCursorMode() const { return m_eCursorMode; }
    // The actions owned by this state, newest first.
    qCGameStateInputKeyAction::StateList& GetKeyActions() { return m_lKeyActions; }
    const qCGameStateInputKeyAction::StateList& GetKeyActions() const { return m_lKeyActions; }

    // The tool UI desktop recorded when the game made its game UI desktop, and that desktop's
    // first root window; null before.
    static qCUIDesktop* GetUiDesktop();
    static qCUIWindow* GetRootWindow();
    static void SetUiDesktop(qCUIDesktop* desktop, qCUIWindow* rootWindow);

    // The per-frame walk of this state and, through it, of the states above.
    void Walk(const qSTime& time);

    // Whether a modal tool window is open (installed by the tool UI; none by default).
    static void SetModalWindowQuery(bool (*query)());

protected:
    // This state's closing flag alone (Close also closes the states above).
    void MarkClosing() { m_bClosing = true; }

    ECursorMode m_eCursorMode = CursorKeep;

private:
    friend class qCGameStateStack;

    qIGameState* m_pParent = nullptr;
    qIGameState* m_pChild = nullptr;
    qCGameStateStack* m_pStack = nullptr;
    qIGame* m_pGame = nullptr;
    qIGameState* m_pPendingChild = nullptr;
    bool m_bClosing = false;
    bool m_bActive = false;
    i32 m_iSavedCursorHidden = 1;
    qCGameStateInputKeyAction::StateList m_lKeyActions;
};

class qCGameStateStack
{
public:
    static constexpr u32 kMaxStates = 64;

    explicit qCGameStateStack(qIGame* game = nullptr) : m_pGame(game) {}
    qCGameStateStack(const qCGameStateStack&) = delete;
    qCGameStateStack& operator=(const qCGameStateStack&) = delete;
    // Pops what is left (each state still hears Deactivate and Leave).
    ~qCGameStateStack();

    // Places the state on top; the stack owns it from then on. A 65th state is refused (reported)
    // and destroyed: false.
    bool Push(const qSTime& time, qIGameState* state);
    // Removes and destroys the top state; nothing on an empty stack.
    void Pop(const qSTime& time);
    void PopAll(const qSTime& time);
    // The per-frame walk from the bottom state.
    void Update(const qSTime& time);
    // From the top down: the first state of the class or derived from it / of exactly the class.
    qIGameState* FindStateOfKind(const qIMetaClass* meta) const;
    qIGameState* FindStateOfClass(const qIMetaClass* meta) const;
    // From the top down: the first state that owns scene, or null.
    qIGameState* FindSceneOwner(const qCGameScene* scene) const;

    u32 GetCount() const { return m_uCount; }
    bool IsEmpty() const { return m_uCount == 0; }
    qIGameState* GetState(u32 index) const { return index < m_uCount ? m_apStates[index] : nullptr; }
    qIGameState* GetTop() const { return m_uCount ? m_apStates[m_uCount - 1] : nullptr; }
    qIGame* GetGame() const { return m_pGame; }
    void SetGame(qIGame* game) { m_pGame = game; }

    // Whether the engine is stopping (pushes then pop again, pops activate nothing).
    static bool IsEngineStopping();
    // Pushes and pops are logged at Info with the states' class names while on.
    static void SetLogChanges(bool on) { s_bLogChanges = on; }

private:
    u32 m_uCount = 0;
    qIGameState* m_apStates[kMaxStates] = {};
    qIGame* m_pGame = nullptr;
    static inline bool s_bLogChanges = false;
};
