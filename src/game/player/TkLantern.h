// The lantern: a floating light that patrols a path, looks for the player inside its light cone,
// chases and captures them, searches when it loses them and returns to its path. Lantern paths
// (with pause points) attach the scene's lantern when they activate; lantern alerts send it
// searching.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "game_framework/physics/PhysicFlags.h"
#include "maths/Box.h"
#include "maths/Line.h"
#include "maths/Quaternion.h"
#include "meta/GoPtr.h"
#include "world/Curve3dGo.h"

// Declares a lantern that moves between six states, the route it follows and the alert that can
// interrupt it. Each of the three components is paired with a settings class holding its tunable
// values, and the settings name their component through GetCpntMetaClass. The controller keeps a
// pointer to its current path, a distance along it and a direction, while the path holds pointers
// to lines and none to a lantern. PostUpdate advances the controller each frame, and public calls
// such as AttachToPath and StartSearch let other code redirect it between updates.
class qCEntityCpnt3dNode;
class qCTkEntityCpntLanternPath;

// The struct keeps the state names scoped, while the u32 base lets the controller store and pass
// the state as a plain u32.
struct qSTkLanternState
{
    enum EType : u32
    {
        FollowPath = 0,
        Chase = 1,
        Capture = 2,
        ReturnToPath = 3,
        Search = 4,
        TravelToPath = 5,
        // Must stay last and equal the number of states above. Valid states run from 0 to 5, so a
        // seventh would take 6 and move this to 7.
        Count = 6,
    };
};

// The controller reaches these values through a const pointer, so anything that changes during
// play belongs in the controller's own fields.
class qCTkEntityCpntLanternControllerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntLanternControllerSettings, 0x14064B15u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 14;

    qCTkEntityCpntLanternControllerSettings();
    // The base and every field in declared order.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    // Declaration order is also stream order here, so inserting or moving a field without
    // converting existing data shifts every value read after it.
    f32 m_fLightRadius = 4.0f;
    f32 m_fApproachSpeed = 6.0f;
    f32 m_fApproachVerticalSpeed = 3.0f;
    f32 m_fDetectionDistance = 15.0f;
    f32 m_fCatchDistance = 3.0f;
    f32 m_fCatchTime = 4.0f;
    f32 m_fCatchHoldDistance = 0.0f;
    f32 m_fLostSearchTime = 4.0f;
    f32 m_fChaseSearchTime = 5.0f;
    f32 m_fWanderRadius = 5.0f;
    f32 m_fWanderPause = 1.0f;
    f32 m_fWanderSpeed = 5.0f;
    f32 m_fWanderFarSpeed = 10.0f;
    f32 m_fAuxFloat1 = 5.0f;
    qCEntityCpntPicker m_oLightNodePicker;
    f32 m_fReturnSpeed = 5.0f;
    f32 m_fPathReturnSpeed = 15.0f;
    qCVec3 m_v3TargetOffset{0.0f, 1.0f, 0.0f};
    qCPhysicFilter m_oPhysicFilter;
    qCTVector<qCEntityCpntPicker> m_vpStateCpntPickers;
    qCVec3 m_v3FloatAmplitude{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3FloatFrequency{0.0f, 0.0f, 0.0f};
    f32 m_fPositionSmoothTime = 0.25f;
    qCBox3 m_oAuxBox;
    qCEntityCpntPicker m_oSecondNodePicker;
    f32 m_fAuxFloat2 = 1.0f;
    f32 m_fAuxFloat3 = 5.0f;
};

class qCTkEntityCpntLanternController : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntLanternController, 0x14064B16u)

public:
    // These four ids correspond to the four listener lists below. A new published value needs its
    // own id, its own list and a case in GetValueListeners.
    static constexpr u32 kConeAngleValueId = 0x13A8B7EBu;
    static constexpr u32 kTargetValueId = 0x13A8B7ECu;
    static constexpr u32 kCaptureProgressValueId = 0x13A8B7EDu;
    static constexpr u32 kTiltValueId = 0x13A8B7EEu;
    static constexpr i32 kPostUpdatePriority = 1000;

    qCTkEntityCpntLanternController() = default;
    // Declared without a default here, so check its definition when adding a field: a member left
    // out of a hand-written copy takes its initialiser instead of the source's value.
    qCTkEntityCpntLanternController(const qCTkEntityCpntLanternController& other);

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void BindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;
    // The per-frame driver: detection, the state's operation, the pose smoothing and the values.
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    // Takes a plain u32, so the compiler does not reject numbers outside the enum. Pass a value
    // from 0 to 5, not Count.
    void SetState(u32 state);
    bool IsPlayerAvailable() const;
    // Not const, unlike IsPlayerAvailable, so do not assume that asking leaves the lantern
    // unchanged.
    bool HasLineOfSight();
    bool CanSeePlayer();
    void FollowPath(const qSTime& time);
    void Chase(const qSTime& time);
    void Capture(const qSTime& time);
    void Search(const qSTime& time);
    void ReturnToPath(const qSTime& time);
    void TravelToPath(const qSTime& time);
    void StartSearch(f32 duration);
    void BeginReturnToPath();
    void AttachToPath(qCTkEntityCpntLanternPath* path, f32 distance, bool reverse, bool teleport);
    void ApplyWobble(const qSTime& time, f32 weight);
    // The local +z axis of the entity's rotation.
    qCVec3 GetBeamAxis() const;
    qCVec3 GetEyePosition() const;

    u32 GetState() const { return m_eState; }
    // Null until a path has been attached, so callers must test it.
    qCTkEntityCpntLanternPath* GetPath() const { return m_pPath; }
    f32 GetPathDistance() const { return m_fPathDistance; }
    f32 GetPauseTimer() const { return m_fPauseTimer; }
    bool IsForward() const { return m_bForward; }
    // The reference follows later moves. Copy the vector when a position from before an update is
    // needed.
    const qCVec3& GetLogicalPosition() const { return m_v3Position; }
    // Stores the logical position alone. With both positions at x = 4, setting x = 10 leaves
    // GetSmoothedPosition at 4 until a later step changes it.
    void SetLogicalPosition(const qCVec3& position) { m_v3Position = position; }
    const qCVec3& GetSmoothedPosition() const { return m_v3SmoothedPosition; }
    f32 GetConeHalfAngle() const { return m_fConeHalfAngle; }
    // A plain store: the cone angle listeners are not told from here.
    void SetConeHalfAngle(f32 angle) { m_fConeHalfAngle = angle; }
    f32 GetSearchTime() const { return m_fSearchTime; }
    f32 GetCaptureTime() const { return m_fCaptureTime; }
    const qCVec3& GetTargetPosition() const { return m_v3TargetPosition; }
    // Whether the player's cheat toggle spares them from a completed capture (cheats on).
    void SetCheatsAllowed(bool allowed) { m_bCheatsAllowed = allowed; }
    // Counts the scene's player-caught operations (the scene keeps its flags).
    u32 GetPlayerCaughtCount() const { return m_uPlayerCaught; }

private:
    // The cast is unchecked, so m_pSettings must really point to lantern controller settings. A
    // null pointer passes through as null.
    const qCTkEntityCpntLanternControllerSettings* GetLanternSettings() const
    {
        return static_cast<const qCTkEntityCpntLanternControllerSettings*>(m_pSettings);
    }
    bool GetPlayerPoint(qCVec3& out) const;
    void MoveTowards(const qCVec3& goal, f32 step);

    // The path is a separate component, so this link must be cleared or replaced before that
    // component goes away.
    qCTkEntityCpntLanternPath* m_pPath = nullptr;
    // Has meaning only for the line of the current m_pPath: 12 units along one route is a
    // different place on another, so change the two together.
    f32 m_fPathDistance = 0.0f;
    u32 m_eState = qSTkLanternState::FollowPath;
    qCEntityValueListeners m_oConeAngleListeners;
    qCEntityValueListeners m_oCaptureProgressListeners;
    qCEntityValueListeners m_oTiltListeners;
    qCEntityValueListeners m_oTargetListeners;
    f32 m_fPauseTimer = 0.0f;
    bool m_bForward = true;
    f32 m_fCaptureTime = 0.0f;
    qCVec3 m_v3ReturnPoint{0.0f, 0.0f, 0.0f};
    f32 m_fWanderWait = 0.0f;
    f32 m_fSearchTime = 0.0f;
    qCVec3 m_v3WanderTarget{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3SearchCentre{0.0f, 0.0f, 0.0f};
    qCTVector<qIEntityCpnt*> m_vpStateCpnts;
    qCQuaternion m_qRotation;
    qCVec3 m_v3SmoothedPosition{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    f32 m_fConeHalfAngle = 0.0f;
    qCVec3 m_v3TargetPosition{0.0f, 0.0f, 0.0f};
    qCEntityCpnt3dNode* m_pEyeNode = nullptr;
    qCEntityCpnt3dNode* m_pAuxNode = nullptr;
    bool m_bCheatsAllowed = false;
    u32 m_uPlayerCaught = 0;
};

class qCTkLanternPathPausePoint : public qISerializable
{
    Q_META_CLASS(qCTkLanternPathPausePoint, 0x14176A15u)

public:
    // The pause, then the distance.
    bool Serialize(qISerializer& s) override;

    // The stream holds these two fields in the opposite order to this declaration. Following the
    // declared order in Serialize would swap distances and pauses in stored data.
    f32 m_fDistance = 0.0f;
    f32 m_fPause = 0.0f;
};

// Promises containers that a pause point may be moved as raw memory. It adds just two floats; a
// field pointing into the object itself would break the promise.
template <>
struct qSIsRelocatable<qCTkLanternPathPausePoint> : std::true_type
{
};

class qCTkEntityCpntLanternPathSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntLanternPathSettings, 0x1406957Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void Reresolve() override;
    // Both curves dropped, then the base's unloading.
    void UnloadResources() override;

    qCTGoPtr<qCCurve3dGo> m_oPathCurve{this, 3};
    qCTGoPtr<qCCurve3dGo> m_oLookAtCurve{this, 3};
    f32 m_fSpeed = 10.0f;
    qCVec3 m_v3LookDirection{1.0f, 0.0f, 0.0f};
    f32 m_fEndPause = 2.0f;
    bool m_bLoop = false;
    bool m_bTeleport = false;
    bool m_bStartAtNearest = false;
    bool m_bReverse = false;
    f32 m_fStartDistance = 0.0f;
    qCTVector<qCTkLanternPathPausePoint> m_voPausePoints;
};

class qCTkEntityCpntLanternPath : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntLanternPath, 0x1406957Bu)

public:
    void BindPersistentData() override;
    void UnbindPersistentData() override;
    // Links the curves when not yet linked, then attaches the scene's lantern.
    void OnActivate() override;

    f32 GetSpeed() const;
    bool IsLooping() const;
    f32 GetEndPause() const;
    // Null while no route line is linked or set, so test it before measuring along it.
    const qCLine3d* GetLine() const { return m_pLine; }
    bool HasLookAtLine() const { return m_pLookAtLine != nullptr; }
    const qCLine3d* GetLookAtLine() const { return m_pLookAtLine; }
    qCVec3 GetLookDirection(const qCVec3& point) const;
    f32 GetPauseTimeBetween(f32 distance, f32 step) const;
    f32 GetStartDistance() const;
    // The route and look-at lines when they come from elsewhere than curve objects.
    void SetLines(const qCLine3d* line, const qCLine3d* lookAt)
    {
        // Only the addresses are kept, so both lines must outlive their use here. A null lookAt
        // drops an earlier look-at line, and the curve pointers stay untouched.
        m_pLine = line;
        m_pLookAtLine = lookAt;
    }

private:
    const qCTkEntityCpntLanternPathSettings* GetPathSettings() const
    {
        return static_cast<const qCTkEntityCpntLanternPathSettings*>(m_pSettings);
    }
    void LinkCurves();
    void UnlinkCurves();
    // A linked curve object goes: this listener leaves its list and its line is no longer read.
    void _OnPathCurveRemoved(qCCurve3dGo* curve);
    // Separate from the route's handler because either curve can go while the other remains
    // linked.
    void _OnLookAtCurveRemoved(qCCurve3dGo* curve);

    qCCurve3dGo* m_pPathCurve = nullptr;
    qCCurve3dGo* m_pLookAtCurve = nullptr;
    // Kept apart from the curve pointers because SetLines can supply a line with no curve behind
    // it: a null curve does not imply a null line.
    const qCLine3d* m_pLine = nullptr;
    const qCLine3d* m_pLookAtLine = nullptr;
    bool m_bWarnedNoLine = false;
};

class qCTkEntityCpntLanternAlertSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntLanternAlertSettings, 0x140D3AEDu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    // The alert carries its own duration, so tuning the controller's m_fLostSearchTime does not
    // alter it.
    f32 m_fSearchDuration = 5.0f;
};

// Has no fields and overrides only OnActivate, so an alert acts when it activates and keeps no
// record of it.
class qCTkEntityCpntLanternAlert : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntLanternAlert, 0x140D3AEEu)

public:
    void OnActivate() override;
};
