// The graphic game objects' group in the registry: each class under its id, base, description,
// version and abstract flag, and the members that level data, the editor and scripts use by name.
// Rows of classes that other subsystems register are checked once those are registered.
#include "meta/MetaClass.h"
#include "meta/MetaMethod.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "meta/RegisteredClassTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace GraphicGameObjectsRegistry
{
// One expected registration, turned into a check by the first test: it looks the class up by
// m_pName and compares the other fields with what the registry holds. The tables below work the
// same way, so covering a further class or member usually means adding a row, not code.
struct SClass
{
    const char* m_pName;
    // 0 in the four rows that also have a null m_pBase, the neighbouring classes. Both values go
    // on to ExpectRegisteredClass as they stand.
    u32 m_uTypeId;
    // A null pointer and an empty string are different entries: the neighbouring classes carry
    // null, qCGrassField carries "".
    const char* m_pBase;
    const char* m_pLabel;
    // Major, then minor: the pair 1, 13 of qCStaticMeshGO stands for version 1.13. A version
    // raised in the registration has to be raised in the row too.
    u16 m_uMajor, m_uMinor;
    bool m_bAbstract;
    // When set, it turns an absent class from a failure into a skipped row. It loosens nothing
    // else: once the class is registered, its row is checked in full like the others.
    const char* m_pOwner = nullptr; // null: registered by the group's own code
};

// These texts do two jobs: being non-null marks a row as one that may be skipped, and the text
// itself is what NoteMissing prints as the owner. The member and label tables reuse them for the
// same classes, so a class skipped in one table is skipped in the others.
constexpr const char* kParticles = "particles";
constexpr const char* kLensFlares = "lens flares";
constexpr const char* kGrass = "the grass field";
constexpr const char* kWeather = "the weather settings";

// The group, with the neighbouring classes whose members the group adds.
const SClass kClasses[] = {
    {"qCAnimatedMeshGo", 0x06B3FF5Au, "qCStaticMeshGO", "Animated mesh", 1, 0, false},
    {"qCAnimatedMeshGoState", 0x0000B80Cu, "qCGoStateStaticMesh", "Animated mesh state", 1, 1, false},
    {"qCGoCptAmbientLight", 0x10A6F8A8u, "qCGoCptLightBase", "Ambient light component", 0, 0, false},
    {"qCGoCptLensFlare", 0x000155FAu, "qCGoComponent", "Lens flare component", 1, 4, true},
    {"qCLightLensFlareGo", 0x000D6001u, "qIImmaterialGo", "Light lens flare", 1, 0, false},
    {"qCGoStateBaseLight", 0x06AD825Au, "qIGoState", "Base Light State", 1, 1, false},
    {"qCDirectionnalLightGo", 0x019DA450u, "qCBaseLightGo", "Directional light", 1, 0, false},
    {"qCAmbientLightGo", 0x10A6F753u, "qCBaseLightGo", "Ambient light", 1, 0, false},
    {"qCStaticMeshGO", 0, nullptr, "Static mesh", 1, 13, false},
    {"qCGoStateStaticMesh", 0, nullptr, "Static Mesh State", 1, 2, false},
    {"qCGoCptAnimTrack", 0, nullptr, "Anim track component", 1, 1, false},
    {"qCGoCptAnimDic", 0, nullptr, "Anim Dictionnary component", 1, 0, false},
    {"qC3dParticleEffectorWindSettings", 0x1196CB58u, "qI3dParticleEffectorSetting", "Weather: Wind", 1, 0, false},
    {"qC3dParticleEffectorWind", 0x1196CB57u, "qI3dParticleEffector", nullptr, 1, 0, false},
    {"qCGoCptParticleEffect", 0x05D13E0Eu, "qCGoComponent", "Particle component", 1, 1, false, kParticles},
    {"qCLensFlareSettingsGo", 0x000D6003u, "qIImmaterialGo", "Lens flare settings", 1, 0, false, kLensFlares},
    {"qCGrassFieldSettings", 0x11074663u, "qISerializable", "Grassfield settings", 1, 2, false, kGrass},
    {"qCGrassField", 0x10FE2AA2u, "", nullptr, 1, 0, false, kGrass},
    {"qCGoCptMusic", 0x02159448u, "qCGoComponent", "Music component", 1, 0, false},
    {"qCWeatherSettingsGo", 0x1104AC2Fu, "qIImmaterialGo", "Weather settings", 1, 2, false, kWeather},
};

// Expected names within one member list of one class. A class with members in several lists has
// one row for each, as qCStaticMeshGO has for its attributes and its methods.
struct SMembers
{
    const char* m_pClass;
    EMetaMemberList m_eList;
    // An initializer_list only points at an array held elsewhere. That array lives as long as the
    // row because the row is an aggregate initialised in braces; a constructor taking the list
    // would end that, and the names would dangle.
    std::initializer_list<const char*> m_Names;
    const char* m_pOwner = nullptr;
};

// The order of names in a row means nothing here, as each is looked up on its own: m_fCurAnimSpeed
// stands before m_fCurAnimTime, while the order test further down expects the reverse. A property
// goes by its getter and setter joined with a slash.
const SMembers kMembers[] = {
    {"qCAnimatedMeshGo", EMetaMemberList::Methods,
     {"Sc_PlayAnimationOnce", "Sc_PlayAnimationLoop", "Sc_SetCurAnimSpeed"}},
    {"qCAnimatedMeshGoState", EMetaMemberList::Attributes,
     {"m_rrAnim", "m_fCurAnimSpeed", "m_fCurAnimTime", "m_bHilightActive"}},
    {"qCStaticMeshGO", EMetaMemberList::Attributes,
     {"m_bSaveRuntimePosition", "m_bSaveRuntimeOrientation", "m_bIgnoredByMerge"}},
    {"qCStaticMeshGO", EMetaMemberList::Methods,
     {"Sc_PlayAnim", "Sc_PlayAnimLoop", "Sc_PlayAnimOnce", "Sc_IsMeshVisible", "Sc_SetMeshVisible",
      "Sc_ToggleVisibility", "Sc_ShowMesh", "Sc_HideMesh", "Sc_ActivateSelfIllum", "Sc_DeactivateSelfIllum",
      "Sc_ToggleSelfIllum", "Sc_SetScaleUniform", "Sc_SetScaleX", "Sc_SetScaleY", "Sc_SetScaleZ"}},
    {"qCGoStateStaticMesh", EMetaMemberList::Attributes,
     {"m_bVisible", "m_bSelfIllumActivated", "m_bSaveRuntimePosition", "m_v3RuntimePosition",
      "m_bSaveRuntimeOrientation", "m_qRuntimeOrientation"}},
    {"qCGoCptAnimTrack", EMetaMemberList::Attributes, {"m_bLoop"}},
    {"qCGoCptAnimDic", EMetaMemberList::Attributes, {"m_oAnimDic"}},
    {"qCGoCptParticleEffect", EMetaMemberList::Attributes, {"m_oParticleSetting"}, kParticles},
    {"qCGoCptParticleEffect", EMetaMemberList::Methods, {"UiTestEmitOneFrame"}, kParticles},
    {"qCLensFlareSettingsGo", EMetaMemberList::Attributes, {"m_oSettingsGroup"}, kLensFlares},
    {"qCGoCptMusic", EMetaMemberList::Properties, {"UIGetMusicRef/UISetMusicRef"}},
    {"qCGoCptMusic", EMetaMemberList::Attributes, {"m_fVolumeMultiplier"}},
};

// Classes of other subsystems not registered yet, named once per run.
void NoteMissing(const char* name, const char* owner)
{
    // A plain print and not GTEST_SKIP, which would leave the test at the first absent class and
    // drop the rows after it. Only the class test calls this; the member and label tests pass over
    // the same classes silently.
    std::printf("[ skipped  ] %s: %s does not register it yet\n", name, owner);
}

TEST(GraphicGameObjectsRegistry, ClassesCarryTheirIdsBasesDescriptionsAndVersions)
{
    // Each test makes this call before its first lookup, so none depends on another having run
    // before it and each can be run alone through a filter.
    EnsureMetaStarted();
    for (const SClass& c : kClasses)
    {
        const qIMetaClass* meta = FindMetaClassByName(c.m_pName, false);
        // Both conditions are needed. An absent class without an owner is not skipped but goes on
        // to the check below with a null meta.
        if (!meta && c.m_pOwner)
        {
            NoteMissing(c.m_pName, c.m_pOwner);
            continue;
        }
        // The initialiser goes by position: name, id, base, version pair, label. Note that the
        // label comes last here but before the version in SClass.
        ExpectRegisteredClass(meta, {c.m_pName, c.m_uTypeId, c.m_pBase, {c.m_uMajor, c.m_uMinor}, c.m_pLabel});
        // meta can still be null at this point for a class without an owner, and HasFlags would
        // then be called through a null pointer.
        if (meta)
        {
            // Compared for equality and not just tested for true, so a concrete class that is
            // wrongly flagged abstract fails as well.
            EXPECT_EQ(meta->HasFlags(MetaClass_Abstract), c.m_bAbstract) << c.m_pName;
        }
    }
}

TEST(GraphicGameObjectsRegistry, MembersAreRegisteredUnderTheirNames)
{
    EnsureMetaStarted();
    for (const SMembers& m : kMembers)
    {
        const qIMetaClass* meta = FindMetaClassByName(m.m_pClass, false);
        // Silent, since the class test has the line printed for this class already.
        if (!meta && m.m_pOwner)
            continue;
        // Fatal, because meta is dereferenced below: the first absent class without an owner ends
        // the test, and the rows after it stay unchecked in that run.
        ASSERT_NE(meta, nullptr) << m.m_pClass;
        // The check inside is not fatal, so a single run reports all the names that a class lacks.
        for (const char* name : m.m_Names)
            EXPECT_NE(meta->FindMemberByName(m.m_eList, qCTStringRef<qChar>(name), true), nullptr)
                << m.m_pClass << "::" << name;
    }
}
// The state's attributes in the order the animated mesh's own reflection gives, which holds over
// the summary table that lists the speed before the time.
TEST(GraphicGameObjectsRegistry, AnimatedMeshStateAttributesKeepTheirOrder)
{
    EnsureMetaStarted();
    const qIMetaClass* meta = FindMetaClassByName("qCAnimatedMeshGoState", false);
    ASSERT_NE(meta, nullptr);
    // Collected as std::string so that the comparison below goes by content; a vector of character
    // pointers would compare addresses.
    std::vector<std::string> names;
    for (const qIMetaMember* member : meta->GetMemberList(EMetaMemberList::Attributes))
        names.emplace_back(member->GetName().CStr());
    // The whole list is compared, so an attribute too many or too few fails just like a swapped
    // pair. A new attribute must be entered here at the place where it is registered.
    EXPECT_EQ(names, (std::vector<std::string>{"m_rrAnim", "m_fCurAnimTime", "m_fCurAnimSpeed", "m_bHilightActive"}));
}

// The editor's list of components to add offers the concrete ones, never the abstract lens flare.
TEST(GraphicGameObjectsRegistry, CreatableComponentsLeaveOutTheAbstractLensFlare)
{
    EnsureMetaStarted();
    qCTVector<qIMetaClass*> creatable;
    CollectMetaClassesOfKind(FindMetaClassByName("qCGoComponent", false), creatable, false);
    // Searches by name, not by meta class pointer, so a class that is not registered simply counts
    // as not offered.
    const auto offered = [&](const char* name) {
        for (const qIMetaClass* meta : creatable)
            if (std::string(meta->GetName().CStr()) == name)
                return true;
        return false;
    };
    // By its row in kClasses this class derives directly from qCGoComponent, so kinship alone
    // would put it in the list; its abstract flag is what sets it apart from the components
    // expected below.
    EXPECT_FALSE(offered("qCGoCptLensFlare"));
    // The positive checks give the negative one its worth: with an empty list, the lens flare
    // would be left out too.
    EXPECT_TRUE(offered("qCGoCptMusic"));
    EXPECT_TRUE(offered("qCGoCptAnimTrack"));
    // The particle component has an owner in kClasses and may be absent; it is only expected in
    // the list once it is registered.
    if (FindMetaClassByName("qCGoCptParticleEffect", false))
    {
        EXPECT_TRUE(offered("qCGoCptParticleEffect"));
    }
}

// The display texts the editor shows for the group's members.
TEST(GraphicGameObjectsRegistry, MembersCarryTheirLabels)
{
    EnsureMetaStarted();
    // Like a row of SMembers, but for a single member and with the text it must show. m_pOwner has
    // the same meaning as in the tables above.
    struct SLabel
    {
        const char* m_pClass;
        EMetaMemberList m_eList;
        const char* m_pMember;
        const char* m_pLabel;
        const char* m_pOwner = nullptr;
    };
    // The texts are compared character by character, so changing a label in the registration means
    // changing it here in the same spelling.
    const SLabel labels[] = {
        {"qCGoCptAnimTrack", EMetaMemberList::Attributes, "m_bLoop", "Loop"},
        {"qCGoCptAnimDic", EMetaMemberList::Attributes, "m_oAnimDic", "Dictionnary"},
        {"qCGoCptMusic", EMetaMemberList::Properties, "UIGetMusicRef/UISetMusicRef", "Music"},
        {"qCGoCptMusic", EMetaMemberList::Attributes, "m_fVolumeMultiplier", "Volume multiplier"},
        {"qCGoCptParticleEffect", EMetaMemberList::Attributes, "m_oParticleSetting", "Settings", kParticles},
        {"qCGoCptParticleEffect", EMetaMemberList::Methods, "UiTestEmitOneFrame", "Emit one", kParticles},
        {"qCLensFlareSettingsGo", EMetaMemberList::Attributes, "m_oSettingsGroup", "Settings", kLensFlares},
    };
    for (const SLabel& l : labels)
    {
        const qIMetaClass* meta = FindMetaClassByName(l.m_pClass, false);
        if (!meta && l.m_pOwner)
            continue;
        ASSERT_NE(meta, nullptr) << l.m_pClass;
        const qIMetaMember* member = meta->FindMemberByName(l.m_eList, qCTStringRef<qChar>(l.m_pMember), false);
        // The member is dereferenced on the next line, so a wrong name has to end the test here.
        ASSERT_NE(member, nullptr) << l.m_pClass << "::" << l.m_pMember;
        EXPECT_EQ(std::string(member->GetLabel().CStr()), l.m_pLabel) << l.m_pClass << "::" << l.m_pMember;
    }
    const qIMetaClass* animated = FindMetaClassByName("qCAnimatedMeshGo", false);
    ASSERT_NE(animated, nullptr);
    // The cast is unchecked; it rests on asking for the Methods list, whose entries are taken to
    // be qIMetaMethod. A null result stays null through static_cast, so the assertion that follows
    // still catches an unknown name.
    const auto* speed = static_cast<const qIMetaMethod*>(
        animated->FindMemberByName(EMetaMemberList::Methods, "Sc_SetCurAnimSpeed"_qs, false));
    ASSERT_NE(speed, nullptr);
    // Fatal, so that GetArgument(0) is only reached when there is an argument to return.
    ASSERT_EQ(speed->GetArgumentCount(), 1u);
    EXPECT_EQ(std::string(speed->GetArgument(0)->GetName().CStr()), "Speed");
}

// The two lens-flare objects sit in the editor's "Render" category; the group's animation reference
// type is known under its template key.
TEST(GraphicGameObjectsRegistry, LensFlareCategoriesAndTheAnimationReferenceType)
{
    EnsureMetaStarted();
    for (const char* name : {"qCLightLensFlareGo", "qCLensFlareSettingsGo"})
    {
        const qIMetaClass* meta = FindMetaClassByName(name, false);
        // This would pass over qCLightLensFlareGo too, but that class has no owner in kClasses, so
        // the class test fails if it is absent.
        if (!meta)
            continue; // the settings object is the lens flares' to register
        const qCMetaClassCategory* category = FindCategory(meta);
        ASSERT_NE(category, nullptr) << name;
        EXPECT_EQ(std::string(category->GetName().CStr()), "Render") << name;
        EXPECT_EQ(std::string(category->GetIconPath().CStr()), "Editor\\Icon\\16-gameobject.png") << name;
    }
    // The key is put together from two numbers, and the lookup goes through FindMetaClassByKey;
    // the other lookups in these tests go by class name.
    qSMetaTypeKey key;
    key.Append(0x010CCA91u);
    key.Append(5533u);
    EXPECT_NE(FindMetaClassByKey(key), nullptr);
}

// The merge policy is edited under "Cooking"; the script arguments carry their labels.
TEST(GraphicGameObjectsRegistry, StaticMeshMemberGroupsAndArgumentLabels)
{
    EnsureMetaStarted();
    const qIMetaClass* meta = FindMetaClassByName("qCStaticMeshGO", false);
    ASSERT_NE(meta, nullptr);
    const qIMetaMember* merge = meta->FindMemberByName(EMetaMemberList::Attributes, "m_bIgnoredByMerge"_qs, false);
    ASSERT_NE(merge, nullptr);
    EXPECT_EQ(std::string(merge->GetGroup().CStr()), "Cooking");
    const qIMetaMember* save = meta->FindMemberByName(EMetaMemberList::Attributes, "m_bSaveRuntimePosition"_qs, false);
    ASSERT_NE(save, nullptr);
    // The counterpart to the check above: an attribute of the same class without a group, so a
    // group given to all its attributes would show.
    EXPECT_TRUE(save->GetGroup().IsEmpty());
    struct SLabels
    {
        const char* m_pMethod;
        std::initializer_list<const char*> m_Labels;
    };
    // Labels stand in argument order and must be complete. Sc_PlayAnim, for example, needs exactly
    // three arguments, with "Blend time" as the second.
    const SLabels methods[] = {
        {"Sc_PlayAnim", {"Anim file name", "Blend time", "Speed"}},
        {"Sc_PlayAnimOnce", {"Anim file name", "Blend time", "Speed"}},
        {"Sc_SetMeshVisible", {"Visible"}},
        {"Sc_SetScaleZ", {"Scale"}},
    };
    for (const SLabels& m : methods)
    {
        const auto* method = static_cast<const qIMetaMethod*>(
            meta->FindMemberByName(EMetaMemberList::Methods, qCTStringRef<qChar>(m.m_pMethod), false));
        ASSERT_NE(method, nullptr) << m.m_pMethod;
        // Fatal, since the loop below asks for one argument per label and would index past the
        // last one if the method had fewer.
        ASSERT_EQ(method->GetArgumentCount(), m.m_Labels.size()) << m.m_pMethod;
        // Counts along with the range loop. The i++ inside EXPECT_EQ moves on by exactly one, as
        // googletest evaluates each argument once.
        u32 i = 0;
        for (const char* label : m.m_Labels)
            EXPECT_EQ(std::string(method->GetArgument(i++)->GetName().CStr()), label) << m.m_pMethod;
    }
}
} // namespace GraphicGameObjectsRegistry
