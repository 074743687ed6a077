// The event component: its parameters mirror the event's (sorted, values kept), its instances take
// the event's volume times the picked one and follow the locator; a sound that ends deactivates a
// lasting component or restarts a looping one, a one-shot plays on (and is cut when its entity
// leaves, unless told to fade out), pausing follows the flag.
#include "audio_video/entity/EntityCpntFModEvent.h"

#include "audio_video/fmod/EventBankTestSupport.h"
#include "entity/EntityTestSupport.h"
#include "game_framework/CheckReport.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "game_framework/GameScene.h"
#include "game_objects/RoundTripTestSupport.h"
#include "maths/ImRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace EntityCpntFModEventTest
{
constexpr i32 kLoudnessId = 0x1143EB00;

// Stands in for the renderer and keeps what DebugDraw asks of it. Nothing is cleared between
// draws, so the expected counts add up over a test: 0, then 2, then 4.
class CSphereCounter : public qCImRenderer
{
public:
    void DrawSphere(const qSImSphere&, const qSImDrawParams& params) override
    {
        ++m_uCount;
        m_cColour = params.m_oColor;
    }
    void DrawIcon(const qCTStringRef<qChar>& path, const qCVec3&, const qSImDrawParams&) override
    {
        m_sIcons += std::string(path.GetData(), path.GetLength()) + " ";
    }
    u32 m_uCount = 0;
    qCColor m_cColour;
    std::string m_sIcons;
};

// Surrounds one event component with a scene, a host and a loudness value. SetUp prepares only the
// settings; a test may still change them and then calls Build for the entity. Activation is left
// to the test.
class EntityFModEventFixture : public EventBankFixture
{
protected:
    void SetUp() override
    {
        EventBankFixture::SetUp();
        m_pGlobals = m_oScene.CreateContext<qCGlobalEntityValueSceneContext>();
        m_pGlobals->DeclareValue(kLoudnessId, qCEntityValueUnion(0.5f), "Loudness"_qs, ""_qs);
        m_oSettings.m_oEvent.SetResolvedProject(&m_oProject);
        m_oSettings.m_oEvent.SetEventByPath("Sample/Engine"_qs);
        m_oSettings.m_oEvent.m_fVolume = 0.8f;
        // The picker reads the global value and not its own default. With 0.5 declared above and
        // the event's own 0.8, an instance starts at 0.8 * 0.5 = 0.4.
        m_oSettings.m_oVolume.SetGlobalSource(kLoudnessId);
        // Makes the component a lasting one, the base case here; tests of one-shots switch the
        // flag on themselves.
        m_oSettings.m_bAutoDeactivate = false;
    }
    void TearDown() override
    {
        // Some tests build no entity or have already reset it. Otherwise the entity leaves the
        // scene and is destroyed first, since its component was built from m_oSettings, whose
        // resources are unloaded after it.
        if (m_pEntity)
        {
            m_pEntity->LeaveScene();
            m_pEntity.reset();
        }
        m_oSettings.UnloadResources();
        EventBankFixture::TearDown();
    }
    qCEntityCpntFModEvent& Build()
    {
        // Loading comes first because it fills the parameter list from the event. The returned
        // reference belongs to m_pEntity and is valid only until that is reset.
        m_oSettings.LoadResources(nullptr);
        qCTVector<qIEntityCpntSettings*> list;
        list.Append(&m_oSettings);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(list);
        m_pEntity->EnterScene();
        return *static_cast<qCEntityCpntFModEvent*>(m_pEntity->FindCpnt(qCEntityCpntFModEvent::s_pMetaClass));
    }
    static std::string Names(const qCEntityCpntFModEventSettings& settings)
    {
        std::string names;
        // Values are cut to whole numbers to keep the expected strings short, so 7.0 prints as 7
        // and a fraction would be lost.
        for (const qCEntityCpntFModEventParamSettings* p : settings.m_vpParameters)
            names += std::string(p->m_sName.CStr()) + "=" + std::to_string(int(p->m_oValue.m_oDefault.GetFloat())) + " ";
        return names;
    }
    // Ends the instance as if its sound had finished.
    void End(qCEntityCpntFModEvent& cpnt)
    {
        // The stop takes time, so the event system is run on until it is over. The component's
        // reaction, to deactivate or to restart, then passes through the host, and Flush makes it
        // take effect before the test looks.
        cpnt.GetInstance(0)->Stop(false);
        Run(40);
        m_oHost.Flush();
    }

    qCGameScene m_oScene;
    qCGlobalEntityValueSceneContext* m_pGlobals = nullptr;
    qCEntityCpntFModEventSettings m_oSettings;
    CTestEntityHost m_oHost;
    // Declared last and so destroyed first, while the scene, the settings and the host it was
    // given still exist.
    std::unique_ptr<qCEntity> m_pEntity;
};

TEST_F(EntityFModEventFixture, ParametersMirrorTheEventSortedAndKeepTheirValues)
{
    // The three entries cover the cases of a load: a name the event has with a usable value, a
    // name it lacks, and a name it has with a value of the wrong type. They are handed to the
    // settings' list and not deleted here.
    auto* kept = new qCEntityCpntFModEventParamSettings(&m_oSettings);
    kept->m_sName = "wind"_qs;
    kept->m_oValue.m_oDefault.SetFloat(7.0f);
    auto* gone = new qCEntityCpntFModEventParamSettings(&m_oSettings);
    gone->m_sName = "gone"_qs;
    auto* text = new qCEntityCpntFModEventParamSettings(&m_oSettings);
    text->m_sName = "speed"_qs;
    text->m_oValue.m_oDefault.SetBool(true);
    m_oSettings.m_vpParameters.Append(kept);
    m_oSettings.m_vpParameters.Append(gone);
    m_oSettings.m_vpParameters.Append(text);
    m_oSettings.LoadResources(nullptr);
    // The entry gone is dropped and rpm is added at 0. wind keeps its 7, while speed loses its
    // bool and becomes a float at 0. The list comes out in name order, whatever order the entries
    // were appended in.
    EXPECT_EQ(Names(m_oSettings), "rpm=0 speed=0 wind=7 ");
    EXPECT_EQ(m_oSettings.m_vpParameters[1]->m_oValue.m_oDefault.GetType(), qCEntityValueUnion::Type_Float);
    m_oSettings.UnloadResources();

    // The data check names a bank set that does not load.
    qCEntityCpntFModEventSettings missing;
    missing.m_oEvent.m_rProject.Set("Audio"_qs, "Bank\\None.bankset"_qs);
    qCCheckReport report;
    missing.Check(0, report, nullptr);
    // Stops the test here if the report is empty, because the next line reads its first entry.
    ASSERT_EQ(report.GetEntryCount(), 1u);
    EXPECT_STREQ(report.GetEntry(0)->m_sMessage.CStr(), "Error loading FMod project 'Audio\\Bank\\None.bankset'");
}

// The volume picker's default holds its payload's resources while the settings are loaded, as the
// parameter pickers' defaults do (the picker is in its settings' picker list, which the base loads).
TEST_F(EntityFModEventFixture, TheVolumeDefaultHoldsItsResourcesWhileLoaded)
{
    // The default is given a string in place of the usual number. Assigning it loads nothing yet;
    // only the settings' load and unload change its state.
    m_oSettings.m_oVolume.m_oDefault = qCEntityValueUnion("Loud"_qs);
    ASSERT_FALSE(m_oSettings.m_oVolume.m_oDefault.AreResourcesLoaded());
    m_oSettings.LoadResources(nullptr);
    EXPECT_TRUE(m_oSettings.m_oVolume.m_oDefault.AreResourcesLoaded());
    m_oSettings.UnloadResources();
    EXPECT_FALSE(m_oSettings.m_oVolume.m_oDefault.AreResourcesLoaded());
    m_oSettings.m_oVolume.m_oDefault = qCEntityValueUnion(1.0f);
}

TEST_F(EntityFModEventFixture, InstancesTakeThePickedVolumeAndFollowTheEntity)
{
    m_oSettings.LoadResources(nullptr);
    // The list exists only after a load, and index 1 is speed in name order. The value 4 has to
    // survive the unload and the second load inside Build, which matches parameters by name.
    m_oSettings.m_vpParameters[1]->m_oValue.m_oDefault.SetFloat(4.0f); // speed
    m_oSettings.UnloadResources();
    qCEntityCpntFModEvent& cpnt = Build();
    cpnt.Activate();
    // Activate only asks; the component starts, and its instance exists, once the host is flushed.
    m_oHost.Flush();
    ASSERT_EQ(cpnt.GetInstanceCount(), 1u);
    const qStudio::EventInstanceHandle instance = cpnt.GetInstance(0)->GetInstance();
    EXPECT_FLOAT_EQ(GetInstanceVolume(instance), 0.4f);
    EXPECT_EQ(Parameter(*cpnt.GetInstance(0), "speed"), 4.0f);
    // The new value reaches the playing instance at once, with no update or flush in between: 0.8
    // * 0.25 = 0.2.
    m_pGlobals->SetValue(kLoudnessId, qCEntityValueUnion(0.25f));
    EXPECT_FLOAT_EQ(GetInstanceVolume(instance), 0.2f);

    m_pEntity->SetPosition(qCVec3(3, 0, 0), "test");
    qSTime time;
    time.Advance(0.1f);
    // Moving the entity is not enough by itself. LastUpdate is the step that passes the new
    // position on to the instance.
    cpnt.LastUpdate(time);
    qCVec3 position, velocity;
    GetInstanceAttributes(instance, position, velocity);
    EXPECT_EQ(position.GetX(), 3.0f);

    // A view's request draws the event's two distance spheres; nothing asked, nothing drawn.
    CSphereCounter spheres;
    cpnt.DebugDraw(&spheres, nullptr);
    EXPECT_EQ(spheres.m_uCount, 0u);
    qSEntityDebugDrawParams selected;
    selected.m_abViewFlags[0] = true;
    cpnt.DebugDraw(&spheres, &selected);
    EXPECT_EQ(spheres.m_uCount, 2u);
    EXPECT_EQ(spheres.m_sIcons, "Editor\\Icon\\icon_fmod_32.png ");
    // Hiding the icons leaves the spheres: the count rises by two more while the icon text remains
    // as it was after the first draw.
    selected.m_bHideIcons = true;
    selected.m_cColor = qCColor(1.0f, 0.0f, 0.0f, 1.0f);
    cpnt.DebugDraw(&spheres, &selected);
    EXPECT_EQ(spheres.m_uCount, 4u);
    EXPECT_EQ(spheres.m_cColour, qCColor(1.0f, 0.0f, 0.0f, 1.0f)) << "in the view's colour";
    EXPECT_EQ(spheres.m_sIcons, "Editor\\Icon\\icon_fmod_32.png ");

    // Pausing the scene touches nothing without the pause flag.
    m_oScene.SetPaused(true);
    EXPECT_FALSE(cpnt.IsPaused());
    m_oScene.SetPaused(false);

    // A lasting component's deactivation fades its sound out.
    cpnt.Deactivate();
    m_oHost.Flush();
    // The component lets go of its instance as soon as the deactivation is applied, though the
    // sound is still fading. The run afterwards gives the fade time to finish before the fixture
    // is taken down.
    EXPECT_EQ(cpnt.GetInstanceCount(), 0u);
    Run(40);
}

TEST_F(EntityFModEventFixture, AnEndedSoundDeactivatesRestartsOrPlaysOnAsTheFlagsSay)
{
    struct SCase
    {
        bool m_bOneShot, m_bLoop;
        bool m_bActiveAfterEnd;
        u32 m_uInstancesAfterEnd;
    };
    // A lasting component without loop ends inactive with no instance. A looping one remains
    // active and holds one instance again, the restarted sound. A one-shot was inactive before its
    // sound ended and now has no instance left.
    for (const SCase c : {SCase{false, false, false, 0}, SCase{false, true, true, 1}, SCase{true, false, false, 0}})
    {
        SCOPED_TRACE(std::to_string(c.m_bOneShot) + std::to_string(c.m_bLoop));
        m_oSettings.m_bAutoDeactivate = c.m_bOneShot;
        m_oSettings.m_bLoop = c.m_bLoop;
        m_oSettings.m_bPause = true;
        qCEntityCpntFModEvent& cpnt = Build();
        cpnt.Activate();
        m_oHost.Flush();
        ASSERT_EQ(cpnt.GetInstanceCount(), 1u);
        // A one-shot is off at once, its sound playing on.
        EXPECT_EQ(cpnt.IsActive(), !c.m_bOneShot);
        // A one-shot is already inactive by now, so pausing is checked only on the lasting ones.
        // The scene is unpaused again so that the sound can come to its end in End.
        if (!c.m_bOneShot)
        {
            m_oScene.SetPaused(true);
            EXPECT_TRUE(cpnt.IsPaused());
            m_oScene.SetPaused(false);
        }
        End(cpnt);
        EXPECT_EQ(cpnt.IsActive(), c.m_bActiveAfterEnd);
        EXPECT_EQ(cpnt.GetInstanceCount(), c.m_uInstancesAfterEnd);
        m_pEntity->LeaveScene();
        m_pEntity.reset();
        m_oSettings.UnloadResources();
    }
}

TEST_F(EntityFModEventFixture, LeavingTheSceneCutsAOneShotUnlessItFadesOut)
{
    m_oSettings.m_bAutoDeactivate = true;
    for (bool fade : {false, true})
    {
        SCOPED_TRACE(fade);
        qCEntityCpntFModEvent& cpnt = Build();
        cpnt.SetFadeOutOnStop(fade);
        cpnt.Activate();
        m_oHost.Flush();
        ASSERT_EQ(cpnt.GetInstanceCount(), 1u);
        // The handle is copied out because the component may no longer hold the instance after the
        // entity has left the scene.
        const qStudio::EventInstanceHandle sound = cpnt.GetInstance(0)->GetInstance();
        Run(2);
        ASSERT_TRUE(IsInstancePlaying(sound)) << "a one-shot plays on";
        m_pEntity->LeaveScene();
        Run(2);
        // The event fades out over 0.2 s; cut, it is gone at once.
        qStudio::PlaybackState state = qStudio::PlaybackState::Stopped;
        // Once cut, the instance may be unknown to the system or merely stopped. Both count as not
        // fading, so only a known instance in the Stopping state satisfies the fade case.
        const bool known = m_oModule.GetStudioSystem()->InstanceGetPlaybackState(sound, &state) == qStudio::Result::Ok;
        EXPECT_EQ(known && state == qStudio::PlaybackState::Stopping, fade);
        Run(40);
        EXPECT_FALSE(IsInstancePlaying(sound));
        m_pEntity.reset();
        m_oSettings.UnloadResources();
    }
}

TEST(EntityFModEventStore, OlderLayoutsKeepTheirDefaults)
{
    EnsureMetaStarted();
    qCEntityCpntFModEventSettings source;
    source.m_bLoop = true;
    source.m_bPause = true;
    source.m_oVolume.m_oDefault.SetFloat(0.5f);
    auto* parameter = new qCEntityCpntFModEventParamSettings(&source);
    parameter->m_sName = "speed"_qs;
    source.m_vpParameters.Append(parameter);
    EXPECT_STREQ(qCEntityCpntFModEventSettings::GetStaticMetaClass()->GetLabel().CStr(), "FMod Event");
    auto* meta = static_cast<qCMetaClass*>(qCEntityCpntFModEventSettings::GetStaticMetaClass());
    for (u16 minor = 0; minor <= qCEntityCpntFModEventSettings::kVersionMinor; ++minor)
    {
        SCOPED_TRACE(minor);
        // The class version decides which layout is written, so lowering it for the save produces
        // an older text. The version is shared by every user of the class and is set back before
        // the load, also because a failed ASSERT would leave the test at that point.
        meta->SetVersion(1, minor);
        const std::string text = SaveAsText(source);
        meta->SetVersion(1, qCEntityCpntFModEventSettings::kVersionMinor);
        qCEntityCpntFModEventSettings read;
        ASSERT_TRUE(LoadFromText(read, text)) << text;
        // A field that the older layout lacks has to read as its default: no loop below 1, volume
        // 1.0 and no parameters below 3, no pause below 4. Version 1.2, for example, keeps the
        // loop and loses the other three.
        EXPECT_EQ(read.m_bLoop, minor >= 1);
        EXPECT_EQ(read.m_oVolume.m_oDefault.GetFloat(), minor >= 3 ? 0.5f : 1.0f);
        EXPECT_EQ(read.m_vpParameters.GetCount(), minor >= 3 ? 1u : 0u);
        EXPECT_EQ(read.m_bPause, minor >= 4);
    }
}
} // namespace EntityCpntFModEventTest
