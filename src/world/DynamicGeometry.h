// A dynamic geometry of one part: a new dynamic mesh buffer and mesh drawn with a material, as the
// generated meshes of the world-building objects use.
#pragma once

#include "render/Geometry.h"
#include "render/Material.h"
#include "render/MeshBuffer.h"

// False (both pointers released) when the libraries cannot make the resources.
bool CreateDynamicGeometry(qCMeshBufferPtr& buffer, qCGeometryPtr& geometry, const qCMaterialPtr& material);
