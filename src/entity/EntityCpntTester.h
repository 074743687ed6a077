// The value tester: evaluates a root combiner test over entity values when activated, publishes
// the result and its inverse, and switches up to six components by the result. A one-shot by
// default; with its auto-deactivation flag clear it keeps watching the test's inputs, publishes
// each new result at once and applies it through the scene's deferred queue.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntTests.h"

class qCEntityCpntTesterSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntTesterSettings, 0x0F811190u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;

    qCEntityCpntTesterSettings();

    // The current form, and the older ones whose list of checked values becomes Bool tests.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    i32 GetOrderPriority() const override { return 980; }
    bool GetDefaultAutoDeactivate() const override { return true; }

    qCCombinerCpntTestSettings m_oTest;
    qCEntityCpntPicker m_oActiveWhileTrueCpnt;
    qCEntityCpntPicker m_oActiveWhileFalseCpnt;
    qCEntityCpntPicker m_oActivateOnTrueCpnt;
    qCEntityCpntPicker m_oDeactivateOnFalseCpnt;
    qCEntityCpntPicker m_oActivateOnFalseCpnt;
    qCEntityCpntPicker m_oDeactivateOnTrueCpnt;

private:
    // Older data: each checked value becomes a test that it equals true.
    void ConvertOldList(const qCTVector<qCEntityCpntValuePicker*>& values, bool invert, bool all);
};

class qCEntityCpntTester : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntTester, 0x0F8111A2u)

public:
    static constexpr u32 kResultValueId = 0x103B05AFu;
    static constexpr u32 kInverseValueId = 0x103B05B0u;

    qCEntityCpntTester() = default;
    // The condition owns the child tests it created: a copy would delete them a second time.
    qCEntityCpntTester(const qCEntityCpntTester&) = delete;

    void ResolveLinks() override;
    // Also withdraws the apply calls still queued.
    void UnresolveLinks() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void OnActivate() override;
    void OnDeactivate() override;

    bool GetLastResult() const { return m_bLastResult; }
    const qCCombinerCpntTest& GetTest() const { return m_oTest; }

    void PublishResult(bool result);
    void ApplyResult(bool result);
    void OnTestChanged();
    void OnRelayCall() { ApplyResult(m_bLastResult); }

private:
    // What the deferred queue calls: the apply relay when it is still set.
    void _RunApplyRelay();

    enum ETarget : u32
    {
        Target_WhileTrue,
        Target_WhileFalse,
        Target_ActivateOnTrue,
        Target_DeactivateOnFalse,
        Target_ActivateOnFalse,
        Target_DeactivateOnTrue,
        Target_Count,
    };
    qIEntityCpnt* m_apTargets[Target_Count] = {};
    qCCombinerCpntTest m_oTest;
    bool m_bLastResult = false;
    qCTDelegate<void()> m_oApplyRelay;
    qCEntityValueListeners m_vResultListeners;
    qCEntityValueListeners m_vInverseListeners;
};
