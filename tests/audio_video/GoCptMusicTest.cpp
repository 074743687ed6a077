// The music component: its stored form, its reflected members, and plays that do nothing while no
// music is held.
#include "audio_video/GoCptMusic.h"

#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace GoCptMusicTest
{
TEST(GoCptMusic, StoresItsMusicAndVolumeAndEditsThemByName)
{
    EnsureMetaStarted();
    qCGoCptMusic fresh;
    EXPECT_EQ(fresh.m_fVolumeMultiplier, 0.5f);
    EXPECT_TRUE(fresh.m_rMusic.IsEmpty());
    ExpectByteIdenticalRoundTrips<qCGoCptMusic>([](qCGoCptMusic& c) {
        c.m_rMusic.Set("Music"_qs, "Theme.ogg"_qs);
        c.m_fVolumeMultiplier = 0.75f;
    });
    qCGoCptMusic source;
    source.m_rMusic.Set("Music"_qs, "Theme.ogg"_qs);
    source.m_fVolumeMultiplier = 0.75f;
    qCGoCptMusic read;
    ASSERT_TRUE(LoadFromText(read, SaveAsText(source)));
    EXPECT_EQ(read.m_rMusic, source.m_rMusic);
    EXPECT_EQ(read.m_fVolumeMultiplier, 0.75f);

    // The editor's property goes through the setter, which leaves and enters the scene even out of one.
    qCGoCptMusic edited;
    qCVariant value;
    value.Assign(source.m_rMusic);
    ASSERT_TRUE(SetMetaPropertyValueByName(&edited, edited.GetMetaClass(), "UIGetMusicRef/UISetMusicRef"_qs, value));
    EXPECT_EQ(edited.UIGetMusicRef(), source.m_rMusic);
    EXPECT_TRUE(edited.IsInScene());
    const qIMetaMember* volume =
        edited.GetMetaClass()->FindMemberByName(EMetaMemberList::Attributes, "m_fVolumeMultiplier"_qs, false);
    ASSERT_NE(volume, nullptr);
    EXPECT_STREQ(volume->GetLabel().CStr(), "Volume multiplier");

    // No music is held: playing does nothing.
    edited.Play();
    EXPECT_FALSE(edited.IsPlaying());
    edited.Stop();
    EXPECT_FALSE(edited.IsPlaying());
}
// Run by hand with --gtest_also_run_disabled_tests and Q_SEED_DIR set to
// fuzz/corpus/ObjectTextFuzz: the object text seed of the component.
TEST(GoCptMusic, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    qCGoCptMusic music;
    music.m_rMusic.Set("Music"_qs, "Theme.ogg"_qs);
    music.m_fVolumeMultiplier = 0.8f;
    const std::string text = SaveAsText(music);
    FILE* f = std::fopen((std::string(dir) + "/music-component-1.0.ot").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}
} // namespace GoCptMusicTest
