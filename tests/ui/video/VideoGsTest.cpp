// The video state: the picture's place for each fit mode, a missing video ending the state at
// once, and the sample video shown letterboxed over the black background, skipped only after its
// first update, and ending by itself; the video test object's window, looping and teardown.
#include "ui/video/VideoGs.h"
#include "ui/video/VideoTestGo.h"

#include "audio_video/video/TheoraVideoDecoder.h"
#include "kernel/files/File.h"
#include "kernel/system/LogTestSupport.h"
#include "render/Material.h"
#include "serialisation/SerializableText.h"
#include "ui/game_states/EngineStatesTestSupport.h"
#include "ui/toolkit/UILabel.h"

#include <gtest/gtest.h>

TEST(VideoGs, FitModesPlaceThePicture)
{
    struct
    {
        u32 mode;
        i32 rootW, rootH, w, h;
        qSUIRect expected;
    } cases[] = {
        {0, 1920, 1200, 1280, 720, {0, 60, 1920, 1080}},  // wider root: full height, centred across
        {0, 1000, 500, 160, 90, {56, 0, 888, 500}},
        {0, 1000, 1000, 160, 90, {0, 219, 1000, 562}},    // taller root: full width, centred down
        {1, 1024, 768, 1280, 720, {0, 0, 1024, 768}},
        {2, 1024, 768, 1280, 720, {0, 24, 1024, 720}},    // own size, limited to the root
        {2, 1024, 768, 160, 90, {432, 339, 160, 90}},
        {0, 1024, 768, 0, 0, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qCVideoGs::FitPicture(c.mode, c.rootW, c.rootH, c.w, c.h), c.expected)
            << c.mode << " " << c.rootW << "x" << c.rootH << " " << c.w << "x" << c.h;
}

namespace
{
class VideoGsTest : public EngineStatesTest
{
protected:
    void SetUp() override
    {
        EngineStatesTest::SetUp();
        if (GetVideoDecoderCount() == 0)
            RegisterVideoDecoder(".ogv"_qs, &qCTheoraVideoDecoder::Create, 0);
        WriteScreen("Unused.level.ot", [](qC2dElementDesc&) {}); // makes the archive folder
        qCTVector<u8> bytes;
        ASSERT_TRUE(ReadBinaryFile(qCTString<>(Q_SAMPLE_VIDEO), bytes));
        ASSERT_TRUE(WriteBinaryFile(EnginePath("Root/Levels/small.ogv"), bytes.GetData(), bytes.GetCount()));
        WriteMaterial("Decode.mat.ot");
        Open();
        PushBottom();
    }
    // A material of the decoding shader at Root/Levels/<name>.
    void WriteMaterial(const char* name)
    {
        qCMaterialPtr material = CreateDynamicMaterial();
        ASSERT_TRUE(material);
        material->Lock();
        material->SetShader("u_DecodeYUV"_qs);
        material->Unlock();
        qCTString<qChar> text;
        ASSERT_TRUE(SaveObjectToTextString(material.Get(), text));
        ASSERT_TRUE(WriteBinaryFile(EnginePath(std::string("Root/Levels/") + name), text.GetData(), text.GetLength()));
    }
    qCVideoGs* PushVideo(const char* file, u32 conversionMode = 2, const char* material = nullptr)
    {
        auto* state = new qCVideoGs(qSResourcePath("Levels"_qs, qCTString<>(file)), qCResourceRef());
        state->m_uConversionMode = conversionMode;
        if (material)
            state->m_rMaterial = qSResourcePath("Levels"_qs, qCTString<>(material));
        stack.Push(time, state);
        return state;
    }
};
} // namespace

TEST_F(VideoGsTest, AMissingVideoEndsTheStateAtOnce)
{
    CLogCapture log;
    qCVideoGs* state = PushVideo("absent.ogv");
    EXPECT_TRUE(log.Contains({"Video: Levels\\absent.ogv shown"}, qSLogLevel::Info));
    EXPECT_TRUE(log.Contains({"Levels\\absent.ogv", "not found"}, qSLogLevel::Warn));
    // Done while entering: the stack pops it at once.
    EXPECT_NE(stack.GetTop(), state);
}

// The state's conversion mode goes into the video (2 keeps the video's own, first RGBA): mode 1 leaves
// the red bar's Y, Cb, Cr (91, 104, 198) in the texture for the window's material to convert;
// the material named is the video window's. A material the data lack leaves the window without
// one, and says so.
TEST_F(VideoGsTest, TheConversionModeGoesIntoTheVideoAndTheMaterialOntoItsWindow)
{
    struct
    {
        u32 mode;
        const char* material;
        bool raw;
    } cases[] = {{2, nullptr, false}, {1, "Decode.mat.ot", true}, {0, nullptr, false}, {1, "Absent.mat.ot", true}};
    for (const auto& c : cases)
    {
        CLogCapture log;
        qCVideoGs* state = PushVideo("small.ogv", c.mode, c.material);
        ASSERT_NE(state->GetVideo(), nullptr);
        qCUIPicture* window = state->GetVideoWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(state->GetVideo()->m_uConversionMode, c.raw ? 1u : 0u) << c.mode;
        Frame();
        const u8* texel = window->m_oTexture->m_pPixels + (20 * 160 + 20) * 4;
        if (c.raw)
        {
            EXPECT_NEAR(texel[0], 91, 6) << c.mode;
            EXPECT_NEAR(texel[1], 104, 6) << c.mode;
            EXPECT_NEAR(texel[2], 198, 6) << c.mode;
        }
        else
        {
            EXPECT_GT(texel[0], 150) << c.mode;
            EXPECT_LT(texel[2], 100) << c.mode;
        }
        const bool found = c.material && std::string(c.material) == "Decode.mat.ot";
        EXPECT_EQ(window->m_pMaterial.Get() != nullptr, found) << c.mode;
        if (found)
        {
            EXPECT_EQ(window->m_pMaterial.Get(), state->GetMaterial());
        }
        else if (c.material)
        {
            EXPECT_TRUE(log.Contains({"Levels\\Absent.mat.ot", "material is not found"}, qSLogLevel::Warn)) << log.Text();
        }
        stack.Pop(time);
    }
}

TEST_F(VideoGsTest, TheSampleShowsLetterboxedSkipsAfterItsFirstUpdateAndEnds)
{
    qCVideoGs* state = PushVideo("small.ogv", 0);
    ASSERT_NE(state->GetVideo(), nullptr);
    qCUIPicture* window = state->GetVideoWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(state->GetBackgroundWindow(), nullptr);
    EXPECT_EQ(window->GetRect(), (qSUIRect{56, 0, 888, 500}));
    EXPECT_FLOAT_EQ(window->m_aUV[0][1], 2.0f / 96.0f);
    EXPECT_FLOAT_EQ(window->m_aUV[2][0], 1.0f);
    EXPECT_FLOAT_EQ(window->m_aUV[2][1], 92.0f / 96.0f);
    // A skip key held on the first update does not skip. Decoded to RGBA, the red bar shows red.
    RecordPlatformScancode(kScanEscape, true);
    Frame();
    RecordPlatformScancode(kScanEscape, false);
    EXPECT_FALSE(state->IsDone());
    const u8* texel = window->m_oTexture->m_pPixels + (20 * 160 + 20) * 4;
    EXPECT_GT(texel[0], 150);
    EXPECT_LT(texel[2], 100);
    // A root window that takes another size once the video plays (the first state of a run enters
    // before the screen's size is known): the picture is placed again in it.
    desktop->SetSize(1000, 1000);
    Frame();
    EXPECT_EQ(window->GetRect(), (qSUIRect{0, 219, 1000, 562}));
    desktop->SetSize(1000, 500);

    // The 2 s video ends its state by itself.
    u32 frames = 0;
    while (stack.GetTop() == state && frames < 100)
    {
        Frame(0.05f);
        ++frames;
    }
    EXPECT_NE(stack.GetTop(), state);
    EXPECT_GE(frames, 38u);
    EXPECT_LE(frames, 44u);

    // Pressed on the second update, the key skips.
    qCVideoGs* skipped = PushVideo("small.ogv");
    Frame();
    EXPECT_FALSE(skipped->IsDone());
    RecordPlatformScancode(kScanEscape, true);
    Frame();
    RecordPlatformScancode(kScanEscape, false);
    EXPECT_NE(stack.GetTop(), skipped);
}

TEST_F(VideoGsTest, TheTestObjectShowsItsVideoZoomedAndLoops)
{
    qCVideoTestGo missing;
    missing.m_rrVideo = qCTResourceRef<qCVideo>("Levels"_qs, "absent.ogv"_qs);
    missing.OnGameStart();
    EXPECT_EQ(missing.GetWindow(), nullptr);
    missing.OnGameStop();

    qCVideoTestGo go;
    EXPECT_TRUE(go.HasGameUpdate());
    EXPECT_EQ(go.m_rrVideo.GetFolder(), "samples"_qs);
    go.m_rrVideo = qCTResourceRef<qCVideo>("Levels"_qs, "small.ogv"_qs);
    go.m_fZoom = 2.0f;
    go.m_i2Pos = qCInt2(30, 40);
    go.OnGameStart();
    ASSERT_NE(go.GetWindow(), nullptr);
    EXPECT_EQ(go.GetWindow()->GetRect(), (qSUIRect{30, 40, 320, 180}));
    EXPECT_FLOAT_EQ(go.GetWindow()->m_aUV[0][1], 2.0f / 96.0f);
    // Three seconds of a 2 s video: it restarted and plays on.
    qSTime step;
    for (int i = 0; i < 60; ++i)
    {
        step.Advance(0.05f);
        go.GameUpdate(step);
    }
    ASSERT_NE(go.GetVideo(), nullptr);
    EXPECT_NE(go.GetVideo()->GetDecoder(), nullptr);
    EXPECT_FALSE(go.GetVideo()->m_bFinished);
    EXPECT_LT(go.GetVideo()->GetTime(), 1.5f);
    go.OnGameStop();
    EXPECT_EQ(go.GetWindow(), nullptr);
    EXPECT_EQ(go.GetVideo(), nullptr);
}
