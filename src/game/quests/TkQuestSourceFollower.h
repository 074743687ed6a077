// What the quest links and the objective followers share: the picker they act through, either
// their settings' own or that of a listener of their entity (TListener, whose Followers list
// relays each change of its picker), followed while their data is bound. Each change leaves the
// old source and takes the new one's quest.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityValue.h"

class qCTkEntityCpntQuestController;

template <class TSettings, class TListener, class TPicker, qCEntityValueListeners TListener::*Followers>
class qTTkQuestSourceFollower : public qIEntityCpnt
{
public:
    qTTkQuestSourceFollower() = default;
    qTTkQuestSourceFollower(const qTTkQuestSourceFollower& other) : qIEntityCpnt(other) {}
    ~qTTkQuestSourceFollower() override
    {
        if (m_pJoined)
            m_pJoined->Remove(Handler());
    }

    void ResolveLinks() override
    {
        qIEntityCpnt::ResolveLinks();
        const TSettings* settings = SourceSettings();
        m_pListener = settings && settings->m_bUseListener
                          ? static_cast<TListener*>(settings->m_oListener.PickOfType(m_pEntity, TListener::s_pMetaClass))
                          : nullptr;
    }
    void UnresolveLinks() override
    {
        m_pListener = nullptr;
        qIEntityCpnt::UnresolveLinks();
    }
    void BindPersistentData() override
    {
        qIEntityCpnt::BindPersistentData();
        TSettings* settings = SourceSettings();
        m_pJoined = nullptr;
        if (settings && settings->m_bUseListener)
            m_pJoined = m_pListener ? &(m_pListener->*Followers) : nullptr;
        else if (settings)
            m_pJoined = &OwnPicker(*settings).GetListeners();
        if (m_pJoined)
            m_pJoined->Append(Handler());
        Take();
    }
    void UnbindPersistentData() override
    {
        if (m_pJoined)
            m_pJoined->Remove(Handler());
        m_pJoined = nullptr;
        OnSourceLeaving();
        m_pQuest = nullptr;
        qIEntityCpnt::UnbindPersistentData();
    }

    void OnSourceChanged(const qCEntityValueUnionArg&)
    {
        OnSourceLeaving();
        Take();
    }

    qCTkEntityCpntQuestController* GetQuest() const { return m_pQuest; }

protected:
    TSettings* SourceSettings() const { return static_cast<TSettings*>(m_pSettings); }
    // The followed listener's picker, else the settings' own; null without settings or listener.
    TPicker* Source() const
    {
        TSettings* settings = SourceSettings();
        if (!settings)
            return nullptr;
        if (settings->m_bUseListener)
            return m_pListener ? m_pListener->GetPicker() : nullptr;
        return &OwnPicker(*settings);
    }
    // The source is about to change or be dropped; it was taken (the quest is its current one).
    virtual void OnSourceLeaving() {}
    virtual void OnSourceTaken() {}

    TListener* m_pListener = nullptr;
    qCTkEntityCpntQuestController* m_pQuest = nullptr;

private:
    static TPicker& OwnPicker(TSettings& settings) { return static_cast<TPicker&>(settings.GetQuestPicker()); }
    auto Handler() { return qCEntityValueListener::FromMember<&qTTkQuestSourceFollower::OnSourceChanged>(this); }
    void Take()
    {
        const TPicker* picker = Source();
        m_pQuest = picker ? picker->GetQuest() : nullptr;
        OnSourceTaken();
    }

    qCEntityValueListeners* m_pJoined = nullptr;
};
