/*
 * Checks a component that waits for a named event and, in response, activates one component and
 * deactivates another. The fixture builds an entity from a, b and the listener, and events are
 * posted either to the entity or to the scene context. A matching event queues a reaction on the
 * test host, and a and b write to a shared journal once the host is flushed, so the tests look at
 * the journal, the queue and the listener counts. Stored settings are read back in the current
 * version and in two older ones.
 */
#include "entity/EntityCpntNamedEventListener.h"
#include "EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntitySceneContext.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
std::string Text(const qCTString<qChar>& text)
{
    return text.IsEmpty() ? std::string() : std::string(text.CStr(), text.GetLength());
}

// A listener registered by code on the same receiver: deactivates a component, or records.
struct CCodeListener
{
    // Deactivates before it records, so the component leaves the listener list while the dispatch
    // is running and this listener still has to finish its own work.
    void OnEvent(const qCGameNamedEvent& event)
    {
        if (m_pDeactivate)
            m_pDeactivate->Deactivate();
        m_sSeen += Text(event.GetName()) + " ";
    }
    qIEntityCpnt* m_pDeactivate = nullptr;
    std::string m_sSeen;
};

class NamedEventListenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        CJournalCpnt::s_sJournal.clear();
        m_pContext = m_oScene.CreateContext<qCEntitySceneContext>();
        m_oListener.m_oName.SetNameString("listen"_qs);
        m_oListener.m_sEventName = "Open"_qs;
        m_oListener.m_oCpntToActivate.m_oMainId.SetNameString("a"_qs);
        m_oListener.m_oCpntToDeactivate.m_oMainId.SetNameString("b"_qs);
        m_oA.m_bAutoDeactivate = true; // every request shows in the journal
        // b starts active so that its deactivation leaves a b- in the journal. A further request,
        // with b already inactive, writes nothing.
        m_oB.m_bInitiallyActive = true;
    }
    void TearDown() override { m_pEntity.reset(); }

    // An entity of a, b, the listener, in the scene (the test host runs its deferred calls).
    void Make()
    {
        m_vpSettings.Clear();
        // This order fixes the indexes of the components, and Listener() relies on the listener
        // being third. The list type is spelled out because the three pointers do not share one
        // type.
        for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&m_oA, &m_oB, &m_oListener})
            m_vpSettings.Append(s);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(m_vpSettings);
        m_pEntity->EnterScene();
        // Drops what building and entering the scene wrote, so a test sees the effects of its own
        // events alone.
        CJournalCpnt::s_sJournal.clear();
    }
    qIEntityCpnt* Listener() const { return m_pEntity->GetCpnts()[2]; }
    std::string Journal() const { return CJournalCpnt::s_sJournal; }

    qCGameScene m_oScene;
    qCEntitySceneContext* m_pContext = nullptr;
    CTestEntityHost m_oHost;
    CJournalCpntSettings m_oA{"a"}, m_oB{"b"};
    qCEntityCpntNamedEventListenerSettings m_oListener;
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    std::unique_ptr<qCEntity> m_pEntity;
};
} // namespace

TEST_F(NamedEventListenerTest, RegistrationLabelAndCheck)
{
    const qIMetaClass* meta = qCEntityCpntNamedEventListenerSettings::s_pMetaClass;
    EXPECT_EQ(meta->GetTypeId(), 0x10A03913u);
    EXPECT_EQ(Text(meta->GetLabel()), "Named Event Listener");
    EXPECT_EQ(Text(meta->GetDescription()), "While activated, listen events sent to the owner entity.\t\t\t\t\t\t\n"
                                            "Events can be sent by others cpnts like 'Named Event Sender' or by code.");
    EXPECT_EQ(meta->GetVersion(), (qSClassVersion{1, 2}));
    EXPECT_EQ(qCEntityCpntNamedEventListener::s_pMetaClass->GetTypeId(), 0x10A03916u);
    EXPECT_EQ(m_oListener.GetCpntMetaClass(), qCEntityCpntNamedEventListener::s_pMetaClass);
    EXPECT_FALSE(m_oListener.GetDefaultAutoDeactivate());
    EXPECT_EQ(m_oListener.GetOrderPriority(), 0);

    // Without a name the label starts with the class label; m_oListener has a name, so its label
    // starts with listen.
    qCEntityCpntNamedEventListenerSettings unnamed;
    unnamed.m_sEventName = "Open"_qs;
    qCTString<qChar> label;
    unnamed.GetClassLabel(label);
    EXPECT_EQ(Text(label), "Named Event Listener (Entity:Open)");
    m_oListener.m_eSource = qSEntityEventListenerScope::EntitySceneContext;
    m_oListener.GetClassLabel(label);
    EXPECT_EQ(Text(label), "listen (Entity Scene Context:Open)");

    qCCheckReport report;
    m_oListener.Check(0, report, nullptr);
    EXPECT_EQ(report.GetCount(qSCheckSeverity::Warn), 0u);
    m_oListener.m_sEventName.Clear();
    m_oListener.Check(0, report, nullptr);
    ASSERT_EQ(report.GetCount(qSCheckSeverity::Warn), 1u);
    // The report is not reset between the calls, so a count still at 1 means that this call added
    // no warning.
    m_oListener.Check(1, report, nullptr);
    EXPECT_EQ(report.GetCount(qSCheckSeverity::Warn), 1u);
}

TEST_F(NamedEventListenerTest, ReactsAfterTheFlushToItsOwnReceiverOnly)
{
    struct Case
    {
        const char* name;
        u32 source;
        bool toEntity; // else to the scene-wide receiver
        const char* event;
        const char* journal;
    };
    // The journal a+ a- b- reads as a activated, a deactivated by itself at once, then b
    // deactivated. It appears when the event goes to the receiver that the source names and the
    // event names agree in case. The value 7 matches neither receiver, so nothing is heard.
    const Case cases[] = {
        {"entity source, entity event", qSEntityEventListenerScope::Entity, true, "Open", "a+ a- b- "},
        {"entity source, scene event", qSEntityEventListenerScope::Entity, false, "Open", ""},
        {"scene source, scene event", qSEntityEventListenerScope::EntitySceneContext, false, "Open", "a+ a- b- "},
        {"scene source, entity event", qSEntityEventListenerScope::EntitySceneContext, true, "Open", ""},
        {"names match with their case", qSEntityEventListenerScope::Entity, true, "open", ""},
        {"unknown source listens nowhere", 7, true, "Open", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_oListener.m_eSource = c.source;
        Make();
        Listener()->Activate();
        const qCGameNamedEvent event(qCTStringRef<qChar>(c.event));
        if (c.toEntity)
            m_pEntity->PostNamedEvent(event);
        else
            m_pContext->PostNamedEvent(event);
        EXPECT_EQ(Journal(), ""); // nothing before the flush
        m_oHost.Flush();
        EXPECT_EQ(Journal(), c.journal);
        // Deactivating must remove the connection from whichever receiver was used. The entity
        // then goes, and the next row builds a new one with its own source.
        Listener()->Deactivate();
        EXPECT_EQ(m_pEntity->m_oNamedEventListeners.GetCount(), 0u);
        EXPECT_EQ(m_pContext->GetNamedEventListeners().GetCount(), 0u);
        m_pEntity.reset();
    }
}

TEST_F(NamedEventListenerTest, QueuedReactionsFollowTheListenersState)
{
    m_oListener.m_bInitiallyActive = true;
    Make();
    const qCGameNamedEvent open("Open"_qs);

    // Two matching events: two reactions.
    m_pEntity->PostNamedEvent(open);
    m_pEntity->PostNamedEvent(open);
    m_oHost.Flush();
    // The second reaction shows no b-, because the first one left b inactive.
    EXPECT_EQ(Journal(), "a+ a- b- a+ a- ");

    // Deactivated before the flush: nothing; deactivated and activated again: once.
    CJournalCpnt::s_sJournal.clear();
    m_pEntity->PostNamedEvent(open);
    // The reaction was queued while the listener was active, but the listener must also be active
    // at the flush for it to run.
    Listener()->Deactivate();
    m_oHost.Flush();
    EXPECT_EQ(Journal(), "");
    Listener()->Activate();
    m_pEntity->PostNamedEvent(open);
    Listener()->Deactivate();
    Listener()->Activate();
    m_oHost.Flush();
    // One event gives one reaction, although the listener left and came back in between. b has
    // been inactive since the first flush, so there is no b-.
    EXPECT_EQ(Journal(), "a+ a- ");

    // Unbinding the persistent data withdraws what is queued.
    m_pEntity->PostNamedEvent(open);
    EXPECT_EQ(m_oHost.m_vCalls.size(), 1u);
    Listener()->UnbindPersistentData();
    EXPECT_TRUE(m_oHost.m_vCalls.empty());

    // A component that goes leaves nothing queued behind.
    m_pEntity->PostNamedEvent(open);
    EXPECT_EQ(m_oHost.m_vCalls.size(), 1u);
    // The host outlives the entity, so a call left in its queue would reach a component that no
    // longer exists.
    m_pEntity.reset();
    EXPECT_TRUE(m_oHost.m_vCalls.empty());
}

TEST_F(NamedEventListenerTest, LeavingDuringADispatchSkipsNoOtherListener)
{
    m_oListener.m_bInitiallyActive = true;
    Make();
    CCodeListener deactivator;
    deactivator.m_pDeactivate = Listener();
    CCodeListener recorder;
    // The component connected first, during Make(), followed by deactivator and recorder. The
    // event makes the component queue its reaction, then deactivator takes the component out in
    // the middle of the dispatch, and recorder must still get its turn.
    m_pEntity->m_oNamedEventListeners.ConnectMember<&CCodeListener::OnEvent>(&deactivator);
    m_pEntity->m_oNamedEventListeners.ConnectMember<&CCodeListener::OnEvent>(&recorder);
    m_pEntity->PostNamedEvent(qCGameNamedEvent("Open"_qs));
    EXPECT_EQ(recorder.m_sSeen, "Open ");
    EXPECT_EQ(deactivator.m_sSeen, "Open ");
    // The two code listeners remain; the component's own connection is gone.
    EXPECT_EQ(m_pEntity->m_oNamedEventListeners.GetCount(), 2u);
    m_oHost.Flush();
    EXPECT_EQ(Journal(), ""); // the reaction it queued before leaving does nothing
}

TEST_F(NamedEventListenerTest, StoredFormByVersion)
{
    // Differs from the default source, so the fallback to Entity in version 1.0 can be told from a
    // value that was read.
    m_oListener.m_eSource = qSEntityEventListenerScope::EntitySceneContext;
    const std::string text = SaveToText(m_oListener);
    qCEntityCpntNamedEventListenerSettings back;
    ASSERT_TRUE(LoadFromText(text, back)) << text;
    EXPECT_EQ(Text(back.m_sEventName), "Open");
    EXPECT_EQ(back.m_eSource, u32(qSEntityEventListenerScope::EntitySceneContext));
    // Pickers are compared by the id of their name; further down, an id of 0 stands for a picker
    // that was not stored.
    EXPECT_EQ(back.m_oCpntToActivate.m_oMainId.GetId(), m_oListener.m_oCpntToActivate.m_oMainId.GetId());
    EXPECT_EQ(back.m_oCpntToDeactivate.m_oMainId.GetId(), m_oListener.m_oCpntToDeactivate.m_oMainId.GetId());

    // Version 1.1 has no component to deactivate; 1.0 neither a source nor a component to activate.
    const std::string deactivate = "=C2\n{\ns|(null)=b\ns|(null)=\n}\n";
    const std::string activate = "=C2\n{\ns|(null)=a\ns|(null)=\n}\n";
    std::string v11 = text;
    ASSERT_TRUE(SetRecordedVersion(v11, "qCEntityCpntNamedEventListenerSettings", "1.1")) << v11;
    // The block naming b goes and the one naming a stays, as version 1.1 still stores the
    // component to activate.
    ASSERT_TRUE(ReplaceOnce(v11, deactivate, "")) << v11;
    qCEntityCpntNamedEventListenerSettings old11;
    ASSERT_TRUE(LoadFromText(v11, old11)) << v11;
    EXPECT_EQ(old11.m_eSource, u32(qSEntityEventListenerScope::EntitySceneContext));
    EXPECT_NE(old11.m_oCpntToActivate.m_oMainId.GetId(), 0u);
    EXPECT_EQ(old11.m_oCpntToDeactivate.m_oMainId.GetId(), 0u);

    // Starts from the 1.1 text, where the picker for b is already cut. The line u|=1 is the stored
    // source and stands directly before the picker for a, so one replacement removes both.
    std::string v10 = v11;
    ASSERT_TRUE(SetRecordedVersion(v10, "qCEntityCpntNamedEventListenerSettings", "1.0")) << v10;
    ASSERT_TRUE(ReplaceOnce(v10, "u|=1\n" + activate, "")) << v10;
    qCEntityCpntNamedEventListenerSettings old10;
    ASSERT_TRUE(LoadFromText(v10, old10)) << v10;
    EXPECT_EQ(Text(old10.m_sEventName), "Open");
    EXPECT_EQ(old10.m_eSource, u32(qSEntityEventListenerScope::Entity));
    EXPECT_EQ(old10.m_oCpntToActivate.m_oMainId.GetId(), 0u);
}
