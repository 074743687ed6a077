// The progression context's published values, upgrades, characters and completion
// (TkProgressionContexts.h).
#include "game/progression/TkProgressionContexts.h"
#include "game/progression/TkPlayerSaveData.h"

#include "entity/GlobalEntityValueSceneContext.h"
#include "game/core/TkEnums.h"
#include "game/core/TkGameScene.h"
#include "game/hud/TkHud.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/player/TkCharacterController.h"
#include "game/quests/TkQuestController.h"
#include "game/quests/TkQuestSceneContext.h"
#include "kernel/system/Log.h"

#include <algorithm>
#include <string>

namespace
{
// Ids under which progression state is published to the global entity values. An id marked "+
// index" is a base: the index is added to it, so upgrade 3 is 0x14D184CA + 3 = 0x14D184CD.
// ValueCurrentCharacter sits directly below the character range, so character 0 is ValueCharacter
// itself. An id must keep the type that DeclareAll gives it.
enum : i32
{
    ValueMaxInventory = 0x14ED58F4,
    ValueMaxHp = 0x14ED58F3,
    ValueMaxTank = 0x14ED58F2,
    ValueFirstFerrin = 0x150E5B18,
    ValueSprayColour = 0x14E80726, // + colour, 0 to 4
    ValueCurrentColour = 0x1534727D,
    ValueAllAvailableAcquired = 0x15245024,
    ValueAllAcquired = 0x15245034,
    ValueCharacter = 0x15610729, // + character, 0 to 3
    ValueCurrentCharacter = 0x15610728,
    ValueUpgradeAcquired = 0x14D184CA, // + upgrade, 0 to 18
    ValueDistrictUnlocked = 0x14FCCB2A, // + district, 0 to 3
    ValueAbilityEnabled = 0x14D1848F,   // + ability, 0 to 4
};
constexpr u32 kColourCount = 5;
constexpr u32 kCharacterValueCount = 4;

// Null when the context has no scene or the scene is of another type, so callers test the result
// before using it.
qCTkGameScene* TkScene(const qIGameSceneContext& context)
{
    return dynamic_cast<qCTkGameScene*>(context.GetScene());
}

// The level's batch maximum of the root settings (0 without them).
i32 CorruptionBatchMax(const qCTkGameScene* scene, u32 level)
{
    // A level past the table also gives 0. The care functions read 0 as "nothing to cleanse",
    // which counts as fully cared for.
    const qCTkRootSettingsGo* root = scene ? scene->GetRootSettings() : nullptr;
    return root && level < qCTkRootSettingsGo::kLevelCount ? root->GetLevel(level).m_iCorruptionBatchMax : 0;
}

// Ten of each of the counters unlock the rainbow achievement; true when they are there.
template <u32 N>
bool UnlockRainbowWhenTenEach(const qIGameSceneContext& context, const u32 (&counts)[N])
{
    // The array size is deduced from the argument, so the whole array is tested. Counts of 10, 12
    // and 9 fail on the 9.
    for (u32 c : counts)
        if (c < 10)
            return false;
    // The result depends on the counters alone: without a game scene it is still true, but no
    // achievement is unlocked.
    if (qCTkGameScene* scene = TkScene(context))
        scene->UnlockAchievement(qCTkProgressionSceneContext::kRainbowAchievement);
    return true;
}

constexpr const char* kGameIcon = "Editor\\Icon\\icon_Tk_game.png";
constexpr const char* kUpgradeIcon = "Editor\\Icon\\16-tool-a.png";
constexpr const char* kPadIcon = "Editor\\Icon\\16-pad.png";
constexpr const char* kColourIcon = "Editor\\Icon\\particle-16.png";
constexpr const char* kDistrictIcon = "Editor\\Icon\\icon_level_master_16.png";

void Declare(qCGlobalEntityValueSceneContext& values, i32 id, const std::string& label, const qCEntityValueUnion& value,
             const char* icon)
{
    // An id that already exists is left alone and keeps its current value. This is what lets the
    // publishing methods call DeclareAll before they write, however often they run.
    if (!values.FindValue(id))
        values.DeclareValue(id, value, qCTStringRef<qChar>(label.c_str()), qCTStringRef<qChar>(icon));
}

// The initial value passed here also fixes the type: bool for flags, i32 for counts, f32 for
// health and the current character. Later SetValue calls pass the same types.
void DeclareAll(qCGlobalEntityValueSceneContext& values)
{
    for (u32 a = 0; a < qCTkProgressionSceneContext::kAbilityCount; ++a)
        Declare(values, ValueAbilityEnabled + i32(a), std::string(qSTkAbilities::GetLabel(a)) + " Enabled",
                qCEntityValueUnion(false), kGameIcon);
    Declare(values, ValueMaxInventory, "Current Upgrade : Max Nb Objects Inventory", qCEntityValueUnion(i32(0)), kGameIcon);
    Declare(values, ValueMaxHp, "Current Upgrade : Max Hp", qCEntityValueUnion(0.0f), kGameIcon);
    Declare(values, ValueMaxTank, "Current Upgrade : Max Tank Level", qCEntityValueUnion(i32(0)), kGameIcon);
    Declare(values, ValueFirstFerrin, "First Ferrin Encountered", qCEntityValueUnion(false), kPadIcon);
    for (u32 i = 0; i < kColourCount; ++i)
        Declare(values, ValueSprayColour + i32(i), std::string("Spray Color : ") + qSTkSprayColors::GetLabel(i),
                qCEntityValueUnion(false), kColourIcon);
    Declare(values, ValueCurrentColour, "Current Color", qCEntityValueUnion(i32(0)), kColourIcon);
    Declare(values, ValueAllAvailableAcquired, "All Available Upgrades Acquired", qCEntityValueUnion(false), kPadIcon);
    Declare(values, ValueAllAcquired, "All Upgrades Acquired", qCEntityValueUnion(false), kPadIcon);
    for (u32 i = 0; i < kCharacterValueCount; ++i)
        Declare(values, ValueCharacter + i32(i), std::string("Current Character : ") + qSTkCharacterType::GetLabel(i),
                qCEntityValueUnion(false), kGameIcon);
    // A Float, as declared, although it carries a whole character number.
    Declare(values, ValueCurrentCharacter, "Current Character", qCEntityValueUnion(0.0f), kGameIcon);
    for (u32 u = 0; u < qCTkProgressionSceneContext::kUpgradeCount; ++u)
        Declare(values, ValueUpgradeAcquired + i32(u), std::string(qSTkUpgradeItems::GetLabel(u)) + " Acquired",
                qCEntityValueUnion(false), kUpgradeIcon);
    for (u32 d = 0; d < qCTkProgressionSceneContext::kDistrictCount; ++d)
        Declare(values, ValueDistrictUnlocked + i32(d), std::string(qSTkVillageDistricts::GetLabel(d)) + " Unlocked",
                qCEntityValueUnion(false), kDistrictIcon);
}

// The upgrades each ability puts on sale when it is unlocked (MegaHeal none).
struct SAbilityGrant
{
    // Only the first m_uCount entries are meaningful. The rest are zero-filled, and 0 is a real
    // upgrade number, so a loop over the whole array would put upgrade 0 on sale by mistake.
    u32 m_auUpgrades[4];
    u32 m_uCount;
};
// Indexed by ability number, so the row order must follow the ability enumeration. Of the tiered
// upgrades, the rows hold the first tier (0, 13, 16); the later ones (3, 14, 15, 17, 18) are
// opened by SetUpgrade.
constexpr SAbilityGrant kAbilityGrants[qCTkProgressionSceneContext::kAbilityCount] = {
    {{7, 8, 13, 16}, 4}, {{4, 6}, 2}, {{10, 11, 12}, 3}, {{0, 1, 2}, 3}, {{}, 0}};

// Every upgrade but "Upgrade_06 Planage_2" counts for the completion and its achievement.
constexpr u32 kUncountedUpgrade = 5;
} // namespace

// Only declares the values with their defaults. The context's real state reaches them through the
// publishing methods.
void qCTkProgressionSceneContext::Attach(qIGameScene* scene)
{
    qIGameSceneContext::Attach(scene);
    if (qCGlobalEntityValueSceneContext* values = GetGlobalValueContext(scene))
        DeclareAll(*values);
}

// Puts the state back to that of a new game, then shows it. The fields come first because the
// costume refresh, the HUD, the world state and the final publishing all work from them.
void qCTkProgressionSceneContext::Reset()
{
    m_uStage = 0;
    std::fill(std::begin(m_abAbilities), std::end(m_abAbilities), false);
    std::fill(std::begin(m_abDistricts), std::end(m_abDistricts), false);
    std::fill(std::begin(m_abCharacters), std::end(m_abCharacters), false);
    std::fill(std::begin(m_abNpcs), std::end(m_abNpcs), false);
    std::fill(std::begin(m_abUpgradeAcquired), std::end(m_abUpgradeAcquired), false);
    std::fill(std::begin(m_abUpgradeAvailable), std::end(m_abUpgradeAvailable), false);
    // Unlike the acquired and available flags, the enabled flags start as true.
    std::fill(std::begin(m_abUpgradeEnabled), std::end(m_abUpgradeEnabled), true);
    m_bTiklinizerLost = m_bFastTravelBlocked = m_bFirstFerrin = false;
    std::fill(std::begin(m_abMiscFlags), std::end(m_abMiscFlags), false);
    m_bStoryFlagB = false;
    std::fill(std::begin(m_auMiscCounters), std::end(m_auMiscCounters), 0u);
    m_uCurrentCharacter = kStartCharacter;
    m_uSelectedCharacter = m_uCurrentColour = 0;
    std::fill(std::begin(m_auColours), std::end(m_auColours), u8(0));
    std::fill(std::begin(m_aiCostumes), std::end(m_aiCostumes), 0);
    m_fCompletion = 0.0f;
    std::fill(std::begin(m_abZoneHealed), std::end(m_abZoneHealed), false);
    std::fill(std::begin(m_abTrio), std::end(m_abTrio), false);
    std::fill(std::begin(m_auCleansed), std::end(m_auCleansed), 0u);
    std::fill(std::begin(m_auChallenge), std::end(m_auChallenge), 0u);
    m_uCurrentVillage = 0;
    std::fill(std::begin(m_auVillageFlowers), std::end(m_auVillageFlowers), 0u);
    std::fill(std::begin(m_abSprayColours), std::end(m_abSprayColours), false);
    // Colour 0 stays unlocked because it is also the current colour after a reset.
    m_abSprayColours[0] = true;
    // Below level 0, so that a first visit to level 0 already counts as a raise in RaiseMaximum.
    m_iHighestLevelVisited = -1;
    m_bWentBack = false;
    m_fPlayTime = 0.0f;
    m_uHighestValue = 0;
    // The player and the HUD show the start character again.
    qCTkEntityCpntCharacterController::RefreshPlayerCostume(GetScene());
    if (qCTkGameScene* scene = TkScene(*this))
    {
        scene->GetHud().SetPlayerCharacterIcon(m_uCurrentCharacter);
        if (qCTkWorldStateSceneContext* world = scene->GetWorldStateSceneContext())
            world->UpdateFirstReturnFlag(m_iHighestLevelVisited, m_bWentBack);
    }
    // Comes last, so that the values show the reset fields and not the earlier game's.
    PublishRestored();
}

// Recomputes the derived values from the flags and writes them together. It leaves out the
// "Enabled" values of the abilities and the "Acquired" values of the upgrades, which
// PublishAbilities, SetAbilityUnlocked, SetUpgrade and PublishRestored write.
void qCTkProgressionSceneContext::PublishValues()
{
    qCGlobalEntityValueSceneContext* values = GetGlobalValueContext(GetScene());
    if (!values)
        return;
    DeclareAll(*values);
    const qCTkGameScene* scene = TkScene(*this);
    const qCTkRootSettingsGo* root = scene ? scene->GetRootSettings() : nullptr;
    const bool* has = m_abUpgradeAcquired;
    // Without root settings these zeros are what gets published.
    u32 inventory = 0, tank = 0;
    f32 hp = 0.0f;
    if (root)
    {
        // Upgrades 0 and 1 give the same size: element 0 is not used.
        inventory = has[3]            ? root->m_aMaxInventoryObjectsUpgrades[3]
                    : has[2]          ? root->m_aMaxInventoryObjectsUpgrades[2]
                    : has[1] || has[0] ? root->m_aMaxInventoryObjectsUpgrades[1]
                                      : root->m_uMaxInventoryObjects;
        // The highest tier owned decides, whatever the lower flags say. With 16 and 17 acquired
        // but not 18, the value is element 1; with none of them it is the base value.
        hp = f32(has[18]   ? root->m_aMaxHpUpgrades[2]
                 : has[17] ? root->m_aMaxHpUpgrades[1]
                 : has[16] ? root->m_aMaxHpUpgrades[0]
                           : root->m_uMaxHp);
        // Same rule for upgrades 13 to 15, which map to elements 0 to 2.
        tank = has[15]   ? root->m_aMaxTankLevelUpgrades[2]
               : has[14] ? root->m_aMaxTankLevelUpgrades[1]
               : has[13] ? root->m_aMaxTankLevelUpgrades[0]
                         : root->m_uMaxTankLevel;
    }
    // "matches" holds while the acquired and available flags agree for the upgrades seen so far.
    // An upgrade acquired without being available breaks it just as an available one not yet
    // acquired does.
    bool matches = true, any = false, all = true;
    for (u32 u = 0; u < kUpgradeCount; ++u)
    {
        matches = matches && m_abUpgradeAcquired[u] == m_abUpgradeAvailable[u];
        any = any || m_abUpgradeAcquired[u];
        all = all && m_abUpgradeAcquired[u];
    }
    values->SetValue(ValueMaxInventory, qCEntityValueUnion(i32(inventory)));
    values->SetValue(ValueMaxHp, qCEntityValueUnion(hp));
    values->SetValue(ValueMaxTank, qCEntityValueUnion(i32(tank)));
    values->SetValue(ValueFirstFerrin, qCEntityValueUnion(m_bFirstFerrin));
    // These flags tell which colour is selected, not which ones are unlocked. With colour 2
    // current, only the third flag is true.
    for (u32 i = 0; i < kColourCount; ++i)
        values->SetValue(ValueSprayColour + i32(i), qCEntityValueUnion(m_uCurrentColour == i));
    values->SetValue(ValueCurrentColour, qCEntityValueUnion(i32(m_uCurrentColour)));
    // The "any" part keeps this false at the start of a game, when nothing is available or
    // acquired and the two sets therefore agree.
    values->SetValue(ValueAllAvailableAcquired, qCEntityValueUnion(matches && any));
    values->SetValue(ValueAllAcquired, qCEntityValueUnion(matches && all));
    // At most one flag is true. A character number above 3 clears all four, and only
    // ValueCurrentCharacter still carries it.
    for (u32 i = 0; i < kCharacterValueCount; ++i)
        values->SetValue(ValueCharacter + i32(i), qCEntityValueUnion(m_uCurrentCharacter == i));
    values->SetValue(ValueCurrentCharacter, qCEntityValueUnion(f32(m_uCurrentCharacter)));
    for (u32 d = 0; d < kDistrictCount; ++d)
        values->SetValue(ValueDistrictUnlocked + i32(d), qCEntityValueUnion(m_abDistricts[d]));
}

// Works one way: a district is opened here but not closed again. The flag is set before
// UpdateCompletion, because GetDistrictsCompletion counts these flags.
void qCTkProgressionSceneContext::UnlockVillageDistrict(u32 district)
{
    if (district >= kDistrictCount)
        return;
    m_abDistricts[district] = true;
    if (qCGlobalEntityValueSceneContext* values = GetGlobalValueContext(GetScene()))
    {
        DeclareAll(*values);
        values->SetValue(ValueDistrictUnlocked + i32(district), qCEntityValueUnion(true));
    }
    UpdateCompletion();
}

// Setting the character already in play does nothing: no costume refresh, no write to the slot, no
// publishing.
void qCTkProgressionSceneContext::SetCurrentCharacter(u32 character)
{
    if (character == m_uCurrentCharacter)
        return;
    // Stored before the refresh, which is given only the scene and not the new character.
    m_uCurrentCharacter = character;
    // The player takes the new character's look, and the HUD its portrait.
    qCTkEntityCpntCharacterController::RefreshPlayerCostume(GetScene());
    if (qCTkGameScene* scene = TkScene(*this))
    {
        // The icon is set here directly, since PublishValues writes global values and does not
        // touch the HUD.
        scene->GetHud().SetPlayerCharacterIcon(character);
        // The slot in play keeps the character at once, not only at the next capture.
        if (qCTkSavesSceneContext* saves = scene->GetSavesSceneContext())
            if (qCTkPlayerSaveData* data = saves->GetSaveData(saves->GetCurrentSlot()))
                data->m_oPlayerProgression.m_eCharacterType = character;
    }
    PublishValues();
}

// A character out of range is not stored, but the costume refresh still runs.
void qCTkProgressionSceneContext::SetCharacterColour(u32 character, u8 colour)
{
    if (character < kCharacterCount)
        m_auColours[character] = colour;
    qCTkEntityCpntCharacterController::RefreshPlayerCostume(GetScene());
}

// Stores the flag, then passes the change on to the published values, the next tier, the HUD, the
// achievements and the completion. Removing an upgrade takes the same path but skips the next
// tier, the Sprint ability and the achievements.
void qCTkProgressionSceneContext::SetUpgrade(u32 upgrade, bool acquired)
{
    if (upgrade >= kUpgradeCount)
        return;
    m_abUpgradeAcquired[upgrade] = acquired;
    if (qCGlobalEntityValueSceneContext* values = GetGlobalValueContext(GetScene()))
    {
        DeclareAll(*values);
        // Written here because PublishValues does not cover the "Acquired" values.
        values->SetValue(ValueUpgradeAcquired + i32(upgrade), qCEntityValueUnion(acquired));
    }
    if (acquired)
    {
        // Each tier opens the next one.
        static const i32 kNextTier[kUpgradeCount] = {3, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                                     -1, -1, -1, 14, 15, -1, 17, 18, -1};
        // The chains are 0 to 3, 13 to 14 to 15, and 16 to 17 to 18; -1 means there is no next
        // tier. Acquiring 13 therefore opens 14 but not yet 15. Removing an upgrade does not
        // withdraw the tier it opened.
        if (kNextTier[upgrade] >= 0)
            MakeUpgradeAvailable(u32(kNextTier[upgrade]));
        // Upgrade 9 carries the Sprint ability. Removing the upgrade does not lock the ability
        // again.
        if (upgrade == 9)
            SetAbilityUnlocked(qSTkAbilities::Sprint, true);
    }
    if (qCTkGameScene* scene = TkScene(*this))
        scene->GetHud().PostUpgradeNotification(upgrade);
    // Runs after the next tier has been opened, so that "All Available Upgrades Acquired" is
    // judged against the new offer and not the one before this purchase.
    PublishValues();
    if (acquired)
        if (qCTkGameScene* scene = TkScene(*this))
        {
            scene->UnlockAchievement(9);
            bool all = true;
            // Upgrade 5 is passed over, so the other 18 of the 19 upgrades are enough.
            for (u32 u = 0; u < kUpgradeCount; ++u)
                all = all && (u == kUncountedUpgrade || m_abUpgradeAcquired[u]);
            if (all)
                scene->UnlockAchievement(17);
        }
    // Also needed on removal, because the upgrades' part of the completion can then go down.
    UpdateCompletion();
}

// Publishes the enabled rule for each ability, which can differ from the unlocked flag that
// SetAbilityUnlocked writes to the same ids. The later of the two writes is the one that stands.
void qCTkProgressionSceneContext::PublishAbilities()
{
    qCGlobalEntityValueSceneContext* values = GetScene() ? GetGlobalValueContext(GetScene()) : nullptr;
    if (!values)
        return;
    DeclareAll(*values);
    for (u32 a = 0; a < kAbilityCount; ++a)
        values->SetValue(ValueAbilityEnabled + i32(a), qCEntityValueUnion(IsAbilityPublishedEnabled(a)));
}

void qCTkProgressionSceneContext::SetAbilitiesDisabled(bool disabled)
{
    // Set before publishing, so that the abilities are published with the new state in place.
    m_bAbilitiesDisabled = disabled;
    PublishAbilities();
}

void qCTkProgressionSceneContext::SetCurrentEyeManager(qIEntityCpnt* manager)
{
    // The pointer is stored unchecked, null included, and the abilities are published again right
    // after it changes.
    m_pCurrentEyeManager = manager;
    PublishAbilities();
}

// Unlocking also puts the ability's upgrades on sale. Locking only clears the flag and its value:
// upgrades already offered stay on offer.
void qCTkProgressionSceneContext::SetAbilityUnlocked(u32 ability, bool unlocked)
{
    if (ability >= kAbilityCount)
        return;
    m_abAbilities[ability] = unlocked;
    // The flag itself, not the enabled rule: the grant is what level logic waits for.
    if (qCGlobalEntityValueSceneContext* values = GetScene() ? GetGlobalValueContext(GetScene()) : nullptr)
    {
        DeclareAll(*values);
        values->SetValue(ValueAbilityEnabled + i32(ability), qCEntityValueUnion(unlocked));
    }
    if (!unlocked)
        return;
    const SAbilityGrant& grant = kAbilityGrants[ability];
    // Bounded by the count and not by the array size. For ability 1 it offers upgrades 4 and 6 and
    // stops before the two unused zeros.
    for (u32 i = 0; i < grant.m_uCount; ++i)
        MakeUpgradeAvailable(grant.m_auUpgrades[i]);
    // Spray needs a colour to work with, so colour 0 is unlocked and selected along with it.
    // PublishValues then shows the selection in the colour values.
    if (ability == qSTkAbilities::Spray)
    {
        SetSprayColourUnlocked(0, true);
        m_uCurrentColour = 0;
        PublishValues();
    }
}

// Nothing but Reset clears this flag in the code here. Just the one value is written, as no other
// published value depends on it.
void qCTkProgressionSceneContext::SetFirstFerrinEncountered()
{
    m_bFirstFerrin = true;
    if (qCGlobalEntityValueSceneContext* values = GetScene() ? GetGlobalValueContext(GetScene()) : nullptr)
    {
        DeclareAll(*values);
        values->SetValue(ValueFirstFerrin, qCEntityValueUnion(true));
    }
}

void qCTkProgressionSceneContext::RaiseHighestValue(u32 value)
{
    // An equal value is no raise, so repeating the same value requests no further save.
    if (value <= m_uHighestValue)
        return;
    m_uHighestValue = value;
    if (qCTkGameScene* scene = TkScene(*this))
        scene->RequestSave(qCTkGameScene::SaveObjectiveCompleted);
}

f32 qCTkProgressionSceneContext::GetCurrentLevelForestCare() const
{
    const qCTkGameScene* scene = TkScene(*this);
    // Without a scene the level becomes kCareLevels, which fails the next test and gives 1.0, the
    // same answer as for a level that has no care count.
    const u32 level = scene ? scene->GetCurrentLevel() : kCareLevels;
    return level < kCareLevels ? GetLevelForestCare(level) : 1.0f;
}

u32 qCTkProgressionSceneContext::GetHealthValue(u32 upgrade) const
{
    const qCTkGameScene* scene = TkScene(*this);
    const qCTkRootSettingsGo* root = scene ? scene->GetRootSettings() : nullptr;
    if (!root || upgrade < 16 || upgrade > 18)
        return 0;
    // The test above keeps the index within 0 to 2: upgrade 17 reads element 1.
    return root->m_aMaxHpUpgrades[upgrade - 16];
}

// The root settings name these two tables the other way round: by their upgrades, the four-value
// one is the tank's and the three-value one the inventory's.
u32 qCTkProgressionSceneContext::GetTankValue(u32 index) const
{
    const qCTkGameScene* scene = TkScene(*this);
    const qCTkRootSettingsGo* root = scene ? scene->GetRootSettings() : nullptr;
    // Reads the same table that PublishValues uses for ValueMaxInventory, so a change to its
    // values affects both.
    return root && index < 4 ? root->m_aMaxInventoryObjectsUpgrades[index] : 0;
}

u32 qCTkProgressionSceneContext::GetInventoryValueMax() const
{
    const qCTkGameScene* scene = TkScene(*this);
    const qCTkRootSettingsGo* root = scene ? scene->GetRootSettings() : nullptr;
    // Element 2 is the top tier, the one that goes with upgrade 15.
    return root ? root->m_aMaxTankLevelUpgrades[2] : 0;
}

void qCTkProgressionSceneContext::SetSprayColour(i32 colour)
{
    // Negative numbers are refused before the cast to unsigned. A refused colour leaves the
    // current one in place and publishes nothing. Whether the colour is unlocked is not looked at.
    if (colour < 0 || u32(colour) >= kSprayColourCount)
        return;
    m_uCurrentColour = u32(colour);
    PublishValues();
}

// Publishes the whole state, for use after many fields have changed at once. All three steps are
// needed, since PublishValues alone would leave the ability and upgrade flags at their old values.
void qCTkProgressionSceneContext::PublishRestored()
{
    PublishAbilities();
    if (qCGlobalEntityValueSceneContext* values = GetScene() ? GetGlobalValueContext(GetScene()) : nullptr)
    {
        DeclareAll(*values);
        for (u32 u = 0; u < kUpgradeCount; ++u)
            values->SetValue(ValueUpgradeAcquired + i32(u), qCEntityValueUnion(m_abUpgradeAcquired[u]));
    }
    PublishValues();
}

bool qCTkProgressionSceneContext::ResetSecondSetCostumes()
{
    // Only the first entry decides. If it is 6, all costumes go back to 0 and the result is true;
    // if it is 4, nothing changes and the result is false.
    if (m_aiCostumes[0] < 5 || m_aiCostumes[0] > 8)
        return false;
    for (i32& costume : m_aiCostumes)
        costume = 0;
    qCTkEntityCpntCharacterController::RefreshPlayerCostume(GetScene());
    return true;
}

f32 qCTkProgressionSceneContext::GetDistrictForestCare(u32 district) const
{
    if (district >= kDistrictCount)
        return 0.0f;
    const qCTkGameScene* scene = TkScene(*this);
    const qCTkRootSettingsGo* root = scene ? scene->GetRootSettings() : nullptr;
    // A district with no heal steps, or a scene without root settings, counts as fully cared for.
    // This also keeps the division below from having a zero divisor.
    const i32 maximum = root ? root->m_aVillageZoneHealSteps[district] : 0;
    // m_auCleansed holds the levels first and the districts after them, hence the offset. With 3
    // of 4 steps done the care is 0.75; it is not capped at 1.
    return maximum <= 0 ? 1.0f : f32(m_auCleansed[kCareLevels + district]) / f32(maximum);
}

// Returns the new step count, which is at least 1 for a valid zone, so 0 tells the caller that the
// zone was out of range.
u32 qCTkProgressionSceneContext::HealVillageZone(u32 zone)
{
    if (zone >= kDistrictCount)
        return 0;
    const u32 count = ++m_auCleansed[kCareLevels + zone];
    qCTkGameScene* scene = TkScene(*this);
    const qCTkRootSettingsGo* root = scene ? scene->GetRootSettings() : nullptr;
    const i32 steps = root ? root->m_aVillageZoneHealSteps[zone] : 0;
    // Compares for equality so that the zone is reported healed once. With 3 steps, the third call
    // posts and saves, while a fourth only raises the count and refreshes the HUD. With 0 steps,
    // each call reports.
    if (steps == 0 || i32(count) == steps)
    {
        m_abZoneHealed[zone] = true;
        if (scene)
            scene->GetHud().PostCounterNotification(zone);
        // Done before the save is requested, so that the completion is already up to date by then.
        UpdateCompletion();
        if (scene)
            scene->RequestSave(qCTkGameScene::SaveVillageSubzoneHealed);
    }
    // Every step shows on the HUD's counters.
    if (scene)
        scene->RefreshHud();
    bool all = true;
    // Looks at the counts and not at m_abZoneHealed, so a district with no heal steps does not
    // hold the achievement back.
    for (u32 d = 0; d < kDistrictCount; ++d)
        all = all && GetDistrictForestCare(d) >= 1.0f;
    if (all && scene)
        scene->UnlockAchievement(16);
    return count;
}

// Clears the acquired flags only. Availability stays, and nothing is published or recomputed, so
// the global values keep the old state until the next publishing call.
void qCTkProgressionSceneContext::ClearUpgrades()
{
    for (bool& flag : m_abUpgradeAcquired)
        flag = false;
}

void qCTkProgressionSceneContext::RaiseMaximum(i32 value)
{
    // Starts from -1 after a reset. Going back to a level already passed neither lowers the record
    // nor requests a save.
    if (value <= m_iHighestLevelVisited)
        return;
    m_iHighestLevelVisited = value;
    if (qCTkGameScene* scene = TkScene(*this))
        scene->RequestSave(qCTkGameScene::SaveMaxLevelVisited);
}

namespace
{
// Null without a scene or settings. The completion parts then give 0, and UpdateCompletion keeps
// its last result.
const qCTkRootSettingsGo* CompletionRoot(const qCTkGameScene* scene)
{
    return scene ? scene->GetRootSettings() : nullptr;
}
} // namespace

f32 qCTkProgressionSceneContext::GetQuestsCompletion() const
{
    const qCTkGameScene* scene = TkScene(*this);
    const qCTkRootSettingsGo* root = CompletionRoot(scene);
    const qCTkQuestSceneContext* quests = scene ? scene->GetQuestSceneContext() : nullptr;
    if (!root || !quests)
        return 0.0f;
    qCTVector<qCTkEntityCpntQuestController*> all;
    quests->GetQuests(all);
    // Also prevents a division by zero below.
    if (all.IsEmpty())
        return 0.0f;
    u32 completed = 0;
    // A null entry is not completed but still counts in the total. With 3 of 12 quests completed
    // and a weight of 0.2, the part is 0.25 * 0.2 = 0.05.
    for (const qCTkEntityCpntQuestController* quest : all)
        completed += quest && quest->IsCompleted() ? 1 : 0;
    return f32(completed) / f32(all.GetCount()) * root->m_fCompletionWeightQuests;
}

f32 qCTkProgressionSceneContext::GetCollectiblesCompletion() const
{
    const qCTkGameScene* scene = TkScene(*this);
    const qCTkRootSettingsGo* root = CompletionRoot(scene);
    const qCTkCollectibleSceneContext* collectibles = scene ? scene->GetCollectibleSceneContext() : nullptr;
    if (!root || !collectibles)
        return 0.0f;
    // Each chapter's hard currency is found in its three levels.
    i64 found = 0;
    i64 available = 0;
    for (u32 level = 0; level < kCareLevels; ++level)
    {
        // The chapter follows from the level by whole division: levels 6, 7 and 8 belong to
        // chapter 2.
        found += collectibles->CountHardCurrency(level / 3, level);
        // A negative maximum counts as 0, so that it cannot reduce what the other levels offer.
        available += std::max(root->GetLevel(level).m_iCurrencyMax, 0);
    }
    return available > 0 ? f32(f64(found) / f64(available)) * root->m_fCompletionWeightCollectibles : 0.0f;
}

f32 qCTkProgressionSceneContext::GetLevelsCompletion() const
{
    const qCTkRootSettingsGo* root = CompletionRoot(TkScene(*this));
    if (!root)
        return 0.0f;
    u32 cared = 0;
    // A level with no corruption maximum has a care of 1.0 and is counted here from the start,
    // which is why one level is taken off in the result.
    for (u32 level = 0; level < kCareLevels; ++level)
        cared += GetLevelForestCare(level) >= 1.0f ? 1 : 0;
    // The part leaves one level out; with none cared for it would go below 0.
    return f32(cared > 0 ? cared - 1 : 0) / f32(kCareLevels - 1) * root->m_fCompletionWeightLevels;
}

f32 qCTkProgressionSceneContext::GetVillageZonesCompletion() const
{
    const qCTkRootSettingsGo* root = CompletionRoot(TkScene(*this));
    if (!root)
        return 0.0f;
    u32 cared = 0;
    for (u32 district = 0; district < kDistrictCount; ++district)
        cared += GetDistrictForestCare(district) >= 1.0f ? 1 : 0;
    // The 0.25 stands for one of four districts, so three cared for give 0.75 of the weight. It
    // has to change together with kDistrictCount.
    return f32(cared) * 0.25f * root->m_fCompletionWeightVillageZones;
}

f32 qCTkProgressionSceneContext::GetDistrictsCompletion() const
{
    const qCTkRootSettingsGo* root = CompletionRoot(TkScene(*this));
    if (!root)
        return 0.0f;
    u32 unlocked = 0;
    for (bool flag : m_abDistricts)
        unlocked += flag ? 1 : 0;
    // Uses the same fixed quarter per district as the village zones.
    return f32(unlocked) * 0.25f * root->m_fCompletionWeightDistricts;
}

f32 qCTkProgressionSceneContext::GetUpgradesCompletion() const
{
    const qCTkRootSettingsGo* root = CompletionRoot(TkScene(*this));
    if (!root)
        return 0.0f;
    u32 acquired = 0;
    // Leaves out the same upgrade as the achievement in SetUpgrade. The divisor is one less to
    // match, so 9 counted upgrades out of 18 give half the weight.
    for (u32 upgrade = 0; upgrade < kUpgradeCount; ++upgrade)
        acquired += upgrade != kUncountedUpgrade && m_abUpgradeAcquired[upgrade] ? 1 : 0;
    return f32(acquired) / f32(kUpgradeCount - 1) * root->m_fCompletionWeightUpgrades;
}

void qCTkProgressionSceneContext::UpdateCompletion()
{
    qCTkGameScene* scene = TkScene(*this);
    // This test also covers the scene: without one there is no root, so the scene can be used
    // below without a further check.
    if (!CompletionRoot(scene))
        return;
    // Each part is already multiplied by its weight. With every part full, the total is the sum of
    // the six weights, and that sum has to reach 1 for the achievement.
    m_fCompletion = GetQuestsCompletion() + GetCollectiblesCompletion() + GetLevelsCompletion() +
                    GetVillageZonesCompletion() + GetDistrictsCompletion() + GetUpgradesCompletion();
    if (m_fCompletion >= 1.0f)
        scene->UnlockAchievement(18);
}

f32 qCTkProgressionSceneContext::GetLevelForestCare(u32 level) const
{
    const i32 maximum = CorruptionBatchMax(TkScene(*this), level);
    // With 5 of 20 batches cleansed the care is 0.25. A maximum of 0, which also stands for
    // missing settings or an unknown level, gives 1.0.
    return maximum <= 0 ? 1.0f : f32(GetCleansedBatches(level)) / f32(maximum);
}

void qCTkProgressionSceneContext::AddCleansedBatch(u32 level)
{
    if (level >= kCareLevels)
        return;
    // A level cared for takes no more batches: no second notification, save or completion.
    const i32 maximum = CorruptionBatchMax(TkScene(*this), level);
    // With a maximum of 10, the tenth batch still passes and completes the level; the eleventh
    // stops here and the count stays at 10.
    if (maximum > 0 && m_auCleansed[level] >= u32(maximum))
        return;
    ++m_auCleansed[level];
    // A partly cleansed level changes nothing else, since GetLevelsCompletion counts only levels
    // whose care has reached 1.
    if (GetLevelForestCare(level) < 1.0f)
        return;
    qLogInfo("Progression: level %u's forest is cared for", level);
    if (qCTkGameScene* scene = TkScene(*this))
    {
        scene->GetHud().PostLevelCleanNotification(level);
        scene->RequestSave(qCTkGameScene::SaveLevelHealed);
        // Level 8 has no forest of its own to care for.
        bool all = true;
        // Stops at the first level still lacking care, so the clean-all notification is posted
        // only when the level just finished was the last one open.
        for (u32 other = 0; other < kCareLevels && all; ++other)
            all = other == 8 || GetLevelForestCare(other) >= 1.0f;
        if (all)
            scene->GetHud().PostCleanAllNotification();
    }
    UpdateCompletion();
}

void qCTkProgressionSceneContext::AddCleansedBatchHere()
{
    // Does nothing when the current level has no care count of its own.
    if (const qCTkGameScene* scene = TkScene(*this); scene && scene->GetCurrentLevel() < kCareLevels)
        AddCleansedBatch(scene->GetCurrentLevel());
}

void qCTkProgressionSceneContext::AddToChallengeCounter(u32 counter, i32 delta)
{
    if (counter >= kChallengeCount)
        return;
    // Computed in 64-bit signed numbers so that a decrease cannot wrap round: 3 with a delta of -5
    // gives -2, which is stored as 0.
    const i64 value = i64(m_auChallenge[counter]) + delta;
    m_auChallenge[counter] = value < 0 ? 0u : u32(value);
    // Only a raise can bring a counter up to ten, so decreases skip the check.
    if (delta > 0)
        UnlockRainbowWhenTenEach(*this, m_auChallenge);
}

// Applies the ten-of-each rule to the village flowers. It unlocks the same achievement as the
// challenge counters, so either set is enough.
bool qCTkProgressionSceneContext::CheckFlowerAchievement() { return UnlockRainbowWhenTenEach(*this, m_auVillageFlowers); }
