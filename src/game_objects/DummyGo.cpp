/*
 * Loads, saves and outlines a marker that stores nothing beyond its base class's data. Serialize
 * also accepts older layouts by reading their extra fields into locals and dropping them, while
 * UpgradeClassInfo adapts the parent class those files record. GetDebugBox supplies the box by
 * which the marker is seen.
 */
#include "game_objects/DummyGo.h"

#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

Q_META_CLASS_REGISTER(qCDummyGo, qCDynPosRotGo, MetaClassOption_NoCopy, &qCDummyGo::_RegisterMembers)

void qCDummyGo::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Dummy"_qs);
    SetClassCategory(meta, GetLevelBuildingCategory());
}

bool qCDummyGo::Serialize(qISerializer& s)
{
    if (!qCDynPosRotGo::Serialize(s))
        return false;
    if (s.IsSaving())
        return true;
    const qSClassInfo version = s.GetClassVersion(kTypeId);
    // Other versions, the current 1.5 among them, have no extra fields to read.
    if (version.m_uMajor != 1 || version.m_uMinor < 1 || version.m_uMinor > 3)
        return true;
    // The fields must be consumed in stored order to leave the stream at the right place. Minor 1
    // has two strings and four floats, 2 adds a float, and 3 adds a flag after that.
    qCTString<qChar> folder, file;
    f32 colour[4] = {};
    if (!s.SerializeString(folder, "Folder") || !s.SerializeString(file, "File"))
        return false;
    for (f32& value : colour)
        if (!s.SerializeFloat(value, "Value"))
            return false;
    f32 size = 0.0f;
    if (version.m_uMinor >= 2 && !s.SerializeFloat(size, "Value"))
        return false;
    bool flag = false;
    if (version.m_uMinor == 3 && !s.SerializeBool(flag, "Flag"))
        return false;
    return true;
}

bool qCDummyGo::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    return ReplaceLoadedClass(record, qCTString<qChar>("qCPosRotGo"_qs), qCTString<qChar>("qCDynPosRotGo"_qs), false);
}

void qCDummyGo::GetDebugBox(qCOBox3& out) const
{
    qCVec3 x, y, z;
    GetRotation().GetAxes(x, y, z);
    // The rotation sits in the matrix, so the box limits stay local and the box turns with the
    // dummy.
    out.m_m4Transform.SetAxesAndTranslation(x, y, z, GetPosition());
    out.m_b3Box.m_v3Min = qCVec3(-0.2f, -0.2f, -0.2f);
    out.m_b3Box.m_v3Max = qCVec3(0.2f, 0.2f, 0.2f);
}
