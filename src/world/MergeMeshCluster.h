// One cluster of the merged-mesh cook and the mesh entries it gathers.
#pragma once

#include "kernel/containers/Vector.h"
#include "maths/Vector.h"
#include "render/Mesh.h"

class qCStaticMeshGO;

// A static mesh's part of one material, as the cook found it.
struct qSMergeMeshEntry
{
    qCStaticMeshGO* m_pObject = nullptr;
    qCMeshPtr m_pPart;
    u32 m_uCluster = 0;     // the cluster holding it, in its group
    u32 m_uVertexCount = 0; // the part's triangle mesh set's vertices
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
};

struct qSMergeMeshCluster
{
    qCTVector<qSMergeMeshEntry*> m_vpMembers;
    qCVec3 m_v3Centre{0.0f, 0.0f, 0.0f};
    u32 m_uMaxVertexCount = 65535;
    f32 m_fRadius = 2.0f;
    i32 m_iVertexTotal = 0; // the members' vertex counts summed

    // The mean of the members' stored positions ((0, 0, 0) without members); returns how far the
    // centre moved.
    f32 UpdateCentre();
    // The entry's object is within the radius of the centre where it stands now, it fits below the
    // vertex budget and it is not a member yet.
    bool CanAccept(const qSMergeMeshEntry& entry) const;
    void AddMember(qSMergeMeshEntry& entry);
    // False, changing nothing, when the entry is not a member.
    bool RemoveMember(qSMergeMeshEntry& entry);
};
