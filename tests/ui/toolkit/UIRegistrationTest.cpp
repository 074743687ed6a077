/*
 * Checks the reflected registration of the window classes against fixed tables: class names, type
 * ids and bases in the first test, and the ids, labels and argument texts of the base window's
 * script methods in the second. Both tests start the meta system before they look up a class by
 * name. The first also creates an instance through each concrete class it finds, compares the
 * instance's own type with the class that made it, and deletes it through the same class. A
 * changed id, a new base or an additional script method therefore has to be matched by an edit to
 * these tables.
 */
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "ui/toolkit/UIWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Every tool UI window class present: name, reflected base and type id; made through its meta
// class, never copied through it, and exposing exactly the base window's script methods.
TEST(UiRegistration, WindowClassesHaveTheirIdsBasesAndTheWindowsScriptMethods)
{
    EnsureMetaStarted();
    // A null base means that the base check is skipped for that row; it does not assert that the
    // class has no base. The panel of the open/close window is not listed, because the loop
    // demands a concrete class that can be created.
    const struct
    {
        const char* name;
        const char* base;
        u32 typeId;
    } classes[] = {
        {"qCUIWindow", nullptr, 0x168B},
        {"qCUILayoutWindow", "qCUIWindow", 0x1668},
        {"qCUIPicture", "qCUIWindow", 0x1669},
        {"qCUIGraph", "qCUIPicture", 0x1687},
        {"qCUILabel", "qCUIWindow", 0x1685},
        {"qCUIButton", "qCUIWindow", 0x167F},
        {"qCUICheckBox", "qCUILayoutWindow", 0x1684},
        {"qCUIOpenCloseWindow", "qCUIWindow", 0x1688},
        {"qCUIGauge", "qCUIWindow", 0xC69BEA5},
        {"qCUIWarningGauge", "qCUIGauge", 0x131FDA2A},
        {"qCUICircularGauge", "qCUIWindow", 0xCEA0095},
        {"qCUISplitPicture", "qCUIWindow", 0xB662A5B},
        {"qCUIAnimPicture", "qCUIWindow", 0x9B59C84},
        {"qCUIDesktop", "qCUIWindow", 0x221A128},
        {"qCUIScrollBar", "qCUIWindow", 0xA114E7},
        {"qCUIScrollPanel", "qCUIWindow", 0xA589EB},
        {"qCUIScrollWindow", "qCUIWindow", 0x1465FC0},
        {"qCUIMenu", "qCUIWindow", 0x150A891},
        {"qCUIEdit", "qCUIWindow", 0x1689},
        {"qCUISpinner", "qCUIEdit", 0x168A},
        {"qCUISlider", "qCUIWindow", 0x1683},
        {"qCUIDropDown", "qCUIWindow", 0x1680},
        {"qCUITreeView", "qCUIWindow", 0x143E180},
        {"qCUIDockTabWindow", "qCUILayoutWindow", 0x5ADBB69},
        {"qCUIEngineSettingsWindow", "qCUILayoutWindow", 0x2D001},
        {"qCUiInputPadTestWindow", "qCUILayoutWindow", 0x1604},
        {"qCUIColorZoneWindow", "qCUIWindow", 0x155B},
        {"qCUIPictureButton", "qCUIWindow", 0x167B},
        {"qCUI2DBoard", "qCUIWindow", 0x167D},
        {"qCUIChartGraph", "qCUIWindow", 0x14362976},
        {"qCUIColorCtrl", "qCUIWindow", 0x04A20DCC},
        {"qCColorPickWindow", "qCUIWindow", 0x1661},
        {"qCUIColorRamp", "qCUIWindow", 0x020D7932},
        {"qCUIFloatRamp", "qCUIWindow", 0x022BC4D5},
        {"qCUIVec2Ramp", "qCUIWindow", 0x0FBAEE12},
    };
    const qIMetaClass* window = FindMetaClassByName("qCUIWindow");
    ASSERT_NE(window, nullptr);
    // The reference list comes from the window class itself, so a method added there needs no
    // change in this test, whereas one added to a derived class fails it.
    std::vector<std::string> windowMethods;
    window->ForEachMethod([&](qIMetaMember* m) { windowMethods.emplace_back(m->GetName().CStr()); }, false);
    u32 present = 0;
    for (const auto& c : classes)
    {
        const qIMetaClass* meta = FindMetaClassByName(c.name, false);
        if (!meta)
            continue; // added with its class
        // Counts the rows whose class was found, for the lower limit checked after the loop.
        ++present;
        EXPECT_EQ(meta->GetTypeId(), c.typeId) << c.name;
        const qIMetaClass* base = meta->GetBaseClass();
        if (c.base)
        {
            // A failed ASSERT leaves the whole test, so the rows after it are not checked, whereas
            // a failed EXPECT lets the loop go on.
            ASSERT_NE(base, nullptr) << c.name;
            EXPECT_STREQ(base->GetName().CStr(), c.base) << c.name;
        }
        EXPECT_FALSE(meta->IsAbstract()) << c.name;
        std::vector<std::string> methods;
        meta->ForEachMethod([&](qIMetaMember* m) { methods.emplace_back(m->GetName().CStr()); }, true);
        // The vectors are compared element by element, so the order of the methods counts as well
        // as their names.
        EXPECT_EQ(methods, windowMethods) << c.name;
        if (c.typeId == 0x221A128)
            continue; // desktops are made by the manager
        auto* made = static_cast<qCUIWindow*>(meta->CreateInstance());
        ASSERT_NE(made, nullptr) << c.name;
        // Asked of the object and not of the class: this fails if a class inherits its type query
        // from its base, even when the registration is right.
        EXPECT_EQ(made->GetTypeId(), c.typeId) << c.name;
        EXPECT_EQ(made->GetMetaClass(), meta) << c.name;
        // The clone is expected to be null, so there is nothing to delete here besides the
        // instance itself.
        EXPECT_EQ(meta->CloneInstance(made), nullptr) << c.name << ": windows are not copied";
        meta->DeleteInstance(made);
    }
    // The table has 35 rows, so up to 13 may be missing before this fails. The list below names
    // the classes for which absence is an error.
    EXPECT_GE(present, 22u);
    // The value controls and their auxiliary windows are always there.
    for (const char* name : {"qCUIOpenCloseWindowPanel", "qCUIColorZoneWindow", "qCUIEdit", "qCUISpinner",
                             "qCUIPictureButton", "qCUI2DBoard", "qCUISlider", "qCUIDropDown", "qCUIChartGraph",
                             "qCUIColorCtrl", "qCColorPickWindow", "qCUIColorRamp", "qCUIFloatRamp", "qCUIVec2Ramp"})
        EXPECT_NE(FindMetaClassByName(name, false), nullptr) << name;
    // The open/close panel is always made by its section: refused by name.
    const qIMetaClass* panel = FindMetaClassByName("qCUIOpenCloseWindowPanel", false);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetTypeId(), 0x179Au);
    EXPECT_TRUE(panel->IsAbstract());
    // An abstract meta class answers a request for an instance with null, so a caller creating
    // windows by name has to check the result.
    EXPECT_EQ(panel->CreateInstance(), nullptr);
}

TEST(UiRegistration, WindowScriptMethodsCarryTheirIdsAndDescriptions)
{
    EnsureMetaStarted();
    const qIMetaClass* window = FindMetaClassByName("qCUIWindow");
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->GetLabel().CStr(), "Window");
    EXPECT_TRUE(window->HasFlags(MetaItem_Trait2));
    // The description is compared with the method's label. A null firstHelp leaves the first
    // argument's text unchecked, whether or not the method has arguments.
    const struct
    {
        const char* name;
        u32 id;
        const char* description;
        const char* firstHelp;
    } methods[] = {
        {"Sc_AddPicture", 0x2A13DE4, "Add a picture", "A texture resource path like 'ui/pic.png'"},
        {"Sc_AddLabel", 0x2A19701, "Add a label", nullptr},
        {"Sc_SetFont", 0x2A1956D, "Set window font", "A font resource path like 'ui/Arial.fnt'"},
        {"Sc_SetTitle", 0x2A1956F, "Set window title", "New title"},
        {"Sc_SetPosition", 0x2A19571, "Set position", "Horizontal position"},
        {"Sc_SetSize", 0x2A19572, "Set size", nullptr},
        {"Sc_GetWidth", 0x2A24D53, "Get width", nullptr},
        {"Sc_GetHeight", 0x2A24D54, "Get height", nullptr},
        {"Sc_Delete", 0x2A24DA6, "Delete this window", nullptr},
        {"Sc_SetTextColor", 0x2A195DD, "Set text color", nullptr},
    };
    for (const auto& m : methods)
    {
        const qIMetaCall* method = window->FindMethodByName<qIMetaCall>(qCTStringRef<qChar>(m.name), false);
        ASSERT_NE(method, nullptr) << m.name;
        EXPECT_EQ(method->GetId(), m.id) << m.name;
        EXPECT_STREQ(method->GetLabel().CStr(), m.description) << m.name;
        if (m.firstHelp)
        {
            // Stops before the label is read, because a method without arguments would give a null
            // pointer here.
            ASSERT_NE(method->GetArgument(0), nullptr) << m.name;
            EXPECT_STREQ(method->GetArgument(0)->GetLabel().CStr(), m.firstHelp) << m.name;
        }
        // Only the colour components carry range texts.
        const bool ranged = std::string(m.name) == "Sc_SetTextColor";
        for (u32 n = 0; n < method->GetArgumentCount(); ++n)
        {
            const qSMetaArgumentRange* range = GetMetaArgumentInfo(*method->GetArgument(n)).m_pRange;
            // Works in both directions: a colour argument without a range fails, and so does a
            // range on an argument of another method. It also guards the reads below against a
            // null range.
            ASSERT_EQ(range != nullptr, ranged) << m.name << " argument " << n;
            if (ranged)
            {
                // The limits are kept as text, so they are compared as strings and not as numbers.
                EXPECT_STREQ(range->m_pMinText, "0");
                EXPECT_STREQ(range->m_pMaxText, "255");
            }
        }
        if (ranged)
        {
            // The loop above would pass without checking anything if the method had no arguments,
            // so the count is tested separately.
            EXPECT_EQ(method->GetArgumentCount(), 3u);
        }
    }
}
