// The rising part of the player's jump: entered on a press (or a press kept a moment) while the
// character may jump, it launches the character to a target height, lets a held button raise it
// to a second height, and ends a short hold after the apex. Jumps started right after landing
// from a plain jump chain with a stronger gravity.
#pragma once

#include "entity/EntityCpntEnhancedState.h"

class qCInputKeyAction;
class qCTkEntityCpntCharacterController;
class qCTkEntityCpntCharacterPhysic;

class qCTkEntityCpntEnhancedStateJumpSettings : public qCEntityCpntEnhancedStateSettings
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateJumpSettings, 0x132E0E75u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 17;

    qCTkEntityCpntEnhancedStateJumpSettings();

    bool Serialize(qISerializer& s) override;
    // Older data named these settings without the game's prefix.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;

    qCEntityCpntPicker m_oCharacterPhysicPicker;
    f32 m_fGravity = -9.81f;
    f32 m_fJumpHeight = 2.0f;
    f32 m_fCoyoteTime = 0.35f;
    bool m_bJumpAnywhere = false;
    bool m_bProgressiveHighJump = false;
    f32 m_fHighJumpHeight = 2.5f;
    bool m_bBufferPress = false;
    f32 m_fBufferTime = 0.35f;
    f32 m_fApexHoldTime = 0.2f;
    f32 m_fMaxHoldTime = 0.35f;
    bool m_bArmCombo = false;
    bool m_bChainEnabled = false;
    f32 m_fChainApexHoldTime = 0.5f;
    f32 m_fChainWindow = 0.2f;
    f32 m_fChainGravity = -32.0f;
    qCEntityCpntPicker m_oChainApexCpntPicker;
};

class qCTkEntityCpntEnhancedStateJump : public qCEntityCpntEnhancedState
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateJump, 0x132E0E76u)

public:
    // Sub-steps of the rise.
    static constexpr f32 kSubStep = 1.0f / 60.0f;

    qCTkEntityCpntEnhancedStateJump() = default;
    qCTkEntityCpntEnhancedStateJump(const qCTkEntityCpntEnhancedStateJump&) = default;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Clears the chain and the remembered presses.
    void BindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;
    i32 UpdateState(const qSTime& time) override;
    // Records a press, then: the entry condition, a press or a kept one, and ground (now or within
    // the coyote time while not rising), anywhere, or a stuck character's escape.
    bool CanEnter() const override;
    // While active: the two target heights as level segments across the entity.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    // The chain length whose next jump unlocks the perfect-jump achievement.
    static constexpr i32 kPerfectJumpChain = 9;
    static constexpr u32 kPerfectJumpAchievement = 19;

    // The "Player Jump" action when the scene has no input context of the game (tests, tools).
    void SetJumpAction(const qCInputKeyAction* action) { m_pJumpAction = action; }
    const qCTkEntityCpntEnhancedStateJumpSettings* GetJumpSettings() const
    {
        return static_cast<const qCTkEntityCpntEnhancedStateJumpSettings*>(m_pSettings);
    }
    bool IsChained() const { return m_bPerfectJump; }
    bool IsHoldComplete() const { return m_bHoldComplete; }
    bool IsInApexHold() const { return m_bApexHold || m_bChainApex; }
    i32 GetChainCount() const { return m_iChainCount; }
    f32 GetStartHeight() const { return m_fStartHeight; }
    f32 GetVerticalSpeed() const { return m_fSpeed; }

    // Set for a chained jump (the animator shows its own animation for it).
    bool m_bPerfectJump = false;

private:
    bool Pressed() const;
    bool Held() const;
    f32 Gravity() const;
    f32 Now() const;

    const qCInputKeyAction* m_pJumpAction = nullptr;
    qCTkEntityCpntCharacterPhysic* m_pPhysic = nullptr;
    qCTkEntityCpntCharacterController* m_pController = nullptr;
    qIEntityCpnt* m_pChainApexCpnt = nullptr;
    f32 m_fSpeed = 0.0f;
    f32 m_fExtraSpeed = 0.0f;
    f32 m_fStartTime = 0.0f;
    f32 m_fTimeToApex = 0.0f;
    f32 m_fStartHeight = 0.0f;
    bool m_bApexHold = false;
    f32 m_fApexTimer = 0.0f;
    i32 m_iChainCount = 0;
    bool m_bChainApex = false;
    f32 m_fChainApexTimer = 0.0f;
    mutable f32 m_fLastPressTime = -3.4028235e38f;
    f32 m_fPreviousPressTime = -3.4028235e38f;
    mutable bool m_bKeptPress = false;
    f32 m_fHoldTime = 0.0f;
    bool m_bStillHolding = false;
    bool m_bHoldComplete = false;
};
