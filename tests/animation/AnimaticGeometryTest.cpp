/*
 * Checks the geometry component that carries an animation player, first as stored data and then
 * inside a scene. The first test saves and loads it, also under an older class name. The second
 * puts a skinned box on an object, adds the object to a level, starts and stops the game twice and
 * removes it again. Along the way it follows the animation set, which is activated on entry with
 * the scene and the owner's game as context, and cleared on leaving.
 */
#include "animation/AnimaticGeometry.h"

#include "animation/AnimGraphic3dObject.h"
#include "animation/AnimTestSupport.h"
#include "game_framework/Game.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_objects/DummyGo.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "render/GeometryTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
TEST(AnimaticGeometry, RoundTripsWithItsPlayerAndReadsTheOldName)
{
    EnsureMetaStarted();
    const auto fill = [](qCAnimaticGeometryGoCpt& c) {
        c.m_oPlayer.SetGroupCount(1);
        c.m_oPlayer.m_oAnimaticSet.GetInternalGroup(0)->m_sName = "Idle"_qs;
        c.m_oPlayer.m_oAnimaticSet.GetInternalGroup(0)->m_vpAlternates[0]->m_oAnimation.Set("Animations"_qs,
                                                                                             "Idle.anim.ot"_qs);
    };
    ExpectByteIdenticalRoundTrips<qCAnimaticGeometryGoCpt>(fill);

    qCAnimaticGeometryGoCpt source;
    fill(source);
    // The old form is made from freshly saved text by swapping the class name alone; the numbers
    // after it stay as they are. The assert on the position matters, since replacing at npos would
    // throw.
    std::string text = SaveAsText(source);
    const std::string current = "qCAnimaticGeometryGoCpt[9192](1.1)";
    const size_t at = text.find(current);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, current.size(), "qCGoCptGeometryAnm[9192](1.1)");
    qCAnimaticGeometryGoCpt read;
    ASSERT_TRUE(LoadFromText(read, text)) << text;
    ASSERT_EQ(read.m_oPlayer.m_oAnimaticSet.m_vpInternalGroups.GetCount(), 1u);
    EXPECT_EQ(read.m_oPlayer.m_oAnimaticSet.GetInternalGroup(0)->m_sName, "Idle"_qs);
    // The group's back pointer must lead to the set of the component just read, not to that of the
    // source.
    EXPECT_EQ(read.m_oPlayer.m_oAnimaticSet.GetInternalGroup(0)->m_pSet, &read.m_oPlayer.m_oAnimaticSet);
}

// A dummy object with an animatic geometry component on a one-bone skinned box, in a scene.
class CAnimaticTestGame : public qIGame
{
public:
    // The game is never run here; the test uses its address as the context word.
    qIMetaClass* GetRootStateClass() const override { return nullptr; }
};

TEST(AnimaticGeometry, EntersStartsAndLeavesItsSceneWithItsPlayer)
{
    EnsureMetaStarted();
    // Kept so that the global slot can be put back at the end and does not hold the address of
    // this local game in later tests.
    qIGame* const before = *qIGame::GetInstanceAddress();
    CAnimaticTestGame game;
    qCGameScene scene;
    qCLevelRecord* level = scene.GetLevelSet().CreateEmptyLevel();
    auto* object = new qCDummyGo;
    auto* component = new qCAnimaticGeometryGoCpt;
    ASSERT_TRUE(object->AddComponent(component, "Geometry"_qs, true));
    qCGeometryPtr geometry = MakeDynamicGeometry();
    geometry->AddMesh(MakeBoxMesh(qCVec3(0, 0, 0), qCVec3(1, 1, 1), "body"));
    qCSkeletonPtr skeleton = CreateDynamicSkeleton();
    skeleton->AddBone("Root"_qs);
    skeleton->Finalize();
    geometry->m_pSkeleton = skeleton;
    component->m_oGeometry.Set("Meshes"_qs, "Body.ogeo"_qs);
    // The geometry made above is put straight into the reference. This has to come before
    // BuildGraphicObject, which needs it to make the animated object.
    component->m_oGeometry.GetPointer() = geometry;
    component->BuildGraphicObject();
    ASSERT_NE(component->GetAnimatedObject(), nullptr);

    // Set before the object enters the level, because entry is when the animation set takes over
    // its context.
    object->SetGame(&game); // the owner's context word
    level->m_oLevel.AddGameObject(object);
    qCAnimaticsSet& set = component->m_oPlayer.m_oAnimaticSet;
    EXPECT_TRUE(set.IsActive()) << "activated on entry";
    EXPECT_EQ(set.m_pContext, &scene);
    EXPECT_EQ(set.m_pContextData, static_cast<void*>(&game)) << "the owner's context word";
    EXPECT_EQ(component->m_oPlayer.m_oBlender.m_oNode.m_pSkeleton.Get(), skeleton.Get());

    // Game start joins the step once, stop leaves it; a second start joins again once.
    for (int round = 0; round < 2; ++round)
    {
        component->OnGameStart();
        // Starting again while already in the step must not join twice, so the single stop below
        // is enough to leave it.
        component->OnGameStart();
        EXPECT_TRUE(component->IsInStep());
        scene.GetScaledSteps().Update(AnimStep(0.1f));
        component->OnGameStop();
        EXPECT_FALSE(component->IsInStep());
    }

    level->m_oLevel.RemoveGameObject(object);
    EXPECT_FALSE(set.IsActive());
    EXPECT_EQ(set.m_pContext, nullptr);
    // Removing the object from the level does not destroy it, so the test deletes it.
    delete object;
    // The local reference is dropped first; while it is held, the purge would still find the
    // geometry in use.
    geometry = qCGeometryPtr();
    PurgeUnusedResources();
    *qIGame::GetInstanceAddress() = before;
}
} // namespace
