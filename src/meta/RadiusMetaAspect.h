// The radius aspect: shows a float radius as a horizontal circle around a centre with a
// double-headed arrow to a handle at centre + (0, 0, r); the handle drags the radius. Adapters
// "RadiusDraw3d", "RadiusPick3d" and "RadiusMove3d".
#pragma once

#include "meta/Aspect.h"

class qCImRenderer;
class qCOBox3;

class qCRadiusMetaAspect : public qIAdditionnalMetaAspect
{
public:
    void SetOwner(qIMetaClass* owner) override;
    // The radius field and the extra members.
    bool HandlesMember(const qIMetaMember* member) const override;

    // 0 when the object is missing or the field is unreadable.
    f32 GetRadius(void* object) const;
    void SetRadius(void* object, f32 radius) const;
    qCVec3 GetHandlePosition(const qCSubject& subject, void* user) const;

    void Draw(const qCSubject& subject, qCImRenderer& renderer, const qSDraw3dState& state) const;
    bool PickRing(const qCSubject& subject, const qCVec3& from, const qCVec3& to, f32* t) const;
    void GetPickBounds(const qCSubject& subject, qCOBox3& out, void* user) const;
    // The radius becomes the distance from the centre to the dragged handle.
    void Move(const qCSubject& subject, const qCVec3& delta, void* user) const;

    const qIMetaField* m_pRadiusField = nullptr;
    qSValueSource<qCVec3> m_oCentreSource;
};
