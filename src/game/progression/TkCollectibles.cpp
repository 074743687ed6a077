// The collectible context (TkProgressionContexts.h) and the collected-item record.
#include "game/progression/TkProgressionContexts.h"

#include "entity/Entity.h"
#include "entity/gameplay/HitPoint.h"
#include "game/core/TkEnums.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkRootSettingsGo.h"
#include "game/player/TkAbilities.h"
#include "game/progression/TkCollectible.h"
#include "game/progression/TkPlayerProfile.h"
#include "game/progression/TkPlayerSaveData.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

#include <algorithm>

namespace
{
// Passed to the class registration below, so the record carries its own version in the meta class.
void FillCollectedInfo(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCTkCollectedCollectibleInfo::kVersionMajor,
                                                 qCTkCollectedCollectibleInfo::kVersionMinor);
}

// A context without a scene and a scene of another class both come back as null, since
// dynamic_cast passes null through; callers need one test for both cases.
qCTkGameScene* TkSceneOfContext(const qIGameSceneContext& context)
{
    return dynamic_cast<qCTkGameScene*>(context.GetScene());
}

// The entity of the interactor that touched the collectible (null when it is no component).
qCEntity* InteractorEntity(const qCTkEntityCpntCollectible& collectible)
{
    // The interactor is only known by its interface, so this is a cross-cast that works on the
    // run-time type. A collectible nobody has touched yet has a null interactor and takes the same
    // null path.
    const auto* cpnt = dynamic_cast<const qIEntityCpnt*>(collectible.GetInteractor());
    return cpnt ? cpnt->GetEntity() : nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkCollectedCollectibleInfo, qISerializable, MetaClassOption_None, &FillCollectedInfo)

bool qCTkCollectedCollectibleInfo::Serialize(qISerializer& s)
{
    // The id comes first, then the level; this order is the stored layout. If the id fails, the
    // level is not attempted.
    return s.SerializeInt(m_iId, "") &&
           SerializeTkEnum<qSTkLevel>(s, m_eLevel, "qCTkCollectedCollectibleInfo", "m_eLevel");
}

// ---------------------------------------------------------------------------------------------

const char* qCTkCollectibleSceneContext::GetTypeName(i32 type)
{
    // Indexed directly by the type value, so the order of the names must follow the type values.
    static const char* const kNames[Type_Count] = {"Money", "Health", "Hard Currency",
                                                   "Tank",  "Health Upgrade", "Tank Upgrade"};
    return type >= 0 && type < Type_Count ? kNames[type] : "Unnamed collectible";
}

// Counts the records taken in one level; the list is in order of pickup, not sorted by level, so
// it is walked whole.
u32 qCTkCollectibleSceneContext::CountIn(const Items& items, u32 level)
{
    u32 count = 0;
    for (const qCTkCollectedCollectibleInfo& item : items)
        count += item.m_eLevel == level ? 1u : 0u;
    return count;
}

// Compares ids alone and ignores the level stored beside them, so an id must be unique within its
// list, not just within its level.
bool qCTkCollectibleSceneContext::Holds(const Items& items, i32 id)
{
    return std::any_of(items.begin(), items.end(), [id](const qCTkCollectedCollectibleInfo& item) { return item.m_iId == id; });
}

// Level 0 is also the answer when there is no scene or no current level, so a caller can't tell
// these cases from the real level 0.
u32 qCTkCollectibleSceneContext::CurrentLevel() const
{
    const qCTkGameScene* scene = TkSceneOfContext(*this);
    return scene && scene->HasCurrentLevel() ? scene->GetCurrentLevel() : 0;
}

// The chapter matters for hard currency only: id 7 in chapter 0 and id 7 in chapter 1 are two
// different items. Both upgrade kinds have one list for the whole game.
bool qCTkCollectibleSceneContext::IsCollected(i32 type, i32 id, u32 chapter) const
{
    switch (type)
    {
    case Type_HardCurrency:
        // The range test must stay on the left: it keeps an out-of-range chapter from indexing the
        // array.
        return chapter < kHardKinds && Holds(m_avHardCurrency[chapter], id);
    case Type_HealthUpgrade:
        return Holds(m_vHealthUpgrades, id);
    case Type_TankUpgrade:
        return Holds(m_vTankUpgrades, id);
    // Money, health and tank refills leave no record, so they never read as collected here and can
    // be picked up again.
    default:
        return false;
    }
}

bool qCTkCollectibleSceneContext::IsCollected(const qCTkEntityCpntCollectible& collectible) const
{
    return IsCollected(collectible.GetCollectibleType(), collectible.GetId(), collectible.GetChapter());
}

u32 qCTkCollectibleSceneContext::CountHardCurrency(u32 chapter, u32 level) const
{
    // A chapter or level out of range counts as 0 instead of failing.
    return chapter < kHardKinds && level < kLevels ? CountIn(m_avHardCurrency[chapter], level) : 0;
}

u32 qCTkCollectibleSceneContext::GetHardCurrencyAvailable(u32 chapter) const
{
    // The chapter is tested before the developer override, so an invalid chapter has nothing
    // available even with the override on.
    if (chapter >= kHardKinds)
        return 0;
    if (m_bDeveloperOverride)
        return kOverrideAmount;
    const u32 collected = m_avHardCurrency[chapter].GetCount();
    // The counts are unsigned, so the comparison comes first: 5 collected and 2 spent leave 3,
    // while a record with 5 collected and 7 spent gives 0 and doesn't wrap to a huge number.
    return collected > m_auSpent[chapter] ? collected - m_auSpent[chapter] : 0;
}

// Hands the content over by type: money and recorded items go to this context, while health and
// energy go to components of the entity that touched the item.
void qCTkCollectibleSceneContext::OnCollect(qCTkEntityCpntCollectible& collectible)
{
    const i32 type = collectible.GetCollectibleType();
    switch (type)
    {
    case Type_Money:
        // A negative amount gives nothing. Cast without the clamp, -5 would become 4294967291.
        AddMoney(u32(std::max(0, collectible.GetAmount())));
        break;
    case Type_Health:
        // Three things must hold for the refill to act: the interactor is a component, it has an
        // entity, and that entity has a hit point component.
        if (qCEntity* entity = InteractorEntity(collectible))
            if (auto* life = static_cast<qCEntityCpntHitPoint*>(entity->FindCpnt(qCEntityCpntHitPoint::GetStaticMetaClass())))
                life->Heal(collectible.GetAmountFloat());
        break;
    case Type_HardCurrency:
        AddHardCurrency(collectible.GetId(), collectible.GetChapter());
        break;
    case Type_Tank:
        if (qCEntity* entity = InteractorEntity(collectible))
            if (auto* tank = static_cast<qCTkEntityCpntAbilitiesManager*>(
                    entity->FindCpnt(qCTkEntityCpntAbilitiesManager::GetStaticMetaClass())))
                tank->AddEnergy(collectible.GetAmountFloat());
        break;
    case Type_HealthUpgrade:
        AddHealthUpgrade(collectible.GetId());
        break;
    case Type_TankUpgrade:
        AddTankUpgrade(collectible.GetId());
        break;
    default:
        // Settings take the type without a range test, so a bad value can get this far. The return
        // skips the taken flag below.
        qLogWarn("Collectibles: a collectible of id %d has the type %d, outside 0 to 5: nothing is given",
                 collectible.GetId(), type);
        return;
    }
    m_bTaken = true;
}

// The item is recorded first because everything after it reads the lists: the HUD count, the
// listeners, the chapter achievements and the completion.
void qCTkCollectibleSceneContext::AddHardCurrency(i32 id, u32 chapter)
{
    if (chapter >= kHardKinds)
        return;
    RecordHardCurrency(chapter, id);
    const u32 level = CurrentLevel();
    // Already includes the new item: with 4 items of this chapter and level held before, the HUD
    // shows 5. Spent currency is not subtracted here.
    const u32 count = CountHardCurrency(chapter, level);
    qCTkGameScene* scene = TkSceneOfContext(*this);
    const qCTkRootSettingsGo* root = scene ? scene->GetRootSettings() : nullptr;
    const i32 total = root && level < qCTkRootSettingsGo::kLevelCount ? root->GetLevel(level).m_iCurrencyMax : 0;
    qLogInfo("Collectibles: hard currency %u of %d", count, total);
    if (scene)
    {
        scene->GetHud().SetHardCurrency(count);
        scene->GetHud().PostCollectibleNotification(chapter);
    }
    // Called after the record is made, so a listener that asks IsCollected sees the new item.
    m_oListeners.Invoke();
    m_bChanged = true;
    TestChapterAchievements();
    if (qCTkProgressionSceneContext* progression = scene ? scene->GetProgressionSceneContext() : nullptr)
        progression->UpdateCompletion();
}

// Compares what is held of a chapter with the sum over its levels, whatever level the items were
// taken in.
void qCTkCollectibleSceneContext::TestChapterAchievements()
{
    qCTkGameScene* scene = TkSceneOfContext(*this);
    const qCTkRootSettingsGo* root = scene ? scene->GetRootSettings() : nullptr;
    qCTkAchievementProgression* achievements = scene ? scene->GetAchievementProgression() : nullptr;
    if (!achievements)
        return;
    for (u32 c = 0; c < kHardKinds; ++c)
    {
        // A chapter covers three consecutive levels: c = 1 sums levels 3, 4 and 5 and unlocks
        // achievement 12. The sum is 64 bits wide, so adding the 32-bit maxima can't overflow.
        i64 total = 0;
        for (u32 l = 3 * c; l < 3 * c + 3; ++l)
            total += root && l < qCTkRootSettingsGo::kLevelCount ? root->GetLevel(l).m_iCurrencyMax : 0;
        // A chapter whose levels hold no hard currency has nothing to complete.
        if (total > 0 && i64(m_avHardCurrency[c].GetCount()) >= total && !achievements->IsReached(11 + c))
            achievements->Unlock(11 + c);
    }
}

// Appends without looking for the id first, so a second call with the same id counts twice;
// IsCollected is the test to make beforehand.
void qCTkCollectibleSceneContext::RecordHardCurrency(u32 chapter, i32 id)
{
    if (chapter >= kHardKinds)
        return;
    const u32 level = CurrentLevel();
    m_avHardCurrency[chapter].Append(qCTkCollectedCollectibleInfo(id, level));
    qCTkGameScene* scene = TkSceneOfContext(*this);
    const qCTkRootSettingsGo* root = scene ? scene->GetRootSettings() : nullptr;
    // Equality, not "at least": with a maximum of 5, the fifth item requests the save and a sixth
    // would not. A non-null root implies a non-null scene, so the scene needs no test of its own.
    if (root && level < qCTkRootSettingsGo::kLevelCount &&
        i64(CountHardCurrency(chapter, level)) == i64(root->GetLevel(level).m_iCurrencyMax))
        scene->RequestSave(qCTkGameScene::SaveCollectibles);
}

// Only the list changes here; unlike hard currency, an upgrade triggers no HUD update, listener
// call or completion update.
void qCTkCollectibleSceneContext::AddHealthUpgrade(i32 id)
{
    m_vHealthUpgrades.Append(qCTkCollectedCollectibleInfo(id, CurrentLevel()));
}

void qCTkCollectibleSceneContext::AddTankUpgrade(i32 id)
{
    m_vTankUpgrades.Append(qCTkCollectedCollectibleInfo(id, CurrentLevel()));
}

void qCTkCollectibleSceneContext::AddMoney(u32 amount)
{
    // Saturates at the largest u32. With 4294967290 held and 10 added, only 5 fit, so the total
    // stops at 4294967295 and doesn't wrap round to a small number.
    m_uMoney += std::min(amount, ~u32(0) - m_uMoney);
    // The developer override keeps the HUD at its amount.
    if (qCTkGameScene* scene = TkSceneOfContext(*this))
        scene->GetHud().SetSoftCurrency(GetMoney());
}

// All or nothing: a false return leaves the money as it was. Under the developer override the
// spend succeeds and nothing is deducted.
bool qCTkCollectibleSceneContext::SpendMoney(u32 amount)
{
    if (m_bDeveloperOverride)
        return true;
    if (amount > m_uMoney)
    {
        qLogWarn("Collectibles: a spend of %u money is refused: %u held", amount, m_uMoney);
        return false;
    }
    // Can't go below zero, as larger amounts were refused above.
    m_uMoney -= amount;
    if (qCTkGameScene* scene = TkSceneOfContext(*this))
        scene->GetHud().SetSoftCurrency(m_uMoney);
    return true;
}

bool qCTkCollectibleSceneContext::SpendHardCurrency(u32 chapter, u32 amount)
{
    if (chapter >= kHardKinds)
        return false;
    if (m_bDeveloperOverride)
        return true;
    const u32 held = GetHardCurrencyAvailable(chapter);
    if (amount > held)
    {
        qLogWarn("Collectibles: a spend of %u hard currency of chapter %u is refused: %u held", amount, chapter, held);
        return false;
    }
    // Spending raises a counter and leaves the item records alone, so spent items still read as
    // collected. With 5 collected and 2 spent, 3 are available; spending 2 more makes 4 spent and
    // 1 available.
    m_auSpent[chapter] += amount;
    qCTkGameScene* scene = TkSceneOfContext(*this);
    // The HUD is touched only when the current level belongs to the chapter: level 4 / 3 = 1, so
    // only chapter 1 refreshes it there.
    if (scene && CurrentLevel() / 3 == chapter)
        scene->GetHud().SetHardCurrency(GetHardCurrencyAvailable(chapter));
    return true;
}

// Clears money, item lists and spent counters together, so no spent amount outlives the items it
// was counted against. Listeners are not called here.
void qCTkCollectibleSceneContext::Reset()
{
    m_uMoney = 0;
    for (u32 c = 0; c < kHardKinds; ++c)
    {
        m_avHardCurrency[c].Clear();
        m_auSpent[c] = 0;
    }
    m_vHealthUpgrades.Clear();
    m_vTankUpgrades.Clear();
}

// Mirrors ApplyFrom field by field. A new saved field has to be added in both, and in Reset, or it
// is lost or carried over between games.
void qCTkCollectibleSceneContext::GatherInto(qCTkPlayerProgressionData& record) const
{
    record.m_uMoney = m_uMoney;
    for (u32 c = 0; c < kHardKinds; ++c)
    {
        record.m_avHardCurrency[c] = m_avHardCurrency[c];
        record.m_auHardCurrencySpent[c] = m_auSpent[c];
    }
    record.m_vHealthUpgrades = m_vHealthUpgrades;
    record.m_vTankUpgrades = m_vTankUpgrades;
}

void qCTkCollectibleSceneContext::ApplyFrom(const qCTkPlayerProgressionData& record)
{
    m_uMoney = record.m_uMoney;
    for (u32 c = 0; c < kHardKinds; ++c)
    {
        m_avHardCurrency[c] = record.m_avHardCurrency[c];
        m_auSpent[c] = record.m_auHardCurrencySpent[c];
    }
    m_vHealthUpgrades = record.m_vHealthUpgrades;
    m_vTankUpgrades = record.m_vTankUpgrades;
    // Last, so that listeners asking for collected states see the whole restored record and not a
    // half-filled one.
    m_oListeners.Invoke();
}
