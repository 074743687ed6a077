/*
 * Checks how a scene holds its contexts: attaching and detaching, look-up by type, the order of
 * notifications, and ownership. Test contexts write each callback to a journal reached through a
 * global pointer, and the tests compare its lines with the expected order. The scene visits the
 * newest context first and allows contexts to be added or deleted during a pass. It deletes those
 * still attached when it goes; one that has been removed belongs to the caller.
 */
#include "game_framework/GameScene.h"
#include "game_framework/SceneContext.h"

#include "GameSceneTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
// Set by the fixture for the length of one test. It is global because contexts made by
// CreateContext have no other way to the journal.
CJournal* gpJournal = nullptr;

// A context that records the protocol, and what the scene's list looked like meanwhile.
class qCTestContextA : public qIGameSceneContext
{
    Q_META_CLASS(qCTestContextA, 0x7E5C0B01u)

public:
    // The name only labels journal lines; several tests give the name "B" to an object of this
    // class, not of qCTestContextB.
    explicit qCTestContextA(const char* name = "A") : m_pName(name) {}
    ~qCTestContextA() override { Log("deleted"); }

    void Attach(qIGameScene* scene) override
    {
        qIGameSceneContext::Attach(scene);
        // Shows whether the scene links the context before it calls Attach; the tests expect it to
        // be in the list by now.
        Log(scene->GetContexts().Contains(this) ? "attach(listed)" : "attach(unlisted)");
    }
    void Detach(qIGameScene* scene) override
    {
        // The mirror of Attach: the context must still be in the list while it is being detached.
        Log(scene->GetContexts().Contains(this) ? "detach(listed)" : "detach(unlisted)");
        qIGameSceneContext::Detach(scene);
    }
    void OnSceneStart() override
    {
        Log("start");
        // Changes the scene's list while the start pass is walking it.
        if (m_pAddOnStart)
            GetScene()->AddContext(m_pAddOnStart);
    }
    void OnSceneStarted() override
    {
        Log("started");
        // A context may take another one out of the scene (and delete it) during a pass.
        if (m_pDeleteOnStarted)
        {
            // It has to leave the list before its memory goes, since RemoveContext still calls
            // Detach on it.
            GetScene()->RemoveContext(m_pDeleteOnStarted);
            delete m_pDeleteOnStarted;
            // Cleared so that a second start cannot remove and delete the same pointer again.
            m_pDeleteOnStarted = nullptr;
        }
    }
    void OnSceneStop() override { Log("stop"); }
    void OnSceneStopped() override { Log("stopped"); }
    void Check(u32 pass, qCCheckReport&) override { Log("check" + std::to_string(pass)); }

    qIGameSceneContext* m_pAddOnStart = nullptr;
    qIGameSceneContext* m_pDeleteOnStarted = nullptr;

private:
    void Log(const std::string& what)
    {
        // Outside a running test there is no journal and the callbacks write nothing.
        if (gpJournal)
            gpJournal->Add(m_pName, what);
    }
    const char* m_pName;
};

// Adds nothing but a type of its own, to tell a look-up by exact type from one that accepts
// subclasses.
class qCTestContextB : public qCTestContextA
{
    Q_META_CLASS(qCTestContextB, 0x7E5C0B02u)

public:
    explicit qCTestContextB(const char* name = "B") : qCTestContextA(name) {}
};

// A context of a wider alignment, like the physics context.
class alignas(64) qCTestWideContext : public qIGameSceneContext
{
    Q_META_CLASS(qCTestWideContext, 0x7E5C0B03u)

public:
    float m_afData[4] = {};
};
} // namespace

Q_META_CLASS_REGISTER(qCTestContextA, qIGameSceneContext, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTestContextB, qCTestContextA, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTestWideContext, qIGameSceneContext, MetaClassOption_NoCopy, nullptr)

namespace
{
class SceneContexts : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override { gpJournal = &m_oJournal; }
    void TearDown() override { gpJournal = nullptr; }

    // A member of the fixture, so it outlives the scenes inside the test bodies and can take what
    // they write while being destroyed.
    CJournal m_oJournal;
};

TEST_F(SceneContexts, AttachInsideTheListDetachBeforeLeavingIt)
{
    qCGameScene scene;
    auto* context = new qCTestContextA;
    scene.AddContext(context);
    EXPECT_EQ(context->GetScene(), &scene);
    scene.RemoveContext(context);
    EXPECT_EQ(context->GetScene(), nullptr);
    // Removal must clear every link, not only the scene pointer, so that the context could be
    // added to a list again.
    EXPECT_FALSE(context->IsLinked());
    EXPECT_EQ(context->GetNext(), nullptr);
    EXPECT_EQ(context->GetPrevious(), nullptr);
    EXPECT_EQ(context->GetList(), nullptr);
    EXPECT_EQ(scene.GetContexts().GetCount(), 0u);
    EXPECT_EQ(m_oJournal.m_vLines, (std::vector<std::string>{"A:attach(listed)", "A:detach(listed)"}));
    // Once removed, the context is the caller's to delete.
    delete context;
}

TEST_F(SceneContexts, TestersFindTheNewestMatchingContext)
{
    qCGameScene scene;
    auto* first = scene.CreateContext<qCTestContextA>();
    auto* second = scene.CreateContext<qCTestContextA>();
    // Both contexts match, and the one added last is found.
    EXPECT_EQ(FindSceneContextOfSameType<qCTestContextA>(&scene), second);
    EXPECT_EQ(FindSceneContextOfKind<qCTestContextA>(&scene), second);

    auto* derived = scene.CreateContext<qCTestContextB>();
    EXPECT_EQ(FindSceneContextOfSameType<qCTestContextA>(&scene), second) << "a subclass is not the same type";
    EXPECT_EQ(FindSceneContextOfKind<qCTestContextA>(&scene), derived);
    // Asking for the base kind matches any context, so the newest one wins.
    EXPECT_EQ(FindSceneContextOfKind<qIGameSceneContext>(&scene), derived);
    EXPECT_EQ(FindSceneContextOfSameType<qCTestContextB>(&scene), derived);

    scene.RemoveContext(second);
    delete second;
    scene.RemoveContext(derived);
    delete derived;
    // With the two newer ones gone the search falls back to the oldest.
    EXPECT_EQ(FindSceneContextOfSameType<qCTestContextA>(&scene), first);

    // Asking for an absent context creates none.
    EXPECT_EQ(FindSceneContextOfSameType<qCTestWideContext>(&scene), nullptr);
    EXPECT_EQ(scene.GetContexts().GetCount(), 1u);
    EXPECT_EQ(FindSceneContextOfKind<qCTestContextA>(nullptr), nullptr);
}

TEST_F(SceneContexts, NotifiedNewestFirstAroundStartAndStop)
{
    qCGameScene scene;
    auto* a = new qCTestContextA("A");
    auto* b = new qCTestContextA("B");
    auto* late = new qCTestContextA("late");
    scene.AddContext(a);
    scene.AddContext(b);
    // Linked at the head while the pass stands on a: the running pass does not reach it.
    a->m_pAddOnStart = late;
    // Drops the attach lines of a and b, so the comparison begins at StartGame.
    m_oJournal.Clear();

    scene.StartGame();
    scene.StopGame();
    qCCheckReport report;
    // The pass number reaches the contexts unchanged and shows up as "check2".
    scene.Check(2, report);
    // Start and stop each make two full passes: every context gets the first callback before any
    // gets the second. A adds late during the first pass, so late has no "start" line, but being
    // the newest it leads all later passes.
    EXPECT_EQ(m_oJournal.m_vLines,
              (std::vector<std::string>{"B:start", "A:start", "late:attach(listed)", "late:started", "B:started",
                                        "A:started", "late:stop", "B:stop", "A:stop", "late:stopped", "B:stopped",
                                        "A:stopped", "late:check2", "B:check2", "A:check2"}));
}

TEST_F(SceneContexts, AContextDeletedDuringAPassIsNotVisited)
{
    qCGameScene scene;
    // Older than b, so the pass visits it after b, which is the moment b deletes it.
    auto* a = scene.CreateContext<qCTestContextA>();
    auto* b = new qCTestContextA("B");
    scene.AddContext(b);
    b->m_pDeleteOnStarted = a;
    m_oJournal.Clear();
    scene.StartGame();
    // A has a "start" line but no "started" line: the pass had to move on without touching the
    // deleted context.
    EXPECT_EQ(m_oJournal.m_vLines, (std::vector<std::string>{"B:start", "A:start", "B:started", "A:detach(listed)",
                                                             "A:deleted"}));
    EXPECT_EQ(scene.GetContexts().GetCount(), 1u);
}

TEST_F(SceneContexts, TheSceneDeletesTheContextsStillAttached)
{
    auto scene = std::make_unique<qCGameScene>();
    scene->CreateContext<qCTestContextA>();
    auto* wide = scene->CreateContext<qCTestWideContext>();
    // The scene allocates the context itself and has to respect the type's alignment of 64 bytes.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(wide) % alignof(qCTestWideContext), 0u);
    auto* kept = new qCTestContextA("kept");
    scene->AddContext(kept);
    // From here on the scene no longer owns kept and must not delete it.
    scene->RemoveContext(kept);
    m_oJournal.Clear();

    scene.reset();
    // Only A shows up: the wide context writes no journal, and kept was removed before.
    EXPECT_EQ(m_oJournal.m_vLines, (std::vector<std::string>{"A:detach(listed)", "A:deleted"}));
    m_oJournal.Clear();
    delete kept;
}

TEST_F(SceneContexts, AContextJoinsOneSceneAtATime)
{
    qCGameScene first;
    qCGameScene second;
    auto* context = first.CreateContext<qCTestContextA>();
    CLogCapture log;
    // Refused with a warning, and the first scene keeps the context. A context linked into two
    // scenes would be deleted by both.
    second.AddContext(context);
    EXPECT_EQ(context->GetScene(), &first);
    EXPECT_EQ(second.GetContexts().GetCount(), 0u);
    EXPECT_TRUE(log.Contains({"qCTestContextA", "attached to a scene already"}, qSLogLevel::Warn));

    // Removing it from a scene it is not in changes nothing.
    second.RemoveContext(context);
    EXPECT_EQ(context->GetScene(), &first);
    // Both calls accept null and do nothing.
    second.AddContext(nullptr);
    second.RemoveContext(nullptr);
}

TEST_F(SceneContexts, ContextsCannotBeCopiedThroughReflection)
{
    // The copy query belongs to qCMetaClass, hence the cast from the interface.
    auto* meta = static_cast<qCMetaClass*>(qCTestContextA::GetStaticMetaClass());
    ASSERT_NE(meta, nullptr);
    EXPECT_FALSE(meta->CanCopy());
    EXPECT_TRUE(qIGameSceneContext::GetStaticMetaClass()->IsAbstract());
    EXPECT_EQ(qIGameSceneContext::GetStaticMetaClass()->GetTypeId(), 0x03641989u);
}
} // namespace
