/*
 * Builds one small document, a heading and an image, as an HTML page and as wiki text, then writes
 * it to disk. WriteContent gets the heading through the untyped context pointer, and the same
 * callback serves both formats and the file.
 */
#include "resources/DocumentPages.h"
#include "resources/ResourceTestSupport.h"

#include "kernel/files/OutputFiles.h"

namespace
{
void WriteContent(void* context, qIDocWriter& writer)
{
    writer.Heading1(*static_cast<const qCTString<>*>(context));
    writer.Image("Ui\\Logo.png"_qs, -1);
}
} // namespace

using DocumentPagesTest = ResourceFolderTest;

TEST_F(DocumentPagesTest, PagesLookForImagesInTheRootAndStayInTheDocFolder)
{
    const qCTString<> heading("Resources"_qs);
    qCTString<> html;
    // The context parameter is a plain void pointer, hence the const_cast; WriteContent casts it
    // back to const and only reads it.
    BuildDocument(&WriteContent, const_cast<qCTString<>*>(&heading), "T"_qs, false, html);
    const std::string page = html.CStr();
    EXPECT_NE(page.find("<img src=\"file://" + m_sTemp + "/Root/Ui\\Logo.png\" />"), std::string::npos) << page;
    EXPECT_EQ(page.substr(page.size() - 18), "  </body>\n</html>\n");
    qCTString<> wiki;
    BuildDocument(&WriteContent, const_cast<qCTString<>*>(&heading), "T"_qs, true, wiki);
    EXPECT_STREQ(wiki.CStr(), "===== Resources =====\n{{Ui\\Logo.png}}");

    // Headless mode is global state, so the old value is kept and put back before the checks that
    // can end the test.
    const bool wasHeadless = IsHeadless();
    SetHeadless(true);
    qCTString<> folder;
    ASSERT_TRUE(GetExeOutputFolder(folder, "Doc"_qs));
    const std::filesystem::path docs(ToPosixPath(folder));
    std::error_code error;
    std::filesystem::remove_all(docs, error);
    EXPECT_TRUE(WriteDocument(&WriteContent, const_cast<qCTString<>*>(&heading), "../Out\\Page"_qs, false));
    SetHeadless(wasHeadless);
    std::vector<std::string> names;
    for (const auto& file : std::filesystem::directory_iterator(docs))
        names.push_back(file.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    // Both kinds of separator in "../Out\Page" become underscores, giving ".._Out_Page_", so the
    // leading ".." cannot climb out of the folder.
    EXPECT_EQ(names[0].rfind(".._Out_Page_", 0), 0u) << names[0];
    EXPECT_EQ(names[0].substr(names[0].size() - 5), ".html");
    std::filesystem::remove_all(docs, error);
}
