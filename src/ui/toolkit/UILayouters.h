// Layouters: shared, stateless strategies that measure a window's content and place its children.
#pragma once

#include "ui/toolkit/UIWindow.h"

#include <climits>

class qIUILayouter
{
public:
    virtual ~qIUILayouter() = default;
    // The content size of the window (margins included where the class says so).
    virtual qSUIPoint ComputeMinSize(qCUIWindow& window) const = 0;
    virtual void Layout(qCUIWindow& window) const = 0;

    // A child's size for layouts: its current size, auto axes measured, raised to its own minimum.
    static qSUIPoint GetLayoutSize(qCUIWindow& child);
    // Minimum and preferred size limited by the maximum (the own-size clamp).
    static qSUIPoint GetOwnClamp(qCUIWindow& window);
    // Lays the child out with its own layouter unless it is closing or suspended.
    static void Recurse(qCUIWindow& child);
};

// Anchoring only: moves and stretches anchored children when the window's far edges move.
class qCUILayouterNull : public qIUILayouter
{
public:
    static qCUILayouterNull& Instance();
    qSUIPoint ComputeMinSize(qCUIWindow& window) const override;
    void Layout(qCUIWindow& window) const override;
};

// The default: the bounds of the children where they stand.
class qCUILayouterBoundChildren : public qCUILayouterNull
{
public:
    static qCUILayouterBoundChildren& Instance();
    qSUIPoint ComputeMinSize(qCUIWindow& window) const override;
};

class qCUILayouterVertMini : public qIUILayouter
{
public:
    static qCUILayouterVertMini& Instance();
    qSUIPoint ComputeMinSize(qCUIWindow& window) const override;
    void Layout(qCUIWindow& window) const override;
};

// A row: children from rightAlignedFrom on run from the right edge; the child at fillIndex
// (negative counts from the end, INT_MAX none) takes the free width.
class qCUILayouterHorzMini : public qIUILayouter
{
public:
    constexpr qCUILayouterHorzMini(i32 rightAlignedFrom, i32 fillIndex)
        : m_iRightAlignedFrom(rightAlignedFrom), m_iFillIndex(fillIndex)
    {
    }
    // The shared rows: 0 plain, 1 last fills, 2 second-to-last, 3 first, 4 second, 5 third fills,
    // 6 first fills with the rest right-aligned.
    static qCUILayouterHorzMini& Instance(u32 which = 0);
    qSUIPoint ComputeMinSize(qCUIWindow& window) const override;
    void Layout(qCUIWindow& window) const override;

    i32 m_iRightAlignedFrom;
    i32 m_iFillIndex;
};

class qCUILayouterHorzEqual : public qIUILayouter
{
public:
    static qCUILayouterHorzEqual& Instance();
    qSUIPoint ComputeMinSize(qCUIWindow& window) const override;
    void Layout(qCUIWindow& window) const override;
};

class qCUILayouterHorzFlow : public qIUILayouter
{
public:
    static qCUILayouterHorzFlow& Instance();
    qSUIPoint ComputeMinSize(qCUIWindow& window) const override;
    void Layout(qCUIWindow& window) const override;
};

class qCUILayouterVertFlow : public qIUILayouter
{
public:
    static qCUILayouterVertFlow& Instance();
    qSUIPoint ComputeMinSize(qCUIWindow& window) const override;
    void Layout(qCUIWindow& window) const override;
};
