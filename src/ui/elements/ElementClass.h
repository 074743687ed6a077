// Element classes: behaviours bound by type id to a built description subtree. Each finds its
// parts among the children by fixed role names, takes their windows and reacts to their clicks.
// The owner reads and sets the value through the class and hears of the player's changes through
// one change delegate; the setters never call it.
#pragma once

#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "ui/elements/ElementDesc.h"
#include "ui/toolkit/UIWindowUpdater.h"

class qCVec2;

// Called with the class after each change the class made on its own (clicks, steps, scrolling).
using qTElementClassChange = qCTDelegate<void(qI2dElementClass&)>;

// Tells a class whether the windows it took at binding still live: it sits in the updater chain of
// the element's own window, which lets go of it when it closes. A screen may forget its
// descriptions' windows once built (they then belong to the screen), so classes keep their own.
class qCElementWindowWatch : public qIUIWindowUpdater
{
public:
    qCElementWindowWatch() : qIUIWindowUpdater(false) {}
    bool Step(const qSTime&) override { return false; }
    void OnDetached() override { m_bLive = false; }
    // False (nothing kept) when the window has no root to be watched under.
    bool Watch(qCUIWindow* own) { return m_bLive = own && own->AddUpdater(this); }
    bool IsLive() const { return m_bLive; }

private:
    bool m_bLive = false;
};

class qC2dCheckboxClass : public qI2dElementClass
{
    Q_META_CLASS(qC2dCheckboxClass, 0x079FA826u)

public:
    qC2dCheckboxClass() = default;
    // The descriptions and the delegate; a copy keeps no windows.
    qC2dCheckboxClass(const qC2dCheckboxClass& other)
        : qI2dElementClass(other), m_pOnDesc(other.m_pOnDesc), m_pOffDesc(other.m_pOffDesc), m_dChange(other.m_dChange)
    {
    }
    qC2dCheckboxClass& operator=(const qC2dCheckboxClass&) = delete;

    bool Bind(qC2dElementDesc& desc) override;
    // Whether the on window is visible.
    bool IsChecked() const;
    void SetChecked(bool checked);

    qC2dElementDesc* m_pOnDesc = nullptr;
    qC2dElementDesc* m_pOffDesc = nullptr;
    qTElementClassChange m_dChange;

private:
    qCUIWindow* OnWindow() const;
    qCUIWindow* OffWindow() const;
    void Switch(bool on);
    static void OnSwitchOff(void* self, const qC2dElementDesc::SClick& click, qC2dElementDesc& clicked, qSUIMouseEvent& event);
    static void OnSwitchOn(void* self, const qC2dElementDesc::SClick& click, qC2dElementDesc& clicked, qSUIMouseEvent& event);

    qCUIWindow* m_pOnWindow = nullptr;
    qCUIWindow* m_pOffWindow = nullptr;
    qCElementWindowWatch m_oWatch;
};

class qC2dSliderClass : public qI2dElementClass
{
    Q_META_CLASS(qC2dSliderClass, 0x079FAF07u)

public:
    qC2dSliderClass() = default;
    // Every field; a copy keeps no windows.
    qC2dSliderClass(const qC2dSliderClass& other)
        : qI2dElementClass(other), m_pCursorDesc(other.m_pCursorDesc), m_pCursorBgDesc(other.m_pCursorBgDesc),
          m_pMouseZoneDesc(other.m_pMouseZoneDesc), m_dChange(other.m_dChange), m_fValue(other.m_fValue),
          m_fStep(other.m_fStep)
    {
    }
    qC2dSliderClass& operator=(const qC2dSliderClass&) = delete;

    bool Bind(qC2dElementDesc& desc) override;
    f32 GetValue() const { return m_fValue; }
    // Stored unclamped; the cursor follows.
    void SetValue(f32 value);

    qC2dElementDesc* m_pCursorDesc = nullptr;
    qC2dElementDesc* m_pCursorBgDesc = nullptr;
    qC2dElementDesc* m_pMouseZoneDesc = nullptr;
    qTElementClassChange m_dChange;
    f32 m_fValue = 0.0f;
    f32 m_fStep = 0.1f;

private:
    void MoveCursor();
    void Changed(f32 value);
    static void OnLess(void* self, const qC2dElementDesc::SClick& click, qC2dElementDesc& clicked, qSUIMouseEvent& event);
    static void OnMore(void* self, const qC2dElementDesc::SClick& click, qC2dElementDesc& clicked, qSUIMouseEvent& event);
    static void OnPointer(void* self, const qC2dElementDesc::SClick& click, qC2dElementDesc& clicked, qSUIMouseEvent& event);

    qCUIWindow* m_pCursorWindow = nullptr;
    qCUIWindow* m_pZoneWindow = nullptr;
    qCElementWindowWatch m_oWatch;
};

class qC2dScrollableClass : public qI2dElementClass
{
    Q_META_CLASS(qC2dScrollableClass, 0x085A4E23u)

public:
    static constexpr f32 kStepPixelsPerSecond = 750.0f;

    qC2dScrollableClass() = default;
    // Every field but the per-frame link: a copy joins no update list.
    qC2dScrollableClass(const qC2dScrollableClass& other);
    qC2dScrollableClass& operator=(const qC2dScrollableClass&) = delete;
    // Leaves the update list and the arrow windows' mouse callbacks.
    ~qC2dScrollableClass() override;

    bool Bind(qC2dElementDesc& desc) override;
    // Scroll position and buttons follow the content's new height, from the top.
    void OnLayout() override;
    // The main pad's navigation stick with the arrow keys and pad directions as overrides.
    virtual void GetScrollInput(qCVec2& out) const;
    virtual f32 GetContentHeight(const qCUIWindow& content) const;

    // Clamped to [0, maximum]; keepCurrent lets the view glide there.
    void SetScroll(f32 offset, bool keepCurrent);
    // One frame of wheel, stick, button and drag scrolling.
    void Update(f32 dt);

    f32 GetOffset() const { return m_fCurrent; }
    f32 GetTarget() const { return m_fTarget; }
    f32 GetMaximum() const { return m_fMaximum; }

    qCUIWindow* m_pOwnWindow = nullptr;
    qCUIWindow* m_pIfScrollWindow = nullptr;
    qCUIWindow* m_pContentWindow = nullptr;
    qCUIWindow* m_pUpWindow = nullptr;
    qCUIWindow* m_pDownWindow = nullptr;
    f32 m_fCurrent = 0.0f;
    f32 m_fTarget = 0.0f;
    f32 m_fMaximum = 0.0f;
    f32 m_fPendingSteps = 0.0f;

private:
    // Ticks the class while its own window lives: the window lets go of it when it closes, and
    // the class then forgets every window it kept.
    class CFrameLink : public qIUIWindowUpdater
    {
    public:
        explicit CFrameLink(qC2dScrollableClass& owner) : qIUIWindowUpdater(false), m_rOwner(owner) {}
        bool Step(const qSTime& time) override;
        void OnDetached() override;

    private:
        qC2dScrollableClass& m_rOwner;
    };

    void UpdateVisibility();
    void OnUpMouse(qSUIMouseEvent& event);
    void OnDownMouse(qSUIMouseEvent& event);

    CFrameLink m_oFrameLink{*this};
};

class qC2dMultiChoiceClass : public qI2dElementClass
{
    Q_META_CLASS(qC2dMultiChoiceClass, 0x079FB174u)

public:
    qC2dMultiChoiceClass() = default;
    // Every field; a copy keeps no window.
    qC2dMultiChoiceClass(const qC2dMultiChoiceClass& other)
        : qI2dElementClass(other), m_pPrevDesc(other.m_pPrevDesc), m_pNextDesc(other.m_pNextDesc),
          m_pValueDesc(other.m_pValueDesc), m_vTexts(other.m_vTexts), m_vValues(other.m_vValues),
          m_iIndex(other.m_iIndex), m_dChange(other.m_dChange)
    {
    }
    qC2dMultiChoiceClass& operator=(const qC2dMultiChoiceClass&) = delete;

    bool Bind(qC2dElementDesc& desc) override;
    // The new choice's index.
    i32 AddChoice(const qCTString<>& text, i32 value);
    void SetChoiceText(u32 index, const qCTString<>& text);
    // The first choice of exactly that text, else -1.
    i32 FindChoice(const qCTString<>& text) const;
    void SetIndex(u32 index);
    i32 GetIndex() const { return m_iIndex; }
    // Empty without a current choice (also when the index is past the list).
    qCTString<> GetCurrentText() const;
    // The value of the current choice, 0 without one.
    i32 GetCurrentValue() const;
    // Empties the choices and shows the value description's own text again; the index stays.
    void ClearChoices();

    qC2dElementDesc* m_pPrevDesc = nullptr;
    qC2dElementDesc* m_pNextDesc = nullptr;
    qC2dElementDesc* m_pValueDesc = nullptr;
    qCTVector<qCTString<>> m_vTexts;
    qCTVector<i32> m_vValues;
    i32 m_iIndex = -1;
    qTElementClassChange m_dChange;

private:
    void ShowText(const qCTString<>& text);
    void Step(i32 delta);
    static void OnPrevious(void* self, const qC2dElementDesc::SClick& click, qC2dElementDesc& clicked, qSUIMouseEvent& event);
    static void OnNext(void* self, const qC2dElementDesc::SClick& click, qC2dElementDesc& clicked, qSUIMouseEvent& event);

    qCUIWindow* m_pValueWindow = nullptr;
    qCElementWindowWatch m_oWatch;
};
