/*
 * Describes level, loading-screen and skin items to the meta system, stores them through
 * serializers and manages the textures and texts they show. The Fill functions register versions
 * and attributes, while the Serialize methods fix the stored order by hand. For level and skin
 * items, LoadResources turns the stored references into held resources and UnloadResources lets
 * them go. Stored data must therefore be read before LoadResources runs, as an empty reference
 * loads nothing.
 */
#include "game/menus/TkItemDescs.h"

#include "kernel/serialize/Serializer.h"
#include "resources/GameStream.h"
#include "resources/Library.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

void LoadPicture(const qCResourceRef& ref, qCTexturePtr& slot)
{
    // A filled slot is left alone, so a second load keeps the texture it has. After a change of
    // ref, the old picture stays until the slot is released.
    if (!ref.IsEmpty() && !slot)
        GetTextureLibrary().GetResource(ref, nullptr, slot);
}

namespace
{
// The members are stored by Serialize, not by member id: their ids are drawn.
void FillLevelSettingsItem(qIMetaClass* meta)
{
    using C = qCTkLevelSettingsItemDesc;
    // Serialize reads this version back from the meta class when saving, so kVersionMinor decides
    // which of its fields are written.
    static_cast<qCMetaClass*>(meta)->SetVersion(C::kVersionMajor, C::kVersionMinor);
    meta->SetLabel("Tiklins LevelSettingsItemDesc"_qs);
    RegisterMetaAttribute<C, &C::m_lsLevelName>(meta, 0, Q_META_LITERAL("m_lsLevelName"), "Level Name"_qs);
    RegisterMetaAttribute<C, &C::m_rPicture>(meta, 0, Q_META_LITERAL("m_rPicture"), "Level Picture Fast Travel"_qs);
    RegisterMetaAttribute<C, &C::m_PictureLoading>(meta, 0, Q_META_LITERAL("m_PictureLoading"),
                                                   "Level Picture Loading"_qs);
    RegisterMetaAttribute<C, &C::m_PictureMenus>(meta, 0, Q_META_LITERAL("m_PictureMenus"), "Level Picture Menus"_qs);
    RegisterMetaAttribute<C, &C::m_oLevelRef>(meta, 0, Q_META_LITERAL("m_oLevelRef"), "Level Path"_qs);
    RegisterMetaAttribute<C, &C::m_lsZoneName>(meta, 0, Q_META_LITERAL("m_lsZoneName"), "Zone Name"_qs);
    RegisterMetaAttribute<C, &C::m_rHardCurrencyPicture>(meta, 0, Q_META_LITERAL("m_rHardCurrencyPicture"),
                                                         "Hard Currency Picture"_qs);
    RegisterMetaAttribute<C, &C::m_iCurrencyMax>(meta, 0, Q_META_LITERAL("m_iCurrencyMax"), "Max hard Currency"_qs);
    RegisterMetaAttribute<C, &C::m_iHealthUpgradeMax>(meta, 0, Q_META_LITERAL("m_iHealthUpgradeMax"),
                                                      "Max Health Upgrade"_qs);
    RegisterMetaAttribute<C, &C::m_iTankUpgradeMax>(meta, 0, Q_META_LITERAL("m_iTankUpgradeMax"), "Max Tank upgrade"_qs);
    RegisterMetaAttribute<C, &C::m_iCorruptionBatchMax>(meta, 0, Q_META_LITERAL("m_iCorruptionBatchMax"),
                                                        "Max Corruption Batch"_qs);
    RegisterMetaAttribute<C, &C::m_bCanBeLoaded>(meta, 0, Q_META_LITERAL("m_bCanBeLoaded"), "Can be loaded"_qs);
    RegisterMetaAttribute<C, &C::m_vLevelToPreload>(meta, 0, Q_META_LITERAL("m_vLevelToPreload"),
                                                    "Level to Preload"_qs);
}
void FillLoadingLevelItem(qIMetaClass* meta)
{
    using C = qCTkLoadingLevelItemDesc;
    // Made only as an element of its vector: the meta class neither constructs, copies nor
    // destroys one.
    static_cast<qCMetaClass*>(meta)->SetCallbacks(nullptr, nullptr, nullptr);
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
    meta->SetLabel("Tiklins level info item desc"_qs);
    RegisterMetaAttribute<C, &C::m_rLoadingPic>(meta, 0, Q_META_LITERAL("m_rLoadingPic"), "Loading Level picture"_qs);
    RegisterMetaAttribute<C, &C::m_rInGamePic>(meta, 0, Q_META_LITERAL("m_rInGamePic"), "InGame Menu Level picture"_qs);
    RegisterMetaAttribute<C, &C::m_sLevelPath>(meta, 0, Q_META_LITERAL("m_sLevelPath"), "Level Path"_qs);
}
void FillSkinItem(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCTkSkinItemDesc::kVersionMajor, qCTkSkinItemDesc::kVersionMinor);
    meta->SetLabel("Tiklins level info item desc"_qs);
    // Unlike the two item types above, these attributes are registered with explicit member ids.
    Q_META_ATTRIBUTE(meta, qCTkSkinItemDesc, m_sName, 0x1600E8B8u);
    Q_META_ATTRIBUTE(meta, qCTkSkinItemDesc, m_rAvailablePicture, 0x1600E8B4u);
    Q_META_ATTRIBUTE(meta, qCTkSkinItemDesc, m_sUnavailableName, 0x1601EBEEu);
    Q_META_ATTRIBUTE(meta, qCTkSkinItemDesc, m_rUnavailablePicture, 0x1600E8BBu);
}
} // namespace

qCTkLevelSettingsItemDesc::qCTkLevelSettingsItemDesc()
{
    m_oLevelRef.SetResourceClass(qCGameStream::GetStaticMetaClass());
    // The loop goes over addresses so that it sets the class on the members themselves and not on
    // copies.
    for (qCResourceRef* picture : {&m_rPicture, &m_PictureLoading, &m_PictureMenus, &m_rHardCurrencyPicture})
        picture->SetResourceClass(qCTexture::GetStaticMetaClass());
}

qCTkLoadingLevelItemDesc::qCTkLoadingLevelItemDesc()
{
    m_rLoadingPic.SetResourceClass(qCTexture::GetStaticMetaClass());
    m_rInGamePic.SetResourceClass(qCTexture::GetStaticMetaClass());
    // Despite its name this is a resource reference to a level stream, not a string.
    m_sLevelPath.SetResourceClass(qCGameStream::GetStaticMetaClass());
}

bool qCTkLevelSettingsItemDesc::Serialize(qISerializer& s)
{
    // Saving uses the current class version and loading uses the version found in the stream. A
    // stream with minor 3 is read up to m_oLevelRef and then ends with success; the later fields
    // keep the values they had, such as 0 for m_iTankUpgradeMax in a new item. A new field needs a
    // higher kVersionMinor and its own check after the last one, or older streams would be read
    // out of step.
    const u32 minor = s.IsSaving() ? GetStaticMetaClass()->GetVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!m_oLevelSpawner.Serialize(s) || !m_lsLevelName.Serialize(s) || !m_rPicture.Serialize(s))
        return false;
    // The version test comes first in each condition, so a field too new for the stream is not
    // touched and does not count as a failure.
    if (minor >= 1 && !m_lsZoneName.Serialize(s))
        return false;
    if (minor >= 2 && (!m_rHardCurrencyPicture.Serialize(s) || !s.SerializeInt(m_iCurrencyMax, nullptr)))
        return false;
    if (minor >= 3 && !m_oLevelRef.Serialize(s))
        return false;
    if (minor >= 4 && (!s.SerializeInt(m_iHealthUpgradeMax, nullptr) || !s.SerializeInt(m_iTankUpgradeMax, nullptr)))
        return false;
    if (minor >= 5 && !s.SerializeBool(m_bCanBeLoaded, nullptr))
        return false;
    if (minor >= 6 && (!m_PictureLoading.Serialize(s) || !m_PictureMenus.Serialize(s)))
        return false;
    if (minor >= 7 && !s.SerializeInt(m_iCorruptionBatchMax, nullptr))
        return false;
    // The vector helper is given the way to store one element: each reference goes through its own
    // Serialize, and the name argument is not used.
    if (minor >= 8 &&
        !SerializeVectorWith(s, m_vLevelToPreload, [](qISerializer& ser, qCResourceRef& ref, const char*) {
            return ref.Serialize(ser);
        }))
        return false;
    return true;
}

// Neither m_oLevelRef nor m_vLevelToPreload is loaded here; they stay plain references, so holding
// the item does not bring in the levels they name.
void qCTkLevelSettingsItemDesc::LoadResources()
{
    m_oLevelSpawner.Get(GoPtrReason_Other);
    m_lsLevelName.AcquireResource();
    LoadPicture(m_rPicture, m_pPicture);
    LoadPicture(m_PictureLoading, m_pPictureLoading);
    LoadPicture(m_PictureMenus, m_pPictureMenus);
    m_lsZoneName.AcquireResource();
    LoadPicture(m_rHardCurrencyPicture, m_pHardCurrencyPicture);
}

// Only the held resources go. The references keep their values, so LoadResources can fill the
// emptied slots again.
void qCTkLevelSettingsItemDesc::UnloadResources()
{
    m_oLevelSpawner.Unresolve();
    m_lsLevelName.ReleaseResource();
    m_pPicture.Release();
    m_pPictureLoading.Release();
    m_pPictureMenus.Release();
    m_lsZoneName.ReleaseResource();
    m_pHardCurrencyPicture.Release();
}

bool qCTkLoadingLevelItemDesc::Serialize(qISerializer& s)
{
    // The && chain runs from left to right and stops at the first failure, leaving the fields
    // after it untouched. Swapping two terms would change the stored format.
    return m_rLoadingPic.Serialize(s) && m_sLevelPath.Serialize(s) && m_rInGamePic.Serialize(s);
}

// Registration ties each type to its Fill function. The collection instance for qCResourceRef
// covers the element type of m_vLevelToPreload.
Q_META_CLASS_REGISTER(qCTkLevelSettingsItemDesc, qISerializable, MetaClassOption_None, &FillLevelSettingsItem)
Q_META_CLASS_REGISTER(qCTkLoadingLevelItemDesc, qISerializable, MetaClassOption_None, &FillLoadingLevelItem)
Q_META_COLLECTION_INSTANCE(qCResourceRef)
Q_META_CLASS_REGISTER(qCTkSkinItemDesc, qISerializable, MetaClassOption_None, &FillSkinItem)

bool qCTkSkinItemDesc::Serialize(qISerializer& s)
{
    // There is no version check here, so a field added to this chain would also be expected in
    // streams stored before it existed.
    return m_sName.Serialize(s) && m_rAvailablePicture.Serialize(s) && m_sUnavailableName.Serialize(s) &&
           m_rUnavailablePicture.Serialize(s);
}

void qCTkSkinItemDesc::LoadResources()
{
    m_sName.AcquireResource();
    m_sUnavailableName.AcquireResource();
    // LoadPicture skips an empty reference, so a skin without a second picture simply keeps that
    // slot null.
    LoadPicture(m_rAvailablePicture, m_pAvailablePicture);
    LoadPicture(m_rUnavailablePicture, m_pUnavailablePicture);
}

void qCTkSkinItemDesc::UnloadResources()
{
    m_sName.ReleaseResource();
    m_sUnavailableName.ReleaseResource();
    // Releasing empties the slots, which LoadPicture needs before it will fetch a picture again.
    m_pAvailablePicture.Release();
    m_pUnavailablePicture.Release();
}
