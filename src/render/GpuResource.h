// The resources that may own a GPU object (textures, cube maps, mesh buffers, materials): the
// object is the API object of the resource, made and destroyed by the render module's back end.
#pragma once

#include "resources/Resource.h"

class qIGpuResource : public qIResource
{
public:
    // Null while the resource has none.
    qIResourceApiObject* GetGpuObject() const { return static_cast<qIResourceApiObject*>(m_pApiData); }
    void SetGpuObject(qIResourceApiObject* object) { m_pApiData = object; }
};
