// Quest and objective pickers: settings members that name a quest (and one of its objectives) by
// text and, at run time, hold the quest controller and objective of those names. A picker whose
// target is absent waits on the quest scene context's pending list, resolves again whenever its
// target leaves, and tells its listeners (value listeners, called with the quest controller as a
// Pointer value) every time it resolves.
#pragma once

#include "entity/EntityValue.h"
#include "kernel/hashing/HashId.h"
#include "meta/Serializable.h"

class qCCheckReport;
class qIBase;
class qIEntityCpntSettings;
class qCTkEntityCpntQuestController;
class qCTkEntityCpntQuestObjective;
class qCTkQuestSceneContext;

class qCTkQuestPicker : public qISerializable
{
    Q_META_CLASS(qCTkQuestPicker, 0x7A3C6102u)

public:
    qCTkQuestPicker() = default;
    // Names, owner and context; no listeners and no target (the holder resolves the copy).
    qCTkQuestPicker(const qCTkQuestPicker& other);
    qCTkQuestPicker& operator=(const qCTkQuestPicker&) = delete;
    // Leaves every signal it joined and the pending list.
    ~qCTkQuestPicker() override;

    // The quest name (the objective picker: then the objective name).
    bool Serialize(qISerializer& s) override;
    // Looks the targets up again and calls the listeners.
    virtual void Resolve();
    // The names of the resolved targets; nothing for an absent one.
    virtual void TakeNameFromTarget();
    // Error entries for a name that matches nothing registered.
    virtual void Check(qCCheckReport& report, const qIBase* subject) const;
    // The holder unloads: the picker leaves its targets' signals and the pending list and forgets
    // its owner and context, so neither can outlive it in the other's lists.
    virtual void Release();

    void SetOwner(qIEntityCpntSettings* owner) { m_pOwner = owner; }
    void SetContext(qCTkQuestSceneContext* context) { m_pContext = context; }
    qIEntityCpntSettings* GetOwner() const { return m_pOwner; }
    qCTkQuestSceneContext* GetContext() const { return m_pContext; }
    qCTkEntityCpntQuestController* GetQuest() const { return m_pQuest; }
    qCEntityValueListeners& GetListeners() { return m_vListeners; }
    // The held quest's removed signal calls it.
    void OnQuestRemoved(qCTkEntityCpntQuestController*) { Resolve(); }

    qCHashId m_oQuestName;

protected:
    // Leaves the held quest's removed signal.
    void DropQuest();
    void CallListeners();
    void CheckQuest(qCCheckReport& report, const qIBase* subject) const;
    void OwnerLabel(qCTString<qChar>& out) const;

    qIEntityCpntSettings* m_pOwner = nullptr;
    qCTkQuestSceneContext* m_pContext = nullptr;
    qCEntityValueListeners m_vListeners;
    qCTkEntityCpntQuestController* m_pQuest = nullptr;
};

class qCTkQuestObjectivePicker : public qCTkQuestPicker
{
    Q_META_CLASS(qCTkQuestObjectivePicker, 0x7A3C6103u)

public:
    qCTkQuestObjectivePicker() = default;
    qCTkQuestObjectivePicker(const qCTkQuestObjectivePicker& other)
        : qCTkQuestPicker(other), m_oObjectiveName(other.m_oObjectiveName)
    {
    }
    ~qCTkQuestObjectivePicker() override;
    void Release() override;

    bool Serialize(qISerializer& s) override;
    void Resolve() override;
    void TakeNameFromTarget() override;
    void Check(qCCheckReport& report, const qIBase* subject) const override;

    qCTkEntityCpntQuestObjective* GetObjective() const { return m_pObjective; }

    qCHashId m_oObjectiveName;

private:
    void DropObjective();
    void OnObjectiveRemoved(qCTkEntityCpntQuestObjective*) { Resolve(); }

    qCTkEntityCpntQuestObjective* m_pObjective = nullptr;
};
