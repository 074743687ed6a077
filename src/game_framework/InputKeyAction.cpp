/*
 * Turns raw key and stick states into actions that game code can poll or receive through
 * callbacks. Registered actions share one registry, which holds their list, the highest priority
 * and the enabled categories. UpdateAll runs Update on each of them: it reads the keys through the
 * installed services, works out stroke, hold, repeat and release, and then calls the callbacks
 * unless the action is blocked, disabled or consumed. Blocking is worked out when actions register
 * or change priority or exclusivity, not at each update. Stick bindings read the same services but
 * keep no link to the registry.
 */
#include "game_framework/InputKeyAction.h"

#include "app/Scheduler.h"
#include "game_framework/GameState.h"
#include "kernel/serialize/Serializer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
qIInputServices* gpInputServices = nullptr;

// State shared by all actions. The highest priority is 0 while nothing is registered, and at the
// start every category is enabled.
struct SActionRegistry
{
    qCInputKeyAction::ActionList m_oList;
    u32 m_uHighestPriority = 0;
    u32 m_uEnabledCategories = ~0u;
};

SActionRegistry& Registry()
{
    // Built on first use, so an action can register whatever the order in which globals are
    // constructed.
    static SActionRegistry registry;
    return registry;
}

const qSInputKeyState& IdleKeyState()
{
    // Static because callers receive a reference that has to outlive the call.
    static const qSInputKeyState state;
    return state;
}

bool IsModifierKey(u32 key, u8& bit)
{
    switch (key)
    {
    case qSInputKeyCode::Shift: bit = InputModifier_Shift; return true;
    case qSInputKeyCode::Ctrl: bit = InputModifier_Ctrl; return true;
    case qSInputKeyCode::Alt: bit = InputModifier_Alt; return true;
    default: return false;
    }
}
} // namespace

const qSInputKeyState& qIInputServices::GetKeyState(u32 code) const
{
    (void)code;
    return IdleKeyState();
}

qIInputServices* SetInputServices(qIInputServices* services)
{
    qIInputServices* previous = gpInputServices;
    gpInputServices = services;
    return previous;
}

qIInputServices* GetInputServices()
{
    return gpInputServices;
}

qSPadState GetCurrentPadState()
{
    qSPadState state;
    if (gpInputServices)
        gpInputServices->GetCurrentPadState(state);
    return state;
}

const qSInputKeyState& GetInputKeyState(u32 code)
{
    // A code out of range gets the idle state here and never reaches the services.
    return gpInputServices && code < qSInputKeyCode::Count ? gpInputServices->GetKeyState(code) : IdleKeyState();
}

u8 GetInputModifiers()
{
    return gpInputServices ? gpInputServices->GetModifiers() : 0;
}

// ---------------------------------------------------------------------------------------------
// Key actions

qCInputKeyAction::qCInputKeyAction()
    : m_fTimeSincePress(-FLT_MAX), m_fHoldTime(-FLT_MAX), m_fPressTime(-FLT_MAX), m_fReleaseTime(-FLT_MAX)
{
}

// The delegated constructor sets the times to -FLT_MAX first. A code out of range becomes 0, the
// empty slot, and only the low four modifier bits stay: 0x13 is kept as 0x3.
qCInputKeyAction::qCInputKeyAction(u32 keyCode, u32 modifiers) : qCInputKeyAction()
{
    m_aKeys[0].m_uKey = u16(keyCode < qSInputKeyCode::Count ? keyCode : 0);
    m_aKeys[0].m_uModifiers = u8(modifiers & 0xF);
}

// The list node is built afresh rather than copied, so the copy of a registered action is itself
// unregistered.
qCInputKeyAction::qCInputKeyAction(const qCInputKeyAction& other)
    : qCTNodeListNode<qCInputKeyAction>(), m_fRepeatDelay(other.m_fRepeatDelay), m_sName(other.m_sName),
      m_sGroupLabel(other.m_sGroupLabel), m_uCategoryMask(other.m_uCategoryMask), m_uPriority(other.m_uPriority),
      m_bExclusive(other.m_bExclusive), m_bSecondFlag(other.m_bSecondFlag), m_fTimeSincePress(-FLT_MAX),
      m_fHoldTime(-FLT_MAX), m_fPressTime(-FLT_MAX), m_fReleaseTime(-FLT_MAX)
{
    for (u32 i = 0; i < 3; ++i)
        m_aKeys[i] = other.m_aKeys[i];
}

qCInputKeyAction::~qCInputKeyAction()
{
    // Owners unregister first; leaving the list here keeps the blocking relations right anyway.
    Unregister();
}

void qCInputKeyAction::SetKey(u32 slot, u32 key, u8 modifiers)
{
    if (slot >= 3)
        return;
    m_aKeys[slot].m_uKey = u16(key < qSInputKeyCode::Count ? key : 0);
    m_aKeys[slot].m_uModifiers = u8(modifiers & 0xF);
}

void qCInputKeyAction::SetKeys(u32 key1, u32 key2, u32 key3, bool any)
{
    const u32 keys[3] = {key1, key2, key3};
    for (u32 i = 0; i < 3; ++i)
    {
        qSInputKeyCombo& slot = m_aKeys[i];
        slot.m_uKey = u16(keys[i] < qSInputKeyCode::Count ? keys[i] : 0);
        u8 bit = 0;
        if (IsModifierKey(keys[i], bit))
            slot.m_uModifiers |= bit;
        // Replaces the whole modifier value, including a bit just added for a modifier key.
        if (any)
            slot.m_uModifiers = InputModifier_Any;
    }
}

// One equal pair among the nine is enough. Modifiers count, so Ctrl+A and plain A do not share a
// combo.
bool qCInputKeyAction::SharesCombo(const qCInputKeyAction& other) const
{
    for (const qSInputKeyCombo& mine : m_aKeys)
    {
        for (const qSInputKeyCombo& theirs : other.m_aKeys)
        {
            if (mine.Matches(theirs))
                return true;
        }
    }
    return false;
}

void qCInputKeyAction::Register()
{
    if (IsRegistered())
        return;
    SActionRegistry& registry = Registry();
    if (m_uPriority > registry.m_uHighestPriority)
        registry.m_uHighestPriority = m_uPriority;
    registry.m_oList.Prepend(this);
    ResetState();
    // Blocking is settled in both directions, since the newcomer may be the hidden action or the
    // hiding one. It takes a strictly higher priority: an exclusive action at 5 blocks a sharing
    // one at 3, while two at 5 leave each other alone.
    for (qCInputKeyAction* p : registry.m_oList)
    {
        if (p == this)
            continue;
        if (p->m_bExclusive && p->m_uPriority > m_uPriority && p->SharesCombo(*this))
            m_bBlocked = true;
        else if (m_bExclusive && m_uPriority > p->m_uPriority && SharesCombo(*p))
            p->m_bBlocked = true;
    }
    // A mask of 0 shares no bit with any enabled set, so such an action is always disabled.
    m_bDisabledByCategory = (m_uCategoryMask & registry.m_uEnabledCategories) == 0;
}

// With a highest priority of 4, an unregistered action gets 5 and Register records it, so the next
// one activated gets 6.
void qCInputKeyAction::Activate()
{
    const u32 top = Registry().m_uHighestPriority + 1;
    if (m_uPriority != top)
        SetPriority(top);
    Register();
}

void qCInputKeyAction::Unregister()
{
    if (!IsRegistered())
        return;
    if (m_bExclusive)
        UnblockFrom();
    // Register only ever raises the blocked flag, so it has to be cleared here or it would survive
    // into the next registration.
    m_bConsumed = m_bBlocked = m_bHeld = m_bStroke = m_bReleased = false;
    m_fTimeSincePress = m_fPressTime = m_fReleaseTime = -FLT_MAX;
    m_fLastUpdateTime = 0.0f;
    UnlinkSelf();
    // Only the holder of the top priority can lower it by leaving. The rescan comes after the
    // unlinking so that this action is no longer counted.
    if (m_uPriority == Registry().m_uHighestPriority)
        RecomputeHighestPriority();
}

void qCInputKeyAction::RecomputeHighestPriority()
{
    SActionRegistry& registry = Registry();
    registry.m_uHighestPriority = 0;
    for (qCInputKeyAction* p : registry.m_oList)
    {
        if (p->m_uPriority > registry.m_uHighestPriority)
            registry.m_uHighestPriority = p->m_uPriority;
    }
}

// Does not look at m_bExclusive; the callers make sure that it is set.
void qCInputKeyAction::BlockFrom()
{
    for (qCInputKeyAction* p : Registry().m_oList)
    {
        if (p != this && p->m_uPriority < m_uPriority && SharesCombo(*p))
            p->m_bBlocked = true;
    }
}

void qCInputKeyAction::UnblockFrom()
{
    if (!m_bExclusive)
        return;
    for (qCInputKeyAction* p : Registry().m_oList)
    {
        if (p != this && p->m_bBlocked && p->m_uPriority < m_uPriority && SharesCombo(*p))
            p->m_bBlocked = false;
    }
}

void qCInputKeyAction::SetExclusive(bool exclusive)
{
    if (exclusive == m_bExclusive)
        return;
    if (!IsRegistered())
    {
        m_bExclusive = exclusive;
        return;
    }
    if (exclusive)
    {
        m_bExclusive = true;
        BlockFrom();
    }
    else
    {
        // The flag is cleared second because UnblockFrom returns at once for an action that is not
        // exclusive.
        UnblockFrom();
        m_bExclusive = false;
    }
}

void qCInputKeyAction::SetPriority(u32 priority)
{
    if (priority == m_uPriority)
        return;
    const bool reblock = m_bExclusive && IsRegistered();
    // Must run under the old priority, which decides the actions it reaches. Going from 5 to 2
    // releases a sharing action at 3, and BlockFrom then blocks only those below 2.
    if (reblock)
        UnblockFrom();
    m_uPriority = priority;
    if (reblock)
        BlockFrom();
}

void qCInputKeyAction::SetCategoryMask(u32 mask)
{
    if (mask == m_uCategoryMask)
        return;
    m_uCategoryMask = mask;
    // The flag caches the test of both masks, so it is renewed here, in Register and in
    // SetEnabledCategories.
    m_bDisabledByCategory = (mask & Registry().m_uEnabledCategories) == 0;
}

void qCInputKeyAction::ConsumeKeys()
{
    m_bConsumed = true;
    for (qCInputKeyAction* p : Registry().m_oList)
    {
        if (p == this)
            continue;
        for (const qSInputKeyCombo& mine : m_aKeys)
        {
            // An empty slot (0 or NoKey) is no key that two actions could share.
            if (!mine.m_uKey || mine.m_uKey >= qSInputKeyCode::NoKey)
                continue;
            // Compares key codes only, unlike SharesCombo: consuming Ctrl+A consumes plain A too.
            // The flag is OR-ed so that a later slot without a match cannot clear it.
            for (const qSInputKeyCombo& theirs : p->m_aKeys)
                p->m_bConsumed = p->m_bConsumed || theirs.m_uKey == mine.m_uKey;
        }
    }
}

void qCInputKeyAction::AppendShortcutText(qCTString<>& out) const
{
    bool first = true;
    for (const qSInputKeyCombo& slot : m_aKeys)
    {
        if (slot.m_uKey < 1 || slot.m_uKey > 262)
            continue;
        // The separator goes before every printed slot but the first, so empty slots leave no
        // stray one.
        if (!first)
            out.Append(m_bAllKeysTogether ? " + "_qs : " / "_qs);
        first = false;
        const u8 m = slot.m_uModifiers;
        qSInputKeyCode::AppendComboText(out, (m & InputModifier_Ctrl) ? u32(qSInputKeyCode::Ctrl) : 0,
                                        (m & InputModifier_Alt) ? u32(qSInputKeyCode::Alt) : 0,
                                        (m & InputModifier_Shift) ? u32(qSInputKeyCode::Shift) : 0, slot.m_uKey);
    }
}

// In the normal mode one slot that is down is enough; with all keys together, one slot that is up
// decides against it.
bool qCInputKeyAction::ComputeHeld() const
{
    const u8 modifiers = GetInputModifiers();
    bool any = false;
    for (const qSInputKeyCombo& slot : m_aKeys)
    {
        // Empty slots are passed over, so an all-together action may use fewer than three keys.
        if (!slot.m_uKey)
            continue;
        const bool down = AcceptsModifiers(slot.m_uModifiers, modifiers) && GetInputKeyState(slot.m_uKey).IsDown();
        if (!m_bAllKeysTogether && down)
            return true;
        if (m_bAllKeysTogether && !down)
            return false;
        any = true;
    }
    // Without the any flag, an all-together action with no keys would count as held.
    return m_bAllKeysTogether && any;
}

void qCInputKeyAction::IgnoreUntilReleased()
{
    // m_bHeld is the result of the last update and ComputeHeld reads the keys now; either one
    // means there is a hold to ignore.
    m_bAwaitRelease = m_bHeld || ComputeHeld();
    if (m_bAwaitRelease)
        m_bStroke = false;
}

void qCInputKeyAction::IgnoreUntilReleasedFromNextRead()
{
    IgnoreUntilReleased();
    // Update uses this flag up once it has read the keys.
    m_bAwaitNextRead = true;
}

void qCInputKeyAction::ResetState()
{
    m_bStroke = m_bReleased = m_bPreviousBlocked = false;
    m_bHeld = ComputeHeld();
    // Registered while its key is down (a screen opening on the press that opened it): that hold
    // is no press, nor a repeat, for this action. Else, with no press time and the hold time of an
    // earlier hold, its first update takes the hold for a repeat, and the key answers the screen.
    m_bAwaitRelease = m_bHeld;
    m_bAwaitNextRead = false;
    m_bConsumed = false;
    for (const qSInputKeyCombo& slot : m_aKeys)
        m_bConsumed = m_bConsumed || (slot.m_uKey && GetInputKeyState(slot.m_uKey).IsBlocked());
    m_fLastUpdateTime = 0.0f;
    m_fTimeSincePress = m_fPressTime = m_fReleaseTime = -FLT_MAX;
}

void qCInputKeyAction::Update(const qSTime& time)
{
    const f32 now = time.m_fTotal;
    m_bConsumed = false;
    for (const qSInputKeyCombo& slot : m_aKeys)
        m_bConsumed = m_bConsumed || (slot.m_uKey && GetInputKeyState(slot.m_uKey).IsBlocked());
    // Polling through Reports uses this copy, so when another action changes m_bBlocked during the
    // step, the polled answers stay the same until the next update. The callbacks below test
    // m_bBlocked itself.
    m_bPreviousBlocked = m_bBlocked;
    m_fLastUpdateTime = now;

    bool heldNow;
    if (m_bSimulatedPress)
    {
        // The request counts as a held key for one update. If the real key is up, the next update
        // reports the release.
        heldNow = true;
        m_bSimulatedPress = false;
    }
    else
        heldNow = ComputeHeld();

    if (m_bHeld)
    {
        // Like the stroke, a repeat's release lasts one update.
        m_bStroke = m_bReleased = false;
        // Counts from the press or from the latest repeat, because a repeat moves m_fPressTime.
        m_fTimeSincePress = now - m_fPressTime;
        m_fHoldTime += time.m_fElapsed;
        if (!heldNow)
        {
            m_bReleased = true;
            m_fReleaseTime = now;
        }
        else if (m_fHoldTime > m_fRepeatDelay && m_fRepeatInterval >= 0.0f &&
                 std::max(0.0f, m_fTimeSincePress) >= m_fRepeatInterval)
        {
            // The hold time keeps growing through repeats, so the delay is waited out once and
            // then the interval alone sets the pace. With delay 0.5, interval 0.25 and steps of
            // 0.25, a press at 0 repeats at 0.75 (at 0.5 the hold is not yet above the delay),
            // then at 1.0. The default interval of -1 turns repeats off.
            m_bStroke = m_bReleased = true;
            m_fTimeSincePress = 0.0f;
            m_fPressTime = m_fReleaseTime = now;
        }
    }
    else
    {
        // The stroke needs no clearing here: it is set only together with a hold, so the next
        // update takes the branch above and drops it.
        m_bReleased = false;
        if (heldNow)
        {
            m_bStroke = true;
            m_fTimeSincePress = m_fHoldTime = 0.0f;
            m_fPressTime = now;
        }
    }
    // Stored only now because the branches above compare the previous state with the new one.
    m_bHeld = heldNow;
    if (m_bAwaitNextRead)
    {
        m_bAwaitNextRead = false;
        // A key found down by this first read joins the ignored hold, even if it was up when the
        // wait was requested.
        m_bAwaitRelease = m_bAwaitRelease || heldNow;
    }
    if (m_bAwaitRelease)
    {
        // Neither a repeat's stroke nor its release: the hold goes on.
        m_bStroke = false;
        // The real release at the end of an ignored hold is still reported, and so is the hold
        // itself; only strokes and the releases of repeats are hidden.
        m_bReleased = m_bReleased && !heldNow;
        m_bAwaitRelease = heldNow;
    }

    // Keys blocked this step (the input-block counter) reach no callback either.
    if (m_bBlocked || m_bDisabledByCategory || m_bConsumed)
        return;
    // A callback may unregister this action: nothing of it is read after a call that saw it leave.
    const bool stroke = m_bStroke, held = m_bHeld, released = m_bReleased;
    // Slot 0 is held, 1 stroke and 2 release. The stroke goes first, so a press step calls stroke
    // then held, and a repeat step calls all three.
    const SCallback callbacks[3] = {m_aCallbacks[0], m_aCallbacks[1], m_aCallbacks[2]};
    if (stroke)
        Call(callbacks[1]);
    if (held)
        Call(callbacks[0]);
    if (released)
        Call(callbacks[2]);
}

qCInputKeyAction::ActionList& qCInputKeyAction::GetRegisteredActions()
{
    return Registry().m_oList;
}

u32 qCInputKeyAction::GetHighestPriority()
{
    return Registry().m_uHighestPriority;
}

u32 qCInputKeyAction::GetEnabledCategories()
{
    return Registry().m_uEnabledCategories;
}

void qCInputKeyAction::SetEnabledCategories(u32 mask)
{
    SActionRegistry& registry = Registry();
    if (mask == registry.m_uEnabledCategories)
        return;
    registry.m_uEnabledCategories = mask;
    // Only registered actions are reached; the others compare their mask when they register.
    for (qCInputKeyAction* p : registry.m_oList)
        p->m_bDisabledByCategory = (p->m_uCategoryMask & mask) == 0;
}

void qCInputKeyAction::EnableCategories(u32 mask, bool on)
{
    const u32 current = Registry().m_uEnabledCategories;
    // Other categories keep their state: with 0b0111 enabled, turning 0b0010 off leaves 0b0101.
    SetEnabledCategories(on ? (current | mask) : (current & ~mask));
}

void qCInputKeyAction::UpdateAll(const qSTime& time)
{
    // A callback may unregister any action: collect the list first and skip those that left.
    qCTVector<qCInputKeyAction*> actions;
    // An action that a callback registers during this pass is not in the copy and gets its first
    // update in the next pass.
    for (qCInputKeyAction* p : Registry().m_oList)
        actions.Append(p);
    for (qCInputKeyAction* p : actions)
    {
        if (p->IsRegistered())
            p->Update(time);
    }
}

// ---------------------------------------------------------------------------------------------
// Stick bindings

bool qSInputStickBinding::GetSelectedStick(qCVec2& out) const
{
    // Zeroed first, so out is defined even when the result is false.
    out = qCVec2(0.0f, 0.0f);
    if (m_iPad == kPadNone || !gpInputServices)
        return false;
    return gpInputServices->GetPadStick(m_iPad, m_bLeftStick, out);
}

qCVec2 qSInputStickBinding::GetValue() const
{
    if (m_bOverride)
        return qCVec2(m_fOverrideX, m_fOverrideY);
    // A code of 0 or less marks an unused entry. The test comes before the cast, which would turn
    // a negative code into a huge one.
    auto down = [](const i32* pair) {
        return (pair[0] > 0 && GetInputKeyState(u32(pair[0])).IsDown()) ||
               (pair[1] > 0 && GetInputKeyState(u32(pair[1])).IsDown());
    };
    const bool up = down(m_aiUp), dn = down(m_aiDown), left = down(m_aiLeft), right = down(m_aiRight);
    if (up || dn || left || right)
    {
        // Opposite keys cancel out: up gives -1 and down adds 1. The result is then zero and the
        // stick is not read. Up with right gives (1, -1), of length about 1.414, which is scaled
        // to about (0.707, -0.707) so that diagonals are no stronger than straight directions.
        f32 x = 0.0f, y = 0.0f;
        if (up)
            y = -1.0f;
        if (dn)
            y += 1.0f;
        if (left)
            x = -1.0f;
        if (right)
            x += 1.0f;
        const f32 length = std::sqrt(x * x + y * y);
        if (length > 1.0f)
        {
            x /= length;
            y /= length;
        }
        return qCVec2(x, y);
    }
    qCVec2 stick;
    if (GetSelectedStick(stick))
        return stick;
    return qCVec2(0.0f, 0.0f);
}

qCVec2 qSInputStickBinding::GetJustPushedDirection()
{
    // Tests for the step in which the key went down, so a held key does not report again as
    // GetValue does.
    auto pressed = [](const i32* pair) {
        for (u32 i = 0; i < 2; ++i)
        {
            if (pair[i] > 0 && GetInputKeyState(u32(pair[i])).Test(qSInputKeyEventKind::JustStroke))
                return true;
        }
        return false;
    };
    // The first pair with a press wins, in the order up, down, left, right, so keys never give a
    // diagonal here.
    if (pressed(m_aiUp))
        return qCVec2(0.0f, -1.0f);
    if (pressed(m_aiDown))
        return qCVec2(0.0f, 1.0f);
    if (pressed(m_aiLeft))
        return qCVec2(-1.0f, 0.0f);
    if (pressed(m_aiRight))
        return qCVec2(1.0f, 0.0f);
    qCVec2 stick;
    if (GetSelectedStick(stick))
    {
        // The squared length saves a root: 0.36 is 0.6 squared and 0.04 is 0.2 squared. A stick at
        // (0.5, 0.5) gives 0.5, so it engages and returns about (0.707, 0.707). Falling back to a
        // length of 0.3 gives 0.09, which keeps it engaged and silent; at 0.1 it gives 0.01 and
        // the next push counts. The gap between the limits keeps a trembling stick from reporting
        // twice.
        const f32 r = stick.m_fX * stick.m_fX + stick.m_fY * stick.m_fY;
        if (m_bEngaged)
        {
            if (r < 0.04f)
                m_bEngaged = false;
        }
        else if (r > 0.36f)
        {
            m_bEngaged = true;
            const f32 length = std::sqrt(r);
            return qCVec2(stick.m_fX / length, stick.m_fY / length);
        }
    }
    return qCVec2(0.0f, 0.0f);
}

bool qSInputStickBinding::Serialize(qISerializer& s)
{
    if (!s.SerializeBool(m_bLeftStick, "m_bLeftStick"))
        return false;
    for (u32 i = 0; i < 2; ++i)
    {
        // The order of these calls is the stored layout, and the first failure ends the reading or
        // writing.
        if (!s.SerializeInt(m_aiUp[i], "Up") || !s.SerializeInt(m_aiDown[i], "Down") ||
            !s.SerializeInt(m_aiLeft[i], "Left") || !s.SerializeInt(m_aiRight[i], "Right"))
            return false;
    }
    if (!s.IsSaving())
        m_iPad = kPadMain;
    return true;
}

// ---------------------------------------------------------------------------------------------

qCGameStateInputKeyAction::qCGameStateInputKeyAction(qIGameState* owner) : m_pOwner(owner)
{
    // Joins only the state's list. The module's list, and with it the updates, takes a call to
    // Register.
    if (owner)
        owner->GetKeyActions().Prepend(this);
}

qCGameStateInputKeyAction::qCGameStateInputKeyAction(qIGameState* owner, const char* name)
    : qCGameStateInputKeyAction(owner)
{
    SetName(name);
}

qCGameStateInputKeyAction::qCGameStateInputKeyAction(qIGameState* owner, const char* name, u32 keyCode, u32 modifiers)
    : qCInputKeyAction(keyCode, modifiers), m_pOwner(owner)
{
    // Repeated here because C++ lets a delegating constructor initialise nothing else, and this
    // one has to pass the key to its base.
    if (owner)
        owner->GetKeyActions().Prepend(this);
    SetName(name);
}
