/*
 * Checks how the global application settings are filled from a file or with defaults, saved,
 * looked up and destroyed. A section class made for the tests counts its Apply calls and
 * destructions; those counts run on for the whole process, so a test takes one before an action
 * and compares afterwards. The fixture empties the global settings before and after a test and
 * puts back the resource root and the published application. RunStartUp calls the settings hooks
 * by hand in their fixed order, and the tests then look at the listed ids, the values and the log.
 */
#include "app/ApplicationSettings.h"

#include "app/Application.h"
#include "app/Flags.h"
#include "EngineTestSupport.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "SettingsTestSupport.h"
#include "platform/FileSizeLimitTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <sstream>

// A section class of the tests' own, plugged in as other subsystems plug theirs.
class qCTestSettingsSection : public qIApplicationSettingsSection
{
    Q_META_CLASS(qCTestSettingsSection, 0x7E5A5E01u)

public:
    // The value of a section made by default. Tests store other numbers, such as 42 or -7, to tell
    // a section read from a file from one a hook has added.
    i32 m_iValue = 5;
    qCTestSettingsSection() = default;
    qCTestSettingsSection(const qCTestSettingsSection& other) : qIApplicationSettingsSection(other) {}
    ~qCTestSettingsSection() override { ++Destroyed(); }

    bool Serialize(qISerializer& s) override
    {
        // The base part goes first, and a failure there stops before the value is touched. The
        // name given here is the key in the text form, "i|m_iValue=5", which the damaged-file test
        // searches for and edits.
        return qIApplicationSettingsSection::Serialize(s) && s.SerializeInt(m_iValue, "m_iValue");
    }
    void Apply() override { ++Applied(); }

    // Shared by all instances and never reset, so that a section can still be counted after it is
    // gone.
    static int& Destroyed()
    {
        static int s_Count = 0;
        return s_Count;
    }
    static int& Applied()
    {
        static int s_Count = 0;
        return s_Count;
    }
};

namespace
{
void FillTestSection(qIMetaClass* meta)
{
    // The label doubles as the section's name when AddDefaultSection is given none, which the
    // first test checks.
    static_cast<qCMetaClass*>(meta)->SetLabel("Test Section"_qs);
}
} // namespace

Q_META_CLASS_REGISTER(qCTestSettingsSection, qIApplicationSettingsSection, MetaClassOption_None, &FillTestSection)

namespace
{
void CreateTestSectionHook(bool start)
{
    // Acts on start alone: the section belongs to the settings, and DeleteAllSections frees it.
    // Where the file has already brought a section with this id, the call adds no second one.
    if (start)
        qGlApplicationSettings.AddDefaultSection(qCTestSettingsSection::kTypeId, nullptr);
}

std::string ReadFile(const std::string& path)
{
    // Binary mode keeps "\r\n" as it is, so the comparison with the written text is byte for byte.
    // A file that does not open reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ApplicationSettingsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    void SetUp() override
    {
        // Again for each test: an application's shutdown takes the reflection down.
        EnsureMetaStarted();
        // Taken before the test body can move the root to a temporary folder.
        m_sSavedRoot.Assign(GetResourceRootPath());
        qGlApplicationSettings.DeleteAllSections();
    }
    void TearDown() override
    {
        // The test's locals are already destroyed here, but sections in the global settings
        // outlive them and would show up in the next test.
        qGlApplicationSettings.DeleteAllSections();
        SetResourceRootPath(m_sSavedRoot);
        if (m_pApplication)
            m_pApplication->SetInstance();
        else
            qIApplication::ResetInstance();
    }

    // The start-up's settings hooks, in priority order, for an application with resources.
    static void RunStartUp()
    {
        // Constructing the application publishes it for the hooks. It ends with this function
        // while the sections stay, so TearDown has to publish the earlier one again.
        qCResourceApplication application("Res\\"_qs);
        // Loading comes first: sections of the file take the front places, and the two hooks after
        // it fill in what is absent. Applying comes last so that it reaches both kinds.
        LoadApplicationSettingsHook(true);
        CreateFlagsSectionHook(true);
        CreateTestSectionHook(true);
        ApplyApplicationSettingsHook(true);
    }

    static std::vector<u32> Ids()
    {
        // A standard vector lets the assertions compare the ids in order and print them when they
        // differ.
        return std::vector<u32>(qGlApplicationSettings.m_vuSectionIds.begin(),
                                qGlApplicationSettings.m_vuSectionIds.end());
    }

    // Read when the fixture is constructed, before the test body publishes an application of its
    // own. Null means there was none, and TearDown then resets the instance.
    qIApplication* m_pApplication = qIApplication::GetInstance();
    qCTString<qChar> m_sSavedRoot;
};
} // namespace

TEST_F(ApplicationSettingsTest, WithoutAFileEveryHookedSectionIsMadeNamedAndApplied)
{
    qCTestResourceRoot root;
    EXPECT_STREQ(qCApplicationSettings::GetFilePath(false).CStr(), (root.GetFolder() + "/ApplicationSettings.ot").c_str());
    EXPECT_STREQ(qCApplicationSettings::GetFilePath(true).CStr(), (root.GetFolder() + "/ApplicationSettings.ob").c_str());
    const int applied = qCTestSettingsSection::Applied();
    CLogCapture log;
    RunStartUp();
    // Having no settings file is an ordinary start and gives no warning, unlike the damaged file
    // further down.
    EXPECT_FALSE(log.Contains("", qSLogLevel::Warn)) << log.Text();

    // With nothing loaded, the order is that of the hooks: flags first, then the test's section.
    EXPECT_EQ(Ids(), (std::vector<u32>{qCFlagsApplicationSettingsSection::kTypeId, qCTestSettingsSection::kTypeId}));
    auto* flags = qGlApplicationSettings.FindSection<qCFlagsApplicationSettingsSection>();
    auto* test = qGlApplicationSettings.FindSection<qCTestSettingsSection>();
    ASSERT_TRUE(flags && test);
    EXPECT_STREQ(flags->m_sName.CStr(), "Flags");
    EXPECT_STREQ(test->m_sName.CStr(), "Test Section"); // no name given: the class's label
    EXPECT_EQ(flags->m_poSettings, &qGlApplicationSettings);
    EXPECT_EQ(test->m_iValue, 5);
    EXPECT_EQ(qCTestSettingsSection::Applied(), applied + 1);
    // The current manager is a member of the flags section, not a copy. It must be forgotten when
    // that section is deleted, or the pointer would dangle.
    EXPECT_EQ(GetCurrentObjectFlagsMgr(), &flags->m_oFlagsMgr);

    // An id that is not listed is an ordinary answer: null from the lookup, false from the check.
    EXPECT_EQ(qGlApplicationSettings.FindSection(0x131AB496u), nullptr);
    EXPECT_FALSE(qGlApplicationSettings.HasSection(0x131AB496u));

    // Deleting the sections destroys each once and forgets the current manager with its section.
    const int destroyed = qCTestSettingsSection::Destroyed();
    qGlApplicationSettings.DeleteAllSections();
    EXPECT_EQ(qCTestSettingsSection::Destroyed(), destroyed + 1);
    EXPECT_TRUE(qGlApplicationSettings.m_vpSections.IsEmpty() && qGlApplicationSettings.m_vuSectionIds.IsEmpty());
    EXPECT_EQ(GetCurrentObjectFlagsMgr(), nullptr);
}

TEST_F(ApplicationSettingsTest, SectionsOfTheFileKeepTheirValuesAndComeFirst)
{
    qCTestResourceRoot root;
    {
        // A separate settings object writes the file, so the global one is still empty when
        // start-up reads it.
        qCApplicationSettings stored;
        auto* test = new qCTestSettingsSection;
        test->m_iValue = 42;
        test->m_sName.Assign("Mine"_qs);
        stored.AddSection(qCTestSettingsSection::kTypeId, test);
        ASSERT_TRUE(stored.Save(false));
        stored.DeleteAllSections();
    }
    RunStartUp();
    // The reverse of the order without a file: the loaded section is in place before the flags
    // hook runs, and the test hook finds its id taken, which is why the value below is 42 and not
    // 5.
    EXPECT_EQ(Ids(), (std::vector<u32>{qCTestSettingsSection::kTypeId, qCFlagsApplicationSettingsSection::kTypeId}));
    auto* test = qGlApplicationSettings.FindSection<qCTestSettingsSection>();
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(test->m_iValue, 42);
    EXPECT_STREQ(test->m_sName.CStr(), "Mine");
    EXPECT_EQ(test->m_poSettings, &qGlApplicationSettings); // the owner reference reads back as the root
}

TEST_F(ApplicationSettingsTest, RoundTripThroughTheObjectTextFormatIsByteIdentical)
{
    qCApplicationSettings settings;
    auto* flags = new qCFlagsApplicationSettingsSection;
    flags->m_sName.Assign("Flags"_qs);
    // These fields are moved away from their defaults, since a field lost on the way would
    // otherwise come back with the same value and go unnoticed.
    flags->m_oFlagsMgr.m_aFlagDefs[3].m_sName.Assign("Breakable"_qs);
    flags->m_oFlagsMgr.m_aFlagDefs[3].m_bPerProfile = true;
    flags->m_oFlagsMgr.m_aFlagDefs[3].m_oColor = qCColor(0.25f, 0.5f, 0.75f, 1);
    flags->m_oFlagSetProfile.m_aValues[3].m_eMode = qSPerformanceProfileMode::Individual;
    flags->m_oFlagSetProfile.m_aValues[3].m_aValues[8] = false;
    settings.AddSection(flags->GetTypeId(), flags);
    auto* test = new qCTestSettingsSection;
    test->m_iValue = -7;
    settings.AddSection(test->GetTypeId(), test);

    const std::string text = SaveToText(settings);
    ASSERT_FALSE(text.empty());
    // The ids are stored in decimal, in the order added: 342260805 is 0x14667C45, the flags
    // section, and 2119851521 is 0x7E5A5E01, the test's section.
    EXPECT_NE(text.find("u|Vector.Length=2\nu|Vector[0]=342260805\nu|Vector[1]=2119851521\n"), std::string::npos)
        << text;

    qCApplicationSettings loaded;
    ASSERT_TRUE(LoadFromText(text, loaded));
    // Saving the loaded copy again compares the whole graph at once, including fields that have no
    // check of their own here.
    EXPECT_EQ(SaveToText(loaded), text);
    auto* flagsBack = loaded.FindSection<qCFlagsApplicationSettingsSection>();
    ASSERT_NE(flagsBack, nullptr);
    EXPECT_STREQ(flagsBack->m_oFlagsMgr.m_aFlagDefs[3].m_sName.CStr(), "Breakable");
    EXPECT_FALSE(flagsBack->m_oFlagSetProfile.m_aValues[3].m_aValues[8]);
    // The owner must be the object that was loaded into, not the one that was saved.
    EXPECT_EQ(flagsBack->m_poSettings, &loaded);
    loaded.DeleteAllSections();

    // The binary form, which only an explicit save writes, holds the same graph.
    qCTestResourceRoot root;
    ASSERT_TRUE(settings.Save(true));
    qCApplicationSettings fromBinary;
    ASSERT_TRUE(fromBinary.LoadFrom(qCApplicationSettings::GetFilePath(true), true));
    // The two forms are compared through text: the binary file is read back and written as text,
    // which must equal the text made from the source object.
    EXPECT_EQ(SaveToText(fromBinary), text);
    EXPECT_EQ(fromBinary.FindSection<qCTestSettingsSection>()->m_poSettings, &fromBinary);
    fromBinary.DeleteAllSections();
    settings.DeleteAllSections();
}

TEST_F(ApplicationSettingsTest, DamagedFileIsReportedAndLeftAsItIs)
{
    qCTestResourceRoot root;
    const std::string damaged = "//QPROJECT qCTextSaver\r\n//V1.15\r\n//FLAGS=0\r\n*Classes=nonsense\r\n";
    root.Write("ApplicationSettings.ot", damaged);
    CLogCapture log;
    RunStartUp();
    const std::string path = root.GetFolder() + "/ApplicationSettings.ot";
    // Two messages are expected: a warning that start-up goes on with default sections, and an
    // error with the cause.
    EXPECT_TRUE(log.Contains({path, "could not be read", "default sections"}, qSLogLevel::Warn)) << log.Text();
    EXPECT_TRUE(log.Contains(path, qSLogLevel::Error)) << log.Text(); // the reason, from the loader
    EXPECT_EQ(Ids(), (std::vector<u32>{qCFlagsApplicationSettingsSection::kTypeId, qCTestSettingsSection::kTypeId}));
    // Start-up must not write its defaults over a file it could not read, as the user may still
    // repair it.
    EXPECT_EQ(ReadFile(path), damaged);

    // A file that fails half-way keeps none of the sections read before the failure.
    qCApplicationSettings stored;
    stored.AddSection(qCTestSettingsSection::kTypeId, new qCTestSettingsSection);
    stored.AddSection(qCTestSettingsSection::kTypeId, new qCTestSettingsSection);
    std::string text = SaveToText(stored);
    stored.DeleteAllSections();
    // Spoils one of the two stored values, so the load fails after sections have been created.
    ASSERT_TRUE(ReplaceOnce(text, "i|m_iValue=5\n", "i|m_iValue=five\n"));
    root.Write("ApplicationSettings.ot", text);
    const int destroyed = qCTestSettingsSection::Destroyed();
    log.Clear();
    // Called directly, without the hooks, so no defaults are added after the failure and the list
    // can be checked as empty.
    EXPECT_FALSE(qGlApplicationSettings.Load());
    EXPECT_TRUE(qGlApplicationSettings.m_vpSections.IsEmpty());
    // Load drops what was listed before it reads. One destruction is the section left by
    // RunStartUp, and the other two are those created from the file before it failed.
    EXPECT_EQ(qCTestSettingsSection::Destroyed(), destroyed + 1 + 2); // the start-up's, the two read
    EXPECT_TRUE(log.Contains({path, "could not be read"}, qSLogLevel::Warn)) << log.Text();
}

TEST_F(ApplicationSettingsTest, DuplicateAndMismatchedEntriesOfAFile)
{
    qCApplicationSettings stored;
    auto* first = new qCTestSettingsSection;
    first->m_iValue = 1;
    auto* second = new qCTestSettingsSection;
    second->m_iValue = 2;
    stored.AddSection(qCTestSettingsSection::kTypeId, first);
    stored.AddSection(qCTestSettingsSection::kTypeId, second);
    const std::string text = SaveToText(stored);
    stored.DeleteAllSections();

    // The same id twice: both are kept, lookups find the first, no hook adds a third.
    qCTestResourceRoot root;
    root.Write("ApplicationSettings.ot", text);
    RunStartUp();
    EXPECT_EQ(Ids(), (std::vector<u32>{qCTestSettingsSection::kTypeId, qCTestSettingsSection::kTypeId,
                                       qCFlagsApplicationSettingsSection::kTypeId}));
    EXPECT_EQ(qGlApplicationSettings.FindSection<qCTestSettingsSection>()->m_iValue, 1);

    // Ids that name other classes, and one object listed twice, would make lookups cast a section
    // to a class it is not and free it twice: each section is listed once, under its own class.
    std::string mismatched = text;
    // Four edits build the bad file. The first id becomes that of the flags class although the
    // object is a test section, the id list shrinks from two entries to one, and the second
    // pointer names object 0 again instead of object 1. That leaves one wrong id against two
    // pointers to one object.
    ASSERT_TRUE(ReplaceOnce(mismatched, "u|Vector[0]=2119851521\n", "u|Vector[0]=342260805\n")) << mismatched;
    ASSERT_TRUE(ReplaceOnce(mismatched, "u|Vector.Length=2\nu|Vector[0]", "u|Vector.Length=1\nu|Vector[0]"));
    ASSERT_TRUE(ReplaceOnce(mismatched, "u|Vector[1]=2119851521\n", ""));
    ASSERT_TRUE(ReplaceOnce(mismatched, "Vector[1]=&1\n", "Vector[1]=&0\n")) << mismatched;
    root.Write("ApplicationSettings.ot", mismatched);
    CLogCapture log;
    // Such a file counts as loaded: the list is put right with a warning and not refused.
    EXPECT_TRUE(qGlApplicationSettings.Load()) << log.Text();
    EXPECT_TRUE(log.Contains("each section is listed under its own class", qSLogLevel::Warn)) << log.Text();
    // The repeated pointer is dropped, and the id now comes from the section's own class, so a
    // lookup by the flags id finds nothing.
    EXPECT_EQ(Ids(), (std::vector<u32>{qCTestSettingsSection::kTypeId}));
    EXPECT_EQ(qGlApplicationSettings.FindSection(qCFlagsApplicationSettingsSection::kTypeId), nullptr);
}

TEST_F(ApplicationSettingsTest, ResourceApplicationShutdownDeletesTheSections)
{
    qCTestResourceRoot root;
    RunStartUp();
    const int destroyed = qCTestSettingsSection::Destroyed();
    {
        qCResourceApplication application("Res\\"_qs);
        application.Init();
        application.Shutdown();
    }
    // The list is empty after Init and Shutdown, and the section made by RunStartUp was destroyed
    // exactly once across the two.
    EXPECT_TRUE(qGlApplicationSettings.m_vpSections.IsEmpty());
    EXPECT_EQ(qCTestSettingsSection::Destroyed(), destroyed + 1);
}

TEST_F(ApplicationSettingsTest, Reflection)
{
    auto* meta = static_cast<qCMetaClass*>(FindMetaClassById(0x001DA113u));
    ASSERT_NE(meta, nullptr);
    EXPECT_STREQ(meta->GetLabel().CStr(), "Application settings");
    u32 attributes = 0;
    for (qIMetaAttribute* attribute : meta->GetAttributes())
    {
        ++attributes;
        EXPECT_STREQ(attribute->GetName().CStr(), "m_vpSections");
        EXPECT_EQ(attribute->GetValueType(), GetMetaType<qCTVector<qIApplicationSettingsSection*>>());
    }
    EXPECT_EQ(attributes, 1u);
    // Without this check the type comparison in the loop would also pass if both sides were null.
    EXPECT_NE(GetMetaType<qCTVector<qIApplicationSettingsSection*>>(), nullptr);

    struct Case
    {
        u32 id;
        u32 base;
        const char* label;
        u16 minor;
    };
    // Bases are given by id, so one row can refer to another: the V-sync and light values derive
    // from 0x001DA09F, the performance profile value listed above them.
    const Case cases[] = {
        {0x14667C45u, 0x001DA112u, "Flags", 1},
        {0x14F3D89Bu, 0x001DA16Cu, "FlagSet performance profile value", 0},
        {0x143C533Au, 0x143C422Du, "Object Flags Manager", 0},
        {0x143C5E1Eu, 0x001DA16Cu, "Flag definition", 0},
        {0x001DA09Fu, 0x001DA16Cu, "Performance profile value", 6},
        {0x138E53F1u, 0x001DA09Fu, "V-sync performance profile value", 0},
        {0x10B99021u, 0x001DA09Fu, "Light Performance Value", 0},
        {0x101872D7u, 0x001DA16Cu, "Platform profile selector", 0},
    };
    for (const Case& c : cases)
    {
        auto* cls = static_cast<qCMetaClass*>(FindMetaClassById(c.id));
        ASSERT_NE(cls, nullptr) << c.label;
        EXPECT_STREQ(cls->GetLabel().CStr(), c.label);
        ASSERT_NE(cls->GetBaseClass(), nullptr) << c.label;
        EXPECT_EQ(cls->GetBaseClass()->GetTypeId(), c.base) << c.label;
        EXPECT_EQ(cls->GetVersion().m_u16Major, 1u) << c.label;
        EXPECT_EQ(cls->GetVersion().m_u16Minor, c.minor) << c.label;
    }
    // Files create sections and their parts through their meta classes.
    void* made = FindMetaClassById(0x14667C45u)->CreateInstance();
    ASSERT_NE(made, nullptr);
    // An instance arrives as an untyped pointer to its qIBase part, so the cast goes through
    // qIBase first. DeleteInstance below gets the untyped pointer back unchanged.
    auto* section = static_cast<qCFlagsApplicationSettingsSection*>(static_cast<qIBase*>(made));
    EXPECT_STREQ(section->m_oFlagsMgr.m_aFlagDefs[0].m_sName.CStr(), "Flag 0");
    EXPECT_TRUE(section->m_oFlagSetProfile.m_aValues[63].m_aValues[12]);
    section->GetMetaClass()->DeleteInstance(made);
}

// A save of the settings cut short (a full disk here, a kill likewise) leaves the old file whole.
TEST_F(ApplicationSettingsTest, ASaveCutShortLeavesTheOldFile)
{
    qCTestResourceRoot root;
    qCApplicationSettings stored;
    auto* test = new qCTestSettingsSection;
    test->m_sName.Assign("Kept"_qs);
    stored.AddSection(qCTestSettingsSection::kTypeId, test);
    ASSERT_TRUE(stored.Save(false));
    const std::string path = qCApplicationSettings::GetFilePath(false).CStr();
    const auto read = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    const std::string old = read();
    // Makes sure there is real content to lose; an empty old file would prove nothing.
    ASSERT_GT(old.size(), 64u);
    // The name grows from 4 to 4096 characters, so the new file cannot fit within the limit of the
    // old size plus 16 bytes.
    test->m_sName.Assign(qCTString<qChar>(std::string(4096, 'x').c_str()));
    {
        CLogCapture log;
        // The limit lies just above the old size: a save that wrote over the file in place would
        // have replaced all of it before failing. The scope lifts the limit before the file is
        // read again.
        ScopedFileSizeLimit limit(old.size() + 16);
        ASSERT_TRUE(limit.IsSet());
        EXPECT_FALSE(stored.Save(false));
    }
    EXPECT_EQ(read(), old);
    stored.DeleteAllSections();
}
