/*
 * Feeds the 2D drawer with quads, clips, matrices, lines and text, and compares the calls that
 * reach a recording 2D module. The recorder publishes itself as the current module while the
 * fixture lives. The drawer collects quads in a batch, so they show up in the recorder only once
 * something flushes them: a full batch, another texture, a state change, a line or Flush.
 * Positions are scaled first and offset second. Command buffers are checked by replaying them and
 * expecting the calls that drawing directly makes.
 */
#include "meta/MetaTestSupport.h"
#include "render/2dDrawer.h"
#include "render/RenderCommand.h"
#include "render/RenderDefaults.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderTarget.h"
#include "render/TextLayout.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// A 2D module that keeps what it is asked to draw.
class qCDrawerRecording2dModule : public qI2dRenderModule
{
public:
    // One recorded call. For clips and matrices m_sWhat holds the values as well; fields that a
    // kind of call does not have keep their defaults. The quads are copied, so later changes to
    // the drawer's batch cannot alter them.
    struct qSCall
    {
        std::string m_sWhat;
        std::vector<qS2dQuad> m_vQuads;
        // Serves to compare identity and holds no reference on the texture.
        const qCTexture* m_pTexture = nullptr;
        bool m_bBlend = false;
        qCVec2 m_vFrom, m_vTo;
        f32 m_fWidth = 0.0f;
    };

    // Building publishes this module; the program's own (built once, statically) is put back
    // afterwards. The default argument is read before the base part publishes.
    explicit qCDrawerRecording2dModule(qI2dRenderModule* previous = HasInstance() ? GetInstance() : nullptr)
        : m_pPrevious(previous)
    {
    }
    ~qCDrawerRecording2dModule() override
    {
        // The order matters: resetting after the earlier module is back would take that one away
        // again.
        ResetInstance();
        if (m_pPrevious)
            m_pPrevious->SetInstance();
    }
    // Null if no module was published before this one; then nothing is put back.
    qI2dRenderModule* m_pPrevious;

    void DrawQuads(const qCTexturePtr& texture, const qS2dQuad* quads, u32 count, bool blend) override
    {
        qSCall call;
        call.m_sWhat = "quads";
        call.m_vQuads.assign(quads, quads + count);
        call.m_pTexture = texture.Get();
        call.m_bBlend = blend;
        m_vCalls.push_back(call);
    }
    // The colour is dropped, so the recorded calls can prove a line's ends and width but not its
    // colour.
    void DrawLine(const qCVec2& from, const qCVec2& to, f32 width, const qCColor&) override
    {
        qSCall call;
        call.m_sWhat = "line";
        call.m_vFrom = from;
        call.m_vTo = to;
        call.m_fWidth = width;
        m_vCalls.push_back(call);
    }
    void EnableClipping(const qCUInt2& size, const qS2dClipRect& rect) override
    {
        Named("clip " + std::to_string(rect.m_iX) + "," + std::to_string(rect.m_iY) + " in " +
              std::to_string(size.m_uX) + "x" + std::to_string(size.m_uY));
    }
    void DisableClipping() override { Named("noclip"); }
    // Keeps element 4 alone, cut to a whole number: 7.0 reads as matrix 7.
    void SetMatrix(const qS2dTransform& t) override { Named("matrix " + std::to_string(int(t.m_aValues[4]))); }
    void Named(const std::string& what)
    {
        m_vCalls.emplace_back();
        m_vCalls.back().m_sWhat = what;
    }

    // Quad calls get their count added, which makes batching visible: two quads flushed together
    // read as quads 2, flushed apart as quads 1 twice.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const qSCall& call : m_vCalls)
            names.push_back(call.m_sWhat == "quads" ? "quads " + std::to_string(call.m_vQuads.size()) : call.m_sWhat);
        return names;
    }

    std::vector<qSCall> m_vCalls;
};

// A render module with its default resources, a recording 2D module and a drawer.
class C2dDrawerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override { m_oModule->CreateDefaultResources(); }
    void TearDown() override
    {
        m_oModule->ReleaseDefaultResources();
        // The quad buffers' rebuilt GPU objects wait in the module's queue.
        m_oModule->SetReleaseLimit(~0ull);
        m_oModule->ReleaseGpuObjects();
    }

    const qCTexturePtr& White() { return m_oModule->GetWhiteTexture(); }
    // An 8x4 texture on the GPU.
    qCTexturePtr MakeTexture()
    {
        qCTexturePtr texture = CreateColorTexture(0xFF00FF00u);
        texture->Lock();
        texture->SetSize(qCUInt2(8, 4));
        texture->GetRgbaPixelsForWrite();
        texture->Unlock();
        return texture;
    }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse: the drawer goes first, then the recorder puts the earlier 2D module back, and the
    // render module goes last.
    qCRecordingRenderModuleScope m_oModule;
    qCDrawerRecording2dModule m_o2d;
    qC2dDrawer m_oDrawer;
};
} // namespace

TEST_F(C2dDrawerTest, BatchHoldsAThousandAndTwentyFourQuadsOfOneTexture)
{
    ASSERT_TRUE(White() && White()->GetGpuObject());
    for (u32 i = 0; i < qC2dDrawer::kBatchSize; ++i)
        m_oDrawer.FillRect(qCVec2(f32(i), 0.0f), qCVec2(1.0f, 1.0f), qCColor::White);
    EXPECT_TRUE(m_o2d.m_vCalls.empty()) << "no flush until the 1025th quad";
    // Quad 1025 finds the batch full: the 1024 before it go out as one call, and it starts the
    // next batch alone.
    m_oDrawer.FillRect(qCVec2(0.0f, 0.0f), qCVec2(1.0f, 1.0f), qCColor::White);
    ASSERT_EQ(m_o2d.Names(), (std::vector<std::string>{"quads 1024"}));
    EXPECT_TRUE(m_o2d.m_vCalls[0].m_bBlend);
    EXPECT_EQ(m_o2d.m_vCalls[0].m_pTexture, White().Get());
    EXPECT_EQ(m_oDrawer.GetBatchCount(), 1u);

    // A texture change flushes; prepared quads beyond a batch bypass it, leaving it untouched.
    const qCTexturePtr other = MakeTexture();
    std::vector<qS2dQuad> many(1025);
    m_oDrawer.DrawQuads(other, many.data(), 1025);
    // The large set goes out at once while the older white quad still waits, so it is drawn before
    // a quad that was issued earlier.
    EXPECT_EQ(m_o2d.Names(), (std::vector<std::string>{"quads 1024", "quads 1025"}));
    EXPECT_EQ(m_oDrawer.GetBatchCount(), 1u);
    // Two quads do fit into a batch, but their texture is another one, so the waiting white quad
    // is flushed first.
    m_oDrawer.DrawQuads(other, many.data(), 2);
    m_oDrawer.Flush();
    EXPECT_EQ(m_o2d.Names(), (std::vector<std::string>{"quads 1024", "quads 1025", "quads 1", "quads 2"}));
    EXPECT_EQ(m_oDrawer.GetBatchCount(), 0u);
    // Flushing also lets go of the texture, so an empty batch does not keep one alive.
    EXPECT_FALSE(m_oDrawer.GetBatchTexture());
    m_oDrawer.Flush();
    EXPECT_EQ(m_o2d.m_vCalls.size(), 4u) << "an empty batch draws nothing";
}

TEST_F(C2dDrawerTest, ABatchWhoseTextureIsNotOnTheGpuIsDropped)
{
    qCTexture loose; // never given a GPU object
    m_oDrawer.DrawQuad(qCTexturePtr(&loose), qCVec2(0.0f, 0.0f), qCVec2(4.0f, 4.0f), qCColor::White);
    // Also needed for lifetime: loose ends with this function, while the drawer belongs to the
    // fixture and lives longer.
    m_oDrawer.Flush();
    EXPECT_TRUE(m_o2d.m_vCalls.empty());
    EXPECT_EQ(m_oDrawer.GetBatchCount(), 0u);
}

TEST_F(C2dDrawerTest, QuadsTakeTexelsScaleAndOffset)
{
    const qCTexturePtr texture = MakeTexture();
    m_oDrawer.SetScale(2.0f);
    m_oDrawer.SetOffset(qCVec2(10.0f, 20.0f));
    // Texels (2, 1) to (6, 3) of an 8 x 4 texture give u from 2/8 to 6/8 and v from 1/4 to 3/4.
    // The corner (1, 2) lands at 2 x 1 + 10 = 12 and 2 x 2 + 20 = 24.
    m_oDrawer.DrawQuad(texture, qCInt2(2, 1), qCInt2(6, 3), qCVec2(1.0f, 2.0f), qCVec2(3.0f, 4.0f), qCColor::White);
    const qCColor gradient[4] = {qCColor(1.0f, 0.0f, 0.0f, 1.0f), qCColor(0.0f, 1.0f, 0.0f, 1.0f),
                                 qCColor(0.0f, 0.0f, 1.0f, 1.0f), qCColor(0.0f, 0.0f, 0.0f, 0.5f)};
    // The fill does not share the texture of the quad before it, so the two arrive as separate
    // calls.
    m_oDrawer.FillRectGradient(qCVec2(0.0f, 0.0f), qCVec2(5.0f, 5.0f), gradient);
    m_oDrawer.Flush();
    ASSERT_EQ(m_o2d.Names(), (std::vector<std::string>{"quads 1", "quads 1"}));
    const qS2dQuad& q = m_o2d.m_vCalls[0].m_vQuads[0];
    // Corners go round the quad from (u0, v0) over (u1, v0) and (u1, v1) to (u0, v1). Entries 0
    // and 2 are thus opposite corners, enough to check a whole rectangle.
    const qCVec2 uv[4] = {{0.25f, 0.25f}, {0.75f, 0.25f}, {0.75f, 0.75f}, {0.25f, 0.75f}};
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(q.m_avTexCoords[i], uv[i]) << i;
    EXPECT_EQ(q.m_vPosition0, qCVec2(12.0f, 24.0f));
    EXPECT_EQ(q.m_vPosition1, qCVec2(16.0f, 28.0f));
    const qS2dQuad& g = m_o2d.m_vCalls[1].m_vQuads[0];
    EXPECT_EQ(g.m_vPosition1, qCVec2(20.0f, 30.0f));
    for (u32 i = 0; i < 4; ++i)
    {
        EXPECT_EQ(g.m_aColors[i].m_fR, gradient[i].m_fR) << i;
        EXPECT_EQ(g.m_aColors[i].m_fG, gradient[i].m_fG) << i;
        EXPECT_EQ(g.m_aColors[i].m_fB, gradient[i].m_fB) << i;
        EXPECT_EQ(g.m_aColors[i].m_fA, gradient[i].m_fA) << i;
    }
}

TEST_F(C2dDrawerTest, ClipAndMatrixChangesFlushOnlyWhenTheyChangeSomething)
{
    qCRenderTargetPtr target = CreateDynamicRenderTarget();
    // The size is all that the clip call takes from the target; it comes back as 320x180 in the
    // recorded text.
    target->m_uWidth = 320;
    target->m_uHeight = 180;
    m_oDrawer.ResetClipRect();
    EXPECT_TRUE(m_o2d.m_vCalls.empty()) << "no clip active: nothing to disable";

    m_oDrawer.FillRect(qCVec2(0.0f, 0.0f), qCVec2(1.0f, 1.0f), qCColor::White);
    const qS2dClipRect clip = {1, 2, 30, 40};
    // The waiting quad is flushed before the clip is enabled, so it is drawn without it.
    m_oDrawer.SetClipRect(target.Get(), clip);
    m_oDrawer.FillRect(qCVec2(0.0f, 0.0f), qCVec2(1.0f, 1.0f), qCColor::White);
    m_oDrawer.SetClipRect(target.Get(), clip);
    EXPECT_EQ(m_oDrawer.GetBatchCount(), 1u) << "the same rectangle does not flush";
    qS2dTransform shift;
    shift.m_aValues[4] = 7.0f;
    // The quad drawn before goes out under the old matrix. The second call brings equal values and
    // adds nothing, so matrix 7 is recorded once.
    m_oDrawer.SetMatrix(shift);
    m_oDrawer.SetMatrix(shift);
    m_oDrawer.FillRect(qCVec2(0.0f, 0.0f), qCVec2(1.0f, 1.0f), qCColor::White);
    // Resetting the clip does not flush: the quads batched under it are drawn after it goes.
    m_oDrawer.ResetClipRect();
    m_oDrawer.Flush();
    EXPECT_EQ(m_o2d.Names(),
              (std::vector<std::string>{"quads 1", "clip 1,2 in 320x180", "quads 1", "matrix 7", "noclip", "quads 1"}));
    EXPECT_EQ(m_oDrawer.GetClipRect().m_iWidth, qC2dDrawer::kNoClip.m_iWidth);
}

TEST_F(C2dDrawerTest, ACommandBufferRecordsWhatWouldBeDrawnAndReplaysItInOrder)
{
    qCRenderCommandBuffer buffer;
    m_oDrawer.SetCommandBuffer(&buffer);
    m_oDrawer.FillRect(qCVec2(0.0f, 0.0f), qCVec2(1.0f, 1.0f), qCColor::White);
    const qS2dClipRect clip = {0, 0, 5, 5};
    // Without a target the clip is recorded with a size of 0x0.
    m_oDrawer.SetClipRect(nullptr, clip);
    qS2dTransform shift;
    shift.m_aValues[4] = 3.0f;
    m_oDrawer.SetMatrix(shift);
    m_oDrawer.DrawLine(qCVec2(1.0f, 1.0f), qCVec2(2.0f, 2.0f), 1.0f, qCColor::White);
    m_oDrawer.FillRect(qCVec2(0.0f, 0.0f), qCVec2(1.0f, 1.0f), qCColor::White);
    m_oDrawer.ResetClipRect();
    EXPECT_TRUE(m_o2d.m_vCalls.empty());
    // The five are the first quad, flushed by the clip change, then the clip, the matrix, the line
    // and the clip's reset. The second rectangle still waits in the drawer's batch.
    EXPECT_EQ(buffer.GetCount(), 5u) << "the batched quad is not flushed by the reset";
    // Leaving the buffer does not flush the batch either: the second rectangle turns up neither in
    // the replay nor as a direct call.
    m_oDrawer.SetCommandBuffer(nullptr);
    buffer.ExecuteAll(&m_oModule.Get());
    EXPECT_EQ(m_o2d.Names(), (std::vector<std::string>{"quads 1", "clip 0,0 in 0x0", "matrix 3", "line", "noclip"}));
}

// Frames of different sizes recorded into one buffer, each played back against what the drawer
// draws directly: stale commands or quads from an earlier, larger frame would show, and once the
// largest frame has been recorded the buffer takes no more storage.
TEST_F(C2dDrawerTest, ABufferReusedOverFramesReplaysTheSameDrawsAsDrawingDirectly)
{
    const qCTexturePtr texture = MakeTexture();
    std::vector<qS2dQuad> many(qC2dDrawer::kBatchSize + 1); // more than a block: a storage block of its own
    // Draws one frame, the same way whether the drawer records or not. Every window brings a new
    // clip, a quad flushed by the outline after it, and the outline's lines, so the number of
    // commands grows with windows.
    const auto drawFrame = [&](int frame, int windows) {
        for (int w = 0; w < windows; ++w)
        {
            // Makes positions unique across frames: window 5 is at 5 in frame 0 and at 2005 in
            // frame 2, so a command left from an earlier frame cannot pass for a current one.
            const f32 x = f32(w + frame * 1000);
            m_oDrawer.SetClipRect(nullptr, {w, frame, 10, 10});
            m_oDrawer.FillRect(qCVec2(x, 0.0f), qCVec2(1.0f, 1.0f), qCColor::White);
            m_oDrawer.DrawRectOutline(qCVec2(x, 1.0f), qCVec2(2.0f, 3.0f), 1.0f, qCColor::White);
        }
        // The frame number goes into y, which exposes quads kept from an older frame.
        for (size_t i = 0; i < many.size(); ++i)
            many[i].m_vPosition0 = qCVec2(f32(i), f32(frame));
        m_oDrawer.DrawQuads(texture, many.data(), u32(many.size()));
        m_oDrawer.ResetClipRect();
        // Leaves the batch empty, so no quad crosses into the next pass or over a change of
        // command buffer.
        m_oDrawer.Flush();
    };
    qCRenderCommandBuffer buffer;
    u64 storage = 0;
    // The largest frame comes first and again third. Storage must have settled after frame 0, and
    // the smaller frames show whether leftovers of a larger one are replayed.
    const int windows[] = {400, 150, 400, 300, 1};
    for (int frame = 0; frame < int(std::size(windows)); ++frame)
    {
        m_o2d.m_vCalls.clear();
        // The direct pass comes first and supplies the expected calls for the recorded one.
        drawFrame(frame, windows[frame]);
        const std::vector<qCDrawerRecording2dModule::qSCall> direct = m_o2d.m_vCalls;

        m_o2d.m_vCalls.clear();
        // Reset drops the commands but has to keep the storage, as the size check at the end of
        // the loop demands.
        buffer.Reset();
        m_oDrawer.SetCommandBuffer(&buffer);
        drawFrame(frame, windows[frame]);
        m_oDrawer.SetCommandBuffer(nullptr);
        EXPECT_TRUE(m_o2d.m_vCalls.empty()) << "recording draws nothing";
        EXPECT_EQ(buffer.GetCount(), u32(direct.size()));
        buffer.ExecuteAll(&m_oModule.Get());

        const std::vector<qCDrawerRecording2dModule::qSCall>& played = m_o2d.m_vCalls;
        ASSERT_EQ(played.size(), direct.size()) << "frame " << frame;
        for (size_t i = 0; i < played.size(); ++i)
        {
            const auto& a = played[i];
            const auto& b = direct[i];
            ASSERT_EQ(a.m_sWhat, b.m_sWhat) << "frame " << frame << ", call " << i;
            ASSERT_EQ(a.m_vQuads.size(), b.m_vQuads.size()) << "frame " << frame << ", call " << i;
            // Emptiness is tested first, because data() of an empty vector may be null and memcmp
            // must not be given a null pointer.
            EXPECT_TRUE(a.m_vQuads.empty() ||
                        std::memcmp(a.m_vQuads.data(), b.m_vQuads.data(), a.m_vQuads.size() * sizeof(qS2dQuad)) == 0)
                << "frame " << frame << ", call " << i;
            EXPECT_EQ(a.m_pTexture, b.m_pTexture);
            EXPECT_EQ(a.m_bBlend, b.m_bBlend);
            EXPECT_TRUE(a.m_vFrom == b.m_vFrom && a.m_vTo == b.m_vTo && a.m_fWidth == b.m_fWidth)
                << "frame " << frame << ", call " << i;
        }
        if (frame == 0)
        {
            storage = buffer.GetStorageBytes();
            EXPECT_GT(storage, 2 * qCRenderCommandArena::kBlockSize) << "the frame spans several blocks";
        }
        else
            EXPECT_EQ(buffer.GetStorageBytes(), storage) << "frame " << frame << " fits what the first one used";
    }
}

TEST_F(C2dDrawerTest, NineSliceCellsPairSourceAndDestination)
{
    const qCTexturePtr texture = MakeTexture(); // 8x4
    m_oDrawer.SetScale(2.0f);
    // Source: outer (0,0)-(8,4), inner (2,1)-(6,3); destination (0.5, 0.5)-(40.7, 20.9) at scale 2.
    m_oDrawer.DrawNineSlice(texture, qCInt2(0, 0), qCInt2(2, 1), qCInt2(6, 3), qCInt2(8, 4), qCVec2(0.25f, 0.25f),
                            qCVec2(20.35f, 10.45f), qCColor::White);
    m_oDrawer.Flush();
    ASSERT_EQ(m_o2d.Names(), (std::vector<std::string>{"quads 9"}));
    const std::vector<qS2dQuad>& q = m_o2d.m_vCalls[0].m_vQuads;
    // The outer edges are cut to whole pixels: 0.5 to 0, 40.7 to 40, 20.9 to 20. The borders keep
    // their source size times the scale. Two texels across make 4, so the inner edges are at 4 and
    // 40 - 4 = 36; one texel down makes 2, hence 2 and 18.
    const f32 xs[4] = {0.0f, 4.0f, 36.0f, 40.0f};
    const f32 ys[4] = {0.0f, 2.0f, 18.0f, 20.0f};
    const f32 us[4] = {0.0f, 0.25f, 0.75f, 1.0f};
    const f32 vs[4] = {0.0f, 0.25f, 0.75f, 1.0f};
    for (u32 row = 0; row < 3; ++row)
        for (u32 col = 0; col < 3; ++col)
        {
            // Cells come row by row from the top left, so cell 4 is the stretched middle.
            const qS2dQuad& cell = q[row * 3 + col];
            EXPECT_EQ(cell.m_vPosition0, qCVec2(xs[col], ys[row])) << row << "," << col;
            EXPECT_EQ(cell.m_vPosition1, qCVec2(xs[col + 1], ys[row + 1])) << row << "," << col;
            EXPECT_EQ(cell.m_avTexCoords[0], qCVec2(us[col], vs[row])) << row << "," << col;
            EXPECT_EQ(cell.m_avTexCoords[2], qCVec2(us[col + 1], vs[row + 1])) << row << "," << col;
        }
}

TEST(C2dDrawerTileCount, ZeroCountsFollowTheProportions)
{
    // Each triple gives a border, inner0 - outer0, and a middle, inner1 - inner0. The count
    // compares middle to border in the destination with the same ratio in the source: for 12.4
    // that is (10.4 / 2) / (4 / 2) = 2.6, rounded to 3. A border or source middle of zero leaves
    // nothing to divide by, and the answer is one.
    struct qSCase
    {
        f32 m_afSource[3]; // outer0, inner0, inner1
        f32 m_afDest[3];
        u32 m_uExpected;
    };
    const qSCase cases[] = {
        {{0, 2, 6}, {0, 2, 6}, 1},     // equal proportions: one tile
        {{0, 2, 6}, {0, 2, 14}, 3},    // three middles fit
        {{0, 2, 6}, {0, 2, 12}, 2},    // 2.5 rounds down
        {{0, 2, 6}, {0, 2, 12.4f}, 3}, // 2.6 rounds up
        {{0, 2, 6}, {0, 2, 4}, 1},     // below 2: one
        {{0, 0, 6}, {0, 0, 12}, 1},    // no border: no proportion, one tile
        {{0, 2, 2}, {0, 2, 12}, 1},    // no source middle
    };
    for (const qSCase& c : cases)
        EXPECT_EQ(qC2dDrawer::ComputeTileCount(c.m_afSource[0], c.m_afSource[1], c.m_afSource[2], c.m_afDest[0],
                                               c.m_afDest[1], c.m_afDest[2]),
                  c.m_uExpected)
            << c.m_afDest[2];
}

TEST_F(C2dDrawerTest, TiledNineSliceRepeatsTheSourceCells)
{
    const qCTexturePtr texture = MakeTexture();
    // A tile count of 0 asks for the computed one, here (12 / 2) / (4 / 2) = 3 across; the 1 for
    // the rows is taken as given.
    m_oDrawer.DrawNineSliceTiled(texture, qCInt2(0, 0), qCInt2(2, 1), qCInt2(6, 3), qCInt2(8, 4), qCVec2(0, 0),
                                 qCVec2(2, 1), qCVec2(14, 3), qCVec2(16, 4), qCUInt2(0, 1), qCColor::White);
    m_oDrawer.Flush();
    ASSERT_EQ(m_o2d.Names(), (std::vector<std::string>{"quads 15"})) << "(3 + 2) x (1 + 2)";
    const std::vector<qS2dQuad>& q = m_o2d.m_vCalls[0].m_vQuads;
    // Middle row: border, three tiles of the middle cell 4 wide, border.
    for (u32 col = 1; col <= 3; ++col)
    {
        // Five quads make a row, so the middle row starts with its border at quad 5, the tiles are
        // quads 6 to 8 at x 2, 6 and 10, and quad 9 is the right border. Each tile shows the whole
        // middle cell, texels 2 to 6 of 8.
        EXPECT_EQ(q[5 + col].m_vPosition0.m_fX, 2.0f + 4.0f * f32(col - 1));
        EXPECT_EQ(q[5 + col].m_avTexCoords[0], qCVec2(0.25f, 0.25f));
        EXPECT_EQ(q[5 + col].m_avTexCoords[2], qCVec2(0.75f, 0.75f));
    }
    EXPECT_EQ(q[9].m_vPosition1, qCVec2(16.0f, 3.0f));
}

TEST_F(C2dDrawerTest, LinesArrowsAndOutlines)
{
    m_oDrawer.SetScale(2.0f);
    m_oDrawer.SetOffset(qCVec2(1.0f, 1.0f));
    // Both ends are equal, so the shaft has no direction to build a head from; the head's strokes
    // must shrink to the tip. The point becomes 2 x 3 + 1 = 7 and the width 2 x 1.5 = 3.
    m_oDrawer.DrawArrow(qCVec2(3.0f, 3.0f), qCVec2(3.0f, 3.0f), 4.0f, 1.5f, qCColor::White);
    ASSERT_EQ(m_o2d.Names(), (std::vector<std::string>{"line", "line", "line"}));
    for (const auto& call : m_o2d.m_vCalls)
    {
        EXPECT_EQ(call.m_vFrom, qCVec2(7.0f, 7.0f)) << "shaft and zero-length strokes";
        EXPECT_EQ(call.m_vTo, qCVec2(7.0f, 7.0f));
        EXPECT_EQ(call.m_fWidth, 3.0f);
    }
    m_o2d.m_vCalls.clear();
    // A head of size 1 at scale 2 is 4 long along the shaft, 2 to each side.
    m_oDrawer.DrawArrow(qCVec2(0.0f, 0.0f), qCVec2(10.0f, 0.0f), 1.0f, 1.0f, qCColor::White);
    ASSERT_EQ(m_o2d.m_vCalls.size(), 3u);
    // The tip is at 2 x 10 + 1 = 21 and y 1. Going back 4 gives 17, and 2 to either side gives -1
    // and 3.
    EXPECT_EQ(m_o2d.m_vCalls[1].m_vTo, qCVec2(17.0f, -1.0f));
    EXPECT_EQ(m_o2d.m_vCalls[2].m_vTo, qCVec2(17.0f, 3.0f));
    m_o2d.m_vCalls.clear();

    // A line flushes the batch first, so the rectangle drawn before it stays below it.
    m_oDrawer.FillRect(qCVec2(0.0f, 0.0f), qCVec2(1.0f, 1.0f), qCColor::White);
    m_oDrawer.DrawRectOutlineInt(qCInt2(0, 0), qCInt2(2, 3), 1.0f, qCColor::White);
    ASSERT_EQ(m_o2d.Names(), (std::vector<std::string>{"quads 1", "line", "line", "line", "line"}));
    // Call 0 is the flushed quad, so call 2 is the outline's second line, the right side: x is 2 x
    // 2 + 1 = 5, and y runs from 1 to 2 x 3 + 1 = 7.
    EXPECT_EQ(m_o2d.m_vCalls[2].m_vFrom, qCVec2(5.0f, 1.0f));
    EXPECT_EQ(m_o2d.m_vCalls[2].m_vTo, qCVec2(5.0f, 7.0f));
    m_o2d.m_vCalls.clear();

    // The last point repeats the first to close the shape, so nine points make eight lines.
    const qCVec2 points[9] = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}};
    m_oDrawer.DrawNinePointOutline(points, 1.0f, qCColor::White);
    ASSERT_EQ(m_o2d.m_vCalls.size(), 8u);
    EXPECT_EQ(m_o2d.m_vCalls[3].m_vFrom, qCVec2(5.0f, 3.0f)) << "transformed when scale or offset are set";
    m_o2d.m_vCalls.clear();
    m_oDrawer.SetScale(1.0f);
    m_oDrawer.SetOffset(qCVec2(0.0f, 0.0f));
    // At scale 1 without an offset the whole-number ends must come through unchanged.
    m_oDrawer.DrawLineInt(qCInt2(1, 2), qCInt2(3, 4), 2.0f, qCColor::White);
    EXPECT_EQ(m_o2d.m_vCalls[0].m_vTo, qCVec2(3.0f, 4.0f));
}

TEST(C2dDrawerPacking, BytesGoHighFirst)
{
    // Both checks are made while compiling; at run time the test has nothing left to do.
    static_assert(Pack2dBytes(0x12, 0x34) == 0x1234);
    static_assert(Pack2dBytes(0x12, 0x34, 0x56, 0x78) == 0x12345678u);
}

namespace
{
// A font of 'a' and 'b' (8 x 12 glyphs, advance 10, line height 16) whose page is on the GPU.
void MakeDrawerFont(qCFont& font, const qCTexturePtr& page)
{
    const char text[] = "info face=\"T\" size=16\n"
                        "common lineHeight=16 base=13 scaleW=128 scaleH=64 pages=1 packed=0\n"
                        "page id=0 file=\"T_0.png\"\nchars count=2\n"
                        "char id=97 x=0 y=0 width=8 height=12 xoffset=1 yoffset=2 xadvance=10 page=0 chnl=15\n"
                        "char id=98 x=8 y=0 width=8 height=12 xoffset=1 yoffset=2 xadvance=10 page=0 chnl=15\n";
    // The length leaves out the NUL that ends the literal.
    ASSERT_TRUE(ParseTextFont(font.m_oData, text, sizeof(text) - 1, "T.fnt"));
    // Uses the page size named in the font text, 128 x 64, and not the 8 x 4 of the texture that
    // stands in as page. The text tests compare positions, colours and the texture itself, so the
    // two need not agree.
    font.m_oData.ComputeTexCoords(128, 64);
    font.m_pPageTexture = page;
}
} // namespace

TEST_F(C2dDrawerTest, TextBecomesGlyphQuadsOfTheFontsPage)
{
    const qCTexturePtr page = MakeTexture();
    qCFont font;
    MakeDrawerFont(font, page);
    // Declared after font and therefore destroyed before it, which matters because it points to an
    // object on this stack frame.
    const qCFontPtr held(&font);
    m_oDrawer.SetScale(2.0f);
    m_oDrawer.SetOffset(qCVec2(3.0f, 4.0f));

    m_oDrawer.DrawTextAt(qCTString<>(""_qs), qCInt2(0, 0), qCColor::White, held, 1.0f);
    m_oDrawer.DrawTextAt(qCTString<>("\n\n"_qs), qCInt2(0, 0), qCColor::White, held, 1.0f);
    m_oDrawer.Flush();
    EXPECT_TRUE(m_o2d.m_vCalls.empty()) << "empty text and bare line feeds draw nothing";

    const qCColor red(1.0f, 0.0f, 0.0f, 1.0f);
    m_oDrawer.DrawTextAt(qCTString<>("ab"_qs), qCInt2(10, 20), red, held, 1.5f);
    m_oDrawer.Flush();
    ASSERT_EQ(m_o2d.Names(), (std::vector<std::string>{"quads 2"}));
    EXPECT_EQ(m_o2d.m_vCalls[0].m_pTexture, page.Get());
    const qS2dQuad& b = m_o2d.m_vCalls[0].m_vQuads[1];
    // Pen at 2 x (10, 20) + (3, 4) = (23, 44), size 3: 'b' starts one advance (30) on, offset (3, 6).
    EXPECT_EQ(b.m_vPosition0, qCVec2(56.0f, 50.0f));
    // A glyph of 8 x 12 at size 3 covers 24 x 36: 56 + 24 = 80 and 50 + 36 = 86.
    EXPECT_EQ(b.m_vPosition1, qCVec2(80.0f, 86.0f));
    // Red has no green, whereas white text would give 1 here.
    EXPECT_EQ(b.m_aColors[2].m_fG, 0.0f);
    m_o2d.m_vCalls.clear();

    // Bottom of a box 0..100 high: the text's lines end at the bottom.
    qSTextDrawStyle style;
    style.m_eVerticalAlign = 2;
    m_oDrawer.DrawTextInBox(qCTString<>("a"_qs), qCVec2(0.0f, 0.0f), qCVec2(50.0f, 100.0f), held, style);
    m_oDrawer.Flush();
    ASSERT_EQ(m_o2d.Names(), (std::vector<std::string>{"quads 1"}));
    qCVec2 expected;
    qCFont::ComputeTextPosition(qCTString<>("a"_qs), 0.0f, 0.0f, 50.0f, 100.0f, font, style, expected);
    // This form takes the box as it stands: scale 2 and offset (3, 4) are still set, yet the
    // expected place comes from the plain box. The 1 and 2 added are the glyph's own offset at
    // size 1.
    EXPECT_EQ(m_o2d.m_vCalls[0].m_vQuads[0].m_vPosition0, qCVec2(expected.m_fX + 1.0f, expected.m_fY + 2.0f));

    // The wide forms place and lay out the same text the same way.
    m_oDrawer.DrawTextInBoxW(qCTString<qCharW>(u"a"_qs), qCVec2(0.0f, 0.0f), qCVec2(50.0f, 100.0f), held, style);
    m_oDrawer.Flush();
    ASSERT_EQ(m_o2d.Names(), (std::vector<std::string>{"quads 1", "quads 1"}));
    EXPECT_EQ(m_o2d.m_vCalls[1].m_vQuads[0].m_vPosition0, m_o2d.m_vCalls[0].m_vQuads[0].m_vPosition0);
    m_o2d.m_vCalls.clear();

    // Position and size in the drawer's units: box (3, 4)-(53, 104) at scale 2, offset (3, 4),
    // text size 1 x 2, bottom-aligned, red.
    qSTextDrawStyle scaled;
    scaled.m_cColor = red;
    scaled.m_fSize = 2.0f;
    scaled.m_fBoxWidth = 50.0f;
    scaled.m_eVerticalAlign = 2;
    m_oDrawer.DrawTextInBox(qCTString<>("a"_qs), qCVec2(3.0f, 4.0f), qCVec2(53.0f, 104.0f), held, scaled);
    // This form does transform its box: 2 x 25 + 3 = 53 and 2 x 50 + 4 = 104, and text size 1
    // becomes 2. It must therefore place the glyph exactly where the call before did with numbers
    // already transformed.
    m_oDrawer.DrawTextInBox(qCTString<>("a"_qs), qCVec2(0.0f, 0.0f), qCVec2(25.0f, 50.0f), 0, 2, red, held, 1.0f,
                            false, nullptr);
    m_oDrawer.DrawTextInBox(qCTString<>(""_qs), qCVec2(0.0f, 0.0f), qCVec2(25.0f, 50.0f), 0, 2, red, held, 1.0f,
                            false, nullptr);
    m_oDrawer.Flush();
    ASSERT_EQ(m_o2d.Names(), (std::vector<std::string>{"quads 2"}));
    const std::vector<qS2dQuad>& boxed = m_o2d.m_vCalls[0].m_vQuads;
    EXPECT_EQ(boxed[1].m_vPosition0, boxed[0].m_vPosition0);
    EXPECT_EQ(boxed[1].m_vPosition1, boxed[0].m_vPosition1);
    EXPECT_EQ(boxed[1].m_aColors[0].m_fG, 0.0f);
    font.m_pPageTexture.Release();
}

TEST_F(C2dDrawerTest, TheInterfacesTextUsesTheSystemFontAndAnswersNoTargetSize)
{
    // Calls go through the base interface, whose DrawText has no font argument, so the drawer has
    // to find a font itself.
    qI2dDrawer& surface = m_oDrawer;
    EXPECT_EQ(surface.GetTargetSize(), qCUInt2(0, 0));
    // Without a readable system font nothing is drawn, and nothing breaks.
    surface.DrawText(qCTString<>("ab"_qs), qCInt2(1, 1), qCColor::White);
    m_oDrawer.Flush();
    // Passing an empty font pointer must give the same font that GetRenderSystemFont returns,
    // which may be none.
    const qCFont* system = m_oModule->GetSystemFont(qCFontPtr()).Get();
    EXPECT_EQ(system, GetRenderSystemFont());
    // Whether a usable system font exists depends on the machine. Without one the recorder must
    // have stayed empty; with one the calls above merely have to run through.
    if (!system || !system->GetPageTexture() || !system->GetPageTexture()->GetGpuObject())
    {
        EXPECT_TRUE(m_o2d.m_vCalls.empty());
    }
}
