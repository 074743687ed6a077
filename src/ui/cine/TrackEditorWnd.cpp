#include "ui/cine/TrackEditorWnd.h"

#include "cinematics/SequencerTrack.h"
#include "meta/MetaClass.h"

// Windows are never copied: their meta copy refuses.
Q_META_CLASS_REGISTER(qCTrackEditorWnd, qCUIWindow, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCKeyframeEditionWnd, qCUIWindow, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCTrackCurvesEditionWnd, qCUIWindow, MetaClassOption_NoCopy, nullptr)

i32 qSTrackView::PixelToFrame(i32 pixel) const
{
    return SequencerTimeToFrame(m_uFramerate, PixelToTime(pixel));
}

i32 qSTrackView::TimeToFrame(f32 time) const
{
    return SequencerTimeToFrame(m_uFramerate, time);
}

namespace
{
bool IsKind(const qSTrackEditorSelection& entry, const qIMetaClass* kind)
{
    return entry.m_pClass && kind && entry.m_pClass->IsKindOf(kind);
}
} // namespace

qCTVector<qCSequencerTrack*> qCTrackEditorWnd::GetSelectedTracks() const
{
    qCTVector<qCSequencerTrack*> out;
    for (const qSTrackEditorSelection& entry : m_vSelection)
        if (IsKind(entry, qCSequencerTrack::s_pMetaClass))
            out.Append(static_cast<qCSequencerTrack*>(entry.m_pObject));
    return out;
}

qCTVector<qCSequencerKeyframeDefault*> qCTrackEditorWnd::GetSelectedFloatKeys() const
{
    qCTVector<qCSequencerKeyframeDefault*> out;
    for (const qSTrackEditorSelection& entry : m_vSelection)
        if (IsKind(entry, qCSequencerKeyframeDefault::s_pMetaClass))
            out.Append(static_cast<qCSequencerKeyframeDefault*>(entry.m_pObject));
    return out;
}

void qCTrackEditorWnd::DeselectKind(const qIMetaClass* kind)
{
    for (u32 i = m_vSelection.GetCount(); i-- > 0;)
        if (IsKind(m_vSelection[i], kind))
            m_vSelection.RemoveAt(i);
}

void qCTrackEditorWnd::DeselectKeys()
{
    DeselectKind(qCSequencerKeyframe::s_pMetaClass);
}

void qCTrackEditorWnd::DeselectTracks()
{
    DeselectKind(qCSequencerTrack::s_pMetaClass);
}

bool qCTrackEditorWnd::Deselect(const qSTrackEditorSelection& entry)
{
    u32 index = 0;
    if (!m_vSelection.IndexOf(entry, index))
        return false;
    m_vSelection.RemoveAt(index);
    return true;
}

bool qCTrackEditorWnd::IsSelected(const qSTrackEditorSelection& entry) const
{
    return m_vSelection.Contains(entry);
}
