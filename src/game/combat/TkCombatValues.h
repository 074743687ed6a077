// The default-value resources of a settings class's value pickers, loaded and released together.
#pragma once

#include "entity/EntityCpntValuePicker.h"

#include <initializer_list>

inline void TkAcquireValues(std::initializer_list<qCEntityCpntValuePicker*> pickers)
{
    for (qCEntityCpntValuePicker* picker : pickers)
        picker->AcquireValueResources();
}

inline void TkReleaseValues(std::initializer_list<qCEntityCpntValuePicker*> pickers)
{
    for (qCEntityCpntValuePicker* picker : pickers)
        picker->ReleaseValueResources();
}
