// Auto-pop states show something for a while and close themselves: when their show sequence has
// run out or, after an optional minimum time, when the player presses a skip key. The description
// and picture states show their content over a full-screen background with a fade-in, a display
// time and a fade-out; the cursor hides while they are active.
#pragma once

#include "game_framework/GameState.h"
#include "kernel/containers/Vector.h"
#include "render/Texture.h"
#include "ui/AutoPopDesc.h"

class qCUIPicture;
class qCUIWindow;

class qIAutoPopGs : public qIGameState
{
    Q_META_CLASS(qIAutoPopGs, 138715761u)

public:
    using SkipCallback = bool (*)(void* user, const qSTime& time);

    // Escape, Return, Space, the left mouse button, the first pad's buttons 0 to 3 and Start.
    static constexpr u32 kDefaultSkipKeys[9] = {73, 74, 78, 85, 94, 95, 96, 97, 103};

    qIAutoPopGs();

    // Stores the enter time; registers no key actions.
    void Enter(const qSTime& time) override;
    void Update(const qSTime& time) override { SkipStep(time); }
    virtual bool ShouldSkip(const qSTime& time);

    void SetSkipCallback(void* user, SkipCallback callback)
    {
        m_pSkipUser = user;
        m_pSkipCallback = callback;
    }

    qCTVector<u32> m_vSkipKeys;
    f32 m_fMinimumTime = 0.0f;

protected:
    // Marks the state closing on a skip; the entering frame tests nothing.
    void SkipStep(const qSTime& time);

    f32 m_fEnterTime = 0.0f;
    bool m_bFirstFrame = false;

private:
    void* m_pSkipUser = nullptr;
    SkipCallback m_pSkipCallback = nullptr;
};

// The shown part of the two concrete states: a background over the whole tool UI root, a content
// window faded in, held and faded out.
class qCAutoPopShownGs : public qIAutoPopGs
{
public:
    static constexpr f32 kMinDuration = 1e-7f;

    qCAutoPopShownGs() { m_eCursorMode = CursorHide; }
    ~qCAutoPopShownGs() override;

    void Update(const qSTime& time) override;
    void Leave(const qSTime& time) override;

    qCUIWindow* GetContent() const { return m_pContent; }
    qCUIPicture* GetBackground() const { return m_pBackground; }

protected:
    // The background under the tool UI root; false without a root.
    bool CreateBackground();
    // The content starts transparent, showing with its fade.
    void StartContent(qCUIWindow* content);
    void DeleteBackground();
    virtual f32 GetFadeInTime() const = 0;
    virtual f32 GetDisplayTime() const = 0;
    virtual f32 GetFadeOutTime() const = 0;

    qCUIPicture* m_pBackground = nullptr;
    qCUIWindow* m_pContent = nullptr;
    f32 m_fFadeInElapsed = 0.0f;
    f32 m_fDisplayElapsed = 0.0f;
    f32 m_fFadeOutElapsed = 0.0f;
};

class qCAutoPopDescGs : public qCAutoPopShownGs
{
    Q_META_CLASS(qCAutoPopDescGs, 152619436u)

public:
    void Enter(const qSTime& time) override;

    qSAutoPopDescData m_oData;

protected:
    f32 GetFadeInTime() const override { return m_oData.m_fFadeInTime; }
    f32 GetDisplayTime() const override { return m_oData.m_fDisplayTime; }
    f32 GetFadeOutTime() const override { return m_oData.m_fFadeOutTime; }
};

class qCAutoPopPictureGs : public qCAutoPopShownGs
{
    Q_META_CLASS(qCAutoPopPictureGs, 152619491u)

public:
    static constexpr f32 kOwnRatio = -3.4028235e38f;

    void Enter(const qSTime& time) override;
    void Leave(const qSTime& time) override;

    void SetAspectRatio(f32 ratio) { m_fAspectRatio = ratio; }
    void SetFadeInTime(f32 seconds) { m_fFadeInTime = seconds; }
    void SetDisplayTime(f32 seconds) { m_fDisplayTime = seconds; }
    void SetFadeOutTime(f32 seconds) { m_fFadeOutTime = seconds; }

    f32 m_fAspectRatio = kOwnRatio;
    f32 m_fFadeInTime = 1.0f;
    f32 m_fDisplayTime = 1.0f;
    f32 m_fFadeOutTime = 1.0f;
    qCTextureRef m_oPicture;

protected:
    f32 GetFadeInTime() const override { return m_fFadeInTime; }
    f32 GetDisplayTime() const override { return m_fDisplayTime; }
    f32 GetFadeOutTime() const override { return m_fFadeOutTime; }
};
