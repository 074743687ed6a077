// Writes the cinematic and level fuzz targets' seeds of camera, object and screen blocs (run by hand
// with Q_SEED_DIR set: --gtest_also_run_disabled_tests --gtest_filter=CineBlocSeeds.*).
#include "cinematics/CamAnimCineBloc.h"
#include "cinematics/CamAnimPointsCineBloc.h"
#include "cinematics/CameraModifierCineBlocs.h"
#include "cinematics/CinematicGo.h"
#include "cinematics/ObjectTrackCineBloc.h"
#include "game_framework/Cinematic.h"
#include "game_framework/LevelSeedTestSupport.h"
#include "game_objects/RoundTripTestSupport.h"
#include "maths/BoneTransform.h"
#include "meta/MetaTestSupport.h"
#include "ui/cine/ScreenOverlayCineBlocs.h"
#include "ui/cine/TwoDimCineBlocs.h"
#include "world/AnimatedMeshControllerCineBloc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// Every camera, object and screen bloc, with a few values off their defaults.
void AddCameraScreenBlocs(qCCinematic& cinematic)
{
    // Long enough for every start time below, the last being 4.8.
    cinematic.SetDuration(6.0f);
    // The blocs are created with new and handed to the cinematic; nothing here deletes them, and
    // the tests that own a cinematic call ClearBlocs when done. Start times never decrease, and
    // two blocs share 3.0.
    auto add = [&](qICineBloc* bloc, f32 start) {
        bloc->m_fStartTime = start;
        cinematic.AddBloc(bloc);
    };
    add(new qCCamRootCineBloc, 0.0f);
    add(new qCCineBlocCamFov, 0.5f);
    auto* shake = new qCCineBlocCamShake;
    shake->m_oShake.m_oMoveY.m_fAmplitudeMean = 0.1f;
    shake->m_bDistanceAttenuation = true;
    add(shake, 1.0f);
    auto* noise = new qCCineBlocCamNoise;
    noise->m_fEaseInOut = 1.0f;
    add(noise, 1.5f);
    auto* anim = new qCCineBlocCamAnim;
    anim->m_eMode = qSCineCamAnimMode::Manual;
    // Two keys make the saved manual track hold real entries instead of an empty list.
    anim->m_oManualTrack.AddKey(0.0f, qSBoneTransform());
    anim->m_oManualTrack.AddKey(2.0f, qSBoneTransform());
    add(anim, 2.0f);
    auto* points = new qCCamAnimPointsCineBloc;
    points->m_fBlendInTime = 0.5f;
    add(points, 2.5f);
    auto* track = new qCObjectTrackAnimCineBloc;
    track->SetDuration(1.0f);
    add(track, 3.0f);
    add(new qCAnimatedMeshGoControllerCineBloc, 3.0f);
    add(new qCCineBlocBlackBars, 3.5f);
    add(new qCPictureCineBlocFadeIn, 4.0f);
    add(new qCPictureCineBlocFadeOut, 4.2f);
    add(new qCPictureCineBlocFadeOutIn, 4.4f);
    auto* text = new qCCineBloc2dText;
    text->m_sText = "Seed"_qs;
    add(text, 4.6f);
    add(new qCCineBloc2dPicture, 4.8f);
}

TEST(CineBlocSeeds, DISABLED_WriteFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    // Has to come before dir is used, since building a std::string from a null pointer is
    // undefined.
    ASSERT_NE(dir, nullptr);
    qCCinematic cinematic;
    AddCameraScreenBlocs(cinematic);
    std::string seed;
    // The saved text follows 64 fixed bytes, the same on every run: i = 0 gives 11, i = 1 gives
    // 48, and i = 7 gives 270, which the mask wraps to 14.
    for (u32 i = 0; i < 64; ++i)
        seed.push_back(char((i * 37 + 11) & 0xFF));
    seed += SaveAsText(cinematic);
    // Binary mode keeps the bytes as they are on platforms that translate line ends. The directory
    // must already exist, because fopen does not create it.
    FILE* f = std::fopen((std::string(dir) + "/camera_screen_blocs").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(seed.data(), 1, seed.size(), f);
    std::fclose(f);
    cinematic.ClearBlocs();
}
} // namespace

namespace
{
// The blocs with more than one stored layout, by the class whose version picks the layout (asked
// once the meta classes have started).
std::vector<SLevelSeedClass> CameraScreenVersioned()
{
    // Some entries, such as qICineBloc2dElement and qIPictureDurationCineBloc, are never added as
    // blocs themselves, yet the test below expects their version record in the saved text as well.
    // A class that gains a second layout belongs in this list, or its older layouts go untested
    // here.
    return {
    {qCCineBlocCamFov::GetStaticMetaClass(), "CamFov"},
    {qCCameraShakeAxis::GetStaticMetaClass(), "CamShakeAxis"},
    {qCCineBlocCamShake::GetStaticMetaClass(), "CamShake"},
    {qCCineBlocCamAnim::GetStaticMetaClass(), "CamAnim"},
    {qCCamAnimPointsCineBloc::GetStaticMetaClass(), "CamAnimPoints"},
    {qCObjectTrackAnimCineBloc::GetStaticMetaClass(), "ObjectTrack"},
    {qCAnimatedMeshGoControllerCineBloc::GetStaticMetaClass(), "MeshController"},
    {qICineBloc2dElement::GetStaticMetaClass(), "2dElement"},
    {qCCineBloc2dText::GetStaticMetaClass(), "2dText"},
    {qCCineBlocBlackBars::GetStaticMetaClass(), "BlackBars"},
    {qIPictureDurationCineBloc::GetStaticMetaClass(), "FadePicture"},
    };
}

// Fills a level from nothing, in the form WriteEveryMinorSeeds takes as a callback.
void AddCameraScreenLevel(qCGameLevel& level)
{
    auto* go = new qCCinematicGo;
    go->SetName("Cine"_qs);
    AddCameraScreenBlocs(go->GetCinematic());
    level.AddGameObject(go);
}

// Every bloc written in each older layout of each class reads back as the same bloc list.
TEST(CineBlocOlderLayouts, EveryStoredMinorReadsBack)
{
    EnsureMetaStarted();
    for (const SLevelSeedClass& c : CameraScreenVersioned())
        for (u32 minor = 0; minor <= c.m_pMeta->GetClassVersion().m_u16Minor; ++minor)
        {
            qCCinematic written;
            AddCameraScreenBlocs(written);
            std::string text, binary;
            {
                const qIMetaClass* classes[] = {c.m_pMeta};
                // The older version applies only while this object lives. The block ends right
                // after the two saves, so the loads below run with the current versions, as a
                // reader of old data would.
                const CMetaOlderVersions older(classes, 1, minor);
                text = SaveAsText(written);
                binary = SaveAsBinary(written);
            }
            // Gives the class name, its id in brackets and the version, so for minor 0 the text
            // ends in "](1.0)".
            const std::string record = Str(c.m_pMeta->GetName()) + "[" + std::to_string(c.m_pMeta->GetTypeId()) +
                                       "](1." + std::to_string(minor) + ")";
            // Without this check a save that ignored the older version would still read back well,
            // and the old layout would go untested.
            EXPECT_NE(text.find(record), std::string::npos) << record;
            qCCinematic fromText, fromBinary;
            ASSERT_TRUE(LoadFromText(fromText, text)) << record;
            ASSERT_TRUE(LoadFromBinary(fromBinary, binary)) << record;
            for (qCCinematic* read : {&fromText, &fromBinary})
            {
                // Equal counts are needed before the two lists are walked by one index.
                ASSERT_EQ(read->m_vpBlocs.GetCount(), written.m_vpBlocs.GetCount()) << record;
                for (u32 i = 0; i < read->m_vpBlocs.GetCount(); ++i)
                {
                    // Compared position by position, so a bloc that is dropped, replaced or moved
                    // among other types shows up, with the class and version in the message.
                    EXPECT_EQ(read->m_vpBlocs[i]->GetTypeId(), written.m_vpBlocs[i]->GetTypeId()) << record;
                    EXPECT_EQ(read->m_vpBlocs[i]->m_fStartTime, written.m_vpBlocs[i]->m_fStartTime) << record;
                }
                read->ClearBlocs();
            }
            written.ClearBlocs();
        }
}

// Level seeds: a cinematic object holding every bloc, at the blocs' current versions, and at
// every older layout of each class with more than one.
TEST(CineBlocSeeds, DISABLED_WriteLevelFuzzSeeds)
{
    EnsureMetaStarted();
    const char* dir = std::getenv("Q_SEED_DIR");
    ASSERT_NE(dir, nullptr);
    qCGameLevel level;
    auto* go = new qCCinematicGo;
    go->SetName("Cine"_qs);
    AddCameraScreenBlocs(go->GetCinematic());
    level.AddGameObject(go);
    const qIMetaClass* meta = qCCinematicGo::GetStaticMetaClass();
    // This call covers the current versions, using the cinematic object's own class and minor; the
    // loop below adds the older layouts, one class at a time.
    WriteLevelSeeds(dir, "Cine_CameraScreenBlocs", level, meta, meta->GetClassVersion().m_u16Minor);
    for (const SLevelSeedClass& c : CameraScreenVersioned())
        WriteEveryMinorSeeds(dir, "Cine_CameraScreen", {c}, &AddCameraScreenLevel);
}
} // namespace
