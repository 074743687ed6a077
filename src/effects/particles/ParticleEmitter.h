// Particle emitters: settings that effect files store (how many particles, their starting
// attributes) and the runtime made from them (burst, rate emission with the due time carried from
// frame to frame, duration), and the general emitter that places particles by a chosen shape.
#pragma once

#include "app/Scheduler.h"
#include "effects/framework/RsRuntime.h"
#include "maths/AxisValueCompute.h"
#include "maths/Box.h"
#include "maths/Matrix.h"
#include "maths/Quaternion.h"
#include "maths/Random.h"
#include "maths/ValueCompute.h"

#include <cfloat>

class qCImRenderer;
class qCPartHolder3dObject;
class qI3dGraphNode;
struct qSParticle;

struct qSParticleEmitContext
{
    qSTime m_oTime;
    qCPartHolder3dObject* m_pHolder = nullptr;
    qCMatrix4 m_mSimulation; // world matrix of the effect's node in world space, else identity
};

struct qSParticleEmitInterpolation
{
    bool m_bLast = false;     // the last particle of this frame's rate emission
    f32 m_fFraction = 0.0f;   // its fraction of the frame, at most 1
};

// The shared emitter random state of unseeded effects.
u32& GetSharedEmitterRandomState();

class qI3dParticleEmitterSetting : public qIRsSettings
{
    Q_META_CLASS(qI3dParticleEmitterSetting, 0x04BCC4DAu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 14;

    // Life, burst, bias and rate start from the engine's emitter defaults.
    qI3dParticleEmitterSetting();
    // The version; "Emitter settings" becomes the group of the properties registered after it.
    static void _RegisterMembers(qIMetaClass* meta);

    bool Serialize(qISerializer& s) override;
    // The largest size, times sqrt 2 when particles may turn.
    virtual f32 GetMaxParticleSize() const;
    // The emission shape's local box (around the origin) for the transform m.
    virtual void GetBounds(const qCMatrix4& m, qCMatrix4& outMatrix, qCBox3& outBox) const;
    // The editor's drawing of the emission shape at transform m; nothing here.
    virtual void DebugDraw(const qCMatrix4&, qCImRenderer&, u32 /*view*/) const {}

    qCVec2 m_v2LifeTime{1.0f, 1.0f};
    bool m_bInfiniteLifeTime = false;
    f32 m_fEmissionRate = 0.0f;
    u32 m_uEmissionBurst = 1;
    u32 m_uEmissionBurstBias = 0;
    bool m_bCountsForPreWarm = true;
    bool m_bContinuousEmission = true;
    qCColorValueCompute m_oColor = qCColorValueCompute::MakeWhite();
    qCVec2 m_v2Size{1.0f, 1.0f};
    qCVec2 m_v2AngularSpeed{0.0f, 0.0f};
    qCVec3ValueCompute m_oRotation;
    f32 m_fEmissionDuration = 0.0f;
};

class qI3dParticleEmitter : public qIRsRuntime
{
    Q_META_CLASS(qI3dParticleEmitter, 0x04BCC543u)

public:
    // Returns the index of the new particle in the holder's tank; -1 when the tank is full.
    virtual i32 EmitParticle(const qSParticleEmitContext& context, const qSParticleEmitInterpolation* interpolation) = 0;
    // The start burst: burst plus a drawn part of the bias; restarts the duration.
    virtual void EmitBurst(const qSParticleEmitContext& context, qCTVector<u32>& newIndices);
    // The due time, remaining duration and remembered position survive a stop.
    virtual void Reset(bool) {}
    virtual bool IsAvailable() const { return true; }
    virtual void GetLocalBounds(qCBox3& out, const qCMatrix4& simulation) const = 0;
    // Draws the settings' shape at the parent node's world matrix times the simulation matrix.
    virtual void DebugDraw(qCImRenderer& renderer, u32 view, const qI3dGraphNode* parent, const qCMatrix4& simulation);

    // The rate emission of one frame.
    void Emit(const qSParticleEmitContext& context, qCTVector<u32>& newIndices);
    // The attributes every emitter gives a new particle (size, life, colour, spin, axes).
    void InitNewParticle(qSParticle& particle, const qCMatrix4& m);

    const qI3dParticleEmitterSetting* GetEmitterSettings() const
    {
        return static_cast<const qI3dParticleEmitterSetting*>(GetSettings());
    }
    // One draw in [0, 1] from the emitter's state.
    f32 Draw() { return RandomUnit(*m_pRandomState); }
    f32 Draw(f32 a, f32 b) { return a + Draw() * (b - a); }
    // Null selects the shared emitter random state.
    void SetRandomState(u32* state) { m_pRandomState = state ? state : &GetSharedEmitterRandomState(); }

    bool m_bEnabled = true;
    f32 m_fNextEmissionTime = 0.0f;
    f32 m_fRemainingDuration = 0.0f;
    u32* m_pRandomState = &GetSharedEmitterRandomState();

private:
    void Append(const qSParticleEmitContext& context, const qSParticleEmitInterpolation* interpolation,
                qCTVector<u32>& newIndices);
};

enum qS3dParticleEmitterShape : u32
{
    EmitterShape_None = 0,
    EmitterShape_Box = 1,
    EmitterShape_Cone = 2,
    EmitterShape_Cylinder = 3,
    EmitterShape_Point = 4,
    EmitterShape_Hemisphere = 5,
    EmitterShape_Sphere = 6,
    EmitterShape_Count
};

class qC3dParticleEmitterSettings : public qI3dParticleEmitterSetting
{
    Q_META_CLASS(qC3dParticleEmitterSettings, 0x10D79F73u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    // Shape and speed start from the engine's emitter defaults.
    qC3dParticleEmitterSettings();

    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    void GetBounds(const qCMatrix4& m, qCMatrix4& outMatrix, qCBox3& outBox) const override;
    void DebugDraw(const qCMatrix4& m, qCImRenderer& renderer, u32 view) const override;

    u32 m_eShapeType = EmitterShape_Point;
    qCVec3 m_v3SpeedMean{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3SpeedBias{0.0f, 0.0f, 0.0f};
    qCBox3 m_oBox{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    qCQuaternion m_qOrientation;
    f32 m_fConeAngle = 90.0f;
    f32 m_fHeight = 1.0f;
    bool m_bCylinderOnSurface = true;
    qCVec3 m_v3LocalOffset{0.0f, 0.0f, 0.0f};
    f32 m_fRandomRadius = 0.0f;
    bool m_bInterpolateBetweenFrames = false;
    f32 m_fRadius = 1.0f;
    bool m_bOnSurface = true;
    // Not stored: the cylinder's speed is the mean itself, with no draws (the older cylinder's).
    bool m_bFixedSpeed = false;
};

class qC3dParticleEmitter : public qI3dParticleEmitter
{
    Q_META_CLASS(qC3dParticleEmitter, 0x10D79F72u)

public:
    i32 EmitParticle(const qSParticleEmitContext& context, const qSParticleEmitInterpolation* interpolation) override;
    void GetLocalBounds(qCBox3& out, const qCMatrix4& simulation) const override;

    qCVec3 m_v3AddedVelocity{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3PreviousPosition{FLT_MAX, FLT_MAX, FLT_MAX};
};

// One new particle placed and launched by the shape of shape (the general emitter's members),
// its other attributes from e: the shape step every emitter shares. addedVelocity and
// previousPosition are the emitter's; fallback: the emitter's own state for the fallback direction
// of a shape without radius, null for the process-wide one. -1 when the tank is full.
i32 EmitShapedParticle(qI3dParticleEmitter& e, const qC3dParticleEmitterSettings& shape,
                       const qSParticleEmitContext& context, const qSParticleEmitInterpolation* interpolation,
                       const qCVec3& addedVelocity, qCVec3& previousPosition, u32* fallback);
// The box shape adds to out for the simulation matrix.
void GetShapeLocalBounds(const qC3dParticleEmitterSettings& shape, qCBox3& out, const qCMatrix4& simulation);

// ---- the older emitters, each fixed to one shape; loaded from older effect files ----

// The older settings describe their shape to the general shape code.
class qIOlderParticleEmitterSetting : public qI3dParticleEmitterSetting
{
public:
    // Each component at least 0.
    static qCVec3 ClampedSpeedBias(const qCVec3& bias);
    virtual void DescribeShape(qC3dParticleEmitterSettings& out) const = 0;
    // The box of the described shape.
    void GetBounds(const qCMatrix4& m, qCMatrix4& outMatrix, qCBox3& outBox) const override;
    // As the general emitter of the same shape, but for the old sphere and cylinder.
    void DebugDraw(const qCMatrix4& m, qCImRenderer& renderer, u32 view) const override;
};

class qC3dParticleEmitterPointSettings : public qIOlderParticleEmitterSetting
{
    Q_META_CLASS(qC3dParticleEmitterPointSettings, 0x04BCC8FAu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;

    // After the base: three dropped floats (1.0 only), the random radius, from 1.2 the speed mean
    // and bias, from 1.3 the local offset, from 1.4 the interpolation switch.
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    void DescribeShape(qC3dParticleEmitterSettings& out) const override;
    const qCVec3& GetSpeedBias() const { return m_v3SpeedBias; }
    // A bias is a spread around the mean: negative components are stored as 0.
    void UiSetSpeedBias(const qCVec3& bias) { m_v3SpeedBias = ClampedSpeedBias(bias); }
    // The accessors of the reflected properties.
    const qCVec3& GetLocalOffset() const { return m_v3LocalOffset; }
    void UiSetLocalOffset(const qCVec3& value) { m_v3LocalOffset = value; }
    f32 GetRandomRadius() const { return m_fRandomRadius; }
    void UiSetRandomRadius(f32 value) { m_fRandomRadius = value; }
    const qCVec3& GetSpeedMean() const { return m_v3SpeedMean; }
    void UiSetSpeedMean(const qCVec3& value) { m_v3SpeedMean = value; }
    bool GetInterpolateBetweenFrames() const { return m_bInterpolateBetweenFrames; }
    void UiSetInterpolateBetweenFrames(bool value) { m_bInterpolateBetweenFrames = value; }

    qCVec3 m_v3LocalOffset{0.0f, 0.0f, 0.0f};
    f32 m_fRandomRadius = 0.0f;
    qCVec3 m_v3SpeedMean{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3SpeedBias{0.0f, 0.0f, 0.0f};
    bool m_bInterpolateBetweenFrames = false;
};

class qC3dParticleEmitterSphereSettings : public qIOlderParticleEmitterSetting
{
    Q_META_CLASS(qC3dParticleEmitterSphereSettings, 0x04BEF310u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    // After the base: three dropped floats (1.0 only), the speed, the radius, the surface switch.
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    void DescribeShape(qC3dParticleEmitterSettings& out) const override;
    // The accessors of the reflected properties.
    const qCVec3& GetSpeed() const { return m_v3Speed; }
    void UiSetSpeed(const qCVec3& value) { m_v3Speed = value; }
    f32 GetRadius() const { return m_fRadius; }
    void UiSetRadius(f32 value) { m_fRadius = value; }
    bool GetOnSurface() const { return m_bOnSurface; }
    void UiSetOnSurface(bool value) { m_bOnSurface = value; }

    qCVec3 m_v3Speed{0.0f, 0.0f, 0.0f}; // along the direction, around the vertical axis, up
    f32 m_fRadius = 1.0f;
    bool m_bOnSurface = true;
};

class qC3dParticleEmitterBoxSettings : public qIOlderParticleEmitterSetting
{
    Q_META_CLASS(qC3dParticleEmitterBoxSettings, 0x06D4EE03u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // After the base: the extent (min, then max), the speed mean and bias.
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    void DescribeShape(qC3dParticleEmitterSettings& out) const override;
    const qCVec3& GetSpeedBias() const { return m_v3SpeedBias; }
    void UiSetSpeedBias(const qCVec3& bias) { m_v3SpeedBias = ClampedSpeedBias(bias); }
    // The accessors of the reflected properties.
    const qCBox3& GetExtent() const { return m_oExtent; }
    void UiSetExtent(const qCBox3& value) { m_oExtent = value; }
    const qCVec3& GetSpeedMean() const { return m_v3SpeedMean; }
    void UiSetSpeedMean(const qCVec3& value) { m_v3SpeedMean = value; }

    qCBox3 m_oExtent{-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    qCVec3 m_v3SpeedMean{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3SpeedBias{0.0f, 0.0f, 0.0f};
};

class qC3dParticleEmitterCylinderSettings : public qIOlderParticleEmitterSetting
{
    Q_META_CLASS(qC3dParticleEmitterCylinderSettings, 0x0B5B7917u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    // After the base: the speed, the radius, the height, the side-surface switch.
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
    void DescribeShape(qC3dParticleEmitterSettings& out) const override;
    // The accessors of the reflected properties.
    const qCVec3& GetSpeed() const { return m_v3Speed; }
    void UiSetSpeed(const qCVec3& value) { m_v3Speed = value; }
    f32 GetRadius() const { return m_fRadius; }
    void UiSetRadius(f32 value) { m_fRadius = value; }
    f32 GetHeight() const { return m_fHeight; }
    void UiSetHeight(f32 value) { m_fHeight = value; }
    bool GetCorrolarPosition() const { return m_bCorrolarPosition; }
    void UiSetCorrolarPosition(bool value) { m_bCorrolarPosition = value; }

    qCVec3 m_v3Speed{0.0f, 0.0f, 0.0f}; // along the direction, around the axis, up
    f32 m_fRadius = 1.0f;
    f32 m_fHeight = 1.0f;
    bool m_bCorrolarPosition = false; // on the side surface, else in the volume
    // Fixed up; neither reflected nor stored.
    qCVec3 m_v3Axis{0.0f, 1.0f, 0.0f};
};

// The runtime of every older emitter: its settings' shape through the general shape code.
class qIOlderParticleEmitter : public qI3dParticleEmitter
{
public:
    i32 EmitParticle(const qSParticleEmitContext& context, const qSParticleEmitInterpolation* interpolation) override;
    void GetLocalBounds(qCBox3& out, const qCMatrix4& simulation) const override;

protected:
    // One particle of the described shape; only the point shape reads an added velocity and a
    // previous position, so the others have none.
    virtual i32 _EmitShaped(const qC3dParticleEmitterSettings& shape, const qSParticleEmitContext& context,
                            const qSParticleEmitInterpolation* interpolation);
    // The generator of the fallback direction: the general emitter's process-wide one unless the
    // class has its own.
    virtual u32* _GetFallbackState() { return nullptr; }
};

class qC3dParticleEmitterPoint : public qIOlderParticleEmitter
{
    Q_META_CLASS(qC3dParticleEmitterPoint, 0x04BCC8D4u)

public:
    // Burst particles start where the emitter is, without an interpolation offset.
    void EmitBurst(const qSParticleEmitContext& context, qCTVector<u32>& newIndices) override;

    qCVec3 m_v3AddedVelocity{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3PreviousPosition{FLT_MAX, FLT_MAX, FLT_MAX};

protected:
    i32 _EmitShaped(const qC3dParticleEmitterSettings& shape, const qSParticleEmitContext& context,
                    const qSParticleEmitInterpolation* interpolation) override;
};

// Its fallback directions come from one process-wide generator of the class.
class qC3dParticleEmitterSphere : public qIOlderParticleEmitter
{
    Q_META_CLASS(qC3dParticleEmitterSphere, 0x04BEF307u)

protected:
    u32* _GetFallbackState() override;
};

class qC3dParticleEmitterBox : public qIOlderParticleEmitter
{
    Q_META_CLASS(qC3dParticleEmitterBox, 0x06D4EDFCu)
};

// Its fallback directions come from one process-wide generator of the class.
class qC3dParticleEmitterCylinder : public qIOlderParticleEmitter
{
    Q_META_CLASS(qC3dParticleEmitterCylinder, 0x0B5B791Au)

protected:
    u32* _GetFallbackState() override;
};
