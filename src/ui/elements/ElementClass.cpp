/*
 * Gives behaviour to groups of plain elements: a check box, a slider, a scrolling area and a
 * multiple choice. Each class's Bind finds its parts by fixed child names and hooks into their
 * clicks or mouse events, and it fails if a required part is missing. User input then changes the
 * state, updates the windows and, except for scrolling, reports through a change delegate, while
 * the public setters update silently. Windows can pass from their description to a screen, so
 * three of the classes keep window pointers beside a watch on the element's window. The scrolling
 * area is driven by a frame updater instead.
 */
#include "ui/elements/ElementClass.h"

#include "app/Scheduler.h"
#include "game_framework/InputKeyAction.h"
#include "maths/Vector.h"
#include "meta/MetaClass.h"
#include "ui/elements/ButtonDesc.h"
#include "ui/elements/LabelDesc.h"
#include "ui/toolkit/UIManager.h"

#include <algorithm>
#include <cmath>

namespace
{
void FillClass(qIMetaClass* meta, const qCTStringRef<qChar>& label)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel(label);
    metaClass->SetVersion(1, 0);
}

void FillCheckbox(qIMetaClass* meta)
{
    FillClass(meta, "UiClass Checkbox"_qs);
}
void FillSlider(qIMetaClass* meta)
{
    FillClass(meta, "UiClass Slider"_qs);
}
void FillScrollable(qIMetaClass* meta)
{
    FillClass(meta, "UiClass Scrollable"_qs);
}
void FillMultiChoice(qIMetaClass* meta)
{
    FillClass(meta, "UiClass Multi Choice"_qs);
}

// A value not above 0 gives exactly 0 (also for NaN).
f32 Clamp01(f32 value)
{
    if (!(value > 0.0f))
        return 0.0f;
    return value < 1.0f ? value : 1.0f;
}

// NaN and negative values give 0, and a maximum of 0 gives 0 for any value.
f32 ClampTo(f32 value, f32 maximum)
{
    if (!(value > 0.0f))
        return 0.0f;
    return value < maximum ? value : maximum;
}

// Direct children first, then each child's subtree in child order.
qC2dElementDesc* FindDescendant(const qC2dElementDesc& desc, const qCTString<>& name)
{
    if (qC2dElementDesc* child = desc.FindChild(name))
        return child;
    for (const qC2dElementDesc* child : desc.GetChildren())
        if (qC2dElementDesc* found = FindDescendant(*child, name))
            return found;
    return nullptr;
}

void Connect(qC2dElementDesc* desc, void* self, qC2dElementDesc::ClickFunction function)
{
    // A null description is skipped, which is what makes a part optional. The handler stores self
    // as a plain pointer, so the class object must stay at its address while the part can be
    // clicked.
    if (desc)
        desc->SetClickHandler({self, function}, qCTString<>(), true);
}

void Notify(const qTElementClassChange& change, qI2dElementClass& element)
{
    // A delegate with neither an object nor a function is unset and must not be called.
    if (change.m_pObject || change.m_pFunction)
        change(element);
}

// The window the class kept while it lives, else the description's (bound again by its screen).
qCUIWindow* Kept(const qCElementWindowWatch& watch, qCUIWindow* kept, const qC2dElementDesc* desc)
{
    // The kept pointer is used only while the watched window lives; after that it could point to a
    // destroyed window. Callers must still expect null.
    if (watch.IsLive())
        return kept;
    return desc ? desc->GetWindow() : nullptr;
}

// The click's x as a fraction of zone's window: the clicked window may be one of its descendants.
f32 ClickXIn(const qC2dElementDesc::SClick& click, const qCUIWindow* to)
{
    const f32 fraction = click.m_fX;
    const qCUIWindow* from = click.m_pDesc ? click.m_pDesc->GetWindow() : nullptr;
    // The fraction already fits when both windows are the same, and it is returned unconverted
    // when a window is missing or the target has no width.
    if (!from || !to || from == to || to->m_iWidth <= 0)
        return fraction;
    // Goes through root pixels: a clicked window at 150, 50 wide, hit at 0.5, lies 75 into a zone
    // at 100 that is 200 wide, which gives 0.375.
    const f32 x = f32(from->GetPositionInRoot().m_iX - to->GetPositionInRoot().m_iX) + fraction * f32(from->m_iWidth);
    return x / f32(to->m_iWidth);
}
} // namespace

// ------------------------------------------------------------------------------------ check box

bool qC2dCheckboxClass::Bind(qC2dElementDesc& desc)
{
    m_pOnDesc = desc.FindChild("CHECKBOX_ON"_qs);
    m_pOffDesc = desc.FindChild("CHECKBOX_OFF"_qs);
    if (!m_pOnDesc || !m_pOffDesc)
        return false;
    // The windows are noted now because the descriptions may give them up later; the watch tells
    // whether the noted ones may still be used.
    m_pOnWindow = m_pOnDesc->GetWindow();
    m_pOffWindow = m_pOffDesc->GetWindow();
    m_oWatch.Watch(desc.GetWindow());
    // The handlers look crossed but are right: the ON part is visible while the box is checked, so
    // clicking it switches the box off.
    Connect(m_pOnDesc, this, &OnSwitchOff);
    Connect(m_pOffDesc, this, &OnSwitchOn);
    return true;
}

qCUIWindow* qC2dCheckboxClass::OnWindow() const
{
    return Kept(m_oWatch, m_pOnWindow, m_pOnDesc);
}

qCUIWindow* qC2dCheckboxClass::OffWindow() const
{
    return Kept(m_oWatch, m_pOffWindow, m_pOffDesc);
}

bool qC2dCheckboxClass::IsChecked() const
{
    // No separate flag is stored; the visibility of the ON window is the state. Without that
    // window the box reads as unchecked.
    const qCUIWindow* on = OnWindow();
    return on && on->IsVisible();
}

void qC2dCheckboxClass::SetChecked(bool checked)
{
    // Shows exactly one of the two parts and neither moves the focus nor notifies, so code can set
    // the state without triggering its own change handler.
    if (qCUIWindow* on = OnWindow())
        on->Show(checked, false);
    if (qCUIWindow* off = OffWindow())
        off->Show(!checked, false);
}

void qC2dCheckboxClass::Switch(bool on)
{
    SetChecked(on);
    // The shown state takes the focus, so the keyboard stays on the box.
    qCUIWindow* shown = on ? OnWindow() : OffWindow();
    if (qCUIManager* manager = GetUIManager(); manager && shown && manager->GetFocus() != shown)
        manager->SetFocus(shown);
    // Comes last, so the receiver already sees the new state in IsChecked.
    Notify(m_dChange, *this);
}

void qC2dCheckboxClass::OnSwitchOff(void* self, const qC2dElementDesc::SClick&, qC2dElementDesc&, qSUIMouseEvent&)
{
    static_cast<qC2dCheckboxClass*>(self)->Switch(false);
}

void qC2dCheckboxClass::OnSwitchOn(void* self, const qC2dElementDesc::SClick&, qC2dElementDesc&, qSUIMouseEvent&)
{
    static_cast<qC2dCheckboxClass*>(self)->Switch(true);
}

// --------------------------------------------------------------------------------------- slider

bool qC2dSliderClass::Bind(qC2dElementDesc& desc)
{
    m_pMouseZoneDesc = desc.FindChild("SL_MOUSE_ZONE"_qs);
    m_pCursorBgDesc = desc.FindChild("SL_CURSORBG"_qs);
    if (!m_pMouseZoneDesc || !m_pCursorBgDesc)
        return false;
    if (qCUIWindow* zone = m_pMouseZoneDesc->GetWindow())
        zone->SetAutoHeight(false);
    // The cursor may sit at any depth below the background, while the zone and the background must
    // be direct children.
    m_pCursorDesc = FindDescendant(*m_pCursorBgDesc, "SL_CURSOR"_qs);
    if (!m_pCursorDesc)
        return false;
    m_pCursorWindow = m_pCursorDesc->GetWindow();
    m_pZoneWindow = m_pMouseZoneDesc->GetWindow();
    m_oWatch.Watch(desc.GetWindow());
    // The cursor starts at the left end until SetValue or a click moves it.
    m_pCursorDesc->m_fPositionX = 0.0f;
    m_pCursorDesc->UpdateLayout(m_pCursorDesc->GetLayoutRoot());
    Connect(m_pMouseZoneDesc, this, &OnPointer);
    // Both step buttons are optional and may lie anywhere below the element.
    Connect(FindDescendant(desc, "SL_LESS"_qs), this, &OnLess);
    Connect(FindDescendant(desc, "SL_MORE"_qs), this, &OnMore);
    return true;
}

void qC2dSliderClass::SetValue(f32 value)
{
    // Takes the value as given and stays silent; clamping and notification belong to Changed,
    // which handles the user's input.
    m_fValue = value;
    MoveCursor();
}

void qC2dSliderClass::MoveCursor()
{
    if (!m_pCursorDesc)
        return;
    m_pCursorDesc->m_fPositionX = m_fValue;
    // The normal layout does the work while the description has its window, and also when no kept
    // window can be used. Only a live window that the description no longer holds is placed by
    // hand below.
    if (m_pCursorDesc->GetWindow() || !m_oWatch.IsLive() || !m_pCursorWindow)
    {
        m_pCursorDesc->UpdateLayout(m_pCursorDesc->GetLayoutRoot());
        return;
    }
    // The screen owns the windows now: the cursor's own rectangle is placed again.
    const qSUIRect root = m_pCursorDesc->GetLayoutRoot();
    const qCUIWindow* parent = m_pCursorWindow->GetParent();
    // The rectangle is computed against the parent window's rectangle, or against the layout root
    // when the cursor window has no parent.
    const qSUIRect rect = m_pCursorDesc->ComputeRect(root, parent ? parent->GetRect() : root);
    m_pCursorWindow->SetPosition(rect.m_iX, rect.m_iY);
    m_pCursorWindow->SetSize(rect.m_iWidth, rect.m_iHeight);
}

void qC2dSliderClass::Changed(f32 value)
{
    // A step may overshoot, so 0.95 plus a step of 0.1 is stored as 1.
    m_fValue = Clamp01(value);
    MoveCursor();
    Notify(m_dChange, *this);
}

void qC2dSliderClass::OnLess(void* self, const qC2dElementDesc::SClick&, qC2dElementDesc&, qSUIMouseEvent&)
{
    auto* slider = static_cast<qC2dSliderClass*>(self);
    // At the lower bound a click does nothing, so no change is reported for a value that cannot
    // move; OnMore does the same at 1.
    if (slider->m_fValue > 0.0f)
        slider->Changed(slider->m_fValue - slider->m_fStep);
}

void qC2dSliderClass::OnMore(void* self, const qC2dElementDesc::SClick&, qC2dElementDesc&, qSUIMouseEvent&)
{
    auto* slider = static_cast<qC2dSliderClass*>(self);
    if (slider->m_fValue < 1.0f)
        slider->Changed(slider->m_fValue + slider->m_fStep);
}

void qC2dSliderClass::OnPointer(void* self, const qC2dElementDesc::SClick& click, qC2dElementDesc&, qSUIMouseEvent&)
{
    auto* slider = static_cast<qC2dSliderClass*>(self);
    // Can be dereferenced because Bind connects this handler only after it has found the
    // background.
    const qC2dElementDesc& bg = *slider->m_pCursorBgDesc;
    // Converts from the zone to the background: with the background at 0.1 and 0.8 wide, a click
    // at 0.5 gives 0.4 / 0.8 = 0.5, and one at 0.05 turns negative and is clamped to 0.
    const f32 x = ClickXIn(click, Kept(slider->m_oWatch, slider->m_pZoneWindow, slider->m_pMouseZoneDesc)) -
                  bg.m_fPositionX;
    // A background without width has no inside: each side gives its bound.
    slider->Changed(bg.m_fSizeX > 0.0f ? x / bg.m_fSizeX : (x < 0.0f ? 0.0f : 1.0f));
}

// ----------------------------------------------------------------------------------- scrollable

qC2dScrollableClass::qC2dScrollableClass(const qC2dScrollableClass& other)
    : qI2dElementClass(other), m_pOwnWindow(other.m_pOwnWindow), m_pIfScrollWindow(other.m_pIfScrollWindow),
      m_pContentWindow(other.m_pContentWindow), m_pUpWindow(other.m_pUpWindow), m_pDownWindow(other.m_pDownWindow),
      m_fCurrent(other.m_fCurrent), m_fTarget(other.m_fTarget), m_fMaximum(other.m_fMaximum),
      m_fPendingSteps(other.m_fPendingSteps)
{
}

qC2dScrollableClass::~qC2dScrollableClass()
{
    using Mouse = qCTDelegate<void(qSUIMouseEvent&)>;
    // A copy of this class carries the same window pointers, so a delegate is cleared only if it
    // is bound to this very object; otherwise destroying a copy would cut off the arrows of the
    // original.
    if (m_pUpWindow && m_pUpWindow->m_dMouse == Mouse::FromMember<&qC2dScrollableClass::OnUpMouse>(this))
        m_pUpWindow->m_dMouse = Mouse();
    if (m_pDownWindow && m_pDownWindow->m_dMouse == Mouse::FromMember<&qC2dScrollableClass::OnDownMouse>(this))
        m_pDownWindow->m_dMouse = Mouse();
}

bool qC2dScrollableClass::CFrameLink::Step(const qSTime& time)
{
    m_rOwner.Update(time.m_fElapsed);
    return false;
}

void qC2dScrollableClass::CFrameLink::OnDetached()
{
    // Forgets all five windows at once. The other methods test these pointers before use, so a
    // late call finds null instead of a stale window.
    m_rOwner.m_pOwnWindow = m_rOwner.m_pIfScrollWindow = m_rOwner.m_pContentWindow = nullptr;
    m_rOwner.m_pUpWindow = m_rOwner.m_pDownWindow = nullptr;
}

bool qC2dScrollableClass::Bind(qC2dElementDesc& desc)
{
    const qC2dElementDesc* content = desc.FindChild("CONTENT"_qs);
    const qC2dElementDesc* up = desc.FindChild("UP"_qs);
    const qC2dElementDesc* down = desc.FindChild("DOWN"_qs);
    // Tested before anything is stored or hooked, so a failed Bind leaves the object as it was.
    // IF_SCROLL may be missing.
    if (!content || !up || !down)
        return false;
    const qC2dElementDesc* ifScroll = desc.FindChild("IF_SCROLL"_qs);
    m_pOwnWindow = desc.GetWindow();
    m_pContentWindow = content->GetWindow();
    m_pUpWindow = up->GetWindow();
    m_pDownWindow = down->GetWindow();
    m_pIfScrollWindow = ifScroll ? ifScroll->GetWindow() : nullptr;
    // The arrows and the IF_SCROLL part start hidden; UpdateVisibility shows them once OnLayout
    // has found content taller than the view.
    for (qCUIWindow* window : {m_pIfScrollWindow, m_pUpWindow, m_pDownWindow})
        if (window)
            window->Show(false, true);
    for (qCUIWindow* window : {m_pUpWindow, m_pDownWindow})
        if (window)
            window->SetFadeTime(0.5f);
    if (m_pUpWindow)
        m_pUpWindow->m_dMouse = qCTDelegate<void(qSUIMouseEvent&)>::FromMember<&qC2dScrollableClass::OnUpMouse>(this);
    if (m_pDownWindow)
        m_pDownWindow->m_dMouse =
            qCTDelegate<void(qSUIMouseEvent&)>::FromMember<&qC2dScrollableClass::OnDownMouse>(this);
    if (m_pOwnWindow)
    {
        // The content is scrolled by moving it past the edges of this window, so the parts outside
        // have to be clipped.
        m_pOwnWindow->SetFlag(qCUIWindow::Flag_ClipChildren, true);
        // This link makes Update run; without an own window the area gets no frame steps.
        m_pOwnWindow->AddUpdater(&m_oFrameLink);
    }
    m_fCurrent = m_fTarget = 0.0f;
    return true;
}

void qC2dScrollableClass::OnUpMouse(qSUIMouseEvent& event)
{
    // Each event with the left button held adds a step; Update uses up the sum and sets it back to
    // zero.
    if (event.m_oState.m_aButtons[qSUIMouseState::Left].m_uHeld)
        m_fPendingSteps -= 1.0f;
}

void qC2dScrollableClass::OnDownMouse(qSUIMouseEvent& event)
{
    if (event.m_oState.m_aButtons[qSUIMouseState::Left].m_uHeld)
        m_fPendingSteps += 1.0f;
}

void qC2dScrollableClass::GetScrollInput(qCVec2& out) const
{
    out = qCVec2(0.0f, 0.0f);
    // The stick is read first, and a pressed pad button or arrow key then replaces its axis with a
    // full -1 or 1. If both directions are down, left and up win.
    if (const qIInputServices* input = GetInputServices())
        input->GetPadStick(-2, true, out);
    auto down = [](u32 code) { return GetInputKeyState(code).IsDown(); };
    const u32 pad = qSInputKeyCode::FirstPad;
    if (down(pad + 14) || down(qSInputKeyCode::Left))
        out.m_fX = -1.0f;
    else if (down(pad + 15) || down(qSInputKeyCode::Right))
        out.m_fX = 1.0f;
    if (down(pad + 12) || down(qSInputKeyCode::Up))
        out.m_fY = -1.0f;
    else if (down(pad + 13) || down(qSInputKeyCode::Down))
        out.m_fY = 1.0f;
}

// OnLayout takes the scroll range from this height and resizes the content window if the two
// differ.
f32 qC2dScrollableClass::GetContentHeight(const qCUIWindow& content) const
{
    return f32(content.m_iHeight);
}

void qC2dScrollableClass::SetScroll(f32 offset, bool keepCurrent)
{
    // With keepCurrent the area glides to the new target in the following updates; without it the
    // position jumps there. The content window itself moves in the next Update.
    m_fTarget = ClampTo(offset, m_fMaximum);
    if (!keepCurrent)
        m_fCurrent = m_fTarget;
}

void qC2dScrollableClass::Update(f32 dt)
{
    // A maximum of 0 means the content fits, so input is ignored and only the visibility is
    // refreshed.
    if (m_fMaximum > 0.0f)
    {
        // One wheel step covers 30 percent of the range, so 150 pixels when the maximum is 500.
        const f32 step = m_fMaximum * 0.3f;
        if (GetInputKeyState(qSInputKeyCode::MouseWheelUp).IsDown())
            m_fTarget -= step;
        if (GetInputKeyState(qSInputKeyCode::MouseWheelDown).IsDown())
            m_fTarget += step;
        qCVec2 stick;
        GetScrollInput(stick);
        // Stick and arrow steps are both scaled by the frame time, so one pending step moves as
        // far as a fully tilted stick does in the same frame.
        m_fTarget += stick.m_fY * dt * kStepPixelsPerSecond + m_fPendingSteps * dt * kStepPixelsPerSecond;
        m_fPendingSteps = 0.0f;
        // Dragging, but not in the frame of the press unless that press was taken by someone.
        const qSInputKeyState& left = GetInputKeyState(qSInputKeyCode::MouseLeft);
        if (left.IsDown() && (!left.IsJustPressed() || left.IsBlocked()))
            if (const qCUIDesktop* root = m_pOwnWindow ? m_pOwnWindow->GetRoot() : nullptr)
                m_fTarget -= root->m_fMouseDeltaY;
        // Clamped once after all inputs are added, so opposite inputs cancel out before a bound
        // cuts them.
        m_fTarget = ClampTo(m_fTarget, m_fMaximum);
        // Moves by a share of the remaining distance: with dt 0.02 the share is 0.1, so from 0
        // towards 100 the first frame reaches 10.
        m_fCurrent = m_fCurrent * (1.0f - dt * 5.0f) + m_fTarget * dt * 5.0f;
        // The easing alone only creeps closer, so the last 2 pixels are taken at once.
        if (std::fabs(m_fCurrent - m_fTarget) < 2.0f)
            m_fCurrent = m_fTarget;
        if (m_pContentWindow)
            m_pContentWindow->SetPosition(m_pContentWindow->m_iX, -i32(m_fCurrent));
    }
    UpdateVisibility();
}

void qC2dScrollableClass::UpdateVisibility()
{
    const bool scrolls = m_fMaximum > 0.0f;
    if (m_pIfScrollWindow)
        m_pIfScrollWindow->Show(scrolls, false);
    // The arrows follow the target rather than the eased position, so an arrow goes as soon as the
    // end is requested, not when the content arrives.
    if (m_pUpWindow)
        m_pUpWindow->Show(scrolls && m_fTarget > 0.0f, false);
    if (m_pDownWindow)
        m_pDownWindow->Show(scrolls && m_fMaximum > m_fTarget, false);
}

void qC2dScrollableClass::OnLayout()
{
    // Every layout returns to the top, and the maximum stays 0 when there is no content window.
    m_fCurrent = m_fTarget = 0.0f;
    m_fMaximum = 0.0f;
    if (m_pContentWindow)
    {
        // The height is read before automatic height is turned off, and is then fixed on the
        // window if it differs.
        const f32 height = GetContentHeight(*m_pContentWindow);
        m_pContentWindow->SetAutoHeight(false);
        if (f32(m_pContentWindow->m_iHeight) != height)
            m_pContentWindow->SetSize(m_pContentWindow->m_iWidth, i32(height));
        const f32 own = m_pOwnWindow ? f32(m_pOwnWindow->m_iHeight) : 0.0f;
        // Content of 800 in a window of 300 can scroll by 500; content of 200 fits and gives 0
        // instead of a negative range.
        m_fMaximum = std::max(0.0f, height - own);
        m_fTarget = std::min(m_fTarget, m_fMaximum);
    }
    UpdateVisibility();
}

// --------------------------------------------------------------------------------- multi-choice

bool qC2dMultiChoiceClass::Bind(qC2dElementDesc& desc)
{
    m_pPrevDesc = desc.FindChild("ENUM_PREV"_qs);
    m_pNextDesc = desc.FindChild("ENUM_NEXT"_qs);
    m_pValueDesc = desc.FindChild("VALUE"_qs);
    // All three parts are required, and no click is connected unless they are all there.
    if (!m_pValueDesc || !m_pPrevDesc || !m_pNextDesc)
        return false;
    m_pValueWindow = m_pValueDesc->GetWindow();
    m_oWatch.Watch(desc.GetWindow());
    Connect(m_pPrevDesc, this, &OnPrevious);
    Connect(m_pNextDesc, this, &OnNext);
    return true;
}

void qC2dMultiChoiceClass::ShowText(const qCTString<>& text)
{
    if (qCUIWindow* window = Kept(m_oWatch, m_pValueWindow, m_pValueDesc))
        window->SetText(text);
}

i32 qC2dMultiChoiceClass::AddChoice(const qCTString<>& text, i32 value)
{
    // Texts and values are parallel lists, so both must always grow and be cleared together.
    // Adding selects nothing; the returned index can be passed to SetIndex.
    m_vTexts.Append(text);
    m_vValues.Append(value);
    return i32(m_vTexts.GetCount()) - 1;
}

void qC2dMultiChoiceClass::SetChoiceText(u32 index, const qCTString<>& text)
{
    if (index >= m_vTexts.GetCount())
        return;
    m_vTexts[index] = text;
    // Replacing the text of the current choice has to refresh the window too, since the window
    // holds what was last shown.
    if (i32(index) == m_iIndex)
        ShowText(text);
}

i32 qC2dMultiChoiceClass::FindChoice(const qCTString<>& text) const
{
    for (u32 i = 0; i < m_vTexts.GetCount(); ++i)
        if (m_vTexts[i].GetLength() == text.GetLength() && m_vTexts[i] == text)
            return i32(i);
    // With equal texts the first one is returned, and -1 means none matches.
    return -1;
}

void qC2dMultiChoiceClass::SetIndex(u32 index)
{
    // An index out of range is ignored and keeps the current choice. A valid one is shown without
    // notifying, unlike Step.
    if (index >= m_vTexts.GetCount())
        return;
    m_iIndex = i32(index);
    ShowText(m_vTexts[index]);
}

qCTString<> qC2dMultiChoiceClass::GetCurrentText() const
{
    // The index can outlive the list, because ClearChoices leaves it alone, so both ends are
    // checked.
    if (m_iIndex < 0 || u32(m_iIndex) >= m_vTexts.GetCount())
        return qCTString<>();
    return m_vTexts[u32(m_iIndex)];
}

i32 qC2dMultiChoiceClass::GetCurrentValue() const
{
    if (m_iIndex < 0 || u32(m_iIndex) >= m_vValues.GetCount())
        return 0;
    return m_vValues[u32(m_iIndex)];
}

void qC2dMultiChoiceClass::ClearChoices()
{
    m_vTexts.Clear();
    m_vValues.Clear();
    if (!m_pValueDesc)
        return;
    // With no choices left, the part shows the text of its own description again. The class is
    // checked before each cast, and any other kind of element gets an empty text.
    const qIMetaClass* meta = m_pValueDesc->GetMetaClass();
    if (meta->IsKindOf(qC2dLabelDesc::s_pMetaClass))
        ShowText(static_cast<const qC2dLabelDesc*>(m_pValueDesc)->GetCurrentText());
    else if (meta->IsKindOf(qC2dButtonDesc::s_pMetaClass))
        ShowText(static_cast<const qC2dButtonDesc*>(m_pValueDesc)->GetDisplayText());
    else
        ShowText(qCTString<>());
}

void qC2dMultiChoiceClass::Step(i32 delta)
{
    const i32 count = i32(m_vTexts.GetCount());
    // An index left past an emptied list counts as no choice.
    if (m_iIndex < 0 || m_iIndex >= count || count < 2)
        return;
    // Adding count keeps the remainder from going negative: with 3 choices, -1 from index 0 gives
    // 2, and +1 from index 2 gives 0.
    m_iIndex = (m_iIndex + delta + count) % count;
    ShowText(m_vTexts[u32(m_iIndex)]);
    Notify(m_dChange, *this);
}

void qC2dMultiChoiceClass::OnPrevious(void* self, const qC2dElementDesc::SClick&, qC2dElementDesc&, qSUIMouseEvent&)
{
    static_cast<qC2dMultiChoiceClass*>(self)->Step(-1);
}

void qC2dMultiChoiceClass::OnNext(void* self, const qC2dElementDesc::SClick&, qC2dElementDesc&, qSUIMouseEvent&)
{
    static_cast<qC2dMultiChoiceClass*>(self)->Step(1);
}

Q_META_CLASS_REGISTER(qC2dCheckboxClass, qI2dElementClass, 0, &FillCheckbox)
Q_META_CLASS_REGISTER(qC2dSliderClass, qI2dElementClass, 0, &FillSlider)
Q_META_CLASS_REGISTER(qC2dScrollableClass, qI2dElementClass, 0, &FillScrollable)
Q_META_CLASS_REGISTER(qC2dMultiChoiceClass, qI2dElementClass, 0, &FillMultiChoice)
