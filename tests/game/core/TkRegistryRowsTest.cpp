// Registry rows that stored files and the editor depend on: classes found by their type id,
// members by their member id, the editor category of the game's own settings, copy rules.
#include "meta/EnumMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Turns a registry string into one that compares by content and prints readably when a check
// fails. An empty string is answered without calling CStr(), so the result does not depend on what
// that returns then.
std::string Str(const qCTString<qChar>& s)
{
    return s.IsEmpty() ? std::string() : std::string(s.CStr());
}
} // namespace

TEST(TkRegistryRowsTest, ClassesAreFoundByTheirTypeIds)
{
    EnsureMetaStarted();
    // The settings class and its component have neighbouring ids, ending in 77 and 78, so the name
    // is compared too: finding some class under an id is not enough.
    const struct
    {
        u32 m_uTypeId;
        const char* m_pName;
    } kCases[] = {
        {0x151A142Bu, "qCTkPnjSpot"},
        {0x11AEBA77u, "qCTkEntityCpntDifficultyBasedValueSettings"},
        {0x11AEBA78u, "qCTkEntityCpntDifficultyBasedValue"},
    };
    for (const auto& c : kCases)
    {
        const qIMetaClass* meta = FindMetaClassById(c.m_uTypeId, false);
        // ASSERT, not EXPECT, because the next line dereferences the result; a missing class ends
        // the test and the remaining rows are not tried.
        ASSERT_NE(meta, nullptr) << c.m_pName;
        EXPECT_EQ(Str(meta->GetName()), c.m_pName);
    }
}

TEST(TkRegistryRowsTest, VisualEffectSettingsRegisterTheirMemberUnderItsId)
{
    EnsureMetaStarted();
    const struct
    {
        const char* m_pClass;
        const char* m_pMember;
    } kCases[] = {
        {"qCVisualEffectSoundSetting", "m_oSoundDesc"},
        {"qCVisualEffectParticleSetting", "m_oEffectSetting"},
    };
    for (const auto& c : kCases)
    {
        const qIMetaClass* meta = FindMetaClassByName(c.m_pClass, false);
        ASSERT_NE(meta, nullptr) << c.m_pClass;
        // Both classes use the same member id for differently named members, so the id identifies
        // a member only within its class and the lookup has to start from the class.
        const qIMetaMember* member = meta->FindAttributeById<qIMetaMember>(0x081D4107u, false);
        ASSERT_NE(member, nullptr) << c.m_pClass;
        EXPECT_EQ(Str(member->GetName()), c.m_pMember);
    }
}

TEST(TkRegistryRowsTest, PlayerSettingsReportTheTiklinsCategory)
{
    EnsureMetaStarted();
    for (const char* name :
         {"qCTkEntityCpntCharacterControllerSettings", "qCTkEntityCpntBaseControllerSettings",
          "qCTkEntityCpntEnhancedStateBumpSettings", "qCTkEntityCpntEnhancedStateSpraySettings"})
    {
        const qIMetaClass* meta = FindMetaClassByName(name, false);
        ASSERT_NE(meta, nullptr) << name;
        const qCMetaClassCategory& category = GetCategory(meta);
        EXPECT_EQ(Str(category.GetName()), "Tiklins") << name;
        // The category is expected to have a name but no icon path; giving it an icon means
        // changing this line.
        EXPECT_TRUE(category.GetIconPath().IsEmpty()) << name;
    }
}

TEST(TkRegistryRowsTest, TheNotificationGameCallRefusesCopying)
{
    EnsureMetaStarted();
    // A static_cast leaves null as null, so the check below still catches a missing class, but it
    // does not verify the kind: the name must stay registered as a qCMetaClass.
    const auto* meta = static_cast<const qCMetaClass*>(FindMetaClassByName("qCTkNotificationGameCall", false));
    ASSERT_NE(meta, nullptr);
    EXPECT_FALSE(meta->CanCopy());
}

TEST(TkRegistryRowsTest, TheThirdPersonCameraBehaviourIsAReflectedEnumeration)
{
    EnsureMetaStarted();
    // The dynamic_cast also gives null when the name belongs to a meta class that is not an
    // enumeration, so the one check below covers both cases.
    const auto* meta = dynamic_cast<const qCEnumMetaClass*>(FindMetaClassByName("qSTkCameraTpsAtBehavior", false));
    ASSERT_NE(meta, nullptr);
    EXPECT_EQ(Str(meta->GetLabel()), "Struct Camera TPS At Behavior");
    const char* const kLabels[] = {"Camera dragged by target, always",
                                   "Camera dragged by target, only when no input left/right", "Fixed Camera At XZ"};
    // Must hold before the loop, which indexes both the values and kLabels up to 2.
    ASSERT_EQ(meta->GetValueCount(), 3u);
    for (u32 i = 0; i < 3; ++i)
    {
        const qCMetaEnumValue* value = meta->GetValueAt(i);
        EXPECT_EQ(value->GetValue(), i);
        // Ids run on from the first in value order, so value 2 has id 0x1472B15E. Inserting or
        // reordering values breaks the value, id or label check.
        EXPECT_EQ(value->GetId(), 0x1472B15Cu + i);
        EXPECT_EQ(Str(value->GetLabel()), kLabels[i]);
    }
}

TEST(TkRegistryRowsTest, TheOccluderShapesAreAReflectedEnumeration)
{
    EnsureMetaStarted();
    const auto* meta = dynamic_cast<const qCEnumMetaClass*>(FindMetaClassByName("qSLosOccluderShape", false));
    ASSERT_NE(meta, nullptr);
    const char* const kNames[] = {"Circle", "Rectangle", "FreeShape"};
    ASSERT_EQ(meta->GetValueCount(), 3u);
    for (u32 i = 0; i < 3; ++i)
    {
        // FindValue looks up by number and GetValueAt by position; getting the same object from
        // both shows that the numbers run from 0 without gaps, with FreeShape as number 2 at
        // position 2.
        EXPECT_EQ(meta->FindValue(i), meta->GetValueAt(i));
        EXPECT_EQ(Str(meta->GetValueAt(i)->GetDisplayName()), kNames[i]);
    }
}
