// The global parameter component: the parameter takes the picked value at activation and keeps
// following it, deactivated or not.
#include "audio_video/entity/EntityCpntFModGlobalParam.h"

#include "audio_video/fmod/EventBankTestSupport.h"
#include "entity/EntityTestSupport.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "game_framework/GameScene.h"
#include "game_objects/RoundTripTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace EntityCpntFModGlobalParamTest
{
constexpr i32 kWindId = 0x13709900;

// The component passes the value on at activation and, from then on, at each change of the global
// value. Deactivating it does not end that.
TEST_F(EventBankFixture, TheGlobalParameterFollowsItsValueFromActivationOn)
{
    qIGameScene scene;
    auto* globals = scene.CreateContext<qCGlobalEntityValueSceneContext>();
    globals->DeclareValue(kWindId, qCEntityValueUnion(0.25f), "Wind"_qs, ""_qs);
    qCEntityCpntFModGlobalParamSettings settings;
    settings.m_sName = "wind"_qs;
    settings.m_oValue.SetGlobalSource(kWindId);
    qCTVector<qIEntityCpntSettings*> list;
    list.Append(&settings);
    CTestEntityHost host;
    auto entity = std::make_unique<qCEntity>(&scene);
    entity->SetSceneHost(&host);
    entity->Build(list);
    entity->EnterScene();
    auto* cpnt = entity->FindCpnt(qCEntityCpntFModGlobalParam::s_pMetaClass);
    ASSERT_NE(cpnt, nullptr);
    // Starts at a value the parameter never has here, so the 0 checked below must have come from
    // the module.
    float value = -1.0f, final = -1.0f;
    ASSERT_TRUE(m_oModule.GetGlobalParameter("wind"_qs, &value, &final));
    EXPECT_EQ(value, 0.0f); // not before the activation
    // The value takes effect with the flush, not with the call to Activate.
    cpnt->Activate();
    host.Flush();
    m_oModule.GetGlobalParameter("wind"_qs, &value, &final);
    EXPECT_EQ(value, 0.25f);
    // Neither a flush nor an update follows: the change itself carries the value to the module.
    globals->SetValue(kWindId, qCEntityValueUnion(0.5f));
    m_oModule.GetGlobalParameter("wind"_qs, &value, &final);
    EXPECT_EQ(value, 0.5f);
    cpnt->Deactivate();
    host.Flush();
    globals->SetValue(kWindId, qCEntityValueUnion(0.75f));
    m_oModule.GetGlobalParameter("wind"_qs, &value, &final);
    EXPECT_EQ(value, 0.75f);
    // The entity goes before the settings, the host and the scene, all locals of this test that it
    // was built on.
    entity->LeaveScene();
    entity.reset();

    // Storing needs no module or scene; the name alone is checked.
    qCEntityCpntFModGlobalParamSettings stored;
    stored.m_sName = "wind"_qs;
    qCEntityCpntFModGlobalParamSettings read;
    ASSERT_TRUE(LoadFromText(read, SaveAsText(stored)));
    EXPECT_STREQ(read.m_sName.CStr(), "wind");
}
} // namespace EntityCpntFModGlobalParamTest
