// The dialog scene context's voice slot (a real bank: one voice at a time, freed when it ends) and
// conversations (turns, endings), the dialog actor's values, cooldown and sentence time, the game
// UI laid out again around the speech window (also the quick bubble's), and the stored forms of
// dialog items and actor settings at every version.
#include "game/cutscenes/TkDialogActor.h"
#include "game/cutscenes/TkDialogSceneContext.h"
#include "game/cutscenes/TkQuickBubbleCpnt.h"
#include "game/core/TkGameScene.h"
#include "game/player/TkPlayerTestSupport.h"
#include "game_framework/GameState.h"
#include "resources/LocalSentence.h"
#include "ui/elements/LabelDesc.h"
#include "ui/entity_ui/EntityCpntGameUi.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/toolkit/UIManager.h"

#include "app/SettingsTestSupport.h"
#include "audio_video/fmod/EventBankTestSupport.h"
#include "audio_video/fmod/EventProject.h"
#include "game/progression/TkProgressionContexts.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace
{
// The shared bank fixture with a second bank set of two 0.1 s voices.
class TkDialogVoiceTest : public EventBankFixture
{
protected:
    // The base fixture must run first, since it sets up what Make and LoadFile rely on. The
    // context then gets a plain pointer to m_oVoices, so the bank set has to stay loaded for as
    // long as the context uses it.
    void SetUp() override
    {
        EventBankFixture::SetUp();
        Make("Audio/Bank/Voice.bank", "[Bank]\n[event:/Voice_FR/VIL_A]\nId={00000000-0000-0000-0000-0000000000A1}\n"
                                      "Mode=3D\nClip0=tone.wav,0,1,1\n"
                                      "[event:/Voice_FR/VIL_B]\nId={00000000-0000-0000-0000-0000000000A2}\n"
                                      "Mode=3D\nClip0=tone.wav,0,1,1\n");
        const std::string path = Make("Audio/Bank/Voice.bankset", "[BANKSET]\nB=Voice.bank\n");
        ASSERT_TRUE(m_oVoices.LoadFile(qCTString<>(qCTStringRef<qChar>(path.c_str()))));
        m_oContext.SetBankSet(&m_oVoices);
    }
    // Teardown runs in the reverse order of SetUp: the context lets go of the bank set before the
    // set is unloaded, and the base fixture goes last.
    void TearDown() override
    {
        m_oContext.Detach(nullptr);
        m_oVoices.Unload();
        EventBankFixture::TearDown();
    }

    // Declared before the context, so it is destroyed after it; the context holds its address.
    qCFModEventProject m_oVoices;
    qCTkDialogSceneContext m_oContext;
};

TEST_F(TkDialogVoiceTest, OneVoicePlaysAtATimeUntilItEndsOrIsReleased)
{
    // The path is the sentence id behind "Voice_FR/", which matches the bank's event name without
    // its "event:/" prefix.
    EXPECT_EQ(std::string(qCTkDialogSceneContext::VoicePath("VIL_A"_qs).CStr()), "Voice_FR/VIL_A");
    qCTkDialogActorSpeech first;
    qCTkDialogActorSpeech second;
    // No such event in the bank: nothing starts, the slot stays free.
    EXPECT_FALSE(first.Speak(&m_oContext, "VIL_C"_qs, true, 0.0f));
    ASSERT_TRUE(first.Speak(&m_oContext, "VIL_A"_qs, true, 0.0f));
    EXPECT_TRUE(first.IsSpeaking());
    ASSERT_EQ(m_oContext.GetVoiceSlotCount(), 1u);
    EXPECT_EQ(m_oContext.GetVoiceSlot(0).m_pSpeaker, &first);
    // The single slot is taken: the second voice fails and the first plays on.
    EXPECT_FALSE(second.Speak(&m_oContext, "VIL_B"_qs, true, 0.0f));
    EXPECT_FALSE(second.IsSpeaking());
    // A step without elapsed time must not free a slot whose voice is still running.
    m_oContext.UpdateVoicesAndConversations(qSTime());
    EXPECT_TRUE(m_oContext.GetVoiceSlot(0).m_pInstance->HasInstance());
    // The 0.1 s tone ends: the slot frees itself and the speaker is silent.
    Run(40);
    EXPECT_EQ(m_oContext.GetVoiceSlot(0).m_pSpeaker, nullptr);
    EXPECT_FALSE(first.IsSpeaking());
    ASSERT_TRUE(second.Speak(&m_oContext, "VIL_B"_qs, true, 0.0f));
    // A release stops it at once.
    m_oContext.ReleaseVoicesOf(&second);
    EXPECT_FALSE(second.IsSpeaking());
    EXPECT_FALSE(m_oContext.GetVoiceSlot(0).m_pInstance->HasInstance());
    // The released slot can be taken again straight away, here by the earlier speaker.
    EXPECT_TRUE(first.Speak(&m_oContext, "VIL_A"_qs, true, 0.0f));
    // The slot keeps the speaker's address, and both speakers are locals that end before TearDown
    // detaches the context. Releasing here keeps the slot from pointing at a dead object.
    m_oContext.ReleaseVoicesOf(&first);
}

// Builds an item whose ids and durations follow the index: MakeItem(3) gives LINE_0 for 1 s,
// LINE_1 for 2 s and LINE_2 for 3 s. The different lengths let a test tell the sentences apart by
// time as well as by id. The caller owns the returned item.
qCTkDialogItem* MakeItem(u32 sentences)
{
    auto* item = new qCTkDialogItem();
    for (u32 i = 0; i < sentences; ++i)
    {
        auto* sentence = new qCTkSentenceItem();
        sentence->m_lsSentence.m_sId = qCTString<>(("LINE_" + std::to_string(i)).c_str());
        sentence->m_fDuration = 1.0f + f32(i);
        item->m_voSentences.Append(sentence);
    }
    return item;
}

// Starts from a fresh qSTime on every call, so the result carries this one advance and no time
// from earlier steps.
qSTime Step(f32 dt)
{
    qSTime time;
    time.Advance(dt);
    return time;
}

// Writes what both actors are saying as one string, a before b, with "-" for an actor without a
// sentence. "LINE_0-" means a speaks and b is silent, "-LINE_1" the reverse, and "--" that both
// are silent.
std::string Who(const qCTkEntityCpntDialogActor& a, const qCTkEntityCpntDialogActor& b)
{
    std::string out;
    for (const qCTkEntityCpntDialogActor* actor : {&a, &b})
        out += actor->GetSentence() ? actor->GetSentence()->m_sId.CStr() : std::string("-");
    return out;
}

TEST(TkDialogConversationTest, TurnsAlternateFromTheFirstActorAndTheConversationEndsAfterTheLastSentence)
{
    EnsureMetaStarted();
    // Declared before the context, so the item outlives the conversation that runs on it.
    std::unique_ptr<qCTkDialogItem> item(MakeItem(3));
    qCTkDialogSceneContext context;
    qCTkEntityCpntDialogActor a;
    qCTkEntityCpntDialogActor b;
    context.StartConversation(&a, &b, item.get());
    EXPECT_EQ(a.GetDialogState(), 1);
    EXPECT_EQ(a.GetPartner(), &b);
    EXPECT_EQ(b.GetPartner(), &a);
    std::vector<std::string> seen;
    // The lines last 1 + 2 + 3 = 6 s, about 24 steps of 0.25 s. The limit of 40 leaves room for
    // that and still stops the loop if the conversation fails to end.
    for (u32 frame = 0; frame < 40 && context.GetConversationCount() != 0; ++frame)
    {
        // The order within a frame matters: the context hands out the line, the test records it,
        // and then the actors count its time down. Recording after PostUpdate could miss a line
        // that ends in the same frame.
        context.UpdateVoicesAndConversations(Step(0.25f));
        // Only changes are recorded, so a line that stays for many frames gives one entry.
        if (seen.empty() || seen.back() != Who(a, b))
            seen.push_back(Who(a, b));
        a.PostUpdate(Step(0.25f));
        b.PostUpdate(Step(0.25f));
    }
    // No "--" stands between two lines, so the next speaker takes over in the same context step
    // that finds the last line finished. The closing "--" comes from the step that ends the
    // conversation.
    EXPECT_EQ(seen, (std::vector<std::string>{"LINE_0-", "-LINE_1", "LINE_2-", "--"}));
    EXPECT_EQ(context.GetConversationCount(), 0u);
    // Both actors must be fully free again, without state, partner or talking flag, or they could
    // not join another conversation.
    for (const qCTkEntityCpntDialogActor* actor : {&a, &b})
    {
        EXPECT_EQ(actor->GetDialogState(), 0);
        EXPECT_EQ(actor->GetPartner(), nullptr);
        EXPECT_FALSE(actor->IsTalking());
    }
}

// A line given no time, or less than none, ends at its speaker's next step.
TEST(TkDialogConversationTest, ALineWithoutTimeEndsAtOnceAndTheConversationGoesOn)
{
    EnsureMetaStarted();
    for (f32 duration : {0.0f, -1.0f})
    {
        SCOPED_TRACE(duration);
        std::unique_ptr<qCTkDialogItem> item(MakeItem(3));
        // The middle line is the one b speaks, so the conversation has to pass through the empty
        // line and come back to a for LINE_2.
        item->m_voSentences[1]->m_fDuration = duration;
        qCTkDialogSceneContext context;
        qCTkEntityCpntDialogActor a;
        qCTkEntityCpntDialogActor b;
        context.StartConversation(&a, &b, item.get());
        std::vector<std::string> seen;
        // If a duration of zero or less were taken as "no limit", b would hold LINE_1 until the 40
        // frames ran out and the conversation count would still be 1.
        for (u32 frame = 0; frame < 40 && context.GetConversationCount() != 0; ++frame)
        {
            context.UpdateVoicesAndConversations(Step(0.25f));
            if (seen.empty() || seen.back() != Who(a, b))
                seen.push_back(Who(a, b));
            a.PostUpdate(Step(0.25f));
            b.PostUpdate(Step(0.25f));
        }
        // LINE_1 is still seen once: the context hands it to b, Who records it, and b's PostUpdate
        // in that same frame ends it.
        EXPECT_EQ(seen, (std::vector<std::string>{"LINE_0-", "-LINE_1", "LINE_2-", "--"}));
        EXPECT_EQ(context.GetConversationCount(), 0u);
        EXPECT_FALSE(b.IsTalking());
    }
}

TEST(TkDialogConversationTest, AConversationEndsInACutsceneWhenAnActorLeavesOrGoes)
{
    EnsureMetaStarted();
    std::unique_ptr<qCTkDialogItem> item(MakeItem(3));
    // One way to end a conversation from outside. The lambdas capture nothing, so they convert to
    // a plain function pointer; each takes the same three objects and uses the one it needs.
    struct SCase
    {
        const char* m_pName;
        void (*m_pEnd)(qCTkDialogSceneContext&, qCTkWorldStateSceneContext&, qCTkEntityCpntDialogActor&);
    };
    const SCase cases[] = {
        {"cutscene", [](qCTkDialogSceneContext&, qCTkWorldStateSceneContext& world,
                        qCTkEntityCpntDialogActor&) { world.RequestPlayState(0); }},
        {"left the dialog state",
         [](qCTkDialogSceneContext&, qCTkWorldStateSceneContext&, qCTkEntityCpntDialogActor& b) { b.SetDialogState(0); }},
        {"actor gone", [](qCTkDialogSceneContext& context, qCTkWorldStateSceneContext&,
                          qCTkEntityCpntDialogActor& b) { context.EndConversationsOf(&b); }},
    };
    for (const SCase& c : cases)
    {
        // Declared before the context, which is given its address, so the world state is destroyed
        // after it.
        qCTkWorldStateSceneContext world;
        qCTkDialogSceneContext context;
        context.SetWorldState(&world);
        qCTkEntityCpntDialogActor a;
        qCTkEntityCpntDialogActor b;
        context.StartConversation(&a, &b, item.get());
        // One step gives a its first line. The assertion after it matters, because the later check
        // that a has no sentence would prove nothing if a had never had one.
        context.UpdateVoicesAndConversations(Step(0.1f));
        ASSERT_NE(a.GetSentence(), nullptr) << c.m_pName;
        c.m_pEnd(context, world, b);
        // Leaving the dialog state or entering a cutscene is noticed by the context's next step,
        // so one more step runs before the result is checked.
        context.UpdateVoicesAndConversations(Step(0.1f));
        EXPECT_EQ(context.GetConversationCount(), 0u) << c.m_pName;
        // The checks look at a, the actor that did nothing itself: it must be set free when its
        // partner or the world ends the conversation.
        EXPECT_EQ(a.GetDialogState(), 0) << c.m_pName;
        EXPECT_EQ(a.GetPartner(), nullptr) << c.m_pName;
        EXPECT_EQ(a.GetSentence(), nullptr) << c.m_pName;
    }
}

// TryStartConversation refuses by returning false, where the tests above use StartConversation
// without a result. The refusals come first, so the later success also shows that they left a and
// b free.
TEST(TkDialogConversationTest, AConversationStartsOnlyBetweenTwoFreeActorsOutsideCutscenes)
{
    EnsureMetaStarted();
    std::unique_ptr<qCTkDialogItem> item(MakeItem(1));
    qCTkWorldStateSceneContext world;
    qCTkDialogSceneContext context;
    context.SetWorldState(&world);
    qCTkEntityCpntDialogActor a, b, c;
    EXPECT_FALSE(context.TryStartConversation(&a, &a, item.get()));
    EXPECT_FALSE(context.TryStartConversation(&a, nullptr, item.get()));
    // A request for play state 0 counts as a cutscene here; once it is released, the same call
    // with the same actors succeeds.
    world.RequestPlayState(0);
    EXPECT_FALSE(context.TryStartConversation(&a, &b, item.get()));
    world.ReleasePlayState(0);
    EXPECT_TRUE(context.TryStartConversation(&a, &b, item.get()));
    EXPECT_FALSE(context.TryStartConversation(&c, &b, item.get())); // b is talking already
    EXPECT_EQ(context.GetConversationCount(), 1u);
    // The refused attempt must not leave c half started.
    EXPECT_EQ(c.GetDialogState(), 0);
}

// Receives the values the actor publishes. Both fields start at -1, so a published 0 can be told
// from a listener that was not called.
struct CValues
{
    void Distance(const qCEntityValueUnionArg& value) { m_fDistance = value.GetFloat(); }
    void State(const qCEntityValueUnionArg& value) { m_iState = value.GetInt(); }
    f32 m_fDistance = -1.0f;
    i32 m_iState = -1;
};

TEST(TkDialogActorTest, TheActorPublishesItsStateAndAZeroDistanceWithoutPartnerAndWaitsForItsCooldown)
{
    EnsureMetaStarted();
    qCTkEntityCpntDialogActor actor;
    CValues values;
    actor.GetValueListeners(qCTkEntityCpntDialogActor::kPartnerDistanceValueId)
        ->Append(qCEntityValueListener::FromMember<&CValues::Distance>(&values));
    actor.GetValueListeners(qCTkEntityCpntDialogActor::kDialogStateValueId)
        ->Append(qCEntityValueListener::FromMember<&CValues::State>(&values));
    // An id the actor does not publish gives null instead of an empty list, so a caller with an
    // unknown id has to check before appending.
    EXPECT_EQ(actor.GetValueListeners(0x1429E7C5u), nullptr);
    // The state reaches its listeners during the call itself, before any PostUpdate; the partner
    // distance below arrives with the step.
    actor.SetDialogState(1);
    EXPECT_EQ(values.m_iState, 1);
    actor.PostUpdate(Step(0.1f));
    EXPECT_EQ(values.m_fDistance, 0.0f);

    // The cooldown counts from the last talking change (scene time 0 without a scene).
    qCTkDialogSceneContext context;
    std::vector<std::string> played;
    // Takes the place of bank playback. Returning true tells the speech that a voice has started,
    // and the list keeps the paths that got this far.
    struct CPlayer
    {
        bool Play(const qCTString<>& path)
        {
            m_pPlayed->push_back(path.CStr());
            return true;
        }
        std::vector<std::string>* m_pPlayed;
    } player{&played};
    context.SetVoicePlayer(qCTkDialogSceneContext::VoicePlayer::FromMember<&CPlayer::Play>(&player));
    actor.SetDialogContext(&context);
    actor.GetSpeech().m_fMinInterval = 5.0f;
    EXPECT_TRUE(actor.PlayVoice("A"_qs, false)); // never talked: far from any change
    // The second argument lifts the cooldown but not the rule of one voice at a time: A still
    // counts as speaking, so B is refused even with true.
    EXPECT_FALSE(actor.PlayVoice("B"_qs, true)); // a voice plays
    // This player does not report an end, so A's speech is ended by hand to leave the cooldown as
    // the only obstacle.
    actor.GetSpeech().EndSpeech();
    // Marks a talking change at scene time 0. The time is still 0 afterwards, so 0 of the 5 s have
    // passed: C is refused, while D passes because its second argument is true.
    actor.SetTalking(true);
    EXPECT_FALSE(actor.PlayVoice("C"_qs, false));
    EXPECT_TRUE(actor.PlayVoice("D"_qs, true));
    // B and C are missing, so a refusal happens before the player is called.
    EXPECT_EQ(played, (std::vector<std::string>{"Voice_FR/A", "Voice_FR/D"}));
}

// The text of a stored object with the class record's minor version replaced.
std::string WithMinor(std::string text, const std::string& record, char minor)
{
    // The text after the record name reads "](1." and then the minor digit, so the digit sits four
    // characters past the name. For "X[5](1.1)" and the record "X[5" that is index 3 + 4 = 7. A
    // record that is not found leaves the text unchanged.
    const size_t at = text.find(record + "](1.");
    if (at != std::string::npos)
        text[at + record.size() + 4] = minor;
    return text;
}

TEST(TkDialogStoredTest, DialogItemsReadTheirSentencesAtBothVersions)
{
    EnsureMetaStarted();
    std::unique_ptr<qCTkDialogItem> item(MakeItem(2));
    // These values differ from the defaults, so reading them back shows that they came from the
    // text.
    item->m_iFirstSpeakerType = 4;
    item->m_fInterval = 30.0f;
    const std::string saved = SaveToText(*item);
    // 1.0 held bare sentences: the embedded items' frames and durations go.
    const std::string v10 = std::regex_replace(WithMinor(saved, "qCTkDialogItem[353924883", '0'),
                                               std::regex("Vector\\[\\d\\]=C4\n\\{\n([^}]*)f\\|=\\d+\n\\}\n"), "$1");
    // Guards against the replacements matching nothing, which would make the 1.0 case a second run
    // of the current form.
    ASSERT_NE(v10, saved);
    struct SCase
    {
        const char* m_pName;
        const std::string* m_pText;
        f32 m_fSecondDuration;
    };
    // The 1.0 text has no durations, so the second sentence gets the default; the 1.1 text gives
    // back the 2 s that MakeItem set.
    for (const SCase& c : {SCase{"1.0", &v10, qCTkSentenceItem::kDefaultDuration}, SCase{"1.1", &saved, 2.0f}})
    {
        qCTkDialogItem back;
        ASSERT_TRUE(LoadFromText(*c.m_pText, back)) << *c.m_pText;
        ASSERT_EQ(back.m_voSentences.GetCount(), 2u) << c.m_pName;
        EXPECT_EQ(back.m_voSentences[1]->m_fDuration, c.m_fSecondDuration) << c.m_pName;
        EXPECT_EQ(std::string(back.m_voSentences[1]->m_lsSentence.m_sId.CStr()), "LINE_1") << c.m_pName;
        EXPECT_EQ(back.m_iFirstSpeakerType, 4) << c.m_pName;
        EXPECT_EQ(back.m_iSecondSpeakerType, -1) << c.m_pName;
        EXPECT_EQ(back.m_fInterval, 30.0f) << c.m_pName;
        EXPECT_EQ(back.m_fProbability, 0.5f) << c.m_pName;
    }
    // A count the input cannot hold fails without leaving items behind.
    std::string cut = saved.substr(0, saved.find("Vector[1]"));
    qCTkDialogItem broken;
    // The cut text still announces two sentences but holds only the first. Loading must fail, and
    // the sentence already read must be taken out again, which leaves a count of 0.
    EXPECT_FALSE(LoadFromText(cut, broken));
    EXPECT_EQ(broken.m_voSentences.GetCount(), 0u);
}

TEST(TkDialogStoredTest, ActorSettingsReadEachFieldFromItsVersion)
{
    EnsureMetaStarted();
    qCTkEntityCpntDialogActorSettings settings;
    // Both values differ from the defaults of 5 and 10, so each case shows whether a field was
    // read or left at its default.
    settings.m_fVoiceCooldown = 2.0f;
    settings.m_fTextMaxDistance = 4.0f;
    const std::string saved = SaveToText(settings);
    // The stored form of a picker with nothing chosen, used to find and rebuild the end of the
    // record.
    const std::string picker = "=C2\n{\ns|(null)=\ns|(null)=\n}\n";
    const std::string tail12 = picker + "f|=2\n" + picker + "f|=4\n}";
    // The replacements below pass the result of find straight to replace, which throws when the
    // position is npos. This stops the test first and prints the text.
    ASSERT_NE(saved.find(tail12), std::string::npos) << saved;
    const std::string record = "qCTkEntityCpntDialogActorSettings[338205469";
    // The older texts are made from the current one by lowering the minor digit and shortening the
    // tail. 1.0 ends after the first picker, and 1.1 adds the cooldown; the second picker and the
    // distance belong to the newest form.
    std::string v10 = WithMinor(saved, record, '0');
    v10.replace(v10.find(tail12), tail12.size(), picker + "}");
    std::string v11 = WithMinor(saved, record, '1');
    v11.replace(v11.find(tail12), tail12.size(), picker + "f|=2\n}");
    struct SCase
    {
        const std::string* m_pText;
        f32 m_fCooldown, m_fDistance;
    };
    // The expected pairs follow from the tails: 1.0 has neither field and gives 5 and 10, 1.1 has
    // the cooldown and gives 2 and 10, and the current form gives 2 and 4.
    for (const SCase& c : {SCase{&v10, 5.0f, 10.0f}, SCase{&v11, 2.0f, 10.0f}, SCase{&saved, 2.0f, 4.0f}})
    {
        qCTkEntityCpntDialogActorSettings back;
        ASSERT_TRUE(LoadFromText(*c.m_pText, back)) << *c.m_pText;
        EXPECT_EQ(back.m_fVoiceCooldown, c.m_fCooldown) << *c.m_pText;
        EXPECT_EQ(back.m_fTextMaxDistance, c.m_fDistance) << *c.m_pText;
    }
}
} // namespace

namespace
{
// A game UI desktop and an entity whose game UI holds the speech window "DIALOG_TEXT", built
// with the given settings beside the UI's ("ui").
class CSpeechUiEntity
{
public:
    // The desktop layer and the game UI settings must use the same id, or the UI would not be
    // placed on this layer.
    static constexpr u32 kLayer = 0x137A982Du;

    // Sets up the desktop and its layer before any entity exists, because the game UI looks for
    // its layer by id. The label's name is what TextWindow searches for later.
    CSpeechUiEntity()
    {
        EnsureMetaStarted();
        qCUIDesktop* root = m_oManager.CreateDesktop(nullptr, "Main");
        root->SetSize(1920, 1080);
        m_oManager.Init();
        qCGameUiDesktop::Create(root)->AddLayer(kLayer, "Hud");
        TkName(m_oGameUi, "ui");
        m_oGameUi.m_bInitiallyActive = true;
        m_oGameUi.m_iLayerId = i32(kLayer);
        m_oGameUi.m_bFollowLocator = false;
        m_oGameUi.m_oRootDesc.m_sName = qCTString<>("Screen");
        m_oGameUi.m_oRootDesc.AddNewChild(qC2dLabelDesc::GetStaticMetaClass())->m_sName = qCTString<>("DIALOG_TEXT");
    }
    // The entity leaves the scene and is destroyed while the host, scene and desktop still exist.
    // The desktop is registered through a static call that outlasts this object, so it is cleared
    // before the manager goes.
    ~CSpeechUiEntity()
    {
        if (m_pEntity)
            m_pEntity->LeaveScene();
        m_pEntity.reset();
        qIGameState::SetUiDesktop(nullptr, nullptr);
    }
    // Builds the entity from the given settings with the game UI's added last, so callers must not
    // pass that one themselves. The scene host is set before Build, and the entity enters the
    // scene once its components exist.
    void Build(std::initializer_list<qIEntityCpntSettings*> others)
    {
        qCTVector<qIEntityCpntSettings*> list;
        for (qIEntityCpntSettings* settings : others)
            list.Append(settings);
        list.Append(&m_oGameUi);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(list);
        m_pEntity->EnterScene();
    }
    // Finds a component by its class, so the cast matches the type searched for; null when the
    // entity has none.
    template <class T>
    T* Get() const
    {
        return static_cast<T*>(m_pEntity->FindCpnt(T::GetStaticMetaClass()));
    }
    // The speech window, moved away from where the layout put it: its laid-out place.
    qSUIPoint MoveTextAway() const
    {
        // Needs a built UI: the window is used without a check, so tests assert TextWindow first.
        qCUIWindow* text = TextWindow();
        const qSUIPoint laidOut = text->GetPosition();
        // Both axes move, so a layout that restores just one of them is noticed.
        text->SetPosition(laidOut.m_iX + 40, laidOut.m_iY + 30);
        return laidOut;
    }
    // Looks the window up on every call instead of keeping a pointer, and gives null while the
    // game UI is missing or not built.
    qCUIWindow* TextWindow() const
    {
        qCEntityCpntGameUi* ui = Get<qCEntityCpntGameUi>();
        return ui && ui->IsBuilt() ? ui->GetHolder().FindWindow(qCTString<>("DIALOG_TEXT")) : nullptr;
    }

    // Declared first and so destroyed last, after the entity and the settings that use its
    // windows.
    qCUIManager m_oManager;
    qCTkGameScene m_oScene;
    CTkPlayerHost m_oHost;
    qCEntityCpntGameUiSettings m_oGameUi;
    std::unique_ptr<qCEntity> m_pEntity;
};
} // namespace

// Each conversation step shows or hides the speech window and then lays the actor's game UI out
// again: a text window moved away stands back at its laid-out place.
TEST(TkDialogActorTest, EachStepLaysTheGameUiOutAgainAfterShowingOrHidingTheText)
{
    CSpeechUiEntity ui;
    qCTkEntityCpntDialogActorSettings actorSettings;
    actorSettings.m_bInitiallyActive = true;
    TkPick(actorSettings.m_oUiPicker, "ui");
    ui.Build({&actorSettings});
    auto* actor = ui.Get<qCTkEntityCpntDialogActor>();
    ASSERT_NE(actor, nullptr);
    // A UI here shows that the picker resolved the name "ui" to the component on the same entity.
    ASSERT_NE(actor->GetUi(), nullptr);
    ASSERT_NE(ui.TextWindow(), nullptr);

    qCLocalSentence sentence;
    actor->SetDialogState(1);
    // Shown comes first, so the second pass has a visible window to hide. The casts give both list
    // elements one type, which the braced list needs.
    for (const qCLocalSentence* line : {static_cast<const qCLocalSentence*>(&sentence),
                                        static_cast<const qCLocalSentence*>(nullptr)})
    {
        SCOPED_TRACE(line ? "shown" : "hidden");
        // 5 s is far longer than the 0.25 s step, so the line cannot run out before the checks.
        actor->SetSentence(line, 5.0f);
        // Moved after SetSentence and just before the step, so it is PostUpdate that has to bring
        // the window back.
        const qSUIPoint laidOut = ui.MoveTextAway();
        actor->PostUpdate(Step(0.25f));
        EXPECT_EQ(actor->GetUi()->IsActive(), line != nullptr);
        EXPECT_EQ(ui.TextWindow()->GetPosition().m_iX, laidOut.m_iX);
        EXPECT_EQ(ui.TextWindow()->GetPosition().m_iY, laidOut.m_iY);
    }
    actor->SetDialogState(0);
}

// The quick bubble's step shows or hides its remark's window, then lays the game UI out again.
TEST(TkDialogActorTest, TheQuickBubbleStepLaysTheGameUiOutAgainAfterShowingOrHidingTheText)
{
    CSpeechUiEntity ui;
    qCTkEntityCpntDialogActorSettings actorSettings;
    // The bubble finds its actor by this name, so it must match the one picked below.
    TkName(actorSettings, "Actor");
    qCTkEntityCpntQuickBubbleSettings bubbleSettings;
    TkPick(bubbleSettings.m_oActorPicker, "Actor");
    TkPick(bubbleSettings.m_oUiPicker, "ui");
    ui.Build({&actorSettings, &bubbleSettings});
    auto* bubble = ui.Get<qCTkEntityCpntQuickBubble>();
    ASSERT_NE(bubble, nullptr);
    // Neither the actor nor the bubble is set to start active here, so the bubble is activated by
    // hand before its step.
    bubble->Activate();
    ASSERT_NE(ui.TextWindow(), nullptr);
    ASSERT_TRUE(ui.Get<qCEntityCpntGameUi>()->IsActive());
    const qSUIPoint laidOut = ui.MoveTextAway();
    bubble->PostUpdate(Step(0.25f));
    EXPECT_EQ(ui.TextWindow()->GetPosition().m_iX, laidOut.m_iX);
    EXPECT_EQ(ui.TextWindow()->GetPosition().m_iY, laidOut.m_iY);
    // Ends the bubble while its actor and game UI still exist.
    bubble->Deactivate();
}
