// What the quest listener and the objective listener share: links of their entity picked by their
// settings, and their settings' picker followed while their data is bound, its quest (and
// objective) taken on binding and dropped on unbinding.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityValue.h"
#include "game/quests/TkQuestPickerSettings.h"

class qCTkEntityCpntQuestController;

template <u32 LinkCount>
class qTTkQuestPickerListener : public qIEntityCpnt
{
public:
    qTTkQuestPickerListener() = default;
    qTTkQuestPickerListener(const qTTkQuestPickerListener& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override
    {
        qIEntityCpnt::ResolveLinks();
        if (!m_pSettings)
            return;
        const qCEntityCpntPicker* pickers[LinkCount] = {};
        GetLinkPickers(pickers);
        for (u32 i = 0; i < LinkCount; ++i)
            m_apLinks[i] = pickers[i]->Pick(m_pEntity);
    }
    void UnresolveLinks() override
    {
        for (qIEntityCpnt*& link : m_apLinks)
            link = nullptr;
        qIEntityCpnt::UnresolveLinks();
    }
    void BindPersistentData() override
    {
        qIEntityCpnt::BindPersistentData();
        if (qCTkQuestPicker* picker = OwnPicker())
        {
            TakePicked(*picker);
            picker->GetListeners().Append(PickerHandler());
        }
    }
    void UnbindPersistentData() override
    {
        if (qCTkQuestPicker* picker = OwnPicker())
            picker->GetListeners().Remove(PickerHandler());
        DropPicked();
        qIEntityCpnt::UnbindPersistentData();
    }

    qCTkEntityCpntQuestController* GetQuest() const { return m_pQuest; }

protected:
    // The settings' link pickers, in link order.
    virtual void GetLinkPickers(const qCEntityCpntPicker* (&pickers)[LinkCount]) const = 0;
    // The picker's quest (and objective) taken; on unbinding, left and dropped.
    virtual void TakePicked(qCTkQuestPicker& picker) { m_pQuest = picker.GetQuest(); }
    virtual void DropPicked() = 0;
    // Each change of the picked quest.
    virtual void OnPickerChanged(const qCEntityValueUnionArg& value) = 0;

    qCTkEntityCpntQuestController* m_pQuest = nullptr;
    qIEntityCpnt* m_apLinks[LinkCount] = {};

private:
    qCTkQuestPicker* OwnPicker() const
    {
        auto* settings = static_cast<qCTkQuestPickerSettings*>(m_pSettings);
        return settings ? &settings->GetQuestPicker() : nullptr;
    }
    void CallPickerChanged(const qCEntityValueUnionArg& value) { OnPickerChanged(value); }
    qCEntityValueListener PickerHandler()
    {
        return qCEntityValueListener::FromMember<&qTTkQuestPickerListener::CallPickerChanged>(this);
    }
};
