/*
 * Loads, saves and registers the HUD's settings records, and holds their texts and pictures while
 * the owning object is in a scene. Stored data is versioned by a minor number, and a reader takes
 * just the fields that number covers, so older data leaves later members at their defaults. On
 * entering a scene the settings object resolves its resources first and then hands itself to the
 * scene's HUD; on leaving it withdraws first and releases afterwards. The notification call takes
 * the same kind of item and passes it to that HUD.
 */
#include "game/screens/TkHudSettings.h"

#include "game/core/TkGameCalls.h"
#include "game/core/TkGameScene.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaConstraint.h"
#include "meta/MetaField.h"
#include "ui/game_states/WindowDesc.h"

// Arrays of picture references store each reference unlabelled.
static bool Serialize(qISerializer& s, qCResourceRef& ref)
{
    return ref.Serialize(s);
}

namespace
{
// The version set here is the one MinorOf hands back when saving. Raising T::kVersionMinor is
// therefore what makes a newly gated field get written; a gate above that number is skipped on
// save.
template <class T>
void FillVersioned(qIMetaClass* meta, const char* label)
{
    auto* cls = static_cast<qCMetaClass*>(meta);
    if (label)
        cls->SetLabel(qCTStringRef<qChar>(label));
    cls->SetVersion(T::kVersionMajor, T::kVersionMinor);
}

void FillNotificationItem(qIMetaClass* meta)
{
    FillVersioned<qCTkNotificationItemDesc>(meta, "Tiklins NotificationSettingsItemDesc");
}

void FillHudSettings(qIMetaClass* meta)
{
    FillVersioned<qCTkHudSettingsGo>(meta, "TiklinsHUD settings");
    SetClassCategory(meta, GetUiCategory());
}

// Registers one float member and gives it a lower bound of 0. The constraint is added only when
// registration returns an attribute.
template <auto Member>
void Duration(qIMetaClass* meta, u32 id, const qCTStringRef<qChar>& name)
{
    if (auto* attribute = RegisterMetaAttribute<qCTkHudSettingsDesc, Member>(meta, id, name))
        attribute->AddConstraint(new qCTMinMetaConstraint<f32>(0.0f));
}

void FillOldHudSettings(qIMetaClass* meta)
{
    using C = qCTkHudSettingsDesc;
    FillVersioned<C>(meta, "Tiklins Hud Settings !!!!!!! NOT USED ANYMORE !!!!!");
    if (auto* ratio = RegisterMetaAttribute<C, &C::m_cCriticalAmmoRatio>(meta, 0x140B85E3u, "m_cCriticalAmmoRatio"_qs))
        ratio->SetLabel("Critical life ratio"_qs);
    Duration<&C::m_fNewQuestShowDuration>(meta, 0x140B85E4u, "m_fNewQuestShowDuration"_qs);
    RegisterMetaAttribute<C, &C::m_cObjectifCompletedTextColors>(meta, 0x140B85E5u,
                                                                 "m_cObjectifCompletedTextColors"_qs);
    Duration<&C::m_fCompletedQuestShowDuration>(meta, 0x140B85E6u, "m_fCompletedQuestShowDuration"_qs);
    Duration<&C::m_fLifeShowMaxDuration>(meta, 0x140B85E7u, "m_fLifeShowMaxDuration"_qs);
    Duration<&C::m_fCriticalLife>(meta, 0x140B85E8u, "m_fCriticalLife"_qs);
    Duration<&C::m_fTiklinizerGaugeShowMaxDuration>(meta, 0x140B85E9u, "m_fTiklinizerGaugeShowMaxDuration"_qs);
    Duration<&C::m_fCollectibleShowMaxDuration>(meta, 0x140B85EAu, "m_fCollectibleShowMaxDuration"_qs);
}

// Null when the object has no scene or the scene is of another type, so callers test the result
// before reaching for the HUD.
qCTkGameScene* GameSceneOf(const qCGameObject& object)
{
    return dynamic_cast<qCTkGameScene*>(object.GetScene());
}

// The minor version to write (the meta class's, which a test may lower) or the one read.
u32 MinorOf(qISerializer& s, const qIMetaClass* meta, u32 typeId)
{
    return s.IsSaving() ? meta->GetVersion().m_u16Minor : s.GetClassVersion(typeId).m_uMinor;
}

// The order of the list is the stored order. It stops at the first failure, with the earlier
// values already overwritten, so a failed read leaves the record partly filled.
bool Floats(qISerializer& s, std::initializer_list<f32*> values)
{
    for (f32* value : values)
        if (!s.SerializeFloat(*value, nullptr))
            return false;
    return true;
}

// An empty reference leaves the slot as it was instead of clearing it; the unloading methods are
// what empty slots.
void ResolvePicture(const qCResourceRef& ref, qCTexturePtr& slot)
{
    if (!ref.IsEmpty())
        GetTextureLibrary().GetResource(ref, nullptr, slot);
}
} // namespace

// ------------------------------------------------------------------------------- notification item

bool qCTkNotificationItemDesc::Serialize(qISerializer& s)
{
    // Sentence and picture are in the data at every version. Minor 0 data ends there, leaving the
    // fallback text and the flag untouched.
    const u32 minor = MinorOf(s, GetStaticMetaClass(), kTypeId);
    if (!m_lsText.Serialize(s) || !m_rPicture.Serialize(s))
        return false;
    if (minor >= 1 && !s.SerializeString(m_sText, nullptr))
        return false;
    // At minor 1 this is true without reading anything, and the flag keeps its value.
    return minor < 2 || s.SerializeBool(m_bDisabled, nullptr);
}

// The returned reference points into this item or its sentence, so it must not outlive the item.
// Index -1 marks a sentence that was not set.
const qCTString<>& qCTkNotificationItemDesc::GetText() const
{
    return m_lsText.m_iIndex == -1 ? m_sText : m_lsText.GetText();
}

void qCTkNotificationItemDesc::LoadResources()
{
    m_lsText.AcquireResource();
    ResolvePicture(m_rPicture, m_pPicture);
}

// Counterpart of LoadResources: it gives back the sentence's text and empties the picture slot.
// Each load should be matched by one call here, as the enter and exit handlers of the owners do.
void qCTkNotificationItemDesc::UnloadResources()
{
    m_lsText.ReleaseResource();
    m_pPicture.Release();
}

// An empty picture reference is skipped by ResolvePicture, so an upgrade may have texts and no
// pictures.
void qCTkUpgradeItemDesc::LoadResources()
{
    m_lsUpgradeTextA.AcquireResource();
    m_lsUpgradeTextB.AcquireResource();
    m_lsUpgradeTextC.AcquireResource();
    ResolvePicture(m_rUpgradePictureA, m_pUpgradePictureA);
    ResolvePicture(m_rUpgradePictureB, m_pUpgradePictureB);
}

void qCTkUpgradeItemDesc::UnloadResources()
{
    m_lsUpgradeTextA.ReleaseResource();
    m_lsUpgradeTextB.ReleaseResource();
    m_lsUpgradeTextC.ReleaseResource();
    m_pUpgradePictureA.Release();
    m_pUpgradePictureB.Release();
}

// ------------------------------------------------------------------------------------ HUD settings

qCTkHudSettingsGo::~qCTkHudSettingsGo()
{
    // Covers an object destroyed while still loaded. After a normal exit m_bLoaded is already
    // false and this does nothing.
    ReleaseAll();
}

// The single list of notification arrays for both loading and releasing: 5 + 1 + 19 + 15 + 4 = 44
// items. An array added to the class must be added here too, or its texts and pictures are neither
// acquired nor released.
template <class F>
void qCTkHudSettingsGo::ForEachNotification(F&& f)
{
    for (qCTkNotificationItemDesc& item : m_aCollectibleNotifications)
        f(item);
    for (qCTkNotificationItemDesc& item : m_oCleanAllNotification)
        f(item);
    for (qCTkNotificationItemDesc& item : m_aUpgradeNotifications)
        f(item);
    for (qCTkNotificationItemDesc& item : m_aLevelCleanNotifications)
        f(item);
    for (qCTkNotificationItemDesc& item : m_aCounterNotifications)
        f(item);
}

// The order of these blocks is the stored layout, so new members go at the end behind a new minor
// number. For example, data at minor 7 is read up to m_fHudScale; every later test fails and the
// remaining members keep their defaults.
bool qCTkHudSettingsGo::Serialize(qISerializer& s)
{
    if (!qCGameObject::Serialize(s))
        return false;
    const u32 minor = MinorOf(s, GetStaticMetaClass(), kTypeId);
    auto from = [minor](u32 version) { return minor >= version; };
    // The critical life is an unsigned integer here, while the old record below stores a float in
    // the same position.
    if (from(1) && (!Floats(s, {&m_cCriticalAmmoRatio, &m_fNewQuestShowDuration}) ||
                    !::Serialize(s, m_cObjectifCompletedTextColors) ||
                    !Floats(s, {&m_fCompletedQuestShowDuration, &m_fLifeShowMaxDuration}) ||
                    !s.SerializeUInt(m_uCriticalLife, nullptr) ||
                    !Floats(s, {&m_fTiklinizerGaugeShowMaxDuration, &m_fCollectibleShowMaxDuration})))
        return false;
    if (from(2) && !::Serialize(s, m_cObjectifTextColors))
        return false;
    if (from(3) && (!s.SerializeString(m_sHudTextA, nullptr) || !s.SerializeString(m_sHudTextB, nullptr) ||
                    !s.SerializeString(m_sHudTextC, nullptr)))
        return false;
    if (from(4) && !Floats(s, {&m_fHudDurationE, &m_fHudDurationF}))
        return false;
    if (from(5) && !s.SerializeFloat(m_fHudDurationG, nullptr))
        return false;
    if (from(6) && (!::Serialize(s, m_cHudColorA) || !::Serialize(s, m_cHudColorB)))
        return false;
    if (from(7) && !s.SerializeFloat(m_fHudScale, nullptr))
        return false;
    // Versions 1.8 and 1.9 stored one notification per level before the arrays by kind came.
    if (minor == 8 || minor == 9)
    {
        // Reading moves the stream past the 15 items, whose content is then discarded. When saving
        // with the minor lowered to 8 or 9, 15 default items are written instead, which keeps that
        // layout whole.
        qCTkNotificationItemDesc dropped[15];
        if (!SerializeArray(s, dropped))
            return false;
    }
    if (from(8) && !s.SerializeFloat(m_fHudDurationH, nullptr))
        return false;
    // The stored order, A to D and then the flag, differs from the order of declaration in the
    // class.
    if (from(9) && (!Floats(s, {&m_fHudDurationA, &m_fHudDurationB, &m_fHudDurationC, &m_fHudDurationD}) ||
                    !s.SerializeBool(m_bHudFlag, nullptr)))
        return false;
    // Upgrades are stored before collectibles, unlike the order in which ForEachNotification
    // visits them; visiting order has no bearing on the format.
    if (from(10) && (!SerializeArray(s, m_aUpgradeNotifications) || !SerializeArray(s, m_aCollectibleNotifications) ||
                     !SerializeArray(s, m_oCleanAllNotification)))
        return false;
    if (from(11) && !SerializeArray(s, m_aLevelCleanNotifications))
        return false;
    if (from(12) && !SerializeArray(s, m_aHudColors))
        return false;
    if (from(13) && !SerializeArray(s, m_aHudPictures))
        return false;
    if (from(14) && !SerializeArray(s, m_aCounterNotifications))
        return false;
    // Data older than minor 15 ends successfully here with the second player's pictures left
    // empty.
    return !from(15) || SerializeArray(s, m_aHudPicturesB);
}

void qCTkHudSettingsGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    ForEachNotification([](qCTkNotificationItemDesc& item) { item.LoadResources(); });
    for (u32 i = 0; i < kQuestHintPictureCount; ++i)
        ResolvePicture(m_aHudPictures[i], m_aLoadedPictures[i]);
    // These share the loaded array with the quest hints, starting at slot 6: m_aHudPicturesB[0]
    // goes to slot 6 and m_aHudPicturesB[3] to slot 9. GetHudPicture counts on this layout.
    for (u32 i = 0; i < kPlayer2PictureCount; ++i)
        ResolvePicture(m_aHudPicturesB[i], m_aLoadedPictures[kQuestHintPictureCount + i]);
    // ReleaseAll does nothing until this is set.
    m_bLoaded = true;
    // Handed over with its pictures resolved: the HUD's hints take theirs at once.
    if (qCTkGameScene* scene = GameSceneOf(*this))
        scene->GetHud().SetSettings(this);
}

void qCTkHudSettingsGo::OnExitScene()
{
    qIImmaterialGo::OnExitScene();
    // Withdraws only if the HUD still holds this object, so settings registered later by another
    // object stay in place. It comes before ReleaseAll so that the HUD does not keep settings
    // whose pictures have been emptied.
    if (qCTkGameScene* scene = GameSceneOf(*this); scene && scene->GetHud().GetSettings() == this)
        scene->GetHud().SetSettings(nullptr);
    ReleaseAll();
}

// The flag makes a second call harmless, as happens when the destructor follows OnExitScene.
void qCTkHudSettingsGo::ReleaseAll()
{
    if (!m_bLoaded)
        return;
    ForEachNotification([](qCTkNotificationItemDesc& item) { item.UnloadResources(); });
    for (qCTexturePtr& picture : m_aLoadedPictures)
        picture.Release();
    m_bLoaded = false;
}

// Valid indices are 0 to 9; index 7, for example, is the second of the second player's pictures.
// The pointer leads to this object's own slot, so it must not be kept past OnExitScene, which
// empties the slot.
const qCTexturePtr* qCTkHudSettingsGo::GetHudPicture(u32 index) const
{
    if (index >= kQuestHintPictureCount + kPlayer2PictureCount || !m_aLoadedPictures[index].Get())
        return nullptr;
    return &m_aLoadedPictures[index];
}

// ------------------------------------------------------------------------------ old HUD settings

bool qCTkHudSettingsDesc::Serialize(qISerializer& s)
{
    if (!s.SerializeFloat(m_cCriticalAmmoRatio, nullptr))
        return false;
    // Minor 0 data holds the ratio alone, so reading stops successfully and the other members keep
    // their defaults.
    if (MinorOf(s, GetStaticMetaClass(), kTypeId) < 1)
        return true;
    return Floats(s, {&m_fNewQuestShowDuration}) && ::Serialize(s, m_cObjectifCompletedTextColors) &&
           Floats(s, {&m_fCompletedQuestShowDuration, &m_fLifeShowMaxDuration, &m_fCriticalLife,
                      &m_fTiklinizerGaugeShowMaxDuration, &m_fCollectibleShowMaxDuration});
}

// --------------------------------------------------------------------------------------- upgrades

bool qCTkUpgradeItemDesc::Serialize(qISerializer& s)
{
    // No version is consulted: all fields are in the data every time, in exactly this order. Flags
    // A and B sit between values C and D, unlike in the declaration, and the chain stops at the
    // first failure.
    return m_lsUpgradeTextA.Serialize(s) && m_lsUpgradeTextB.Serialize(s) && m_lsUpgradeTextC.Serialize(s) &&
           m_rUpgradePictureA.Serialize(s) && m_rUpgradePictureB.Serialize(s) &&
           s.SerializeUInt(m_uUpgradeValueA, nullptr) && s.SerializeUInt(m_uUpgradeValueB, nullptr) &&
           s.SerializeUInt(m_uUpgradeValueC, nullptr) && s.SerializeBool(m_bUpgradeFlagA, nullptr) &&
           s.SerializeBool(m_bUpgradeFlagB, nullptr) && s.SerializeUInt(m_uUpgradeValueD, nullptr) &&
           s.SerializeUInt(m_uUpgradeValueE, nullptr) && s.SerializeBool(m_bUpgradeFlagC, nullptr) &&
           s.SerializeUInt(m_uUpgradeValueF, nullptr);
}

// ------------------------------------------------------------------------------ notification call

bool qCTkNotificationGameCall::Serialize(qISerializer& s)
{
    return qIGameCall::Serialize(s) && s.SerializeObject(m_oItem, nullptr);
}

// Without a game scene nothing is queued. The item's text and picture were acquired when the call
// entered the scene.
void qCTkNotificationGameCall::Call()
{
    if (qCTkGameScene* scene = GetTkGameCallScene(*this, "qCTkNotificationGameCall"))
        scene->GetHud().QueueNotification(m_oItem);
}

namespace
{
void FillNotificationCall(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Tiklins Notification Game Call"_qs);
}
} // namespace

// The upgrade record has no fill function, so it gets no label or version here, in keeping with
// its Serialize, which asks for none.
Q_META_CLASS_REGISTER(qCTkNotificationGameCall, qIGameCall, MetaClassOption_NoCopy, &FillNotificationCall)
Q_META_CLASS_REGISTER(qCTkNotificationItemDesc, qISerializable, MetaClassOption_NoCopy, &FillNotificationItem)
Q_META_CLASS_REGISTER(qCTkHudSettingsGo, qIImmaterialGo, MetaClassOption_None, &FillHudSettings)
Q_META_CLASS_REGISTER(qCTkHudSettingsDesc, qISerializable, MetaClassOption_Abstract, &FillOldHudSettings)
Q_META_CLASS_REGISTER(qCTkUpgradeItemDesc, qISerializable, MetaClassOption_None, nullptr)
