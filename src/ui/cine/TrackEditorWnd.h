// The track editor windows' runtime operations: the editor window's selection of tracks and keys,
// and the view conversions the keyframe and curve windows share (a view start time in seconds, a
// scale in pixels per second, the document's frame rate). Drawing, input and commands come with
// the editor tools.
#pragma once

#include "kernel/containers/Vector.h"
#include "maths/Vector.h"
#include "platform/Types.h"
#include "ui/toolkit/UIWindow.h"

class qCTrackEditor;
class qCSequencerTrack;
class qCSequencerKeyframeDefault;
class qIMetaClass;
class qISerializable;

// A selected object with its class and two words that qualify it (a sub-part of the object).
struct qSTrackEditorSelection
{
    qISerializable* m_pObject = nullptr;
    const qIMetaClass* m_pClass = nullptr;
    u32 m_auQualifiers[2] = {0, 0};

    bool operator==(const qSTrackEditorSelection& o) const
    {
        return m_pObject == o.m_pObject && m_auQualifiers[0] == o.m_auQualifiers[0] &&
               m_auQualifiers[1] == o.m_auQualifiers[1];
    }
};

// Integer results are truncated toward zero unless the name says rounded.
struct qSTrackView
{
    f32 m_fViewStart = 0.0f; // seconds
    f32 m_fScale = 100.0f;   // pixels per second
    u32 m_uFramerate = 60;

    i32 TimeToPixel(f32 time) const { return i32((time - m_fViewStart) * m_fScale); }
    f32 PixelToTime(i32 pixel) const { return f32(pixel) / m_fScale + m_fViewStart; }
    i32 DurationToPixels(f32 duration) const { return i32(duration * m_fScale); }
    f32 PixelsToDuration(i32 pixels) const { return f32(pixels) / m_fScale; }
    i32 FrameToPixel(i32 frame) const { return i32((FrameToTime(frame) - m_fViewStart) * m_fScale); }
    f32 FrameToTime(i32 frame) const { return m_uFramerate ? f32(frame) / f32(m_uFramerate) : 0.0f; }
    // Rounded.
    i32 PixelToFrame(i32 pixel) const;
    i32 TimeToFrame(f32 time) const;

    // A slider position from 1 to 10000 onto [low, high], linearly.
    static f32 SliderToValue(u32 position, f32 low, f32 high)
    {
        return low + (high - low) * f32(i32(position) - 1) / 9999.0f;
    }
    static qCVec2 SliderToValue(u32 position, const qCVec2& low, const qCVec2& high)
    {
        return qCVec2(SliderToValue(position, low.m_fX, high.m_fX), SliderToValue(position, low.m_fY, high.m_fY));
    }
};

class qCTrackEditorWnd : public qCUIWindow
{
    Q_META_CLASS(qCTrackEditorWnd, 335973070u)

public:
    qCTrackEditorWnd() = default;
    qCTrackEditorWnd(const qCTrackEditorWnd&) = delete;

    // The selected objects that are tracks, in selection order.
    qCTVector<qCSequencerTrack*> GetSelectedTracks() const;
    qCTVector<qCSequencerKeyframeDefault*> GetSelectedFloatKeys() const;
    void DeselectKeys();
    void DeselectTracks();
    // The first entry of the same object and qualifiers leaves the selection; false when none.
    bool Deselect(const qSTrackEditorSelection& entry);
    bool IsSelected(const qSTrackEditorSelection& entry) const;
    void Select(const qSTrackEditorSelection& entry) { m_vSelection.Append(entry); }

    qCTrackEditor* m_pDocument = nullptr; // not owned
    qCTVector<qSTrackEditorSelection> m_vSelection;

private:
    void DeselectKind(const qIMetaClass* kind);
};

class qCKeyframeEditionWnd : public qCUIWindow
{
    Q_META_CLASS(qCKeyframeEditionWnd, 336239660u)

public:
    qCKeyframeEditionWnd() = default;
    qCKeyframeEditionWnd(const qCKeyframeEditionWnd&) = delete;

    qSTrackView m_oView;
};

class qCTrackCurvesEditionWnd : public qCUIWindow
{
    Q_META_CLASS(qCTrackCurvesEditionWnd, 336304251u)

public:
    qCTrackCurvesEditionWnd() = default;
    qCTrackCurvesEditionWnd(const qCTrackCurvesEditionWnd&) = delete;

    qSTrackView m_oView;
};
