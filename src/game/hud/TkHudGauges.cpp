// TkHud.h: the ammunition display's opacities, the currency counters, the perfect-jump counter and
// the arena counters.
#include "game/hud/TkHud.h"

#include "entity/Entity.h"

#include "game/core/TkEnums.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/screens/TkHudSettings.h"
#include "ui/entity_ui/Gauge.h"
#include "ui/toolkit/UILabel.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Both ammunition opacities start their fade from here and lose dt per call, so a full fade takes
// 0.8 s.
constexpr f32 kAmmoOpacity = 0.8f;

// Signed and unsigned 32-bit counts alike: an arena's counts are written as they come.
qCTString<> Number(i64 value)
{
    // The longest 64-bit value takes 20 characters with its sign, plus the terminator, so 24 bytes
    // never cut it short.
    char text[24];
    std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(value));
    return qCTString<>(text);
}

qCTString<> Pair(i64 a, i64 b)
{
    // Two values of up to 20 characters, the 3 of the separator and the terminator make 44 bytes
    // at most. 3 and 10 give "3 / 10".
    char text[48];
    std::snprintf(text, sizeof(text), "%lld / %lld", static_cast<long long>(a), static_cast<long long>(b));
    return qCTString<>(text);
}

// Plays the named animation on the window now when frame is settled and shown; else tells how
// long to wait for it.
void PlayWhenSettled(qCUIWindow* label, const qCUIWindow* frame, const qCTString<>& anim, f32& delay)
{
    // A settled frame leaves delay as it was. A null frame sets it to 0, which UpdateCurrencies
    // takes as nothing to play.
    if (frame && frame->IsVisible() && !frame->IsFading())
    {
        if (label)
            label->PlayAnimByName(anim, false);
    }
    else
        delay = frame ? frame->m_fFadeTime : 0.0f;
}
} // namespace

// ------------------------------------------------------------------------------------ ammunition

void qCTkHud::SetAmmo(f32 capacity, f32 amount)
{
    // A capacity of 0 reads as an empty tank rather than a division by zero.
    m_fAmmoRatio = capacity > 0.0f ? amount / capacity : 0.0f;
    // The cast gives null both for a missing window and for one of another kind; the ratio is
    // stored either way.
    if (auto* gauge = dynamic_cast<qCUIGauge*>(FindIn("2P_TIKLINIZER_FRAME", "AMMO_GAUGE")))
        gauge->m_fPrimaryFill = m_fAmmoRatio;
    if (qCUIWindow* reload = FindIn("2P_TIKLINIZER_FRAME", "RELOAD_GAUGE"))
        reload->Show(false, true);
    // While this timer runs, UpdateAmmoOpacity holds the change opacity at its ceiling; each new
    // amount starts it afresh.
    m_fAmmoChangeTimer = m_pSettings ? m_pSettings->m_fTiklinizerGaugeShowMaxDuration : 3.0f;
}

// Time left means a reload in progress; 0 or less ends it and counts the tank as full.
void qCTkHud::SetReload(f32 duration, f32 remaining)
{
    auto* reload = dynamic_cast<qCUIGauge*>(FindIn("2P_TIKLINIZER_FRAME", "RELOAD_GAUGE"));
    if (remaining > 0.0f)
    {
        if (reload)
        {
            reload->Show(true, true);
            // The fill grows as the time left shrinks: a duration of 2 with 0.5 remaining gives
            // 1.5 / 2 = 0.75. A duration of 0 reads as full instead of dividing by zero.
            reload->m_fPrimaryFill = duration > 0.0f ? (duration - remaining) / duration : 1.0f;
        }
    }
    else
    {
        if (reload)
        {
            // The focus is given up before the gauge is hidden, so that it does not stay on a
            // window no longer shown.
            if (reload->HasFocus())
                reload->KillFocus();
            reload->Show(false, true);
            reload->m_fPrimaryFill = 0.0f;
        }
        // Ratio and gauge go to 1 here, with no call to SetAmmo needed.
        m_fAmmoRatio = 1.0f;
        if (auto* gauge = dynamic_cast<qCUIGauge*>(FindIn("2P_TIKLINIZER_FRAME", "AMMO_GAUGE")))
            gauge->m_fPrimaryFill = 1.0f;
    }
    // Restarted in both branches, so the change opacity holds through the reload and for the full
    // time after the last call.
    m_fAmmoChangeTimer = m_pSettings ? m_pSettings->m_fTiklinizerGaugeShowMaxDuration : 3.0f;
}

void qCTkHud::RestartAmmoShowTimer()
{
    m_fAmmoShowTimer = m_pSettings ? m_pSettings->m_fTiklinizerGaugeShowMaxDuration : 3.0f;
}

void qCTkHud::SetAmmoAlwaysShown(bool always)
{
    // Going back to auto-hide restarts the show timer; with a spent one the display would start
    // fading at the next update.
    m_bAmmoAutoHide = !always;
    if (!always)
        RestartAmmoShowTimer();
}

// Keeps two independent opacities: one for the display as such, one for a recent change of the
// amount. Each holds at kAmmoOpacity while its timer runs, then falls by dt down to 0.
void qCTkHud::UpdateAmmoOpacity(f32 dt)
{
    auto* scene = dynamic_cast<qCTkGameScene*>(m_pScene);
    const qCTkProgressionSceneContext* progression = scene ? scene->GetProgressionSceneContext() : nullptr;
    // A hidden HUD, a missing progression context or an ability not yet acquired zeroes both
    // opacities. The return comes before the countdowns, so the timers keep what they had left.
    if (!m_bVisible || !progression || !progression->IsAbilityAcquired(qSTkAbilities::Spray))
    {
        m_fAmmoOpacity = 0.0f;
        m_fAmmoChangeOpacity = 0.0f;
        return;
    }
    if (!m_bAmmoAutoHide)
        m_fAmmoOpacity = kAmmoOpacity;
    else if (m_fAmmoShowTimer > 0.0f)
    {
        // The call that brings the timer to 0 still sets the full opacity; the fade starts with
        // the next one.
        m_fAmmoShowTimer = std::max(0.0f, m_fAmmoShowTimer - dt);
        m_fAmmoOpacity = kAmmoOpacity;
    }
    else
        m_fAmmoOpacity = std::max(0.0f, m_fAmmoOpacity - dt);
    if (m_fAmmoChangeTimer > 0.0f)
    {
        m_fAmmoChangeOpacity = kAmmoOpacity;
        m_fAmmoChangeTimer = std::max(0.0f, m_fAmmoChangeTimer - dt);
    }
    else
        m_fAmmoChangeOpacity = std::max(0.0f, m_fAmmoChangeOpacity - dt);
}

// ------------------------------------------------------------------------------------ currencies

void qCTkHud::SetSoftCurrency(u32 amount)
{
    WriteText(m_apWindows[W_SoftCurrencyLabel], Number(amount));
    // Nothing here shows the frame: UpdateCurrencies does so for as long as this timer is above 0.
    m_fSoftCurrencyTimer = m_pSettings ? m_pSettings->m_fCollectibleShowMaxDuration : 3.0f;
    // With the frame still hidden or fading, the animation is put off by the frame's fade time and
    // UpdateCurrencies plays it later.
    PlayWhenSettled(m_apWindows[W_SoftCurrencyLabel], m_apWindows[W_SoftCurrencyFrame],
                    m_pSettings ? m_pSettings->m_sHudTextA : qCTString<>(), m_fSoftCurrencyAnimDelay);
}

void qCTkHud::SetSoftCurrencyMax(u32 max)
{
    WriteText(FindIn("SOFT_CURRENCY_FRAME", "SOFT_CURRENCY_MAX"), Number(max));
}

void qCTkHud::SetHardCurrency(u32 amount)
{
    // Kept so that RefreshHardCurrencyForLevel can write the pair again when only the maximum
    // changes.
    m_uHardCurrency = amount;
    WriteText(m_apWindows[W_HardCurrencyLabel], Pair(amount, m_uHardCurrencyMax));
    m_fHardCurrencyTimer = m_pSettings ? m_pSettings->m_fCollectibleShowMaxDuration : 3.0f;
    // Only an amount equal to the maximum picks the other animation: with a maximum of 10, 10
    // takes m_sHudTextC while 9 takes m_sHudTextB. The name is kept in a member because
    // UpdateCurrencies may play it some frames later.
    m_sHardCurrencyNextAnim = m_pSettings ? (amount == m_uHardCurrencyMax ? m_pSettings->m_sHudTextC : m_pSettings->m_sHudTextB)
                                          : qCTString<>();
    PlayWhenSettled(m_apWindows[W_HardCurrencyLabel], m_apWindows[W_HardCurrencyFrame], m_sHardCurrencyNextAnim,
                    m_fHardCurrencyAnimDelay);
}

void qCTkHud::RefreshHardCurrencyForLevel()
{
    auto* scene = dynamic_cast<qCTkGameScene*>(m_pScene);
    const qCTkRootSettingsGo* root = scene ? scene->GetRootSettings() : nullptr;
    // Without a current level or its settings, the old maximum, picture and text all stay.
    if (!scene || !root || !scene->HasCurrentLevel())
        return;
    const qCTkLevelSettingsItemDesc& level = root->GetLevel(scene->GetCurrentLevel());
    // Clamped before the cast, since -1 would become 4294967295 as a u32.
    m_uHardCurrencyMax = u32(std::max(0, level.m_iCurrencyMax));
    auto* picture = static_cast<qCUIPicture*>(FindIn("HARD_CURRENCY_FRAME", "HARD_CURRENCY_PICT"));
    // A level that names no picture keeps the texture already there.
    if (picture && !level.m_rHardCurrencyPicture.IsEmpty())
        GetTextureLibrary().GetResource(level.m_rHardCurrencyPicture, nullptr, picture->m_oTexture);
    WriteText(m_apWindows[W_HardCurrencyLabel], Pair(m_uHardCurrency, m_uHardCurrencyMax));
}

void qCTkHud::UpdateCurrencies(f32 dt)
{
    // The two references tie each row to the HUD's own timers, so the loop below changes the
    // members and not copies. The table is built anew in each call and so picks up the current
    // animation names.
    struct SCounter
    {
        f32& m_fTimer;
        f32& m_fDelay;
        EWindow m_eFrame, m_eLabel;
        qCTString<> m_sAnim;
    } counters[] = {
        {m_fHardCurrencyTimer, m_fHardCurrencyAnimDelay, W_HardCurrencyFrame, W_HardCurrencyLabel, m_sHardCurrencyNextAnim},
        {m_fSoftCurrencyTimer, m_fSoftCurrencyAnimDelay, W_SoftCurrencyFrame, W_SoftCurrencyLabel,
         m_pSettings ? m_pSettings->m_sHudTextA : qCTString<>()},
    };
    for (SCounter& c : counters)
    {
        c.m_fTimer = std::max(0.0f, c.m_fTimer - dt);
        // Asked in every call, also for a spent timer, so the frame goes in the same call that
        // brings its timer to 0.
        ShowIfChanged(m_apWindows[c.m_eFrame], c.m_fTimer > 0.0f, false);
        if (c.m_fDelay > 0.0f)
        {
            // The animation plays once, in the call that takes the delay to 0 or below: 0.25 with
            // a dt of 0.1 plays in the third call. What is left is not above 0, so later calls
            // pass it by.
            c.m_fDelay -= dt;
            if (c.m_fDelay <= 0.0f && m_apWindows[c.m_eLabel])
                m_apWindows[c.m_eLabel]->PlayAnimByName(c.m_sAnim, false);
        }
    }
}

// ------------------------------------------------------------------------------------ counters

void qCTkHud::ShowPerfectJump(i32 combo)
{
    qCUIWindow* frame = FindIn("FULL_SCREEN", "PERFECT_JUMP_FRAME");
    if (frame)
        frame->Show(true, true);
    // An i32 takes 11 characters at most; with the "x" and the terminator that is 13.
    char text[16];
    std::snprintf(text, sizeof(text), "x%d", combo);
    WriteText(FindIn("PERFECT_JUMP_FRAME", "COUNTER"), qCTString<>(text));
    m_fPerfectJumpTimer = m_pSettings ? m_pSettings->m_fHudDurationG : 3.0f;
    // UpdatePerfectJump hides the frame only when the timer goes from above 0 to 0. A duration of
    // 0 or less never makes that step, so the fade has to start here or the frame would stay.
    if (m_fPerfectJumpTimer <= 0.0f)
        ShowFaded(frame, false);
}

void qCTkHud::HidePerfectJump()
{
    ShowFaded(FindIn("FULL_SCREEN", "PERFECT_JUMP_FRAME"), false);
    // Clearing the timer keeps UpdatePerfectJump from asking for the same fade again.
    m_fPerfectJumpTimer = 0.0f;
}

void qCTkHud::UpdatePerfectJump(f32 dt)
{
    qCUIWindow* frame = FindIn("FULL_SCREEN", "PERFECT_JUMP_FRAME");
    if (m_fPerfectJumpTimer > 0.0f)
    {
        m_fPerfectJumpTimer = std::max(0.0f, m_fPerfectJumpTimer - dt);
        // The comparison with 0 is exact because std::max returns 0 itself: 0.01 left with a dt of
        // 0.016 gives 0.
        if (m_fPerfectJumpTimer == 0.0f)
            ShowFaded(frame, false);
    }
    // The counter keeps following the player while the frame fades out.
    PlacePerfectJumpCounter(frame);
}

void qCTkHud::PlacePerfectJumpCounter(qCUIWindow* frame)
{
    qCUIWindow* counter = FindIn("PERFECT_JUMP_FRAME", "COUNTER");
    auto* scene = dynamic_cast<qCTkGameScene*>(m_pScene);
    const qCEntity* player = scene ? scene->GetPlayerEntity() : nullptr;
    if (!frame || !counter || !player || !(frame->IsVisible() || frame->IsFading()))
        return;
    // Over the player, lowered by the HUD's scale; then shifted by the counter's place in its frame.
    qCVec3 at = player->GetPosition();
    // The height never drops below 0: with a scale of 1, a player at 2.5 gives 1.5 and one at 0.4
    // gives 0.
    at.m_fY = std::max(0.0f, at.m_fY - (m_pSettings ? m_pSettings->m_fHudScale : 1.0f));
    PlaceOnScreen(counter, frame, at, 0.0f, false, false);
    // Has to follow PlaceOnScreen, as it shifts the place the counter has by then. With an
    // m_iPerfectJumpX of 40, the counter at 300 and a frame at 100 that is 200 wide, x is 40 + 300
    // - 200 = 140. The height stays.
    const i32 x = m_iPerfectJumpX + counter->GetX() - (frame->GetX() + frame->m_iWidth / 2);
    counter->SetPosition(x, counter->GetPosition().m_iY);
}

void qCTkHud::ShowCounterPanel(bool visible)
{
    m_bCounterShown = visible;
    if (qCUIWindow* panel = FindIn("TOP", "COUNTER_FRAME"))
        panel->Show(visible, false);
}

void qCTkHud::SetCounter(const void* owner, u32 value, u32 total)
{
    // The null test matters when no owner is set: two null pointers would compare equal and let
    // the write through.
    if (!owner || owner != m_pCounterOwner)
        return;
    m_uCounterValue = value;
    m_uCounterTotal = total;
    WriteText(FindIn("COUNTER_FRAME", "COUNTER_VALUE"), Number(value));
    WriteText(FindIn("COUNTER_FRAME", "COUNTER_TOTAL"), Number(total));
}

void qCTkHud::SetCounterGauge(const void* owner, f32 fill)
{
    if (!owner || owner != m_pCounterOwner)
        return;
    // Stored and shown as given, without a clamp; callers pass a share from 0 to 1.
    m_fCounterGauge = fill;
    if (auto* gauge = dynamic_cast<qCUIGauge*>(FindIn("COUNTER_FRAME", "COUNTER_GAUGE")))
        gauge->m_fPrimaryFill = fill;
}

void qCTkHud::ShowArenaFrame(bool visible)
{
    ShowFaded(FindIn("TOP", "ARENA_FRAME"), visible);
}

void qCTkHud::SetWaveNumber(i32 wave)
{
    WriteText(FindIn("ARENA_FRAME", "WAVE_COUNT"), Number(wave));
}

void qCTkHud::SetEnemyCount(i32 remaining, i32 total)
{
    WriteText(FindIn("ARENA_FRAME", "ENEMY_COUNT"), Pair(remaining, total));
}

void qCTkHud::OnWorldModeChanged(u32, u32 mode)
{
    // The previous mode plays no part: a change to anything but the arena hides the frame.
    ShowArenaFrame(mode == qCTkWorldStateSceneContext::PlayState_Arena);
}

// ------------------------------------------------------------------------------ objective counter

void qCTkHud::TrackObjectiveCounter(const qCTkEntityCpntCorruptionController* controller, bool track)
{
    if (track)
    {
        if (controller != m_pTrackedController)
            qLogInfo("HUD: objective counter shown");
        // The latest controller to ask takes the counter over; from then on the pointer tests
        // below ignore calls from the one before.
        m_pTrackedController = controller;
        ShowFaded(FindIn("TOP", "GPE_OBJECTIF_FRAME"), true);
        return;
    }
    // A controller that has lost the counter cannot hide it from the one that now holds it.
    if (!controller || controller != m_pTrackedController)
        return;
    ShowFaded(FindIn("TOP", "GPE_OBJECTIF_FRAME"), false);
    m_pTrackedController = nullptr;
    qLogInfo("HUD: objective counter hidden");
}

void qCTkHud::SetObjectiveCount(const qCTkEntityCpntCorruptionController* controller, i32 current, i32 target)
{
    if (!controller || controller != m_pTrackedController)
        return;
    char text[16];
    std::snprintf(text, sizeof(text), "%d", current);
    WriteText(FindIn("GPE_OBJECTIF_FRAME", "CURRENT_COUNT"), qCTString<>(text));
    std::snprintf(text, sizeof(text), "%d", target);
    WriteText(FindIn("GPE_OBJECTIF_FRAME", "MAX_COUNT"), qCTString<>(text));
}

// Turns the time into a share of the gauge: a value of 3 out of 12 fills 0.25 when ascending and
// 0.75 when not.
void qCTkHud::SetObjectiveTimer(const qCTkEntityCpntCorruptionController* controller, f32 value, f32 total,
                                bool ascending)
{
    if (!controller || controller != m_pTrackedController)
        return;
    // A zero total would fill the gauge with NaN: it reads as empty.
    const f32 fill = total > 0.0f ? (ascending ? value / total : (total - value) / total) : 0.0f;
    if (auto* gauge = dynamic_cast<qCUIGauge*>(FindIn("GPE_OBJECTIF_FRAME", "TIMER_GAUGE")))
        gauge->m_fPrimaryFill = fill;
}
