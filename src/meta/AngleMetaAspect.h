// The angle aspect: shows a full opening angle as an arc around a forward direction (in the plane
// of that direction and a horizontal side axis) with a handle at each end; dragging either end sets
// the angle. The subject's index picks the handle (0 the lower end, else the upper one). Its
// adapters keep the radius aspect's names: "RadiusDraw3d", "RadiusPick3d" and "RadiusMove3d".
#pragma once

#include "meta/Aspect.h"

class qCImRenderer;
class qCOBox3;

struct qSArcFrame
{
    f32 m_fRadius = 1.0f;
    f32 m_fLower = -1.5707964f;
    f32 m_fUpper = 1.5707964f;
    qCVec3 m_v3Centre;
    qCVec3 m_v3Side{1.0f, 0.0f, 0.0f};
    qCVec3 m_v3Forward{0.0f, 0.0f, 1.0f};
};

class qCAngleMetaAspect : public qIAdditionnalMetaAspect
{
public:
    qCAngleMetaAspect();

    void SetOwner(qIMetaClass* owner) override;
    // Two handles: the two ends of the arc.
    u32 GetSubjectCount(const qCVariant& value, qCTVector<qCSubject>& subjects, u32 flags) const override;
    // The angle field and the extra members.
    bool HandlesMember(const qIMetaMember* member) const override;

    // Takes the source; a field-bound one also names the aspect after the field.
    void SetAngleSource(const qSValueSource<f32>& source);
    void SetAngle(void* object, f32 angle) const;
    void GetArcFrame(const qCSubject& subject, qSArcFrame& out, void* user) const;
    qCVec3 GetHandlePosition(const qSArcFrame& frame, u32 handle) const;

    void Draw(const qCSubject& subject, qCImRenderer& renderer, const qSDraw3dState& state) const;
    void GetPickBounds(const qCSubject& subject, qCOBox3& out, void* user) const;
    void Move(const qCSubject& subject, const qCVec3& delta, void* user) const;

    qSValueSource<f32> m_oAngleSource;
    qSValueSource<f32> m_oRadiusSource;
    qSValueSource<qCVec3> m_oDirectionSource;
    qSValueSource<qCVec3> m_oCentreSource;
};
