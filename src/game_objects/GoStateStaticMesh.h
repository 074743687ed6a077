// The saved state of a static mesh: visibility, self-illumination and, when asked, the run-time
// position and orientation.
#pragma once

#include "game_objects/GoState.h"
#include "maths/Quaternion.h"
#include "maths/SmallTypes.h"
#include "maths/Vector.h"

class qCGoStateStaticMesh : public qIGoState
{
    Q_META_CLASS(qCGoStateStaticMesh, 0x06B3FF59u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCGoStateStaticMesh() = default;
    qCGoStateStaticMesh(const qCGoStateStaticMesh&) = default;
    qCGoStateStaticMesh& operator=(const qCGoStateStaticMesh&) = default;

    // Visible; 1.1 on: self-illumination (u32); 1.2 on: save-position flag, position, save-
    // orientation flag, orientation.
    bool Serialize(qISerializer& s) override;
    static void _RegisterMembers(qIMetaClass* meta);

    qCTriBool m_bSelfIllumActivated;
    bool m_bVisible = true;
    bool m_bSaveRuntimePosition = false;
    bool m_bSaveRuntimeOrientation = false;
    qCVec3 m_v3RuntimePosition;
    qCQuaternion m_qRuntimeOrientation;
};
