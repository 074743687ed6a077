#include "game_objects/render/RenderSettingsGo.h"

#include "app/PerformanceProfile.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/system/LogTestSupport.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "render/pipeline/RenderPipeline.h"
#include "game_framework/CheckReport.h"
#include "render/pipeline/blocs/BloomRenderBloc.h"
#include "render/pipeline/blocs/FogSettings.h"
#include "render/pipeline/shadows/ShadowRenderLayer.h"
#include "serialisation/ObjectBinaryTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// A main view pipeline for the objects to register with, restored afterwards.
class RenderSettingsGoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        m_pPrevious = GetMainViewPipeline();
        SetMainViewPipeline(&m_oPipeline);
        m_uProfile = GetPerformanceProfile();
    }
    void TearDown() override
    {
        StorePerformanceProfile(m_uProfile);
        SetMainViewPipeline(m_pPrevious);
    }
    u32 UserCount() { return m_oPipeline.GetSettingsStack().GetUsers().GetCount(); }
    bool Registered(const qCRenderPipelineSettingsUser& user)
    {
        return user.IsRegisteredIn(m_oPipeline.GetSettingsStack());
    }

    qCRenderPipeline m_oPipeline;
    qCRenderPipeline* m_pPrevious = nullptr;
    u32 m_uProfile = 0;
};

qCVec3 Point(f32 x, f32 y, f32 z)
{
    return qCVec3(x, y, z);
}
} // namespace

// Only the render settings object files itself under "Render"; the zone keeps its base's category.
TEST(RenderSettingsClasses, OnlyTheSettingsObjectHasTheRenderCategory)
{
    EnsureMetaStarted();
    EXPECT_EQ(GetClassCategory(qCRenderSettingsGo::GetStaticMetaClass()).GetName(), "Render"_qs);
    EXPECT_EQ(GetClassCategory(qCRenderSettingsGo::GetStaticMetaClass()).GetIconPath(),
              "Editor\\Icon\\16-gameobject.png"_qs);
    EXPECT_EQ(GetClassCategory(qCRenderSettingsZoneGo::GetStaticMetaClass()).GetName(), "Default"_qs);
}

// The box of a zone of size (4, 2, 6) at the origin, in its local space; d is the fade distance.
TEST(RenderSettingsZoneWeight, FadesLinearlyFromTheBoxByTheFadeDistance)
{
    const qCVec3 min(-2.0f, -1.0f, -3.0f), max(2.0f, 1.0f, 3.0f);
    struct SCase
    {
        qCVec3 m_v3Point;
        f32 m_fFade;
        f32 m_fWeight;
    };
    const SCase cases[] = {
        {Point(0, 0, 0), 2.0f, 1.0f},
        {Point(3, 0, 0), 2.0f, 0.5f},   // 1 outside
        {Point(4, 0, 0), 2.0f, 0.0f},   // 2 outside
        {Point(9, 0, 0), 2.0f, 0.0f},
        {Point(2, 1, 3), 0.0f, 1.0f},   // on the corner: boundaries belong to the box
        {Point(2, 0, 0), 0.0f, 1.0f},   // on a face
        {Point(2.01f, 0, 0), 0.0f, 0.0f},
        {Point(0, 0, 0), -0.5f, 1.0f},  // inner box from (-1.5, -0.5, -2.5) to (1.5, 0.5, 2.5)
        {Point(1.75f, 0, 0), -0.5f, 0.5f},
        {Point(2, 0, 0), -0.5f, 0.0f},  // the zone's own face
        {Point(0, 0, 0), -1.5f, 0.0f},  // the inner box is empty on y
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_v3Point.m_fX);
        SCOPED_TRACE(c.m_fFade);
        EXPECT_NEAR(qComputeZoneWeight(c.m_v3Point, min, max, c.m_fFade), c.m_fWeight, 1e-5f);
    }
}

TEST_F(RenderSettingsGoTest, ZoneWeightFollowsItsPlaceRotationAndSize)
{
    qCRenderSettingsZoneGo zone;
    zone.SetPosition(qCVec3(10.0f, 0.0f, 0.0f));
    // A quarter turn about y: the zone's long z side lies along world x.
    const f32 half = std::sqrt(0.5f);
    zone.SetRotation(qCQuaternion(0.0f, half, 0.0f, half));
    zone.SetSize(qCVec3(1.0f, 3.0f, 10.0f));
    zone.m_fFadeDistance = 2.0f;
    EXPECT_FLOAT_EQ(zone.GetWeight(qCVec3(14.0f, 0.0f, 0.0f)), 1.0f);
    EXPECT_NEAR(zone.GetWeight(qCVec3(10.0f, 0.0f, 1.5f)), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(zone.GetWeight(qCVec3(10.0f, 0.0f, 6.0f)), 0.0f);
    // Moving only the current place leaves the box where it was placed.
    zone.SetWorldPosition(qCVec3(100.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(zone.GetWeight(qCVec3(14.0f, 0.0f, 0.0f)), 1.0f);
    // Fade -1 with size (1, 3, 10): nothing remains inside on the thin side.
    zone.m_fFadeDistance = -1.0f;
    EXPECT_FLOAT_EQ(zone.GetWeight(qCVec3(10.0f, 0.0f, 0.0f)), 0.0f);
    // Scaling keeps each side at least 0.5.
    zone.ScaleBy(qCVec3(0.1f, 2.0f, 1.0f));
    EXPECT_EQ(zone.GetSize(), qCVec3(0.5f, 6.0f, 10.0f));
}

TEST_F(RenderSettingsGoTest, AutoApplyRegistersOnceAndFollowsTheProfileMask)
{
    qCRenderSettingsGo go;
    go.m_bAutoApply = true;
    go.m_oProfileSelector.m_uProfileMask = 0x0001;
    StorePerformanceProfile(0);

    go.Sc_EnableAutoApply();
    go.Sc_EnableAutoApply();
    EXPECT_TRUE(go.IsApplied());
    EXPECT_EQ(UserCount(), 1u);
    EXPECT_TRUE(Registered(go.GetUser()));
    EXPECT_FLOAT_EQ(go.GetUser().GetWeight(), 1.0f);

    go.Sc_DisableAutoApply();
    EXPECT_FALSE(go.IsApplied());
    EXPECT_EQ(UserCount(), 0u);
    go.Sc_DisableAutoApply();
    EXPECT_EQ(UserCount(), 0u);

    // The profile handler looks at the persisted flag, not at the applied state.
    go.OnPerformanceProfileChanged(0);
    EXPECT_TRUE(Registered(go.GetUser()));
    go.OnPerformanceProfileChanged(1);
    EXPECT_FALSE(Registered(go.GetUser()));
    go.m_bAutoApply = false;
    go.OnPerformanceProfileChanged(0);
    EXPECT_FALSE(Registered(go.GetUser()));

    // Applying while the current profile is outside the mask registers nothing.
    StorePerformanceProfile(3);
    go.SetApplied(true);
    EXPECT_TRUE(go.IsApplied());
    EXPECT_EQ(UserCount(), 0u);
}

TEST_F(RenderSettingsGoTest, ARenderSettingsObjectLeavesTheStackWhenDestroyed)
{
    {
        qCRenderSettingsGo go;
        go.AddSettings(new qCDepthFogSettings);
        go.Sc_EnableAutoApply();
        EXPECT_EQ(UserCount(), 1u);
    }
    EXPECT_EQ(UserCount(), 0u);
    // Without a main view nothing registers and nothing breaks.
    SetMainViewPipeline(nullptr);
    qCRenderSettingsGo go;
    go.Sc_EnableAutoApply();
    EXPECT_TRUE(go.IsApplied());
}

TEST_F(RenderSettingsGoTest, CurrentImagesRoundTripWithTheirSettings)
{
    qCRenderSettingsGo go;
    go.SetName("Dusk"_qs);
    go.m_bAutoApply = true;
    go.m_iPriority = -7;
    go.m_oProfileSelector.m_uProfileMask = 0x00F0;
    auto* fog = new qCDepthFogSettings;
    fog->m_fRangeStart = 3.0f;
    go.AddSettings(fog);
    const std::vector<u8> bytes = SaveBinaryBytes(go);
    ASSERT_FALSE(bytes.empty());

    qCRenderSettingsGo loaded;
    ASSERT_TRUE(LoadBinaryBytes(bytes, loaded));
    EXPECT_TRUE(loaded.m_bAutoApply);
    EXPECT_EQ(loaded.m_iPriority, -7);
    EXPECT_EQ(loaded.m_oProfileSelector.m_uProfileMask, 0x00F0u);
    ASSERT_EQ(loaded.GetSettingsList().GetCount(), 1u);
    auto* loadedFog = dynamic_cast<qCDepthFogSettings*>(loaded.GetSettingsList()[0]);
    ASSERT_NE(loadedFog, nullptr);
    EXPECT_FLOAT_EQ(loadedFog->m_fRangeStart, 3.0f);
    EXPECT_EQ(SaveBinaryBytes(loaded), bytes);
}

// Images of 1.0 carry one more bool after auto apply and neither selector nor priority; 1.1 has no
// bool, no selector and no priority; 1.2 adds the selector. Each is written as that version did.
TEST_F(RenderSettingsGoTest, OldImagesLoadWithTheDefaultsOfWhatTheyLack)
{
    auto* meta = static_cast<qCMetaClass*>(qCRenderSettingsGo::GetStaticMetaClass());
    for (u16 minor : {u16(0), u16(1), u16(2)})
    {
        SCOPED_TRACE(minor);
        qCRenderSettingsGo reference;
        reference.m_bAutoApply = true;
        reference.m_iPriority = 5;
        reference.m_oProfileSelector.m_uProfileMask = 0x0002;
        reference.AddSettings(new qCDepthFogSettings);
        meta->SetVersion(1, minor);
        const std::vector<u8> bytes = SaveBinaryBytes(reference);
        meta->SetVersion(qCRenderSettingsGo::kVersionMajor, qCRenderSettingsGo::kVersionMinor);
        qCRenderSettingsGo loaded;
        ASSERT_TRUE(LoadBinaryBytes(bytes, loaded));
        EXPECT_TRUE(loaded.m_bAutoApply);
        EXPECT_EQ(loaded.GetSettingsList().GetCount(), 1u);
        EXPECT_EQ(loaded.m_iPriority, 0);
        EXPECT_EQ(loaded.m_oProfileSelector.m_uProfileMask, minor >= 2 ? 0x0002u : 0xFFFFu);
    }
    // Version 1.0's extra bool is really there: the same image read as 1.1 does not line up.
    qCRenderSettingsGo reference;
    meta->SetVersion(1, 0);
    std::vector<u8> bytes = SaveBinaryBytes(reference);
    meta->SetVersion(qCRenderSettingsGo::kVersionMajor, qCRenderSettingsGo::kVersionMinor);
    PutU32(bytes, FindClassEntry(bytes, "qCRenderSettingsGo") + 8, 1);
    CLogCapture log;
    qCRenderSettingsGo misread;
    EXPECT_FALSE(LoadBinaryBytes(bytes, misread));
}

TEST_F(RenderSettingsGoTest, ZoneUsersGetTheWeightAndRegisterOnlyWhileItIsAboveZero)
{
    qCRenderSettingsGo dusk;
    dusk.m_iPriority = 3;
    qCRenderSettingsZoneGo zone;
    zone.ResizeUsers(2);
    zone.GetUsers()[0].m_pOwner = &dusk;

    m_oPipeline.SetUsersActive(zone.GetUsers(), true, 0.25f);
    m_oPipeline.SetUsersActive(zone.GetUsers(), true, 0.5f);
    // The user without owner (an entry that does not resolve) is left alone.
    EXPECT_EQ(UserCount(), 1u);
    EXPECT_TRUE(Registered(zone.GetUsers()[0]));
    EXPECT_FALSE(Registered(zone.GetUsers()[1]));
    EXPECT_FLOAT_EQ(zone.GetUsers()[0].GetWeight(), 0.5f);
    EXPECT_EQ(zone.GetUsers()[0].GetPriority(), 3);

    // Growing the users moves them: the registered ones leave the stack first, so the stack never
    // keeps a moved user's address.
    {
        CLogCapture log;
        zone.ResizeUsers(40);
    }
    EXPECT_EQ(UserCount(), 0u);
    ASSERT_EQ(zone.GetUsers().GetCount(), 40u);
    zone.GetUsers()[0].m_pOwner = &dusk;
    m_oPipeline.SetUsersActive(zone.GetUsers(), true, 1.0f);
    EXPECT_EQ(UserCount(), 1u);
    m_oPipeline.SetUsersActive(zone.GetUsers(), false, 0.0f);
    EXPECT_EQ(UserCount(), 0u);
    EXPECT_FLOAT_EQ(zone.GetUsers()[0].GetWeight(), 0.0f);
}

// The data check of a render settings object "Night" reaches its settings: a bloom threshold of
// 1.5 and a shadow filtering level of 4 are two warnings that name it; other passes report nothing.
TEST_F(RenderSettingsGoTest, TheDataCheckReportsWhatItsSettingsFindInvalid)
{
    qCRenderSettingsGo object;
    object.SetName("Night"_qs);
    auto* bloom = new qCBloomRenderBlocSettings;
    bloom->m_fThreshold = 1.5f;
    object.AddSettings(bloom);
    auto* shadow = new qCShadowRenderSettings;
    shadow->m_iFilteringLevel = 4;
    object.AddSettings(shadow);
    object.AddSettings(new qCDepthFogSettings);
    qCCheckReport later;
    object.Check(1, later);
    EXPECT_EQ(later.GetEntryCount(), 0u);
    qCCheckReport report;
    object.Check(0, report);
    ASSERT_EQ(report.GetEntryCount(), 2u);
    EXPECT_STREQ(report.GetEntry(0)->m_sMessage.CStr(),
                 "BloomRenderBlocSettings Night have an extract threshold of 1.5, it should not be superior to 1, or "
                 "it shoud be disabled");
    EXPECT_STREQ(report.GetEntry(1)->m_sMessage.CStr(),
                 "ShadowRenderSettings Night has invalid filtering level of 16X PCF, it should never be this high");
    for (u32 i = 0; i < 2; ++i)
    {
        EXPECT_EQ(report.GetEntry(i)->m_uSeverity, 1u);
        EXPECT_EQ(report.GetEntry(i)->m_pSubject, &object);
    }
}

TEST_F(RenderSettingsGoTest, ZoneLabelIsItsNameOrItsFirstTarget)
{
    qCRenderSettingsZoneGo zone;
    qCTString<qChar> label;
    zone.GetDebugName(label);
    EXPECT_EQ(label, "Render Settings Zone"_qs);
    zone.GetRenderSettings().Append("Level1:DuskSettings"_qs);
    zone.GetDebugName(label);
    EXPECT_EQ(label, "DuskSettings"_qs);
    zone.SetName("Cave"_qs);
    zone.GetDebugName(label);
    EXPECT_EQ(label, "Cave"_qs);
}

namespace
{
class CBoxRecorder : public qCImRenderer
{
public:
    void DrawBoxMinMax(const qCVec3& min, const qCVec3& max, const qCMatrix4&, const qSImDrawParams& draw) override
    {
        m_vBoxes.push_back({min, max, draw.m_oColor, draw.m_bWireframe});
    }
    struct SBox
    {
        qCVec3 m_v3Min, m_v3Max;
        qCColor m_cColor;
        u32 m_bWireframe;
    };
    std::vector<SBox> m_vBoxes;
};
} // namespace

// The zone's box takes the caller's colour and highlight style; the fade range is grey.
TEST(RenderSettingsZoneDebugDraw, TheBoxInTheCallersStyleAndTheFadeRangeInGrey)
{
    qCRenderSettingsZoneGo zone;
    zone.SetSize(qCVec3(4.0f, 2.0f, 6.0f));
    CBoxRecorder recorder;
    qSGoDebugDrawParams params;
    params.m_uColor = 0xFF00FF00u; // opaque green
    params.m_uHighlightStyle = 1;
    zone.DebugDraw(&recorder, params);
    ASSERT_EQ(recorder.m_vBoxes.size(), 2u);
    EXPECT_EQ(recorder.m_vBoxes[0].m_cColor.m_fG, 1.0f);
    EXPECT_EQ(recorder.m_vBoxes[0].m_cColor.m_fR, 0.0f);
    EXPECT_EQ(recorder.m_vBoxes[0].m_bWireframe, 0u) << "style 1 fills";
    EXPECT_EQ(recorder.m_vBoxes[0].m_v3Max, qCVec3(2.0f, 1.0f, 3.0f));
    EXPECT_EQ(recorder.m_vBoxes[1].m_cColor.m_fR, 0.5f);
    EXPECT_EQ(recorder.m_vBoxes[1].m_v3Max, qCVec3(4.0f, 3.0f, 5.0f));
    params.m_uHighlightStyle = 0;
    recorder.m_vBoxes.clear();
    zone.DebugDraw(&recorder, params);
    ASSERT_FALSE(recorder.m_vBoxes.empty());
    EXPECT_EQ(recorder.m_vBoxes[0].m_bWireframe, 1u);
}
