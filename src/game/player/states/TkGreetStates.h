// Two short timed states. The greet lets a character greet the player coming within a few metres
// when it has not greeted for a long while: a greeting component (another once the story reaches
// stage 3) runs for about a second and a half, counted in the dialog context. The celebration plays
// for a while after the player takes a collectible.
#pragma once

#include "entity/EntityCpntEnhancedState.h"

class qCTkGameScene;
class qCTkEntityCpntDialogActor;

class qCTkEntityCpntEnhancedStateGreetSettings : public qCEntityCpntEnhancedStateSettings
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateGreetSettings, 0x142B86AAu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCTkEntityCpntEnhancedStateGreetSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    f32 m_fCooldown = 180.0f;
    f32 m_fGreetDistance = 3.0f;
    qCEntityCpntPicker m_oGreetCpntPicker;
    f32 m_fCooldownSpread = 25.0f;
    f32 m_fDurationSpread = 0.5f;
    f32 m_fDuration = 1.5f;
    qCEntityCpntPicker m_oStage3GreetCpntPicker;
};

class qCTkEntityCpntEnhancedStateGreet : public qCEntityCpntEnhancedState
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateGreet, 0x142B86ABu)

public:
    qCTkEntityCpntEnhancedStateGreet() = default;
    qCTkEntityCpntEnhancedStateGreet(const qCTkEntityCpntEnhancedStateGreet& other) : qCEntityCpntEnhancedState(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;
    i32 UpdateState(const qSTime& time) override;
    // Both greetings linked, the cooldown over, the player near, the own dialog actor (if any) not
    // busy and no cutscene playing.
    bool CanEnter() const override;

    f32 GetLastGreetTime() const { return m_fLastGreet; }
    f32 GetRemaining() const { return m_fRemaining; }
    qCTkEntityCpntDialogActor* GetDialogActor() const { return m_pDialogActor; }

private:
    const qCTkEntityCpntEnhancedStateGreetSettings* GetGreetSettings() const
    {
        return static_cast<const qCTkEntityCpntEnhancedStateGreetSettings*>(m_pSettings);
    }
    qCTkGameScene* GetTkScene() const;
    f32 SceneTime() const;
    // The greeting of the story's stage.
    qIEntityCpnt* ChosenGreeting() const;

    f32 m_fLastGreet = -3.4028235e38f;
    qIEntityCpnt* m_pGreet = nullptr;
    qIEntityCpnt* m_pStage3Greet = nullptr;
    qIEntityCpnt* m_pActive = nullptr;
    qCTkEntityCpntDialogActor* m_pDialogActor = nullptr;
    f32 m_fRemaining = 0.0f;
};

class qCTkEntityCpntEnhancedStateCelebrationSettings : public qCEntityCpntEnhancedStateSettings
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateCelebrationSettings, 0x15285861u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    f32 m_fDuration = 2.5f;
};

class qCTkEntityCpntEnhancedStateCelebration : public qCEntityCpntEnhancedState
{
    Q_META_CLASS(qCTkEntityCpntEnhancedStateCelebration, 0x1528585Cu)

public:
    qCTkEntityCpntEnhancedStateCelebration() = default;
    qCTkEntityCpntEnhancedStateCelebration(const qCTkEntityCpntEnhancedStateCelebration& other)
        : qCEntityCpntEnhancedState(other)
    {
    }

    void OnActivate() override;
    i32 UpdateState(const qSTime& time) override;
    // A collectible taken, and the entry condition.
    bool CanEnter() const override;

    f32 GetRemaining() const { return m_fRemaining; }

private:
    f32 m_fRemaining = 0.0f;
};
