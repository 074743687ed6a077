/*
 * Tests how a named event sender turns the target list of its settings into runtime targets and
 * sends one event through them to the scene, its own entity, its owner, or retrieved, detected or
 * spawned entities. Small test classes stand in for the retriever, traverser and spawner and
 * answer from static members, so a test can change what is found after the sender is built.
 * Listeners write into one journal string, which shows both who received an event and in what
 * order. The settings load their resources before the sender's entity is built from them. Further
 * tests cover registration, copying, checks, storage and older data.
 */
#include "EntityTestSupport.h"

#include "entity/EntityCpntEntitySpawner.h"
#include "entity/EntityCpntNamedEventSender.h"
#include "entity/EntityEventTarget.h"
#include "entity/EntitySceneContext.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameScene.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Answers the entity it was given, once bound.
class CFixedRetriever : public qIEntityRetriever
{
    Q_META_CLASS(CFixedRetriever, 0x7E6C0B01u)

public:
    // Only the tag is stored. The bound flag and the post-load count are runtime state, so a
    // retriever that has just been read starts unbound.
    bool Serialize(qISerializer& s) override { return s.SerializeInt(m_iTag, ""); }
    // Answers null until bound, so a target whose resources were not loaded would send nothing and
    // the "retrieved" case would fail.
    qCEntity* Retrieve() override { return m_bBound ? s_pEntity : nullptr; }
    bool Bind(qIGameScene* scene) override
    {
        m_bBound = true;
        return qIEntityRetriever::Bind(scene);
    }
    void Unbind() override { m_bBound = false; }
    void PostLoadResources() override { ++m_iPostLoads; }

    // Static because MakeTarget creates the retriever deep inside a target. A test can thus choose
    // the answer without having to reach that object.
    static inline qCEntity* s_pEntity = nullptr;
    i32 m_iTag = 0;
    i32 m_iPostLoads = 0;
    bool m_bBound = false;
};

// A traverser: its traversal finds the items it was given.
class CTraverserCpnt : public qIEntityCpnt, public qIEntityTraversalSource
{
    Q_META_CLASS(CTraverserCpnt, 0x7E6C0B02u)

public:
    // Appends without clearing, so items already in the caller's list stay in front.
    void Traverse(qCTVector<qSEntityTraversalItem>& out) override
    {
        for (const qSEntityTraversalItem& item : s_vItems)
            out.Append(item);
    }
    static inline std::vector<qSEntityTraversalItem> s_vItems;
};

class CTraverserCpntSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(CTraverserCpntSettings, 0x7E6C0B03u)

public:
    // MakeTarget puts this same name into the traverser picker. The two strings must match or the
    // Detected target finds no component.
    CTraverserCpntSettings() { m_oName.SetNameString("trav"_qs); }
    const qIMetaClass* GetCpntMetaClass() const override { return CTraverserCpnt::s_pMetaClass; }
};

// An entity spawner: its spawned entities are the ones it was given.
class CSpawnerCpnt : public qIEntityCpnt, public qIEntitySpawnedEntitiesSource
{
    Q_META_CLASS(CSpawnerCpnt, 0x7E6C0B04u)

public:
    // Hands out the static list itself, so entities a test appends later are seen at the next
    // activation without building the sender again.
    const qCTVector<qCEntity*>& GetSpawnedEntities() const override { return s_vSpawned; }
    static inline qCTVector<qCEntity*> s_vSpawned;
};

class CSpawnerCpntSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(CSpawnerCpntSettings, 0x7E6C0B05u)

public:
    // Must match the name MakeTarget gives the spawner picker. One test also puts it into a
    // traverser picker to name a component of the wrong kind.
    CSpawnerCpntSettings() { m_oName.SetNameString("spawner"_qs); }
    const qIMetaClass* GetCpntMetaClass() const override { return CSpawnerCpnt::s_pMetaClass; }
};

// Writes "<tag>:<event> " for every event a receiver hands out.
struct CEventJournal
{
    struct SListener
    {
        void OnEvent(const qCGameNamedEvent& event)
        {
            *m_pJournal += m_sTag + ":" + event.GetName().CStr() + " ";
        }
        std::string m_sTag;
        // Points at the text of the journal that made this listener, so all listeners of one
        // journal write into one string and their order of arrival is kept.
        std::string* m_pJournal = nullptr;
    };
    // Leaves the lists, which must outlive the journal.
    ~CEventJournal()
    {
        // The two vectors run in parallel: listener i was connected to list i. The removal has to
        // happen here, before the members are destroyed, or the lists would keep pointers to freed
        // listeners.
        for (size_t i = 0; i < m_vListeners.size(); ++i)
            m_vLists[i]->RemoveMember<&SListener::OnEvent>(m_vListeners[i].get());
    }
    void Listen(qCGameNamedEventQueue::Listeners& listeners, const char* tag)
    {
        // Each listener has its own allocation because the list keeps its address. Growing the
        // vector moves the unique_ptrs but not the listeners.
        auto& listener = m_vListeners.emplace_back(std::make_unique<SListener>());
        listener->m_sTag = tag;
        // This is the address of a member, so a journal must stay where it is once it listens;
        // moving it would leave the listeners writing to the old place.
        listener->m_pJournal = &m_sText;
        listeners.ConnectMember<&SListener::OnEvent>(listener.get());
        m_vLists.push_back(&listeners);
    }
    std::vector<std::unique_ptr<SListener>> m_vListeners;
    std::vector<qCGameNamedEventQueue::Listeners*> m_vLists;
    std::string m_sText;
};

// The order matters to the storage test, which adds one target of each kind in this order and then
// finds them by index: 3 is Retrieved, 4 Detected and 5 Spawned.
enum ETarget
{
    Scene,
    Self,
    Owner,
    Retrieved,
    Detected,
    Spawned,
};

// Returns a new target with the names or retriever its kind needs. The tests pass the result on to
// AddTarget and do not delete it themselves.
qIEntityEventTargetSettings* MakeTarget(ETarget kind)
{
    switch (kind)
    {
    case Scene: return new qCEntityEventTargetSceneSettings;
    case Self: return new qCEntityEventTargetEntitySettings;
    case Owner: return new qCEntityEventTargetOwnerSettings;
    case Retrieved:
    {
        auto* target = new qCEntityEventTargetRetrievedEntitySettings;
        // Each target gets its own retriever with its own tag, bound flag and count, though all
        // retrievers answer the same static entity.
        target->m_oEntityRetriever.SetRetriever(new CFixedRetriever);
        return target;
    }
    case Detected:
    {
        auto* target = new qCEntityEventTargetDetectedEntitySettings;
        target->m_oEntityTraverser.m_oMainId.SetNameString("trav"_qs);
        return target;
    }
    case Spawned:
    {
        auto* target = new qCEntityEventTargetSpawnedEntitySettings;
        target->m_oEntitySpawner.m_oMainId.SetNameString("spawner"_qs);
        return target;
    }
    }
    // Reached only with a value outside the enumerators, since each case above returns.
    return nullptr;
}

class NamedEventSenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        m_pContext = m_oScene.CreateContext<qCEntitySceneContext>();
        // This name comes back as the prefix of the check message "send : EventName is empty".
        m_oSettings.m_oName.SetNameString("send"_qs);
        m_oSettings.m_sEventName.Assign("Open"_qs);
        // The statics outlive the fixture, so an earlier test may have left pointers to entities
        // that were destroyed with it.
        CTraverserCpnt::s_vItems.clear();
        CSpawnerCpnt::s_vSpawned.Clear();
        CFixedRetriever::s_pEntity = nullptr;
    }
    void TearDown() override { m_oSettings.UnloadResources(); }
    // Back to no entity and no target.
    void Reset()
    {
        // Goes from user to used: first the entities, whose components were built from these
        // settings, then the resources, then the targets. The first pass of the case loop gets
        // here before anything was loaded, so unloading has to cope with that.
        m_vEntities.clear();
        m_pSenderEntity = nullptr;
        m_oSettings.UnloadResources();
        m_oSettings.ClearTargets();
    }

    // Takes an entity through its whole start: host, creation, components, then the scene. An
    // empty list gives an entity without components that can still listen. The result is owned by
    // m_vEntities and stays valid until Reset or the end of the test, even when the vector grows,
    // because only the unique_ptrs move.
    qCEntity* MakeEntity(std::initializer_list<qIEntityCpntSettings*> settings)
    {
        auto& entity = m_vEntities.emplace_back(std::make_unique<qCEntity>(&m_oScene));
        // The journal listens to this context's list for the tag "scene", so it has to be the host
        // of the sending entity.
        entity->SetSceneHost(m_pContext);
        entity->OnCreated();
        qCTVector<qIEntityCpntSettings*> v;
        for (qIEntityCpntSettings* s : settings)
            v.Append(s);
        entity->Build(v);
        entity->EnterScene();
        return entity.get();
    }
    // The sender's entity, with the traverser and spawner components beside the sender.
    qCEntityCpntNamedEventSender* MakeSender(const std::vector<ETarget>& targets)
    {
        // Adds to the targets the settings already hold. The picker test relies on this: it adds
        // two targets by hand, passes an empty list and gets a sender with those two.
        for (ETarget kind : targets)
            m_oSettings.AddTarget(MakeTarget(kind));
        // Has to come before an activation that uses a Retrieved target: loading binds the
        // retriever, which answers null until then.
        m_oSettings.LoadResources(nullptr);
        // The traverser and the spawner are present whatever the targets are, so the pickers of
        // Detected and Spawned targets can find them by name on the sender's own entity.
        m_pSenderEntity = MakeEntity({&m_oSettings, &m_oTraverserSettings, &m_oSpawnerSettings});
        return static_cast<qCEntityCpntNamedEventSender*>(
            m_pSenderEntity->FindCpnt(qCEntityCpntNamedEventSender::s_pMetaClass));
    }

    qCGameScene m_oScene;
    qCEntitySceneContext* m_pContext = nullptr;
    qCEntityCpntNamedEventSenderSettings m_oSettings;
    CTraverserCpntSettings m_oTraverserSettings;
    CSpawnerCpntSettings m_oSpawnerSettings;
    // Declared after the scene and the settings, so the entities are destroyed before the objects
    // they were built from.
    std::vector<std::unique_ptr<qCEntity>> m_vEntities;
    qCEntity* m_pSenderEntity = nullptr;
};
} // namespace

Q_META_CLASS_REGISTER(CFixedRetriever, qIEntityRetriever, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CTraverserCpnt, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CTraverserCpntSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CSpawnerCpnt, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CSpawnerCpntSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, nullptr)

TEST(EntityEventTargetRegistration, ClassesCarryTheirIdsLabelsVersionsAndBases)
{
    EnsureMetaStarted();
    struct SRow
    {
        const qIMetaClass* m_pMeta;
        u32 m_uTypeId;
        const char* m_sLabel;
        u16 m_uMinor;
        const qIMetaClass* m_pBase;
    };
    // Twelve of the rows use one of these two: a settings class expects the first, the runtime
    // target made for it the second.
    const qIMetaClass* settingsBase = qIEntityEventTargetSettings::s_pMetaClass;
    const qIMetaClass* targetBase = qIEntityEventTarget::s_pMetaClass;
    const SRow rows[] = {
        {qIEntityEventTargetSettings::s_pMetaClass, 0x12CCCF23u, "Event Target Settings", 0, qISerializable::s_pMetaClass},
        {qIEntityEventTarget::s_pMetaClass, 0x12D201BBu, "Event Target", 0, nullptr},
        {qCEntityEventTargetSceneSettings::s_pMetaClass, 0x12D202AFu, "Scene Event", 0, settingsBase},
        {qCEntityEventTargetScene::s_pMetaClass, 0x12D202DBu, "Scene Event", 0, targetBase},
        {qCEntityEventTargetEntitySettings::s_pMetaClass, 0x12D209BEu, "Entity Event", 0, settingsBase},
        {qCEntityEventTargetEntity::s_pMetaClass, 0x12D209BFu, "Entity Event", 0, targetBase},
        {qCEntityEventTargetOwnerSettings::s_pMetaClass, 0x13262C93u, "Entity Owner Event", 0, settingsBase},
        {qCEntityEventTargetOwner::s_pMetaClass, 0x13262CAAu, "Entity Owner Event", 0, targetBase},
        {qCEntityEventTargetRetrievedEntitySettings::s_pMetaClass, 0x12D20FE4u, "Retrieved Entity Event", 0, settingsBase},
        {qCEntityEventTargetRetrievedEntity::s_pMetaClass, 0x12D20FE5u, "Retrieved Entity Event", 0, targetBase},
        {qCEntityEventTargetDetectedEntitySettings::s_pMetaClass, 0x12D2096Fu, "Detected Entity Event", 0, settingsBase},
        {qCEntityEventTargetDetectedEntity::s_pMetaClass, 0x12D20971u, "Detected Entity Event", 0, targetBase},
        {qCEntityEventTargetSpawnedEntitySettings::s_pMetaClass, 0x1326629Au, "Spawned Entity Event", 0, settingsBase},
        {qCEntityEventTargetSpawnedEntity::s_pMetaClass, 0x132662ABu, "Spawned Entity Event", 0, targetBase},
        {qIEntityRetriever::s_pMetaClass, 0x12BF9BE0u, "Entity Retriever", 0, qISerializable::s_pMetaClass},
        {qCEntityRetrieverSelector::s_pMetaClass, 0x12BFB881u, "Entity Retriever Selector", 0, qISerializable::s_pMetaClass},
        {qCEntityCpntNamedEventSenderSettings::s_pMetaClass, 0x0FD3C5EEu, "Named Event Sender", 3,
         qIEntityCpntSettings::s_pMetaClass},
        {qCEntityCpntNamedEventSender::s_pMetaClass, 0x0FD3C5F1u, "", 0, qIEntityCpnt::s_pMetaClass},
    };
    for (const SRow& row : rows)
    {
        // Stops here on a missing class, since the next line already reads its name.
        ASSERT_NE(row.m_pMeta, nullptr);
        SCOPED_TRACE(row.m_pMeta->GetName().CStr());
        auto* meta = static_cast<const qCMetaClass*>(row.m_pMeta);
        EXPECT_EQ(meta->GetTypeId(), row.m_uTypeId);
        // Compares the characters; a plain comparison of two char pointers would compare
        // addresses.
        EXPECT_STREQ(meta->GetLabel().CStr(), row.m_sLabel);
        EXPECT_EQ(meta->GetVersion().m_u16Major, 1);
        EXPECT_EQ(meta->GetVersion().m_u16Minor, row.m_uMinor);
        // The row of qIEntityEventTarget expects null here: the runtime targets start a hierarchy
        // of their own, while their settings descend from qISerializable.
        EXPECT_EQ(meta->GetBaseClass(), row.m_pBase);
        // Concrete classes are made through their meta classes.
        EXPECT_EQ(meta->CanConstruct(), !meta->IsAbstract());
    }
    EXPECT_EQ(qCEntityCpntNamedEventSenderSettings().GetCpntMetaClass(), qCEntityCpntNamedEventSender::s_pMetaClass);
    // The tabs before the line break belong to the registered text and are compared character by
    // character.
    EXPECT_STREQ(qCEntityCpntNamedEventSenderSettings::s_pMetaClass->GetDescription().CStr(),
                 "When activated, send an event to the selected targets (this entity, Scene, or specific targets), then "
                 "auto-deactivates.\t\t\t\t\t\t\nEvents can be listened by others cpnts like 'Named Event Listener' or by code.");
    EXPECT_EQ(qCEntityEventTargetOwnerSettings().GetTargetMetaClass(), qCEntityEventTargetOwner::s_pMetaClass);
    // The pickers offer the settings of entity spawners and of traversers.
    const qIMetaClass* spawner = qCEntityEventTargetSpawnedEntitySettings().m_oEntitySpawner.m_pRequiredClass;
    const qIMetaClass* traverser = qCEntityEventTargetDetectedEntitySettings().m_oEntityTraverser.m_pRequiredClass;
    ASSERT_NE(spawner, nullptr);
    ASSERT_NE(traverser, nullptr);
    EXPECT_STREQ(spawner->GetName().CStr(), "qCEntityCpntEntitySpawnerSettings");
    EXPECT_STREQ(traverser->GetName().CStr(), "qCEntityCpntGpnTraverserSettings");
    EXPECT_EQ(traverser->GetTypeId(), 0x0DD74CE8u);
}

// Which receivers each kind of target reaches, in target order.
TEST_F(NamedEventSenderTest, TargetsReachTheirReceiversInOrder)
{
    struct SCase
    {
        const char* m_sName;
        std::vector<ETarget> m_vTargets;
        // Whether the sender's entity is linked to the owner entity before it activates.
        bool m_bOwner;
        // Whether the retriever answers the "other" entity or null.
        bool m_bRetrievable;
        // The journal after one activation, with a space after each entry.
        const char* m_sExpected;
    };
    // Two rules hide in the rows. The same entity named by two targets gets two events, so nothing
    // is merged across targets. A target that finds nobody, as in "nothing retrieved", does not
    // stop the targets after it.
    const SCase cases[] = {
        {"entity then scene", {Self, Scene}, false, false, "self:Open scene:Open "},
        {"scene then entity", {Scene, Self}, false, false, "scene:Open self:Open "},
        {"entity twice", {Self, Self}, false, false, "self:Open self:Open "},
        {"owner", {Owner}, true, false, "owner:Open "},
        {"no owner", {Owner}, false, false, ""},
        {"retrieved", {Retrieved}, false, true, "other:Open "},
        {"nothing retrieved", {Retrieved, Self}, false, false, "self:Open "},
        {"no targets", {}, false, false, ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_sName);
        Reset();
        qCEntity* owner = MakeEntity({});
        qCEntity* other = MakeEntity({});
        // Set anew in each pass, because Reset has just destroyed the entity the previous pass may
        // have stored here.
        CFixedRetriever::s_pEntity = c.m_bRetrievable ? other : nullptr;
        qCEntityCpntNamedEventSender* sender = MakeSender(c.m_vTargets);
        // Lives for one pass, so it leaves the listener lists before the next Reset destroys the
        // entities that own them.
        CEventJournal journal;
        ASSERT_EQ(sender->GetTargets().GetCount(), c.m_vTargets.size());
        // The link is made after the sender was built and must still count, so the owner has to be
        // looked up when the event is sent.
        if (c.m_bOwner)
            m_pSenderEntity->SetLinkedEntity(owner);
        journal.Listen(m_pSenderEntity->m_oNamedEventListeners, "self");
        journal.Listen(m_pContext->GetNamedEventListeners(), "scene");
        journal.Listen(owner->m_oNamedEventListeners, "owner");
        journal.Listen(other->m_oNamedEventListeners, "other");

        sender->Activate();
        EXPECT_EQ(journal.m_sText, c.m_sExpected);
        // It deactivates itself: a second activation sends again.
        EXPECT_FALSE(sender->IsActive());
        // Emptied so that the second activation can be compared with the same expected text
        // instead of a doubled one.
        journal.m_sText.clear();
        sender->Activate();
        EXPECT_EQ(journal.m_sText, c.m_sExpected);
        EXPECT_FALSE(sender->IsActive());
    }
}

TEST_F(NamedEventSenderTest, DetectedEntitiesReceiveOneEventEachAndSpawnedOnesInListOrder)
{
    CEventJournal journal;
    // Carries two components so that one traversal can name the same entity twice. Its settings
    // objects are the ones the sender's entity is built from as well.
    qCEntity* first = MakeEntity({&m_oTraverserSettings, &m_oSpawnerSettings});
    qCEntity* second = MakeEntity({});
    journal.Listen(first->m_oNamedEventListeners, "first");
    journal.Listen(second->m_oNamedEventListeners, "second");
    qCEntityCpntNamedEventSender* sender = MakeSender({Detected, Spawned});

    // Nothing found, nothing spawned.
    sender->Activate();
    EXPECT_EQ(journal.m_sText, "");

    // Two components of one entity and an object that is not a component: one event.
    static int notACpnt = 0;
    qIEntityCpnt* a = first->GetCpnts()[0];
    qIEntityCpnt* b = first->GetCpnts()[1];
    // Traced item by item: a leads to the first entity, the integer is rejected, b leads to the
    // first entity again and adds nothing, and the null object is skipped. The integer has to be
    // turned down by its meta class alone, because reading it as a component would be invalid.
    CTraverserCpnt::s_vItems = {{a, a->GetMetaClass()}, {&notACpnt, qCEntity::s_pMetaClass}, {b, b->GetMetaClass()},
                                {nullptr, a->GetMetaClass()}};
    sender->Activate();
    EXPECT_EQ(journal.m_sText, "first:Open ");

    CTraverserCpnt::s_vItems.clear();
    // Added in the reverse of their creation order, so the expected "second" before "first" can
    // only come from the list. With the traversal emptied, the Detected target adds nothing to the
    // text.
    CSpawnerCpnt::s_vSpawned.Append(second);
    CSpawnerCpnt::s_vSpawned.Append(first);
    journal.m_sText.clear();
    sender->Activate();
    EXPECT_EQ(journal.m_sText, "second:Open first:Open ");
}

TEST_F(NamedEventSenderTest, PickersNamingNoSuitableComponentSendNothing)
{
    auto* detected = static_cast<qCEntityEventTargetDetectedEntitySettings*>(MakeTarget(Detected));
    // The name does exist on the sender's entity but belongs to the spawner component, so it is
    // the kind check that must fail. The other picker, "missing", fails because nothing has that
    // name.
    detected->m_oEntityTraverser.m_oMainId.SetNameString("spawner"_qs); // not a traverser
    m_oSettings.AddTarget(detected);
    auto* spawned = static_cast<qCEntityEventTargetSpawnedEntitySettings*>(MakeTarget(Spawned));
    spawned->m_oEntitySpawner.m_oMainId.SetNameString("missing"_qs);
    m_oSettings.AddTarget(spawned);
    qCEntityCpntNamedEventSender* sender = MakeSender({});
    // Runtime targets stand in the order of the settings' targets, which is what makes these casts
    // by index valid.
    auto* detectedTarget = static_cast<qCEntityEventTargetDetectedEntity*>(sender->GetTargets()[0]);
    auto* spawnedTarget = static_cast<qCEntityEventTargetSpawnedEntity*>(sender->GetTargets()[1]);
    EXPECT_EQ(detectedTarget->GetTraverser(), nullptr);
    EXPECT_EQ(spawnedTarget->GetSpawner(), nullptr);
    // Sending without a receiver is reported as false and is not an error.
    EXPECT_FALSE(detectedTarget->Send(qCGameNamedEvent("Open"_qs)));
    EXPECT_FALSE(spawnedTarget->Send(qCGameNamedEvent("Open"_qs)));
}

// A listener that sends again through the sender's entity receives the second event after the
// first has reached every listener.
TEST_F(NamedEventSenderTest, EventsSentDuringADispatchComeAfterIt)
{
    qCEntityCpntNamedEventSender* sender = MakeSender({Self});
    struct SResender
    {
        void OnEvent(const qCGameNamedEvent& event)
        {
            m_sText += std::string("a:") + event.GetName().CStr() + " ";
            // Only "Open" is answered. Without this test "Again" would post itself again each time
            // it arrived.
            if (event.GetName() == "Open"_qs)
                m_pEntity->PostNamedEvent(qCGameNamedEvent("Again"_qs));
        }
        void OnEventB(const qCGameNamedEvent& event) { m_sText += std::string("b:") + event.GetName().CStr() + " "; }
        qCEntity* m_pEntity = nullptr;
        std::string m_sText;
    } resender{m_pSenderEntity, {}};
    // The resending listener is connected first, so it posts "Again" while the second listener is
    // still waiting for "Open".
    m_pSenderEntity->m_oNamedEventListeners.ConnectMember<&SResender::OnEvent>(&resender);
    m_pSenderEntity->m_oNamedEventListeners.ConnectMember<&SResender::OnEventB>(&resender);
    sender->Activate();
    // Delivery at the moment of posting would give "a:Open a:Again b:Again b:Open " instead.
    EXPECT_EQ(resender.m_sText, "a:Open b:Open a:Again b:Again ");
    // The listener object is a local and the entity belongs to the fixture, so both connections
    // must go before the function ends.
    m_pSenderEntity->m_oNamedEventListeners.RemoveMember<&SResender::OnEvent>(&resender);
    m_pSenderEntity->m_oNamedEventListeners.RemoveMember<&SResender::OnEventB>(&resender);
}

TEST_F(NamedEventSenderTest, EmptyEventNameSendsNothingAndIsReported)
{
    m_oSettings.m_sEventName.Clear();
    qCEntityCpntNamedEventSender* sender = MakeSender({Self});
    CEventJournal journal;
    journal.Listen(m_pSenderEntity->m_oNamedEventListeners, "self");
    sender->Activate();
    EXPECT_EQ(journal.m_sText, "");
    // The sender ends its activation even though nothing was sent.
    EXPECT_FALSE(sender->IsActive());

    qCCheckReport report;
    m_oSettings.Check(0, report, nullptr);
    ASSERT_EQ(report.GetCount(qSCheckSeverity::Warn), 1u);
    bool found = false;
    // Only the number of warnings is fixed above. The report may hold entries of other severities,
    // so the message is searched for and not expected at index 0.
    for (u32 i = 0; i < report.GetEntryCount(); ++i)
        found |= report.GetEntry(i)->m_sMessage == "send : EventName is empty"_qs;
    EXPECT_TRUE(found);
    qCCheckReport later;
    // The same settings checked with 1 as first argument add nothing, so the empty name is
    // reported in one pass only.
    m_oSettings.Check(1, later, nullptr);
    EXPECT_EQ(later.GetEntryCount(), 0u);
}

// A copy shares no target with the original: each frees its own.
TEST_F(NamedEventSenderTest, CopiesNameTheEventButOwnNoTargets)
{
    qCEntityCpntNamedEventSender* sender = MakeSender({Self, Scene});
    auto copy = std::make_unique<qCEntityCpntNamedEventSender>(*sender);
    EXPECT_TRUE(copy->GetEvent().GetName() == "Open"_qs);
    EXPECT_EQ(copy->GetTargets().GetCount(), 0u);
    EXPECT_EQ(sender->GetTargets().GetCount(), 2u);
    // The copy goes first while the original is still in use. Had it taken over the pointers, the
    // original's targets would now be freed.
    copy.reset();
    EXPECT_EQ(sender->GetTargets().GetCount(), 2u);
}

TEST(NamedEventSenderSettingsTest, LabelShowsNameOrDisplayNameAndTheEvent)
{
    EnsureMetaStarted();
    qCEntityCpntNamedEventSenderSettings settings;
    settings.m_sEventName.Assign("Open"_qs);
    qCTString<qChar> label;
    settings.GetClassLabel(label);
    // Without a name of its own, the component is shown under the display name of its class.
    EXPECT_STREQ(label.CStr(), "Named Event Sender (Open)");
    settings.m_oName.SetNameString("Door"_qs);
    // The string still holds the first label, so the call has to replace the text and not append
    // to it.
    settings.GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "Door (Open)");
    EXPECT_TRUE(settings.m_bAutoDeactivate);
}

TEST(NamedEventSenderSettingsTest, TargetsAreStoredWithTheirClassesAndMembers)
{
    EnsureMetaStarted();
    qCEntityCpntNamedEventSenderSettings source;
    source.m_sEventName.Assign("Open"_qs);
    for (ETarget kind : {Scene, Self, Owner, Retrieved, Detected, Spawned})
        source.AddTarget(MakeTarget(kind));
    // Differs from the default of 0, so finding 9 after loading proves that the member was read.
    static_cast<CFixedRetriever*>(
        static_cast<qCEntityEventTargetRetrievedEntitySettings*>(source.GetTargets()[3])->m_oEntityRetriever.GetRetriever())
        ->m_iTag = 9;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));

    qCEntityCpntNamedEventSenderSettings read;
    // A target that is there before loading must be replaced: the count below is 6, not 7.
    read.AddTarget(new qCEntityEventTargetSceneSettings);
    CRecordingLoader loader(records);
    ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
    EXPECT_TRUE(read.m_sEventName == "Open"_qs);
    ASSERT_EQ(read.GetTargets().GetCount(), 6u);
    for (u32 i = 0; i < 6; ++i)
    {
        // Equal pointers would mean that two settings objects hold the same target.
        EXPECT_NE(read.GetTargets()[i], source.GetTargets()[i]);
        EXPECT_EQ(read.GetTargets()[i]->GetTypeId(), source.GetTargets()[i]->GetTypeId());
        const qCEntityValueUnion& value = read.GetTargets()[i]->GetValuePicker().m_oDefault;
        EXPECT_TRUE(value.GetBool());
    }
    auto* retrieved = static_cast<qCEntityEventTargetRetrievedEntitySettings*>(read.GetTargets()[3]);
    // The dynamic cast also verifies that the stored class was created again, not just some
    // retriever.
    auto* retriever = dynamic_cast<CFixedRetriever*>(retrieved->m_oEntityRetriever.GetRetriever());
    ASSERT_NE(retriever, nullptr);
    EXPECT_EQ(retriever->m_iTag, 9);
    auto* detected = static_cast<qCEntityEventTargetDetectedEntitySettings*>(read.GetTargets()[4]);
    EXPECT_TRUE(detected->m_oEntityTraverser.m_oMainId.GetNameString() == "trav"_qs);
    auto* spawned = static_cast<qCEntityEventTargetSpawnedEntitySettings*>(read.GetTargets()[5]);
    EXPECT_TRUE(spawned->m_oEntitySpawner.m_oMainId.GetNameString() == "spawner"_qs);
}

// Data before 1.3 holds one target: a kind (from 1.1) and a component picker (from 1.2).
TEST(NamedEventSenderSettingsTest, SingleTargetDataBecomesOneTarget)
{
    EnsureMetaStarted();
    // Has no targets on purpose, so the last record is their count and cutting it off leaves just
    // the fields the older layouts share.
    qCEntityCpntNamedEventSenderSettings source;
    source.m_sEventName.Assign("Open"_qs);
    CRecords current;
    CRecordingSaver saver(current);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    // Without the targets' count.
    ASSERT_EQ(current.back().m_cKind, 'U');
    CRecords prefix(current.begin(), current.end() - 1);

    qCEntityCpntPicker picker;
    picker.m_oMainId.SetNameString("trav"_qs);
    picker.m_oAlternativeId.SetNameString("alt"_qs);
    CRecords pickerRecords;
    CRecordingSaver pickerSaver(pickerRecords);
    // Saved as a plain object, not as a root, so that the records can be put behind the prefix as
    // a member's records.
    ASSERT_TRUE(pickerSaver.SerializeObject(picker, ""));

    struct SCase
    {
        // The rows cover the fallbacks. Data of 1.0 has no kind and becomes an entity target, and
        // so does the unknown kind 7. In the last row a picker is stored although the kind is 1;
        // it is not used and the result is a scene target.
        u16 m_uMinor;
        u32 m_uKind;
        u32 m_uExpectedType;
    } const cases[] = {
        {0, 0, qCEntityEventTargetEntitySettings::kTypeId},
        {1, 1, qCEntityEventTargetSceneSettings::kTypeId},
        {1, 7, qCEntityEventTargetEntitySettings::kTypeId},
        {2, 2, qCEntityEventTargetDetectedEntitySettings::kTypeId},
        {2, 1, qCEntityEventTargetSceneSettings::kTypeId},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "1." << c.m_uMinor << " kind " << c.m_uKind);
        CRecords records = prefix;
        // Builds the old layout step by step. For {2, 2} the records are the prefix, a 'U' holding
        // 2, then the picker; for {0, 0} the prefix alone.
        if (c.m_uMinor >= 1)
            records.push_back(CRecord{'U', "", c.m_uKind, 0, 0.0f, {}, {}, {}});
        if (c.m_uMinor >= 2)
            records.insert(records.end(), pickerRecords.begin(), pickerRecords.end());
        CRecordingLoader loader(records);
        // The records do not say which layout they follow; this version makes the loader read the
        // old one.
        loader.m_FileVersions[qCEntityCpntNamedEventSenderSettings::kTypeId] = {1, c.m_uMinor};
        qCEntityCpntNamedEventSenderSettings read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        ASSERT_EQ(read.GetTargets().GetCount(), 1u);
        EXPECT_EQ(read.GetTargets()[0]->GetTypeId(), c.m_uExpectedType);
        // Entered only in the {2, 2} case, where the stored picker must become the traverser
        // picker of the new target.
        if (auto* detected = dynamic_cast<qCEntityEventTargetDetectedEntitySettings*>(read.GetTargets()[0]))
        {
            EXPECT_EQ(detected->m_oEntityTraverser.m_oMainId.GetId(), picker.m_oMainId.GetId());
            EXPECT_TRUE(detected->m_oEntityTraverser.m_oAlternativeId.GetNameString() == "alt"_qs);
        }
    }

    // A truncated single-target record fails.
    CRecordingLoader loader(prefix);
    // Version 1.1 calls for a kind after the prefix, but the records end there.
    loader.m_FileVersions[qCEntityCpntNamedEventSenderSettings::kTypeId] = {1, 1};
    qCEntityCpntNamedEventSenderSettings read;
    EXPECT_FALSE(loader.SerializeRoot(&read, "Root"));

    // The former class name reads as this class.
    qSClassInfoUpgrade record;
    // The record is both input and output: a known former name is replaced by the current name and
    // the type id is filled in.
    record.m_sFileName.Assign("qCEntityCpntNamedEventSettings"_qs);
    ASSERT_TRUE(read.UpgradeClassInfo(record));
    EXPECT_TRUE(record.m_sFileName == "qCEntityCpntNamedEventSenderSettings"_qs);
    EXPECT_EQ(record.m_uFileId, qCEntityCpntNamedEventSenderSettings::kTypeId);
    // A similar name that belongs to another class must be refused.
    record.m_sFileName.Assign("qCEntityCpntNamedEventListenerSettings"_qs);
    EXPECT_FALSE(read.UpgradeClassInfo(record));
}

// The selector's retriever is bound with the target's resources and unbound with them.
TEST(EntityEventTargetSettingsTest, RetrievedTargetBindsItsSelectorWithItsResources)
{
    EnsureMetaStarted();
    qCEntityCpntNamedEventSenderSettings owner;
    auto* target = static_cast<qCEntityEventTargetRetrievedEntitySettings*>(MakeTarget(Retrieved));
    owner.AddTarget(target);
    // Still used after the unloading below, which unbinds the retriever but leaves it alive in its
    // target.
    auto* retriever = static_cast<CFixedRetriever*>(target->m_oEntityRetriever.GetRetriever());
    owner.LoadResources(nullptr);
    EXPECT_EQ(target->GetOwner(), &owner);
    EXPECT_EQ(target->GetValuePicker().m_pOwner, &owner);
    EXPECT_TRUE(retriever->m_bBound);
    // The cast gives the address of the qIGoPtrOwner part, which need not equal the address of the
    // whole settings object.
    EXPECT_EQ(retriever->GetRelayTarget(), static_cast<qIGoPtrOwner*>(&owner));
    // The sender's post-load step reaches the target's retriever.
    EXPECT_EQ(retriever->m_iPostLoads, 0);
    // Loading alone leaves the count at 0; the post-load step is a separate call the owner has to
    // pass down.
    owner.PostLoadResources();
    EXPECT_EQ(retriever->m_iPostLoads, 1);
    owner.UnloadResources();
    EXPECT_FALSE(retriever->m_bBound);
    EXPECT_EQ(retriever->GetRelayTarget(), nullptr);
}
