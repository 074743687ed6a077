// The quick bubble component on an entity: remarks in sequence or at random by their conditions,
// each for its time, suppression while someone greets, the default character type, and the stored
// settings at every version.
#include "game/cutscenes/TkQuickBubbleCpnt.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityTestSupport.h"
#include "game/core/TkGameScene.h"
#include "game/cutscenes/TkDialogActor.h"
#include "game/cutscenes/TkDialogSceneContext.h"
#include "maths/Random.h"
#include "meta/MetaTestSupport.h"
#include "ui/toolkit/UIWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// Records each requested path and reports that no voice started, so the bubble's timing in these
// tests depends on its display time and not on the length of a sound.
struct CSilentVoices
{
    // Nothing is heard: the bubble goes on without a voice.
    bool Play(const qCTString<>& path)
    {
        m_vPlayed.push_back(path.CStr());
        return false;
    }
    std::vector<std::string> m_vPlayed;
};

// Holds an entity of four components: "On" and "Off" serve as conditions, "Actor" speaks, and
// "Bubble" is under test. Tests change the settings and add items first, then call Build, because
// the components are made from the settings there.
class TkQuickBubbleCpntTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // The dialog context comes from the scene and exists only after this call.
        m_oScene.CreateContexts();
        m_pDialogs = m_oScene.GetDialogSceneContext();
        ASSERT_NE(m_pDialogs, nullptr);
        m_pDialogs->SetVoicePlayer(qCTkDialogSceneContext::VoicePlayer::FromMember<&CSilentVoices::Play>(&m_oVoices));
        Name(m_oActor, "Actor");
        Name(m_oBubble, "Bubble");
        m_oBubble.m_oActorPicker.m_oMainId.SetNameString("Actor"_qs);
    }
    static void Name(qIEntityCpntSettings& settings, const char* name)
    {
        settings.m_oName.SetNameString(qCTString<qChar>(name));
    }
    // An item of the default character type whose condition is the activity of "On" or "Off".
    void AddItem(const char* id, bool enabled)
    {
        auto* item = new qCTkQuickBubbleItem();
        item->m_lsSentence.m_sId = qCTString<>(id);
        item->m_oValuePicker.SetSource(enabled ? "On"_qs : "Off"_qs, i32(qIEntityCpnt::kActiveValueId));
        m_oBubble.m_avpItems[qCTkEntityCpntQuickBubble::kDefaultCharacterType].Append(item);
    }
    void Build()
    {
        // Resources are loaded before the components are built from these settings; TearDown
        // unloads them after the entity is gone.
        m_oBubble.LoadResources(nullptr);
        qCTVector<qIEntityCpntSettings*> list;
        for (qIEntityCpntSettings* settings :
             std::initializer_list<qIEntityCpntSettings*>{&m_oOn, &m_oOff, &m_oActor, &m_oBubble})
            list.Append(settings);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(list);
        m_pEntity->EnterScene();
        // Activated once the entity is in the scene, so items that look at "On" have their
        // condition met before a test starts the bubble.
        Get<qIEntityCpnt>("On")->Activate();
        // The window is handed over directly, as this entity has no game UI to find one in.
        Bubble()->SetTextWindow(&m_oWindow);
    }
    // The entity may be missing if SetUp stopped early, hence the check. It goes before the
    // resources its components use.
    void TearDown() override
    {
        if (m_pEntity)
            m_pEntity->LeaveScene();
        m_pEntity.reset();
        m_oBubble.UnloadResources();
    }
    // Finds the component by the hash of its name. The cast is unchecked, so T must fit the
    // component with that name.
    template <class T>
    T* Get(const char* name) const
    {
        const u32 id = qCHashId(qCTStringRef<qChar>(name)).GetId();
        return static_cast<T*>(m_pEntity->FindCpntByName(&id));
    }
    qCTkEntityCpntQuickBubble* Bubble() const { return Get<qCTkEntityCpntQuickBubble>("Bubble"); }
    void Advance(f32 dt)
    {
        // The scene time moves first, so components already see the new time when their step runs.
        m_oHost.m_fSceneTime += dt;
        m_oHost.RunPhase(EntityPhase_PostUpdate, dt);
    }

    qCTkGameScene m_oScene;
    qCTkDialogSceneContext* m_pDialogs = nullptr;
    CTestEntityHost m_oHost;
    CSilentVoices m_oVoices;
    CJournalCpntSettings m_oOn{"On"}, m_oOff{"Off"};
    qCTkEntityCpntDialogActorSettings m_oActor;
    qCTkEntityCpntQuickBubbleSettings m_oBubble;
    qCUIWindow m_oWindow;
    std::unique_ptr<qCEntity> m_pEntity;
};

TEST_F(TkQuickBubbleCpntTest, InSequenceEachRemarkStaysItsTimeThenTheBubbleEnds)
{
    for (const char* id : {"A", "B", "C"})
        AddItem(id, true);
    m_oBubble.m_bSequential = true;
    m_oBubble.m_fDisplayDuration = 1.0f;
    Build();
    EXPECT_EQ(Bubble()->GetCharacterType(), 14u);
    Bubble()->Activate();
    // The actor talks as soon as the bubble is activated, before any step.
    EXPECT_TRUE(Get<qCTkEntityCpntDialogActor>("Actor")->IsTalking());
    // Steps of 0.3 s pass the 1 s display time on the fourth, at 1.2 s. Three remarks of at most
    // four steps fit into the twelve allowed.
    for (u32 i = 0; i < 12 && Bubble()->IsActive(); ++i)
        Advance(0.3f);
    EXPECT_FALSE(Bubble()->IsActive());
    EXPECT_EQ(m_oVoices.m_vPlayed, (std::vector<std::string>{"Voice_FR/A", "Voice_FR/B", "Voice_FR/C"}));
    EXPECT_FALSE(Get<qCTkEntityCpntDialogActor>("Actor")->IsTalking());
}

TEST_F(TkQuickBubbleCpntTest, AtRandomOneRemarkWhoseConditionHoldsStaysUntilDeactivated)
{
    AddItem("A", true);
    // Placed between the two usable items, so the random choice has to skip over it.
    AddItem("OFF", false);
    AddItem("B", true);
    Build();
    std::set<std::string> seen;
    for (u32 seed = 1; seed <= 12; ++seed)
    {
        // Fixed seeds make the choices repeatable, and twelve of them are enough for both usable
        // remarks to come up.
        qSRand(seed);
        Bubble()->Activate();
        for (u32 i = 0; i < 10; ++i)
            Advance(1.0f);
        EXPECT_TRUE(Bubble()->IsActive()) << seed; // no display time: it stays
        Bubble()->Deactivate();
        EXPECT_FALSE(Get<qCTkEntityCpntDialogActor>("Actor")->IsTalking());
        Get<qCTkEntityCpntDialogActor>("Actor")->GetSpeech().EndSpeech();
        // Past the actor's voice cooldown, which counts from the talking change.
        m_oHost.m_fSceneTime += 6.0f;
    }
    seen.insert(m_oVoices.m_vPlayed.begin(), m_oVoices.m_vPlayed.end());
    // Twelve activations gave twelve voices, so the ten steps within each one did not start
    // another remark.
    EXPECT_EQ(m_oVoices.m_vPlayed.size(), 12u);
    EXPECT_EQ(seen, (std::set<std::string>{"Voice_FR/A", "Voice_FR/B"}));

    // While someone greets nothing starts.
    m_oVoices.m_vPlayed.clear();
    // Greetings are counted: +1 adds one and the -1 at the end takes it back, so the shared
    // context is left as it was.
    m_pDialogs->AddGreeting(1);
    Bubble()->Activate();
    EXPECT_TRUE(m_oVoices.m_vPlayed.empty());
    EXPECT_FALSE(Get<qCTkEntityCpntDialogActor>("Actor")->IsTalking());
    Bubble()->Deactivate();
    m_pDialogs->AddGreeting(-1);
}
} // namespace

namespace
{
// The stored form of one sentence with the id as its last field, used to write older sentence
// lists by hand.
std::string Sentence(const char* id)
{
    return std::string("u|=3\ns|(null)=\ns|(null)=\ni|=-1\ns|=") + id + "\n";
}

// Replaces the first match only and returns the text unchanged when there is none.
std::string Cut(std::string text, const std::string& from, const std::string& with)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), with);
    return text;
}

TEST(TkQuickBubbleStoredTest, SettingsReadEveryVersionAndOldSentenceListsBecomeItems)
{
    EnsureMetaStarted();
    qCTkEntityCpntQuickBubbleSettings empty;
    // Not the defaults, which are 10 and false, so the 1.0 case can show that its missing fields
    // fall back.
    empty.m_fMaxDistance = 7.0f;
    empty.m_bSequential = true;
    const std::string saved = SaveToText(empty);
    const std::string record = "qCTkEntityCpntQuickBubbleSettings[338132465](1.";
    // The item lists start at this marker. Everything before it is shared by the older forms,
    // which put their own lists in its place or end there.
    const size_t array = saved.find("// typeof(_qCArray)");
    ASSERT_NE(array, std::string::npos) << saved;
    const std::string head = saved.substr(0, array);
    const std::string own = "b|=0\nf|=-1\n";
    // 1.4: one sentence list per character type, two sentences in list 2.
    std::string lists = "u|=20\n";
    for (u32 i = 0; i < 20; ++i)
        lists += i == 2 ? "u|Vector.Length=2\n" + Sentence("HI") + Sentence("BYE") : "u|Vector.Length=0\n";
    const std::string v14 = Cut(head, record + "5)", record + "4)") + lists + "}\n";
    // 1.3 and older: the single list first, read and dropped; later fields go version by version.
    const std::string old = Cut(head, own, "u|Vector.Length=1\n" + Sentence("OLD") + own) + "}\n";
    const std::string v13 = Cut(old, record + "5)", record + "3)");
    const std::string picker = "=C2\n{\ns|(null)=\ns|(null)=\n}\n";
    // Drops what follows the first picker: the sequential flag (1), the second picker, another
    // flag and the distance (7). Loading must then give false and 10.
    const std::string v10 = Cut(Cut(old, record + "5)", record + "0)"),
                                own + picker + "b|=1\n" + picker + "b|=0\nf|=7\n", own + picker);
    struct SCase
    {
        const char* m_pName;
        const std::string* m_pText;
        u32 m_uItems;
        bool m_bSequential;
        f32 m_fMaxDistance;
    };
    // The "OLD" sentence in 1.0 and 1.3 must not turn up as an item, so both expect 0; the two
    // sentences of 1.4 become two items.
    for (const SCase& c : {SCase{"1.0", &v10, 0, false, 10.0f}, SCase{"1.3", &v13, 0, true, 7.0f},
                           SCase{"1.4", &v14, 2, true, 7.0f}, SCase{"1.5", &saved, 0, true, 7.0f}})
    {
        qCTkEntityCpntQuickBubbleSettings back;
        ASSERT_TRUE(LoadFromText(*c.m_pText, back)) << c.m_pName << "\n" << *c.m_pText;
        EXPECT_EQ(back.m_avpItems[2].GetCount(), c.m_uItems) << c.m_pName;
        EXPECT_EQ(back.m_bSequential, c.m_bSequential) << c.m_pName;
        EXPECT_EQ(back.m_fMaxDistance, c.m_fMaxDistance) << c.m_pName;
        // Index 1 exists only where two items were read.
        if (c.m_uItems)
        {
            EXPECT_EQ(std::string(back.m_avpItems[2][1]->m_lsSentence.m_sId.CStr()), "BYE") << c.m_pName;
        }
    }

    // 1.5 items round-trip; lists past the twentieth are read and dropped.
    qCTkEntityCpntQuickBubbleSettings settings;
    auto* item = new qCTkQuickBubbleItem();
    item->m_lsSentence.m_sId = "HELLO"_qs;
    // The last of the twenty lists, so the upper end of the array is covered too.
    settings.m_avpItems[19].Append(item);
    const std::string full = SaveToText(settings);
    qCTkEntityCpntQuickBubbleSettings back;
    ASSERT_TRUE(LoadFromText(full, back)) << full;
    ASSERT_EQ(back.m_avpItems[19].GetCount(), 1u);
    EXPECT_EQ(std::string(back.m_avpItems[19][0]->m_lsSentence.m_sId.CStr()), "HELLO");
    // Raises the array length to 21 and adds one more empty list. An empty list directly followed
    // by the closing brace occurs at the end of the array, so the addition lands there.
    const std::string longer = Cut(Cut(saved, "u|Array.Length=20", "u|Array.Length=21"), "u|Vector.Length=0\n}",
                                   "u|Vector.Length=0\nu|Vector.Length=0\n}");
    qCTkEntityCpntQuickBubbleSettings extra;
    EXPECT_TRUE(LoadFromText(longer, extra)) << longer;
    // The extra list is consumed without failing the load or disturbing the fields read before it.
    EXPECT_EQ(extra.m_fMaxDistance, 7.0f);
}
} // namespace
