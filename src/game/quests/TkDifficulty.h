// Level logic on the game's difficulty (the game scene's 0 "Easy", 1 "Medium", 2 "Hard"): the
// selector activates the component of its entity chosen for the current difficulty and swaps it
// when the difficulty changes; the difficulty based value publishes the value set for the current
// difficulty as its component value.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityValue.h"

class qCTkGameScene;

class qCTkEntityCpntDifficultySelectorSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntDifficultySelectorSettings, 0x7A3C6112u)

public:
    // Data older than this settings-base layout ran the selector as a one-shot.
    static constexpr u32 kLastOneShotBaseMinor = 5;

    qCTkEntityCpntDifficultySelectorSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    // Easy, medium, hard.
    qCEntityCpntPicker m_aoChoices[3];
};

class qCTkEntityCpntDifficultySelector : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntDifficultySelector, 0x7A3C6113u)

public:
    static constexpr u32 kNone = 3;

    qCTkEntityCpntDifficultySelector() = default;
    qCTkEntityCpntDifficultySelector(const qCTkEntityCpntDifficultySelector& other) : qIEntityCpnt(other) {}
    ~qCTkEntityCpntDifficultySelector() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;

    u32 GetSelected() const { return m_uSelected; }
    void OnDifficultyChanged(u32 difficulty);

private:
    // 0 easy, 1 medium, anything else hard.
    qIEntityCpnt* Choice(u32 difficulty) const { return m_apChoices[difficulty < 2 ? difficulty : 2]; }
    void Select();
    void Deselect();

    u32 m_uSelected = kNone;
    qIEntityCpnt* m_apChoices[3] = {};
    qCTkGameScene* m_pListenedScene = nullptr;
};

class qCTkEntityCpntDifficultyBasedValueSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntDifficultyBasedValueSettings, 0x11AEBA77u)

public:
    qCTkEntityCpntDifficultyBasedValueSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    // The value for a difficulty (indices past 2 read the hard one).
    const qCEntityValueUnion& GetValue(u32 difficulty) const { return m_aoValues[difficulty < 2 ? difficulty : 2]; }

    qCEntityValueUnion m_aoValues[3];
};

class qCTkEntityCpntDifficultyBasedValue : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntDifficultyBasedValue, 0x11AEBA78u)

public:
    static constexpr u32 kValueIdBase = 0x0FD2C964u;

    qCTkEntityCpntDifficultyBasedValue() = default;
    qCTkEntityCpntDifficultyBasedValue(const qCTkEntityCpntDifficultyBasedValue& other)
        : qIEntityCpnt(other), m_oValue(other.m_oValue)
    {
    }
    ~qCTkEntityCpntDifficultyBasedValue() override;

    void ResolveLinks() override;
    void BindPersistentData() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    const qCEntityValueUnion& GetValue() const { return m_oValue; }
    void OnDifficultyChanged(u32) { Refresh(); }

private:
    void Refresh();
    u32 Difficulty() const;

    qCEntityValueUnion m_oValue{0.0f};
    qCEntityValueListeners m_vListeners;
    qCTkGameScene* m_pListenedScene = nullptr;
    bool m_bTypeReported = false;
};
