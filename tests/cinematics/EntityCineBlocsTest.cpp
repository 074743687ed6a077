/*
 * Checks the cinematic blocs that act on an entity, from finding that entity to the effect on it
 * and the stored form. A bloc reaches its entity through a selector, which goes from the bloc to
 * its cinematic and searches the owner list there for an entity component. Simple blocs are driven
 * directly with OnStart and OnStop. Blocs that need a locator or event listeners run in a second
 * fixture, which links scene, level and owner first and then uses Activate, Play and Deactivate.
 * The storage tests compare round trips and read an older text form.
 */
#include "cinematics/EntityCineBlocs.h"

#include "entity/Entity.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntDistanceWithBoundingCalculator.h"
#include "entity/EntitySceneContext.h"
#include "game_framework/Cinematic.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "render/pipeline/layers/RenderPass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class EntityCineBlocs : public ::testing::Test
{
protected:
    // Runs once before the tests of a suite; the fixture derived from this one inherits it.
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    // A bloc of a cinematic that the test owns.
    qICineBloc* AddBloc(qICineBloc* bloc)
    {
        // Gives the same pointer back typed as the base, which is why callers cast to the concrete
        // bloc when they need its members.
        m_oCinematic.AddBloc(bloc);
        return bloc;
    }

    // New for each test, so blocs, owners and scene links do not carry over.
    qCCinematic m_oCinematic;
};

std::string LabelOf(const qISerializable& object)
{
    qCTString<qChar> label;
    object.GetClassLabel(label);
    // The label's CStr may be null, and a std::string must not be built from a null pointer.
    return label.CStr() ? label.CStr() : "";
}

TEST_F(EntityCineBlocs, ThisEntityIsTheOneWhoseComponentOwnsTheCinematic)
{
    // The id is part of stored data, as the text header in a later test shows, so a changed value
    // would no longer match saved files.
    EXPECT_EQ(qCCineEntityRetrieverSelector::kTypeId, 0x12C09D0Bu);
    qICineBloc* bloc = AddBloc(new qCDisableEntitySectorizationCineBloc);
    qCCineEntityRetrieverSelector selector;
    EXPECT_TRUE(selector.m_bThisEntity);
    EXPECT_EQ(LabelOf(selector), "This entity");
    // The lookup needs a bloc first and then an owner; each missing link gives null and not an
    // error.
    EXPECT_EQ(selector.Retrieve(), nullptr) << "no bloc";
    selector.SetBloc(bloc);
    EXPECT_EQ(selector.Retrieve(), nullptr) << "a bloc not owned by an entity";

    // The owner list may hold other things first; the first component is taken.
    qCEntityCpntDistanceWithBoundingCalculatorSettings settings;
    qCEntity entity;
    qIEntityCpnt cpnt;
    cpnt.Init(&entity);
    // The settings go in first so that the search has to pass over an owner that is not a
    // component.
    m_oCinematic.m_vOwners.Append({&settings, settings.GetMetaClass()});
    m_oCinematic.m_vOwners.Append({&cpnt, qIEntityCpnt::GetStaticMetaClass()});
    EXPECT_EQ(selector.Retrieve(), &entity);

    // Without the flag the retriever answers: null without one, and the label is the retriever's.
    selector.m_bThisEntity = false;
    // The cinematic still has its component owner here, so null shows that the flag alone decides
    // which way is taken.
    EXPECT_EQ(selector.Retrieve(), nullptr);
    EXPECT_EQ(LabelOf(selector), "CineBloc Entity Retriever Selector");
    // The component lets go of the entity while both locals are still alive.
    cpnt.Uninit();
}

TEST_F(EntityCineBlocs, TheCheckWarnsWhenThisEntityHasNoOwner)
{
    qICineBloc* bloc = AddBloc(new qCDisableEntitySectorizationCineBloc);
    qCCineEntityRetrieverSelector selector;
    selector.SetBloc(bloc);
    {
        qCCheckReport report;
        // Pass 2 must add nothing; the same report is used again for pass 0, so the single entry
        // found afterwards comes from that pass.
        selector.CheckSelector(2, report, bloc);
        EXPECT_EQ(report.GetEntryCount(), 0u) << "only the data pass checks";
        selector.CheckSelector(0, report, bloc);
        ASSERT_EQ(report.GetEntryCount(), 1u);
        EXPECT_EQ(report.GetEntry(0)->m_uSeverity, qSCheckSeverity::Warn);
        EXPECT_STREQ(report.GetEntry(0)->m_sMessage.CStr(), "Cine is not owned by an entity");
        EXPECT_EQ(report.GetEntry(0)->m_pSubject, bloc);
    }
    {
        SCOPED_TRACE("the settings of the component that will own it are enough");
        qCEntityCpntDistanceWithBoundingCalculatorSettings settings;
        // Retrieve passes over settings, but the check accepts them: a cinematic inside component
        // settings has no entity yet and is still set up correctly.
        m_oCinematic.m_vOwners.Append({&settings, settings.GetMetaClass()});
        qCCheckReport report;
        selector.CheckSelector(0, report, bloc);
        EXPECT_EQ(report.GetEntryCount(), 0u);
        // The settings are local to this block, so the owner list must drop the pointer before it
        // ends; the next case also needs an empty list.
        m_oCinematic.m_vOwners.Clear();
    }
    {
        SCOPED_TRACE("without the flag the retriever checks, and there is none");
        selector.m_bThisEntity = false;
        qCCheckReport report;
        selector.CheckSelector(0, report, bloc);
        // There is still no owner, so the silence comes from the cleared flag and not from a valid
        // setup.
        EXPECT_EQ(report.GetEntryCount(), 0u);
    }
}

TEST_F(EntityCineBlocs, DisablingSectorizationLastsTheBlocsSpan)
{
    EXPECT_EQ(qCDisableEntitySectorizationCineBloc::kTypeId, 0x11BBD782u);
    EXPECT_STREQ(qCDisableEntitySectorizationCineBloc::GetStaticMetaClass()->GetLabel().CStr(), "Disable sectorization");
    EXPECT_EQ(qCDisableEntitySectorizationCineBloc::GetStaticMetaClass()->GetBaseClass(),
              qIDurationCineBloc::GetStaticMetaClass());
    qCGameScene scene;
    auto* context = scene.CreateContext<qCEntitySceneContext>();
    ASSERT_NE(context, nullptr);
    auto* bloc = static_cast<qCDisableEntitySectorizationCineBloc*>(AddBloc(new qCDisableEntitySectorizationCineBloc));
    EXPECT_EQ(bloc->GetDuration(), 1.0f);

    // The cinematic's scene pointer is not set yet. The scene and its context already exist, so
    // this shows that the bloc looks through its cinematic and not for any scene at hand.
    bloc->OnStart({});
    EXPECT_FALSE(context->IsSectorizationSuspended()) << "a cinematic outside a scene does nothing";
    bloc->OnStop({});

    // With this link the same bloc, started again, finds the context and suspends it.
    m_oCinematic.m_pScene = &scene;
    bloc->OnStart({});
    EXPECT_TRUE(bloc->IsPlaying());
    // Suspended and active are asked separately, and both must change on start and change back on
    // stop.
    EXPECT_TRUE(context->IsSectorizationSuspended());
    EXPECT_FALSE(context->IsSectorizationActive());
    bloc->OnStop({});
    EXPECT_FALSE(bloc->IsPlaying());
    EXPECT_FALSE(context->IsSectorizationSuspended());
    EXPECT_TRUE(context->IsSectorizationActive());

    // A copy belongs to the cinematic it is copied into.
    qCCinematic copy;
    copy.CopyFrom(m_oCinematic);
    ASSERT_EQ(copy.m_vpBlocs.GetCount(), 1u);
    // The back pointer must name the new cinematic; if it were copied as it stands, the copied
    // bloc would act on the source's scene and owners.
    EXPECT_EQ(copy.m_vpBlocs[0]->GetCinematic(), &copy);
}

TEST_F(EntityCineBlocs, OverlappingShadowBlocsGiveShadowsBackAtTheFirstStop)
{
    EXPECT_STREQ(qCDisableShadowCineBloc::GetStaticMetaClass()->GetLabel().CStr(), "Disable shadows");
    // The switches are shared by the whole process, so the value is kept here and put back at the
    // end.
    const bool before = GetMaterialPassSwitches().m_bShadows;
    auto* first = static_cast<qCDisableShadowCineBloc*>(AddBloc(new qCDisableShadowCineBloc));
    auto* second = static_cast<qCDisableShadowCineBloc*>(AddBloc(new qCDisableShadowCineBloc));
    // A known start value, so the result does not depend on what ran before.
    GetMaterialPassSwitches().m_bShadows = true;
    first->OnStart({});
    second->OnStart({});
    EXPECT_FALSE(GetMaterialPassSwitches().m_bShadows);
    // There is no count of running blocs: the first stop turns shadows on again although the
    // second bloc still plays, and the second stop leaves them on.
    first->OnStop({});
    EXPECT_TRUE(GetMaterialPassSwitches().m_bShadows);
    second->OnStop({});
    EXPECT_TRUE(GetMaterialPassSwitches().m_bShadows);
    // Reached even when a check fails, because the checks above are EXPECT and not ASSERT.
    GetMaterialPassSwitches().m_bShadows = before;
}

TEST_F(EntityCineBlocs, StoredFormsReadBackByteForByte)
{
    // Both lambdas move a member off its default (true for the flag, 1.0 for the duration), so the
    // round trip carries a value that a fresh object does not have.
    ExpectByteIdenticalRoundTrips<qCCineEntityRetrieverSelector>(
        [](qCCineEntityRetrieverSelector& selector) { selector.m_bThisEntity = false; });
    ExpectByteIdenticalRoundTrips<qCDisableEntitySectorizationCineBloc>(
        [](qCDisableEntitySectorizationCineBloc& bloc) { bloc.SetDuration(2.5f); });
    // Equal bytes do not show that a value reached its member, so the members are read back
    // directly: the selector through text, the bloc through binary.
    qCCineEntityRetrieverSelector source;
    source.m_bThisEntity = false;
    qCCineEntityRetrieverSelector back;
    ASSERT_TRUE(LoadFromText(back, SaveAsText(source)));
    EXPECT_FALSE(back.m_bThisEntity);
    qCDisableEntitySectorizationCineBloc bloc;
    bloc.SetDuration(2.5f);
    qCDisableEntitySectorizationCineBloc blocBack;
    ASSERT_TRUE(LoadFromBinary(blocBack, SaveAsBinary(bloc)));
    EXPECT_EQ(blocBack.GetDuration(), 2.5f);
}
// What an entity was sent.
struct CEventRecorder
{
    // An event without a name is recorded as "", whether its CStr gives null or an empty string.
    void OnEvent(const qCGameNamedEvent& event) { m_vSeen.push_back(event.GetName().CStr() ? event.GetName().CStr() : ""); }
    std::vector<std::string> m_vSeen;
};

// An entity that owns the cinematic through its component, in a scene with one level.
class EntityCineBlocsInScene : public EntityCineBlocs
{
protected:
    // Makes the chain that the blocs follow: the scene for contexts, the level for "level:" paths,
    // and the component in the owner list for the entity. The component is initialised with its
    // entity before it is listed.
    void SetUp() override
    {
        m_pContext = m_oScene.CreateContext<qCEntitySceneContext>();
        m_pRecord = m_oScene.GetLevelSet().CreateEmptyLevel();
        m_oCinematic.m_pScene = &m_oScene;
        // The level belongs to the record in the scene's level set; the cinematic just points at
        // it.
        m_oCinematic.m_pLevel = &m_pRecord->m_oLevel;
        m_oCpnt.Init(&m_oEntity);
        m_oCinematic.m_vOwners.Append({&m_oCpnt, qIEntityCpnt::GetStaticMetaClass()});
    }
    // The cinematic lives in the base fixture and is destroyed after the scene, entity and
    // component declared here. It is therefore stopped and emptied now, while the things its blocs
    // point at still exist.
    void TearDown() override
    {
        m_oCinematic.Deactivate();
        m_oCinematic.ClearBlocs();
        m_oCpnt.Uninit();
    }

    // Declared first and so destroyed last of these members; the component goes before the entity
    // it was initialised with.
    qCGameScene m_oScene;
    qCEntitySceneContext* m_pContext = nullptr;
    qCLevelRecord* m_pRecord = nullptr;
    qCEntity m_oEntity;
    qIEntityCpnt m_oCpnt;
};

TEST_F(EntityCineBlocsInScene, TheTeleportPutsTheEntityOnTheLocator)
{
    auto* locator = new qCPosRotGo;
    locator->SetName("spot"_qs);
    locator->SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    qCQuaternion turn;
    turn.SetFromAxisAngle(1.0f, qCVec3(0.0f, 1.0f, 0.0f));
    locator->SetRotation(turn);
    // The locator's name and the last part of the path "level:spot" have to agree, as the path is
    // looked up in this level.
    m_pRecord->m_oLevel.AddGameObject(locator);
    auto* bloc = static_cast<qCEntityTeleportCineBloc*>(AddBloc(new qCEntityTeleportCineBloc));
    EXPECT_EQ(LabelOf(*bloc), "Entity teleport") << "the class label while the locator is not found";
    bloc->m_pTarget.SetPath("level:spot"_qs);
    {
        SCOPED_TRACE("an empty locator path never moves the entity and warns");
        // This bloc stays in the cinematic and plays along with the other one, so the position
        // check below also shows that an empty path does not move the entity.
        auto* empty = static_cast<qCEntityTeleportCineBloc*>(AddBloc(new qCEntityTeleportCineBloc));
        qCCheckReport report;
        empty->Check(0, report, bloc);
        EXPECT_GE(report.GetEntryCount(), 1u);
    }
    // Activate is what looks the locator up: from here on the label can give its name, and the
    // teleport has a place to go.
    m_oCinematic.Activate();
    EXPECT_EQ(LabelOf(*bloc), "Teleport 'This entity' to 'spot'");
    // The blocs keep their default start time, so this one call must already have moved the
    // entity; no update follows.
    m_oCinematic.GetPlayer().Play(false, 0.0f, true);
    EXPECT_EQ(m_oEntity.GetPosition(), qCVec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(m_oEntity.GetRotation(), turn);

    m_oCinematic.Deactivate();
    EXPECT_EQ(bloc->m_pTarget.GetTarget(), nullptr) << "the locator is let go";
}

TEST_F(EntityCineBlocsInScene, TheNamedEventGoesToTheEntityOrTheWholeScene)
{
    CEventRecorder entity, scene;
    // Two recorders on separate listener lists, so an event that goes to the wrong side shows up
    // in the wrong list.
    m_oEntity.m_oNamedEventListeners.ConnectMember<&CEventRecorder::OnEvent>(&entity);
    m_pContext->GetNamedEventListeners().ConnectMember<&CEventRecorder::OnEvent>(&scene);
    auto* toEntity = static_cast<qCEntityNamedEventSenderCineBloc*>(AddBloc(new qCEntityNamedEventSenderCineBloc));
    toEntity->m_sEventName = "Open"_qs;
    auto* toScene = static_cast<qCEntityNamedEventSenderCineBloc*>(AddBloc(new qCEntityNamedEventSenderCineBloc));
    toScene->m_sEventName = "Alarm"_qs;
    toScene->m_bToGameScene = true;
    // Has neither a name nor the scene flag, so its empty event is expected at the entity.
    auto* unnamed = static_cast<qCEntityNamedEventSenderCineBloc*>(AddBloc(new qCEntityNamedEventSenderCineBloc));
    EXPECT_EQ(LabelOf(*toEntity), "Send Open event to This entity");
    EXPECT_EQ(LabelOf(*toScene), "Send Alarm event to Game Scene");
    EXPECT_EQ(LabelOf(*unnamed), "Entity named event sender");
    qCCheckReport report;
    unnamed->Check(0, report, unnamed);
    ASSERT_GE(report.GetEntryCount(), 1u);
    // Looks at the last entry, since other warnings may come before the one about the name.
    EXPECT_STREQ(report.GetEntry(report.GetEntryCount() - 1)->m_sMessage.CStr(), "EventName is empty");
    m_oCinematic.Activate();
    m_oCinematic.GetPlayer().Play(false, 0.0f, true);
    // The comparison is exact: "Alarm" must not reach the entity, and the two entity events must
    // arrive in the order the blocs were added.
    EXPECT_EQ(entity.m_vSeen, (std::vector<std::string>{"Open", ""})) << "an empty name is sent as it is";
    EXPECT_EQ(scene.m_vSeen, (std::vector<std::string>{"Alarm"}));
}

TEST_F(EntityCineBlocs, TheEntityBlocsStoreTheirFieldsAndOldSendersStayOffTheScene)
{
    ExpectByteIdenticalRoundTrips<qCEntityTeleportCineBloc>(
        [](qCEntityTeleportCineBloc& bloc) { bloc.m_pTarget.SetPath("level:spot"_qs); });
    ExpectByteIdenticalRoundTrips<qCEntityNamedEventSenderCineBloc>([](qCEntityNamedEventSenderCineBloc& bloc) {
        bloc.m_sEventName = "Open"_qs;
        bloc.m_bToGameScene = true;
        bloc.m_oSelector.m_bThisEntity = false;
    });
    qCEntityNamedEventSenderCineBloc sender;
    // Set to true although the field is then cut from the text: a false after loading can come
    // neither from the source object nor from the file.
    sender.m_bToGameScene = true;
    sender.m_sEventName = "Open"_qs;
    std::string text = SaveAsText(sender);
    // The class header carries the version at its end, here (1.1), and it has to be found before
    // it can be changed.
    const std::string header =
        "qCEntityNamedEventSenderCineBloc[" + std::to_string(qCEntityNamedEventSenderCineBloc::kTypeId) + "](1.1)";
    const size_t at = text.find(header);
    ASSERT_NE(at, std::string::npos) << text;
    // Cuts the last five characters, "(1.1)", and puts "(1.0)" in their place, so the length of
    // the text stays the same.
    text.replace(at, header.size(), header.substr(0, header.size() - 5) + "(1.0)");
    const size_t flag = text.find("b|m_bToGameScene=1\n");
    ASSERT_NE(flag, std::string::npos) << text;
    // The field's whole line goes, line end included, because a 1.0 text has no such entry.
    text.erase(flag, std::string("b|m_bToGameScene=1\n").size());
    qCEntityNamedEventSenderCineBloc back;
    ASSERT_TRUE(LoadFromText(back, text)) << text;
    EXPECT_FALSE(back.m_bToGameScene);
    EXPECT_STREQ(back.m_sEventName.CStr(), "Open");
}
} // namespace

namespace
{
TEST(CineEntityRetrieverSelectorCopy, ACopyTakesTheFlagTheRelayAndTheBlocAndOwnsItsRetriever)
{
    EnsureMetaStarted();
    qCEntityTeleportCineBloc bloc;
    qCCineEntityRetrieverSelector selector;
    selector.m_bThisEntity = false;
    selector.SetBloc(&bloc);
    selector.SetRelayTarget(&bloc);
    // A concrete retriever with a path of its own, so the copy can be checked for type and content
    // and not just for being there.
    auto* retriever = new qCSpawnerGoEntityRetriever();
    retriever->m_pSpawner.SetPath("level:Spawner"_qs);
    selector.SetRetriever(retriever);

    const qIMetaClass* meta = qCCineEntityRetrieverSelector::GetStaticMetaClass();
    // Checked first, since the copy below goes through the metaclass and not through the C++ copy
    // constructor directly.
    ASSERT_TRUE(static_cast<const qCMetaClass*>(meta)->CanCopy());
    // Raw, aligned memory: CopyConstruct builds the object in place, and no destructor runs for it
    // at the end of the scope.
    alignas(qCCineEntityRetrieverSelector) unsigned char storage[sizeof(qCCineEntityRetrieverSelector)];
    ASSERT_TRUE(meta->CopyConstruct(storage, &selector));
    auto* copy = reinterpret_cast<qCCineEntityRetrieverSelector*>(storage);
    EXPECT_FALSE(copy->m_bThisEntity);
    EXPECT_EQ(copy->GetBloc(), &bloc);
    EXPECT_EQ(copy->GetRelayTarget(), &bloc);
    ASSERT_NE(copy->GetRetriever(), nullptr);
    // The bloc and the relay target are shared pointers to the same object, but the retriever must
    // be a new one; with a shared retriever two selectors would hold the same object.
    EXPECT_NE(copy->GetRetriever(), selector.GetRetriever());
    auto* copied = dynamic_cast<qCSpawnerGoEntityRetriever*>(copy->GetRetriever());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(std::string(copied->m_pSpawner.GetPath().CStr()), "level:Spawner");
    // Ends the copy by hand, as the storage is a plain byte array; the source selector and its
    // retriever are left alone.
    meta->Destruct(copy);
}
} // namespace
