// Components that follow one objective of one quest: the objective listener mirrors its active
// and completed state as values and activates links of its entity as they change; the objective
// progression adds to its progress each time it is activated; the cheat progression listener
// activates a link when the objective is completed by force. The last two find their objective
// through their own picker or by following a listener of their entity.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntValuePicker.h"
#include "game/quests/TkQuestPickerListener.h"
#include "game/quests/TkQuestPickerSettings.h"
#include "game/quests/TkQuestSourceFollower.h"

class qCTkEntityCpntQuestController;
class qCTkEntityCpntQuestObjective;

class qCTkEntityCpntQuestObjectiveListenerSettings : public qCTkQuestPickerSettings
{
    Q_META_CLASS(qCTkEntityCpntQuestObjectiveListenerSettings, 0x7A3C610Au)

public:
    // Goes with the minor passed to FillQuestSettings for this class; raise both when Serialize
    // gains a field.
    static constexpr u16 kVersionMinor = 1;

    qCTkEntityCpntQuestObjectiveListenerSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;
    // Lets the base classes load, check, release and bind to m_oObjective without knowing that it
    // also names an objective.
    qCTkQuestPicker& GetQuestPicker() override { return m_oObjective; }

    qCTkQuestObjectivePicker m_oObjective;
    qCEntityCpntPicker m_oOnActive;
    qCEntityCpntPicker m_oOnCompleted;
    // Activated when the objective turns active while the quest's entity is spawned, in addition
    // to m_oOnActive and not instead of it.
    qCEntityCpntPicker m_oOnActiveInSpawnedQuest;
    qCEntityCpntPicker m_oOnCompletedInSpawnedQuest;
};

// Holds plain pointers to the quest and objective of its settings' picker. They are set on binding
// and on each resolve of the picker and cleared on unbinding, so code here must cope with null.
// The 4 is the number of links and has to match what GetLinkPickers fills.
class qCTkEntityCpntQuestObjectiveListener : public qTTkQuestPickerListener<4>
{
    Q_META_CLASS(qCTkEntityCpntQuestObjectiveListener, 0x7A3C610Bu)

public:
    static constexpr u32 kActiveValueId = 0x10E78C5Cu;
    static constexpr u32 kCompletedValueId = 0x10E78C5Du;

    qCTkEntityCpntQuestObjectiveListener() = default;
    // Copies the base only: the copy starts with no objective, no followers and unsubscribed. A
    // copied m_bSubscribed would claim handlers that were registered for the other object.
    qCTkEntityCpntQuestObjectiveListener(const qCTkEntityCpntQuestObjectiveListener& other)
        : qTTkQuestPickerListener(other)
    {
    }
    ~qCTkEntityCpntQuestObjectiveListener() override;

    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    void OnPickerResolved(const qCEntityValueUnionArg& value);
    void OnObjectiveActiveChanged(const qCEntityValueUnionArg& value);
    void OnObjectiveCompletedChanged(const qCEntityValueUnionArg& value);

    qCTkQuestObjectivePicker* GetPicker() const;
    qCTkEntityCpntQuestObjective* GetObjective() const { return m_pObjective; }

    // Components following this listener add and remove their pairs here.
    qCTVector<qSDelegate> m_vFollowers;

private:
    void GetLinkPickers(const qCEntityCpntPicker* (&pickers)[4]) const override;
    void TakePicked(qCTkQuestPicker& picker) override;
    void DropPicked() override;
    // Reached through the base's picker handler, which is on the picker's list only between
    // BindPersistentData and UnbindPersistentData.
    void OnPickerChanged(const qCEntityValueUnionArg& value) override { OnPickerResolved(value); }
    void Subscribe();
    void Unsubscribe();
    bool IsQuestSpawned() const;

    qCTkEntityCpntQuestObjective* m_pObjective = nullptr;
    qCEntityValueListeners m_vActiveListeners;
    qCEntityValueListeners m_vCompletedListeners;
    // True while the two handlers are in the lists of m_pObjective. That pointer must not change
    // while this is set, or Unsubscribe would search the wrong lists.
    bool m_bSubscribed = false;
};

// What the objective progression and the cheat progression listener share: their objective,
// from their own picker or from a followed listener.
class qCTkQuestObjectiveFollowerSettings : public qCTkQuestPickerSettings
{
public:
    // The argument is only a starting value, since Serialize takes the flag from data of minor 1.
    // The progression passes false, the cheat listener true.
    explicit qCTkQuestObjectiveFollowerSettings(bool useListener = false);
    qCTkQuestPicker& GetQuestPicker() override { return m_oObjective; }

    bool m_bUseListener;
    qCTkQuestObjectivePicker m_oObjective;
    qCEntityCpntPicker m_oListener;
};

// Sits between the source follower template, which reports a source leaving or being taken, and
// the components, which only see their objective change. A followed listener is joined through its
// m_vFollowers, the list that OnPickerResolved calls.
class qCTkQuestObjectiveFollower
    : public qTTkQuestSourceFollower<qCTkQuestObjectiveFollowerSettings, qCTkEntityCpntQuestObjectiveListener,
                                     qCTkQuestObjectivePicker, &qCTkEntityCpntQuestObjectiveListener::m_vFollowers>
{
public:
    qCTkQuestObjectiveFollower() = default;
    // Leaves m_pObjective null, so a copy has to take its own source.
    qCTkQuestObjectiveFollower(const qCTkQuestObjectiveFollower& other) : qTTkQuestSourceFollower(other) {}

    qCTkEntityCpntQuestObjectiveListener* GetFollowedListener() const { return m_pListener; }
    qCTkEntityCpntQuestObjective* GetObjective() const { return m_pObjective; }

protected:
    // The objective is about to change (before) or has changed (after).
    virtual void OnObjectiveChanging() {}
    virtual void OnObjectiveChanged() {}

    qCTkEntityCpntQuestObjective* m_pObjective = nullptr;

private:
    // These two keep m_pObjective in step with the source and call the hooks around the change;
    // derived components override the hooks instead.
    void OnSourceLeaving() override;
    void OnSourceTaken() override;
};

class qCTkEntityCpntQuestObjectiveProgressionSettings : public qCTkQuestObjectiveFollowerSettings
{
    Q_META_CLASS(qCTkEntityCpntQuestObjectiveProgressionSettings, 0x7A3C610Eu)

public:
    static constexpr u16 kVersionMinor = 1;

    qCTkEntityCpntQuestObjectiveProgressionSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;

    // Defaults to the integer 1. Its resources are loaded and released along with the quest
    // picker, and each component binds it to its own entity.
    qCEntityCpntValuePicker m_oAmount;
};

// Needs no subscription, because it looks at the state of quest and objective at the moment it is
// activated; so it overrides neither objective hook.
class qCTkEntityCpntQuestObjectiveProgression : public qCTkQuestObjectiveFollower
{
    Q_META_CLASS(qCTkEntityCpntQuestObjectiveProgression, 0x7A3C610Fu)

public:
    qCTkEntityCpntQuestObjectiveProgression() = default;
    qCTkEntityCpntQuestObjectiveProgression(const qCTkEntityCpntQuestObjectiveProgression& other)
        : qCTkQuestObjectiveFollower(other)
    {
    }

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Adds the amount while the quest and its objective run.
    void OnActivate() override;

private:
    qCEntityCpntValuePickerRt m_oAmount;
};

class qCTkEntityCpntQuestObjectiveCheatProgressionListenerSettings : public qCTkQuestObjectiveFollowerSettings
{
    Q_META_CLASS(qCTkEntityCpntQuestObjectiveCheatProgressionListenerSettings, 0x7A3C6110u)

public:
    static constexpr u16 kVersionMinor = 1;

    qCTkEntityCpntQuestObjectiveCheatProgressionListenerSettings();
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oOnForced;
    qCEntityCpntPicker m_oOnThirdSignal;
};

// Stays connected only while it is active and has an objective: OnActivate and OnObjectiveChanged
// connect, while OnDeactivate, OnObjectiveChanging and the destructor disconnect.
class qCTkEntityCpntQuestObjectiveCheatProgressionListener : public qCTkQuestObjectiveFollower
{
    Q_META_CLASS(qCTkEntityCpntQuestObjectiveCheatProgressionListener, 0x7A3C6111u)

public:
    qCTkEntityCpntQuestObjectiveCheatProgressionListener() = default;
    qCTkEntityCpntQuestObjectiveCheatProgressionListener(const qCTkEntityCpntQuestObjectiveCheatProgressionListener& other)
        : qCTkQuestObjectiveFollower(other)
    {
    }
    ~qCTkEntityCpntQuestObjectiveCheatProgressionListener() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The argument is not used: the signals are only connected on m_pSubscribed, so the sender is
    // already known.
    void OnObjectiveForced(qCTkEntityCpntQuestObjective* objective);
    void OnObjectiveThirdSignal(qCTkEntityCpntQuestObjective* objective);

protected:
    void OnObjectiveChanging() override;
    void OnObjectiveChanged() override;

private:
    void Subscribe();
    void Unsubscribe();

    // The objective whose signals are connected, or null; it doubles as the subscribed flag.
    qCTkEntityCpntQuestObjective* m_pSubscribed = nullptr;
    // Both links are set in ResolveLinks, cleared in UnresolveLinks and not deleted here.
    qIEntityCpnt* m_pOnForced = nullptr;
    qIEntityCpnt* m_pOnThirdSignal = nullptr;
};
