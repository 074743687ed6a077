// Components that act on a quest living on another entity: the quest listener mirrors the quest
// controller's state as its own values while active, activates links of its entity as the quest
// changes and relays every change of the picked quest; the quest activator starts the quest, the
// quest failure fails a running one, and the objective force activator publishes the identifier
// of one objective for debug logic. Activator and force activator may follow a listener of their
// entity instead of their own picker.
#pragma once

#include "entity/EntityCpnt.h"
#include "game/quests/TkQuestPickerListener.h"
#include "game/quests/TkQuestPickerSettings.h"
#include "game/quests/TkQuestSourceFollower.h"

class qCTkEntityCpntQuestController;
class qCTkEntityCpntQuestObjective;

class qCTkEntityCpntQuestListenerSettings : public qCTkQuestPickerSettings
{
    Q_META_CLASS(qCTkEntityCpntQuestListenerSettings, 0x7A3C6118u)

public:
    static constexpr u16 kVersionMinor = 2;

    qCTkEntityCpntQuestListenerSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;
    qCTkQuestPicker& GetQuestPicker() override { return m_oQuest; }

    qCTkQuestPicker m_oQuest;
    qCEntityCpntPicker m_oOnInProgress;
    qCEntityCpntPicker m_oOnFailed;
    qCEntityCpntPicker m_oOnSpareState;
    qCEntityCpntPicker m_oOnCompleted;
    qCEntityCpntPicker m_oOnRevealed;
};

class qCTkEntityCpntQuestListener : public qTTkQuestPickerListener<5>
{
    Q_META_CLASS(qCTkEntityCpntQuestListener, 0x7A3C6119u)

public:
    static constexpr u32 kInProgressValueId = 283597191u;
    static constexpr u32 kFailedValueId = 283597192u;
    static constexpr u32 kSpareStateValueId = 283597193u;
    static constexpr u32 kCompletedValueId = 283597194u;
    static constexpr u32 kRevealedValueId = 303294796u;
    static constexpr u32 kNotRevealedValueId = 303294795u;

    qCTkEntityCpntQuestListener() = default;
    qCTkEntityCpntQuestListener(const qCTkEntityCpntQuestListener& other) : qTTkQuestPickerListener(other) {}
    ~qCTkEntityCpntQuestListener() override;

    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    void OnQuestChanged(const qCEntityValueUnionArg& value);
    void OnQuestInProgress(const qCEntityValueUnionArg& value);
    void OnQuestFailed(const qCEntityValueUnionArg& value);
    void OnQuestSpareState(const qCEntityValueUnionArg& value);
    void OnQuestCompleted(const qCEntityValueUnionArg& value);
    void OnQuestRevealed(const qCEntityValueUnionArg& value);

    qCTkQuestPicker* GetPicker() const;

    // Called with the picker's value after each change of the picked quest.
    qCEntityValueListeners m_vQuestChangedListeners;

private:
    enum { Link_Revealed, Link_InProgress, Link_Failed, Link_SpareState, Link_Completed, Link_Count };

    void GetLinkPickers(const qCEntityCpntPicker* (&pickers)[Link_Count]) const override;
    void DropPicked() override;
    void OnPickerChanged(const qCEntityValueUnionArg& value) override { OnQuestChanged(value); }
    void Publish();
    void Subscribe();
    void Unsubscribe();
    void Forward(qCEntityValueListeners& listeners, u32 link, const qCEntityValueUnionArg& value);

    // The controller whose lists hold this listener's handlers, if any.
    qCTkEntityCpntQuestController* m_pSubscribed = nullptr;
    qCEntityValueListeners m_vInProgressListeners;
    qCEntityValueListeners m_vFailedListeners;
    qCEntityValueListeners m_vSpareStateListeners;
    qCEntityValueListeners m_vCompletedListeners;
    qCEntityValueListeners m_vRevealedListeners;
    qCEntityValueListeners m_vNotRevealedListeners;
};

// What the quest activator, the failure and the objective force activator share: a quest from
// their own picker, or (when they may use one) from a quest listener of their entity.
class qCTkQuestLinkSettings : public qCTkQuestPickerSettings
{
public:
    // Files whose settings base is this old made these components one-shot triggers.
    static constexpr u32 kLastOneShotBaseMinor = 5;

    qCTkQuestLinkSettings();

    // The base members, with the one-shot flag of old files.
    bool SerializeBase(qISerializer& s);
    // Those, the picker, and from minor 1 (of the stored meta class) the listener and its flag.
    bool SerializeWithListener(qISerializer& s, const qIMetaClass& meta);
    bool UsesListener() const { return m_bUseListener; }

    qCEntityCpntPicker m_oListener;
    bool m_bUseListener = false;
};

// The quest activator's and the failure's settings: the quest they start or fail by their own
// picker.
class qCTkQuestOwnLinkSettings : public qCTkQuestLinkSettings
{
public:
    qCTkQuestPicker& GetQuestPicker() override { return m_oQuest; }

    qCTkQuestPicker m_oQuest;
};

class qCTkQuestLink
    : public qTTkQuestSourceFollower<qCTkQuestLinkSettings, qCTkEntityCpntQuestListener, qCTkQuestPicker,
                                     &qCTkEntityCpntQuestListener::m_vQuestChangedListeners>
{
public:
    qCTkQuestLink() = default;
    qCTkQuestLink(const qCTkQuestLink& other) : qTTkQuestSourceFollower(other) {}

    qCTkEntityCpntQuestListener* GetListener() const { return m_pListener; }
};

class qCTkEntityCpntQuestActivatorSettings : public qCTkQuestOwnLinkSettings
{
    Q_META_CLASS(qCTkEntityCpntQuestActivatorSettings, 0x7A3C611Cu)

public:
    static constexpr u16 kVersionMinor = 1;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
};

class qCTkEntityCpntQuestActivator : public qCTkQuestLink
{
    Q_META_CLASS(qCTkEntityCpntQuestActivator, 0x7A3C611Du)

public:
    qCTkEntityCpntQuestActivator() = default;
    qCTkEntityCpntQuestActivator(const qCTkEntityCpntQuestActivator& other) : qCTkQuestLink(other) {}
    // Starts the quest unless it runs or is completed.
    void OnActivate() override;
};

class qCTkEntityCpntQuestFailureSettings : public qCTkQuestOwnLinkSettings
{
    Q_META_CLASS(qCTkEntityCpntQuestFailureSettings, 0x7A3C611Eu)

public:
    static constexpr u16 kVersionMinor = 0;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
};

class qCTkEntityCpntQuestFailure : public qCTkQuestLink
{
    Q_META_CLASS(qCTkEntityCpntQuestFailure, 0x7A3C611Fu)

public:
    qCTkEntityCpntQuestFailure() = default;
    qCTkEntityCpntQuestFailure(const qCTkEntityCpntQuestFailure& other) : qCTkQuestLink(other) {}
    // Fails the quest while it runs.
    void OnActivate() override;
};

class qCTkEntityCpntQuestObjectiveActivatorDebugSettings : public qCTkQuestLinkSettings
{
    Q_META_CLASS(qCTkEntityCpntQuestObjectiveActivatorDebugSettings, 0x7A3C6120u)

public:
    static constexpr u16 kVersionMinor = 1;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;
    qCTkQuestPicker& GetQuestPicker() override { return m_oObjective; }

    qCTkQuestObjectivePicker m_oObjective;
};

class qCTkEntityCpntQuestObjectiveActivatorDebug : public qCTkQuestLink
{
    Q_META_CLASS(qCTkEntityCpntQuestObjectiveActivatorDebug, 0x7A3C6121u)

public:
    static constexpr u32 kObjectiveIdValueId = 348674392u;

    qCTkEntityCpntQuestObjectiveActivatorDebug() = default;
    qCTkEntityCpntQuestObjectiveActivatorDebug(const qCTkEntityCpntQuestObjectiveActivatorDebug& other)
        : qCTkQuestLink(other)
    {
    }

    void BindPersistentData() override;
    void UnbindPersistentData() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    qCTkEntityCpntQuestObjective* GetObjective() const { return m_pObjective; }

protected:
    void OnSourceTaken() override;

private:
    qCTkEntityCpntQuestObjective* m_pObjective = nullptr;
    qCEntityValueListeners m_vObjectiveIdListeners;
};
