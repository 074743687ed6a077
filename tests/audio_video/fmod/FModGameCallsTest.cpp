// The reverb call stores its preset and does nothing when run; the reference check warns about a
// bank set that does not load and stays quiet outside the data pass or without a set.
#include "audio_video/fmod/FModGameCalls.h"

#include "audio_video/fmod/EventBankTestSupport.h"

#include "game_framework/CheckReport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

namespace FModGameCallsTest
{
TEST(FModGameCalls, TheReverbCallKeepsItsPresetAndChangesNothing)
{
    EnsureMetaStarted();
    qCFModEventGlobalReverbCall call;
    call.m_oPreset.m_sName = "Cave"_qs;
    call.Call();
    qCFModEventGlobalReverbCall read;
    ASSERT_TRUE(LoadFromText(read, SaveAsText(call)));
    EXPECT_STREQ(read.m_oPreset.m_sName.CStr(), "Cave");
    const qCFModEventGlobalReverbCall copy(call);
    EXPECT_STREQ(copy.m_oPreset.m_sName.CStr(), "Cave");
    EXPECT_STREQ(qCFModEventGlobalReverbCall::GetStaticMetaClass()->GetLabel().CStr(), "Apply FMod event reverb");
}

TEST(FModGameCalls, TheReferenceCheckWarnsOnlyInTheDataPassAboutASetThatDoesNotLoad)
{
    EnsureMetaStarted();
    qCFModDataDrivenEvent none;
    qCCheckReport report;
    CheckFModEventReference(0, report, none, nullptr);
    EXPECT_EQ(report.GetEntryCount(), 0u);
    qCFModDataDrivenEvent missing;
    missing.m_rProject.Set("Audio"_qs, "Bank\\None.bankset"_qs);
    CheckFModEventReference(1, report, missing, &missing);
    EXPECT_EQ(report.GetEntryCount(), 0u);
    int data = 0;
    CheckFModEventReference(0, report, missing, &missing, &data);
    ASSERT_EQ(report.GetEntryCount(), 1u);
    EXPECT_STREQ(report.GetEntry(0)->m_sMessage.CStr(), "Error loading FMod project 'Audio\\Bank\\None.bankset'");
    EXPECT_EQ(report.GetEntry(0)->m_pSubject, &missing);
    EXPECT_EQ(report.GetEntry(0)->m_uSeverity, 1u);
    EXPECT_EQ(report.GetEntry(0)->m_pData, &data);
}

// A play call in a started signal, run with the signal's position.
class FModEventCallFixture : public EventBankFixture
{
protected:
    qCFModEventCall* MakeCall(bool stopPrevious, bool is3d)
    {
        auto* call = new qCFModEventCall;
        call->m_bStopPreviousInstance = stopPrevious;
        call->m_b3d = is3d;
        m_oSignal.AddCall(call, true);
        Use(call->m_oEvent);
        call->OnEnterScene();
        return call;
    }
    static qCVec3 At(const qCFModEventInstance& holder)
    {
        qCVec3 position, velocity;
        GetInstanceAttributes(holder.GetInstance(), position, velocity);
        return position;
    }
    void Fire(qCFModEventCall& call, const qCVec3& position) { call.Run(qSGameCallArgs(nullptr, position)); }

    qCGameCallSignal m_oSignal{nullptr};
};

TEST_F(FModEventCallFixture, TheSingleModeReplacesItsInstanceOfEachKind)
{
    qCFModEventCall& call = *MakeCall(true, true);
    Fire(call, qCVec3(1, 0, 0));
    const qStudio::EventInstanceHandle first = call.Get3dInstance().GetInstance();
    ASSERT_FALSE(first.IsNull());
    Fire(call, qCVec3(2, 0, 0));
    // The first was asked to fade, then stopped at once when the second took its place.
    EXPECT_NE(call.Get3dInstance().GetInstance(), first);
    EXPECT_FALSE(IsInstancePlaying(first));
    EXPECT_TRUE(IsInstancePlaying(call.Get3dInstance().GetInstance()));
    EXPECT_EQ(At(call.Get3dInstance()).GetX(), 2.0f);
    EXPECT_FALSE(call.Get2dInstance().HasInstance());
    EXPECT_EQ(call.GetIndependentCount(), 0u);

    // Without the 3D flag a 3D event plays through the 2D holder, unplaced.
    qCFModEventCall& flat = *MakeCall(true, false);
    Fire(flat, qCVec3(5, 0, 0));
    EXPECT_TRUE(flat.Get2dInstance().HasInstance());
    EXPECT_FALSE(flat.Get3dInstance().HasInstance());
    EXPECT_EQ(At(flat.Get2dInstance()).GetX(), 0.0f);

    call.OnExitScene();
    flat.OnExitScene();
    EXPECT_FALSE(call.Get3dInstance().HasInstance());
    EXPECT_FALSE(flat.Get2dInstance().HasInstance());
    EXPECT_FALSE(call.m_oEvent.IsLoaded());
}

TEST_F(FModEventCallFixture, TheIndependentModeKeepsOneNodePerFiringUntilItEnds)
{
    qCFModEventCall& call = *MakeCall(false, true);
    for (int i = 0; i < 3; ++i)
        Fire(call, qCVec3(f32(i), 0, 0));
    ASSERT_EQ(call.GetIndependentCount(), 3u);
    // Newest first, each at its own firing's place.
    f32 expected = 2.0f;
    for (const qCFModEventCall::_qCInstance* node : call.GetIndependentInstances())
    {
        EXPECT_TRUE(IsInstancePlaying(node->GetInstance()));
        EXPECT_EQ(At(*node).GetX(), expected--);
    }
    // One that fades out and ends leaves the list by itself.
    const_cast<qCFModEventCall::_qCInstance*>(call.GetIndependentInstances().GetFirst())->Stop(false);
    Run(40);
    EXPECT_EQ(call.GetIndependentCount(), 2u);
    // The 2D mode leaves a 3D event unplaced.
    call.m_b3d = false;
    Fire(call, qCVec3(9, 0, 0));
    EXPECT_TRUE(call.GetIndependentInstances().GetFirst()->m_bIs2d);
    EXPECT_EQ(At(*call.GetIndependentInstances().GetFirst()).GetX(), 0.0f);
    call.OnExitScene();
    EXPECT_EQ(call.GetIndependentCount(), 0u);
    // Nothing resolves after the unload: a firing plays nothing.
    Fire(call, qCVec3(1, 0, 0));
    EXPECT_EQ(call.GetIndependentCount(), 0u);

    // A call going away with nodes still playing takes them along.
    qCFModEventCall& left = *MakeCall(false, true);
    Fire(left, qCVec3(1, 0, 0));
    m_oSignal.DeleteCall(m_oSignal.GetCallCount() - 1);
    Run(5);
}

TEST(FModGameCalls, ThePlayCallKeepsItsFlagsAcrossVersions)
{
    EnsureMetaStarted();
    qCFModEventCall source;
    source.m_bStopPreviousInstance = false;
    source.m_b3d = false;
    source.m_pPlayPosGoPtr.SetPath("level:Speaker"_qs);
    const std::string text = SaveAsText(source);
    qCFModEventCall read;
    ASSERT_TRUE(LoadFromText(read, text)) << text;
    EXPECT_FALSE(read.m_bStopPreviousInstance);
    EXPECT_FALSE(read.m_b3d);
    EXPECT_STREQ(read.m_pPlayPosGoPtr.GetPath().CStr(), "level:Speaker");
    EXPECT_STREQ(qCFModEventCall::GetStaticMetaClass()->GetLabel().CStr(), "Play FMod event");
    // 1.0 data end with the event: both flags set, no play position.
    const std::string current = "qCFModEventCall[8229](1.2)";
    const size_t at = text.find(current);
    ASSERT_NE(at, std::string::npos) << text;
    std::string old = text;
    old.replace(at, current.size(), "qCFModEventCall[8229](1.0)");
    const size_t pointer = old.find("i|(null)=2\ns|Path=level:Speaker\n");
    const std::string last = "b|m_bStopPreviousInstance=0\n";
    ASSERT_NE(pointer, std::string::npos) << old;
    old.erase(pointer, old.find(last) + last.size() - pointer);
    qCFModEventCall older;
    ASSERT_TRUE(LoadFromText(older, old)) << old;
    EXPECT_TRUE(older.m_bStopPreviousInstance);
    EXPECT_TRUE(older.m_b3d);
    EXPECT_TRUE(older.m_pPlayPosGoPtr.GetPath().IsEmpty());
}
} // namespace FModGameCallsTest
