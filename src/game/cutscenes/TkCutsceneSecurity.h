// The cutscene security component: it guards a cutscene entity. Activated, it asks the cutscene
// context for permission; it enters the running state when the dialog core starts and deactivates
// itself when the core ends; pushed out by a more important cutscene it aborts (core and abort
// state off, aborted component on). Deactivated, it leaves the context and cleans up.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

class qCTkCutsceneSceneContext;
class qCTkEntityCpntCutsceneDialogCore;

class qCTkEntityCpntCutsceneSecuritySettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntCutsceneSecuritySettings, 0x1573DA53u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCTkEntityCpntCutsceneSecuritySettings();

    // The base, the core, running state, aborted and registered pickers, then (1.1) the abort state.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oDialogCorePicker;
    qCEntityCpntPicker m_oRunningStatePicker;
    qCEntityCpntPicker m_oAbortedCpntPicker;
    qCEntityCpntPicker m_oRegisteredCpntPicker;
    qCEntityCpntPicker m_oAbortStatePicker;
};

class qCTkEntityCpntCutsceneSecurity : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntCutsceneSecurity, 0x1573DA54u)

public:
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The dialog core's cutscene type (Quest without a core).
    u32 GetCutsceneType() const;
    void Abort();
    void ActivateRegisteredCpnt();

    qCTkEntityCpntCutsceneDialogCore* GetDialogCore() const { return m_pDialogCore; }
    bool IsDialogStarted() const { return m_bDialogStarted; }
    bool IsAborting() const { return m_bAborting; }

private:
    void _OnCoreActivated(qIEntityCpnt* core);
    void _OnCoreDeactivated(qIEntityCpnt* core);
    void StartRunning();

    qCTkEntityCpntCutsceneDialogCore* m_pDialogCore = nullptr;
    qIEntityCpnt* m_pRunningState = nullptr;
    qIEntityCpnt* m_pAbortedCpnt = nullptr;
    qIEntityCpnt* m_pRegisteredCpnt = nullptr;
    qIEntityCpnt* m_pAbortState = nullptr;
    qCTkCutsceneSceneContext* m_pCutscenes = nullptr;
    bool m_bDialogStarted = false;
    bool m_bAborting = false;
};
