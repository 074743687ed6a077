// The shared base of placed lights: a game object with its own local position and rotation and
// the record of the light it puts into the scene. Concrete lights (omni, spot, directional,
// ambient) derive from it.
#pragma once

#include "game_objects/GameObject.h"

// What other objects read of a light's scene light.
struct qSLightRecord
{
    u32 m_uValue = 0;
};

class qCBaseLightGo : public qCGameObject
{
    Q_META_CLASS(qCBaseLightGo, 0x019DA502u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 6;

    qCBaseLightGo() = default;

    qCVec3 GetPosition() const override { return m_v3Position; }
    void SetPosition(const qCVec3& position) override { m_v3Position = position; }
    qCQuaternion GetRotation() const override { return m_qRotation; }
    void SetRotation(const qCQuaternion& rotation) override { m_qRotation = rotation; }

    const qSLightRecord& GetLightRecord() const { return m_oLightRecord; }
    qSLightRecord& GetLightRecord() { return m_oLightRecord; }

    static void _RegisterMembers(qIMetaClass* meta);

private:
    qCVec3 m_v3Position;
    qCQuaternion m_qRotation;
    qSLightRecord m_oLightRecord;
};
