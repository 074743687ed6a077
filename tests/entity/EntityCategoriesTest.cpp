/*
 * Checks the module's free helpers against tables of cases, then a persistent-data component. Each
 * table loop opens a trace with the row's own text where it has one, so a failure names its row.
 * Tests that touch reflected classes or enumerations start the meta system before they read any
 * meta class pointer. Stick conversion is run twice over one table, first from bare axes and then
 * through a camera and an input binding, so both routes must agree. The component test follows one
 * object through labelling, saving, copying and toggling, and each step relies on the state left
 * by the one before.
 */
#include "entity/EntityCategories.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityCpntPersistentData.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntitySectorGo.h"
#include "entity/EntitySettings.h"
#include "entity/EntitySpawnerGo.h"
#include "game_framework/InputKeyAction.h"
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"
#include "render/Camera.h"

#include <gtest/gtest.h>

#include <string>

TEST(EntityCategoriesTest, SharedCategoriesAndTheirIcons)
{
    struct Case
    {
        // Holds the getter itself rather than its result, so the loop can call it twice and check
        // that both calls return the same object.
        const qCMetaClassCategory& (*getter)();
        const char* name;
        const char* icon;
    };
    const Case cases[] = {
        {&MetaCategoryBasic, "Basic", "Editor\\Icon\\icon_entity_cpnt_16.png"},
        {&MetaCategoryNetwork, "Network", "Editor\\Icon\\icon_radar_32.png"},
        {&MetaCategoryDebug, "Debug", "Editor\\Icon\\icon_test_go_24.png"},
        {&MetaCategoryCommonController, "Common Controller", "Editor\\Icon\\16-character.png"},
        {&MetaCategoryIA, "IA", "Editor\\Icon\\16-character.png"},
        {&MetaCategoryMove, "Move", "Editor\\Icon\\anim-16.png"},
        {&MetaCategoryPathFinding, "Path finding", "Editor\\Icon\\icon_pathfind_64.png"},
        {&MetaCategoryPhysic, "Physic", "Editor\\Icon\\icon_colmesh.png"},
        {&MetaCategoryCamera, "Camera", "Editor\\Icon\\camera-go.png"},
        {&MetaCategoryLineOfSight, "Line of sight", "Editor\\Icon\\16-eye-opened.png"},
        {&MetaCategoryGPN, "GPN", "Editor\\Icon\\gpn.png"},
        {&MetaCategoryAnimation, "Animation", "Editor\\Icon\\anim-16.png"},
        {&MetaCategoryRandom, "Random", "Editor\\Icon\\random-16.png"},
        {&MetaCategoryGameUI, "Game UI", "Editor\\Icon\\2dDesc.png"},
        {&MetaCategoryScripting, "Scripting", "Editor\\Icon\\16-script.png"},
        {&MetaCategoryValue, "Value", "Editor\\Icon\\gear.png"},
        {&MetaCategoryAttack, "Attack", "Editor\\Icon\\gooey-impact.png"},
        {&MetaCategoryQuest, "Quest", "Editor\\Icon\\icon_question_32.png"},
        {&MetaCategoryGraphic, "Graphic", "Editor\\Icon\\16-locator.png"},
        {&MetaCategoryWipTiklins, "WIP Tiklins", ""},
        {&MetaCategoryGameEntity, "Game Entity", "Editor\\Icon\\icon_entity_16.png"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const qCMetaClassCategory& category = c.getter();
        EXPECT_STREQ(category.GetName().CStr(), c.name);
        const char* icon = category.GetIconPath().CStr();
        // EXPECT_STREQ treats a null pointer and "" as different, so a null icon path is mapped to
        // "" first. This matters for the "WIP Tiklins" row, which expects no icon.
        EXPECT_STREQ(icon ? icon : "", c.icon);
        // Addresses are compared, not contents: a second call and both lookups by name must lead
        // to the one shared object, never to an equal copy.
        EXPECT_EQ(&c.getter(), &category);
        EXPECT_EQ(FindMetaCategory(c.name), &category);
        EXPECT_EQ(&GetEntityCpntCategory(c.name), &category);
    }
    // An unregistered name gives null here. GetEntityCpntCategory returns a reference, so it is
    // asked above only for names in the table.
    EXPECT_EQ(FindMetaCategory("Unknown"), nullptr);

    // The settings base files itself under "Basic".
    EnsureMetaStarted();
    EXPECT_EQ(GetCategory(qIEntityCpntSettings::s_pMetaClass), MetaCategoryBasic());
    // The entity game objects share the "Game Entity" one.
    for (const qIMetaClass* meta : {qCEntitySettingsGo::GetStaticMetaClass(), qCEntitySectorGo::GetStaticMetaClass(),
                                    qCEntitySpawnerGo::GetStaticMetaClass()})
    {
        // Stops the test on a null meta class, since the next lines use it.
        ASSERT_NE(meta, nullptr);
        EXPECT_EQ(GetCategory(meta), MetaCategoryGameEntity());
        EXPECT_STREQ(GetCategory(meta).GetIconPath().CStr(), "Editor\\Icon\\icon_entity_16.png");
    }
}

TEST(EntityCategoriesTest, FloatDisplayTexts)
{
    struct Case
    {
        qSFloatDisplay::EType display;
        f32 value;
        const char* text;
    };
    // Fractions are cut towards zero, not rounded: 0.109 is 10.9 percent and shows 10, and -1.9
    // shows -1 where a floor would give -2. Times drop the fraction too: 125.7 becomes 125
    // seconds, 2 * 60 + 5, hence "02:05", and 3725 is 3600 + 2 * 60 + 5. The last row shows the
    // seconds held at the largest 32-bit signed integer: 35791394 * 60 + 7 = 2147483647.
    const Case cases[] = {
        {qSFloatDisplay::Raw, 1.5f, "1.5"},
        {qSFloatDisplay::Percent, 0.109f, "10 %"},
        {qSFloatDisplay::Int, -1.9f, "-1"},
        {qSFloatDisplay::Int, 1.9f, "1"},
        {qSFloatDisplay::Int, 1000000.0f, "1000000"}, // an integer, not "1e+06"
        {qSFloatDisplay::Int, 2500000.7f, "2500000"},
        {qSFloatDisplay::TimeMinutes, 125.7f, "02:05"},
        {qSFloatDisplay::TimeHours, 3725.0f, "01:02:05"},
        {qSFloatDisplay::Ratio, 0.109f, "10"},
        {qSFloatDisplay::TimeMinutes, 1e20f, "35791394:07"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(FormatFloatForDisplay(c.display, c.value).CStr(), c.text);
    }

    // The reflected enumerations: item ids follow the values.
    EnsureMetaStarted();
    const auto* display = static_cast<const qCEnumMetaClass*>(qSTMetaEnum<qSFloatDisplay::EType>::s_pMetaClass);
    ASSERT_NE(display, nullptr);
    ASSERT_NE(display->FindValue(5), nullptr);
    // An item's id is a fixed base plus its value, here 0x13801B10 for value 5. Renumbering the
    // enumeration would therefore change the ids as well as the values.
    EXPECT_EQ(display->FindValue(5)->GetId(), 0x13801B0Bu + 5);
    EXPECT_STREQ(display->FindValue(5)->GetName().CStr(), "Ratio (0.109 => 10)");
    const auto* scope =
        static_cast<const qCEnumMetaClass*>(qSTMetaEnum<qSEntityEventListenerScope::EType>::s_pMetaClass);
    ASSERT_NE(scope, nullptr);
    ASSERT_NE(scope->FindValue(1), nullptr);
    EXPECT_EQ(scope->FindValue(1)->GetId(), 0x10A04C7Bu + 1);
    EXPECT_STREQ(scope->FindValue(1)->GetName().CStr(), "Entity Scene Context");
}

TEST(EntityCategoriesTest, StickToGroundDirection)
{
    // A camera looking along +z from behind: its side axis is +x, its back axis -z (with some
    // height, dropped).
    const qCVec3 side(2.0f, 0.5f, 0.0f), back(0.0f, 3.0f, -4.0f);
    struct Case
    {
        qCVec2 stick;
        qCVec2 expected;
    };
    // Once the height is dropped, the axes count by direction only: side (2, 0.5, 0) becomes (1,
    // 0, 0) and back (0, 3, -4) becomes (0, 0, -1). The result is minus stick x along side, minus
    // stick y along back, so (0.6, 0.8) gives x = -0.6 and z = 0.8. The first row has length 0.5,
    // equal to the dead zone, and must still give zero.
    const Case cases[] = {
        {{0.3f, 0.4f}, {0.0f, 0.0f}},   // on the dead-zone circle
        {{0.0f, 1.0f}, {0.0f, 1.0f}},   // forward: away from the camera
        {{1.0f, 0.0f}, {-1.0f, 0.0f}},  // along the side axis, negated
        {{0.6f, 0.8f}, {-0.6f, 0.8f}},
    };
    for (const Case& c : cases)
    {
        const qCVec2 d = StickToGroundDirection(c.stick, side, back, 0.5f);
        EXPECT_NEAR(d.m_fX, c.expected.m_fX, 1e-6f);
        EXPECT_NEAR(d.m_fY, c.expected.m_fY, 1e-6f);
        const qCVec3 d3 = StickToGroundDirection3(c.stick, side, back, 0.5f);
        // The 3D form carries the 2D result's second component on z and has no height. Equality is
        // exact because both must come from the same numbers.
        EXPECT_EQ(d3, qCVec3(d.m_fX, 0.0f, d.m_fY));
    }
    // Through a camera and a binding: the same camera, from (0, 5, -10) towards the origin.
    qCCamera camera;
    // This eye looks down at the origin, so the camera's back axis has a height part. The same
    // expected values hold only if that part is dropped before the direction is normalized.
    camera.SetEye({0.0f, 5.0f, -10.0f});
    camera.SetTarget({0.0f, 0.0f, 0.0f});
    camera.SetUp({0.0f, 1.0f, 0.0f});
    for (const Case& c : cases)
    {
        qSInputStickBinding binding;
        // With the override on, the case's stick values reach the conversion through the binding,
        // with no device involved.
        binding.m_bOverride = true;
        binding.m_fOverrideX = c.stick.m_fX;
        binding.m_fOverrideY = c.stick.m_fY;
        const qCVec3 d = StickToGroundDirection3(camera, binding, 0.5f);
        EXPECT_NEAR(d.m_fX, c.expected.m_fX, 1e-6f);
        EXPECT_EQ(d.m_fY, 0.0f);
        EXPECT_NEAR(d.m_fZ, c.expected.m_fY, 1e-6f);
    }
}

TEST(EntityCpntPersistentDataTest, StoresNameThenFlagAndLabelsByName)
{
    EnsureMetaStarted();
    qCEntityCpntPersistentData data;
    qCTString<qChar> label;
    // With no name set, the label falls back to the class's own text. Once a name is set, further
    // down, the name replaces it.
    data.GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "Entity cpnt persistent data");

    data.SetName(qCHashId("Door"_qs));
    data.SetActive(true);
    data.GetClassLabel(label);
    EXPECT_STREQ(label.CStr(), "Door");
    const std::string text = SaveToText(data);
    qCEntityCpntPersistentData read;
    ASSERT_TRUE(LoadFromText(text, read)) << text;
    // Names are compared by hash id, the form in which the component holds them.
    EXPECT_EQ(read.GetName().GetId(), data.GetName().GetId());
    EXPECT_TRUE(read.IsActive());

    // A copy keeps the data but not the binding.
    int calls = 0;
    // The unary plus turns the captureless lambda into a plain function pointer. The counter's
    // address travels as the context, so the counter has to stay alive while the binding can still
    // be called.
    data.Bind(&calls, +[](void* c, bool) { ++*static_cast<int*>(c); });
    qCEntityCpntPersistentData copy(data);
    EXPECT_FALSE(copy.IsBound());
    // The copy took over the active flag, so one toggle turns it off. The count stays at 0 because
    // the callback did not come along with the data.
    copy.Sc_ToggleActivation();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(copy.Sc_IsActivated());
    // Two toggles take the flag from true to false and back to true, calling the callback once
    // each time. The count therefore reaches 2 while the flag ends where it began.
    data.Sc_ToggleActivation();
    data.Sc_ToggleActivation();
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(data.IsActive());

    // Stored at class version 0.0, not the default 1.0; the script methods are reflected.
    EXPECT_EQ(qCEntityCpntPersistentData::s_pMetaClass->GetVersion(), (qSClassVersion{0, 0}));
    for (const char* name : {"Sc_Activate", "Sc_Deactivate", "Sc_ToggleActivation", "Sc_IsActivated"})
        EXPECT_NE(qCEntityCpntPersistentData::s_pMetaClass->FindMethodByName(qCTString<qChar>(name), false), nullptr)
            << name;
}
