/*
 * Checks the registry of debug-draw flags: registration, lookup, copying, saved states and change
 * notification. A manager keeps ids and flags in two parallel lists, and constructing one makes it
 * the current registry that the static calls use, so the tests build local managers and the
 * fixture restores the program's own. Saved data holds ids and on/off states but no labels;
 * loading merges it into what is already registered, and a damaged source must leave the manager
 * as it was.
 */
#include "game_objects/RoundTripTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "kernel/files/File.h"
#include "meta/Subject.h"
#include "render/DebugDrawFlags.h"

#include <cstdio>
#include <unistd.h>

#include <gtest/gtest.h>

namespace
{
// A new manager becomes the current registry: the program's own is put back after each test.
class DebugDrawFlags : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    // Runs after the test body, when the managers local to it are already destroyed, so the
    // current pointer is set last and does not stay on one of them.
    void TearDown() override { qIDebugDrawFlags::SetCurrent(m_pProgram); }

    // Read while the fixture is constructed, before the test body can create a manager that takes
    // over as current. Each test gets a new fixture, so the value is read afresh.
    qIDebugDrawFlags* m_pProgram = qIDebugDrawFlags::GetInstance();
};
} // namespace

TEST_F(DebugDrawFlags, RegistrationKeepsTheStateAndReplacesLabelAndIcon)
{
    qCDebugDrawFlagsMgr manager;
    EXPECT_EQ(qIDebugDrawFlags::GetInstance(), &manager) << "a new manager is the current one";
    EXPECT_FALSE(manager.IsFlagActive(0x1234u)) << "an id never seen";
    manager.RegisterFlag(0x1234u, "First"_qs, "a.png"_qs);
    EXPECT_FALSE(manager.IsFlagActive(0x1234u)) << "a new flag starts off";
    EXPECT_TRUE(manager.IsFlagRegistered(0x1234u));
    manager.SetFlagActive(0x1234u, true);
    // The second registration of the same id must find the existing flag: the count stays 1, label
    // and icon change, and the state set just before survives.
    qCDebugDrawFlag& again = manager.RegisterFlag(0x1234u, "Second"_qs, "b.png"_qs);
    ASSERT_EQ(manager.GetFlagCount(), 1u);
    EXPECT_EQ(&again, manager.FindFlag(0x1234u)) << "registering gives the flag itself";
    EXPECT_TRUE(again.m_bActive);
    EXPECT_TRUE(manager.IsFlagActive(0x1234u));
    EXPECT_STREQ(manager.FindFlag(0x1234u)->m_sLabel.CStr(), "Second");
    EXPECT_STREQ(manager.FindFlag(0x1234u)->m_sIcon.CStr(), "b.png");

    // Lookup by label; a flag registered on by default.
    manager.RegisterFlag(0x99u, "Lines"_qs, ""_qs).m_bActive = true;
    // Written by the lookup below; for the label that is not found only the result is checked, not
    // what the id then holds.
    u32 id = 0;
    ASSERT_TRUE(manager.FindFlagByLabel("Lines"_qs, id));
    EXPECT_EQ(id, 0x99u);
    EXPECT_TRUE(manager.IsFlagActive(0x99u));
    EXPECT_FALSE(manager.FindFlagByLabel("Nothing"_qs, id));

    manager.RemoveFlag(0x1234u);
    // Removing an id that was not registered must change nothing. After both calls one flag is
    // left, and 0x99 has moved from index 1 to index 0.
    manager.RemoveFlag(0x5555u);
    EXPECT_EQ(manager.GetFlagCount(), 1u);
    EXPECT_EQ(manager.m_vIds[0], 0x99u);
}

// Copying a manager through its meta class gives its own ids and flags and leaves the current one.
TEST_F(DebugDrawFlags, AMetaCopyHoldsTheFlagsAndLeavesTheCurrentManager)
{
    // Being constructed makes this manager the current one, which is what the copy must not
    // disturb.
    qCDebugDrawFlagsMgr source;
    source.RegisterFlag(0x1234u, "First"_qs, "a.png"_qs).m_bActive = true;
    const auto* meta = static_cast<const qCMetaClass*>(qCDebugDrawFlagsMgr::GetStaticMetaClass());
    ASSERT_TRUE(meta->CanCopy());
    // Raw storage, so that construction and destruction both go through the meta class and no
    // ordinary constructor or destructor runs. The alignment has to be asked for, since a byte
    // array guarantees none that would fit a manager.
    alignas(qCDebugDrawFlagsMgr) unsigned char storage[sizeof(qCDebugDrawFlagsMgr)];
    ASSERT_TRUE(meta->CopyConstruct(storage, &source));
    auto* copy = reinterpret_cast<qCDebugDrawFlagsMgr*>(storage);
    EXPECT_EQ(qIDebugDrawFlags::GetInstance(), &source);
    // Registered after the copy was made: the copy still counting one flag shows that it has lists
    // of its own.
    source.RegisterFlag(0x99u, "Second"_qs, ""_qs);
    ASSERT_EQ(copy->GetFlagCount(), 1u);
    EXPECT_TRUE(copy->IsFlagActive(0x1234u));
    EXPECT_STREQ(copy->FindFlag(0x1234u)->m_sLabel.CStr(), "First");
    // The storage has no destructor to run, so the copy must be destroyed by hand. The check after
    // it shows that this does not reset the current manager either.
    meta->Destruct(copy);
    EXPECT_EQ(qIDebugDrawFlags::GetInstance(), &source);
}

TEST_F(DebugDrawFlags, TheProgramsManagerIsTheRegistryWithTheEngineFlagsOff)
{
    qIDebugDrawFlags* registry = qIDebugDrawFlags::GetInstance();
    ASSERT_NE(registry, nullptr);
    ASSERT_EQ(static_cast<qIDebugDrawFlags*>(qCDebugDrawFlagsMgr::GetInstance()), registry);
    // The start hook's registration, as the program runs it (the test binary runs no hooks).
    qCDebugDrawFlagsMgr saved(*qCDebugDrawFlagsMgr::GetInstance());
    // Emptied first, so that the count of 12 and the order checked below come from the hook alone.
    // The contents were copied into saved and are assigned back at the end.
    qCDebugDrawFlagsMgr::GetInstance()->Clear();
    RegisterEngineDebugDrawFlagsHook(true);
    // Four of the twelve flags the hook registers, checked for their label and for starting off.
    const struct
    {
        u32 m_uId;
        const char* m_pLabel;
    } flags[] = {{0x0FC3133Fu, "WorldOBox"}, {0x13DD7529u, "Detector"}, {0x1206E142u, "Entity Spawner"},
                 {0x1206E141u, "3d Lines"}};
    for (const auto& flag : flags)
    {
        qCTString<qChar> label;
        registry->GetFlagLabel(flag.m_uId, label);
        EXPECT_STREQ(label.CStr(), flag.m_pLabel);
        EXPECT_FALSE(qIDebugDrawFlags::IsOn(flag.m_uId)) << flag.m_pLabel;
    }
    EXPECT_EQ(qCDebugDrawFlagsMgr::GetInstance()->GetFlagCount(), 12u);
    EXPECT_EQ(qCDebugDrawFlagsMgr::GetInstance()->m_vIds[0], 0x0FC3133Fu) << "in table order";
    // An owner's registration leaves a labelled flag alone.
    registry->SetFlagActive(0x13DD7529u, true);
    // RegisterOnce differs from RegisterFlag here: the flag already has the label Detector, so
    // Other is not taken over.
    qIDebugDrawFlags::RegisterOnce(0x13DD7529u, "Other"_qs, ""_qs);
    EXPECT_TRUE(qIDebugDrawFlags::IsOn(0x13DD7529u));
    qCTString<qChar> label;
    registry->GetFlagLabel(0x13DD7529u, label);
    EXPECT_STREQ(label.CStr(), "Detector");
    RegisterEngineDebugDrawFlagsHook(false);
    EXPECT_EQ(qCDebugDrawFlagsMgr::GetInstance()->GetFlagCount(), 0u) << "stopping empties the manager";
    EXPECT_FALSE(qIDebugDrawFlags::IsOn(0x13DD7529u));
    EXPECT_FALSE(registry->IsFlagRegistered(0x13DD7529u));
    *qCDebugDrawFlagsMgr::GetInstance() = saved;
}

TEST_F(DebugDrawFlags, EngineFlagsRegisterOnceAndKeepTheStateOfAFlagAlreadyThere)
{
    qCDebugDrawFlagsMgr manager;
    // One of the engine's own ids, registered early. It takes index 0 and keeps it, so the first
    // flag of the table, 0x0FC3133F, lands at index 1.
    manager.RegisterFlag(0x13DD7529u, "Old"_qs, ""_qs);
    manager.SetFlagActive(0x13DD7529u, true);
    RegisterEngineDebugDrawFlags(manager);
    RegisterEngineDebugDrawFlags(manager);
    // Still 12 after two calls: the early flag is one of the twelve, and the second call adds
    // nothing. Its label does change, from Old to the engine's Detector.
    EXPECT_EQ(manager.GetFlagCount(), 12u);
    EXPECT_EQ(manager.m_vIds[0], 0x13DD7529u);
    EXPECT_EQ(manager.m_vIds[1], 0x0FC3133Fu) << "the others in table order";
    EXPECT_TRUE(manager.IsFlagActive(0x13DD7529u));
    EXPECT_FALSE(manager.IsFlagActive(0x0FC3133Fu));
    qCTString<qChar> label;
    manager.GetFlagLabel(0x13DD7529u, label);
    EXPECT_STREQ(label.CStr(), "Detector");
}

TEST_F(DebugDrawFlags, StoredStatesMergeIntoTheRegisteredFlags)
{
    qCDebugDrawFlagsMgr stored;
    stored.RegisterFlag(1u, "One"_qs, ""_qs);
    stored.RegisterFlag(3u, "Three"_qs, ""_qs);
    stored.SetFlagActive(3u, true);
    const std::string text = SaveAsText(stored);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find("Three"), std::string::npos) << "labels are not stored";

    // Starts with ids 3 and 2 while the stored list holds 1 (off) and 3 (on). After the merge the
    // order is 3, 2, 1: flag 3 takes the stored state and keeps its label, flag 2 is untouched,
    // and flag 1 is appended.
    qCDebugDrawFlagsMgr registered;
    registered.RegisterFlag(3u, "Mine"_qs, "icon.png"_qs);
    registered.RegisterFlag(2u, "Two"_qs, ""_qs);
    ASSERT_TRUE(LoadFromText(registered, text));
    ASSERT_EQ(registered.GetFlagCount(), 3u);
    EXPECT_TRUE(registered.IsFlagActive(3u));
    EXPECT_STREQ(registered.FindFlag(3u)->m_sLabel.CStr(), "Mine");
    EXPECT_FALSE(registered.IsFlagActive(2u));
    // The appended entry counts in GetFlagCount, yet is not reported as registered until some code
    // gives it a label.
    EXPECT_FALSE(registered.IsFlagRegistered(1u)) << "an id no code registered has no label";
    EXPECT_EQ(registered.m_vIds[2], 1u);

    // The same through the binary format, byte for byte.
    const std::string binary = SaveAsBinary(stored);
    // Left empty on purpose: with nothing registered before, the merge appends the entries in
    // stored order, which the comparison of bytes needs.
    qCDebugDrawFlagsMgr again;
    ASSERT_TRUE(LoadFromBinary(again, binary));
    EXPECT_EQ(SaveAsBinary(again), binary);
    EXPECT_TRUE(again.IsFlagActive(3u));
}

// A stored list whose ids and states disagree in count is refused whole, naming both counts; the
// registered flags keep their states.
TEST_F(DebugDrawFlags, AStoredListWhoseCountsDisagreeIsRefusedAndChangesNothing)
{
    qCDebugDrawFlagsMgr stored;
    stored.RegisterFlag(1u, "One"_qs, ""_qs);
    stored.RegisterFlag(3u, "Three"_qs, ""_qs);
    stored.SetFlagActive(1u, true);
    stored.SetFlagActive(3u, true);
    const std::string text = SaveAsText(stored);
    // The id list as the text format writes it. The assertion below stops the test if that form
    // changes, since the replacement would otherwise have no valid position.
    const std::string ids = "u|Vector.Length=2\nu|Vector[0]=1\nu|Vector[1]=3\n";
    const size_t at = text.find(ids);
    ASSERT_NE(at, std::string::npos) << text;
    // Only the id list is replaced; the two stored states stay. One case has an id too many, the
    // other one too few.
    const struct
    {
        const char* m_pIds;
        const char* m_pReport;
    } cases[] = {
        {"u|Vector.Length=3\nu|Vector[0]=1\nu|Vector[1]=3\nu|Vector[2]=7\n", "Debug-draw flags: 3 ids for 2 flags"},
        {"u|Vector.Length=1\nu|Vector[0]=1\n", "Debug-draw flags: 1 ids for 2 flags"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.m_pReport);
        // A new copy for each case, because the position found above holds only for the undamaged
        // text.
        std::string damaged = text;
        damaged.replace(at, ids.size(), c.m_pIds);
        qCDebugDrawFlagsMgr registered;
        registered.RegisterFlag(3u, "Mine"_qs, "icon.png"_qs);
        // The states are the reverse of what a merge could hide: flag 3 is off here but stored as
        // on, so a partly applied list would show at once.
        registered.RegisterFlag(2u, "Two"_qs, ""_qs).m_bActive = true;
        // Created before the load, since the error to be checked is reported during it.
        CLogCapture log;
        EXPECT_FALSE(LoadFromText(registered, damaged));
        EXPECT_TRUE(log.Contains(c.m_pReport, qSLogLevel::Error)) << log.Text();
        ASSERT_EQ(registered.GetFlagCount(), 2u);
        EXPECT_EQ(registered.m_vIds[0], 3u);
        EXPECT_FALSE(registered.IsFlagActive(3u));
        EXPECT_TRUE(registered.IsFlagActive(2u));
        EXPECT_STREQ(registered.FindFlag(3u)->m_sLabel.CStr(), "Mine");
        EXPECT_EQ(registered.FindFlag(1u), nullptr);
    }
}

TEST_F(DebugDrawFlags, LayerLabelTooltipAndChangeListener)
{
    qCDebugDrawFlagsMgr manager;
    // The layer number 0 becomes the flag id here, the label gets the prefix GPN, and the icon is
    // supplied by the manager.
    manager.RegisterPointNetworkLayerFlag(0u, "Default"_qs);
    ASSERT_TRUE(manager.IsFlagRegistered(0u));
    EXPECT_STREQ(manager.FindFlag(0u)->m_sLabel.CStr(), "GPN - Default");
    EXPECT_STREQ(manager.FindFlag(0u)->m_sIcon.CStr(), "Editor\\Icon\\gpn.png");

    // A stored state read back before its owner registered it: on, but not listed.
    manager.m_vIds.Append(22044925u);
    // Ids and flags are matched by index, so an entry added by hand needs one append to each list.
    manager.m_vFlags.AppendDefault()->m_bActive = true;
    EXPECT_TRUE(manager.IsFlagActive(22044925u));
    // IsEntryShown and GetEntryTooltip take the index of an entry, not its id: the entry appended
    // by hand is number 1.
    EXPECT_FALSE(manager.IsEntryShown(1u));
    EXPECT_TRUE(manager.IsEntryShown(0u));
    qCTString<qChar> tooltip;
    manager.GetEntryTooltip(0u, tooltip);
    EXPECT_STREQ(tooltip.CStr(), "Flag label : GPN - Default\nFlag ID : 0");
    // The id is already in the list, so the entry stays at index 1 and only gains its label. The
    // tooltip writes the id in decimal.
    manager.RegisterFlag(22044925u, "Physic"_qs, "Editor\\Icon\\icon_colmesh.png"_qs);
    manager.GetEntryTooltip(1u, tooltip);
    EXPECT_STREQ(tooltip.CStr(), "Flag label : Physic\nFlag ID : 22044925");

    // The notification reaches the current manager's listener only when it has a function.
    static u32 s_Calls = 0;
    // A context without a function is not enough: the first notification returns 0 and calls
    // nothing.
    manager.m_oListener.m_pContext = &manager;
    EXPECT_EQ(qCDebugDrawFlagsMgr::NotifyFlagsChanged(qCSubject(), qCSubject(), 3u), 0u);
    // The lambda captures nothing, so that it converts to a plain function pointer; this is why
    // the counter is static.
    manager.m_oListener.m_pfnFunction = [](void* context, const qCSubject&, const qCSubject&, u32 kind) -> u32 {
        // Adds the kind only when the context arrives, so the total of 3 proves both the context
        // and the kind were passed on. The returned 7 must come back to the notifier.
        s_Calls += context ? kind : 0;
        return 7u;
    };
    EXPECT_EQ(qCDebugDrawFlagsMgr::NotifyFlagsChanged(qCSubject(), qCSubject(), 3u), 7u);
    EXPECT_EQ(s_Calls, 3u);
}

TEST_F(DebugDrawFlags, StoredStatesAreReadFromTheirFileWhenPresent)
{
    // A writable array, because mkdtemp replaces the X characters in place with the name it chose.
    char pattern[] = "/tmp/qflagsXXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder(pattern);
    // The engine gets a converted path, while the C file calls below go on using the POSIX form of
    // the same name.
    const qCTString<qChar> path = FromPosixPath((folder + "/DebugDrawFlags.ot").c_str());

    qCDebugDrawFlagsMgr manager;
    manager.RegisterFlag(qDebugDrawFlagId::Detector, "Detector"_qs, ""_qs);
    // A file that is absent counts as success, so a first run without stored states is no error.
    EXPECT_TRUE(manager.LoadStoredStates(path)) << "no file: nothing to merge";
    EXPECT_EQ(manager.GetFlagCount(), 1u);

    qCDebugDrawFlagsMgr stored;
    stored.RegisterFlag(qDebugDrawFlagId::Detector, "x"_qs, ""_qs).m_bActive = true;
    // Not registered in the manager that loads it: the state is merged all the same and reads as
    // active.
    stored.RegisterFlag(qDebugDrawFlagId::EntitySector, "y"_qs, ""_qs).m_bActive = true;
    ASSERT_TRUE(SaveObjectToFile(&stored, path, false));
    ASSERT_TRUE(manager.LoadStoredStates(path));
    EXPECT_TRUE(manager.IsFlagActive(qDebugDrawFlagId::Detector));
    EXPECT_TRUE(manager.IsFlagActive(qDebugDrawFlagId::EntitySector));
    EXPECT_STREQ(manager.FindFlag(qDebugDrawFlagId::Detector)->m_sLabel.CStr(), "Detector");

    // A damaged file is reported by name and changes nothing.
    const std::string text = SaveAsText(stored);
    FILE* file = std::fopen((folder + "/DebugDrawFlags.ot").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // Half of a valid text, written past the engine's own writer, stands for a file cut short.
    std::fwrite(text.data(), 1, text.size() / 2, file);
    std::fclose(file);
    // A new manager whose flag is off, so that a state taken from the readable half would be
    // noticed.
    qCDebugDrawFlagsMgr other;
    other.RegisterFlag(qDebugDrawFlagId::Detector, "Detector"_qs, ""_qs);
    CLogCapture log;
    EXPECT_FALSE(other.LoadStoredStates(path));
    EXPECT_TRUE(log.Contains("DebugDrawFlags.ot", qSLogLevel::Error)) << log.Text();
    EXPECT_EQ(other.GetFlagCount(), 1u);
    EXPECT_FALSE(other.IsFlagActive(qDebugDrawFlagId::Detector));
    // The file has to go first, as rmdir removes only an empty folder.
    std::remove((folder + "/DebugDrawFlags.ot").c_str());
    ::rmdir(pattern);
}
