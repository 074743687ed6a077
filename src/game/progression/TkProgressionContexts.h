// The game's collectible, world-state, progression and saves scene contexts. The world state keeps
// its play-state rule (the first of five counters above 0, else 4 "Exploration"), its flags and its
// listeners, since input follows them.
#pragma once

#include "game/progression/TkCollectedItems.h"
#include "game_framework/SavesSceneContext.h"
#include "game_framework/SceneContext.h"
#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"
#include "platform/Types.h"

class qCTkAchievementProgression;
class qCResourceRef;
class qCTkCutsceneSceneContext;
class qCTkEntityCpntCollectible;
class qCTkEntityCpntQuestHint;
class qCTkGameScene;
class qCTkPlayerProfile;
class qCTkPlayerProgressionData;
class qCTkPlayerSaveData;
class qCTkSettingsProfile;
class qIEntityCpnt;
struct qSSaveBuffer;

// What the player has picked up: money, hard currency per chapter, health and tank upgrades.
// Collectibles ask it whether their unique item was taken before and hand it every pickup; the
// save slot's record keeps its state.
class qCTkCollectibleSceneContext : public qIGameSceneContext
{
    // Its own meta class: a lookup by type must not answer with another context.
    Q_META_CLASS(qCTkCollectibleSceneContext, 0x7A3C5E10u)

public:
    // Chapters (qSTkChapters): one hard currency each.
    static constexpr u32 kHardKinds = 5;
    // Playable levels; three per chapter.
    static constexpr u32 kLevels = 15;
    // What every amount reads under the developer override.
    static constexpr u32 kOverrideAmount = 1000;
    // Collectible types (the collectible settings' m_eCollectibleType).
    enum EType : i32
    {
        Type_Money,
        Type_Health,
        Type_HardCurrency,
        Type_Tank,
        Type_HealthUpgrade,
        Type_TankUpgrade,
        Type_Count
    };
    using Items = qCTVector<qCTkCollectedCollectibleInfo>;
    using Listeners = qCDelegateList<void()>;

    // "Money" to "Tank Upgrade"; "Unnamed collectible" for another value.
    static const char* GetTypeName(i32 type);

    void Refresh() {}
    // Raised when the player takes a collectible; the celebration state and the controller clear it.
    void SetTaken(bool taken) { m_bTaken = taken; }
    bool IsTaken() const { return m_bTaken; }

    // Queries (TkCollectibles.cpp). The unique item of that type and id was taken before: hard
    // currency in its chapter's list, upgrades in theirs; other types never.
    bool IsCollected(i32 type, i32 id, u32 chapter) const;
    bool IsCollected(const qCTkEntityCpntCollectible& collectible) const;
    // Items of the chapter taken in the level; 0 for a chapter from 5 or a level from 15.
    u32 CountHardCurrency(u32 chapter, u32 level) const;
    u32 GetHardCurrencyCount(u32 chapter) const { return chapter < kHardKinds ? m_avHardCurrency[chapter].GetCount() : 0; }
    // Collected minus spent (1000 under the developer override).
    u32 GetHardCurrencyAvailable(u32 chapter) const;
    u32 CountHealthUpgrades(u32 level) const { return CountIn(m_vHealthUpgrades, level); }
    u32 CountTankUpgrades(u32 level) const { return CountIn(m_vTankUpgrades, level); }
    u32 GetMoney() const { return m_bDeveloperOverride ? kOverrideAmount : m_uMoney; }
    u32 GetHardCurrencySpent(u32 chapter) const { return chapter < kHardKinds ? m_auSpent[chapter] : 0; }
    const Items& GetHardCurrencyItems(u32 chapter) const { return m_avHardCurrency[chapter < kHardKinds ? chapter : 0]; }
    const Items& GetHealthUpgrades() const { return m_vHealthUpgrades; }
    const Items& GetTankUpgrades() const { return m_vTankUpgrades; }
    bool IsChanged() const { return m_bChanged; }
    void SetChanged(bool changed) { m_bChanged = changed; }

    // Changes. A pickup by the collectible's type: money and listed items here, health and tank
    // to the interactor's entity; a type outside 0-5 gives nothing.
    void OnCollect(qCTkEntityCpntCollectible& collectible);
    // The item recorded, the HUD's counter and the pickup notification shown, the listeners told,
    // the chapter achievements tested and the completion recomputed.
    void AddHardCurrency(i32 id, u32 chapter);
    // Appends {id, current level}; when that completes the level's hard currency a save is asked
    // for ("Level Collectibles all picked").
    void RecordHardCurrency(u32 chapter, i32 id);
    void AddHealthUpgrade(i32 id);
    void AddTankUpgrade(i32 id);
    void AddMoney(u32 amount);
    // A spend above what is held is refused (false, logged); nothing changes under the developer
    // override.
    bool SpendMoney(u32 amount);
    bool SpendHardCurrency(u32 chapter, u32 amount);
    // Money 0, every list emptied, spent counts 0.
    void Reset();
    // The save slot's record: copied in before a save, out after a load (the listeners told).
    void GatherInto(qCTkPlayerProgressionData& record) const;
    void ApplyFrom(const qCTkPlayerProgressionData& record);
    // Told after each hard-currency pickup and after the state is restored; a listener may remove
    // itself while told.
    Listeners& GetListeners() { return m_oListeners; }
    void SetDeveloperOverride(bool on) { m_bDeveloperOverride = on; }
    bool IsDeveloperOverride() const { return m_bDeveloperOverride; }

    // The shop's and menus' names of the same operations.
    void AddCurrency(u32 amount) { AddMoney(amount); }
    u32 GetCurrency() const { return GetMoney(); }
    u32 GetCollectibleCount(u32 chapter) const { return GetHardCurrencyAvailable(chapter); }
    void SpendCurrency(u32 amount) { SpendMoney(amount); }
    void SpendCollectibles(u32 chapter, u32 amount) { SpendHardCurrency(chapter, amount); }
    u32 GetSpent(u32 chapter) const { return GetHardCurrencySpent(chapter); }
    const Items& GetPieceLevels(u32 chapter) const { return GetHardCurrencyItems(chapter); }
    // A hard-currency item without an id, taken in level (the shop's tests and samples).
    void AddHardCurrencyPiece(u32 chapter, u32 level)
    {
        if (chapter < kHardKinds)
            m_avHardCurrency[chapter].Append(qCTkCollectedCollectibleInfo(-1, level));
    }

private:
    static u32 CountIn(const Items& items, u32 level);
    static bool Holds(const Items& items, i32 id);
    // The scene's current level (0 without a game scene).
    u32 CurrentLevel() const;
    void TestChapterAchievements();

    bool m_bTaken = false;
    bool m_bDeveloperOverride = false;
    bool m_bChanged = false;
    u32 m_uMoney = 0;
    Items m_avHardCurrency[kHardKinds];
    u32 m_auSpent[kHardKinds] = {};
    Items m_vHealthUpgrades;
    Items m_vTankUpgrades;
    Listeners m_oListeners;
};

// The coarse state of the game: the play state chosen by priority from counted requests, the
// level, nine meta states derived from them and nine game-state flags, all mirrored into Bool
// global entity values for the level logic.
class qCTkWorldStateSceneContext : public qIGameSceneContext
{
    Q_META_CLASS(qCTkWorldStateSceneContext, 0x7A3C5E2Au)

public:
    static constexpr u32 kPlayStateCount = 5;
    static constexpr u32 kCounterCount = kPlayStateCount;
    static constexpr u32 kMetaStateCount = 9;
    static constexpr u32 kFlagCount = 9;
    // Flags 0 to 6 have a global value; 8 is the player's death state.
    static constexpr u32 kNamedFlagCount = 7;
    static constexpr u32 kDeathFlag = 8;
    static constexpr u32 kCutsceneTeleportFlag = 5;
    static constexpr u32 kLevelCount = 22;
    enum EPlayState : u32
    {
        PlayState_Cutscene,
        PlayState_PorteTP,
        PlayState_Arena,
        PlayState_Fight,
        PlayState_Exploration
    };
    enum EMetaState : u32
    {
        Meta_Village,
        Meta_Forest,
        Meta_Castle,
        Meta_Swamp,
        Meta_Laboratory,
        Meta_CameraNoInput,
        Meta_PauseForbidden,
        Meta_FirstReturn,
        Meta_InDeath
    };
    static constexpr i32 kPlayStateValueId = 0x14717821;
    static constexpr i32 kLevelValueId = 0x1472727E;
    static constexpr i32 kMetaStateValueId = 0x147295E8;
    static constexpr i32 kFlagValueId = 0x151B49CA;
    // (old, new) play state.
    using PlayStateListeners = qCDelegateList<void(u32, u32)>;

    // "Cutscene", "PorteTP", "Arena", "Fight", "Exploration"; "" out of range.
    static const char* GetPlayStateName(u32 state);
    // "Village" to "In State Death"; "" out of range.
    static const char* GetMetaStateName(u32 state);
    // "DeadZone" to "2 Players Mode"; "" for 7, 8 and beyond.
    static const char* GetGameStateName(u32 flag);

    // Declares the 43 values (play states, levels, meta states, flags 0 to 6), all false.
    void Attach(qIGameScene* scene) override;
    // Exploration, level 0 and the meta states cleared, play and meta states published; requests
    // and flags kept.
    void OnSceneStart() override;

    u32 GetLevel() const { return m_uLevel; }
    // Stores and publishes the level, then the derived states.
    void SetLevel(u32 level);
    void UpdateLevelState() {}
    u32 GetPlayState() const { return m_uPlayState; }
    // One more request of the state (0 to 4). A state above 4 is refused and logged.
    void RequestPlayState(u32 state);
    // One request fewer; a release without a request (or of a state above 4) is refused and logged.
    void ReleasePlayState(u32 state);
    // Requests (delta above 0) or releases (below 0) that many times.
    void AddToCounter(u32 counter, i32 delta);
    u32 GetCounter(u32 counter) const { return counter < kCounterCount ? m_auCounters[counter] : 0; }
    PlayStateListeners& GetPlayStateListeners() { return m_oPlayStateListeners; }
    // 0 "DeadZone", 1 "Pause", 2 "Shop", 3 and 4 the shop keeper's, 5 "Player Teleported Due To
    // Cutscene", 6 "2 Players Mode", 7 unnamed, 8 the death state (SetInDeath). Published for 0 to
    // 6; a flag above 8 is refused and logged.
    void SetFlag(u32 index, bool value);
    bool GetFlag(u32 index) const { return index < kFlagCount && m_abFlags[index]; }
    bool GetMetaState(u32 index) const { return index < kMetaStateCount && m_abMeta[index]; }
    // The world state value, 0 to 14 (cameras pick their far plane by it); others are kept as given
    // and read as none.
    void SetWorldStateValue(u32 value) { m_uWorldStateValue = value; }
    u32 GetWorldStateValue() const { return m_uWorldStateValue; }
    // Cameras ignore player input during a cutscene or a door's teleport, and in the death state.
    bool IsInputLocked() const { return GetMetaState(Meta_CameraNoInput); }
    // The player's death state: raising it stops the cutscenes playing; then the derived states.
    void SetInDeath(bool dead);
    void SetPlayerDead(bool dead) { SetInDeath(dead); }
    bool IsPlayerDead() const { return m_abFlags[kDeathFlag]; }
    // The first return to a level visited before: true once per progression (wentBack set then),
    // never in the hub (level 1), never on the highest level visited or beyond.
    void UpdateFirstReturnFlag(i32 highestVisited, bool& wentBack);
    // Set while the player sneaks: the character animator walks stealthily.
    void SetWalkFlag(bool walk) { m_bWalkFlag = walk; }
    bool GetWalkFlag() const { return m_bWalkFlag; }
    // The scene's cutscene context, which the game scene hands over (null when none).
    void SetCutsceneContext(qCTkCutsceneSceneContext* cutscenes) { m_pCutscenes = cutscenes; }

private:
    void UpdatePlayState();
    void UpdateDerivedFlags();
    void PublishPlayState();
    void PublishLevel();
    void PublishMetaStates();
    void Publish(i32 id, bool value);

    u32 m_uLevel = 0;
    u32 m_uWorldStateValue = 0;
    u32 m_auCounters[kCounterCount] = {};
    u32 m_uPlayState = PlayState_Exploration;
    bool m_abMeta[kMetaStateCount] = {};
    bool m_abFlags[kFlagCount] = {};
    bool m_bWalkFlag = false;
    PlayStateListeners m_oPlayStateListeners;
    qCTkCutsceneSceneContext* m_pCutscenes = nullptr;
};

class qCTkProgressionSceneContext : public qIGameSceneContext
{
    Q_META_CLASS(qCTkProgressionSceneContext, 0x7A3C5E2Bu)

public:
    static constexpr u32 kAbilityCount = 5;
    static constexpr u32 kDistrictCount = 4;
    static constexpr u32 kCharacterCount = 20;
    // Non-player characters are counted from character type 4.
    static constexpr u32 kFirstNpc = 4;
    static constexpr u32 kUpgradeCount = 19;
    static constexpr u32 kVacuumAbility = 3;

    // The progression's global values are declared with the attach, each false or 0.
    void Attach(qIGameScene* scene) override;
    // A new game: every progression value back to its start (the holders of the ability locks
    // and the held eye are the level's, not the game's, and are kept), then published again.
    void Reset();
    // The story's progression stage.
    void SetStage(u32 stage) { m_uStage = stage; }
    u32 GetStage() const { return m_uStage; }
    // Out-of-range indices are ignored and read as false.
    void AcquireAbility(u32 ability, bool acquired)
    {
        if (ability < kAbilityCount)
            m_abAbilities[ability] = acquired;
    }
    bool IsAbilityAcquired(u32 ability) const { return ability < kAbilityCount && m_abAbilities[ability]; }
    // Whether the ability may be used now: abilities are not disabled, it is acquired and no lock
    // is held. Locks are counted, so nested holders release only their own.
    bool IsAbilityUsable(u32 ability) const { return !m_bAbilitiesDisabled && IsAbilityAcquired(ability) && m_uAbilityLocks == 0; }
    // Stores the flag and publishes "<ability> Enabled" with it. Unlocking also puts the ability's
    // upgrades on sale (Spray: 7, 8, 13, 16 and its first colour, made current; Fly: 4, 6; Sprint:
    // 10 to 12; Vacuum: 0 to 2); locking takes nothing back.
    void SetAbilityUnlocked(u32 ability, bool unlocked);
    // The five "<ability> Enabled" values: unlocked, abilities not disabled, and while an eye is
    // held only Vacuum.
    void PublishAbilities();
    bool IsAbilityPublishedEnabled(u32 ability) const
    {
        return ability < kAbilityCount && !m_bAbilitiesDisabled && m_abAbilities[ability] &&
               (!m_pCurrentEyeManager || ability == kVacuumAbility);
    }
    // Both publish the abilities again.
    void SetAbilitiesDisabled(bool disabled);
    bool AreAbilitiesDisabled() const { return m_bAbilitiesDisabled; }
    void LockAbilities() { ++m_uAbilityLocks; }
    // A release without a lock held is ignored.
    void UnlockAbilities() { m_uAbilityLocks -= m_uAbilityLocks > 0 ? 1u : 0u; }
    // Published as "<district> Unlocked" (0x14FCCB2A + district), then the completion follows.
    void UnlockVillageDistrict(u32 district);
    void SetVillageDistrictUnlocked(u32 district, bool unlocked)
    {
        if (district < kDistrictCount)
            m_abDistricts[district] = unlocked;
    }
    bool IsVillageDistrictUnlocked(u32 district) const { return district < kDistrictCount && m_abDistricts[district]; }
    void SetTiklinizerLost(bool lost) { m_bTiklinizerLost = lost; }
    bool IsTiklinizerLost() const { return m_bTiklinizerLost; }
    // Kept in the record's fast-travel switch as it is: false in a fresh record as in a fresh
    // context, so a new game travels.
    void SetFastTravelBlocked(bool blocked) { m_bFastTravelBlocked = blocked; }
    bool IsFastTravelBlocked() const { return m_bFastTravelBlocked; }
    // Four flags, a story flag and four counters kept for the saved game unchanged; other indices
    // are ignored and read as false or 0.
    static constexpr u32 kMiscCount = 4;
    void SetMiscFlag(u32 index, bool on)
    {
        if (index < kMiscCount)
            m_abMiscFlags[index] = on;
    }
    bool GetMiscFlag(u32 index) const { return index < kMiscCount && m_abMiscFlags[index]; }
    void SetStoryFlagB(bool on) { m_bStoryFlagB = on; }
    bool GetStoryFlagB() const { return m_bStoryFlagB; }
    void SetMiscCounter(u32 index, u32 value)
    {
        if (index < kMiscCount)
            m_auMiscCounters[index] = value;
    }
    u32 GetMiscCounter(u32 index) const { return index < kMiscCount ? m_auMiscCounters[index] : 0; }
    void SetCharacterUnlocked(u32 character, bool unlocked)
    {
        if (character < kCharacterCount)
            m_abCharacters[character] = unlocked;
    }
    bool IsCharacterUnlocked(u32 character) const { return character < kCharacterCount && m_abCharacters[character]; }
    // Set and published ("First Ferrin Encountered").
    void SetFirstFerrinEncountered();
    bool IsFirstFerrinEncountered() const { return m_bFirstFerrin; }
    // The character type played; a fresh progression plays type 1.
    static constexpr u32 kStartCharacter = 1;
    // Nothing when unchanged; otherwise stored, the scene's player takes the character's look,
    // the HUD its portrait, the current slot's record its character type, and the values are
    // published (the dialogue announcement comes with them).
    void SetCurrentCharacter(u32 character);
    u32 GetCurrentCharacter() const { return m_uCurrentCharacter; }
    // Stored (others ignored); the scene's player then refreshes its look.
    void SetCharacterColour(u32 character, u8 colour);
    u8 GetCharacterColour(u32 character) const { return character < kCharacterCount ? m_auColours[character] : 0; }
    void SetCurrentColour(u32 colour) { m_uCurrentColour = colour; }
    // The player's choice: stored (0 to 4; others ignored) and the colour values published again.
    void SetSprayColour(i32 colour);
    u32 GetCurrentColour() const { return m_uCurrentColour; }
    // The hit points that upgrade 16, 17 or 18 gives; 0 for another upgrade or without root
    // settings.
    u32 GetHealthValue(u32 upgrade) const;
    // Upgrade value 0 to 3 of the tank (the four-value table of the upgrades 0 to 3); 0 for
    // another index or without root settings.
    u32 GetTankValue(u32 index) const;
    // The third value of the three-value table of the upgrades 13 to 15; 0 without root settings.
    u32 GetInventoryValueMax() const;
    // The creature whose eye the player holds (null when none); not owned, not stored.
    void SetCurrentEyeManager(qIEntityCpnt* manager);
    qIEntityCpnt* GetCurrentEyeManager() const { return m_pCurrentEyeManager; }
    // One costume (a qSTkPlayerCostumes value) per playable character; others are ignored.
    static constexpr u32 kPlayableCount = 4;
    void SetCostume(u32 character, i32 costume)
    {
        if (character < kPlayableCount)
            m_aiCostumes[character] = costume;
    }
    i32 GetCostume(u32 character) const { return character < kPlayableCount ? m_aiCostumes[character] : 0; }

    // Stores the flag and publishes it; acquiring applies the upgrade's side effect (the next tier
    // made available and enabled, upgrade 9 gives Sprint), unlocks achievement 9; then the values
    // and the completion are refreshed.
    void SetUpgrade(u32 upgrade, bool acquired);
    bool IsUpgradeAcquired(u32 upgrade) const { return upgrade < kUpgradeCount && m_abUpgradeAcquired[upgrade]; }
    void ClearUpgrades();
    // A saved game's flags as they were, with no side effect (no tier opened, no achievement).
    void RestoreUpgradeFlags(u32 upgrade, bool acquired, bool forSale, bool isNew)
    {
        if (upgrade >= kUpgradeCount)
            return;
        m_abUpgradeAcquired[upgrade] = acquired;
        m_abUpgradeAvailable[upgrade] = forSale;
        m_abUpgradeEnabled[upgrade] = isNew;
    }
    // After a saved game is applied: the abilities by their rule, every upgrade's " Acquired", then
    // the other values (districts, colour, maxima, character).
    void PublishRestored();
    // A first costume of the second set (5 to 8) cannot be kept: every character goes back to its
    // default, and the scene's player takes its default look. Others keep all four. True when the
    // costumes were reset.
    bool ResetSecondSetCostumes();
    // A level above the highest visited one is kept and a save asked for ("Set Max Level Visited").
    void RaiseMaximum(i32 value);
    f32 GetCompletion() const { return m_fCompletion; }
    // The character the player controls, kept with the slot beside the character type.
    void SetSelectedCharacter(u32 character) { m_uSelectedCharacter = character; }
    u32 GetSelectedCharacter() const { return m_uSelectedCharacter; }
    // Character types from kFirstNpc; others are ignored.
    void SetNpcUnlocked(i32 character, bool unlocked)
    {
        const i64 index = i64(character) - kFirstNpc;
        if (index >= 0 && index < i64(kCharacterCount - kFirstNpc))
            m_abNpcs[index] = unlocked;
    }
    bool IsNpcUnlocked(i32 character) const
    {
        const i64 index = i64(character) - kFirstNpc;
        return index >= 0 && index < i64(kCharacterCount - kFirstNpc) && m_abNpcs[index];
    }
    // The shop's available flag and its enabled companion.
    void MakeUpgradeAvailable(u32 upgrade)
    {
        if (upgrade < kUpgradeCount)
            m_abUpgradeAvailable[upgrade] = m_abUpgradeEnabled[upgrade] = true;
    }
    bool IsUpgradeAvailable(u32 upgrade) const { return upgrade < kUpgradeCount && m_abUpgradeAvailable[upgrade]; }
    bool IsUpgradeEnabled(u32 upgrade) const { return upgrade < kUpgradeCount && m_abUpgradeEnabled[upgrade]; }
    // The shop marks every upgrade seen when it closes.
    void ClearNewUpgrades()
    {
        for (bool& unseen : m_abUpgradeEnabled)
            unseen = false;
    }

    i32 GetHighestLevelVisited() const { return m_iHighestLevelVisited; }
    // Set by the world state's first return to a visited level; kept in the record.
    bool& WentBack() { return m_bWentBack; }
    void SetHighestLevelVisited(i32 level) { m_iHighestLevelVisited = level; }
    f32* GetPlayTimeCounter() { return &m_fPlayTime; }
    // The sum of the six weighted parts below (the root settings' weights); at 1 or more,
    // achievement 18. Nothing without root settings.
    void UpdateCompletion();
    // Each part with its weight applied; 0 without root settings.
    // Completed quests over the scene's quests (0 without any).
    f32 GetQuestsCompletion() const;
    // Hard currency picked up in levels 0 to 14 over the sum of their currency maxima.
    f32 GetCollectiblesCompletion() const;
    // Levels 0 to 14 whose forest is cared for, less one, over 14 (never below 0).
    f32 GetLevelsCompletion() const;
    // A quarter for each district whose forest is cared for.
    f32 GetVillageZonesCompletion() const;
    // A quarter for each district unlocked.
    f32 GetDistrictsCompletion() const;
    // Acquired upgrades over the 18 the completion counts (all but "Upgrade_06 Planage_2").
    f32 GetUpgradesCompletion() const;
    // The player's global values (maxima by acquired upgrades, Ferrin, colour, character, the
    // all-upgrades flags), declared on first use; maxima are 0 without root settings.
    void PublishValues();
    // Forest care: cleansed batches of levels 0 to 14, then of districts 0 to 3 (a level index 15
    // to 18 reads the district counts). A batch that completes its level asks for a save ("Level
    // Fully Healed") and refreshes the completion; a level cared for counts no more batches.
    static constexpr u32 kCareLevels = 15;
    void AddCleansedBatch(u32 level);
    // The current level's, when it is a playable one.
    void AddCleansedBatchHere();
    u32 GetCleansedBatches(u32 index) const { return index < kCareLevels + kDistrictCount ? m_auCleansed[index] : 0; }
    void SetCleansedBatches(u32 index, u32 count)
    {
        if (index < kCareLevels + kDistrictCount)
            m_auCleansed[index] = count;
    }
    // Cleansed over the level's batch maximum of the root settings (more than 1 for a record that
    // holds more); 1 when the maximum is 0 (or there are no root settings).
    f32 GetLevelForestCare(u32 level) const;
    // The scene's current level's (1 outside the playable levels).
    f32 GetCurrentLevelForestCare() const;
    // The highest objective reached: only ever raised, and each raise asks for a save ("Objective
    // Completed"). Kept with the slot.
    void RaiseHighestValue(u32 value);
    u32 GetHighestValue() const { return m_uHighestValue; }
    void SetHighestValue(u32 value) { m_uHighestValue = value; }
    // The shop shows the upgrade as new again.
    void MarkUpgradeNew(u32 upgrade)
    {
        if (upgrade < kUpgradeCount)
            m_abUpgradeEnabled[upgrade] = true;
    }
    // A district's cleansed batches over its maximum (the root settings' heal-step count of that
    // village zone), above 1 when more were healed, 1 when the maximum is 0 or there are no root
    // settings; 0 out of range.
    f32 GetDistrictForestCare(u32 district) const;
    // The spray colours 0 to 4 ("Red" 1 to "Rainbow" 4 come with the districts); others ignored.
    static constexpr u32 kSprayColourCount = 5;
    void SetSprayColourUnlocked(u32 colour, bool unlocked)
    {
        if (colour < kSprayColourCount)
            m_abSprayColours[colour] = unlocked;
    }
    bool IsSprayColourUnlocked(u32 colour) const { return colour < kSprayColourCount && m_abSprayColours[colour]; }
    // Challenge counters 0 to 4, never below 0; with every one at 10 or more, achievement 25.
    static constexpr u32 kChallengeCount = 5;
    void AddToChallengeCounter(u32 counter, i32 delta);
    u32 GetChallengeCounter(u32 counter) const { return counter < kChallengeCount ? m_auChallenge[counter] : 0; }
    void SetChallengeCounter(u32 counter, u32 value)
    {
        if (counter < kChallengeCount)
            m_auChallenge[counter] = value;
    }
    // One heal step of village sub-zone zone (0 to 3), counted with the districts' cleansed
    // batches (the saved counts); the count after it, 0 out of range. At the root settings' step
    // count for the zone (every step when it is 0) the zone heals: its counter notification, the
    // completion, a save. With every district cared for, achievement 16.
    u32 HealVillageZone(u32 zone);
    void SetVillageZoneHealed(u32 zone, bool healed = true)
    {
        if (zone < 4)
            m_abZoneHealed[zone] = healed;
    }
    bool IsVillageZoneHealed(u32 zone) const { return zone < 4 && m_abZoneHealed[zone]; }
    // The current village (0 to 4) and one flower counter per village, raised and lowered by the
    // corruption controllers; a counter never goes below 0. Others are ignored and read as 0.
    static constexpr u32 kVillageCount = 5;
    void SetCurrentVillage(u32 village) { m_uCurrentVillage = village < kVillageCount ? village : m_uCurrentVillage; }
    u32 GetCurrentVillage() const { return m_uCurrentVillage; }
    u32 GetVillageFlowers(u32 village) const { return village < kVillageCount ? m_auVillageFlowers[village] : 0; }
    void AddVillageFlowers(u32 village, u32 count)
    {
        if (village < kVillageCount)
            m_auVillageFlowers[village] += count;
    }
    void RemoveVillageFlowers(u32 village, u32 count)
    {
        if (village < kVillageCount)
            m_auVillageFlowers[village] -= count < m_auVillageFlowers[village] ? count : m_auVillageFlowers[village];
    }
    // "ACH_TIKLINIZER_RAINBOW": ten of each of five, challenges or village flowers.
    static constexpr u32 kRainbowAchievement = 25;
    // Every village holds 10 flowers or more: the rainbow achievement is unlocked.
    bool CheckFlowerAchievement();
    // Sleeper index (0 to 2) awake; whether all three are.
    bool SetTrioFlag(u32 index)
    {
        if (index < 3)
            m_abTrio[index] = true;
        return m_abTrio[0] && m_abTrio[1] && m_abTrio[2];
    }
    bool IsSleeperAwake(u32 index) const { return index < 3 && m_abTrio[index]; }
    // A restore: the flag as saved, without the achievement of the third.
    void RestoreSleeper(u32 index, bool awake)
    {
        if (index < 3)
            m_abTrio[index] = awake;
    }

private:
    u32 m_uStage = 0;
    bool m_abAbilities[kAbilityCount] = {};
    bool m_bAbilitiesDisabled = false;
    u32 m_uAbilityLocks = 0;
    bool m_abDistricts[kDistrictCount] = {};
    bool m_abCharacters[kCharacterCount] = {};
    bool m_abNpcs[kCharacterCount - kFirstNpc] = {};
    bool m_abUpgradeAcquired[kUpgradeCount] = {};
    bool m_abUpgradeAvailable[kUpgradeCount] = {};
    // Every upgrade is new until the shop has been seen once.
    bool m_abUpgradeEnabled[kUpgradeCount] = {true, true, true, true, true, true, true, true, true, true,
                                               true, true, true, true, true, true, true, true, true};
    bool m_bTiklinizerLost = false;
    bool m_bFastTravelBlocked = false;
    bool m_bFirstFerrin = false;
    bool m_abMiscFlags[kMiscCount] = {};
    bool m_bStoryFlagB = false;
    u32 m_auMiscCounters[kMiscCount] = {};
    u32 m_uCurrentCharacter = kStartCharacter;
    u32 m_uSelectedCharacter = 0;
    u32 m_uCurrentColour = 0;
    qIEntityCpnt* m_pCurrentEyeManager = nullptr;
    u8 m_auColours[kCharacterCount] = {};
    i32 m_aiCostumes[kPlayableCount] = {};
    f32 m_fCompletion = 0.0f;
    bool m_abZoneHealed[4] = {};
    bool m_abTrio[3] = {};
    u32 m_auCleansed[kCareLevels + kDistrictCount] = {};
    u32 m_auChallenge[kChallengeCount] = {};
    u32 m_uCurrentVillage = 0;
    u32 m_auVillageFlowers[kVillageCount] = {};
    bool m_abSprayColours[kSprayColourCount] = {true, false, false, false, false};
    i32 m_iHighestLevelVisited = -1;
    bool m_bWentBack = false;
    f32 m_fPlayTime = 0.0f;
    u32 m_uHighestValue = 0;
};

// The saves context owns the settings profile the game loaded and the three save slots, each a
// qCTkPlayerSaveData in "GameSave_1" to "GameSave_3", read and written through the saves manager.
// A slot that fails to read shows empty (reported naming its file) and is written again only
// after the player confirmed the overwrite.
class qCTkSavesSceneContext : public qCSavesSceneContext
{
    Q_META_CLASS(qCTkSavesSceneContext, 0x7A3C5E22u)

public:
    // The scene's context of exactly this class (the newest); null without one.
    static qCTkSavesSceneContext* Find(const qIGameScene* scene);
    static constexpr u32 kSlotCount = 3;

    qCTkSavesSceneContext();
    ~qCTkSavesSceneContext() override;

    void Attach(qIGameScene* scene) override;
    const qIMetaClass* GetProfileClass() const override;
    const qIMetaClass* GetSettingsClass() const override;
    const qIMetaClass* GetSlotClass() const override;
    u32 GetSlotCount() const override { return kSlotCount; }
    // "GameSave_1" to "GameSave_3".
    qCTString<qChar> GetSlotFileName(u32 slot) const override;
    // Every player datum back to its start: the profile's words, slot and achievements, the
    // settings' defaults, the three slots' fresh records. Nothing is written.
    void ResetData() override;

    void SetLoaded(bool loaded) { m_bLoaded = loaded; }
    bool IsLoaded() const { return m_bLoaded; }
    void SetCurrentSlot(u32 slot) { m_uCurrentSlot = slot < kSlotCount ? slot : 0; }
    u32 GetCurrentSlot() const { return m_uCurrentSlot; }
    // Queues a read of the player profile (its last slot becomes the current one), then of every
    // slot.
    void Reload();
    // Reads the slot's file again into its save data, at once. Not while any request is queued or
    // under way (false): a save of the slot still queued would then write the older file's game
    // back over the one held.
    bool ReloadSlot(u32 slot);
    // Null before Attach.
    qCTkPlayerProfile* GetPlayerProfile() const;
    // A profile file that is there but could not be read: it is never written over.
    bool IsProfileUnreadable() const { return m_bProfileUnreadable; }
    // Whether the reads of every slot have come back (whatever their result).
    bool AreSlotsRead() const { return m_uSlotsRead == (1u << kSlotCount) - 1; }
    // A slot read back with data; false before its read came back and after a failed read.
    bool IsSlotUsed(u32 slot) const { return slot < kSlotCount && m_abUsed[slot]; }
    // The slot's save data was filled from elsewhere (a save file read straight in): it holds a
    // game.
    void MarkSlotUsed(u32 slot)
    {
        if (slot < kSlotCount)
            m_abUsed[slot] = true;
    }
    // A slot whose file is there but could not be read.
    bool IsSlotUnreadable(u32 slot) const { return slot < kSlotCount && m_abUnreadable[slot]; }
    // The slot's save data; null out of range.
    qCTkPlayerSaveData* GetSaveData(u32 slot) const;
    // Queues the write of one record: mode 0 the player profile, 1 the settings profile, 2 a slot
    // (the current one for -1) from its save data. Refused (false, logged) for a profile or a slot
    // whose file failed to read (a slot: and has not been confirmed for overwriting since).
    bool Save(u32 mode, bool notify, i32 slot);
    // The player chose to overwrite the slot: its next save may replace the unreadable file.
    void ConfirmOverwrite(u32 slot)
    {
        if (slot < kSlotCount)
            m_abUnreadable[slot] = false;
    }
    u32 GetSaveCount() const { return m_uSaveCalls; }
    // The settings profile is the one the engine context made at Attach; only while attached.
    qCTkSettingsProfile& GetSettingsProfile() { return *FindSettingsProfile(); }
    // Null before Attach.
    qCTkSettingsProfile* FindSettingsProfile() const;
    // Queues the settings profile's save to "Settings.ob" in the saves folder (durable write,
    // backup copy) behind the requests already queued; the game scene's SaveSettingsProfile is
    // the game's way in.
    void QueueSettingsSave();
    // Queues a read of "Settings.ob" into the settings profile; a profile read is applied by the
    // game scene when it comes back.
    void QueueSettingsLoad();
    // The menus' entry points: the settings profile's save queued; everything read again and, when
    // the player profile could be read, the settings and player profiles written back.
    void SaveProfileNow() { Save(SaveTarget_Settings, true, -1); }
    void ReloadAll();
    // The settings saves carried out (written or failed).
    u32 GetSettingsSaveCount() const { return m_uSettingsSaves; }
    // The player profile's achievements; null before Attach.
    qCTkAchievementProgression* GetAchievementProgression() const;

private:
    void OnRequestFinished(qSSaveRequest* request);
    void OnSettingsFinished(const qSSaveRequest& request);
    void OnProfileFinished(const qSSaveRequest& request);

    u32 m_uSettingsSaves = 0;
    u32 m_uSaveCalls = 0;
    u32 m_uSlotsRead = 0;
    bool m_abUsed[kSlotCount] = {};
    bool m_abUnreadable[kSlotCount] = {};
    bool m_bLoaded = false;
    bool m_bProfileUnreadable = false;
};
