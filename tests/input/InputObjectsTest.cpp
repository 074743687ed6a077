#include "game_framework/Cinematic.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/LevelFile.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/LevelLink.h"
#include "game_objects/GameInputAtlas.h"
#include "input/PadManager.h"
#include "input/PadVibrationCineBloc.h"
#include "input/VirtualStick.h"
#include "maths/Ramp.h"

#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

// The curve through the given points, joined by straight segments.
static void SetRampPoints(qCControlPointCurve& curve, std::initializer_list<std::pair<f32, f32>> points)
{
    // Heights outside 0 to 1 are kept: the motor case passes -0.2 and 1.5 and relies on the bloc
    // to clamp them.
    qCFloatRamp ramp;
    ramp.SetRange(0.0f, 1.0f);
    for (const auto& [x, y] : points)
        ramp.SetKey(x, y);
    curve.SetFromFloatRamp(ramp);
}

namespace
{
// Key states and a main-pad stick by hand.
class CStickInput : public qIInputServices
{
public:
    // Installs itself for its own lifetime and keeps the services it replaced, which the
    // destructor puts back. The object must therefore outlive the reads made through it.
    CStickInput() { m_pPrevious = SetInputServices(this); }
    ~CStickInput() override { SetInputServices(m_pPrevious); }
    void GetCurrentPadState(qSPadState& out) const override { out = qSPadState(); }
    // The code indexes the table unchecked, so it must be below Count.
    const qSInputKeyState& GetKeyState(u32 code) const override { return m_aKeys[code]; }
    // Fills in the same value for left and right sticks and for every selector, but reports
    // success for the main pad only.
    bool GetPadStick(i32 selector, bool, qCVec2& out) const override
    {
        out = m_v2Stick;
        return selector == qSInputStickBinding::kPadMain;
    }
    qSInputKeyState m_aKeys[qSInputKeyCode::Count];
    qCVec2 m_v2Stick;

private:
    qIInputServices* m_pPrevious = nullptr;
};
} // namespace

TEST(VirtualStick, PerAxisDeadZoneKeysAndSaving)
{
    EnsureMetaStarted();
    CStickInput input;
    qCGoCptVirtualStick stick;
    EXPECT_EQ(stick.m_fDeadZone, 0.4f);
    // The dead zone of 0.4 works on each axis alone: x = 0.3 becomes 0 while y = 0.9 passes
    // unchanged. The 0.5 below also comes through as 0.5, so values past the zone are not
    // rescaled.
    input.m_v2Stick = qCVec2(0.3f, 0.9f);
    EXPECT_EQ(stick.GetValue().m_fX, 0.0f);
    EXPECT_EQ(stick.GetValue().m_fY, 0.9f);
    input.m_v2Stick = qCVec2(0.5f, 0.5f);
    EXPECT_EQ(stick.GetValue().m_fX, 0.5f);
    // A held direction key replaces the whole stick value: x goes to 1 and y drops from 0.5 to 0.
    input.m_aKeys[qSInputKeyCode::Right].Update(true, false, 0.1f, 0.1f);
    EXPECT_EQ(stick.GetValue().m_fX, 1.0f);
    EXPECT_EQ(stick.GetValue().m_fY, 0.0f);

    stick.m_oBinding.m_aiUp[1] = qSInputKeyCode::A + 22; // W
    stick.m_oBinding.m_iPad = 2;
    stick.m_fDeadZone = 0.1f;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&stick, "stick"));
    qCGoCptVirtualStick read;
    // Neither this 1 nor the 2 set on the saved stick may remain: loading leaves the binding on
    // the main pad.
    read.m_oBinding.m_iPad = 1;
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&read, "stick"));
    EXPECT_EQ(read.m_oBinding.m_aiUp[1], i32(qSInputKeyCode::A + 22));
    EXPECT_EQ(read.m_fDeadZone, 0.1f);
    EXPECT_EQ(read.m_oBinding.m_iPad, qSInputStickBinding::kPadMain);
    EXPECT_EQ(qCGoCptVirtualStick::kTypeId, 0x0167202Du);
}

TEST(PadVibrationCineBloc, RampDrivesBothMotorsAndStopClears)
{
    EnsureMetaStarted();
    qCInputPadManager::Get().CloseAllPads();
    qCInputPadVibrationCineBloc bloc;
    EXPECT_EQ(bloc.m_fMagnitude, 1.0f);
    // The lowest 32-bit value means no step. It is written as a subtraction because 2147483648
    // does not fit an int.
    EXPECT_EQ(bloc.m_iStepPriority, i32(-2147483647 - 1));
    bloc.SetDuration(2.0f);
    SetRampPoints(bloc.m_oRamp, {{0.0f, -0.2f}, {1.0f, 1.5f}});
    // A reference to the shared request, so each check below sees what the bloc wrote last.
    qCInputPadVibrationState& request = qCInputPadManager::GetSharedNeutralState().m_oVibration;
    bloc.OnStart({});
    EXPECT_EQ(request.m_fDefaultLeft, 0.0f);
    // Two seconds is the end of the ramp, where 1.5 is clamped to 1.
    bloc.OnUpdate({2.0f, 2.0f});
    EXPECT_EQ(request.m_fDefaultLeft, 1.0f);
    EXPECT_EQ(request.m_fDefaultRight, 1.0f);
    bloc.m_fMagnitude = 0.5f;
    // Scaling comes before clamping: 1.5 * 0.5 = 0.75. Clamping first would give 0.5.
    bloc.OnUpdate({2.0f, 2.0f});
    EXPECT_EQ(request.m_fDefaultLeft, 0.75f);
    // Stopping has to write zeros, or the last request would stay in the shared state.
    bloc.OnStop({});
    EXPECT_EQ(request.m_fDefaultLeft, 0.0f);
    EXPECT_EQ(request.m_fDefaultRight, 0.0f);

    // Saved and read; a version 1.0 file has no step priority.
    bloc.m_iStepPriority = 40;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&bloc, "bloc"));
    qCInputPadVibrationCineBloc read;
    CRecordingLoader loader(records);
    loader.m_FileVersions[qCInputPadVibrationCineBloc::kTypeId] = {1, 1};
    ASSERT_TRUE(loader.SerializeRoot(&read, "bloc"));
    EXPECT_EQ(read.m_iStepPriority, 40);
    EXPECT_EQ(read.m_fMagnitude, 0.5f);
    // The step priority is the last record, so removing it leaves the fields of a 1.0 file.
    records.pop_back();
    qCInputPadVibrationCineBloc older;
    // A marker value: loading the older version must overwrite it with the no-step value, not
    // leave it alone.
    older.m_iStepPriority = 7;
    CRecordingLoader oldLoader(records);
    oldLoader.m_FileVersions[qCInputPadVibrationCineBloc::kTypeId] = {1, 0};
    ASSERT_TRUE(oldLoader.SerializeRoot(&older, "bloc"));
    EXPECT_EQ(older.m_iStepPriority, i32(-2147483647 - 1));
    qISerializable* copy = nullptr;
    ASSERT_TRUE(bloc.DuplicateOne(copy));
    // The copy belongs to the caller, so it is owned here before the checks.
    std::unique_ptr<qISerializable> owned(copy);
    EXPECT_EQ(static_cast<qCInputPadVibrationCineBloc*>(copy)->m_iStepPriority, 40);
}

TEST(PadVibrationCineBloc, ClampsTheScaledRampAndKeepsItsPriorityWhilePlaying)
{
    EnsureMetaStarted();
    qCInputPadManager::Get().CloseAllPads();
    qCInputPadVibrationCineBloc bloc;
    // A flat ramp, so only the magnitude matters: 0.75 * 2 = 1.5 is clamped to 1, and 0.75 * -1 to
    // 0.
    SetRampPoints(bloc.m_oRamp, {{0.0f, 0.75f}, {1.0f, 0.75f}});
    qCInputPadVibrationState& request = qCInputPadManager::GetSharedNeutralState().m_oVibration;
    bloc.m_fMagnitude = 2.0f;
    bloc.ApplyVibration(0.5f);
    EXPECT_EQ(request.m_fDefaultLeft, 1.0f);
    EXPECT_EQ(request.m_fDefaultRight, 1.0f);
    bloc.m_fMagnitude = -1.0f;
    bloc.ApplyVibration(0.5f);
    EXPECT_EQ(request.m_fDefaultLeft, 0.0f);
    EXPECT_EQ(request.m_fDefaultRight, 0.0f);

    bloc.SetStepPriority(40);
    EXPECT_EQ(bloc.m_iStepPriority, 40);
    bloc.SetStepPriority(qCInputPadVibrationCineBloc::kNoStep);
    bloc.OnStart({});
    // Between start and stop the setter is ignored, so the priority stays at no step; after the
    // stop the same call takes effect.
    bloc.SetStepPriority(40);
    EXPECT_EQ(bloc.m_iStepPriority, -2147483647 - 1);
    bloc.OnStop({});
    bloc.SetStepPriority(40);
    EXPECT_EQ(bloc.m_iStepPriority, 40);
}

TEST(PadVibrationCineBloc, AStepPlaysWhileTheBlocPlaysAndGoesWhenTheCinematicIsStopped)
{
    EnsureMetaStarted();
    qCInputPadManager::Get().CloseAllPads();
    qCGameScene scene;
    qCCinematic cinematic;
    cinematic.m_pScene = &scene;
    cinematic.SetDuration(4.0f);
    auto* bloc = new qCInputPadVibrationCineBloc;
    // Set before playing starts, since the priority decides whether a step is made and the setter
    // does nothing during play.
    bloc->m_iStepPriority = 40;
    cinematic.AddBloc(bloc);
    qCScheduler& steps = scene.GetScaledSteps();
    // Later counts are compared with this one, so steps the scene may already hold do not matter.
    const u32 before = steps.GetStepCount();
    cinematic.GetPlayer().Play(false, 0.0f, true);
    ASSERT_NE(bloc->m_pStep, nullptr);
    EXPECT_EQ(steps.GetStepCount(), before + 1);
    EXPECT_EQ(bloc->m_pStep->GetPriority(), 40);
    // Updating the player passes the bloc's time on to its step.
    cinematic.GetPlayer().Update(0.5f);
    EXPECT_EQ(bloc->m_pStep->m_fTime, 0.5f);
    cinematic.GetPlayer().Stop();
    // The pointer must be cleared when the step leaves the scheduler, and the vibration request
    // goes back to 0 with it.
    EXPECT_EQ(bloc->m_pStep, nullptr);
    EXPECT_EQ(steps.GetStepCount(), before);
    EXPECT_EQ(qCInputPadManager::GetSharedNeutralState().m_oVibration.m_fDefaultLeft, 0.0f);
}

TEST(KeyBindingEntry, StartsEmptyWithNoKeys)
{
    qSKeyBindingEntry entry;
    EXPECT_EQ(entry.m_sName.GetLength(), 0u);
    // Unused slots hold 263, the code for no key, rather than 0, which is the key named "None".
    for (const auto& group : entry.m_aauCodes)
        for (u32 key : group)
            EXPECT_EQ(key, 263u);
    qCGameStateInputKeyAction action(qSInputKeyCode::Return, 0);
    action.Register();
    EXPECT_TRUE(action.IsRegistered());
    action.Unregister();
}

namespace
{
// A right-stick binding with W and A with a small dead zone, and a stepped vibration bloc.
void FillInputLevel(qCGameLevel& level)
{
    // The values differ from the defaults, such as a dead zone of 0.15 against 0.4, so a field
    // lost in saving shows up. The stick is added before the bloc because the read-back case finds
    // them by index.
    auto* stick = new qCGoCptVirtualStick;
    stick->m_oBinding.m_bLeftStick = false;
    stick->m_oBinding.m_aiUp[1] = qSInputKeyCode::A + 22;
    stick->m_oBinding.m_aiLeft[1] = qSInputKeyCode::A;
    stick->m_fDeadZone = 0.15f;
    level.AddOwnedObject(stick);
    auto* bloc = new qCInputPadVibrationCineBloc;
    bloc->SetDuration(1.5f);
    SetRampPoints(bloc->m_oRamp, {{0.0f, 0.25f}, {1.0f, 0.75f}});
    bloc->m_fMagnitude = 0.5f;
    bloc->m_iStepPriority = 25;
    level.AddOwnedObject(bloc);
}

std::string TempPath(const char* name)
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp ? tmp : "/tmp") + "/" + std::to_string(getpid()) + "_" + name;
}
} // namespace

TEST(InputLevels, StickAndVibrationBlocReadBackInTextAndBinary)
{
    EnsureMetaStarted();
    qCGameLevel level;
    FillInputLevel(level);
    const std::string text = TempPath("input.level.ot");
    const std::string binary = TempPath("input.level.ob");
    ASSERT_TRUE(WriteLevelTextFile(&level, text.c_str(), false, nullptr, nullptr));
    ASSERT_TRUE(WriteLevelBinaryFile(&level, binary.c_str(), false, nullptr, nullptr));
    // Both formats must give back the same objects, so one set of checks serves both and the path
    // picks the reader.
    for (const std::string& path : {text, binary})
    {
        SCOPED_TRACE(path);
        qCGameLevel back;
        ASSERT_TRUE(path == text ? ReadLevelTextFile(&back, path.c_str(), nullptr, nullptr)
                                 : ReadLevelBinaryFile(&back, path.c_str(), nullptr, nullptr));
        std::remove(path.c_str());
        // The count is asserted first because the next lines index the list.
        ASSERT_EQ(back.GetOwnedObjects().GetCount(), 2u);
        auto* stick = dynamic_cast<qCGoCptVirtualStick*>(back.GetOwnedObjects()[0]);
        auto* bloc = dynamic_cast<qCInputPadVibrationCineBloc*>(back.GetOwnedObjects()[1]);
        ASSERT_TRUE(stick && bloc);
        EXPECT_FALSE(stick->m_oBinding.m_bLeftStick);
        EXPECT_EQ(stick->m_oBinding.m_aiUp[1], i32(qSInputKeyCode::A + 22));
        EXPECT_EQ(stick->m_oBinding.m_aiLeft[1], i32(qSInputKeyCode::A));
        // Compared exactly: the text form must keep enough digits to restore the same float.
        EXPECT_EQ(stick->m_fDeadZone, 0.15f);
        EXPECT_EQ(bloc->GetDuration(), 1.5f);
        // This is the bare ramp height at its end; with the magnitude it would be 0.75 * 0.5 =
        // 0.375.
        EXPECT_EQ(bloc->EvaluateNormalized(1.0f), 0.75f);
        EXPECT_EQ(bloc->m_fMagnitude, 0.5f);
        EXPECT_EQ(bloc->m_iStepPriority, 25);
    }
}

// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set: Input_Objects.level.ot and
// Input_Objects.level.ob are written there.
TEST(InputLevels, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    qCGameLevel level;
    FillInputLevel(level);
    // Unlike the read-back case, which passes null for both, the seeds are written with an
    // identifier and links.
    qCGameLevelIdentifier identifier;
    qCGameLevelLinks links;
    const std::string base = std::string(dir) + "/Input_Objects.level.";
    ASSERT_TRUE(WriteLevelTextFile(&level, (base + "ot").c_str(), false, &identifier, &links));
    ASSERT_TRUE(WriteLevelBinaryFile(&level, (base + "ob").c_str(), false, &identifier, &links));
}
