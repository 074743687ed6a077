/*
 * Checks the blend description table, which render states refer to by index, along with the
 * default values of a render state and a draw context. Registering a description yields an index,
 * and reading that index gives the description back. The table is static and shared by the cases,
 * so counts and indices are compared with what it already holds. The case that frees the table
 * registers the earlier entries again in their old order.
 */
#include "render/DrawItem.h"
#include "render/RenderModuleTestSupport.h"
#include "render/RenderState.h"

#include <gtest/gtest.h>

#include <vector>

TEST(RenderState, EqualBlendDescriptionsShareOneIndexAndTheTableOnlyGrows)
{
    const qSRenderState state;
    EXPECT_EQ(state.m_iDepthTest, 0);
    EXPECT_FALSE(state.m_bDepthWrite);
    const u32 defaultIndex = state.m_uBlendState;
    EXPECT_EQ(defaultIndex, qCBlendStateTable::GetDefaultIndex());
    const qSBlendDescription byDefault = qCBlendStateTable::GetBlendState(defaultIndex);
    EXPECT_FALSE(byDefault.IsBlending());
    for (const qSBlendSlot& slot : byDefault.m_aSlots)
        EXPECT_TRUE(slot.m_bColorOutput);

    qSBlendDescription additive = byDefault;
    additive.m_aSlots[0].m_iBlendMode = 2;
    const u32 count = qCBlendStateTable::GetCount();
    const u32 index = qCBlendStateTable::RegisterBlendState(additive);
    EXPECT_NE(index, defaultIndex);
    EXPECT_TRUE(qCBlendStateTable::GetBlendState(index).IsBlending());
    EXPECT_EQ(qCBlendStateTable::RegisterBlendState(additive), index);
    EXPECT_EQ(qCBlendStateTable::RegisterBlendState(byDefault), defaultIndex);
    // An earlier registration may already have put this description in the table. A new entry
    // takes the old count as its index, so with a count of 1 it gets index 1 and the count becomes
    // 2. A known entry gets a lower index and the count stays.
    EXPECT_EQ(qCBlendStateTable::GetCount(), count + (index == count ? 1u : 0u));
    // A slot past slot 0 makes another description.
    qSBlendDescription depthOnly = byDefault;
    depthOnly.m_aSlots[3].m_bColorOutput = false;
    EXPECT_NE(qCBlendStateTable::RegisterBlendState(depthOnly), defaultIndex);
    // An index far past the end reads as the default description.
    EXPECT_EQ(qCBlendStateTable::GetBlendState(0xFFFFFFFFu), byDefault);

    qSRenderState changed;
    changed.m_uBlendState = index;
    changed.m_iDepthTest = 2;
    changed.Reset();
    EXPECT_EQ(changed.m_uBlendState, defaultIndex);
    EXPECT_EQ(changed.m_iDepthTest, 0);

    const qSDrawContext context;
    EXPECT_FALSE(context.m_bProgramBound);
    EXPECT_EQ(context.m_pVariant, nullptr);
}

namespace
{
class qCBlendRecordingModule : public qCRecordingRenderModule
{
public:
    void OnBlendStateRegistered(const qSBlendDescription& description) override { m_vRegistered.push_back(description); }
    std::vector<qSBlendDescription> m_vRegistered;
};
} // namespace

TEST(RenderState, TheRenderModuleHearsOfEachNewBlendDescriptionOnce)
{
    // The module must exist before the registration it is expected to hear of. No other case in
    // this file uses slot 1 with this mode and operation, so the first call adds an entry and the
    // second only finds it.
    qCBlendRecordingModule module;
    qSBlendDescription subtract;
    subtract.m_aSlots[1].m_iBlendMode = 3;
    subtract.m_aSlots[1].m_iBlendOp = 1;
    const u32 index = qCBlendStateTable::RegisterBlendState(subtract);
    EXPECT_EQ(qCBlendStateTable::RegisterBlendState(subtract), index);
    ASSERT_EQ(module.m_vRegistered.size(), 1u);
    EXPECT_EQ(module.m_vRegistered[0], subtract);
}

// The shutdown frees the table; its next use starts again from the default description.
TEST(RenderState, AFreedBlendTableStartsAgainFromTheDefault)
{
    qSBlendDescription additive;
    additive.m_aSlots[0].m_iBlendMode = 3;
    (void)qCBlendStateTable::RegisterBlendState(additive);
    std::vector<qSBlendDescription> before;
    for (u32 i = 0; i < qCBlendStateTable::GetCount(); ++i)
        before.push_back(qCBlendStateTable::GetBlendState(i));
    ASSERT_GE(before.size(), 2u);

    qCBlendStateTable::Free();
    EXPECT_EQ(qCBlendStateTable::GetCount(), 1u);
    EXPECT_EQ(qCBlendStateTable::GetDefaultIndex(), 0u);
    EXPECT_EQ(qCBlendStateTable::GetBlendState(0), qSBlendDescription());
    // Index 0 belongs to the default again, so the first description registered after the free
    // gets 1, whatever index it had before.
    EXPECT_EQ(qCBlendStateTable::RegisterBlendState(additive), 1u);

    // The other cases' passes keep their indices: the entries come back in their order.
    qCBlendStateTable::Free();
    // The loop starts at 1 because the table makes entry 0 itself. Each entry must land on its old
    // index, or a state that still holds one would name another description.
    for (u32 i = 1; i < before.size(); ++i)
        EXPECT_EQ(qCBlendStateTable::RegisterBlendState(before[i]), i);
}
