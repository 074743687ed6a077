#include "cinematics/SoundCineBloc.h"

#include "app/SettingsTestSupport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(SoundCineBloc, KeepsItsOwnSpanAndReadsTheOldSoundReference)
{
    EnsureMetaStarted();
    qCCineBlocSound bloc;
    EXPECT_FALSE(bloc.HasDuration()) << "stretching leaves its span alone";
    EXPECT_EQ(bloc.GetDuration(), 5.0f);
    qCTString<qChar> label;
    bloc.GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "Sound component");
    // Without a cinematic or scene nothing plays; the stop is harmless.
    bloc.OnStart({});
    EXPECT_FALSE(bloc.Get2dInstance().m_bPlaying);
    bloc.OnStop({});
    EXPECT_FALSE(bloc.IsPlaying());

    ExpectByteIdenticalRoundTrips<qCCineBlocSound>([](qCCineBlocSound& b) {
        b.m_fDuration = 2.0f;
        b.m_oDesc.m_rSound.Set("Sounds"_qs, "Click.ogg"_qs);
        b.m_oDesc.m_bLoop = true;
    });

    // Files before 1.2 hold the sound's folder and file, then the duration.
    qCCineBlocSound source;
    source.m_fDuration = 2.0f;
    std::string text = SaveToText(source);
    const std::string header = "qCCineBlocSound[" + std::to_string(qCCineBlocSound::kTypeId) + "](1.2)";
    ASSERT_TRUE(ReplaceOnce(text, header, header.substr(0, header.size() - 5) + "(1.1)")) << text;
    const size_t at = text.find("f|m_fDuration=2\n");
    ASSERT_NE(at, std::string::npos) << text;
    // The duration and the description go; the old reference and the duration come instead.
    text.replace(at, text.rfind("}") - at, "s|m_sFolder=Sounds\ns|m_sFile=Bell.ogg\nf|m_fDuration=2\n");
    qCCineBlocSound back;
    ASSERT_TRUE(LoadFromText(text, back)) << text;
    EXPECT_STREQ(back.m_oDesc.m_rSound.GetName().CStr(), "Bell.ogg");
    EXPECT_STREQ(back.m_oDesc.m_rSound.GetFolder().CStr(), "Sounds");
    EXPECT_EQ(back.m_fDuration, 2.0f);
}
} // namespace
