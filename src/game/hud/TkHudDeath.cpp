// TkHud.h: the death screen: an iris closing on the dying player character, then the death frame
// waiting for the respawn action; a death in a dead zone shows the frame at once.
#include "game/hud/TkHud.h"

#include "entity/Entity.h"
#include "game/core/TkGame.h"
#include "game/core/TkGameScene.h"
#include "game/core/TkInputActions.h"
#include "game/core/TkInputSceneContext.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/InputKeyAction.h"
#include "maths/Matrix.h"
#include "render/Camera.h"
#include "ui/game_states/GameUiDesktop.h"
#include "ui/LocalText.h"
#include "ui/toolkit/UILabel.h"
#include "ui/toolkit/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

// Drives the death screen from one per-frame entry, DeathScreenUpdate, which gets a countdown in
// deathTime. The first update with the player found records the start time and an end scale from
// the camera distance. Later updates shrink the iris around the player's projected position until
// the countdown reaches zero. While deathTime lies strictly between -1 and 0 the frame is up and
// the respawn action is read. ResetDeathScreen rearms the shared state, so it has to run between
// two deaths; hiding through an inactive update and respawning both do this.
f32 qCTkHud::IrisEndScale(f32 cameraDistance)
{
    // Distance 1 or less gives e = 0 and scale 1.08, distance 14 or more gives 1.04, and 7.5 gives
    // e = 0.5 and 1.06.
    const f32 e = std::clamp((cameraDistance - 1.0f) / 13.0f, 0.0f, 1.0f);
    return (1.0f - e) * 1.08f + e * 1.04f;
}

qCUInt2 qCTkHud::GetIrisViewSize() const
{
    // The parent size stands in until the desktop has a rectangle with both sides positive; one
    // empty side rejects the whole rectangle.
    i32 w = m_iParentWidth, h = m_iParentHeight;
    if (m_pDesktop && m_pDesktop->GetRect().m_iWidth > 0 && m_pDesktop->GetRect().m_iHeight > 0)
    {
        w = m_pDesktop->GetRect().m_iWidth;
        h = m_pDesktop->GetRect().m_iHeight;
    }
    // Each side is at least 1, so the projection built from this size never sees a zero width or
    // height.
    return qCUInt2(u32(w > 0 ? w : 1), u32(h > 0 ? h : 1));
}

// Projects a world point to pixels and tells whether the iris can be centred there. With a parent,
// x and y come out relative to that window, taken as centred in the view. On the early return x
// and y keep their old values.
bool qCTkHud::IrisScreenPoint(const qCVec3& p, const qCMatrix4& viewProj, f32 w, f32 h, const qCUIWindow* parent, f32& x,
                              f32& y)
{
    // Row vectors: clip = p.x row 0 + p.y row 1 + p.z row 2 + row 3.
    f32 clip[4];
    for (u32 c = 0; c < 4; ++c)
        clip[c] =
            p.m_fX * viewProj.m_af[0][c] + p.m_fY * viewProj.m_af[1][c] + p.m_fZ * viewProj.m_af[2][c] + viewProj.m_af[3][c];
    // A point at or behind the eye plane has no valid perspective divide, so it counts as off
    // screen.
    if (clip[3] <= 0.0f)
        return false;
    x = (clip[0] / clip[3] * 0.5f + 0.5f) * w;
    // Clip y grows upwards and pixel y downwards, hence the flip: clip 1 lands on 0 and clip -1 on
    // h.
    y = (0.5f - clip[1] / clip[3] * 0.5f) * h;
    // Clip depth runs -1 to 1 here: as 0 to 1.
    const f32 depth = clip[2] / clip[3] * 0.5f + 0.5f;
    if (parent)
    {
        // Half the size difference moves the origin to the parent's corner: in a view 1920 wide
        // with a parent of 1600, x drops by 160. Both subtractions need the view size, so w and h
        // are overwritten only afterwards.
        x -= (w - f32(parent->m_iWidth)) * 0.5f;
        y -= (h - f32(parent->m_iHeight)) * 0.5f;
        w = f32(parent->m_iWidth);
        h = f32(parent->m_iHeight);
    }
    return depth >= 0.6f && x >= 0.0f && x <= w && y >= 0.0f && y <= h;
}

// Runs linearly from 2.0 at startTime down to endScale at zero. With endScale 1.06, half the time
// left gives 0.94 * 0.5 + 1.06 = 1.53.
f32 qCTkHud::IrisScale(f32 deathTime, f32 startTime, f32 endScale)
{
    // Written as a negation so that NaN is caught along with zero and negative values before the
    // division.
    if (!(startTime > 0.0f))
        return endScale;
    return (2.0f - endScale) * std::clamp(deathTime / startTime, 0.0f, 1.0f) + endScale;
}

void qCTkHud::ResetDeathScreen()
{
    m_bDeathTextsReady = false;
    m_fIrisEndScale = 1.08f;
    m_bIrisStart = true;
}

void qCTkHud::RespawnPlayer()
{
    if (auto* scene = dynamic_cast<qCTkGameScene*>(m_pScene))
        scene->Respawn();
    ResetDeathScreen();
}

void qCTkHud::ShowDeathScreen(bool show)
{
    if (show)
    {
        ShowDeathFrame();
        RespawnOnAction();
    }
    else
        HideDeathScreen();
    ResetDeathScreen();
}

// Clears the flag as well as the windows, so the next ShowDeathFrame logs again.
void qCTkHud::HideDeathScreen()
{
    m_bDeathFrameShown = false;
    for (EWindow window : {W_DeathScreenFrame, W_GameOverCircle, W_GameOverMorvask})
        if (m_apWindows[window])
            m_apWindows[window]->Show(false, true);
}

void qCTkHud::ShowDeathFrame()
{
    // The flag limits only the log line; the window is requested on every call, since updates may
    // repeat this each frame.
    if (!m_bDeathFrameShown)
        qLogInfo("HUD: death screen shown");
    m_bDeathFrameShown = true;
    ShowIfChanged(m_apWindows[W_DeathScreenFrame], true, false);
}

bool qCTkHud::RespawnOnAction()
{
    auto* scene = dynamic_cast<qCTkGameScene*>(m_pScene);
    qCTkInputSceneContext* input = scene ? scene->GetInputSceneContext() : nullptr;
    qCInputKeyAction* respawn = input ? input->GetAction(qSTkInputActions::Respawn) : nullptr;
    if (!respawn || !respawn->IsJustStroke())
        return false;
    // The stroke is consumed before the respawn runs, so the scene restarts with this key press
    // already used up.
    respawn->ConsumeKeys();
    RespawnPlayer();
    return true;
}

void qCTkHud::SetUpDeathTexts()
{
    // Set before the lookups, so a missing game or text is not retried on every update of the same
    // death.
    m_bDeathTextsReady = true;
    m_vGameOverTexts.Clear();
    auto* game = dynamic_cast<qCTkGame*>(m_pGame);
    if (!game)
        return;
    qCTVector<u32> hints;
    game->CollectGameOverHints(hints);
    ShowGameOverText(game->GetTextTable(qCTkGame::TextGameOver).Get(), hints, u32(std::rand()),
                     game->GetCommonTextByKey("MenuText_Respawn"_qs));
}

void qCTkHud::ShowGameOverText(const qCLocalText* text, const qCTVector<u32>& hints, u32 choice,
                               const qCTString<>& respawn)
{
    m_vGameOverTexts = hints;
    if (!text || m_vGameOverTexts.IsEmpty())
        return;
    // The random choice is folded into the list here: 17 with five hints picks index 2. The empty
    // list was rejected above, which keeps the modulo valid.
    m_uGameOverText = choice % m_vGameOverTexts.GetCount();
    const u32 sentence = m_vGameOverTexts[m_uGameOverText];
    if (sentence >= text->GetSentenceCount())
        return;
    m_sGameOverTextId = text->GetId(sentence);
    qLogInfo("HUD: game-over text %s", m_sGameOverTextId.CStr());
    // The chosen index and id are kept even without a loaded UI; only the widget writes are
    // skipped.
    if (!IsUiLoaded())
        return;
    WriteText(FindIn("DEATH_SCREEN_FRAME", "LABEL_GAME_OVER"), text->GetSentence(sentence));
    WriteText(m_apWindows[W_DeathLabel], respawn);
    // "Hint_<region>_<character>...": the third field names the character shown.
    const std::string id(m_sGameOverTextId.CStr());
    const size_t first = id.find('_');
    const size_t second = first == std::string::npos ? first : id.find('_', first + 1);
    std::string key;
    // For "Hint_A_Bob_3" the separators are at 4, 6 and 10, so three characters from 7 give "Bob".
    // Without a third separator the count becomes huge and substr stops at the end of the id. With
    // fewer than two separators the key stays empty.
    if (second != std::string::npos)
        key = id.substr(second + 1, id.find('_', second + 1) - second - 1);
    SetCharacterIcon(static_cast<qCUIPicture*>(FindIn("DEATH_SCREEN_FRAME", "DEATH_PICTURE")), qCTString<>(key.c_str()),
                     FindIn("TEMPLATE_DATA", "GAMEOVER_ICON_FRAME"));
}

void qCTkHud::DeathScreenUpdate(f32 deathTime, bool active, bool deadZone)
{
    if (!m_bDeathTextsReady)
        SetUpDeathTexts();
    if (!active)
    {
        HideDeathScreen();
        ResetDeathScreen();
        return;
    }
    const bool prompt = deathTime > -1.0f && deathTime < 0.0f;
    // A dead zone skips the iris entirely and leaves m_bIrisStart untouched.
    if (deadZone)
    {
        ShowDeathFrame();
        if (prompt)
            RespawnOnAction();
        return;
    }
    auto* scene = dynamic_cast<qCTkGameScene*>(m_pScene);
    auto* game = dynamic_cast<qCTkGame*>(m_pGame);
    const qCEntity* player = scene ? scene->GetPlayerEntity() : nullptr;
    qCUIWindow* iris = m_apWindows[W_GameOverCircle];
    bool onScreen = false;
    f32 x = 0.0f, y = 0.0f;
    if (player && game)
    {
        const qCVec3 p = player->GetPosition();
        const qCCamera& camera = game->IsFreeCameraFirstView() ? game->GetFreeCamera() : game->GetGameCamera();
        // Start time and end scale are sampled once and then held, so camera movement during the
        // closing shifts the iris but does not change its final size.
        if (m_bIrisStart)
        {
            m_fIrisStartTime = deathTime;
            m_bIrisStart = false;
            m_fIrisEndScale = IrisEndScale(p.GetDistance(camera.m_v3Eye));
        }
        const qCUInt2 size = GetIrisViewSize();
        qCMatrix4 viewProj;
        camera.GetViewProjMatrix(size, viewProj);
        onScreen = IrisScreenPoint(p, viewProj, f32(size.m_uX), f32(size.m_uY), iris ? iris->GetParent() : nullptr, x, y);
    }
    // A missing player or game leaves onScreen false, so the frame also appears when there is
    // nothing to centre the iris on.
    if (!onScreen || prompt)
    {
        ShowDeathFrame();
        if (prompt)
            RespawnOnAction();
        return;
    }
    if (deathTime > 0.0f && iris)
    {
        const f32 m = IrisScale(deathTime, m_fIrisStartTime, m_fIrisEndScale);
        iris->Show(true, true);
        const i32 width = i32(std::lround(f32(m_iIrisWidth) * m));
        const i32 height = i32(std::lround(f32(m_iIrisHeight) * m));
        iris->SetSize(width, height);
        // Centred using the rounded size: width 1500 around x = 800 puts the left edge at 50. The
        // coordinates are already relative to the iris's parent.
        iris->SetPosition(i32(std::lround(x - f32(width) * 0.5f)), i32(std::lround(y - f32(height) * 0.5f)));
    }
}
