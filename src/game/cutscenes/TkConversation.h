// A scripted conversation between two dialog actors: while active it asks the dialog scene context
// to run its dialog item between them, and it ends itself when the conversation is over (so that
// the component linked to its deactivation follows). The villagers' manager picks its own pairs;
// this one serves level scripts.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

class qCTkDialogItem;
class qCTkEntityCpntDialogActor;

class qCTkEntityCpntConversationSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntConversationSettings, 0x15187716u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCTkEntityCpntConversationSettings();
    qCTkEntityCpntConversationSettings(const qCTkEntityCpntConversationSettings&) = delete;
    qCTkEntityCpntConversationSettings& operator=(const qCTkEntityCpntConversationSettings&) = delete;
    ~qCTkEntityCpntConversationSettings() override;

    // The base, both actor pickers, the dialog item.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCEntityCpntPicker m_oFirstActorPicker;
    qCEntityCpntPicker m_oSecondActorPicker;
    qCTkDialogItem* m_pItem; // owned, never null
};

class qCTkEntityCpntConversation : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntConversation, 0x15187717u)

public:
    static constexpr i32 kPostUpdatePriority = 1000;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Starts the conversation; when it cannot start, the component ends at its first step.
    void OnActivate() override;
    void OnDeactivate() override;
    void PostUpdate(const qSTime& time) override;

    bool IsTalking() const { return m_bStarted; }

private:
    qCTkEntityCpntDialogActor* m_pFirst = nullptr;
    qCTkEntityCpntDialogActor* m_pSecond = nullptr;
    bool m_bStarted = false;
};
