/*
 * Samples scene statistics during play, autosaves the collection and feeds an on-screen label, all
 * from one scheduled step. Entering a scene joins the step to the scene's scaled scheduler, and
 * exit or destruction unlinks it. Game start makes the label through the installed factory and
 * resets the clocks; game stop closes the label. Execute then drives sampling, Autosave and
 * UpdateLabel, in that order. The first autosave that fails sets a flag that keeps later ones from
 * trying until the next game start.
 */
#include "game_objects/StatisticsCollectGo.h"

#include "game_framework/GameScene.h"
#include "kernel/files/File.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "resources/ResourceDatabase.h"
#include "serialisation/SerializableText.h"

namespace
{
// Shared by all collectors and read at game start, so installing another factory does not touch a
// label that is already shown.
qFnCreateStatisticsLabel gpfnCreateStatisticsLabel = nullptr;

void FillStatisticsCollectGo(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qCStatisticsCollectGo::kVersionMajor,
                                                qCStatisticsCollectGo::kVersionMinor);
    meta->SetLabel("Statistics collector"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCStatisticsCollectGo, qCGameObject, MetaClassOption_None, &FillStatisticsCollectGo)

qFnCreateStatisticsLabel SetStatisticsLabelFactory(qFnCreateStatisticsLabel factory)
{
    // The caller gets the old factory back so that it can be reinstalled later; null turns the
    // readout off for later starts.
    qFnCreateStatisticsLabel previous = gpfnCreateStatisticsLabel;
    gpfnCreateStatisticsLabel = factory;
    return previous;
}

qCStatisticsCollectGo::~qCStatisticsCollectGo()
{
    CloseLabel();
    LeaveSteps();
}

bool qCStatisticsCollectGo::Serialize(qISerializer& s)
{
    if (!qCGameObject::Serialize(s))
        return false;
    if (!s.SerializeFloat(m_fSampleInterval, "m_fSampleInterval") ||
        !s.SerializeUInt(m_uAutosavePeriod, "m_uAutosavePeriod") || !s.SerializeUInt(m_uDrawMode, "m_uDrawMode") ||
        !s.SerializeFloat(m_fMarkerSize, "m_fMarkerSize") || !s.SerializeBool(m_bDrawSamples, "m_bDrawSamples") ||
        !s.SerializeFloat(m_fFrustumFill, "m_fFrustumFill"))
        return false;
    // Checked on reading only. The mode is put back to a valid value before failing, because
    // DebugDraw and UpdateLabel pass it on without testing it.
    if (!s.IsSaving() && m_uDrawMode >= qSStatisticsSampleDrawMode::Count)
    {
        s.ReportError("qCStatisticsCollectGo '%s': %u is no statistics sample draw mode", GetName().GetData(),
                      m_uDrawMode);
        m_uDrawMode = qSStatisticsSampleDrawMode::Triangles;
        return false;
    }
    // Version 1.0 data ends before these two flags, so reading it keeps their current values;
    // saving writes them regardless.
    if (s.IsSaving() || s.GetClassVersion(kTypeId) > qSClassInfo{1, 0})
        return s.SerializeBool(m_bDrawFrusta, "m_bDrawFrusta") && s.SerializeBool(m_bOnlyOverLimit, "m_bOnlyOverLimit");
    return true;
}

// A set m_pSteps means the step is already linked, so a second call does nothing.
void qCStatisticsCollectGo::JoinSteps()
{
    qCGameScene* scene = GetScene();
    if (!scene || m_pSteps)
        return;
    m_pSteps = &scene->GetScaledSteps();
    m_pSteps->AddStep(this);
}

void qCStatisticsCollectGo::LeaveSteps()
{
    if (!m_pSteps)
        return;
    // Uses the remembered scheduler, not GetScene(), so unlinking does not depend on the object
    // still being in its scene.
    m_pSteps->UnlinkStep(this);
    m_pSteps = nullptr;
}

void qCStatisticsCollectGo::OnEnterScene()
{
    qCGameObject::OnEnterScene();
    JoinSteps();
}

void qCStatisticsCollectGo::OnExitScene()
{
    LeaveSteps();
    qCGameObject::OnExitScene();
}

void qCStatisticsCollectGo::OnGameStart()
{
    qCGameObject::OnGameStart();
    // A label left from an earlier start must go first, or its pointer would be overwritten and
    // the label leaked. Without a factory this also leaves m_pLabel null.
    CloseLabel();
    if (gpfnCreateStatisticsLabel)
        m_pLabel = gpfnCreateStatisticsLabel(GetScene());
    m_fTimeSinceAutosave = 0.0f;
    m_bAutosaveBlocked = false;
    // The scene's clock restarts with every play: an old sample time would hold sampling back.
    m_fLastSampleTime = 0.0f;
}

void qCStatisticsCollectGo::OnGameStop()
{
    CloseLabel();
    qCGameObject::OnGameStop();
}

void qCStatisticsCollectGo::CloseLabel()
{
    if (!m_pLabel)
        return;
    m_pLabel->Close();
    delete m_pLabel;
    m_pLabel = nullptr;
}

void qCStatisticsCollectGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qCGameObject::DebugDraw(renderer, params);
    if (m_bDrawSamples)
        m_oCollection.Draw(renderer, m_fMarkerSize, m_uDrawMode, m_bOnlyOverLimit, m_bDrawFrusta, m_fFrustumFill);
}

void qCStatisticsCollectGo::Execute(const qSTime& time)
{
    const qCGameScene* scene = GetScene();
    if (scene && scene->IsStarted() && m_bCollecting)
    {
        // With an interval of 1.0 and a last sample at 0, a frame at 1.02 takes the first sample
        // and the next needs a time above 2.02. Intervals count from the actual sample, so late
        // frames are not caught up.
        if (time.m_fTotal > m_fLastSampleTime + m_fSampleInterval)
        {
            m_fLastSampleTime = time.m_fTotal;
            m_oCollection.AddSample(time.m_fTotal, false, false);
        }
        m_fTimeSinceAutosave += time.m_fElapsed;
        if (m_uAutosavePeriod > 0 && m_fTimeSinceAutosave > f32(m_uAutosavePeriod))
        {
            // Cleared before the attempt, so success or failure, the next one is a full period
            // away.
            m_fTimeSinceAutosave = 0.0f;
            Autosave();
        }
    }
    // Outside the test above, so the label stays current while collecting is switched off.
    UpdateLabel();
}

void qCStatisticsCollectGo::UpdateLabel()
{
    if (!m_pLabel)
        return;
    // This sample is a local one for display and never enters the collection. The thousands are
    // cut, not rounded: 1999 triangles show as 1K.
    qCStatisticsSample sample;
    sample.Capture(false);
    m_pLabel->SetText(qCTString<qChar>::FromFormat("%uK tri - %u inst - '%s' mode", sample.GetTriangleSum() / 1000,
                                                   sample.GetInstanceSum(),
                                                   qSStatisticsSampleDrawMode::GetName(m_uDrawMode)));
    m_pLabel->SetColor(sample.GetColor(m_uDrawMode));
}

qCTString<qChar> qCStatisticsCollectGo::GetAutosavePath()
{
    qCTString<qChar> path(GetResourceRoot());
    // No separator is put after the root. Autosave builds the same folder by itself, so a change
    // here has to be made there too.
    path.AppendCStr("_EdData");
    path.AppendCStr("\\Autosave\\StatisticsCollectGo-AutoSave.ot");
    return path;
}

bool qCStatisticsCollectGo::Autosave()
{
    if (m_bAutosaveBlocked)
        return false;
    const qCTString<qChar> path = GetAutosavePath();
    // Stays null as long as nothing has failed. The steps are chained, so the first failure sets
    // the reason and skips the rest, and no file is written unless the text was produced.
    const char* why = nullptr;
    qCTString<qChar> text;
    if (!HasResourceRoot())
        why = "there is no resource root";
    else if (IsReadOnly(GetResourceRoot()))
        why = "the resource root is read-only";
    else
    {
        qCTString<qChar> folder(GetResourceRoot());
        folder.AppendCStr("_EdData\\Autosave\\");
        if (!CreateFolder(folder, true))
            why = "its folder cannot be made";
        else if (!SaveObjectToTextString(&m_oCollection, text))
            why = "the samples cannot be written as text";
        else if (!WriteTextFile(path, text))
            why = "the file cannot be written";
    }
    if (!why)
        return true;
    // Once per run: the next periods would fail the same way.
    m_bAutosaveBlocked = true;
    qLogWarn("Statistics collector '%s': no autosave to '%s' (%s)", GetName().GetData(), path.CStr(), why);
    return false;
}
