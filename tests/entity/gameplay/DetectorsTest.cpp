// The simple GO detector over dummies of one level: enter, exit and all-inside activations, the
// published count, the scaled box and reactivation. Each picked component deactivates right after
// its activation, so the journal shows every activation.
#include "entity/EntityTestSupport.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntitySpawnerGo.h"
#include "entity/gameplay/Detectors.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_objects/DummyGo.h"
#include "maths/ImRenderer.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Keeps every published count, repeats included, so a test can check how often the detector
// publishes as well as what.
struct CCountRecorder
{
    void On(const qCEntityValueUnionArg& value) { m_viCounts.push_back(value.GetValue().GetInt()); }
    std::vector<i32> m_viCounts;
};

// Returns a plain new object that is in no level yet. SetUp hands each one to m_oLevel, and the
// fixture's own pointers serve only to move them.
qCDummyGo* Dummy(const char* name, const qCVec3& position)
{
    auto* dummy = new qCDummyGo();
    dummy->SetName(qCTStringRef<qChar>(name));
    dummy->SetPosition(position);
    return dummy;
}

// The boxes drawn: their corners, the frame's position and the colour.
class CBoxRecorder : public qCImRenderer
{
public:
    // The corners are recorded as passed, without applying the matrix, so they show the entity's
    // scale but not its position.
    struct SBox
    {
        qCVec3 m_v3Min, m_v3Max, m_v3Position;
        qCColor m_oColor;
    };
    void DrawBoxMinMax(const qCVec3& min, const qCVec3& max, const qCMatrix4& m, const qSImDrawParams& params) override
    {
        m_vBoxes.push_back({min, max, m.GetTranslation(), params.m_oColor});
    }
    std::vector<SBox> m_vBoxes;
};

class DetectorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // The journal is static and shared by all journal components, so text from an earlier test
        // has to be dropped.
        CJournalCpnt::s_sJournal.clear();
        // The holder sits at the origin, inside every box used here, but it is not a target and so
        // must not be counted.
        m_pHolder = Dummy("Holder", qCVec3(0.0f, 0.0f, 0.0f));
        m_pA = Dummy("A", qCVec3(0.5f, 0.0f, 0.0f));
        m_pB = Dummy("B", qCVec3(0.0f, 3.0f, 0.0f));
        for (qCGameObject* object : {static_cast<qCGameObject*>(m_pHolder), static_cast<qCGameObject*>(m_pA),
                                     static_cast<qCGameObject*>(m_pB)})
            m_oLevel.AddGameObject(object);
        m_oScene.AddLevel(&m_oLevel, true);
        m_oDetector.SetRelayGo(m_pHolder);
        m_oDetector.m_oTargets.Append("level:A"_qs);
        m_oDetector.m_oTargets.Append("level:B"_qs);
        // The three names match those given to m_oEnter, m_oExit and m_oAll below; that match is
        // how each picker finds its journal component.
        m_oDetector.m_oActivateOnOneEnterCpnt.m_oMainId.SetNameString("enter"_qs);
        m_oDetector.m_oActivateOnOneExitCpnt.m_oMainId.SetNameString("exit"_qs);
        m_oDetector.m_oActivateOnAllEnterCpnt.m_oMainId.SetNameString("all"_qs);
        for (CJournalCpntSettings* s : {&m_oEnter, &m_oExit, &m_oAll})
            s->m_bAutoDeactivate = true;
    }
    void TearDown() override
    {
        // Undoes the setup from the outside in: the entity, then the settings' resources, then the
        // level's place in the scene, and the dummies last.
        m_pEntity.reset();
        m_oDetector.UnloadResources();
        m_oScene.RemoveLevel(&m_oLevel);
        m_oLevel.Clear();
    }

    void Make(const qCVec3& scale)
    {
        // The target list has to be final by now; a test that changes it unloads the resources
        // first and then calls Make.
        m_oDetector.LoadResources(nullptr);
        m_vpSettings.Clear();
        // The detector goes first because Detector() takes component 0.
        for (qIEntityCpntSettings* s : std::initializer_list<qIEntityCpntSettings*>{&m_oDetector, &m_oEnter, &m_oExit, &m_oAll})
            m_vpSettings.Append(s);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->SetScale(scale);
        m_pEntity->Build(m_vpSettings);
        m_pEntity->EnterScene();
        // Connected while the detector is still inactive, so the recorder sees the counts from the
        // first step on.
        Detector()->GetValueListeners(qCEntityCpntSimpleDetectorBase::kCountValueId)
            ->Append(qCEntityValueListener::FromMember<&CCountRecorder::On>(&m_oCounts));
    }
    qIEntityCpnt* Detector() const { return m_pEntity->GetCpnts()[0]; }
    // One step; what the picked components journaled and the count published.
    std::string Step()
    {
        // Cleared before the phase runs, so the result covers this step alone. Anything journaled
        // between two steps is dropped.
        CJournalCpnt::s_sJournal.clear();
        m_oHost.RunPhase(EntityPhase_Step, 0.1f);
        return CJournalCpnt::s_sJournal;
    }

    CTestEntityHost m_oHost;
    qCGameScene m_oScene;
    qCGameLevel m_oLevel;
    qCDummyGo* m_pHolder = nullptr;
    qCDummyGo* m_pA = nullptr;
    qCDummyGo* m_pB = nullptr;
    qCEntityCpntSimpleGODetectorSettings m_oDetector;
    CJournalCpntSettings m_oEnter{"enter"};
    CJournalCpntSettings m_oExit{"exit"};
    CJournalCpntSettings m_oAll{"all"};
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    std::unique_ptr<qCEntity> m_pEntity;
    CCountRecorder m_oCounts;
};
} // namespace

TEST_F(DetectorsTest, ActivatesOnEnterExitAndAllInside)
{
    // Scale 2: the default box reaches one unit from the entity along each axis.
    Make(qCVec3(2.0f, 2.0f, 2.0f));
    Detector()->Activate();
    // A at x = 0.5 lies within the reach of 1, B at y = 3 doesn't, so one target enters and
    // all-inside stays quiet.
    EXPECT_EQ(Step(), "enter+ enter- ");
    EXPECT_EQ(Step(), "") << "no change, no activation";
    // On the boundary counts as inside.
    m_pB->SetPosition(qCVec3(0.0f, 1.0f, -1.0f));
    // B now touches the limit on two axes, y = 1 and z = -1. It is the second of two targets, so
    // the all-inside activation follows its enter.
    EXPECT_EQ(Step(), "enter+ enter- all+ all- ");
    m_pA->SetPosition(qCVec3(1.5f, 0.0f, 0.0f));
    // At x = 1.5 A is past the limit of 1. Leaving activates the exit component alone.
    EXPECT_EQ(Step(), "exit+ exit- ");
    m_pA->SetPosition(qCVec3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(Step(), "enter+ enter- all+ all- ");
    // One count per step, published even when nothing changed: A alone, A again, both, B alone,
    // both.
    EXPECT_EQ(m_oCounts.m_viCounts, (std::vector<i32>{1, 1, 2, 1, 2}));

    // Reactivated with everything inside: each enters again, all-inside waits for a leave.
    Detector()->Deactivate();
    EXPECT_EQ(Step(), "");
    Detector()->Activate();
    // Two enters, one each for A and B, although neither moved: deactivation forgot who was
    // inside.
    EXPECT_EQ(Step(), "enter+ enter- enter+ enter- ");
    // The state is true even though the all-inside component was not activated, so the two must
    // not be treated as the same thing.
    EXPECT_TRUE(static_cast<qCEntityCpntSimpleDetectorBase*>(Detector())->IsAllInside());
}

TEST_F(DetectorsTest, DebugDrawColoursTheBoxByHowManyAreInside)
{
    Make(qCVec3(2.0f, 2.0f, 2.0f));
    const qCColor green(0.0f, 1.0f, 0.0f, 1.0f), darkGreen(0.0f, 0.5f, 0.0f, 1.0f), red(1.0f, 0.0f, 0.0f, 1.0f);
    // Uses a fresh recorder per call, so the returned boxes come from that one draw.
    auto draw = [&]() {
        CBoxRecorder renderer;
        Detector()->DebugDraw(&renderer, nullptr);
        return renderer.m_vBoxes;
    };
    EXPECT_TRUE(draw().empty()) << "inactive";
    Detector()->Activate();
    // A is already within the box, but the colour follows the count of the last step, and none has
    // run. Using at() makes a missing box fail the test instead of reading past the end.
    EXPECT_EQ(draw().at(0).m_oColor, red) << "no step yet: nobody inside";
    Step();
    std::vector<CBoxRecorder::SBox> boxes = draw();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].m_oColor, darkGreen) << "A of A and B";
    // The default box reaches 0.5 from its centre, and 0.5 * 2 = 1.
    EXPECT_EQ(boxes[0].m_v3Min, qCVec3(-1.0f, -1.0f, -1.0f)) << "scaled with the entity";
    EXPECT_EQ(boxes[0].m_v3Max, qCVec3(1.0f, 1.0f, 1.0f));
    m_pB->SetPosition(qCVec3(0.0f, 0.5f, 0.0f));
    // Moving B isn't enough for the new colour; the step has to count it first.
    Step();
    EXPECT_EQ(draw().at(0).m_oColor, green);

    // The drawing follows the entity; the detection box stays where it was placed.
    m_pEntity->SetPosition(qCVec3(10.0f, 0.0f, 0.0f), "test");
    EXPECT_EQ(draw().at(0).m_v3Position, qCVec3(10.0f, 0.0f, 0.0f));
    // Had the detection box moved to x = 10, both targets would have left it and the exit
    // component would have been journaled twice.
    EXPECT_EQ(Step(), "");
    EXPECT_EQ(draw().at(0).m_oColor, green);
    Detector()->Deactivate();
    EXPECT_TRUE(draw().empty());
}

TEST_F(DetectorsTest, UnresolvedTargetsAreSkippedAndNoTargetsIsAllInside)
{
    // One target list with the journal of its first step and the count expected on both steps.
    struct Case
    {
        const char* name;
        std::vector<const char*> paths;
        const char* firstStep;
        i32 count;
    };
    // With no targets, 0 of 0 counts as all inside. With one unresolved path, A makes it 1 of 2,
    // so all-inside can't be reached.
    const Case cases[] = {
        {"no targets", {}, "all+ all- ", 0},
        // A path that finds nothing never counts as inside.
        {"unresolved", {"level:A", "level:Nobody"}, "enter+ enter- ", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Drops what the previous round loaded before its paths are replaced; in the first round
        // the list still holds the two from SetUp.
        m_oDetector.UnloadResources();
        while (m_oDetector.m_oTargets.GetCount() > 0)
            m_oDetector.m_oTargets.RemoveAt(0);
        for (const char* path : c.paths)
            m_oDetector.m_oTargets.Append(qCTStringRef<qChar>(path));
        m_oCounts = CCountRecorder();
        // At scale 1 the box reaches 0.5, so A at x = 0.5 is inside by lying exactly on the
        // boundary.
        Make(qCVec3(1.0f, 1.0f, 1.0f));
        Detector()->Activate();
        EXPECT_EQ(Step(), c.firstStep);
        EXPECT_EQ(Step(), "");
        EXPECT_EQ(m_oCounts.m_viCounts, (std::vector<i32>{c.count, c.count}));
        m_pEntity.reset();
    }
}

TEST_F(DetectorsTest, StoredForm)
{
    // Each axis has its own extent, so a swapped axis or corner would show after loading.
    m_oDetector.m_oBox = qCBox3(-1.0f, -2.0f, -3.0f, 1.0f, 2.0f, 3.0f);
    qCEntityCpntSimpleGODetectorSettings read;
    ASSERT_TRUE(LoadFromText(SaveToText(m_oDetector), read));
    EXPECT_EQ(read.m_oBox.m_v3Min, qCVec3(-1.0f, -2.0f, -3.0f));
    EXPECT_EQ(read.m_oBox.m_v3Max, qCVec3(1.0f, 2.0f, 3.0f));
    // Guards the index 1 used next.
    ASSERT_EQ(read.m_oTargets.GetCount(), 2u);
    EXPECT_STREQ(read.m_oTargets[1].GetPath().GetData(), "level:B");
    EXPECT_EQ(read.m_oTargets.GetTargetClass(), qCGameObject::GetStaticMetaClass());
    // Checked on a freshly constructed object: the class comes with the settings type, not from
    // stored text.
    EXPECT_EQ(qCEntityCpntSimpleEntityDetectorSettings().m_oTargets.GetTargetClass(),
              qCEntitySpawnerGo::GetStaticMetaClass());
}
