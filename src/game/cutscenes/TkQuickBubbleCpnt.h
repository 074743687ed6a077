// The quick bubble: a character's one-off remark. While active it picks a sentence from the list of
// the character's type (in order or at random among those whose condition holds), shows it in the
// speech window, makes the dialog actor talk and, when it can, say it aloud, and hides everything
// again after its time or when deactivated.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "game/cutscenes/TkQuickBubble.h"
#include "kernel/containers/Vector.h"
#include "resources/LocalSentence.h"

class qCEntityCpntGameUi;
class qCTkEntityCpntDialogActor;
class qCUIWindow;

class qCTkQuickBubbleItem : public qISerializable
{
    Q_META_CLASS(qCTkQuickBubbleItem, 0x1544073Du)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // The condition, then the sentence.
    bool Serialize(qISerializer& s) override;

    qCLocalSentence m_lsSentence;
    qCEntityCpntValuePicker m_oValuePicker;
};

class qCTkEntityCpntQuickBubbleSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntQuickBubbleSettings, 0x14277DF1u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 5;
    static constexpr u32 kTypeCount = 20;

    qCTkEntityCpntQuickBubbleSettings();
    qCTkEntityCpntQuickBubbleSettings(const qCTkEntityCpntQuickBubbleSettings&) = delete;
    qCTkEntityCpntQuickBubbleSettings& operator=(const qCTkEntityCpntQuickBubbleSettings&) = delete;
    ~qCTkEntityCpntQuickBubbleSettings() override;

    // Each field from the version that brought it; the sentence lists of 1.4 become items, the single
    // list of older files is dropped.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // Every item's condition reads as a Bool (false by default) and its sentence is acquired.
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    void ClearItems();

    bool m_bUnread = false;
    f32 m_fDisplayDuration = -1.0f; // negative: until deactivated
    qCEntityCpntPicker m_oUiPicker;
    bool m_bSequential = false;
    qCEntityCpntPicker m_oActorPicker;
    bool m_bVoiceRequired = false;
    f32 m_fMaxDistance = 10.0f;
    qCTVector<qCTkQuickBubbleItem*> m_avpItems[kTypeCount]; // owned
};

class qCTkEntityCpntQuickBubble : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntQuickBubble, 0x14277DF2u)

public:
    static constexpr i32 kPostUpdatePriority = 1000;
    static constexpr u32 kDefaultCharacterType = 14;

    qCTkEntityCpntQuickBubble() = default;
    // The copy is unbound: its pickers and links come again.
    qCTkEntityCpntQuickBubble(const qCTkEntityCpntQuickBubble& other) : qIEntityCpnt(other) {}
    ~qCTkEntityCpntQuickBubble() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    // The remark's time runs out: the next one in sequential mode, else the bubble ends; the window
    // shows while the player is near.
    void PostUpdate(const qSTime& time) override;
    // With debug drawing on: a circle of the window's distance around the entity.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    // Picks and shows a remark; the timer starts.
    void OnActivate() override;
    void OnDeactivate() override;

    bool ShowItem(u32 index, bool forced);
    void ShowFirst();
    void ShowRandom();
    bool ShowNext();

    u32 GetCharacterType() const { return m_uCharacterType; }
    i32 GetItemIndex() const { return m_oLines.GetLineIndex(); }
    const qCTString<>& GetShownText() const { return m_oLines.GetShownText(); }
    qCTkEntityCpntDialogActor* GetActor() const { return m_pActor; }
    qCEntityCpntGameUi* GetUi() const { return m_pUi; }
    qCUIWindow* GetTextWindow() const { return m_pTextWindow; }
    // The text window as far as the choice goes; tests may give one.
    void SetTextWindow(qCUIWindow* window) { m_pTextWindow = window; }

private:
    const qCTkEntityCpntQuickBubbleSettings* Settings() const
    {
        return static_cast<const qCTkEntityCpntQuickBubbleSettings*>(m_pSettings);
    }
    f32 SceneTime() const;
    void FreePickers();
    // The choice's view of the items: conditions, texts, the actor and the context as they are now.
    void RefreshLines();
    void AfterShow(bool shown);

    qCTVector<qCEntityCpntValuePickerRt*> m_avpPickers[qCTkEntityCpntQuickBubbleSettings::kTypeCount]; // owned
    qCTkQuickBubbleLines m_oLines;
    qCEntityCpntGameUi* m_pUi = nullptr;
    qCTkEntityCpntDialogActor* m_pActor = nullptr;
    qCUIWindow* m_pTextWindow = nullptr;
    u32 m_uCharacterType = kDefaultCharacterType;
    f32 m_fStartTime = 0.0f;
};
