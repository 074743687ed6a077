// Light components and light objects: the values they derive for their scene light, old data,
// the shadow-mask stack, when the light exists and shows, and the visibility rules of the
// placed lights.
#include "game_objects/BaseLightGo.h"

#include "game_objects/DebugDrawTestSupport.h"

#include "game_framework/Game.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "maths/OBox.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectText.h"
#include "serialisation/RecordingSerializerTestSupport.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Builds a bare float record of kind 'F' with no label. Tests append these to saved records to
// imitate fields that an older class version wrote.
CRecord LightFloatRecord(f32 value)
{
    CRecord r;
    r.m_cKind = 'F';
    r.m_fValue = value;
    return r;
}

// Records what the object serialises under the root name "Root", the name LoadLightData uses to
// read it back. Failure is reported with EXPECT because ASSERT cannot be used in a function that
// returns a value; whatever was recorded by then is still returned.
CRecords SaveLightData(qISerializable& object)
{
    CRecords records;
    CRecordingSaver saver(records);
    EXPECT_TRUE(saver.SerializeRoot(&object, "Root"));
    return records;
}

// Reads the object as if just one class, typeId, had been stored at version 1.minor. Passing a
// base class id ages the base part alone, so each test picks the layer of the hierarchy it wants
// old. The result is returned so that callers can ASSERT on it.
bool LoadLightData(qISerializable& object, const CRecords& records, u32 typeId, u32 minor)
{
    CRecordingLoader loader(records);
    // Must be set before SerializeRoot, because the version decides which fields the class expects
    // to find in the records.
    loader.m_FileVersions[typeId] = {1, minor};
    return loader.SerializeRoot(&object, "Root");
}

// The masks differ in extent alone, so a test can tell which one is applied by reading m_fExtent.
qC3dLightBase::qSShadowMask LightMask(f32 extent)
{
    qC3dLightBase::qSShadowMask mask;
    mask.m_v3Direction = qCVec3(0.0f, -1.0f, 0.0f);
    mask.m_fExtent = extent;
    return mask;
}

// Runs components without a light object around them, against a scene the fixture owns. The
// components are locals of the test bodies and die before m_oScene does; those that entered the
// scene call OnExitScene first.
class LightComponents : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    // The component enters m_oScene as a light object's would.
    void Enter(qCGoCptLightBase& component)
    {
        // The scene has to be known before OnEnterScene, since entering is what can put the
        // component's light into that scene's graph. The component gets no game here.
        component.SetGameAndScene(nullptr, &m_oScene);
        component.OnEnterScene();
    }
    const qSScenePartitionSet& Lists() { return m_oScene.GetSceneGraph().GetPartitionSet(); }

    qCGameScene m_oScene;
};

// Radius and falloff form a band: minimum = radius - falloff, maximum = radius + falloff, and the
// range equals the maximum. An untouched component has radius 5 and no falloff, so all three are
// 5; a falloff of 2 gives 3 and 7. SetFalloff returns the new minimum.
TEST_F(LightComponents, OmniDerivesDistancesAndPlace)
{
    qCGoCptOmniLight omni;
    // Taken once and read again after later setter calls, so the checks show that the setters
    // write into this very light object.
    qC3dOmniLight& light = omni.GetOmniLight();
    omni.PrepareLight();
    EXPECT_EQ(light.m_fDistMin, 5.0f);
    EXPECT_EQ(light.m_fDistMax, 5.0f);
    EXPECT_EQ(light.m_fRange, 5.0f);
    EXPECT_EQ(omni.SetFalloff(2.0f), 3.0f);
    EXPECT_EQ(light.m_fRange, 7.0f);

    // Position and offset are stored apart: 10 and 1 add up to 11 on the light while the stored
    // position stays 10, so setting the offset again cannot pile up.
    omni.SetPosition(qCVec3(10.0f, 0.0f, 0.0f));
    omni.SetPosOffset(qCVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(light.GetTranslation(), qCVec3(11.0f, 0.0f, 0.0f));
    EXPECT_EQ(omni.GetStoredPosition(), qCVec3(10.0f, 0.0f, 0.0f));

    // Reflected properties reach the same setters.
    const qIMetaClass* meta = qCGoCptOmniLight::GetStaticMetaClass();
    // The lookup goes by numeric id, so a changed id fails here, and the hexadecimal output names
    // the one that was not found.
    for (u32 id : {0x00409843u, 0x004097FCu, 0x004097FEu, 0x0133D753u})
        EXPECT_NE(meta->FindPropertyById(id, false), nullptr) << std::hex << id;
}

// Old data held a minimum and a maximum distance; loading turns them into their midpoint and half
// their difference. For the omni, 2 and 8 give radius (2 + 8) / 2 = 5 and falloff (8 - 2) / 2 = 3;
// for the spot, 4 and 6 give 5 and 1.
TEST_F(LightComponents, OldDistancesBecomeRadiusAndFalloff)
{
    // The base part as an ambient component writes it, then each class's own old fields.
    qCGoCptAmbientLight ambient;
    // An ambient component can lend its records because nothing follows the light base's fields in
    // them, so the fields of another light class can be appended directly.
    const CRecords base = SaveLightData(ambient);

    CRecords omniData = base;
    // Minimum, maximum, then x, y and z of the position offset: the 0.5 has to come out as the
    // offset's x.
    for (f32 v : {2.0f, 8.0f, 0.5f, 0.0f, 0.0f})
        omniData.push_back(LightFloatRecord(v));
    qCGoCptOmniLight omni;
    ASSERT_TRUE(LoadLightData(omni, omniData, qCGoCptOmniLight::kTypeId, 1));
    EXPECT_EQ(omni.m_fRadius, 5.0f);
    EXPECT_EQ(omni.m_fFalloff, 3.0f);
    EXPECT_EQ(omni.m_v3PosOffset, qCVec3(0.5f, 0.0f, 0.0f));

    // Spot 1.0: angles, minimum and maximum, three dropped floats, the first projection flag.
    CRecords spotData = base;
    // The three 9s have to be consumed even though their values are dropped, or the flag after
    // them would be read from the wrong record.
    for (f32 v : {0.1f, 0.5f, 4.0f, 6.0f, 9.0f, 9.0f, 9.0f})
        spotData.push_back(LightFloatRecord(v));
    spotData.push_back(MakeRecordU('B', 1));
    qCGoCptSpotLight spot;
    ASSERT_TRUE(LoadLightData(spot, spotData, qCGoCptSpotLight::kTypeId, 1));
    EXPECT_EQ(spot.m_fDistance, 5.0f);
    EXPECT_EQ(spot.m_fDistanceFalloff, 1.0f);
    EXPECT_TRUE(spot.m_abProjection[0]);

    // Everything written reads back.
    qCGoCptSpotLight again;
    // The upgraded spot was saved in the current layout, so it is read at the current minor
    // version. The 0.5 is the second angle of the old data, which has now survived both the
    // upgrade and the round trip.
    ASSERT_TRUE(LoadLightData(again, SaveLightData(spot), qCGoCptSpotLight::kTypeId, qCGoCptSpotLight::kVersionMinor));
    EXPECT_EQ(again.m_fAngleMax, 0.5f);
    EXPECT_EQ(again.m_fDistance, 5.0f);
}

// Reads the light base's fields at minor 17 and at minor 1. The saved values differ on purpose
// from what the old path must give: specular power is written as 3 but must read as 10 at version
// 1, so a value leaking through from newer fields would show.
TEST_F(LightComponents, BaseVersionGates)
{
    qCGoCptAmbientLight written;
    written.m_fShadowParamB = 4.0f;
    written.m_fSpecularPower = 3.0f;
    const CRecords current = SaveLightData(written);
    qCGoCptAmbientLight read;
    ASSERT_TRUE(LoadLightData(read, current, qCGoCptLightBase::kTypeId, 17));
    EXPECT_EQ(read.m_fShadowParamB, 4.0f);

    // Version 1: colour, visible, ambient, diffuse only; old specular values.
    CRecords old = SaveLightData(written);
    // The light base writes 17 records at 1.17, the colour's four first.
    const size_t baseEnd = old.size() - 17;
    // Guards the hand count of 17. If the light base gains or loses a record, the index no longer
    // falls on the colour's first component and the test stops here instead of cutting in the
    // wrong place.
    ASSERT_EQ(old[baseEnd].m_sLabel, "r");
    // Keeps everything before the light base plus its first 7 records: four for the colour, then
    // visible, ambient and diffuse.
    old.resize(baseEnd + 7);
    qCGoCptAmbientLight oldRead;
    ASSERT_TRUE(LoadLightData(oldRead, old, qCGoCptLightBase::kTypeId, 1));
    EXPECT_EQ(oldRead.m_fSpecularPower, 10.0f);
    EXPECT_EQ(oldRead.m_fSpecularIntensity, 0.0f);
    // Written as 4, but its record was cut off with the tail, so the parameter has to end up as 0.
    EXPECT_EQ(oldRead.m_fShadowParamB, 0.0f);
}

// The falloff is clamped to the range from 0 to the distance, and the setter returns distance
// minus clamped falloff. In the other direction a distance below the falloff is raised to it, so
// the minimum distance cannot turn negative.
TEST_F(LightComponents, SpotAndDirectionalClampTheirShapes)
{
    struct SCase
    {
        f32 m_fDistance, m_fFalloffGiven, m_fFalloff, m_fMin;
    };
    // At distance 10, a falloff of 15 is cut to 10 and leaves a minimum of 0; -3 becomes 0 and
    // leaves 10; 4 is kept and leaves 6.
    for (const SCase& c : {SCase{10, 15, 10, 0}, SCase{10, -3, 0, 10}, SCase{10, 4, 4, 6}})
    {
        qCGoCptSpotLight spot;
        // Set first, because the falloff is limited against the distance in force at that moment.
        spot.SetDistance(c.m_fDistance);
        EXPECT_EQ(spot.SetDistanceFalloff(c.m_fFalloffGiven), c.m_fMin) << c.m_fFalloffGiven;
        EXPECT_EQ(spot.m_fDistanceFalloff, c.m_fFalloff) << c.m_fFalloffGiven;
    }
    qCGoCptSpotLight spot;
    spot.SetDistance(10.0f);
    spot.SetDistanceFalloff(4.0f);
    // The falloff of 4 is still set, so the requested 2 is raised to 4 rather than the falloff
    // being lowered.
    spot.SetDistance(2.0f);
    EXPECT_EQ(spot.m_fDistance, 4.0f);
    spot.SetProjectionFlags(true, true);
    EXPECT_EQ(spot.GetSpotLight().m_uSpotProjectionMode, 2u);

    // Zero and negative sizes fall back to a side of 1; 30 is used as given for both width and
    // height.
    for (f32 size : {0.0f, -5.0f, 30.0f})
    {
        qCGoCptDirectionnalLight directional;
        directional.SetSize(size);
        const f32 side = size > 0.0f ? size : 1.0f;
        EXPECT_EQ(directional.GetDirectionalLight().m_fWidth, side);
        EXPECT_EQ(directional.GetDirectionalLight().m_fHeight, side);
    }
}

// Id of the debug-draw flag the tests switch to allow or forbid the drawing of lights.
constexpr u32 kLightsFlag = 0x0FC31341u;

// Counts the shapes a light draws, by kind, with the colour of the last one.
class CLightShapeRecorder : public qCImRenderer
{
public:
    void DrawSphere(const qSImSphere& sphere, const qSImDrawParams& params) override
    {
        // Radii are kept in drawing order, since the test expects the larger sphere first.
        m_vRadii.push_back(sphere.m_fRadius);
        m_oColor = params.m_oColor;
    }
    void DrawLine(const qCVec3&, const qCVec3&, const qSImDrawParams& params) override
    {
        ++m_uLines;
        m_oColor = params.m_oColor;
    }
    void DrawMarker(const qCVec3&, f32, f32, const qSImDrawParams&) override { ++m_uMarkers; }
    void DrawBoxMinMax(const qCVec3& min, const qCVec3& max, const qCMatrix4&, const qSImDrawParams&) override
    {
        // The matrix is ignored, so the recorded corners are in the box's own space, before any
        // placement.
        m_vBoxes.push_back({min, max});
    }
    void DrawText3d(const qCTString<>& text, const qCVec3&, f32, const qSImDrawParams&) override
    {
        // Copied into a std::string, so the text can still be compared after the drawing call has
        // returned.
        m_vTexts.emplace_back(text.GetData(), text.GetLength());
    }
    std::vector<f32> m_vRadii;
    std::vector<std::pair<qCVec3, qCVec3>> m_vBoxes;
    std::vector<std::string> m_vTexts;
    u32 m_uLines = 0;
    u32 m_uMarkers = 0;
    // Set by spheres and lines, the last one winning; boxes, markers and texts leave it as it was.
    qCColor m_oColor;
};

// For the omni the name label follows request 0 alone, while the spheres need the flag and the
// request together: flag off gives 0 spheres but still 1 text, flag on without the request gives
// neither. The spot and the directional light are then drawn with request 1.
TEST_F(LightComponents, DebugDrawingFollowsTheLightFlagAndTheRequest)
{
    struct SCase
    {
        bool m_bFlag, m_bRequest;
        size_t m_uSpheres, m_uTexts;
    };
    for (const SCase& c : {SCase{false, true, 0, 1}, SCase{true, false, 0, 0}, SCase{true, true, 2, 1}})
    {
        CDebugDrawFlagScope flag(kLightsFlag, c.m_bFlag);
        qCGoCptOmniLight omni;
        omni.SetName("Lamp"_qs);
        omni.m_cColor = qCColor(1.0f, 0.0f, 0.0f, 1.0f);
        omni.PrepareLight();
        omni.SetFalloff(2.0f);
        qCGameObject owner;
        omni.SetOwner(&owner);
        qSGoDebugDrawParams params;
        params.m_abRequests[0] = c.m_bRequest;
        CLightShapeRecorder recorder;
        omni.DebugDraw(&recorder, params);
        ASSERT_EQ(recorder.m_vRadii.size(), c.m_uSpheres) << c.m_bFlag << c.m_bRequest;
        EXPECT_EQ(recorder.m_vTexts.size(), c.m_uTexts);
        if (c.m_uSpheres == 2)
        {
            // The maximum distance, then the minimum one, in the light's colour.
            EXPECT_EQ(recorder.m_vRadii[0], 7.0f);
            EXPECT_EQ(recorder.m_vRadii[1], 3.0f);
            EXPECT_EQ(recorder.m_oColor, omni.GetOmniLight().m_cColor);
            EXPECT_EQ(recorder.m_vTexts[0], "Lamp");
        }
        // The owner is declared after the component and so is destroyed first; clearing the
        // pointer keeps the component from holding a dead owner while its own destructor runs.
        omni.SetOwner(nullptr);
    }

    CDebugDrawFlagScope flag(kLightsFlag, true);
    qSGoDebugDrawParams params;
    params.m_abRequests[1] = true;
    qCGoCptSpotLight spot;
    spot.PrepareLight();
    CLightShapeRecorder cone;
    spot.DebugDraw(&cone, params);
    EXPECT_EQ(cone.m_uLines, 20u);

    qCGoCptDirectionnalLight directional;
    directional.PrepareLight();
    directional.SetNear(2.0f);
    directional.SetFar(50.0f);
    CLightShapeRecorder sun;
    directional.DebugDraw(&sun, params);
    EXPECT_EQ(sun.m_uLines, 1u);
    EXPECT_TRUE(sun.m_vBoxes.empty());
    // Casting shadows is what adds the box, whose z range runs from near to far, 2 to 50. The
    // recorder is reused, so its line count keeps growing and is not checked a second time.
    directional.m_bCastShadows = true;
    directional.DebugDraw(&sun, params);
    ASSERT_EQ(sun.m_vBoxes.size(), 1u);
    EXPECT_EQ(sun.m_vBoxes[0].first, qCVec3(-50.0f, -50.0f, 2.0f));
    EXPECT_EQ(sun.m_vBoxes[0].second, qCVec3(50.0f, 50.0f, 50.0f));
}

// Records the class icons drawn.
class CLightIconRecorder : public qCImRenderer
{
public:
    struct SIcon
    {
        const qIMetaClass* m_pMeta;
        qCVec3 m_v3Position;
        i32 m_iVariant;
    };
    // Size and the last switch are ignored; the tests compare class, place and variant.
    void DrawClassIcon(const qIMetaClass* meta, const qCVec3& position, f32, i32 variant, bool) override
    {
        m_vIcons.push_back({meta, position, variant});
    }
    std::vector<SIcon> m_vIcons;
};

TEST_F(LightComponents, TheLightFlagShowsTheClassIconAtTheLight)
{
    qCGoCptOmniLight omni;
    omni.SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    omni.SetPosOffset(qCVec3(0.0f, 1.0f, 0.0f));
    qCGoCptSpotLight spot;
    spot.SetPosition(qCVec3(4.0f, 0.0f, 0.0f));
    qCGoCptDirectionnalLight directional;
    directional.SetPosition(qCVec3(0.0f, 5.0f, 0.0f));
    qCGoCptAmbientLight ambient;
    // The omni's icon sits at position plus offset, (1, 2, 3) + (0, 1, 0) = (1, 3, 3). The ambient
    // component draws no icon, so its position is not compared.
    const struct
    {
        qCGoCptLightBase* m_pComponent;
        qCVec3 m_v3Position;
        size_t m_uIcons;
    } cases[] = {
        {&omni, qCVec3(1.0f, 3.0f, 3.0f), 1},
        {&spot, qCVec3(4.0f, 0.0f, 0.0f), 1},
        {&directional, qCVec3(0.0f, 5.0f, 0.0f), 1},
        {&ambient, qCVec3(), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << std::hex << c.m_pComponent->GetTypeId());
        qSGoDebugDrawParams params;
        {
            // The inner block closes this scope before the one that turns the flag on is opened,
            // so the two settings do not overlap.
            CDebugDrawFlagScope flag(kLightsFlag, false);
            CLightIconRecorder recorder;
            c.m_pComponent->DebugDraw(&recorder, params);
            EXPECT_TRUE(recorder.m_vIcons.empty());
        }
        // Not asked for volumes: the icon alone.
        CDebugDrawFlagScope flag(kLightsFlag, true);
        CLightIconRecorder recorder;
        c.m_pComponent->DebugDraw(&recorder, params);
        ASSERT_EQ(recorder.m_vIcons.size(), c.m_uIcons);
        if (c.m_uIcons == 0)
            continue;
        EXPECT_EQ(recorder.m_vIcons[0].m_pMeta, c.m_pComponent->GetMetaClass());
        EXPECT_EQ(recorder.m_vIcons[0].m_v3Position, c.m_v3Position);
        EXPECT_EQ(recorder.m_vIcons[0].m_iVariant, 0);
    }
}

// Owners are plain addresses used as keys, so two local ints will do. The mask added last is the
// one applied, and removing it brings back the one beneath: the extent goes 1, 2, 1, and the mask
// turns inactive when none is left.
TEST_F(LightComponents, ShadowMasksStackPerOwner)
{
    qCGoCptOmniLight omni;
    int first = 0, second = 0;
    // Added before the component has entered a scene; the mask has to be kept and applied on
    // entry.
    omni.AddShadowMask(LightMask(1.0f), &first);
    Enter(omni);
    const qC3dLightBase::qSShadowMask& applied = omni.GetOmniLight().m_oShadowMask;
    EXPECT_TRUE(applied.m_bActive);
    omni.AddShadowMask(LightMask(2.0f), &second);
    EXPECT_EQ(applied.m_fExtent, 2.0f);
    omni.RemoveShadowMask(&omni); // no such owner
    EXPECT_EQ(omni.GetShadowMasks().GetCount(), 2u);
    omni.RemoveShadowMask(&second);
    EXPECT_EQ(applied.m_fExtent, 1.0f);
    EXPECT_TRUE(applied.m_bActive);
    omni.RemoveShadowMask(&first);
    EXPECT_FALSE(applied.m_bActive);
    // Removing the last mask also gives back the list's storage, not just its entries.
    EXPECT_EQ(omni.GetShadowMasks().GetCapacity(), 0u);
    omni.OnExitScene();
}

// GetLight returns null until the light has been prepared by a first show, although the light
// object is already reachable through GetOmniLight. Hiding it later only disables it; leaving the
// scene takes it out of the graph and makes GetLight null again.
TEST_F(LightComponents, TheLightExistsFromItsFirstShow)
{
    qCGoCptOmniLight omni;
    omni.SetVisible(false);
    // Set while GetLight is still null, so the component has to remember the colour and hand it
    // over at the first show, where it is checked.
    omni.SetColor(qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(omni.GetLight(), nullptr);
    Enter(omni);
    EXPECT_EQ(omni.GetLight(), nullptr); // hidden before it ever showed
    EXPECT_EQ(Lists().m_lOmniLights.GetCount(), 0u);

    omni.SetVisible(true);
    ASSERT_EQ(omni.GetLight(), &omni.GetOmniLight());
    EXPECT_EQ(Lists().m_lOmniLights.GetCount(), 1u);
    EXPECT_EQ(omni.GetLight()->m_cColor, qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    omni.SetVisible(false);
    EXPECT_FALSE(omni.IsLightEnabled());
    EXPECT_EQ(Lists().m_lOmniLights.GetCount(), 1u); // stays in the graph

    // Shadows need the global level to reach the light's own.
    omni.SetShadowLevel(100);
    // 50 does not reach the light's own level of 100, so asking for shadows leaves the light's
    // flag off.
    GetGlobalLightShadowLevel() = 50;
    omni.SetCastShadows(true);
    EXPECT_FALSE(omni.GetLight()->m_bCastShadows);
    // The level is global, so it outlives this test; it is left at the largest 32-bit value, which
    // holds back no light's level.
    GetGlobalLightShadowLevel() = 0xFFFFFFFFu;
    // The check follows a setter call rather than the bare write to the global, so it does not
    // promise that the write alone updates the light.
    omni.SetShadowLevel(100);
    EXPECT_TRUE(omni.GetLight()->m_bCastShadows);

    omni.OnExitScene();
    EXPECT_EQ(omni.GetLight(), nullptr);
    EXPECT_EQ(Lists().m_lOmniLights.GetCount(), 0u);
    // Entering again prepares the light anew.
    omni.m_bVisible = true;
    Enter(omni);
    EXPECT_EQ(Lists().m_lOmniLights.GetCount(), 1u);
    EXPECT_EQ(omni.GetLight()->m_uRenderPath, u32(LightRenderPath_Deferred));
    omni.OnExitScene();
}

// The old name must match in full: "qCGoCptLight" becomes the class of the component that is
// reading, omni or spot, while "qCGoCptLightX" merely starts with it and stays as it is.
TEST_F(LightComponents, OldClassNameIsUpgradedOnce)
{
    struct SCase
    {
        const char* m_pFile;
        bool m_bOmni;
        const char* m_pExpected;
    };
    for (const SCase& c : {SCase{"qCGoCptLight", true, "qCGoCptOmniLight"}, SCase{"qCGoCptLight", false, "qCGoCptSpotLight"},
                           SCase{"qCGoCptLightX", true, "qCGoCptLightX"}})
    {
        qCGoCptOmniLight omni;
        qCGoCptSpotLight spot;
        // The cast gives the conditional operator a common base type, since the omni and spot
        // components are different classes.
        qCGoCptLightBase& component = c.m_bOmni ? static_cast<qCGoCptLightBase&>(omni) : spot;
        qSClassInfoUpgrade record;
        record.m_sFileName = qCTStringRef<qChar>(c.m_pFile);
        record.m_sExpectedName = component.GetMetaClass()->GetName();
        record.m_uExpectedId = component.GetTypeId();
        component.UpgradeClassInfo(record);
        EXPECT_EQ(record.m_sFileName, qCTStringRef<qChar>(c.m_pExpected)) << c.m_pFile;
    }
}

// Placed lights in a level of a scene.
class LightObjects : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override { m_pLevel = m_oScene.GetLevelSet().CreateEmptyLevel(); }
    template <class T>
    T* Add(T* object, const char* name)
    {
        // The name is set before the object joins the level, so a path such as "level:marker" can
        // find it from then on.
        object->SetName(qCTStringRef<qChar>(name));
        m_pLevel->m_oLevel.AddGameObject(object);
        return object;
    }
    const qSScenePartitionSet& Lists() { return m_oScene.GetSceneGraph().GetPartitionSet(); }

    qCGameScene m_oScene;
    qCLevelRecord* m_pLevel = nullptr;
};

// The light is lit only while the object is active and its camera flag is set; the lens flare goes
// dark with the camera flag as well. The steps share one object, so each part starts from the
// flags the previous one left.
TEST_F(LightObjects, VisibilityFollowsActiveAndCamera)
{
    auto* omni = Add(new qCOmniLightGo, "omni");
    omni->SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    ASSERT_TRUE(omni->IsInScene());
    qCGoCptOmniLight& component = omni->GetOmni();
    ASSERT_NE(component.GetLight(), nullptr);
    EXPECT_EQ(component.GetLight()->GetTranslation(), qCVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(Lists().m_lOmniLights.GetCount(), 1u);
    EXPECT_TRUE(component.IsLightEnabled());
    EXPECT_TRUE(omni->GetLensFlare().IsShown());

    omni->SetCameraEnabled(false);
    EXPECT_FALSE(component.IsLightEnabled());
    EXPECT_FALSE(omni->GetLensFlare().IsShown());
    omni->SetCameraEnabled(true);
    EXPECT_TRUE(component.IsLightEnabled());

    // The lock holds the camera flag; a restored state does not care.
    omni->m_bCameraLock = true;
    omni->SetCameraEnabled(false);
    EXPECT_TRUE(omni->IsCameraEnabled());
    qCGoStateBaseLight state;
    state.m_bVisible = true;
    state.m_bCameraEnabled = false;
    // Unlike SetCameraEnabled, restoring a state writes the camera flag even while the lock is on,
    // and the light goes dark with it.
    omni->LoadState(&state);
    EXPECT_FALSE(omni->IsCameraEnabled());
    EXPECT_FALSE(component.IsLightEnabled());
    omni->SaveState(&state);
    EXPECT_TRUE(state.m_bVisible);
    EXPECT_FALSE(state.m_bCameraEnabled);

    omni->m_bCameraLock = false;
    // Works again only because the lock was released just before; the toggles below need the
    // camera flag on to have a visible effect.
    omni->SetCameraEnabled(true);
    omni->Sc_ToggleLightVisibility();
    EXPECT_FALSE(component.IsLightEnabled());
    omni->Sc_ToggleLightVisibility();
    EXPECT_TRUE(component.IsLightEnabled());

    // Hiding the object hides its component; a restored state goes through the same path.
    omni->SetDisplayed(false);
    EXPECT_FALSE(component.IsVisible());
    EXPECT_FALSE(omni->GetShowDebug());
    omni->SetDisplayed(true);
    EXPECT_TRUE(component.IsVisible());
    // Calls the notification directly, without SetActive, to show that it alone is enough to
    // darken the light.
    omni->OnActiveChanged(false);
    EXPECT_FALSE(component.IsLightEnabled());
    state.m_bVisible = true;
    state.m_bCameraEnabled = true;
    omni->ApplyState(&state);
    EXPECT_TRUE(component.IsLightEnabled());
}

// A lit light gets no icon. One switched off by the camera flag gets variant 1, an inactive one
// variant 2, and inactivity wins when both apply.
TEST_F(LightObjects, DebugDrawIconTellsAnUnlitLightApart)
{
    auto* omni = Add(new qCOmniLightGo, "omni");
    omni->SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    // With the flag on, a light component draws an icon of its own; keeping it off means that an
    // icon recorded here comes from the object.
    CDebugDrawFlagScope flag(kLightsFlag, false);
    const struct
    {
        bool m_bActive, m_bCamera;
        size_t m_uIcons;
        i32 m_iVariant;
    } cases[] = {{true, true, 0, 0}, {true, false, 1, 1}, {false, true, 1, 2}, {false, false, 1, 2}};
    for (const auto& c : cases)
    {
        omni->SetActive(c.m_bActive);
        omni->SetCameraEnabled(c.m_bCamera);
        CLightIconRecorder recorder;
        omni->DebugDraw(&recorder, qSGoDebugDrawParams());
        ASSERT_EQ(recorder.m_vIcons.size(), c.m_uIcons) << c.m_bActive << c.m_bCamera;
        if (c.m_uIcons == 0)
            continue;
        EXPECT_EQ(recorder.m_vIcons[0].m_pMeta, qCOmniLightGo::GetStaticMetaClass());
        EXPECT_EQ(recorder.m_vIcons[0].m_v3Position, qCVec3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(recorder.m_vIcons[0].m_iVariant, c.m_iVariant);
    }
}

class CLightTestGame : public qIGame
{
public:
    qIMetaClass* GetRootStateClass() const override { return nullptr; }
};

TEST_F(LightObjects, DebugBoxGrowsWithTheCameraDistance)
{
    auto* omni = Add(new qCOmniLightGo, "omni");
    omni->SetPosition(qCVec3(1.0f, 0.0f, 0.0f));
    qCOBox3 box;
    omni->GetDebugBox(box);
    EXPECT_EQ(box.m_b3Box.m_v3Max, qCVec3(1.25f, 0.25f, 0.25f));
    // Saved and put back at the end, so the global pointer does not go on naming a game that dies
    // with the inner block.
    qIGame* const before = *qIGame::GetInstanceAddress();
    {
        CLightTestGame game;
        m_oScene.SetGame(&game);
        // 100 away: half-size 2; 5 away: 0.1, raised to 0.25.
        game.GetGameCamera().m_v3Eye = qCVec3(1.0f, 0.0f, 100.0f);
        // The half-size is 0.02 of the camera distance, with 0.25 as its floor: 100 * 0.02 = 2, so
        // x reaches 1 + 2 = 3.
        omni->GetDebugBox(box);
        EXPECT_FLOAT_EQ(box.m_b3Box.m_v3Max.m_fX, 3.0f);
        EXPECT_FLOAT_EQ(box.m_b3Box.m_v3Min.m_fZ, -2.0f);
        game.GetGameCamera().m_v3Eye = qCVec3(1.0f, 0.0f, 5.0f);
        omni->GetDebugBox(box);
        EXPECT_EQ(box.m_b3Box.m_v3Max, qCVec3(1.25f, 0.25f, 0.25f));
        // The scene must let go of the game before the block ends and destroys it.
        m_oScene.SetGame(nullptr);
    }
    *qIGame::GetInstanceAddress() = before;
}

// Counts how often a light asks for its visibility and how often it reports an applied state.
class CCountingLightController : public qCLightControllerGo
{
public:
    void UpdateLightVisibility(qCBaseLightGo& light) override
    {
        ++m_uUpdates;
        // Hands the decision back to the light, so its own flags still decide while the question
        // is counted.
        light.ApplyOwnVisibility();
    }
    void OnLightStateApplied(qCBaseLightGo&) override { ++m_uApplied; }
    void OnLightGameStart(qCBaseLightGo&) override {}
    void OnLightGameStop(qCBaseLightGo&) override {}
    u32 m_uUpdates = 0;
    u32 m_uApplied = 0;
};

TEST_F(LightObjects, ARestoredStateGoesThroughTheActiveChangeThenTellsTheController)
{
    auto* controller = Add(new CCountingLightController, "controller");
    auto* omni = Add(new qCOmniLightGo, "omni");
    omni->GetControllerPtr().SetPath("level:controller"_qs);
    ASSERT_EQ(omni->GetControllerPtr().Get(), controller);
    qCGoStateBaseLight state;
    state.m_bVisible = false;
    state.m_bCameraEnabled = true;
    omni->ApplyState(&state);
    // The change of the active flag asks the controller, then the state is applied.
    EXPECT_FALSE(omni->IsActive());
    EXPECT_EQ(controller->m_uUpdates, 1u);
    EXPECT_EQ(controller->m_uApplied, 1u);
    EXPECT_FALSE(omni->GetOmni().IsLightEnabled());
    // The same visibility again changes nothing: no question to the controller.
    omni->ApplyState(&state);
    EXPECT_EQ(controller->m_uUpdates, 1u);
    EXPECT_EQ(controller->m_uApplied, 2u);
}

// Entering a scene prepares the light again, so the entry has to take the camera flag into
// account: the light exists, yet it stays disabled and the flare stays hidden.
TEST_F(LightObjects, ACameraDisabledLightStaysDarkWhenItEntersAgain)
{
    auto* omni = Add(new qCOmniLightGo, "omni");
    omni->SetCameraEnabled(false);
    omni->OnExitScene();
    omni->OnEnterScene();
    ASSERT_NE(omni->GetOmni().GetLight(), nullptr);
    EXPECT_FALSE(omni->GetOmni().IsLightEnabled());
    EXPECT_FALSE(omni->GetLensFlare().IsShown());
    omni->SetCameraEnabled(true);
    EXPECT_TRUE(omni->GetOmni().IsLightEnabled());
}

// The flare's place comes from the spot, or from the marker once that pointer resolves, plus the
// offset if its flag is set: 5 + 1 = 6, then (0, 10, 0) + (1, 0, 0) = (1, 10, 0). A position given
// in code overrides both, and the offset is not added to it.
TEST_F(LightObjects, LensFlareSource)
{
    auto* spot = Add(new qCSpotLightGo, "spot");
    auto* marker = Add(new qCOmniLightGo, "marker");
    marker->SetPosition(qCVec3(0.0f, 10.0f, 0.0f));
    spot->SetPosition(qCVec3(5.0f, 0.0f, 0.0f));
    spot->m_v3LensFlareOffset = qCVec3(1.0f, 0.0f, 0.0f);
    qSLensFlareSource source;
    ASSERT_TRUE(spot->GetLensFlare().GetSource(source));
    EXPECT_EQ(source.m_v3Position, qCVec3(5.0f, 0.0f, 0.0f)); // offset ignored without its flag
    EXPECT_EQ(source.m_v3Direction, qCVec3(0.0f, 0.0f, 1.0f));
    spot->m_bLensFlareOffset = true;
    spot->GetLensFlare().GetSource(source);
    EXPECT_EQ(source.m_v3Position, qCVec3(6.0f, 0.0f, 0.0f));

    spot->GetLensFlarePositionPtr().SetPath("level:marker"_qs);
    spot->GetLensFlarePositionPtr().Get();
    spot->GetLensFlare().GetSource(source);
    EXPECT_EQ(source.m_v3Position, qCVec3(1.0f, 10.0f, 0.0f));
    spot->SetLensFlarePosition(qCVec3(7.0f, 7.0f, 7.0f));
    spot->GetLensFlare().GetSource(source);
    EXPECT_EQ(source.m_v3Position, qCVec3(7.0f, 7.0f, 7.0f));

    for (const f32 diffuse : {3.0f, -1.0f, 0.5f})
    {
        spot->Sc_SetDiffuseIntensity(diffuse);
        spot->GetLensFlare().GetSource(source);
        EXPECT_EQ(source.m_fIntensity, diffuse > 1.0f ? 1.0f : diffuse < 0.0f ? 0.0f : diffuse);
    }
    // The script passes degrees and the light keeps radians: 45 degrees is 0.785398.
    spot->Sc_SetAngleMax(45.0f);
    EXPECT_NEAR(spot->GetSpot().GetSpotLight().m_fAngle, 0.785398f, 1e-6f);

    // The distance methods hand the script the light's new minimum distance.
    spot->Sc_SetDistanceFalloff(0.0f);
    // With the falloff first brought to 0, the minimum equals the distance of 10. A falloff of 2
    // then gives 8 and a maximum of 12.
    EXPECT_FLOAT_EQ(spot->Sc_SetDistance(10.0f), 10.0f);
    EXPECT_FLOAT_EQ(spot->Sc_SetDistanceFalloff(2.0f), 8.0f);
    EXPECT_FLOAT_EQ(spot->GetSpot().GetSpotLight().m_fDistMax, 12.0f);
    qCVariant result;
    // The same two methods called by id: distance 20 less falloff 2 returns 18; a falloff of -1 is
    // clamped to 0 and returns 20.
    ASSERT_TRUE(InvokeMetaMethod(spot, spot->GetMetaClass(), 0x0726AB50u, MakeMetaArguments(20.0f), &result));
    ASSERT_NE(result.GetValueAs<f32>(), nullptr);
    EXPECT_FLOAT_EQ(*result.GetValueAs<f32>(), 18.0f);
    ASSERT_TRUE(InvokeMetaMethod(spot, spot->GetMetaClass(), 0x0802C446u, MakeMetaArguments(-1.0f), &result));
    EXPECT_FLOAT_EQ(*result.GetValueAs<f32>(), 20.0f);
}

// The object also carries spot and directional components, but only the omni joins the scene
// graph's lists. The spot starts hidden, so it is switched on before saving to tell a value that
// was read from the default.
TEST_F(LightObjects, EngineLightShowsItsOmniOnly)
{
    auto* engine = Add(new qCLightGo, "engine");
    EXPECT_EQ(Lists().m_lOmniLights.GetCount(), 1u);
    EXPECT_EQ(Lists().m_lSpotLights.GetCount(), 0u);
    EXPECT_EQ(Lists().m_lDirectionalLights.GetCount(), 0u);
    engine->SetPosition(qCVec3(0.0f, 3.0f, 0.0f));
    EXPECT_EQ(engine->GetOmni().GetLight()->GetTranslation(), qCVec3(0.0f, 3.0f, 0.0f));

    // Written and read again, the spot component keeps what it was given.
    qCLightGo written;
    EXPECT_FALSE(written.GetSpot().m_bVisible);
    written.GetSpot().m_bVisible = true;
    qCLightGo current;
    ASSERT_TRUE(LoadLightData(current, SaveLightData(written), qCLightGo::kTypeId, 3));
    EXPECT_TRUE(current.GetSpot().m_bVisible);
}

// Engine lights stored before the spot component existed: the spot stays hidden.
TEST_F(LightObjects, EngineLightOfVersionZeroHasNoSpot)
{
    qCLightGo written;
    written.GetSpot().m_bVisible = true;
    qCTString<qChar> saved;
    ASSERT_TRUE(SaveObjectToTextString(&written, saved));
    std::string text(saved.CStr(), saved.GetLength());
    const size_t version = text.find("qCLightGo[5485820](1.3)");
    ASSERT_NE(version, std::string::npos);
    // The new header has the same 23 characters, so the text after it keeps its place.
    text.replace(version, 23, "qCLightGo[5485820](1.0)");
    // The spot, the rotation and the directional come after the omni: all cut.
    const size_t spot = text.find("m_oSpot=");
    // Searches back from just before the last brace, so the cut ends with the second to last one
    // and the final closing brace survives.
    const size_t end = text.rfind('}', text.rfind('}') - 1);
    ASSERT_NE(spot, std::string::npos);
    text.erase(spot, end + 2 - spot);

    qCLightGo read;
    // Switched on beforehand, so loading has to hide the spot actively; a reader that merely
    // skipped it would fail.
    read.GetSpot().m_bVisible = true;
    qCMemoryTextStream stream;
    stream.m_sText.Assign(qCTStringRef<qChar>(text.c_str(), u32(text.size())));
    qCTextLoader loader;
    ASSERT_TRUE(loader.Open(stream) && loader.SerializeRoot(&read, "Object")) << text;
    EXPECT_FALSE(read.GetSpot().m_bVisible);
    EXPECT_TRUE(read.GetOmni().m_bVisible);
}

TEST_F(LightObjects, EveryKindJoinsItsList)
{
    Add(new qCOmniLightGo, "omni");
    Add(new qCSpotLightGo, "spot");
    auto* directional = Add(new qCDirectionnalLightGo, "sun");
    Add(new qCAmbientLightGo, "sky");
    EXPECT_EQ(Lists().m_lOmniLights.GetCount(), 1u);
    EXPECT_EQ(Lists().m_lSpotLights.GetCount(), 1u);
    EXPECT_EQ(Lists().m_lDirectionalLights.GetCount(), 1u);
    EXPECT_EQ(Lists().m_lAmbientLights.GetCount(), 1u);
    directional->SetFar(40.0f);
    EXPECT_EQ(directional->GetDirectional().GetDirectionalLight().m_fFar, 40.0f);

    // Written and read again, a light object keeps its own fields and its component's.
    qCDirectionnalLightGo copy;
    directional->m_bCameraLock = true;
    directional->GetDirectional().SetSize(12.0f);
    ASSERT_TRUE(LoadLightData(copy, SaveLightData(*directional), qCBaseLightGo::kTypeId, 6));
    EXPECT_TRUE(copy.m_bCameraLock);
    EXPECT_EQ(copy.GetDirectional().m_fSize, 12.0f);
    EXPECT_EQ(copy.GetDirectional().m_fFar, 40.0f);
    // Removal takes the light out of the scene graph but does not destroy the object, so the test
    // deletes it, and only after the level has let go of it.
    m_pLevel->m_oLevel.RemoveGameObject(directional);
    EXPECT_EQ(Lists().m_lDirectionalLights.GetCount(), 0u);
    delete directional;
}
} // namespace
