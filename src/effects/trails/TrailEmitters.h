// Trail emitters decide where the head of a trail is, which way the ribbon faces there and how U
// grows along it. The effect begins a trail for an emitter (BeginTrail), updates it every frame
// and ends its trail by speed. The point emitter's ribbon follows the direction of travel; the
// stick emitter's follows a fixed axis of the emitter, like a blade.
#pragma once

#include "effects/trails/TrailGraphic3dObject.h"
#include "effects/trails/TrailUpdateContext.h"
#include "meta/EnumMetaClass.h"

class qCImRenderer;
class qI3dGraphNode;

// Texture U of a trail: "Fetch" from the remaining life, "Repeat" by distance.
enum qS3dTrailUvMode : u32
{
    TrailUvMode_Fetch = 0,
    TrailUvMode_Repeat = 1,
};
Q_META_ENUM(qS3dTrailUvMode, 0x114F695Au)

class qI3dTrailEmitterSetting : public qIRsSettings
{
    Q_META_CLASS(qI3dTrailEmitterSetting, 0x114F6947u)

public:
    // Writes version 1.5; reads every earlier layout (widths before 1.5 stored halved).
    bool Serialize(qISerializer& s) override;
    // Unless inactive, a white marker at the offset taken through the matrix (every emitter).
    virtual void DebugDraw(const qCMatrix4& m, qCImRenderer& renderer) const;
    // The matrix with an empty extent at the origin.
    virtual void ComputeBounds(const qCMatrix4&, qCBox3& out) const { out = qCBox3(); }

    bool m_bActive = true;
    // In emitter space; the simulation matrix takes it to simulation space.
    qCVec3 m_v3Offset{0.0f, 0.0f, 0.0f};
    // Seconds a point lives; also the start of the stop countdown.
    f32 m_fPointLifetime = 0.5f;
    f32 m_fMinSegmentLength = 1.0f;
    f32 m_fWidth = 1.0f;
    qS3dTrailUvMode m_eUvMode = TrailUvMode_Fetch;
    // Distance along the trail that makes one unit of U.
    f32 m_fUvLength = 1.0f;
    // Stored only: the emitters do not colour points with it.
    qCColor m_oTrailColor{1.0f, 1.0f, 1.0f, 1.0f};
};

class qI3dTrailEmitter : public qIRsRuntime
{
    Q_META_CLASS(qI3dTrailEmitter, 0x114F694Cu)

public:
    const qI3dTrailEmitterSetting* GetEmitterSettings() const
    {
        return static_cast<const qI3dTrailEmitterSetting*>(GetSettings());
    }
    bool IsActive() const { return GetEmitterSettings() && GetEmitterSettings()->m_bActive; }

    // Forgets the head; emitting off. The stop request and countdown stay.
    virtual void Reset()
    {
        m_pEmitPoint = nullptr;
        m_bEmitting = false;
    }
    virtual bool CanFinish() const { return true; }
    // The emitter's position (and speed from its last one); the countdown falls once a stop was
    // requested. The concrete emitters then move their head.
    virtual void Update(const qSTrailUpdateContext& context, const qSTime& time);
    // The settings draw through the simulation matrix combined with the node's world matrix.
    virtual void DebugDraw(qCImRenderer& renderer, u32 options, const qI3dGraphNode* node, const qCMatrix4& m);

    // Emitting, countdown from the point lifetime, no stop request; a new head (when there is
    // none) at the offset, with the emitter's width and the settings' UV rule.
    void BeginTrail(const qSTrailUpdateContext& context);
    void RequestStop() { m_bStopRequested = true; }
    // Null selects the shared state of every trail emitter.
    void SetRandomState(u32* state);
    f32 GetSpeed() const { return m_fSpeed; }
    bool IsFinished() const { return m_fStopCountdown <= 0.0f; }

    qCTrailGraphic3dObject::_qCEmitPoint* m_pEmitPoint = nullptr;
    f32 m_fWidth = 0.0f;
    qCColor m_oColor{1.0f, 1.0f, 1.0f, 1.0f};
    f32 m_fSpeed = 0.0f;
    qCVec3 m_v3LastPosition{0.0f, 0.0f, 0.0f};
    bool m_bEmitting = true;
    bool m_bStopRequested = false;
    u32* m_pRandomState = nullptr;
    f32 m_fStopCountdown = 0.0f;

protected:
    void _ApplySettings(qIRsSettings* settings) override;
    // The head's direction (and colour) at the start of a trail.
    virtual void _InitHead(const qSTrailUpdateContext&) {}
    // The offset in simulation space.
    qCVec3 _EmissionPoint(const qSTrailUpdateContext& context) const;
};

// The shared random state of every trail emitter without a seed of its own (starts at 1).
u32& GetSharedTrailEmitterRandomState();

class qC3dTrailEmitterPointSettings : public qI3dTrailEmitterSetting
{
    Q_META_CLASS(qC3dTrailEmitterPointSettings, 0x116356A3u)

public:
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;
};

class qC3dTrailEmitterPoint : public qI3dTrailEmitter
{
    Q_META_CLASS(qC3dTrailEmitterPoint, 0x1163569Cu)

public:
    void Update(const qSTrailUpdateContext& context, const qSTime& time) override;

protected:
    void _InitHead(const qSTrailUpdateContext& context) override;
};

class qC3dTrailEmitterStickSettings : public qI3dTrailEmitterSetting
{
    Q_META_CLASS(qC3dTrailEmitterStickSettings, 0x114F6933u)

public:
    bool Serialize(qISerializer& s) override;
    qIMetaClass* GetRuntimeMetaClass() const override;

    // Stick direction in emitter space.
    qCVec3 m_v3StickAxis{1.0f, 0.0f, 0.0f};
};

class qC3dTrailEmitterStick : public qI3dTrailEmitter
{
    Q_META_CLASS(qC3dTrailEmitterStick, 0x114F6928u)

public:
    void Update(const qSTrailUpdateContext& context, const qSTime& time) override;

    // Unit, in emitter space.
    qCVec3 m_v3StickAxis{1.0f, 0.0f, 0.0f};

protected:
    void _InitHead(const qSTrailUpdateContext& context) override;
};
