// The editor category of the Detour game objects.
#pragma once

#include "meta/MetaClass.h"

inline const qCMetaClassCategory& GetDetourCategory()
{
    static const qCMetaClassCategory s_Category("Detour"_qs, "Editor\\Icon\\icon_pathfind_mesh_64.png"_qs);
    return s_Category;
}
