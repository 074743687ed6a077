// Area marks placed in levels: a component owning one mark record that follows its owner and
// talks to the scene's Detour world, and the object that embeds it, offers the scripts that
// apply, invert and toggle its flags, and saves whether they are inverted. A scene without a
// Detour context gives the mark no world: nothing is linked, listened to, applied or rebuilt.
#pragma once

#include "game_objects/GoComponent.h"
#include "game_objects/GoState.h"
#include "game_objects/PosRotGo.h"
#include "maths/Box.h"
#include "maths/Matrix.h"
#include "navigation/navmesh/DetourAreaMark.h"

class qCDetourSceneContext;
class qCDetourWorld;

class qCDetourAreaMarkGoCpt : public qCGoComponent
{
    Q_META_CLASS(qCDetourAreaMarkGoCpt, 0x00000ED8u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 9;
    // A mask argument standing for the record's own mask.
    static constexpr u8 kStoredMask = 0xFF;

    qCDetourAreaMarkGoCpt();
    qCDetourAreaMarkGoCpt(const qCDetourAreaMarkGoCpt&) = delete;
    qCDetourAreaMarkGoCpt& operator=(const qCDetourAreaMarkGoCpt&) = delete;
    // Still in a world (destroyed without leaving its scene): leaves it.
    ~qCDetourAreaMarkGoCpt() override;

    // The component part, the record, then the later fields by the stored minor (old switches
    // read and dropped where their layouts held them).
    bool Serialize(qISerializer& s) override;
    // Into the world's marks and rebuild listeners, placed, named; no flags applied yet.
    void OnEnterScene() override;
    // Out of the world; the polygons keep their flags.
    void OnExitScene() override;
    // With "Path finding environment" on: the box, the grown box, a see-through pass.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    static void _RegisterMembers(qIMetaClass* meta);

    // value under mask (kStoredMask: the record's) into the active meshes' polygons under the box.
    void ApplyFlags(u8 value, u8 mask);
    void ApplyStoredFlags();
    void ApplyInvertedStoredFlags();
    // The current inversion applied again.
    void ApplyCurrent();
    void SetOriented(bool oriented);
    void SetPriority(i32 priority);
    void SetLocalBox(const qCBox3& box);
    // Once set, stays; in a scene the owner's listeners join at once.
    void TrackTransform();
    bool CountCoveredPolygons(u32& count, bool fullyInside) const;
    bool IsRebuildingNavMesh() const;
    qCDetourSceneContext* GetSceneContext() const { return m_pSceneContext; }
    qCDetourWorld* GetWorld() const;
    void QueueRebuildInBox(const qCBox3& box);
    // The record's box under its transform, in world axes.
    qCBox3 GetWorldArea() const;
    void UpdateMark();

    bool IsOriented() const { return m_bOriented; }
    bool IsTrackingTransform() const { return m_bTrackTransform; }

    qCBox3 m_oLocalBox{-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    qCMatrix4 m_m4Transform;
    qSDetourAreaMark m_oMark;
    bool m_bDrawBox = true;
    bool m_bDrawGrownBox = false;
    bool m_abLegacy[5] = {false, false, false, false, false};
    bool m_bRebuildNavMesh = false;
    bool m_bFullyInside = true;
    bool m_bSeeThrough = false;
    f32 m_fSeeThroughAlpha = 0.3f;
    bool m_bInverted = false;

private:
    qCDetourSceneContext* m_pSceneContext = nullptr;
    bool m_bTrackTransform = false;
    bool m_bOriented = false;
    // The owner the transform listeners are on, when they are.
    qCGameObject* m_pListenedOwner = nullptr;

    void SetTransformListeners(bool add);
    void TakeOwnerPlacement(bool world);
    void QueueRebuild(const qCBox3& oldArea);
    void LeaveWorld();
    void DrawMark(qCImRenderer& renderer, const qSImDrawParams& params);
    void _OnTransformChanged(u32 mask);
    void _OnMovedBy(u32 mask);
    static void _OnNavMeshRebuilt(void* self, bool finished);
};

class qCBasicDetourAreaMarkGoState : public qIGoState
{
    Q_META_CLASS(qCBasicDetourAreaMarkGoState, 0x0D0E73F0u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCBasicDetourAreaMarkGoState() = default;
    qCBasicDetourAreaMarkGoState(const qCBasicDetourAreaMarkGoState&) = default;
    qCBasicDetourAreaMarkGoState& operator=(const qCBasicDetourAreaMarkGoState&) = default;

    bool Serialize(qISerializer& s) override;
    static void _RegisterMembers(qIMetaClass* meta);

    bool m_bInverted = false;
};

class qCBasicDetourAreaMarkGo : public qCPosRotGo
{
    Q_META_CLASS(qCBasicDetourAreaMarkGo, 0x00000E74u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCBasicDetourAreaMarkGo();
    qCBasicDetourAreaMarkGo(const qCBasicDetourAreaMarkGo&) = delete;
    qCBasicDetourAreaMarkGo& operator=(const qCBasicDetourAreaMarkGo&) = delete;
    ~qCBasicDetourAreaMarkGo() override;

    // Position and rotation, the component, use rotation (minor 3 on); minor 1 held six dropped
    // floats.
    bool Serialize(qISerializer& s) override;
    // The component enters with the object; oriented while use rotation is set; a pending restore
    // is forgotten.
    void OnEnterScene() override;
    void OnExitScene() override;
    // The current flags (a pending restored inversion, else plain) applied.
    void OnGameStart() override;
    void GetDebugBox(qCOBox3& out) const override;
    // An axis-aligned mark does not turn.
    void GetRotateAxes(bool out[3]) const override;
    qIMetaClass* GetSaveStateClass() const override;
    void SaveState(qIGoState* state) override;
    // The saved inversion applied at once and again at game start.
    void LoadState(qIGoState* state) override;
    static void _RegisterMembers(qIMetaClass* meta);

    void Sc_ApplyFlags();
    void Sc_ApplyInvertedFlags();
    void Sc_ToggleFlags();
    void ApplyCurrentFlags();
    void ClearPendingRestore()
    {
        m_bRestorePending = false;
        m_bRestoredInverted = false;
    }

    qCDetourAreaMarkGoCpt m_oMark;
    bool m_bUseRotation = false;
    bool m_bInverted = false;
    bool m_bRestorePending = false;
    bool m_bRestoredInverted = false;

private:
    void Apply(bool inverted);
};
