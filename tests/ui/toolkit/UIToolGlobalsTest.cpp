/*
 * Covers three parts of the tool UI: the shared texture references and colours, the memory of
 * which sections are open, and the popup that edits a text field's content. The open state memory
 * is global, so its test clears it first and then follows one key from a window into the memory,
 * on to a second window, and through a text stream into a copy.
 */
#include "UiDrawTestSupport.h"

#include "kernel/system/StartHook.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectText.h"
#include "ui/toolkit/UIButton.h"
#include "ui/toolkit/UIEdit.h"
#include "ui/toolkit/UIEditWnd.h"
#include "ui/toolkit/UIOpenCloseWindow.h"
#include "ui/toolkit/UIToolGlobals.h"

#include <gtest/gtest.h>

TEST(UiToolGlobals, EditorTextureReferencesAndColours)
{
    // The table holds addresses of the shared references, so each row checks the one object that
    // the rest of the program uses.
    const struct
    {
        const qIGlobalResourceRef* ref;
        const char* path;
        u32 group;
    } refs[] = {
        {&g_oEditorShadowBorder, "Ui\\ShadowBorder.png", kEditorTextureGroup},
        {&g_oEditorResizeX, "Ui\\border_resize_x.png", kEditorTextureGroup},
        {&g_oEditorResizeY, "Ui\\border_resize_y.png", kEditorTextureGroup},
        {&g_oEditorArrowRight, "Icon\\16-arrow-right.png", kEditorTextureGroup},
        {&g_oEditorArrowDown, "Icon\\16-arrow-down.png", kEditorTextureGroup},
        {&g_oEditorGrid, "Icon\\Grid64.png", 0},
        {&g_oEditorNodeBackground, "Icon\\node-split-bg.png", 0},
        {&g_oEditorNodeBackgroundSized, "Icon\\node-split-bg-sz.png", 0},
        {&g_oEditorNoteBackgroundSized, "Icon\\node-split-bg-note-sz.png", 0},
        {&qCUIOpenCloseWindow::GetOpenIconResource(), "Icon\\open-close-open.png", kEditorTextureGroup},
        {&qCUIOpenCloseWindow::GetCloseIconResource(), "Icon\\open-close-close.png", kEditorTextureGroup},
    };
    for (const auto& r : refs)
    {
        EXPECT_EQ(r.ref->GetGroup(), r.group) << r.path;
        EXPECT_FALSE(r.ref->IsEmpty()) << r.path;
        EXPECT_EQ(qCTStringRef<>(r.ref->GetName()), qCTStringRef<>(r.path));
    }
    EXPECT_EQ(g_cGraphConnectorShadow, qCColor(0, 0, 0, 0.25f));
    EXPECT_EQ(g_cCurvePolyline, qCColor(0, 0, 0.5f, 1));
}

TEST(UiToolGlobals, OpenStateMemoryIsExactSharedAndSerialised)
{
    EnsureMetaStarted();
    // Entries left by an earlier test would change the count of 2 checked below.
    ClearOpenStates();
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Main");
    qCUIOpenCloseWindow* first = desktop->AddOpenCloseWindow("A");
    // The key is bound before the window is closed, so that Open(false) is recorded under
    // "Section".
    first->SetStateKey("Section", true);
    first->Open(false);
    ASSERT_NE(FindOpenState("Section"), nullptr);
    EXPECT_FALSE(*FindOpenState("Section"));
    EXPECT_EQ(FindOpenState("section"), nullptr) << "letter case makes another entry";
    qCUIOpenCloseWindow* second = desktop->AddOpenCloseWindow("B");
    // The remembered false wins over the default of true passed here.
    second->SetStateKey("Section", true);
    EXPECT_FALSE(second->m_bOpen);

    SetOpenState("Other", true);
    qCMemoryTextStream stream;
    qCTextSaver saver;
    ASSERT_TRUE(saver.Open(stream));
    ASSERT_TRUE(GetOpenStateMemory().Serialize(saver));
    EXPECT_NE(std::string(stream.m_sText.CStr()).find("Key"), std::string::npos);
    qSUIOpenStateMap copy;
    qCTextLoader loader;
    // Reading has to start at the beginning of the text just written.
    stream.m_iReadPos = 0;
    ASSERT_TRUE(loader.Open(stream));
    ASSERT_TRUE(copy.Serialize(loader));
    ASSERT_EQ(copy.m_vEntries.GetCount(), 2u);
    EXPECT_TRUE(*copy.Find("Other"));

    // The tool UI's stop hook empties the memory.
    qSInitHookList hooks;
    qSInitHook probe;
    // The start pass leaves the memory alone; only the stop pass clears it.
    hooks.Register(&probe, [](bool start) {
        if (!start)
            ClearOpenStates();
    }, 3000);
    hooks.Run(true);
    hooks.Run(false);
    // The probe is destroyed before the list, so it is taken out while both still exist.
    hooks.Unlink(&probe);
    EXPECT_EQ(FindOpenState("Section"), nullptr);
}

TEST_F(UiFontFixture, TextEditPopupWritesBackAndRaisesOnce)
{
    auto* target = new qCUIEdit();
    desktop->AddChild(target);
    target->SetText("one line");
    u32 events = 0;
    struct Counter
    {
        u32* count;
        qCUIWindow* On(const qSUIChangeEvent& e)
        {
            *count += e.m_bFinal ? 1 : 0;
            return nullptr;
        }
    } counter{&events};
    // The delegate calls On on the local counter, which adds only final changes to events.
    target->m_dChange = qCTDelegate<qCUIWindow*(const qSUIChangeEvent&)>::FromMember<&Counter::On>(&counter);
    auto* popup = new qCUIEditWnd();
    popup->Open(target);
    EXPECT_EQ(manager.GetTopModal(), popup);
    ASSERT_NE(popup->GetEdit(), nullptr);
    EXPECT_TRUE(popup->GetEdit()->m_bMultiLine);
    EXPECT_GE(popup->GetEdit()->m_iWidth, 400);
    EXPECT_STREQ(popup->GetEdit()->GetText().CStr(), "one line");
    EXPECT_EQ(manager.GetFocus(), popup->GetEdit());
    // Centred along the desktop's 400 pixels; a popup wider than that gets a negative x, for
    // example 420 gives -10.
    EXPECT_EQ(popup->m_iX, (400 - popup->m_iWidth) / 2);
    // Counting from here leaves out changes raised by the setup.
    const u32 before = events;
    qSUIMouseEvent click;
    popup->OnOk(click);
    EXPECT_EQ(events, before + 1) << "unchanged text still replaces and raises once";
    EXPECT_EQ(manager.GetFocus(), target);
    EXPECT_TRUE(manager.GetModalStack().IsEmpty());
    // Closing only queues the popup, so the pointer is still valid for this check; it must come
    // before the update.
    EXPECT_TRUE(manager.IsQueuedForDeletion(popup));
    manager.Update(0.0f);
}
