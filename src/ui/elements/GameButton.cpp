/*
 * Runs a button as a state machine of Standard, Hovered, Pressed, Active and Disabled, and draws
 * the background, overlay and text of the current state. Mouse events, presses and most focus
 * changes go through SetState, which decides whether the change is allowed, lets ApplyState store
 * it and start its animation, then plays sounds, fires events and runs actions. Enabling,
 * disabling and focus given by code call ApplyState directly and so skip those checks and sounds.
 * UpdateSprite, called from the root desktop's update list, advances the sheet animation, and
 * DrawContent picks the frame from the time reached.
 */
#include "ui/elements/GameButton.h"

#include "audio_video/audio/SoundDesc.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/text/Unicode.h"
#include "meta/MetaClass.h"
#include "render/Font.h"
#include "render/TextLayout.h"
#include "ui/toolkit/UIDrawer.h"
#include "ui/toolkit/UIManager.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillStateAnim(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Game Button State Anim"_qs);
    metaClass->SetVersion(qCUIGameButtonStateAnim::kVersionMajor, qCUIGameButtonStateAnim::kVersionMinor);
}
void FillAction(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Game Button Action"_qs);
    metaClass->SetVersion(1, 0);
}
void FillGameButton(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 0);
}

// The states from which a click or Press may activate the button; Active and Disabled are handled
// apart by the callers.
bool IsPlainState(i32 state)
{
    return state == qSUIGameButtonState::Standard || state == qSUIGameButtonState::Hovered ||
           state == qSUIGameButtonState::Pressed;
}

// Corners run top left, top right, bottom right, bottom left; the sheet cell in DrawContent uses
// the same order.
constexpr f32 kWholeTexture[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

bool HasPixels(const qCTexturePtr& texture)
{
    return texture && texture->HasSize() && texture->GetWidth() > 0 && texture->GetHeight() > 0;
}

qCColor Faded(qCColor colour, f32 alpha)
{
    colour.m_fA *= alpha;
    return colour;
}

// A box of the button: offset and size when the size is set, else the whole client area.
qSUIRect BoxOf(const qSUIRect& client, const i32 (&offset)[2], const i32 (&size)[2])
{
    // Only two zeros mean unset: a size of {0, 20} is taken as given and makes a box of no width.
    if (size[0] == 0 && size[1] == 0)
        return client;
    return {client.m_iX + offset[0], client.m_iY + offset[1], size[0], size[1]};
}
} // namespace

bool qCUIGameButtonStateAnim::Serialize(qISerializer& s)
{
    // The animation name exists from minor 1 on. Saving uses the current version and so writes it;
    // reading minor 0 leaves the name unchanged.
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!s.SerializeBool(m_bSpriteSheet, "") || !s.SerializeUInt(m_uColumns, "") || !s.SerializeUInt(m_uRows, "") ||
        !s.SerializeUInt(m_uLoopFrame, "") || !s.SerializeFloat(m_fFps, ""))
        return false;
    return minor < 1 || s.SerializeString(m_sElementAnimName, "");
}

bool qIUIGameButtonAction::Serialize(qISerializer& s)
{
    return s.SerializeUInt(m_uTriggerState, "");
}

void qCUIGameButton::DrawContent(qCUiDrawer& drawer)
{
    // ApplyState stores a state outside the range as it is, so it is clamped here before it
    // indexes the per-state arrays.
    const i32 state = std::clamp(m_iState, 0, qSUIGameButtonState::Count - 1);
    const f32 alpha = GetGlobalAlpha();
    const qSUIRect client = {drawer.m_oOrigin.m_iX, drawer.m_oOrigin.m_iY, m_iWidth - m_iMarginLeft - m_iMarginRight,
                             m_iHeight - m_iMarginTop - m_iMarginBottom};
    if (const qCTexturePtr& background = m_aBackground[state]; HasPixels(background))
    {
        const qCColor colour = Faded(m_aBackgroundColor[state], alpha);
        if (!m_oSprite.m_bPlaying)
            drawer.UiDrawQuad(background, kWholeTexture, client, colour);
        else if (m_oSprite.m_fFps != 0.0f && m_oSprite.m_uColumns != 0 && m_oSprite.m_uRows != 0)
        {
            // Cells are numbered row by row: with 4 columns, frame 5 is column 1 of row 1. The
            // cell size is a whole number of texels, so a texture 130 wide gives cells of 32 and
            // leaves the last 2 texels unused. The check above keeps columns and rows from being
            // zero divisors.
            const u32 frame = m_oSprite.GetFrame();
            const u32 w = background->GetWidth();
            const u32 h = background->GetHeight();
            const f32 cellW = f32(w / m_oSprite.m_uColumns);
            const f32 cellH = f32(h / m_oSprite.m_uRows);
            const f32 left = f32(frame % m_oSprite.m_uColumns) * cellW / f32(w);
            const f32 top = f32(frame / m_oSprite.m_uColumns) * cellH / f32(h);
            const f32 right = left + cellW / f32(w);
            const f32 bottom = top + cellH / f32(h);
            const f32 cell[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
            drawer.UiDrawQuad(background, cell, client, colour);
        }
        // Pressed and Active share the Hovered overlay unless they have their own.
        const qCTexturePtr* overlay = &m_aOverlay[state];
        // Only a missing overlay is replaced, not one that is set but has no pixels. The borrowed
        // picture is still tinted with the colour of the button's own state. All of this sits
        // inside the background branch, so without a background no overlay is drawn.
        if (!*overlay && (state == qSUIGameButtonState::Pressed || state == qSUIGameButtonState::Active))
            overlay = &m_aOverlay[qSUIGameButtonState::Hovered];
        if (HasPixels(*overlay))
            drawer.UiDrawQuad(*overlay, kWholeTexture, BoxOf(client, m_aiOverlayOffset, m_aiOverlaySize),
                              Faded(m_aOverlayColor[state], alpha));
    }

    qCTString<> text = GetText();
    const qCFont* font = GetFontSettings().Get();
    // The line height divides the font size below, so a font that reports 0 draws nothing.
    if (text.IsEmpty() || !font || font->GetLineHeight() == 0)
        return;
    // Capitals have other widths, so the text is converted before it is measured.
    if (m_bUpperCase)
        MakeUpper(text);
    const qSUIRect box = BoxOf(client, m_aiTextOffset, m_aiTextSize);
    f32 scale = f32(m_iFontSize) / f32(font->GetLineHeight());
    const f32 width = MeasureTextWidth(*font, text.CStr(), scale);
    const f32 boxWidth = f32(box.m_iWidth);
    // 0 wraps at the box width, 1 only enlarges, 2 only shrinks, and higher values do both. With
    // text 200 wide in a box of 100, modes 2 and 3 halve the scale and mode 1 leaves it. The
    // numbering differs from qETextFitMode, where 0 is TextFit_None and 3 is TextFit_WrapToBox.
    if (m_uFitMode == 0)
    {
        qCTString<> wrapped;
        qCTString<qCharW> work;
        text = qCFont::WrapText(wrapped, *font, text, work, boxWidth, scale);
    }
    else if (width > 0.0f && (m_uFitMode > 2 || (m_uFitMode == 1 && boxWidth > width) ||
                              (m_uFitMode == 2 && width > boxWidth)))
        scale *= boxWidth / width;
    qSTextDrawStyle style;
    style.m_cColor = Faded(m_aTextColor[state], alpha);
    // Measuring and fitting use unscaled units; the drawer's own scale comes in only here.
    style.m_fSize = drawer.GetScale() * scale;
    style.m_fBoxWidth = boxWidth;
    style.m_eHorizontalAlign = m_uAlignH;
    style.m_eVerticalAlign = m_uAlignV;
    drawer.UiDrawText(text, box, qCFontPtr(const_cast<qCFont*>(font)), style);
}

u32 qCUIGameButton::SSprite::GetFrame() const
{
    const f32 frames = std::floor(m_fFps * m_fTime);
    // At 10 frames a second, 0.35 seconds give frame 3. The limit of 4.0e9 keeps the conversion
    // within u32, and a time that is not positive gives the first frame.
    const u32 frame = frames > 0.0f ? m_uFirst + u32(std::min(frames, 4.0e9f)) : m_uFirst;
    // The inner max keeps the bounds in order, as std::clamp needs, even if the last frame were
    // below the first.
    return std::clamp(frame, m_uFirst, std::max(m_uFirst, m_uLast));
}

qCUIGameButton::qCUIGameButton()
{
    SetMargins(0, 0, 0, 0);
    for (u32 i = 0; i < qSUIGameButtonState::Count; ++i)
        m_aBackgroundColor[i] = m_aOverlayColor[i] = m_aTextColor[i] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_oPress.m_bLeft = true;
    m_oPress.m_bRight = false;
    ApplyState(qSUIGameButtonState::Standard, true);
}

qCUIGameButton::~qCUIGameButton()
{
    // The update list and the navigable both hold this button by address, so both links must be
    // cut before it goes.
    if (m_pUpdateRoot)
        m_pUpdateRoot->m_vUpdates.RemoveMember<&qCUIGameButton::UpdateSprite>(this);
    Detach();
}

void qCUIGameButton::OnRootChanged(qCUIDesktop* oldRoot)
{
    qCUIWindow::OnRootChanged(oldRoot);
    qCUIDesktop* root = GetRoot();
    // m_pUpdateRoot remembers where the update is connected. An unchanged root returns here,
    // otherwise the button would be connected twice and its animation would run at double speed.
    if (root == m_pUpdateRoot)
        return;
    if (m_pUpdateRoot)
        m_pUpdateRoot->m_vUpdates.RemoveMember<&qCUIGameButton::UpdateSprite>(this);
    m_pUpdateRoot = root;
    if (root)
        root->m_vUpdates.ConnectMember<&qCUIGameButton::UpdateSprite>(this);
}

void qCUIGameButton::Detach()
{
    if (m_pNavigable)
        m_pNavigable->RemoveListener(this);
}

void qCUIGameButton::PlaySound(const qCSoundDesc* sound)
{
    // Once, at once, at full volume, on an instance of its own; the description (the style's)
    // keeps its last play time.
    if (sound)
        const_cast<qCSoundDesc*>(sound)->Play2d(0.0f, 0, 1.0f, nullptr);
}

void qCUIGameButton::SetState(i32 state)
{
    // A push button may leave Active even when it is not enabled in the tree: a handler run by the
    // activation may have disabled a parent, and the button would otherwise stay Active.
    const bool pushLeavingActive = m_iMode == qSUIGameButtonMode::Push && m_iState == qSUIGameButtonState::Active;
    if (!pushLeavingActive && !IsEnabledInTree())
        return;
    if (state == m_iState)
        return;
    // A locked button refuses Pressed silently and Active with the refused sound; hovering still
    // works.
    if (m_bLocked && state == qSUIGameButtonState::Pressed)
        return;
    if (m_bLocked && state == qSUIGameButtonState::Active)
    {
        PlaySound(m_pRefusedSound);
        return;
    }
    const i32 old = m_iState;
    ApplyState(state, false);
    // By now the new state is stored, so handlers of m_dDeactivated see it, and they run before
    // the new state's own events.
    if (old == qSUIGameButtonState::Active)
        Fire(m_dDeactivated);
    switch (state)
    {
    case qSUIGameButtonState::Active:
        PlaySound(m_pActivateSound);
        Fire(m_dActivated);
        RunActions(state);
        break;
    case qSUIGameButtonState::Hovered:
        // Coming back from Active, as a push button does after each mouse click, plays no hover
        // sound and runs no hover actions, but m_dHovered still fires.
        if (old != qSUIGameButtonState::Active)
        {
            PlaySound(m_pHoverSound);
            RunActions(state);
        }
        Fire(m_dHovered);
        break;
    case qSUIGameButtonState::Standard:
        Fire(m_dStandard);
        RunActions(state);
        break;
    case qSUIGameButtonState::Pressed:
        Fire(m_dPressed);
        RunActions(state);
        break;
    default:
        break;
    }
}

// Stores the state and starts its animation without checks, sounds or actions. m_dStateChanged
// fires only on a real change, while the animation restarts even when the state is the same. With
// startAtEnd a sheet begins on its last frame.
void qCUIGameButton::ApplyState(i32 state, bool startAtEnd)
{
    const bool changed = state != m_iState;
    m_iState = state;
    if (changed)
        m_dStateChanged.Invoke(this);
    if (state < 0 || state >= qSUIGameButtonState::Count)
    {
        m_oSprite.m_bPlaying = false;
        return;
    }
    const qCUIGameButtonStateAnim& anim = m_aStateAnims[state];
    if (!anim.m_sElementAnimName.IsEmpty())
        PlayAnimByName(anim.m_sElementAnimName, false);
    if (m_aBackground[state] && anim.m_bSpriteSheet)
    {
        m_oSprite.m_bPlaying = true;
        m_oSprite.m_fTime = 0.0f;
        m_oSprite.m_oTexture = m_aBackground[state];
        m_oSprite.m_uColumns = anim.m_uColumns;
        m_oSprite.m_uRows = anim.m_uRows;
        m_oSprite.m_uLoop = anim.m_uLoopFrame;
        m_oSprite.m_fFps = anim.m_fFps;
        m_oSprite.m_uFirst = 0;
        // Multiplied in 64 bits so that large counts do not wrap. The upper limit leaves room for
        // the + 1 in UpdateSprite, which would otherwise become 0.
        const u64 cells = u64(anim.m_uColumns) * u64(anim.m_uRows);
        m_oSprite.m_uLast = cells > 0 ? u32(std::min<u64>(cells - 1, 0xFFFFFFFEu)) : 0;
        // With 8 cells at 4 frames a second the time starts at 7 / 4 = 1.75 seconds, which
        // GetFrame turns into frame 7.
        if (startAtEnd && anim.m_fFps > 1e-7f)
            m_oSprite.m_fTime = f32(m_oSprite.m_uLast) / anim.m_fFps;
    }
    else
        m_oSprite.m_bPlaying = false;
}

void qCUIGameButton::UpdateSprite(f32 elapsed)
{
    SSprite& sprite = m_oSprite;
    if (!sprite.m_bPlaying)
        return;
    sprite.m_fTime += elapsed;
    // Written as a negation so that a time that is not a number is reset as well as a negative
    // one.
    if (!(sprite.m_fTime >= 0.0f))
    {
        sprite.m_fTime = 0.0f;
        return;
    }
    if (!(sprite.m_fFps > 0.0f))
        return;
    const f32 count = f32(sprite.m_uLast - sprite.m_uFirst + 1);
    const f32 length = count / sprite.m_fFps;
    // Play resumes at the frame after m_uLoop. With 8 frames at 4 a second the length is 2
    // seconds: m_uLoop 3 sets the time to 1 second, frame 4. m_uLoop 7 sets it to 2 seconds, which
    // GetFrame clamps to frame 7, so the last picture holds. 0xFFFFFFFF wraps to 0 and replays
    // everything.
    if (sprite.m_fTime > length)
        sprite.m_fTime = f32(sprite.m_uLoop + 1) / count * length;
}

void qCUIGameButton::Press()
{
    const i32 s = m_iState;
    if (IsPlainState(s))
    {
        SetState(qSUIGameButtonState::Active);
        // Activation runs handlers that may disable the button, and the check keeps this step from
        // overwriting Disabled. A push button returns to Hovered only if it was hovered before;
        // from Pressed it goes to Standard.
        if (m_iMode == qSUIGameButtonMode::Push && !IsDisabled())
            SetState(s == qSUIGameButtonState::Hovered ? qSUIGameButtonState::Hovered : qSUIGameButtonState::Standard);
        m_oPress.Reset();
    }
    else if (s == qSUIGameButtonState::Active && m_iMode == qSUIGameButtonMode::Switch)
    {
        SetState(qSUIGameButtonState::Standard);
        m_oPress.Reset();
    }
    else
        PlaySound(m_pRefusedSound);
}

void qCUIGameButton::Disable()
{
    if (IsDisabled())
        return;
    // Goes past SetState, which would refuse the change in a disabled tree. A button that was
    // Active therefore fires m_dDisabled but not m_dDeactivated.
    ApplyState(qSUIGameButtonState::Disabled, false);
    Fire(m_dDisabled);
}

void qCUIGameButton::Enable()
{
    if (!IsDisabled())
        return;
    // The state held before disabling is not restored. The Standard animation starts at its end,
    // so the button appears settled instead of playing its way in.
    ApplyState(qSUIGameButtonState::Standard, true);
    Fire(m_dEnabled);
}

// Push buttons are left out because they leave Active by themselves. The change goes through
// SetState, so m_dDeactivated fires, and it is refused while the button is not enabled in the
// tree.
void qCUIGameButton::Deselect()
{
    if (m_iState == qSUIGameButtonState::Active &&
        (m_iMode == qSUIGameButtonMode::Select || m_iMode == qSUIGameButtonMode::Switch))
        SetState(qSUIGameButtonState::Standard);
}

void qCUIGameButton::RunActions(i32 state)
{
    // The count is read again each turn, so an action that changes the list cannot lead the index
    // past its end.
    for (u32 i = 0; i < m_vActions.GetCount(); ++i)
        if (m_vActions[i] && i32(m_vActions[i]->m_uTriggerState) == state)
            m_vActions[i]->Execute(this);
}

void qCUIGameButton::OnMouse(qSUIPoint point, const qSUIMouseState& state)
{
    if (IsDrivenByNavigable())
        return;
    // Read before the base handler runs, since that may change the flag.
    const bool wasHovered = HasFlag(Flag_Hovered);
    qCUIWindow::OnMouse(point, state);
    // After focus was lost under a resting pointer, further mouse events must not hover the button
    // again at once. They are ignored until one arrives with the hover flag clear or the button in
    // another state.
    if (wasHovered && m_iState == qSUIGameButtonState::Standard && m_bRefocusPending)
        return;
    m_bRefocusPending = false;
    if (!wasHovered)
        m_dHoverEnter(this);
    const bool clicked = m_oPress.Update(point, state);
    if (IsPlainState(m_iState))
    {
        if (clicked)
        {
            SetState(qSUIGameButtonState::Active);
            // The pointer is still over the button, so a push button falls back to Hovered and not
            // to Standard, unless a handler has disabled it meanwhile.
            if (m_iMode == qSUIGameButtonMode::Push && !IsDisabled())
                SetState(qSUIGameButtonState::Hovered);
            m_oPress.Reset();
        }
        else
            SetState(m_oPress.m_bClickPending ? qSUIGameButtonState::Pressed : qSUIGameButtonState::Hovered);
    }
    else if (m_iState == qSUIGameButtonState::Active && clicked)
    {
        // A second click releases a switch; in the other modes an Active button refuses it with a
        // sound.
        if (m_iMode == qSUIGameButtonMode::Switch)
        {
            SetState(qSUIGameButtonState::Hovered);
            m_oPress.Reset();
        }
        else
            PlaySound(m_pRefusedSound);
    }
    else if (IsDisabled() && clicked)
        PlaySound(m_pRefusedSound);
}

void qCUIGameButton::OnMouseLeave()
{
    qCUIWindow::OnMouseLeave();
    if (IsDrivenByNavigable())
        return;
    // Drops a half-made click, so a press begun before leaving does not count on return. An Active
    // button stays Active.
    m_oPress.Reset();
    if (m_iState == qSUIGameButtonState::Hovered || m_iState == qSUIGameButtonState::Pressed)
        SetState(qSUIGameButtonState::Standard);
}

void qCUIGameButton::OnRefresh()
{
    qCUIWindow::OnRefresh();
    if (m_bListenToNavigable)
    {
        Detach();
        AttachToNavigable();
    }
}

void qCUIGameButton::OnEnabledChanged(bool enabled)
{
    if (enabled)
        Enable();
    else
        Disable();
}

void qCUIGameButton::OnFocusChanged(bool focused, bool byCode)
{
    if (IsDisabled())
        return;
    // Focus given by code shows the hover look without sound, actions or m_dHovered.
    if (byCode)
        ApplyState(qSUIGameButtonState::Hovered, false);
    else if (focused)
    {
        if (m_iState == qSUIGameButtonState::Standard)
            SetState(qSUIGameButtonState::Hovered);
    }
    else if (m_iState == qSUIGameButtonState::Hovered || m_iState == qSUIGameButtonState::Pressed)
    {
        // Set before the state changes, so that OnMouse already finds it when the next event
        // arrives.
        m_bRefocusPending = true;
        SetState(qSUIGameButtonState::Standard);
    }
}

void qCUIGameButton::OnValidate()
{
    // A hidden button ignores validation; a disabled one still reaches Press, which answers with
    // the refused sound.
    if (IsVisible() && (!GetParent() || GetParent()->IsVisibleInTree()))
        Press();
}

void qCUIGameButton::SetListenToNavigable(bool listen)
{
    m_bListenToNavigable = listen;
    if (listen)
        AttachToNavigable();
    else
        Detach();
}

void qCUIGameButton::AttachToNavigable()
{
    qCUINavigable* navigable = FindUiAncestor<qCUINavigable>(this);
    if (!navigable || navigable == m_pNavigable)
        return;
    Detach();
    navigable->AddListener(this);
    // The navigable may have gained focus before this button began to listen, so the hover state
    // is caught up here.
    if (navigable->m_pZone && navigable->m_pZone->IsFocused(navigable) && m_iState == qSUIGameButtonState::Standard)
        SetState(qSUIGameButtonState::Hovered);
}

namespace
{
void FillGameButtonState(qIMetaClass* meta)
{
    // Count is passed along with this table, so a new state needs an entry here too.
    static const qSMetaEnumValueDesc kValues[] = {
        {qSUIGameButtonState::Standard, "Standard", nullptr}, {qSUIGameButtonState::Hovered, "Hovered", nullptr},
        {qSUIGameButtonState::Pressed, "Pressed", nullptr},   {qSUIGameButtonState::Active, "Active", nullptr},
        {qSUIGameButtonState::Disabled, "Disabled", nullptr},
    };
    FillEnumMetaClass(meta, "qSUIGameButtonState", "Game Button State", kValues, qSUIGameButtonState::Count);
}
} // namespace

Q_META_ENUM_REGISTER(qSUIGameButtonState::EType, &FillGameButtonState)
Q_META_CLASS_REGISTER(qCUIGameButtonStateAnim, qISerializable, MetaClassOption_NoCopy, &FillStateAnim)
Q_META_CLASS_REGISTER(qIUIGameButtonAction, qISerializable, MetaClassOption_Abstract, &FillAction)
Q_META_CLASS_REGISTER(qCUIGameButton, qCUIWindow, MetaClassOption_NoCopy, &FillGameButton)
