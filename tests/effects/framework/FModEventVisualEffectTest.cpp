// The audio-event effect: one instance at its node per play (a second replaces the first), moved
// with the node only when the flag taken at that play says so, stopped with or without fade-out,
// cut at once by a detach; the entry's bounds are its event's maximum distance.
#include "effects/framework/FModEventVisualEffect.h"

#include "audio_video/fmod/EventBankTestSupport.h"
#include "audio_video/fmod/FModCineBlocs.h"
#include "effects/scheduled/ScheduledVfx.h"
#include "game_framework/CheckReport.h"
#include "game_objects/GameObject.h"
#include "maths/ImRenderer.h"
#include "maths/ShapeRecords.h"
#include "game_objects/RoundTripTestSupport.h"
#include "maths/OBox.h"
#include "render/scenegraph/SceneGraph.h"

#include <gtest/gtest.h>

#include <vector>

namespace FModEventVisualEffectTest
{
class FModEventEffectFixture : public EventBankFixture
{
protected:
    void SetUp() override
    {
        EventBankFixture::SetUp();
        m_oSettings.m_oEvent.Unload();
        Use(m_oSettings.m_oEvent);
        m_oEffect.SetSettings(&m_oSettings);
        MoveNode(1.0f);
        m_oEffect.Attach(&m_oNode);
    }
    void TearDown() override
    {
        m_oEffect.Detach();
        m_oSettings.m_oEvent.Unload();
        EventBankFixture::TearDown();
    }
    void MoveNode(f32 x)
    {
        m_oNode.SetPosition(qCVec3(x, 0, 0));
        m_oNode.UpdateTransformNow();
    }
    f32 HeardAt() const
    {
        qCVec3 position, velocity;
        GetInstanceAttributes(m_oEffect.GetInstance().GetInstance(), position, velocity);
        return position.GetX();
    }

    qCBasic3dGraphNode m_oNode;
    qCFModEventVisualEffectSetting m_oSettings;
    qCFModEventVisualEffect m_oEffect;
};

TEST_F(FModEventEffectFixture, FollowsTheNodeOnlyWhenThePlayTookTheFlag)
{
    m_oEffect.Start(qSTime{});
    ASSERT_TRUE(m_oEffect.GetInstance().HasInstance());
    EXPECT_FALSE(m_oEffect.GetInstance().m_bIs2d);
    EXPECT_EQ(HeardAt(), 1.0f);
    MoveNode(2.0f);
    m_oSettings.m_bUpdate3d = true; // not before the next play
    m_oEffect.SetTransform(qCMatrix4::Identity);
    EXPECT_EQ(HeardAt(), 1.0f);

    const qStudio::EventInstanceHandle first = m_oEffect.GetInstance().GetInstance();
    m_oEffect.Start(qSTime{});
    EXPECT_NE(m_oEffect.GetInstance().GetInstance(), first);
    EXPECT_FALSE(IsInstancePlaying(first));
    MoveNode(3.0f);
    m_oEffect.SetTransform(qCMatrix4::Identity);
    EXPECT_EQ(HeardAt(), 3.0f);

    // A fade-out keeps the instance until it ends; a detach cuts it.
    m_oEffect.Stop(false);
    EXPECT_TRUE(m_oEffect.GetInstance().HasInstance());
    m_oEffect.Detach();
    EXPECT_FALSE(m_oEffect.GetInstance().HasInstance());
}

// The spheres' centres and colours, as drawn.
class SphereRecorder : public qCImRenderer
{
public:
    void DrawSphere(const qSImSphere& sphere, const qSImDrawParams& params) override
    {
        m_vCentres.push_back(sphere.m_v3Centre);
        m_vColours.push_back(params.m_oColor);
        m_vSizes.push_back(params.m_fSize);
    }
    std::vector<qCVec3> m_vCentres;
    std::vector<qCColor> m_vColours;
    std::vector<f32> m_vSizes;
};

// The entry draws its distance spheres in the caller's colour on the default line settings; the
// playing effect draws with the caller's draw parameters as they are.
TEST_F(FModEventEffectFixture, TheDistanceSpheresTakeTheCallersDrawParameters)
{
    qSGoDebugDrawParams caller;
    caller.m_uColor = 0xFF00FF00u;
    caller.m_oDrawParams.m_oColor = qCColor(1.0f, 0.0f, 0.0f, 1.0f);
    caller.m_oDrawParams.m_fSize = 2.0f;
    const qCColor green(0.0f, 1.0f, 0.0f, 1.0f), red(1.0f, 0.0f, 0.0f, 1.0f);
    SphereRecorder entry;
    qCMatrix4 at = qCMatrix4::Identity;
    at.SetTranslation(qCVec3(4, 5, 6));
    m_oSettings.DebugDraw(at, entry, caller);
    EXPECT_EQ(entry.m_vCentres, (std::vector<qCVec3>{qCVec3(4, 5, 6), qCVec3(4, 5, 6)}));
    EXPECT_EQ(entry.m_vColours, (std::vector<qCColor>{green, green}));

    SphereRecorder playing;
    m_oEffect.DebugDraw(playing, caller);
    EXPECT_TRUE(playing.m_vCentres.empty()) << "nothing before a play";
    m_oEffect.Start(qSTime{});
    m_oEffect.DebugDraw(playing, caller);
    EXPECT_EQ(playing.m_vCentres, (std::vector<qCVec3>{qCVec3(1, 0, 0), qCVec3(1, 0, 0)}));
    EXPECT_EQ(playing.m_vColours, (std::vector<qCColor>{red, red}));
    EXPECT_EQ(playing.m_vSizes, (std::vector<f32>{2.0f, 2.0f}));
    EXPECT_EQ(entry.m_vSizes, (std::vector<f32>{1.0f, 1.0f}));
}

TEST_F(FModEventEffectFixture, BoundsTakeTheMaximumDistanceAndTheStoredFlagComesWithItsVersion)
{
    qCOBox3 box;
    qCMatrix4 at = qCMatrix4::Identity;
    at.SetTranslation(qCVec3(5, 0, 0));
    m_oSettings.m_oEvent.SetDistanceOverride(true, 1.0f, 12.0f);
    m_oSettings.ComputeBounds(at, box);
    EXPECT_EQ(box.m_m4Transform.GetTranslation().GetX(), 5.0f);
    EXPECT_EQ(box.m_b3Box.m_v3Max.GetX() - box.m_b3Box.m_v3Min.GetX(), 24.0f);

    qCFModEventVisualEffectSetting source;
    source.m_bUpdate3d = true;
    const std::string text = SaveAsText(source);
    qCFModEventVisualEffectSetting read;
    ASSERT_TRUE(LoadFromText(read, text)) << text;
    EXPECT_TRUE(read.m_bUpdate3d);
    EXPECT_TRUE(read.m_oEvent.IsLoaded());
    const std::string current = "qCFModEventVisualEffectSetting[219858404](1.1)";
    ASSERT_NE(text.find(current), std::string::npos) << text;
    std::string old = text;
    old.replace(old.find(current), current.size(), "qCFModEventVisualEffectSetting[219858404](1.0)");
    old.erase(old.find("b|m_bUpdate3d=1\n"), 16);
    qCFModEventVisualEffectSetting older;
    ASSERT_TRUE(LoadFromText(older, old)) << old;
    EXPECT_FALSE(older.m_bUpdate3d);
}
// The composite effect's check reaches its event entries and its timeline's play blocs: each
// unresolved event warns once, naming the checked object; resolved ones and later passes are quiet.
TEST_F(FModEventEffectFixture, TheEffectChecksItsEventEntriesAndPlayBlocs)
{
    qCScheduledVfxSettings settings;
    auto* entry = new qCFModEventVisualEffectSetting;
    entry->m_oEvent.m_rProject.Set("Audio"_qs, "Bank\\None.bankset"_qs);
    settings.m_oSetting.AddSettings(entry);
    settings.m_oSetting.AddSettingsCopy(m_oSettings); // resolves
    auto* bloc = new qCPlayFModEventCineBloc;
    bloc->m_oEvent.m_rProject.Set("Audio"_qs, "Bank\\Gone.bankset"_qs);
    settings.m_oCine.AddBloc(bloc);
    qCCheckReport report;
    settings.Check(1, report, &settings);
    EXPECT_EQ(report.GetEntryCount(), 0u);
    settings.Check(0, report, &settings);
    ASSERT_EQ(report.GetEntryCount(), 2u);
    EXPECT_STREQ(report.GetEntry(0)->m_sMessage.CStr(), "Error loading FMod project 'Audio\\Bank\\Gone.bankset'");
    EXPECT_STREQ(report.GetEntry(1)->m_sMessage.CStr(), "Error loading FMod project 'Audio\\Bank\\None.bankset'");
    for (u32 i = 0; i < 2; ++i)
        EXPECT_EQ(report.GetEntry(i)->m_pSubject, &settings);
}
} // namespace FModEventVisualEffectTest
