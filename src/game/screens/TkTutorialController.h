// The tutorial controller component: while active, its text shows in one of the HUD's two
// tutorial frames (queued behind the one shown). The second slot's tutorials are remembered as
// seen by the scene until its game stops; the seen value is published as a bool to listeners.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "resources/LocalSentence.h"

class qCTkGameScene;
class qCTkHud;
struct qSTkTutorialRecord;

class qCTkEntityCpntTutorialControllerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntTutorialControllerSettings, 0x14C5AB1Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCTkEntityCpntTutorialControllerSettings() = default;
    // The base, the text, then from 1.1 the slot.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    // Ahead of the entity's ordinary components.
    i32 GetOrderPriority() const override { return 1000; }

    qCLocalSentence m_lsTutorialText;
    u32 m_uTutorialSlot = 0;
};

class qCTkEntityCpntTutorialController : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntTutorialController, 0x14C5B45Du)

public:
    static constexpr u32 kSeenValueId = 0x15EF9BD8u;

    qCTkEntityCpntTutorialController() = default;
    qCTkEntityCpntTutorialController(const qCTkEntityCpntTutorialController& other) : qIEntityCpnt(other) {}
    ~qCTkEntityCpntTutorialController() override;

    void BindPersistentData() override;
    void UnbindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    // The text the HUD shows: the sentence's, or a placeholder naming what is missing.
    qCTString<> GetTutorialText() const;
    // The owner game object's label, "\", the settings' name and "\" when named, then their
    // description when set.
    qCTString<> GetTutorialKey() const;
    u32 GetSlot() const;
    bool IsShowing() const { return m_bActive; }
    bool IsSeen() const;
    const qSTkTutorialRecord* GetSeenRecord() const { return m_pSeenRecord; }

private:
    qCTkGameScene* Scene() const;
    void PublishSeen();

    bool m_bActive = false;
    qSTkTutorialRecord* m_pSeenRecord = nullptr;
    // The HUD that shows (or queues) this tutorial, and in which slot.
    qCTkHud* m_pHud = nullptr;
    u32 m_uHudSlot = 0;
    qCEntityValueListeners m_oSeenListeners;
};
