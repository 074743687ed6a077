#include "game_framework/InputKeyAction.h"

#include "app/Scheduler.h"
#include "kernel/serialize/Serializer.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Key states set by hand; one step updates every registered action.
class CKeys : public qIInputServices
{
public:
    CKeys() { m_pPrevious = SetInputServices(this); }
    ~CKeys() override { SetInputServices(m_pPrevious); }

    void GetCurrentPadState(qSPadState& out) const override { out = qSPadState(); }
    const qSInputKeyState& GetKeyState(u32 code) const override { return m_aKeys[code]; }
    u8 GetModifiers() const override { return m_uModifiers; }
    bool GetPadStick(i32 selector, bool left, qCVec2& out) const override
    {
        out = left ? m_v2Stick : qCVec2(0.0f, 0.0f);
        return selector != -1 && m_bPad;
    }

    void Set(u32 code, bool down)
    {
        m_aKeys[code].Update(down, m_bBlocked, 0.1f, m_oTime.m_fTotal + 0.1f);
        if (code >= qSInputKeyCode::Shift && code <= qSInputKeyCode::Alt)
        {
            const u8 bit = u8(1u << (code - qSInputKeyCode::Shift));
            m_uModifiers = u8(down ? (m_uModifiers | bit) : (m_uModifiers & ~bit));
        }
    }
    // Ages every key by one step (edges last one step), then updates the actions.
    void Step(f32 dt = 0.1f)
    {
        m_oTime.Advance(dt);
        qCInputKeyAction::UpdateAll(m_oTime);
    }
    void Age()
    {
        for (qSInputKeyState& key : m_aKeys)
            key.Update(key.IsDown(), m_bBlocked, 0.1f, m_oTime.m_fTotal);
    }

    qSInputKeyState m_aKeys[qSInputKeyCode::Count];
    u8 m_uModifiers = 0;
    bool m_bBlocked = false;
    bool m_bPad = false;
    qCVec2 m_v2Stick;
    qSTime m_oTime;

private:
    qIInputServices* m_pPrevious = nullptr;
};

struct SLog
{
    std::string m_sText;
};

void OnStroke(void* context, qCInputKeyAction& action)
{
    static_cast<SLog*>(context)->m_sText += "stroke:" + std::string(action.GetName().GetData()) + ";";
}

void OnRelease(void* context, qCInputKeyAction& action)
{
    static_cast<SLog*>(context)->m_sText += "release:" + std::string(action.GetName().GetData()) + ";";
}

void Unregister(void* context, qCInputKeyAction&)
{
    static_cast<qCInputKeyAction*>(context)->Unregister();
}
} // namespace

TEST(KeyAction, ExclusiveHigherActionBlocksLowerOnesSharingACombination)
{
    CKeys keys;
    SLog log;
    qCInputKeyAction low(qSInputKeyCode::Space, 0), high(qSInputKeyCode::Space, 0), other(qSInputKeyCode::A, 0);
    low.SetName("low");
    high.SetName("high");
    other.SetName("other");
    for (qCInputKeyAction* a : {&low, &high, &other})
        a->SetStrokeCallback(&log, &OnStroke);
    high.SetPriority(5);
    high.SetExclusive(true);
    low.Register();
    other.Register();
    high.Register();
    EXPECT_EQ(qCInputKeyAction::GetHighestPriority(), 5u);
    EXPECT_TRUE(low.IsBlocked());
    EXPECT_FALSE(other.IsBlocked());

    keys.Set(qSInputKeyCode::Space, true);
    keys.Step();
    EXPECT_EQ(log.m_sText, "stroke:high;");
    EXPECT_TRUE(high.IsJustStroke());
    EXPECT_FALSE(low.IsJustStroke());

    // Leaving unblocks the lower one; the highest priority is recomputed.
    high.Unregister();
    EXPECT_FALSE(low.IsBlocked());
    EXPECT_EQ(qCInputKeyAction::GetHighestPriority(), 0u);

    // Turning exclusive on for a registered action blocks, off releases.
    high.SetExclusive(false);
    high.Register();
    EXPECT_FALSE(low.IsBlocked());
    high.SetExclusive(true);
    EXPECT_TRUE(low.IsBlocked());
    high.SetExclusive(false);
    EXPECT_FALSE(low.IsBlocked());

    // Activate puts an action on top and re-blocks with its new priority.
    low.SetExclusive(true);
    low.Activate();
    EXPECT_EQ(low.GetPriority(), 6u);
    EXPECT_TRUE(high.IsBlocked());
    for (qCInputKeyAction* a : {&low, &high, &other})
        a->Unregister();
    EXPECT_EQ(qCInputKeyAction::GetRegisteredActions().GetCount(), 0u);
}

TEST(KeyAction, ModifiersAllKeysTogetherAndTexts)
{
    CKeys keys;
    qCInputKeyAction save(qSInputKeyCode::A + 18, InputModifier_Ctrl); // Ctrl+S
    qCInputKeyAction any;
    any.SetKeys(qSInputKeyCode::A + 18, 0, 0, true);
    qCInputKeyAction chord;
    chord.SetKeys(qSInputKeyCode::A, qSInputKeyCode::A + 1, 0, false);
    chord.SetAllKeysTogether(true);
    for (qCInputKeyAction* a : {&save, &any, &chord})
        a->Register();

    keys.Set(qSInputKeyCode::A + 18, true);
    keys.Step();
    EXPECT_FALSE(save.IsPressed());
    EXPECT_TRUE(any.IsPressed());
    keys.Set(qSInputKeyCode::Ctrl, true);
    keys.Step();
    EXPECT_TRUE(save.IsPressed());
    EXPECT_TRUE(any.IsPressed());

    keys.Set(qSInputKeyCode::Ctrl, false);
    keys.Set(qSInputKeyCode::A, true);
    keys.Step();
    EXPECT_FALSE(chord.IsPressed());
    keys.Set(qSInputKeyCode::A + 1, true);
    keys.Step();
    EXPECT_TRUE(chord.IsPressed());

    qCTString<> text;
    save.AppendShortcutText(text);
    text.Append(" | "_qs);
    chord.AppendShortcutText(text);
    EXPECT_STREQ(text.GetData(), "Ctrl+S | A + B");
    qCTString<> combo;
    qSInputKeyCode::AppendComboText(combo, qSInputKeyCode::Ctrl, 0, qSInputKeyCode::Ctrl, qSInputKeyCode::A);
    EXPECT_STREQ(combo.GetData(), "Ctrl+A");
    qCTString<qCharW> wide;
    qSInputKeyCode::AppendComboText(wide, 0, qSInputKeyCode::Alt, 263, qSInputKeyCode::SquaredTwo);
    EXPECT_EQ(std::u16string(wide.GetData()), u"Alt+\u00B2");

    // Setting a modifier key gives its slot the modifier's own bit.
    qCInputKeyAction shift;
    shift.SetKeys(qSInputKeyCode::Shift, 0, 0, false);
    EXPECT_EQ(shift.GetKey(0).m_uModifiers, InputModifier_Shift);
    for (qCInputKeyAction* a : {&save, &any, &chord})
        a->Unregister();
}

TEST(KeyAction, RepeatsConsumeSimulatedPressesAndCategories)
{
    CKeys keys;
    SLog log;
    qCInputKeyAction repeat(qSInputKeyCode::Down, 0), other(qSInputKeyCode::Down, 0);
    repeat.SetName("r");
    repeat.SetRepeat(-1.0f, 0.25f);
    repeat.SetStrokeCallback(&log, &OnStroke);
    repeat.SetReleaseCallback(&log, &OnRelease);
    repeat.Register();
    other.Register();

    keys.Set(qSInputKeyCode::Down, true);
    keys.Step(0.1f); // press at 0.1
    keys.Step(0.1f); // 0.1 since press
    keys.Step(0.1f); // 0.2
    keys.Step(0.1f); // 0.3: repeat (stroke and release together)
    keys.Step(0.1f);
    EXPECT_EQ(log.m_sText, "stroke:r;stroke:r;release:r;");
    log.m_sText.clear();

    // A consumed key reports nothing for the rest of the step.
    keys.Set(qSInputKeyCode::Down, false);
    keys.Step();
    keys.Set(qSInputKeyCode::Down, true);
    keys.Step();
    EXPECT_TRUE(other.IsJustStroke());
    repeat.ConsumeKeys();
    EXPECT_FALSE(other.IsJustStroke());
    EXPECT_FALSE(repeat.ConsumeKeys(false));

    // An interval of -1 strokes once.
    repeat.SetRepeat(-1.0f, -1.0f);
    log.m_sText.clear();
    for (int i = 0; i < 10; ++i)
        keys.Step();
    EXPECT_EQ(log.m_sText, "");

    // Categories: a disabled category reports nothing.
    qCInputKeyAction::EnableCategories(1, false);
    EXPECT_TRUE(repeat.IsDisabledByCategory());
    qCInputKeyAction::EnableCategories(1, true);
    EXPECT_FALSE(repeat.IsDisabledByCategory());
    repeat.SetCategoryMask(2);
    qCInputKeyAction::SetEnabledCategories(1);
    EXPECT_TRUE(repeat.IsDisabledByCategory());
    qCInputKeyAction::SetEnabledCategories(~0u);

    // A simulated press holds once, without any key.
    qCInputKeyAction empty;
    empty.Register();
    empty.RequestSimulatedPress();
    keys.Step();
    EXPECT_TRUE(empty.IsJustStroke());
    keys.Step();
    EXPECT_TRUE(empty.IsJustReleased());
    keys.Step();
    EXPECT_FALSE(empty.IsPressed());

    // Blocked keys: the action is consumed; the copy keeps keys but not the interval.
    keys.m_aKeys[qSInputKeyCode::Down].m_uFlags |= qSInputKeyState::kBlocked;
    keys.Step();
    EXPECT_TRUE(repeat.IsConsumed());
    repeat.SetRepeat(0.5f, 0.2f);
    const qCInputKeyAction copy(repeat);
    EXPECT_EQ(copy.GetKeyCode(), u32(qSInputKeyCode::Down));
    EXPECT_FALSE(copy.IsRegistered());
    for (qCInputKeyAction* a : {&repeat, &other, &empty})
        a->Unregister();
}

// Registering again resets the edges and timers, but the hold time stays as it was.
TEST(KeyAction, RegisteringAgainKeepsTheHoldTime)
{
    CKeys keys;
    qCInputKeyAction action(qSInputKeyCode::Space, 0);
    action.Register();
    keys.Set(qSInputKeyCode::Space, true);
    keys.Step(0.1f); // press
    keys.Step(0.1f);
    keys.Step(0.1f);
    EXPECT_NEAR(action.GetHoldTime(), 0.2f, 1e-5f);
    action.Unregister();
    action.Register();
    EXPECT_NEAR(action.GetHoldTime(), 0.2f, 1e-5f);
    EXPECT_TRUE(action.IsPressed());
    EXPECT_FALSE(action.IsJustStroke());
    action.Unregister();
}

// An action registered again while its key is down (a box opened by that press) takes no stroke
// or repeat from that hold, though its hold time is kept from an earlier one; letting go ends the
// hold and the next press strokes.
TEST(KeyAction, RegisteredWhileHeldWaitsForTheKeyToGoUp)
{
    CKeys keys;
    SLog log;
    qCInputKeyAction menu(qSInputKeyCode::Down, 0);
    menu.SetName("m");
    menu.SetRepeat(-1.0f, 0.2f);
    menu.Register();
    keys.Set(qSInputKeyCode::Down, true);
    for (int i = 0; i < 4; ++i)
        keys.Step(0.1f);
    keys.Set(qSInputKeyCode::Down, false);
    keys.Step();
    menu.Unregister();
    EXPECT_GT(menu.GetHoldTime(), 0.2f);

    keys.Set(qSInputKeyCode::Down, true);
    keys.Step();
    menu.SetStrokeCallback(&log, &OnStroke);
    menu.SetReleaseCallback(&log, &OnRelease);
    menu.Register();
    EXPECT_TRUE(menu.IsPressed());
    for (int i = 0; i < 6; ++i)
        keys.Step(0.1f);
    EXPECT_EQ(log.m_sText, "");
    EXPECT_FALSE(menu.IsJustStroke());
    keys.Set(qSInputKeyCode::Down, false);
    keys.Step();
    EXPECT_EQ(log.m_sText, "release:m;");
    keys.Set(qSInputKeyCode::Down, true);
    keys.Step();
    EXPECT_EQ(log.m_sText, "release:m;stroke:m;");
    menu.Unregister();
}

// A press on a key carrying the block bit (the input-block counter, so that the key closing one
// state does not reach the state under it) calls no callback.
TEST(KeyAction, BlockedKeysReachNoCallback)
{
    CKeys keys;
    SLog log;
    qCInputKeyAction below(qSInputKeyCode::Space, 0);
    below.SetName("b");
    below.SetStrokeCallback(&log, &OnStroke);
    below.Register();
    keys.m_bBlocked = true;
    keys.Set(qSInputKeyCode::Space, true);
    keys.Step();
    EXPECT_EQ(log.m_sText, "");
    keys.m_bBlocked = false;
    keys.Set(qSInputKeyCode::Space, false);
    keys.Step();
    keys.Set(qSInputKeyCode::Space, true);
    keys.Step();
    EXPECT_EQ(log.m_sText, "stroke:b;");
    below.Unregister();
}

TEST(KeyAction, CallbackMayUnregisterOtherActions)
{
    CKeys keys;
    qCInputKeyAction first(qSInputKeyCode::Escape, 0), second(qSInputKeyCode::Escape, 0);
    first.Register();
    second.Register(); // updated first
    second.SetStrokeCallback(&first, &Unregister);
    keys.Set(qSInputKeyCode::Escape, true);
    keys.Step();
    EXPECT_FALSE(first.IsRegistered());
    EXPECT_FALSE(first.IsJustStroke());
    second.Unregister();
}

TEST(StickBinding, KeysStickAndJustPushedDirection)
{
    CKeys keys;
    qSInputStickBinding binding;
    EXPECT_EQ(binding.GetValue().m_fX, 0.0f);
    keys.Set(qSInputKeyCode::Up, true);
    keys.Set(qSInputKeyCode::Down, true);
    EXPECT_EQ(binding.GetValue().m_fY, 0.0f);
    keys.Set(qSInputKeyCode::Down, false);
    keys.Set(qSInputKeyCode::Right, true);
    EXPECT_NEAR(binding.GetValue().m_fX, 0.7071f, 1e-4f);
    EXPECT_NEAR(binding.GetValue().m_fY, -0.7071f, 1e-4f);
    const qCVec2 pushed = binding.GetJustPushedDirection();
    EXPECT_EQ(pushed.m_fY, -1.0f);
    keys.Set(qSInputKeyCode::Up, false);
    keys.Set(qSInputKeyCode::Right, false);
    keys.Age();

    // The stick: one direction per push, again after coming back under 0.2.
    keys.m_bPad = true;
    keys.m_v2Stick = qCVec2(1.0f, 0.0f);
    EXPECT_EQ(binding.GetValue().m_fX, 1.0f);
    EXPECT_EQ(binding.GetJustPushedDirection().m_fX, 1.0f);
    EXPECT_EQ(binding.GetJustPushedDirection().m_fX, 0.0f);
    keys.m_v2Stick = qCVec2(0.1f, 0.0f);
    EXPECT_EQ(binding.GetJustPushedDirection().m_fX, 0.0f);
    keys.m_v2Stick = qCVec2(0.0f, 0.7f);
    EXPECT_EQ(binding.GetJustPushedDirection().m_fY, 1.0f);

    binding.SetOverride(true, qCVec2(0.25f, 0.5f));
    EXPECT_EQ(binding.GetValue().m_fY, 0.5f);
    // Codes outside the table read as up.
    qSInputStickBinding broken;
    broken.m_aiUp[0] = 100000;
    broken.m_aiLeft[1] = -5;
    keys.m_bPad = false;
    EXPECT_EQ(broken.GetValue().m_fY, 0.0f);
}
