#include <gtest/gtest.h>

#include <string>

#include "kernel/system/Cursor.h"
#include "kernel/files/SaveFileDialog.h"
#include "kernel/files/DesktopTestSupport.h"

namespace
{
class SaveFileDialogTest : public DesktopFolderFixture
{
protected:
    void TearDown() override
    {
        SetSaveFileDialogPresenter(nullptr);
        DesktopFolderFixture::TearDown();
    }
};

TEST(SaveFileDialogFilters, ParsedWithTheirExtensions)
{
    qCTVector<qSFileDialogFilter> filters;
    ParseFileDialogFilter("Images/*.png;*.JPG;*.*/All Files/*.*/dangling"_qs, filters);
    ASSERT_EQ(filters.GetCount(), 2u);
    EXPECT_EQ(DesktopStr(filters[0].m_sDescription), "Images");
    EXPECT_EQ(DesktopStr(filters[1].m_sPattern), "*.*");
    qCTVector<qCTString<qChar>> extensions;
    GetFilterExtensions(filters, extensions);
    ASSERT_EQ(extensions.GetCount(), 2u);
    EXPECT_EQ(DesktopStr(extensions[0]), ".png");
    EXPECT_EQ(DesktopStr(extensions[1]), ".JPG");
}

struct DialogRecord
{
    std::string title;
    std::string initial;
    u32 filterCount = 0;
    std::string filter;
    i32 cursorHidden = -1;
    const char* answer = nullptr;
};
DialogRecord gDialog;

bool RecordingPresenter(const char* title, const qCTVector<qSFileDialogFilter>& filters, qCTString<qChar>& path)
{
    gDialog.title = title;
    gDialog.initial = DesktopStr(path);
    gDialog.filterCount = filters.GetCount();
    if (filters.GetCount() == 1)
        gDialog.filter = DesktopStr(filters[0].m_sDescription) + "|" + DesktopStr(filters[0].m_sPattern);
    gDialog.cursorHidden = IsCursorHidden();
    if (!gDialog.answer)
        return false;
    path = gDialog.answer;
    return true;
}

TEST_F(SaveFileDialogTest, NeedsADisplayAndCleansTheChosenPath)
{
    ScopedEnv display("DISPLAY", ":99");
    ScopedHeadless headless(false);
    EXPECT_TRUE(SaveFileDialog("out.txt"_qs).IsEmpty()) << "no presenter installed";

    SetSaveFileDialogPresenter(&RecordingPresenter);
    const i32 cursorWish = IsCursorHidden();
    SetCursorHidden(1);
    gDialog = DialogRecord{};
    gDialog.answer = "\\tmp\\\\exports\\.\\a\\..\\stats.csv";
    EXPECT_EQ(DesktopStr(SaveFileDialog("stats.csv"_qs)), "\\tmp\\exports\\stats.csv");
    EXPECT_EQ(gDialog.title, "Export to file");
    EXPECT_EQ(gDialog.initial, "stats.csv");
    EXPECT_EQ(gDialog.filterCount, 1u);
    EXPECT_EQ(gDialog.filter, "All Files|*.*");
    EXPECT_EQ(gDialog.cursorHidden, 0) << "the cursor shows while the dialog is open";
    EXPECT_EQ(IsCursorHidden(), 1);
    SetCursorHidden(cursorWish);

    const struct
    {
        const char* answer;
        const char* expected;
    } answers[] = {
        {nullptr, ""}, // cancelled
        {"\\tmp\\a|b.txt", ""},
        {"\\tmp\\a\tb.txt", ""},
        {"\\tmp\\Sp\xC3\xA9lunker\\x.txt", "\\tmp\\Sp\xC3\xA9lunker\\x.txt"},
    };
    for (const auto& a : answers)
    {
        gDialog.answer = a.answer;
        EXPECT_EQ(DesktopStr(SaveFileDialog("x.txt"_qs)), a.expected) << (a.answer ? a.answer : "cancel");
    }

    gDialog = DialogRecord{};
    gDialog.answer = "\\tmp\\x.txt";
    {
        ScopedHeadless on(true);
        EXPECT_TRUE(SaveFileDialog("x.txt"_qs).IsEmpty());
    }
    {
        ScopedEnv noX11("DISPLAY", nullptr);
        ScopedEnv noWayland("WAYLAND_DISPLAY", nullptr);
        EXPECT_TRUE(SaveFileDialog("x.txt"_qs).IsEmpty());
    }
    EXPECT_TRUE(gDialog.title.empty()) << "the dialog must not be shown";
}
} // namespace
