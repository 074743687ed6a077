// Graphic object placers: points scattered over the triangles of a source geometry by a density per
// unit of area, accepted by a weight read from a vertex colour channel, from a seeded sequence so
// that the same settings always give the same points. The instance placer draws an instance
// geometry once per point.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "maths/Quaternion.h"
#include "render/Geometry.h"
#include "render/Material.h"
#include "render/MaterialOverride.h"
#include "render/scenegraph/Graphic3dObject.h"

class qIEntityCpntPlacerSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qIEntityCpntPlacerSettings, 0x12C0B9C6u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;
    // The highest vertex colour channel (alpha).
    static constexpr u32 kLastWeightChannel = 3;

    // The base, the source geometry, the weight channel (past 3 fails the read), the density (a
    // negative or non-finite one reads as 0, with a warning), the seed.
    bool Serialize(qISerializer& s) override;
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCGeometryRef m_oSourceGeometry;
    f32 m_fDensity = 1.0f;
    u32 m_uSeed = 1;
    u32 m_uWeightChannel = 0;
};

class qCEntityCpntInstancePlacerSettings : public qIEntityCpntPlacerSettings
{
    Q_META_CLASS(qCEntityCpntInstancePlacerSettings, 0x12CB83F7u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    // The placer part, the instance geometry, the materials, scale, offset, rotation, then from 1.1
    // the maximum draw distance and its flag.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // The source, the instance geometry, then one material entry per mesh of it.
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    qCGeometryRef m_oInstanceGeometry;
    qCTVector<qCMaterialRef> m_vMaterials;
    f32 m_fScale = 1.0f;
    qCVec3 m_v3Offset{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qRotation;
    bool m_bLimitDrawDistance = false;
    f32 m_fMaxDrawDistance = 0.0f;
};

class qIEntityCpntGraphicObjectPlacer : public qIEntityCpnt
{
    Q_META_CLASS(qIEntityCpntGraphicObjectPlacer, 0x12C0B9C7u)

public:
    static constexpr i32 kLastUpdatePriority = 90;
    // Candidates one placer may draw; past it generation stops, with a report.
    static constexpr u32 kMaxCandidates = 1000000;

    void Init(qCEntity* entity) override;
    void LastUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Scatters the points of settings over its source geometry (none without one); answers the
    // count. maxCandidates bounds the candidates drawn.
    static u32 _GeneratePoints(const qIEntityCpntPlacerSettings& settings, qCTVector<qSPlacerPoint>& points,
                              u32 maxCandidates = kMaxCandidates);

    const qIEntityCpntPlacerSettings* GetPlacerSettings() const;
    const qCTVector<qSPlacerPoint>& GetPoints() const { return m_vPoints; }
    bool ArePointsChanged() const { return m_bPointsChanged; }

protected:
    void _GenerateIfNeeded();

    bool m_bPointsChanged = false;
    qCTVector<qSPlacerPoint> m_vPoints;
    bool m_bGenerateOnInit = true;
};

class qCEntityCpntInstancePlacer : public qIEntityCpntGraphicObjectPlacer
{
    Q_META_CLASS(qCEntityCpntInstancePlacer, 0x12CB95C5u)

public:
    qCEntityCpntInstancePlacer() = default;
    // The instance object hangs under the entity's node: never copied.
    // A copy keeps the points; the instance object is the source's (it frees it) and the
    // overrides are slots of that object, so the copy makes both its own in Init.
    qCEntityCpntInstancePlacer(const qCEntityCpntInstancePlacer& other) : qIEntityCpntGraphicObjectPlacer(other) {}
    ~qCEntityCpntInstancePlacer() override;

    // The points, then the instance object under the entity's node and the material overrides.
    void Init(qCEntity* entity) override;
    void Uninit() override;
    // New points go to the instance object.
    void LastUpdate(const qSTime& time) override;

    qCGraphicInstance3dObject* GetInstanceObject() const { return m_pObject; }
    const qCTVector<qCMaterialOverride>& GetOverrides() const { return m_vOverrides; }

private:
    void DestroyObject();

    qCGraphicInstance3dObject* m_pObject = nullptr;
    qCTVector<qCMaterialOverride> m_vOverrides;
};
