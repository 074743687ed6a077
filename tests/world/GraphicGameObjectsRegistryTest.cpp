// The graphic game objects' group in the registry: each class under its id, base, description,
// version and abstract flag, and the members that level data, the editor and scripts use by name.
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "meta/RegisteredClassTestSupport.h"

#include <gtest/gtest.h>

namespace GraphicGameObjectsRegistry
{
struct SClass
{
    const char* m_pName;
    u32 m_uTypeId;
    const char* m_pBase;
    const char* m_pLabel;
    u16 m_uMajor, m_uMinor;
    bool m_bAbstract;
};

// Those of the group built so far, with the neighbouring classes whose members the group adds.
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
};

struct SMembers
{
    const char* m_pClass;
    EMetaMemberList m_eList;
    std::initializer_list<const char*> m_Names;
};

const SMembers kMembers[] = {
    {"qCAnimatedMeshGo", EMetaMemberList::Methods,
     {"Sc_PlayAnimationOnce", "Sc_PlayAnimationLoop", "Sc_SetCurAnimSpeed"}},
    {"qCAnimatedMeshGoState", EMetaMemberList::Attributes,
     {"m_rrAnim", "m_fCurAnimSpeed", "m_fCurAnimTime", "m_bHilightActive"}},
    {"qCStaticMeshGO", EMetaMemberList::Attributes, {"m_bSaveRuntimePosition", "m_bSaveRuntimeOrientation"}},
    {"qCGoStateStaticMesh", EMetaMemberList::Attributes,
     {"m_bVisible", "m_bSelfIllumActivated", "m_bSaveRuntimePosition", "m_v3RuntimePosition",
      "m_bSaveRuntimeOrientation", "m_qRuntimeOrientation"}},
    {"qCGoCptAnimTrack", EMetaMemberList::Attributes, {"m_bLoop"}},
    {"qCGoCptAnimDic", EMetaMemberList::Attributes, {"m_oAnimDic"}},
};

TEST(GraphicGameObjectsRegistry, ClassesCarryTheirIdsBasesDescriptionsAndVersions)
{
    EnsureMetaStarted();
    for (const SClass& c : kClasses)
    {
        const qIMetaClass* meta = FindMetaClassByName(c.m_pName, false);
        ExpectRegisteredClass(meta, {c.m_pName, c.m_uTypeId, c.m_pBase, {c.m_uMajor, c.m_uMinor}, c.m_pLabel});
        if (meta)
        {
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
        ASSERT_NE(meta, nullptr) << m.m_pClass;
        for (const char* name : m.m_Names)
            EXPECT_NE(meta->FindMemberByName(m.m_eList, qCTStringRef<qChar>(name), true), nullptr)
                << m.m_pClass << "::" << name;
    }
}
} // namespace GraphicGameObjectsRegistry
