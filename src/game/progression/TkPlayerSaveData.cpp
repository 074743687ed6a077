/*
 * Moves one playthrough's progress between the live game scene, a plain progression record and a
 * serialized save slot. Gather copies scene values into the record and clamps several of them to
 * the ranges that Serialize accepts; Apply pushes them back, ending with the steps that depend on
 * the restored values. Serialize uses one code path for reading and writing, with the class's
 * minor version deciding which fields take part. The slot object pairs that record with the
 * scene's state save, and its capture and restore calls bind to a scene only while they run.
 * Object pointers resolved during that time are dropped before the scene is let go.
 */
#include "game/progression/TkPlayerSaveData.h"

#include "game/core/TkEnums.h"
#include "game/core/TkGameScene.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_framework/StateSave.h"
#include "entity/gameplay/Checkpoint.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

#include <algorithm>

namespace
{
constexpr const char* kClass = "qCTkPlayerProgressionData";

void FillProgression(qIMetaClass* meta)
{
    auto* cls = static_cast<qCMetaClass*>(meta);
    cls->SetLabel("Main Progression"_qs);
    // Serialize writes at the version registered here, so a new field needs a higher kVersionMinor
    // and a step of its own at the end of Serialize, guarded by that number.
    cls->SetVersion(qCTkPlayerProgressionData::kVersionMajor, qCTkPlayerProgressionData::kVersionMinor);
}

void FillSaveData(qIMetaClass* meta)
{
    auto* cls = static_cast<qCMetaClass*>(meta);
    cls->SetLabel("V3 Game Save"_qs);
    cls->SetVersion(1, 0);
    // Tools read both through the class; the game save refuses assignment (it owns scene state).
    Q_META_ATTRIBUTE(meta, qCTkPlayerSaveData, m_oPlayerProgression, NextMemberId());
    Q_META_ATTRIBUTE(meta, qCTkPlayerSaveData, m_oSceneSaveData, NextMemberId());
}

// T is deduced from both arguments and must agree, which is why callers pass 0u for u32 arrays and
// false for bool arrays; a plain 0 for a u32 array would not compile.
template <class T, u32 N>
void Fill(T (&values)[N], T value)
{
    std::fill(values, values + N, value);
}

} // namespace

// The record is copyable, as its defaulted copy operations say, while the slot class is registered
// with NoCopy to match its deleted ones.
Q_META_CLASS_REGISTER(qCTkPlayerProgressionData, qISerializable, MetaClassOption_None, &FillProgression)
Q_META_CLASS_REGISTER(qCTkPlayerSaveData, qISerializable, MetaClassOption_NoCopy, &FillSaveData)

void qCTkPlayerProgressionData::Reset()
{
    // The constructor relies on this method for the first values, because the members have no
    // initializers of their own. A new plain field left out here would start indeterminate, and
    // would stay so after loading an older file that lacks it.
    m_eCurrentLevel = 0;
    // 2 is the top of the 0 to 2 range that Serialize accepts. Both start equal, so the lowest
    // difficulty can later only be at or below the current one.
    m_eDifficulty = m_eLowestDifficulty = 2;
    m_sCheckpointName.Clear();
    Fill(m_abSceneFlags, false);
    m_uMoney = 0;
    for (auto& items : m_avHardCurrency)
        items.Clear();
    Fill(m_auHardCurrencySpent, 0u);
    m_vHealthUpgrades.Clear();
    m_vTankUpgrades.Clear();
    Fill(m_abAbilities, false);
    Fill(m_abUpgrades, false);
    Fill(m_abUpgradesAvailable, false);
    Fill(m_abUpgradesOffered, false);
    Fill(m_abDistrictsHealed, false);
    m_uSprayColor = 0;
    Fill(m_abDistrictsUnlocked, false);
    Fill(m_abPnjUnlocked, false);
    m_eMaxTravelLevel = 0;
    Fill(m_abMiscFlags, false);
    Fill(m_auLevelHealed, 0u);
    Fill(m_auDistrictHealed, 0u);
    Fill(m_auCounters, 0u);
    Fill(m_abSleepersWoken, false);
    m_bTiklinizerLost = m_bFastTravelAllowed = m_bFirstFerrinEncountered = false;
    m_eCharacterType = 1;
    m_bStoryFlagA = m_bStoryFlagB = false;
    m_fCompletion = m_fProgressValue = 0.0f;
    m_ePlayerCharacter = 0;
    Fill(m_auMiscCounters, 0u);
    m_uMaxObjective = 0;
}

// The order of the steps is the file format, so fields may not be moved. A step skipped for an
// older file leaves its field as it was before the call: a minor 10 file is read up to
// m_auDistrictHealed, and m_abSleepersWoken and all later fields keep their earlier values. A
// failure stops the remaining steps, but the fields already read stay changed.
bool qCTkPlayerProgressionData::Serialize(qISerializer& s)
{
    // Written at the registered version, so that older files can be made for tests and seeds.
    const u32 minor =
        s.IsSaving() ? GetStaticMetaClass()->GetClassVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    // Only reading is refused here. A read therefore goes on with minor 4 or more, and the guards
    // for minor 2 and 3 below matter only when writing at a lower registered version.
    if (!s.IsSaving() && minor <= 3)
    {
        qLogError("%s: version 1.%u is too old to be read", kClass, minor);
        return false;
    }
    // The record's enumerations are signed words.
    const auto level = [&](u32& value, const char* member) {
        return SerializeTkEnum(s, value, qSTkLevel::Count, kClass, member, true);
    };
    // The count is an exclusive bound: 3 accepts 0, 1 and 2. The member name is passed along for
    // the error report.
    const auto below = [&](u32& value, u32 count, const char* member) {
        return SerializeTkEnum(s, value, count, kClass, member, true);
    };
    bool ok = level(m_eCurrentLevel, "m_eCurrentLevel") && s.SerializeString(m_sCheckpointName, "") &&
              (minor < 2 || SerializeArray(s, m_abSceneFlags));
    // The oldest accepted record holds a retired array (written empty for its seeds).
    if (ok && minor == 4)
    {
        // Reading these 22 flags moves the serializer past them so that the next field starts at
        // the right place; the values themselves are dropped.
        bool retired[22] = {};
        ok = SerializeArray(s, retired);
    }
    if (ok && minor >= 3)
    {
        ok = s.SerializeUInt(m_uMoney, "");
        // Each chapter's item list is followed directly by its spent count, so the two cannot be
        // split into separate loops without changing the format. The ok in the condition ends the
        // loop at the first failure.
        for (u32 k = 0; ok && k < 5; ++k)
            ok = SerializeVector(s, m_avHardCurrency[k]) && s.SerializeUInt(m_auHardCurrencySpent[k], "");
        ok = ok && SerializeVector(s, m_vHealthUpgrades) && SerializeVector(s, m_vTankUpgrades);
    }
    // From here on each step has the same shape: a version too old for the field counts as success
    // without touching the stream, and an earlier failure keeps later steps from running.
    ok = ok && (minor < 5 || level(m_eMaxTravelLevel, "m_eMaxTravelLevel"));
    ok = ok && (minor < 6 || (SerializeArray(s, m_abAbilities) && SerializeArray(s, m_abUpgrades) &&
                              SerializeArray(s, m_abUpgradesAvailable) && SerializeArray(s, m_abDistrictsUnlocked)));
    ok = ok && (minor < 7 || (below(m_eDifficulty, 3, "m_eDifficulty") &&
                              below(m_eLowestDifficulty, 3, "m_eLowestDifficulty")));
    ok = ok && (minor < 8 || SerializeArray(s, m_abPnjUnlocked));
    ok = ok && (minor < 9 || SerializeArray(s, m_auLevelHealed));
    ok = ok && (minor < 10 || SerializeArray(s, m_auDistrictHealed));
    ok = ok && (minor < 11 || SerializeArray(s, m_abSleepersWoken));
    ok = ok && (minor < 12 || SerializeArray(s, m_auCounters));
    ok = ok && (minor < 13 || s.SerializeFloat(m_fCompletion, ""));
    // These fields came in together at minor 14 and share one guard; their order inside the group
    // is part of the format too.
    ok = ok && (minor < 14 || (SerializeArray(s, m_abUpgradesOffered) && SerializeArray(s, m_abDistrictsHealed) &&
                               below(m_uSprayColor, 5, "m_uSprayColor") && SerializeArray(s, m_abMiscFlags) &&
                               s.SerializeBool(m_bTiklinizerLost, "") && s.SerializeBool(m_bFastTravelAllowed, "") &&
                               s.SerializeBool(m_bFirstFerrinEncountered, "") &&
                               below(m_eCharacterType, qSTkCharacterType::Count, "m_eCharacterType") &&
                               s.SerializeBool(m_bStoryFlagA, "")));
    ok = ok && (minor < 15 || (s.SerializeBool(m_bStoryFlagB, "") &&
                               below(m_ePlayerCharacter, qSTkCharacterType::Count, "m_ePlayerCharacter")));
    ok = ok && (minor < 16 || s.SerializeFloat(m_fProgressValue, ""));
    ok = ok && (minor < 17 || SerializeArray(s, m_auMiscCounters));
    ok = ok && (minor < 18 || s.SerializeUInt(m_uMaxObjective, ""));
    // Each difficulty passes its own range check, yet the pair can still disagree: a file with
    // difficulty 1 and lowest 2 ends with both at 1. Writing leaves the record untouched.
    if (ok && !s.IsSaving())
        m_eLowestDifficulty = std::min(m_eLowestDifficulty, m_eDifficulty);
    return ok;
}

void qCTkPlayerProgressionData::Gather(const qCTkGameScene& scene)
{
    // Between levels there is no current one, so the level just left is recorded. An index outside
    // the enumeration becomes 0, as Serialize would otherwise fail the whole record.
    const u32 level = scene.HasCurrentLevel() ? scene.GetCurrentLevel() : scene.GetPreviousLevel();
    m_eCurrentLevel = level < qSTkLevel::Count ? level : 0;
    m_eDifficulty = std::min(scene.GetDifficulty(), 2u);
    // The difficulty must be clamped first, because it is the upper limit for the lowest one.
    m_eLowestDifficulty = std::min(scene.GetLowestDifficulty(), m_eDifficulty);
    // Cleared first, so that a scene without a current checkpoint does not keep the name from an
    // earlier Gather.
    m_sCheckpointName.Clear();
    if (const qCCheckpointSceneContext* checkpoints = scene.GetCheckpointSceneContext())
        if (checkpoints->GetCurrentCheckpoint())
            checkpoints->GetCurrentCheckpointName(m_sCheckpointName);
    // The scene's four flags are its tutorials already shown: each shows once per save.
    for (u32 t = 0; t < 4; ++t)
        m_abSceneFlags[t] = scene.IsTutorialShown(t);
    // This method sets the money, the hard currency and the upgrade items nowhere else. Without a
    // collectible context they keep what the record already held.
    if (const qCTkCollectibleSceneContext* collectibles = scene.GetCollectibleSceneContext())
        collectibles->GatherInto(*this);
    if (qCTkProgressionSceneContext* progression = scene.GetProgressionSceneContext())
    {
        for (u32 a = 0; a < 5; ++a)
            m_abAbilities[a] = progression->IsAbilityAcquired(a);
        for (u32 u = 0; u < 19; ++u)
        {
            m_abUpgrades[u] = progression->IsUpgradeAcquired(u);
            m_abUpgradesAvailable[u] = progression->IsUpgradeAvailable(u);
            m_abUpgradesOffered[u] = progression->IsUpgradeEnabled(u);
        }
        // Entry 0 comes with the spray; entries 1 to 4 are the healed village zones.
        m_abDistrictsHealed[0] = progression->IsAbilityAcquired(qSTkAbilities::Spray);
        for (u32 d = 0; d < 4; ++d)
        {
            m_abDistrictsUnlocked[d] = progression->IsVillageDistrictUnlocked(d);
            m_abDistrictsHealed[d + 1] = progression->IsVillageZoneHealed(d);
        }
        // Clamped to 4, the last value that Serialize's exclusive bound of 5 lets through.
        m_uSprayColor = std::min(progression->GetCurrentColour(), 4u);
        m_bFirstFerrinEncountered = progression->IsFirstFerrinEncountered();
        m_bTiklinizerLost = progression->IsTiklinizerLost();
        m_bFastTravelAllowed = progression->IsFastTravelBlocked();
        m_bStoryFlagB = progression->GetStoryFlagB();
        for (u32 i = 0; i < 4; ++i)
        {
            m_abMiscFlags[i] = progression->GetMiscFlag(i);
            m_auMiscCounters[i] = progression->GetMiscCounter(i);
        }
        // Both characters are limited to the last enumerator for the same reason as the colour:
        // one value out of range would fail the record.
        m_eCharacterType = std::min(progression->GetCurrentCharacter(), qSTkCharacterType::Count - 1);
        m_ePlayerCharacter = std::min(progression->GetSelectedCharacter(), qSTkCharacterType::Count - 1);
        m_fCompletion = progression->GetCompletion();
        m_fProgressValue = *progression->GetPlayTimeCounter();
        for (u32 l = 0; l < kPlayableLevels; ++l)
            m_auLevelHealed[l] = progression->GetCleansedBatches(l);
        // Levels and districts share one index range for cleansed batches: 0 to 14 are the
        // playable levels and 15 to 18 the districts, so district 2 is read at 17. Apply uses the
        // same offsets.
        for (u32 d = 0; d < 4; ++d)
            m_auDistrictHealed[d] = progression->GetCleansedBatches(kPlayableLevels + d);
        for (u32 c = 0; c < 5; ++c)
            m_auCounters[c] = progression->GetChallengeCounter(c);
        for (u32 n = 0; n < 16; ++n)
            m_abPnjUnlocked[n] = progression->IsNpcUnlocked(i32(qCTkProgressionSceneContext::kFirstNpc + n));
        for (u32 s = 0; s < 3; ++s)
            m_abSleepersWoken[s] = progression->IsSleeperAwake(s);
        m_bStoryFlagA = progression->WentBack();
        m_uMaxObjective = progression->GetHighestValue();
        // The scene's value is signed and the record's is not. Testing for a positive number
        // before the cast keeps a negative one from turning into a huge unsigned index; it is
        // stored as 0.
        const i32 highest = progression->GetHighestLevelVisited();
        m_eMaxTravelLevel = highest > 0 && u32(highest) < qSTkLevel::Count ? u32(highest) : 0;
    }
}

void qCTkPlayerProgressionData::Apply(qCTkGameScene& scene) const
{
    scene.SetLowestDifficulty(m_eLowestDifficulty);
    for (u32 t = 0; t < 4; ++t)
        scene.SetTutorialShown(t, m_abSceneFlags[t]);
    if (qCTkCollectibleSceneContext* collectibles = scene.GetCollectibleSceneContext())
        collectibles->ApplyFrom(*this);
    if (qCTkProgressionSceneContext* progression = scene.GetProgressionSceneContext())
    {
        // The saved flags as they were: restoring opens no tier and unlocks no achievement again.
        for (u32 a = 0; a < 5; ++a)
            progression->AcquireAbility(a, m_abAbilities[a]);
        for (u32 u = 0; u < 19; ++u)
            progression->RestoreUpgradeFlags(u, m_abUpgrades[u], m_abUpgradesAvailable[u], m_abUpgradesOffered[u]);
        for (u32 d = 0; d < 4; ++d)
        {
            progression->SetVillageDistrictUnlocked(d, m_abDistrictsUnlocked[d]);
            // Entry 0 is not written back: Gather derives it from the spray ability, which the
            // ability loop above has already restored.
            progression->SetVillageZoneHealed(d, m_abDistrictsHealed[d + 1]);
        }
        progression->SetCurrentColour(m_uSprayColor);
        // The setter takes no value, so it can only be called for a flag that is set.
        if (m_bFirstFerrinEncountered)
            progression->SetFirstFerrinEncountered();
        progression->SetTiklinizerLost(m_bTiklinizerLost);
        progression->SetFastTravelBlocked(m_bFastTravelAllowed);
        progression->SetStoryFlagB(m_bStoryFlagB);
        for (u32 i = 0; i < 4; ++i)
        {
            progression->SetMiscFlag(i, m_abMiscFlags[i]);
            progression->SetMiscCounter(i, m_auMiscCounters[i]);
        }
        progression->SetCurrentCharacter(m_eCharacterType);
        progression->SetSelectedCharacter(m_ePlayerCharacter);
        *progression->GetPlayTimeCounter() = m_fProgressValue;
        for (u32 l = 0; l < kPlayableLevels; ++l)
            progression->SetCleansedBatches(l, m_auLevelHealed[l]);
        for (u32 d = 0; d < 4; ++d)
            progression->SetCleansedBatches(kPlayableLevels + d, m_auDistrictHealed[d]);
        for (u32 c = 0; c < 5; ++c)
            progression->SetChallengeCounter(c, m_auCounters[c]);
        for (u32 n = 0; n < 16; ++n)
            progression->SetNpcUnlocked(i32(qCTkProgressionSceneContext::kFirstNpc + n), m_abPnjUnlocked[n]);
        for (u32 s = 0; s < 3; ++s)
            progression->RestoreSleeper(s, m_abSleepersWoken[s]);
        // The slot's own value, with no save asked for.
        progression->SetHighestValue(m_uMaxObjective);
        // This only raises the value: a saved 4 leaves a scene that has already reached 7 alone.
        if (i32(m_eMaxTravelLevel) > progression->GetHighestLevelVisited())
            progression->SetHighestLevelVisited(i32(m_eMaxTravelLevel));
        // The second costume set does not survive a restore; the record keeps no costumes.
        if (progression->ResetSecondSetCostumes())
            qLogInfo("Progression: the second costume set went back to the default costumes");
        // Publishing comes after all the values above are in place, and the completion update
        // follows it. The saved m_fCompletion is not pushed back; the context brings its own
        // figure up to date.
        progression->PublishRestored();
        progression->UpdateCompletion();
        // The flag goes in before the call below, which reads it and may set it through the
        // reference. The highest level must be restored by then as well, since it is the other
        // value compared.
        progression->WentBack() = m_bStoryFlagA;
        if (qCTkWorldStateSceneContext* world = scene.GetWorldStateSceneContext())
            world->UpdateFirstReturnFlag(progression->GetHighestLevelVisited(), progression->WentBack());
    }
}

bool qCTkPlayerSaveData::Serialize(qISerializer& s)
{
    // The record must come first in both directions. If it fails, the scene's state save is not
    // touched.
    return s.SerializeObject(m_oPlayerProgression, "m_oPlayerProgression") &&
           s.SerializeObject(m_oSceneSaveData, "m_oSceneSaveData");
}

void qCTkPlayerSaveData::Reset()
{
    m_oPlayerProgression.Reset();
    m_oSceneSaveData.Clear();
}

void qCTkPlayerSaveData::BindScene(qCGameScene* scene)
{
    // Binding the scene already bound changes nothing. A null scene comes down to an unbind.
    if (scene == m_pScene)
        return;
    UnbindScene();
    m_pScene = scene;
    if (scene)
        m_oSceneSaveData.Bind(scene);
}

void qCTkPlayerSaveData::UnbindScene()
{
    if (!m_pScene)
        return;
    // m_pScene marks whether a binding exists, so it is cleared last and a second call returns at
    // once.
    ReleaseScenePointers();
    m_oSceneSaveData.Unbind();
    m_pScene = nullptr;
}

void qCTkPlayerSaveData::ReleaseScenePointers()
{
    // Levels come and go between saves: a pointer resolved now would outlive its object.
    qCStateSave& states = m_oSceneSaveData.GetStateSave();
    for (qCMultiStateSaveEntry* entry : states.GetMultiEntries())
        if (entry)
            entry->m_oStore.Unresolve();
    // A mono entry holds a pointer to its store and one more for each item, so both levels have to
    // be walked. Entries and items may be null.
    for (qCMonoStateSaveEntry* entry : states.GetMonoEntries())
    {
        if (!entry)
            continue;
        entry->m_oStore.Unresolve();
        for (qCMonoStateSaveEntryItem* item : entry->GetItems())
            if (item)
                item->m_oObject.Unresolve();
    }
}

bool qCTkPlayerSaveData::CaptureSceneState(qCGameScene& scene)
{
    BindScene(&scene);
    // The level check comes first, so that Capture does not run for a scene without loaded levels
    // and the states captured earlier stay.
    const bool captured = !scene.GetLevelSet().GetLoadedPaths().IsEmpty() && m_oSceneSaveData.Capture();
    // Bound only while it works: the slot outlives none of the scene's levels, and may outlive the scene.
    UnbindScene();
    return captured;
}

u32 qCTkPlayerSaveData::ApplySceneState(qCGameScene& scene)
{
    qCStateSave& states = m_oSceneSaveData.GetStateSave();
    // With nothing saved the scene is not bound at all.
    if (states.GetMultiEntries().IsEmpty() && states.GetMonoEntries().IsEmpty())
        return 0;
    BindScene(&scene);
    u32 applied = 0;
    // The counting needs the binding and has to happen before UnbindScene drops the resolved
    // pointers. Each mono item with a state and a reachable object counts as one, and so does a
    // multi entry with a target: two reachable items and one multi entry give 3.
    for (qCMonoStateSaveEntry* entry : states.GetMonoEntries())
        if (entry)
            for (qCMonoStateSaveEntryItem* item : entry->GetItems())
                if (item && item->GetState() && item->m_oObject.Get())
                    ++applied;
    for (qCMultiStateSaveEntry* entry : states.GetMultiEntries())
        if (entry && entry->m_oStore.PeekTarget())
            ++applied;
    m_oSceneSaveData.Restore(false);
    UnbindScene();
    return applied;
}
