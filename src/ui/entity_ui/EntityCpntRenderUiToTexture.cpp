/*
 * Draws a hidden window tree into a texture and hands that texture to entity listeners. The
 * settings hold the UI level from LoadResources to UnloadResources; Init then creates the target
 * and render view and loads the windows under the private root. OnActivate only queues a deferred
 * call in the main pipeline, and RenderRequest later does the drawing and publishing. The queue
 * holds a raw pointer to the component, so deactivation, Uninit and the destructor all cancel a
 * pending call.
 */
#include "ui/entity_ui/EntityCpntRenderUiToTexture.h"
#include "ui/entity_ui/EntityCpntGameUi.h"

#include "entity/Entity.h"
#include "entity/EntitySettings.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"
#include "render/RenderModule.h"
#include "render/Texture.h"
#include "render/pipeline/RenderPipeline.h"

namespace
{
void FillRenderUiToTextureSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Render Ui To Texture"_qs);
    metaClass->SetVersion(qCEntityCpntRenderUiToTextureSettings::kVersionMajor,
                          qCEntityCpntRenderUiToTextureSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Game UI"));
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntRenderUiToTextureSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillRenderUiToTextureSettings)
Q_META_CLASS_REGISTER(qCEntityCpntRenderUiToTexture, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

qCEntityCpntRenderUiToTextureSettings::~qCEntityCpntRenderUiToTextureSettings()
{
    // Covers settings destroyed while still holding the level. A virtual call made in a destructor
    // runs this class's version, not an override in a derived class.
    ReleaseUiLevel(m_pHeldBy);
}

const qIMetaClass* qCEntityCpntRenderUiToTextureSettings::GetCpntMetaClass() const
{
    return qCEntityCpntRenderUiToTexture::s_pMetaClass;
}

bool qCEntityCpntRenderUiToTextureSettings::Serialize(qISerializer& s)
{
    // The order of the chain is the stored layout, and the first field that fails stops the rest.
    return qIEntityCpntSettings::Serialize(s) && s.SerializeUInt(m_uWidth, "") && s.SerializeUInt(m_uHeight, "") &&
           s.SerializeString(m_sWindowName, "") && m_oUiLevel.Serialize(s);
}

void qCEntityCpntRenderUiToTextureSettings::AcquireUiLevel(qCSceneLevelSet* levels)
{
    AcquireHeldUiLevel(levels, m_oUiLevel, m_pUiLevelRecord, m_pHeldBy);
}

void qCEntityCpntRenderUiToTextureSettings::ReleaseUiLevel(qCSceneLevelSet* levels)
{
    ReleaseHeldUiLevel(levels, m_pUiLevelRecord, m_pHeldBy);
}

void qCEntityCpntRenderUiToTextureSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    AcquireUiLevel(GetOwnersLevelSet(owner));
}

void qCEntityCpntRenderUiToTextureSettings::UnloadResources()
{
    // The level goes back to the set recorded when it was acquired, so the owner is not needed
    // here.
    ReleaseUiLevel(m_pHeldBy);
    qIEntityCpntSettings::UnloadResources();
}

void qCEntityCpntRenderUiToTextureSettings::Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner)
{
    qIEntityCpntSettings::Check(pass, report, owner);
    qCTString<> error;
    // Only pass 0 looks at the file, so further passes do not repeat the warning.
    if (pass != 0 || m_oUiLevel.CheckFileExists(error))
        return;
    qCTString<qChar> message;
    FormatText(message, "{} : {}", GetEntityCpntMessagePath(*this, owner), qCTString<qChar>(error.CStr()));
    report.AddWarning(message, this);
}

// ---------------------------------------------------------------------------------------------
// Component

qCEntityCpntRenderUiToTexture::~qCEntityCpntRenderUiToTexture()
{
    // Must come first: a call left in the pipeline would run on a destroyed component.
    CancelRequest();
    if (m_pRenderTarget && m_pRenderTarget->HasApiObject() && qIRenderModule::HasInstance())
        m_pRenderTarget->ReleaseApiObject();
}

void qCEntityCpntRenderUiToTexture::Init(qCEntity* entity)
{
    qIEntityCpnt::Init(entity);
    const qCEntityCpntRenderUiToTextureSettings* settings = GetRenderSettings();
    // Without settings the target still gets a usable size, equal to the settings' own defaults,
    // but LoadWindows then loads nothing.
    const u32 w = settings ? settings->m_uWidth : 512u;
    const u32 h = settings ? settings->m_uHeight : 512u;
    m_pRenderTarget = CreateDynamicRenderTarget();
    if (m_pRenderTarget)
    {
        // Size, framebuffer flag and colour texture are all set inside one edit, so that they are
        // in place when EndEdit builds from them.
        m_pRenderTarget->BeginEdit();
        m_pRenderTarget->m_uWidth = w;
        m_pRenderTarget->m_uHeight = h;
        m_pRenderTarget->m_bUsesFramebuffer = true;
        m_pRenderTarget->CreateColorTexture(TextureFormat_RGBA8, 0);
        // With a render module the end of the edit makes the framebuffer.
        if (qIRenderModule::HasInstance())
            m_pRenderTarget->m_iHasApiObject = 1;
        m_pRenderTarget->EndEdit();
    }
    if (qIRenderModule::HasInstance() && m_pRenderTarget && !m_pRenderView)
        m_pRenderView = qIRenderModule::GetInstance()->CreateRenderView(m_pRenderTarget);
    // The desktop is passed as its own root and sized before LoadWindows, which hangs the tree
    // under it.
    qCUIWindow::SetRoot(&m_oRoot, &m_oRoot);
    m_oRoot.SetSize(i32(w), i32(h));
    LoadWindows();
}

void qCEntityCpntRenderUiToTexture::Uninit()
{
    // Teardown runs from user to used: the pending call, the windows, their root, then the view.
    // The render target is not released here; the destructor does that.
    CancelRequest();
    UnloadWindows();
    m_oRoot.Close();
    if (m_pRenderView && qIRenderModule::HasInstance())
        qIRenderModule::GetInstance()->DestroyRenderView(m_pRenderView);
    // Init creates a view only when this is null, so clearing it lets a later Init make a new one.
    m_pRenderView = nullptr;
    qIEntityCpnt::Uninit();
}

void qCEntityCpntRenderUiToTexture::LoadWindows()
{
    const qCEntityCpntRenderUiToTextureSettings* settings = GetRenderSettings();
    if (!settings || settings->m_oUiLevel.IsEmpty() || !m_pEntity || m_oHolder.IsLoaded())
        return;
    // The tree gets the same area as the root and the target: the default settings give {0, 0,
    // 512, 512}.
    const qSUIRect rect = {0, 0, i32(settings->m_uWidth), i32(settings->m_uHeight)};
    // When loading succeeds but no window name is set, the children keep the visibility they were
    // loaded with.
    if (!m_oHolder.Load(dynamic_cast<qCGameScene*>(m_pEntity->GetScene()), settings->m_oUiLevel, &m_oRoot, rect) ||
        settings->m_sWindowName.IsEmpty() || !m_oHolder.GetWindow())
        return;
    ShowOnlyChildNamed(*m_oHolder.GetWindow(), settings->m_sWindowName);
}

void qCEntityCpntRenderUiToTexture::ShowOnlyChildNamed(qCUIWindow& root, const qCTString<>& name)
{
    // Names are compared for equality, so children sharing the name all show, and if none matches
    // the whole set is hidden.
    root.VisitDescendants([&](qCUIWindow* child) {
        child->Show(child->GetName() == name, true);
        return 1u; // direct children only
    });
}

void qCEntityCpntRenderUiToTexture::UnloadWindows()
{
    if (m_oHolder.IsLoaded())
        m_oHolder.Unload();
}

qCEntityValueListeners* qCEntityCpntRenderUiToTexture::GetValueListeners(u32 valueId)
{
    if (valueId == kTextureValueId)
        return &m_oTextureListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}

void qCEntityCpntRenderUiToTexture::OnActivate()
{
    qCRenderPipeline* pipeline = GetMainViewPipeline();
    // Several activations before the frame starts still give one rendering. Without a main
    // pipeline this activation draws and publishes nothing.
    if (!pipeline || m_pPendingIn)
        return;
    pipeline->AddDeferredCall(&RenderRequest, this);
    m_pPendingIn = pipeline;
}

void qCEntityCpntRenderUiToTexture::OnDeactivate()
{
    CancelRequest();
}

void qCEntityCpntRenderUiToTexture::CancelRequest()
{
    // A pipeline that is no longer the main one may be gone: its request is only forgotten.
    if (m_pPendingIn && m_pPendingIn == GetMainViewPipeline())
        m_pPendingIn->RemoveDeferredCall(&RenderRequest, this);
    // Cleared in every case, so that the next activation can queue a call again.
    m_pPendingIn = nullptr;
}

void qCEntityCpntRenderUiToTexture::RenderRequest(void* cpnt)
{
    auto* self = static_cast<qCEntityCpntRenderUiToTexture*>(cpnt);
    // Cleared before drawing, so an activation set off by the publishing in Render can queue a new
    // call instead of being taken for a duplicate.
    self->m_pPendingIn = nullptr;
    self->Render();
}

void qCEntityCpntRenderUiToTexture::Render()
{
    if (!m_pRenderTarget)
        return;
    // Without a render module the drawing is skipped, yet the texture is still published below.
    if (qIRenderModule::HasInstance())
    {
        qIRenderModule* module = qIRenderModule::GetInstance();
        module->Begin2d(qCUInt2(m_pRenderTarget->m_uWidth, m_pRenderTarget->m_uHeight), m_pRenderTarget.Get());
        // Removes the picture of the previous activation; alpha 0 keeps the parts no window covers
        // see-through.
        module->Clear(qCColor(0.0f, 0.0f, 0.0f, 0.0f), true, false);
        m_oRoot.RenderRoot(m_pRenderTarget.Get(), nullptr, nullptr);
        module->End2d();
    }
    // This is the colour texture Init created, published after End2d so that listeners get it once
    // the drawing has been issued.
    const qCEntityValueUnionArg value(m_pRenderTarget->m_aColorTextures[0]);
    PublishEntityValue(m_oTextureListeners, value);
}
