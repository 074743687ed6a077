// The sequence component: runs the components of its list one after the other, each until its
// deactivation ends, then loops (while its picked Bool is true) or deactivates itself.
// Deactivating the sequence deactivates every component of the list.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

class qCEntityCpntSequenceSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntSequenceSettings, 0x103AFDAFu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCEntityCpntSequenceSettings();

    // The base, the component pickers, the loop picker (1.1).
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    i32 GetOrderPriority() const override { return 990; }

    qCTVector<qCEntityCpntPicker> m_aCpnts;
    qCEntityCpntValuePicker m_oLoopValuePicker;
};

class qCEntityCpntSequence : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntSequence, 0x103AFDACu)

public:
    qCEntityCpntSequence() = default;
    // The components, the index and the loop value; the copy watches nothing.
    qCEntityCpntSequence(const qCEntityCpntSequence& other);
    ~qCEntityCpntSequence() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;

    u32 GetCurrentIndex() const { return m_uCurrentIndex; }

private:
    // Runs the component at the current index, skipping empty slots, wrapping while the loop value
    // is true; ends the sequence otherwise.
    void Step();
    void _OnItemDeactivated(qIEntityCpnt* cpnt);
    void StopWatching();

    qCTVector<qIEntityCpnt*> m_vpCpnts;
    u32 m_uCurrentIndex = 0;
    qCEntityCpntValuePickerRt m_oLoopValue;
    // The component that carries this sequence's watch, if any.
    qIEntityCpnt* m_pWatched = nullptr;
};
