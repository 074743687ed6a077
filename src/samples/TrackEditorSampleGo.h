// The track editor sample: placed in a level with its own track document, it opens the track editor
// window over the tool desktop on that document. It logs where the keys of the first track lie
// (desktop pixels) and their frames whenever they change, with the places of the first track's tree
// row, value field and key buttons and of the ruler strip, and the current frame, so that a test
// knows where to press and what came of it; the C key shows the curve view.
#pragma once

#include "cinematics/TrackEditor.h"
#include "game_objects/GameObject.h"

class qCTrackEditorWnd;
class qCUIDesktop;
struct qSUIKeyEvent;

class qCTrackEditorSampleGo : public qIImmaterialGo
{
    Q_META_CLASS(qCTrackEditorSampleGo, 0x42A70147u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    // The zoom of the views: a frame is 5 pixels wide at 60 frames per second.
    static constexpr f32 kPixelsPerSecond = 300.0f;
    // The curve view's vertical zoom: a value of 1 about 80 pixels above 0.
    static constexpr f32 kVerticalZoom = 200.0f;

    qCTrackEditorSampleGo() = default;
    ~qCTrackEditorSampleGo() override;

    // The base, then the track document.
    bool Serialize(qISerializer& s) override;
    void OnGameStart() override;
    void OnGameStop() override;

    // One float track with keys at frames 12, 24 and 36 (values 0, 1, 0) over one second.
    void FillSample();

    static void _RegisterMembers(qIMetaClass* meta);

    qCTrackEditor m_oDocument;

private:
    void TearDown();
    void Report();
    // Where the tree's first track row, its value field, key buttons and the ruler strip lie.
    void ReportLayout();
    static void OnDesktopUpdate(qCTrackEditorSampleGo* self, f32 dt);
    static void OnWindowKey(qCTrackEditorSampleGo* self, qSUIKeyEvent& event);

    qCUIDesktop* m_pDesktop = nullptr;
    qCTrackEditorWnd* m_pWindow = nullptr;
    i32 m_iPlacedWidth = -1;
    i32 m_iPlacedHeight = -1;
    qCTString<> m_sReported;
    i32 m_iReportedFrame = -1;
};
