// The cinematic play-anim component's link to its spawner: taken at activation, dropped when the
// spawner leaves its scene (its level unloaded) while the other listeners of that exit each run
// once, and never touched again afterwards; a copy takes both links and drops them likewise.
#include "entity/SpawnerSceneTestSupport.h"

#include "entity/Entity.h"
#include "game/cutscenes/TkCinematicPlayAnim.h"
#include "game/player/TkCharacterController.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Counts the exits it hears.
void CountPlayAnimExit(u32* count, qIGameSceneObject*)
{
    ++*count;
}

class TkCinematicPlayAnimTest : public SpawnerScene
{
protected:
    // A spawner "Director" whose active play-anim component links "level:Target"; the scene is
    // started and stepped once. Null when the component was not made.
    qCTkEntityCpntCinematicPlayAnim* StartDirectorOfTarget()
    {
        auto* director = new qCEntitySpawnerGo;
        director->SetName("Director"_qs);
        auto* settings = new qCTkEntityCpntCinematicPlayAnimSettings();
        settings->m_bInitiallyActive = true;
        settings->m_oTarget.SetPath("level:Target"_qs);
        director->GetSettings().AddCpntSettings(settings);
        Add(director);
        Start();
        Frame();
        if (!director->GetEntity())
            return nullptr;
        return static_cast<qCTkEntityCpntCinematicPlayAnim*>(
            director->GetEntity()->FindCpnt(qCTkEntityCpntCinematicPlayAnim::GetStaticMetaClass()));
    }
};
} // namespace

TEST_F(TkCinematicPlayAnimTest, TheSpawnerLinkGoesWhenTheSpawnerLeavesItsScene)
{
    qCEntitySpawnerGo* target = AddSpawner("Target");
    qCTkEntityCpntCinematicPlayAnim* playAnim = StartDirectorOfTarget();
    ASSERT_NE(playAnim, nullptr);
    ASSERT_EQ(playAnim->GetTarget(), target);
    // A listener after the component's own entry, which the component removes during the exit.
    u32 exits = 0;
    target->GetExitListeners().ConnectFunction<&CountPlayAnimExit>(&exits);
    m_pLevel->m_oLevel.RemoveGameObject(target);
    EXPECT_EQ(playAnim->GetTarget(), nullptr);
    EXPECT_EQ(playAnim->GetController(), nullptr);
    EXPECT_EQ(exits, 1u) << "the next listener still runs, once";
    // Deactivation afterwards reaches nothing of the gone spawner.
    m_vpObjects.erase(std::find(m_vpObjects.begin(), m_vpObjects.end(), target));
    delete target;
    playAnim->Deactivate();
    EXPECT_EQ(playAnim->GetTarget(), nullptr);
}

// A copy made through the meta class takes the spawner and the controller, and loses them with
// the spawner like its source.
TEST_F(TkCinematicPlayAnimTest, ACopyTakesBothLinksAndDropsThemWithTheSpawner)
{
    auto* target = new qCEntitySpawnerGo;
    target->SetName("Target"_qs);
    auto* controller = new qCTkEntityCpntBaseControllerSettings();
    controller->m_bInitiallyActive = true;
    target->GetSettings().AddCpntSettings(controller);
    Add(target);
    qCTkEntityCpntCinematicPlayAnim* playAnim = StartDirectorOfTarget();
    ASSERT_NE(playAnim, nullptr);
    ASSERT_EQ(playAnim->GetTarget(), target);
    ASSERT_NE(playAnim->GetController(), nullptr);
    const qIMetaClass* meta = qCTkEntityCpntCinematicPlayAnim::GetStaticMetaClass();
    auto* copy = static_cast<qCTkEntityCpntCinematicPlayAnim*>(meta->CloneInstance(playAnim));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTarget(), target);
    EXPECT_EQ(copy->GetController(), playAnim->GetController());
    m_pLevel->m_oLevel.RemoveGameObject(target);
    EXPECT_EQ(copy->GetTarget(), nullptr);
    EXPECT_EQ(copy->GetController(), nullptr);
    EXPECT_EQ(playAnim->GetTarget(), nullptr);
    m_vpObjects.erase(std::find(m_vpObjects.begin(), m_vpObjects.end(), target));
    delete target;
    meta->DeleteInstance(copy);
}
