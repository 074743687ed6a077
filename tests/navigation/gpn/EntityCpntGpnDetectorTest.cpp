// A watcher's traverser component and detector finding a hero's node: the own-entity rule, one
// node found by two queries counted once, the published values, the switched components and the
// delegate lists, and what deactivation resets.
#include "navigation/gpn/EntityCpntGpnDetector.h"

#include "entity/EntityLogicTestSupport.h"
#include "navigation/gpn/EntityCpntGpn.h"
#include "navigation/gpn/EntityCpntGpnTraverser.h"
#include "kernel/system/LogTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace EntityCpntGpnDetectorTest
{
struct DetectorLog
{
    void OnChanged(bool detected) { m_vEvents.push_back(detected ? "started" : "ended"); }
    void OnList(const qCTVector<qCGpn*>& nodes, const qSTime&) { m_vEvents.push_back("list " + std::to_string(nodes.GetCount())); }
    std::vector<std::string> m_vEvents;
};

struct PositionLog
{
    void OnArg(const qCEntityValueUnionArg& arg) { m_v3Last = arg.GetValue().GetVec3(); }
    qCVec3 m_v3Last{-1.0f, -1.0f, -1.0f};
};

class GpnDetector : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        m_pContext = m_oScene.CreateContext<qCGpnSceneContext>();
        m_pContext->AddBodyWorld();

        // The watcher: its own Hero node, two queries (around 5 and closest 5) for Hero nodes.
        NameSettings(m_oSelf, "Self");
        m_oSelf.m_uGpnId = qCGpnSceneContext::kBodyId;
        m_oSelf.ResizeFlagValues(*m_pContext);
        m_oSelf.m_vpFlagValues[0]->m_oDefault.SetBool(true);
        NameSettings(m_oEyes, "Eyes");
        qCGpnFilter& filter = m_oEyes.m_oCommon.m_oGpnFilter;
        filter.m_iValue = i32(qCGpnSceneContext::kBodyId);
        filter.UpdateFlagCount(m_pContext);
        filter.m_viSecondIds[0] = 1; // Hero set
        auto* around = new qCEntityGpnAroundPositionTraverserSettings();
        around->m_oMaxRadius.m_oDefault.SetFloat(5.0f);
        m_oEyes.AddTraverser(around);
        auto* closest = new qCEntityGpnClosestTraverserSettings();
        closest->m_oMaxDistance.m_oDefault.SetFloat(5.0f);
        m_oEyes.AddTraverser(closest);
        m_oEyes.LoadResources(nullptr);
        NameSettings(m_oDetector, "Detector");
        PickCpnt(m_oDetector.m_oTraverserCpnt, "Eyes");
        PickCpnt(m_oDetector.m_oDetectStartCpnt, "A");
        PickCpnt(m_oDetector.m_oWhileDetectedCpnt, "B");
        PickCpnt(m_oDetector.m_oDetectEndCpnt, "C");
        for (qIEntityCpntSettings* settings : std::initializer_list<qIEntityCpntSettings*>{&m_oSelf, &m_oEyes, &m_oDetector, &m_oA, &m_oB, &m_oC})
            Add(*settings);
        Build();

        // The hero: a Hero node of radius 1.
        NameSettings(m_oHeroBody, "Body");
        m_oHeroBody.m_uGpnId = qCGpnSceneContext::kBodyId;
        m_oHeroBody.ResizeFlagValues(*m_pContext);
        m_oHeroBody.m_vpFlagValues[0]->m_oDefault.SetBool(true);
        m_pHero = std::make_unique<qCEntity>(&m_oScene);
        m_pHero->SetSceneHost(&m_oHost);
        qCTVector<qIEntityCpntSettings*> hero;
        hero.Append(&m_oHeroBody);
        m_pHero->Build(hero);
        m_pHero->SetPositionRaw({10.0f, 0.0f, 0.0f}, "");
        m_pHero->EnterScene();
        const u32 body = qCHashId("Body"_qs).GetId();
        m_pHero->FindCpntByName(&body)->Activate();

        Get<qIEntityCpnt>("Self")->Activate();
        Get<qIEntityCpnt>("Eyes")->Activate();
        m_pDetector = Get<qCEntityCpntGpnDetector>("Detector");
        m_pDetector->m_oOnDetectionChanged.ConnectMember<&DetectorLog::OnChanged>(&m_oLog);
        m_pDetector->m_oOnDetectedList.ConnectMember<&DetectorLog::OnList>(&m_oLog);
        Listen("Detector", qCEntityCpntGpnDetector::kCountValueId, m_oCount);
        Listen("Detector", qCEntityCpntGpnDetector::kDetectedValueId, m_oDetected);
        Listen("Detector", qCEntityCpntGpnDetector::kRadiusValueId, m_oRadius);
        m_pDetector->GetValueListeners(qCEntityCpntGpnDetector::kPositionValueId)
            ->Append(qCEntityValueListener::FromMember<&PositionLog::OnArg>(&m_oPosition));
        m_pDetector->Activate();
    }
    void TearDown() override
    {
        m_pHero.reset();
        EntityLogicTest::TearDown();
    }
    void Step() { m_oHost.RunPhase(EntityPhase_Step, 0.1f); }

    qCGpnSceneContext* m_pContext = nullptr;
    qCEntityCpntGpnSettings m_oSelf, m_oHeroBody;
    qCEntityCpntGpnTraverserSettings m_oEyes;
    qCEntityCpntGpnDetectorSettings m_oDetector;
    std::unique_ptr<qCEntity> m_pHero;
    qCEntityCpntGpnDetector* m_pDetector = nullptr;
    DetectorLog m_oLog;
    CValueLog m_oCount, m_oDetected, m_oRadius;
    PositionLog m_oPosition;
};

TEST_F(GpnDetector, DetectsTheHeroOnceAndSwitchesItsComponents)
{
    EXPECT_EQ(m_oCount.Joined(), "i:0") << "activation publishes nothing detected";
    EXPECT_EQ(m_oDetected.Joined(), "b:0");
    CJournalCpnt::s_sJournal.clear();
    Step();
    EXPECT_EQ(m_pDetector->GetDetectedCount(), 0u) << "its own Hero node is not found";
    EXPECT_TRUE(m_oLog.m_vEvents.empty());

    m_pHero->SetPosition({3.0f, 0.0f, 4.0f}, "");
    Step();
    EXPECT_EQ(m_pDetector->GetDetectedCount(), 1u) << "found by both queries, counted once";
    EXPECT_EQ(m_oLog.m_vEvents, (std::vector<std::string>{"list 1", "started"}));
    EXPECT_EQ(m_oCount.Joined(), "i:0 i:1");
    EXPECT_EQ(m_oDetected.Joined(), "b:0 b:1");
    EXPECT_EQ(m_oRadius.m_vValues.back(), "f:1");
    EXPECT_EQ(CJournalCpnt::s_sJournal, "A+ B+ ");
    Step();
    EXPECT_EQ(m_oCount.Joined(), "i:0 i:1") << "an unchanged count is not published again";

    m_pHero->SetPosition({30.0f, 0.0f, 0.0f}, "");
    Step();
    EXPECT_EQ(m_oLog.m_vEvents.back(), "ended");
    EXPECT_EQ(CJournalCpnt::s_sJournal, "A+ B+ C+ B- ");

    // Deactivated while detecting: the while-detected component goes, the end one is not asked.
    m_pHero->SetPosition({0.0f, 0.0f, 2.0f}, "");
    Step();
    CJournalCpnt::s_sJournal.clear();
    const size_t events = m_oLog.m_vEvents.size();
    m_pDetector->Deactivate();
    EXPECT_EQ(CJournalCpnt::s_sJournal, "B- ");
    EXPECT_EQ(m_oLog.m_vEvents.size(), events);
    EXPECT_EQ(m_oDetected.m_vValues.back(), "b:0");
    EXPECT_EQ(m_pDetector->GetDetectedCount(), 0u);
}

TEST_F(GpnDetector, MeanPositionOfSeveralNodesAndNoRadius)
{
    // The watcher's own node becomes findable by it: the hero and itself are found.
    m_oSelf.m_bFindableByOwnEntity = true;
    m_pHero->SetPosition({4.0f, 0.0f, 0.0f}, "");
    Step();
    EXPECT_EQ(m_pDetector->GetDetectedCount(), 2u);
    EXPECT_EQ(m_oRadius.m_vValues.back(), "f:0");
    EXPECT_EQ(m_oPosition.m_v3Last, qCVec3(2.0f, 0.0f, 0.0f)) << "the mean of the hero and the watcher";
}

TEST(GpnDetectorSettings, OlderFormsAndNames)
{
    EnsureMetaStarted();
    qCEntityCpntGpnDetectorSettings source;
    PickCpnt(source.m_oTraverserCpnt, "Eyes");
    PickCpnt(source.m_oDetectEndCpnt, "End");
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    for (u32 minor : {0u, 3u, 4u})
    {
        SCOPED_TRACE(minor);
        qCEntityCpntGpnDetectorSettings read;
        CRecordingLoader loader(records);
        loader.m_FileVersions[qCEntityCpntGpnDetectorSettings::kTypeId] = {1, minor};
        // Older files end earlier: what they lack keeps its default.
        loader.SerializeRoot(&read, "Root");
        EXPECT_EQ(read.m_oTraverserCpnt.GetEffectiveId() != 0, minor >= 1);
        EXPECT_EQ(read.m_oDetectEndCpnt.GetEffectiveId() != 0, minor >= 3);
    }
    qSClassInfoUpgrade record;
    record.m_sFileName = qCTString<qChar>("qCEntityCpntGpnAutoDetectSettings"_qs);
    record.m_sExpectedName = qCTString<qChar>("qCEntityCpntGpnDetectorSettings"_qs);
    EXPECT_TRUE(source.UpgradeClassInfo(record));
    qCEntityCpntGpnTraverserSettings traverser;
    // Stored forms before 1.15 held one inline query: refused with an error naming the settings.
    {
        traverser.m_oName.SetNameString("Eyes"_qs);
        CRecords stored;
        CRecordingSaver traverserSaver(stored);
        ASSERT_TRUE(traverserSaver.SerializeRoot(&traverser, "Root"));
        qCEntityCpntGpnTraverserSettings old;
        CRecordingLoader oldLoader(stored);
        oldLoader.m_FileVersions[qCEntityCpntGpnTraverserSettings::kTypeId] = {1, 14};
        CLogCapture log;
        EXPECT_FALSE(oldLoader.SerializeRoot(&old, "Root"));
        EXPECT_TRUE(log.Contains("Gpn Traverser \"Eyes\": stored form 1.14")) << log.Text();
    }
    record.m_sFileName = qCTString<qChar>("qCEntityCpntGpnDetectorSettings"_qs);
    record.m_sExpectedName = qCTString<qChar>("qCEntityCpntGpnTraverserSettings"_qs);
    EXPECT_TRUE(traverser.UpgradeClassInfo(record));
}
} // namespace EntityCpntGpnDetectorTest
