#include "input/PadManager.h"
#include "input/PadVibrationCineBloc.h"
#include "input/VirtualStick.h"

#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Key states and a main-pad stick by hand.
class CStickInput : public qIInputServices
{
public:
    CStickInput() { m_pPrevious = SetInputServices(this); }
    ~CStickInput() override { SetInputServices(m_pPrevious); }
    void GetCurrentPadState(qSPadState& out) const override { out = qSPadState(); }
    const qSInputKeyState& GetKeyState(u32 code) const override { return m_aKeys[code]; }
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
    input.m_v2Stick = qCVec2(0.3f, 0.9f);
    EXPECT_EQ(stick.GetValue().m_fX, 0.0f);
    EXPECT_EQ(stick.GetValue().m_fY, 0.9f);
    input.m_v2Stick = qCVec2(0.5f, 0.5f);
    EXPECT_EQ(stick.GetValue().m_fX, 0.5f);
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
    EXPECT_EQ(bloc.m_iStepPriority, qCInputPadVibrationCineBloc::kNoStep);
    bloc.SetDuration(2.0f);
    bloc.m_oRamp.SetKey(0.0f, -0.2f);
    bloc.m_oRamp.SetKey(1.0f, 1.5f);
    qCInputPadVibrationState& request = qCInputPadManager::GetSharedNeutralState().m_oVibration;
    bloc.OnStart();
    EXPECT_EQ(request.m_fDefaultLeft, 0.0f);
    bloc.OnUpdate(2.0f);
    EXPECT_EQ(request.m_fDefaultLeft, 1.0f);
    EXPECT_EQ(request.m_fDefaultRight, 1.0f);
    bloc.m_fMagnitude = 0.5f;
    bloc.OnUpdate(2.0f);
    EXPECT_EQ(request.m_fDefaultLeft, 0.75f);
    bloc.OnStop();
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
    records.pop_back();
    qCInputPadVibrationCineBloc older;
    older.m_iStepPriority = 7;
    CRecordingLoader oldLoader(records);
    oldLoader.m_FileVersions[qCInputPadVibrationCineBloc::kTypeId] = {1, 0};
    ASSERT_TRUE(oldLoader.SerializeRoot(&older, "bloc"));
    EXPECT_EQ(older.m_iStepPriority, qCInputPadVibrationCineBloc::kNoStep);
    std::unique_ptr<qICineBloc> clone(bloc.Clone());
    EXPECT_EQ(static_cast<qCInputPadVibrationCineBloc*>(clone.get())->m_iStepPriority, 40);
}

TEST(KeyBindingEntry, StartsEmptyWithNoKeys)
{
    qSInputKeyBindingEntry entry;
    EXPECT_EQ(entry.m_sName.GetLength(), 0u);
    for (const auto& group : entry.m_aauKeys)
        for (u32 key : group)
            EXPECT_EQ(key, 263u);
    qCGameStateInputKeyAction action(qSInputKeyCode::Return, 0);
    action.Register();
    EXPECT_TRUE(action.IsRegistered());
    action.Unregister();
}
