// The statistics collector: while the scene plays it takes a statistics sample at most once per
// sample interval of game time (dropping one within a unit of an earlier sample), saves the
// collection now and then as an object text file under the resource root, shows the current
// counters in an on-screen label and draws the samples as coloured markers.
#pragma once

#include "app/Scheduler.h"
#include "game_framework/Statistics.h"
#include "game_objects/GameObject.h"

class qCGameScene;

// The on-screen readout. The tool UI makes it (a label in the UI window of the game state that owns
// the scene) through the installed factory; without a factory the collector shows nothing.
class qIStatisticsLabel
{
public:
    virtual ~qIStatisticsLabel() = default;
    virtual void SetText(const qCTStringRef<qChar>& text) = 0;
    virtual void SetColor(const qCColor& colour) = 0;
    // Takes the label off the screen; it is deleted afterwards.
    virtual void Close() = 0;
};
using qFnCreateStatisticsLabel = qIStatisticsLabel* (*)(qCGameScene* scene);
// Answers the previous factory.
qFnCreateStatisticsLabel SetStatisticsLabelFactory(qFnCreateStatisticsLabel factory);

class qCStatisticsCollectGo : public qCGameObject, public qIScheduleStep
{
    Q_META_CLASS(qCStatisticsCollectGo, 0x1450253Bu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    // Below the objects' game update (5000) and the call queue (4000): samples see this frame's moves.
    static constexpr i32 kStepPriority = 1000;

    qCStatisticsCollectGo() : qIScheduleStep(kStepPriority) {}
    ~qCStatisticsCollectGo() override;

    // The game object, then the settings; a draw mode above 2 fails the read.
    bool Serialize(qISerializer& s) override;
    // The step joins the scene's scaled list while the object is in a scene.
    void OnEnterScene() override;
    void OnExitScene() override;
    // The label is made, the autosave count and the sample clock restart.
    void OnGameStart() override;
    // The label is closed and deleted.
    void OnGameStop() override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    // Samples and autosaves while the scene runs and collecting is on; refreshes the label.
    void Execute(const qSTime& time) override;

    // "<resource root>_EdData\Autosave\StatisticsCollectGo-AutoSave.ot".
    static qCTString<qChar> GetAutosavePath();
    // Writes the collection there (atomically). A read-only resource root, or a failed write, is
    // reported once and ends autosaving for this run.
    bool Autosave();

    qCStatisticsCollection& GetCollection() { return m_oCollection; }
    qIStatisticsLabel* GetLabel() const { return m_pLabel; }
    bool IsAutosaveBlocked() const { return m_bAutosaveBlocked; }
    f32 GetTimeSinceAutosave() const { return m_fTimeSinceAutosave; }

    bool m_bCollecting = true;
    f32 m_fSampleInterval = 1.0f;
    u32 m_uAutosavePeriod = 30; // seconds; 0: no autosave
    u32 m_uDrawMode = qSStatisticsSampleDrawMode::Triangles;
    f32 m_fMarkerSize = 1.0f;
    bool m_bOnlyOverLimit = false;
    bool m_bDrawSamples = false;
    bool m_bDrawFrusta = false;
    f32 m_fFrustumFill = 0.0f;

private:
    void JoinSteps();
    void LeaveSteps();
    void CloseLabel();
    void UpdateLabel();

    qCStatisticsCollection m_oCollection;
    qIStatisticsLabel* m_pLabel = nullptr;
    f32 m_fTimeSinceAutosave = 0.0f;
    f32 m_fLastSampleTime = 0.0f;
    qCScheduler* m_pSteps = nullptr;
    bool m_bAutosaveBlocked = false;
};
