// The detector: a placed logic object that watches a list of target objects and a volume around
// itself, and fires signals when its targets enter, stay in and leave the volume (any one of them,
// or all of them). It is in its class's per-frame step only while detection is on.
#pragma once

#include "game_framework/GameCall.h"
#include "game_objects/GameAtomStep.h"
#include "game_objects/ActiveGoState.h"
#include "game_objects/GoPtrList.h"
#include "game_objects/PosRotGo.h"
#include "maths/ExtentUnion.h"
#include "maths/SmallTypes.h"

class qCDetectorGo;

class qCGoStateDetectorGo : public qCActiveGoState
{
    Q_META_CLASS(qCGoStateDetectorGo, 0x06E65D74u)
};

class qCDetectorGo : public qCPosRotGo
{
    Q_META_CLASS(qCDetectorGo, 0x0000201Cu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;
    static constexpr i32 kStepPriority = 40;

    // An extra acceptance test for a target inside the volume.
    using TargetFilter = bool (*)(qCDetectorGo* detector, qCGameObject* target);
    // Gives each detector its filter at game start; none is installed by default.
    using TargetFilterProvider = TargetFilter (*)(qCDetectorGo* detector);
    static void SetTargetFilterProvider(TargetFilterProvider provider) { s_pfnFilterProvider = provider; }
    static TargetFilterProvider GetTargetFilterProvider() { return s_pfnFilterProvider; }

    qCDetectorGo();
    ~qCDetectorGo() override;

    // The placed part, detect-on-start, then by the stored minor version: legacy fields (0: six
    // floats dropped; up to 2: one target pointer), the three signals, the extent (from 1),
    // auto-deactivate (from 2), the target list and the all-targets mode (from 3).
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;
    void Check(u32 pass, qCCheckReport& report) override;
    void OnGameStart() override;
    // The detected flag keeps its last value.
    void OnGameStop() override;
    // The placed and the detection transform both follow.
    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;
    // The extent's local bounds under the detection axes and position.
    void GetDebugBox(qCOBox3& out) const override;
    // The volume, in a colour telling the detection state, when the scene's mode or a detection
    // asks for it and the "Detector" flag or the request does.
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;
    qIMetaClass* GetSaveStateClass() const override;
    void SaveState(qIGoState* state) override;
    void LoadState(qIGoState* state) override;

    // One detection pass with its signals.
    void GameUpdateDetector(const qSTime& time);
    // The detection pass alone: false while the targets are not resolved.
    bool IsDetected() const;

    void Sc_EnableDetection();
    void Sc_DisableDetection();
    bool Sc_ContainsTarget() const { return m_oStep.IsMember() && m_bDetected; }
    qCTypedPtr Sc_GetFirstTarget() const;

    bool IsInUpdate() const { return m_oStep.IsMember(); }
    bool IsDetectedFlagSet() const { return m_bDetected; }
    const qCVec3* GetAxes() const { return m_av3Axes; }
    const qCVec3& GetDetectionPosition() const { return m_v3DetectionPosition; }
    TargetFilter GetTargetFilter() const { return m_pTargetFilter; }

    using Step = qCTGameAtomArrayScheduleStep<qCDetectorGo, &qCDetectorGo::GameUpdateDetector, kStepPriority, kTypeId>;

    bool m_bDetectOnStart = true;
    bool m_bAutoDeactivate = false;
    qCTGoPtrList<qCGameObject> m_oTargets;
    bool m_bAllTargets = false;
    qCGameCallSignal m_oTargetEntersSignal{this};
    qCGameCallSignal m_oTargetIsInSignal{this};
    qCGameCallSignal m_oTargetLeavesSignal{this};
    qCExtentUnion m_oExtent{qCVec3(1.0f, 0.5f, 1.0f)};

    static void _RegisterMembers(qIMetaClass* meta);

private:
    // Detection position and rotation from the placed ones, axes recomputed.
    void RefreshDetectionTransform();
    void ComputeAxes();
    bool IsInside(qCGameObject* target) const;

    static inline TargetFilterProvider s_pfnFilterProvider = nullptr;

    TargetFilter m_pTargetFilter = nullptr;
    qCVec3 m_av3Axes[3] = {qCVec3(0.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 0.0f), qCVec3(0.0f, 0.0f, 0.0f)};
    bool m_bDetected = false;
    qCVec3 m_v3DetectionPosition{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qDetectionRotation;
    qCGameAtomStepMembership m_oStep;
};
