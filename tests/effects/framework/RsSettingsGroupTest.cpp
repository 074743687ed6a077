/*
 * Drives settings, the runtimes they create, the pool that holds those runtimes, and the group
 * that brings a pool in line with its list of entries. Runtime hooks and pool hooks append to one
 * shared event list, so a single comparison proves both which hooks ran and in what order. The
 * test classes also count their live objects; the fixture clears the list before a test and
 * expects both counts back at zero after it. The later tests store groups as text or binary and
 * load them again, some from deliberately damaged data, to check what a failed load leaves behind.
 */
#include "effects/framework/RsSettingsGroup.h"

#include "game_objects/RoundTripTestSupport.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaField.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "meta/RegisteredClassTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// What the test runtimes and settings did, in order.
std::vector<std::string> gEvents;
// Raised in the constructors and lowered in the destructor, so a leaked runtime leaves it above
// zero and a runtime freed twice could leave it below.
int gLiveRuntimes = 0;
int gLiveSettings = 0;

// Runtime whose hooks only log. Nothing in the class changes m_iState, so a value set by a test
// shows later whether the object was kept or built anew.
class CRtA : public qIRsRuntime
{
    Q_META_CLASS(CRtA, 0x7E5C5101u)

public:
    CRtA() { ++gLiveRuntimes; }
    // A copy has to be counted as well, because the destructor lowers the count for copies too.
    // m_iState is not taken over: a copy begins at 0.
    CRtA(const CRtA& other) : qIRsRuntime(other) { ++gLiveRuntimes; }
    ~CRtA() override { --gLiveRuntimes; }
    int m_iState = 0;

protected:
    void _ApplySettings(qIRsSettings*) override { gEvents.push_back("apply"); }
    void _ReleaseSettings() override { gEvents.push_back("release"); }
};

// Differs from its base only in its meta class, which is enough to make it another runtime kind
// for the pool.
class CRtB : public CRtA
{
    Q_META_CLASS(CRtB, 0x7E5C5102u)
};

// Settings that ask for a CRtA and store one number, enough to recognise an entry after a copy or
// a load.
class CSetA : public qIRsSettings
{
    Q_META_CLASS(CSetA, 0x7E5C5103u)

public:
    CSetA() { ++gLiveSettings; }
    ~CSetA() override { --gLiveSettings; }
    qIMetaClass* GetRuntimeMetaClass() const override { return CRtA::GetStaticMetaClass(); }
    // The name given here ends up in the text form, as in "m_iValue=6", which the damaged-load
    // test searches for.
    bool Serialize(qISerializer& s) override { return s.SerializeInt(m_iValue, "m_iValue"); }
    i32 m_iValue = 0;
};

// Same stored data as CSetA but another runtime class, so putting one in the place of the other
// forces a new runtime.
class CSetB : public CSetA
{
    Q_META_CLASS(CSetB, 0x7E5C5104u)

public:
    qIMetaClass* GetRuntimeMetaClass() const override { return CRtB::GetStaticMetaClass(); }
};

// Settings whose runtime class cannot be built.
class CSetAbstract : public qIRsSettings
{
    Q_META_CLASS(CSetAbstract, 0x7E5C5105u)

public:
    // The base runtime class is registered abstract, so its meta class has no instance to give.
    qIMetaClass* GetRuntimeMetaClass() const override { return qIRsRuntime::GetStaticMetaClass(); }
};

// The template argument does not limit what AddSettings takes: one test adds a CSetAbstract, which
// is not a CSetA.
class CGroup : public qCTRsSettingsGroup<CSetA>
{
    Q_META_CLASS(CGroup, 0x7E5C5106u)
};

// Records the pool hooks with whether the runtime already followed its settings.
class CHookPool : public qCRsRuntimePool
{
protected:
    void _OnRuntimeAdded(qIRsRuntime* runtime) override
    {
        // The settings are looked up inside the hook, so the text records the state at that moment
        // and not the state after the call.
        gEvents.push_back(runtime->GetSettings() ? "added with settings" : "added without settings");
    }
    void _OnRuntimeRemoved(qIRsRuntime* runtime) override
    {
        gEvents.push_back(runtime->GetSettings() ? "removed with settings" : "removed without settings");
    }
};

// Ends a walk by returning false on visit number m_iStopAt. The count is raised before the
// comparison, so 1 stops at the first runtime, while 0 is never matched and lets the walk run to
// its end.
class CCountTo : public qIRsRuntimeTraverser
{
public:
    explicit CCountTo(int stopAt) : m_iStopAt(stopAt) {}
    bool Visit(qIRsRuntime*) override { return ++m_iVisits != m_iStopAt; }
    int m_iStopAt;
    int m_iVisits = 0;
};

// The meta class must be CSetA or one derived from it, since the cast is unchecked. The caller
// owns the result until a group takes it.
CSetA* MakeSetting(const qIMetaClass* meta, i32 value = 0)
{
    auto* settings = static_cast<CSetA*>(meta->CreateInstance());
    settings->m_iValue = value;
    return settings;
}
} // namespace

// The runtimes stay copyable because a test clones one. The settings classes carry the no-copy
// option, as the walk over all settings classes below meets these test classes too.
Q_META_CLASS_REGISTER(CRtA, qIRsRuntime, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(CRtB, CRtA, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(CSetA, qIRsSettings, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CSetB, CSetA, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CSetAbstract, qIRsSettings, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CGroup, qIRsSettingsGroup, MetaClassOption_None, nullptr)

namespace
{
// TearDown runs after the locals of the test body are destroyed, so groups, pools and stack
// objects must have released everything by the time the counts are read.
class RsFrameworkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureMetaStarted();
        gEvents.clear();
    }
    void TearDown() override
    {
        EXPECT_EQ(gLiveRuntimes, 0);
        EXPECT_EQ(gLiveSettings, 0);
    }
};

// The three bases must be found by their ids and refuse direct creation; the group's entry list
// must also be reachable by its member id.
TEST_F(RsFrameworkTest, BasesAreRegisteredAbstract)
{
    const qSExpectedClass rows[] = {
        {"qIRsRuntime", 0x04BEC1F0u, "", {}, nullptr},
        {"qIRsSettings", 0x04BEBF2Cu, "qISerializable", {}, nullptr},
        {"qIRsSettingsGroup", 0x04BEC305u, "qISerializable", {}, nullptr},
    };
    for (const qSExpectedClass& row : rows)
    {
        const qIMetaClass* meta = FindMetaClassById(row.m_uTypeId, false);
        ExpectRegisteredClass(meta, row);
        EXPECT_TRUE(meta && meta->IsAbstract());
    }
    const auto* list = qIRsSettingsGroup::GetStaticMetaClass()->FindAttributeById(qIRsSettingsGroup::kSettingsMemberId, false);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Str(list->GetLabel()), "Settings list");
}

// Settings copy only through their stored form: no registered settings class offers its meta class
// a copy, the plain wind effector's included (0x1196CB58, once copyable as an object).
TEST_F(RsFrameworkTest, NoSettingsClassCopiesThroughItsMetaClass)
{
    struct SCopyable
    {
        // Returning false lets this walk go on to the next class, the opposite of a runtime
        // traverser, where false ends it.
        static bool Visit(void* user, qIMetaClass* meta)
        {
            auto* names = static_cast<std::vector<std::string>*>(user);
            const auto* cls = dynamic_cast<const qCMetaClass*>(meta);
            // A trailing plus marks a copyable class. It cannot be part of a C++ class name, so
            // the last character alone decides later.
            names->push_back(std::string(meta->GetName().CStr()) + (cls && cls->CanCopy() ? "+" : ""));
            return false;
        }
    };
    std::vector<std::string> seen;
    ForEachMetaClassOfKind(qIRsSettings::GetStaticMetaClass(), &SCopyable::Visit, &seen);
    std::vector<std::string> copyable;
    for (const std::string& name : seen)
        if (name.back() == '+')
            copyable.push_back(name);
    // The message is evaluated only if the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(copyable.empty()) << copyable.front();
    // Without this a walk that found no classes at all would pass the check above.
    EXPECT_NE(std::find(seen.begin(), seen.end(), "qC3dParticleEffectorWindSettings"), seen.end());
    const auto* wind = dynamic_cast<const qCMetaClass*>(FindMetaClassById(0x1196CB58u, false));
    ASSERT_NE(wind, nullptr);
    EXPECT_FALSE(wind->CanCopy());
    }

TEST_F(RsFrameworkTest, SetSettingsRunsOneHookPerChange)
{
    CSetA a, b;
    qIRsSettings* const none = nullptr;
    struct SStep
    {
        qIRsSettings* m_pSettings;
        const char* m_pEvent; // null: no hook
    };
    // Going straight from one settings object to another gives a single "apply" with no "release"
    // between them. Setting the same pointer again, or null on a runtime that has none, runs no
    // hook.
    const SStep steps[] = {
        {none, nullptr}, {&a, "apply"}, {&a, nullptr}, {&b, "apply"}, {none, "release"}, {none, nullptr},
    };
    CRtA runtime;
    for (const SStep& step : steps)
    {
        gEvents.clear();
        runtime.SetSettings(step.m_pSettings);
        EXPECT_EQ(runtime.GetSettings(), step.m_pSettings);
        EXPECT_EQ(gEvents, step.m_pEvent ? std::vector<std::string>{step.m_pEvent} : std::vector<std::string>{});
    }
}

TEST_F(RsFrameworkTest, CreateRuntimeFollowsItsSettingsAndCopiesFollowToo)
{
    // The derived settings class is used so that a runtime of the base kind, CRtA, would be
    // noticed.
    CSetB settings;
    qIRsRuntime* runtime = settings.CreateRuntime();
    ASSERT_NE(runtime, nullptr);
    EXPECT_EQ(runtime->GetMetaClass(), CRtB::GetStaticMetaClass());
    EXPECT_EQ(runtime->GetSettings(), &settings);
    EXPECT_EQ(gEvents, std::vector<std::string>{"apply"});
    // Cloning goes through CRtA's copy constructor, whose base part carries the settings pointer
    // over. Both runtimes refer to the same settings, so both are disposed before those leave
    // scope.
    auto* copy = static_cast<qIRsRuntime*>(runtime->GetMetaClass()->CloneInstance(runtime));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSettings(), &settings);
    DisposeRsObject(copy);
    DisposeRsObject(runtime);

    CLogCapture log;
    CSetAbstract bad;
    EXPECT_EQ(bad.CreateRuntime(), nullptr);
    // The log has to name the settings class, as the null result alone does not tell which entry
    // was at fault.
    EXPECT_TRUE(log.Contains("CSetAbstract"));
}

TEST_F(RsFrameworkTest, PoolTraverseHooksAndRemoval)
{
    CSetA settings;
    CHookPool pool;
    CCountTo never(0);
    // Traverse returns true when no visitor stopped it, which includes a walk over an empty pool.
    EXPECT_TRUE(pool.Traverse(never));
    for (int i = 0; i < 3; ++i)
        pool.AddRuntime(settings.CreateRuntime());
    CCountTo first(1), all(0);
    EXPECT_FALSE(pool.Traverse(first));
    EXPECT_EQ(first.m_iVisits, 1);
    EXPECT_TRUE(pool.Traverse(all));
    EXPECT_EQ(all.m_iVisits, 3);

    qCTypeRuntimeFilter filter(CRtA::GetStaticMetaClass());
    // The filter stops at its first match, so false means found. With three CRtA runtimes that is
    // index 0; the search for CRtB runs through and leaves m_pFound null.
    EXPECT_FALSE(pool.Traverse(filter));
    EXPECT_EQ(filter.m_pFound, pool.GetRuntime(0));
    qCTypeRuntimeFilter none(CRtB::GetStaticMetaClass());
    EXPECT_TRUE(pool.Traverse(none));
    EXPECT_EQ(none.m_pFound, nullptr);

    qIRsRuntime* middle = pool.GetRuntime(1);
    gEvents.clear();
    pool.RemoveRuntime(middle);
    // The pool's hook comes first, while the runtime still has its settings; only then are they
    // released and the runtime destroyed.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"removed with settings", "release"}));
    EXPECT_EQ(pool.GetCount(), 2u);
    EXPECT_EQ(gLiveRuntimes, 2);

    CLogCapture log;
    // Lives on the stack and was never added, so the pool must leave it alone and only log the
    // call.
    CRtA stranger;
    pool.RemoveRuntime(&stranger);
    EXPECT_EQ(pool.GetCount(), 2u);
    EXPECT_TRUE(log.Contains("does not hold"));
}

TEST_F(RsFrameworkTest, SyncKeepsMatchingRuntimesAndRebuildsOnKindChanges)
{
    CGroup group;
    CHookPool pool;
    // An empty group against an empty pool must run no hook.
    group.SyncRuntimePool(pool);
    EXPECT_EQ(pool.GetCount(), 0u);
    EXPECT_TRUE(gEvents.empty());

    group.AddSettings(MakeSetting(CSetA::GetStaticMetaClass(), 1));
    group.AddSettings(MakeSetting(CSetB::GetStaticMetaClass(), 2));
    group.SyncRuntimePool(pool);
    // Each new runtime has its settings before the pool's hook sees it.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"apply", "added with settings", "apply", "added with settings"}));
    ASSERT_EQ(pool.GetCount(), 2u);
    EXPECT_EQ(pool.GetRuntime(1)->GetMetaClass(), CRtB::GetStaticMetaClass());
    // Marks the first runtime, so that the checks below can tell a kept object from a rebuilt one.
    static_cast<CRtA*>(pool.GetRuntime(0))->m_iState = 7;

    // Same kinds, one entry replaced by a new object: runtimes kept, the replaced one re-bound.
    qIRsRuntime* kept = pool.GetRuntime(0);
    group.RemoveSettings(group.GetSettings(0));
    *group.m_vpSettings.InsertAt(0) = MakeSetting(CSetA::GetStaticMetaClass(), 3);
    gEvents.clear();
    group.SyncRuntimePool(pool);
    // A lone "apply" covers both entries: the replaced one is bound again, the untouched one
    // already has its settings, and no runtime was added or removed.
    EXPECT_EQ(gEvents, std::vector<std::string>{"apply"});
    EXPECT_EQ(pool.GetRuntime(0), kept);
    EXPECT_EQ(static_cast<CRtA*>(kept)->m_iState, 7);
    EXPECT_EQ(kept->GetSettings(), group.GetSettings(0));

    // Two kinds swapped: rebuilt, old state lost.
    std::swap(group.m_vpSettings[0], group.m_vpSettings[1]);
    // Runtimes are matched by position. The slots held CRtA, CRtB and now need CRtB, CRtA, so the
    // 7 stored earlier does not follow its entry to slot 1 and the state there reads 0.
    group.SyncRuntimePool(pool);
    EXPECT_EQ(pool.GetRuntime(0)->GetMetaClass(), CRtB::GetStaticMetaClass());
    EXPECT_EQ(static_cast<CRtA*>(pool.GetRuntime(1))->m_iState, 0);
    EXPECT_EQ(pool.GetRuntime(1)->GetSettings(), group.GetSettings(1));

    // Emptied: every runtime told to drop its settings and destroyed.
    while (group.GetCount())
        group.RemoveSettings(group.GetSettings(0));
    gEvents.clear();
    group.SyncRuntimePool(pool);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"removed with settings", "release", "removed with settings",
                                                 "release"}));
    EXPECT_EQ(pool.GetCount(), 0u);
    // Emptying the pool gives back its storage too, not just its elements.
    EXPECT_EQ(pool.GetCapacity(), 0u);
    EXPECT_EQ(gLiveRuntimes, 0);
}

TEST_F(RsFrameworkTest, PoolGrowsByTheVectorRule)
{
    CGroup group;
    qCRsRuntimePool pool;
    // One entry is added per round. The first allocation holds eight, so the capacity stays at 8
    // through the eighth round and becomes 16 when the ninth no longer fits.
    const u32 expected[] = {8, 8, 8, 8, 8, 8, 8, 8, 16};
    for (u32 capacity : expected)
    {
        group.AddSettings(MakeSetting(CSetA::GetStaticMetaClass()));
        group.SyncRuntimePool(pool);
        EXPECT_EQ(pool.GetCount(), group.GetCount());
        EXPECT_EQ(pool.GetCapacity(), capacity);
    }
}

TEST_F(RsFrameworkTest, EntriesWithoutARuntimeAreSkippedAndSaid)
{
    CGroup group;
    qCRsRuntimePool pool;
    group.AddSettings(new CSetAbstract);
    group.AddSettings(MakeSetting(CSetA::GetStaticMetaClass()));
    CLogCapture log;
    group.SyncRuntimePool(pool);
    ASSERT_EQ(pool.GetCount(), 1u);
    // Skipping an entry shifts the indices: pool slot 0 belongs to group entry 1, so the two must
    // not be assumed equal.
    EXPECT_EQ(pool.GetRuntime(0)->GetSettings(), group.GetSettings(1));
    EXPECT_TRUE(log.Contains("CGroup"));
}

TEST_F(RsFrameworkTest, GroupsStoreTheirEntriesAndCopyThroughTheBinaryForm)
{
    // Two kinds with different values, so that the class of an entry must survive the round trip
    // as well as its number.
    ExpectByteIdenticalRoundTrips<CGroup>([](CGroup& group) {
        group.AddSettings(MakeSetting(CSetA::GetStaticMetaClass(), 5));
        group.AddSettings(MakeSetting(CSetB::GetStaticMetaClass(), 6));
    });

    CGroup group;
    CSetB source;
    source.m_iValue = 42;
    // The source is a stack object that the group must not adopt. The new entry keeps the source's
    // real class, CSetB, not just the group's element type.
    group.AddSettingsCopy(source);
    ASSERT_EQ(group.GetCount(), 1u);
    EXPECT_NE(group.GetSettings(0), &source);
    EXPECT_EQ(group.GetSettings(0)->GetMetaClass(), CSetB::GetStaticMetaClass());
    EXPECT_EQ(static_cast<CSetA*>(group.GetSettings(0))->m_iValue, 42);

    // Reading into a group that holds entries replaces them.
    CGroup stored;
    stored.AddSettings(MakeSetting(CSetA::GetStaticMetaClass(), 9));
    const std::string text = SaveAsText(stored);
    // The group still holds the copy with 42; had the load appended, the count would be 2.
    ASSERT_TRUE(LoadFromText(group, text));
    ASSERT_EQ(group.GetCount(), 1u);
    EXPECT_EQ(static_cast<CSetA*>(group.GetSettings(0))->m_iValue, 9);
}

TEST_F(RsFrameworkTest, AGroupWithTooManyEntriesFailsToLoad)
{
    CGroup stored;
    stored.AddSettings(MakeSetting(CSetA::GetStaticMetaClass()));
    std::string text = SaveAsText(stored);
    const size_t at = text.find("Vector.Length");
    ASSERT_NE(at, std::string::npos) << text;
    // The group has exactly one entry, so the first '1' after the length's name is the stored
    // count. It becomes 1000001 while the data still holds a single entry.
    const size_t one = text.find('1', at);
    ASSERT_NE(one, std::string::npos);
    text.replace(one, 1, "1000001");
    CLogCapture log;
    CGroup group;
    EXPECT_FALSE(LoadFromText(group, text));
}
} // namespace

namespace
{
// A stored group of two entries whose second entry (its body, or the group's reference to it)
// cannot be read: the load fails and each entry is freed once, by the group or by the loader
// (the fixture counts the live settings; the sanitizers catch a second free).
TEST_F(RsFrameworkTest, AGroupWhoseSecondEntryFailsToLoadFreesEachEntryOnce)
{
    CGroup stored;
    stored.AddSettings(MakeSetting(CSetA::GetStaticMetaClass(), 5));
    stored.AddSettings(MakeSetting(CSetA::GetStaticMetaClass(), 6));
    const std::string text = SaveAsText(stored);
    const std::string binary = SaveAsBinary(stored);
    ASSERT_FALSE(text.empty());
    ASSERT_FALSE(binary.empty());
    // Replaces the first match in a copy of the text. If the pattern is missing, the check reports
    // it and the undamaged text is returned.
    auto replaced = [&text](const std::string& from, const std::string& to) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from << " in\n" << text;
        return at == std::string::npos ? text : std::string(text).replace(at, from.size(), to);
    };
    // The binary body of the second entry ends with its value 6 and a closing word; the group's
    // body (the root's, last) ends with its second reference and a closing word.
    const std::string six("\x06\0\0\0", 4);
    const size_t sixAt = binary.rfind(six);
    ASSERT_NE(sixAt, std::string::npos);
    struct SCase
    {
        const char* name;
        std::string data;
        bool binary;
    };
    // The text cases break a number and point a reference at an object that is not there. The
    // binary ones cut just before the value 6, or drop the last eight bytes: the second reference
    // and the closing word.
    const SCase cases[] = {
        {"text: the second entry's value", replaced("m_iValue=6", "m_iValue=six"), false},
        {"text: the group's second reference", replaced("=&1", "=&7"), false},
        {"binary: the second entry's body cut", binary.substr(0, sixAt), true},
        {"binary: the group's second reference cut", binary.substr(0, binary.size() - 8), true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        {
            // The inner scope destroys the loaded group before the live settings are counted, so
            // entries it rightly kept do not spoil the count.
            CLogCapture log;
            CGroup group;
            EXPECT_FALSE(c.binary ? LoadFromBinary(group, c.data) : LoadFromText(group, c.data));
            EXPECT_FALSE(log.Lines().empty());
            u32 held = 0;
            for (u32 i = 0; i < group.GetCount(); ++i)
                held += group.GetSettings(i) != nullptr;
            // The first entry may or may not have reached the group, and the second must not have.
            // Null slots are allowed, hence the count of non-null ones.
            EXPECT_LE(held, 1u);
        }
        EXPECT_EQ(gLiveSettings, 2); // the stored group's own two
    }
}
} // namespace
