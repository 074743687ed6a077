/*
 * Checks two operations on ghost contact records: grouping them by the other object and selecting
 * them by group bits. Each record's x coordinate doubles as its identity, so the results show
 * which records were kept and in what order.
 */
#include "physics/GhostContactGroups.h"

#include <gtest/gtest.h>

namespace
{
qSGhostContact Contact(qIPhysicObject* other, f32 x, u64 group)
{
    qSGhostContact c;
    c.m_pOther = other;
    c.m_v3Point = qCVec3(x, 0, 0);
    c.m_v3Normal = qCVec3(0, 1, 0);
    c.m_uGroup = group;
    return c;
}

// Makes distinct, aligned addresses that are only compared. Nothing lives there, so they must
// never be dereferenced.
qIPhysicObject* Fake(uintptr_t n)
{
    return reinterpret_cast<qIPhysicObject*>(n * 16);
}

TEST(GhostContactGroupsTest, GroupsFollowFirstAppearanceAndKeepPointOrder)
{
    qCTVector<qSGhostContact> contacts;
    for (const qSGhostContact& c : {Contact(Fake(2), 1, 1), Contact(Fake(1), 2, 1), Contact(Fake(2), 3, 1),
                                    Contact(Fake(2), 5, 1)})
        contacts.Append(c);
    std::vector<qSCollisionContactGroup> groups(3); // stale content is replaced
    GroupGhostContacts(contacts, groups);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].m_pOther, Fake(2));
    ASSERT_EQ(groups[0].m_vPoints.size(), 3u);
    EXPECT_EQ(groups[0].m_vPoints[2].m_v3Position.m_fX, 5.0f);
    // The mean of this group's x values: (1 + 3 + 5) / 3 = 3. The 2 belongs to the other object.
    EXPECT_FLOAT_EQ(groups[0].GetMeanPosition().m_fX, 3.0f);
    EXPECT_EQ(groups[1].m_pOther, Fake(1));
    EXPECT_EQ(groups[1].m_vPoints.size(), 1u);

    GroupGhostContacts(qCTVector<qSGhostContact>(), groups);
    EXPECT_TRUE(groups.empty());
}

TEST(GhostContactGroupsTest, SelectionKeepsRecordsMeetingAnyMask)
{
    // A bit above 32 would be lost if a mask were narrowed on its way through.
    const u64 high = u64(1) << 50;
    qCTVector<qSGhostContact> contacts;
    for (const qSGhostContact& c : {Contact(Fake(1), 1, 1), Contact(Fake(2), 2, high), Contact(Fake(3), 3, 4),
                                    Contact(Fake(4), 4, 0)})
        contacts.Append(c);
    struct SCase
    {
        std::initializer_list<u64> masks;
        std::vector<f32> kept;
    };
    const SCase cases[] = {
        {{1}, {1}},
        {{high}, {2}},
        {{4, high}, {2, 3}},
        {{1 | 4 | high, 4}, {1, 2, 3}}, // a record meeting two masks is kept once
        {{}, {}},
        {{~u64(0)}, {1, 2, 3}}, // a record without group bits meets no mask
    };
    for (const SCase& c : cases)
    {
        std::vector<qSGhostContact> out;
        SelectGhostContactsInGroups(contacts, c.masks, out);
        std::vector<f32> kept;
        // Comparing the x values in sequence checks the order as well: masks {4, high} still give
        // 2 before 3, the order of the contacts.
        for (const qSGhostContact& r : out)
            kept.push_back(r.m_v3Point.m_fX);
        EXPECT_EQ(kept, c.kept);
    }
}
} // namespace
