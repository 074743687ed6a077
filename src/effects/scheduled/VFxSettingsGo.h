// The game objects that bring scheduled effects into levels: the VFX settings object owns one
// composite effect and spawns instances of it on request; the VFX instance plays one at its own
// place, from a settings object it points to, and is driven by scripts and named events.
#pragma once

#include "effects/scheduled/ScheduledVfx.h"
#include "game_objects/PosRotGo.h"
#include "meta/GoPtr.h"
#include "render/scenegraph/SceneGraph.h"

// The object's parent game object, which the effects play for: the one that holds its level (a
// prefab's object), null for a level of its own.
qCGameObject* ParentGameObject(const qCGameObject& object);

class qCVFxSettingsGo : public qCPosRotGo
{
    Q_META_CLASS(qCVFxSettingsGo, 0x00529929u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCVFxSettingsGo();
    qCVFxSettingsGo(const qCVFxSettingsGo&) = delete;
    qCVFxSettingsGo& operator=(const qCVFxSettingsGo&) = delete;

    // The position part (only the game-object part in 1.0 data), the settings, then (1.2 on) the
    // sixteen matrix values.
    bool Serialize(qISerializer& s) override;
    // A recorded "qIImmaterialGo" base (older data) is read as the position base.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    // The pool is bound to the settings, this object, the scene and its graph's root.
    void OnEnterScene() override;
    // Every spawned instance is destroyed and the pool forgets its binding.
    void OnExitScene() override;
    void Check(u32 pass, qCCheckReport& report) override;
    // The object has no box of its own.
    void GetDebugBox(qCOBox3& out) const override;
    // A new object gets the example settings.
    void ResetToDefaults() override { m_oSettings.InitDefault(); }

    // In a scene (the pool can spawn).
    bool IsReady() const { return m_oPool.GetRootNode() != nullptr; }
    // SetScene with owner and this object's scene, Setup (mode 2), then attached to the root.
    void PrepareEffect(qCScheduledVfx* effect, qCGameObject* owner);
    void ApplyToEffect(qCScheduledVfx* effect) { effect->Setup(&m_oSettings, qCScheduledVfx::Loop_FromSettings); }
    qCScheduledVfx* Spawn(const qCScheduledVfxParam& param) { return m_oPool.Spawn(param); }
    void StopAllSpawned(bool immediate) { m_oPool.StopAll(immediate); }

    qCScheduledVfxSettings& GetSettings() { return m_oSettings; }
    qCScheduledVfxPool& GetPool() { return m_oPool; }

    f32 m_afMatrix[16];

    static void _RegisterMembers(qIMetaClass* meta);

private:
    qCScheduledVfxSettings m_oSettings;
    qCScheduledVfxPool m_oPool;
};

class qCVFxGo : public qCPosRotGo
{
    Q_META_CLASS(qCVFxGo, 0x0052992Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCVFxGo();
    qCVFxGo(const qCVFxGo&) = delete;
    qCVFxGo& operator=(const qCVFxGo&) = delete;
    ~qCVFxGo() override;

    // The position part, the settings pointer, then (1.1 on) the play-on-start flag; data of 1.2
    // hold one more flag, dropped.
    bool Serialize(qISerializer& s) override;
    // "VFXi-" and the settings path when it names an object; else the base label.
    void GetClassLabel(qCTString<qChar>& out) const override;
    // The node joins the scene graph's root at the object's place; the effect attaches to it.
    void OnEnterScene() override;
    void OnSceneChanged() override;
    // The effect detaches and drops its runtimes; the node leaves the graph; the pointer lets go.
    void OnExitScene() override;
    // Placed again; the settings applied (mode 2); started when asked to play on start.
    void OnGameStart() override;
    // Stopped at once.
    void OnGameStop() override;
    // The node is enabled with the object.
    void SetActive(bool active) override;
    // The entries' own drawings at the object's transform; nothing without settings.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    // The entries' bounds at the object's transform; empty without settings.
    void GetDebugBox(qCOBox3& out) const override;
    // The stored values; the node follows when one differs.
    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;
    // Only the node moves.
    void SetWorldPosition(const qCVec3& position) override { m_oNode.SetTranslation(position); }
    void SetWorldRotation(const qCQuaternion& rotation) override { m_oNode.SetRotation(rotation); }
    qCVec3 GetWorldPosition() const override { return m_oNode.GetTranslation(); }
    qCQuaternion GetWorldRotation() const override { return m_oNode.GetRotation(); }
    // Handed to the effect's timeline (a stick-time bloc of that name lets the time go).
    void OnNamedEvent(const qCGameNamedEvent& event) override { m_oEffect.SendNamedEvent(event); }

    void Sc_Start() { m_oEffect.Start(); }
    void Sc_Stop() { m_oEffect.Stop(false); }
    void Sc_StopImmediate() { m_oEffect.Stop(true); }

    qCScheduledVfx& GetEffect() { return m_oEffect; }
    qCBasic3dGraphNode& GetNode() { return m_oNode; }
    qCVFxSettingsGo* GetSettingsGo() const { return static_cast<qCVFxSettingsGo*>(m_pSettings.GetTarget()); }

    qCBasic3dGraphNode m_oNode;
    qCScheduledVfx m_oEffect;
    qCTGoPtrImpl<qCVFxSettingsGo> m_pSettings{this, 3};
    bool m_bPlayOnStart = false;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    void PlaceNode();
    void ComputeTransform(qCMatrix4& out) const;
};
