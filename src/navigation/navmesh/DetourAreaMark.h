// One area mark: a box in its frame whose covered polygons get value under mask, with its priority
// in the world's list, the flag preset it came from and a grow option. Components own the records;
// the world lists them and the tile build marks with them.
#pragma once

#include "game_framework/navigation/DetourFlags.h"
#include "kernel/containers/NodeList.h"
#include "kernel/text/String.h"
#include "maths/Box.h"
#include "platform/Types.h"

class qCMatrix4;
class qIBase;
class qISerializer;
class qCImRenderer;
struct qSImDrawParams;

struct qSDetourAreaMark : public qCTNodeListNode<qSDetourAreaMark>
{
    static constexpr u32 kStoredVersion = 4;
    static constexpr i32 kCustomPreset = -1;

    qCBox3 m_oBox = qCBox3::Empty;
    // Not owned; the shared identity for an axis-aligned mark.
    const qCMatrix4* m_pTransform;
    i32 m_iPriority = 0;
    i32 m_iPreset = kCustomPreset;
    qCDetourFlagSet m_oValue{0x00};
    qCDetourFlagSet m_oMask{0x3F};
    bool m_bGrowByAgentRadius = true;
    qIBase* m_pOwner = nullptr;
    qCTString<qChar> m_sName;

    qSDetourAreaMark();
    // The copy keeps the geometry, frame link and flags; it starts with no name, owner or list.
    qSDetourAreaMark(const qSDetourAreaMark& other);
    qSDetourAreaMark& operator=(const qSDetourAreaMark& other);

    static const qCMatrix4& SharedIdentity();

    // A full mask without bit 0x40 in the value: the world's run-time passes skip the mark (the
    // tile build still marks with it).
    bool IsInertAtRunTime() const { return (m_oMask.m_u8Flags & 0x3F) == 0x3F && !(m_oValue.m_u8Flags & 0x40); }
    // Polygon area after the mark: (value AND mask) OR (area AND NOT mask).
    u8 Apply(u8 area) const { return u8((m_oValue.m_u8Flags & m_oMask.m_u8Flags) | (area & ~m_oMask.m_u8Flags)); }
    // -1: Custom, value and mask kept; a known preset: its value and mask; unknown: nothing.
    void SetPreset(i32 id);
    // "Custom", the preset's name, or "Unknown (id)".
    static void GetPresetLabel(i32 id, qCTString<qChar>& out);
    // Version 4: box, preset, value, mask, priority, grow flag; older versions lack the later ones.
    bool Serialize(qISerializer& s);
    // The box under the record's transform in the colour of its flags (value under mask); the
    // parameters' opacity is kept.
    void DebugDraw(qCImRenderer& renderer, const qSImDrawParams& params) const;
};

// The second, see-through pass of a mark's drawing: no depth test, blended at the opacity.
qSImDrawParams SeeThroughParams(const qSImDrawParams& params, f32 alpha);
