/*
 * Exercises the test registry with cases built on the stack: constructing a qCTestRegister lists
 * it and leaving its scope takes it out again, so the cases of one test are gone before the next.
 * The record function appends the name of a case that runs to one shared vector, which has to be
 * cleared before each run whose order is compared. Counts come back through an overridden Report
 * or through a counters struct, and both routes are held to the same numbers.
 */
#include "samples/TestRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A group of its own keeps cases registered elsewhere out of the counts, as a run takes just the
// cases of its group.
constexpr i32 kGroup = 4242;
std::vector<std::string> g_vOrder;

void Record(qCTestRegister* test)
{
    g_vOrder.push_back(test->m_pName);
}

class CRecordingExec : public qCTestExec
{
public:
    using qCTestExec::qCTestExec;
    bool Report(u32 ran, u32 filtered, u32 skipped) override
    {
        m_aReported[0] = ran;
        m_aReported[1] = filtered;
        m_aReported[2] = skipped;
        return ran > 0;
    }
    u32 m_aReported[3] = {};
};
} // namespace

TEST(TestRegistry, CasesRunNewestFirstAndCountByGroupAndFilter)
{
    g_vOrder.clear();
    qCTestRegister a("Alpha", &Record, false, kGroup);
    qCTestRegister b("Beta_slow", &Record, false, kGroup);
    qCTestRegister c("Gamma", &Record, false, kGroup);
    qCTestRegister other("Other", &Record, false, kGroup + 1);
    qCTestRegister off("Delta_off", &Record, true, kGroup);
    qCTestRegister offFiltered("Xi_off", &Record, true, kGroup);

    CRecordingExec exec(kGroup);
    EXPECT_TRUE(exec.Run(nullptr, nullptr));
    EXPECT_EQ(g_vOrder, (std::vector<std::string>{"Gamma", "Beta_slow", "Alpha"}));
    // Gamma, Beta_slow and Alpha run. Delta_off and Xi_off are disabled, hence 2 skipped, and
    // Other sits in group 4243, so it appears in none of the three counts.
    EXPECT_EQ(exec.m_aReported[0], 3u);
    EXPECT_EQ(exec.m_aReported[1], 0u);
    EXPECT_EQ(exec.m_aReported[2], 2u);
    ASSERT_EQ(exec.m_vExecuted.GetCount(), 3u);
    EXPECT_EQ(exec.m_vExecuted[0], &c);
    EXPECT_EQ(exec.m_pCurrent, nullptr);

    // "a" selects Alpha, Beta_slow, Gamma, Delta_off; "_slow" then removes Beta_slow; the empty
    // exclude removes nothing; Xi_off does not match and counts as filtered, not skipped.
    g_vOrder.clear();
    qCTVector<const char*> excludes;
    excludes.Append("");
    excludes.Append(nullptr);
    excludes.Append("_slow");
    CRecordingExec filtered(kGroup);
    filtered.Run("a", &excludes);
    EXPECT_EQ(g_vOrder, (std::vector<std::string>{"Gamma", "Alpha"}));
    EXPECT_EQ(filtered.m_aReported[0], 2u);
    // Beta_slow, removed by the exclude, and Xi_off, which lacks an "a", make 2.
    EXPECT_EQ(filtered.m_aReported[1], 2u);
    EXPECT_EQ(filtered.m_aReported[2], 1u);

    // The delegate walk counts alike.
    g_vOrder.clear();
    qSTestCounters counters;
    RunTests(kGroup, counters, nullptr, [](void*, qCTestRegister* t) { Record(t); }, nullptr, nullptr, "a", &excludes);
    EXPECT_EQ(g_vOrder, (std::vector<std::string>{"Gamma", "Alpha"}));
    EXPECT_EQ(counters.m_uRan, 2u);
    EXPECT_EQ(counters.m_uFiltered, 2u);
    EXPECT_EQ(counters.m_uSkipped, 1u);
}

TEST(TestRegistry, FilterMatchingRules)
{
    qCTVector<const char*> excludes;
    excludes.Append("Slow");
    EXPECT_FALSE(MatchesTestFilter("MathSlow", "Math", &excludes));
    EXPECT_TRUE(MatchesTestFilter("MathFast", "Math", &excludes));
    EXPECT_FALSE(MatchesTestFilter("mathfast", "Math", nullptr)); // case-sensitive
    EXPECT_TRUE(MatchesTestFilter("Anything", "", nullptr));
    EXPECT_TRUE(MatchesTestFilter("Anything", nullptr, nullptr));
}

TEST(TestRegistry, ListGoesAwayWithItsLastCaseAndComesBack)
{
    // The null checks below need an otherwise empty registry, since one static case would keep the
    // list alive.
    if (GetTestList())
        GTEST_SKIP() << "static cases exist in this binary";
    {
        qCTestRegister only("Only", &Record, false, kGroup);
        ASSERT_NE(GetTestList(), nullptr);
        EXPECT_EQ(GetTestList()->GetCount(), 1u);
    }
    EXPECT_EQ(GetTestList(), nullptr);
    qSTestCounters counters;
    // The stale 9 shows that a run without a list still resets the counters.
    counters.m_uRan = 9;
    RunTests(kGroup, counters, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(counters.m_uRan, 0u);
    qCTestRegister again("Again", &Record, false, kGroup);
    ASSERT_NE(GetTestList(), nullptr);
    EXPECT_EQ(GetTestList()->GetFirst(), &again);
}
