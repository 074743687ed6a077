// The player sample's saved object (AddSavedStateSample, called for "Game\Sample_Player.level.ot"):
// a counter that J counts up, kept by a mono-state store, so that a save slot carries its value.
// The counter logs when it reaches 2: once in a game continued from a save taken at 1, never from
// a single press in a fresh one.
#include "game_framework/BuiltinGameCalls.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameTest.h"
#include "game_framework/InputKeys.h"
#include "game_objects/Counter.h"
#include "game_objects/GoDelegate.h"
#include "game_objects/StateStore.h"
#include "game_objects/Timer.h"

#include <string>

void AddSavedStateSample(qCGameLevel& level, const char* shortId);

namespace
{
constexpr u32 kIncrementByOne = 0x08142731u;

qCLogGameCall* SavedStateLog(const char* message)
{
    auto* log = new qCLogGameCall();
    log->m_sMsg = qCTStringRef<qChar>(message);
    log->m_eLevel = qSLogLevel::Info;
    return log;
}
} // namespace

void AddSavedStateSample(qCGameLevel& level, const char* shortId)
{
    auto* counter = new qCCounterGo();
    counter->SetName("SampleSavedCounter"_qs);
    counter->m_iThreshold = 2;
    counter->m_oThresholdSignal.AddCall(SavedStateLog("Sample player: the saved counter reached 2"), true);
    level.AddGameObject(counter);

    // Every frame the probe looks at J; a fresh press counts up.
    auto* timer = new qCTimerGo();
    timer->SetName("SampleSavedCounterKeys"_qs);
    timer->m_bBeginOnGameStart = true;
    timer->m_fLoopDuration = 0.001f;
    timer->m_uLoopsCount = 1000000000u;
    level.AddGameObject(timer);
    auto* onKey = new qCConditionalGameCall();
    auto* tester = new qCInputTesterGameTest();
    tester->m_uKey = qSInputKeyCode::A + u32('J' - 'A');
    tester->m_uMode = qCInputTesterGameTest::Mode_JustStroke;
    onKey->m_oProbe.SetTest(tester);
    auto* count = new qCGoDelegateCall();
    count->m_oDelegate.m_uMethodId = kIncrementByOne;
    count->m_oDelegate.m_pTarget.SetPath("level:SampleSavedCounter"_qs);
    onKey->m_oSignalSuccess.AddCall(count, true);
    onKey->m_oSignalSuccess.AddCall(SavedStateLog("Sample player: the saved counter counted up"), true);
    timer->m_oOneLoopEndSignal.AddCall(onKey, true);

    auto* store = new qCMonoStateStoreGo();
    store->SetName("SampleSavedStore"_qs);
    store->AddEntryPath(qCTStringRef<qChar>((std::string(shortId) + ":SampleSavedCounter").c_str()));
    level.AddGameObject(store);
}
