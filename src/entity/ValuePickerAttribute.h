// Reflection of typed value-picker members: a qCTEntityCpntValuePicker<T> member is shown and
// stored by the editor as the value picker it derives from.
#pragma once

#include "entity/EntityCpntValuePicker.h"
#include "meta/MetaField.h"

template <class C, auto Member>
qCTMetaAttribute<qCEntityCpntValuePicker>* RegisterValuePickerAttribute(qIMetaClass* meta, u32 id,
                                                                        const qCTStringRef<qChar>& name)
{
    auto* attribute = new qCTMetaAttribute<qCEntityCpntValuePicker>;
    attribute->SetMemberAddress(
        [](void* object) -> void* {
            return object ? static_cast<qCEntityCpntValuePicker*>(&(static_cast<C*>(object)->*Member)) : nullptr;
        },
        qIMetaMember::kNoByteOffset);
    if (!AttachMetaAttribute(meta, attribute, id, name, GetMetaType<qCEntityCpntValuePicker>()))
        return nullptr;
    return attribute;
}

#define Q_META_VALUE_PICKER(meta, C, member, id)                                                                   \
    RegisterValuePickerAttribute<C, &C::member>((meta), (id), Q_META_LITERAL(#member))
