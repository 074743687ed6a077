/*
 * Feeds literal list texts to ReadUsedResourceList and compares the kept records and the dropped
 * count, then builds a resource database from such a list on disk and looks its entries up. A
 * record is three lines: archive, resource path and cooked path. The table test joins each record
 * into one string with bars between the parts, so a whole result compares as a vector of strings.
 * The second test needs the folder fixture, because the list is read from a file below its root.
 */
#include "resources/ResourceTestSupport.h"

#include "kernel/system/LogTestSupport.h"
#include "resources/UsedResourceList.h"

#include <gtest/gtest.h>

namespace
{
std::string Text(const qCTStringRef<>& text)
{
    // The length comes from the view, so the copy needs no terminating zero and would keep a zero
    // byte inside the text.
    return std::string(text.GetData(), text.GetLength());
}

std::vector<std::string> Read(const std::string& text, u32* dropped = nullptr)
{
    qCTVector<qSUsedResourceRecord> records;
    // The text is passed in directly; the name is what the log check in the table test looks for.
    const u32 n = ReadUsedResourceList(qCTStringRef<>(text.data(), u32(text.size())), "UsedRscList.ot"_qs, records);
    if (dropped)
        *dropped = n;
    std::vector<std::string> out;
    for (const qSUsedResourceRecord& record : records)
        out.push_back(Text(record.m_sArchive) + "|" + Text(record.m_sRelativePath) + "|" + Text(record.m_sCookedPath));
    return out;
}

TEST(UsedResourceList, RecordsOfThreeLinesUntilAnEmptyLineOrAShortRecord)
{
    struct Case
    {
        const char* m_pName;
        std::string m_sText;
        std::vector<std::string> m_vRecords;
        u32 m_uDropped;
    };
    // 1024 characters is one too many: this line drops its record, while substr(1) of it, with
    // 1023, is kept.
    const std::string longLine(1024, 'a');
    // A bad line inside a complete record drops that record and reading goes on, so B is still
    // kept after an overlong line. A record cut short by an empty line or the end of the text
    // counts as one drop and ends the list. The zero byte case passes its length of 8, since a
    // plain literal would stop at the zero.
    const Case cases[] = {
        {"CR LF and LF", "A\r\nx\\1.png\r\nA\\x\\1.png.gen\r\nB\nb\nB\\b\n", {"A|x\\1.png|A\\x\\1.png.gen", "B|b|B\\b"}, 0},
        {"no end at the last line", "A\nx\nc", {"A|x|c"}, 0},
        {"empty line ends the list", "A\nx\nc\n\nB\ny\nd\n", {"A|x|c"}, 0},
        {"short record ends the list", "A\nx\nc\nB\ny\n", {"A|x|c"}, 1},
        {"empty third line ends the list", "A\nx\n\nB\ny\nd\n", {}, 1},
        {"empty text", "", {}, 0},
        {"overlong line drops its record", "A\n" + longLine + "\nc\nB\ny\nd\n", {"B|y|d"}, 1},
        {"longest line kept", "A\n" + longLine.substr(1) + "\nc\n", {"A|" + longLine.substr(1) + "|c"}, 0},
        {"not UTF-8", "A\nx\xC3\x28\nc\nB\ny\nd\n", {"B|y|d"}, 1},
        {"zero byte", std::string("A\nx\0y\nc\n", 8), {}, 1},
        {"cooked path climbing out", "A\nx\n..\\..\\etc\\passwd\nB\ny\nd\n", {"B|y|d"}, 1},
        // The rule of the resource path: no "..", not even one that steps back into _Cooking.
        {"cooked path stepping back in", "A\nx\n..\\_cooking\\A\\x.gen\nB\ny\nB\\..\\C\\.\\d\nC\nz\nC\\.\\e\n",
         {"C|z|C\\.\\e"}, 2},
        {"resource path stepping back in", "A\nx\\..\\y\nc\n", {}, 1},
        {"cooked path ending outside", "A\nx\n..\\A\\x\nB\ny\nB\\..\\..\\d\nC\nz\nC\\..\n", {}, 3},
        {"absolute cooked path", "A\nx\n/etc/passwd\nA\nx\nC:\\x\n", {}, 2},
        {"resource path climbing out", "A\n..\\x\nc\n", {}, 1},
        {"archive name with a separator", "A\\B\nx\nc\n..\ny\nd\n", {}, 2},
        {"default archive", ">DEFARCHIVE\n>DEFRSC\n@x\\y.gen\n", {">DEFARCHIVE|>DEFRSC|@x\\y.gen"}, 0},
    };
    for (const Case& c : cases)
    {
        // A fresh capture per case keeps an error of an earlier case from satisfying the check.
        CLogCapture log;
        u32 dropped = 0;
        EXPECT_EQ(Read(c.m_sText, &dropped), c.m_vRecords) << c.m_pName;
        EXPECT_EQ(dropped, c.m_uDropped) << c.m_pName;
        // The error must appear exactly when something was dropped, and must name both the file
        // and a line.
        EXPECT_EQ(log.Contains({"UsedRscList.ot", "line"}, qSLogLevel::Error), c.m_uDropped > 0) << c.m_pName;
    }
}

class UsedResourceListApplyTest : public ResourceFolderTest
{
};

TEST_F(UsedResourceListApplyTest, ListedFilesBecomeCookedEntries)
{
    // The records mix the forms a list may hold: a [RSCTYPE] placeholder, the default archive, an
    // "@" folder and a "/" in a path.
    Write("Root/UsedRscList.ot", "Levels\nTest\\Hub.level.ot\nLevels\\Test\\Hub.level.ot.[RSCTYPE].gen\n"
                                 ">DEFARCHIVE\n>DEFRSC\nDefault.gen\n"
                                 "shaders\nLight.px.ot\n@shaders\\Light.px.ot.Shader.gen\n"
                                 "Levels\nMenus/Main.level.ot\nLevels\\Menus\\Main.level.ot.gen\n");
    ASSERT_TRUE(BuildDatabaseFromList(m_sRoot + "UsedRscList.ot"_qs));
    // The lookup ignores case and takes "/" for "\\": the list has "Levels" and
    // "Test\\Hub.level.ot".
    qSResourceDbEntry* hub = FindEntryForReference("levels"_qs, "test/hub.level.ot"_qs);
    ASSERT_NE(hub, nullptr);
    qCTString<> cooked;
    // The class given here fills the placeholder: [RSCTYPE] becomes "Archive".
    hub->GetCookedPath(*qCArchive::s_pMetaClass, cooked);
    EXPECT_EQ(cooked, m_sRoot + "_Cooking\\Levels\\Test\\Hub.level.ot.Archive.gen"_qs);
    EXPECT_EQ(FindArchive("Levels"_qs, true)->GetFolders()[0], m_sRoot + "Levels\\"_qs);
    EXPECT_NE(FindEntryForReference(">DEFARCHIVE"_qs, ">DEFRSC"_qs), nullptr);
    // A "/" in a listed path is stored as "\\", so the entry is found by either form.
    const qSResourceDbEntry* menu = FindEntryForReference("Levels"_qs, "Menus\\Main.level.ot"_qs);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Text(menu->GetRelativePath()), "Menus\\Main.level.ot");
    EXPECT_EQ(FindEntryForReference("Levels"_qs, "menus/main.level.ot"_qs), menu);
    qCArchive* shaders = FindArchive("shaders"_qs, true);
    ASSERT_NE(shaders, nullptr);
    // The archive is known as "shaders", but its cooked path starts with "@shaders\\", which marks
    // it as an "@" folder.
    EXPECT_TRUE(shaders->m_bAtFolder);
    EXPECT_EQ(Text(shaders->GetShortFolderName()), "@shaders\\");
    // Every cooked path stays below the root's "_Cooking" folder.
    for (qCArchive* archive : GetResourceDatabase().m_lArchives)
        for (qSResourceDbEntry* entry : archive->GetEntries())
            EXPECT_EQ(Text(entry->m_sCookedPath).rfind(Text(m_sRoot + "_Cooking\\"_qs), 0), 0u);
}
} // namespace
