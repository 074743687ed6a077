// The Brambox cage: a body (an activable on the cage) whose two shrink values start at their sizes
// and shrink with each hit of a heart of its identifier (an activator on a heart entity), and a
// controller that activates the cage's incomplete or complete state each time a heart counts.
#pragma once

#include "game/level_mechanics/TkActivators.h"

class qCEntityCpntState;

// What a heart hands the body it hits.
class qCTkBramboxHeartData
{
    Q_META_CLASS(qCTkBramboxHeartData, 0x1417C530u)

public:
    virtual ~qCTkBramboxHeartData() = default;

    f32 m_fAmount = 0.0f;
    u32 m_uSecond = 0;
};

class qCTkEntityCpntBramboxBodySettings : public qCTkEntityCpntActivableSettings
{
    Q_META_CLASS(qCTkEntityCpntBramboxBodySettings, 0x1417C501u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCTkEntityCpntBramboxBodySettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    u32 m_uIdentifier = 0;
    qCEntityCpntValuePicker m_oFirstSize;
    qCEntityCpntValuePicker m_oSecondSize;
};

class qCTkEntityCpntBramboxHeartSettings : public qCTkEntityCpntActivatorSettings
{
    Q_META_CLASS(qCTkEntityCpntBramboxHeartSettings, 0x1417C502u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCTkEntityCpntBramboxHeartSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    u32 m_uIdentifier = 0;
    qCEntityCpntValuePicker m_oAmount;
};

class qCTkEntityCpntBramboxControllerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntBramboxControllerSettings, 0x1417C503u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCTkEntityCpntBramboxControllerSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oBody{this};
    qCEntityCpntPicker m_oIncompleteState{this};
    qCEntityCpntPicker m_oCompleteState{this};
};

class qCTkEntityCpntBramboxBody : public qCTkEntityCpntActivable
{
    Q_META_CLASS(qCTkEntityCpntBramboxBody, 0x1417C504u)

public:
    static constexpr u32 kFirstShrinkValueId = 0x1417C102u;
    static constexpr u32 kSecondShrinkValueId = 0x1417C103u;
    static constexpr f32 kMinShrink = 0.1f;

    qCTkEntityCpntBramboxBody() = default;
    qCTkEntityCpntBramboxBody(const qCTkEntityCpntBramboxBody& other) : qCTkEntityCpntActivable(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;

    // Both values shrink by the amount (never below 0.1), then the body counts up.
    void Hit(const qCTkBramboxHeartData& data);
    f32 GetFirstShrink() const { return m_fFirstShrink; }
    f32 GetSecondShrink() const { return m_fSecondShrink; }
    u32 GetIdentifier() const { return static_cast<const qCTkEntityCpntBramboxBodySettings*>(m_pSettings)->m_uIdentifier; }

private:
    void PublishShrinks();

    qCEntityCpntValuePickerRt m_oFirstSize;
    qCEntityCpntValuePickerRt m_oSecondSize;
    f32 m_fFirstShrink = 0.0f;
    f32 m_fSecondShrink = 0.0f;
    qCEntityValueListeners m_oFirstShrinkListeners;
    qCEntityValueListeners m_oSecondShrinkListeners;
};

class qCTkEntityCpntBramboxHeart : public qCTkEntityCpntActivator
{
    Q_META_CLASS(qCTkEntityCpntBramboxHeart, 0x1417C505u)

public:
    qCTkEntityCpntBramboxHeart() = default;
    qCTkEntityCpntBramboxHeart(const qCTkEntityCpntBramboxHeart& other) : qCTkEntityCpntActivator(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Hits the bodies of its identifier, counts other activables up, leaves other bodies alone.
    void OnActivate() override;

private:
    qCEntityCpntValuePickerRt m_oAmount;
};

class qCTkEntityCpntBramboxController : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntBramboxController, 0x1417C506u)

public:
    qCTkEntityCpntBramboxController() = default;
    qCTkEntityCpntBramboxController(const qCTkEntityCpntBramboxController& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;
    // The body counted a heart: the incomplete state until enough are active, then the complete one.
    void OnBodyActivatorActivated(qCTkEntityCpntActivable* activable);

private:
    qCTkEntityCpntActivable* m_pBody = nullptr;
    qCEntityCpntState* m_pIncompleteState = nullptr;
    qCEntityCpntState* m_pCompleteState = nullptr;
};
