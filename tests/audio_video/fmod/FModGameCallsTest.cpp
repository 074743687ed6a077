// The reverb call stores its preset and does nothing when run; the reference check warns about a
// bank set that does not load and stays quiet outside the data pass or without a set.
#include "audio_video/fmod/FModGameCalls.h"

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
    CheckFModEventReference(0, report, missing, &missing);
    ASSERT_EQ(report.GetEntryCount(), 1u);
    EXPECT_STREQ(report.GetEntry(0)->m_sMessage.CStr(), "Error loading FMod project 'Audio\\Bank\\None.bankset'");
    EXPECT_EQ(report.GetEntry(0)->m_pSubject, &missing);
}
} // namespace FModGameCallsTest
