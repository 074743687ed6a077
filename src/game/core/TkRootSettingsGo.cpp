/*
 * Loads, saves and checks one object of global tuning and ties its resources to its time in a
 * scene. Serialize walks the members in a fixed order gated by the stored minor version, so the
 * sequence of its blocks is the file format. OnEnterScene loads what the stored references name
 * and hands the object to the game scene; OnExitScene undoes both. The exact test in Check depends
 * on the order of addition in GetCompletionWeightSum.
 */
#include "game/core/TkRootSettingsGo.h"

#include "game/core/TkGameScene.h"
#include "game_framework/CheckReport.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

#include <cstdio>

namespace
{
// Sets the version that Serialize writes at, so raising kVersionMinor goes together with a new
// from(n) block there. The cast is unchecked and relies on being handed a qCMetaClass.
void FillRootSettings(qIMetaClass* meta)
{
    auto* cls = static_cast<qCMetaClass*>(meta);
    cls->SetLabel("Tiklins root settings"_qs);
    cls->SetVersion(qCTkRootSettingsGo::kVersionMajor, qCTkRootSettingsGo::kVersionMinor);
}

// Serves the version 2 list and the version 6 legacy list, so a change here alters how both are
// stored.
bool ObjectVector(qISerializer& s, qCTVector<qCTkLoadingLevelItemDesc>& vector)
{
    return SerializeVectorWith(s, vector, [](qISerializer& ser, qCTkLoadingLevelItemDesc& item, const char* label) {
        return ser.SerializeObject(item, label);
    });
}

// Null when the object has no scene or a scene of another type; both callers test for it.
qCTkGameScene* GameSceneOf(const qCGameObject& object)
{
    return dynamic_cast<qCTkGameScene*>(object.GetScene());
}
} // namespace

qCTkRootSettingsGo::qCTkRootSettingsGo() : m_oSwitchByProfile(true)
{
    // Each level item's spawner pointer answers to this object and aims at entity spawners.
    for (qCTkLevelSettingsItemDesc& level : m_aLevels)
        level.m_oLevelSpawner.Reinit(this);
}

qCTkRootSettingsGo::~qCTkRootSettingsGo() = default;

// A failing step ends the call at once and leaves the members already read changed. New data
// belongs in a block of its own version after the existing ones, since an inserted or moved block
// shifts everything behind it in the stream.
bool qCTkRootSettingsGo::Serialize(qISerializer& s)
{
    if (!qCGameObject::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    // Written at the meta class's version, which a test may lower to write older files.
    const u32 minor = saving ? GetStaticMetaClass()->GetVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    // Blocks newer than the file are skipped and their members keep their values. Minor 4, for
    // example, takes the HUD block, credits, loading pictures and list, the legacy level and the
    // level array, and nothing after that.
    auto from = [&](u32 version) { return minor >= version; };
    // Members older versions stored are written too when an older version is written.
    if (minor < 9)
    {
        // When reading, this local just moves the stream past the block; when writing, its default
        // values fill it.
        qCTkHudSettingsDesc dropped;
        if (!s.SerializeObject(dropped, nullptr))
            return false;
    }
    if (from(1) && !s.SerializeObject(m_oCredits, nullptr))
        return false;
    if (from(2) && (!m_rDefaultLoadingPicture.Serialize(s) || !m_rDefaultLoadingPicture2.Serialize(s) ||
                    !ObjectVector(s, m_vLoadingLevels)))
        return false;
    // Version 3 stores this single record alone, version 4 both it and the array below, later
    // versions the array alone.
    if ((minor == 3 || minor == 4) && !s.SerializeObject(m_oLegacyLevelDesc, nullptr))
        return false;
    if (from(4) && !SerializeArray(s, m_aLevels))
        return false;
    if (minor == 6 && !ObjectVector(s, m_vLegacyLoadingLevels))
        return false;
    if (minor >= 7 && minor <= 14)
        for (qCResourceRef& picture : m_aLegacyPictures)
            if (!picture.Serialize(s))
                return false;
    // Picture 2 precedes picture 1 in the stream; swapping the calls would exchange them in
    // existing files.
    if (from(8) && (!m_rPicture2.Serialize(s) || !m_rPicture1.Serialize(s)))
        return false;
    if (from(10) && !s.SerializeInt(m_eRootMode, nullptr))
        return false;
    if (from(11) && (!s.SerializeUInt(m_uMaxTankLevel, nullptr) || !SerializeArray(s, m_aMaxTankLevelUpgrades) ||
                     !s.SerializeUInt(m_uMaxHp, nullptr) || !SerializeArray(s, m_aMaxHpUpgrades) ||
                     !s.SerializeUInt(m_uMaxInventoryObjects, nullptr) ||
                     !SerializeArray(s, m_aMaxInventoryObjectsUpgrades)))
        return false;
    if (from(12) && !SerializeArray(s, m_aUpgrades))
        return false;
    if (from(13) && !SerializeArray(s, m_aVillageZoneHealSteps))
        return false;
    if (from(14))
        for (qCLocalSentence& line : m_aShopLines)
            if (!line.Serialize(s))
                return false;
    if (from(16) &&
        (!s.SerializeFloat(m_fCompletionWeightQuests, nullptr) ||
         !s.SerializeFloat(m_fCompletionWeightCollectibles, nullptr) ||
         !s.SerializeFloat(m_fCompletionWeightLevels, nullptr) ||
         !s.SerializeFloat(m_fCompletionWeightVillageZones, nullptr) ||
         !s.SerializeFloat(m_fCompletionWeightDistricts, nullptr) ||
         !s.SerializeFloat(m_fCompletionWeightUpgrades, nullptr)))
        return false;
    // The ten texts are stored in two parts, slots 0 to 6 here and 7 to 9 under version 21, behind
    // m_oText2. A version 20 file fills seven and leaves three untouched. Raising the bound here
    // would break reading of existing files.
    if (from(17))
        for (u32 i = 0; i < 7; ++i)
            if (!m_aTexts[i].Serialize(s))
                return false;
    if (from(18) && !s.SerializeObject(m_oSwitchByProfile, nullptr))
        return false;
    if (from(19) && !s.SerializeFloat(m_fQuestHintInterval, nullptr))
        return false;
    if (from(20) && !m_oText2.Serialize(s))
        return false;
    if (from(21))
        for (u32 i = 7; i < 10; ++i)
            if (!m_aTexts[i].Serialize(s))
                return false;
    if (from(22) && !SerializeArray(s, m_aSkins))
        return false;
    return true;
}

// The base class enters first here and leaves last in OnExitScene. A resource member added here
// needs its release there.
void qCTkRootSettingsGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    m_oCredits.LoadResources();
    LoadPicture(m_rDefaultLoadingPicture2, m_pDefaultLoadingPicture2);
    LoadPicture(m_rDefaultLoadingPicture, m_pDefaultLoadingPicture);
    for (qCTkLoadingLevelItemDesc& item : m_vLoadingLevels)
    {
        LoadPicture(item.m_rLoadingPic, item.m_pLoadingPic);
        LoadPicture(item.m_rInGamePic, item.m_pInGamePic);
    }
    for (qCTkLevelSettingsItemDesc& level : m_aLevels)
        level.LoadResources();
    for (qCTkUpgradeItemDesc& upgrade : m_aUpgrades)
        upgrade.LoadResources();
    for (qCTkSkinItemDesc& skin : m_aSkins)
        skin.LoadResources();
    LoadPicture(m_rPicture2, m_pPicture2);
    LoadPicture(m_rPicture1, m_pPicture1);
    if (qCTkGameScene* scene = GameSceneOf(*this))
        scene->SetRootSettings(this);
    for (qCLocalSentence& line : m_aShopLines)
        line.AcquireResource();
    for (qCLocalSentence& text : m_aTexts)
        text.AcquireResource();
    m_oText2.AcquireResource();
}

void qCTkRootSettingsGo::OnSceneChanged()
{
    qIImmaterialGo::OnSceneChanged();
    for (qCGameCreditsLine* line : m_oCredits.m_vpLines)
        if (line)
            line->OnSceneChanged();
    for (qCTkLevelSettingsItemDesc& level : m_aLevels)
        level.m_oLevelSpawner._Reresolve();
}

void qCTkRootSettingsGo::OnExitScene()
{
    for (qCTexturePtr* picture : {&m_pDefaultLoadingPicture, &m_pDefaultLoadingPicture2, &m_pPicture1, &m_pPicture2})
        picture->Release();
    for (qCTkLoadingLevelItemDesc& item : m_vLoadingLevels)
    {
        item.m_pLoadingPic.Release();
        item.m_pInGamePic.Release();
    }
    // Unregisters just when the scene still points at this object; clearing without the test would
    // drop another settings object registered in the meantime.
    if (qCTkGameScene* scene = GameSceneOf(*this); scene && scene->GetRootSettings() == this)
        scene->SetRootSettings(nullptr);
    m_oCredits.UnloadResources();
    for (qCTkLevelSettingsItemDesc& level : m_aLevels)
        level.UnloadResources();
    for (qCTkUpgradeItemDesc& upgrade : m_aUpgrades)
        upgrade.UnloadResources();
    for (qCTkSkinItemDesc& skin : m_aSkins)
        skin.UnloadResources();
    for (qCLocalSentence& line : m_aShopLines)
        line.ReleaseResource();
    for (qCLocalSentence& text : m_aTexts)
        text.ReleaseResource();
    m_oText2.ReleaseResource();
    qIImmaterialGo::OnExitScene();
}

// Float addition rounds at each step, so another order can change the last bit and with it the
// result of Check. In this order the default weights 0.15, 0.3, 0.3, 0.1, 0.05 and 0.1 reach
// exactly 1.
f32 qCTkRootSettingsGo::GetCompletionWeightSum() const
{
    f32 sum = m_fCompletionWeightCollectibles;
    sum += m_fCompletionWeightQuests;
    sum += m_fCompletionWeightLevels;
    sum += m_fCompletionWeightVillageZones;
    sum += m_fCompletionWeightDistricts;
    sum += m_fCompletionWeightUpgrades;
    return sum;
}

// The pass is ignored, so a caller running several passes gets the entry from each. Weights adding
// up to 0.95 are reported as 95%, and a NaN sum is reported too, as it differs from 1.
void qCTkRootSettingsGo::Check(u32 pass, qCCheckReport& report)
{
    (void)pass;
    const f32 sum = GetCompletionWeightSum();
    if (sum == 1.0f)
        return;
    char message[64];
    std::snprintf(message, sizeof(message), "Total completion sum up to %g%%", double(sum * 100.0f));
    report.AddEntry(2, qCTStringRef<qChar>(message), this);
}

// The result refers to a list entry or a member of this object, so it must not be kept past a
// change of the list or the object's end.
const qCResourceRef& qCTkRootSettingsGo::FindLoadingPicture(const qCResourceRef* levelKey) const
{
    // An empty key, or an entry without a level, matches nothing.
    if (levelKey && !levelKey->IsEmpty())
        for (const qCTkLoadingLevelItemDesc& item : m_vLoadingLevels)
            if (!item.m_sLevelPath.IsEmpty() && item.m_sLevelPath == *levelKey)
                return item.m_rLoadingPic;
    return m_rDefaultLoadingPicture;
}

Q_META_CLASS_REGISTER(qCTkRootSettingsGo, qIImmaterialGo, MetaClassOption_NoCopy, &FillRootSettings)
