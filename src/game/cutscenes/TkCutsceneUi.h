// The cutscene UI component: it shows a cutscene's dialog on the HUD, following the dialog core's
// signals: each line in the box of the cutscene's type, the quest cutscene frame, the skip panel
// and its hold gauge; while active it hides the gameplay HUD.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"

class qCTkEntityCpntCutsceneDialogCore;
class qCTkHud;
class qIDialogBase;

class qCTkEntityCpntCutsceneUISettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntCutsceneUISettings, 0x141378DCu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;

    qCTkEntityCpntCutsceneUISettings();

    // The base, the core picker (1.1), an old cutscene type read and dropped (1.2 and 1.3, at most
    // 4), the hide flag (1.3).
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCEntityCpntPicker m_oDialogCorePicker;
    bool m_bHideHud = true;
};

class qCTkEntityCpntCutsceneUI : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntCutsceneUI, 0x141378DDu)

public:
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void OnActivate() override;
    void OnDeactivate() override;

    qCTkEntityCpntCutsceneDialogCore* GetDialogCore() const { return m_pCore; }
    // The HUD in use; tests may give one.
    void SetHud(qCTkHud* hud) { m_pHud = hud; }

private:
    u32 Type() const;
    void _OnCoreActivated(qIEntityCpnt*);
    void _OnCoreDeactivated(qIEntityCpnt*);
    void _OnElementStarted(qIDialogBase* element);
    void _OnElementLeft(qIDialogBase* element);
    void _OnSkipEnabled();
    void _OnSkipDisabled();
    void _OnSkipHoldStarted();
    void _OnSkipHoldProgress(f32 fraction);
    void _OnSkipHoldEnded();

    qCTkEntityCpntCutsceneDialogCore* m_pCore = nullptr;
    qCTkHud* m_pHud = nullptr;
};
