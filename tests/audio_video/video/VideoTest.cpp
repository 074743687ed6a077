// Video resources and the decoder registry, on a scripted decoder: which decoder a path gets, the
// black first texture in both modes, the loop restart and the end of a video that does not loop.
#include "audio_video/video/Video.h"

#include "kernel/files/File.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>

namespace
{
// Each Make factory writes its own number here, so a test can tell which registration produced a
// decoder. 0 stands for "no factory ran", and the registry test restores it before each path.
int gLastMade = 0;

// Decode answers the scripted results in turn (then "no frame"), writing a grey frame for 0 and 3.
struct qSScriptedDecoder : qIVideoDecoder
{
    // The script and the counters are static because the video creates its decoder through the
    // registry. A test can fill them before any instance exists, and they outlast an instance that
    // the video drops.
    static inline std::deque<u32> s_dResults;
    static inline int s_iOpens = 0;
    static inline int s_iPlays = 0;
    static inline float s_fLastPlay = -1.0f;
    static inline bool s_bFailOpen = false;

    explicit qSScriptedDecoder(int id) : m_iId(id) {}
    // The frame is 4 x 2 while the picture is only 4 x 1, starting at row 1. The sizes differ so
    // that a texture made from the picture size, or a picture rectangle made from the frame size,
    // would show up.
    qCInt2 GetFrameSize() const override { return qCInt2(4, 2); }
    qCInt2 GetPictureSize() const override { return qCInt2(4, 1); }
    qCInt2 GetPictureOffset() const override { return qCInt2(0, 1); }
    bool Open(const qCTString<>&, bool) override
    {
        ++s_iOpens;
        return !s_bFailOpen;
    }
    void Close() override {}
    void Play(float start) override
    {
        ++s_iPlays;
        s_fLastPlay = start;
        // A new start clears the end state. Otherwise a decoder that had reached its end would
        // still answer IsFinished with true after being played again.
        m_bEnd = false;
    }
    void Stop() override {}
    u32 Decode(const float (&)[2], u32* pixels) override
    {
        // An exhausted script falls back to "no frame", so extra updates neither fail nor touch
        // the texture.
        u32 result = Result_NoFrame;
        if (!s_dResults.empty())
        {
            result = s_dResults.front();
            s_dResults.pop_front();
        }
        // The end of file also delivers a last picture, so it writes pixels as a new frame does: 4
        // * 2 * 4 = 32 bytes, the whole frame at four bytes per pixel.
        if (result == Result_NewFrame || result == Result_EndOfFile)
            std::memset(pixels, 0x80, 4 * 2 * 4);
        // Both ending results set the flag, and any other result clears it again. The flag
        // therefore describes the latest Decode only.
        m_bEnd = result == Result_EndOfFile || result == Result_Finished;
        return result;
    }
    bool IsFinished() const override { return m_bEnd; }

    int m_iId;
    bool m_bEnd = false;
};

// The registry takes a plain function pointer without user data, so the number has to be a
// template argument: every Id gives a distinct function. The decoder comes from new, and the
// registry test deletes what it gets back.
template <int Id>
qIVideoDecoder* Make()
{
    gLastMade = Id;
    return new qSScriptedDecoder(Id);
}

class VideoFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // The registry is shared by the whole process. It is emptied before and after each test,
        // so that priorities left by one test cannot decide the choice in the next.
        ClearVideoDecoders();
        qSScriptedDecoder::s_dResults.clear();
        qSScriptedDecoder::s_iOpens = qSScriptedDecoder::s_iPlays = 0;
        qSScriptedDecoder::s_bFailOpen = false;
        m_sFile = ::testing::TempDir() + "clip.ogv";
        // Load refuses a path with no file behind it, so a real one is written. Four bytes are
        // enough, because the scripted decoder never reads them.
        ASSERT_TRUE(WriteBinaryFile(qCTString<>(m_sFile.c_str()), "OggS", 4));
    }
    void TearDown() override { ClearVideoDecoders(); }

    std::string m_sFile;
};
} // namespace

TEST_F(VideoFixture, TheRegistryPicksByTailCaseGenAndPriority)
{
    RegisterVideoDecoder(".ogv"_qs, &Make<1>, 0);
    RegisterVideoDecoder(".ogv"_qs, &Make<2>, 0); // equal priority: the later wins
    RegisterVideoDecoder(".mkv"_qs, &Make<3>, 5);
    RegisterVideoDecoder(".mkv"_qs, &Make<4>, 1); // later but lower
    // The match ignores letter case, and a trailing ".gen" is looked through, even with a part in
    // between: "a.OGV.1.gen" still counts as ".ogv". "a.gen" has no video tail left, and "ogv"
    // lacks the dot, so both get no decoder.
    struct
    {
        const char* path;
        int made; // 0: no decoder
    } cases[] = {
        {"Videos\\Intro.ogv", 2}, {"Videos\\INTRO.OGV", 2}, {"a.ogv.gen", 2}, {"a.OGV.1.gen", 2},
        {"a.mkv", 3},           {"a.webm", 0},          {"a.gen", 0},     {"ogv", 0},
    };
    for (const auto& c : cases)
    {
        // Without this reset, a path that finds no decoder would still show the number of the case
        // before it.
        gLastMade = 0;
        qIVideoDecoder* decoder = CreateVideoDecoder(qCTString<>(c.path));
        EXPECT_EQ(decoder != nullptr, c.made != 0) << c.path;
        EXPECT_EQ(gLastMade, c.made) << c.path;
        delete decoder;
    }
}

TEST_F(VideoFixture, LoadingOpeningAndTheBlackTextureInBothModes)
{
    RegisterVideoDecoder(".ogv"_qs, &Make<1>, 0);
    qCVideo video;
    EXPECT_FALSE(video.Load(qCTString<>((m_sFile + ".missing").c_str())));
    EXPECT_FALSE(video.Open(0.0f)); // no path
    EXPECT_TRUE(video.IsFinished());
    EXPECT_EQ(video.GetTime(), qIVideoDecoder::kStopped);
    ASSERT_TRUE(video.Load(qCTString<>(m_sFile.c_str())));
    EXPECT_FALSE(video.CreateTexture()); // no decoder yet

    // A decoder whose Open fails must not stay attached. The null check after the attempt covers
    // that, and the next successful Open starts from a clean state.
    qSScriptedDecoder::s_bFailOpen = true;
    EXPECT_FALSE(video.Open(0.0f));
    EXPECT_EQ(video.GetDecoder(), nullptr);
    qSScriptedDecoder::s_bFailOpen = false;

    // Black depends on the conversion mode. Mode 1 needs 128 in the second and third bytes, so a
    // texture filled with zeros would be wrong there, and alpha is 255 in both modes.
    const u8 black[2][4] = {{0, 0, 0, 255}, {0, 128, 128, 255}};
    for (u32 mode = 0; mode < 2; ++mode)
    {
        // The mode is set before Open because the decoder is expected to carry it as soon as it is
        // open.
        video.m_uConversionMode = mode;
        ASSERT_TRUE(video.Open(0.5f));
        EXPECT_EQ(video.GetTime(), 0.5f);
        EXPECT_EQ(qSScriptedDecoder::s_fLastPlay, 0.5f);
        EXPECT_EQ(video.GetDecoder()->GetConversionMode(), mode);
        EXPECT_TRUE(video.GetPictureRect() == qCIntRect(0, 1, 4, 1));
        qCTexturePtr texture = video.CreateTexture();
        ASSERT_TRUE(texture);
        ASSERT_EQ(texture->GetWidth(), 4u);
        ASSERT_EQ(texture->GetHeight(), 2u);
        // Eight pixels are the whole 4 x 2 frame, including the row outside the picture. No Decode
        // result has been used yet, so the black can only come from CreateTexture.
        for (u32 i = 0; i < 8; ++i)
            EXPECT_EQ(std::memcmp(texture->m_pPixels + i * 4, black[mode], 4), 0) << mode << " " << i;
        video.Close();
        EXPECT_EQ(video.GetDecoder(), nullptr);
        EXPECT_EQ(texture->GetWidth(), 4u); // the texture outlives the decoder
    }
    video.Unload();
    EXPECT_TRUE(video.m_sPath.IsEmpty());
}

TEST_F(VideoFixture, UpdatesLoopAtTheEndOfFileOrStopOnceFinished)
{
    RegisterVideoDecoder(".ogv"_qs, &Make<1>, 0);
    qCVideo video;
    ASSERT_TRUE(video.Load(qCTString<>(m_sFile.c_str())));
    video.m_bLoop = true;
    ASSERT_TRUE(video.Open(0.0f));
    qCTexturePtr texture = video.CreateTexture();
    ASSERT_TRUE(texture);

    // Each Update takes one entry from the script, so the three updates below see "no frame", a
    // new frame and the end of file in that order.
    qSScriptedDecoder::s_dResults = {qIVideoDecoder::Result_NoFrame, qIVideoDecoder::Result_NewFrame,
                                     qIVideoDecoder::Result_EndOfFile};
    video.Update(*texture, 0.1f);
    EXPECT_EQ(texture->m_uDirtyFlags & TextureDirty_Pixels, 0u); // nothing new: nothing to upload
    EXPECT_FLOAT_EQ(video.GetTime(), 0.1f);
    video.Update(*texture, 0.1f);
    EXPECT_EQ(texture->m_pPixels[0], 0x80);
    EXPECT_FLOAT_EQ(video.GetTime(), 0.2f);
    // The count is taken right before the update that reaches the end, so the difference of one
    // belongs to the restart alone and not to the Open at the top.
    const int opens = qSScriptedDecoder::s_iOpens;
    video.Update(*texture, 0.1f);
    EXPECT_EQ(qSScriptedDecoder::s_iOpens, opens + 1); // reopened on the same path
    EXPECT_EQ(qSScriptedDecoder::s_fLastPlay, 0.0f);
    EXPECT_EQ(video.GetTime(), 0.0f);
    EXPECT_FALSE(video.m_bFinished);

    // A restart that cannot open ends the video rather than retrying each frame.
    qSScriptedDecoder::s_dResults = {qIVideoDecoder::Result_EndOfFile};
    qSScriptedDecoder::s_bFailOpen = true;
    video.Update(*texture, 0.1f);
    EXPECT_EQ(video.GetDecoder(), nullptr);
    EXPECT_TRUE(video.m_bFinished);
    qSScriptedDecoder::s_bFailOpen = false;
    // The failed restart dropped the decoder, so the video has to be opened again before the case
    // without a loop.
    ASSERT_TRUE(video.Open(0.0f));

    // Without the loop, "finished" ends the updates.
    video.m_bLoop = false;
    // The second entry is bait: once the video has finished, another Update must not ask the
    // decoder again, so one entry has to remain in the script.
    qSScriptedDecoder::s_dResults = {qIVideoDecoder::Result_Finished, qIVideoDecoder::Result_NewFrame};
    video.Update(*texture, 0.1f);
    EXPECT_TRUE(video.m_bFinished);
    EXPECT_TRUE(video.IsFinished());
    video.Update(*texture, 0.1f);
    EXPECT_EQ(qSScriptedDecoder::s_dResults.size(), 1u);
    ASSERT_TRUE(video.Open(0.0f));
    EXPECT_FALSE(video.m_bFinished); // opening again clears the flag
    video.Close();
}
