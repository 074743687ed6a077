// What a save slot holds: the progression record of one playthrough (where the player is, the
// difficulty, collected items, abilities, upgrades, districts, counters and story flags), followed
// by the scene's state save. The record is filled from the game scene before a save and read back
// when a saved game is continued.
#pragma once

#include "game/progression/TkCollectedItems.h"
#include "game_framework/GameSave.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "meta/Serializable.h"

class qCTkGameScene;

class qCTkPlayerProgressionData : public qISerializable
{
    Q_META_CLASS(qCTkPlayerProgressionData, 0x7A3C5E20u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 18;
    static constexpr u32 kPlayableLevels = 15;

    qCTkPlayerProgressionData() { Reset(); }
    qCTkPlayerProgressionData(const qCTkPlayerProgressionData&) = default;
    qCTkPlayerProgressionData& operator=(const qCTkPlayerProgressionData&) = default;

    // Minor versions 3 and below are refused; a value out of its enumeration's range fails the
    // record (reported naming the member). The lowest difficulty never stays above the difficulty.
    bool Serialize(qISerializer& s) override;
    void Reset();
    // From the scene (level, difficulties, checkpoint, tutorials shown, play time, the collected
    // items, the progression's values).
    void Gather(const qCTkGameScene& scene);
    // Back into the scene: the lowest difficulty, the tutorials shown, the collected items and the
    // progression's values;
    // the level and the difficulty are read by the play state as it starts the game.
    void Apply(qCTkGameScene& scene) const;

    u32 m_eCurrentLevel;
    u32 m_eDifficulty;
    u32 m_eLowestDifficulty;
    qCTString<qChar> m_sCheckpointName;
    bool m_abSceneFlags[4];
    u32 m_uMoney;
    // Hard-currency items per chapter, the spent counts, the upgrade items.
    qCTVector<qCTkCollectedCollectibleInfo> m_avHardCurrency[5];
    u32 m_auHardCurrencySpent[5];
    qCTVector<qCTkCollectedCollectibleInfo> m_vHealthUpgrades;
    qCTVector<qCTkCollectedCollectibleInfo> m_vTankUpgrades;
    bool m_abAbilities[5];
    bool m_abUpgrades[19];
    bool m_abUpgradesAvailable[19];
    bool m_abUpgradesOffered[19];
    bool m_abDistrictsHealed[5];
    u32 m_uSprayColor;
    bool m_abDistrictsUnlocked[4];
    bool m_abPnjUnlocked[16];
    u32 m_eMaxTravelLevel;
    bool m_abMiscFlags[4];
    u32 m_auLevelHealed[kPlayableLevels];
    u32 m_auDistrictHealed[4];
    u32 m_auCounters[5];
    bool m_abSleepersWoken[3];
    bool m_bTiklinizerLost;
    bool m_bFastTravelAllowed;
    bool m_bFirstFerrinEncountered;
    u32 m_eCharacterType;
    bool m_bStoryFlagA;
    f32 m_fCompletion;
    // The play time in seconds: the save menu shows it from here.
    f32 m_fProgressValue;
    bool m_bStoryFlagB;
    u32 m_ePlayerCharacter;
    u32 m_auMiscCounters[4];
    u32 m_uMaxObjective;
};

class qCTkPlayerSaveData : public qISerializable
{
    Q_META_CLASS(qCTkPlayerSaveData, 0x7A3C5E21u)

public:
    qCTkPlayerSaveData() = default;
    qCTkPlayerSaveData(const qCTkPlayerSaveData&) = delete;
    qCTkPlayerSaveData& operator=(const qCTkPlayerSaveData&) = delete;

    // The progression record, then the scene's state save, both embedded.
    bool Serialize(qISerializer& s) override;
    void Reset();

    // The game save follows the scene's level set and its state save listens to the scene.
    void BindScene(qCGameScene* scene);
    void UnbindScene();
    qCGameScene* GetBoundScene() const { return m_pScene; }

    // The states the scene's stores select, into the game save; false (the last capture kept)
    // when the scene has no loaded level. Both leave the scene unbound, with no live pointer into it.
    bool CaptureSceneState(qCGameScene& scene);
    // The saved states given back to the objects of the scene's loaded levels; an object that is
    // not there keeps its own. The number of objects given a state, 0 when nothing is saved.
    u32 ApplySceneState(qCGameScene& scene);

    qCTkPlayerProgressionData m_oPlayerProgression;
    qCGameSave m_oSceneSaveData;

private:
    void ReleaseScenePointers();

    qCGameScene* m_pScene = nullptr; // not owned
};
