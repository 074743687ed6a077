// What component settings store to refer to the scene's point network: a layer picked by id, and
// a filter of points (ids and custom flags) whose meaning lies with the point-network queries.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/hashing/HashId.h"
#include "meta/Serializable.h"

class qIEntityCpntSettings;

// The point-network layers' names by id; the point-network scene context answers it.
class qIGpnLayerNames
{
public:
    virtual ~qIGpnLayerNames() = default;
    // The name of the layer with that id; null when no layer has it.
    virtual const qCTString<qChar>* FindLayerName(i32 layerId) const = 0;
};

class qCGpnIdPicker : public qISerializable
{
    Q_META_CLASS(qCGpnIdPicker, 0x0FE0F56Eu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    bool Serialize(qISerializer& s) override;
    // With layer names: the picked layer's name, or "(None)"; without: the class label.
    void GetClassLabel(qCTString<qChar>& out) const override;

    const qIGpnLayerNames* m_pLayers = nullptr; // not stored: set by the owner
    i32 m_iLayerId = 0;
};

class qCGpnFilterCustomFlag : public qISerializable
{
    Q_META_CLASS(qCGpnFilterCustomFlag, 0x1248E82Eu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    bool Serialize(qISerializer& s) override;

    qCHashId m_oName;
    bool m_bValue = false;
};

// A flag holds no pointer into itself: vectors may move it as bytes.
template <>
struct qSIsRelocatable<qCGpnFilterCustomFlag> : std::true_type
{
};

class qCGpnFilter : public qISerializable
{
    Q_META_CLASS(qCGpnFilter, 0x10949C0Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    // The word, the two id vectors, then the custom flags (from 1.1).
    bool Serialize(qISerializer& s) override;
    virtual void SetOwner(qIEntityCpntSettings* owner) { m_pOwner = owner; }

    i32 m_iValue = 0;
    qCTVector<i32> m_viFirstIds;
    qCTVector<i32> m_viSecondIds;
    qCTVector<qCGpnFilterCustomFlag> m_voCustomFlags;
    qIEntityCpntSettings* m_pOwner = nullptr; // not stored
};
