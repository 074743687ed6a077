// An entity's off-mesh links: while active, one link between two picked points in each active
// tiled mesh of the scene whose agent radius is at most the picked radius. Any change of the
// three inputs drops the links and makes new ones; the links live only in their meshes.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntityCpntValuePicker.h"
#include "game_framework/navigation/DetourFlags.h"
#include "kernel/containers/Vector.h"

class qCDetourNavMeshByTiles;
class qCDetourOffMeshLink;

class qCEntityCpntDetourOffmeshLinkSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCEntityCpntDetourOffmeshLinkSettings, 0x11D0EBFFu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 0;

    qCEntityCpntDetourOffmeshLinkSettings() = default;

    // The settings part, the start, end and radius pickers, the two switches, the flags.
    bool Serialize(qISerializer& s) override;
    const qIMetaClass* GetCpntMetaClass() const override;

    qCTEntityCpntValuePicker<qCVec3> m_oStart{this, qCVec3(0.0f, 0.0f, 0.0f)};
    qCTEntityCpntValuePicker<qCVec3> m_oEnd{this, qCVec3(0.0f, 0.0f, 0.0f)};
    qCTEntityCpntValuePicker<f32> m_oRadius{this, 1.0f};
    bool m_bBidirectional = false;
    bool m_bUseOwnRadius = false;
    qCDetourFlagSet m_oFlags{0x00};
};

class qCEntityCpntDetourOffmeshLink : public qIEntityCpnt
{
    Q_META_CLASS(qCEntityCpntDetourOffmeshLink, 0x11D0EBFEu)

public:
    qCEntityCpntDetourOffmeshLink() = default;
    // The copy makes no links of its own: its entity's activation does.
    qCEntityCpntDetourOffmeshLink(const qCEntityCpntDetourOffmeshLink& other);
    // Links still made (destroyed while active) are dropped first.
    ~qCEntityCpntDetourOffmeshLink() override;

    void ResolveLinks() override;
    void UnresolveLinks() override;
    // With "Path finders" on or the settings' flag: the first link against the first mesh.
    void DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params) override;
    void OnActivate() override;
    void OnDeactivate() override;

    void CreateLinks();
    // Each registered link closed in the built tiles and unregistered, then freed.
    void DestroyLinks();
    bool AreLinksMade() const { return m_bLinksMade; }

    qCTVector<qCDetourOffMeshLink*> m_vpLinks;
    qCTVector<qCDetourNavMeshByTiles*> m_vpNavMeshes;
    qCEntityCpntValuePickerRt m_oStartInput;
    qCEntityCpntValuePickerRt m_oEndInput;
    qCEntityCpntValuePickerRt m_oRadiusInput;

private:
    bool m_bLinksMade = false;

    void SetCallbacks(bool set);
    void _OnInputChanged(const qCEntityValueUnion& value);
};
