// The HUD's tunable values and the item descriptions of its family: a notification item (text,
// fallback text, picture, disabled flag), the HUD settings object a level carries (durations,
// colours, notification arrays, icons; it registers with its scene's HUD while in a scene), the
// old embedded HUD settings record, one upgrade's description (the root settings hold 19) and the
// game call that queues a notification on the scene's HUD.
#pragma once

#include "game_framework/GameCall.h"
#include "game_objects/GameObject.h"
#include "kernel/color/Color.h"
#include "meta/Serializable.h"
#include "render/Texture.h"
#include "resources/LocalSentence.h"
#include "resources/ResourceRef.h"

class qCTkNotificationItemDesc : public qISerializable
{
    Q_META_CLASS(qCTkNotificationItemDesc, 0x14D15A95u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCTkNotificationItemDesc() = default;
    qCTkNotificationItemDesc(const qCTkNotificationItemDesc&) = default;
    qCTkNotificationItemDesc& operator=(const qCTkNotificationItemDesc&) = default;

    // Sentence, picture, then from 1 the fallback text, from 2 the disabled flag.
    bool Serialize(qISerializer& s) override;
    void GetClassLabel(qCTString<qChar>& out) const override { (void)out; }

    // The sentence's text, or the fallback text while the sentence has no index.
    const qCTString<>& GetText() const;
    // Acquires the sentence's text and resolves the picture unless its reference is empty.
    void LoadResources();
    void UnloadResources();
    const qCTexturePtr& GetPicture() const { return m_pPicture; }

    qCLocalSentence m_lsText;
    qCTString<> m_sText;
    qCResourceRef m_rPicture;
    bool m_bDisabled = false;

private:
    qCTexturePtr m_pPicture;
};

class qCTkHudSettingsGo : public qIImmaterialGo
{
    Q_META_CLASS(qCTkHudSettingsGo, 0x13C1CBCBu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 15;
    static constexpr u32 kCollectibleCount = 5;
    static constexpr u32 kUpgradeCount = 19;
    static constexpr u32 kLevelCount = 15;
    static constexpr u32 kCounterCount = 4;
    static constexpr u32 kColourCount = 5;
    static constexpr u32 kQuestHintPictureCount = 6;
    static constexpr u32 kPlayer2PictureCount = 4;

    qCTkHudSettingsGo() = default;
    ~qCTkHudSettingsGo() override;

    // The game-object part, then each member from the stored minor version that added it.
    bool Serialize(qISerializer& s) override;
    // Registers with the scene's HUD and loads every notification's text and picture and the HUD
    // pictures; leaving unregisters and releases them.
    void OnEnterScene() override;
    void OnExitScene() override;

    // The loaded HUD picture (quest hints 0-5, then the second player's icons 6-9); null when
    // its reference is empty or out of range.
    const qCTexturePtr* GetHudPicture(u32 index) const;

    f32 m_cCriticalAmmoRatio = 0.2f;
    f32 m_fNewQuestShowDuration = 5.0f;
    f32 m_fHudDurationA = 5.0f;
    f32 m_fCompletedQuestShowDuration = 5.0f;
    f32 m_fHudDurationB = 5.0f;
    f32 m_fHudDurationC = 10.0f;
    f32 m_fHudDurationD = 10.0f;
    qCColor m_cObjectifCompletedTextColors = {0.0f, 1.0f, 0.0f, 0.8f};
    qCColor m_cObjectifTextColors = {0.0f, 0.0f, 1.0f, 0.8f};
    f32 m_fLifeShowMaxDuration = 3.0f;
    u32 m_uCriticalLife = 1;
    f32 m_fTiklinizerGaugeShowMaxDuration = 3.0f;
    f32 m_fCollectibleShowMaxDuration = 3.0f;
    qCTString<> m_sHudTextA;
    qCTString<> m_sHudTextB;
    qCTString<> m_sHudTextC;
    f32 m_fHudDurationE = 3.0f;
    f32 m_fHudDurationF = 3.0f;
    f32 m_fHudDurationG = 3.0f;
    f32 m_fHudScale = 1.0f;
    qCColor m_cHudColorA = {0.84f, 0.74f, 0.27f, 1.0f};
    qCColor m_cHudColorB = {1.0f, 0.0f, 0.0f, 1.0f};
    qCTkNotificationItemDesc m_aCollectibleNotifications[kCollectibleCount];
    qCTkNotificationItemDesc m_oCleanAllNotification[1];
    qCTkNotificationItemDesc m_aUpgradeNotifications[kUpgradeCount];
    qCTkNotificationItemDesc m_aLevelCleanNotifications[kLevelCount];
    qCTkNotificationItemDesc m_aCounterNotifications[kCounterCount];
    f32 m_fHudDurationH = 3.0f;
    qCColor m_aHudColors[kColourCount];
    bool m_bHudFlag = false;
    qCResourceRef m_aHudPictures[kQuestHintPictureCount];
    qCResourceRef m_aHudPicturesB[kPlayer2PictureCount];

private:
    template <class F>
    void ForEachNotification(F&& f);
    void ReleaseAll();

    qCTexturePtr m_aLoadedPictures[kQuestHintPictureCount + kPlayer2PictureCount];
    bool m_bLoaded = false;
};

// The HUD settings before they became a game object; read where older data embeds them.
class qCTkHudSettingsDesc : public qISerializable
{
    Q_META_CLASS(qCTkHudSettingsDesc, 0x140B85E2u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    // The ratio; from 1.1 the rest in declaration order.
    bool Serialize(qISerializer& s) override;

    f32 m_cCriticalAmmoRatio = 0.2f;
    f32 m_fNewQuestShowDuration = 5.0f;
    qCColor m_cObjectifCompletedTextColors = {0.0f, 1.0f, 0.0f, 1.0f};
    f32 m_fCompletedQuestShowDuration = 5.0f;
    f32 m_fLifeShowMaxDuration = 3.0f;
    f32 m_fCriticalLife = 0.3f;
    f32 m_fTiklinizerGaugeShowMaxDuration = 3.0f;
    f32 m_fCollectibleShowMaxDuration = 3.0f;
};

class qCTkUpgradeItemDesc : public qISerializable
{
    Q_META_CLASS(qCTkUpgradeItemDesc, 0x14C57076u)

public:
    qCTkUpgradeItemDesc() = default;
    qCTkUpgradeItemDesc(const qCTkUpgradeItemDesc&) = default;
    qCTkUpgradeItemDesc& operator=(const qCTkUpgradeItemDesc&) = default;

    // Three sentences, two pictures, values A-C, flags A-B, values D-E, flag C, value F.
    bool Serialize(qISerializer& s) override;
    // The three sentences, then the acquired and the not-acquired pictures; unloading the same
    // order, every slot emptied.
    void LoadResources();
    void UnloadResources();

    qCLocalSentence m_lsUpgradeTextA;
    qCLocalSentence m_lsUpgradeTextB;
    qCLocalSentence m_lsUpgradeTextC;
    qCResourceRef m_rUpgradePictureA;
    qCResourceRef m_rUpgradePictureB;
    u32 m_uUpgradeValueA = 0;
    u32 m_uUpgradeValueB = 0;
    u32 m_uUpgradeValueC = 0;
    u32 m_uUpgradeValueD = 0;
    u32 m_uUpgradeValueE = 0;
    bool m_bUpgradeFlagA = false;
    bool m_bUpgradeFlagB = false;
    bool m_bUpgradeFlagC = false;
    u32 m_uUpgradeValueF = 0;
    qCTexturePtr m_pUpgradePictureA;
    qCTexturePtr m_pUpgradePictureB;
};

// Queues its notification on the scene's HUD when called; the item's text and picture are held
// while the call is in a scene.
class qCTkNotificationGameCall : public qIGameCall
{
    Q_META_CLASS(qCTkNotificationGameCall, 0x1515D098u)

public:
    // The call's own part, then the item.
    bool Serialize(qISerializer& s) override;
    void Call() override;
    void OnEnterScene() override { m_oItem.LoadResources(); }
    void OnExitScene() override { m_oItem.UnloadResources(); }

    qCTkNotificationItemDesc m_oItem;
};
