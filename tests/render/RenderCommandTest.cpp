/*
 * Records render commands into a command buffer, plays them and checks what reaches two recording
 * modules. Drawing, clipping and matrix commands end up in the published 2D module, while the UI
 * begin and end go to the render module handed to ExecuteAll, so the two logs hold different parts
 * of one run. Other tests follow ownership: a reset lets go of textures, commands, material
 * overrides and map nodes. The 2D module is a single global instance, so the recording one must be
 * in place before playback and the former one is restored afterwards.
 */
#include "meta/MetaTestSupport.h"
#include "render/MaterialOverride.h"
#include "render/RenderCommand.h"
#include "render/RenderModuleTestSupport.h"

#include <string>
#include <vector>

namespace
{
// A 2D module that lists the calls it receives.
class qCRecording2dModule : public qI2dRenderModule
{
public:
    // Building publishes this module; the program's own (built once, statically) is put back
    // afterwards. The default argument is read before the base part publishes.
    explicit qCRecording2dModule(qI2dRenderModule* previous = HasInstance() ? GetInstance() : nullptr)
        : m_pPrevious(previous)
    {
    }
    // The recorder withdraws itself first and only then publishes the former module again; in the
    // other order the reset would clear the instance just restored.
    ~qCRecording2dModule() override
    {
        ResetInstance();
        if (m_pPrevious)
            m_pPrevious->SetInstance();
    }
    qI2dRenderModule* m_pPrevious;

    void DrawQuads(const qCTResourcePtr<qCTexture>&, const qS2dQuad* quads, u32 count, bool blend) override
    {
        // The first quad is read only when there is one, so a null list with count 0 is logged as
        // plain "quads 0".
        m_vCalls.push_back("quads " + std::to_string(count) + (blend ? " blend" : "") +
                           (count && quads ? " x0=" + std::to_string(int(quads[0].m_vPosition0.m_fX)) : ""));
    }
    void DrawLine(const qCVec2& from, const qCVec2& to, f32 width, const qCColor&) override
    {
        // Casting to int drops fractions, so the tests use whole numbers; the y values and the
        // colour are not logged.
        m_vCalls.push_back("line " + std::to_string(int(from.m_fX)) + "-" + std::to_string(int(to.m_fX)) + " w" +
                           std::to_string(int(width)));
    }
    void EnableClipping(const qCUInt2& size, const qS2dClipRect& rect) override
    {
        m_vCalls.push_back("clip " + std::to_string(rect.m_iWidth) + " in " + std::to_string(size.m_uX));
    }
    void DisableClipping() override { m_vCalls.push_back("noclip"); }
    void SetMatrix(const qS2dTransform& transform) override
    {
        m_vCalls.push_back("matrix " + std::to_string(int(transform.m_aValues[4])));
    }

    std::vector<std::string> m_vCalls;
};

// A recording module that also lists the UI brackets; frame counters fresh for its life.
class qCUiModule : public qCRecordingRenderModule
{
public:
    qCUiModule() { GetRenderFrameCounters().Reset(); }
    ~qCUiModule() override
    {
        // The limit goes to the largest u64 first so that the release is not cut short by a
        // smaller one. This happens here, while the module is still whole, before the base
        // destructor runs.
        SetReleaseLimit(~0ull);
        ReleaseGpuObjects();
        GetRenderFrameCounters().Reset();
    }
    void Begin2d(const qCUInt2& size, qCRenderTarget* target) override
    {
        m_vCalls.push_back("begin " + std::to_string(size.m_uX) + (target ? " target" : " back buffer"));
    }
    void End2d() override { m_vCalls.push_back("end"); }
};
} // namespace

TEST(RenderCommandBuffer, PlaysInRecordingOrder)
{
    EnsureMetaStarted();
    qCRecording2dModule module2d;
    qCUiModule module;
    qCRenderCommandBuffer buffer;
    EXPECT_EQ(buffer.GetSlotCount(), 8192u);
    buffer.ExecuteAll(&module);
    EXPECT_TRUE(module2d.m_vCalls.empty()) << "an empty buffer plays nothing";

    auto* begin = new qCBeginUIRenderCommand;
    begin->m_vTargetSize = qCUInt2(320, 180);
    // Append hands the command over: the buffer deletes it on reset, so the test has no delete of
    // its own.
    buffer.Append(begin);
    auto* clip = new qCEnable2dClippingCommand;
    clip->m_oRect = {1, 2, 30, 40};
    clip->m_vTargetSize = qCUInt2(320, 180);
    buffer.Append(clip);
    auto* rect = new qCDraw2dRectCommand;
    qS2dQuad quads[2];
    quads[0].m_vPosition0 = qCVec2(7.0f, 0.0f);
    rect->SetQuads(quads, 2);
    rect->m_bBlend = true;
    buffer.Append(rect);
    auto* empty = new qCDraw2dRectCommand;
    empty->SetQuads(nullptr, 0);
    buffer.Append(empty);
    auto* matrix = new qCSetMatrixRenderCommand;
    matrix->m_oTransform.m_aValues[4] = 5.0f;
    buffer.Append(matrix);
    auto* line = new qCDraw2dLineCommand;
    line->m_vFrom = qCVec2(1.0f, 0.0f);
    line->m_vTo = qCVec2(9.0f, 0.0f);
    line->m_fWidth = 2.0f;
    buffer.Append(line);
    buffer.Append(new qCDisable2dClippingCommand);
    buffer.Append(new qCEndUIRenderCommand);

    // Quads are copied when recorded.
    quads[0].m_vPosition0 = qCVec2(99.0f, 0.0f);
    buffer.ExecuteAll(&module);
    // x0=7 is the value at recording time, not the 99 written into the array later.
    const std::vector<std::string> expected2d = {"clip 30 in 320", "quads 2 blend x0=7", "quads 0",
                                                 "matrix 5",       "line 1-9 w2",        "noclip"};
    EXPECT_EQ(module2d.m_vCalls, expected2d);
    EXPECT_EQ(module.m_vCalls, (std::vector<std::string>{"begin 320 back buffer", "end"}));

    // Played twice, drawn twice.
    buffer.ExecuteAll(&module);
    EXPECT_EQ(module2d.m_vCalls.size(), 2 * expected2d.size());

    buffer.Reset();
    EXPECT_EQ(buffer.GetCount(), 0u);
    EXPECT_EQ(buffer.GetCounter(), 0u);
    module2d.m_vCalls.clear();
    buffer.ExecuteAll(&module);
    EXPECT_TRUE(module2d.m_vCalls.empty());
}

TEST(RenderCommandBuffer, AddersAppendCommandsWithTheirDefaults)
{
    EnsureMetaStarted();
    qCRecording2dModule module2d;
    qCUiModule module;
    qCRenderCommandBuffer buffer;
    // The adder returns the command already placed in the buffer, so its fields can still be set
    // afterwards, up to playback.
    buffer.AddBeginUICommand()->m_vTargetSize = qCUInt2(64, 32);
    EXPECT_EQ(buffer.AddDraw2dRectCommand()->m_uCount, 0u);
    qCDraw2dLineCommand* line = buffer.AddDraw2dLineCommand();
    EXPECT_EQ(line->m_oColor.m_fG, 1.0f) << "a line left at its defaults draws white";
    EXPECT_EQ(buffer.AddSetMatrixCommand()->m_oTransform.m_aValues[0], 1.0f);
    buffer.AddEnable2dClippingCommand();
    buffer.AddDisable2dClippingCommand();
    buffer.AddEndUICommand();
    EXPECT_EQ(buffer.GetCount(), 7u);
    buffer.ExecuteAll(&module);
    EXPECT_EQ(module2d.m_vCalls, (std::vector<std::string>{"quads 0", "line 0-0 w0", "matrix 0", "clip 0 in 0", "noclip"}));
    EXPECT_EQ(module.m_vCalls, (std::vector<std::string>{"begin 64 back buffer", "end"}));
}

TEST(RenderCommandBuffer, ResetReleasesTextureReferences)
{
    EnsureMetaStarted();
    // A texture outside any library: its count alone tells what the commands hold.
    qCTexture texture;
    // The texture is declared before the buffer and thus destroyed after it. The start count is
    // read instead of assumed, and the checks look only at the difference.
    const i32 before = texture.GetReferenceCount();
    qCRenderCommandBuffer buffer;
    for (int i = 0; i < 2; ++i)
    {
        auto* rect = new qCDraw2dRectCommand;
        rect->m_pTexture = &texture;
        buffer.Append(rect);
    }
    EXPECT_EQ(texture.GetReferenceCount(), before + 2);
    buffer.Reset();
    EXPECT_EQ(texture.GetReferenceCount(), before);

    // Commands in the buffer's own storage let go of theirs too, and the quads are copied.
    qS2dQuad quads[3];
    // The temporary pointers give up their references at the end of each statement, so one per
    // command remains: before + 2.
    buffer.AddDraw2dRectCommand(qCTexturePtr(&texture), quads, 3, true);
    const qCDraw2dRectCommand* rect = buffer.AddDraw2dRectCommand(qCTexturePtr(&texture), nullptr, 2, false);
    EXPECT_EQ(texture.GetReferenceCount(), before + 2);
    ASSERT_EQ(rect->m_uCount, 2u);
    EXPECT_EQ(rect->m_pQuads[1].m_avTexCoords[2], qCVec2(1.0f, 1.0f)) << "no quads given: default quads";
    EXPECT_NE(static_cast<const qCDraw2dRectCommand*>(buffer.GetCommand(0))->m_pQuads, quads);
    buffer.Reset();
    EXPECT_EQ(texture.GetReferenceCount(), before);
}

namespace
{
// Records a line into its buffer when it goes, as a released resource may.
class qCRecordsWhenDeletedCommand : public qIRenderCommand
{
public:
    explicit qCRecordsWhenDeletedCommand(qCRenderCommandBuffer& buffer) : m_rBuffer(buffer) {}
    // Width 3 marks this line: the other lines in the test use 1 or 2, so the log tells which one
    // survived.
    ~qCRecordsWhenDeletedCommand() override { m_rBuffer.AddDraw2dLineCommand()->m_fWidth = 3.0f; }
    void Execute(qIRenderModule*) override {}
    qCRenderCommandBuffer& m_rBuffer;
};
} // namespace

TEST(RenderCommandBuffer, WhatIsRecordedWhileResettingIsKept)
{
    EnsureMetaStarted();
    qCRecording2dModule module2d;
    qCUiModule module;
    qCRenderCommandBuffer buffer;
    for (int i = 0; i < 50; ++i)
        buffer.AddDraw2dLineCommand()->m_fWidth = 1.0f;
    buffer.Append(new qCRecordsWhenDeletedCommand(buffer));
    buffer.Reset();
    // The 51 commands from before are gone; the single one left is the line that the deleted
    // command recorded.
    ASSERT_EQ(buffer.GetCount(), 1u);
    // More recorded after it, past where it was put, must not land on it.
    for (int i = 0; i < 60; ++i)
        buffer.AddDraw2dLineCommand()->m_fWidth = 2.0f;
    buffer.ExecuteAll(&module);
    ASSERT_EQ(module2d.m_vCalls.size(), 61u);
    EXPECT_EQ(module2d.m_vCalls[0], "line 0-0 w3");
    EXPECT_EQ(module2d.m_vCalls[60], "line 0-0 w2");
    buffer.Reset();
    EXPECT_EQ(buffer.GetCount(), 0u);
}

namespace
{
// The overrides are deleted inside the buffer, out of the test's reach, so a global counter tells
// how many went. Tests that read it set it to 0 first.
int gOverridesDestroyed = 0;

struct CountedOverride : qCMaterialOverride
{
    ~CountedOverride() override { ++gOverridesDestroyed; }
};
} // namespace

// The maps take their nodes from the buffer's own pools; a reset destroys the material overrides
// and gives every node back, and the pools are ready (lock made, built) from construction.
TEST(RenderCommandBuffer, MapsUseTheBuffersPoolsAndResetEmptiesThem)
{
    gOverridesDestroyed = 0;
    qCRenderCommandBuffer buffer;
    EXPECT_EQ(buffer.GetPool(0).m_oItems.m_uItemSize, 64u);
    for (u32 i = 0; i < qCRenderCommandBuffer::kPoolCount; ++i)
    {
        EXPECT_TRUE(buffer.GetPool(i).m_bLockCreated) << i;
        EXPECT_EQ(buffer.GetPool(i).m_uUnbuilt, 0u) << i;
        EXPECT_EQ(buffer.GetPool(i).m_oItems.m_uTotalCount, 0u) << i;
    }

    // InsertKey returns the address of the value slot. The buffer owns the override stored there
    // and destroys it on reset.
    for (u64 key : {7u, 3u, 5u})
        *buffer.GetMaterialOverrides().InsertKey(key) = new CountedOverride;
    buffer.GetValueMap().Set(1, 10);
    buffer.GetValueMap().Set(2, 20);
    buffer.GetPointerMap().Set(9, &buffer);
    // The keys went in as 7, 3, 5, and the first one is 3: the map is ordered by key, not by
    // insertion.
    EXPECT_EQ(buffer.GetMaterialOverrides().GetFirst()->m_Key, 3u);

    // Nodes expected in use per pool: three overrides, two values, one pointer. Entry 0 is not
    // read, as the loop starts at pool 1.
    const u32 counts[] = {0, 3, 2, 1};
    for (u32 i = 1; i < qCRenderCommandBuffer::kPoolCount; ++i)
    {
        const qSFixedSizePool& pool = buffer.GetPool(i).m_oItems;
        EXPECT_GT(pool.m_uTotalCount, 0u) << i;
        EXPECT_EQ(pool.m_uTotalCount - pool.m_uFreeCount, counts[i]) << i;
    }

    buffer.Reset();
    EXPECT_EQ(gOverridesDestroyed, 3);
    EXPECT_TRUE(buffer.GetMaterialOverrides().IsEmpty());
    EXPECT_TRUE(buffer.GetValueMap().IsEmpty());
    EXPECT_TRUE(buffer.GetPointerMap().IsEmpty());
    // Used nodes are total minus free, so equal counts mean that no node is still held by a map.
    for (u32 i = 1; i < qCRenderCommandBuffer::kPoolCount; ++i)
        EXPECT_EQ(buffer.GetPool(i).m_oItems.m_uFreeCount, buffer.GetPool(i).m_oItems.m_uTotalCount) << i;
    EXPECT_EQ(buffer.GetCounter(), 0u);
}

TEST(RenderCommandBuffer, DestroyingTheBufferDestroysTheOverridesItHolds)
{
    gOverridesDestroyed = 0;
    {
        // The inner block ends the buffer's life without a reset, so the destructor alone has to
        // destroy the override.
        qCRenderCommandBuffer buffer;
        *buffer.GetMaterialOverrides().InsertKey(1) = new CountedOverride;
    }
    EXPECT_EQ(gOverridesDestroyed, 1);
}
