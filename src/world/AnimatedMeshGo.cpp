#include "world/AnimatedMeshGo.h"

#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

Q_META_CLASS_REGISTER(qCAnimatedMeshGoState, qCGoStateStaticMesh, MetaClassOption_None,
                      &qCAnimatedMeshGoState::_RegisterMembers)

void qCAnimatedMeshGoState::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Animated mesh state"_qs);
    Q_META_ATTRIBUTE(meta, qCAnimatedMeshGoState, m_rrAnim, NextMemberId());
    Q_META_ATTRIBUTE(meta, qCAnimatedMeshGoState, m_fCurAnimSpeed, NextMemberId());
    Q_META_ATTRIBUTE(meta, qCAnimatedMeshGoState, m_fCurAnimTime, NextMemberId());
    Q_META_ATTRIBUTE(meta, qCAnimatedMeshGoState, m_bHilightActive, NextMemberId());
}

bool qCAnimatedMeshGoState::Serialize(qISerializer& s)
{
    if (!qCGoStateStaticMesh::Serialize(s))
        return false;
    const u32 minor = s.IsSaving() ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!m_rrAnim.Serialize(s) || !s.SerializeFloat(m_fCurAnimTime, "m_fCurAnimTime") ||
        !s.SerializeBool(m_bHilightActive, "m_bHilightActive"))
        return false;
    return minor < 1 || s.SerializeFloat(m_fCurAnimSpeed, "m_fCurAnimSpeed");
}
