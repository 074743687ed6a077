// The distance with bounding calculator: while active, publishes every post-update the distance
// (and its square) from a located point to a box given in the entity's local space and placed with
// the entity's transform taken at activation.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "maths/Box.h"

// Squared distance from point to box placed by transform (axes scaled by the entity's scale); 0
// inside. A zero-length axis flattens the box along the direction normal to the two others.
f32 ComputeSquaredDistanceToPlacedBox(const qCMatrix4& transform, const qCBox3& box, const qCVec3& point);

class qCEntityCpntDistanceWithBoundingCalculatorSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntDistanceWithBoundingCalculatorSettings, 0x14A8686Fu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qCEntityCpntDistanceWithBoundingCalculatorSettings();

    // The base, the locator, then (from 1.1) the box's six floats.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCBox3 m_oBox{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    qCEntity3dLocatorSettings m_oLocator;
};

class qCEntityCpntDistanceWithBoundingCalculator : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntDistanceWithBoundingCalculator, 0x14A8686Eu)

public:
    static constexpr u32 kDistanceId = 0x14A7816Fu;
    static constexpr u32 kSquaredDistanceId = 0x14A78170u;
    static constexpr i32 kPostUpdatePriority = 950;
    // Only entities with a 3D graphic object component measure.
    static constexpr u32 kGraphicObjectCpntTypeId = 0x0FA74025u;

    qCEntityCpntDistanceWithBoundingCalculator() = default;
    // Locators cannot be copied: the copy's starts unbound, bound again with the copy's links.
    qCEntityCpntDistanceWithBoundingCalculator(const qCEntityCpntDistanceWithBoundingCalculator& other)
        : qIEntityCpnt(other), m_vDistanceListeners(other.m_vDistanceListeners),
          m_vSquaredDistanceListeners(other.m_vSquaredDistanceListeners), m_mReference(other.m_mReference),
          m_oBox(other.m_oBox)
    {
    }

    void ResolveLinks() override;
    void UnresolveLinks() override;
    void PostUpdate(const qSTime& time) override;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    // Captures the box and the entity's transform, then measures once.
    void OnActivate() override;
    void OnDeactivate() override;
    // With its settings' debug drawing on: the captured box under the reference transform.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;

    void MeasureAndPublish();
    const qCMatrix4& GetReferenceTransform() const { return m_mReference; }

    qCEntityValueListeners m_vDistanceListeners;
    qCEntityValueListeners m_vSquaredDistanceListeners;

private:
    bool HasGraphicObject() const;

    qCEntity3dLocator m_oLocator;
    qCMatrix4 m_mReference;
    qCBox3 m_oBox{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
};
