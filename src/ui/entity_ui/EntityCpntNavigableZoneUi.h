// The navigable zone UI component: a navigable zone of the entity's screen turned into entity
// logic. It publishes in which directions the focus can move, activates a component and fires a
// signal on every focus change, and an entity value enables or disables the zone.
#pragma once

#include "ui/elements/Navigation.h"
#include "ui/entity_ui/EntityCpntGameUi.h"

class qCEntityCpntNavigableZoneUiSettings : public qCEntityCpntWindowUiSettings
{
    Q_META_CLASS(qCEntityCpntNavigableZoneUiSettings, 309887363u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;

    qCEntityCpntNavigableZoneUiSettings();

    // After the whole window base; the enabling value from minor version 5.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntPicker m_oFocusChangedCpnt;
    qCEntityCpntValuePicker m_oZoneEnabled;
};

class qCEntityCpntNavigableZoneUi : public qCEntityCpntWindowUi
{
    Q_META_CLASS(qCEntityCpntNavigableZoneUi, 309887369u)

public:
    static constexpr u32 kCanMoveUpValueId = 309888027u;
    static constexpr u32 kCanMoveDownValueId = 309888028u;
    static constexpr u32 kCanMoveLeftValueId = 309888029u;
    static constexpr u32 kCanMoveRightValueId = 309888030u;

    qCEntityCpntNavigableZoneUi() = default;
    // A copy takes the links, picker and listeners but does not listen to the zone's focus.
    qCEntityCpntNavigableZoneUi(const qCEntityCpntNavigableZoneUi& other)
        : qCEntityCpntWindowUi(other), m_oFocusChangedSignal(other.m_oFocusChangedSignal),
          m_oZoneEnabled(other.m_oZoneEnabled), m_pFocusChangedCpnt(other.m_pFocusChangedCpnt), m_pZone(other.m_pZone)
    {
        for (u32 i = 0; i < qCUINavigable::DirectionCount; ++i)
            m_aoMoveListeners[i] = other.m_aoMoveListeners[i];
    }
    ~qCEntityCpntNavigableZoneUi() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // The focus listener lives from here to unbinding: the values go out now and at every focus
    // change, active or not.
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // The enabling value applies to the zone while active.
    void OnActivate() override;
    void OnDeactivate() override;

    // The four directions of the zone (all false without one) to their listeners.
    void PublishNavigationState();
    void OnFocusChanged(qCUINavigable* navigable);
    // The zone's links resolved again and the focus on navigable (or the first), by code.
    void ResetNavigation(bool clickToFocus, qCUINavigable* navigable);

    qCUINavigableZone* GetZone() const { return m_pZone; }
    qIEntityCpnt* GetFocusChangedCpnt() const { return m_pFocusChangedCpnt; }

    qCDelegateList<void(qCUINavigable*)> m_oFocusChangedSignal;

private:
    void OnZoneEnabled(const qCEntityValueUnion& value);
    void LeaveZone();

    qCEntityCpntValuePickerRt m_oZoneEnabled;
    qCEntityValueListeners m_aoMoveListeners[qCUINavigable::DirectionCount];
    qIEntityCpnt* m_pFocusChangedCpnt = nullptr;
    qCUINavigableZone* m_pZone = nullptr;
    qCUINavigableZone* m_pListened = nullptr;
};
