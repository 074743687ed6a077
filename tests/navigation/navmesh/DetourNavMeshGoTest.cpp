// The single-mesh game object: the first to enter a scene with navigation makes its mesh the
// world's current one with a crowd on it; its stored versions; the editor's build and drawing.
#include "navigation/navmesh/DetourNavMeshGo.h"

#include "app/Scheduler.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "maths/ImRenderer.h"
#include "maths/OBox.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "navigation/navmesh/DetourWorld.h"
#include "navigation/navmesh/NavFloorTestSupport.h"
#include "navigation/navmesh/OlderMinor.h"
#include "partitioning/TriangleMesh.h"
#include "render/DebugDrawFlags.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinaryTestSupport.h"
#include "serialisation/ObjectText.h"

#include <gtest/gtest.h>

#include <utility>

namespace
{
// A context class derived from the Detour one: the single-mesh object looks for the class itself.
class CDerivedSingleMeshContext : public qCDetourSceneContext
{
    // The derived context has a type id of its own, so a lookup for exactly the Detour context
    // class does not match it, although it inherits a complete world.
    Q_META_CLASS(CDerivedSingleMeshContext, 0x7E5C33B1u)
};
} // namespace
Q_META_CLASS_REGISTER(CDerivedSingleMeshContext, qCDetourSceneContext, MetaClassOption_NoCopy, nullptr)

namespace
{

class CBoxCounter : public qCImRenderer
{
public:
    // Keeps the count and the last colour. These are all the tests need, as they expect at most
    // one box per draw.
    void DrawOBox(const qCOBox3&, const qSImDrawParams& params) override
    {
        ++m_uBoxes;
        m_oColor = params.m_oColor;
    }
    u32 m_uBoxes = 0;
    qCColor m_oColor;
};

class DetourNavMeshGo : public testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    // Only the first object gets a built mesh; the second keeps an empty one. The level is filled
    // but not entered, so tests can still change the objects first.
    void SetUp() override
    {
        m_pContext = m_oScene.CreateContext<qCDetourSceneContext>();
        for (auto*& go : m_apGo)
        {
            go = new qCBasicDetourNavMeshGo();
            m_oLevel.AddGameObject(go);
        }
        ASSERT_TRUE(BuildSingleFloor(m_apGo[0]->GetMesh(), 8.0f));
    }
    void TearDown() override
    {
        // The level is destroyed before the scene, being declared after it, so a level still
        // inside must be removed here.
        if (m_bIn)
            m_oScene.RemoveLevel(&m_oLevel);
    }
    qCDetourWorld& World() { return m_pContext->m_oWorld; }

    qCGameScene m_oScene;
    qCDetourSceneContext* m_pContext = nullptr;
    qCGameLevel m_oLevel;
    qCBasicDetourNavMeshGo* m_apGo[2] = {};
    bool m_bIn = false;
};
} // namespace

TEST_F(DetourNavMeshGo, TheFirstToEnterBecomesTheCurrentMeshWithItsCrowd)
{
    EXPECT_TRUE(m_apGo[0]->HasGameUpdate());
    // Both objects enter together, in the order they were added. The first finds the world without
    // a current mesh and takes the place; the second finds it taken.
    m_oScene.AddLevel(&m_oLevel, true);
    m_bIn = true;
    ASSERT_EQ(World().m_pCurrentNavMesh, &m_apGo[0]->GetMesh());
    qCDetourCrowd* crowd = m_apGo[0]->GetCrowd();
    ASSERT_NE(crowd, nullptr);
    EXPECT_EQ(m_apGo[1]->GetCrowd(), nullptr) << "the second object stays out";
    EXPECT_EQ(World().GetCrowds().GetCount(), 1u);
    ASSERT_TRUE(crowd->IsInitialised());
    // The crowd points at the object's own settings and holds no copy, so the object must outlive
    // its crowd.
    EXPECT_EQ(crowd->m_pSettings, &m_apGo[0]->m_oAgentSettings);

    // Its frame steps the crowd: a walker moves.
    qSDetourCrowdAgentHandle walker = crowd->AddAgent(qCVec3(1, 0, 1));
    ASSERT_NE(walker.GetAgent(), nullptr);
    // The agent was added without parameters of its own and takes them from those settings, here
    // still at their defaults.
    EXPECT_EQ(walker.GetAgent()->params.radius, 1.0f);
    EXPECT_EQ(walker.GetAgent()->params.maxSpeed, 3.5f);
    ASSERT_TRUE(walker.RequestMoveTarget(qCVec3(6, 0, 6)));
    qSTime time;
    time.Advance(0.1f);
    // Ten steps of 0.1 s make one second, long enough at a top speed of 3.5 to pass x = 1.5 from a
    // start at 1. The object is updated directly, so the movement comes from its own frame and not
    // from the scene's.
    for (u32 i = 0; i < 10; ++i)
        m_apGo[0]->GameUpdate(time);
    EXPECT_GT(walker.GetAgent()->npos[0], 1.5f);
    m_apGo[1]->GameUpdate(time); // no crowd: only its components

    m_oScene.RemoveLevel(&m_oLevel);
    m_bIn = false;
    // Leaving must clear the world's current mesh along with the crowd, or the world would keep
    // pointing into an object that is going away.
    EXPECT_EQ(World().m_pCurrentNavMesh, nullptr);
    EXPECT_FALSE(World().HasCrowds());
    EXPECT_EQ(m_apGo[0]->GetCrowd(), nullptr);
}

TEST_F(DetourNavMeshGo, WithoutNavigationInTheSceneNothingJoins)
{
    // No context is created in this scene, so the object finds no world to join. Entering and
    // leaving must still work.
    qCGameScene bare;
    qCGameLevel level;
    auto* go = new qCBasicDetourNavMeshGo();
    level.AddGameObject(go);
    bare.AddLevel(&level, true);
    EXPECT_EQ(go->GetCrowd(), nullptr);
    bare.RemoveLevel(&level);
}

TEST_F(DetourNavMeshGo, OnlyTheDetourContextClassItselfTakesTheMesh)
{
    qCGameScene derived;
    auto* context = derived.CreateContext<CDerivedSingleMeshContext>();
    qCGameLevel level;
    auto* go = new qCBasicDetourNavMeshGo();
    // The mesh is fully built, so the class of the context is the only thing that can keep it out.
    ASSERT_TRUE(BuildSingleFloor(go->GetMesh(), 8.0f));
    level.AddGameObject(go);
    derived.AddLevel(&level, true);
    EXPECT_EQ(context->m_oWorld.m_pCurrentNavMesh, nullptr);
    EXPECT_EQ(go->GetCrowd(), nullptr);
    derived.RemoveLevel(&level);
    EXPECT_FALSE(context->m_oWorld.HasCrowds());
}

TEST_F(DetourNavMeshGo, EveryStoredMinorKeepsWhatItHoldsAndDefaultsTheRest)
{
    qCBasicDetourNavMeshGo& written = *m_apGo[0];
    written.m_oAgentSettings.SetSpeedMax(7.0f);
    written.m_sGoSelect = "Floors"_qs;
    written.m_bUseCollision = true;
    written.m_oExtent.SetBox(qCVec3(4, 2, 4));
    written.Ui_Build(); // built, and the only tile leaves the Detour mesh (its bytes stay stored)
    for (u16 minor = 0; minor <= qCBasicDetourNavMeshGo::kVersionMinor; ++minor)
    {
        SCOPED_TRACE(minor);
        std::vector<u8> bytes;
        {
            // Only the saving is done as the older minor. The object is the same for each pass, so
            // the differences below come from the version alone.
            const COlderMinor<qCBasicDetourNavMeshGo> older(minor);
            bytes = SaveBinaryBytes(written);
        }
        qCBasicDetourNavMeshGo read;
        ASSERT_TRUE(LoadBinaryBytes(bytes, read));
        EXPECT_EQ(read.m_oExtent.m_v3BoxHalfSize, qCVec3(4, 2, 4));
        // What each minor adds: 1 brings the mesh, 2 the agent settings and the built flag, 3 the
        // folder selection and the collision flag. Minor 0 has just the extent of the base class.
        EXPECT_EQ(read.GetMesh().GetSlotCount(), minor >= 1 ? 1u : 0u);
        // Loading puts the stored tile back into the Detour mesh, although the build had taken it
        // out of the object that was written.
        EXPECT_EQ(read.GetMesh().GetTilesInMesh(), minor >= 1 ? 1u : 0u);
        EXPECT_EQ(read.m_oAgentSettings.GetSpeedMax(), minor >= 2 ? 7.0f : 3.5f);
        EXPECT_EQ(read.IsBuilt(), minor >= 2);
        EXPECT_EQ(read.m_sGoSelect == "Floors"_qs, minor >= 3);
        EXPECT_EQ(read.m_bUseCollision, minor >= 3);
    }
}

TEST_F(DetourNavMeshGo, TheTextFormLeavesTheLastThreeFieldsUnnamedAndReadsTheNamedForm)
{
    qCBasicDetourNavMeshGo& written = *m_apGo[0];
    written.m_sGoSelect = "Floors"_qs;
    written.m_bUseCollision = true;
    written.Ui_Build();
    qCMemoryTextStream out;
    {
        qCTextSaver saver;
        ASSERT_TRUE(saver.Open(out) && saver.SerializeRoot(&written, "Object"));
    }
    std::string text(out.m_sText.CStr(), out.m_sText.GetLength());
    // The saver writes "(null)" where these three fields have no name. Their order is therefore
    // all that identifies them, and it must not change.
    const std::string tail = "b|(null)=1\ns|(null)=Floors\nb|(null)=1\n";
    // Searched from the end, as the three lines come last in the object.
    const size_t at = text.rfind(tail);
    ASSERT_NE(at, std::string::npos) << text.substr(text.size() > 200 ? text.size() - 200 : 0);
    for (const char* name : {"m_bBuilt", "m_sGoSelect", "m_bUseCollision"})
        EXPECT_EQ(text.find(name), std::string::npos) << name;

    // Files written before keep their names on these lines; the loader reads them the same.
    text.replace(at, tail.size(), "b|m_bBuilt=1\ns|m_sGoSelect=Floors\nb|m_bUseCollision=1\n");
    qCMemoryTextStream in;
    in.m_sText.Assign(qCTStringRef<qChar>(text.c_str(), u32(text.size())));
    qCBasicDetourNavMeshGo read;
    qCTextLoader loader;
    ASSERT_TRUE(loader.Open(in) && loader.SerializeRoot(&read, "Object"));
    EXPECT_TRUE(read.IsBuilt());
    EXPECT_TRUE(read.m_sGoSelect == "Floors"_qs);
    EXPECT_TRUE(read.m_bUseCollision);
}

TEST_F(DetourNavMeshGo, BuildTakesTheFirstTileOutAndLetsTheStateDrawingShowIt)
{
    // The second object never had a mesh built, so there is no tile to take out and the build
    // merely sets the flag.
    qCBasicDetourNavMeshGo& empty = *m_apGo[1];
    empty.Ui_Build();
    EXPECT_TRUE(empty.IsBuilt()) << "no tile slot: only the flag";

    qCBasicDetourNavMeshGo& go = *m_apGo[0];
    qSGoDebugDrawParams state;
    // This request asks for the state colours. It is used again after the build, so the two draws
    // differ only in the object's state.
    state.m_abRequests[2] = true;
    CBoxCounter before;
    go.DebugDraw(&before, state);
    EXPECT_EQ(before.m_uBoxes, 0u) << "never built: nothing for the state colours";
    // Any other request draws the extent, built or not.
    CBoxCounter plain;
    go.DebugDraw(&plain, qSGoDebugDrawParams());
    EXPECT_EQ(plain.m_uBoxes, 1u);
    EXPECT_TRUE(plain.m_oColor == qCColor(1.0f, 0.0f, 0.0f, 1.0f));
    // Play's debug pass draws it only under the path-finding environment's flag.
    CBoxCounter play;
    go.DrawDebug(play);
    EXPECT_EQ(play.m_uBoxes, 0u);
    {
        // The flag is registered by hand, since the fixture's context was created before this
        // manager. The block ends the manager's life before the build part.
        qCDebugDrawFlagsMgr flags;
        flags.RegisterFlag(qCDetourSceneContext::kEnvironmentFlagId, "Path finding environment"_qs, ""_qs);
        flags.SetFlagActive(qCDetourSceneContext::kEnvironmentFlagId, true);
        CBoxCounter flagged;
        go.DrawDebug(flagged);
        EXPECT_EQ(flagged.m_uBoxes, 1u);
    }

    ASSERT_EQ(go.GetMesh().GetTilesInMesh(), 1u);
    go.Ui_Build();
    EXPECT_TRUE(go.IsBuilt());
    EXPECT_EQ(go.GetMesh().GetTilesInMesh(), 0u);
    // Detour's public getTile is the const one, hence the const view of the mesh. A null header is
    // Detour's sign for a slot with no tile in it.
    EXPECT_EQ(std::as_const(go.GetMesh()).GetDetourMesh().getTile(0)->header, nullptr);
    CBoxCounter after;
    go.DebugDraw(&after, state);
    EXPECT_EQ(after.m_uBoxes, 1u) << "built: the state colours show the extent";
    EXPECT_TRUE(after.m_oColor == qCColor(1.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(DetourNavMeshGo, ReflectedAsTheEditorListsIt)
{
    const qIMetaClass* meta = qCBasicDetourNavMeshGo::GetStaticMetaClass();
    EXPECT_EQ(meta->GetTypeId(), 0x4CBEC1D2u);
    EXPECT_EQ(ToStdString(meta->GetLabel()), "Detour nav mesh");
    EXPECT_EQ(meta->GetBaseClass(), qCExtentGo::GetStaticMetaClass());
    EXPECT_EQ(meta->GetClassVersion().m_u16Minor, 3u);
    std::vector<std::string> labels;
    for (const qIMetaAttribute* a : meta->GetAttributes())
        labels.push_back(ToStdString(a->GetLabel()));
    EXPECT_EQ(labels, (std::vector<std::string>{"Use collision", "GO folder select"}));
    // The count is asserted first, because the next line reads the first method without checking
    // that there is one.
    ASSERT_EQ(meta->GetMethods().GetCount(), 1u);
    EXPECT_EQ(ToStdString((*meta->GetMethods().begin())->GetLabel()), "Build");
}
