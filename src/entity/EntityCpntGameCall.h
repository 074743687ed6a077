// A component that fires the game calls of its settings at each activation, with the game object
// that holds the settings as the sender; by default it deactivates itself at once.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "game_framework/GameCall.h"

class qCEntityCpntGameCallSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntGameCallSettings, 0x0F811B67u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    static constexpr i32 kOrderPriority = 980;

    qCEntityCpntGameCallSettings();
    ~qCEntityCpntGameCallSettings() override;

    // The base part, then the signal; data of 1.0 also holds a picker before the signal and a
    // second signal after it, both dropped (the second one's calls when resources are loaded).
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // Binds the signal to the scene of the game object that holds the settings and starts it.
    void LoadResources(qCEntitySettings* owner) override;
    // Each game call's post-load step, in list order.
    void PostLoadResources() override;
    // Stops the signal: calls still waiting in the delayed-call queue are dropped.
    void UnloadResources() override;
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;
    i32 GetOrderPriority() const override { return kOrderPriority; }
    bool GetDefaultAutoDeactivate() const override { return true; }
    bool GetBoolQuery() const override { return true; }

    qCGameObject* GetHolderGo() const { return GetRelayGo(); }

    qCGameCallSignal m_oSignal;

private:
    void DropLegacySignal();

    // The second signal of version 1.0 data, kept until loading is over; never fired.
    qCGameCallSignal* m_pLegacySignal = nullptr;
};

class qCEntityCpntGameCall : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntGameCall, 0x0F811B69u)

public:
    // Fires the settings' signal from the holding game object and its position now.
    void OnActivate() override;
};
