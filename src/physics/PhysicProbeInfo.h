// What a physics-driven character's probes found under, beside and above it: plain records the
// character physics fills and reads, copied by value.
#pragma once

#include "game_framework/physics/PhysicFlags.h"
#include "maths/Vector.h"

class qCEntityCpntPhysicGroundInfo
{
public:
    qCEntityCpntPhysicGroundInfo() = default;
    qCEntityCpntPhysicGroundInfo(const qCEntityCpntPhysicGroundInfo&) = default;
    qCEntityCpntPhysicGroundInfo& operator=(const qCEntityCpntPhysicGroundInfo&) = default;
    virtual ~qCEntityCpntPhysicGroundInfo() = default;

    bool m_bFound = false;
    f32 m_fDistance = 3.4028235e38f; // 0 while touching; the largest float when nothing was found
    f32 m_fHeight = 0.0f;
    f32 m_fFirstHeight = 0.0f; // kept while found stays true
    qCVec3 m_v3Normal{0.0f, 1.0f, 0.0f};
    qCPhysicFilter m_oFilter{-1, 0, 0};
    u64 m_uUserFlags = 0;
    bool m_abFlags[3] = {false, false, false};
};

class qCEntityCpntPhysicWallInfo
{
public:
    qCEntityCpntPhysicWallInfo() = default;
    qCEntityCpntPhysicWallInfo(const qCEntityCpntPhysicWallInfo&) = default;
    qCEntityCpntPhysicWallInfo& operator=(const qCEntityCpntPhysicWallInfo&) = default;
    virtual ~qCEntityCpntPhysicWallInfo() = default;

    bool m_bFound = false;
    qCVec3 m_v3Point{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Normal{1.0f, 0.0f, 0.0f};
    qCVec3 m_v3Direction{1.0f, 0.0f, 0.0f};
    qCPhysicFilter m_oFilter{-1, 0, 0};
};

class qCEntityCpntPhysicCeilingInfo
{
public:
    struct qSHit
    {
        bool m_bFound = false;
        qCVec3 m_v3Direction{0.0f, -1.0f, 0.0f};
        qCPhysicFilter m_oFilter{-1, 0, 0};
        bool m_bFlag = false;
    };

    qCEntityCpntPhysicCeilingInfo() { Reset(); }
    qCEntityCpntPhysicCeilingInfo(const qCEntityCpntPhysicCeilingInfo&) = default;
    qCEntityCpntPhysicCeilingInfo& operator=(const qCEntityCpntPhysicCeilingInfo&) = default;
    virtual ~qCEntityCpntPhysicCeilingInfo() = default;

    // The current hit becomes the previous one and starts again from its defaults: the character
    // physics falls back on the previous hit while the current one has found nothing.
    void Reset()
    {
        m_oPrevious = m_oCurrent;
        m_oCurrent = qSHit();
    }

    qSHit m_oCurrent;
    qSHit m_oPrevious;
};
