// Cinematic blocs that cover the screen while they play: letterbox bars above and below the
// picture, and full-screen pictures that fade the scene out, in, or out and back in. Their
// windows live in the UI desktop's root window or a layer of the game UI desktop.
#pragma once

#include "game_framework/CineBloc.h"
#include "kernel/color/Color.h"
#include "render/Texture.h"
#include "resources/ResourceRef.h"

class qCUIWindow;
class qCUIPicture;

// The window a screen bloc of this cinematic puts its windows in: the game UI desktop's window of
// layer (none: 0x80000000), else the UI desktop's root window. Null, logged once at Debug, when
// there is neither.
qCUIWindow* FindCineUiParent(const qICineBloc& bloc, i32 layer);
// The UI layer the bloc's scene names (none without a scene).
i32 GetCineSceneUiLayer(const qICineBloc& bloc);
// A picture child of parent showing texture; null without a parent.
qCUIPicture* CreateCinePicture(qCUIWindow* parent, const qCTexturePtr& texture);

class qCCineBlocBlackBars : public qICineBloc
{
    Q_META_CLASS(qCCineBlocBlackBars, 0x072D7A61u)

public:
    static constexpr u16 kVersionMinor = 2;

    qCCineBlocBlackBars() = default;
    qCCineBlocBlackBars(const qCCineBlocBlackBars& other);
    qCCineBlocBlackBars& operator=(const qCCineBlocBlackBars&) = delete;
    ~qCCineBlocBlackBars() override;

    // The base, duration, fade-in, aspect; the behind flag from 1.1, the fade-out from 1.2.
    bool Serialize(qISerializer& s) override;
    bool HasDuration() const override { return true; }
    f32 GetDuration() const override { return m_fDuration; }
    void SetDuration(f32 duration) override { m_fDuration = duration; }
    void GetDisplayCurve(qCTVector<qCVec2>& points) const override;
    void OnStart(const qSTime& time) override;
    void OnUpdate(const qSTime& time) override;
    void OnStop(const qSTime& time) override;
    virtual void SetFadeDuration(f32 duration) { m_fFadeDurationIn = m_fFadeDurationOut = duration; }

    // Sizes both bars for the aspect in their parent; behind: drawn under the parent's other windows.
    void UpdateBars(f32 aspect, bool behind);
    // The bar height in a parent of width by height for the aspect.
    static i32 ComputeBarHeight(i32 width, i32 height, f32 aspect);
    f32 GetOpacityAt(f32 t) const;
    static void _RegisterMembers(qIMetaClass* meta);

    f32 m_fFadeDurationIn = 0.5f;
    f32 m_fFadeDurationOut = 0.5f;
    f32 m_fDuration = 5.0f;
    f32 m_fAspectRatio = 2.35f;
    bool m_bBehindAllWindows = true;
    qCUIWindow* m_pTopBar = nullptr;
    qCUIWindow* m_pBottomBar = nullptr;

private:
    void DeleteBars();
};

// A coloured picture window made at activation, shown over the span.
class qIPictureDurationCineBloc : public qIDurationCineBloc
{
    Q_META_CLASS(qIPictureDurationCineBloc, 0x01391CFEu)

public:
    static constexpr u16 kVersionMinor = 3;
    static constexpr u32 kLoadFlags = 0x81;

    explicit qIPictureDurationCineBloc(f32 duration) : qIDurationCineBloc(duration) {}
    // Every stored member and the load flags; no window.
    qIPictureDurationCineBloc(const qIPictureDurationCineBloc& other);
    qIPictureDurationCineBloc& operator=(const qIPictureDurationCineBloc&) = delete;
    ~qIPictureDurationCineBloc() override;

    // The duration bloc, the texture; hold from 1.1, colour from 1.2, layer choice from 1.3.
    bool Serialize(qISerializer& s) override;
    void Activate() override;
    void Deactivate() override;
    void OnStart(const qSTime& time) override;
    void OnStop(const qSTime& time) override;
    // Replaces the picture, also while playing.
    virtual void SetPicture(const qCTResourceRef<qCTexture>& texture);

    qCUIWindow* GetWindow() const;
    f32 GetOpacity() const;

    bool m_bUseLayer = false;
    i32 m_iLayer = -1;
    qCTResourceRef<qCTexture> m_rrTexture;
    f32 m_fHoldDuration = 0.0f;
    qCColor m_oColor{1.0f, 1.0f, 1.0f, 1.0f};
    u32 m_uLoadFlags = kLoadFlags;

protected:
    // Position 0 and the parent's client size.
    void FillScreen();
    void SetWindowOpacity(f32 opacity);

    qCUIPicture* m_pWindow = nullptr;

private:
    void DeleteWindow();
};

class qCPictureCineBlocFadeIn : public qIPictureDurationCineBloc
{
    Q_META_CLASS(qCPictureCineBlocFadeIn, 0x06A2CA1Eu)

public:
    qCPictureCineBlocFadeIn() : qIPictureDurationCineBloc(1.0f) {}
    qCPictureCineBlocFadeIn(const qCPictureCineBlocFadeIn&) = default;

    void SetPicture(const qCTResourceRef<qCTexture>& texture) override;
    void GetDisplayCurve(qCTVector<qCVec2>& points) const override;
    void OnStart(const qSTime& time) override;
    void OnUpdate(const qSTime& time) override;
    // Opaque for the hold, then fading away to the end.
    f32 GetOpacityAt(f32 t) const;
};

class qCPictureCineBlocFadeOut : public qIPictureDurationCineBloc
{
    Q_META_CLASS(qCPictureCineBlocFadeOut, 0x06A2CA1Fu)

public:
    qCPictureCineBlocFadeOut() : qIPictureDurationCineBloc(1.0f) {}
    qCPictureCineBlocFadeOut(const qCPictureCineBlocFadeOut&) = default;

    void SetPicture(const qCTResourceRef<qCTexture>& texture) override;
    void GetDisplayCurve(qCTVector<qCVec2>& points) const override;
    void OnStart(const qSTime& time) override;
    void OnUpdate(const qSTime& time) override;
    // Appearing over the span less the hold, opaque for the hold at the end.
    f32 GetOpacityAt(f32 t) const;
};

class qCPictureCineBlocFadeOutIn : public qIPictureDurationCineBloc
{
    Q_META_CLASS(qCPictureCineBlocFadeOutIn, 0x12113D13u)

public:
    qCPictureCineBlocFadeOutIn() : qIPictureDurationCineBloc(1.0f) {}
    qCPictureCineBlocFadeOutIn(const qCPictureCineBlocFadeOutIn&) = default;

    // The picture part, then the two fade durations.
    bool Serialize(qISerializer& s) override;
    void SetPicture(const qCTResourceRef<qCTexture>& texture) override;
    void GetDisplayCurve(qCTVector<qCVec2>& points) const override;
    void OnStart(const qSTime& time) override;
    void OnUpdate(const qSTime& time) override;
    f32 GetOpacityAt(f32 t) const;

    f32 m_fFadeOutDuration = 1.0f;
    f32 m_fFadeInDuration = 1.0f;
};
