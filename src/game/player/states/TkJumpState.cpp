/*
 * Moves the entity up through a jump by integrating its own vertical speed, then holds it at the
 * apex before the state ends. CanEnter records presses as well as judging them, so a slightly
 * early press can be kept and used on landing. OnActivate turns that press into a plain or chained
 * jump and derives the launch speed from the wanted height and gravity. UpdateState then runs the
 * rise, followed by one of two apex holds. The physic component's movement switches are off from
 * OnActivate to OnDeactivate, and the character controller carries the slide, fall and combo flags
 * shared with other code.
 */
#include "game/player/states/TkJumpState.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/EntitySceneHost.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkInputSceneContext.h"
#include "game/player/TkCharacterController.h"
#include "game/player/TkCharacterPhysic.h"
#include "game/player/TkFormerName.h"
#include "game/player/states/TkStateSupport.h"
#include "game_framework/GameScene.h"
#include "game_framework/InputKeyAction.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ControlPoint.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cmath>

namespace
{
// The "Player Jump" action's index in the game's input context.
constexpr u32 kJumpAction = 0;
// The global input mode that lets a kept press count.
constexpr u32 kGameplayInputMode = 4;

void FillJumpSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Enhanced State - Jump"_qs);
    metaClass->SetVersion(qCTkEntityCpntEnhancedStateJumpSettings::kVersionMajor,
                          qCTkEntityCpntEnhancedStateJumpSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryWipTiklins());
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateJumpSettings, qCEntityCpntEnhancedStateSettings,
                      MetaClassOption_NoCopy, &FillJumpSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntEnhancedStateJump, qCEntityCpntEnhancedState, MetaClassOption_None, nullptr)

qCTkEntityCpntEnhancedStateJumpSettings::qCTkEntityCpntEnhancedStateJumpSettings()
{
    m_oCharacterPhysicPicker.m_pOwner = this;
    // The picker is limited by the settings class, while ResolveLinks asks it for the matching
    // runtime component class.
    m_oCharacterPhysicPicker.m_pRequiredClass = qCTkEntityCpntCharacterPhysicSettings::s_pMetaClass;
    m_oChainApexCpntPicker.m_pOwner = this;
}

bool qCTkEntityCpntEnhancedStateJumpSettings::Serialize(qISerializer& s)
{
    if (!qCEntityCpntEnhancedStateSettings::Serialize(s))
        return false;
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // Layouts up to minor 6 begin with a word that is no longer used. It still has to be read, or
    // every later field would be taken from the wrong place.
    u32 retiredWord = 0;
    if (v <= 6 && !s.SerializeUInt(retiredWord, ""))
        return false;
    if (!s.SerializeFloat(m_fJumpHeight, "") || !s.SerializeFloat(m_fGravity, "") ||
        !s.SerializeObject(m_oCharacterPhysicPicker, ""))
        return false;
    // Minor 1 alone stored a curve here; it is read into a local and dropped to keep the stream
    // aligned.
    if (v == 1)
    {
        qCControlPointCurve retiredCurve;
        if (!retiredCurve.Serialize(s))
            return false;
    }
    // Each group exists from its own minor version on, and absent fields keep their defaults. Data
    // of minor 10, for example, reads everything up to the apex hold time and then stops, since
    // the next field came with 11.
    if ((v >= 3 && !s.SerializeBool(m_bJumpAnywhere, "")) ||
        (v >= 4 && (!s.SerializeBool(m_bProgressiveHighJump, "") || !s.SerializeFloat(m_fHighJumpHeight, ""))) ||
        (v >= 5 && !s.SerializeFloat(m_fCoyoteTime, "")) ||
        (v >= 6 && (!s.SerializeBool(m_bBufferPress, "") || !s.SerializeFloat(m_fBufferTime, ""))))
        return false;
    // Only minors 8 and 9 store the entry condition at this point, so the test is for those two
    // versions and not for a lower bound.
    if ((v == 8 || v == 9) && !s.SerializeObject(m_oEntryCondition, ""))
        return false;
    if ((v >= 9 && !s.SerializeFloat(m_fApexHoldTime, "")) || (v >= 11 && !s.SerializeFloat(m_fChainWindow, "")) ||
        (v >= 12 && !s.SerializeFloat(m_fMaxHoldTime, "")) ||
        (v >= 13 && (!s.SerializeFloat(m_fChainApexHoldTime, "") || !s.SerializeBool(m_bChainEnabled, ""))))
        return false;
    if (v == 14)
    {
        qCEntityCpntPicker retired;
        if (!s.SerializeObject(retired, ""))
            return false;
    }
    return (v < 15 || s.SerializeObject(m_oChainApexCpntPicker, "")) && (v < 16 || s.SerializeFloat(m_fChainGravity, "")) &&
           (v < 17 || s.SerializeBool(m_bArmCombo, ""));
}

bool qCTkEntityCpntEnhancedStateJumpSettings::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    return TkTakeFormerName(record, kTypeId, "qCEntityCpntEnhancedStateJumpSettings"_qs, "qCTkEntityCpntEnhancedStateJumpSettings"_qs) ||
           qCEntityCpntEnhancedStateSettings::UpgradeClassInfo(record);
}

const qIMetaClass* qCTkEntityCpntEnhancedStateJumpSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntEnhancedStateJump::s_pMetaClass;
}

void qCTkEntityCpntEnhancedStateJumpSettings::LoadResources(qCEntitySettings* owner)
{
    qCEntityCpntEnhancedStateSettings::LoadResources(owner);
    m_oCharacterPhysicPicker.m_pOwner = this;
    m_oChainApexCpntPicker.m_pOwner = this;
}

// ---------------------------------------------------------------------------------------------

void qCTkEntityCpntEnhancedStateJump::ResolveLinks()
{
    qCEntityCpntEnhancedState::ResolveLinks();
    const qCTkEntityCpntEnhancedStateJumpSettings* settings = GetJumpSettings();
    if (!settings || !m_pEntity)
        return;
    if (qCTkInputSceneContext* input = qCTkInputSceneContext::Find(m_pEntity->GetScene()))
        m_pJumpAction = input->GetAction(kJumpAction);
    m_pPhysic = static_cast<qCTkEntityCpntCharacterPhysic*>(
        settings->m_oCharacterPhysicPicker.PickOfType(m_pEntity, qCTkEntityCpntCharacterPhysic::s_pMetaClass));
    m_pController = static_cast<qCTkEntityCpntCharacterController*>(
        m_pEntity->FindCpnt(qCTkEntityCpntCharacterController::s_pMetaClass));
    m_pChainApexCpnt = settings->m_oChainApexCpntPicker.Pick(m_pEntity);
}

void qCTkEntityCpntEnhancedStateJump::UnresolveLinks()
{
    m_pPhysic = nullptr;
    m_pController = nullptr;
    m_pChainApexCpnt = nullptr;
    qCEntityCpntEnhancedState::UnresolveLinks();
}

void qCTkEntityCpntEnhancedStateJump::BindPersistentData()
{
    qCEntityCpntEnhancedState::BindPersistentData();
    m_iChainCount = 0;
    // Both times start equal, which CanEnter reads as "no unused press", so nothing can be
    // buffered before the first real press.
    m_fLastPressTime = -3.4028235e38f;
    m_fPreviousPressTime = -3.4028235e38f;
    m_bKeptPress = false;
}

f32 qCTkEntityCpntEnhancedStateJump::Now() const
{
    return m_pEntity && m_pEntity->GetSceneHost() ? m_pEntity->GetSceneHost()->GetSceneTime() : 0.0f;
}

bool qCTkEntityCpntEnhancedStateJump::Pressed() const
{
    return m_pJumpAction && m_pJumpAction->IsJustStroke();
}

bool qCTkEntityCpntEnhancedStateJump::Held() const
{
    // The action's own held test already leaves out blocked actions.
    return m_pJumpAction && m_pJumpAction->IsPressed() && !m_pJumpAction->IsBlocked();
}

f32 qCTkEntityCpntEnhancedStateJump::Gravity() const
{
    const qCTkEntityCpntEnhancedStateJumpSettings* settings = GetJumpSettings();
    // The result depends on m_bPerfectJump, so OnActivate must set that flag before calling this.
    // The settings are not tested here; callers must have done so.
    const f32 g = m_bPerfectJump ? settings->m_fChainGravity : settings->m_fGravity;
    // One that pushes up has no launch speed (the root of a negative number).
    return g <= 0.0f ? g : -9.81f;
}

bool qCTkEntityCpntEnhancedStateJump::CanEnter() const
{
    const qCTkEntityCpntEnhancedStateJumpSettings* settings = GetJumpSettings();
    if (!settings)
        return false;
    const f32 t = Now();
    const bool pressed = Pressed();
    // The press is stored even if entry is refused below, for instance in mid-air. That is what
    // lets a later call find it as a kept press.
    if (pressed)
        m_fLastPressTime = t;
    // A kept press must be unused, older than this moment and within the buffer time. With a
    // buffer of 0.2 s, a press at 10.0 still counts at 10.1 but not at 10.3. OnActivate copies the
    // press time into m_fPreviousPressTime, so one press cannot start two jumps.
    const f32 age = t - m_fLastPressTime;
    m_bKeptPress = settings->m_bBufferPress && m_fLastPressTime != m_fPreviousPressTime && age > 0.0f &&
                   age <= settings->m_fBufferTime &&
                   (qCInputKeyAction::GetEnabledCategories() & kGameplayInputMode) != 0;
    if (!qCEntityCpntEnhancedState::CanEnter() || !(pressed || m_bKeptPress))
        return false;
    // Jumping anywhere skips the ground tests and does not need the controller or the physic
    // component.
    if (settings->m_bJumpAnywhere)
        return true;
    if (!m_pController || !m_pPhysic)
        return false;
    // There are three ways in: standing on walkable ground, having left it less than the coyote
    // time ago, or having just been released from a stuck slide. The coyote case also requires
    // that the character is not rising, so the upward part of a jump cannot count as a late step
    // off a ledge.
    return m_pPhysic->IsOnWalkableGround() ||
           (t - m_pController->m_fLastWalkableGroundTime < settings->m_fCoyoteTime && m_pPhysic->GetVerticalSpeed() <= 0.0f) ||
           m_pController->m_bSlideStuckEnded;
}

void qCTkEntityCpntEnhancedStateJump::OnActivate()
{
    qCEntityCpntEnhancedState::OnActivate();
    const qCTkEntityCpntEnhancedStateJumpSettings* settings = GetJumpSettings();
    if (!settings || !m_pEntity)
        return;
    const f32 t = Now();
    if (m_pController && m_pController->m_bSlideStuckEnded)
    {
        // The flag is used up here, so one stuck slide allows one escape jump.
        m_pController->m_bSlideStuckEnded = false;
        ++m_pController->m_uSlideEscapeCount;
    }
    // The last physics step is added to the window as tolerance. For a kept press the gap is from
    // press to take-off, otherwise from landing to take-off. With a step of 0.02 and a window of
    // 0.1, a press 0.08 s early is chained and one 0.15 s early is not. This must run before
    // m_bKeptPress is cleared below.
    const f32 window = (m_pPhysic ? m_pPhysic->GetLastStepTime() : 0.0f) + settings->m_fChainWindow;
    bool chained = false;
    if (settings->m_bChainEnabled && m_pController && m_pController->m_bJumpFall)
        chained = m_bKeptPress ? std::max(0.0f, t - m_fLastPressTime) < window
                               : (m_pPhysic && t - m_pPhysic->GetLandingTime() < window);
    m_bPerfectJump = chained;
    if (chained)
    {
        if (m_iChainCount == 0)
            TkShowJumpChain(m_pEntity, -1);
        // The count rises before the test, so the unlock is first requested on chained jump
        // kPerfectJumpChain + 1, and again on each further one. An unchained jump resets the
        // count.
        if (++m_iChainCount > kPerfectJumpChain)
            TkUnlockAchievement(m_pEntity, kPerfectJumpAchievement);
    }
    else
        m_iChainCount = 0;
    if (settings->m_bArmCombo && m_pController)
        m_pController->m_bCombo = true;
    const f32 g = Gravity();
    // The speed that just reaches height h under gravity g is sqrt(-2gh). For -9.81 and 2 m that
    // is about 6.26 m/s, with the apex after about 0.64 s. Clamping the height at 0 keeps the root
    // real, and the test on g avoids a division by zero.
    const f32 s = std::sqrt(-2.0f * g * std::max(0.0f, settings->m_fJumpHeight));
    m_fTimeToApex = g < 0.0f ? -s / g : 0.0f;
    m_fSpeed = s;
    m_fStartTime = t;
    // This is the additional speed needed for the high jump. Going from 2 m to 3 m under -9.81
    // takes about 7.67 - 6.26 = 1.41 m/s.
    m_fExtraSpeed = std::sqrt(-2.0f * g * std::max(0.0f, settings->m_fHighJumpHeight)) - s;
    m_fStartHeight = m_pEntity->GetPosition().m_fY;
    m_bApexHold = false;
    m_bKeptPress = false;
    // Marks the press as used, so CanEnter cannot buffer it again.
    m_fPreviousPressTime = m_fLastPressTime;
    m_fHoldTime = 0.0f;
    m_bStillHolding = true;
    m_bHoldComplete = false;
    m_bChainApex = false;
    m_fChainApexTimer = 0.0f;
    if (m_pPhysic)
        m_pPhysic->SetMovementSwitches(false);
}

void qCTkEntityCpntEnhancedStateJump::OnDeactivate()
{
    if (m_pPhysic)
        m_pPhysic->SetMovementSwitches(true);
    qCEntityCpntEnhancedState::OnDeactivate();
}

i32 qCTkEntityCpntEnhancedStateJump::UpdateState(const qSTime& time)
{
    const qCTkEntityCpntEnhancedStateJumpSettings* settings = GetJumpSettings();
    if (!settings || !m_pEntity)
        return 1;
    const f32 dt = time.m_fElapsed;
    // The two apex phases come before the movement code, so the entity is not moved by this state
    // while it hangs. The hold begins on the update after the apex is reached, and the timer is
    // tested before it is reduced, so the end comes on the first update that finds it at 0 or
    // below.
    if (m_bChainApex)
    {
        if (m_fChainApexTimer > 0.0f)
        {
            m_fChainApexTimer -= dt;
            return 0;
        }
        if (m_pChainApexCpnt)
            m_pChainApexCpnt->Deactivate();
        m_bChainApex = false;
        return 1;
    }
    if (m_bApexHold)
    {
        if (m_fApexTimer > 0.0f)
        {
            m_fApexTimer -= dt;
            return 0;
        }
        m_bApexHold = false;
        return 1;
    }
    const bool held = Held();
    // One release ends the hold for the rest of this jump; pressing again does not resume it.
    if (!held)
        m_bStillHolding = false;
    if (m_bStillHolding)
    {
        // Clamping to the maximum makes the equality tests here and in the loop exact.
        m_fHoldTime = std::min(m_fHoldTime + dt, settings->m_fMaxHoldTime);
        if (m_fHoldTime == settings->m_fMaxHoldTime)
            m_bHoldComplete = true;
    }
    const f32 g = Gravity();
    f32 displacementSpeed = m_fSpeed;
    // The frame is cut into steps of at most kSubStep, the last one taking what is left, so the
    // arc depends less on the frame rate. If kSubStep were 0.01, a frame of 0.025 would run as
    // 0.01, 0.01 and 0.005.
    for (f32 remaining = dt; remaining > 0.0f; remaining -= kSubStep)
    {
        const f32 h = std::min(remaining, kSubStep);
        m_fSpeed += g * h;
        displacementSpeed = m_fSpeed;
        // The extra speed is added to the displacement only and never stored in m_fSpeed, so an
        // early release drops it at once. With the progressive option it applies from the start
        // while the button is held; without it, only once the hold reaches its maximum. A
        // completed hold keeps it until the apex, even after release.
        if ((m_bStillHolding || m_bHoldComplete) &&
            ((settings->m_bProgressiveHighJump && held) || m_fHoldTime == settings->m_fMaxHoldTime))
            displacementSpeed += m_fExtraSpeed;
        m_pEntity->SetPosition(m_pEntity->GetPosition() + qCVec3(0.0f, displacementSpeed * h, 0.0f), "");
    }
    // A ceiling that is found and has its flag set ends the rise at once, whatever speed is left.
    // Any other ceiling lets the rise go on until the speed runs out.
    const bool flatCeiling = m_pPhysic && m_pPhysic->GetCeiling().m_oCurrent.m_bFound &&
                             m_pPhysic->GetCeiling().m_oCurrent.m_bFlag;
    if (!flatCeiling && displacementSpeed > 0.0f)
        return 0;
    if (m_bPerfectJump)
    {
        m_bChainApex = true;
        m_fChainApexTimer = settings->m_fChainApexHoldTime;
        if (m_pChainApexCpnt)
            m_pChainApexCpnt->Activate();
        // The count is shown from the second chained jump on; the first one only made the call
        // with -1 in OnActivate.
        if (m_iChainCount > 1)
            TkShowJumpChain(m_pEntity, m_iChainCount);
    }
    else
    {
        m_bApexHold = true;
        m_fApexTimer = settings->m_fApexHoldTime;
    }
    return 0;
}

void qCTkEntityCpntEnhancedStateJump::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    qCEntityCpntEnhancedState::DebugDraw(renderer, params);
    const qCTkEntityCpntEnhancedStateJumpSettings* settings = GetJumpSettings();
    // m_fStartHeight is set on activation, so the lines are drawn only while the state is active.
    if (!renderer || !settings || !m_pEntity || !IsActive())
        return;
    const qCVec3 right = m_pEntity->GetRotation().Rotate(qCVec3(1.0f, 0.0f, 0.0f));
    const qCVec3 p = m_pEntity->GetPosition();
    const struct
    {
        f32 m_fHeight;
        qCColor m_oColour;
    } lines[] = {{settings->m_fJumpHeight, qCColor(0.0f, 1.0f, 0.0f, 1.0f)},
                 {settings->m_fHighJumpHeight, qCColor(1.0f, 0.5f, 0.0f, 1.0f)}};
    // The lines reach 1 m to each side and follow the entity horizontally, but their height stays
    // tied to the take-off point. Green marks the normal jump height and orange the high one.
    for (const auto& line : lines)
    {
        const qCVec3 centre(p.m_fX, m_fStartHeight + line.m_fHeight, p.m_fZ);
        renderer->DrawLine(centre - right, centre + right, qSImDrawParams(line.m_oColour));
    }
}
