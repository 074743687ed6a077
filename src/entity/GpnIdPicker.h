// What component settings store to refer to the scene's point network: a layer picked by id, and
// a filter of points (ids and custom flags) whose meaning lies with the point-network queries.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/hashing/HashId.h"
#include "meta/Serializable.h"

class qCGpnFlagTester;
class qCGpnSceneContext;
class qIEntityCpntSettings;

class qCGpnIdPicker : public qISerializable
{
    Q_META_CLASS(qCGpnIdPicker, 0x0FE0F56Eu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    bool Serialize(qISerializer& s) override;
    // With a scene context: the picked world's name, empty for an unknown id; without: the class
    // label.
    void GetClassLabel(qCTString<qChar>& out) const override;

    const qCGpnSceneContext* m_pSceneContext = nullptr; // not stored: set by the owner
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
    // True: the node must carry the flag; false: it must not.
    bool m_bValue = true;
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

    // The world id, the any states, the all states, then the custom flags (from 1.1). A vector
    // claiming over 1,000,000 elements is refused.
    bool Serialize(qISerializer& s) override;
    virtual void SetOwner(qIEntityCpntSettings* owner) { m_pOwner = owner; }

    // The point networks of the owner's scene (owner, its entity settings, their object, its
    // scene); null anywhere along that road.
    qCGpnSceneContext* GetSceneContext() const;
    // Both state lists sized to the named world's flag count, new entries "not considered"; an
    // unknown world empties them. Nothing without a context.
    void UpdateFlagCount();
    void UpdateFlagCount(const qCGpnSceneContext* context);
    // The tester selecting what this filter states: masks from the state lists, then the custom
    // flags as required (present) or forbidden ids.
    void SetupTester(qCGpnFlagTester& tester) const;

    i32 m_iValue = 0;                // world id
    qCTVector<i32> m_viFirstIds;     // any states: 0 clear, 1 set, 2 not considered
    qCTVector<i32> m_viSecondIds;    // all states
    qCTVector<qCGpnFilterCustomFlag> m_voCustomFlags;
    qIEntityCpntSettings* m_pOwner = nullptr; // not stored
};
