// A level object that cuts generated tiles out of every height map of its level: a box, or a
// closed line in the X-Z plane. Height maps gather the limiters when they enter the scene.
#pragma once

#include "game_objects/PosRotGo.h"
#include "maths/Box.h"
#include "maths/Line.h"
#include "maths/Matrix.h"

class qCBasicHeightMapLimiterGo : public qCDynPosRotGo
{
    Q_META_CLASS(qCBasicHeightMapLimiterGo, 0x11E23861u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;
    static constexpr u32 kDebugFlag = 0x14B49649u;
    // Tested boxes must lie inside this vertical band in box mode.
    static constexpr f32 kBandLimit = 100000.0f;

    enum EMode : u32
    {
        Mode_Box = 0,
        Mode_Line = 1,
        Mode_Count = 2,
    };

    qCBasicHeightMapLimiterGo();

    // The base, the box size, then (1.2) mode, line and mode again, (1.3) the band half height.
    // A mode past the known ones fails the read.
    bool Serialize(qISerializer& s) override;
    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;
    void OnGameStart() override;
    void OnGameStop() override;
    // Both move the line with the object.
    void SetPosition(const qCVec3& position) override;
    void SetRotation(const qCQuaternion& rotation) override;
    void GetDebugBox(qCOBox3& out) const override;
    void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params) override;

    void UpdateBoxMatrix();
    // Each axis of the size times the factor, kept at least 1.
    void Scale(const qCVec3& factor);
    // Box mode: box inside the limiter's world box in X and Z and inside the vertical band. Line
    // mode: the four bottom corners inside the line.
    bool IsLimited(const qCBox3& box) const;

    bool IsBoxMode() const { return m_uMode == Mode_Box; }
    bool IsLineMode() const { return m_uMode == Mode_Line; }
    bool IsMode(u32 mode) const { return m_uMode == mode; }
    u32 GetMode() const { return m_uMode; }
    void SetMode(u32 mode) { m_uMode = mode < Mode_Count ? mode : Mode_Box; }
    const qCVec3& GetBoxSize() const { return m_v3BoxSize; }
    void SetBoxSize(const qCVec3& size);
    qCLine3d& GetLine() { return m_oLine; }
    const qCLine3d& GetLine() const { return m_oLine; }
    const qCMatrix4& GetBoxMatrix() const { return m_m4Box; }
    const qCBox3& GetLocalBox() const { return m_b3Box; }
    f32 m_fBandHalfHeight = 30.0f;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    void UpdateLineBounds();

    qCVec3 m_v3BoxSize{10.0f, 3.0f, 10.0f};
    u32 m_uMode = Mode_Box;
    qCLine3d m_oLine;
    qCBox3 m_b3LineBounds;
    qCMatrix4 m_m4Box;
    qCBox3 m_b3Box;
};
