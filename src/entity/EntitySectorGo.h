// Entity sectors: a level is cut into sectors, and the entities placed in one are alive only while
// the sector is enabled (or while sectorization is suspended). Enabling a sector enables its
// spawners, which spawn; disabling it disables them, which despawns. A progressive change is spread
// over frames by the entity scene context, one run of equal spawn order at a time; an immediate one
// walks every spawner at once. The base sector changes only when told to; derived sectors test their
// trigger each frame in SectorUpdate.
#pragma once

#include "app/Scheduler.h"
#include "game_framework/GameCall.h"
#include "game_objects/GameAtomStep.h"
#include "game_objects/PosRotGo.h"
#include "kernel/containers/NodeList.h"
#include "maths/Box.h"
#include "maths/Line.h"

class qCEntitySceneContext;
class qCEntitySpawnerGo;

class qCEntitySectorGo : public qCPosRotGo, public qCTNodeListNode<qCEntitySectorGo>
{
    Q_META_CLASS(qCEntitySectorGo, 0x0F77D292u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 6;
    static constexpr i32 kStepPriority = 1000;
    // Debug-draw flag "Entity sector".
    static constexpr u32 kDebugDrawFlagId = 0x0FB6E56Au;

    enum EState : u32
    {
        State_Deactivated = 0,
        State_Deactivating = 1,
        State_Activating = 2,
        State_Activated = 3,
    };
    enum EShape : u32
    {
        Shape_Extent = 0,
        Shape_Line = 1,
    };
    static constexpr u32 kImportanceCount = 5;

    using SpawnerList = qCTNodeList<qCEntitySpawnerGo>;

    qCEntitySectorGo();
    // Spawners still listed only lose their links (they are neither despawned nor told).
    ~qCEntitySectorGo() override;

    // The positioned part, extent, polygon, shape, height, a float, both signals, importance;
    // out-of-range shape or importance values fail the read.
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;
    void OnGameStop() override;
    void Check(u32 pass, qCCheckReport& report) override;
    // Empty: derived sectors test their trigger in SectorUpdate.
    void GameUpdate(const qSTime& time) override;
    // Move and turn the polygon with the sector.
    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;
    void GetDebugBox(qCOBox3& out) const override;
    // Under "Entity sector" only: the spawners' boxes when asked, then the shape; grey while
    // disabled.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    // Enables or disables the sector's spawners, now or over the next frames (progressive). A
    // request against a running pass turns it around.
    virtual void SetEnabled(bool enabled, bool progressive);
    virtual void SectorUpdate() {}
    // Stores the flag without any effect.
    virtual void StoreEnabled(bool enabled) { m_bEnabled = enabled; }

    // Keeps the list in descending spawn order; a newcomer precedes spawners of equal order.
    void AddSpawnerToSector(qCEntitySpawnerGo* spawner);
    void RemoveSpawnerFromSector(qCEntitySpawnerGo* spawner);
    // One step of the running pass: spawners of the next spawn order while fewer than budget
    // entities were counted. Returns the count.
    u32 RunPass(u32 budget);
    // The spawn order of the spawner the running pass handles next; 0 when there is none.
    i32 NextSpawnOrder() const;
    // An entity entered (activating) or left (deactivating) the world during this sector's pass.
    void CountProcessedEntity() { ++m_iProcessed; }

    bool Sc_IsEnabled() const { return m_bEnabled; }
    bool Sc_IsDisabled() const { return !m_bEnabled; }
    void Sc_SetEnabled() { SetEnabled(true, true); }
    void Sc_SetDisabled() { SetEnabled(false, true); }

    bool IsEnabled() const { return m_bEnabled; }
    EState GetState() const { return m_eState; }
    bool IsPassRunning() const { return m_eState == State_Activating || m_eState == State_Deactivating; }
    i32 GetPassIndex() const { return m_iPassIndex; }
    const SpawnerList& GetSpawners() const { return m_lSpawners; }
    qCEntitySceneContext* GetContext() const { return m_pContext; }
    const qCBox3& GetPolygonBounds() const { return m_oPolygonBounds; }

    qCGameCallSignal m_oTargetIn{this};
    qCGameCallSignal m_oTargetOut{this};
    u32 m_eImportance = 2;
    u32 m_eShape = Shape_Extent;
    f32 m_fValue = 0.0f;
    qCBox3 m_oExtent;
    qCLine3d m_oPolygon;
    f32 m_fHeight = 10.0f;
    bool m_bDrawSpawners = false;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    using Step = qCTGameAtomArrayScheduleStep<qCEntitySectorGo, &qCEntitySectorGo::GameUpdate, kStepPriority, kTypeId>;

    void _EndPass();
    void _UpdatePolygonBounds();

    qCEntitySceneContext* m_pContext = nullptr;
    bool m_bEnabled = false;
    SpawnerList m_lSpawners;
    qCBox3 m_oPolygonBounds;
    EState m_eState = State_Deactivated;
    i32 m_iPassIndex = 0;
    i32 m_iProcessed = 0;
    qCGameAtomStepMembership m_oStep;
};
