/*
 * Runs a visual effect in a private scene graph while the window is visible and paints its
 * particles as UI quads. Becoming visible leads to PlayVfx, which starts the effect and connects
 * OnFrame to the root window's updates; StopVfx undoes both. OnFrame advances the simulation, and
 * DrawContent separately copies the living particles out of it and draws them. The description
 * must give the window its scene and settings before PlayVfx can start anything.
 */
#include "ui/entity_ui/VfxWindow.h"

#include "effects/particles/VisualEffectParticle.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UIManager.h"

#include <cmath>
#include <numbers>

namespace
{
void FillVfxWindowDesc(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("VFX Window"_qs);
    metaClass->SetVersion(1, 0);
}
} // namespace

Q_META_CLASS_REGISTER(qCUIVfxWindow, qCUIWindow, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCUIVfxWindowDesc, qC2dElementDesc, MetaClassOption_NoCopy, &FillVfxWindowDesc)

qCUIVfxWindow::qCUIVfxWindow()
{
    SetMargins(0, 0, 0, 0);
    SetFlag(Flag_ClipChildren, false);
    // The graph is only executed by this class, to move the effect on; the picture comes from
    // DrawParticles.
    m_oSceneGraph.InstallNullPartitioners();
}

qCUIVfxWindow::~qCUIVfxWindow()
{
    // Removes the OnFrame connection, which would otherwise leave the root calling a destroyed
    // window. StopVfx tests each state first, so a second call after OnClose does nothing.
    StopVfx();
}

void qCUIVfxWindow::OnClose()
{
    StopVfx();
    qCUIWindow::OnClose();
}

void qCUIVfxWindow::OnVisibilityChanged(qCUIWindow* origin)
{
    qCUIWindow::OnVisibilityChanged(origin);
    // The origin isn't consulted: showing this window while an ancestor is hidden must not start
    // the effect.
    if (IsVisibleInTree())
        PlayVfx();
    else
        StopVfx();
}

void qCUIVfxWindow::PlayVfx()
{
    if (!m_pVfxSettings)
        return;
    // A call while the effect is playing doesn't restart it. An effect that ended by itself is set
    // up again and keeps its existing node.
    if (!m_oVfx.IsPlaying())
    {
        m_oVfx.Setup(m_pVfxSettings, qCScheduledVfx::Loop_FromSettings);
        if (!m_oVfx.GetNode())
            m_oVfx.Attach(&m_oSceneGraph.GetRoot());
        m_oVfx.Start();
    }
    // Outside a window tree there is no root, so the effect is started but doesn't advance until a
    // later call finds one.
    if (!m_pUpdatesOf && GetRoot())
    {
        m_pUpdatesOf = GetRoot();
        m_pUpdatesOf->m_vUpdates.ConnectMember<&qCUIVfxWindow::OnFrame>(this);
    }
}

void qCUIVfxWindow::StopVfx()
{
    if (m_oVfx.IsPlaying())
        m_oVfx.Stop(true);
    if (m_oVfx.GetNode())
        m_oVfx.Detach();
    // Uses the remembered root, not GetRoot(), because the window may have moved or left the tree
    // since it connected.
    if (m_pUpdatesOf)
        m_pUpdatesOf->m_vUpdates.RemoveMember<&qCUIVfxWindow::OnFrame>(this);
    m_pUpdatesOf = nullptr;
}

void qCUIVfxWindow::OnFrame(f32 dt)
{
    // A new time object for each update, so the graph is handed this frame's step and no total
    // kept by the window.
    qSTime time;
    time.Advance(dt);
    m_oSceneGraph.Execute(time);
}

qCUIVfxWindow::SQuad qCUIVfxWindow::ComputeQuad(const qSUIVfxParticle& p, i32 ox, i32 oy, i32 width, i32 height,
                                                u32 texWidth, u32 texHeight, u32 columns, u32 rows)
{
    SQuad q;
    // Positions scale with the whole client area, sizes with half of it, so a size of 2 spans it.
    // Example: in 200 x 100 at (10, 20), position (0.25, 0) and size (0.5, 0.5) give centre (160,
    // 70) and a 50 x 25 rectangle at (135, 58).
    const i32 hw = width / 2;
    const i32 hh = height / 2;
    const i32 cx = ox + hw + i32(f32(width) * p.m_vPosition.m_fX);
    const i32 cy = oy + hh + i32(f32(height) * p.m_vPosition.m_fY);
    q.m_iWidth = i32(f32(hw) * p.m_vSize.m_fX);
    q.m_iHeight = i32(f32(hh) * p.m_vSize.m_fY);
    q.m_iX = cx - q.m_iWidth / 2;
    q.m_iY = cy - q.m_iHeight / 2;
    // Avoids dividing by zero; the texels keep their defaults and DrawParticles fills a flat
    // rectangle instead.
    if (columns == 0 || rows == 0)
        return q;
    const f32 cw = f32(texWidth) / f32(columns);
    const f32 ch = f32(texHeight) / f32(rows);
    const f32 radius = std::sqrt((cw / 2.0f) * (cw / 2.0f) + (ch / 2.0f) * (ch / 2.0f));
    f32 cu = 0.0f, cv = 0.0f;
    if (p.m_fSubImage > 0.0f)
    {
        // Cells are numbered along the rows. In a 256 x 128 texture of 4 x 2 cells, sub-image 5.7
        // becomes 5: column 1, row 1, so the cell starts at texel (64, 64).
        const f32 f = std::floor(p.m_fSubImage);
        cu = std::fmod(f, f32(columns)) * cw;
        cv = std::floor(f / f32(columns)) * ch;
    }
    // The rectangle stays upright and only the texture corners turn. For a square cell without
    // rotation they come out as top left, top right, bottom right and bottom left.
    const f32 theta = p.m_fRotation - 3.0f * std::numbers::pi_v<f32> / 4.0f;
    for (u32 k = 0; k < 4; ++k)
    {
        const f32 a = theta + f32(k) * std::numbers::pi_v<f32> / 2.0f;
        q.m_avTexels[k] = qCVec2(cu + cw / 2.0f + radius * std::cos(a), cv + ch / 2.0f + radius * std::sin(a));
    }
    return q;
}

void qCUIVfxWindow::DrawParticles(qCUiDrawer& drawer, const qSUIVfxParticle* particles, u32 count,
                                  const qCTexturePtr& texture, u32 columns, u32 rows) const
{
    const i32 width = m_iWidth - m_iMarginLeft - m_iMarginRight;
    const i32 height = m_iHeight - m_iMarginTop - m_iMarginBottom;
    const i32 ox = drawer.m_oContentOrigin.m_iX;
    const i32 oy = drawer.m_oContentOrigin.m_iY;
    const u32 tw = texture ? texture->GetWidth() : 0;
    const u32 th = texture ? texture->GetHeight() : 0;
    for (u32 i = 0; i < count; ++i)
    {
        const qSUIVfxParticle& p = particles[i];
        // Tested here as well as in CollectParticles, since this method is public and accepts any
        // array. The negation also drops a NaN life.
        if (!(p.m_fLife > 0.0f))
            continue;
        const SQuad q = ComputeQuad(p, ox, oy, width, height, tw, th, texture ? columns : 0, texture ? rows : 0);
        const qCVec2 p0(f32(q.m_iX), f32(q.m_iY));
        const qCVec2 p1(f32(q.m_iX + q.m_iWidth), f32(q.m_iY + q.m_iHeight));
        if (!texture || columns == 0 || rows == 0)
            drawer.FillRect(p0, qCVec2(f32(q.m_iWidth), f32(q.m_iHeight)), p.m_cColor);
        else
            drawer.DrawQuad(texture, q.m_avTexels[0], q.m_avTexels[1], q.m_avTexels[2], q.m_avTexels[3], p0, p1,
                            p.m_cColor);
    }
}

void qCUIVfxWindow::DrawContent(qCUiDrawer& drawer)
{
    qCTVector<qSUIVfxParticle> particles;
    qCTexturePtr texture;
    u32 columns = 0, rows = 0;
    CollectParticles(particles, texture, columns, rows);
    if (!particles.IsEmpty())
        DrawParticles(drawer, particles.GetData(), particles.GetCount(), texture, columns, rows);
}

void qCUIVfxWindow::CollectParticles(qCTVector<qSUIVfxParticle>& out, qCTexturePtr& texture, u32& columns, u32& rows)
{
    // The first particle effect of the VFX, textured by the material of its first billboard
    // renderer; flat rectangles without one.
    out.Clear();
    // Outputs are reset before the first early return, so a caller never sees values from a
    // previous call.
    texture = qCTexturePtr();
    columns = rows = 0;
    // The cast relies on FindParticleRuntime filtering by this very class.
    auto* visual = static_cast<qCVisualEffectParticle*>(FindParticleRuntime());
    if (!visual)
        return;
    qC3dParticleEffect& effect = visual->GetEffect();
    qCParticleTank* tank = effect.GetHolder().GetTank();
    if (!tank || tank->GetCount() == 0)
        return;
    if (const qCPartHolder3dObject::RendererPool* pool = effect.GetHolder().GetRendererPool())
        for (u32 i = 0; i < pool->GetCount(); ++i)
        {
            if (!dynamic_cast<qI3dBillboardParticleRenderer*>(pool->Get(i)))
                continue;
            const auto* settings =
                dynamic_cast<const qI3dBillboardParticleRendererSettings*>(pool->Get(i)->GetSettings());
            if (const qCMaterial* material = settings ? settings->m_oMaterial.Get() : nullptr)
            {
                // The grid is taken even if the material has no diffuse texture; the particles are
                // then flat rectangles all the same.
                columns = material->m_auExtra[0];
                rows = material->m_auExtra[1];
                if (const auto* diffuse = dynamic_cast<const qCTextureShaderParam*>(
                        material->m_oParams.FindParam(qCHashId("u_diffuse"_qs))))
                    texture = diffuse->GetValue();
            }
            // Ends the search at the first billboard renderer, even when it supplied no material;
            // later ones aren't tried.
            break;
        }
    out.Reserve(tank->GetCount());
    // Runs over all slots, not the count, because living particles may lie between dead ones.
    for (u32 i = 0; i < tank->GetSlotCount(); ++i)
    {
        const qSParticle& p = tank->m_vParticles[i];
        if (!(p.m_fLife > 0.0f))
            continue;
        qSUIVfxParticle& q = *out.AppendDefault();
        q.m_vPosition = qCVec2(p.m_v3Position.m_fX, p.m_v3Position.m_fY);
        // Full size from half size and frame factor: 0.1 with factor 1.5 gives 0.3, which
        // ComputeQuad turns into 30 pixels in a client area 200 wide. The depth coordinate is
        // dropped.
        q.m_vSize = qCVec2(2.0f * p.m_afHalfSize[0] * p.m_afFrameFactor[0], 2.0f * p.m_afHalfSize[1] * p.m_afFrameFactor[1]);
        q.m_cColor = qCColor(p.m_afColor[0], p.m_afColor[1], p.m_afColor[2], p.m_afColor[3]);
        q.m_fLife = p.m_fLife;
        q.m_fRotation = p.m_fRotation;
        q.m_fSubImage = p.m_fSubImage;
    }
}

qIRsRuntime* qCUIVfxWindow::FindParticleRuntime()
{
    qCTypeRuntimeFilter filter(qCVisualEffectParticle::GetStaticMetaClass());
    m_oVfx.TraverseRuntimes(filter);
    return filter.m_pFound;
}

// ---------------------------------------------------------------------------------------------

bool qCUIVfxWindowDesc::Serialize(qISerializer& s)
{
    return qC2dElementDesc::Serialize(s) && m_oVfxSettingsGo.Serialize(s);
}

void qCUIVfxWindowDesc::GetClassLabel(qCTString<qChar>& out) const
{
    if (!m_sName.IsEmpty())
        out = qCTString<qChar>(m_sName.CStr());
    else if (!m_oVfxSettingsGo.GetPath().IsEmpty())
        out = m_oVfxSettingsGo.GetPath();
    else
        qC2dElementDesc::GetClassLabel(out);
}

void qCUIVfxWindowDesc::LoadResources()
{
    qC2dElementDesc::LoadResources();
    m_oVfxSettingsGo.Get(2);
}

void qCUIVfxWindowDesc::UnloadResources()
{
    qC2dElementDesc::UnloadResources();
    m_oVfxSettingsGo.Unresolve();
}

qCUIVfxWindow* qCUIVfxWindowDesc::_CreateBareWindow(qCUIWindow* parent)
{
    auto* window = new qCUIVfxWindow();
    if (parent)
        parent->AddChild(window);
    return window;
}

qCUIWindow* qCUIVfxWindowDesc::CreateWindow(qCUIWindow* parent)
{
    // The window joins its parent before it has settings, so a visibility change at that moment
    // finds PlayVfx with nothing to play. If the settings object can't be found, this empty window
    // is still returned.
    qCUIVfxWindow* window = _CreateBareWindow(parent);
    if (qCVFxSettingsGo* go = dynamic_cast<qCVFxSettingsGo*>(m_oVfxSettingsGo.Get(2)))
    {
        window->m_oVfx.SetScene(ParentGameObject(*go), go->GetScene());
        // A borrowed pointer into the settings object, which therefore has to outlive the window's
        // use of it.
        window->m_pVfxSettings = &go->GetSettings();
        window->StopVfx();
    }
    return window;
}
