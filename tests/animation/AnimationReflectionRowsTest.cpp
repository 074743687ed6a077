// The enumerations, interfaces, labels and members of the animation subsystem that editors and
// level data reach through the reflection.
#include "animation/AnimNode.h"
#include "animation/Animatics.h"
#include "animation/EntityAnimPlayer.h"
#include "meta/EnumMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// Copies the characters into a std::string so that EXPECT_EQ compares text; two char pointers
// would be compared as addresses.
std::string Text(const qCTString<qChar>& s)
{
    return s.CStr();
}

// Checks one enumeration against its names. The labels are given in value order and value v must
// sit at index v, so this fits enumerations numbered from 0 without gaps. A firstValueId of 0
// skips the id check; otherwise the ids must be consecutive, so 0x1508E409 for "Layer" requires
// 0x1508E40A for "Additive".
void ExpectEnum(const qIMetaType* type, const char* name, const char* label, u32 firstValueId,
                const std::vector<const char*>& valueLabels)
{
    SCOPED_TRACE(name);
    const auto* meta = dynamic_cast<const qCEnumMetaClass*>(type);
    // A failed assertion leaves this helper but not the calling test, which goes on to the next
    // enumeration.
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(Text(meta->GetName()), name);
    EXPECT_EQ(Text(meta->GetLabel()), label);
    EXPECT_EQ(FindMetaClassById(meta->GetTypeId(), false), meta);
    // The counts must agree before the loop, which indexes the registered values by the number of
    // labels.
    ASSERT_EQ(meta->GetValueCount(), valueLabels.size());
    for (u32 v = 0; v < valueLabels.size(); ++v)
    {
        EXPECT_EQ(meta->GetValueAt(v)->GetValue(), v);
        EXPECT_EQ(Text(meta->GetValueAt(v)->GetLabel()), valueLabels[v]);
        if (firstValueId)
        {
            EXPECT_EQ(meta->GetValueAt(v)->GetId(), firstValueId + v);
        }
    }
}

TEST(AnimationReflectionRows, EnumerationsInterfacesLabelsAndMembersAreRegistered)
{
    EnsureMetaStarted();
    ExpectEnum(qSTMetaTypeOf<qSRootMotion>::Get(), "qSRootMotion", "Root Motion", 0,
               {"None", "Translation XZ, Rotation Y", "Translation XZ, No Rotation"});
    ExpectEnum(qSTMetaTypeOf<qSEntityCpntAnimLayerNodeMode>::Get(), "qSEntityCpntAnimLayerNodeMode",
               "Anim layer mode", 0x1508E409u, {"Layer", "Additive"});

    const std::pair<const char*, u32> interfaces[] = {{"qISkeletonProcessor", 0x0CC63649u},
                                                      {"qIAnimationProcessor", 0x0CC635B8u}};
    for (const auto& [name, id] : interfaces)
    {
        const qIMetaClass* meta = FindMetaClassById(id, false);
        ASSERT_NE(meta, nullptr) << name;
        EXPECT_EQ(Text(meta->GetName()), name);
    }
    const qIMetaClass* anim3d = FindMetaClassByName("qCAnimGraphic3dObject", false);
    ASSERT_NE(anim3d, nullptr);
    EXPECT_EQ(Text(anim3d->GetLabel()), "Anim 3d object");
    const qIMetaClass* geometry = FindMetaClassByName("qCAnimaticGeometryGoCpt", false);
    ASSERT_NE(geometry, nullptr);
    const qIMetaMember* player = geometry->FindMemberById(0x0B9DBE5Au, false);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(Text(player->GetName()), "m_oPlayer");
}

// Only internal groups are walked, in order, and the first visitor answering 1 ends the walk.
TEST(AnimationReflectionRows, InternalCinematicsAreWalkedUntilAVisitorAnswersOne)
{
    EnsureMetaStarted();
    qCAnimaticsSet set;
    set.AddGroup()->AddAlternate();
    qCAnimaticsGroup* second = set.AddGroup();
    second->AddAlternate();
    second->AddAlternate();
    qCExternalAnimaticsGroup external;
    external.AddAlternate();
    set.AddExternalGroup(&external);

    // The expected order is group by group, then alternate by alternate. Addresses are noted, so a
    // visitor handed copies would fail the comparison.
    std::vector<const qCCinematic*> expected;
    for (u32 g = 0; g < 2; ++g)
        for (const qCAlternateAnimatic* alternate : set.GetInternalGroup(g)->m_vpAlternates)
            expected.push_back(&alternate->m_oCinematic);
    // The three AddAlternate calls give at least three entries, so the walk that ends at the
    // second has something left to skip.
    ASSERT_GE(expected.size(), 3u);
    std::vector<const qCCinematic*> seen;
    EXPECT_EQ(set.ForEachInternalCinematic([&](const qCCinematic& c) {
        seen.push_back(&c);
        return 0;
    }),
              0);
    EXPECT_EQ(seen, expected) << "the external group's timeline is not walked";
    seen.clear();
    EXPECT_EQ(set.ForEachInternalCinematic([&](const qCCinematic& c) {
        seen.push_back(&c);
        // A third call would push a third entry, so the size of 2 checked below shows that the
        // walk stopped at once.
        return seen.size() == 2 ? 1 : 0;
    }),
              1);
    EXPECT_EQ(seen.size(), 2u);
    // external is declared after set and so is destroyed first; it is taken out while both are
    // alive.
    set.RemoveExternalGroup(&external);
}
} // namespace
