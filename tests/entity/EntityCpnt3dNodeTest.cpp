/*
 * Builds a small entity in a real game scene and checks where a 3D node component hangs in the
 * scene graph, which values it publishes and when. The fixture prepares settings, each test
 * adjusts them, and Spawn then builds the entity, subscribes the log and enters the scene, which
 * activates the components. Global values drive offsets and visibility, so a test can change them
 * while the component runs. Changes reach the node by three routes: a value listener acts at once,
 * a graph run carries parent movement, and the post-update phase refreshes nodes on bones and
 * world-attached nodes. A last test edits recorded save data to imitate older versions.
 */
#include "EntityTestSupport.h"

#include "entity/EntityCpnt3dNode.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "game_framework/GameScene.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
using P = qCEntity3dTransformPicker;
// Keys of the global values declared in SetUp. Pickers refer to a value by key, so the keys must
// differ from each other.
constexpr i32 kOffsetX = 0x15A00001;
constexpr i32 kOtherOffsetY = 0x15A00002;
constexpr i32 kVisible = 0x15A00003;

// Compares within 1e-5 per axis, since the positions come out of float matrix products.
void ExpectVec(const qCVec3& actual, const qCVec3& expected)
{
    EXPECT_NEAR(actual.m_fX, expected.m_fX, 1e-5f);
    EXPECT_NEAR(actual.m_fY, expected.m_fY, 1e-5f);
    EXPECT_NEAR(actual.m_fZ, expected.m_fZ, 1e-5f);
}

// The last published value of each of the three ids, and how many times each came.
struct CValueLog
{
    void OnPosition(const qCEntityValueUnionArg& value) { Take(0, value); }
    void OnForward(const qCEntityValueUnionArg& value) { Take(1, value); }
    void OnHorizontal(const qCEntityValueUnionArg& value) { Take(2, value); }
    // Copies the vector out, so the last value can still be read after the publisher has changed
    // or gone. Counts keep adding up over several spawns, so they mean something only in tests
    // that spawn once.
    void Take(u32 i, const qCEntityValueUnionArg& value)
    {
        m_av[i] = value.GetValue().GetVec3();
        ++m_au[i];
    }
    // Call before the entity enters the scene, because activation publishes the first values. The
    // listeners keep a pointer to this log, so the log has to outlive the component.
    void Listen(qCEntityCpnt3dNode* cpnt)
    {
        using L = qCEntityValueListener;
        cpnt->GetValueListeners(qCEntityCpnt3dNode::kWorldPositionValueId)->Append(L::FromMember<&CValueLog::OnPosition>(this));
        cpnt->GetValueListeners(qCEntityCpnt3dNode::kWorldForwardValueId)->Append(L::FromMember<&CValueLog::OnForward>(this));
        cpnt->GetValueListeners(qCEntityCpnt3dNode::kHorizontalForwardValueId)
            ->Append(L::FromMember<&CValueLog::OnHorizontal>(this));
    }
    qCVec3 m_av[3];
    u32 m_au[3] = {};
};

// A node component with one bone, "Bone", whose pose matrix the test sets.
class CBoneNodeCpnt : public qCEntityCpnt3dNode
{
    Q_META_CLASS(CBoneNodeCpnt, 0x7E6C3D01u)

public:
    // Static because the entity creates the component itself: a test can set the pose before any
    // instance exists. It is shared between tests, so set it before each spawn.
    static inline qCMatrix4 s_mBone;
    bool FindPartAndBone(qSEntity3dNodeLocatorRt& ref, const qCTStringRef<qChar>& name) override
    {
        // For any other name the reference is left as it was and the lookup reports failure.
        if (name != "Bone"_qs)
            return false;
        ref.m_pCpnt = this;
        ref.m_iBone = 0;
        return true;
    }
    bool GetBoneMatrix(i32 bone, qCMatrix4& out) const override
    {
        out = s_mBone;
        // Bone 0 is the index handed out by FindPartAndBone, and the only one reported as valid.
        return bone == 0;
    }
};

class CBoneNodeCpntSettings : public qCEntityCpnt3dNodeSettings
{
    Q_META_CLASS(CBoneNodeCpntSettings, 0x7E6C3D02u)

public:
    // Links the settings to the component class, so putting these settings in the list is enough
    // to get a bone-carrying component.
    const qIMetaClass* GetCpntMetaClass() const override { return CBoneNodeCpnt::s_pMetaClass; }
};

// The caller owns the result and here puts it into a unique_ptr. The settings start active, so the
// component activates as soon as the entity enters the scene.
qCEntityCpnt3dNodeSettings* MakeNode(const char* name, qSEntityCpnt3dNodeAttachMode::EType mode = qSEntityCpnt3dNodeAttachMode::LocalAttach)
{
    auto* settings = new qCEntityCpnt3dNodeSettings();
    settings->m_oName.SetNameString(qCTString<qChar>(name));
    settings->m_bInitiallyActive = true;
    settings->m_eAttachMode = mode;
    return settings;
}

// An entity of a game scene at (10, 0, 0) with axes of length 2, and a journal component, a 3D
// node component "Other" one unit up and the node component under test ("Node"), activated in
// that order.
class EntityCpnt3dNodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        // Each offset value starts at 1. The entity's axes have length 2, so one unit of offset
        // moves a node by 2 in the world.
        m_pGlobals = m_oScene.CreateContext<qCGlobalEntityValueSceneContext>();
        m_pGlobals->DeclareValue(kOffsetX, qCEntityValueUnion(1.0f), "OffsetX"_qs, ""_qs);
        m_pGlobals->DeclareValue(kOtherOffsetY, qCEntityValueUnion(1.0f), "OtherY"_qs, ""_qs);
        m_pGlobals->DeclareValue(kVisible, qCEntityValueUnion(true), "Visible"_qs, ""_qs);
        m_pOther.reset(MakeNode("Other"));
        m_pOther->m_oOffset.m_aoValues[P::PositionY].SetGlobalSource(kOtherOffsetY);
        m_pNode.reset(MakeNode("Node"));
        m_pNode->m_oOffset.m_aoValues[P::PositionX].SetGlobalSource(kOffsetX);
    }
    // Destroys the entity while everything it points to still exists. Left to member order, the
    // log would go first, with the entity's components still holding listeners into it.
    void TearDown() override { m_pEntity.reset(); }

    qCEntityCpnt3dNode* Spawn()
    {
        // List order is activation order, so "Other" already has its place when "Node" attaches to
        // it.
        qCTVector<qIEntityCpntSettings*> settings;
        settings.Append(&m_oJournal);
        settings.Append(m_pOther.get());
        settings.Append(m_pNode.get());
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        // Position and scale are set before the components activate, so the first published values
        // already include them.
        m_pEntity->SetPositionRaw(qCVec3(10.0f, 0.0f, 0.0f), "");
        m_pEntity->SetScale(qCVec3(2.0f, 2.0f, 2.0f));
        m_pEntity->Build(settings);
        auto* node = static_cast<qCEntityCpnt3dNode*>(m_pEntity->FindCpntBySettings(m_pNode.get()));
        // Between Build, which creates the component, and EnterScene, which makes it publish.
        // Later, the first values would be missed.
        m_oLog.Listen(node);
        m_pEntity->EnterScene();
        return node;
    }
    qCEntityCpnt3dNode* Other() const
    {
        return static_cast<qCEntityCpnt3dNode*>(m_pEntity->FindCpntBySettings(m_pOther.get()));
    }
    // Stands in for the frame's graph step. A test calls it when a parent's movement has to reach
    // its children.
    void RunGraph() { m_oScene.GetSceneGraph().Execute(qSTime()); }

    qCGameScene m_oScene;
    CTestEntityHost m_oHost;
    qCGlobalEntityValueSceneContext* m_pGlobals = nullptr;
    CJournalCpntSettings m_oJournal{"Journal"};
    std::unique_ptr<qCEntityCpnt3dNodeSettings> m_pOther;
    std::unique_ptr<qCEntityCpnt3dNodeSettings> m_pNode;
    std::unique_ptr<qCEntity> m_pEntity;
    CValueLog m_oLog;
};
} // namespace

Q_META_CLASS_REGISTER(CBoneNodeCpnt, qCEntityCpnt3dNode, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CBoneNodeCpntSettings, qCEntityCpnt3dNodeSettings, MetaClassOption_NoCopy, nullptr)

TEST_F(EntityCpnt3dNodeTest, ParentingCases)
{
    // These values index the parents array in the loop below, so both must keep the same order.
    enum EParent
    {
        EntityNode,
        OtherNode,
        SceneRoot
    };
    // Positions follow from the entity at (10, 0, 0) with axes of length 2. An x offset of 1 gives
    // 10 + 2 = 12, and hanging under "Other" adds its y offset, 2. A missing part still attaches
    // to the picked component's node, while a component without a node falls back to the entity's
    // node without an error. Picking itself falls back the same way but logs one.
    struct SCase
    {
        const char* name;
        qSEntityCpnt3dNodeAttachMode::EType mode;
        const char* parent; // component name, null: none picked
        const char* nodeName;
        bool everyFrame;
        EParent expectedParent;
        bool inPostUpdate;
        qCVec3 expectedPosition;
        const char* error; // logged, null: nothing
    } const kCases[] = {
        {"nothing picked", qSEntityCpnt3dNodeAttachMode::LocalAttach, nullptr, "", false, EntityNode, false, {12, 0, 0}, nullptr},
        {"another node component", qSEntityCpnt3dNodeAttachMode::LocalAttach, "Other", "", false, OtherNode, false, {12, 2, 0}, nullptr},
        {"a part the component lacks", qSEntityCpnt3dNodeAttachMode::LocalAttach, "Other", "Hand", false, OtherNode, false, {12, 2, 0}, nullptr},
        {"a component without a node", qSEntityCpnt3dNodeAttachMode::LocalAttach, "Journal", "", false, EntityNode, false, {12, 0, 0}, nullptr},
        {"itself", qSEntityCpnt3dNodeAttachMode::LocalAttach, "Node", "", false, EntityNode, false, {12, 0, 0}, "own parent"},
        {"updated every frame", qSEntityCpnt3dNodeAttachMode::LocalAttach, nullptr, "", true, EntityNode, true, {12, 0, 0}, nullptr},
        // The locator's position node is the entity's node, with no offset of its own.
        {"world attach", qSEntityCpnt3dNodeAttachMode::WorldAttach, "Other", "", false, SceneRoot, true, {10, 0, 0}, nullptr},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // The same settings objects serve every case, so each varied field is written on every
        // pass. One left out would keep the previous case's value.
        m_pNode->m_eAttachMode = c.mode;
        m_pNode->m_oParent.m_oCpnt.m_oMainId.SetNameString(qCTString<qChar>(c.parent ? c.parent : ""));
        if (!c.parent)
            m_pNode->m_oParent.m_oCpnt.m_oMainId.m_uId = 0;
        m_pNode->m_oParent.m_sNodeName.Assign(qCTStringRef<qChar>(c.nodeName));
        m_pNode->m_bUpdateEveryFrame = c.everyFrame;
        // Must exist before Spawn, because the attachment error is logged during activation.
        CLogCapture log;
        qCEntityCpnt3dNode* node = Spawn();
        ASSERT_TRUE(node->IsActive());
        // Rebuilt for each case, since every Spawn creates new nodes for the entity and for
        // "Other".
        qI3dGraphNode* const parents[] = {&m_pEntity->GetNode(), &Other()->GetNode(), &m_oScene.GetSceneGraph().GetRoot()};
        EXPECT_EQ(node->GetNode().GetParent(), parents[c.expectedParent]);
        EXPECT_EQ(m_pEntity->GetNode().GetParent(), &m_oScene.GetSceneGraph().GetRoot());
        EXPECT_TRUE(node->GetNode().IsInSceneGraph());
        EXPECT_EQ(node->GetSceneRoot(), &m_oScene.GetSceneGraph().GetRoot());
        EXPECT_EQ(node->IsPhaseRegistered(EntityPhase_PostUpdate), c.inPostUpdate);
        // No graph run comes before this: activation alone must leave the world matrix up to date.
        ExpectVec(node->GetNode().GetWorldMatrix().GetTranslation(), c.expectedPosition);
        ExpectVec(m_oLog.m_av[0], c.expectedPosition);
        // Where an error is expected, its text must appear. Elsewhere the check is reversed, and
        // no error mentioning "3D node" may appear.
        EXPECT_EQ(c.error != nullptr, log.Contains(c.error ? c.error : "3D node", qSLogLevel::Error)) << log.Text();

        // Leaving the scene must undo the attachment while the entity still exists, so the checks
        // come before the entity is destroyed.
        m_pEntity->LeaveScene();
        EXPECT_FALSE(m_pEntity->GetNode().IsInSceneGraph());
        EXPECT_FALSE(node->IsPhaseRegistered(EntityPhase_PostUpdate));
        EXPECT_EQ(node->GetNode().GetParent(), nullptr);
        EXPECT_FALSE(node->GetNode().IsInSceneGraph());
        EXPECT_EQ(node->GetSceneRoot(), nullptr);
        m_pEntity.reset();
    }
}

TEST_F(EntityCpnt3dNodeTest, LocalNodeFollowsItsParentAndRepublishesOnOffsetChanges)
{
    m_pNode->m_oParent.m_oCpnt.m_oMainId.SetNameString("Other"_qs);
    qCEntityCpnt3dNode* node = Spawn();
    EXPECT_EQ(m_oLog.m_au[0], 1u);

    // Moving the entity moves the node at the graph's step, with no new values.
    m_pEntity->SetPosition(qCVec3(20.0f, 0.0f, 0.0f), "");
    // The move reaches the child only as a change of its parent's matrix: 20 + 2 = 22. The
    // component does not recompute anything, so the publication count stays at 1.
    RunGraph();
    ExpectVec(node->GetNode().GetWorldMatrix().GetTranslation(), {22, 2, 0});
    EXPECT_EQ(m_oLog.m_au[0], 1u);

    // A picked offset value recomputes the node at once and publishes.
    m_pGlobals->SetValue(kOffsetX, qCEntityValueUnion(3.0f));
    EXPECT_EQ(m_oLog.m_au[0], 2u);
    // The new offset counts in axes of length 2: 20 + 3 * 2 = 26.
    ExpectVec(m_oLog.m_av[0], {26, 2, 0});
    // So does the parent's offset for the parent, and the child follows through the graph.
    m_pGlobals->SetValue(kOtherOffsetY, qCEntityValueUnion(0.0f));
    ExpectVec(node->GetNode().GetWorldMatrix().GetTranslation(), {26, 0, 0});

    qCMatrix4 inEntity;
    // The result is in the entity's own frame, so neither its position nor its scale enters: x is
    // 3, not 6.
    node->ComputeMatrixInEntity(inEntity);
    ExpectVec(inEntity.GetTranslation(), {3, 0, 0});

    // Inactive, the node stays where it was.
    node->Deactivate();
    m_pGlobals->SetValue(kOffsetX, qCEntityValueUnion(5.0f));
    // An unchanged count shows that the inactive component no longer answers to its offset value.
    EXPECT_EQ(m_oLog.m_au[0], 2u);
}

TEST_F(EntityCpnt3dNodeTest, NodeOnABoneFollowsItsPoseEveryFrame)
{
    auto* bone = new CBoneNodeCpntSettings();
    bone->m_oName.SetNameString("Other"_qs);
    bone->m_bInitiallyActive = true;
    // Replaces the settings made in SetUp, and with them the y offset taken from a global value.
    // That is why the positions below have y = 0.
    m_pOther.reset(bone);
    m_pNode->m_oParent.m_oCpnt.m_oMainId.SetNameString("Other"_qs);
    m_pNode->m_oParent.m_sNodeName.Assign("Bone"_qs);
    CBoneNodeCpnt::s_mBone.SetIdentity();
    CBoneNodeCpnt::s_mBone.SetTranslation(qCVec3(0.0f, 0.0f, 1.0f));
    qCEntityCpnt3dNode* node = Spawn();
    EXPECT_EQ(node->GetNode().GetParent(), &Other()->GetNode());
    // The graph parent is the component's node, not the bone, so a graph run cannot bring in pose
    // changes. The phase registration is what keeps the node on the bone.
    EXPECT_TRUE(node->IsPhaseRegistered(EntityPhase_PostUpdate));
    // The offset, then the bone, in the frame of Other's node (at the origin, axes of length 2).
    ExpectVec(m_oLog.m_av[0], {12, 0, 2});

    CBoneNodeCpnt::s_mBone.SetTranslation(qCVec3(0.0f, 0.0f, 3.0f));
    // Nothing announces a change of pose, so the new matrix is read only when this phase runs. The
    // bone's z of 3 then gives 3 * 2 = 6.
    m_oHost.RunPhase(EntityPhase_PostUpdate, 0.02f);
    ExpectVec(m_oLog.m_av[0], {12, 0, 6});
}

TEST_F(EntityCpnt3dNodeTest, WorldAttachedNodeFollowsItsLocatorTarget)
{
    // In this mode the locator alone decides the place. The node's own x offset of 1 stays unused,
    // which is why x is 10 below and not 12.
    m_pNode->m_eAttachMode = qSEntityCpnt3dNodeAttachMode::WorldAttach;
    m_pNode->m_oLocator.m_oPositionNode.m_oCpnt.m_oMainId.SetNameString("Other"_qs);
    m_pNode->m_oLocator.m_oOffset.m_aoValues[P::PositionZ].m_oDefault.SetFloat(1.0f);
    qCEntityCpnt3dNode* node = Spawn();
    // Other's node is at (10, 2, 0) with axes of length 2; the locator's offset is in its axes.
    EXPECT_EQ(node->GetLocator().GetSettings(), &m_pNode->m_oLocator);
    ExpectVec(m_oLog.m_av[0], {10, 2, 2});

    // Two changes are made before one phase run. The target's y becomes 3 * 2 = 6 and the entity's
    // x becomes 0.
    m_pGlobals->SetValue(kOtherOffsetY, qCEntityValueUnion(3.0f));
    m_pEntity->SetPosition(qCVec3(0.0f, 0.0f, 0.0f), "");
    m_oHost.RunPhase(EntityPhase_PostUpdate, 0.02f);
    ExpectVec(m_oLog.m_av[0], {0, 6, 2});
    ExpectVec(node->GetNode().GetWorldMatrix().GetTranslation(), {0, 6, 2});
    // One publication came from activation and one from the phase. Neither the value change nor
    // the move published anything by itself.
    EXPECT_EQ(m_oLog.m_au[0], 2u);
}

TEST_F(EntityCpnt3dNodeTest, VisibilityValueAndEntityNodeEnableTheNode)
{
    m_pNode->m_oVisibility.SetGlobalSource(kVisible);
    // Set before the spawn, so activation has to read the current value instead of waiting for a
    // change.
    m_pGlobals->SetValue(kVisible, qCEntityValueUnion(false));
    qCEntityCpnt3dNode* node = Spawn();
    const qI3dGraphNode& graphNode = node->GetNode();
    EXPECT_FALSE(graphNode.IsEnabled());

    m_pGlobals->SetValue(kVisible, qCEntityValueUnion(true));
    EXPECT_TRUE(graphNode.IsEnabled());
    EXPECT_TRUE(graphNode.IsActive());
    // The node is enabled only while the component is active, the visibility value is true and the
    // entity's node is enabled. Here the value stays true and the entity alone switches it off and
    // on.
    m_pEntity->SetNodeEnabled(false);
    EXPECT_FALSE(graphNode.IsEnabled());
    m_pEntity->SetNodeEnabled(true);
    EXPECT_TRUE(graphNode.IsEnabled());

    // Taken while the component is active, so the check after deactivation proves that exactly one
    // listener was removed.
    const u32 listeners = m_pEntity->m_vEnabledListeners.GetCount();
    node->Deactivate();
    EXPECT_FALSE(graphNode.IsEnabled());
    EXPECT_EQ(m_pEntity->m_vEnabledListeners.GetCount(), listeners - 1);
    // After deactivation, neither the entity nor the visibility value may bring the node back.
    m_pEntity->SetNodeEnabled(true);
    m_pGlobals->SetValue(kVisible, qCEntityValueUnion(true));
    EXPECT_FALSE(graphNode.IsEnabled());
}

TEST_F(EntityCpnt3dNodeTest, PublishedFacing)
{
    // Forward keeps the axis length of 2, while the horizontal direction has length 1. Straight up
    // or down has no horizontal part to normalize, and the expected result is then (0, 0, 1). A
    // quarter turn is not exact in floats, so a tiny remainder can be left and must still count as
    // none.
    struct SCase
    {
        const char* name;
        qCVec3 rotation; // offset Euler angles
        qCVec3 forward, horizontal;
    } const kCases[] = {
        {"unrotated", {0, 0, 0}, {0, 0, 2}, {0, 0, 1}},
        {"turned", {0, 0.5f * 3.14159265f, 0}, {2, 0, 0}, {1, 0, 0}},
        {"facing up", {-0.5f * 3.14159265f, 0, 0}, {0, 2, 0}, {0, 0, 1}},
        {"facing down", {0.5f * 3.14159265f, 0, 0}, {0, -2, 0}, {0, 0, 1}},
    };
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Relies on the three rotation entries following each other from RotationX, in the same
        // order as the vector's components.
        for (u32 i = 0; i < 3; ++i)
            m_pNode->m_oOffset.m_aoValues[P::RotationX + i].m_oDefault.SetFloat((&c.rotation.m_fX)[i]);
        Spawn();
        qCVec3 forward = m_oLog.m_av[1];
        // The sign of the vertical axis depends on the rotation convention: only its direction counts.
        EXPECT_NEAR(std::fabs(forward.m_fY), std::fabs(c.forward.m_fY), 1e-4f);
        ExpectVec(m_oLog.m_av[2], c.horizontal);
        m_pEntity.reset();
    }
}

TEST(EntityCpnt3dNodeStoredForm, RoundTripOlderVersionsAndBadAttachMode)
{
    EnsureMetaStarted();
    qCEntityCpnt3dNodeSettings source;
    source.m_eAttachMode = qSEntityCpnt3dNodeAttachMode::WorldAttach;
    source.m_oParent.m_oCpnt.m_oMainId.SetNameString("Body"_qs);
    source.m_oParent.m_sNodeName.Assign("Hand"_qs);
    source.m_oOffset.m_aoValues[P::PositionY].m_oDefault.SetFloat(2.5f);
    source.m_oLocator.m_ePositionOverride = qSEntityLocatorPositionOverride::WorldDecalValue;
    source.m_oVisibility.m_oDefault.SetBool(false);
    source.m_bUpdateEveryFrame = true;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&source, "Root"));

    // The attach mode follows the base part, as many records as plain component settings write.
    CRecords baseRecords;
    CJournalCpntSettings plain;
    CRecordingSaver baseSaver(baseRecords);
    ASSERT_TRUE(baseSaver.SerializeRoot(&plain, "Root"));
    // Plain settings write just the base part, so their record count is the index of the first
    // record after it. The assertions below stop the test if that record is not the attach mode,
    // stored as 1 for WorldAttach.
    const size_t modeAt = baseRecords.size();
    ASSERT_LT(modeAt, records.size());
    ASSERT_EQ(records[modeAt].m_cKind, 'I');
    ASSERT_EQ(records[modeAt].m_iValue, 1);

    // The source holds WorldAttach and true, so LocalAttach and false can come only from defaults.
    // Minor version 2 lacks the every-frame flag, and 0 lacks the attach mode as well.
    struct SCase
    {
        u16 version;
        qSEntityCpnt3dNodeAttachMode::EType mode;
        bool everyFrame;
    } const kCases[] = {{3, qSEntityCpnt3dNodeAttachMode::WorldAttach, true},
                        {2, qSEntityCpnt3dNodeAttachMode::WorldAttach, false},
                        {0, qSEntityCpnt3dNodeAttachMode::LocalAttach, false}};
    for (const SCase& c : kCases)
    {
        SCOPED_TRACE(c.version);
        CRecords stored = records;
        if (c.version < 3)
            stored.erase(stored.end() - 1); // written last: the update-every-frame flag
        if (c.version < 1)
            stored.erase(stored.begin() + ptrdiff_t(modeAt));
        CRecordingLoader loader(stored);
        // Must agree with the records removed above, since the version tells the reader which
        // fields to expect.
        loader.m_FileVersions[qCEntityCpnt3dNodeSettings::kTypeId] = {1, c.version};
        qCEntityCpnt3dNodeSettings read;
        ASSERT_TRUE(loader.SerializeRoot(&read, "Root"));
        EXPECT_EQ(read.m_eAttachMode, c.mode);
        EXPECT_EQ(read.m_oParent.m_oCpnt.m_oMainId.GetId(), source.m_oParent.m_oCpnt.m_oMainId.GetId());
        EXPECT_EQ(read.m_oParent.m_sNodeName, source.m_oParent.m_sNodeName);
        EXPECT_EQ(read.m_oOffset.GetDefault(P::PositionY), 2.5f);
        EXPECT_EQ(read.m_oLocator.m_ePositionOverride, qSEntityLocatorPositionOverride::WorldDecalValue);
        EXPECT_FALSE(read.m_oVisibility.m_oDefault.GetBool());
        EXPECT_EQ(read.m_bUpdateEveryFrame, c.everyFrame);
        // The contained pickers belong to the settings read.
        EXPECT_EQ(read.m_oVisibility.GetOwner(), &read);
        EXPECT_EQ(read.m_oParent.m_oCpnt.m_pOwner, &read);
    }

    CRecords bad = records;
    // One past the stored value of WorldAttach. Loading has to fail instead of producing a mode
    // outside the enumeration.
    bad[modeAt].m_iValue = 2;
    CRecordingLoader loader(bad);
    qCEntityCpnt3dNodeSettings read;
    EXPECT_FALSE(loader.SerializeRoot(&read, "Root"));
}
