#include "ui/entity_ui/VfxWindow.h"

#include "effects/particles/ParticleEmitter.h"
#include "effects/particles/VisualEffectParticle.h"
#include "effects/scheduled/VfxCineBlocs.h"

#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"

#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "ui/toolkit/UIManager.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
qSUIVfxParticle Particle(f32 x, f32 y, f32 sx, f32 sy, f32 rotation = 0.0f, f32 subImage = 0.0f)
{
    qSUIVfxParticle p;
    p.m_vPosition = qCVec2(x, y);
    p.m_vSize = qCVec2(sx, sy);
    p.m_fLife = 1.0f;
    p.m_fRotation = rotation;
    p.m_fSubImage = subImage;
    return p;
}
} // namespace

// Rectangles in a 200 x 100 client area at (10, 20): (0, 0) is its centre, a size of 1 covers half
// of it, 0.5 of position reaches its right or bottom edge.
TEST(VfxWindow, ParticleRectanglesFollowTheClientArea)
{
    struct SCase
    {
        qSUIVfxParticle particle;
        i32 x, y, w, h;
    };
    const SCase cases[] = {
        {Particle(0.0f, 0.0f, 1.0f, 1.0f), 60, 45, 100, 50},
        {Particle(0.5f, 0.5f, 0.2f, 0.2f), 200, 115, 20, 10},
        {Particle(-0.25f, 0.0f, 0.5f, 1.0f), 35, 45, 50, 50},
    };
    for (const SCase& c : cases)
    {
        const qCUIVfxWindow::SQuad q = qCUIVfxWindow::ComputeQuad(c.particle, 10, 20, 200, 100, 0, 0, 0, 0);
        EXPECT_EQ(q.m_iX, c.x);
        EXPECT_EQ(q.m_iY, c.y);
        EXPECT_EQ(q.m_iWidth, c.w);
        EXPECT_EQ(q.m_iHeight, c.h);
    }
}

// Sub-image 5 of a 4 x 2 grid is column 1, row 1; at rotation 0 a square cell's corners come
// upper-left, upper-right, lower-right, lower-left; a non-square cell gives the points at the
// half-diagonal's distance on a square's diagonals; a quarter turn moves each corner on by one.
TEST(VfxWindow, TextureCornersTurnWithTheParticleInsideItsCell)
{
    const auto near = [](const qCVec2& v, f32 x, f32 y) { return std::fabs(v.m_fX - x) < 1e-3f && std::fabs(v.m_fY - y) < 1e-3f; };
    qCUIVfxWindow::SQuad q = qCUIVfxWindow::ComputeQuad(Particle(0, 0, 1, 1, 0.0f, 5.0f), 0, 0, 100, 100, 64, 32, 4, 2);
    EXPECT_TRUE(near(q.m_avTexels[0], 16, 16));
    EXPECT_TRUE(near(q.m_avTexels[1], 32, 16));
    EXPECT_TRUE(near(q.m_avTexels[2], 32, 32));
    EXPECT_TRUE(near(q.m_avTexels[3], 16, 32));

    q = qCUIVfxWindow::ComputeQuad(Particle(0, 0, 1, 1, 0.0f, 0.0f), 0, 0, 100, 100, 64, 16, 2, 1);
    const f32 r = std::sqrt(16.0f * 16.0f + 8.0f * 8.0f) / std::sqrt(2.0f);
    EXPECT_TRUE(near(q.m_avTexels[0], 16 - r, 8 - r));
    EXPECT_TRUE(near(q.m_avTexels[2], 16 + r, 8 + r));

    const qCUIVfxWindow::SQuad turned =
        qCUIVfxWindow::ComputeQuad(Particle(0, 0, 1, 1, 3.14159265f / 2.0f, 5.0f), 0, 0, 100, 100, 64, 32, 4, 2);
    EXPECT_TRUE(near(turned.m_avTexels[0], 32, 16));
    EXPECT_TRUE(near(turned.m_avTexels[3], 16, 16));
}

// The window plays while it and its ancestors are shown; hiding the parent stops the effect and
// showing it again starts it anew. Without settings nothing ever plays.
TEST(VfxWindow, PlaysWhileShownInTheTree)
{
    EnsureMetaStarted();
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Main");
    desktop->SetSize(320, 180);
    manager.Init();
    qCUIWindow* parent = desktop->AddWindow();
    auto* window = new qCUIVfxWindow();
    parent->AddChild(window);
    window->Show(false, true);
    window->Show(true, true);
    EXPECT_FALSE(window->IsPlaying()) << "no settings";

    qCScheduledVfxSettings settings;
    settings.m_oCine.m_fDuration = 4.0f;
    window->m_pVfxSettings = &settings;
    window->Show(false, true);
    window->Show(true, true);
    EXPECT_TRUE(window->IsPlaying());
    desktop->RunUpdates(0.5f);
    parent->Show(false, true);
    EXPECT_FALSE(window->IsPlaying());
    parent->Show(true, true);
    EXPECT_TRUE(window->IsPlaying());
    window->CloseAndDelete();
}

TEST(VfxWindowDesc, LabelAndClasses)
{
    EnsureMetaStarted();
    const qIMetaClass* desc = FindMetaClassByName("qCUIVfxWindowDesc", false);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->GetTypeId(), 263736480u);
    EXPECT_STREQ(desc->GetLabel().CStr(), "VFX Window");
    EXPECT_EQ(qCUIVfxWindow::GetStaticMetaClass()->GetTypeId(), 263736416u);

    qCUIVfxWindowDesc d;
    qCTString<qChar> label;
    d.GetClassLabel(label);
    EXPECT_EQ(label, "VFX Window"_qs);
    d.m_oVfxSettingsGo.SetPath("level:Sparks"_qs);
    d.GetClassLabel(label);
    EXPECT_EQ(label, "level:Sparks"_qs);
    d.m_sName = qCTString<>("Burst");
    d.GetClassLabel(label);
    EXPECT_EQ(label, "Burst"_qs);
    // Unresolvable settings: a window that never plays.
    qCUIWindow* window = d.CreateWindow(nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(static_cast<qCUIVfxWindow*>(window)->m_pVfxSettings, nullptr);
    delete window;
    // The bare window joins its parent and binds nothing.
    qCUIWindow parent;
    qCUIVfxWindow* bare = d._CreateBareWindow(&parent);
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->GetParent(), &parent);
    EXPECT_EQ(bare->m_pVfxSettings, nullptr);
    bare->CloseAndDelete();
}

namespace
{
// Finds one object under any name, as the screen's owner would.
class COneObjectOwner : public qIGoPtrOwner
{
public:
    explicit COneObjectOwner(qCGameObject* object) : m_pObject(object) {}
    qSGoPtrContext GetContext(const qCTStringRef<qChar>&) override { return {}; }
    qCGameObject* FindGo(const qCTStringRef<qChar>&, const qCTStringRef<qChar>&) override { return m_pObject; }
    void EnumerateContexts(qIGoPtrOwnerContextLister&) override {}
    qCGameObject* m_pObject;
};
} // namespace

// A window of a settings object in a prefab's level plays its effect for the object holding that
// level (the owner its blocs act on), in the settings object's scene, never for the settings
// object itself.
TEST(VfxWindowDesc, TheWindowsEffectPlaysForTheSettingsObjectsParent)
{
    EnsureMetaStarted();
    qCGameScene scene;
    qCLevelRecord* level = scene.GetLevelSet().CreateEmptyLevel();
    qCGameObject holder;
    level->m_oLevel.SetHolder(&holder);
    auto* settings = new qCVFxSettingsGo;
    settings->SetName("Fx"_qs);
    level->m_oLevel.AddGameObject(settings);

    COneObjectOwner owner(settings);
    qCUIVfxWindowDesc d;
    d.SetGoPtrOwner(&owner);
    d.m_oVfxSettingsGo.SetPath("level:Fx"_qs);
    auto* window = static_cast<qCUIVfxWindow*>(d.CreateWindow(nullptr));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->m_pVfxSettings, &settings->GetSettings());
    EXPECT_FALSE(window->IsPlaying());
    const qCCinematic& cine = window->m_oVfx.GetCinematic();
    ASSERT_EQ(cine.m_vOwners.GetCount(), 1u);
    EXPECT_EQ(cine.m_vOwners[0].m_pObject, &holder);
    EXPECT_EQ(cine.m_pScene, settings->GetScene());
    delete window;

    d.m_oVfxSettingsGo.Unresolve();
    level->m_oLevel.RemoveGameObject(settings);
    level->m_oLevel.SetHolder(nullptr);
    delete settings;
}

// The window draws the living particles of the VFX's particle effect: a burst of two, flat
// particles in the emitter's colour, no texture without a billboard material, none once stopped.
TEST(VfxWindow, DrawsTheParticlesOfItsParticleEffect)
{
    EnsureMetaStarted();
    qCUIManager manager;
    qCUIDesktop* desktop = manager.CreateDesktop(nullptr, "Main");
    desktop->SetSize(320, 180);
    manager.Init();
    auto* window = new qCUIVfxWindow();
    desktop->AddWindow()->AddChild(window);
    window->SetSize(200, 100);

    qCScheduledVfxSettings settings;
    settings.m_oCine.m_fDuration = 4.0f;
    auto* particles =
        static_cast<qCVisualEffectParticleSetting*>(qCVisualEffectParticleSetting::GetStaticMetaClass()->CreateInstance());
    particles->m_sName = "Particles"_qs;
    auto* emitter =
        static_cast<qC3dParticleEmitterSettings*>(qC3dParticleEmitterSettings::GetStaticMetaClass()->CreateInstance());
    emitter->m_uEmissionBurst = 2;
    emitter->m_uEmissionBurstBias = 0;
    emitter->m_fEmissionRate = 0.0f;
    emitter->m_v2LifeTime = qCVec2(3.0f, 3.0f);
    emitter->m_v2Size = qCVec2(0.2f, 0.2f);
    emitter->m_oColor.m_oInterval.m_cMin = emitter->m_oColor.m_oInterval.m_cMax = qCColor(0.0f, 1.0f, 0.0f, 1.0f);
    particles->m_oEffectSetting.m_oEmitters.AddSettings(emitter);
    settings.m_oSetting.AddSettings(particles);
    auto* bloc = new qCVfxControlCineBloc;
    bloc->m_sVfxName = "Particles"_qs;
    bloc->SetDuration(4.0f);
    settings.m_oCine.AddBloc(bloc);
    window->m_pVfxSettings = &settings;

    qCTVector<qSUIVfxParticle> collected;
    qCTexturePtr texture;
    u32 columns = 9, rows = 9;
    window->CollectParticles(collected, texture, columns, rows);
    EXPECT_TRUE(collected.IsEmpty()) << "not playing";
    window->Show(false, true);
    window->Show(true, true);
    ASSERT_TRUE(window->IsPlaying());
    desktop->RunUpdates(0.1f);
    desktop->RunUpdates(0.1f);
    window->CollectParticles(collected, texture, columns, rows);
    ASSERT_EQ(collected.GetCount(), 2u);
    EXPECT_EQ(collected[0].m_cColor, qCColor(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_GT(collected[0].m_fLife, 2.0f);
    EXPECT_FALSE(texture);
    EXPECT_EQ(columns, 0u);
    window->StopVfx();
    window->CollectParticles(collected, texture, columns, rows);
    EXPECT_TRUE(collected.IsEmpty());
    window->CloseAndDelete();
}
