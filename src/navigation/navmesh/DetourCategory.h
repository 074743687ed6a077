// The editor category of the Detour game objects: it shows the default category's icon.
#pragma once

#include "meta/MetaClass.h"

inline const qCMetaClassCategory& GetDetourCategory()
{
    static const qCMetaClassCategory s_Category("Detour"_qs, DefaultCategory().GetIconPath());
    return s_Category;
}
