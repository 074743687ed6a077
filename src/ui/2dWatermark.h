// Watermarks: text overlays drawn over everything through the smallest 2D drawing surface. Every
// live watermark is in one global list (oldest first); a global switch turns them all off. The
// engine's overlay texts (build, FPS, ...) are drawn as watermarks over the main window.
// Main thread only.
#pragma once

#include "kernel/containers/NodeList.h"
#include "kernel/text/String.h"
#include "maths/Vector.h"
#include "meta/ClassRegistration.h"
#include "render/2dDrawer.h"
#include "render/TextLayout.h"

// Where a watermark goes: its box {left, top, right, bottom} and an anchor per axis.
struct qSWatermarkLayout
{
    i32 m_iLeft = 0;
    i32 m_iTop = 0;
    i32 m_iRight = 0;
    i32 m_iBottom = 0;
    i32 m_eAlignX = 0;
    i32 m_eAlignY = 0;
};

class qC2dWatermark : public qCTGlobalListNode<qC2dWatermark>
{
    Q_META_CLASS(qC2dWatermark, 0x103476EDu)

public:
    enum : i32
    {
        // From the left / top edge of the target.
        kAnchorNear = 0,
        kAnchorCentre = 1,
        // From the right / bottom edge.
        kAnchorFar = 2,
    };

    qC2dWatermark();
    // An empty, hidden, white watermark placed by the layout.
    explicit qC2dWatermark(const qSWatermarkLayout& layout);
    // Everything but the layout's filter; the copy is live too.
    qC2dWatermark(const qC2dWatermark& other);
    qC2dWatermark& operator=(const qC2dWatermark&) = delete;
    virtual ~qC2dWatermark() = default;

    // One frame's drawing of this watermark: the base position when dirty, the position from the
    // target's size, then the text. Nothing unless visible.
    void Draw(qI2dDrawer& drawer, const qCFont* font);

    // Sets the text and marks the position for recomputing.
    void SetText(const qCTStringRef<>& text)
    {
        m_sText.Assign(text);
        m_bDirty = true;
    }

    qCTString<> m_sText;
    qSTextDrawStyle m_oStyle;
    // Left, top, right, bottom.
    i32 m_aBox[4] = {0, 0, 0, 0};
    i32 m_eAlignX = kAnchorCentre;
    i32 m_eAlignY = kAnchorCentre;
    // The text's place in the box, measured when dirty.
    qCVec2 m_aOffset;
    // Where the last draw put it.
    qCVec2 m_aPosition;
    bool m_bShown = false;
    bool m_bDirty = true;
    // The text's measured size at the last base position (keeps it inside the target).
    qCVec2 m_vTextSize;
};

void SetWatermarksEnabled(bool enabled);
bool AreWatermarksEnabled();
inline bool AreWatermarksShown()
{
    return AreWatermarksEnabled();
}
// Every live watermark, or null while there is none.
inline qC2dWatermark::GlobalList* GetWatermarkList()
{
    return qC2dWatermark::GetGlobalList();
}

// Every live watermark shown or hidden (the engine's start and teardown).
void ShowAllWatermarks(bool shown);
// Every visible watermark, newest first, when the global switch is on.
void DrawWatermarks(qI2dDrawer& drawer, const qCFont* font);
// The start hook's callback: at start the immediate renderer's overlay list takes the drawing of
// the engine's texts and the watermarks (the first desktop calls it after its tree), and the engine
// is given ShowAllWatermarks; at stop both go again.
void EngineOverlayHook(bool start);
