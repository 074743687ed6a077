// The named event sender: each activation sends one named event to its targets in order and, by
// default, the component then deactivates itself. Its settings hold the event name and the target
// settings, and read the single-target form of older data.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "game_framework/GameProbe.h"
#include "kernel/containers/Vector.h"

class qIEntityEventTarget;
class qIEntityEventTargetSettings;

class qCEntityCpntNamedEventSenderSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntNamedEventSenderSettings, 0x0FD3C5EEu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;
    // The single-target kinds of older data.
    static constexpr u32 kLegacyTargetEntity = 0;
    static constexpr u32 kLegacyTargetScene = 1;
    static constexpr u32 kLegacyTargetDetected = 2;

    qCEntityCpntNamedEventSenderSettings();
    // Deletes the targets.
    ~qCEntityCpntNamedEventSenderSettings() override;

    // The base, the event name, then the targets; data before 1.3 holds one target as a kind and a
    // component picker instead.
    bool Serialize(qISerializer& s) override;
    // Reads the class under its former name.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    // The name (or display name), then " (<event name>)".
    void GetClassLabel(qCTString<qChar>& out) const override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    // Each target's post-load step, in order.
    void PostLoadResources() override;
    void UnloadResources() override;
    // Warns of an empty event name.
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;
    bool GetDefaultAutoDeactivate() const override { return true; }

    // Takes ownership.
    void AddTarget(qIEntityEventTargetSettings* target);
    void ClearTargets();
    const qCTVector<qIEntityEventTargetSettings*>& GetTargets() const { return m_vpTargets; }

    qCTString<qChar> m_sEventName;

private:
    qCTVector<qIEntityEventTargetSettings*> m_vpTargets;
};

// The settings' former name: old files record the class under it and load as the sender settings.
using qCEntityCpntNamedEventSettings = qCEntityCpntNamedEventSenderSettings;

class qCEntityCpntNamedEventSender : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntNamedEventSender, 0x0FD3C5F1u)

public:
    qCEntityCpntNamedEventSender() = default;
    // The copy takes the base and the event name; its targets are made when its links resolve, so
    // that no two components own the same targets.
    qCEntityCpntNamedEventSender(const qCEntityCpntNamedEventSender& other);
    // Releases any target still held.
    ~qCEntityCpntNamedEventSender() override;

    // The base's, then the event takes the settings' name.
    void Init(qCEntity* entity) override;
    // The base's, then one bound runtime target per target settings, in order.
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override { Fire(); }

    // Sends the event to every target in order; nothing for an empty name.
    void Fire();

    const qCGameNamedEvent& GetEvent() const { return m_oEvent; }
    const qCTVector<qIEntityEventTarget*>& GetTargets() const { return m_vpTargets; }

private:
    void ReleaseTargets();

    qCGameNamedEvent m_oEvent;
    qCTVector<qIEntityEventTarget*> m_vpTargets;
};
