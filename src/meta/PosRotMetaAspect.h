// The position-rotation aspect: lets a 3D view pick, move and turn any value with a position (and
// optionally a rotation and a pick-box size), read and written through value links, local to a
// reference frame that is itself read through value links. Adapters "PosRotPick3d",
// "PosRotMove3d" and "PosRotRotate3d".
#pragma once

#include "meta/Aspect.h"

class qCMetaClass;
class qCOBox3;

class qCPosRotMetaAspect : public qIAdditionnalMetaAspect
{
public:
    qCPosRotMetaAspect();

    // Makes the three adapters on the class.
    void SetOwner(qIMetaClass* owner) override;
    // The fields of the position, rotation and extents links, and the extra members.
    bool HandlesMember(const qIMetaMember* member) const override;

    void SetupPosRot(const qIMetaField* position, const qIMetaField* rotation, const qIMetaField* extents);
    void SetupPosRotExtents(const qIMetaField* position, const qIMetaField* rotation, const qCVec3& extents);
    // A position only, with a unit half-size pick box; the value never rotates.
    void SetupPosition(const qCTStringRef<qChar>& label, const qIMetaField* position);

    // The box in world space: local frame inside the reference frame; false (out untouched) unless
    // every extent is strictly positive.
    bool ComputePickBounds(const qCSubject& subject, qCOBox3& out, void* user) const;
    void Move(const qCSubject& subject, const qCVec3& delta, void* user) const;
    void Rotate(const qCSubject& subject, const qCVec3& axis, f32 angle) const;
    qCQuaternion GetWorldRotation(const qCSubject& subject) const;

    qSValueSink<qCVec3> m_oPositionSink;
    qSValueSink<qCQuaternion> m_oRotationSink;
    qSValueSource<qCVec3> m_oPositionSource;
    qSValueSource<qCQuaternion> m_oRotationSource;
    qSValueSource<qCVec3> m_oReferencePositionSource;
    qSValueSource<qCQuaternion> m_oReferenceRotationSource;
    qSValueSource<qCVec3> m_oExtentsSource;
};

// Adds a position aspect bound to that field to the class (a drawn id, labelled); returns it.
qCPosRotMetaAspect* AddPositionAspect(qCMetaClass* meta, const qCTStringRef<qChar>& label,
                                      const qIMetaField* position);
