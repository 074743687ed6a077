// What a property editor shows of the entity value it edits: which fields are visible for the
// value's type, and the possible values and labels of an Int that names an enumeration.
#pragma once

#include "entity/EntityValue.h"

class qCUnit;

struct qSEntityValueEditCondition
{
    enum EType : u32
    {
        Float,
        Bool,
        Vec3,
        Color,
        String,
        Texture,
        Vec2,
        IntWithEnum,
        IntWithoutEnum,
    };
};

// True when the value is of the kind the condition names.
bool IsEntityValueEditConditionMet(const qCEntityValueUnion& value, qSEntityValueEditCondition::EType condition);
// The unit in which an editor shows the value, chosen by the value's unit: radians for Angle, the
// ratio for Ratio, none (null) for Default.
const qCUnit* GetEntityValueEditUnit(const qCEntityValueUnion& value);
// An Int with an enumeration: appends the number of every enumeration value, in the
// enumeration's order; nothing for any other value.
void GetEntityValuePossibleValues(const qCEntityValueUnion& value, qCTVector<i32>& out);
// An Int with an enumeration: "<number> - <label>" of the first enumeration value equal to
// number, or an error text naming number and the enumeration; any other value leaves out as it is.
void GetEntityValuePossibleLabel(const qCEntityValueUnion& value, i32 number, qCTString<qChar>& out);
// An editor's notice that a Texture value's texture file was unloaded (0) or loaded (1): 0
// releases the texture and the reference's resolution, 1 resolves the reference again and holds
// its texture. Other values and other states change nothing.
void NotifyEntityValueTextureResource(qCEntityValueUnion& value, u32 state);
