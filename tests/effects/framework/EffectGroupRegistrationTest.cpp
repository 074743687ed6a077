#include "effects/BeamSettingsGroups.h"
#include "effects/TrailBeamVisualEffects.h"
#include "effects/framework/VisualEffect.h"
#include "effects/trails/TrailSettingsGroups.h"

#include "meta/MetaTestSupport.h"
#include "meta/RegisteredClassTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Each concrete group is built by its meta class, names qIRsSettingsGroup as its base and offers
// its element interface to editors.
TEST(EffectGroupRegistration, GroupsOfferTheirElementKinds)
{
    EnsureMetaStarted();
    struct SRow
    {
        qSExpectedClass m_oClass;
        const qIMetaClass* m_pElement;
    };
    const SRow rows[] = {
        {{"qCTrailEmittersSettings", 0x114F6964u, "qIRsSettingsGroup", {}, "Emitters"},
         qI3dTrailEmitterSetting::GetStaticMetaClass()},
        {{"qCTrailModifiersSettings", 0x114F6968u, "qIRsSettingsGroup", {}, "Effectors"},
         qI3dTrailEffectorSetting::GetStaticMetaClass()},
        {{"qCTrailRenderersSettings", 0x13A8F132u, "qIRsSettingsGroup", {}, "Renderers"},
         qI3dTrailRendererSetting::GetStaticMetaClass()},
        {{"qCBeamEmittersSettings", 0x1245EE4Eu, "qIRsSettingsGroup", {}, "Emitters"},
         qI3dBeamEmitterSetting::GetStaticMetaClass()},
        {{"qCBeamModifiersSettings", 0x1245EE53u, "qIRsSettingsGroup", {}, "Effectors"},
         qI3dBeamEffectorSetting::GetStaticMetaClass()},
        {{"qCBeamRenderersSettings", 0x124FC437u, "qIRsSettingsGroup", {}, "Renderers"},
         qI3dBeamRendererSetting::GetStaticMetaClass()},
        {{"qCVisualEffectSettings", 0x081D3E4Du, "qIRsSettingsGroup", {}, "Visual effect"},
         qIVisualEffectSetting::GetStaticMetaClass()},
    };
    for (const SRow& row : rows)
    {
        const qIMetaClass* meta = FindMetaClassById(row.m_oClass.m_uTypeId, false);
        ExpectRegisteredClass(meta, row.m_oClass);
        ASSERT_NE(meta, nullptr);
        EXPECT_FALSE(meta->IsAbstract());
        auto* group = static_cast<qIRsSettingsGroup*>(meta->CreateInstance());
        ASSERT_NE(group, nullptr) << row.m_oClass.m_pName;
        EXPECT_EQ(group->GetMetaClass(), meta);
        EXPECT_EQ(group->GetSettingsMetaClass(), row.m_pElement);
        meta->DeleteInstance(group);
    }
}

// The trail and beam entries of a visual-effect list make runtimes of their own kind.
TEST(EffectGroupRegistration, TrailAndBeamEntriesMakeTheirKinds)
{
    EnsureMetaStarted();
    struct SRow
    {
        qSExpectedClass m_oSettings;
        qSExpectedClass m_oRuntime;
    };
    const SRow rows[] = {
        {{"qCVisualEffectTrailSetting", 0x114F698Cu, "qIVisualEffectSetting", {}, "VFX Trail"},
         {"qCVisualEffectTrail", 0x114F6988u, "qIVisualEffect", {}, "Visual effect trail"}},
        {{"qCVisualEffectBeamSetting", 0x1246353Cu, "qIVisualEffectSetting", {}, "VFX Beam"},
         {"qCVisualEffectBeam", 0x124634FAu, "qIVisualEffect", {}, "Visual effect beam"}},
    };
    for (const SRow& row : rows)
    {
        const qIMetaClass* meta = FindMetaClassById(row.m_oSettings.m_uTypeId, false);
        ExpectRegisteredClass(meta, row.m_oSettings);
        ASSERT_NE(meta, nullptr);
        qCVisualEffectSettings group;
        group.AddSettings(static_cast<qIVisualEffectSetting*>(meta->CreateInstance()));
        qCVisualEffectRtPool pool;
        group.SyncRuntimePool(pool);
        ASSERT_EQ(pool.GetCount(), 1u);
        ExpectRegisteredClass(pool.GetRuntime(0)->GetMetaClass(), row.m_oRuntime);
    }
}
} // namespace
