// The "Active" switch of effect settings, edited through its accessors.
#pragma once

#include "meta/MetaField.h"

template <class C>
void RegisterActiveProperty(qIMetaClass* meta)
{
    if (auto* active = RegisterMetaProperty<C>(meta, 0x04BF409Eu, "GetActive/UiSetActive"_qs, &C::GetActive, &C::UiSetActive))
        active->SetLabel("Active"_qs);
}
