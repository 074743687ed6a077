/*
 * Checks the blocs that let a cinematic act on game logic: setting a bool member, queueing game
 * calls, sending a named event and invoking a method. A test puts a recording object in a level,
 * adds a bloc that names it by path, then moves the player over the bloc by a normal update or by
 * a skip. The object's counters and event list, or the scene's call queue, show what fired. The
 * stored-form tests at the end need no scene and work on saved blocs alone.
 */
#include "cinematics/LogicCineBlocs.h"

#include "app/SettingsTestSupport.h"
#include "game_framework/Cinematic.h"
#include "game_framework/BuiltinGameCalls.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameProbe.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_objects/PosRotGo.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// What the logic blocs act on: a bool attribute, a bool property, a counted method and the named
// events it receives; the derived class registers nothing of its own.
class qCLogicBlocTestGo : public qCDynPosRotGo
{
    Q_META_CLASS(qCLogicBlocTestGo, 0x7E5C0801u)

public:
    // The ids under which Fill registers the members; the tests give the same ids to the blocs to
    // choose what they act on.
    static constexpr u32 kFlag = 0x7E5C0811u, kLit = 0x7E5C0812u, kHit = 0x7E5C0813u;
    bool GetLit() const { return m_bLit; }
    // Counting the calls lets a test tell a write through the property from a direct write to
    // m_bLit.
    void SetLit(bool lit)
    {
        m_bLit = lit;
        ++m_iSetterCalls;
    }
    void Sc_Hit() { ++m_iHits; }
    // An event without a name can give a null CStr(), which must not reach std::string; it is
    // recorded as an empty string, so the event still counts.
    void OnNamedEvent(const qCGameNamedEvent& event) override { m_vEvents.push_back(event.GetName().CStr() ? event.GetName().CStr() : ""); }

    // Registers one member of each kind: the attribute is bound to the field itself, the property
    // to its getter and setter, and the method to a function without parameters. They belong to
    // the meta class of this type and not to that of a derived one.
    static void Fill(qIMetaClass* meta)
    {
        using C = qCLogicBlocTestGo;
        Q_META_ATTRIBUTE(meta, C, m_bFlag, kFlag);
        RegisterMetaProperty<C>(meta, kLit, "GetLit/SetLit"_qs, &C::GetLit, &C::SetLit);
        RegisterMetaMethod<C>(meta, kHit, "Sc_Hit"_qs, &C::Sc_Hit, {});
    }

    bool m_bFlag = false;
    bool m_bLit = false;
    i32 m_iSetterCalls = 0;
    i32 m_iHits = 0;
    std::vector<std::string> m_vEvents;
};
Q_META_CLASS_REGISTER(qCLogicBlocTestGo, qCDynPosRotGo, MetaClassOption_NoCopy, &qCLogicBlocTestGo::Fill)

class qCLogicBlocTestDerivedGo : public qCLogicBlocTestGo
{
    Q_META_CLASS(qCLogicBlocTestDerivedGo, 0x7E5C0802u)
};
// With no fill function this class has no members of its own, which the value set test needs to
// show that base members are not looked up.
Q_META_CLASS_REGISTER(qCLogicBlocTestDerivedGo, qCLogicBlocTestGo, MetaClassOption_NoCopy, nullptr)

namespace
{
// A cinematic in a scene with one level holding the objects the blocs name.
class LogicCineBlocs : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        m_pRecord = m_oScene.GetLevelSet().CreateEmptyLevel();
        m_oCinematic.m_pScene = &m_oScene;
        m_oCinematic.m_pLevel = &m_pRecord->m_oLevel;
        m_oCinematic.SetDuration(4.0f);
    }
    // Several tests also call this by hand at the end of a loop pass, and the framework calls it
    // once more afterwards, so it has to work on a cinematic that is already inactive and empty.
    void TearDown() override
    {
        m_oCinematic.Deactivate();
        m_oCinematic.ClearBlocs();
    }
    // Adds a named object to the level and returns it for inspection. A test that needs the name
    // again takes the object out of the level and deletes it, so that a path such as
    // "level:target" finds the new one.
    template <class T = qCLogicBlocTestGo>
    T* AddGo(const char* name)
    {
        auto* object = new T;
        object->SetName(qCTStringRef<qChar>(name));
        m_pRecord->m_oLevel.AddGameObject(object);
        return object;
    }
    template <class T>
    T* AddBloc(f32 start)
    {
        auto* bloc = new T;
        bloc->m_fStartTime = start;
        m_oCinematic.AddBloc(bloc);
        return bloc;
    }
    // Plays from 0 and either updates past every bloc or skips past them.
    void PlayThrough(bool skip)
    {
        m_oCinematic.Activate();
        qCCinematicPlayer& player = m_oCinematic.GetPlayer();
        player.Play(false, 0.0f, false);
        if (skip)
            player.SkipTo(3.5f);
        player.Update(skip ? 0.0f : 3.5f);
    }

    qCGameScene m_oScene;
    qCLevelRecord* m_pRecord = nullptr;
    qCCinematic m_oCinematic;
};

TEST_F(LogicCineBlocs, TheValueSetWritesOnlyMembersTheTargetsOwnClassRegistered)
{
    EXPECT_STREQ(qCCineBlocObjectValueSet::GetStaticMetaClass()->GetLabel().CStr(), "Object value set cinematic bloc");
    qCCineBlocObjectValueSet probe;
    EXPECT_FALSE(probe.HasDuration());
    EXPECT_EQ(probe.GetDuration(), 0.1f) << "a fixed tenth of a second";
    struct SCase
    {
        const char* m_pWhat;
        bool m_bDerived;
        u32 m_uMember;
        bool m_bFlag;
        bool m_bLit;
    };
    // The third row uses an id that is registered, but on the base class: the target's own class
    // does not have it, so nothing is written and both flags stay false, as with the unknown id.
    for (const SCase& c : {SCase{"an attribute", false, qCLogicBlocTestGo::kFlag, true, false},
                           SCase{"a property, through its setter", false, qCLogicBlocTestGo::kLit, false, true},
                           SCase{"a member only a base class registered", true, qCLogicBlocTestGo::kFlag, false, false},
                           SCase{"an unknown member", false, 0x1234u, false, false}})
    {
        SCOPED_TRACE(c.m_pWhat);
        qCLogicBlocTestGo* target =
            c.m_bDerived ? AddGo<qCLogicBlocTestDerivedGo>("target") : AddGo<qCLogicBlocTestGo>("target");
        auto* bloc = AddBloc<qCCineBlocObjectValueSet>(0.5f);
        bloc->m_pTargetGoPtr.SetPath("level:target"_qs);
        bloc->m_bBoolValue = true;
        bloc->m_uMetaMemberId = c.m_uMember;
        qCTString<qChar> text;
        bloc->GetClassLabel(text);
        EXPECT_STREQ(text.CStr(), "level:target");
        PlayThrough(false);
        EXPECT_EQ(target->m_bFlag, c.m_bFlag);
        EXPECT_EQ(target->m_bLit, c.m_bLit);
        // The setter runs once for the property row and not at all for the others; the attribute
        // is written without it.
        EXPECT_EQ(target->m_iSetterCalls, c.m_bLit ? 1 : 0);
        // The blocs are deactivated and cleared while their target still exists; the object is
        // deleted after that.
        TearDown();
        m_pRecord->m_oLevel.RemoveGameObject(target);
        delete target;
    }
}

TEST_F(LogicCineBlocs, TheGameCallQueuesItsCallsUntilTheCinematicIsDeactivated)
{
    auto* bloc = AddBloc<qCCineBlocGameCall>(0.5f);
    // One call is due at once and one after a second, so the queue count shows whether the delay
    // makes a difference to queueing.
    for (f32 delay : {0.0f, 1.0f})
    {
        auto* log = new qCLogGameCall();
        log->m_fDelay = delay;
        bloc->m_oGameSignal.AddCall(log, true);
    }
    qCTString<qChar> label;
    bloc->GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "Game signal");
    PlayThrough(false);
    EXPECT_EQ(m_oScene.GetGameCallStep().GetCount(), 2u) << "even the call without delay waits for the queue";
    m_oCinematic.GetPlayer().Stop();
    EXPECT_EQ(m_oScene.GetGameCallStep().GetCount(), 2u) << "stopping leaves them queued";
    // Deactivation, unlike the stop, withdraws both waiting calls and detaches the signal from the
    // scene.
    m_oCinematic.Deactivate();
    EXPECT_EQ(m_oScene.GetGameCallStep().GetCount(), 0u);
    EXPECT_EQ(bloc->m_oGameSignal.GetScene(), nullptr);
}

TEST_F(LogicCineBlocs, ASkipFiresTheGameCallUnlessItIgnoresSkips)
{
    for (bool ignore : {false, true})
    {
        SCOPED_TRACE(ignore ? "ignoring skips" : "not ignoring skips");
        auto* bloc = AddBloc<qCCineBlocGameCall>(0.5f);
        bloc->m_bIgnoreOnSkip = ignore;
        bloc->m_oGameSignal.AddCall(new qCLogGameCall(), true);
        PlayThrough(true);
        EXPECT_EQ(m_oScene.GetGameCallStep().GetCount(), ignore ? 0u : 1u);
        // Deactivation empties the call queue, so the second pass counts from zero again.
        TearDown();
    }
}

TEST_F(LogicCineBlocs, TheNamedEventGoesToTheTargetFoundAtStart)
{
    auto* bloc = AddBloc<qCGoNamedEventCineBloc>(0.5f);
    bloc->m_pTarget.SetPath("level:late"_qs);
    bloc->m_sEventName = "Open"_qs;
    // It starts half a second after the first bloc, so its event has to come second in the
    // recorded list.
    auto* empty = AddBloc<qCGoNamedEventCineBloc>(1.0f);
    empty->m_pTarget.SetPath("level:late"_qs);
    m_oCinematic.Activate();
    // Made after activation: the bloc looks for it only when it starts.
    qCLogicBlocTestGo* late = AddGo("late");
    m_oCinematic.GetPlayer().Play(false, 0.0f, false);
    m_oCinematic.GetPlayer().Update(3.5f);
    EXPECT_EQ(late->m_vEvents, (std::vector<std::string>{"Open", ""})) << "an empty name is sent as it is";
}

// The two flags of the delegate bloc over normal playback and a skip.
TEST_F(LogicCineBlocs, TheDelegateFiresByItsSkipFlags)
{
    struct SCase
    {
        bool m_bIgnoreOnSkip;
        bool m_bOnlyOnSkip;
        i32 m_iPlayedHits;
        i32 m_iSkippedHits;
    };
    // m_bOnlyOnSkip suppresses the normal firing, but it counts only while m_bIgnoreOnSkip is off.
    // With both set the result is that of m_bIgnoreOnSkip alone: one hit when played and none when
    // skipped.
    for (const SCase& c : {SCase{false, false, 1, 1}, SCase{false, true, 0, 1}, SCase{true, false, 1, 0},
                           SCase{true, true, 1, 0}})
    {
        for (bool skip : {false, true})
        {
            SCOPED_TRACE(std::to_string(c.m_bIgnoreOnSkip) + std::to_string(c.m_bOnlyOnSkip) + (skip ? " skipped" : " played"));
            qCLogicBlocTestGo* target = AddGo("target");
            auto* bloc = AddBloc<qCCineBlocDelegate>(0.5f);
            bloc->m_oDelegate.m_pTarget.SetPath("level:target"_qs);
            bloc->m_oDelegate.m_uMethodId = qCLogicBlocTestGo::kHit;
            bloc->m_bIgnoreOnSkip = c.m_bIgnoreOnSkip;
            bloc->m_bOnlyOnSkip = c.m_bOnlyOnSkip;
            PlayThrough(skip);
            EXPECT_EQ(target->m_iHits, skip ? c.m_iSkippedHits : c.m_iPlayedHits);
            // Each combination gets a fresh target and bloc, so that hits cannot carry over from
            // the pass before.
            TearDown();
            m_pRecord->m_oLevel.RemoveGameObject(target);
            delete target;
        }
    }
}

TEST_F(LogicCineBlocs, TheDurationDelegateFiresOnEveryUpdateAndLooksForAMissingTarget)
{
    auto* bloc = AddBloc<qCCineBlocDelegateDuration>(0.5f);
    // Level paths are not looked up again; scene paths are.
    bloc->m_oDelegate.m_pTarget.SetPath("scene:target"_qs);
    bloc->m_oDelegate.m_uMethodId = qCLogicBlocTestGo::kHit;
    bloc->m_bInvokeOnUpdate = true;
    m_oCinematic.Activate();
    // Made after activation: the first firing finds it.
    qCLogicBlocTestGo* target = AddGo("target");
    qCCinematicPlayer& player = m_oCinematic.GetPlayer();
    player.Play(false, 0.0f, false);
    // Time goes from 0 to 0.6 s and crosses the start at 0.5 s, so the delegate fires for the
    // start and again for the update.
    player.Update(0.6f);
    EXPECT_EQ(target->m_iHits, 2) << "the start and the update of the same step";
    player.Update(0.2f);
    EXPECT_EQ(target->m_iHits, 3);
    // The step to 3.8 s runs past the end of the bloc. It adds a single hit, so leaving the span
    // does not fire on its own, and the update after it adds none.
    player.Update(3.0f);
    EXPECT_EQ(target->m_iHits, 4) << "the last update, at the capped time, fires too";
    player.Update(0.2f);
    EXPECT_EQ(target->m_iHits, 4);
}

TEST_F(LogicCineBlocs, TheDelegateChecksNameTheirBloc)
{
    // Neither bloc is given a target or a method, which is what the checks have to report.
    auto* instant = AddBloc<qCCineBlocDelegate>(0.0f);
    auto* lasting = AddBloc<qCCineBlocDelegateDuration>(0.0f);
    qCLogicBlocTestGo* holder = AddGo("holder");
    qCCheckReport report;
    instant->Check(1, report, holder);
    EXPECT_EQ(report.GetEntryCount(), 0u) << "only the data pass checks";
    instant->Check(0, report, holder);
    lasting->Check(0, report, holder);
    // The messages are joined because the test does not depend on how many entries a bloc adds or
    // in what order.
    std::string messages;
    for (u32 i = 0; i < report.GetEntryCount(); ++i)
        messages += std::string(report.GetEntry(i)->m_sMessage.CStr()) + "\n";
    // The space after the name matters: without it, this search would also succeed on a message
    // about CineBlocDelegateDuration.
    EXPECT_NE(messages.find("CineBlocDelegate "), std::string::npos) << messages;
    EXPECT_NE(messages.find("CineBlocDelegateDuration "), std::string::npos) << messages;
}

TEST(LogicCineBlocsStore, StoredFormsReadBackByteForByte)
{
    // Each lambda below fills one kind of bloc with values to be saved, read back and compared
    // byte for byte.
    EnsureMetaStarted();
    ExpectByteIdenticalRoundTrips<qCCineBlocObjectValueSet>([](qCCineBlocObjectValueSet& bloc) {
        bloc.m_pTargetGoPtr.SetPath("level:door"_qs);
        bloc.m_bBoolValue = true;
        bloc.m_uMetaMemberId = 0x1234u;
    });
    ExpectByteIdenticalRoundTrips<qCCineBlocGameCall>([](qCCineBlocGameCall& bloc) {
        bloc.m_bIgnoreOnSkip = true;
        bloc.m_oGameSignal.AddCall(new qCLogGameCall(), true);
    });
    ExpectByteIdenticalRoundTrips<qCGoNamedEventCineBloc>([](qCGoNamedEventCineBloc& bloc) {
        bloc.m_pTarget.SetPath("level:door"_qs);
        bloc.m_sEventName = "Open"_qs;
    });
    ExpectByteIdenticalRoundTrips<qCCineBlocDelegate>([](qCCineBlocDelegate& bloc) {
        bloc.m_oDelegate.m_pTarget.SetPath("level:door"_qs);
        bloc.m_bIgnoreOnSkip = true;
        bloc.m_bOnlyOnSkip = true;
    });
    ExpectByteIdenticalRoundTrips<qCCineBlocDelegateDuration>([](qCCineBlocDelegateDuration& bloc) {
        bloc.SetDuration(2.0f);
        bloc.m_bInvokeOnUpdate = true;
        bloc.m_bIgnoreOnSkip = true;
    });
}

// Older files lack the flags added later: they keep their defaults.
TEST(LogicCineBlocsStore, OlderVersionsKeepTheLaterFlagsAtTheirDefaults)
{
    EnsureMetaStarted();
    qCCineBlocDelegate delegate;
    delegate.m_bIgnoreOnSkip = true;
    delegate.m_bOnlyOnSkip = true;
    const std::string saved = SaveToText(delegate);
    // The header holds the type id in decimal and ends with the version in brackets, the part that
    // is exchanged below.
    const std::string header = "qCCineBlocDelegate[" + std::to_string(qCCineBlocDelegate::kTypeId) + "](1.2)";
    ASSERT_NE(saved.find(header), std::string::npos) << saved;
    // The flags are stored in the order in which the versions added them, so an older form is made
    // by dropping lines from the end.
    const std::string flags = "b|m_bIgnoreOnSkip=1\nb|m_bOnlyOnSkip=1\n";
    ASSERT_NE(saved.rfind(flags), std::string::npos) << saved;
    struct SCase
    {
        const char* m_pVersion;
        const char* m_pFlags;
        bool m_bIgnore;
        bool m_bOnly;
    };
    // Version 1.0 has neither line, so both flags read false although they were saved as true; 1.1
    // has the first line and gets m_bIgnoreOnSkip back.
    for (const SCase& c : {SCase{"(1.0)", "", false, false}, SCase{"(1.1)", "b|m_bIgnoreOnSkip=1\n", true, false}})
    {
        std::string text = saved;
        // Cutting five characters removes "(1.2)" from the header, and the version of the case
        // takes its place.
        ASSERT_TRUE(ReplaceOnce(text, header, header.substr(0, header.size() - 5) + c.m_pVersion));
        // The flag lines are exchanged together with the version, since the reader expects just
        // the members that version had.
        text.replace(text.rfind(flags), flags.size(), c.m_pFlags);
        qCCineBlocDelegate back;
        ASSERT_TRUE(LoadFromText(text, back)) << text;
        EXPECT_EQ(back.m_bIgnoreOnSkip, c.m_bIgnore) << text;
        EXPECT_EQ(back.m_bOnlyOnSkip, c.m_bOnly) << text;
    }
}
} // namespace
