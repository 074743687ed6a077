/*
 * Keeps the keys of a 3D vector track in step with three float sub-tracks, which hold the editable
 * values and the curves. Vector keys are derived: RefreshVec3Key reads the sub-tracks at one frame
 * and fills in the value and components code, while OnKeyValueChanged carries a single edited
 * component into the vector key and on to the enclosing track. Init builds the sub-tracks; after a
 * read, Serialize verifies them and Relink restores the key-to-track pointers. GetValueAt samples
 * the sub-track curves and does not look at the vector keys.
 */
#include "cinematics/SequencerTrackVec3.h"

#include "cinematics/TrackEditor.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillKeyframeVec3(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Keyframe Vec3"_qs);
}

void FillTrackVec3(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("3D Vector Track"_qs);
}

// An index above 1 selects z, so the caller must keep it within 0 to 2.
f32& Component(qCVec3& v, u32 index)
{
    return index == 0 ? v.m_fX : index == 1 ? v.m_fY : v.m_fZ;
}
} // namespace

Q_META_CLASS_REGISTER(qCSequencerKeyframeVec3, qCSequencerKeyframe, MetaClassOption_None, &FillKeyframeVec3)
Q_META_CLASS_REGISTER(qCSequencerTrackVec3, qCSequencerTrack, MetaClassOption_NoCopy, &FillTrackVec3)

qCSequencerKeyframeVec3::EComponents qCSequencerKeyframeVec3::CodeOf(bool x, bool y, bool z)
{
    // For example, x and z without y fail the first test and reach the XZ branch, code 4. All
    // three false gives Z, which would claim a key that does not exist; RefreshVec3Key therefore
    // returns before calling this when no sub-track has a key.
    if (x && y && z)
        return XYZ;
    if (x)
        return y ? XY : z ? XZ : X;
    return y ? (z ? YZ : Y) : Z;
}

bool qCSequencerKeyframeVec3::Serialize(qISerializer& s)
{
    return qCSequencerKeyframe::Serialize(s) && s.SerializeFloat(m_v3Value.m_fX, "") &&
           s.SerializeFloat(m_v3Value.m_fY, "") && s.SerializeFloat(m_v3Value.m_fZ, "") &&
           s.SerializeUInt(m_eComponents, "");
}

void qCSequencerKeyframeVec3::SetComponent(u32 index, f32 value)
{
    Component(m_v3Value, index) = value;
}

// ---------------------------------------------------------------------------------------------

bool qCSequencerTrackVec3::Serialize(qISerializer& s)
{
    if (!qCSequencerTrack::Serialize(s))
        return false;
    if (s.IsSaving() || s.IsReleasing())
        return true;
    // The count is tested first so that the loop cannot index past the end of a shorter list.
    bool three = m_vpChildren.GetCount() == 3;
    for (u32 i = 0; three && i < 3; ++i)
        three = dynamic_cast<qCSequencerTrackDefault*>(m_vpChildren[i]) != nullptr;
    if (!three)
        s.ReportError("a 3D vector track does not hold its three float sub-tracks");
    return three;
}

const qIMetaClass* qCSequencerTrackVec3::GetKeyClass() const
{
    return qCSequencerKeyframeVec3::s_pMetaClass;
}

qCSequencerTrackDefault* qCSequencerTrackVec3::GetSubTrack(u32 index) const
{
    return index < m_vpChildren.GetCount() ? dynamic_cast<qCSequencerTrackDefault*>(m_vpChildren[index]) : nullptr;
}

qCSequencerKeyframeVec3* qCSequencerTrackVec3::GetVec3KeyAt(i32 frame) const
{
    return dynamic_cast<qCSequencerKeyframeVec3*>(GetKeyAt(frame));
}

void qCSequencerTrackVec3::GetCurves(qCTVector<qCControlPointCurve*>& out)
{
    for (u32 i = 0; i < 3; ++i)
        if (qCSequencerTrackDefault* sub = GetSubTrack(i))
            sub->GetCurves(out);
}

void qCSequencerTrackVec3::SetComponentKey(u32 index, i32 frame, f32 value)
{
    if (qCSequencerTrackDefault* sub = GetSubTrack(index))
        sub->SetKey(frame, value);
}

void qCSequencerTrackVec3::SetVec3Key(i32 frame, const qCVec3& value)
{
    // Component takes a mutable reference, so the const argument is copied first.
    qCVec3 v = value;
    for (u32 i = 0; i < 3; ++i)
        if (qCSequencerTrackDefault* sub = GetSubTrack(i))
        {
            sub->SetKey(frame, Component(v, i));
            sub->Notify();
        }
}

qCSequencerKeyframe* qCSequencerTrackVec3::AddDefaultKey(i32 frame)
{
    if (qCSequencerKeyframe* key = GetKeyAt(frame))
        return key;
    SetVec3Key(frame, m_v3DefaultValue);
    EnsureAncestorKeyViews(frame);
    // Null here means that no vector key existed on entry, not that adding failed.
    return nullptr;
}

void qCSequencerTrackVec3::EnsureAncestorKeyViews(i32 frame)
{
    // Climbs to the outermost track and leaves existing keys as they are. Tracks that do not
    // override CreateVec3KeyView ignore the call.
    for (qCSequencerTrack* a = m_pEnclosingTrack; a; a = a->m_pEnclosingTrack)
        if (!a->HasKeyAt(frame) && a->HasKeyInSubtree(frame, a))
            a->CreateVec3KeyView(frame);
}

qCSequencerKeyframe* qCSequencerTrackVec3::FindKeyByControlPoint(const qCControlPoint* point)
{
    // The result is the sub-track's float key, not the vector key at the same frame.
    for (u32 i = 0; i < 3; ++i)
        if (qCSequencerTrackDefault* sub = GetSubTrack(i))
            if (qCSequencerKeyframe* key = sub->FindKeyByControlPoint(point))
                return key;
    return nullptr;
}

u32 qCSequencerTrackVec3::GetComponentIndex(const qCSequencerTrack* track) const
{
    for (u32 i = 0; i < 3 && i < m_vpChildren.GetCount(); ++i)
        if (m_vpChildren[i] == track)
            return i;
    return 3;
}

void qCSequencerTrackVec3::OnKeyValueChanged(qCSequencerKeyframe* key, i32 frame)
{
    auto* floatKey = dynamic_cast<qCSequencerKeyframeDefault*>(key);
    // A key that is not a float key, or whose track is not one of the three, gets index 3.
    // GetSubTrack then yields null and the function returns, so floatKey is non-null in everything
    // below.
    const u32 i = floatKey ? GetComponentIndex(floatKey->m_pTrack) : 3;
    qCSequencerTrackDefault* sub = GetSubTrack(i);
    if (!sub)
        return;
    // The value is stored before Notify so that the sub-track's listeners find it in place.
    if (qCSequencerKeyframeDefault* own = sub->GetFloatKeyAt(frame))
        own->m_fValue = floatKey->m_fValue;
    sub->Notify();
    qCSequencerKeyframeVec3* vectorKey = GetVec3KeyAt(frame);
    if (vectorKey)
        vectorKey->SetComponent(i, floatKey->m_fValue);
    // The enclosing track receives the vector key, not the float key that was edited.
    if (m_pEnclosingTrack && vectorKey)
        m_pEnclosingTrack->OnKeyValueChanged(vectorKey, frame);
}

void qCSequencerTrackVec3::Init(qCTrackEditor* owner)
{
    static const char* const kNames[] = {"X", "Y", "Z"};
    // Dropping the old sub-tracks first keeps a repeated Init at three children instead of six.
    // Existing vector keys are not removed.
    DeleteChildren();
    for (const char* name : kNames)
    {
        auto* sub = new qCSequencerTrackDefault();
        m_vpChildren.Append(sub);
        sub->Init(owner);
        sub->m_pEnclosingTrack = this;
        sub->m_sName.Assign(qCTStringRef<qChar>(name));
        sub->m_bFlag = false;
        sub->m_bDeletable = false;
    }
    m_sName.Assign("3D Vector Track"_qs);
    m_sTypeLabel.Assign("Vec3"_qs);
    m_bFlag = false;
    // Without an owner there is no time range, so the sub-tracks exist but no vector keys are
    // added.
    if (!owner)
        return;
    // Equal start and end frames get one key.
    const i32 frames[] = {owner->GetStartFrame(), owner->GetEndFrame()};
    for (i32 frame : frames)
        if (!HasKeyAt(frame))
        {
            AddEmptyVec3Key(frame);
            RefreshVec3Key(GetKeyAt(frame), frame);
        }
}

void qCSequencerTrackVec3::Relink(qCTrackEditor* owner)
{
    // The track pointer is not stored with a keyframe, so it has to be set again for keys that
    // were read.
    for (auto& entry : m_oKeys)
        entry.m_Value->m_pTrack = this;
    for (u32 i = 0; i < 3; ++i)
        if (qCSequencerTrackDefault* sub = GetSubTrack(i))
            sub->Relink(owner);
}

void qCSequencerTrackVec3::DeselectAll()
{
    for (u32 i = 0; i < 3; ++i)
        if (qCSequencerTrackDefault* sub = GetSubTrack(i))
            sub->DeselectAll();
}

void qCSequencerTrackVec3::RefreshVec3Key(qCSequencerKeyframe* key, i32 frame)
{
    auto* vectorKey = dynamic_cast<qCSequencerKeyframeVec3*>(key);
    if (!vectorKey)
        return;
    vectorKey->m_pTrack = this;
    qCSequencerKeyframeDefault* keys[3] = {};
    for (u32 i = 0; i < 3; ++i)
        if (qCSequencerTrackDefault* sub = GetSubTrack(i))
            keys[i] = sub->GetFloatKeyAt(frame);
    // With no sub-track key at the frame, the value and code stay unchanged; a newly made key
    // keeps zeros and XYZ.
    if (!keys[0] && !keys[1] && !keys[2])
        return;
    vectorKey->m_eComponents = qCSequencerKeyframeVec3::CodeOf(keys[0], keys[1], keys[2]);
    // Components without a key are reset to 0, so no old value survives. Keys X = 2.5 and Z = -1
    // give code XZ and the value (2.5, 0, -1).
    for (u32 i = 0; i < 3; ++i)
        vectorKey->SetComponent(i, keys[i] ? keys[i]->m_fValue : 0.0f);
}

void qCSequencerTrackVec3::CreateVec3KeyView(i32 frame)
{
    if (HasKeyAt(frame))
        return;
    auto* key = new qCSequencerKeyframeVec3();
    RefreshVec3Key(key, frame);
    // From here the key map owns the key.
    RegisterKey(frame, key);
}

void qCSequencerTrackVec3::AddEmptyVec3Key(i32 frame)
{
    if (!HasKeyAt(frame))
        RegisterKey(frame, new qCSequencerKeyframeVec3());
}

qCVec3 qCSequencerTrackVec3::GetValueAt(i32 frame) const
{
    qCVec3 v(0.0f, 0.0f, 0.0f);
    for (u32 i = 0; i < 3; ++i)
    {
        const qCSequencerTrackDefault* sub = GetSubTrack(i);
        // An empty curve is not sampled; its component stays 0.
        if (sub && sub->m_oCurve.GetPointCount() > 0)
            Component(v, i) = sub->GetValueAt(frame);
    }
    return v;
}
