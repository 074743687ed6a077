// Scripted enemy motion that level data wires through values and links: a gaze that sweeps back
// and forth and pauses at each end, a ballistic jump with the character physics' gravity off, and a
// random point around the entity picked at each activation.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "entity/EntityValue.h"
#include "maths/Vector.h"

// Only a pointer to the physics is held here, so the full class is needed in the .cpp alone.
class qCTkEntityCpntCharacterPhysic;

// Shared data of the sweep. The four values go through pickers, so they can change while the
// component runs; angles are in radians.
class qCTkEntityCpntRotationSimplePatternSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntRotationSimplePatternSettings, 0x13B23560u)

public:
    static constexpr u16 kVersionMajor = 1;
    // Minor 1 added the two links. Raise it with each field appended in Serialize, or older data
    // would be read past its end.
    static constexpr u16 kVersionMinor = 1;

    qCTkEntityCpntRotationSimplePatternSettings() { m_bDebugDraw = true; }
    qCTkEntityCpntRotationSimplePatternSettings(const qCTkEntityCpntRotationSimplePatternSettings&) = delete;
    qCTkEntityCpntRotationSimplePatternSettings& operator=(const qCTkEntityCpntRotationSimplePatternSettings&) = delete;

    bool Serialize(qISerializer& s) override;
    // Data stored under the former class name loads into this class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    bool GetBoolQuery() const override { return true; }
    // Nothing to check for this class.

    qCTEntityCpntValuePicker<f32> m_oMaxAngleValuePicker{this, 1.0f};
    // Radians per unit of frame time; the step of a frame is this times the elapsed time.
    qCTEntityCpntValuePicker<f32> m_oAngularSpeedValuePicker{this, 1.0f};
    // Wait at each end, in the unit of the frame time. 0 means no wait.
    qCTEntityCpntValuePicker<f32> m_oPauseValuePicker{this, 1.0f};
    // Length of the published direction, and so the distance of the published point from the
    // entity.
    qCTEntityCpntValuePicker<f32> m_oDistanceValuePicker{this, 1.0f};
    // Activated at both ends of the sweep, as the pause begins.
    qCEntityCpntPicker m_oActivateOnTurnCpnt{this};
    // Activated when a pause has counted down; a pause of 0 does not reach it.
    qCEntityCpntPicker m_oActivateOnPauseEndCpnt{this};
};

// Runs the sweep as an offset from a base yaw. It publishes a direction and a point and does not
// turn the entity itself, so whatever should look that way has to listen.
class qCTkEntityCpntRotationSimplePattern : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntRotationSimplePattern, 0x13B2355Fu)

public:
    // Registering and unregistering must pass the same priority.
    static constexpr i32 kPostUpdatePriority = 1000;
    // Answered with a list nothing publishes to.
    static constexpr u32 kUnusedValueId = 0x13B23520u;
    static constexpr u32 kDirectionValueId = 0x13B23521u;
    static constexpr u32 kPointValueId = 0x13B23522u;

    qCTkEntityCpntRotationSimplePattern() = default;
    // Copies the base part alone. Links, timers and listener lists start from their initialisers,
    // so a copy must go through ResolveLinks and does not share listeners.
    qCTkEntityCpntRotationSimplePattern(const qCTkEntityCpntRotationSimplePattern& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Takes the entity's yaw as the base angle.
    void BindPersistentData() override;
    void OnActivate() override;
    void OnDeactivate() override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;

    f32 GetOffset() const { return m_fOffset; }
    f32 GetPauseTimer() const { return m_fPauseTimer; }
    const qCVec3& GetDirection() const { return m_v3Direction; }

private:
    void Turn();

    qCEntityCpntValuePickerRt m_oMaxAngle;
    qCEntityCpntValuePickerRt m_oAngularSpeed;
    qCEntityCpntValuePickerRt m_oPause;
    qCEntityCpntValuePickerRt m_oDistance;
    // Not owned; null when the link is empty or unresolved.
    qIEntityCpnt* m_pTurnCpnt = nullptr;
    qIEntityCpnt* m_pPauseEndCpnt = nullptr;
    // False while the offset grows towards the limit, true on the way back to the base angle.
    bool m_bBackward = false;
    // Above 0 means paused. It may end slightly below 0, which counts as not paused.
    f32 m_fPauseTimer = 0.0f;
    f32 m_fBaseAngle = 0.0f;
    // Radians from the base angle, clamped at 0 on the way back and at the current limit on the
    // way out.
    f32 m_fOffset = 0.0f;
    // Horizontal, with the distance value as its length: not a unit vector.
    qCVec3 m_v3Direction{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Point{0.0f, 0.0f, 0.0f};
    qCEntityValueListeners m_vUnusedListeners;
    qCEntityValueListeners m_vDirectionListeners;
    qCEntityValueListeners m_vPointListeners;
    bool m_bStepping = false;
};

// Shared data of the jump: heading, horizontal speed, peak height and gravity, and the links fired
// at the start of the fall and at landing.
class qCTkEntityCpntSpecificBehaviorJumpSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntSpecificBehaviorJumpSettings, 0x13A8E49Au)

public:
    static constexpr u16 kVersionMajor = 1;
    // Minor 1 added height and gravity, 2 the landing link and 3 the fall-start link.
    static constexpr u16 kVersionMinor = 3;

    qCTkEntityCpntSpecificBehaviorJumpSettings();
    qCTkEntityCpntSpecificBehaviorJumpSettings(const qCTkEntityCpntSpecificBehaviorJumpSettings&) = delete;
    qCTkEntityCpntSpecificBehaviorJumpSettings& operator=(const qCTkEntityCpntSpecificBehaviorJumpSettings&) = delete;

    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    // Nothing to check for this class.

    qCEntityCpntPicker m_oCharacterPhysicCpnt{this};
    qCTEntityCpntValuePicker<f32> m_oHorizontalSpeedValuePicker{this, 1.0f};
    // A vector of any length; only its horizontal heading is used. The zero default is too short
    // to jump with.
    qCEntityCpntValuePicker m_oDirectionValuePicker{this, qCEntityValueUnion(qCVec3(0.0f, 0.0f, 0.0f)), true};
    // Height of the peak above the take-off point, not above the ground.
    qCTEntityCpntValuePicker<f32> m_oHeightValuePicker{this, 1.0f};
    // Signed, so downward is negative. OnActivate refuses 0 and above.
    qCTEntityCpntValuePicker<f32> m_oGravityValuePicker{this, -1.0f};
    qCEntityCpntPicker m_oActivateOnLandingCpnt{this};
    qCEntityCpntPicker m_oActivateOnFallStartCpnt{this};
};

// Moves the entity along the arc by setting its position each frame. The character physics is used
// to detect the ground and has its gravity switched off meanwhile.
class qCTkEntityCpntSpecificBehaviorJump : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntSpecificBehaviorJump, 0x13A8E499u)

public:
    static constexpr i32 kPostUpdatePriority = 1000;
    static constexpr u32 kFallDistanceValueId = 0x1520C7E3u;

    qCTkEntityCpntSpecificBehaviorJump() = default;
    qCTkEntityCpntSpecificBehaviorJump(const qCTkEntityCpntSpecificBehaviorJump& other) : qIEntityCpnt(other) {}

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // Take-off: the arc that peaks at the height value, gravity of the physics off.
    void OnActivate() override;
    // Gravity of the physics back on.
    void OnDeactivate() override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    const qCVec3& GetVelocity() const { return m_v3Velocity; }
    f32 GetFallDistance() const { return m_fFallDistance; }

private:
    // Not owned and may be null. Ground contact is then not seen, so the jump does not end itself
    // and something else must deactivate it.
    qCTkEntityCpntCharacterPhysic* m_pPhysic = nullptr;
    qCEntityCpntValuePickerRt m_oHorizontalSpeed;
    qCEntityCpntValuePickerRt m_oHeight;
    qCEntityCpntValuePickerRt m_oGravity;
    qCEntityCpntValuePickerRt m_oDirection;
    qIEntityCpnt* m_pLandingCpnt = nullptr;
    qIEntityCpnt* m_pFallStartCpnt = nullptr;
    // The horizontal part is fixed at take-off; gravity and speed differ in this: gravity is read
    // every frame, the speed value only once.
    qCVec3 m_v3Velocity{0.0f, 0.0f, 0.0f};
    // Drop since the peak, as a positive number. It keeps its value after landing until the next
    // fall starts.
    f32 m_fFallDistance = 0.0f;
    qCEntityValueListeners m_vFallDistanceListeners;
    bool m_bStepping = false;
};

// Shared data of the random pick. It has no version constants, since its layout has no optional
// fields.
class qCTkEntityCpntRandomPositionAroundEntitySettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTkEntityCpntRandomPositionAroundEntitySettings, 0x13AA330Bu)

public:
    qCTkEntityCpntRandomPositionAroundEntitySettings() = default;
    qCTkEntityCpntRandomPositionAroundEntitySettings(const qCTkEntityCpntRandomPositionAroundEntitySettings&) = delete;
    qCTkEntityCpntRandomPositionAroundEntitySettings& operator=(const qCTkEntityCpntRandomPositionAroundEntitySettings&) =
        delete;

    bool Serialize(qISerializer& s) override;
    // Data stored under the former class name loads into this class.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    // The work is complete once OnActivate returns and no update is registered, so the component
    // has no reason to stay active.
    bool GetDefaultAutoDeactivate() const override { return true; }
    bool GetBoolQuery() const override { return true; }
    // Nothing to check for this class.

    qCTEntityCpntValuePicker<f32> m_oDistanceValuePicker{this, 1.0f};
    // True puts the point exactly at the distance; false puts it anywhere from the centre out to
    // it.
    qCTEntityCpntValuePicker<bool> m_oOnCircleValuePicker{this, true};
};

// Picks a horizontal offset and publishes it together with the matching world point. The point is
// not updated afterwards if the entity moves.
class qCTkEntityCpntRandomPositionAroundEntity : public qIEntityCpnt
{
    Q_META_CLASS(qCTkEntityCpntRandomPositionAroundEntity, 0x13AA330Cu)

public:
    static constexpr u32 kOffsetValueId = 0x13AA35EAu;
    static constexpr u32 kPointValueId = 0x13AA35EBu;

    qCTkEntityCpntRandomPositionAroundEntity() = default;
    // Copies the base part alone, so the copy has no pick and no listeners of its own yet.
    qCTkEntityCpntRandomPositionAroundEntity(const qCTkEntityCpntRandomPositionAroundEntity& other) : qIEntityCpnt(other)
    {
    }

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // One pick per activation.
    void OnActivate() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;

    const qCVec3& GetOffset() const { return m_v3Offset; }
    const qCVec3& GetPoint() const { return m_v3Point; }

private:
    qCEntityCpntValuePickerRt m_oDistance;
    qCEntityCpntValuePickerRt m_oOnCircle;
    // Relative to the entity's position at the time of the pick; zero before the first one.
    qCVec3 m_v3Offset{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Point{0.0f, 0.0f, 0.0f};
    qCEntityValueListeners m_vOffsetListeners;
    qCEntityValueListeners m_vPointListeners;
};
