/*
 * Implements the record behind an area mark: copying, choice of a flag preset, storage and debug
 * drawing. Presets and colours come from the shared flags manager, while the record holds its own
 * value and mask, so a later change to a preset does not reach it by itself. The box is read
 * through a transform pointer that belongs to someone else and must outlive the record's use.
 */
#include "navigation/navmesh/DetourAreaMark.h"

#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Matrix.h"

#include <string>

qSDetourAreaMark::qSDetourAreaMark() : m_pTransform(&SharedIdentity()) {}

qSDetourAreaMark::qSDetourAreaMark(const qSDetourAreaMark& other) : qCTNodeListNode<qSDetourAreaMark>()
{
    *this = other;
}

qSDetourAreaMark& qSDetourAreaMark::operator=(const qSDetourAreaMark& other)
{
    // The target's name, owner and list link are left alone, so a linked target stays where it is
    // in its list even if the priority changes.
    m_oBox = other.m_oBox;
    m_pTransform = other.m_pTransform;
    m_iPriority = other.m_iPriority;
    m_iPreset = other.m_iPreset;
    m_oValue = other.m_oValue;
    m_oMask = other.m_oMask;
    m_bGrowByAgentRadius = other.m_bGrowByAgentRadius;
    return *this;
}

const qCMatrix4& qSDetourAreaMark::SharedIdentity()
{
    return qCMatrix4::Identity;
}

void qSDetourAreaMark::SetPreset(i32 id)
{
    // Choosing the current preset again does not reset a value or mask edited since.
    if (id == m_iPreset)
        return;
    if (id == kCustomPreset)
    {
        m_iPreset = kCustomPreset;
        return;
    }
    if (const qSDetourFlagPreset* preset = qCDetourFlagsMgr::GetInstance().FindFlagPreset(id))
    {
        m_iPreset = id;
        m_oValue.Set(preset->m_u8Value);
        m_oMask.Set(preset->m_u8Mask);
    }
}

void qSDetourAreaMark::GetPresetLabel(i32 id, qCTString<qChar>& out)
{
    if (id == kCustomPreset)
        out.Assign("Custom"_qs);
    else if (const qSDetourFlagPreset* preset = qCDetourFlagsMgr::GetInstance().FindFlagPreset(id))
        out = preset->m_sName;
    else
        out.Assign(qCTStringRef<qChar>(("Unknown (" + std::to_string(id) + ")").c_str()));
}

bool qSDetourAreaMark::Serialize(qISerializer& s)
{
    u32 version = kStoredVersion;
    if (!s.SerializeUInt(version, nullptr) || !::Serialize(s, m_oBox))
        return false;
    u32 preset = u32(m_iPreset);
    if (version >= 4 && !s.SerializeUInt(preset, nullptr))
        return false;
    if (version >= 4)
        m_iPreset = i32(preset);
    // Each part is read only from the version that added it: version 2 ends after the priority and
    // leaves the grow flag as it was.
    return m_oValue.Serialize(s) && (version < 1 || m_oMask.Serialize(s)) &&
           (version < 2 || s.SerializeInt(m_iPriority, nullptr)) &&
           (version < 3 || s.SerializeBool(m_bGrowByAgentRadius, nullptr));
}

void qSDetourAreaMark::DebugDraw(qCImRenderer& renderer, const qSImDrawParams& params) const
{
    // Only bits the mask lets through choose the colour: value 0x05 under mask 0x04 is drawn as
    // 0x04.
    qSImDrawParams draw(params, qCDetourFlagsMgr::GetInstance().GetFlagsColour(m_oValue.m_u8Flags & m_oMask.m_u8Flags));
    draw.m_oColor.m_fA = params.m_oColor.m_fA;
    renderer.DrawBox(m_oBox, m_pTransform ? *m_pTransform : SharedIdentity(), draw);
}

qSImDrawParams SeeThroughParams(const qSImDrawParams& params, f32 alpha)
{
    qSImDrawParams through = params;
    through.m_bDepthTest = false;
    through.m_bAlphaBlend = true;
    through.m_fSize = 1.0f;
    through.m_oColor.m_fA = alpha;
    return through;
}
