// Interactors meet the interactibles of their type: by sphere through the quadtrees, by the
// overlaps of a physics volume for the collider method.
#include "game/player/TkInteractionSceneContext.h"

#include "game/core/TkEnums.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
struct SInteractible : qITkInteractible
{
    u32 m_uType = qETkInteractionType::Collectible;
    // 0 is met by sphere, 1 through a volume's overlaps.
    u32 m_uMethod = 0;
    f32 m_fRadius = 1.0f;
    qCVec3 m_v3Position;
    u32 GetInteractionType() const override { return m_uType; }
    u32 GetInteractionMethod() const override { return m_uMethod; }
    f32 GetInteractionRadius() const override { return m_fRadius; }
    qCVec3 GetInteractionPosition() const override { return m_v3Position; }
    // The object's own address serves as its physics object, so a test puts that address in a
    // volume's overlap list to make the two meet.
    const void* GetInteractionPhysicObject() const override { return this; }
};

struct SVolume : qITkInteractionVolume
{
    std::vector<const void*> m_vOverlaps;
    u32 m_uRefreshes = 0;
    void RefreshOverlaps() override { ++m_uRefreshes; }
    bool Overlaps(const void* object) const override
    {
        // Compares addresses, not contents; an empty list overlaps nothing.
        for (const void* overlap : m_vOverlaps)
            if (overlap == object)
                return true;
        return false;
    }
};

// Reports pile up across passes until a test clears them, and the end count grows by one per pass
// even when nothing was met. Mode 1 asks the volume, which may be null.
struct SInteractor : qITkInteractor
{
    u32 m_uType = qETkInteractionType::Collectible;
    u32 m_uMode = 0;
    f32 m_fRadius = 1.0f;
    qCVec3 m_v3Position;
    SVolume* m_pVolume = nullptr;
    std::vector<qITkInteractible*> m_vReports;
    u32 m_uEnds = 0;
    u32 GetInteractionType() const override { return m_uType; }
    u32 GetQueryMode() const override { return m_uMode; }
    f32 GetInteractionRadius() const override { return m_fRadius; }
    qCVec3 GetInteractionPosition() const override { return m_v3Position; }
    qITkInteractionVolume* GetInteractionVolume() const override { return m_pVolume; }
    void ReportInteraction(qITkInteractible& interactible) override { m_vReports.push_back(&interactible); }
    void EndInteractionReports() override { ++m_uEnds; }
};

class TkInteractionSceneContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_pContext = m_oScene.CreateContext<qCTkInteractionSceneContext>();
    }
    qCGameScene m_oScene;
    qCTkInteractionSceneContext* m_pContext = nullptr;
};
} // namespace

TEST_F(TkInteractionSceneContextTest, SpheresTouchUpToTheSumOfTheRadiiAndOnlyWithinTheirType)
{
    SInteractible touching, beyond, other;
    touching.m_v3Position = qCVec3(2.0f, 0.0f, 0.0f); // exactly R + r away
    // The radii are 1 and 1, so the reach is 2: a distance of exactly 2 touches and 2.0001 does
    // not.
    beyond.m_v3Position = qCVec3(0.0f, 0.0f, 2.0001f);
    // Shares the interactor's default position, so its type is all that keeps it from being
    // reported.
    other.m_uType = qETkInteractionType::P2Collectible;
    ASSERT_TRUE(m_pContext->RegisterInteractible(touching));
    ASSERT_TRUE(m_pContext->RegisterInteractible(beyond));
    ASSERT_TRUE(m_pContext->RegisterInteractible(other));
    SInteractor interactor;
    ASSERT_TRUE(m_pContext->RegisterInteractor(interactor));
    m_pContext->Update(qSTime());
    EXPECT_EQ(interactor.m_vReports, (std::vector<qITkInteractible*>{&touching}));
    EXPECT_EQ(interactor.m_uEnds, 1u);
    // Reported every frame while it lasts; moved away, no longer.
    m_pContext->Update(qSTime());
    EXPECT_EQ(interactor.m_vReports.size(), 2u);
    touching.m_v3Position = qCVec3(5.0f, 0.0f, 0.0f);
    // A changed position has to be announced, as the context files interactibles by place.
    m_pContext->MoveInteractible(touching);
    interactor.m_vReports.clear();
    EXPECT_FALSE(m_pContext->QueryInteractor(interactor));
    EXPECT_TRUE(interactor.m_vReports.empty());
    // Two updates and one direct query; the query ended its reports although it met nothing.
    EXPECT_EQ(interactor.m_uEnds, 3u);

    SInteractible bad;
    // A type the context refuses. Unregistering the refused object right after must do no harm.
    bad.m_uType = 26;
    EXPECT_FALSE(m_pContext->RegisterInteractible(bad));
    m_pContext->UnregisterInteractible(bad);
    m_pContext->UnregisterInteractible(touching);
    EXPECT_EQ(touching.m_pInteractionAgent, nullptr);
    // What remains is the one out of reach; the other type is counted separately.
    EXPECT_EQ(m_pContext->GetInteractibleCount(qETkInteractionType::Collectible), 1u);
    m_pContext->UnregisterInteractible(beyond);
    m_pContext->UnregisterInteractible(other);
    m_pContext->UnregisterInteractor(interactor);
}

TEST_F(TkInteractionSceneContextTest, CollidersAreFoundOnlyThroughVolumes)
{
    SInteractible collider;
    collider.m_uMethod = 1;
    ASSERT_TRUE(m_pContext->RegisterInteractible(collider));
    // Accepted, but without the agent that a sphere interactible gets, so a sphere query cannot
    // find it.
    EXPECT_EQ(collider.m_pInteractionAgent, nullptr);
    // At the collider's own position, so a sphere search would report it if it were listed there.
    SInteractor sphere;
    SVolume volume;
    volume.m_vOverlaps.push_back(&collider);
    SInteractor byVolume;
    byVolume.m_uMode = 1;
    byVolume.m_pVolume = &volume;
    SInteractor noVolume;
    noVolume.m_uMode = 1;
    m_pContext->RegisterInteractor(sphere);
    m_pContext->RegisterInteractor(byVolume);
    m_pContext->RegisterInteractor(noVolume);
    m_pContext->Update(qSTime());
    EXPECT_TRUE(sphere.m_vReports.empty());
    EXPECT_EQ(byVolume.m_vReports, (std::vector<qITkInteractible*>{&collider}));
    // Overlaps are refreshed once per update, not once per interactible asked about.
    EXPECT_EQ(volume.m_uRefreshes, 1u);
    EXPECT_TRUE(noVolume.m_vReports.empty());
    // A missing volume means no contacts, yet the pass is still closed.
    EXPECT_EQ(noVolume.m_uEnds, 1u);
    m_pContext->UnregisterInteractible(collider);
}

namespace
{
// An interactor that unregisters itself when told of a contact.
struct SLeaving : SInteractor
{
    qCTkInteractionSceneContext* m_pContext = nullptr;
    void ReportInteraction(qITkInteractible& interactible) override
    {
        // The contact is recorded before leaving, so the test can see that it arrived.
        SInteractor::ReportInteraction(interactible);
        // Changes the list of interactors while the context is still in the middle of its update.
        m_pContext->UnregisterInteractor(*this);
    }
};
} // namespace

TEST_F(TkInteractionSceneContextTest, AnInteractorMayLeaveDuringTheUpdate)
{
    SInteractible near;
    m_pContext->RegisterInteractible(near);
    SInteractor first;
    SLeaving second;
    // Set before the update, since the report callback uses it.
    second.m_pContext = m_pContext;
    m_pContext->RegisterInteractor(first);
    m_pContext->RegisterInteractor(second);
    m_pContext->Update(qSTime());
    EXPECT_EQ(second.m_vReports.size(), 1u);
    // The one that stays must be served exactly once, neither skipped nor repeated because the
    // other left.
    EXPECT_EQ(first.m_vReports.size(), 1u);
    EXPECT_EQ(m_pContext->GetInteractorCount(qETkInteractionType::Collectible), 1u);
    m_pContext->UnregisterInteractible(near);
}
