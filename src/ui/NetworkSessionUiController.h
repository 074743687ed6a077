// The network session UI controller: three button UI components of its entity create, join or
// leave the peer-to-peer session of the entity's scene, with the engine's network settings.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "meta/EnumMetaClass.h"

class qCUIGameButton;
class qINetworkP2PSessionSceneContext;
class qIEntityCpnt;

enum qSEntityCpntNetworkSessionButtons : u32
{
    NetworkSessionButton_Create = 0,
    NetworkSessionButton_Join = 1,
    NetworkSessionButton_Disconnect = 2,
    NetworkSessionButton_Count = 3,
};
Q_META_ENUM(qSEntityCpntNetworkSessionButtons, 0x7A3C5E43u)

class qCEntityCpntNetworkSessionUiControllerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntNetworkSessionUiControllerSettings, 0x12798677u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCEntityCpntNetworkSessionUiControllerSettings();

    // The base, the game UI and navigable zone pickers, then (from minor 1) the three button pickers.
    bool Serialize(qISerializer& s) override;
    // Accepts the settings under their two former class names.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oGameUiPicker;
    qCEntityCpntPicker m_oNavigableZoneUiPicker;
    qCEntityCpntPicker m_aoButtonPickers[NetworkSessionButton_Count];

private:
    void SetUpPickers();
};

class qCEntityCpntNetworkSessionUiController : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntNetworkSessionUiController, 0x1544530Du)

public:
    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Listens to the activated signal of each button found.
    void BindPersistentData() override;
    void UnbindPersistentData() override;

    qIEntityCpnt* GetButton(u32 index) const { return index < NetworkSessionButton_Count ? m_apButtons[index] : nullptr; }
    qIEntityCpnt* GetGameUi() const { return m_pGameUi; }
    qIEntityCpnt* GetNavigableZoneUi() const { return m_pNavigableZoneUi; }

    // The handlers: act only for a button in the Active state and a scene with a session.
    void OnCreate(qCUIGameButton* button);
    void OnJoin(qCUIGameButton* button);
    void OnDisconnect(qCUIGameButton* button);

private:
    qINetworkP2PSessionSceneContext* FindSession(const qCUIGameButton* button) const;

    qIEntityCpnt* m_pGameUi = nullptr;
    qIEntityCpnt* m_pNavigableZoneUi = nullptr;
    qIEntityCpnt* m_apButtons[NetworkSessionButton_Count] = {};
};
