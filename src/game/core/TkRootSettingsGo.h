// The game's global, designer-edited tuning ("Tk Root Settings"): the 22 level descriptions, the
// 19 upgrade and 3 skin descriptions, loading pictures by level, the credits, the base values and
// upgrade steps of the player's tank, hit points and inventory, the completion weights and a few
// texts and switches. While it is in a scene the game scene keeps a pointer to it. It acquires its
// members' resources on entering the scene and releases them on leaving; its check reports
// completion weights that do not add up to 100 %.
#pragma once

#include "app/PerformanceProfileValue.h"
#include "game/menus/TkItemDescs.h"
#include "game/screens/TkHudSettings.h"
#include "game_objects/GameObject.h"
#include "resources/LocalSentence.h"
#include "resources/ResourceRef.h"
#include "ui/GameCredits.h"

class qCTkRootSettingsGo : public qIImmaterialGo
{
    Q_META_CLASS(qCTkRootSettingsGo, 0x11CE6295u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 22;
    static constexpr u32 kLevelCount = 22;
    static constexpr u32 kUpgradeCount = 19;
    static constexpr u32 kSkinCount = 3;

    qCTkRootSettingsGo();
    ~qCTkRootSettingsGo() override;

    // The game-object part, then the members by stored minor version; legacy members of older
    // files are read and dropped.
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;
    // "Total completion sum up to {}%" (severity 2) when the six weights, summed in single
    // precision in the order collectibles, quests, levels, village zones, districts, upgrades, are
    // not exactly 1. The game-object check is not run.
    void Check(u32 pass, qCCheckReport& report) override;

    // The level record; the last one for an index out of range.
    const qCTkLevelSettingsItemDesc& GetLevel(u32 level) const { return m_aLevels[level < kLevelCount ? level : kLevelCount - 1]; }
    qCTkLevelSettingsItemDesc& GetLevel(u32 level) { return m_aLevels[level < kLevelCount ? level : kLevelCount - 1]; }
    // The loading picture of the first entry whose level path equals the key's; the default one
    // when none matches or no key is given.
    const qCResourceRef& FindLoadingPicture(const qCResourceRef* levelKey) const;
    const qCResourceRef& GetDefaultLoadingPicture2() const { return m_rDefaultLoadingPicture2; }
    f32 GetCompletionWeightSum() const;

    qCGameCredits m_oCredits;
    qCResourceRef m_rPicture1;
    qCResourceRef m_rPicture2;
    qCTkLevelSettingsItemDesc m_oLegacyLevelDesc;
    qCTVector<qCTkLoadingLevelItemDesc> m_vLoadingLevels;
    qCTVector<qCTkLoadingLevelItemDesc> m_vLegacyLoadingLevels;
    qCResourceRef m_rDefaultLoadingPicture;
    qCResourceRef m_rDefaultLoadingPicture2;
    qCResourceRef m_aLegacyPictures[10];
    // The pictures held while the object is in a scene.
    qCTexturePtr m_pPicture1;
    qCTexturePtr m_pPicture2;
    qCTexturePtr m_pDefaultLoadingPicture;
    qCTexturePtr m_pDefaultLoadingPicture2;
    i32 m_eRootMode = 3;
    qCTkLevelSettingsItemDesc m_aLevels[kLevelCount];
    qCTkUpgradeItemDesc m_aUpgrades[kUpgradeCount];
    i32 m_aVillageZoneHealSteps[4] = {};
    u32 m_uMaxTankLevel = 110;
    u32 m_aMaxTankLevelUpgrades[3] = {150, 0, 0};
    u32 m_uMaxHp = 6;
    u32 m_aMaxHpUpgrades[3] = {8, 0, 0};
    u32 m_uMaxInventoryObjects = 8;
    u32 m_aMaxInventoryObjectsUpgrades[4] = {13, 0, 0, 0};
    f32 m_fCompletionWeightQuests = 0.3f;
    f32 m_fCompletionWeightCollectibles = 0.15f;
    f32 m_fCompletionWeightLevels = 0.3f;
    f32 m_fCompletionWeightVillageZones = 0.1f;
    f32 m_fCompletionWeightDistricts = 0.05f;
    f32 m_fCompletionWeightUpgrades = 0.1f;
    qCLocalSentence m_aShopLines[4];
    qCTkSkinItemDesc m_aSkins[kSkinCount];
    qCLocalSentence m_aTexts[10];
    qCBoolPerformanceProfileValue m_oSwitchByProfile;
    f32 m_fQuestHintInterval = 1.0f;
    // The loading screen's auto-save warning.
    qCLocalSentence m_oText2;
    // The level a new game starts on. No stored layout carries it: it is set at run time only and
    // starts on the first play level.
    i32 m_iStartLevel = 0;

    const qCLocalSentence& GetAutoSaveMessage() const { return m_oText2; }
    // The start level when it indexes the level table, else the first level.
    u32 GetStartLevel() const { return m_iStartLevel >= 0 && u32(m_iStartLevel) < kLevelCount ? u32(m_iStartLevel) : 0; }
};
