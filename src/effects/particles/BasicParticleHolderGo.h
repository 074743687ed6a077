// A placed, not simulated, particle set: a positioned game object whose particles are saved with
// the level and hung under a graph node of its own while it is in a scene. Whoever draws it gives
// the holder a renderer pool; the object sets none.
#pragma once

#include "effects/PartHolder3dObject.h"
#include "game_objects/PosRotGo.h"
#include "render/scenegraph/SceneGraph.h"

class qCBasicParticleHolderGo : public qCPosRotGo
{
    Q_META_CLASS(qCBasicParticleHolderGo, 0x0200CE0Du)

public:
    qCBasicParticleHolderGo() = default;
    qCBasicParticleHolderGo(const qCBasicParticleHolderGo&) = delete;
    qCBasicParticleHolderGo& operator=(const qCBasicParticleHolderGo&) = delete;
    ~qCBasicParticleHolderGo() override;

    // The positioned part, the holder (with its particles), then the node's rotation, scale and
    // position.
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnExitScene() override;
    // An inverted box outside a scene; else the identity and the holder's local box.
    void GetDebugBox(qCOBox3& out) const override;
    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;
    void SetWorldPosition(const qCVec3& position) override;
    void SetWorldRotation(const qCQuaternion& rotation) override;
    qCVec3 GetWorldPosition() const override;
    // Stored as the base does; the node follows it, hiding or showing the particles.
    void SetEnabledInPlay(bool enabled) override;

    static void _RegisterMembers(qIMetaClass* meta);

    qCBasic3dGraphNode m_oNode;
    qCPartHolder3dObject m_oHolder;
};
