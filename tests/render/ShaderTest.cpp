// Shader resources and their variants: lookup by name, variant creation per key, the shadow
// quality retries and placeholders, geometry-shader keys, binary-shadow companions, threads.
#include "render/Shader.h"

#include "app/Application.h"
#include "app/EngineSettings.h"
#include "kernel/files/File.h"
#include "kernel/files/IniFile.h"
#include "kernel/system/ExecutablePath.h"
#include "meta/MetaClass.h"
#include "meta/MetaItem.h"
#include "render/RenderModuleTestSupport.h"
#include "resources/Library.h"
#include "resources/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace
{
// The recording module, compiling variants: a program fails for the shadow qualities listed
// (or always), and a compiled program reflects one uniform.
class qCVariantRecordingModule : public qCRecordingRenderModule
{
public:
    // Succeeds without making anything, which is enough for the shader to report an API object.
    bool CreateShaderGpuObject(qCShader&) override
    {
        ++m_iShaderCreates;
        return true;
    }
    bool CreateShaderVariantGpuObject(qCShaderVariant& variant) override
    {
        // Recorded before the outcome is decided, so failed attempts are in the list too and the
        // tests can count retries.
        m_vCompiledKeys.push_back(variant.m_uKey);
        if (m_bFailAll || m_oFailingQualities.count(qShaderVariantKey::GetShadowQuality(variant.m_uKey)) != 0)
            return false;
        // Compiling fills the parameter list anew; without clearing it, a variant compiled twice
        // would be given the uniform twice.
        variant.m_oParams.Clear();
        variant.m_oParams.AddFloatParam(qCHashId("time"_qs));
        return true;
    }
    bool DestroyShaderVariantGpuObject(qCShaderVariant&) override
    {
        ++m_iVariantDestroys;
        return true;
    }

    // One entry per compile attempt, in order, holding the key the program was compiled with,
    // which can differ from the requested key.
    std::vector<u64> m_vCompiledKeys;
    std::set<u32> m_oFailingQualities;
    // Overrides the list of qualities: every attempt fails, whatever the key.
    bool m_bFailAll = false;
    int m_iShaderCreates = 0;
    int m_iVariantDestroys = 0;
};

class ShaderTest : public ResourceFolderTest
{
protected:
    void SetUp() override
    {
        ResourceFolderTest::SetUp();
        // Water has its companion beside it, Rock has none, and Grass_GS stands for the
        // geometry-shader files.
        for (const char* name : {"Water", "Water_binary_shadow", "Rock", "Grass_GS"})
            Write(std::string("Root/@shaders/") + name + ".px.ot", "//QPROJECT qCTextSaver\n");
        ASSERT_TRUE(BuildDatabaseFromFolders());
        RegisterLibraries();
        // The counters are shared by the whole process, so each test starts them from zero.
        GetRenderFrameCounters().Reset();
    }
    void TearDown() override
    {
        // The resources go first, while the module they used still exists. Then the limit is
        // raised to the largest 64-bit value so that it holds back none of the remaining releases.
        UnloadAllResources();
        m_oModule.SetReleaseLimit(~0ull);
        m_oModule.ReleaseGpuObjects();
        ResourceFolderTest::TearDown();
    }
    static qCShaderPtr Shader(const char* name)
    {
        qCShaderPtr shader;
        GetShader(qCTStringRef<>(name), shader);
        return shader;
    }
    // Builds a key with a shadow flag set. The quality alone is not enough: retries at lower
    // qualities happen only for keys with shadows.
    static u64 ShadowKey(u32 quality)
    {
        u64 key = 0;
        qShaderVariantKey::SetShadowFlag(key, 0, true);
        qShaderVariantKey::SetShadowQuality(key, quality);
        return key;
    }

    qCVariantRecordingModule m_oModule;
};
} // namespace

TEST_F(ShaderTest, ClassesRegisterWithTheirIdsLabelsAndLibraries)
{
    const qIMetaClass* shader = FindMetaClassById(0x02637F6Eu);
    const qIMetaClass* variant = FindMetaClassById(0x02638B9Fu);
    ASSERT_NE(shader, nullptr);
    ASSERT_NE(variant, nullptr);
    EXPECT_STREQ(shader->GetLabel().CStr(), "Shader");
    ASSERT_NE(shader->FindFileFilter(), nullptr);
    EXPECT_NE(shader->FindFileFilter()->IndexOf("*.px.ot;*.shader.ot;"_qs), -1);
    EXPECT_STREQ(variant->GetLabel().CStr(), "qCShaderVariant");
    EXPECT_EQ(shader->GetBaseClass(), qIResource::s_pMetaClass);
    EXPECT_EQ(variant->GetBaseClass(), qIResource::s_pMetaClass);
    EXPECT_EQ(FindLibrary(shader), &GetShaderLibrary());
    EXPECT_EQ(GetShaderVariantLibrary().m_uKind, 1u);
    // Teardown destroys the shaders, which release their variants, before the variants.
    const qCTVector<qILibrary*>& libraries = GetLibraries();
    // IndexOf writes the position into its second argument; the fatal checks make sure both were
    // found before they are compared.
    u32 shaders = 0, variants = 0;
    ASSERT_TRUE(libraries.IndexOf(&GetShaderLibrary(), shaders));
    ASSERT_TRUE(libraries.IndexOf(&GetShaderVariantLibrary(), variants));
    EXPECT_LT(shaders, variants);
    EXPECT_EQ(GetDefaultShaderVariantKey(), 0x10u);
}

TEST_F(ShaderTest, ARequestedKeyIsCompiledOnceAndFoundAgain)
{
    qCShaderPtr rock = Shader("Rock");
    ASSERT_TRUE(rock);
    EXPECT_FALSE(rock->IsMissing());
    EXPECT_TRUE(rock->HasApiObject());
    EXPECT_EQ(m_oModule.m_iShaderCreates, 1);

    u64 key = 0x10;
    // Gives the key a part beyond the default 0x10, so the variant's key can be checked against
    // something other than the default.
    qShaderVariantKey::SetLightType(key, 0, 2);
    bool pending = false;
    const qCShaderVariantPtr* slot = rock->GetVariant(key, &pending);
    ASSERT_NE(slot, nullptr);
    EXPECT_FALSE(pending);
    qCShaderVariant* variant = slot->Get();
    ASSERT_NE(variant, nullptr);
    EXPECT_EQ(variant->m_uKey, key);
    EXPECT_EQ(variant->m_pShader, rock.Get());
    EXPECT_TRUE(variant->HasApiObject());
    EXPECT_FALSE(variant->IsLocked());
    EXPECT_FALSE(variant->IsMissing());
    EXPECT_NE(variant->m_oParams.FindParam(qCHashId("time"_qs)), nullptr);

    // The same slot address comes back and the attempt count stays at 1: the second request is a
    // pure lookup.
    EXPECT_EQ(rock->GetVariant(key, nullptr), slot);
    EXPECT_EQ(m_oModule.m_vCompiledKeys.size(), 1u);

    // A second key: a new variant with the next serial, the first slot unchanged.
    const qCShaderVariantPtr* other = rock->GetVariant(0x11, nullptr);
    ASSERT_NE(other, nullptr);
    // Serials are handed out one after the other, and no other variant was made in between.
    EXPECT_EQ(other->Get()->m_uSerial, variant->m_uSerial + 1);
    // A slot keeps its address when more variants are added, so a caller may hold on to the
    // pointer while the map grows.
    EXPECT_EQ(rock->GetVariant(key, nullptr), slot);
    EXPECT_EQ(slot->Get(), variant);
    EXPECT_EQ(rock->GetVariantCount(), 2u);
}

TEST_F(ShaderTest, ShadowQualityIsLoweredUntilTheProgramCompiles)
{
    qCShaderPtr rock = Shader("Rock");
    // Quality 3 is requested: 3 fails, 2 fails, and 1 compiles, which gives three attempts.
    m_oModule.m_oFailingQualities = {3, 2};
    qCShaderVariant* variant = rock->GetVariant(ShadowKey(3), nullptr)->Get();
    // The variant carries the key it was compiled with, not the one that was asked for.
    EXPECT_EQ(qShaderVariantKey::GetShadowQuality(variant->m_uKey), 1u);
    EXPECT_TRUE(variant->HasApiObject());
    EXPECT_FALSE(variant->IsLocked());
    EXPECT_FALSE(variant->IsMissing());
    EXPECT_EQ(m_oModule.m_vCompiledKeys, (std::vector<u64>{ShadowKey(3), ShadowKey(2), ShadowKey(1)}));
    // Filed under the requested key.
    EXPECT_EQ(rock->FindVariant(ShadowKey(3))->Get(), variant);
    // The lowered key gets no entry of its own, so the variant can be found only by the key that
    // was requested.
    EXPECT_EQ(rock->FindVariant(ShadowKey(1)), nullptr);

    // No retry without shadows, nor at quality 0: one attempt, then a placeholder that stays.
    m_oModule.m_bFailAll = true;
    // The quality sits from bit 4 upwards, so 0x30 is quality 3 without a shadow flag. The other
    // key has shadows but no lower quality left.
    for (const u64 key : {u64(0x30), ShadowKey(0)})
    {
        SCOPED_TRACE(key);
        m_oModule.m_vCompiledKeys.clear();
        const qCShaderVariantPtr* slot = rock->GetVariant(key, nullptr);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(m_oModule.m_vCompiledKeys.size(), 1u);
        EXPECT_TRUE(slot->Get()->IsMissing());
        EXPECT_TRUE(slot->Get()->IsLocked());
        EXPECT_TRUE(slot->Get()->HasApiObject());
        // The placeholder is filed like a normal variant. Asking again returns it without another
        // attempt, even though the compile had failed.
        EXPECT_EQ(rock->GetVariant(key, nullptr), slot);
        EXPECT_EQ(m_oModule.m_vCompiledKeys.size(), 1u);
    }
    // Down to 0 with shadows: four attempts.
    m_oModule.m_vCompiledKeys.clear();
    // The extra bit makes a new key, because plain ShadowKey(3) already has a working variant. The
    // attempts use qualities 3, 2, 1 and 0.
    EXPECT_TRUE(rock->GetVariant(ShadowKey(3) | 0x2, nullptr)->Get()->IsMissing());
    EXPECT_EQ(m_oModule.m_vCompiledKeys.size(), 4u);
}

TEST_F(ShaderTest, GeometryShaderFilesCompileEveryVariantWithTheGeometryBit)
{
    qCShaderPtr grass = Shader("Grass_GS");
    qCShaderPtr rock = Shader("Rock");
    u64 withBit = 0x10;
    qShaderVariantKey::SetUseGeometryShader(withBit, true);
    // The shader adds the bit itself before compiling, while the variant stays filed under the
    // requested 0x10.
    EXPECT_EQ(grass->GetVariant(0x10, nullptr)->Get()->m_uKey, withBit);
    EXPECT_NE(grass->FindVariant(0x10), nullptr);
    EXPECT_EQ(grass->FindVariant(withBit), nullptr);
    // Other files clear it.
    EXPECT_EQ(rock->GetVariant(withBit, nullptr)->Get()->m_uKey, u64(0x10));
}

TEST_F(ShaderTest, AShaderWithoutFileCompilesEveryKeyWithTheDefaultKey)
{
    qCShaderPtr dynamic;
    GetShaderLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, dynamic);
    ASSERT_TRUE(dynamic);
    EXPECT_TRUE(dynamic->m_sBinaryShadowShader.IsEmpty());
    const qCShaderVariantPtr* a = dynamic->GetVariant(0x12345, nullptr);
    const qCShaderVariantPtr* b = dynamic->GetVariant(ShadowKey(3), nullptr);
    ASSERT_TRUE(a && b);
    // Each requested key still gets a variant of its own, although both are compiled with the same
    // key.
    EXPECT_NE(a->Get(), b->Get());
    EXPECT_EQ(a->Get()->m_uKey, GetDefaultShaderVariantKey());
    EXPECT_EQ(b->Get()->m_uKey, GetDefaultShaderVariantKey());
}

TEST_F(ShaderTest, TheBinaryShadowCompanionIsTheFileBesideTheShader)
{
    EXPECT_STREQ(Shader("Water")->m_sBinaryShadowShader.CStr(), "Water_binary_shadow");
    qCShaderPtr rock = Shader("Rock");
    EXPECT_TRUE(rock->m_sBinaryShadowShader.IsEmpty());
    // A wrong value is planted so that the check shows Unlock looks up the companion again and
    // clears the name when there is none.
    rock->m_sBinaryShadowShader = "stale"_qs;
    rock->Lock();
    rock->Unlock(); // refreshed while it has its GPU object
    EXPECT_TRUE(rock->m_sBinaryShadowShader.IsEmpty());
    EXPECT_TRUE(rock->HasApiObject());
}

TEST_F(ShaderTest, EmptyingTheMapReleasesTheVariantsAndTheNextRequestCompilesAgain)
{
    qCShaderPtr rock = Shader("Rock");
    // Copies the pointer out of the slot, which adds a reference that outlasts the map's own.
    qCShaderVariantPtr held = *rock->GetVariant(0x10, nullptr);
    // Taken as a raw pointer on purpose, so that the map keeps the only reference to this variant.
    qCShaderVariant* unheld = rock->GetVariant(0x11, nullptr)->Get();
    ASSERT_EQ(m_oModule.m_vCompiledKeys.size(), 2u);
    rock->Reset();
    // The variant only the map held lost its program at once; the held one keeps its own.
    EXPECT_EQ(m_oModule.m_iVariantDestroys, 1);
    EXPECT_EQ(unheld->m_pShader, nullptr);
    EXPECT_TRUE(held->HasApiObject());
    EXPECT_EQ(rock->GetVariantCount(), 0u);
    EXPECT_FALSE(rock->HasApiObject());
    const qCShaderVariantPtr* again = rock->GetVariant(0x10, nullptr);
    // The held variant still has its program, but the emptied map no longer knows it, so the
    // request makes a new one with a higher serial.
    EXPECT_NE(again->Get(), held.Get());
    EXPECT_GT(again->Get()->m_uSerial, held->m_uSerial);
    EXPECT_EQ(m_oModule.m_vCompiledKeys.size(), 3u);

    // Dropping the shader's API object empties the map as well. The new variant was held only
    // there, so this is the second program destroyed.
    EXPECT_TRUE(rock->DropApiObject(false));
    EXPECT_EQ(rock->GetVariantCount(), 0u);
    EXPECT_EQ(m_oModule.m_iVariantDestroys, 2);
    held.Release();
    PurgeUnusedResources();
    // Three programs were compiled and three are destroyed, the last one after the test gave up
    // its own reference.
    EXPECT_EQ(m_oModule.m_iVariantDestroys, 3); // every program went with its variant
}

TEST_F(ShaderTest, OnlyTheMainThreadMakesVariants)
{
    qCShaderPtr rock = Shader("Rock");
    const qCShaderVariantPtr* made = rock->GetVariant(0x10, nullptr);
    bool pending = false;
    // Starts as a non-null marker that is never dereferenced, so a null afterwards proves that the
    // worker wrote the result.
    const qCShaderVariantPtr* missing = reinterpret_cast<const qCShaderVariantPtr*>(1);
    const qCShaderVariantPtr* missingWithoutFlag = reinterpret_cast<const qCShaderVariantPtr*>(1);
    const qCShaderVariantPtr* found = nullptr;
    std::thread worker([&] {
        // Finding a variant that already exists works from any thread; making one is what the
        // worker is refused.
        found = rock->GetVariant(0x10, &pending);
        missing = rock->GetVariant(0x20, &pending);
        missingWithoutFlag = rock->GetVariant(0x30, nullptr);
    });
    // The worker writes plain variables, so they may be read only after the join.
    worker.join();
    EXPECT_EQ(found, made);
    EXPECT_EQ(missing, nullptr);
    EXPECT_TRUE(pending);
    // Without a flag too: making it would compile a program away from the GL thread.
    EXPECT_EQ(missingWithoutFlag, nullptr);
    EXPECT_EQ(rock->GetVariantCount(), 1u);
    EXPECT_NE(rock->GetVariant(0x20, nullptr), nullptr); // the main thread's turn
}

TEST_F(ShaderTest, ShadersLoadWithAndWithoutCookedVariants)
{
    // A reference to the shared settings: the changes below affect the whole process, so the old
    // value is saved and put back.
    bool& cooked = GetFrameSettings().m_bEnableCookedVariants;
    const bool saved = cooked;
    for (bool on : {false, true})
    {
        SCOPED_TRACE(on);
        cooked = on;
        qCShaderPtr rock = Shader("Rock");
        EXPECT_EQ(rock->LoadsCookedCopy(), on);
        EXPECT_TRUE(rock->IsLoaded());
        EXPECT_FALSE(rock->IsMissing());
        // The shader has to be gone before the next round. Otherwise the library would return the
        // loaded one and the new setting would not be tried.
        rock.Release();
        PurgeUnusedResources();
    }
    cooked = saved;
}

// The sample root's "shaders" archive, written by the data tool: the shaders the engine asks for
// are file resources there, and Water has its binary-shadow companion.
TEST(SampleShaders, TheShadersArchiveHoldsTheStubsTheEngineAsksFor)
{
    // This test has no fixture, so it starts the meta system and opens the sample database itself,
    // and closes both resources and database at the end.
    EnsureMetaStarted();
    ASSERT_TRUE(OpenSampleResourceDatabase());
    RegisterLibraries();
    {
        for (const char* name : {"DirectCopy", "shadow", "u_DiffuseVxColor", "u_EmissiveColor", "_q2dDefaultShader",
                                 "ZIDAZ_SsgiRayFx_RawN", "PrepassLightsOmni"})
        {
            qCShaderPtr shader;
            GetShader(qCTStringRef<>(name), shader);
            ASSERT_TRUE(shader) << name;
            EXPECT_FALSE(shader->IsMissing()) << name;
            // Fatal, because the entry is dereferenced in the next check.
            ASSERT_NE(shader->GetDatabaseEntry(), nullptr) << name;
            EXPECT_TRUE(shader->GetDatabaseEntry()->FileExists()) << name;
        }
        qCShaderPtr water;
        GetShader("Water"_qs, water);
        EXPECT_STREQ(water->m_sBinaryShadowShader.CStr(), "Water_binary_shadow");
    }
    // The shader pointers ended with the block above, so nothing in this test holds a resource
    // when they are unloaded. The database closes last.
    UnloadAllResources();
    CloseResourceDatabase();
}

TEST(ShaderVariant, SerialsNeverRepeatEvenAtAReusedAddress)
{
    // Raw storage lets two variants live at the same address one after the other, which the heap
    // would not guarantee.
    alignas(qCShaderVariant) unsigned char storage[sizeof(qCShaderVariant)];
    auto* first = ::new (storage) qCShaderVariant();
    const u64 serial = first->m_uSerial;
    // Placement new needs an explicit destructor call; the storage itself stays and is used again.
    first->~qCShaderVariant();
    auto* second = ::new (storage) qCShaderVariant();
    // The address is the same but the serial moved on, so the serial can tell the two variants
    // apart where the pointer cannot.
    EXPECT_EQ(second->m_uSerial, serial + 1);
    // A new variant's key holds just the engine's shadow quality, moved up by four bits: quality 1
    // gives 0x10.
    EXPECT_EQ(second->m_uKey, u64(GetEngineShadowQuality()) << 4);
    second->~qCShaderVariant();

    // A variant without an owner never asks the render module.
    qCShaderVariant alone;
    EXPECT_TRUE(alone.CreateApiObject());
    EXPECT_TRUE(alone.ReleaseApiObject());
}
