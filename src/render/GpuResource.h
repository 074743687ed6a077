// The resources that may own a GPU object (textures, cube maps, mesh buffers, materials): the
// object is the API object of the resource.
#pragma once

#include "resources/Resource.h"

class qIGpuResource : public qIResource
{
};
