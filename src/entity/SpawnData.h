// Spawn requests: the per-spawn parameters a spawner hands to the object it spawns. The entity form
// places the entity and carries the owner link through which the entity reaches the persistent
// data its spawner keeps.
#pragma once

#include "kernel/containers/Delegate.h"
#include "kernel/containers/Vector.h"
#include "maths/Quaternion.h"
#include "maths/Vector.h"
#include "meta/Serializable.h"

class qCEntityCpntPersistentData;

class qCSpawnData : public qISerializable
{
    Q_META_CLASS(qCSpawnData, 0x0C3A5FADu)
};

using qCEntityPersistentDataList = qCTVector<qCEntityCpntPersistentData*>;
// Answers the persistent-data entries a spawner keeps for the entity it spawns.
using qCEntityPersistentDataProvider = qCTDelegate<const qCEntityPersistentDataList*()>;

class qCEntitySpawnData : public qCSpawnData
{
    Q_META_CLASS(qCEntitySpawnData, 0x02B1AB60u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 4;

    // Position, rotation, scale; older layouts are read and their dropped values skipped.
    bool Serialize(qISerializer& s) override;

    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qRotation{0.0f, 0.0f, 0.0f, 1.0f};
    qCVec3 m_v3Scale{1.0f, 1.0f, 1.0f};
    // The owner link: kept by the entity while it is spawned, never stored.
    qCEntityPersistentDataProvider m_oPersistentDataProvider;
};
