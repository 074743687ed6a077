// Layer effectors: reflected objects in a height map's effector list, each bound to one channel
// of the colour layer. Game code asks the map for the effector of the ground under a position and
// reads its values.
#pragma once

#include "kernel/text/String.h"
#include "meta/Serializable.h"
#include "world/HmInputLayer.h"

class qCBasicHeightMapGo;

class qIHmLayerEffector : public qISerializable
{
    Q_META_CLASS(qIHmLayerEffector, 0x119A9753u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qIHmLayerEffector() = default;
    // The selection is copied; the copy is attached to no map.
    qIHmLayerEffector(const qIHmLayerEffector& other);
    qIHmLayerEffector& operator=(const qIHmLayerEffector&) = delete;
    ~qIHmLayerEffector() override = default;

    // (1.1, always written) the layer selector in place.
    bool Serialize(qISerializer& s) override;

    // Stores the map and registers the selector, which requires a colour layer.
    virtual void AttachToHeightMap(qCBasicHeightMapGo* map);
    // Called by the map: after its generators left the scene, when it enters one, and before its
    // generators leave.
    virtual void OnLeftScene() = 0;
    virtual void OnEnterScene() = 0;
    virtual void OnLeavingScene() = 0;

    qCBasicHeightMapGo* GetHeightMap() const { return m_pHeightMap; }
    qCHmInputLayerSelector& GetLayerSelector() { return m_oLayerSelector; }
    const qCHmInputLayerSelector& GetLayerSelector() const { return m_oLayerSelector; }

protected:
    qCBasicHeightMapGo* m_pHeightMap = nullptr;
    qCHmInputLayerSelector m_oLayerSelector;
    qSHmSelectorList m_oSelectors;
};

// What characters walking on one ground type are told: two integer values.
class qCHmCharacterInteractionLayerEffector : public qIHmLayerEffector
{
    Q_META_CLASS(qCHmCharacterInteractionLayerEffector, 0x119AAEE3u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCHmCharacterInteractionLayerEffector() = default;
    qCHmCharacterInteractionLayerEffector(const qCHmCharacterInteractionLayerEffector& other);

    // The base, the second value, the first, then (1.1) the switch; 1.0 data load switched on.
    bool Serialize(qISerializer& s) override;

    void OnLeftScene() override {}
    void OnEnterScene() override {}
    void OnLeavingScene() override {}

    bool m_bEnabled = false;
    i32 m_iFirstValue = 0;
    qCTString<qChar> m_sFirstValueText;
    i32 m_iSecondValue = 0;
    qCTString<qChar> m_sSecondValueText;
};
