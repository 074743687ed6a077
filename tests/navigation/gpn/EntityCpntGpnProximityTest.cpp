// A seeker's proximity (enter query 5, stay query 8) and testers on walkers' nodes: hysteresis,
// a tester only the stay query finds, two proximities on one tester, the tester name, a missing
// query, a tester deactivated while near, and the stored form.
#include "navigation/gpn/EntityCpntGpnProximity.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityLogicTestSupport.h"
#include "meta/MetaClass.h"
#include "navigation/gpn/EntityCpntGpn.h"
#include "navigation/gpn/EntityCpntGpnTraverser.h"
#include "navigation/gpn/EntityGpnTraversers.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace EntityCpntGpnProximityTest
{
// SetUp only prepares settings. The entities are made by MakeSeeker and Walker inside a test, so a
// test can change a pick before anything is built from it.
class GpnProximity : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        m_pContext = m_oScene.CreateContext<qCGpnSceneContext>();
        m_pContext->AddBodyWorld();
        // The gap between 5 and 8 is the band in which a tester stays near but cannot become near.
        Query(m_oEnter, "Enter", 5.0f);
        Query(m_oStay, "Stay", 8.0f);
        NameSettings(m_oProximity, "Proximity");
        PickCpnt(m_oProximity.m_oEnterTraverserCpnt, "Enter");
        PickCpnt(m_oProximity.m_oStayTraverserCpnt, "Stay");
        NameSettings(m_oBody, "Body");
        m_oBody.m_uGpnId = qCGpnSceneContext::kBodyId;
        m_oBody.ResizeFlagValues(*m_pContext);
        // With a radius of 0 the distance to a walker is simply its x, so the positions in the
        // tests compare directly with 5 and 8.
        m_oBody.m_oRadius.m_oDefault.SetFloat(0.0f);
        NameSettings(m_oTester, "Tester");
        PickCpnt(m_oTester.m_oNearCpnt, "N");
    }
    void TearDown() override
    {
        // Walkers and second seeker use the base fixture's scene and host, so they are destroyed
        // before it tears down.
        m_vpWalkers.clear();
        m_pSecond.reset();
        EntityLogicTest::TearDown();
    }
    // Makes a traverser component with one around query. No flag is demanded, so any body node
    // within the radius is a match.
    void Query(qCEntityCpntGpnTraverserSettings& settings, const char* name, f32 radius)
    {
        NameSettings(settings, name);
        qCGpnFilter& filter = settings.m_oCommon.m_oGpnFilter;
        filter.m_iValue = i32(qCGpnSceneContext::kBodyId);
        filter.UpdateFlagCount(m_pContext);
        auto* around = new qCEntityGpnAroundPositionTraverserSettings();
        around->m_oMaxRadius.m_oDefault.SetFloat(radius);
        settings.AddTraverser(around);
        settings.LoadResources(nullptr);
    }
    // The queries are switched on first and the proximity last, since its activation already
    // depends on them: without its stay query it is inactive again straight afterwards.
    void MakeSeeker()
    {
        for (qIEntityCpntSettings* settings : std::initializer_list<qIEntityCpntSettings*>{&m_oEnter, &m_oStay, &m_oProximity})
            Add(*settings);
        Build();
        Get<qIEntityCpnt>("Enter")->Activate();
        Get<qIEntityCpnt>("Stay")->Activate();
        m_pProximity = Get<qCEntityCpntGpnProximity>("Proximity");
        m_pProximity->Activate();
    }
    // A walker with a node, a tester and the tester's near component "N".
    qCEntity& Walker(f32 x, qCEntityCpntGpnProximityTesterSettings& tester)
    {
        m_vpWalkers.push_back(std::make_unique<qCEntity>(&m_oScene));
        qCEntity& walker = *m_vpWalkers.back();
        walker.SetSceneHost(&m_oHost);
        qCTVector<qIEntityCpntSettings*> list;
        // The order is relied on below and in TesterOf: 0 is the node, 1 the tester, 2 the near
        // component. The last is not activated here, so an "N+" in the journal comes from the
        // tester.
        for (qIEntityCpntSettings* settings : std::initializer_list<qIEntityCpntSettings*>{&m_oBody, &tester, &m_oNear})
            list.Append(settings);
        walker.Build(list);
        walker.SetPositionRaw({x, 0.0f, 0.0f}, "");
        walker.EnterScene();
        walker.GetCpnts()[0]->Activate();
        walker.GetCpnts()[1]->Activate();
        return walker;
    }
    // The cast is unchecked and holds only for entities made by Walker, which puts the tester at
    // index 1.
    static qCEntityCpntGpnProximityTester* TesterOf(qCEntity& walker)
    {
        return static_cast<qCEntityCpntGpnProximityTester*>(walker.GetCpnts()[1]);
    }
    // Proximities are refreshed in the post-update phase, so nearness changes only after this has
    // run.
    void Step() { m_oHost.RunPhase(EntityPhase_PostUpdate, 0.1f); }

    qCGpnSceneContext* m_pContext = nullptr;
    qCEntityCpntGpnTraverserSettings m_oEnter, m_oStay;
    qCEntityCpntGpnProximitySettings m_oProximity;
    qCEntityCpntGpnSettings m_oBody;
    qCEntityCpntGpnProximityTesterSettings m_oTester;
    CJournalCpntSettings m_oNear{"N"};
    // Held by pointer, so the references Walker returns stay valid when the vector grows.
    std::vector<std::unique_ptr<qCEntity>> m_vpWalkers;
    std::unique_ptr<qCEntity> m_pSecond;
    qCEntityCpntGpnProximity* m_pProximity = nullptr;
};

TEST_F(GpnProximity, NearFromTheEnterQueryUntilTheStayQueryLosesIt)
{
    MakeSeeker();
    ASSERT_TRUE(m_pProximity->IsActive());
    // At 20 this one is outside both queries; the one at 7 is inside the stay query alone.
    qCEntity& walker = Walker(20.0f, m_oTester);
    qCEntity& stayOnly = Walker(7.0f, m_oTester);
    CJournalCpnt::s_sJournal.clear();
    Step();
    EXPECT_TRUE(m_pProximity->GetNear().IsEmpty()) << "found only by the stay query: never near";
    struct Move
    {
        f32 m_fX;
        bool m_bNear;
    };
    // At 4 the enter query finds it. At 6 only the stay query does, which is enough to keep it. At
    // 9 both lose it, and back at 6 it stays out, because the stay query cannot start nearness.
    for (const Move& move : {Move{4.0f, true}, Move{6.0f, true}, Move{9.0f, false}, Move{6.0f, false}})
    {
        walker.SetPosition({move.m_fX, 0.0f, 0.0f}, "");
        Step();
        EXPECT_EQ(m_pProximity->GetNear().Contains(TesterOf(walker)), move.m_bNear) << move.m_fX;
    }
    // One switch each way over four moves. The journal is shared by both walkers, so it also shows
    // that the one at 7 was never switched.
    EXPECT_EQ(CJournalCpnt::s_sJournal, "N+ N- ");
    EXPECT_FALSE(m_pProximity->GetNear().Contains(TesterOf(stayOnly)));

    // Deactivated while near: dropped at once, its near component asked off.
    walker.SetPosition({3.0f, 0.0f, 0.0f}, "");
    Step();
    CJournalCpnt::s_sJournal.clear();
    // No Step follows: the tester itself has to leave the proximity's list and switch its
    // component off.
    TesterOf(walker)->Deactivate();
    EXPECT_TRUE(m_pProximity->GetNear().IsEmpty());
    EXPECT_EQ(CJournalCpnt::s_sJournal, "N- ");
}

TEST_F(GpnProximity, TwoProximitiesOneTesterAndTesterNames)
{
    MakeSeeker();
    m_pSecond = std::make_unique<qCEntity>(&m_oScene);
    m_pSecond->SetSceneHost(&m_oHost);
    qCTVector<qIEntityCpntSettings*> list;
    // Same order as in MakeSeeker, so the activation loop reaches the proximity last and it can be
    // fetched at index 2.
    for (qIEntityCpntSettings* settings : std::initializer_list<qIEntityCpntSettings*>{&m_oEnter, &m_oStay, &m_oProximity})
        list.Append(settings);
    m_pSecond->Build(list);
    m_pSecond->SetPositionRaw({10.0f, 0.0f, 0.0f}, "");
    m_pSecond->EnterScene();
    for (qIEntityCpnt* cpnt : m_pSecond->GetCpnts())
        cpnt->Activate();
    auto* second = static_cast<qCEntityCpntGpnProximity*>(m_pSecond->GetCpnts()[2]);

    // Halfway between the seekers at 0 and 10, so it is exactly 5 from each and inside both enter
    // queries.
    qCEntity& walker = Walker(5.0f, m_oTester);
    CJournalCpnt::s_sJournal.clear();
    Step();
    EXPECT_EQ(TesterOf(walker)->GetProximities().GetCount(), 2u);
    EXPECT_EQ(CJournalCpnt::s_sJournal, "N+ ") << "the second request finds it on";
    CJournalCpnt::s_sJournal.clear();
    // The tester keeps a list of its proximities and lets go of "N" only when the last one leaves.
    m_pProximity->Deactivate();
    EXPECT_EQ(CJournalCpnt::s_sJournal, "") << "still near the second";
    second->Deactivate();
    EXPECT_EQ(CJournalCpnt::s_sJournal, "N- ");

    // Named testers: one of another name is ignored even though it is a tester.
    m_oProximity.m_oTesterName.SetNameString("Wanted"_qs);
    qCEntityCpntGpnProximityTesterSettings other;
    NameSettings(other, "Other");
    // At 2 m it is well inside the enter query, so only its name can keep it out. The earlier
    // walker's tester is called "Tester" and is refused as well.
    qCEntity& stranger = Walker(2.0f, other);
    m_pProximity->Activate();
    Step();
    EXPECT_FALSE(m_pProximity->GetNear().Contains(TesterOf(stranger)));
    EXPECT_FALSE(m_pProximity->GetNear().Contains(TesterOf(walker)));
    m_pProximity->Deactivate();
}

TEST_F(GpnProximity, WithoutTheStayQueryItSwitchesItselfOff)
{
    // No component has this name. The pick has to change before MakeSeeker builds the entity and
    // activates the proximity.
    PickCpnt(m_oProximity.m_oStayTraverserCpnt, "Nothing");
    MakeSeeker();
    EXPECT_FALSE(m_pProximity->IsActive());
}

TEST(GpnProximitySettings, StayQueryFromMinorOne)
{
    EnsureMetaStarted();
    auto* meta = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(qCEntityCpntGpnProximitySettings::s_pMetaClass));
    for (u16 minor : {u16(0), u16(1)})
    {
        qCEntityCpntGpnProximitySettings written;
        PickCpnt(written.m_oEnterTraverserCpnt, "Enter");
        PickCpnt(written.m_oStayTraverserCpnt, "Stay");
        written.m_oTesterName.SetNameString("Wanted"_qs);
        // The version is lowered only while saving and set back before loading, so current code
        // reads a text in the old form.
        meta->SetVersion(1, minor);
        const std::string text = SaveToText(written);
        meta->SetVersion(1, 1);
        qCEntityCpntGpnProximitySettings read;
        ASSERT_TRUE(LoadFromText(text, read)) << text;
        EXPECT_EQ(read.m_oEnterTraverserCpnt.GetEffectiveId(), qCHashId("Enter"_qs).GetId());
        EXPECT_EQ(read.m_oTesterName.GetId(), qCHashId("Wanted"_qs).GetId());
        // A text of minor 0 holds no stay query, so the pick keeps its id of 0, while the enter
        // query and the tester name arrive in both forms.
        EXPECT_EQ(read.m_oStayTraverserCpnt.GetEffectiveId() != 0, minor >= 1) << minor;
    }
    qCEntityCpntGpnProximityTesterSettings tester;
    PickCpnt(tester.m_oNearCpnt, "N");
    qCEntityCpntGpnProximityTesterSettings testerRead;
    ASSERT_TRUE(LoadFromText(SaveToText(tester), testerRead));
    EXPECT_EQ(testerRead.m_oNearCpnt.GetEffectiveId(), qCHashId("N"_qs).GetId());
}
} // namespace EntityCpntGpnProximityTest
