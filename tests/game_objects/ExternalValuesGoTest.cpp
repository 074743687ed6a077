/*
 * Checks an object that writes stored member values into a target object found by path. Its value
 * set has its own values plus the sets of parent objects, also found by path, and the first source
 * that gives a member wins. The fixture puts a target and a values object into a level and starts
 * the game; tests then set paths as a tool would, apply, and read the target's integers. Resolving
 * paths depends on being in a scene, so several tests use an object outside one. The rest covers
 * saving and loading, including older data, and access through reflection.
 */
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_objects/ExternalValuesGo.h"
#include "game_objects/PosRotGo.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinaryTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Three members to fill, on a base class, a derived one, one derived further and an unrelated one.
class qCValuesBaseGo : public qCDynPosRotGo
{
    Q_META_CLASS(qCValuesBaseGo, 0x7E5C6D60u)

public:
    // These ids connect the pieces: Fill registers the members under them, IntValue looks the
    // fields up by them, and the Parent helper takes them as keys.
    static constexpr u32 kA = 0x7E5C6D61u, kB = 0x7E5C6D62u, kC = 0x7E5C6D63u;
    static void Fill(qIMetaClass* meta)
    {
        RegisterMetaAttribute<qCValuesBaseGo, &qCValuesBaseGo::m_iA>(meta, kA, "m_iA"_qs);
        RegisterMetaAttribute<qCValuesBaseGo, &qCValuesBaseGo::m_iB>(meta, kB, "m_iB"_qs);
        RegisterMetaAttribute<qCValuesBaseGo, &qCValuesBaseGo::m_iC>(meta, kC, "m_iC"_qs);
    }
    i32 m_iA = 0;
    i32 m_iB = 0;
    i32 m_iC = 0;
};
// Fill is handed over as the callback that registers the three members. The classes below pass
// null because they declare no members of their own.
Q_META_CLASS_REGISTER(qCValuesBaseGo, qCDynPosRotGo, MetaClassOption_NoCopy, &qCValuesBaseGo::Fill)

class qCValuesDerivedGo : public qCValuesBaseGo
{
    Q_META_CLASS(qCValuesDerivedGo, 0x7E5C6D64u)
};
Q_META_CLASS_REGISTER(qCValuesDerivedGo, qCValuesBaseGo, MetaClassOption_NoCopy, nullptr)

class qCValuesFurtherGo : public qCValuesDerivedGo
{
    Q_META_CLASS(qCValuesFurtherGo, 0x7E5C6D65u)
};
Q_META_CLASS_REGISTER(qCValuesFurtherGo, qCValuesDerivedGo, MetaClassOption_NoCopy, nullptr)

class qCValuesOtherGo : public qCDynPosRotGo
{
    Q_META_CLASS(qCValuesOtherGo, 0x7E5C6D66u)
};
// Derives from qCDynPosRotGo directly, so it is neither a base of the target's class nor derived
// from it. Values stored for it must not reach the target.
Q_META_CLASS_REGISTER(qCValuesOtherGo, qCDynPosRotGo, MetaClassOption_NoCopy, nullptr)

namespace
{
using ParentPtr = qCExternalValuesGo::ParentPtr;

// An owned value of an i32 member of qCValuesBaseGo.
qCExternalValue* IntValue(u32 fieldId, i32 value)
{
    auto* field = dynamic_cast<qIMetaField*>(qCValuesBaseGo::GetStaticMetaClass()->FindMemberById(fieldId, true));
    EXPECT_NE(field, nullptr);
    auto* result = new qCExternalValue;
    // The field has to be set before the value is written: the next line dereferences a typed
    // pointer into the variant, which must hold an i32 by then.
    result->SetField(field);
    *result->m_oValue.GetValueAs<i32>() = value;
    return result;
}

// Fills in nothing but the path. Owner and target class are supplied when the list is given to an
// object, which a later test checks for every entry.
qCExternalValuesGo::Parents Paths(std::initializer_list<const char*> paths)
{
    qCExternalValuesGo::Parents parents;
    for (const char* path : paths)
        parents.AppendDefault()->SetPath(qCTStringRef<qChar>(path));
    return parents;
}

std::vector<std::string> PathsOf(const qCExternalValuesGo& object)
{
    std::vector<std::string> out;
    // An empty path is turned into "" by hand, so that no std::string is built from whatever CStr
    // returns for it.
    for (const ParentPtr& parent : object._Ui_GetParents())
        out.emplace_back(parent.GetPath().IsEmpty() ? "" : parent.GetPath().CStr());
    return out;
}

// The level record and both objects are made anew for each test. Objects go into the level as raw
// pointers, and a test that takes one out again has to delete it.
class ExternalValuesGo : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        // The level comes first because Add puts objects into it. The game starts once target and
        // values object are present, so parents added inside a test join a running scene.
        m_pRecord = m_oScene.GetLevelSet().CreateEmptyLevel();
        m_pTarget = Add<qCValuesDerivedGo>("target");
        m_pValues = Add<qCExternalValuesGo>("values");
        m_oScene.StartGame();
    }
    void TearDown() override { m_oScene.StopGame(); }
    template <class T>
    T* Add(const char* name)
    {
        auto* object = new T;
        // The name is what paths such as "level:target" refer to, so it is set before the object
        // enters the level.
        object->SetName(qCTStringRef<qChar>(name));
        m_pRecord->m_oLevel.AddGameObject(object);
        return object;
    }
    // A parent in the scene whose values are for meta, with values {id, value}.
    qCExternalValuesGo* Parent(const char* name, const qIMetaClass* meta, std::initializer_list<std::pair<u32, i32>> values)
    {
        auto* parent = Add<qCExternalValuesGo>(name);
        // The class is set by hand, since these parents have no target of their own to take it
        // from.
        parent->m_oValueSet.SetClassId(meta->GetTypeId());
        for (const auto& [id, value] : values)
            parent->m_oValueSet.AddValue(IntValue(id, value));
        return parent;
    }
    void Target(qCExternalValuesGo& object, const char* path)
    {
        // The pointer carries just a path and has no owner; the object under test has to bind and
        // resolve it.
        qCTGoPtrImpl<qCGameObject> pointer;
        pointer.SetPath(qCTStringRef<qChar>(path));
        object._Ui_SetTargetPtr(pointer);
    }

    qCGameScene m_oScene;
    qCLevelRecord* m_pRecord = nullptr;
    qCValuesDerivedGo* m_pTarget = nullptr;
    qCExternalValuesGo* m_pValues = nullptr;
};

TEST_F(ExternalValuesGo, WithoutATargetNothingIsWrittenAndTheClassIsTheNullClass)
{
    // Never added to a level, unlike the fixture's objects, so its paths have no scene to be
    // looked up in.
    qCExternalValuesGo outside;
    EXPECT_STREQ(outside.GetTargetClassName().CStr(), "qCNullClass");
    EXPECT_STREQ(outside.GetTargetClassLabel().CStr(), "qCNullClass");
    CLogCapture log;
    outside._Ui_Apply();
    EXPECT_FALSE(log.Contains("Target is not resolved")) << "a diagnostic the user is not shown";

    // Not in a scene: the path is taken but nothing is held, so the class id stays.
    outside.m_oValueSet.AddValue(IntValue(qCValuesBaseGo::kA, 4));
    Target(outside, "level:target");
    // The class id comes from the object that was found, not from the path, so it remains 0 here.
    EXPECT_EQ(outside.m_oValueSet.GetClassId(), 0u);
    CLogCapture again;
    outside._Ui_Apply();
    EXPECT_FALSE(again.Contains("Target is not resolved")) << again.Text();
    // The value 4 for kA was waiting in the set, and a target of that name does exist in the
    // scene; still nothing may arrive there.
    EXPECT_EQ(m_pTarget->m_iA, 0);
}

TEST_F(ExternalValuesGo, OwnValuesWinThenParentsForTheTargetClassOrItsBasesInOrder)
{
    Target(*m_pValues, "level:target");
    ASSERT_EQ(m_pValues->GetTargetPtr().GetTarget(), m_pTarget);
    // Finding the target stamps its class on the value set. That class then decides which parents
    // count.
    EXPECT_EQ(m_pValues->m_oValueSet.GetClassId(), qCValuesDerivedGo::kTypeId);
    EXPECT_STREQ(m_pValues->GetTargetClassName().CStr(), "qCValuesDerivedGo");
    m_pValues->m_oValueSet.AddValue(IntValue(qCValuesBaseGo::kA, 10));

    // The first two parents must be ignored, one for a class derived from the target's, one for an
    // unrelated class. Their values 70 and 80 for kC would show up at once if either were
    // included.
    Parent("further", qCValuesFurtherGo::GetStaticMetaClass(), {{qCValuesBaseGo::kC, 70}});
    Parent("other", qCValuesOtherGo::GetStaticMetaClass(), {{qCValuesBaseGo::kC, 80}});
    // The two valid parents overlap on purpose. With kA 10 of its own, the object must end with A
    // = 10 from itself, B = 1 from the first parent and C = 2 from the second, the only valid
    // source for C.
    Parent("first", qCValuesBaseGo::GetStaticMetaClass(), {{qCValuesBaseGo::kA, 1}, {qCValuesBaseGo::kB, 1}});
    Parent("second", qCValuesDerivedGo::GetStaticMetaClass(),
           {{qCValuesBaseGo::kA, 2}, {qCValuesBaseGo::kB, 2}, {qCValuesBaseGo::kC, 2}});
    CLogCapture log;
    // Eight paths go in and six remain: the second "level:first" and the second empty path are
    // dropped, and the rest keep the order of first appearance. The unknown "level:ghost" stays in
    // the list although nothing is found for it.
    m_pValues->_Ui_SetParents(
        Paths({"level:further", "level:first", "level:other", "level:ghost", "level:second", "level:first", "", ""}));
    EXPECT_EQ(PathsOf(*m_pValues),
              (std::vector<std::string>{"level:further", "level:first", "level:other", "level:ghost", "level:second", ""}));
    EXPECT_FALSE(log.Contains("Could not resolve parent")) << "a diagnostic the user is not shown";
    for (const ParentPtr& parent : m_pValues->_Ui_GetParents())
    {
        // The cast selects the owner base of the object, whose address need not equal that of the
        // whole object.
        EXPECT_EQ(parent.GetOwner(), static_cast<qIGoPtrOwner*>(m_pValues));
        EXPECT_EQ(parent.GetTargetClass(), qCExternalValuesGo::GetStaticMetaClass());
    }
    EXPECT_EQ(m_pValues->m_oValueSet.GetIncludedSets().GetCount(), 2u) << "first and second only";

    m_pValues->_Ui_Apply();
    EXPECT_EQ(m_pTarget->m_iA, 10) << "own value";
    EXPECT_EQ(m_pTarget->m_iB, 1) << "the first parent giving it";
    EXPECT_EQ(m_pTarget->m_iC, 2) << "neither the derived nor the unrelated class's values";

    // An empty path keeps the class; leaving the scene drops every pointer.
    Target(*m_pValues, "");
    EXPECT_EQ(m_pValues->m_oValueSet.GetClassId(), qCValuesDerivedGo::kTypeId);
    Target(*m_pValues, "level:target");
    // Called directly, so the object stays in its level. Targets are dropped but paths are kept,
    // which lets OnEnterScene find the same objects again.
    m_pValues->OnExitScene();
    EXPECT_EQ(m_pValues->GetTargetPtr().GetTarget(), nullptr);
    EXPECT_FALSE(m_pValues->GetTargetPtr().IsActive());
    for (const ParentPtr& parent : m_pValues->_Ui_GetParents())
        EXPECT_EQ(parent.GetTarget(), nullptr);
    m_pValues->OnEnterScene();
    EXPECT_EQ(m_pValues->GetTargetPtr().GetTarget(), m_pTarget);
    // Index 1 is "level:first", one of the paths with an object behind it.
    EXPECT_NE(m_pValues->_Ui_GetParents()[1].GetTarget(), nullptr);
}

TEST_F(ExternalValuesGo, AParentThatIsGoneLeavesNoSetBehind)
{
    Target(*m_pValues, "level:target");
    qCExternalValuesGo* parent = Parent("first", qCValuesBaseGo::GetStaticMetaClass(), {{qCValuesBaseGo::kB, 5}});
    m_pValues->_Ui_SetParents(Paths({"scene:first"}));
    ASSERT_EQ(m_pValues->m_oValueSet.GetIncludedSets().GetCount(), 1u);
    // Removal takes the parent out of the level without destroying it, hence the explicit delete.
    m_pRecord->m_oLevel.RemoveGameObject(parent);
    delete parent;
    // An included set is referred to by address, inside the parent just deleted. The entry
    // therefore has to be gone before Apply reads it; B staying 0 and not 5 shows that it was.
    m_pValues->OnSceneChanged();
    m_pValues->_Ui_Apply();
    EXPECT_EQ(m_pTarget->m_iB, 0);
    EXPECT_EQ(m_pValues->m_oValueSet.GetIncludedSets().GetCount(), 0u);
}

TEST_F(ExternalValuesGo, StoredFormKeepsParentsFromClassVersionOneOneOn)
{
    qCExternalValuesGo stored;
    // Set by hand because the target is not found outside a scene and so gives no class id.
    stored.m_oValueSet.SetClassId(qCValuesDerivedGo::kTypeId);
    stored.m_oValueSet.AddValue(IntValue(qCValuesBaseGo::kB, 6));
    Target(stored, "level:target");
    CLogCapture log; // the parents are not found outside a scene
    stored._Ui_SetParents(Paths({"level:b", "level:a"}));

    for (int text = 0; text < 2; ++text)
    {
        SCOPED_TRACE(text ? "text" : "binary");
        // A fresh object for each format, so nothing read in the text pass can come from the
        // binary one.
        qCExternalValuesGo back;
        if (text)
        {
            qCTString<qChar> image;
            ASSERT_TRUE(SaveObjectToTextString(&stored, image));
            ASSERT_TRUE(LoadObjectFromTextString(&back, image));
        }
        else
            ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(stored), back));
        EXPECT_EQ(back.m_oValueSet.GetClassId(), qCValuesDerivedGo::kTypeId);
        ASSERT_EQ(back.m_oValueSet.GetValues().GetCount(), 1u);
        EXPECT_EQ(*back.m_oValueSet.GetValues()[0]->m_oValue.GetValueAs<i32>(), 6);
        EXPECT_STREQ(back.GetTargetPtr().GetPath().CStr(), "level:target");
        EXPECT_EQ(PathsOf(back), (std::vector<std::string>{"level:b", "level:a"}));
        // Loaded pointers must belong to the object that was loaded, not to the one that was
        // saved.
        EXPECT_EQ(back._Ui_GetParents()[0].GetOwner(), static_cast<qIGoPtrOwner*>(&back));
        EXPECT_EQ(back.m_oValueSet.GetIncludedSets().GetCount(), 0u) << "loading rebuilds no inherited set";
    }

    // A parent count beyond the limit is refused.
    std::vector<u8> bytes = SaveBinaryBytes(stored);
    const std::string path = "level:target";
    // The target path is found first and the search for the count starts there, because the bytes
    // 2, 0, 0, 0 may also occur earlier in the image.
    auto at = std::search(bytes.begin(), bytes.end(), path.begin(), path.end());
    const std::vector<u8> count{2, 0, 0, 0};
    at = std::search(at, bytes.end(), count.begin(), count.end());
    ASSERT_NE(at, bytes.end());
    // The count is little-endian, so this changes its top byte: 2 becomes 0x40000002, or
    // 1073741826, far above the limit of 1000000.
    at[3] = 0x40;
    qCExternalValuesGo broken;
    {
        CLogCapture refused;
        EXPECT_FALSE(LoadBinaryBytes(bytes, broken));
        EXPECT_TRUE(refused.Contains("more than the 1000000 allowed")) << refused.Text();
    }

    // Class version 1.0 stops after the target: the parent records are not there.
    stored.m_oValueSet.Clear();
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeRoot(&stored, "Root"));
    // Guards the subtraction below: the size is unsigned and would wrap around on a shorter list.
    ASSERT_GT(records.size(), 5u);
    // One record for the count and two for each of the two parents make five.
    records.resize(records.size() - 5); // the count and two {version, path} pointers
    CRecordingLoader loader(records);
    // The loader now reports version 1.0 for this class. Reading parents regardless would run past
    // the end of the shortened records.
    loader.m_FileVersions[qCExternalValuesGo::kTypeId] = {1, 0};
    qCExternalValuesGo old;
    // Given a parent beforehand, so the empty list at the end proves that loading old data clears
    // the parents instead of leaving them alone.
    old._Ui_SetParents(Paths({"level:left"}));
    ASSERT_TRUE(loader.SerializeRoot(&old, "Root"));
    EXPECT_STREQ(old.GetTargetPtr().GetPath().CStr(), "level:target");
    EXPECT_TRUE(PathsOf(old).empty());
}

TEST_F(ExternalValuesGo, MembersAreReflectedInOrder)
{
    const qIMetaClass* meta = qCExternalValuesGo::GetStaticMetaClass();
    // 0x08658A8F is the target class name, 0x08658A91 the value set, 0x08658A93 the parents and
    // 0x08658A92 the apply command, as their uses in these tests show.
    const u32 ids[] = {0x08658A8Eu, 0x08658A8Fu, 0x08658A90u, 0x08658A91u, 0x08658A93u, 0x08658A92u};
    for (u32 id : ids)
        EXPECT_NE(meta->FindMemberById(id, false), nullptr) << std::hex << id;
    const qIMetaMember* apply = meta->FindMemberById(0x08658A92u, false);
    ASSERT_NE(apply, nullptr);
    EXPECT_TRUE(apply->HasFlags(MetaItem_Trait1)) << "a tool command";

    // Through reflection: the class name reads, the parents write.
    Target(*m_pValues, "level:target");
    qCVariant name;
    ASSERT_TRUE(dynamic_cast<const qIMetaField*>(meta->FindMemberById(0x08658A8Fu, false))->GetValue(m_pValues, name));
    ASSERT_NE(name.GetValueAs<qCTString<qChar>>(), nullptr);
    EXPECT_STREQ(name.GetValueAs<qCTString<qChar>>()->CStr(), "qCValuesDerivedGo");
    const auto* parents = dynamic_cast<const qIMetaField*>(meta->FindMemberById(0x08658A93u, false));
    ASSERT_NE(parents, nullptr);
    // The same path twice: one entry must remain, so a write through reflection has to drop
    // duplicates just as _Ui_SetParents does.
    qCExternalValuesGo::Parents given = Paths({"level:x", "level:x"});
    qCVariant value;
    // The variant takes the address of the list, together with the type the field expects, so the
    // list is declared first and outlives it.
    value.SetReference(&given, parents->GetValueType());
    CLogCapture log;
    EXPECT_TRUE(parents->SetValue(m_pValues, value));
    EXPECT_EQ(PathsOf(*m_pValues), (std::vector<std::string>{"level:x"}));
    // Reading them copies owner-bound pointers: still this object's, and copyable again.
    qCVariant read;
    ASSERT_TRUE(parents->GetValue(m_pValues, read));
    const auto* copied = read.GetValueAs<qCExternalValuesGo::Parents>();
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->GetCount(), 1u);
    EXPECT_STREQ((*copied)[0].GetPath().CStr(), "level:x");
    EXPECT_EQ((*copied)[0].GetOwner(), static_cast<qIGoPtrOwner*>(m_pValues));
    EXPECT_NE((*copied)[0].GetPlacementCopy(), nullptr);
    EXPECT_EQ((*copied)[0].GetTargetClass(), qCExternalValuesGo::GetStaticMetaClass());
}
TEST_F(ExternalValuesGo, TheValueSetIsAssignedThroughReflection)
{
    const auto* member =
        dynamic_cast<const qIMetaField*>(qCExternalValuesGo::GetStaticMetaClass()->FindMemberById(0x08658A91u, false));
    ASSERT_NE(member, nullptr);
    qCExternalValuesGo* parent = Parent("Parent", qCValuesDerivedGo::GetStaticMetaClass(), {});
    qCExternalValueSet given;
    // The type id of qCValuesDerivedGo, the same class the parent's set is for.
    given.SetClassId(0x7E5C6D64u);
    ASSERT_TRUE(given.AddIncludedSet(&parent->m_oValueSet));
    // The raw pointers are kept to compare identity later: assigning the set shares its value
    // objects and does not clone them.
    qCExternalValue* first = IntValue(qCValuesBaseGo::kA, 3);
    qCExternalValue* second = IntValue(qCValuesBaseGo::kB, 4);
    given.AddValue(first);
    given.AddValue(second);
    qCVariant value;
    value.SetReference(&given, member->GetValueType());
    CLogCapture log;
    EXPECT_TRUE(member->SetValue(m_pValues, value));
    EXPECT_FALSE(log.Contains({"cannot be assigned"}));
    const qCExternalValueSet& set = m_pValues->m_oValueSet;
    EXPECT_EQ(set.GetClassId(), 0x7E5C6D64u);
    ASSERT_EQ(set.GetParentSets().GetCount(), 1u);
    // The parent's set is likewise taken over by address, so both value sets now refer to the same
    // one.
    EXPECT_EQ(set.GetParentSets()[0], &parent->m_oValueSet);
    ASSERT_EQ(set.GetValues().GetCount(), 2u);
    EXPECT_EQ(set.GetValues()[0], first);
    EXPECT_EQ(set.GetValues()[1], second);
    // Two holders: the set built here and the one it was assigned to.
    EXPECT_EQ(first->GetSetHoldCount(), 2u);
}

} // namespace
