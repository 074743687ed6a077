// One part of the merged-mesh cooker's list: the names the part comes from, the triangle mesh it
// adds and the transform it is placed with. A new part names nothing, has no mesh and the identity
// transform; the cooker fills it after appending it.
#pragma once

#include "kernel/text/String.h"
#include "maths/Matrix.h"

#include <utility>

struct qSTriangleMesh;

struct qSMergedMeshPart
{
    qCTString<> m_sName;
    qCTString<> m_sSource;
    std::pair<qCTString<>, qCTString<>> m_oPair;
    qSTriangleMesh* m_pMesh = nullptr; // not owned
    qCMatrix4 m_m4Transform;
};
