// The grimoire's spreads and turns over page entities with their named states, the layer ratios,
// and its cine bloc: following the current grimoire, the ratio over its span, stored versions.
#include "game/cutscenes/TkCutsceneGrimoire.h"

#include "app/SettingsTestSupport.h"
#include "entity/Entity.h"
#include "entity/EntityCpntConstantValue.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/EntityTestSupport.h"
#include "game/core/TkGameScene.h"
#include "game/cutscenes/TkCutsceneContexts.h"
#include "game_framework/Cinematic.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using G = qCTkEntityCpntCutsceneGrimoire;

// One page entity: the five states as journal components, the five layer values.
struct SPage
{
    explicit SPage(qIGameScene* scene, CTestEntityHost& host)
    {
        qCTVector<qIEntityCpntSettings*> list;
        for (u32 i = 0; i < 5; ++i)
        {
            // The grimoire finds the states by name, so these strings must match the ones it looks
            // up.
            states[i].m_oName.SetNameString(qCTString<qChar>(kStates[i]));
            list.Append(&states[i]);
        }
        for (u32 i = 0; i < G::kLayerCount; ++i)
        {
            layers[i].m_oName.SetNameString(qCTString<qChar>(G::GetLayerValueName(i)));
            // Starts as a float, since Layer() reads the value back as one.
            layers[i].m_oValue = qCEntityValueUnion(0.0f);
            list.Append(&layers[i]);
        }
        // Declared after the settings it is built from, the entity is destroyed before them.
        entity = std::make_unique<qCEntity>(scene);
        entity->SetSceneHost(&host);
        entity->Build(list);
        entity->EnterScene();
    }
    qIEntityCpnt* State(const char* name) const { return G::FindNamed(entity.get(), name); }
    f32 Layer(u32 i) const
    {
        return static_cast<qCEntityCpntConstantValue*>(G::FindNamed(entity.get(), G::GetLayerValueName(i)))->GetValue().GetFloat();
    }
    // The active states, by their names' first letters after "State ": "OI" open idle, "CI", "T".
    std::string Active() const
    {
        std::string out;
        // The names are told apart by address, not by text. This works because the loop takes them
        // from the very constants they are compared with. Several active states are written one
        // after the other.
        for (const char* name : {G::kStateOpenIdle, G::kStateCloseIdle, G::kStateTurn})
            if (State(name)->IsActive())
                out += name == G::kStateOpenIdle ? "OI" : name == G::kStateCloseIdle ? "CI" : "T";
        return out;
    }
    // Called between steps so that Active() shows only what the next step switches on, not what is
    // left from an earlier one.
    void Reset() const
    {
        for (const char* name : kStates)
            State(name)->Deactivate();
    }

    // All five are needed on the entity, although Active() reports only three of them.
    static constexpr const char* kStates[5] = {"State Open", "State Open Idle", "State Close", "State Close Idle",
                                               "State Turn"};
    CJournalCpntSettings states[5];
    qCEntityCpntConstantValueSettings layers[G::kLayerCount];
    std::unique_ptr<qCEntity> entity;
};

class TkCutsceneGrimoireTest : public ::testing::Test
{
protected:
    // Page 0 forms spread 0 by itself, pages 1 and 2 form spread 1, and pages 3 and 4 form spread
    // 2.
    static constexpr u32 kPages = 5;
    void SetUp() override
    {
        EnsureMetaStarted();
        // Has to come first, as the cutscene context fetched next is one of those created here.
        m_oScene.CreateContexts();
        m_pCutscenes = m_oScene.GetCutsceneSceneContext();
        qCTVector<qIEntityCpntSettings*> list;
        for (u32 i = 0; i < kPages; ++i)
        {
            const std::string name = "Page" + std::to_string(i);
            m_aSpawners[i].m_oName.SetNameString(qCTString<qChar>(name.c_str()));
            // Spawner and picker get the same name, so picker i of the book leads to spawner i.
            m_oBook.m_vPagePickers.AppendDefault()->m_oMainId.SetNameString(qCTString<qChar>(name.c_str()));
            list.Append(&m_aSpawners[i]);
        }
        m_oBook.m_oName.SetNameString("Book"_qs);
        m_oBook.LoadResources(nullptr);
        list.Append(&m_oBook);
        m_pBook = std::make_unique<qCEntity>(&m_oScene);
        m_pBook->SetSceneHost(&m_oHost);
        m_pBook->Build(list);
        m_pBook->EnterScene();
        for (u32 i = 0; i < kPages; ++i)
        {
            m_vPages.push_back(std::make_unique<SPage>(&m_oScene, m_oHost));
            // The page entities are built by the fixture and put into the spawners' lists by hand;
            // nothing is really spawned.
            Grimoire()->GetPage(i)->m_vpSpawnedEntities.Append(m_vPages.back()->entity.get());
        }
    }
    void TearDown() override
    {
        // The entities belong to the SPage objects. They are taken out of the spawners' lists
        // before the book goes, and only then are the pages destroyed.
        for (u32 i = 0; i < kPages; ++i)
            Grimoire()->GetPage(i)->m_vpSpawnedEntities.Clear();
        m_pBook.reset();
        m_vPages.clear();
    }
    G* Grimoire() const
    {
        // The lookup takes the address of an id, so the hash needs a variable of its own.
        const u32 id = qCHashId("Book"_qs).GetId();
        return static_cast<G*>(m_pBook->FindCpntByName(&id));
    }
    // Per page: "-" inactive, else its active states.
    std::string Pages() const
    {
        // Every page ends with a space, so page 0 alone on show reads "CI - - - - ". An inactive
        // spawner gives "-" whatever states its entity still has on.
        std::string out;
        for (u32 i = 0; i < kPages; ++i)
            out += (Grimoire()->GetPage(i)->IsActive() ? m_vPages[i]->Active() : std::string("-")) + " ";
        return out;
    }
    void ResetStates() const
    {
        for (const auto& page : m_vPages)
            page->Reset();
    }

    qCTkGameScene m_oScene;
    qCTkCutsceneSceneContext* m_pCutscenes = nullptr;
    CTestEntityHost m_oHost;
    qCEntityCpntEntitySpawnerSettings m_aSpawners[kPages];
    qCTkEntityCpntCutsceneGrimoireSettings m_oBook;
    std::unique_ptr<qCEntity> m_pBook;
    std::vector<std::unique_ptr<SPage>> m_vPages;
};

// Each step is checked as one string over all five pages. The turn's end is played by hand: the
// grimoire follows the open idle state of the page that turns in.
TEST_F(TkCutsceneGrimoireTest, SpreadsTurnWithTheirStatesAndTheLeftSpreadGoesWhenTheTurnEnds)
{
    ASSERT_EQ(Grimoire()->GetPageCount(), kPages);
    Grimoire()->SetPage(0, false);
    EXPECT_EQ(Pages(), "CI - - - - ");
    ResetStates();
    Grimoire()->SetPage(1, false);
    // Page 0 turns away and page 1 turns in, while page 2 already lies closed beneath them.
    EXPECT_EQ(Pages(), "T T CI - - ");
    Grimoire()->SetPage(2, true); // spread 1 already shown
    // The states were not reset before this call, so the unchanged string shows that asking for
    // the other page of the same spread does nothing.
    EXPECT_EQ(Pages(), "T T CI - - ");
    ResetStates();
    Grimoire()->SetPage(3, false);
    // Page 2 turns away as page 3 turns in, and page 4 waits closed. Page 1 stays open on the left
    // until the turn is over, and page 0 is already gone.
    EXPECT_EQ(Pages(), "- OI T T CI ");
    EXPECT_TRUE(Grimoire()->IsWaitingForTurn());
    // Page 3 has opened: the spread left behind goes.
    m_vPages[3]->State(G::kStateOpenIdle)->Activate();
    EXPECT_FALSE(Grimoire()->GetPage(1)->IsActive());
    EXPECT_FALSE(Grimoire()->GetPage(2)->IsActive());
    EXPECT_FALSE(Grimoire()->IsWaitingForTurn());

    // Instant: the left spread goes at once.
    ResetStates();
    // Goes back and forth without turns, to stand on spread 1 again before the instant change is
    // tried.
    Grimoire()->SetPage(0, true);
    Grimoire()->SetPage(1, true);
    ResetStates();
    Grimoire()->SetPage(3, true);
    // No page has its turn state on, and pages 1 and 2 are off without any open idle having been
    // reported.
    EXPECT_EQ(Pages(), "- - - OI CI ");
    // Past the last page nothing changes.
    Grimoire()->SetPage(9, false);
    EXPECT_EQ(Grimoire()->GetCurrentSpread(), 2);
}

// The bloc is active before any book is. It has no grimoire of its own but follows the scene's
// current one, which changes as books are activated and deactivated.
TEST_F(TkCutsceneGrimoireTest, BlocsFollowTheCurrentGrimoireAndFadeALayerOverTheirSpan)
{
    qCTkGrimoireCineBloc bloc;
    bloc.SetDuration(2.0f);
    bloc.m_bLayerMode = true;
    bloc.m_uPage = 2;
    bloc.m_uLayer = 4;
    // No current grimoire: nothing.
    qCCinematic cinematic;
    // The bloc reaches the cutscene context through its cinematic's scene.
    cinematic.m_pScene = &m_oScene;
    bloc.SetCinematic(&cinematic);
    bloc.Activate();
    EXPECT_EQ(bloc.GetGrimoire(), nullptr);
    Grimoire()->Activate();
    EXPECT_EQ(bloc.GetGrimoire(), Grimoire());
    // One second into a span of two gives 1 / 2 = 0.5.
    EXPECT_FLOAT_EQ(bloc.RatioAt(1.0f), 0.5f);
    qSTime time;
    bloc.OnStart(time);
    time.m_fTotal = 1.0f;
    bloc.OnUpdate(time);
    // The update has written that same ratio into layer 4 of page 2, the page and layer chosen
    // above.
    EXPECT_FLOAT_EQ(m_vPages[2]->Layer(4), 0.5f);
    // Layers past 4 and pages past the list are skipped.
    Grimoire()->SetLayerRatio(2, 5, 1.0f);
    Grimoire()->SetLayerRatio(7, 0, 1.0f);
    EXPECT_FLOAT_EQ(m_vPages[2]->Layer(4), 0.5f);
    Grimoire()->Deactivate();
    EXPECT_EQ(bloc.GetGrimoire(), nullptr);
    EXPECT_EQ(m_pCutscenes->GetCurrentGrimoire(), nullptr);

    // A second book replaces the first; either one leaving leaves no current book.
    qCTkEntityCpntCutsceneGrimoireSettings secondSettings;
    secondSettings.m_oName.SetNameString("Second"_qs);
    qCTVector<qIEntityCpntSettings*> list;
    // This book needs no pages, since only being the current one matters here.
    list.Append(&secondSettings);
    qCEntity second(&m_oScene);
    second.SetSceneHost(&m_oHost);
    second.Build(list);
    second.EnterScene();
    const u32 id = qCHashId("Second"_qs).GetId();
    qIEntityCpnt* other = second.FindCpntByName(&id);
    ASSERT_NE(other, nullptr);
    Grimoire()->Activate();
    other->Activate();
    EXPECT_EQ(bloc.GetGrimoire(), other);
    Grimoire()->Deactivate();
    EXPECT_EQ(m_pCutscenes->GetCurrentGrimoire(), nullptr);
    EXPECT_EQ(bloc.GetGrimoire(), nullptr);
    other->Deactivate();
    // The bloc is declared before the cinematic and so outlives it; it is switched off while the
    // cinematic is still there.
    bloc.Deactivate();
}

// The name and the duration depend on the stored version, so one saved text is relabelled as 1.6,
// 1.5 and 1.4 and loaded each time into a new bloc.
TEST(TkGrimoireBlocStoredTest, OldBlocsLoseTheirNameAndShortDurations)
{
    EnsureMetaStarted();
    qCTkGrimoireCineBloc bloc;
    EXPECT_EQ(bloc.GetDuration(), 1.0f);
    bloc.SetDuration(0.1f);
    // The setter raises anything shorter to the least duration, so 0.1 becomes 0.5.
    EXPECT_EQ(bloc.GetDuration(), 0.5f);
    bloc.m_sBlocName.Assign("TURN"_qs);
    bloc.m_uPage = 3;
    bloc.m_bBookMode = true;
    bloc.m_bOpen = true;
    const std::string saved = SaveToText(bloc);
    const std::string record = "qCTkGrimoireCineBloc[340796726](1.";
    ASSERT_NE(saved.find(record + "6)"), std::string::npos) << saved;
    // The stored duration: below the least one, as an old editor could write it.
    const size_t at = saved.find("f|=0.5\n");
    ASSERT_NE(at, std::string::npos) << saved;
    std::string shortSaved = saved;
    // Seven characters are swapped for seven. The value has to be put in through the text because
    // the setter would not let 0.2 through.
    shortSaved.replace(at, 7, "f|=0.2\n");
    struct SCase
    {
        char m_cMinor;
        f32 m_fDuration;
        bool m_bNamed;
    };
    // Version 1.6 keeps the 0.2 as stored. Version 1.5 raises it to 0.5 but keeps the name.
    // Version 1.4 raises it as well and comes back without its name.
    for (const SCase& c : {SCase{'6', 0.2f, true}, SCase{'5', 0.5f, true}, SCase{'4', 0.5f, false}})
    {
        std::string text = shortSaved;
        text[text.find(record) + record.size()] = c.m_cMinor;
        qCTkGrimoireCineBloc back;
        ASSERT_TRUE(LoadFromText(text, back)) << text;
        EXPECT_FLOAT_EQ(back.GetDuration(), c.m_fDuration) << c.m_cMinor;
        EXPECT_EQ(back.m_sBlocName.IsEmpty(), !c.m_bNamed) << c.m_cMinor;
        // The remaining fields must read alike in every case, which shows that the special
        // handling of old versions does not shift what is read around it.
        EXPECT_EQ(back.m_uPage, 3u) << c.m_cMinor;
        EXPECT_TRUE(back.m_bBookMode && back.m_bOpen) << c.m_cMinor;
    }
}
} // namespace
