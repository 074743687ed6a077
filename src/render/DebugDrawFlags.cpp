/*
 * Keeps the list of debug-draw flags and fills it from two sources: the engine's own table,
 * registered at start, and the states stored in a file. The start hook registers the table first
 * and then merges the file, so a known flag takes only its stored state. Ids and flags live in two
 * vectors that are always changed together, since an index found in one is used in the other.
 * Lookups by id are a linear search, and an unknown id gives a null, false or empty answer instead
 * of an error.
 */
#include "render/DebugDrawFlags.h"

#include "app/Application.h"
#include "kernel/files/File.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/system/StartHook.h"
#include "meta/ClassRegistration.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/Access.h"
#include "meta/MetaField.h"

#include <cstdio>

namespace
{
void FillDebugDrawFlag(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("DebugDraw Flag"_qs);
    metaClass->SetVersion(1, 0);
    RegisterMetaAttribute<qCDebugDrawFlag, &qCDebugDrawFlag::m_bActive>(meta, 0, "m_bActive"_qs);
}

// The engine's flags, registered at start in this order.
struct SEngineFlag
{
    u32 m_uId;
    const char* m_pLabel;
    const char* m_pIcon;
};
// An empty icon text registers the flag without an icon. The label must not be empty, because
// IsFlagRegistered and the label search pass over unlabelled flags.
constexpr SEngineFlag kEngineFlags[] = {
    {qDebugDrawFlagId::WorldOBox, "WorldOBox", ""},
    {0x0FC31340u, "Mesh Wireframe", "Editor\\Icon\\icon_geometry.png"},
    {0x0FC31341u, "Light", "Editor\\Icon\\icon_omnilight.png"},
    {0x0FC31342u, "Sound", "Editor\\Icon\\speaker-yellow.png"},
    {0x10A0DA99u, "Fx", "Editor\\Icon\\icon_vfx.png"},
    {0x10A0DA9Au, "Cinematic", "Editor\\Icon\\cine-go.png"},
    {qDebugDrawFlagId::Lines3d, "3d Lines", "Editor\\Icon\\icon_line3dgo_64.png"},
    {qDebugDrawFlagId::EntitySpawner, "Entity Spawner", "Editor\\Icon\\icon_entity_spawner_16.png"},
    {0x1206E143u, "Camera", "Editor\\Icon\\camera-go.png"},
    {0x1206E144u, "Dummy", "Editor\\Icon\\icon_dummy.png"},
    {qDebugDrawFlagId::Detector, "Detector", ""},
    {0x14B49649u, "HeightMap Limiter", ""},
};

qCDebugDrawFlagsMgr gDebugDrawFlagsMgr;
qSInitHook gEngineDebugDrawFlagsHook(&RegisterEngineDebugDrawFlagsHook, 1750);

qCTStringRef<qChar> Text(const char* text)
{
    return qCTStringRef<qChar>(text);
}
} // namespace

Q_META_COLLECTION_INSTANCE(qCDebugDrawFlag)
Q_META_CLASS_REGISTER(qCDebugDrawFlag, qISerializable, MetaClassOption_None, &FillDebugDrawFlag)
Q_META_CLASS_REGISTER(qCDebugDrawFlagsMgr, qISerializable, MetaClassOption_None, &qCDebugDrawFlagsMgr::_RegisterMembers)

bool qCDebugDrawFlag::Serialize(qISerializer& s)
{
    return qISerializable::Serialize(s) && s.SerializeBool(m_bActive, "m_bActive");
}

void qCDebugDrawFlagsMgr::_RegisterMembers(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Debug Draw flag manager"_qs);
    metaClass->SetVersion(1, 0);
    if (auto* flags = RegisterMetaAttribute<qCDebugDrawFlagsMgr, &qCDebugDrawFlagsMgr::m_vFlags>(meta, 0, "m_vFlags"_qs))
        AttachMemberNotification(flags, &qCDebugDrawFlagsMgr::NotifyFlagsChanged);
}

u32 qCDebugDrawFlagsMgr::NotifyFlagsChanged(const qCSubject& subject, const qCSubject& changed, u32 kind)
{
    // The function is static, so the listener is taken from the current manager, whichever manager
    // the changed vector belongs to.
    const qCDebugDrawFlagsMgr* manager = GetInstance();
    // A context without a function has nothing to call.
    if (!manager || !manager->m_oListener.m_pfnFunction)
        return 0;
    return manager->m_oListener.m_pfnFunction(manager->m_oListener.m_pContext, subject, changed, kind);
}

void qCDebugDrawFlagsMgr::RegisterPointNetworkLayerFlag(u32 layerId, const qCTStringRef<qChar>& layerName)
{
    // An id known only from stored states has no label yet, so it passes this test and gets its
    // label below while keeping its stored state.
    if (IsFlagRegistered(layerId))
        return;
    qCTString<qChar> label("GPN - "_qs);
    label.Append(layerName);
    RegisterFlag(layerId, label, "Editor\\Icon\\gpn.png"_qs);
}

void qCDebugDrawFlagsMgr::GetEntryTooltip(u32 index, qCTString<qChar>& out) const
{
    out.Clear();
    if (index >= m_vFlags.GetCount())
        return;
    // A 32-bit id has at most ten digits, so sixteen characters hold it and its end. Id 0x0FC31340
    // gives "Flag label : Mesh Wireframe", then "Flag ID : 264442688" on the next line.
    char id[16];
    std::snprintf(id, sizeof(id), "%u", m_vIds[index]);
    out.Append("Flag label : "_qs);
    out.Append(m_vFlags[index].m_sLabel);
    out.Append("\nFlag ID : "_qs);
    out.Append(qCTStringRef<qChar>(id));
}

bool qCDebugDrawFlagsMgr::LoadStoredStates(const qCTString<qChar>& path)
{
    if (!FileExists(path))
        return true;
    // Read into a copy: a file that fails half way leaves the flags as they were.
    qCDebugDrawFlagsMgr loaded(*this);
    if (!LoadObjectFromFile(&loaded, path, false))
    {
        qLogError("%s: the stored debug-draw flags could not be read; the flags keep their states",
                  ToPosixPath(path).c_str());
        return false;
    }
    m_vIds = loaded.m_vIds;
    m_vFlags = loaded.m_vFlags;
    return true;
}

i32 qCDebugDrawFlagsMgr::_Find(u32 id) const
{
    for (u32 i = 0; i < m_vIds.GetCount(); ++i)
        if (m_vIds[i] == id)
            return i32(i);
    return -1;
}

qCDebugDrawFlag* qCDebugDrawFlagsMgr::FindFlag(u32 id)
{
    const i32 index = _Find(id);
    return index < 0 ? nullptr : &m_vFlags[u32(index)];
}

const qCDebugDrawFlag* qCDebugDrawFlagsMgr::FindFlag(u32 id) const
{
    const i32 index = _Find(id);
    return index < 0 ? nullptr : &m_vFlags[u32(index)];
}

qCDebugDrawFlag& qCDebugDrawFlagsMgr::RegisterFlag(u32 id, const qCTStringRef<qChar>& label,
                                                   const qCTStringRef<qChar>& icon)
{
    qCDebugDrawFlag* flag = FindFlag(id);
    if (!flag)
    {
        // A new id goes to the end of both vectors, which gives it the same index in each.
        // Appending can move the flags, so a reference returned earlier must not be kept across
        // this call.
        m_vIds.Append(id);
        flag = m_vFlags.AppendDefault();
    }
    // A known flag gets the new label and icon but keeps its state, so registering an id again
    // does not switch it off.
    flag->m_sLabel.Assign(label);
    flag->m_sIcon.Assign(icon);
    return *flag;
}

bool qCDebugDrawFlagsMgr::IsFlagActive(u32 id) const
{
    const qCDebugDrawFlag* flag = FindFlag(id);
    return flag && flag->m_bActive;
}

bool qCDebugDrawFlagsMgr::IsFlagRegistered(u32 id) const
{
    const qCDebugDrawFlag* flag = FindFlag(id);
    return flag && !flag->m_sLabel.IsEmpty();
}

void qCDebugDrawFlagsMgr::SetFlagActive(u32 id, bool active)
{
    if (qCDebugDrawFlag* flag = FindFlag(id))
        flag->m_bActive = active;
}

bool qCDebugDrawFlagsMgr::FindFlagByLabel(const qCTStringRef<qChar>& label, u32& out) const
{
    // The first flag in registration order wins when two share a label; out is written only on
    // success.
    for (u32 i = 0; i < m_vFlags.GetCount(); ++i)
        if (!m_vFlags[i].m_sLabel.IsEmpty() && m_vFlags[i].m_sLabel == label)
        {
            out = m_vIds[i];
            return true;
        }
    return false;
}

void qCDebugDrawFlagsMgr::GetFlagLabel(u32 id, qCTString<qChar>& out) const
{
    const qCDebugDrawFlag* flag = FindFlag(id);
    out = flag ? flag->m_sLabel : qCTString<qChar>();
}

void qCDebugDrawFlagsMgr::RemoveFlag(u32 id)
{
    const i32 index = _Find(id);
    if (index < 0)
        return;
    // Both removals use the index found before either vector changed; leaving one out would pair
    // ids with the wrong flags.
    m_vIds.RemoveAt(u32(index));
    m_vFlags.RemoveAt(u32(index));
}

void qCDebugDrawFlagsMgr::Clear()
{
    m_vIds.Clear();
    m_vFlags.Clear();
}

bool qCDebugDrawFlagsMgr::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    if (s.IsSaving() || s.IsReleasing())
        return SerializeVector(s, m_vIds) && SerializeVector(s, m_vFlags);
    // Reading goes into locals first, so a short read or a count mismatch returns before any
    // registered flag is touched.
    qCTVector<u32> ids;
    qCTVector<qCDebugDrawFlag> flags;
    if (!SerializeVector(s, ids) || !SerializeVector(s, flags))
        return false;
    if (ids.GetCount() != flags.GetCount())
    {
        s.ReportError("Debug-draw flags: %u ids for %u flags", ids.GetCount(), flags.GetCount());
        return false;
    }
    for (u32 i = 0; i < ids.GetCount(); ++i)
    {
        if (qCDebugDrawFlag* flag = FindFlag(ids[i]))
            flag->m_bActive = flags[i].m_bActive;
        else
        {
            // The flag read from the file has only a state, so its entry stays hidden until
            // RegisterFlag gives it a label. An id that occurs twice in the file is found by
            // FindFlag the second time, and its later state wins.
            m_vIds.Append(ids[i]);
            m_vFlags.Append(flags[i]);
        }
    }
    return true;
}

void RegisterEngineDebugDrawFlags(qCDebugDrawFlagsMgr& manager)
{
    for (const SEngineFlag& flag : kEngineFlags)
        manager.RegisterFlag(flag.m_uId, Text(flag.m_pLabel), Text(flag.m_pIcon));
}

void RegisterEngineDebugDrawFlagsHook(bool start)
{
    qCDebugDrawFlagsMgr* manager = qCDebugDrawFlagsMgr::GetInstance();
    if (!manager)
        return;
    if (!start)
    {
        manager->Clear();
        return;
    }
    // Registering before the file is merged puts the engine's flags, in table order, ahead of ids
    // known only to the file.
    RegisterEngineDebugDrawFlags(*manager);
    const qCTString<qChar>& root = GetResourceRootPath();
    if (root.IsEmpty())
        return;
    qCTString<qChar> path(root);
    if (!path.EndsWith("\\"_qs))
        path.Append("\\"_qs);
    path.Append(qCTStringRef<qChar>(kDebugDrawFlagsFileName));
    // The result is not needed: a missing file counts as success and a failed read has already
    // been logged.
    manager->LoadStoredStates(path);
}
