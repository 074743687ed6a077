/*
 * Checks that effect classes are registered under the expected identity and that settings build
 * the matching runtimes. Each test starts the meta system, then walks a table of expected rows;
 * the first three find classes by numeric id, as a loader would, while the last starts from the
 * C++ types. Instances are made through the meta class, compared with it and released again. The
 * large identity table is filled by the Row template, which reads name, id and static meta class
 * from the C++ type and takes base, version and label from the row, so those three are checked
 * against handwritten values.
 */
#include "effects/BeamSettingsGroups.h"
#include "effects/TrailBeamVisualEffects.h"
#include "effects/beams/BeamEffect.h"
#include "effects/particles/ParticleLightRenderer.h"
#include "effects/particles/ParticleMeshRenderer.h"
#include "effects/particles/ParticleSubEffectRenderer.h"
#include "effects/framework/VisualEffect.h"
#include "effects/particles/VisualEffectParticle.h"
#include "effects/trails/RopeTrail3dObject.h"
#include "effects/trails/TrailEffect.h"
#include "effects/trails/TrailAppearanceEffectors.h"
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
    // Pairs the expected registration of a group with the meta class of the elements it should
    // offer.
    struct SRow
    {
        qSExpectedClass m_oClass;
        const qIMetaClass* m_pElement;
    };
    // The ids are written as literals, so a changed id constant shows up here as a failed lookup.
    // Stored data that names a class by id depends on these staying put.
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
        // This check does not stop the test by itself, so the assert after it guards the calls
        // through meta below.
        ExpectRegisteredClass(meta, row.m_oClass);
        ASSERT_NE(meta, nullptr);
        EXPECT_FALSE(meta->IsAbstract());
        // The cast relies on the base named in the row, qIRsSettingsGroup.
        auto* group = static_cast<qIRsSettingsGroup*>(meta->CreateInstance());
        ASSERT_NE(group, nullptr) << row.m_oClass.m_pName;
        EXPECT_EQ(group->GetMetaClass(), meta);
        // Compares meta class pointers, so the group must return the very object registered for
        // the element interface, not one that merely has the same name.
        EXPECT_EQ(group->GetSettingsMetaClass(), row.m_pElement);
        // The instance goes back through the meta class that made it.
        meta->DeleteInstance(group);
    }
}

// The trail and beam entries of a visual-effect list make runtimes of their own kind.
TEST(EffectGroupRegistration, TrailAndBeamEntriesMakeTheirKinds)
{
    EnsureMetaStarted();
    // Keeps both halves of a pair together: the settings class to look up and the runtime class it
    // must lead to.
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
        // The entry is made from the id alone and cast to the common interface, so the group sees
        // no concrete type and has to choose the runtime through the entry itself.
        group.AddSettings(static_cast<qIVisualEffectSetting*>(meta->CreateInstance()));
        qCVisualEffectRtPool pool;
        // The sync fills the empty pool from the group's entries: one entry in, one runtime out.
        // The count is asserted first because the next line reads index 0.
        group.SyncRuntimePool(pool);
        ASSERT_EQ(pool.GetCount(), 1u);
        // The runtime's class is taken from the live object and not looked up by id, which proves
        // what was really built.
        ExpectRegisteredClass(pool.GetRuntime(0)->GetMetaClass(), row.m_oRuntime);
    }
}
// Effect classes that so far have only their identity: every number agrees (constant, instance,
// meta class, registry key), and the base, abstract flag, display name and version are the class's.
struct SIdentityRow
{
    // Expected name, id, base, version and label, in the form ExpectRegisteredClass compares.
    qSExpectedClass m_oClass;
    bool m_bAbstract;
    // The class's own kTypeId, used for the lookup by id, for the registry key and as the id a new
    // instance must answer.
    u32 m_uConstant;
    // What the C++ type itself reports; the registry lookup must give this same pointer.
    const qIMetaClass* m_pStatic;
    // The type id a new instance answers (0 when none can be made), after checking its meta class.
    u32 (*m_pfnInstanceId)(const qIMetaClass*);
};

// Row stores the address of one instantiation per class, which lets a single loop create objects
// of many unrelated types. The cast to X is right only when meta belongs to X, as it does when
// both come from the same row.
template <class X>
u32 InstanceId(const qIMetaClass* meta)
{
    auto* object = static_cast<X*>(meta->CreateInstance());
    if (!object)
        return 0;
    // A non-fatal check, since GoogleTest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_EQ(object->GetMetaClass(), meta);
    // The id is read before the object is deleted.
    const u32 id = object->GetTypeId();
    meta->DeleteInstance(object);
    return id;
}

// Version defaults to 1.0 and label to null, so a row spells them out only where the class
// differs. For example, Row<qC3dBeamEffect>("qIRsRuntime", false) expects version 1.0 and no given
// label.
template <class X>
SIdentityRow Row(const char* base, bool abstract, qSClassVersion version = {1, 0}, const char* label = nullptr)
{
    return {{X::_GetClassName().GetData(), X::kTypeId, base, version, label}, abstract, X::kTypeId,
            X::GetStaticMetaClass(), &InstanceId<X>};
}

// Adding a class takes one row. Raising a class's version or changing its label or base means
// editing its row too, or this test fails.
TEST(EffectGroupRegistration, IdentityOnlyClassesMatchTheirRows)
{
    // Must come before the table, because each Row call already asks its class for the static meta
    // class.
    EnsureMetaStarted();
    // The two bases shared by the trail effector rows: this one for the settings classes, the next
    // for their runtimes.
    const char* trailSet = "qI3dTrailEffectorSetting";
    const char* trailFx = "qI3dTrailEffector";
    // Only the first four rows are abstract. The qI prefix does not decide it:
    // qITrailGraphic3dObject and qI3dMeshParticleRenderer are expected to be concrete.
    const SIdentityRow rows[] = {
        Row<qI3dTrailEmitterSetting>("qIRsSettings", true, {1, 5}),
        Row<qI3dTrailEmitter>("qIRsRuntime", true),
        Row<qI3dTrailEffectorSetting>("qIRsSettings", true),
        Row<qI3dTrailEffector>("qIRsRuntime", true),
        Row<qC3dTrailEffect>("qIRsRuntime", false),
        Row<qC3dTrailEffectSetting>("qIRsSettings", false, {1, 2}, "Trail setting"),
        Row<qC3dTrailEmitterStick>("qI3dTrailEmitter", false),
        Row<qC3dTrailEmitterStickSettings>("qI3dTrailEmitterSetting", false, {1, 2}, "Stick emitter"),
        Row<qC3dTrailEmitterPoint>("qI3dTrailEmitter", false),
        Row<qC3dTrailEmitterPointSettings>("qI3dTrailEmitterSetting", false, {1, 2}, "Point emitter"),
        Row<qC3dTrailEffectorGravityPoint>(trailFx, false),
        Row<qC3dTrailEffectorGravityPointSettings>(trailSet, false, {1, 0}, "Gravity point"),
        Row<qC3dTrailEffectorGravityAxis>(trailFx, false),
        Row<qC3dTrailEffectorGravityAxisSettings>(trailSet, false, {1, 0}, "Gravity axis"),
        Row<qC3dTrailEffectorRandomForce>(trailFx, false),
        Row<qC3dTrailEffectorRandomForceSettings>(trailSet, false, {1, 0}, "Random force"),
        Row<qC3dTrailEffectorConstantSpeed>(trailFx, false),
        Row<qC3dTrailEffectorConstantSpeedSetting>(trailSet, false, {1, 1}, "Constant speed"),
        Row<qC3dTrailEffectorSpeedNorm>(trailFx, false),
        Row<qC3dTrailEffectorSpeedNormSetting>(trailSet, false, {1, 0}, "Speed norm"),
        Row<qC3dTrailEffectorForceField>(trailFx, false),
        Row<qC3dTrailEffectorForceFieldSettings>(trailSet, false, {1, 0}, "Force field"),
        Row<qC3dTrailEffectorColorRamp>(trailFx, false),
        Row<qC3dTrailEffectorColorRampSettings>(trailSet, false, {1, 0}, "Color ramp"),
        Row<qC3dTrailEffectorSizeRamp>(trailFx, false),
        Row<qC3dTrailEffectorSizeRampSettings>(trailSet, false, {1, 0}, "Size ramp"),
        Row<qC3dTrailEffectorFadeWithAge>(trailFx, false),
        Row<qC3dTrailEffectorFadeWithAgeSettings>(trailSet, false, {1, 0}, "Fade with age"),
        Row<qC3dTrailEffectorAlphaRamp>(trailFx, false),
        Row<qC3dTrailEffectorAlphaRampSettings>(trailSet, false, {1, 0}, "Alpha ramp"),
        Row<qC3dTrailEffectorColorConstant>(trailFx, false),
        Row<qC3dTrailEffectorColorConstantSettings>(trailSet, false, {1, 0}, "Color constant"),
        Row<qC3dTrailEffectorNoise>(trailFx, false),
        Row<qC3dTrailEffectorNoiseSettings>(trailSet, false, {1, 1}, "Noise"),
        Row<qC3dTrailEffectorUvRamp>(trailFx, false),
        Row<qC3dTrailEffectorUvRampSettings>(trailSet, false, {1, 1}, "UV ramp"),
        Row<qC3dTrailEffectorSplineDraw>(trailFx, false),
        Row<qC3dTrailEffectorSplineDrawSettings>(trailSet, false, {1, 1}, "Smooth Draw (Obsolete)"),
        Row<qC3dTrailEffectorFadeTrailEnd>(trailFx, false),
        Row<qC3dTrailEffectorFadeTrailEndSettings>(trailSet, false, {1, 0}, "Fade begin and end"),
        Row<qITrailGraphic3dObject>("qI3dObject", false),
        Row<qCRopeTrail3dObject>("qITrailGraphic3dObject", false),
        Row<qCVisualEffectParticle>("qIVisualEffect", false, {1, 0}, "Visual effect particle"),
        Row<qCVisualEffectParticleSetting>("qIVisualEffectSetting", false, {1, 0}, "VFX Particle"),
        Row<qC3dBeamEffect>("qIRsRuntime", false),
        Row<qC3dBeamEffectSetting>("qIRsSettings", false, {1, 1}, "Beam setting"),
        Row<qC3dBillboardBeamRenderer>("qI3dBeamRenderer", false),
        Row<qC3dBillboardBeamRendererSetting>("qI3dBeamRendererSetting", false, {1, 0}, "Billboard"),
        Row<qC3dMeshBeamRenderer>("qI3dBeamRenderer", false),
        Row<qC3dMeshBeamRendererSetting>("qI3dBeamRendererSetting", false, {1, 1}, "Mesh"),
        Row<qC3dLightParticleRenderer>("qI3dParticleRenderer", false),
        Row<qC3dLightParticleRendererSettings>("qI3dParticleRendererSetting", false, {1, 2}, "Point light"),
        Row<qC3dSubParticleRenderer>("qI3dParticleRenderer", false),
        Row<qC3dSubParticleRendererSettings>("qI3dParticleRendererSetting", false, {1, 3}, "Sub particle Fx"),
        Row<qI3dMeshParticleRenderer>("qI3dParticleRenderer", false),
        Row<qI3dMeshParticleRendererSettings>("qI3dParticleRendererSetting", false, {1, 7}, "Mesh spawner renderer"),
    };
    for (const SIdentityRow& row : rows)
    {
        // Names the class in any failure below, since all rows share the same check lines.
        SCOPED_TRACE(row.m_oClass.m_pName);
        const qIMetaClass* meta = FindMetaClassById(row.m_uConstant, false);
        ExpectRegisteredClass(meta, row.m_oClass);
        ASSERT_NE(meta, nullptr);
        // Equal pointers rule out a second meta class registered under the same id.
        EXPECT_EQ(meta, row.m_pStatic);
        // For these classes the key is just the one id, so the lookup by key must agree with the
        // lookup by id.
        qSMetaTypeKey key;
        key.Append(row.m_uConstant);
        EXPECT_EQ(FindMetaClassByKey(key), meta);
        EXPECT_EQ(meta->IsAbstract(), row.m_bAbstract);
        // An abstract class yields no instance and so answers 0; a concrete one must answer its
        // own constant. qI3dTrailEmitter gives 0, qC3dTrailEffect its kTypeId.
        EXPECT_EQ(row.m_pfnInstanceId(meta), row.m_bAbstract ? 0u : row.m_uConstant);
    }
    // The obsolete spline draw stays loadable but is offered in no class list.
    EXPECT_TRUE(qC3dTrailEffectorSplineDrawSettings::GetStaticMetaClass()->HasFlags(MetaClass_Hidden));
    // The noise settings share the spline draw's base and serve as the counterexample: the hidden
    // flag belongs to the one class, not to the family.
    EXPECT_FALSE(qC3dTrailEffectorNoiseSettings::GetStaticMetaClass()->HasFlags(MetaClass_Hidden));
}

// A settings class makes a runtime of its own pair, ready to follow it.
TEST(EffectGroupRegistration, IdentityOnlySettingsMakeTheirRuntimes)
{
    EnsureMetaStarted();
    // Settings class first, expected runtime second. This is a sample: the two whole effects, one
    // emitter and one effector.
    const qIMetaClass* const pairs[][2] = {
        {qC3dTrailEffectSetting::GetStaticMetaClass(), qC3dTrailEffect::GetStaticMetaClass()},
        {qC3dBeamEffectSetting::GetStaticMetaClass(), qC3dBeamEffect::GetStaticMetaClass()},
        {qC3dTrailEmitterPointSettings::GetStaticMetaClass(), qC3dTrailEmitterPoint::GetStaticMetaClass()},
        {qC3dTrailEffectorFadeTrailEndSettings::GetStaticMetaClass(),
         qC3dTrailEffectorFadeTrailEnd::GetStaticMetaClass()},
    };
    for (const auto& pair : pairs)
    {
        SCOPED_TRACE(pair[0]->GetName().GetData());
        // Works for every pair because each settings class derives from qIRsSettings, directly or
        // through its emitter or effector base.
        auto* settings = static_cast<qIRsSettings*>(pair[0]->CreateInstance());
        ASSERT_NE(settings, nullptr);
        qIRsRuntime* runtime = settings->CreateRuntime();
        ASSERT_NE(runtime, nullptr);
        EXPECT_EQ(runtime->GetMetaClass(), pair[1]);
        // The runtime refers to this very settings object, not to a copy, so the settings must
        // outlive it.
        EXPECT_EQ(runtime->GetSettings(), settings);
        // The runtime goes first, while the settings it refers to still exist. The settings then
        // return to the meta class that created them.
        DisposeRsObject(runtime);
        pair[0]->DeleteInstance(settings);
    }
}
} // namespace
