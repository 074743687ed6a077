/*
 * Checks how a group of visual effect settings creates effects in a pool and drives them through
 * it. The recording effect appends a word to gCalls at its callbacks, so comparing that list
 * proves both which calls came and in what order. Control runs from an entry's
 * GetRuntimeMetaClass, through the group's SyncRuntimePool, which fills the pool, to the pool's
 * calls for node, scene, stopping and walking. gCalls is shared by the whole file, so the fixture
 * empties it before each test, and tests empty it again between steps.
 */
#include "effects/framework/VisualEffect.h"

#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "meta/RegisteredClassTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> gCalls;

// A null node gets its own word, so an attach with no node cannot pass for a real one.
class CRecEffect : public qIVisualEffect
{
    Q_META_CLASS(CRecEffect, 0x7E5C5201u)

public:
    void Attach(qI3dGraphNode* node) override { gCalls.push_back(node ? "attach" : "attach null"); }
    void Detach() override { gCalls.push_back("detach"); }
    void SetScene(qIGameScene*) override { gCalls.push_back("scene"); }
    void Stop(bool immediate) override { gCalls.push_back(immediate ? "stop now" : "stop"); }
    bool IsAlive() const override { return m_bAlive; }
    bool m_bAlive = false;

protected:
    void _ApplySettings(qIRsSettings*) override { gCalls.push_back("apply"); }
};

// Ends every walk at itself, as the sound and shake kinds do.
class CEndWalkEffect : public qIVisualEffect
{
    Q_META_CLASS(CEndWalkEffect, 0x7E5C5202u)

public:
    bool Traverse(qIRsRuntimeTraverser&) override { return false; }
};

// CBoxSetting inherits the runtime class named here, so its effects are recording effects too.
// ComputeBounds leaves the caller's box untouched, which makes this the entry without a volume in
// the bounds test.
class CRecSetting : public qIVisualEffectSetting
{
    Q_META_CLASS(CRecSetting, 0x7E5C5203u)

public:
    qIMetaClass* GetRuntimeMetaClass() const override { return CRecEffect::GetStaticMetaClass(); }
    void DebugDraw(const qCMatrix4&, qCImRenderer&, const qSGoDebugDrawParams&) override {}
    void ComputeBounds(const qCMatrix4&, qCOBox3&) const override {}
};

// Its effect returns false from Traverse without calling Visit, so a walk that meets it stops
// there and counts nothing for it.
class CEndWalkSetting : public CRecSetting
{
    Q_META_CLASS(CEndWalkSetting, 0x7E5C5204u)

public:
    qIMetaClass* GetRuntimeMetaClass() const override { return CEndWalkEffect::GetStaticMetaClass(); }
};

// Answers its box under the caller's matrix.
class CBoxSetting : public CRecSetting
{
    Q_META_CLASS(CBoxSetting, 0x7E5C5205u)

public:
    explicit CBoxSetting(const qCBox3& box = qCBox3()) : m_oBox(box) {}
    void ComputeBounds(const qCMatrix4& transform, qCOBox3& out) const override { out = qCOBox3(transform, m_oBox); }
    qCBox3 m_oBox;
};

// Returns true from every visit, so a walk that yields false must have been ended by an effect and
// not by this visitor.
class CVisitCount : public qIRsRuntimeTraverser
{
public:
    bool Visit(qIRsRuntime*) override
    {
        ++m_iVisits;
        return true;
    }
    int m_iVisits = 0;
};
} // namespace

// The second argument is the direct base: CEndWalkSetting and CBoxSetting hang under CRecSetting,
// which in turn hangs under qIVisualEffectSetting.
Q_META_CLASS_REGISTER(CRecEffect, qIVisualEffect, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(CEndWalkEffect, qIVisualEffect, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(CRecSetting, qIVisualEffectSetting, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CEndWalkSetting, CRecSetting, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CBoxSetting, CRecSetting, MetaClassOption_NoCopy, nullptr)

namespace
{
class VisualEffectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        gCalls.clear();
    }
};

TEST_F(VisualEffectTest, ClassesAreRegistered)
{
    struct SRow
    {
        qSExpectedClass m_oClass;
        bool m_bAbstract;
    };
    // The {1, 1} of qIVisualEffectSetting is the same version that the stored-name test looks for
    // in the text as "(1.1)"; raising it means changing both places.
    const SRow rows[] = {
        {{"qIVisualEffect", 0x081D3E85u, "qIRsRuntime", {}, nullptr}, false},
        {{"qIVisualEffectSetting", 0x081D3E2Au, "qIRsSettings", {1, 1}, nullptr}, true},
        {{"qCVisualEffectSettings", 0x081D3E4Du, "qIRsSettingsGroup", {}, "Visual effect"}, false},
    };
    for (const SRow& row : rows)
    {
        const qIMetaClass* meta = FindMetaClassById(row.m_oClass.m_uTypeId, false);
        ExpectRegisteredClass(meta, row.m_oClass);
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(meta->IsAbstract(), row.m_bAbstract);
    }
    // A plain effect is a valid effect that does nothing; copies follow the same settings.
    auto* plain = static_cast<qIVisualEffect*>(qIVisualEffect::GetStaticMetaClass()->CreateInstance());
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->IsAlive());
    CVisitCount visits;
    EXPECT_TRUE(plain->Traverse(visits));
    EXPECT_EQ(visits.m_iVisits, 1);
    DisposeRsObject(plain);
    qCVisualEffectSettings group;
    EXPECT_EQ(group.GetSettingsMetaClass(), qIVisualEffectSetting::GetStaticMetaClass());
}

TEST_F(VisualEffectTest, PoolAttachesAndGivesTheSceneToEffectsAsTheyJoinAndLeave)
{
    qCVisualEffectSettings group;
    group.AddSettings(new CRecSetting);
    {
        // No node, no scene: made and applied, nothing attached.
        qCVisualEffectRtPool pool;
        group.SyncRuntimePool(pool);
        EXPECT_EQ(gCalls, std::vector<std::string>{"apply"});
        gCalls.clear();
        pool.DetachEffects();
        EXPECT_EQ(gCalls, std::vector<std::string>{"detach"});
        EXPECT_EQ(pool.GetNode(), nullptr);
        gCalls.clear();
    }
    EXPECT_TRUE(gCalls.empty()); // destroyed without node: not detached

    // The recording effect compares the node with null and ignores the scene, so invented
    // addresses will do as long as nothing on the way dereferences them.
    auto* node = reinterpret_cast<qI3dGraphNode*>(0x10);
    auto* scene = reinterpret_cast<qIGameScene*>(0x20);
    qCVisualEffectRtPool pool;
    // Node and scene are given while the pool is still empty. It has to remember them and pass
    // them to the effect made by the later sync, after the settings were applied.
    pool.AttachEffects(node);
    pool.SetEffectsScene(scene);
    group.SyncRuntimePool(pool);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"apply", "attach", "scene"}));
    gCalls.clear();
    pool.StopEffects(false);
    pool.StopEffects(true);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"stop", "stop now"}));
    gCalls.clear();
    // Removing the entry alone is not expected to touch the effect; the next sync finds no entry
    // for it and lets it go, detaching it because the pool has a node.
    group.RemoveSettings(group.GetSettings(0));
    group.SyncRuntimePool(pool);
    EXPECT_EQ(gCalls, std::vector<std::string>{"detach"});
}

// One entry answers for the list; several are united as boxes each under its own matrix, a union
// still all zero (an entry without a volume) giving way to the next box; none is empty.
TEST_F(VisualEffectTest, TheListsBoundsAreItsOneEntrysOrTheUnionOfItsEntries)
{
    qCMatrix4 at;
    at.SetTranslation(qCVec3(10.0f, 0.0f, 0.0f));
    qCOBox3 out;

    qCVisualEffectSettings none;
    none.ComputeBounds(at, out);
    // An empty list yields an inverted box, minimum above maximum, so a later union with any real
    // box gives just that box instead of pulling in the origin.
    EXPECT_EQ(out.m_b3Box.m_v3Min, qCVec3(3.4028235e38f, 3.4028235e38f, 3.4028235e38f));
    EXPECT_EQ(out.m_b3Box.m_v3Max, qCVec3(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f));

    qCVisualEffectSettings one;
    one.AddSettings(new CBoxSetting(qCBox3(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f)));
    one.ComputeBounds(at, out);
    // With one entry the box stays in the entry's own space and the matrix carries the shift of
    // 10.
    EXPECT_EQ(out.m_m4Transform.GetTranslation(), qCVec3(10.0f, 0.0f, 0.0f));
    EXPECT_EQ(out.m_b3Box.m_v3Min, qCVec3(-1.0f, -1.0f, -1.0f));
    EXPECT_EQ(out.m_b3Box.m_v3Max, qCVec3(1.0f, 1.0f, 1.0f));

    qCVisualEffectSettings several;
    several.AddSettings(new CRecSetting); // leaves the zero box at the identity
    several.AddSettings(new CBoxSetting(qCBox3(1.0f, 1.0f, 1.0f, 2.0f, 2.0f, 2.0f)));
    several.AddSettings(new CBoxSetting(qCBox3(-3.0f, 0.0f, 0.0f, -2.0f, 1.0f, 1.0f)));
    several.ComputeBounds(at, out);
    // The union is taken in world space, so its matrix is the identity. In x, 1..2 moves to 11..12
    // and -3..-2 to 7..8, giving 7..12. Had the zero box counted, the minimum x would be 0.
    EXPECT_EQ(out.m_m4Transform.GetTranslation(), qCVec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(out.m_b3Box.m_v3Min, qCVec3(7.0f, 0.0f, 0.0f));
    EXPECT_EQ(out.m_b3Box.m_v3Max, qCVec3(12.0f, 2.0f, 2.0f));
}

TEST_F(VisualEffectTest, WalksEndAtKindsThatEndThemAndAlivenessIsAnyEffects)
{
    qCVisualEffectRtPool pool;
    EXPECT_FALSE(pool.IsAnyEffectAlive());
    CVisitCount empty;
    EXPECT_TRUE(pool.TraverseEffects(empty));

    qCVisualEffectSettings group;
    // The ending kind comes first, so the two recording effects behind it must stay unvisited.
    group.AddSettings(new CEndWalkSetting);
    group.AddSettings(new CRecSetting);
    group.AddSettings(new CRecSetting);
    group.SyncRuntimePool(pool);
    CVisitCount visits;
    EXPECT_FALSE(pool.TraverseEffects(visits));
    EXPECT_EQ(visits.m_iVisits, 0);

    EXPECT_FALSE(pool.IsAnyEffectAlive());
    // The last of three effects is the one set alive, so the pool has to look past the first. The
    // cast holds because entry 2 is a CRecSetting.
    static_cast<CRecEffect*>(pool.GetRuntime(2))->m_bAlive = true;
    EXPECT_TRUE(pool.IsAnyEffectAlive());
}

TEST_F(VisualEffectTest, TheNameIsStoredFromVersionOneOneAndIsTheLabel)
{
    CRecSetting named;
    named.m_sName = "Flash"_qs;
    qCTString<qChar> label;
    named.GetClassLabel(label);
    EXPECT_EQ(Str(label), "Flash");
    CRecSetting unnamed;
    // The label still holds "Flash" here, so this also shows that an empty name overwrites old
    // text.
    unnamed.GetClassLabel(label);
    EXPECT_EQ(Str(label), "");

    ExpectByteIdenticalRoundTrips<CRecSetting>([](CRecSetting& made) { made.m_sName = "Flash"_qs; });
    std::string text = SaveAsText(named);
    CRecSetting back;
    ASSERT_TRUE(LoadFromText(back, text));
    EXPECT_EQ(Str(back.m_sName), "Flash");

    // A file that recorded the class as 1.0 has no name: nothing is read for it.
    std::string oldText = SaveAsText(named);
    const size_t at = oldText.find("qIVisualEffectSetting");
    ASSERT_NE(at, std::string::npos) << oldText;
    // The search starts at the class name so that an equal version belonging to an earlier class
    // is not changed instead.
    const size_t version = oldText.find("(1.1)", at);
    ASSERT_NE(version, std::string::npos) << oldText;
    oldText.replace(version, 5, "(1.0)");
    const size_t name = oldText.find("s|=Flash\n");
    ASSERT_NE(name, std::string::npos) << oldText;
    // Nine characters: the three of "s|=", the five of "Flash" and the newline. The name has to go
    // along with the version, since a 1.0 reader does not expect it.
    oldText.erase(name, 9);
    CRecSetting old;
    ASSERT_TRUE(LoadFromText(old, oldText)) << oldText;
    EXPECT_EQ(Str(old.m_sName), "");
}
} // namespace
