/*
 * Checks the severity look-ups, the table of report categories, the counting and summarising done
 * by a report, and the calls it makes on its listener. Severities run from 0 (Info) to 2 (Error),
 * and 3 stands for none. The report tests start the meta system once for the suite and use two
 * small reflected classes as subjects, so that a summary has distinct classes to collect.
 */
#include "game_framework/CheckReport.h"

#include "meta/MetaClass.h"
#include "meta/Serializable.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Two reflected subject classes.
class qCTestCheckSubjectA : public qISerializable
{
    Q_META_CLASS(qCTestCheckSubjectA, 0x7E5C0A01u)
};
class qCTestCheckSubjectB : public qISerializable
{
    Q_META_CLASS(qCTestCheckSubjectB, 0x7E5C0A02u)
};
} // namespace

Q_META_CLASS_REGISTER(qCTestCheckSubjectA, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCTestCheckSubjectB, qISerializable, MetaClassOption_None, nullptr)

namespace
{
// Returning true keeps an entry in the filtered counts. The first parameter is the context pointer
// bound with the filter; it is unused, so the tests can bind null.
bool AcceptWarnings(void*, const qSCheckReportEntry& entry)
{
    return entry.m_uSeverity == qSCheckSeverity::Warn;
}

std::string Text(const qCTStringRef<qChar>& text)
{
    return std::string(text.GetData(), text.GetLength());
}

TEST(CheckSeverity, NamesIconsAndLookUp)
{
    EXPECT_EQ(Text(GetSeverityName(0)), "Info");
    EXPECT_EQ(Text(GetSeverityName(1)), "Warn");
    EXPECT_EQ(Text(GetSeverityName(2)), "Error");
    EXPECT_EQ(Text(GetSeverityName(3)), "");
    EXPECT_EQ(Text(GetSeverityIcon(2)), "Editor\\Icon\\icon_error_32.png");
    EXPECT_EQ(Text(GetSeverityIcon(7)), "");

    // A name must match in full and in case. "War" is only a prefix and "Warning" is longer than
    // the name, so both give 3, the same as empty text.
    const struct
    {
        const char* m_pName;
        u32 m_uSeverity;
    } cases[] = {{"Info", 0}, {"Warn", 1}, {"Error", 2}, {"warn", 3}, {"Warning", 3}, {"War", 3}, {"", 3}};
    for (const auto& c : cases)
        EXPECT_EQ(FindSeverity(qCTStringRef<qChar>(c.m_pName)), c.m_uSeverity) << c.m_pName;
}

TEST(CheckReportCategories, NamesFromTheStartIconsFromTheHook)
{
    const struct
    {
        u32 m_uId;
        const char* m_pName;
        const char* m_pIcon;
    } expected[kCheckReportCategoryCount] = {
        {0, "Others", "Editor\\Icon\\16-gameobject.png"},
        {0x11A9192B, "Level art", "Editor\\Icon\\texture-16.png"},
        {0x11A9192C, "VFX", "Editor\\Icon\\icon_vfx.png"},
        {0x11A9192D, "Level building", "Editor\\Icon\\icon_level_16.png"},
        {0x11A9192E, "Cinematics", "Editor\\Icon\\cine-go.png"},
        {0x11A9192F, "Localization", "Editor\\Icon\\icon_loc_32.png"},
        {0x11A91930, "Sounds", "Editor\\Icon\\speaker-yellow.png"},
        {0x11AC13C1, "Obsolete", "Editor\\Icon\\icon_cone_16.png"},
    };
    // The call with false comes first because the loop expects empty icons; once the call with
    // true has run, the icons are filled and that check would fail.
    CheckReportCategoriesHook(false);
    for (u32 i = 0; i < kCheckReportCategoryCount; ++i)
    {
        const qSCheckReportCategory* category = GetCheckReportCategory(i);
        ASSERT_NE(category, nullptr);
        EXPECT_EQ(category->m_uId, expected[i].m_uId);
        EXPECT_EQ(Text(category->m_sName), expected[i].m_pName);
        EXPECT_TRUE(category->m_sIcon.IsEmpty());
        EXPECT_EQ(FindCheckReportCategory(expected[i].m_uId), category);
    }
    CheckReportCategoriesHook(true);
    for (u32 i = 0; i < kCheckReportCategoryCount; ++i)
        EXPECT_EQ(Text(GetCheckReportCategory(i)->m_sIcon), expected[i].m_pIcon);
    EXPECT_EQ(GetCheckReportCategory(kCheckReportCategoryCount), nullptr);
    EXPECT_EQ(FindCheckReportCategory(0x12345678), nullptr);
}

class CheckReport : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

TEST_F(CheckReport, CountsSeveritiesAndSummarises)
{
    qCCheckReport report;
    // The lowest severity is the smallest number among the entries, and 3 while there are none.
    EXPECT_EQ(report.GetLowestSeverity(), 3u);
    EXPECT_FALSE(report.HasSeverity(0));

    qCTestCheckSubjectA a;
    qCTestCheckSubjectB b;
    const qSCheckReportCategory* vfx = FindCheckReportCategory(kCheckCategoryVfx);
    ASSERT_NE(report.AddWarning("w1"_qs, &a), nullptr);
    report.AddEntry(qSCheckSeverity::Error, "e1"_qs, &b, nullptr, vfx);
    report.AddWarning("w2"_qs, &a);
    // A refused entry returns null and leaves no trace: the count below is 3, not 4.
    EXPECT_EQ(report.AddEntry(3, "bad severity"_qs, nullptr), nullptr);
    EXPECT_EQ(report.GetEntry(0)->m_pCategory, GetCheckReportCategory(0)) << "no category means Others";
    EXPECT_EQ(report.GetEntry(0)->m_pOwner, &report);
    EXPECT_EQ(report.GetEntry(1)->m_pOwner, &report);

    EXPECT_EQ(report.GetEntryCount(), 3u);
    EXPECT_EQ(report.GetCount(1), 2u);
    EXPECT_EQ(report.GetCount(2), 1u);
    EXPECT_EQ(report.GetLowestSeverity(), 1u);
    // No Info entry was added, yet this holds: the question is whether there is an entry of that
    // severity or a worse one.
    EXPECT_TRUE(report.HasSeverity(0));
    EXPECT_TRUE(report.HasSeverity(2));

    // Starting from 9 shows that the summary overwrites the counts rather than adding to them.
    u32 counts[qSCheckSeverity::Count] = {9, 9, 9};
    qCTVector<const qSCheckReportCategory*> categories;
    qCTVector<const qIMetaClass*> classes;
    // Returns the worst severity found, here 2 for the error. The lists hold each value once, in
    // order of first use: three entries give the categories Others and VFX, and the classes A and
    // B.
    EXPECT_EQ(report.Summarize(qCCheckReport::Filter(), &counts, &categories, &classes), 2u);
    EXPECT_EQ(counts[0], 0u);
    EXPECT_EQ(counts[1], 2u);
    EXPECT_EQ(counts[2], 1u);
    ASSERT_EQ(categories.GetCount(), 2u);
    EXPECT_EQ(categories[1], vfx);
    ASSERT_EQ(classes.GetCount(), 2u);
    EXPECT_EQ(classes[0], qCTestCheckSubjectA::GetStaticMetaClass());

    // A filter limits the counts and the worst severity, not the collected lists.
    categories.Clear();
    const auto filter = qCCheckReport::Filter::FromFunction<&AcceptWarnings>(static_cast<void*>(nullptr));
    // The error is filtered out, so the worst is 1, but its category is still collected. The null
    // class list is skipped.
    EXPECT_EQ(report.Summarize(filter, &counts, &categories, nullptr), 1u);
    EXPECT_EQ(counts[2], 0u);
    EXPECT_EQ(categories.GetCount(), 2u);

    const auto none = qCCheckReport::Filter::FromFunction<&AcceptWarnings>(static_cast<void*>(nullptr));
    qCCheckReport empty;
    EXPECT_EQ(empty.Summarize(none, nullptr, nullptr, nullptr), 3u);
}

// Notes the entry count at the time of each call, which tells whether the report calls before or
// after it changes.
class CRecordingListener : public qICheckReportListener
{
public:
    void OnEntryAdded(qCCheckReport& report, const qSCheckReportEntry& entry) override
    {
        m_Calls.push_back("add " + std::string(entry.m_sMessage.GetData()) + " while " +
                          std::to_string(report.GetEntryCount()));
    }
    void OnEntryRemoving(qCCheckReport& report, const qSCheckReportEntry& entry) override
    {
        m_Calls.push_back("remove " + std::string(entry.m_sMessage.GetData()) + " while " +
                          std::to_string(report.GetEntryCount()));
    }
    void OnReportClearing(qCCheckReport& report) override
    {
        m_Calls.push_back("clear while " + std::to_string(report.GetEntryCount()));
    }
    std::vector<std::string> m_Calls;
};

TEST_F(CheckReport, TellsItsListenerOfNewEntriesAndBeforeRemovingAndClearing)
{
    qCCheckReport report;
    CRecordingListener listener;
    report.SetListener(&listener);
    report.AddWarning("x"_qs);
    EXPECT_EQ(listener.m_Calls, (std::vector<std::string>{"add x while 1"}));
    report.Clear();
    listener.m_Calls.clear();
    const qSCheckReportEntry* info = report.AddInfo("i"_qs);
    report.AddError("e"_qs);
    report.AddError("f"_qs);

    EXPECT_TRUE(report.RemoveEntry(info));
    EXPECT_FALSE(report.RemoveEntry(info)) << "an entry no longer in the report";
    EXPECT_EQ(report.GetCount(0), 0u);
    // Removing the only Info entry raises the lowest severity from 0 to 2.
    EXPECT_EQ(report.GetLowestSeverity(), 2u);

    report.Clear();
    EXPECT_EQ(report.GetEntryCount(), 0u);
    EXPECT_EQ(report.GetCount(2), 0u);
    EXPECT_FALSE(report.HasSeverity(0));
    // An addition is told after the entry is in, a removal while it is still there. Clearing gives
    // one call for the whole report and no removal call for the two errors left.
    EXPECT_EQ(listener.m_Calls, (std::vector<std::string>{"add i while 1", "add e while 2", "add f while 3",
                                                          "remove i while 3", "clear while 2"}));
}
} // namespace
