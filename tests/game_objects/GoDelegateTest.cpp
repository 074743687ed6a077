/*
 * Checks script-method bindings from set-up to storage. A delegate pairs a target path with a
 * method id and an optional sub-object index; game tests, signal calls and bare delegates then use
 * it on objects in a running scene. The fixtures build a scene with a holder and a named target,
 * and the test bodies set fields on the target and watch what the binding reads, calls or reports.
 * The small registered classes supply the methods that the ids are looked up in, and the holder
 * classes send bindings through binary, text and recorded streams. The usual order is path and
 * method id, then start or resolve, then use, then stop or unresolve before the scene stops.
 */
#include "game_framework/CheckReport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameProbe.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_objects/GoComponent.h"
#include "game_objects/GoDelegate.h"
#include "game_objects/GoReader.h"
#include "game_objects/PosRotGo.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "serialisation/ObjectBinaryTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"
#include "serialisation/SerializableText.h"
#include "meta/maths/MathsReflection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

// An object whose script methods the delegates call.
class qCDelegateTestGo : public qCDynPosRotGo
{
    Q_META_CLASS(qCDelegateTestGo, 0x7E5C0701u)

public:
    // These ids are what a delegate stores in m_uMethodId. qCArgumentTestGo registers its own
    // Sc_IsOn under kIsOn too, so a bool test can bind that id on either class.
    static constexpr u32 kGetInt = 0x7E5C0711u, kGetFloat = 0x7E5C0712u, kIsOn = 0x7E5C0713u, kHit = 0x7E5C0714u;
    i32 Sc_GetInt() { return m_iValue; }
    f32 Sc_GetFloat() { return m_fValue; }
    bool Sc_IsOn() { return m_bOn; }
    // Counts instead of setting a flag, so a test can tell one call from two, or a call on the old
    // target from one on the new.
    void Sc_Hit() { ++m_iHits; }

    // The registration macro takes this function's address. A delegate can find a method by id
    // only when it is entered in the class's meta data, so a new Sc_ method needs an id above and
    // a line here.
    static void Fill(qIMetaClass* meta)
    {
        RegisterMetaMethod<qCDelegateTestGo>(meta, kGetInt, "Sc_GetInt"_qs, &qCDelegateTestGo::Sc_GetInt, {});
        RegisterMetaMethod<qCDelegateTestGo>(meta, kGetFloat, "Sc_GetFloat"_qs, &qCDelegateTestGo::Sc_GetFloat, {});
        RegisterMetaMethod<qCDelegateTestGo>(meta, kIsOn, "Sc_IsOn"_qs, &qCDelegateTestGo::Sc_IsOn, {});
        RegisterMetaMethod<qCDelegateTestGo>(meta, kHit, "Sc_Hit"_qs, &qCDelegateTestGo::Sc_Hit, {});
    }

    i32 m_iValue = 0;
    f32 m_fValue = 0.0f;
    bool m_bOn = false;
    i32 m_iHits = 0;
};
Q_META_CLASS_REGISTER(qCDelegateTestGo, qCDynPosRotGo, MetaClassOption_NoCopy, &qCDelegateTestGo::Fill)

namespace
{
// A started scene with a "holder" and a target object in one level.
template <class THolder, class TTarget>
class CHolderAndTargetScene : public ::testing::Test
{
protected:
    // Keeps the pointer and no copy of the text, so the name has to outlive the fixture. The
    // derived fixtures pass string literals.
    explicit CHolderAndTargetScene(const char* targetName) : m_pTargetName(targetName) {}
    // Runs once before the first test of the suite, because SetUp creates objects whose classes
    // must be known to the meta system.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override
    {
        qCLevelRecord* record = m_oScene.GetLevelSet().CreateEmptyLevel();
        m_pHolder = Add<THolder>(record, "holder");
        m_pTarget = Add<TTarget>(record, m_pTargetName);
        // Both objects are already in the level when the game starts, so a test body can resolve
        // "level:" paths at once.
        m_oScene.StartGame();
    }
    // Probes, signals and delegates are locals of the test body, so they are destroyed before this
    // stops the scene.
    void TearDown() override { m_oScene.StopGame(); }
    template <class T>
    static T* Add(qCLevelRecord* record, const char* name)
    {
        auto* object = new T;
        // The name is what a path such as "level:lamp" is matched against, so an object gets it
        // before it joins the level.
        object->SetName(qCTStringRef<qChar>(name));
        record->m_oLevel.AddGameObject(object);
        return object;
    }
    // A probe's test, bound to "level:<target>" and method; the probe starts.
    template <class T>
    T* Bind(qCGameProbe& probe, u32 method)
    {
        // T can be any game test with an m_oDelegate member. The probe is given the test, and the
        // returned pointer lets the caller change bounds or flags while the probe runs.
        auto* test = new T;
        qCTString<qChar> path("level:");
        path.AppendCStr(m_pTargetName);
        test->m_oDelegate.m_pTarget.SetPath(path);
        test->m_oDelegate.m_uMethodId = method;
        // Path and method id are filled in before this, so that Start finds a complete binding to
        // resolve. A caller that changes the path afterwards has to start the test again.
        probe.SetTest(test);
        probe.Start();
        return test;
    }

    qCGameScene m_oScene;
    THolder* m_pHolder = nullptr;
    TTarget* m_pTarget = nullptr;

private:
    const char* m_pTargetName;
};

class GoDelegate : public CHolderAndTargetScene<qCDelegateTestGo, qCDelegateTestGo>
{
protected:
    GoDelegate() : CHolderAndTargetScene("lamp") {}
    // Adds further objects of the test class to a given level, for tests that need more than the
    // fixture's holder and target.
    qCDelegateTestGo* Go(qCLevelRecord* record, const char* name) { return Add<qCDelegateTestGo>(record, name); }
};

TEST_F(GoDelegate, IntTestBoundsAreInclusiveAndNegationIsTheProbes)
{
    qCGameProbe probe(m_pHolder);
    auto* test = Bind<qCIntGoDelegateGameTest>(probe, qCDelegateTestGo::kGetInt);
    // The test leaves the bounds at their defaults, 0 and 1 as the label below shows. The values 0
    // and 1 sit on the bounds and pass, while -1 and 2 lie one step outside and fail.
    const std::pair<i32, bool> values[] = {{0, true}, {1, true}, {2, false}, {-1, false}};
    for (const auto& [value, expected] : values)
    {
        m_pTarget->m_iValue = value;
        EXPECT_EQ(probe.Test(), expected) << value;
    }
    // The value 2 fails the range, so the negated probe gives true. The label read afterwards
    // still says "between 0 and 1", since negation does not alter the range itself.
    test->m_bNegate = true;
    m_pTarget->m_iValue = 2;
    EXPECT_TRUE(probe.Test());
    qCTString<qChar> label;
    test->GetClassLabel(label);
    EXPECT_STREQ(label.GetData(), "lamp.Sc_GetInt between 0 and 1");

    test->m_bNegate = false;
    // With neither bound in use nothing can reject a value, so 1000 passes. Such a test is legal
    // to run but pointless, which is why the check reports it.
    test->m_bUseMin = test->m_bUseMax = false;
    m_pTarget->m_iValue = 1000;
    EXPECT_TRUE(probe.Test());
    qCCheckReport report;
    // The first argument selects the check pass. Pass 0 looks at the binding and its bounds; pass
    // 2, used further down, looks at whether the target object is saved.
    probe.Check(0, report, nullptr);
    ASSERT_EQ(report.GetEntryCount(), 1u);
    EXPECT_STREQ(report.GetEntry(0)->m_sMessage.GetData(), "Min and max are both disabled");
    probe.Stop();
}

TEST_F(GoDelegate, RangeTestsReflectTheirBoundsAfterTheDelegate)
{
    // Joins the attribute names in registration order with a blank after each one, which is why
    // the expected strings end in a blank.
    auto names = [](const qIMetaClass* meta) {
        std::string out;
        for (const qIMetaAttribute* attribute : meta->GetAttributes())
            out += std::string(attribute->GetName().GetData(), attribute->GetName().GetLength()) + " ";
        return out;
    };
    // One comparison of the whole string covers names, order and count together, so adding or
    // moving an attribute makes it fail.
    EXPECT_EQ(names(qCIntGoDelegateGameTest::GetStaticMetaClass()), "m_oDelegate m_bUseMin m_iMin m_bUseMax m_iMax ");
    EXPECT_EQ(names(qCFloatGoDelegateGameTest::GetStaticMetaClass()), "m_oDelegate m_bUseMin m_fMin m_bUseMax m_fMax ");
    EXPECT_EQ(names(qCBoolGoDelegateGameTest::GetStaticMetaClass()), "m_oDelegate ");
}

// A range test copied through its meta class binds the same target, method and bounds, and
// evaluates as the original.
TEST_F(GoDelegate, RangeTestsCopyThroughTheirMetaClasses)
{
    qCGameProbe probe(m_pHolder);
    auto* test = Bind<qCIntGoDelegateGameTest>(probe, qCDelegateTestGo::kGetInt);
    // Both bounds differ from the defaults, so a copy that kept 0 and 1 would be noticed here and
    // in the evaluation further down.
    test->m_iMin = 5;
    test->m_iMax = 7;
    auto* meta = static_cast<const qCMetaClass*>(qCIntGoDelegateGameTest::GetStaticMetaClass());
    auto* copy = static_cast<qCIntGoDelegateGameTest*>(meta->CloneInstance(test));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_iMin, 5);
    EXPECT_EQ(copy->m_iMax, 7);
    EXPECT_EQ(copy->m_oDelegate.m_uMethodId, qCDelegateTestGo::kGetInt);
    EXPECT_STREQ(copy->m_oDelegate.m_pTarget.GetPath().GetData(), "level:lamp");
    // The host has to be the copy. A host carried over from the source would tie the copy's
    // delegate to a different test object.
    EXPECT_EQ(copy->m_oDelegate.GetHost(), copy);
    // The source was started by Bind and is resolved, but that state does not pass to the copy. It
    // needs a Start of its own, which the second probe gives it.
    EXPECT_FALSE(copy->m_oDelegate.IsResolved());
    qCGameProbe second(m_pHolder);
    second.SetTest(copy);
    second.Start();
    // With bounds 5 to 7 the value 6 passes and 8 fails. The default upper bound of 1 would have
    // refused 6.
    m_pTarget->m_iValue = 6;
    EXPECT_TRUE(second.Test());
    m_pTarget->m_iValue = 8;
    EXPECT_FALSE(second.Test());
    second.Stop();
    probe.Stop();
}

TEST_F(GoDelegate, FloatNotANumberFailsEveryBoundAndBoolReadsTheMethod)
{
    qCGameProbe floatProbe(m_pHolder);
    auto* test = Bind<qCFloatGoDelegateGameTest>(floatProbe, qCDelegateTestGo::kGetFloat);
    // Every ordered comparison with a NaN is false, so a NaN lies inside no bound. It fails with
    // both bounds on, still fails with the upper bound alone, and passes once neither is used.
    m_pTarget->m_fValue = std::numeric_limits<f32>::quiet_NaN();
    EXPECT_FALSE(floatProbe.Test());
    test->m_bUseMin = false;
    EXPECT_FALSE(floatProbe.Test());
    test->m_bUseMax = false;
    EXPECT_TRUE(floatProbe.Test());
    floatProbe.Stop();

    qCGameProbe boolProbe(m_pHolder);
    Bind<qCBoolGoDelegateGameTest>(boolProbe, qCDelegateTestGo::kIsOn);
    EXPECT_FALSE(boolProbe.Test());
    // The flag stays true to the end of the test, so the false result after Stop comes from the
    // released object and not from the method's answer.
    m_pTarget->m_bOn = true;
    EXPECT_TRUE(boolProbe.Test());
    boolProbe.Stop();
    EXPECT_FALSE(boolProbe.Test()) << "a stopped test holds no object: not evaluable";
}

TEST_F(GoDelegate, BrokenBindingsAreNotEvaluableAndChecksSayWhy)
{
    struct SCase
    {
        const char* m_pPath;
        u32 m_uMethod;
        const char* m_pWarning;
    };
    // Id 0 counts as no method chosen, while an id that is not registered is a failed look-up, and
    // the two have separate messages. When the object itself cannot be found, the target error is
    // the one entry, even though the method id is a good one.
    const SCase cases[] = {
        {"level:lamp", 0, "Bool Game Test lamp. method not set"},
        {"level:lamp", 0x12345678u, "Bool Game Test lamp. method not found"},
        {"level:nothing", qCDelegateTestGo::kIsOn,
         "Bool Game Test <not found>nothing. target error: Pointer (Game object): 'level:nothing' not found"},
        {"level:", qCDelegateTestGo::kIsOn, "Bool Game Test <not found>. target error: Pointer (Game object): 'level:' is empty"},
    };
    for (const SCase& c : cases)
    {
        qCGameProbe probe(m_pHolder);
        auto* test = Bind<qCBoolGoDelegateGameTest>(probe, c.m_uMethod);
        // Bind has already started the test on "level:lamp". The path is replaced here, and the
        // second Start resolves it again with the path of this case.
        test->m_oDelegate.m_pTarget.SetPath(qCTStringRef<qChar>(c.m_pPath));
        test->Start();
        bool value = false;
        // The return value says whether a result could be formed at all, apart from the result
        // written to the variable. A broken binding is therefore distinct from a test that answers
        // false.
        EXPECT_FALSE(probe.Evaluate(value)) << c.m_pPath;
        qCCheckReport report;
        probe.Check(0, report, nullptr);
        ASSERT_EQ(report.GetEntryCount(), 1u) << c.m_pWarning;
        EXPECT_STREQ(report.GetEntry(0)->m_sMessage.GetData(), c.m_pWarning);
        probe.Stop();
    }
}

TEST_F(GoDelegate, DelegateCallInvokesTheMethodWhenItsSignalFires)
{
    qCGameCallSignal signal(m_pHolder);
    auto* call = new qCGoDelegateCall;
    // Path and method are set before AddCall, which binds the delegate to the signal's owner and
    // keeps a path that names an object.
    call->m_oDelegate.m_pTarget.SetPath("level:lamp"_qs);
    call->m_oDelegate.m_uMethodId = qCDelegateTestGo::kHit;
    signal.AddCall(call, true);
    signal.Start(&m_oScene);
    qCTString<qChar> label;
    call->GetClassLabel(label);
    EXPECT_STREQ(label.GetData(), "lamp.Sc_Hit");
    signal.Fire(qSGameCallArgs(m_pHolder));
    signal.Fire(qSGameCallArgs(m_pHolder));
    qSTime time;
    time.m_fElapsed = time.m_fTotal = 0.1f;
    // The hits are counted after a scene update, so the test holds whether a call runs inside Fire
    // or during the update. Two fires must give two hits, so they are not merged into one.
    m_oScene.Update(time);
    EXPECT_EQ(m_pTarget->m_iHits, 2);
    signal.Stop();

    // Stored form: method id, sub-object index and path come back.
    qCGoDelegateCall loaded;
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(*call), loaded));
    EXPECT_EQ(loaded.m_oDelegate.m_uMethodId, qCDelegateTestGo::kHit);
    // The index was not set on the stored call. The value -1 stands for the target object itself,
    // while 0 and up ask it for a sub-object.
    EXPECT_EQ(loaded.m_oDelegate.m_iSubObject, -1);
    EXPECT_STREQ(loaded.m_oDelegate.m_pTarget.GetPath().GetData(), "level:lamp");
}
} // namespace

// A component of an object that delegates reach by sub-object id.
class qCDelegateTestPart : public qCGoComponent
{
    Q_META_CLASS(qCDelegateTestPart, 0x7E5C0720u)

public:
    static constexpr u32 kPing = 0x7E5C0721u;
    void Sc_Ping() { ++m_iPings; }
    static void Fill(qIMetaClass* meta)
    {
        RegisterMetaMethod<qCDelegateTestPart>(meta, kPing, "Sc_Ping"_qs, &qCDelegateTestPart::Sc_Ping, {});
    }
    i32 m_iPings = 0;
};
Q_META_CLASS_REGISTER(qCDelegateTestPart, qCGoComponent, MetaClassOption_NoCopy, &qCDelegateTestPart::Fill)

// An object whose methods take arguments, with one sub-object (id 0, "Part").
class qCArgumentTestGo : public qCDynPosRotGo
{
    Q_META_CLASS(qCArgumentTestGo, 0x7E5C0722u)

public:
    static constexpr u32 kConfigure = 0x7E5C0723u, kRecount = 0x7E5C0724u, kFollow = 0x7E5C0725u;
    void Sc_Configure(i32 count, f32 speed, bool on, qCTString<qChar> name)
    {
        m_iCount = count;
        m_fSpeed = speed;
        m_bOn = on;
        m_sName = name;
    }
    // Same first parameter, another third one.
    void Sc_Recount(i32 count, f32 speed, i32 extra)
    {
        m_iCount = count + extra;
        m_fSpeed = speed;
    }
    void Sc_Follow(qCGameObject* leader) { m_pLeader = leader; }

    // The part is a member of the object, so the pointer is good for as long as the object lives.
    // The const_cast is needed because the member is const inside this const method, while Sc_Ping
    // changes its counter. Every id except 0 gives null, which a test below uses with index 7.
    qIBase* GetSubObject(u32 id) const override { return id == 0 ? const_cast<qCDelegateTestPart*>(&m_oPart) : nullptr; }
    void GetSubObjectName(u32 id, qCTString<qChar>& out) const override
    {
        // For any other id the output is left as it was, which is how a description can end up
        // with nothing between its two dots.
        if (id == 0)
            out.Assign("Part"_qs);
    }
    // Driven by a field, so a test can switch the target between saved and not saved without
    // storing anything.
    bool IsAddedForSave() const override { return m_bSaved; }

    static void Fill(qIMetaClass* meta)
    {
        // The names follow the parameter order of Sc_Configure. The methods below are registered
        // without names although two of them take parameters.
        RegisterMetaMethod<qCArgumentTestGo>(meta, kConfigure, "Sc_Configure"_qs, &qCArgumentTestGo::Sc_Configure,
                                             {"Count"_qs, "Speed"_qs, "On"_qs, "Name"_qs});
        RegisterMetaMethod<qCArgumentTestGo>(meta, kRecount, "Sc_Recount"_qs, &qCArgumentTestGo::Sc_Recount, {});
        RegisterMetaMethod<qCArgumentTestGo>(meta, kFollow, "Sc_Follow"_qs, &qCArgumentTestGo::Sc_Follow, {});
        // Uses the id of the other class on purpose: a bool test bound to kIsOn then finds a
        // method on "target" as well as on "lamp".
        RegisterMetaMethod<qCArgumentTestGo>(meta, qCDelegateTestGo::kIsOn, "Sc_IsOn"_qs, &qCArgumentTestGo::Sc_IsOn,
                                             {});
    }
    bool Sc_IsOn() { return m_bOn; }

    qCDelegateTestPart m_oPart;
    i32 m_iCount = 0;
    f32 m_fSpeed = 0.0f;
    bool m_bOn = false;
    qCTString<qChar> m_sName;
    qCGameObject* m_pLeader = nullptr;
    bool m_bSaved = false;
};
Q_META_CLASS_REGISTER(qCArgumentTestGo, qCDynPosRotGo, MetaClassOption_NoCopy, &qCArgumentTestGo::Fill)

// A holder that streams a delegate with its arguments.
class qCDelegateHolder : public qISerializable
{
    Q_META_CLASS(qCDelegateHolder, 0x7E5C0726u)

public:
    bool Serialize(qISerializer& s) override
    {
        // The order is the stored layout: base part, binding, then arguments. Each step runs only
        // if the one before succeeded, so a failed read stops there and returns false. The
        // arguments are a separate step, so a holder can leave them out.
        return qISerializable::Serialize(s) && m_oDelegate.Serialize(s) && m_oDelegate.SerializeArguments(s);
    }
    qCGoDelegate m_oDelegate;
};
Q_META_CLASS_REGISTER(qCDelegateHolder, qISerializable, MetaClassOption_NoCopy, nullptr)

// A method binding as a probe of class version 1.0 held it.
class qCOldProbeBinding : public qISerializable
{
    Q_META_CLASS(qCOldProbeBinding, 0x7E5C0728u)

public:
    // Reads and writes the binding without the argument step, in contrast to the holder above.
    bool Serialize(qISerializer& s) override { return qISerializable::Serialize(s) && m_oDelegate.Serialize(s); }
    qCGoDelegate m_oDelegate;
};
Q_META_CLASS_REGISTER(qCOldProbeBinding, qISerializable, MetaClassOption_NoCopy, nullptr)

// Writes the old binding where its probe stood and reads it back as a probe; a value follows.
class qCOldProbeHolder : public qISerializable
{
    Q_META_CLASS(qCOldProbeHolder, 0x7E5C0727u)

public:
    bool Serialize(qISerializer& s) override
    {
        // One method serves both directions but handles a different member in each: the binding
        // when saving, the probe when loading. The number after it shows whether the reader
        // stopped in the right place, because a probe that read too little or too much would spoil
        // it.
        return qISerializable::Serialize(s) &&
               (s.IsSaving() ? s.SerializeObject(m_oBinding, nullptr) : s.SerializeObject(m_oProbe, nullptr)) &&
               s.SerializeUInt(m_uAfter, nullptr);
    }
    qCOldProbeBinding m_oBinding;
    qCGameProbe m_oProbe{nullptr};
    u32 m_uAfter = 0;
};
Q_META_CLASS_REGISTER(qCOldProbeHolder, qISerializable, MetaClassOption_NoCopy, nullptr)

namespace
{
// Reads like a file of format 1.8.
class COldFormatLoader : public CRecordingLoader
{
public:
    using CRecordingLoader::CRecordingLoader;
    // Reading code asks the serializer for its version to choose a layout, so this override is
    // enough to lead it to the older one.
    qSClassVersion GetVersion() const override { return {1, 8}; }
};

TEST(GoDelegateOldProbe, AProbeOfVersionOneZeroReadsAWholeBindingAndHasNoTest)
{
    // This test uses no fixture, so it has to start the meta system itself.
    EnsureMetaStarted();
    qCOldProbeHolder written;
    written.m_oBinding.m_oDelegate.m_pTarget.SetPath("level:lamp"_qs);
    written.m_oBinding.m_oDelegate.m_uMethodId = 0x1234u;
    written.m_uAfter = 77;
    CRecords records;
    CRecordingSaver saver(records);
    ASSERT_TRUE(saver.SerializeObject(written, nullptr));
    // The binding's record stands where the probe's was.
    for (CRecord& record : records)
        if (record.m_cKind == 'O' && record.m_uValue == qCOldProbeBinding::kTypeId)
            record.m_uValue = qCGameProbe::kTypeId;

    CRecordingLoader loader(records);
    // Tells the loader that the probe class was stored as version 1.0. The records alone do not
    // say so, as they were written a moment ago.
    loader.m_FileVersions[qCGameProbe::GetStaticMetaClass()->GetTypeId()] = qSClassInfo{1, 0};
    qCOldProbeHolder read;
    // A test is put in place first, so the null found after loading proves that the read took it
    // away and that the probe was not simply empty from the start.
    read.m_oProbe.SetTest(new qCBoolGoDelegateGameTest);
    ASSERT_TRUE(loader.SerializeObject(read, nullptr));
    // Every record has to be used up. A remainder would mean that the probe skipped part of the
    // old binding.
    EXPECT_EQ(loader.GetPosition(), records.size());
    EXPECT_EQ(read.m_oProbe.GetTest(), nullptr);
    EXPECT_EQ(read.m_uAfter, 77u);
}

class GoDelegateArguments : public CHolderAndTargetScene<qCArgumentTestGo, qCArgumentTestGo>
{
protected:
    GoDelegateArguments() : CHolderAndTargetScene("target") {}
    // The clock is a member, so repeated updates go on from the same time instead of starting
    // again at zero.
    void Update()
    {
        m_oTime.Advance(0.1f);
        m_oScene.Update(m_oTime);
    }

    qSTime m_oTime;
};

// A fired call passes an empty argument list, whatever values its arguments hold: a method with
// parameters refuses it, one without runs.
TEST_F(GoDelegateArguments, AFiredCallPassesNoArguments)
{
    qCGameCallSignal signal(m_pHolder);
    auto* configure = new qCGoDelegateCall;
    configure->m_oDelegate.m_pTarget.SetPath("level:target"_qs);
    configure->m_oDelegate.m_uMethodId = qCArgumentTestGo::kConfigure;
    signal.AddCall(configure, true);
    auto* follow = new qCGoDelegateCall;
    follow->m_oDelegate.m_pTarget.SetPath("level:target"_qs);
    follow->m_oDelegate.m_uMethodId = qCArgumentTestGo::kFollow;
    signal.AddCall(follow, true);
    auto* ping = new qCGoDelegateCall;
    ping->m_oDelegate.m_pTarget.SetPath("level:target"_qs);
    ping->m_oDelegate.m_uMethodId = qCDelegateTestPart::kPing;
    // kPing is registered on the part and not on the target, so the id can be found only when the
    // index sends the look-up to sub-object 0.
    ping->m_oDelegate.m_iSubObject = 0;
    signal.AddCall(ping, true);
    signal.Start(&m_oScene);

    // Entering the scene resolves only; the holder fits the arguments to the method.
    auto& arguments = configure->m_oDelegate.GetArguments();
    EXPECT_EQ(arguments.GetCount(), 0u);
    // Refreshing makes one argument for each parameter of the resolved method: four for
    // Sc_Configure and one for Sc_Follow.
    configure->m_oDelegate.RefreshArguments();
    follow->m_oDelegate.RefreshArguments();
    ASSERT_EQ(arguments.GetCount(), 4u);
    ASSERT_EQ(follow->m_oDelegate.GetArguments().GetCount(), 1u);
    EXPECT_EQ(arguments[0].GetDelegate(), &configure->m_oDelegate);
    // Arguments are matched to parameters by position, so argument 1 belongs to the second
    // parameter, the speed.
    EXPECT_EQ(arguments[1].GetParameter(), FindMetaMethod(m_pTarget->GetMetaClass(), qCArgumentTestGo::kConfigure)->GetArgument(1));
    // Each value differs from the target's initial field, so any argument that did reach the
    // method would show in the checks after the fire.
    arguments[0].SetValue(i32(7));
    arguments[1].SetValue(2.5f);
    arguments[2].SetValue(true);
    arguments[3].SetValue(qCTString<qChar>("fast"));
    // The cast gives the value the exact pointer type that the parameter declares, instead of the
    // holder's own class.
    follow->m_oDelegate.GetArguments()[0].SetValue(static_cast<qCGameObject*>(m_pHolder));

    // Has to exist before the fire, since the refusal is visible only as a log message.
    CLogCapture log;
    signal.Fire(qSGameCallArgs(m_pHolder));
    Update();
    EXPECT_EQ(m_pTarget->m_iCount, 0);
    EXPECT_EQ(m_pTarget->m_fSpeed, 0.0f);
    EXPECT_FALSE(m_pTarget->m_bOn);
    EXPECT_TRUE(m_pTarget->m_sName.IsEmpty());
    EXPECT_EQ(m_pTarget->m_pLeader, nullptr);
    // The three calls share a signal, and the two refused ones come first. One ping shows that a
    // refusal does not keep later calls from running.
    EXPECT_EQ(m_pTarget->m_oPart.m_iPings, 1) << "a method without parameters runs";
    EXPECT_TRUE(log.Contains("takes 4 arguments, not 0")) << log.Text();

    // Typed reads give the value of their own type and zero for any other.
    EXPECT_EQ(arguments[0].GetInt(), 7);
    // The stored 7 is an i32 and is not converted, so reading it as unsigned gives 0 although the
    // number would fit.
    EXPECT_EQ(arguments[0].GetUInt(), 0u);
    EXPECT_EQ(arguments[1].GetFloat(), 2.5f);
    EXPECT_TRUE(arguments[2].GetBool());
    EXPECT_FALSE(arguments[1].GetBool());
    const qCVec3 zero = arguments[0].GetVec3();
    EXPECT_EQ(zero.GetX(), 0.0f);
    signal.Stop();
}

TEST_F(GoDelegateArguments, RefreshingKeepsTheValuesThatStillFit)
{
    qCGoDelegate delegate;
    // No probe or signal stands around this delegate, so the test takes the steps itself: owner,
    // path, method id, then Resolve.
    delegate.SetOwner(m_pHolder);
    delegate.m_pTarget.SetPath("level:target"_qs);
    delegate.m_uMethodId = qCArgumentTestGo::kConfigure;
    delegate.Resolve();
    // Refers to the delegate's own array, so the results of each later refresh can be read through
    // the same reference.
    auto& arguments = delegate.GetArguments();
    EXPECT_EQ(arguments.GetCount(), 0u) << "resolving leaves the arguments to the holder";
    delegate.RefreshArguments();
    ASSERT_EQ(arguments.GetCount(), 4u);
    arguments[0].SetValue(i32(7));
    arguments[1].SetValue(2.5f);
    arguments[2].SetValue(true);

    delegate.m_uMethodId = qCArgumentTestGo::kRecount;
    // Going from (i32, f32, bool, string) to (i32, f32, i32) keeps 7 and 2.5 because their types
    // match by position. The third value was a bool and is replaced by an int of 0, and the fourth
    // is dropped.
    delegate.RefreshArguments();
    ASSERT_EQ(arguments.GetCount(), 3u);
    EXPECT_EQ(arguments[0].GetInt(), 7);
    EXPECT_EQ(arguments[1].GetFloat(), 2.5f);
    EXPECT_EQ(arguments[2].GetInt(), 0) << "a bool does not fit an int parameter: new default";
    EXPECT_FALSE(arguments[2].GetBool());
    qCVariant result;
    // True here means that the binding was valid, not that the method did its work. Sc_Recount
    // would have set the count to 7 from these arguments, yet it stays 0.
    ASSERT_TRUE(delegate.TryInvoke(&result)) << "valid, though the method refuses an empty argument list";
    EXPECT_EQ(m_pTarget->m_iCount, 0);

    delegate.m_uMethodId = 0x12345678u;
    // With an id that names no method there are no parameters to fit, so the list is emptied
    // instead of keeping the old values.
    delegate.RefreshArguments();
    EXPECT_EQ(arguments.GetCount(), 0u);
    delegate.Unresolve();

    // Wide numbers, strings and a null type are refused. A refused type does not remove its
    // parameter from the list, as Sc_Configure got four arguments with a string among them.
    const std::pair<const qIMetaType*, bool> types[] = {
        {GetMetaType<u8>(), true},   {GetMetaType<u16>(), true},  {GetMetaType<i16>(), true},
        {GetMetaType<u32>(), true},  {GetMetaType<i32>(), true},  {GetMetaType<bool>(), true},
        {GetMetaType<f32>(), true},  {GetMetaType<qCVec3>(), true}, {GetMetaType<i64>(), false},
        {GetMetaType<f64>(), false}, {GetMetaType<qCTString<qChar>>(), false}, {nullptr, false},
    };
    for (const auto& [type, supported] : types)
        EXPECT_EQ(qCGoDelegateArgument::IsSupportedType(type), supported);
}

TEST_F(GoDelegateArguments, SubObjectsAreCalledDescribedAndChecked)
{
    qCGoDelegate delegate;
    delegate.SetOwner(m_pHolder);
    delegate.m_pTarget.SetPath("level:target"_qs);
    delegate.m_uMethodId = qCDelegateTestPart::kPing;
    delegate.m_iSubObject = 0;
    qCTString<qChar> text;
    // The target's name can be taken from the path alone, but the part's name has to come from the
    // object. Before resolving, the bare index stands in and the place after the last dot stays
    // empty.
    delegate.GetDescription(text);
    EXPECT_STREQ(text.GetData(), "target.Sub Object (0).") << "not resolved: the index, no method found";
    EXPECT_FALSE(delegate.TryInvoke(nullptr));

    delegate.Resolve();
    text.Clear();
    delegate.GetDescription(text);
    EXPECT_STREQ(text.GetData(), "target.Part.Sc_Ping");

    // Descriptions name the method, not its label ("Get object name").
    qCGoDelegate named;
    named.SetOwner(m_pHolder);
    named.m_pTarget.SetPath("level:target"_qs);
    // None of the test classes registers this id. It names a method that the target inherits.
    named.m_uMethodId = 0x0013701Eu;
    named.Resolve();
    qCTString<qChar> name;
    named.GetDescription(name);
    EXPECT_STREQ(name.GetData(), "target.Sc_GetGoName");
    named.Unresolve();
    EXPECT_TRUE(delegate.TryInvoke(nullptr));
    EXPECT_EQ(m_pTarget->m_oPart.m_iPings, 1);

    // A sub-object the target does not have: nothing called, the check says why.
    delegate.m_iSubObject = 7;
    text.Clear();
    delegate.GetDescription(text);
    EXPECT_STREQ(text.GetData(), "target..") << "no sub-object name, no method";
    // The new index counts at once without another Resolve. The target is still found, yet the
    // binding is no longer valid because id 7 gives a null sub-object.
    EXPECT_FALSE(delegate.IsValid());
    EXPECT_FALSE(delegate.TryInvoke(nullptr));
    qCCheckReport report;
    // The bad index leads to two errors in a fixed order: first the sub-object, then the method,
    // which cannot be looked up without it.
    delegate.Check(report, 0, "Call", m_pHolder);
    ASSERT_EQ(report.GetEntryCount(), 2u);
    EXPECT_STREQ(report.GetEntry(0)->m_sMessage.GetData(), "Call target.. Sub Object Invalid");
    EXPECT_STREQ(report.GetEntry(1)->m_sMessage.GetData(), "Call target.. method not found");
    EXPECT_EQ(report.GetEntry(0)->m_uSeverity, qSCheckSeverity::Error);
    EXPECT_EQ(report.GetEntry(1)->m_uSeverity, qSCheckSeverity::Error);
    delegate.Unresolve();
    EXPECT_EQ(m_pTarget->m_oPart.m_iPings, 1);
}

TEST_F(GoDelegateArguments, ANewOwnerKeepsOnlyASetPath)
{
    // A path survives a new owner if it names an object, with or without a scope in front. A bare
    // "scene:" or "level:" has nothing after the colon and is emptied.
    const std::pair<const char*, const char*> cases[] = {
        {"level:target", "level:target"}, {"target", "target"}, {"scene:", ""}, {"level:", ""}, {"", ""}};
    for (const auto& [path, kept] : cases)
    {
        qCGoDelegate delegate;
        delegate.m_pTarget.SetPath(qCTStringRef<qChar>(path));
        delegate.SetOwner(m_pHolder);
        EXPECT_STREQ(delegate.m_pTarget.GetPath().CStr(), kept) << path;
        // The reader follows the same rule, so both kinds of binding go through the same table.
        qCGoReader reader;
        reader.m_pTarget.SetPath(qCTStringRef<qChar>(path));
        reader.SetOwner(m_pHolder, nullptr);
        EXPECT_STREQ(reader.m_pTarget.GetPath().CStr(), kept) << path;
    }
}

TEST_F(GoDelegateArguments, StoredFormsOldAndNew)
{
    qCDelegateHolder holder;
    holder.m_oDelegate.m_uMethodId = qCArgumentTestGo::kConfigure;
    holder.m_oDelegate.m_iSubObject = 3;
    holder.m_oDelegate.m_pTarget.SetPath("scene:target"_qs);
    // The list is sized by hand and nothing is resolved, so the values need not match the
    // parameters of Sc_Configure. Storage has to bring back each value with its own type, here an
    // int, a float and a vector.
    holder.m_oDelegate.GetArguments().Resize(3);
    holder.m_oDelegate.GetArguments()[0].SetValue(i32(-4));
    holder.m_oDelegate.GetArguments()[1].SetValue(0.5f);
    holder.m_oDelegate.GetArguments()[2].SetValue(qCVec3(1.0f, 2.0f, 3.0f));

    // The first round goes through the binary form and the second through text, with the same
    // expectations for both.
    for (int text = 0; text < 2; ++text)
    {
        qCDelegateHolder back;
        if (text)
        {
            qCTString<qChar> stored;
            ASSERT_TRUE(SaveObjectToTextString(&holder, stored));
            ASSERT_TRUE(LoadObjectFromTextString(&back, stored));
        }
        else
            ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(holder), back));
        EXPECT_EQ(back.m_oDelegate.m_uMethodId, qCArgumentTestGo::kConfigure);
        EXPECT_EQ(back.m_oDelegate.m_iSubObject, 3);
        EXPECT_STREQ(back.m_oDelegate.m_pTarget.GetPath().GetData(), "scene:target");
        const auto& arguments = back.m_oDelegate.GetArguments();
        ASSERT_EQ(arguments.GetCount(), 3u);
        EXPECT_EQ(arguments[0].GetInt(), -4);
        EXPECT_EQ(arguments[1].GetFloat(), 0.5f);
        EXPECT_EQ(arguments[2].GetVec3().GetZ(), 3.0f);
    }

    // Format 1.8 and older: no version word, no sub-object index, no trailing bool.
    CRecords records;
    records.push_back(MakeRecordU('N', 0));
    // The records have to stand in the order in which the old layout is read, because the loader
    // takes them one after another.
    records.push_back(MakeRecordU('U', qCArgumentTestGo::kFollow));
    CRecord version;
    version.m_cKind = 'I';
    version.m_iValue = 2;
    records.push_back(version);
    records.push_back(MakeRecordS("level:target"));
    records.push_back(MakeRecordU('U', 0));
    COldFormatLoader loader(records);
    qCDelegateHolder old;
    // Set before the read so that the 5 found afterwards proves the old form leaves the member
    // alone instead of resetting it.
    old.m_oDelegate.m_iSubObject = 5;
    ASSERT_TRUE(loader.SerializeRoot(&old, "Root"));
    EXPECT_EQ(old.m_oDelegate.m_uMethodId, qCArgumentTestGo::kFollow);
    EXPECT_EQ(old.m_oDelegate.m_iSubObject, 5) << "version 0 holds no index";
    EXPECT_STREQ(old.m_oDelegate.m_pTarget.GetPath().GetData(), "level:target");

    // An argument count beyond what the data holds fails the read.
    std::vector<u8> bytes = SaveBinaryBytes(holder);
    const std::string path = "scene:target";
    // Looks for the path first and for the count from there on. The sub-object index is 3 as well,
    // so a search from the first byte could stop at the wrong number.
    auto at = std::search(bytes.begin(), bytes.end(), path.begin(), path.end());
    const std::vector<u8> count{3, 0, 0, 0};
    at = std::search(at, bytes.end(), count.begin(), count.end());
    ASSERT_NE(at, bytes.end());
    // The count is stored with its lowest byte first, so changing the fourth byte turns 3 into
    // 0x40000003, which is 1073741827 arguments. The data holds three, and the read must fail.
    at[3] = 0x40;
    qCDelegateHolder broken;
    CLogCapture log;
    EXPECT_FALSE(LoadBinaryBytes(bytes, broken));
}

TEST_F(GoDelegateArguments, TestsWarnWhenTheirObjectIsNotSaved)
{
    qCGameProbe probe(m_pHolder);
    auto* test = Bind<qCBoolGoDelegateGameTest>(probe, qCDelegateTestGo::kIsOn);
    qCCheckReport report;
    // Pass 2 is the saving check. The holder given as the last argument comes back as the subject
    // of the entry.
    probe.Check(2, report, m_pHolder);
    ASSERT_EQ(report.GetEntryCount(), 1u);
    EXPECT_STREQ(report.GetEntry(0)->m_sMessage.GetData(), "Bool Game Test : level:target is tested but not saved");
    EXPECT_EQ(report.GetEntry(0)->m_pSubject, static_cast<const qIBase*>(m_pHolder));

    // The target now answers true to IsAddedForSave, and the same check has nothing to report.
    m_pTarget->m_bSaved = true;
    qCCheckReport saved;
    probe.Check(2, saved, m_pHolder);
    EXPECT_EQ(saved.GetEntryCount(), 0u);
    test->m_oDelegate.m_pTarget.SetPath("level:nobody"_qs);
    // Uses the report that is still empty from the check before, so an entry added by either one
    // would show in the count.
    probe.Check(2, saved, m_pHolder);
    EXPECT_EQ(saved.GetEntryCount(), 0u) << "an object that is not found is the pass-0 check's business";
    probe.Stop();
}
} // namespace

namespace
{
TEST_F(GoDelegate, TheCallFollowsItsPathAcrossSceneChangesAndDoesNothingBeforeEntering)
{
    qCGameCallSignal signal(m_pHolder);
    auto* call = new qCGoDelegateCall;
    call->m_oDelegate.m_pTarget.SetPath("scene:bell"_qs);
    call->m_oDelegate.m_uMethodId = qCDelegateTestGo::kHit;
    signal.AddCall(call, true);
    EXPECT_EQ(call->m_oDelegate.GetHost(), static_cast<qIGoPtrOwner*>(m_pHolder)) << "bound to the signal's owner";
    EXPECT_STREQ(call->m_oDelegate.m_pTarget.GetPath().GetData(), "scene:bell");

    // A second level, made while the game is running. The "scene:" path finds an object there too,
    // while the fixture's objects live in the first level.
    qCLevelRecord* later = m_oScene.GetLevelSet().CreateEmptyLevel();
    qCDelegateTestGo* first = Go(later, "bell");
    call->Call();
    EXPECT_EQ(first->m_iHits, 0) << "not entered: nothing resolved, nothing called";

    signal.Start(&m_oScene);
    // Invokes the call directly and not through Fire, so the hit can be counted without a scene
    // update.
    call->Call();
    EXPECT_EQ(first->m_iHits, 1);

    // Another object now answers the path: the scene change moves the call to it.
    first->SetName("old bell"_qs);
    // The first object was renamed just before, so "bell" has one possible answer again when the
    // call looks it up.
    qCDelegateTestGo* second = Go(later, "bell");
    // The call keeps its resolved object until it is told of a change. This makes it follow the
    // path again, from the first object to the second.
    signal.OnSceneChanged();
    call->Call();
    EXPECT_EQ(first->m_iHits, 1);
    EXPECT_EQ(second->m_iHits, 1);

    // Detached, the delegate forgets its owner and path.
    signal.Stop();
    // Removing hands the call back to the test, which deletes it at the end. The signal is stopped
    // first, so the call has left the scene by then.
    qISerializableCall0* taken = signal.RemoveCall(0);
    ASSERT_EQ(taken, call);
    EXPECT_EQ(call->m_oDelegate.GetHost(), nullptr);
    EXPECT_TRUE(call->m_oDelegate.m_pTarget.GetPath().IsEmpty());
    delete taken;
}
} // namespace

// A subclass with members of every kind, some sharing ids across kinds, to show the look-up order.
class qCMemberLookupGo : public qCDelegateTestGo
{
    Q_META_CLASS(qCMemberLookupGo, 0x7E5C0740u)

public:
    static constexpr u32 kOwn = 0x7E5C0741u, kLevel = 0x7E5C0742u, kDepth = 0x7E5C0743u;
    void Sc_Own() {}
    // Both properties share this getter. That does no harm, because the look-up test compares
    // member names and not values.
    i32 GetLevelValue() const { return m_iLevel; }

    static void Fill(qIMetaClass* meta)
    {
        RegisterMetaMethod<qCMemberLookupGo>(meta, kOwn, "Sc_Own"_qs, &qCMemberLookupGo::Sc_Own, {});
        // Same id as an inherited method: the method wins.
        RegisterMetaProperty<qCMemberLookupGo>(meta, kGetInt, "IntProperty"_qs, &qCMemberLookupGo::GetLevelValue);
        // kLevel is registered twice, here as a property and below as an attribute, so a look-up
        // has to choose between the two kinds.
        RegisterMetaProperty<qCMemberLookupGo>(meta, kLevel, "LevelProperty"_qs, &qCMemberLookupGo::GetLevelValue);
        // Same id as a property: the property wins.
        RegisterMetaAttribute<qCMemberLookupGo, &qCMemberLookupGo::m_iLevel>(meta, kLevel, "m_iLevel"_qs);
        // This id belongs to an attribute alone, which shows that attributes are still reached
        // when no method or property matches.
        RegisterMetaAttribute<qCMemberLookupGo, &qCMemberLookupGo::m_iDepth>(meta, kDepth, "m_iDepth"_qs);
    }

    i32 m_iLevel = 3;
    i32 m_iDepth = 4;
};
Q_META_CLASS_REGISTER(qCMemberLookupGo, qCDelegateTestGo, MetaClassOption_NoCopy, &qCMemberLookupGo::Fill)

namespace
{
// The holder has the base class and the target the subclass. A pointer declared for the base can
// see the subclass members only if the look-up uses the target's real class.
class GoPtrTargetLookup : public CHolderAndTargetScene<qCDelegateTestGo, qCMemberLookupGo>
{
protected:
    GoPtrTargetLookup() : CHolderAndTargetScene("special") {}
};

TEST_F(GoPtrTargetLookup, ClassComesFromTheTargetThenThePathThenTheDeclaration)
{
    struct qSCase
    {
        const char* path;
        bool resolve;
        const qIMetaClass* expectedClass;
        // Expected member name per id (kOwn, kGetInt, kLevel, kDepth, unknown); empty for none.
        const char* members[5];
    };
    const u32 ids[5] = {qCMemberLookupGo::kOwn, qCDelegateTestGo::kGetInt, qCMemberLookupGo::kLevel,
                        qCMemberLookupGo::kDepth, 0x7E5C07FFu};
    // The first two rows give the subclass whether or not the pointer is resolved, because the
    // path already leads to the object. The last two name no object, so the declared base class
    // answers, and of the five ids it knows only kGetInt.
    const qSCase cases[] = {
        {"level:special", true, qCMemberLookupGo::s_pMetaClass,
         {"Sc_Own", "Sc_GetInt", "LevelProperty", "m_iDepth", ""}},
        {"level:special", false, qCMemberLookupGo::s_pMetaClass,
         {"Sc_Own", "Sc_GetInt", "LevelProperty", "m_iDepth", ""}},
        {"level:nobody", true, qCDelegateTestGo::s_pMetaClass, {"", "Sc_GetInt", "", "", ""}},
        {"level:", false, qCDelegateTestGo::s_pMetaClass, {"", "Sc_GetInt", "", "", ""}},
    };
    for (const qSCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.path) + (c.resolve ? " resolved" : " unresolved"));
        qCTGoPtrImpl<qCDelegateTestGo> pointer(m_pHolder, 3);
        pointer.SetPath(qCTStringRef<qChar>(c.path));
        // Called for its effect: it makes the pointer look up and store its target. The result is
        // not needed here.
        if (c.resolve)
            pointer.Get();
        EXPECT_EQ(pointer.GetTargetMetaClass(), c.expectedClass);
        for (u32 i = 0; i < 5; ++i)
        {
            const qIMetaMember* member = pointer.FindTargetMember(ids[i]);
            // A member that is not found is compared as an empty text, so one table can hold both
            // the names and the failures.
            EXPECT_STREQ(member ? member->GetName().GetData() : "", c.members[i]) << "id " << i;
        }
        if (!c.resolve)
        {
            EXPECT_EQ(pointer.GetTarget(), nullptr) << "looking up the class stores no target";
        }
    }
}

TEST_F(GoPtrTargetLookup, DelegateFindsItsMethodBeforeResolvingButCallsNothing)
{
    qCGoDelegate delegate;
    delegate.SetOwner(m_pHolder);
    delegate.m_pTarget.SetPath("level:special"_qs);
    delegate.m_uMethodId = qCMemberLookupGo::kOwn;
    ASSERT_NE(delegate.FindMethod(), nullptr) << "the object the path names gives the class";
    EXPECT_FALSE(delegate.IsValid());
    // The class is enough to find a method, but calling it needs the object. Without Resolve the
    // call is refused, even though the empty list fits Sc_Own, which has no parameters.
    EXPECT_FALSE(delegate.Invoke(qCVariantVector(), nullptr));
    delegate.Resolve();
    EXPECT_TRUE(delegate.IsValid());
    EXPECT_TRUE(delegate.Invoke(qCVariantVector(), nullptr));
    delegate.Reset();
}

// Names one object as provided from elsewhere.
class CNamedLister : public qIGoPtrObjectLister
{
public:
    // The name arrives without its scope: the binding below uses "level:target" and is still
    // matched by "target".
    bool ProvidesObject(const qCTStringRef<qChar>& name) const override { return name == "target"_qs; }
};
} // namespace

TEST_F(GoDelegateArguments, ObjectsAListerProvidesNeedNoSaving)
{
    qCGameProbe probe(m_pHolder);
    Bind<qCBoolGoDelegateGameTest>(probe, qCDelegateTestGo::kIsOn);
    CNamedLister lister;
    // Registers the address of a local, so it has to be unregistered before the test ends. The
    // checks in between are EXPECTs, which do not leave the function on failure, so the clean-up
    // is reached.
    RegisterGoPtrObjectLister(&lister);
    qCCheckReport provided;
    probe.Check(2, provided, m_pHolder);
    EXPECT_EQ(provided.GetEntryCount(), 0u);

    // The switch is separate from registration: the lister stays known but is not asked. The
    // target's saved flag is still false, so the warning returns.
    SetGoPtrObjectListersEnabled(false);
    qCCheckReport switchedOff;
    probe.Check(2, switchedOff, m_pHolder);
    EXPECT_EQ(switchedOff.GetEntryCount(), 1u) << "with the listers off the warning comes back";
    // Turned on again because the switch belongs to no object of this test and would otherwise
    // stay off for the tests after it.
    SetGoPtrObjectListersEnabled(true);

    UnregisterGoPtrObjectLister(&lister);
    qCCheckReport gone;
    probe.Check(2, gone, m_pHolder);
    EXPECT_EQ(gone.GetEntryCount(), 1u);
    probe.Stop();
}

namespace
{
TEST_F(GoDelegate, TheCallChecksItsDelegateInTheDataPassAboutTheSignalsOwner)
{
    qCGameCallSignal signal(m_pHolder);
    auto* call = new qCGoDelegateCall;
    call->m_oDelegate.m_pTarget.SetPath("level:lamp"_qs);
    signal.AddCall(call, true);
    signal.Start(&m_oScene);
    qCCheckReport saving;
    // The binding already lacks a method at this point, so the empty report shows that pass 2 does
    // not run the binding check for a call.
    call->Check(2, saving, nullptr);
    EXPECT_EQ(saving.GetEntryCount(), 0u);
    qCCheckReport report;
    call->Check(0, report, nullptr);
    ASSERT_EQ(report.GetEntryCount(), 1u);
    // The message begins with the label of whatever holds the delegate. A call passes none, which
    // leaves the leading blank.
    EXPECT_STREQ(report.GetEntry(0)->m_sMessage.GetData(), " lamp. method not set") << "no holder label";
    // No subject was passed in, so the entry names the owner that the signal gave to the delegate.
    EXPECT_EQ(report.GetEntry(0)->m_pSubject, static_cast<const qIBase*>(m_pHolder));
    EXPECT_EQ(report.GetEntry(0)->m_uSeverity, qSCheckSeverity::Error);
    signal.Stop();
}
// Each of the three copies through its meta class; the delegate itself is never copied: the
// copy's own delegate, hosted by the copy, takes the binding.
TEST(GoDelegateGameTest, CopiesAreHostedByTheCopy)
{
    // Stops the build if the delegate ever becomes copyable, since a plain copy could carry over a
    // host that belongs to another object.
    static_assert(!std::is_copy_constructible_v<qCGoDelegate>);
    qCBoolGoDelegateGameTest boolTest;
    qCIntGoDelegateGameTest intTest;
    qCFloatGoDelegateGameTest floatTest;
    qIGoDelegateGameTest* tests[] = {&boolTest, &intTest, &floatTest};
    for (qIGoDelegateGameTest* test : tests)
    {
        test->m_oDelegate.m_pTarget.SetPath("level:lamp"_qs);
        // Nothing is resolved in this test, so the id and the path need not lead to anything real.
        // They just have to arrive unchanged.
        test->m_oDelegate.m_uMethodId = 0x7E5C0777u;
        test->m_oDelegate.m_iSubObject = 2;
        // Cloning goes through the meta class of the actual object, so one loop over base pointers
        // yields a copy of the right derived class.
        auto* copy = static_cast<qIGoDelegateGameTest*>(test->GetMetaClass()->CloneInstance(test));
        ASSERT_NE(copy, nullptr) << test->GetMetaClass()->GetName().CStr();
        EXPECT_EQ(copy->GetMetaClass(), test->GetMetaClass());
        EXPECT_EQ(copy->m_oDelegate.GetHost(), copy);
        // Hosting has two links: the delegate points to the copy, and the target pointer inside it
        // points to that same delegate. Both have to lead into the copy and not back to the
        // source.
        EXPECT_EQ(copy->m_oDelegate.m_pTarget.GetOwner(), &copy->m_oDelegate);
        EXPECT_STREQ(copy->m_oDelegate.m_pTarget.GetPath().GetData(), "level:lamp");
        EXPECT_EQ(copy->m_oDelegate.m_uMethodId, 0x7E5C0777u);
        EXPECT_EQ(copy->m_oDelegate.m_iSubObject, 2);
        // The copy was created by its meta class and is given back to the same meta class for
        // deletion.
        copy->GetMetaClass()->DeleteInstance(copy);
    }
}

} // namespace
