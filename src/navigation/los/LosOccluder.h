// A flat outline (circle, rectangle or free polyline) on the ground plane at a point of the entity,
// turned by that point's heading: while the component is active it blocks line of sight in the
// scene's line-of-sight context.
#pragma once

#include "entity/Entity3dLocator.h"
#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "maths/EdgeMesh2d.h"
#include "meta/EnumMetaClass.h"

class qCLosSceneContext;

struct qSLosOccluderShape
{
    enum EType : u32
    {
        Circle = 0,
        Rectangle = 1,
        FreeShape = 2,
    };
};

Q_META_ENUM(qSLosOccluderShape::EType, 0x0FB6D1B0u)

class qCEntityCpntLosOccluderSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntLosOccluderSettings, 0x0FB6D1ABu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;

    qCEntityCpntLosOccluderSettings();
    // Dynamic (1.1), shape, circle radius and segments, rectangle size, closed (1.4), points (1.3),
    // then the locator (1.2; a node locator before).
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;
    // Also rebuilds the outline.
    void LoadResources(qCEntitySettings* owner) override;
    void UnloadResources() override;

    // The local outline from the shape members. A circle of 0 segments and a free shape of fewer
    // than two points are empty.
    void BuildShape();
    const qC2dEdgeMesh& GetOutline() const { return m_oOutline; }

    qCEntity3dLocatorSettings m_oLocator;
    bool m_bDynamic = false;
    qSLosOccluderShape::EType m_eShape = qSLosOccluderShape::Circle;
    f32 m_fCircleRadius = 1.0f;
    u32 m_uCircleSegments = 8;
    qCVec2 m_v2RectangleSize{1.0f, 1.0f};
    bool m_bClosed = true;
    qCTVector<qCVec2> m_vPoints;

private:
    qC2dEdgeMesh m_oOutline; // not stored
};

class qCEntityCpntLosOccluder : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntLosOccluder, 0x0FB6D1AFu)

public:
    static constexpr i32 kStepPriority = 200;

    qCEntityCpntLosOccluder() = default;
    // The outline's agent is the source's: a copy starts with an empty outline outside the
    // context, as an uninitialised one.
    qCEntityCpntLosOccluder(const qCEntityCpntLosOccluder& other) : qIEntityCpnt(other) {}
    ~qCEntityCpntLosOccluder() override;

    void Init(qCEntity* entity) override;
    void Uninit() override;
    void ResolveLinks() override;
    void UnresolveLinks() override;
    void StepUpdate(const qSTime& time) override;
    void OnActivate() override;
    void OnDeactivate() override;

    // The outline follows the locator's ground position and heading.
    void UpdateTransform();
    const qC2dEdgeMeshInstance& GetOutline() const { return m_oOutline; }
    bool IsInserted() const { return m_bInserted; }

    void _OnEntityMoved(const qCVec3& position);
    void _OnEntityRotated(const qCQuaternion& rotation);

private:
    const qCEntityCpntLosOccluderSettings* GetOccluderSettings() const
    {
        return static_cast<const qCEntityCpntLosOccluderSettings*>(m_pSettings);
    }
    void Listen(bool on);
    // The agent in the scene's context, when not made yet.
    void JoinContext();
    void ReleaseAgent();

    qCLosSceneContext* m_pContext = nullptr;
    qCEntity3dLocator m_oLocator;
    qC2dEdgeMeshInstance m_oOutline;
    bool m_bInserted = false;
    bool m_bStepping = false;
    bool m_bListening = false;
};
