/*
 * Checks the light classes: the world box of a directional light, the lists that lights join in a
 * graph's partition set, the render data each kind fills in, and the limits applied to sizes,
 * loaded values and edited fields. Tests about places and lists hang lights under the root of a
 * graph, while the others use lights on the stack without any graph. Lights made by Hang belong to
 * the graph, which deletes those still attached when it goes.
 */
#include "render/scenegraph/Light.h"

#include "maths/ValueTapeTestSupport.h"
#include "maths/Scalar.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Compares with a tolerance of 0.001, as the boxes have been through matrix arithmetic.
void ExpectBox(const qCBox3& box, qCVec3 min, qCVec3 max)
{
    const f32 e = 1e-3f;
    EXPECT_NEAR(box.m_v3Min.m_fX, min.m_fX, e);
    EXPECT_NEAR(box.m_v3Min.m_fY, min.m_fY, e);
    EXPECT_NEAR(box.m_v3Min.m_fZ, min.m_fZ, e);
    EXPECT_NEAR(box.m_v3Max.m_fX, max.m_fX, e);
    EXPECT_NEAR(box.m_v3Max.m_fY, max.m_fY, e);
    EXPECT_NEAR(box.m_v3Max.m_fZ, max.m_fZ, e);
}

qCQuaternion QuarterTurnAboutY()
{
    qCQuaternion q;
    q.SetFromAxisAngle(0.5f * kPi, qCVec3(0.0f, 1.0f, 0.0f));
    return q;
}
} // namespace

TEST(DirectionalLight, WorldBoxFollowsTheParentOnly)
{
    qCSceneGraph graph;
    qCBasic3dGraphNode parent;
    // Parent and light live on the stack, so both are marked as held before they enter the graph,
    // which would otherwise delete them.
    parent.SetHeldByOwner(true);
    graph.GetRoot().AddChild(&parent);
    qC3dDirectionalLight light;
    light.SetHeldByOwner(true);
    qCBox3 box;
    // Without a parent the identity places the box.
    ExpectBox(light.GetWorldBox(box), {-50, -50, 1}, {50, 50, 100});

    parent.AddChild(&light);
    graph.Execute(qSTime());
    ExpectBox(light.GetWorldBox(box), {-50, -50, 1}, {50, 50, 100});
    // The far side now comes from the light's range instead of 100. The default range equals the
    // near distance of 1, so the box becomes flat.
    light.m_bUseRangeAsFar = true;
    ExpectBox(light.GetWorldBox(box), {-50, -50, 1}, {50, 50, 1});
    light.m_bUseRangeAsFar = false;

    // The light's own rotation leaves the box; its parent's turns and moves it.
    light.SetRotation(QuarterTurnAboutY());
    graph.Execute(qSTime());
    ExpectBox(light.GetWorldBox(box), {-50, -50, 1}, {50, 50, 100});
    parent.SetRotation(QuarterTurnAboutY());
    parent.SetPosition(qCVec3(0.0f, 10.0f, 0.0f));
    graph.Execute(qSTime());
    // Called to refill the box; the result is read from the argument.
    light.GetWorldBox(box);
    // The quarter turn swaps the axes: the depth of 99, from 1 to 100, now lies along x and the
    // width of 100 along z.
    EXPECT_NEAR(box.m_v3Max.m_fX - box.m_v3Min.m_fX, 99.0f, 1e-3f);
    EXPECT_NEAR(box.m_v3Max.m_fZ - box.m_v3Min.m_fZ, 100.0f, 1e-3f);
    // The height is untouched by a turn about y: -50 moved up by 10.
    EXPECT_NEAR(box.m_v3Min.m_fY, -40.0f, 1e-3f);
    // The box covers 1 to 100 or -100 to -1 along x, depending on the sense of the turn. The sum
    // of its ends is 101 or -101, and the absolute value accepts both.
    EXPECT_NEAR(std::fabs(box.m_v3Min.m_fX + box.m_v3Max.m_fX), 101.0f, 1e-3f);
    parent.RemoveChild(&light);
    graph.GetRoot().RemoveChild(&parent);
}

namespace
{
class Lights : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    qCSceneGraph m_oGraph;
};

// Creates a light of the given kind and leaves it to the graph. A test may still delete it early,
// since a light that is deleted leaves its list by itself.
template <class T>
T* Hang(qCSceneGraph& graph)
{
    auto* light = new T;
    graph.GetRoot().AddChild(light);
    return light;
}

TEST_F(Lights, EachKindJoinsAndLeavesItsOwnList)
{
    auto& set = m_oGraph.GetPartitionSet();
    qC3dOmniLight* first = Hang<qC3dOmniLight>(m_oGraph);
    qC3dOmniLight* second = Hang<qC3dOmniLight>(m_oGraph);
    Hang<qC3dSpotLight>(m_oGraph);
    Hang<qC3dDirectionalLight>(m_oGraph);
    qC3dAmbientLight* ambient = Hang<qC3dAmbientLight>(m_oGraph);
    EXPECT_EQ(set.m_lOmniLights.GetCount(), 2u);
    EXPECT_EQ(set.m_lOmniLights.GetFirst(), second); // new lights at the head
    EXPECT_EQ(set.m_lSpotLights.GetCount(), 1u);
    EXPECT_EQ(set.m_lDirectionalLights.GetCount(), 1u);
    EXPECT_EQ(set.m_lAmbientLights.GetCount(), 1u);
    // Entering a graph marks a light as dirty, even before anything has moved it.
    EXPECT_TRUE(first->IsDirty());

    // The first-attached one goes: the other is head and tail.
    m_oGraph.GetRoot().RemoveChild(first);
    EXPECT_EQ(set.m_lOmniLights.GetCount(), 1u);
    EXPECT_EQ(set.m_lOmniLights.GetFirst(), second);
    EXPECT_EQ(set.m_lOmniLights.GetLast(), second);
    m_oGraph.GetRoot().AddChild(first);
    EXPECT_EQ(set.m_lOmniLights.GetCount(), 2u);
    // Deleted while attached: the destructor has to unlink the light from both the root and the
    // omni list.
    delete first;
    EXPECT_EQ(set.m_lOmniLights.GetCount(), 1u);

    // The only light of its kind goes: an empty list with the end marker and no tail.
    delete ambient;
    EXPECT_EQ(set.m_lAmbientLights.GetCount(), 0u);
    // The first entry of an empty list is the end marker and not null, so a walk has to stop at
    // GetEnd. GetLast does return null.
    EXPECT_EQ(set.m_lAmbientLights.GetFirst(), set.m_lAmbientLights.GetEnd());
    EXPECT_EQ(set.m_lAmbientLights.GetLast(), nullptr);
    // The graph deletes the rest, leaving the lists empty.
}

TEST_F(Lights, RecordsOfEachKind)
{
    qC3dAmbientLight ambient;
    qC3dDirectionalLight directional;
    qC3dSpotLight spot;
    qC3dOmniLight omni;
    // The order is that of the kind numbers, 0 for ambient up to 3 for omni, and the loop index is
    // compared with them directly.
    qC3dLightBase* lights[] = {&ambient, &directional, &spot, &omni};
    for (i32 kind = 0; kind < 4; ++kind)
    {
        qC3dLightBase& light = *lights[kind];
        EXPECT_EQ(light.GetLightKind(), kind);
        light.m_fAmbientIntensity = 0.25f;
        light.m_fDiffuseIntensity = 3.0f;
        light.m_cColor = qCColor(0.5f, 0.25f, 1.0f, 1.0f);
        light.m_bFlagH = true;
        light.m_uMaterialIndex = 200;
        light.m_iDrawOrder = -3;
        light.m_fRange = 9.0f;
        qSLightRenderData data;
        // A marker no light would write. A field that still holds -7 afterwards was left alone by
        // FillLightData for that kind.
        data.m_afDirectionalBox[0] = data.m_fFalloff = data.m_fSpotAngle = data.m_fDistMax = -7.0f;
        light.FillLightData(data);
        SCOPED_TRACE(kind);
        EXPECT_EQ(data.m_iKind, kind);
        EXPECT_EQ(data.m_fDiffuseIntensity, 3.0f);
        // The second intensity repeats the diffuse one; the ambient intensity of 0.25 does not
        // show up here.
        EXPECT_EQ(data.m_fSecondIntensity, 3.0f);
        EXPECT_EQ(data.m_cColor.m_fG, 0.25f);
        EXPECT_TRUE(data.m_bFlagH);
        EXPECT_EQ(data.m_uMaterialIndex, 200);
        EXPECT_EQ(data.m_iDrawOrder, -3);
        EXPECT_EQ(data.m_fRange, 9.0f);
        EXPECT_EQ(data.m_afDirectionalBox[0], kind == LightKind_Directional ? 100.0f : -7.0f);
        EXPECT_EQ(data.m_fSpotAngle, kind == LightKind_Spot ? 0.9817477f : -7.0f);
        EXPECT_EQ(data.m_fFalloff, kind == LightKind_Omni ? 2.0f : -7.0f);
        // Spot and omni lights both write a maximum distance, 20 by default; ambient and
        // directional lights leave the field untouched.
        EXPECT_EQ(data.m_fDistMax, kind >= LightKind_Spot ? 20.0f : -7.0f);
    }
    EXPECT_EQ(omni.m_uRenderPath, u32(LightRenderPath_ForwardAndDeferred));
    EXPECT_EQ(omni.m_uShadowParamC, 2u);
    EXPECT_EQ(omni.m_uShadowParamD, 1u);
}

TEST_F(Lights, ShapesOfDirectionalAndSpotLights)
{
    qC3dDirectionalLight light;
    light.m_bUseRangeAsFar = true;
    light.m_fRange = 40.0f;
    EXPECT_EQ(light.GetShadowBox().m_v3Max.m_fZ, 40.0f);
    EXPECT_EQ(light.GetShadowBox().m_v3Min, qCVec3(-50.0f, -50.0f, 1.0f));

    struct SCase
    {
        qCVec2 m_v2Size;
        f32 m_fWidth, m_fHeight;
    };
    // The width is raised to at least 1, and a NaN width also becomes 1. The height has no such
    // bound at 1, as the value 0.5 passes unchanged.
    const SCase cases[] = {{{0.0f, 50.0f}, 1.0f, 50.0f},
                           {{30.0f, 50.0f}, 30.0f, 50.0f},
                           {{-3.0f, 0.5f}, 1.0f, 0.5f},
                           {{std::nanf(""), 2.0f}, 1.0f, 2.0f}};
    for (const SCase& c : cases)
    {
        light.SetSize(c.m_v2Size);
        EXPECT_EQ(light.m_fWidth, c.m_fWidth);
        EXPECT_EQ(light.m_fHeight, c.m_fHeight);
    }

    qC3dSpotLight spot;
    EXPECT_NEAR(spot.GetBoundingRadius(), 32.398f, 1e-3f);
    const f32 c = std::cos(spot.m_fAngle);
    // With the default angle of about 0.98 the cosine is 0.5556, and 20 / (2 * 0.3087) gives the
    // 32.398 above.
    EXPECT_NEAR(spot.GetBoundingRadius(), spot.m_fDistMax / (2.0f * c * c), 1e-3f);
}

TEST_F(Lights, RenderPathAboveThreeFailsSerialize)
{
    for (u32 path : {0u, 3u, 4u, 0xFFFFFFFFu})
    {
        CValueTape tape;
        tape.m_bSaving = false;
        tape.PushUInt(path);
        qC3dOmniLight light;
        EXPECT_EQ(light.Serialize(tape), path <= 3) << path;
        // A value out of range makes Serialize return false, but the light is still left with a
        // valid path: both 4 and 0xFFFFFFFF end as 3.
        EXPECT_EQ(light.m_uRenderPath, path <= 3 ? path : 3u);
    }
    EXPECT_STREQ(GetLightRenderPathName(3), "Forward & Deferred");

    for (const char* name : {"qC3dLightBase", "qC3dAmbientLight", "qC3dDirectionalLight", "qC3dSpotLight",
                             "qC3dOmniLight"})
    {
        // The cast comes before the null check; casting a null pointer gives null, so the check
        // still works.
        const auto* meta = static_cast<const qCMetaClass*>(FindMetaClassByName(name));
        ASSERT_NE(meta, nullptr) << name;
        EXPECT_FALSE(meta->CanCopy()) << name;
    }
    EXPECT_EQ(FindMetaClassByName("qC3dOmniLight")->GetTypeId(), 0x16ACu);
}
} // namespace

namespace
{
TEST_F(Lights, OmniFieldsKeepTheirLowerBounds)
{
    // The constrained write is what the editor uses: a value at or below the bound becomes it.
    struct SCase
    {
        u32 m_uId;
        // A pointer to member lets one loop read back whichever field the id stands for.
        f32 qC3dOmniLight::*m_pField;
        f32 m_fGiven;
        f32 m_fStored;
    };
    const SCase cases[] = {
        {0x00275312u, &qC3dOmniLight::m_fDistMin, -4.0f, 0.0f}, {0x00275312u, &qC3dOmniLight::m_fDistMin, 3.0f, 3.0f},
        {0x00275313u, &qC3dOmniLight::m_fDistMax, -1.0f, 0.0f}, {0x00275313u, &qC3dOmniLight::m_fDistMax, 9.0f, 9.0f},
        {0x12C8C4B8u, &qC3dOmniLight::m_fFalloff, 0.0f, 0.1f},  {0x12C8C4B8u, &qC3dOmniLight::m_fFalloff, 1.5f, 1.5f},
    };
    const qIMetaClass* meta = qC3dOmniLight::GetStaticMetaClass();
    for (const SCase& c : cases)
    {
        auto* field = meta->FindAttributeById<qIMetaAttribute>(c.m_uId, false);
        ASSERT_NE(field, nullptr) << std::hex << c.m_uId;
        // A new light for each case, so that no value written by an earlier case can pass for a
        // result.
        qC3dOmniLight light;
        qCVariant given;
        ASSERT_TRUE(given.Assign(c.m_fGiven));
        ASSERT_TRUE(field->SetValueConstrained(&light, given)) << std::hex << c.m_uId;
        EXPECT_EQ(light.*c.m_pField, c.m_fStored) << std::hex << c.m_uId << " " << c.m_fGiven;
    }
    EXPECT_EQ(meta->FindAttributeById<qIMetaAttribute>(0x12C8C4B8u, false)->GetLabel(), "Falloff Control"_qs);
}
} // namespace
