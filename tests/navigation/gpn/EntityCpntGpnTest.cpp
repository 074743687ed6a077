// The entity's point-network node: its world, findability while active, the values that drive its
// radius, flag bits and custom flags, the stored settings of every version, and the distance score
// of a node.
#include "navigation/gpn/EntityCpntGpn.h"
#include "navigation/gpn/EntityGpnFilters.h"

#include "entity/EntityLogicTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

namespace EntityCpntGpnTest
{
// One source component drives the radius, the first flag bit and the "Boss" flag. The type of the
// published value selects the receiver: a Float reaches the radius, a Bool reaches both flags.
// Tests spawn the entity, activate the node by hand and then search the Body world with Around.
class EntityGpn : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        m_pContext = m_oScene.CreateContext<qCGpnSceneContext>();
        m_pContext->AddBodyWorld();
        NameSettings(m_oGpn, "Gpn");
        m_oGpn.m_uGpnId = qCGpnSceneContext::kBodyId;
        // Must follow the id and precede the next line, which picks into element 0 of the list
        // this call creates.
        m_oGpn.ResizeFlagValues(*m_pContext);
        PickSource(*m_oGpn.m_vpFlagValues[0], qCEntityValueUnion::Type_Bool); // "Hero"
        PickSource(m_oGpn.m_oRadius, qCEntityValueUnion::Type_Float);
        PickSource(m_oGpn.AddCustomFlag("Boss"_qs).m_oValue, qCEntityValueUnion::Type_Bool);
        // It has no source, so it stays unset. The custom flag counts of 1 below show that it is
        // not raised along with "Boss".
        m_oGpn.AddCustomFlag("Never"_qs);
    }
    qCEntityCpntGpn* Spawn(const qCVec3& at)
    {
        // The entity is placed before it enters the scene, so the node starts at the given point.
        // The component is returned inactive.
        Add(m_oGpn);
        Build(false);
        m_pEntity->SetPositionRaw(at, "");
        m_pEntity->EnterScene();
        return Get<qCEntityCpntGpn>("Gpn");
    }
    // The Body nodes within radius of the point.
    qCTVector<qCGpn*> Around(const qCVec3& at, f32 radius, bool ignoreRadius = false)
    {
        // A core query without an entity: Begin takes the world, Traverse fills the list, End
        // closes the query. The list holds plain pointers to nodes that their components own.
        qCGpnAroundPosTraverser around;
        around.m_v3Position = at;
        around.m_fMaxRadius = radius;
        around.m_bIgnoreRadius = ignoreRadius;
        around.Begin(m_pContext->GetPartitioning(qCGpnSceneContext::kBodyId));
        qCTVector<qCGpn*> out;
        around.Traverse(out);
        around.End();
        return out;
    }

    qCGpnSceneContext* m_pContext = nullptr;
    qCEntityCpntGpnSettings m_oGpn;
};

TEST_F(EntityGpn, FindableWhileActiveAndDrivenByItsValues)
{
    qCEntityCpntGpn* gpn = Spawn({4.0f, 0.0f, 0.0f});
    ASSERT_NE(gpn, nullptr);
    EXPECT_EQ(GetOwnerGpnCpnt(gpn->GetGpn()), gpn);
    // The node knows its world before activation, yet the search below does not find it: belonging
    // to a world and being findable in it are separate steps.
    EXPECT_EQ(gpn->GetGpn().GetPartitioning(), m_pContext->GetPartitioning(qCGpnSceneContext::kBodyId));
    EXPECT_TRUE(Around({4.0f, 0.0f, 0.0f}, 1.0f).IsEmpty()) << "not findable before activation";
    gpn->Activate();
    ASSERT_EQ(Around({4.0f, 0.0f, 0.0f}, 1.0f).GetCount(), 1u);
    EXPECT_EQ(gpn->GetGpn().m_fRadius, 1.0f) << "the radius default";
    EXPECT_EQ(gpn->GetGpn().m_uFlags, 0u);

    // A radius change moves the agent at once: found from 3 away only with the radius.
    Source()->Publish(qCEntityValueUnion(2.5f));
    // The node is 3 away: the search radius 1 plus the node's 2.5 reaches 3.5, while the default
    // radius would have reached 2. Ignoring the node's radius leaves 1, which is too short.
    EXPECT_EQ(Around({7.0f, 0.0f, 0.0f}, 1.0f).GetCount(), 1u);
    EXPECT_TRUE(Around({7.0f, 0.0f, 0.0f}, 1.0f, true).IsEmpty());

    // The Bool source drives the "Hero" bit and the "Boss" custom flag.
    Source()->Publish(qCEntityValueUnion(true));
    // Flag value 0 drives bit 0, hence the mask 1.
    EXPECT_EQ(gpn->GetGpn().m_uFlags, 1u);
    ASSERT_EQ(gpn->GetGpn().m_vuCustomFlags.GetCount(), 1u);
    EXPECT_TRUE(gpn->GetGpn().HasCustomFlag(qCHashId("Boss"_qs, 0).GetId()));

    // The node follows entity moves.
    m_pEntity->SetPosition({20.0f, 0.0f, 5.0f}, "");
    EXPECT_EQ(gpn->GetGpn().m_v3Position, qCVec3(20.0f, 0.0f, 5.0f));
    EXPECT_EQ(Around({20.0f, 0.0f, 5.0f}, 0.5f).GetCount(), 1u);
    // The old place is left empty: it is about 16.8 from the new one, far beyond 0.5 + 2.5.
    EXPECT_TRUE(Around({4.0f, 0.0f, 0.0f}, 0.5f).IsEmpty());

    // Deactivated: unfindable, custom flags gone until a custom value changes; the bits stay.
    gpn->Deactivate();
    EXPECT_TRUE(Around({20.0f, 0.0f, 5.0f}, 0.5f).IsEmpty());
    gpn->Activate();
    EXPECT_EQ(Around({20.0f, 0.0f, 5.0f}, 0.5f).GetCount(), 1u);
    // Activating does not rebuild the custom flags, although their source still holds true.
    EXPECT_TRUE(gpn->GetGpn().m_vuCustomFlags.IsEmpty());
    EXPECT_EQ(gpn->GetGpn().m_uFlags, 1u);
    // The source already holds true, so false goes out first to make the following true a change
    // that sets the flag again.
    Source()->Publish(qCEntityValueUnion(false));
    Source()->Publish(qCEntityValueUnion(true));
    EXPECT_EQ(gpn->GetGpn().m_vuCustomFlags.GetCount(), 1u);
}

TEST_F(EntityGpn, AWorldTheSceneLacksKeepsTheNodeOutOfEveryWorld)
{
    // No world was added under this id, so the node is given none.
    m_oGpn.m_uGpnId = 0x1234u;
    qCEntityCpntGpn* gpn = Spawn({0.0f, 0.0f, 0.0f});
    gpn->Activate();
    // Activation changes nothing here: there is no world to be inserted in.
    EXPECT_EQ(gpn->GetGpn().GetPartitioning(), nullptr);
    EXPECT_TRUE(Around({0.0f, 0.0f, 0.0f}, 5.0f).IsEmpty());
    // The node itself still follows its values.
    Source()->Publish(qCEntityValueUnion(3.0f));
    EXPECT_EQ(gpn->GetGpn().m_fRadius, 3.0f);
}

TEST(EntityGpnSettings, StoredVersions)
{
    EnsureMetaStarted();
    qCEntityCpntGpnSettings source;
    source.m_uGpnId = 0x90000001u;
    source.m_bUpdateEveryFrame = true;
    source.m_bFindableByOwnEntity = true;
    // Added by hand and not by ResizeFlagValues, so the count of 1 read below comes from the
    // stored data and not from a world.
    source.AddFlagValue().m_oDefault.SetBool(true);
    source.AddCustomFlag("Boss"_qs);
    // The saver appends one entry per stored value and the loaders below replay them. One
    // recording therefore serves both blocks.
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));
    {
        qCEntityCpntGpnSettings read;
        CRecordingLoader loader(records);
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_EQ(read.m_uGpnId, 0x90000001u);
        EXPECT_TRUE(read.m_bUpdateEveryFrame);
        EXPECT_TRUE(read.m_bFindableByOwnEntity);
        ASSERT_EQ(read.m_vpFlagValues.GetCount(), 1u);
        EXPECT_TRUE(read.m_vpFlagValues[0]->m_oDefault.GetBool());
        ASSERT_EQ(read.m_vpCustomFlags.GetCount(), 1u);
        EXPECT_EQ(read.m_vpCustomFlags[0]->m_oFlag.GetId(), qCHashId("Boss"_qs, 0).GetId());
    }
    // 1.5 data hold the same members: the stored update-every-frame is read and dropped.
    {
        qCEntityCpntGpnSettings read;
        CRecordingLoader loader(records);
        // Tells the loader that the class was stored as 1.5 while the records stay as written.
        // This works because both versions have the same layout; only the treatment of the values
        // differs.
        loader.m_FileVersions[qCEntityCpntGpnSettings::kTypeId] = {1, 5};
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        // It was stored as true, so false proves the drop. The member checked next is still read
        // properly, which shows that the dropped value was consumed and the stream stayed in step.
        EXPECT_FALSE(read.m_bUpdateEveryFrame);
        EXPECT_TRUE(read.m_bFindableByOwnEntity);
    }
}

TEST(EntityGpnSettings, FlagValuesFollowTheWorldsFlagCount)
{
    EnsureMetaStarted();
    qCGpnSceneContext context;
    context.AddBodyWorld();
    qCEntityCpntGpnSettings settings;
    settings.m_uGpnId = qCGpnSceneContext::kBodyId;
    settings.ResizeFlagValues(context);
    // One value per flag of the Body world, five in all, each new one starting as false.
    ASSERT_EQ(settings.m_vpFlagValues.GetCount(), 5u);
    EXPECT_FALSE(settings.m_vpFlagValues[4]->m_oDefault.GetBool());
    // The context has no world 77, so its flag count is zero and the resize empties the list,
    // dropping the five values.
    settings.m_uGpnId = 77;
    settings.ResizeFlagValues(context);
    EXPECT_TRUE(settings.m_vpFlagValues.IsEmpty());
}

TEST(EntityGpnSettings, ACustomFlagCopiesItsNameAndValueThroughItsMetaClass)
{
    EnsureMetaStarted();
    qCEntityGpnCustomFlagSettings flag;
    flag.m_oFlag = qCHashId("Swim"_qs);
    flag.m_oValue.m_oDefault.SetBool(true);
    const qIMetaClass* meta = qCEntityGpnCustomFlagSettings::GetStaticMetaClass();
    // CopyConstruct builds into memory supplied by the caller, so the buffer needs the size and
    // the alignment of the class.
    alignas(qCEntityGpnCustomFlagSettings) unsigned char storage[sizeof(qCEntityGpnCustomFlagSettings)];
    ASSERT_TRUE(meta->CopyConstruct(storage, &flag));
    auto* copy = reinterpret_cast<qCEntityGpnCustomFlagSettings*>(storage);
    EXPECT_EQ(copy->m_oFlag.GetId(), MakeHashId("Swim"_qs, 0));
    EXPECT_STREQ(copy->m_oFlag.GetNameString().CStr(), "Swim");
    EXPECT_TRUE(copy->m_oValue.m_oDefault.GetBool());
    // Nothing else ends an object built in a raw buffer, so its destructor is called by hand to
    // release what its members hold.
    copy->~qCEntityGpnCustomFlagSettings();
}

// Like every concrete query settings class, the distance score settings copy every member through
// their meta class, the pickers and the origin's locator settings included.
TEST(EntityGpnSettings, DistanceScoreSettingsCopyThroughTheirMetaClass)
{
    EnsureMetaStarted();
    qCEntityGpnDistanceScoreComputerSettings settings;
    settings.m_oWeight.m_oDefault = qCEntityValueUnion(2.5f);
    settings.m_oFullScoreDistance.m_oDefault = qCEntityValueUnion(4.0f);
    settings.m_oZeroScoreDistance.m_oDefault = qCEntityValueUnion(12.0f);
    // The locator settings are a nested member, set here so that a copy limited to the pickers
    // would show.
    settings.m_oOrigin.m_ePositionOverride = qSEntityLocatorPositionOverride::WorldPositionValue;
    const qIMetaClass* meta = qCEntityGpnDistanceScoreComputerSettings::GetStaticMetaClass();
    alignas(qCEntityGpnDistanceScoreComputerSettings) unsigned char
        storage[sizeof(qCEntityGpnDistanceScoreComputerSettings)];
    // Asserted, since on failure the buffer would hold no object to read or destroy.
    ASSERT_TRUE(meta->CopyConstruct(storage, &settings));
    auto* copy = reinterpret_cast<qCEntityGpnDistanceScoreComputerSettings*>(storage);
    EXPECT_FLOAT_EQ(copy->m_oWeight.m_oDefault.GetFloat(), 2.5f);
    EXPECT_FLOAT_EQ(copy->m_oFullScoreDistance.m_oDefault.GetFloat(), 4.0f);
    EXPECT_FLOAT_EQ(copy->m_oZeroScoreDistance.m_oDefault.GetFloat(), 12.0f);
    EXPECT_EQ(copy->m_oOrigin.m_ePositionOverride, qSEntityLocatorPositionOverride::WorldPositionValue);
    copy->~qCEntityGpnDistanceScoreComputerSettings();
}
} // namespace EntityCpntGpnTest

namespace EntityCpntGpnTest
{
// The score is (d - zero) / (full - zero), limited to 0 to 1, with d measured on the ground from
// the entity to the node. Either distance may be the larger one, so the settings can favour far
// nodes as well as near ones.
TEST_F(EntityGpn, DistanceScores)
{
    qCEntityCpntGpn* gpn = Spawn({0.0f, 0.0f, 0.0f});
    qCEntityGpnDistanceScoreComputerSettings settings;
    std::unique_ptr<qIEntityGpnScoreComputer> computer(settings.CreateScoreComputer(m_pEntity.get()));
    computer->BeginScoring();
    struct Case
    {
        f32 full, zero;
        qCVec3 at;
        f32 score;
    };
    // With full 10 and zero 0, (3, 0, 4) is 5 away and gives 0.5, but (4, 3, 0) gives 0.4 and not
    // 0.5, because height is left out. With full 2 and zero 8, distance 5 gives (5 - 8) / (2 - 8)
    // = 0.5. Equal distances would divide by zero and score 0.
    const Case cases[] = {
        {10.0f, 0.0f, {3.0f, 0.0f, 4.0f}, 0.5f},  {10.0f, 0.0f, {25.0f, 0.0f, 0.0f}, 1.0f},
        {10.0f, 0.0f, {0.0f, 0.0f, 0.0f}, 0.0f},  {2.0f, 8.0f, {2.0f, 0.0f, 0.0f}, 1.0f},
        {2.0f, 8.0f, {5.0f, 0.0f, 0.0f}, 0.5f},   {2.0f, 8.0f, {9.0f, 0.0f, 0.0f}, 0.0f},
        {2.0f, 8.0f, {1.0f, 0.0f, 0.0f}, 1.0f},   {10.0f, 0.0f, {4.0f, 3.0f, 0.0f}, 0.4f},
        {5.0f, 5.0f, {9.0f, 0.0f, 0.0f}, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.at[0]);
        settings.m_oFullScoreDistance.m_oDefault.SetFloat(c.full);
        settings.m_oZeroScoreDistance.m_oDefault.SetFloat(c.zero);
        // Built again for each case, after the settings have changed, and started with
        // BeginScoring before it is asked for a score.
        computer.reset(settings.CreateScoreComputer(m_pEntity.get()));
        computer->BeginScoring();
        // Moves the node alone. The entity stays at the origin as the point distances are measured
        // from.
        gpn->GetGpn().SetPosition(c.at);
        EXPECT_NEAR(computer->ComputeScore(*gpn), c.score, 1e-5f);
    }
    settings.m_oWeight.m_oDefault.SetFloat(2.0f);
    settings.m_oFullScoreDistance.m_oDefault.SetFloat(10.0f);
    settings.m_oZeroScoreDistance.m_oDefault.SetFloat(0.0f);
    computer.reset(settings.CreateScoreComputer(m_pEntity.get()));
    computer->BeginScoring();
    gpn->GetGpn().SetPosition({5.0f, 0.0f, 0.0f});
    // Distance 5 of 10 scores 0.5, times the weight 2 gives 1.
    EXPECT_NEAR(computer->ComputeWeightedScore(*gpn), 1.0f, 1e-5f) << "the weight doubles the score";
}
} // namespace EntityCpntGpnTest
