// The 3D vector track: three float sub-tracks X, Y, Z hold the keys the user edits; the vector
// track's own keys are views, one at every frame where a sub-track holds a key, telling which
// components have a key there and their values.
#pragma once

#include "cinematics/SequencerTrack.h"

class qCSequencerKeyframeVec3 : public qCSequencerKeyframe
{
    Q_META_CLASS(qCSequencerKeyframeVec3, 337445427u)

public:
    // Which components have a sub-track key: X, Y, Z, XY, XZ, YZ, XYZ.
    enum EComponents : u32
    {
        X = 0,
        Y = 1,
        Z = 2,
        XY = 3,
        XZ = 4,
        YZ = 5,
        XYZ = 6,
    };
    static EComponents CodeOf(bool x, bool y, bool z);

    // The base, x, y, z, then the components code.
    bool Serialize(qISerializer& s) override;

    void SetComponent(u32 index, f32 value);
    void SetValue(const qCVec3& value) { m_v3Value = value; }
    void SetComponents(u32 code) { m_eComponents = code; }
    bool HasX() const { return m_eComponents == X || m_eComponents == XY || m_eComponents == XZ || m_eComponents == XYZ; }
    bool HasY() const { return m_eComponents == Y || m_eComponents == XY || m_eComponents == YZ || m_eComponents == XYZ; }
    bool HasZ() const { return m_eComponents == Z || m_eComponents == XZ || m_eComponents == YZ || m_eComponents == XYZ; }

    qCVec3 m_v3Value{0.0f, 0.0f, 0.0f};
    u32 m_eComponents = XYZ;
};

class qCSequencerTrackVec3 : public qCSequencerTrack
{
    Q_META_CLASS(qCSequencerTrackVec3, 337005683u)

public:
    // The base; a stored vector track lists exactly three float sub-tracks.
    bool Serialize(qISerializer& s) override;

    void GetCurves(qCTVector<qCControlPointCurve*>& out) override;
    bool HasCurves() const override { return true; }
    // Keys on X, Y and Z, each sub-track notified.
    void SetVec3Key(i32 frame, const qCVec3& value) override;
    // The existing vector key at the frame, else default keys on the sub-tracks (returns null).
    qCSequencerKeyframe* AddDefaultKey(i32 frame) override;
    void AddDefaultKeyAndNotify(i32 frame) override { AddDefaultKey(frame); }
    void SetDefaultVec3(const qCVec3& value) override { m_v3DefaultValue = value; }
    qCSequencerKeyframe* FindKeyByControlPoint(const qCControlPoint* point) override;
    void OnKeyValueChanged(qCSequencerKeyframe* key, i32 frame) override;
    void Init(qCTrackEditor* owner) override;
    void Relink(qCTrackEditor* owner) override;
    void DeselectAll() override;
    void RefreshVec3Key(qCSequencerKeyframe* key, i32 frame) override;
    void CreateVec3KeyView(i32 frame) override;
    void AddEmptyVec3Key(i32 frame) override;
    const qIMetaClass* GetKeyClass() const override;

    // Each component from its sub-track when that sub-track's curve holds a point, else 0.
    qCVec3 GetValueAt(i32 frame) const;
    // 0, 1, 2 for X, Y, Z; 3 for any other track.
    u32 GetComponentIndex(const qCSequencerTrack* track) const;
    void EnsureAncestorKeyViews(i32 frame);
    void SetComponentKey(u32 index, i32 frame, f32 value);
    // Null for an index past the three.
    qCSequencerTrackDefault* GetSubTrack(u32 index) const;
    qCSequencerKeyframeVec3* GetVec3KeyAt(i32 frame) const;

    qCVec3 m_v3DefaultValue{0.0f, 0.0f, 0.0f}; // not stored
};
