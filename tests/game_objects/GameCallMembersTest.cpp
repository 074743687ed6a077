/*
 * Checks four things around game calls: the reflected ids and types of their members, the lower
 * bound of delays and weights, the streaming of fixed pointer arrays, and the way a pointer's path
 * turns into a context and a target. The two array holders stream the same member at different
 * lengths, so text saved from one can be renamed and read into the other. The fixture starts the
 * meta system once, before the first lookup. The last test builds a scene of two levels and
 * resolves contexts from a call through its signal to the game object owning the signal.
 */
#include "game_framework/BuiltinGameCalls.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameScene.h"
#include "game_framework/GameVariable.h"
#include "game_framework/LevelIdentifier.h"
#include "game_framework/SceneLevelSet.h"
#include "game_objects/BuiltinGameCallsGo.h"
#include "game_objects/GoDelegate.h"
#include "game_objects/GoPtrList.h"
#include "game_objects/PosRotGo.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/ObjectBinaryTestSupport.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A holder of a fixed array of pointers, streamed with the array's own length.
class qCPointerArrayHolder : public qISerializable, public qCGoPtrOwnerRelay
{
    Q_META_CLASS(qCPointerArrayHolder, 0x7E5C0730u)

public:
    // The base part goes first, and a failure there skips the array. qCLongPointerArrayHolder
    // streams in the same order, which lets one class read the other's body.
    bool Serialize(qISerializer& s) override { return qISerializable::Serialize(s) && SerializeArray(s, m_apTargets); }
    // Each element is constructed with this holder as its owner. The array test checks that a load
    // changes the paths but leaves that owner in place.
    qCTGoPtrImpl<qCGameObject> m_apTargets[3] = {{this, 3}, {this, 3}, {this, 3}};
};
Q_META_CLASS_REGISTER(qCPointerArrayHolder, qISerializable, MetaClassOption_NoCopy, nullptr)

// The same array one element longer.
class qCLongPointerArrayHolder : public qISerializable
{
    Q_META_CLASS(qCLongPointerArrayHolder, 0x7E5C0731u)

public:
    bool Serialize(qISerializer& s) override { return qISerializable::Serialize(s) && SerializeArray(s, m_apTargets); }
    // Default-constructed elements, without the owner that the shorter holder passes. The test
    // compares their paths.
    qCTGoPtrImpl<qCGameObject> m_apTargets[4];
};
Q_META_CLASS_REGISTER(qCLongPointerArrayHolder, qISerializable, MetaClassOption_NoCopy, nullptr)

namespace
{
class GameCallMembers : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite, since the tests look up classes and fields
    // through their meta objects.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// Each row finds a field by class and id, then compares its name and value type. The ids are
// literals, so a changed id makes the lookup fail here.
TEST_F(GameCallMembers, ReflectedMembersCarryTheirIdsAndTypes)
{
    struct SCase
    {
        const qIMetaClass* m_pClass;
        u32 m_uId;
        const char* m_pName;
        const qIMetaType* m_pType;
    };
    const SCase cases[] = {
        {qCConditionalGameCall::GetStaticMetaClass(), 8933, "m_oProbe", qCGameProbe::GetStaticMetaClass()},
        {qCConditionalGameCall::GetStaticMetaClass(), 8934, "m_oSignalSuccess", qCGameCallSignal::GetStaticMetaClass()},
        {qCConditionalGameCall::GetStaticMetaClass(), 8935, "m_oSignalFailure", qCGameCallSignal::GetStaticMetaClass()},
        {qCRandomGameCallEntry::GetStaticMetaClass(), 18037, "m_fProbability", GetMetaType<f32>()},
        {qCRandomGameCallEntry::GetStaticMetaClass(), 18036, "m_oSignal", qCGameCallSignal::GetStaticMetaClass()},
        {qCBasicTeleportCall::GetStaticMetaClass(), 239195600, "m_pObject", GetMetaType<qCTGoPtr<qCGameObject>>()},
        {qCBasicTeleportCall::GetStaticMetaClass(), 239195601, "m_pDestination", GetMetaType<qCTGoPtr<qCGameObject>>()},
        {qCBasicTeleportCall::GetStaticMetaClass(), 239195602, "m_bApplyRotation", GetMetaType<bool>()},
        {qCGoDelegateCall::GetStaticMetaClass(), 8262, "m_oDelegate", qCGoDelegate::GetStaticMetaClass()},
    };
    for (const SCase& c : cases)
    {
        const qIMetaField* field = FindMetaField(c.m_pClass, c.m_uId);
        ASSERT_NE(field, nullptr) << c.m_pName;
        EXPECT_STREQ(field->GetName().GetData(), c.m_pName);
        // Checked before the comparison because a null expected type would equal a null value
        // type, and the row would pass without proving anything.
        ASSERT_NE(c.m_pType, nullptr) << c.m_pName;
        EXPECT_EQ(field->GetValueType(), c.m_pType) << c.m_pName;
    }
    // The delegate classes: "Method" reports itself for every instance and is never copied.
    const qIMetaClass* delegate = qCGoDelegate::GetStaticMetaClass();
    EXPECT_EQ(delegate->GetTypeId(), 0x208Bu);
    EXPECT_STREQ(delegate->GetDisplayName().GetData(), "Method");
    qCGoDelegate one;
    EXPECT_EQ(delegate->GetDynamicType(&one), delegate);
    EXPECT_EQ(qCGoDelegateArgument::GetStaticMetaClass()->GetTypeId(), 0x1FC1u);
    // The block is just a target for the refused copy. No object comes to life in it, so it is
    // given back with Free and nothing is destroyed first.
    void* copy = delegate->Allocate();
    CLogCapture log;
    EXPECT_FALSE(delegate->CopyConstruct(copy, &one));
    EXPECT_TRUE(log.Contains({"qCGoDelegate", "cannot be copied"}));
    delegate->Free(copy);
}

TEST_F(GameCallMembers, DelaysAndWeightsAreNeverNegative)
{
    qCLogGameCall call;
    qCRandomGameCall random;
    qCRandomGameCallEntry* entry = random.CreateEntry();
    qCDelayGameVar delay;
    struct SCase
    {
        void* m_pObject;
        const qIMetaClass* m_pClass;
        const char* m_pName;
        // Points at the member itself, so the result is read directly and not through the field
        // under test.
        const f32* m_pValue;
    };
    const SCase cases[] = {
        {&call, qCLogGameCall::GetStaticMetaClass(), "m_fDelay", &call.m_fDelay},
        {entry, qCRandomGameCallEntry::GetStaticMetaClass(), "m_fProbability", &entry->m_fProbability},
    };
    for (const SCase& c : cases)
    {
        const qIMetaField* field = FindMetaFieldByName(c.m_pClass, qCTStringRef<qChar>(c.m_pName));
        ASSERT_NE(field, nullptr) << c.m_pName;
        for (const f32 value : {-1.0f, 2.0f})
        {
            qCVariant given;
            given.Assign(value);
            // A value out of range is no failure: the setter returns true for -1 as well and
            // stores 0, while 2 is stored unchanged.
            ASSERT_TRUE(field->SetValueConstrained(c.m_pObject, given)) << c.m_pName;
            EXPECT_EQ(*c.m_pValue, value < 0.0f ? 0.0f : value) << c.m_pName;
        }
    }
    // Handled apart from the table because the result is read with GetInitialValue and not through
    // a pointer to a member. Here -3 becomes 0.
    const qIMetaField* delayProperty = FindMetaFieldByName(qCDelayGameVar::GetStaticMetaClass(), "Delay"_qs);
    ASSERT_NE(delayProperty, nullptr);
    qCVariant given;
    given.Assign(-3.0f);
    ASSERT_TRUE(delayProperty->SetValueConstrained(&delay, given));
    EXPECT_EQ(delay.GetInitialValue(), 0.0f);
}

// Streams four elements into an array of three, then three into an array of four. Both loads must
// succeed although the stored length differs from the array's.
TEST_F(GameCallMembers, FixedPointerArraysKeepTheirLengthWhenTheStoredOneDiffers)
{
    qCLongPointerArrayHolder longer;
    const char* paths[] = {"a", "level:b", "Main:c", "d"};
    for (u32 i = 0; i < 4; ++i)
        longer.m_apTargets[i].SetPath(qCTStringRef<qChar>(paths[i]));

    qCPointerArrayHolder shorter;
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&longer, text));
    // The class names differ: read the stored body into the three-element holder.
    std::string body(text.GetData(), text.GetLength());
    // The name is 24 characters long. Its replacement does not contain it, so searching again from
    // the same position comes to an end.
    for (std::string::size_type at = 0; (at = body.find("qCLongPointerArrayHolder", at)) != std::string::npos;)
        body.replace(at, 24, "qCPointerArrayHolder");
    // The text carries the class id in decimal as well as the name, so the id is exchanged too:
    // 2119960369 becomes 2119960368.
    const std::string fromId = std::to_string(qCLongPointerArrayHolder::kTypeId);
    for (std::string::size_type at = 0; (at = body.find(fromId, at)) != std::string::npos;)
        body.replace(at, fromId.size(), std::to_string(qCPointerArrayHolder::kTypeId));
    // Stored element 3, "d", has no place in the shorter array. It is dropped without failing the
    // load, and elements 0 to 2 get their paths.
    ASSERT_TRUE(LoadObjectFromTextString(&shorter, qCTString<qChar>(body.c_str())));
    for (u32 i = 0; i < 3; ++i)
        EXPECT_STREQ(shorter.m_apTargets[i].GetPath().GetData(), paths[i]);
    EXPECT_EQ(shorter.m_apTargets[0].GetOwner(), static_cast<qIGoPtrOwner*>(&shorter)) << "the elements keep their owner";

    // Stored shorter: the elements beyond it become empty.
    qCLongPointerArrayHolder back;
    // Filled beforehand so that an untouched element can be told from an emptied one: element 3
    // would still say "old" if the load skipped it.
    for (qCTGoPtrImpl<qCGameObject>& pointer : back.m_apTargets)
        pointer.SetPath("old"_qs);
    ASSERT_TRUE(SaveObjectToTextString(&shorter, text));
    body.assign(text.GetData(), text.GetLength());
    // The other way round, 20 characters give way to 24, and the search resumes behind the
    // inserted name.
    for (std::string::size_type at = 0; (at = body.find("qCPointerArrayHolder", at)) != std::string::npos; at += 24)
        body.replace(at, 20, "qCLongPointerArrayHolder");
    const std::string toId = std::to_string(qCPointerArrayHolder::kTypeId);
    for (std::string::size_type at = 0; (at = body.find(toId, at)) != std::string::npos;)
        body.replace(at, toId.size(), std::to_string(qCLongPointerArrayHolder::kTypeId));
    ASSERT_TRUE(LoadObjectFromTextString(&back, qCTString<qChar>(body.c_str())));
    EXPECT_STREQ(back.m_apTargets[2].GetPath().GetData(), "Main:c");
    EXPECT_TRUE(back.m_apTargets[3].GetPath().IsEmpty());
}

// Goes from text to objects in steps: splitting a path, resolving a context name for a call, then
// the reports about targets that are missing or empty. The splitting part uses a pointer without
// an owner, so it needs no scene.
TEST_F(GameCallMembers, PathPartsAndContextObjects)
{
    struct SCase
    {
        const char* m_pPath;
        const char* m_pContext;
        const char* m_pName;
    };
    // The part before the colon is the context, the rest is the name. A path without a colon, or
    // with nothing before it, falls back to "level", so ":door" and "door" give the same two
    // parts.
    const SCase cases[] = {
        {"door", "level", "door"},         {"scene:door", "scene", "door"}, {"level:door", "level", "door"},
        {"sib:door", "sib", "door"},       {"Main:door", "Main", "door"},   {":door", "level", "door"},
        {"level:", "level", ""},           {"", "level", ""},
    };
    qCTGoPtrImpl<qCGameObject> pointer;
    for (const SCase& c : cases)
    {
        pointer.SetPath(qCTStringRef<qChar>(c.m_pPath));
        EXPECT_EQ(pointer.GetContextName(), qCTStringRef<qChar>(c.m_pContext)) << c.m_pPath;
        EXPECT_EQ(pointer.GetTargetName(), qCTStringRef<qChar>(c.m_pName)) << c.m_pPath;
    }
    EXPECT_STREQ(GetGoPtrDefaultContextName().GetData(), "level");
    EXPECT_STREQ(GetGoPtrDefaultContextPrefix().GetData(), "level:");
    EXPECT_TRUE(GetGoPtrDefaultPath().IsEmpty());

    // The objects of each context, asked through a call whose signal a game object owns.
    qCGameScene scene;
    qCLevelRecord* first = scene.GetLevelSet().CreateEmptyLevel();
    qCLevelRecord* second = scene.GetLevelSet().CreateEmptyLevel();
    // Gives the second level a known short id, which the paths "Side:nothing" and "Side:door"
    // further down refer to.
    second->m_oIdentifier.UiSetShortId(qCTString<qChar>("Side"));
    auto add = [](qCLevelRecord* record, const char* name) {
        auto* object = new qCDynPosRotGo;
        object->SetName(qCTStringRef<qChar>(name));
        record->m_oLevel.AddGameObject(object);
        return object;
    };
    qCDynPosRotGo* holder = add(first, "holder");
    add(first, "lamp");
    qCDynPosRotGo* door = add(second, "door");
    scene.StartGame();
    // The owner decides what "level" means: holder lives in the first level, so the call resolves
    // "level" to that one. Declared after scene, the signal is also destroyed before it.
    qCGameCallSignal signal(holder);
    auto* call = new qCBasicTeleportCall;
    signal.AddCall(call, true);
    qCTString<qChar> secondId;
    ASSERT_TRUE(scene.GetLevelSet().GetLevelShortId(&second->m_oLevel, secondId));
    // The first level holds holder and lamp, the second holds door, so "level" lists 2 objects,
    // the scene 3 and the second level's id 1. An unknown name simply lists nothing.
    const std::pair<qCTStringRef<qChar>, u32> contexts[] = {
        {"level"_qs, 2u}, {"scene"_qs, 3u}, {"sib"_qs, 0u}, {secondId, 1u}, {"nowhere"_qs, 0u}};
    for (const auto& [context, count] : contexts)
    {
        qCTVector<qCGameObject*> objects;
        call->GetContext(context).ListObjects(objects);
        EXPECT_EQ(objects.GetCount(), count) << context.GetData();
    }
    // What each name stands for.
    EXPECT_EQ(call->GetContext("level"_qs), qSGoPtrContext::OfLevel(&first->m_oLevel));
    EXPECT_EQ(call->GetContext("scene"_qs), qSGoPtrContext::OfScene(&scene));
    EXPECT_EQ(call->GetContext("sib"_qs).m_uKind, u32(qSGoPtrContext::Sibling));
    EXPECT_EQ(call->GetContext(secondId), qSGoPtrContext::OfLevel(&second->m_oLevel));
    EXPECT_TRUE(call->GetContext("nowhere"_qs).IsEmpty());
    qCTVector<qCGameObject*> objects;
    call->GetContext(secondId).ListObjects(objects);
    // A count of 1 does not say which object was listed, so its identity is checked as well.
    ASSERT_EQ(objects.GetCount(), 1u);
    EXPECT_EQ(objects[0], door);
    qCGoPtrOwnerRelay empty;
    EXPECT_EQ(empty.GetContext("scene"_qs), qSGoPtrContext{}) << "a relay without target answers the empty context";

    // Checks look targets up only in the object's level and in loaded levels.
    const std::pair<const char*, u32> checks[] = {
        {"scene:nothing", 0u}, {"Elsewhere:door", 0u}, {"level:nothing", 1u}, {"Side:nothing", 1u}, {"Side:door", 0u}};
    for (const auto& [path, warnings] : checks)
    {
        call->m_pObject.SetPath(qCTStringRef<qChar>(path));
        qCCheckReport report;
        call->m_pObject._CheckTarget(report, "Object", nullptr);
        EXPECT_EQ(report.GetEntryCount(), warnings) << path;
        // The subject given is the entry's.
        qCCheckReport own;
        call->m_pObject._CheckTarget(own, "Object", call);
        EXPECT_EQ(own.GetEntryCount(), warnings) << path;
        if (warnings)
        {
            const std::string message(own.GetEntry(0)->m_sMessage.GetData(), own.GetEntry(0)->m_sMessage.GetLength());
            // With a start of 0, rfind can match only at the beginning, which makes this a prefix
            // test. Prefix and suffix leave the type name between the brackets open; the table
            // below spells it out.
            EXPECT_EQ(message.rfind("Object: Pointer (", 0), 0u) << message;
            EXPECT_TRUE(message.ends_with("): '" + std::string(path) + "' not found")) << message;
            EXPECT_EQ(own.GetEntry(0)->m_pSubject, call);
        }
    }
    // Unset, empty and scene paths through Check and CheckNoSceneContext (pass 0 only).
    const struct
    {
        const char* m_pPath;
        // Null in either message column means that the matching check must add no entry for the
        // path. A path in the scene context passes Check and is reported by CheckNoSceneContext
        // instead.
        const char* m_pCheck;
        const char* m_pScene;
    } pointerChecks[] = {
        {"", "Object: Pointer (Game object): '' is empty", nullptr},
        {"level:", "Object: Pointer (Game object): 'level:' is empty", nullptr},
        {"level:nothing", "Object: Pointer (Game object): 'level:nothing' not found", nullptr},
        {"scene:nothing", nullptr, ": Pointer (Game object): scene:nothing is defined in the Scene context"},
    };
    for (const auto& c : pointerChecks)
    {
        call->m_pObject.SetPath(qCTStringRef<qChar>(c.m_pPath));
        qCCheckReport report;
        call->m_pObject.Check(report, "Object", nullptr);
        ASSERT_EQ(report.GetEntryCount(), c.m_pCheck ? 1u : 0u) << c.m_pPath;
        if (c.m_pCheck)
        {
            EXPECT_STREQ(report.GetEntry(0)->m_sMessage.GetData(), c.m_pCheck);
        }
        qCCheckReport scenes;
        call->m_pObject.CheckNoSceneContext(scenes, 1, nullptr);
        // Both passes write to the same report. Pass 1 must leave it empty, so an entry counted
        // after pass 0 comes from that pass.
        EXPECT_EQ(scenes.GetEntryCount(), 0u);
        call->m_pObject.CheckNoSceneContext(scenes, 0, nullptr);
        ASSERT_EQ(scenes.GetEntryCount(), c.m_pScene ? 1u : 0u) << c.m_pPath;
        if (c.m_pScene)
        {
            EXPECT_STREQ(scenes.GetEntry(0)->m_sMessage.GetData(), c.m_pScene);
        }
    }
    scene.StopGame();
}
} // namespace
