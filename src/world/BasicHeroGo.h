// A ready-made playable character: an animated body, a virtual stick and a physics character. Each
// frame it steers from the stick (camera-relative or tank-style) or walks by itself to a
// destination an AI move call gave it, picks its animation, switches to an aim camera while the aim
// input is held and targets the detectors its aim ray crosses.
#pragma once

#include "animation/GoCptAnim.h"
#include "cameras/BasicCamGo.h"
#include "game_framework/GameCall.h"
#include "game_framework/GameProbe.h"
#include "game_objects/GameAtomStep.h"
#include "game_objects/PosRotGo.h"
#include "input/VirtualStick.h"
#include "physics/PhysicCharacterGoCpt.h"

class qCDetectorGo;

class qCGameScene;

class qCBasicHeroGo : public qCPosRotGo
{
    Q_META_CLASS(qCBasicHeroGo, 0x027C6E7Au)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 14;
    static constexpr i32 kStepPriority = 40;
    // The inputs read from the key states, two each (keyboard or mouse, then the first pad).
    static constexpr u32 kAimKeys[2] = {86u /* right mouse */, 94u + 7u};
    static constexpr u32 kJumpKeys[2] = {78u /* space */, 94u + 0u};
    static constexpr u32 kActionKeys[2] = {5u /* E */, 94u + 2u};

    qCBasicHeroGo();
    ~qCBasicHeroGo() override;

    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnExitScene() override;
    void OnGameStart() override;
    void OnGameStop() override;
    void SetActive(bool active) override;
    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;
    qCVec3 GetWorldPosition() const override { return m_v3CurrentPosition; }
    qCQuaternion GetWorldRotation() const override { return m_qCurrentRotation; }
    void SetWorldPosition(const qCVec3& position) override;
    void SetWorldRotation(const qCQuaternion& rotation) override;
    void GetDebugBox(qCOBox3& out) const override;

    void _GameUpdate(const qSTime& time);

    // Starts walking to position, to end facing like rotation.
    void SetAiDestination(const qCVec3& position, const qCQuaternion& rotation);
    bool IsAiMoving() const { return m_bAiMove; }
    bool IsAiming() const { return m_bAiming; }
    bool IsTargeting() const { return m_bTargeting; }
    f32 GetYaw() const { return m_fYaw; }
    // The animation chosen last frame (null before any, or when it has no resource).
    const qCTResourceRef<qCAnimation>* GetCurrentAnimation() const { return m_pCurrentAnim; }
    f32 GetLastForward() const { return m_fLastForward; }
    f32 GetLastTurn() const { return m_fLastTurn; }
    bool WasRunning() const { return m_bLastRun; }
    f32 GetArrivalDistance() const { return m_fArrivalDistance; }

    static void _RegisterMembers(qIMetaClass* meta);

    qCGoCptGeometryAnim m_oBody;
    qCTResourceRef<qCAnimation> m_oIdleAnim;
    qCTResourceRef<qCAnimation> m_oWalkAnim;
    f32 m_fWalkSpeed = 1.0f;
    f32 m_fTurnSpeed = 1.5707964f;
    qCGoCptVirtualStick m_oStick;
    qCPhysicCharacterGoCpt m_oCharacter;
    bool m_bUsePhysics = false;
    bool m_bTankControls = false;
    qCTResourceRef<qCAnimation> m_oFallAnim;
    qCTResourceRef<qCAnimation> m_oRunAnim;
    f32 m_fRunSpeed = 2.0f;
    bool m_bShowBody = true;
    qCVec2 m_v2StickSmoothing{0.0f, 0.0f};
    bool m_bUseStick = true;
    qCTGoPtrImpl<qCBasicCamGo> m_pCamera{this, 3};
    qCTGoPtrImpl<qCBasicCamGo> m_pAimCamera{this, 3};
    qCTGoPtrImpl<qCGameObject> m_pAimMarker{this, 3};
    qCTResourceRef<qCAnimation> m_oTurnAnim;
    f32 m_fAimRange = 10.0f;
    qCGameCallSignal m_oTargetFoundSignal{this};
    qCGameCallSignal m_oTargetLostSignal{this};
    qCGameCallSignal m_oActionSignal{this};
    qCGameCallSignal m_oJumpSignal{this};
    f32 m_fRunStickThreshold = 0.6f;
    qCTVector<qCTResourceRef<qCAnimation>> m_vExtraAnims;
    qCGameProbe m_oProbe{this};
    qCGameCallSignal m_oAimStartSignal{this};
    qCGameCallSignal m_oAimEndSignal{this};
    qCGameCallSignal m_oAiMoveEndSignal{this};

private:
    using Step = qCTGameAtomArrayScheduleStep<qCBasicHeroGo, &qCBasicHeroGo::_GameUpdate, kStepPriority, kTypeId>;

    bool ProbeHolds();
    // The bodies of every hero of the scene (the aim ray passes through them), gathered while the
    // list is empty; game stop empties it.
    void CollectBodies();
    void UpdateAimTargeting(bool probe);
    void PushToBody();
    void ChooseAnimation(bool grounded, f32 forward, f32 turn, bool run);

    qCVec3 m_v3CurrentPosition{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qCurrentRotation;
    f32 m_fYaw = 0.0f;
    qCVec2 m_v2Smoothed{0.0f, 0.0f};
    qCVec3 m_v3AiPosition{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qAiRotation;
    bool m_bAiMove = false;
    f32 m_fArrivalDistance = 0.0f;
    bool m_bAiming = false;
    bool m_bTargeting = false;
    bool m_bInGame = false;
    const qCTResourceRef<qCAnimation>* m_pCurrentAnim = nullptr;
    f32 m_fLastForward = 0.0f;
    f32 m_fLastTurn = 0.0f;
    bool m_bLastRun = false;
    qCTVector<qIPhysicObject*> m_vpBodies;
    // What the bodies were gathered from: the scene, its object revision and this hero's body.
    const qCGameScene* m_pBodiesScene = nullptr;
    u64 m_uBodiesRevision = 0;
    const qIPhysicObject* m_pBodiesOwnBody = nullptr;
    qCGameAtomStepMembership m_oStep;
};

// Sends a hero walking to a destination object.
class qCBasicHeroAiMoveCall : public qIGameCall
{
    Q_META_CLASS(qCBasicHeroAiMoveCall, 0x06EB2685u)

public:
    qCBasicHeroAiMoveCall() = default;
    qCBasicHeroAiMoveCall(const qCBasicHeroAiMoveCall&) = delete;
    qCBasicHeroAiMoveCall& operator=(const qCBasicHeroAiMoveCall&) = delete;

    bool Serialize(qISerializer& s) override;
    // "Ai Move {0} to {1}" with the two paths.
    void GetClassLabel(qCTString<qChar>& out) const override;
    void Call() override;
    void Check(u32 pass, qCCheckReport& report, qIGameAtom* atom) override;

    qCTGoPtrImpl<qCBasicHeroGo> m_pHero{this, 3};
    qCTGoPtrImpl<qCGameObject> m_pDestination{this, 3};
};
