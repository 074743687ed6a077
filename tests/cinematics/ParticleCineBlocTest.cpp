/*
 * Drives a particle bloc by hand through start and stop to check that it holds an effect and a
 * placed scene node only while it plays inside a scene, then sends its stored form through a save
 * and a load.
 */
#include "cinematics/ParticleCineBloc.h"

#include "game_framework/Cinematic.h"
#include "game_framework/GameScene.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

namespace
{
TEST(ParticleCineBloc, TheEffectPlaysAtTheCinematicsPlacementForTheSpan)
{
    EnsureMetaStarted();
    qCGameScene scene;
    qCCinematic cinematic;
    auto* bloc = new qCCineBlocParticle;
    cinematic.AddBloc(bloc);
    EXPECT_FALSE(bloc->HasDuration()) << "stretching leaves its span alone";
    EXPECT_EQ(bloc->GetDuration(), 5.0f);
    // The cinematic has no scene yet, so the start has to leave the effect null and the stop after
    // it has nothing to release.
    bloc->OnStart({});
    EXPECT_EQ(bloc->GetEffect(), nullptr) << "outside a scene nothing plays";
    bloc->OnStop({});

    cinematic.m_pScene = &scene;
    cinematic.m_mTransform.SetTranslation(qCVec3(1.0f, 2.0f, 3.0f));
    bloc->OnStart({});
    ASSERT_NE(bloc->GetEffect(), nullptr);
    EXPECT_EQ(bloc->GetNode().GetParent(), &scene.GetSceneGraph().GetRoot());
    EXPECT_EQ(bloc->GetNode().GetTranslation(), qCVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(bloc->GetNode().GetScale(), qCVec3(1.0f, 1.0f, 1.0f));
    bloc->OnStop({});
    EXPECT_EQ(bloc->GetEffect(), nullptr);
    EXPECT_EQ(bloc->GetNode().GetParent(), nullptr);

    // A bloc that goes while it plays takes its effect and node along.
    bloc->OnStart({});
    // The test calls no OnStop here, so clearing alone has to take the node off the scene root.
    cinematic.ClearBlocs();
    EXPECT_TRUE(scene.GetSceneGraph().GetRoot().GetChildren().IsEmpty());
}

TEST(ParticleCineBloc, StoredFormReadsBack)
{
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCCineBlocParticle>([](qCCineBlocParticle& bloc) { bloc.m_fDuration = 1.5f; });
}
} // namespace
