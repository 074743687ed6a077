/*
 * Reads and writes a static mesh state in one fixed field order, and registers the same fields by
 * id for reflection. The layout grows with the minor version, so data written under an earlier
 * minor still loads.
 */
#include "game_objects/GoStateStaticMesh.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/maths/MathsReflection.h"

Q_META_CLASS_REGISTER(qCGoStateStaticMesh, qIGoState, MetaClassOption_None, &qCGoStateStaticMesh::_RegisterMembers)

void qCGoStateStaticMesh::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Static Mesh State"_qs);
    Q_META_ATTRIBUTE(meta, qCGoStateStaticMesh, m_bVisible, 0x0E41DC6Fu);
    Q_META_ATTRIBUTE(meta, qCGoStateStaticMesh, m_bSelfIllumActivated, 0x06AD827Du);
    Q_META_ATTRIBUTE(meta, qCGoStateStaticMesh, m_bSaveRuntimePosition, 0x082E1983u);
    Q_META_ATTRIBUTE(meta, qCGoStateStaticMesh, m_v3RuntimePosition, 0x082E1984u);
    Q_META_ATTRIBUTE(meta, qCGoStateStaticMesh, m_bSaveRuntimeOrientation, 0x082E1985u);
    Q_META_ATTRIBUTE(meta, qCGoStateStaticMesh, m_qRuntimeOrientation, 0x082E1986u);
}

bool qCGoStateStaticMesh::Serialize(qISerializer& s)
{
    if (!qIGoState::Serialize(s))
        return false;
    // Writing uses the current minor, so every field goes out; reading uses the minor stored with
    // the data. For a stored minor of 1 the code reads two fields and returns true at the minor <
    // 2 test, leaving position and orientation as they were.
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!s.SerializeBool(m_bVisible, "m_bVisible"))
        return false;
    if (minor >= 1 && !s.SerializeUInt(m_bSelfIllumActivated.m_uState, "m_bSelfIllumActivated"))
        return false;
    if (minor < 2)
        return true;
    // Both transforms go through whatever their flags hold, so the layout does not depend on the
    // flags.
    return s.SerializeBool(m_bSaveRuntimePosition, "m_bSaveRuntimePosition") &&
           s.SerializeFloat(m_v3RuntimePosition.m_fX, "x") && s.SerializeFloat(m_v3RuntimePosition.m_fY, "y") &&
           s.SerializeFloat(m_v3RuntimePosition.m_fZ, "z") &&
           s.SerializeBool(m_bSaveRuntimeOrientation, "m_bSaveRuntimeOrientation") &&
           s.SerializeFloat(m_qRuntimeOrientation.m_fX, "x") && s.SerializeFloat(m_qRuntimeOrientation.m_fY, "y") &&
           s.SerializeFloat(m_qRuntimeOrientation.m_fZ, "z") && s.SerializeFloat(m_qRuntimeOrientation.m_fW, "w");
}
