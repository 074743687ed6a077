/*
 * Calls window methods by name through the meta system, the way level data does, and checks the
 * effect on the real windows. The arguments go in as a vector of variants and a result comes back
 * in a variant. Windows made through these calls on the desktop are also tracked as popups, which
 * the second half follows until they are deleted.
 */
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UiDrawTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using WindowScriptFixture = UiFontFixture;

TEST_F(WindowScriptFixture, LevelDataCallsTheWindowsScriptMethodsByName)
{
    EnsureMetaStarted();
    const qIMetaClass* meta = qCUIWindow::GetStaticMetaClass();
    ASSERT_NE(meta, nullptr);
    EXPECT_TRUE(meta->HasFlags(MetaItem_Trait2)) << "script-facing";
    qCUIWindow* window = desktop->AddWindow();
    // Fixes the meta class to the window's, so calls on the desktop and on the label use the same
    // method table; the result is optional.
    const auto call = [&](void* object, const char* name, const qCVariantVector& arguments, qCVariant* result = nullptr) {
        return InvokeMetaMethodByName(object, meta, qCTStringRef<qChar>(name), arguments, result);
    };
    EXPECT_TRUE(call(window, "Sc_SetPosition", MakeMetaArguments(12, 34)));
    EXPECT_TRUE(call(window, "Sc_SetSize", MakeMetaArguments(56, 78)));
    EXPECT_EQ(window->GetRect(), (qSUIRect{12, 34, 56, 78}));
    qCVariant width;
    ASSERT_TRUE(call(window, "Sc_GetWidth", {}, &width));
    ASSERT_NE(width.GetValueAs<i32>(), nullptr);
    EXPECT_EQ(*width.GetValueAs<i32>(), 56);
    EXPECT_TRUE(call(window, "Sc_SetTitle", MakeMetaArguments("Title")));
    EXPECT_EQ(std::string(window->GetText().CStr()), "Title");
    // Each component's low byte: 255, 0 and 128 (here 384).
    EXPECT_TRUE(call(window, "Sc_SetTextColor", MakeMetaArguments(255, 0, 384)));
    EXPECT_FLOAT_EQ(window->m_cTextColor.m_fR, 1.0f);
    EXPECT_FLOAT_EQ(window->m_cTextColor.m_fG, 0.0f);
    // 384 is 0x180; its low byte is 128, and 128 / 255 = 0.50196. The alpha stays 1, as the call
    // passes three components.
    EXPECT_NEAR(window->m_cTextColor.m_fB, 0.50196f, 1e-5f);
    EXPECT_FLOAT_EQ(window->m_cTextColor.m_fA, 1.0f);
    EXPECT_TRUE(call(window, "Sc_SetFont", MakeMetaArguments("")));
    EXPECT_EQ(window->m_oFont.Get(), nullptr) << "an empty path changes nothing";

    // Windows made on a desktop are its popups, which closing all popups deletes; on another
    // window they are not.
    qCVariant made;
    ASSERT_TRUE(call(desktop, "Sc_AddLabel", MakeMetaArguments("Hello"), &made));
    // A new child goes to the end of the list, so the last child is the window just made.
    qCUIWindow* label = desktop->GetLastChild();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::string(label->GetText().CStr()), "Hello");
    EXPECT_TRUE(manager.IsPopup(label));
    ASSERT_TRUE(call(window, "Sc_AddLabel", MakeMetaArguments("Inner"), &made));
    EXPECT_FALSE(manager.IsPopup(window->GetLastChild()));
    ASSERT_TRUE(call(desktop, "Sc_AddPicture", MakeMetaArguments(""), &made));
    qCUIWindow* picture = desktop->GetLastChild();
    EXPECT_TRUE(manager.IsPopup(picture));

    // Deletion is delayed: the call puts the label in the queue and the next Update frees it.
    // After that the pointer serves only as a value to look up and must not be followed.
    EXPECT_TRUE(call(label, "Sc_Delete", {}));
    EXPECT_TRUE(manager.IsQueuedForDeletion(label));
    manager.Update(0.016f);
    EXPECT_FALSE(manager.IsPopup(label)) << "a deleted window leaves the list";
    manager.CloseAllPopups();
    EXPECT_TRUE(manager.IsQueuedForDeletion(picture));
    manager.Update(0.016f);
    EXPECT_FALSE(manager.IsPopup(picture));
}
