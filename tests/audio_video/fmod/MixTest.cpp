// Mixes and categories: the highest priority among the applied mixes sets a category's target
// (the first applied among equals), the bus ramps towards it at the category's speeds, nested
// applies count, game stop unapplies; bus names resolve by the category rules and again after a
// bank set loads; the stored forms come with their versions.
#include "audio_video/fmod/Mix.h"

#include "audio_video/fmod/EventBankTestSupport.h"
#include "audio_video/fmod/EventProject.h"
#include "audio_video/studio/StudioSystem.h"
#include "game_framework/GameScene.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/CollectionAccess.h"
#include "meta/MetaField.h"
#include "meta/Subject.h"

#include <gtest/gtest.h>

#include <string>

namespace MixTest
{
class MixFixture : public EventBankFixture
{
protected:
    void SetUp() override
    {
        EventBankFixture::SetUp();
        const std::string path = Make("Audio/Bank/Mix.bankset", "[BANKSET]\nB=Mix.bank\n");
        Make("Audio/Bank/Mix.bank", "[Bank]\n[bus:/SFX]\n[bus:/Music]\n");
        ASSERT_TRUE(m_oBuses.LoadFile(qCTString<>(qCTStringRef<qChar>(path.c_str()))));
        m_pCategory = new qCFModEventCategoryGo;
        m_pCategory->SetName("SFX"_qs);
        m_pCategory->m_oCategory.m_sName = "SFX"_qs;
        m_oLevel.AddGameObject(m_pCategory);
    }
    void TearDown() override
    {
        if (m_bEntered)
        {
            m_oScene.StopGame();
            m_oScene.RemoveLevel(&m_oLevel);
        }
        m_oBuses.Unload();
        EventBankFixture::TearDown();
    }
    qCFModEventMixGo* AddMix(const char* name, u32 priority, float volume, bool pause = false)
    {
        auto* mix = new qCFModEventMixGo;
        mix->SetName(qCTStringRef<qChar>(name));
        mix->m_uPriority = priority;
        auto* setup = new qCFModEventMixSetup;
        setup->m_pCategory.SetPath("scene:SFX"_qs);
        setup->m_oSetup.SetVolume(volume);
        setup->m_oSetup.m_bPause = pause;
        mix->AppendSetup(setup);
        m_oLevel.AddGameObject(mix);
        return mix;
    }
    void Start()
    {
        m_oScene.AddLevel(&m_oLevel, true);
        m_oScene.StartGame();
        m_bEntered = true;
    }
    // seconds of 0.1 s frames of the category's update; the bus's volume then.
    float Run(float seconds)
    {
        for (int i = 0; i < int(seconds * 10.0f + 0.5f); ++i)
        {
            qSTime time;
            time.Advance(0.1f);
            m_pCategory->_GameUpdate(time);
        }
        float volume = -1.0f;
        m_oModule.GetStudioSystem()->BusGetVolume(m_pCategory->m_oCategory.GetBus(), &volume);
        return volume;
    }
    bool BusPaused()
    {
        bool paused = false;
        m_oModule.GetStudioSystem()->BusGetPaused(m_pCategory->m_oCategory.GetBus(), &paused);
        return paused;
    }

    qCFModEventProject m_oBuses;
    qCGameScene m_oScene;
    qCGameLevel m_oLevel;
    qCFModEventCategoryGo* m_pCategory = nullptr;
    bool m_bEntered = false;
};

TEST_F(MixFixture, TheHighestPriorityWinsAndTheBusRampsAtTheCategorysSpeeds)
{
    qCFModEventMixGo* low = AddMix("Low", 5, 0.5f);
    qCFModEventMixGo* high = AddMix("High", 9, 0.2f);
    qCFModEventMixGo* equal = AddMix("Equal", 5, 0.9f);
    qCFModEventMixGo* pause = AddMix("Pause", 7, 1.0f, true);
    Start();
    ASSERT_TRUE(m_pCategory->m_oCategory.HasBus());
    EXPECT_NEAR(Run(0.1f), 1.0f, 1e-6f); // nothing applied: volume 1, not paused
    EXPECT_FALSE(BusPaused());

    low->Sc_Apply();
    high->Sc_Apply();
    equal->Sc_Apply();
    EXPECT_EQ(m_pCategory->GetWinningSetup()->GetMix(), high);
    // Down from 1 to 0.2 at 1 a second: 0.8 s.
    EXPECT_NEAR(Run(0.4f), 0.6f, 1e-5f);
    EXPECT_NEAR(Run(0.4f), 0.2f, 1e-5f);
    EXPECT_NEAR(Run(0.5f), 0.2f, 1e-5f);

    // Unapplied: the first applied of the equal ones wins; up to 0.5 at 0.5 a second: 0.6 s.
    high->Sc_Unapply();
    EXPECT_EQ(m_pCategory->GetWinningSetup()->GetMix(), low);
    EXPECT_NEAR(Run(0.4f), 0.4f, 1e-5f);
    EXPECT_NEAR(Run(0.2f), 0.5f, 1e-5f);

    // Applied twice, unapplied once: still applied. A pausing winner pauses the bus.
    pause->Sc_Apply();
    pause->Sc_Apply();
    pause->Sc_Unapply();
    EXPECT_EQ(pause->GetApplyCount(), 1u);
    Run(0.1f);
    EXPECT_TRUE(BusPaused());
    pause->Sc_Unapply();
    pause->Sc_Unapply(); // not applied: only logged
    EXPECT_EQ(pause->GetApplyCount(), 0u);
    Run(0.1f);
    EXPECT_FALSE(BusPaused());

    // Game stop unapplies whatever the count.
    low->Sc_Apply();
    m_oScene.StopGame();
    EXPECT_FALSE(low->IsApplied());
    EXPECT_FALSE(equal->IsApplied());
    EXPECT_EQ(m_pCategory->GetAppliedSetupCount(), 0u);
    m_oScene.StartGame();
}

// Only the flagged members reach the bus: mute and pause alone here, the volume kept.
TEST_F(MixFixture, ABusTakesOnlyTheFlaggedMembersOfASetup)
{
    Start();
    qStudio::StudioSystem* studio = m_oModule.GetStudioSystem();
    const qStudio::BusHandle bus = m_pCategory->m_oCategory.GetBus();
    studio->BusSetVolume(bus, 0.7f);
    qCFModEventCategorySetup setup;
    setup.m_bApplyVolume = false;
    setup.m_fVolume = 0.1f;
    setup.m_bApplyMute = true;
    setup.m_bApplyPause = true;
    setup.m_bApplyPitch = true;
    setup.m_fPitch = 2.0f;
    m_pCategory->m_oCategory.Apply(setup);
    bool mute = false, paused = false;
    float volume = 0.0f;
    studio->BusGetMute(bus, &mute);
    studio->BusGetPaused(bus, &paused);
    studio->BusGetVolume(bus, &volume);
    EXPECT_TRUE(mute);
    EXPECT_TRUE(paused);
    EXPECT_EQ(volume, 0.7f);
    setup.m_bMute = false;
    setup.m_bApplyPause = false;
    setup.m_bApplyVolume = true;
    m_pCategory->m_oCategory.Apply(setup);
    studio->BusGetMute(bus, &mute);
    studio->BusGetPaused(bus, &paused);
    studio->BusGetVolume(bus, &volume);
    EXPECT_FALSE(mute);
    EXPECT_TRUE(paused);
    EXPECT_EQ(volume, 0.1f);
}

TEST_F(MixFixture, ASetupWhoseCategoryIsMissingIsSkippedAndTheCategoryLeavingUnappliesItsMixes)
{
    qCFModEventMixGo* mix = AddMix("Lost", 3, 0.5f);
    mix->m_vpMixSetups[0]->m_pCategory.SetPath("scene:Nowhere"_qs);
    auto* second = new qCFModEventMixSetup;
    second->m_pCategory.SetPath("scene:SFX"_qs);
    mix->AppendSetup(second);
    Start();
    mix->Sc_Apply();
    EXPECT_EQ(m_pCategory->GetAppliedSetupCount(), 1u);
    mix->Sc_Apply(); // applied twice: leaving still lets go
    m_pCategory->OnExitScene();
    EXPECT_EQ(m_pCategory->GetAppliedSetupCount(), 0u);
    EXPECT_EQ(second->m_pAppliedTo, nullptr);
    EXPECT_FALSE(m_pCategory->m_oCategory.IsRegistered());
    m_pCategory->OnEnterScene();
}

// The editor's "Categories" list goes through the mix: an added setup points its look-ups at the
// mix; a removed one leaves the category of the applied mix before it is deleted. Without the mix
// as the list's parent nothing changes.
TEST_F(MixFixture, EditingTheCategoriesListGoesThroughTheMix)
{
    qCFModEventMixGo* mix = AddMix("Edited", 3, 0.5f);
    Start();
    mix->Sc_Apply();
    ASSERT_EQ(m_pCategory->GetAppliedSetupCount(), 1u);

    const qIMetaClass* mixMeta = mix->GetMetaClass();
    const auto* field = mixMeta->FindFieldById<qIMetaField>(0x7800256u, true);
    ASSERT_NE(field, nullptr);
    const qIMetaType* vectorMeta = field->GetValueType();
    ASSERT_NE(vectorMeta, nullptr);
    qICollectionAccess* access = FindAccess<qICollectionAccess>(vectorMeta, vectorMeta->GetDefaultAspect());
    ASSERT_NE(access, nullptr);

    qCVariant object;
    object.Attach(mix, mixMeta, false);
    qCRecSubject root(object, nullptr, 0, nullptr, qCRecSubject::kNoElement);
    qCVariant setups;
    setups.Attach(&mix->m_vpMixSetups, vectorMeta, false);
    qCRecSubject list(setups, nullptr, 0, field, qCRecSubject::kNoElement);

    // Not under the mix: refused.
    EXPECT_FALSE(access->InsertItem(list));
    EXPECT_FALSE(access->RemoveItem(list, 0));
    EXPECT_EQ(mix->m_vpMixSetups.GetCount(), 1u);

    root.AddChild(&list);
    ASSERT_TRUE(access->InsertItem(list));
    ASSERT_EQ(mix->m_vpMixSetups.GetCount(), 2u);
    EXPECT_EQ(mix->m_vpMixSetups[1]->GetMix(), mix);
    EXPECT_FALSE(access->RemoveItem(list, 2));
    EXPECT_TRUE(access->RemoveItem(list, 0));
    EXPECT_EQ(m_pCategory->GetAppliedSetupCount(), 0u);
    ASSERT_EQ(mix->m_vpMixSetups.GetCount(), 1u);
    EXPECT_EQ(mix->m_vpMixSetups[0]->GetMix(), mix);
    list.Unlink();
}

TEST_F(EventBankFixture, BusNamesResolveByTheCategoryRulesAndAgainAfterABankSetLoads)
{
    struct SCase
    {
        const char* m_pName;
        bool m_bResolves;
    };
    qCFModEventCategory category;
    category.m_sName = "SFX"_qs;
    EXPECT_FALSE(category.Register()); // no bank set has the bus yet
    const std::string path = Make("Audio/Bank/Mix.bankset", "[BANKSET]\nB=Mix.bank\n");
    Make("Audio/Bank/Mix.bank", "[Bank]\n[bus:/SFX]\n[bus:/master/x]\n");
    qCFModEventProject buses;
    ASSERT_TRUE(buses.LoadFile(qCTString<>(qCTStringRef<qChar>(path.c_str()))));
    EXPECT_TRUE(category.HasBus());
    for (const SCase c : {SCase{"SFX", true}, SCase{"bus:/SFX", true}, SCase{"sfx", true}, SCase{"SFX/", false},
                          SCase{"master/x", false}, SCase{"", false}, SCase{"Music", false}})
    {
        SCOPED_TRACE(c.m_pName);
        category.SetName(qCTStringRef<qChar>(c.m_pName));
        EXPECT_EQ(category.HasBus(), c.m_bResolves);
    }
    category.SetName("SFX"_qs);
    buses.Unload();
    EXPECT_FALSE(category.HasBus()); // resolved again as the set went
    category.Unregister();
    EXPECT_FALSE(category.IsRegistered());
}

TEST(MixStore, VersionsLabelsAndTheOldSetupName)
{
    EnsureMetaStarted();
    // Older categories lack the later fields and keep their defaults.
    qCFModEventCategoryGo source;
    source.m_oCategory.m_sName = "bus:/Music"_qs;
    source.m_bApplyInEditor = true;
    source.m_fVolumeUpSpeed = 2.0f;
    source.m_fVolumeDownSpeed = 3.0f;
    source.m_fStartVolume = 0.25f;
    const std::string text = SaveAsText(source);
    const std::string id = "qCFModEventCategoryGo[" + std::to_string(qCFModEventCategoryGo::kTypeId) + "]";
    const std::string current = id + "(1.3)";
    ASSERT_NE(text.find(current), std::string::npos) << text;
    struct SCase
    {
        u32 m_uMinor;
        const char* m_pCut; // the first field the version lacks
        bool m_bEditor;
        float m_fUp, m_fStart;
    };
    for (const SCase c : {SCase{0, "b|m_bApplyInEditor", false, 0.5f, 1.0f}, SCase{1, "f|m_fVolumeUpSpeed", true, 0.5f, 1.0f},
                          SCase{2, "f|m_fStartVolume", true, 2.0f, 1.0f}, SCase{3, nullptr, true, 2.0f, 0.25f}})
    {
        SCOPED_TRACE(c.m_uMinor);
        std::string old = text;
        old.replace(old.find(current), current.size(), id + "(1." + std::to_string(c.m_uMinor) + ")");
        if (c.m_pCut)
            old.erase(old.find(c.m_pCut), old.find("}", old.find(c.m_pCut)) - old.find(c.m_pCut));
        qCFModEventCategoryGo read;
        ASSERT_TRUE(LoadFromText(read, old)) << old;
        EXPECT_EQ(read.m_oCategory.m_sName, "bus:/Music"_qs);
        EXPECT_EQ(read.m_bApplyInEditor, c.m_bEditor);
        EXPECT_EQ(read.m_fVolumeUpSpeed, c.m_fUp);
        EXPECT_EQ(read.m_fStartVolume, c.m_fStart);
    }

    // Labels: the path with " pause" or the volume in percent; nothing for a path naming no object.
    qCFModEventMixSetup setup;
    // A typed pointer to a category starts with no path at all.
    EXPECT_TRUE(setup.m_pCategory.GetPath().IsEmpty());
    setup.m_pCategory.SetPath("scene:Music"_qs);
    setup.m_oSetup.SetVolume(0.5f);
    qCTString<qChar> label;
    setup.GetClassLabel(label);
    EXPECT_EQ(label, "scene:Music 50%"_qs);
    setup.m_oSetup.SetVolume(0.05f);
    setup.GetClassLabel(label);
    EXPECT_EQ(label, "scene:Music 05%"_qs);
    setup.m_oSetup.m_bPause = true;
    setup.GetClassLabel(label);
    EXPECT_EQ(label, "scene:Music pause"_qs);
    setup.m_pCategory.SetPath("scene:"_qs);
    setup.GetClassLabel(label);
    EXPECT_TRUE(label.IsEmpty());
    setup.m_oSetup.SetVolume(-2.0f);
    EXPECT_EQ(setup.m_oSetup.m_fVolume, 0.0f);

    // A mix round-trips its priority and setups; data naming the setup's old class load as it.
    qCFModEventMixGo mix;
    mix.m_uPriority = 7;
    auto* stored = new qCFModEventMixSetup;
    stored->m_pCategory.SetPath("scene:SFX"_qs);
    stored->m_oSetup.SetVolume(0.5f);
    mix.AppendSetup(stored);
    const std::string mixText = SaveAsText(mix);
    std::string renamed = mixText;
    const std::string name = "qCFModEventMixSetup[";
    ASSERT_NE(renamed.find(name), std::string::npos) << mixText;
    renamed.replace(renamed.find(name), name.size() - 1, "qCFModMixCategory");
    for (const std::string& form : {mixText, renamed})
    {
        qCFModEventMixGo read;
        ASSERT_TRUE(LoadFromText(read, form)) << form;
        EXPECT_EQ(read.m_uPriority, 7u);
        ASSERT_EQ(read.m_vpMixSetups.GetCount(), 1u);
        EXPECT_EQ(read.m_vpMixSetups[0]->GetMix(), &read);
        EXPECT_EQ(read.m_vpMixSetups[0]->m_pCategory.GetPath(), "scene:SFX"_qs);
        EXPECT_EQ(read.m_vpMixSetups[0]->m_oSetup.m_fVolume, 0.5f);
        EXPECT_FALSE(read.m_vpMixSetups[0]->m_oSetup.m_bPause);
    }
}
} // namespace MixTest
