/*
 * Runs a saves context attached to a scene and checks what its requests do. A request goes from
 * the context to the shared saves manager, which the fixture points at a fresh temporary folder.
 * The results are read from the started and finished listeners, the queue count, the slot objects
 * and the files on disk. A request made while the context is idle ends inside the call; one made
 * while another runs waits for the scene's scaled steps. The slot and profile objects are made on
 * attach, so a test that changes the context's classes has to do so before adding it to the scene.
 */
#include "game_framework/SavesSceneContext.h"

#include "SavesTestSupport.h"
#include "game_framework/GameScene.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "meta/NativeMetaClasses.h"
#include "resources/ResourceRef.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A game's context: profile and slots of the test class, three slots named per index.
class qCTestSavesContext : public qCSavesSceneContext
{
    Q_META_CLASS(qCTestSavesContext, 0x7E5C3210u)

public:
    // Profile and slots share one class, so a test may cast either object to qCSaveTestProfile and
    // reach m_uValue or m_bFailSave.
    const qIMetaClass* GetProfileClass() const override { return qCSaveTestProfile::GetStaticMetaClass(); }
    const qIMetaClass* GetSlotClass() const override { return m_bSlots ? qCSaveTestProfile::GetStaticMetaClass() : nullptr; }
    u32 GetSlotCount() const override { return 3; }
    qCTString<qChar> GetSlotFileName(u32 slot) const override
    {
        // Slots count from 0 and file names from 1: slot 1 gives "GameSave_2".
        return qCTString<qChar>(("GameSave_" + std::to_string(slot + 1)).c_str());
    }
    // Clear this before the context is added to a scene; the slot objects are made on attach.
    bool m_bSlots = true;
};

// Turns every notification into one line of text, so that a single comparison checks order,
// target, slot and result together.
struct SRequestLog
{
    std::vector<std::string> m_vLines;
    qCSavesSceneContext* m_pContext = nullptr;
    void OnStarted(qSSaveRequest* r) { m_vLines.push_back(std::string("start ") + Describe(r)); }
    void OnFinished(qSSaveRequest* r)
    {
        // The result is written as its number, for example "end Load Slot 0 failed 3".
        m_vLines.push_back(std::string("end ") + Describe(r) + (r->m_bSuccess ? " ok " : " failed ") +
                           std::to_string(r->m_eResult));
    }
    static std::string Describe(const qSSaveRequest* r)
    {
        // A profile request has no slot and shows -1, as in "Save Profile -1".
        return std::string(qCSavesSceneContext::GetOperationName(r->m_eOperation)) + " " +
               qCSavesSceneContext::GetTargetName(r->m_eTarget) + " " + std::to_string(r->m_iSlot);
    }
};

// Holds every request in the queue while it blocks the manager's finish (the context is then busy).
struct SBlocker
{
    qCSavesSceneContext* m_pContext;
    std::vector<std::pair<i32, i32>> m_vQueue; // (operation, slot) to queue while the first runs
    bool m_bDone = false;
    void OnStarted(qSSaveRequest*)
    {
        // The requests queued below start later and call this listener again. Without the flag
        // each of them would queue the whole list anew and the queue would never empty.
        if (m_bDone)
            return;
        m_bDone = true;
        // The request being announced has not finished yet, so these cannot run at once and go
        // into the queue.
        for (auto [op, slot] : m_vQueue)
            m_pContext->Request(SaveTarget_Slot, op, slot);
    }
};
} // namespace

Q_META_CLASS_REGISTER(qCTestSavesContext, qCSavesSceneContext, MetaClassOption_NoCopy, nullptr)

namespace
{
class SavesSceneContextTest : public SavesFolderFixture
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

TEST_F(SavesSceneContextTest, AttachMakesObjectsAndBuffersAndRequestsRunThroughTheManager)
{
    qCGameScene scene;
    auto* context = scene.CreateContext<qCTestSavesContext>();
    ASSERT_NE(context->GetProfile(), nullptr);
    EXPECT_EQ(context->GetSettings(), nullptr); // no settings class
    ASSERT_NE(context->GetSlot(2), nullptr);
    // Attaching also puts a step into the scene's scaled steps; queued requests are worked off
    // when those steps update.
    EXPECT_EQ(scene.GetScaledSteps().FindStep(7000, 0) != nullptr, true);
    EXPECT_FALSE(context->AnySlotExists());

    SRequestLog log;
    context->m_oOnRequestStarted.ConnectMember<&SRequestLog::OnStarted>(&log);
    context->m_oOnRequestFinished.ConnectMember<&SRequestLog::OnFinished>(&log);
    static_cast<qCSaveTestProfile*>(context->GetSlot(1))->m_uValue = 11;
    context->RequestSaveSlot(1);
    EXPECT_TRUE(context->SlotExists(1));
    EXPECT_TRUE(std::filesystem::exists(File("GameSave_2.ob")));
    // Reset in memory, so that the 11 expected below can come only from the file.
    static_cast<qCSaveTestProfile*>(context->GetSlot(1))->m_uValue = 0;
    context->RequestLoadAllSlots();
    EXPECT_EQ(static_cast<qCSaveTestProfile*>(context->GetSlot(1))->m_uValue, 11u);
    // While disabled the context answers that slot 1 does not exist, though it was saved just
    // before. It is enabled again for the delete.
    context->SetEnabled(false);
    EXPECT_FALSE(context->SlotExists(1));
    context->SetEnabled(true);
    context->RequestDeleteSlot(1);
    EXPECT_FALSE(context->SlotExists(1));
    // Each end follows its own start, so no request waited for a step. Loading all slots makes one
    // request per slot, from 0 to 2; slots 0 and 2 were never saved and fail without stopping the
    // others.
    EXPECT_EQ(log.m_vLines, (std::vector<std::string>{
                                "start Save Slot 1", "end Save Slot 1 ok 0",
                                "start Load Slot 0", "end Load Slot 0 failed 3",
                                "start Load Slot 1", "end Load Slot 1 ok 0",
                                "start Load Slot 2", "end Load Slot 2 failed 3",
                                "start Delete Slot 1", "end Delete Slot 1 ok 0",
                            }));
    EXPECT_EQ(context->GetCurrentRequest(), nullptr);
}

TEST_F(SavesSceneContextTest, QueuedRequestsRunNewestFirstAndIdenticalOnesMerge)
{
    qCGameScene scene;
    auto* context = scene.CreateContext<qCTestSavesContext>();
    SRequestLog log;
    // Three requests, two of them identical: the second save of slot 0 merges with the first,
    // which leaves two in the queue.
    SBlocker blocker{context, {{SaveOperation_Save, 0}, {SaveOperation_Save, 0}, {SaveOperation_Save, 2}}};
    context->m_oOnRequestStarted.ConnectMember<&SBlocker::OnStarted>(&blocker);
    context->m_oOnRequestStarted.ConnectMember<&SRequestLog::OnStarted>(&log);
    context->RequestSaveProfile();
    // The two queued behind it wait for the step.
    EXPECT_EQ(context->GetQueuedCount(), 2u);
    qSTime t;
    // The scene itself is not updated here, only its scaled steps; two updates are enough for the
    // two waiting requests.
    scene.GetScaledSteps().Update(t);
    scene.GetScaledSteps().Update(t);
    // Slot 2 was queued after slot 0 and still starts before it.
    EXPECT_EQ(log.m_vLines, (std::vector<std::string>{"start Save Profile -1", "start Save Slot 2", "start Save Slot 0"}));
}

TEST_F(SavesSceneContextTest, SlotOutsideTheSlotsIsRefusedAndNoSlotClassMeansNoSlots)
{
    qCGameScene scene;
    // Built by hand because CreateContext would attach it before m_bSlots could be cleared. The
    // scene deletes it, as it is still attached at the end.
    auto* context = new qCTestSavesContext;
    context->m_bSlots = false;
    scene.AddContext(context);
    EXPECT_EQ(context->GetSlotBuffer(0), nullptr);
    CLogCapture log;
    // Without a slot class even slot 0 is out of range, just like -1. A refused request must leave
    // neither a queue entry nor a current request.
    context->RequestSaveSlot(0);
    context->RequestDeleteSlot(-1);
    EXPECT_EQ(context->GetQueuedCount(), 0u);
    EXPECT_EQ(context->GetCurrentRequest(), nullptr);
    EXPECT_TRUE(log.Contains({"qCTestSavesContext", "slot 0", "refused"})) << log.Text();
}

TEST_F(SavesSceneContextTest, TheBaseAnswersTheNullClassForEachKindAndMakesNoObjects)
{
    // The getters need no scene, so this one is never attached.
    qCSavesSceneContext base;
    // The base answers with the null class object, where the test context returns nullptr for its
    // slots. Both have to lead to no objects.
    const qIMetaClass* none = qCNullClass::GetStaticMetaClass();
    EXPECT_EQ(base.GetProfileClass(), none);
    EXPECT_EQ(base.GetSettingsClass(), none);
    EXPECT_EQ(base.GetSlotClass(), none);

    qCGameScene scene;
    auto* context = new qCSavesSceneContext;
    scene.AddContext(context);
    EXPECT_EQ(context->GetProfile(), nullptr);
    EXPECT_EQ(context->GetSlotBuffer(0), nullptr);
}

TEST_F(SavesSceneContextTest, FailedSerialisationStillFinishesTheRequestAndTheQueueMovesOn)
{
    qCGameScene scene;
    auto* context = scene.CreateContext<qCTestSavesContext>();
    // Makes Serialize return false when saving, for the profile object only; slot 0 is a separate
    // object and still saves.
    static_cast<qCSaveTestProfile*>(context->GetProfile())->m_bFailSave = true;
    SRequestLog log;
    context->m_oOnRequestFinished.ConnectMember<&SRequestLog::OnFinished>(&log);
    CLogCapture capture;
    context->RequestSaveProfile();
    context->RequestSaveSlot(0);
    // No step is updated between the two requests. The failed one must therefore have released the
    // context, or the slot save would still be waiting.
    EXPECT_EQ(log.m_vLines, (std::vector<std::string>{"end Save Profile -1 failed 9", "end Save Slot 0 ok 0"}));
}

TEST_F(SavesSceneContextTest, ARefusedResourceCopyDoesNotHoldUpTheRequests)
{
    qCGameScene scene;
    auto* context = scene.CreateContext<qCTestSavesContext>();
    SRequestLog log;
    context->m_oOnRequestFinished.ConnectMember<&SRequestLog::OnFinished>(&log);
    CLogCapture capture;
    // Goes to the manager directly, past the context, and names a resource that does not exist.
    // The profile save after it must still finish within its own call.
    GetSavesManager().SaveResourceCopy(qCResourceRef("Levels"_qs, "Missing.bin"_qs), "Copy"_qs);
    context->RequestSaveProfile();
    EXPECT_EQ(log.m_vLines, (std::vector<std::string>{"end Save Profile -1 ok 0"}));
    EXPECT_TRUE(std::filesystem::exists(File("PlayerProfile.ob")));
    EXPECT_EQ(context->GetQueuedCount(), 0u);
}
} // namespace
