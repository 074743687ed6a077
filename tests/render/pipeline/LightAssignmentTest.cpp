// Forward light records and their assignment to draws: the records each light kind fills, the
// store's copy and search operations, the light culling tests, the description sorts, and which
// lights a draw takes (order, reach, the limit of four and the light count of its variant key).
#include "render/pipeline/MaterialRenderPass.h"

#include "meta/MetaTestSupport.h"
#include "render/pipeline/culling/RenderCuller.h"
#include "render/pipeline/deferred/LightHarvester.h"
#include "render/pipeline/shadows/ShadowRenderLayer.h"
#include "render/scenegraph/Light.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Reads width bits of the key starting at the given bit. For a key of 0xA00000, bit 21 and width 3
// the shift leaves 5 and the mask 7 keeps it. The width must stay below 64 for the shift to be
// defined, and the result is cut to 32 bits.
u32 AssignedKeyField(u64 key, u32 bit, u32 width)
{
    return u32((key >> bit) & ((u64(1) << width) - 1));
}

// The record data of light placed by world (rows: axes, then position).
qSLightRenderData LightDataOf(const qC3dLightBase& light, const qCMatrix4& world)
{
    qSLightRenderData data = MakeDefaultLightRenderData();
    light.FillLightData(data);
    // Set after the light has filled the data, so the caller's matrix stands whatever the fill
    // wrote there.
    data.m_mWorld = world;
    return data;
}

qCMatrix4 PlacedAt(f32 x, f32 y, f32 z)
{
    qCMatrix4 m;
    m.SetTranslation(qCVec3(x, y, z));
    return m;
}

// Keeps the lights alive beside their records, because a record refers to its light by the plain
// pointer m_pLightNode.
struct SLightStore
{
    std::unique_ptr<qSForwardLightPools> m_pPools = std::make_unique<qSForwardLightPools>();
    std::vector<std::unique_ptr<qC3dLightBase>> m_vLights;

    qSForwardLightData& Omni(const qCVec3& at, f32 range)
    {
        auto* light = new qC3dOmniLight;
        m_vLights.emplace_back(light);
        // The range has to be set before LightDataOf runs, since the record is built from the
        // light's fields at that moment.
        light->m_fDistMax = range;
        return *m_pPools->AddOmni(*light, LightDataOf(*light, PlacedAt(at.m_fX, at.m_fY, at.m_fZ)));
    }
    qSForwardLightData& Ambient()
    {
        auto* light = new qC3dAmbientLight;
        m_vLights.emplace_back(light);
        return *m_pPools->AddAmbient(*light, LightDataOf(*light, qCMatrix4()));
    }
};

struct SAssignedLights
{
    u64 m_uKey = 0;
    qSLightAssignment m_oLights;
};

// Init ties the assignment to a key that starts at 0 and must come before Assign, which then picks
// the lights for the box. Fields of the key that no light sets therefore read as 0.
SAssignedLights AssignLightsTo(const qSForwardLightPools& pools, const f32* box, const qSMaterialPassSwitches& switches,
                   f32 specular = 1.0f)
{
    SAssignedLights out;
    out.m_oLights.Init(&out.m_uKey, true, nullptr, switches);
    out.m_oLights.Assign(pools, specular, box, switches);
    return out;
}

constexpr f32 kAssignedBox[6] = {-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
} // namespace

TEST(LightAssignmentTest, EachLightKindFillsItsOwnRecordFields)
{
    // A record before any fill.
    const qSForwardLightData blank;
    // These are the values that a kind leaves in place when it has no use for a field; the
    // distances 4 and 6 turn up again below for the ambient light, and the 4 for the directional
    // one.
    EXPECT_EQ(blank.m_fDiffuseIntensity, 0.0f);
    EXPECT_FALSE(blank.m_bInUse);
    EXPECT_EQ(blank.m_fMinDistance, 4.0f);
    EXPECT_EQ(blank.m_fMaxDistance, 6.0f);
    EXPECT_EQ(blank.m_vDirection, qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(blank.m_vUp, qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(blank.m_fBoxNear, 0.0f);
    EXPECT_EQ(blank.m_fBoxDepth, 0.0f);

    qSForwardLightPools pools;
    qC3dOmniLight omni;
    omni.m_fDistMin = 2.0f;
    omni.m_fDistMax = 9.0f;
    omni.m_cColor = qCColor(1.0f, 0.0f, 0.0f, 1.0f);
    omni.m_fSpecularIntensity = 0.25f;
    const qSForwardLightData& o = *pools.AddOmni(omni, LightDataOf(omni, PlacedAt(1.0f, 2.0f, 3.0f)));
    EXPECT_EQ(o.m_uKindCode, 0u);
    EXPECT_EQ(o.m_fMinDistance, 2.0f);
    EXPECT_EQ(o.m_fMaxDistance, 9.0f);
    EXPECT_EQ(o.m_vPosition, qCVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(o.m_cColor.m_fR, 1.0f);
    EXPECT_EQ(o.m_fDiffuseIntensity, 1.0f);
    // The specular intensity of the light ends up in factor 1 of the record.
    EXPECT_EQ(o.m_afFactors[1], 0.25f);
    EXPECT_EQ(o.m_pLightNode, &omni);
    EXPECT_TRUE(o.m_bInUse);
    EXPECT_FALSE(o.m_bHasShadow);
    EXPECT_EQ(o.m_vDirection, qCVec3(0.0f, 0.0f, 0.0f)) << "an omni light has no direction";
    EXPECT_EQ(o.m_vUp, qCVec3(0.0f, 0.0f, 0.0f));

    // Spot type codes by projection variant; the direction is the world Z row as it stands.
    const struct
    {
        u32 m_uVariant;
        u32 m_uCode;
    } spots[] = {{0, 1}, {1, 4}, {2, 5}, {7, 5}};
    qCMatrix4 stretched;
    // Makes the world Z row (0, 0, 2), so a normalised direction would show up as length 1.
    stretched.m_af[2][2] = 2.0f;
    for (const auto& c : spots)
    {
        qC3dSpotLight spot;
        spot.m_uSpotProjectionMode = c.m_uVariant;
        spot.m_fAngle = 0.5f;
        const qSForwardLightData& s = *pools.AddSpot(spot, LightDataOf(spot, stretched));
        EXPECT_EQ(s.m_uKindCode, c.m_uCode) << "variant " << c.m_uVariant;
        EXPECT_EQ(s.m_fHalfAngle, 0.5f);
        EXPECT_EQ(s.m_vDirection, qCVec3(0.0f, 0.0f, 2.0f)) << "not normalised";
        EXPECT_EQ(s.m_vUp, qCVec3(0.0f, 0.0f, 0.0f));
    }
    qC3dAmbientLight ambient;
    const qSForwardLightData& sky = *pools.AddAmbient(ambient, LightDataOf(ambient, qCMatrix4()));
    EXPECT_EQ(sky.m_uKindCode, 6u);
    // An ambient light has no reach of its own, so both distances keep the values of a blank
    // record.
    EXPECT_EQ(sky.m_fMinDistance, 4.0f);
    EXPECT_EQ(sky.m_fMaxDistance, 6.0f);

    // A directional light casting shadows: its shadow box (far from the range here) turned by its
    // own rotation (a quarter turn about y: light-space z becomes world x) and placed at its world
    // position; its far field is its own far distance.
    qC3dDirectionalLight sun;
    sun.m_bCastShadows = true;
    sun.m_uMode = 1;
    sun.m_fWidth = 4.0f;
    sun.m_fHeight = 2.0f;
    sun.m_fNear = 1.0f;
    sun.m_fFar = 5.0f;
    sun.m_bUseRangeAsFar = true;
    sun.m_fRange = 7.0f;
    // Sine and cosine of 45 degrees, which is half the quarter turn, as a quaternion needs them.
    const f32 half = std::sqrt(0.5f);
    sun.SetRotation(qCQuaternion(0.0f, half, 0.0f, half));
    const qSForwardLightData& d = *pools.AddDirectional(sun, LightDataOf(sun, PlacedAt(10.0f, 0.0f, 0.0f)));
    EXPECT_EQ(d.m_uKindCode, 2u);
    EXPECT_TRUE(d.m_bCastsShadow);
    EXPECT_EQ(d.m_uDirectionalMode, 1u);
    EXPECT_EQ(d.m_fBoxSize, 4.0f);
    EXPECT_EQ(d.m_fBoxNear, 1.0f);
    // The depth is m_fFar, 5, although the box below reaches to the range of 7; the two values are
    // taken from different fields of the light.
    EXPECT_EQ(d.m_fBoxDepth, 5.0f);
    // Direction and up come from the world matrix passed in, which is not turned. The light's own
    // rotation affects just the shadow box.
    EXPECT_EQ(d.m_vDirection, qCVec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(d.m_vUp, qCVec3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(d.m_fMinDistance, 4.0f);
    // In light space the box spans x -2 to 2 from the width 4, y -1 to 1 from the height 2, and z
    // 1 to 7 from near to range. The quarter turn lays light z along world x, and the position
    // adds 10, giving x 11 to 17; the width ends up along world z.
    const f32 expected[6] = {11.0f, -1.0f, -2.0f, 17.0f, 1.0f, 2.0f};
    // Compared with a tolerance because the rotation goes through a rounded square root.
    for (u32 i = 0; i < 6; ++i)
        EXPECT_NEAR(d.m_afBox[i], expected[i], 1e-5f) << "box value " << i;
    // Without shadow: no box, whatever its extent flag.
    sun.m_bCastShadows = false;
    sun.m_bFlagG = true;
    const qSForwardLightData& open = *pools.AddDirectional(sun, LightDataOf(sun, PlacedAt(10.0f, 0.0f, 0.0f)));
    EXPECT_FALSE(open.m_bCastsShadow);
    // Value 3 is the largest x of the box, 17 in the shadowed record above.
    EXPECT_EQ(open.m_afBox[3], 0.0f);
    // One omni, four spot, one ambient and two directional records. Adding the same sun twice
    // makes two records, as the store does not merge them.
    EXPECT_EQ(pools.GetTotalCount(), 8u);
}

TEST(LightAssignmentTest, StoreCopiesFindsAndResets)
{
    auto pools = std::make_unique<qSForwardLightPools>();
    qC3dSpotLight spot;
    qC3dDirectionalLight sun;
    pools->AddSpot(spot, LightDataOf(spot, qCMatrix4()));
    qSForwardLightData* first = pools->AddDirectional(sun, LightDataOf(sun, qCMatrix4()));
    EXPECT_EQ(pools->FindSpot(&spot), &pools->m_aaLights[qSForwardLightPools::Pool_Spot][0]);
    // The search goes by the address of the light within the spot pool, so a light of another kind
    // is not found there.
    EXPECT_EQ(pools->FindSpot(&sun), nullptr);
    EXPECT_EQ(pools->FindDirectional(&sun), first);
    // A fresh record has m_bHasShadow false, and that flag is what this search looks for.
    EXPECT_EQ(pools->FindShadowedDirectional(), nullptr);
    first->m_bHasShadow = true;
    // A recognisable value that is followed through the record copy, the copy of the whole store
    // and the reset.
    first->m_fBoxDepth = 42.0f;
    const qSForwardLightData* copy = pools->AddDirectionalCopy(*first);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_fBoxDepth, 42.0f);
    EXPECT_EQ(copy->m_pLightNode, &sun);
    // The copy carries the shadow flag and the light pointer too, so both searches now have two
    // matches and must settle on the earlier one.
    EXPECT_EQ(pools->FindShadowedDirectional(), first);
    EXPECT_EQ(pools->FindDirectional(&sun), first) << "the first of two records of one light";

    // Records beyond the counts travel with a copy; a reset keeps the records' contents.
    pools->m_aaLights[qSForwardLightPools::Pool_Omni][127].m_fMaxDistance = 7.0f;
    pools->m_uRejected = 3;
    auto other = std::make_unique<qSForwardLightPools>();
    // The top bit of m_uRejected is separate from the count in the lower 31 bits. The copy takes
    // over the 3 and leaves the target's own top bit set.
    other->m_uRejected = 0x80000000u;
    other->CopyFrom(*pools);
    EXPECT_EQ(other->m_aaLights[qSForwardLightPools::Pool_Omni][127].m_fMaxDistance, 7.0f);
    EXPECT_EQ(other->m_auCounts[qSForwardLightPools::Pool_Directional], 2u);
    EXPECT_EQ(other->m_uRejected, 0x80000003u) << "the copy keeps its own copy bit";
    other->Reset();
    EXPECT_EQ(other->GetTotalCount(), 0u);
    // Masks out the top bit, so the check covers the count alone.
    EXPECT_EQ(other->m_uRejected & 0x7FFFFFFFu, 0u);
    // The count is 0 but record 1 still holds its 42, so code that takes a record again after a
    // reset cannot expect a blank one from the reset itself.
    EXPECT_EQ(other->m_aaLights[qSForwardLightPools::Pool_Directional][1].m_fBoxDepth, 42.0f);
}

TEST(LightAssignmentTest, LightCountOfEmptyCulledDisabledAndFullStores)
{
    qSMaterialPassSwitches switches;
    SLightStore store;
    // Bits 21 to 23 hold a light count code. Values up to 4 are real counts, while 5, 6 and 7 mark
    // special states that appear in turn below.
    EXPECT_EQ(AssignedKeyField(AssignLightsTo(*store.m_pPools, kAssignedBox, switches).m_uKey, 21, 3), 6u) << "no light at all";
    // Lights that existed but were rejected give a count of 0, which keeps this case apart from
    // the 6 of a scene without lights.
    store.m_pPools->m_uRejected = 2;
    EXPECT_EQ(AssignedKeyField(AssignLightsTo(*store.m_pPools, kAssignedBox, switches).m_uKey, 21, 3), 0u) << "all culled";

    // The box ends at x 1, so the fifth light at x 4 is 3 away, right at its range.
    for (int i = 0; i < 5; ++i)
        store.Omni(qCVec3(f32(i), 0.0f, 0.0f), 3.0f);
    store.Ambient();
    SAssignedLights on = AssignLightsTo(*store.m_pPools, kAssignedBox, switches);
    // With the stop switched on, the code 5 reports more lights than the limit while the slots
    // still hold just the first four. A reader of the key must not take 5 as a number of slots.
    EXPECT_EQ(AssignedKeyField(on.m_uKey, 21, 3), 5u);
    EXPECT_EQ(on.m_oLights.GetCount(), 4u);
    for (u32 i = 0; i < 4; ++i)
        EXPECT_EQ(on.m_oLights.m_apSlots[i], &store.m_pPools->m_aaLights[0][i]) << "slot " << i;

    switches.m_bStopAtLightLimit = false;
    SAssignedLights off = AssignLightsTo(*store.m_pPools, kAssignedBox, switches);
    EXPECT_EQ(AssignedKeyField(off.m_uKey, 21, 3), 4u) << "the fifth omni and the ambient light left out";
    EXPECT_EQ(off.m_oLights.m_apSlots[3], &store.m_pPools->m_aaLights[0][3]);
    // The three bits from 36 hold the kind code of slot 3. The ambient light would give 6 here, so
    // 0 shows that it did not displace an omni light.
    EXPECT_EQ(AssignedKeyField(off.m_uKey, 36, 3), 0u) << "slot 3 is an omni light";

    // Forcing the light mode overrides the count with code 7, in the key and in the low bits of
    // the state word alike.
    switches.m_bForceLightMode = true;
    SAssignedLights disabled = AssignLightsTo(*store.m_pPools, kAssignedBox, switches);
    EXPECT_EQ(AssignedKeyField(disabled.m_uKey, 21, 3), 7u);
    EXPECT_EQ(disabled.m_oLights.m_uState, DrawLightMode_Shadows | 7u);
    // Replaces the 7 by the code for no light in both places and leaves the shadow flag of the
    // state word as it was.
    disabled.m_oLights.SetUnlit();
    EXPECT_EQ(AssignedKeyField(disabled.m_uKey, 21, 3), 6u);
    EXPECT_EQ(disabled.m_oLights.m_uState, DrawLightMode_Shadows | 6u);
}

TEST(LightAssignmentTest, OmniFirstThenSpotDirectionalAndAmbientWithTheirKeyFields)
{
    qSMaterialPassSwitches switches;
    SLightStore store;
    qSForwardLightPools& pools = *store.m_pPools;
    // Takes a bare record and fills it by hand, without a light behind it. The spot stands 2 in
    // front of the box face at z -1 and points at it, well inside its distance of 5.
    qSForwardLightData& spot = *pools.Take(qSForwardLightPools::Pool_Spot);
    spot.m_uKindCode = 4;
    spot.m_vPosition = qCVec3(0.0f, 0.0f, -3.0f);
    spot.m_vDirection = qCVec3(0.0f, 0.0f, 1.0f);
    spot.m_fMaxDistance = 5.0f;
    spot.m_fHalfAngle = 0.5f;
    spot.m_afFactors[1] = 0.0f; // no specular of its own
    qSForwardLightData& sun = *pools.Take(qSForwardLightPools::Pool_Directional);
    sun.m_uKindCode = 2;
    sun.m_bHasShadow = true;
    // The ambient and omni lights are added last on purpose of the check: slots follow the kind of
    // light and not the order of adding.
    store.Ambient();
    store.Omni(qCVec3(0.0f, 2.0f, 0.0f), 2.0f);
    SAssignedLights a = AssignLightsTo(pools, kAssignedBox, switches);
    EXPECT_EQ(AssignedKeyField(a.m_uKey, 21, 3), 4u);
    EXPECT_EQ(a.m_oLights.m_apSlots[0], &pools.m_aaLights[0][0]);
    EXPECT_EQ(a.m_oLights.m_apSlots[1], &spot);
    EXPECT_EQ(a.m_oLights.m_apSlots[2], &sun);
    // Each slot has four bits from bit 24 on: the kind code in the lower three and specular in the
    // fourth. Omni is 0 + 8, the spot 4 + 0 as its own specular is zero, the sun 2 + 8 and the
    // ambient light 6 + 8.
    EXPECT_EQ(AssignedKeyField(a.m_uKey, 24, 4), 0x8u) << "omni, specular";
    EXPECT_EQ(AssignedKeyField(a.m_uKey, 28, 4), 0x4u) << "spot variant 1, no specular";
    EXPECT_EQ(AssignedKeyField(a.m_uKey, 32, 4), 0xAu) << "directional, specular";
    EXPECT_EQ(AssignedKeyField(a.m_uKey, 36, 4), 0xEu) << "ambient, specular";
    // The sun sits in slot 2, and bit 2 of the key is the one that is set.
    EXPECT_EQ(AssignedKeyField(a.m_uKey, 0, 4), 0x4u) << "the sun's shadow";
    EXPECT_EQ(a.m_oLights.m_uState,
              u32(DrawLightMode_Shadows | DrawLightMode_Weighted | DrawLightMode_Directed) | 4u);

    // A material without specular leaves every specular bit and bit 30 clear; no shadows switch,
    // no shadow bits.
    switches.m_bShadows = false;
    SAssignedLights dull = AssignLightsTo(pools, kAssignedBox, switches, 0.0f);
    // Bits 27, 31, 35 and 39 are the specular bits of the four slots; the combined value is 0 only
    // if each is clear.
    EXPECT_EQ(AssignedKeyField(dull.m_uKey, 27, 1) | AssignedKeyField(dull.m_uKey, 31, 1) | AssignedKeyField(dull.m_uKey, 35, 1) |
                  AssignedKeyField(dull.m_uKey, 39, 1),
              0u);
    EXPECT_EQ(dull.m_oLights.m_uState & DrawLightMode_Weighted, 0u);
    EXPECT_EQ(AssignedKeyField(dull.m_uKey, 0, 4), 0u);

    // Same lights, same state: equal; another count orders by the state word.
    EXPECT_EQ(qSLightAssignment::Compare(a.m_oLights, AssignLightsTo(pools, kAssignedBox, qSMaterialPassSwitches()).m_oLights), 0);
    // Both hold the same four lights, so the difference must come from the flags in the state
    // word, where the weighted flag is missing without specular.
    EXPECT_NE(qSLightAssignment::Compare(a.m_oLights, dull.m_oLights), 0);
}

TEST(LightAssignmentTest, SpotAndDirectionalReach)
{
    qSMaterialPassSwitches switches;
    auto pools = std::make_unique<qSForwardLightPools>();
    qSForwardLightData& spot = *pools->Take(qSForwardLightPools::Pool_Spot);
    spot.m_vDirection = qCVec3(1.0f, 0.0f, 0.0f);
    spot.m_fMaxDistance = 10.0f;
    spot.m_fHalfAngle = 0.7853982f; // a sphere of radius 10 centred at (10, 0, 0)
    // The boxes tried here are single points on the x axis. Those at 19.5 and 0.5 are 9.5 from the
    // sphere's centre at x 10 and count as reached; those at 20.5 and -0.5 are 10.5 away and do
    // not.
    const struct
    {
        f32 m_fX;
        bool m_bReached;
    } spots[] = {{19.5f, true}, {20.5f, false}, {0.5f, true}, {-0.5f, false}};
    for (const auto& c : spots)
    {
        const f32 box[6] = {c.m_fX, 0.0f, 0.0f, c.m_fX, 0.0f, 0.0f};
        EXPECT_EQ(AssignLightsTo(*pools, box, switches).m_oLights.GetCount(), c.m_bReached ? 1u : 0u) << "x " << c.m_fX;
    }
    // A corner beyond the sphere though within k on each axis.
    const f32 corner[6] = {17.5f, 7.5f, 0.0f, 18.0f, 8.0f, 0.0f};
    // The nearest corner is 7.5 from the centre in both x and y, about 10.6 in a straight line,
    // which exceeds the radius of 10. A test of each axis by itself would wrongly accept it.
    EXPECT_EQ(AssignLightsTo(*pools, corner, switches).m_oLights.GetCount(), 0u);

    // Removes the spot light, which would otherwise reach the boxes below and add to their counts.
    pools->Reset();
    qSForwardLightData& sun = *pools->Take(qSForwardLightPools::Pool_Directional);
    sun.m_bCastsShadow = true;
    const f32 shadowBox[6] = {0.0f, 0.0f, 0.0f, 2.0f, 2.0f, 2.0f};
    std::copy(shadowBox, shadowBox + 6, sun.m_afBox);
    // Meets the shadow box in the single point (2, 2, 2), which counts as reached because the
    // bounds are inclusive.
    const f32 touching[6] = {2.0f, 2.0f, 2.0f, 3.0f, 3.0f, 3.0f};
    // Overlaps in y and z but leaves a gap of 0.5 in x; one separated axis is enough to leave the
    // light out.
    const f32 apart[6] = {2.5f, 0.0f, 0.0f, 3.0f, 1.0f, 1.0f};
    EXPECT_EQ(AssignLightsTo(*pools, touching, switches).m_oLights.GetCount(), 1u);
    EXPECT_EQ(AssignLightsTo(*pools, apart, switches).m_oLights.GetCount(), 0u);
    // Without shadow casting the box is not consulted, so the same distant draw now takes the
    // light.
    sun.m_bCastsShadow = false;
    EXPECT_EQ(AssignLightsTo(*pools, apart, switches).m_oLights.GetCount(), 1u);
}

namespace
{
// Records the last query and answers with m_bCull.
class CRecordingLightCuller : public qIRenderCuller
{
public:
    void Prepare(const qCMatrix4&, const qSPlaneList&, const qCVec3&, f32, f32, bool) override {}
    bool IsBoxCulled(const qCBox3& box) const override
    {
        m_oBox = box;
        // Names the shape of the last query, so a test can tell which method was used. The
        // recorded members are mutable because the queries are const.
        m_sAsked = "box";
        return m_bCull;
    }
    bool IsConeCulled(const qCVec3& apex, const qCVec3& axis, f32 height, f32 halfAngle) const override
    {
        m_vPoint = apex;
        m_vAxis = axis;
        m_fLength = height;
        m_fAngle = halfAngle;
        m_sAsked = "cone";
        return m_bCull;
    }
    bool IsSphereCulled(const qCVec3& centre, f32 radius) const override
    {
        m_vPoint = centre;
        m_fLength = radius;
        m_sAsked = "sphere";
        return m_bCull;
    }
    bool VisitVisible(qIPartitioning*, qIPartitioningTraverser*, qSPartitioningVisitor*) override { return false; }

    // Culls by default, so an answer of not culled from the harvester means that the culler was
    // not asked.
    bool m_bCull = true;
    mutable qCBox3 m_oBox;
    mutable qCVec3 m_vPoint, m_vAxis;
    mutable f32 m_fLength = 0.0f, m_fAngle = 0.0f;
    mutable std::string m_sAsked;
};
} // namespace

TEST(LightAssignmentTest, CullingTestsAskTheCullerWithTheLightsShapes)
{
    EnsureMetaStarted();
    qCSceneGraph graph;
    CRecordingLightCuller culler;
    qCLightHarvester harvester;
    auto* omni = new qC3dOmniLight;
    auto* spot = new qC3dSpotLight;
    auto* sun = new qC3dDirectionalLight;
    for (qC3dLightBase* light : {static_cast<qC3dLightBase*>(omni), static_cast<qC3dLightBase*>(spot),
                                 static_cast<qC3dLightBase*>(sun)})
        graph.GetRoot().AddChild(light);
    omni->SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    omni->m_fDistMax = 6.0f;
    spot->m_fDistMax = 8.0f;
    spot->m_fAngle = 0.3f;
    // Comes after the position is set, so the culling tests below work with up-to-date world data.
    graph.UpdateDirtyNodes();
    EXPECT_FALSE(harvester.IsOmniCulled(*omni)) << "no culler: nothing is culled";
    harvester.m_pCuller = &culler;

    EXPECT_TRUE(harvester.IsOmniCulled(*omni));
    EXPECT_EQ(culler.m_sAsked, "sphere");
    // The sphere sits at the light's position and has m_fDistMax as its radius.
    EXPECT_EQ(culler.m_vPoint, qCVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(culler.m_fLength, 6.0f);
    EXPECT_TRUE(harvester.IsSpotCulled(*spot));
    EXPECT_EQ(culler.m_sAsked, "cone");
    // The spot was never turned, so its cone runs along z. The height is m_fDistMax, and the angle
    // reaches the culler unchanged.
    EXPECT_EQ(culler.m_vAxis, qCVec3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(culler.m_fLength, 8.0f);
    EXPECT_EQ(culler.m_fAngle, 0.3f);
    // A directional light is held to its box only in mode 0 and when lit only in its extent; its
    // shadows do not decide.
    const struct
    {
        bool m_bFlagG;
        u32 m_uMode;
        bool m_bShadows;
        bool m_bAsked;
    } suns[] = {{false, 0, true, false}, {true, 1, false, false}, {true, 1, true, false}, {true, 0, false, true}};
    for (const auto& c : suns)
    {
        sun->m_bFlagG = c.m_bFlagG;
        sun->m_uMode = c.m_uMode;
        sun->m_bCastShadows = c.m_bShadows;
        // Without this the text of the previous query would remain, and an empty text could not
        // show that no query was made.
        culler.m_sAsked.clear();
        EXPECT_EQ(harvester.IsDirectionalShadowCulled(*sun), c.m_bAsked) << "extent " << c.m_bFlagG << ", mode " << c.m_uMode;
        EXPECT_EQ(culler.m_sAsked, c.m_bAsked ? "box" : "");
    }
}

TEST(LightAssignmentTest, DescriptionSorts)
{
    qCTVector<qSLightDescription> lights;
    const struct
    {
        // The orders are signed bytes, with the lowest possible value among them. Compared as
        // unsigned, -128 and -2 would become 128 and 254 and sort behind 3.
        i8 m_iOrder;
        f32 m_fIntensity;
    } values[] = {{3, 0.5f}, {-2, 2.0f}, {0, 1.0f}, {-128, 0.25f}};
    for (const auto& v : values)
    {
        qSLightDescription* light = lights.AppendDefault();
        light->m_iDrawOrder = v.m_iOrder;
        light->m_oData.m_fDiffuseIntensity = v.m_fIntensity;
    }
    // Lowest order first.
    qCLightHarvester::SortDescriptionsByOrder(lights);
    std::vector<int> orders;
    for (const qSLightDescription& light : lights)
        orders.push_back(light.m_iDrawOrder);
    EXPECT_EQ(orders, (std::vector<int>{-128, -2, 0, 3}));
    // Highest intensity first, the opposite direction to the order sort. The list arrives as 0.25,
    // 2, 1, 0.5 from the sort above, so it really has to be rearranged.
    qCLightHarvester::SortDescriptionsByIntensity(lights);
    std::vector<f32> intensities;
    for (const qSLightDescription& light : lights)
        intensities.push_back(light.m_oData.m_fDiffuseIntensity);
    EXPECT_EQ(intensities, (std::vector<f32>{2.0f, 1.0f, 0.5f, 0.25f}));
}

TEST(LightAssignmentTest, ShadowQualityIsTheLightsSettingOrTheRenderersDefault)
{
    // The renderer's default shadow quality starts at 0; the engine's shader quality (1 at start,
    // raised to 3 here) is not read.
    qSShadowRenderSwitches& switches = GetShadowRenderSwitches();
    EXPECT_EQ(switches.m_uDefaultShadowQuality, 0u);
    const u32 engineQuality = GetEngineShadowQuality();
    const u8 defaultQuality = switches.m_uDefaultShadowQuality;
    // No expected quality is 3, so a record that read the engine's setting would fail in each
    // case.
    SetEngineShadowQuality(3);
    const struct
    {
        u32 m_uSetting;
        u8 m_uDefault;
        u32 m_uQuality;
    } cases[] = {{0, 1, 0}, {1, 0, 1}, {2, 0, 0}, {7, 0, 0}, {2, 1, 1}, {7, 1, 1}};
    qSForwardLightPools pools;
    for (const auto& c : cases)
    {
        // The default must be in place before the light is added, because the quality is settled
        // when the record is filled.
        switches.m_uDefaultShadowQuality = c.m_uDefault;
        qC3dOmniLight omni;
        omni.m_uShadowParamC = c.m_uSetting;
        EXPECT_EQ(pools.AddOmni(omni, LightDataOf(omni, qCMatrix4()))->m_uShadowQuality, c.m_uQuality)
            << "setting " << c.m_uSetting << ", default " << u32(c.m_uDefault);
    }
    // Puts both settings back for the tests that run later in the same process; the check for 0 at
    // the start of this test relies on that as well.
    switches.m_uDefaultShadowQuality = defaultQuality;
    SetEngineShadowQuality(engineQuality);
}
