// The render-UI-to-texture component: a window tree of a UI level, kept off the screen under a
// private root, drawn into a texture of the component's own once per activation and published as a
// Texture entity value.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "render/RenderTarget.h"
#include "resources/ResourceRef.h"
#include "ui/game_states/WindowDesc.h"
#include "ui/toolkit/UIManager.h"

class qCSceneLevelSet;
class qCLevelRecord;
class qCRenderPipeline;
class qCRenderView;

class qCEntityCpntRenderUiToTextureSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntRenderUiToTextureSettings, 340187546u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;

    qCEntityCpntRenderUiToTextureSettings() = default;
    ~qCEntityCpntRenderUiToTextureSettings() override;

    // Every stored version holds all four fields.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // The UI level is held from here to unloading, so that building the windows loads nothing.
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;
    // A UI level whose file is missing is a warning.
    void Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner) override;

    virtual void AcquireUiLevel(qCSceneLevelSet* levels);
    virtual void ReleaseUiLevel(qCSceneLevelSet* levels);

    u32 m_uWidth = 512;
    u32 m_uHeight = 512;
    qCTString<> m_sWindowName;
    qCResourceRef m_oUiLevel;
    qCLevelRecord* m_pUiLevelRecord = nullptr;

private:
    qCSceneLevelSet* m_pHeldBy = nullptr;
};

class qCEntityCpntRenderUiToTexture : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntRenderUiToTexture, 340187547u)

public:
    static constexpr u32 kTextureValueId = 340187541u;

    qCEntityCpntRenderUiToTexture() = default;
    qCEntityCpntRenderUiToTexture(const qCEntityCpntRenderUiToTexture&) = delete;
    // Takes back a rendering still pending.
    ~qCEntityCpntRenderUiToTexture() override;

    // A new RGBA8 target of the settings' size, its render view, the private root at that size,
    // then the windows.
    void Init(qCEntity* entity) override;
    void Uninit() override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // One rendering at the start of the main pipeline's next frame.
    void OnActivate() override;
    // A rendering that has not run yet is taken back.
    void OnDeactivate() override;

    // The UI level's tree under the private root; with a window name, only that child of the
    // loaded root shows.
    virtual void LoadWindows();
    virtual void UnloadWindows();
    // Each direct child of root shows at once when its name is name, else hides at once.
    static void ShowOnlyChildNamed(qCUIWindow& root, const qCTString<>& name);

    // Draws the tree into the target (cleared to transparent black) and publishes its texture.
    void Render();

    const qCEntityCpntRenderUiToTextureSettings* GetRenderSettings() const
    {
        return static_cast<const qCEntityCpntRenderUiToTextureSettings*>(m_pSettings);
    }
    qCUIDesktop& GetRoot() { return m_oRoot; }
    const qC2dWindowDescHolder& GetHolder() const { return m_oHolder; }
    const qCRenderTargetPtr& GetRenderTarget() const { return m_pRenderTarget; }
    bool IsRenderPending() const { return m_pPendingIn != nullptr; }

protected:
    qC2dWindowDescHolder m_oHolder;

private:
    static void RenderRequest(void* cpnt);
    void CancelRequest();

    qCRenderTargetPtr m_pRenderTarget;
    qCUIDesktop m_oRoot;
    qCRenderView* m_pRenderView = nullptr;
    qCEntityValueListeners m_oTextureListeners;
    // The pipeline the pending request went to; null when none is pending.
    qCRenderPipeline* m_pPendingIn = nullptr;
};
