// The menus' two links to the event system: a button action that plays a 2D event when its button
// enters the trigger state (menu clicks), and an options row that picks the audio output driver
// among those the audio layer reports, stored as an index in a menu-owned int (-1: the system's
// default driver, the leftmost choice).
#pragma once

#include "audio_video/fmod/DrivenEvent.h"
#include "ui/elements/GameButton.h"
#include "ui/game_states/OptionsMenuGs.h"

class qCUIGameButtonFModEventAction : public qIUIGameButtonAction
{
    Q_META_CLASS(qCUIGameButtonFModEventAction, 0x12C36D6Au)

public:
    qCUIGameButtonFModEventAction() = default;
    qCUIGameButtonFModEventAction(const qCUIGameButtonFModEventAction&) = delete;
    qCUIGameButtonFModEventAction& operator=(const qCUIGameButtonFModEventAction&) = delete;

    // The trigger, then the event.
    bool Serialize(qISerializer& s) override;
    void LoadResources() override { m_oEvent.Load(); }
    void UnloadResources() override { m_oEvent.Unload(); }
    // A 2D event starts one more instance from its bank set's pool, released when it stops; a 3D
    // or missing event plays nothing.
    void Execute(qCUIGameButton* button) override;

    static void _RegisterMembers(qIMetaClass* meta);

    qCFModDataDrivenEvent m_oEvent;
};

class qFModOptionsMenuAudioDriverElementGameUi : public qCOptionsMenuElementGameUi
{
public:
    // Keeps the value and the caption of index -1, selects the stored index (-1 when that driver
    // is gone), sets the title and refreshes.
    void Setup(const qCTString<>& title, i32* value, const qCTString<>& defaultCaption);
    bool CanSelectPrevious() const override { return m_iIndex >= 0; }
    bool CanSelectNext() const override;
    void SelectPrevious() override;
    void SelectNext() override;
    // The default caption for -1, else the driver's name (empty when it cannot be read).
    void RefreshValue() override;
    // -1, or an index below the driver count (else -1 without notice): stored, and with drivers
    // present the value listeners are told and the row refreshes.
    void SetDriver(i32 index);

    i32 GetIndex() const { return m_iIndex; }
    const qCTString<>& GetCaption() const { return m_sCaption; }

private:
    i32* m_pValue = nullptr; // the menu's
    i32 m_iIndex = -1;
    qCTString<> m_sDefaultCaption;
    qCTString<> m_sCaption;
};
