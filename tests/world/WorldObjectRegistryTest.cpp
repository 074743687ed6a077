// The lights, shadow mask, occluder, statistics collector and lens-flare settings as level files,
// level logic and the editor see them: identities, copy rules, categories, members and script
// methods with their argument names, and the shadow-mask pointer type.
#include "cameras/SpotLightShadowMaskGo.h"
#include "cinematics/AttachCineBlocs.h"
#include "effects/lens_flares/LensFlare.h"
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "meta/RegisteredClassTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// One row of expected registration data, compared field by field with what the registry returns
// for the name.
struct SClass
{
    const char* m_pName;
    u32 m_uTypeId;
    const char* m_pBase;
    const char* m_pLabel;
    u16 m_uMajor, m_uMinor;
    // Expected answer of CanCopy. Only the cine bloc has it set, and
    // TheShadowMaskBlocCopiesThroughItsMetaClass performs such a copy.
    bool m_bCopies;
    // When true, the class must be in the "Render" category with its icon. When false, the
    // category is not checked at all.
    bool m_bRenderCategory;
};

const SClass kClasses[] = {
    {"qCSpotLightGo", 0x019DA440u, "qCBaseLightGo", "Spot light", 1, 0, false, false},
    {"qCOmniLightGo", 0x019DA3CAu, "qCBaseLightGo", "Omni light", 1, 0, false, false},
    {"qCSpotLightShadowMaskGo", 0x019DA503u, "qCMatrixGo", "Spot shadow mask", 1, 0, false, true},
    {"qCSpotLightShadowMaskCineBloc", 0x07FB0039u, "qIDurationCineBloc", "Activate light shadow mask", 1, 0, true,
     false},
    {"qCQuadOccluderGo", 0x0BE73868u, "qCMatrixGo", "Quad occluder", 1, 3, false, true},
    {"qCStatisticsCollectGo", 0x1450253Bu, "qCGameObject", "Statistics collector", 1, 1, false, false},
    {"qCLensFlareSettingsGo", 0, nullptr, "Lens flare settings", 0, 0, false, true},
};

// Callers check the result for null before using it, so a missing registration shows up as a test
// failure and not as a crash.
const qIMetaClass* Find(const char* name)
{
    return FindMetaClassByName(name, false);
}

// Gives a std::string, so that EXPECT_EQ against a literal compares characters, not pointers, and
// prints both texts on failure.
std::string Text(const qCTString<qChar>& s)
{
    return std::string(s.CStr());
}

TEST(WorldObjectRegistry, IdentitiesCopyRulesAndCategories)
{
    EnsureMetaStarted();
    for (const SClass& c : kClasses)
    {
        SCOPED_TRACE(c.m_pName);
        const qIMetaClass* meta = Find(c.m_pName);
        // Runs before the null check on purpose: a missing class is handed to the helper first,
        // then the row is skipped and the remaining rows are still tested.
        ExpectRegisteredClass(meta, {c.m_pName, c.m_uTypeId, c.m_pBase, {c.m_uMajor, c.m_uMinor}, c.m_pLabel});
        if (!meta)
            continue;
        // An unchecked downcast, needed because CanConstruct and CanCopy are called on
        // qCMetaClass. Each class added to the table must be registered with a meta class of that
        // type.
        const auto* concrete = static_cast<const qCMetaClass*>(meta);
        EXPECT_FALSE(meta->IsAbstract());
        EXPECT_TRUE(concrete->CanConstruct());
        EXPECT_EQ(concrete->CanCopy(), c.m_bCopies);
        const qCMetaClassCategory* category = FindCategory(meta);
        if (c.m_bRenderCategory)
        {
            // An ASSERT here ends the whole test, not just this row, because the lines below
            // dereference the category.
            ASSERT_NE(category, nullptr);
            EXPECT_EQ(Text(category->GetName()), "Render");
            EXPECT_EQ(Text(category->GetIconPath()), "Editor\\Icon\\16-gameobject.png");
        }
    }
    // The lens-flare settings group answers with the type of the settings-group interface.
    const qIMetaClass* group = FindMetaClassById(0x04BEC305u, false);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Text(group->GetName()), "qIRsSettingsGroup");
    // Compares addresses: the concrete group type has to yield the very meta class object
    // registered for the interface, not one that merely looks alike.
    EXPECT_EQ(qSTMetaTypeOf<qCLensFlareSettingsGroup>::Get(), group);
}

// A copied bloc names the same mask through a pointer of its own: the copy owns it and holds no
// target until it is activated.
TEST(WorldObjectRegistry, TheShadowMaskBlocCopiesThroughItsMetaClass)
{
    EnsureMetaStarted();
    qCSpotLightShadowMaskCineBloc source;
    source.m_pShadowMask.SetPath("level:mask"_qs);
    source.SetDuration(2.5f);
    source.m_sBlocName = "Mask on"_qs;
    const qIMetaClass* meta = qCSpotLightShadowMaskCineBloc::GetStaticMetaClass();
    // Raw, suitably aligned bytes with no object in them yet, as CopyConstruct builds the copy in
    // place.
    alignas(qCSpotLightShadowMaskCineBloc) unsigned char storage[sizeof(qCSpotLightShadowMaskCineBloc)];
    // On failure the test returns here, before anything treats the bytes as a bloc or destroys
    // them.
    ASSERT_TRUE(meta->CopyConstruct(storage, &source));
    auto* copy = reinterpret_cast<qCSpotLightShadowMaskCineBloc*>(storage);
    EXPECT_STREQ(copy->m_pShadowMask.GetPath().CStr(), "level:mask");
    // A plain member-by-member copy would leave the source as owner. The cast converts the bloc's
    // address to its qIGoPtrOwner base, the type the pointer stores.
    EXPECT_EQ(copy->m_pShadowMask.GetOwner(), static_cast<qIGoPtrOwner*>(copy));
    EXPECT_EQ(copy->m_pShadowMask.GetTarget(), nullptr);
    EXPECT_FALSE(copy->m_pShadowMask.IsActive());
    EXPECT_EQ(copy->GetDuration(), 2.5f);
    EXPECT_EQ(Text(copy->m_sBlocName), "Mask on");
    // The storage is a byte array, so no destructor runs by itself and the copy must be ended by
    // hand.
    copy->~qCSpotLightShadowMaskCineBloc();
    // Checked after the copy is gone, to show that neither copying nor destroying it disturbed the
    // source's ownership.
    EXPECT_EQ(source.m_pShadowMask.GetOwner(), static_cast<qIGoPtrOwner*>(&source));
}

TEST(WorldObjectRegistry, ScriptMethodsCarryTheirArgumentNames)
{
    EnsureMetaStarted();
    struct SMethod
    {
        const char* m_pClass;
        const char* m_pMethod;
        const char* m_pArgument; // null: no argument
    };
    const SMethod methods[] = {
        {"qCSpotLightGo", "Sc_SetDistanceFalloff", "Distance"},
        {"qCSpotLightGo", "Sc_SetDistance", "Distance"},
        {"qCSpotLightGo", "Sc_SetAngleMin", "Angle"},
        {"qCSpotLightGo", "Sc_SetAngleMax", "Angle"},
        {"qCSpotLightShadowMaskGo", "Sc_Activate", nullptr},
        {"qCSpotLightShadowMaskGo", "Sc_Deactivate", nullptr},
    };
    for (const SMethod& m : methods)
    {
        SCOPED_TRACE(std::string(m.m_pClass) + "::" + m.m_pMethod);
        const qIMetaClass* meta = Find(m.m_pClass);
        ASSERT_NE(meta, nullptr);
        // A static_cast of null stays null, so the ASSERT below still catches a method that was
        // not found.
        const auto* method = static_cast<const qIMetaMethod*>(
            meta->FindMemberByName(EMetaMemberList::Methods, qCTStringRef<qChar>(m.m_pMethod), false));
        ASSERT_NE(method, nullptr);
        // An ASSERT, since argument 0 is read next: Sc_SetAngleMin must report 1 argument,
        // Sc_Activate 0.
        ASSERT_EQ(method->GetArgumentCount(), m.m_pArgument ? 1u : 0u);
        if (m.m_pArgument)
        {
            EXPECT_EQ(Text(method->GetArgument(0)->GetName()), m.m_pArgument);
        }
    }
}

// The occluder's properties in their order; the lights and the collector add none of their own.
TEST(WorldObjectRegistry, MembersAndThePointerType)
{
    EnsureMetaStarted();
    const qIMetaClass* occluder = Find("qCQuadOccluderGo");
    ASSERT_NE(occluder, nullptr);
    std::vector<std::string> names;
    for (const qIMetaMember* member : occluder->GetMemberList(EMetaMemberList::Properties))
        names.push_back(Text(member->GetName()));
    // Each entry is a getter and setter name joined by a slash. The comparison covers order and
    // count too, so adding or moving a property on the occluder means updating this list.
    const std::vector<std::string> expected = {
        "_UiGetActiveInEdition/_UiSetActiveInEdition", "_UiGetReverse/_UiSetReverse", "_UiGetSize/_UiSetSize",
        "_UiGetCameraCulling/_UiSetCameraCulling", "_UiGetShadowCulling/_UiSetShadowCulling"};
    EXPECT_EQ(names, expected);
    for (const char* name : {"qCSpotLightGo", "qCOmniLightGo", "qCStatisticsCollectGo"})
    {
        const qIMetaClass* meta = Find(name);
        ASSERT_NE(meta, nullptr) << name;
        EXPECT_TRUE(meta->GetMemberList(EMetaMemberList::Properties).IsEmpty()) << name;
    }

    const qIMetaClass* bloc = Find("qCSpotLightShadowMaskCineBloc");
    ASSERT_NE(bloc, nullptr);
    const qIMetaMember* mask = bloc->FindMemberByName(EMetaMemberList::Attributes, "m_pShadowMask"_qs, false);
    ASSERT_NE(mask, nullptr);
    // The pointer type is looked up by a key of two ids, appended in this order. The second is the
    // id of qCSpotLightShadowMaskGo from kClasses, so changing it there means changing it here.
    qSMetaTypeKey key;
    key.Append(0x010CCA92u);
    key.Append(0x019DA503u);
    const qIMetaClass* pointer = FindMetaClassByKey(key);
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(mask->GetValueType(), pointer);

    const qIMetaClass* settings = Find("qCLensFlareSettingsGo");
    ASSERT_NE(settings, nullptr);
    const qIMetaMember* group = settings->FindMemberByName(EMetaMemberList::Attributes, "m_oSettingsGroup"_qs, false);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(Text(group->GetLabel()), "Settings");
    // The attribute is typed as the interface, the same id that IdentitiesCopyRulesAndCategories
    // resolves to "qIRsSettingsGroup", although the object holds the lens-flare group.
    EXPECT_EQ(group->GetValueType(), FindMetaClassById(0x04BEC305u, false));
}
// Entity classes of other subsystems whose registrations the world-building unit carries.
TEST(WorldObjectRegistry, NeighbouringEntityClassesAreConcreteUnderTheirIds)
{
    EnsureMetaStarted();
    const std::pair<const char*, u32> rows[] = {
        {"qCEntityCpntGrassFieldSettings", 0x11030FDCu},
        {"qCEntityCpntGrassField", 0x11030FDDu},
        {"qCEntityGpnAttackSettings", 0x1222AF66u},
    };
    for (const auto& [name, id] : rows)
    {
        SCOPED_TRACE(name);
        const qIMetaClass* meta = Find(name);
        // Only name and id are given; the other expectations keep their defaults.
        ExpectRegisteredClass(meta, {name, id});
        if (meta)
        {
            EXPECT_FALSE(meta->IsAbstract());
        }
    }
}
} // namespace
