/*
 * Builds toolkit windows from a button description, clicks them and reads the results back. The
 * first test builds straight from the description, the second goes through the description's own
 * create, layout and destroy calls, and the third needs no window: it checks editor labels and the
 * text format. The windowed tests use a 400 x 100 desktop, so expected widths follow from half its
 * height and the picture's proportions.
 */
#include "ui/elements/ButtonDesc.h"

#include "ElementDescTestSupport.h"
#include "app/SettingsTestSupport.h"
#include "meta/MetaTestSupport.h"
#include "ui/toolkit/UIManager.h"
#include "ui/toolkit/UIPictureButton.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Runs once before the first test of the suite, not before each one, so the tests share the meta
// system and the libraries and must not rely on a fresh registration.
struct ButtonDescTest : ::testing::Test
{
    static void SetUpTestSuite()
    {
        EnsureMetaStarted();
        RegisterLibraries();
    }
};

// What the handler was given, click by click.
struct SClicks
{
    int m_iCount = 0;
    qC2dElementDesc::SClick m_oClick;
    const qC2dElementDesc* m_pDesc = nullptr;
    const qCUIWindow* m_pEventWindow = nullptr;
};

// The context comes back as an untyped pointer, so it must be the SClicks given to
// SetClickHandler. Only addresses are kept, so they have to be compared before the window is
// deleted.
void Clicked(void* context, const qC2dElementDesc::SClick& click, qC2dElementDesc& desc, qSUIMouseEvent& event)
{
    auto* clicks = static_cast<SClicks*>(context);
    ++clicks->m_iCount;
    clicks->m_oClick = click;
    clicks->m_pDesc = &desc;
    clicks->m_pEventWindow = event.m_pWindow;
}
} // namespace

TEST_F(ButtonDescTest, OnlyANamedButtonClicksAndNavigates)
{
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Main");
    desktop->SetSize(400, 100);
    qC2dButtonDesc button;
    const qCTexturePtr picture = SizedUiTexture(button.m_oPicture, "Wide.png", 256, 64);
    button.m_sTempText = "Play";
    // A width of 0 is taken from the height and the picture: 0.5 x 100 = 50 high, 256 / 64 = 4, so
    // 50 x 4 = 200 wide.
    button.m_fSizeX = 0.0f;
    button.m_fSizeY = 0.5f;
    button.m_oPictureUvs[2] = 0.5f;
    SClicks calls;
    // Set once, while the button has no name; the second build below uses the same handler, so the
    // name alone makes the difference.
    button.SetClickHandler({&calls, &Clicked}, qCTString<>(), false);

    qCUIWindow* built = button.BuildWindows(desktop, desktop->GetRect());
    auto* window = dynamic_cast<qCUIPictureButton*>(built);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetRect().m_iWidth, 200) << "height 50 at the picture's 4:1";
    EXPECT_EQ(window->GetText(), qCTString<>("Play"));
    EXPECT_EQ(window->m_oPicture.Get(), picture.Get());
    EXPECT_FLOAT_EQ(window->m_aPictureRect[2], 0.5f);
    EXPECT_EQ(window->m_uFlags2 & qCUIWindow::Flag2_Navigable, 0);
    window->ClickAtCentre();
    EXPECT_EQ(calls.m_iCount, 0) << "an unnamed button has no click callback";
    // Both window pointers are stale from here until the second build assigns them again.
    built->CloseAndDelete();

    button.m_sName = "Play";
    built = button.BuildWindows(desktop, desktop->GetRect());
    window = static_cast<qCUIPictureButton*>(built);
    EXPECT_NE(window->m_uFlags2 & qCUIWindow::Flag2_Navigable, 0);
    window->ClickAtCentre();
    // The handler's four arguments: its context, the click record, the description, the event.
    EXPECT_EQ(calls.m_iCount, 1);
    EXPECT_EQ(calls.m_oClick.m_pDesc, &button);
    // The click position is a fraction of the window, not pixels: the centre of 200 x 50 gives 0.5
    // and 0.5, not 100 and 25.
    EXPECT_FLOAT_EQ(calls.m_oClick.m_fX, 0.5f);
    EXPECT_FLOAT_EQ(calls.m_oClick.m_fY, 0.5f);
    EXPECT_EQ(calls.m_pDesc, &button);
    EXPECT_EQ(calls.m_pEventWindow, window);
    built->CloseAndDelete();
}

// The picture property lays a built button out again and holds the new picture.
TEST_F(ButtonDescTest, ThePictureSetterLaysTheBuiltButtonOutAgain)
{
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Main");
    desktop->SetSize(400, 100);
    qC2dButtonDesc button;
    const qCTexturePtr square = SizedUiTexture(button.m_oPicture, "Square.png", 64, 64);
    button.m_fSizeX = 0.0f;
    button.m_fSizeY = 0.5f;
    button.CreateWindows(desktop);
    button.UpdateLayout(desktop->GetRect());
    qCUIWindow* built = button.GetWindow();
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->GetRect().m_iWidth, 50);
    qCTextureRef wide;
    const qCTexturePtr wideTexture = SizedUiTexture(wide, "Wide.png", 256, 64);
    // The window pointer fetched earlier is read again afterwards, so the setter must resize the
    // existing window, from 50 x 1 to 50 x 4 pixels wide.
    button.Ui_SetPic(wide);
    EXPECT_EQ(button.m_oPicture.Get(), wideTexture.Get());
    EXPECT_EQ(built->GetRect().m_iWidth, 200);
    button.DestroyWindows(false);
}

TEST_F(ButtonDescTest, LabelsAndOldFiles)
{
    struct SCase
    {
        const char* name;
        const char* raw;
        bool sentence;
        const char* expected;
    };
    // The rows fix the order of precedence: the name, then the sentence, then the raw text, and
    // last a fixed label.
    const SCase cases[] = {
        {"Ok", "Raw", false, "Ok"},
        {"", "Raw", false, "Raw"},
        // Without a loaded text the sentence shows its 32-character placeholder.
        {"", "Raw", true, "<local sentence text..."},
        {"", "", false, "2D Button"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.expected);
        qC2dButtonDesc button;
        button.m_sName = c.name;
        button.m_sTempText = c.raw;
        if (c.sentence)
        {
            button.m_oText.Set("Texts"_qs, "Menus.csv"_qs, "PLAY"_qs);
            button.m_oText.m_iIndex = 0;
        }
        qCTString<qChar> label;
        button.GetClassLabel(label);
        EXPECT_EQ(label, qCTString<qChar>(c.expected));
    }

    // Each value differs from its default (empty, 0.9, 1.0 and 0.0), so a field lost on the way
    // would show.
    qC2dButtonDesc written;
    written.m_sTempText = "Go";
    written.m_fTextZoom = 0.5f;
    written.m_oPictureColor.m_fR = 0.25f;
    written.m_oPictureUvs[0] = 0.125f;
    const std::string text = SaveToText(written);
    qC2dButtonDesc same;
    ASSERT_TRUE(LoadFromText(text, same)) << text;
    EXPECT_EQ(same.m_sTempText, qCTString<>("Go"));
    EXPECT_FLOAT_EQ(same.m_fTextZoom, 0.5f);
    EXPECT_FLOAT_EQ(same.m_oPictureColor.m_fR, 0.25f);
    EXPECT_FLOAT_EQ(same.m_oPictureUvs[0], 0.125f);

    // 1.0: the font, then the two pictures; everything else keeps its defaults.
    std::string old = text;
    ASSERT_TRUE(SetRecordedVersion(old, "qC2dButtonDesc", "1.0"));
    const size_t raw = old.find("s|=Go\n");
    ASSERT_NE(raw, std::string::npos) << old;
    // Removes the lines from the raw text through the zoom; 7 is the length of the zoom's line
    // with its newline. Searching from the raw text on skips any equal line before it.
    old.erase(raw, old.find("f|=0.5\n", raw) + 7 - raw);
    size_t pictures = raw;
    for (int line = 0; line < 4; ++line)
        pictures = old.find('\n', pictures) + 1;
    // After four kept lines, everything up to the last closing brace goes; the brace stays so that
    // the object still ends properly.
    old.erase(pictures, old.rfind('}') - pictures);
    qC2dButtonDesc oldest;
    ASSERT_TRUE(LoadFromText(old, oldest)) << old;
    EXPECT_TRUE(oldest.m_sTempText.IsEmpty());
    EXPECT_FLOAT_EQ(oldest.m_fTextZoom, 0.9f);
    EXPECT_FLOAT_EQ(oldest.m_oPictureColor.m_fR, 1.0f);
    EXPECT_FLOAT_EQ(oldest.m_oPictureUvs[0], 0.0f);
    EXPECT_FLOAT_EQ(oldest.m_oTextColorHover.m_fR, 1.0f);
}
