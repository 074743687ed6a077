// The item descriptions the root settings object holds for the menus, the HUD and the loading
// screen: level settings items (names, level stream, pictures, maxima, preloads), loading-level
// items (pictures by level), and the skin sets of the skin select screen (names and pictures).
#pragma once

#include "entity/EntitySpawnerGo.h"
#include "game_objects/GameObject.h"
#include "kernel/containers/Vector.h"
#include "meta/GoPtr.h"
#include "meta/Serializable.h"
#include "render/Texture.h"
#include "resources/LocalSentence.h"
#include "resources/ResourceRef.h"

// The texture of ref into an empty slot (nothing for an empty reference).
void LoadPicture(const qCResourceRef& ref, qCTexturePtr& slot);

class qCTkLevelSettingsItemDesc : public qISerializable
{
    Q_META_CLASS(qCTkLevelSettingsItemDesc, 0x145011C6u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 8;

    // The references start empty, each knowing its resource class.
    qCTkLevelSettingsItemDesc();
    qCTkLevelSettingsItemDesc(const qCTkLevelSettingsItemDesc&) = default;
    qCTkLevelSettingsItemDesc& operator=(const qCTkLevelSettingsItemDesc&) = default;

    // The level spawner pointer, the level name, the fast-travel
    // picture, then by stored minor version: 1 zone name; 2 currency picture and maximum; 3 level
    // stream; 4 health and tank maxima; 5 can-be-loaded; 6 loading and menu pictures; 7 corruption
    // batches; 8 levels to preload.
    bool Serialize(qISerializer& s) override;
    // No label: the string is left unchanged.
    void GetClassLabel(qCTString<qChar>& out) const override { (void)out; }
    // While the root settings are in the scene: the spawner pointer resolved, the level name, the
    // fast-travel, loading and menu pictures, the zone name, then the currency picture; an empty
    // reference leaves its slot empty. Unloading goes the same order and empties every slot.
    void LoadResources();
    void UnloadResources();

    qCTGoPtrImpl<qCEntitySpawnerGo> m_oLevelSpawner;
    qCLocalSentence m_lsLevelName;
    qCLocalSentence m_lsZoneName;
    qCResourceRef m_oLevelRef;
    qCResourceRef m_rPicture;
    qCResourceRef m_PictureLoading;
    qCResourceRef m_PictureMenus;
    qCResourceRef m_rHardCurrencyPicture;
    i32 m_iCurrencyMax = 0;
    i32 m_iHealthUpgradeMax = 0;
    i32 m_iTankUpgradeMax = 0;
    i32 m_iCorruptionBatchMax = 0;
    bool m_bCanBeLoaded = false;
    qCTVector<qCResourceRef> m_vLevelToPreload;
    // The loaded pictures of the four references above, in their order.
    qCTexturePtr m_pPicture;
    qCTexturePtr m_pPictureLoading;
    qCTexturePtr m_pPictureMenus;
    qCTexturePtr m_pHardCurrencyPicture;
};

class qCTkLoadingLevelItemDesc : public qISerializable
{
    Q_META_CLASS(qCTkLoadingLevelItemDesc, 0x144C6BB7u)

public:
    qCTkLoadingLevelItemDesc();
    // Loading picture, level path, in-game picture (not the declaration order).
    bool Serialize(qISerializer& s) override;

    qCResourceRef m_rLoadingPic;
    qCResourceRef m_rInGamePic;
    qCResourceRef m_sLevelPath;
    // Held while the root settings are in a scene.
    qCTexturePtr m_pLoadingPic;
    qCTexturePtr m_pInGamePic;
};

// One skin set of the skin select screen: its name and picture, and the second name and picture
// its slot's empty frame shows.
class qCTkSkinItemDesc : public qISerializable
{
    Q_META_CLASS(qCTkSkinItemDesc, 0x1600E76Eu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // Name, picture, second name, second picture.
    bool Serialize(qISerializer& s) override;
    // The two sentences' texts and the two pictures; unloading empties every slot.
    void LoadResources();
    void UnloadResources();

    qCLocalSentence m_sName;
    qCResourceRef m_rAvailablePicture;
    qCLocalSentence m_sUnavailableName;
    qCResourceRef m_rUnavailablePicture;
    qCTexturePtr m_pAvailablePicture;
    qCTexturePtr m_pUnavailablePicture;
};

template <>
struct qSIsRelocatable<qCTkLoadingLevelItemDesc> : std::true_type
{
};
