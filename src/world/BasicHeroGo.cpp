/*
 * Drives a character once per step: stick input or an AI destination becomes a forward and a turn
 * amount, the turn changes the yaw, and the resulting velocity goes to the physics character or,
 * without physics, straight into the position. The current pose is kept apart from the object's
 * stored one; game start copies the stored pose in, and PushToBody hands the current one to the
 * drawn node. Aiming suspends stick steering, switches cameras and searches for detectors along
 * the camera's view. The step is joined at game start and left at game stop or destruction. A
 * separate game call sends a hero to another object's pose.
 */
#include "world/BasicHeroGo.h"

#include "animation/AnimGraphic3dObject.h"
#include "game_framework/CheckReport.h"
#include "game_framework/Game.h"
#include "game_framework/GameScene.h"
#include "game_framework/InputKeyAction.h"
#include "game_framework/physics/PhysicWorld.h"
#include "game_objects/BuiltinGameCallsGo.h"
#include "game_objects/Detector.h"
#include "game_objects/LogicSignals.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"
#include "maths/OBox.h"
#include "meta/GoPtrMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "render/Camera.h"
#include "render/scenegraph/SceneGraph.h"

#include <cmath>
#include <numbers>

namespace
{
constexpr f32 kPi = std::numbers::pi_v<f32>;
// Also the limit for facing the AI destination's way: a sine of 0.1 is about 5.7 degrees.
constexpr f32 kInputThreshold = 0.1f;

// Moves by the share rate * dt of the gap: from 0 to 1 with rate 5 and dt 0.02 gives 0.1. A rate
// of 0 turns smoothing off. The snap within 0.01 lets the value really reach its target, which
// matters for zero because later code compares forward and turn with exactly 0.
f32 SmoothTowards(f32 current, f32 target, f32 rate, f32 dt)
{
    if (rate == 0.0f || std::fabs(current - target) < 0.01f)
        return target;
    return current * (1.0f - rate * dt) + target * rate * dt;
}

// Exactly the threshold still counts as nothing, since the comparison is strict.
f32 ZeroBelowThreshold(f32 value)
{
    return std::fabs(value) > kInputThreshold ? value : 0.0f;
}

// Any of the two keys in that state: bit mask set (and, for a press, bit 0x1 clear).
bool AnyKeyHeld(const u32 (&keys)[2])
{
    qIInputServices* input = GetInputServices();
    if (!input)
        return false;
    for (u32 key : keys)
        if (input->GetKeyState(key).m_uFlags & qSInputKeyState::kDown)
            return true;
    return false;
}

bool AnyKeyPressed(const u32 (&keys)[2])
{
    qIInputServices* input = GetInputServices();
    if (!input)
        return false;
    for (u32 key : keys)
    {
        // A blocked press is passed over, but the other key of the pair can still answer.
        const u8 flags = input->GetKeyState(key).m_uFlags;
        if ((flags & qSInputKeyState::kJustPressed) && !(flags & qSInputKeyState::kBlocked))
            return true;
    }
    return false;
}

// Quaternions take half the angle: a yaw of π/2 gives about (0, 0.707, 0, 0.707), in the order x,
// y, z, w.
qCQuaternion YawRotation(f32 yaw)
{
    return qCQuaternion(0.0f, std::sin(yaw * 0.5f), 0.0f, std::cos(yaw * 0.5f));
}

// The yaw of a rotation; ±π/2 when the cosine term vanishes.
f32 YawOf(const qCQuaternion& q)
{
    // For a unit quaternion, a and b are the X and Z parts of the rotated z axis, so pitch and
    // roll drop out and yaw 0 looks along +Z. This is the inverse of YawRotation.
    const f32 a = 2.0f * (q.m_fX * q.m_fZ + q.m_fY * q.m_fW);
    const f32 b = 1.0f - 2.0f * (q.m_fX * q.m_fX + q.m_fY * q.m_fY);
    if (std::fabs(b) < 1e-6f)
        return a >= 0.0f ? kPi * 0.5f : -kPi * 0.5f;
    return std::atan2(a, b);
}

// The result lies from -π up to, but not including, π: 4 becomes about -2.283 and -4 about 2.283.
// A non-finite angle becomes 0, because the yaw is carried from step to step and would otherwise
// never recover.
f32 WrapAngle(f32 angle)
{
    if (!std::isfinite(angle))
        return 0.0f;
    angle = std::fmod(angle + kPi, 2.0f * kPi);
    // fmod keeps the sign of its first argument, so negative remainders are lifted into the
    // positive range before π is taken off.
    if (angle < 0.0f)
        angle += 2.0f * kPi;
    return angle - kPi;
}

// A rotation whose local z axis looks along direction, with y up.
qCQuaternion LookRotation(const qCVec3& direction)
{
    qCVec3 d = direction;
    // A direction without length has no yaw or pitch, so the default rotation is returned.
    if (!d.Normalize())
        return qCQuaternion();
    const f32 yaw = std::atan2(d.m_fX, d.m_fZ);
    // A positive turn around x tips the z axis downwards, hence the minus sign. The clamp keeps
    // asin in its domain when rounding leaves the Y part slightly beyond 1.
    const f32 pitch = -std::asin(d.m_fY < -1.0f ? -1.0f : (d.m_fY > 1.0f ? 1.0f : d.m_fY));
    const f32 cy = std::cos(yaw * 0.5f), sy = std::sin(yaw * 0.5f);
    const f32 cp = std::cos(pitch * 0.5f), sp = std::sin(pitch * 0.5f);
    // Yaw around y, then pitch around the local x axis.
    return qCQuaternion(cy * sp, sy * cp, -sy * sp, cy * cp);
}

bool SerializeAnimRef(qISerializer& s, qCTResourceRef<qCAnimation>& ref)
{
    return ref.Serialize(s);
}

void FillHero(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCBasicHeroGo::kVersionMajor, qCBasicHeroGo::kVersionMinor);
    meta->SetLabel("Basic hero"_qs);
}

void FillAiMove(qIMetaClass* meta)
{
    meta->SetLabel("BasicHero Ai Move"_qs);
    Q_META_ATTRIBUTE(meta, qCBasicHeroAiMoveCall, m_pHero, 0x0E41D5CEu);
    Q_META_ATTRIBUTE(meta, qCBasicHeroAiMoveCall, m_pDestination, 0x0E41D5CDu);
}
} // namespace

Q_META_GOPTR_INSTANCE(qCBasicHeroGo)
Q_META_CLASS_REGISTER(qCBasicHeroGo, qCPosRotGo, MetaClassOption_NoCopy, &FillHero)
Q_META_CLASS_REGISTER(qCBasicHeroAiMoveCall, qIGameCall, MetaClassOption_NoCopy, &FillAiMove)

void qCBasicHeroGo::_RegisterMembers(qIMetaClass* meta)
{
    FillHero(meta);
}

qCBasicHeroGo::qCBasicHeroGo()
{
    AddComponent(&m_oBody, "Animated body"_qs);
    AddComponent(&m_oStick, "Stick"_qs);
    AddComponent(&m_oCharacter, "Character"_qs);
}

qCBasicHeroGo::~qCBasicHeroGo()
{
    // Leaving the step comes first, so no update can run on a hero whose components are being
    // removed.
    m_oStep.Leave<Step>(this);
    RemoveComponent(&m_oCharacter);
    RemoveComponent(&m_oStick);
    RemoveComponent(&m_oBody);
}

// The order of the calls is the stored format, and each gate adds what its minor version brought.
// A new field needs a new minor and a place after the last gate; data from before a gate leaves
// its fields at their present values.
bool qCBasicHeroGo::Serialize(qISerializer& s)
{
    if (!qCPosRotGo::Serialize(s))
        return false;
    // Releasing is not reading, so it uses the class version and leaves the current pose alone.
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    // Writing follows the class's registered version, so that older files can be made on purpose.
    const u32 minor = reading ? s.GetClassVersion(kTypeId).m_uMinor : GetStaticMetaClass()->GetVersion().m_u16Minor;
    if (!s.SerializeObject(m_oBody, "m_oBody") || !SerializeAnimRef(s, m_oIdleAnim) || !SerializeAnimRef(s, m_oWalkAnim) ||
        !s.SerializeFloat(m_fWalkSpeed, "m_fWalkSpeed") || !s.SerializeFloat(m_fTurnSpeed, "m_fTurnSpeed") ||
        !s.SerializeObject(m_oStick, "m_oStick") || !s.SerializeObject(m_oCharacter, "m_oCharacter") ||
        !s.SerializeBool(m_bUsePhysics, "m_bUsePhysics"))
        return false;
    if (minor >= 2 && !s.SerializeBool(m_bTankControls, "m_bTankControls"))
        return false;
    if (minor >= 3 && (!SerializeAnimRef(s, m_oFallAnim) || !SerializeAnimRef(s, m_oRunAnim) ||
                       !s.SerializeFloat(m_fRunSpeed, "m_fRunSpeed")))
        return false;
    if (minor >= 4 && (!s.SerializeBool(m_bShowBody, "m_bShowBody") ||
                       !s.SerializeFloat(m_v2StickSmoothing.m_fX, "m_v2StickSmoothing.x") ||
                       !s.SerializeFloat(m_v2StickSmoothing.m_fY, "m_v2StickSmoothing.y")))
        return false;
    if (minor >= 5 && !s.SerializeBool(m_bUseStick, "m_bUseStick"))
        return false;
    if (minor >= 6 && (!m_pCamera.Serialize(s) || !m_pAimCamera.Serialize(s) || !m_pAimMarker.Serialize(s)))
        return false;
    if (minor >= 7 && !SerializeAnimRef(s, m_oTurnAnim))
        return false;
    if (minor >= 8 && !s.SerializeFloat(m_fAimRange, "m_fAimRange"))
        return false;
    if (minor >= 9 && (!SerializeGameCallSignal(s, m_oTargetFoundSignal) || !SerializeGameCallSignal(s, m_oTargetLostSignal) ||
                       !SerializeGameCallSignal(s, m_oActionSignal) || !SerializeGameCallSignal(s, m_oJumpSignal)))
        return false;
    if (minor >= 10 && !s.SerializeFloat(m_fRunStickThreshold, "m_fRunStickThreshold"))
        return false;
    if (minor >= 11 &&
        !SerializeVectorWith(s, m_vExtraAnims, [](qISerializer& io, qCTResourceRef<qCAnimation>& r, const char*) {
            return r.Serialize(io);
        }))
        return false;
    if (minor >= 12 && !s.SerializeObject(m_oProbe, "m_oProbe"))
        return false;
    if (minor >= 13 && (!SerializeGameCallSignal(s, m_oAimStartSignal) || !SerializeGameCallSignal(s, m_oAimEndSignal)))
        return false;
    if (minor >= 14 && !SerializeGameCallSignal(s, m_oAiMoveEndSignal))
        return false;
    if (reading)
    {
        // The current pose is not stored, so it starts from the stored one.
        m_v3CurrentPosition = GetPosition();
        m_qCurrentRotation = GetRotation();
        m_fYaw = YawOf(m_qCurrentRotation);
    }
    return true;
}

void qCBasicHeroGo::OnEnterScene()
{
    qCPosRotGo::OnEnterScene();
    // Without physics, or when not enabled in play, no character is to be created at start.
    // _GameUpdate copes with the missing body.
    m_oCharacter.SetCreateOnStart(IsEnabledInPlay() && m_bUsePhysics);
    for (qCTResourceRef<qCAnimation>* ref : {&m_oIdleAnim, &m_oWalkAnim, &m_oFallAnim, &m_oRunAnim, &m_oTurnAnim})
        if (!ref->IsEmpty())
            ref->Resolve();
    for (qCTResourceRef<qCAnimation>& ref : m_vExtraAnims)
        if (!ref.IsEmpty())
            ref.Resolve();
    StartSignals(GetScene(), {&m_oTargetFoundSignal, &m_oTargetLostSignal, &m_oActionSignal, &m_oJumpSignal,
                              &m_oAimStartSignal, &m_oAimEndSignal, &m_oAiMoveEndSignal});
    m_oProbe.Start();
    // The results are not needed here; the calls resolve the pointers on entry, and OnExitScene
    // unresolves them.
    m_pCamera.Get();
    m_pAimCamera.Get();
    m_pAimMarker.Get();
    PushToBody();
}

void qCBasicHeroGo::OnExitScene()
{
    for (qCTResourceRef<qCAnimation>* ref : {&m_oIdleAnim, &m_oWalkAnim, &m_oFallAnim, &m_oRunAnim, &m_oTurnAnim})
        ref->Release();
    for (qCTResourceRef<qCAnimation>& ref : m_vExtraAnims)
        ref.Release();
    // It points at one of the references just released. Null makes the next ChooseAnimation start
    // an animation again instead of taking it as already playing.
    m_pCurrentAnim = nullptr;
    m_pCamera.Unresolve();
    m_pAimCamera.Unresolve();
    m_pAimMarker.Unresolve();
    StopSignals({&m_oTargetFoundSignal, &m_oTargetLostSignal, &m_oActionSignal, &m_oJumpSignal, &m_oAimStartSignal,
                 &m_oAimEndSignal, &m_oAiMoveEndSignal});
    m_oProbe.Stop();
    qCPosRotGo::OnExitScene();
}

void qCBasicHeroGo::OnGameStart()
{
    qCPosRotGo::OnGameStart();
    // Must stay below the 3 widths at which an AI move starts to run, so that the hero walks the
    // last stretch.
    m_fArrivalDistance = 2.0f * m_oCharacter.GetWidth();
    m_bAiming = false;
    m_bTargeting = false;
    m_bAiMove = false;
    m_v2Smoothed = qCVec2(0.0f, 0.0f);
    m_pCurrentAnim = nullptr;
    // Set before the enabled check, so even a hero that takes no part in play stops following its
    // stored pose.
    m_bInGame = true;
    if (!IsEnabledInPlay())
        return;
    m_v3CurrentPosition = GetPosition();
    m_qCurrentRotation = GetRotation();
    m_fYaw = YawOf(m_qCurrentRotation);
    // The choice is recorded when playback really started; otherwise it stays null and
    // ChooseAnimation tries again.
    if (m_oIdleAnim.Get() && m_oBody.PlayAnimation(m_oIdleAnim.GetPointer(), 0.0f, true))
        m_pCurrentAnim = &m_oIdleAnim;
    m_oBody.SetEnabled(IsActive() && m_bShowBody);
    m_oCharacter.SetFootPosition(m_v3CurrentPosition);
    m_oCharacter.SetRotation(m_qCurrentRotation);
    // Leaving first keeps a second start without a stop between from joining the step twice.
    m_oStep.Leave<Step>(this);
    m_oStep.Join<Step>(this);
}

void qCBasicHeroGo::OnGameStop()
{
    // The list holds plain pointers to characters' bodies, so it is dropped with the game; the
    // null scene makes the next step gather again.
    m_vpBodies.Clear();
    m_pBodiesScene = nullptr;
    m_oStep.Leave<Step>(this);
    m_bInGame = false;
    m_bAiMove = false;
    qCPosRotGo::OnGameStop();
}

void qCBasicHeroGo::SetActive(bool active)
{
    qCPosRotGo::SetActive(active);
    m_oBody.SetEnabled(active && m_bShowBody);
}

// Outside the game the drawn body follows the stored position. In the game just the stored value
// changes, and SetWorldPosition is the way to move the hero.
void qCBasicHeroGo::SetPosition(const qCVec3& position)
{
    qCPosRotGo::SetPosition(position);
    if (!m_bInGame)
    {
        m_v3CurrentPosition = position;
        PushToBody();
    }
}

void qCBasicHeroGo::SetRotation(const qCQuaternion& rotation)
{
    qCPosRotGo::SetRotation(rotation);
    if (!m_bInGame)
    {
        m_qCurrentRotation = rotation;
        m_fYaw = YawOf(rotation);
        PushToBody();
    }
}

void qCBasicHeroGo::SetWorldPosition(const qCVec3& position)
{
    m_v3CurrentPosition = position;
    // The physics body must move too, or the next step would read its old foot position back over
    // this one.
    if (m_bInGame)
        m_oCharacter.SetFootPosition(position);
    PushToBody();
}

void qCBasicHeroGo::SetWorldRotation(const qCQuaternion& rotation)
{
    m_qCurrentRotation = rotation;
    // Each active step rebuilds the rotation from the yaw alone, so the yaw has to follow here;
    // pitch or roll given to this method lasts until then.
    m_fYaw = YawOf(rotation);
    if (m_bInGame)
        m_oCharacter.SetRotation(rotation);
    PushToBody();
}

void qCBasicHeroGo::GetDebugBox(qCOBox3& out) const
{
    out.m_m4Transform = qCMatrix4();
    if (const qCBasic3dGraphNode* node = m_oBody.GetNode())
        out.m_m4Transform = node->GetWorldMatrix();
    else
        out.m_m4Transform.SetTranslation(m_v3CurrentPosition);
    out.m_b3Box = m_oBody.GetGeometryBox();
}

// Takes over from the stick at the next step. A second call before arrival replaces the
// destination, and no end signal is fired for the first.
void qCBasicHeroGo::SetAiDestination(const qCVec3& position, const qCQuaternion& rotation)
{
    m_v3AiPosition = position;
    m_qAiRotation = rotation;
    m_bAiMove = true;
}

// With no test set the probe holds; a test that cannot be evaluated counts as false. The result
// gates jumping and the action key, not walking.
bool qCBasicHeroGo::ProbeHolds()
{
    if (!m_oProbe.GetTest())
        return true;
    bool value = false;
    return m_oProbe.Evaluate(value) && value;
}

void qCBasicHeroGo::CollectBodies()
{
    qCGameScene* scene = GetScene();
    if (!scene)
        return;
    if (!m_vpBodies.IsEmpty())
        return;
    // An empty gathering is not repeated until objects joined or left or this hero's body changed:
    // it would find nothing again, at the cost of a look at every object each frame.
    const qIPhysicObject* ownBody = m_oCharacter.GetPhysicObject();
    if (scene == m_pBodiesScene && scene->GetGameObjectsRevision() == m_uBodiesRevision && ownBody == m_pBodiesOwnBody)
        return;
    // Noted before the search, so that an empty result is also tied to this scene, revision and
    // body.
    m_pBodiesScene = scene;
    m_uBodiesRevision = scene->GetGameObjectsRevision();
    m_pBodiesOwnBody = ownBody;
    // Every hero with a body goes in, this one included, so the aim ray passes through heroes.
    // Those without a body are skipped.
    for (auto* object : scene->GetGameObjects())
        if (auto* hero = dynamic_cast<qCBasicHeroGo*>(object))
            if (qIPhysicObject* body = hero->m_oCharacter.GetPhysicObject())
                m_vpBodies.Append(body);
}

void qCBasicHeroGo::_GameUpdate(const qSTime& time)
{
    if (!IsActive())
        return;
    const f32 dt = time.m_fElapsed;
    const bool probe = ProbeHolds();
    CollectBodies();
    const bool aim = AnyKeyHeld(kAimKeys);

    // The hero's forward and side axes at the yaw before this step's turn: yaw 0 gives (0, 0, 1)
    // and (1, 0, 0). Projecting a wanted direction on them yields forward and turn.
    const qCVec3 localZ(std::sin(m_fYaw), 0.0f, std::cos(m_fYaw));
    const qCVec3 localX(std::cos(m_fYaw), 0.0f, -std::sin(m_fYaw));
    f32 forward = 0.0f, turn = 0.0f;
    bool run = false;
    qCVec3 direction(0.0f, 0.0f, 0.0f);
    // An AI move or aiming takes the stick away, and the smoothed values then stay as they were.
    const bool steering = m_bUseStick && !m_bAiMove && !aim;
    if (steering)
    {
        qCVec2 stick = m_oStick.GetValue();
        if (!(std::fabs(stick.m_fX) > m_oStick.m_fDeadZone))
            stick.m_fX = 0.0f;
        if (!(std::fabs(stick.m_fY) > m_oStick.m_fDeadZone))
            stick.m_fY = 0.0f;
        m_v2Smoothed.m_fX = SmoothTowards(m_v2Smoothed.m_fX, stick.m_fX, m_v2StickSmoothing.m_fX, dt);
        m_v2Smoothed.m_fY = SmoothTowards(m_v2Smoothed.m_fY, stick.m_fY, m_v2StickSmoothing.m_fY, dt);
        if (m_bTankControls)
        {
            // Here forward may be negative, so the hero can walk backwards; the camera-relative
            // branch below never does.
            forward = -m_v2Smoothed.m_fY;
            turn = -m_v2Smoothed.m_fX;
        }
        else
        {
            qCVec3 cameraForward(0.0f, 0.0f, 1.0f), cameraRight(1.0f, 0.0f, 0.0f);
            if (qCGameScene* scene = GetScene(); scene && scene->GetGame())
            {
                const qCCamera& camera = scene->GetGame()->GetGameCamera();
                camera.GetHorizontalForward(cameraForward);
                camera.GetHorizontalRightAxis(cameraRight);
            }
            const qCVec3 wanted = cameraForward * -m_v2Smoothed.m_fY + cameraRight * -m_v2Smoothed.m_fX;
            // For a full deflection at 90 degrees to the facing, forward is 0 and turn is 1 or -1;
            // as the hero comes round, forward grows and turn shrinks.
            forward = ZeroBelowThreshold(wanted.Dot(localZ));
            turn = ZeroBelowThreshold(wanted.Dot(localX));
            // A direction behind the hero means turning on the spot at full rate. At 170 degrees
            // the projections are about -0.98 and 0.17; the small 0.17 would turn it slowly, so it
            // becomes 1.
            if (forward < 0.0f)
            {
                forward = 0.0f;
                turn = turn >= 0.0f ? 1.0f : -1.0f;
            }
        }
    }
    if (m_bAiMove)
    {
        const qCVec3 offset = m_v3AiPosition - m_v3CurrentPosition;
        const f32 distance = offset.GetNorm();
        // Standing exactly on the destination gives no direction, and the check avoids dividing by
        // zero.
        direction = distance > 0.0f ? offset * (1.0f / distance) : qCVec3(0.0f, 0.0f, 0.0f);
        if (distance < m_fArrivalDistance)
        {
            const qCVec3 facing = m_qAiRotation.Rotate(qCVec3(0.0f, 0.0f, 1.0f));
            // Within arrival distance the hero stops walking and turns to the destination's
            // facing. The projection is the sine of the angle left when that facing is level.
            turn = facing.Dot(localX);
            // Facing (nearly) away projects to almost nothing on the side axis too: that is not
            // arrival, or the hero would stop with its back to the destination's way. It turns at
            // full rate until the projection grows; anywhere else it turns by the projection.
            if (std::fabs(turn) < kInputThreshold && facing.Dot(localZ) <= 0.0f)
                turn = turn >= 0.0f ? 1.0f : -1.0f;
            else if (std::fabs(turn) < kInputThreshold)
            {
                FireSignal(m_oAiMoveEndSignal, this);
                m_bAiMove = false;
                turn = 0.0f;
            }
            forward = 0.0f;
        }
        else
        {
            // With a width of 0.5 the hero runs beyond 1.5, walks down to 1.0 and then turns in
            // place.
            run = distance > 3.0f * m_oCharacter.GetWidth();
            forward = ZeroBelowThreshold(direction.Dot(localZ));
            turn = ZeroBelowThreshold(direction.Dot(localX));
            if (forward < 0.0f)
            {
                forward = 0.0f;
                turn = turn >= 0.0f ? 1.0f : -1.0f;
            }
            else if (turn == 0.0f)
                forward = m_fWalkSpeed;
        }
    }
    // With a body, the character's own ground query: a capsule counts as grounded for its first
    // 0.1 s in the air, whatever its vertical speed.
    bool grounded = true;
    // With physics on but no body, the hero counts as grounded, so it does not hang in the fall
    // animation.
    if (m_bUsePhysics)
        grounded = m_oCharacter.GetPhysicObject() ? m_oCharacter.IsOnGround() : true;
    // For the stick, just the Y axis decides on running; an AI move has already set run by
    // distance.
    if (steering)
        run = std::fabs(m_v2Smoothed.m_fY) > m_fRunStickThreshold;
    // Without physics there is no gravity or ground, so an AI move has to cover the height
    // difference itself.
    if (!m_bUsePhysics && m_bAiMove)
        m_v3CurrentPosition.m_fY += dt * (run ? m_fRunSpeed : m_fWalkSpeed) * direction.m_fY;

    // The turn speed is in radians per second: turn 1, speed 3 and dt 0.02 add 0.06.
    m_fYaw = WrapAngle(m_fYaw + turn * m_fTurnSpeed * dt);
    m_qCurrentRotation = YawRotation(m_fYaw);
    // In the air the run speed applies even without running: with walk 2, run 5 and forward 0.5,
    // the speed is 1 on the ground and 2.5 in the air.
    const f32 speed = ((run || !grounded) ? m_fRunSpeed : m_fWalkSpeed) * forward;
    const qCVec3 velocity(speed * std::sin(m_fYaw), 0.0f, speed * std::cos(m_fYaw));

    if (m_bUsePhysics)
    {
        // The body owns the position, so its result is taken over before the new velocity is set.
        if (m_oCharacter.GetPhysicObject())
            m_v3CurrentPosition = m_oCharacter.GetFootPosition();
        m_oCharacter.SetRotation(m_qCurrentRotation);
        m_oCharacter.SetMoveVelocity(velocity, dt);
        // The test is on m_bUseStick and not on steering, so an AI move does not prevent a jump.
        if (m_bUseStick && !aim && grounded && probe && AnyKeyPressed(kJumpKeys))
        {
            FireSignal(m_oJumpSignal, this);
            // A capsule body turns the jump into a force over this frame: it needs the frame's
            // time, or it barely lifts (the built-in character ignores it).
            m_oCharacter.Jump(dt > 0.0f ? dt : 2.0f, 1.0f);
        }
    }
    else
    {
        m_v3CurrentPosition.m_fX += velocity.m_fX * dt;
        m_v3CurrentPosition.m_fZ += velocity.m_fZ * dt;
    }

    qCBasicCamGo* camera = static_cast<qCBasicCamGo*>(m_pCamera.Get());
    qCBasicCamGo* aimCamera = static_cast<qCBasicCamGo*>(m_pAimCamera.Get());
    // Both cameras are needed for the switch. With one missing, the aim start and end signals do
    // not fire either, though targeting still runs.
    if (camera && aimCamera)
    {
        aimCamera->SetActive(aim);
        camera->SetActive(!aim);
        if (aim != m_bAiming)
        {
            m_bAiming = aim;
            FireSignal(aim ? m_oAimStartSignal : m_oAimEndSignal, this);
        }
    }
    if (m_bUseStick && aim)
        UpdateAimTargeting(probe);
    // Letting go of the aim keys ends any targeting, with its lost signal, and hides the marker.
    if (!aim)
    {
        if (m_bTargeting)
        {
            m_bTargeting = false;
            FireSignal(m_oTargetLostSignal, this);
        }
        if (qCGameObject* marker = m_pAimMarker.Get())
            marker->SetActive(false);
    }
    PushToBody();
    m_fLastForward = forward;
    m_fLastTurn = turn;
    m_bLastRun = run;
    // grounded was read before the jump, so the step that jumps still picks a ground animation.
    ChooseAnimation(grounded, forward, turn, run);
}

void qCBasicHeroGo::UpdateAimTargeting(bool probe)
{
    qCGameScene* scene = GetScene();
    if (!scene)
        return;
    // Without a game the ray runs from the world origin along +Z. Otherwise it reaches 100 units
    // from the eye towards the camera's target.
    qCVec3 from(0.0f, 0.0f, 0.0f), to(0.0f, 0.0f, 100.0f);
    if (scene->GetGame())
    {
        const qCCamera& camera = scene->GetGame()->GetGameCamera();
        from = camera.m_v3Eye;
        qCVec3 along = camera.m_v3Target - camera.m_v3Eye;
        if (!along.Normalize())
            along = qCVec3(0.0f, 0.0f, 1.0f);
        to = from + along * 100.0f;
    }
    if (qCGameObject* marker = m_pAimMarker.Get())
    {
        qCVec3 hit(0.0f, 0.0f, 0.0f);
        qIPhysicWorld* world = scene->GetPhysicWorld();
        if (world && world->RayCastClosestExcludingAll(from, to, m_vpBodies, &hit))
        {
            marker->SetWorldPosition(hit);
            // The marker's z axis looks back at the hero: a hit at (0, 0, 5) with the hero at the
            // origin gives a yaw of π.
            marker->SetWorldRotation(LookRotation(m_v3CurrentPosition - hit));
            marker->SetActive(true);
        }
        else
            marker->SetActive(false);
    }

    bool targeted = false;
    for (auto* object : scene->GetGameObjects())
    {
        auto* detector = dynamic_cast<qCDetectorGo*>(object);
        if (!detector || !detector->IsActive() || !detector->IsInUpdate())
            continue;
        const qCVec3* axes = detector->GetAxes();
        const qCVec3& origin = detector->GetDetectionPosition();
        // Dotting with the detector's axes brings a point into its own frame, where the extent is
        // tested and the aim range is measured.
        const auto toLocal = [&](const qCVec3& p) {
            const qCVec3 d = p - origin;
            return qCVec3(d.Dot(axes[0]), d.Dot(axes[1]), d.Dot(axes[2]));
        };
        const qCVec3 localFrom = toLocal(from);
        qCVec3 crossing(0.0f, 0.0f, 0.0f);
        if (!detector->m_oExtent.IntersectSegment(localFrom, toLocal(to), &crossing))
            continue;
        // The first detector crossed, in the scene's object order, ends the search whether it is
        // in range or not.
        if (!(localFrom.GetDistance(crossing) < m_fAimRange))
            break;
        targeted = true;
        // The found signal marks the start of targeting, so passing straight from one detector to
        // another does not fire it again.
        if (!m_bTargeting)
        {
            m_bTargeting = true;
            FireSignal(m_oTargetFoundSignal, this);
        }
        if (probe && AnyKeyPressed(kActionKeys))
        {
            // The action key sets off the detector's own enter signal, with the detector as
            // sender, before the hero's action signal.
            FireSignal(detector->m_oTargetEntersSignal, detector);
            FireSignal(m_oActionSignal, this);
        }
        break;
    }
    if (!targeted && m_bTargeting)
    {
        m_bTargeting = false;
        FireSignal(m_oTargetLostSignal, this);
    }
}

void qCBasicHeroGo::PushToBody()
{
    qCBasic3dGraphNode* node = m_oBody.GetNode();
    // Without a node there is nothing to place yet; the pose is kept, and a later call hands it
    // over.
    if (!node)
        return;
    if (!(node->GetTranslation() == m_v3CurrentPosition))
        node->SetTranslation(m_v3CurrentPosition);
    if (!(node->GetRotation() == m_qCurrentRotation))
        node->SetRotation(m_qCurrentRotation);
}

// Falling wins over moving, moving over turning, and idle is what remains. Forward and turn are
// compared with exactly 0, which relies on the thresholds and the snap in SmoothTowards.
void qCBasicHeroGo::ChooseAnimation(bool grounded, f32 forward, f32 turn, bool run)
{
    const qCTResourceRef<qCAnimation>* choice = &m_oIdleAnim;
    if (!grounded)
        choice = &m_oFallAnim;
    else if (forward != 0.0f)
        choice = run ? &m_oRunAnim : &m_oWalkAnim;
    else if (turn != 0.0f)
        choice = &m_oTurnAnim;
    // An animation that is not available leaves the present one playing and unrecorded as changed,
    // so the choice is tried again at the next step.
    if (choice == m_pCurrentAnim || !choice->Get())
        return;
    m_pCurrentAnim = choice;
    m_oBody.PlayAnimation(choice->GetPointer(), 0.25f, true);
}

bool qCBasicHeroAiMoveCall::Serialize(qISerializer& s)
{
    return qIGameCall::Serialize(s) && m_pHero.Serialize(s) && m_pDestination.Serialize(s);
}

void qCBasicHeroAiMoveCall::GetClassLabel(qCTString<qChar>& out) const
{
    out.Clear();
    FormatText(out, "Ai Move {0} to {1}", m_pHero.GetPath(), m_pDestination.GetPath());
}

void qCBasicHeroAiMoveCall::Call()
{
    auto* hero = static_cast<qCBasicHeroGo*>(m_pHero.Get(GoPtrReason_Other));
    qCGameObject* destination = m_pDestination.Get(GoPtrReason_Other);
    if (!hero || !destination)
        return;
    // The pose is taken at the moment of the call, so a destination that moves later is not
    // followed.
    hero->SetAiDestination(destination->GetWorldPosition(), destination->GetWorldRotation());
}

void qCBasicHeroAiMoveCall::Check(u32 pass, qCCheckReport& report, qIGameAtom* atom)
{
    if (pass != 0)
        return;
    // Findings are reported against the atom or, when none is given, the owner of the signal this
    // call hangs on; that stays null if the owner is not an atom.
    const qIBase* subject = atom;
    if (!subject && GetSignal())
        subject = dynamic_cast<const qIGameAtom*>(GetSignal()->GetOwner());
    CheckGoPtrNoSceneContext(report, 0, m_pHero, subject);
    CheckGoPtrNoSceneContext(report, 0, m_pDestination, subject);
    CheckGoPtr(report, "Ai Move Call hero ptr", m_pHero, subject);
    m_pDestination._CheckTarget(report, "Ai Move Call dest ptr", subject);
}
