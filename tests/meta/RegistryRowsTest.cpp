// The registry dump (every class, enumeration, value and member of the program, one sorted row a
// line) and the comparison of the registry with its expected rows: the type ids, member ids,
// labels, categories and descriptions that stored files and tools depend on.
#include "meta/MetaDump.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Each expected row names a registry row by its key and gives only the fields it states.
const std::vector<const char*> kExpectedRows = {
#include "meta/RegistryExpectedRows.inc"
};
// Fields of the table that the registry does not give yet ("<key>: <field>", or "<key>: no such
// row" for a row the registry lacks); a mended one must leave this list.
const std::vector<const char*> kOpenDifferences = {
#include "meta/RegistryOpenDifferences.inc"
};
// Fields where the registry departs from its table on purpose, each with its reason; the table
// keeps what the class is meant to give, so any other departure still fails.
const std::vector<std::pair<const char*, const char*>> kDeliberateDifferences = {
#include "meta/RegistryDeliberateDifferences.inc"
};

std::vector<std::string> SplitFields(const std::string& row)
{
    std::vector<std::string> fields;
    std::size_t start = row.find('\t', GetMetaRowKey(row).size());
    while (start != std::string::npos)
    {
        const std::size_t end = row.find('\t', start + 1);
        const std::string field = row.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
        fields.push_back(field.substr(0, field.find('=')));
        start = end;
    }
    return fields;
}

struct SDifference
{
    std::string m_sWhere; // "<key>: <field>" or "<key>: no such row"
    std::string m_sText;  // with the expected and the registered values
};

// The differences between the registry's rows and the expected ones.
std::vector<SDifference> CompareWithExpectedRows(const std::vector<std::string>& rows)
{
    std::map<std::string, const std::string*> byKey;
    for (const std::string& row : rows)
        byKey.emplace(GetMetaRowKey(row), &row);
    std::vector<SDifference> differences;
    for (const char* text : kExpectedRows)
    {
        const std::string expected = text;
        const std::string key = GetMetaRowKey(expected);
        const auto found = byKey.find(key);
        if (found == byKey.end())
        {
            differences.push_back({key + ": no such row", key + ": no such row"});
            continue;
        }
        for (const std::string& field : SplitFields(expected))
        {
            const std::string want = GetMetaRowField(expected, field.c_str());
            const std::string got = GetMetaRowField(*found->second, field.c_str());
            if (want != got)
                differences.push_back({key + ": " + field, key + ": " + field + " " + want + ", registered " + got});
        }
    }
    return differences;
}
} // namespace

TEST(RegistryRowsTest, TheDumpIsSortedStableAndComplete)
{
    EnsureMetaStarted();
    std::vector<std::string> rows;
    CollectMetaRows(rows);
    std::vector<std::string> again;
    CollectMetaRows(again);
    EXPECT_EQ(rows, again);
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end()));
    EXPECT_GT(rows.size(), 3000u);
    std::map<std::string, u32> kinds;
    for (const std::string& row : rows)
        ++kinds[row.substr(0, row.find('\t'))];
    EXPECT_GT(kinds["class"], 1500u);
    EXPECT_GT(kinds["member"], 1000u);
    EXPECT_GT(kinds["enum"], 50u);
    EXPECT_GT(kinds["value"], 300u);
    // Rows carry their fields in one order, so that a field of any row is found by its name.
    const std::string tps = "value\tqSTkCameraTpsAtBehavior\tFixedAtXZ";
    const auto at = std::lower_bound(rows.begin(), rows.end(), tps);
    ASSERT_NE(at, rows.end());
    EXPECT_EQ(GetMetaRowKey(*at), tps);
    EXPECT_EQ(GetMetaRowField(*at, "id"), "0x1472B15E");
    EXPECT_EQ(GetMetaRowField(*at, "label"), "Fixed Camera At XZ");
    EXPECT_EQ(GetMetaRowField(*at, "description").rfind("- Fixed Camera At XZ :\\n", 0), 0u);
}

TEST(RegistryRowsTest, TheRegistryGivesItsExpectedRows)
{
    EnsureMetaStarted();
    std::vector<std::string> rows;
    CollectMetaRows(rows);
    const std::vector<SDifference> differences = CompareWithExpectedRows(rows);
    const std::set<std::string> open(kOpenDifferences.begin(), kOpenDifferences.end());
    std::set<std::string> deliberate;
    for (const auto& [where, reason] : kDeliberateDifferences)
    {
        EXPECT_FALSE(std::string(reason).empty()) << where;
        deliberate.insert(where);
    }
    std::set<std::string> seen;
    for (const SDifference& difference : differences)
    {
        seen.insert(difference.m_sWhere);
        EXPECT_TRUE(open.count(difference.m_sWhere) || deliberate.count(difference.m_sWhere)) << difference.m_sText;
    }
    for (const std::string& difference : open)
        EXPECT_TRUE(seen.count(difference)) << "mended, to leave the open list: " << difference;
    for (const std::string& difference : deliberate)
        EXPECT_TRUE(seen.count(difference)) << "no longer departs, to leave the deliberate list: " << difference;
}
