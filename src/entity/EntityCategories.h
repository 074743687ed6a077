// Shared pieces of the component settings classes: the editor categories they file themselves
// under, the float display modes of value and text components, the scope of entity event
// listeners, and the stick-to-ground direction that controller components share.
#pragma once

#include "kernel/text/String.h"
#include "maths/Vector.h"
#include "meta/EnumMetaClass.h"
#include "meta/MetaItem.h"

class qCCamera;
struct qSInputStickBinding;

// One shared category per getter, built on first use.
const qCMetaClassCategory& MetaCategoryBasic();
const qCMetaClassCategory& MetaCategoryNetwork();
const qCMetaClassCategory& MetaCategoryDebug();
const qCMetaClassCategory& MetaCategoryCommonController();
const qCMetaClassCategory& MetaCategoryIA();
const qCMetaClassCategory& MetaCategoryMove();
const qCMetaClassCategory& MetaCategoryPathFinding();
const qCMetaClassCategory& MetaCategoryPhysic();
const qCMetaClassCategory& MetaCategoryCamera();
const qCMetaClassCategory& MetaCategoryLineOfSight();
const qCMetaClassCategory& MetaCategoryGPN();
const qCMetaClassCategory& MetaCategoryAnimation();
const qCMetaClassCategory& MetaCategoryRandom();
const qCMetaClassCategory& MetaCategoryGameUI();
const qCMetaClassCategory& MetaCategoryScripting();
const qCMetaClassCategory& MetaCategoryValue();
const qCMetaClassCategory& MetaCategoryAttack();
const qCMetaClassCategory& MetaCategoryQuest();
const qCMetaClassCategory& MetaCategoryGraphic();
// The game's own work-in-progress components; no icon.
const qCMetaClassCategory& MetaCategoryWipTiklins();
// The game's own components and objects; no icon.
const qCMetaClassCategory& MetaCategoryTiklins();
// The entity game objects: spawners, sectors and entity settings objects.
const qCMetaClassCategory& MetaCategoryGameEntity();
// The shared category of that display name; null for a name no getter gives.
const qCMetaClassCategory* FindMetaCategory(const char* name);

struct qSFloatDisplay
{
    enum EType : u32
    {
        Raw = 0,
        Percent = 1,
        Int = 2,
        TimeMinutes = 3,
        TimeHours = 4,
        Ratio = 5,
    };
};
Q_META_ENUM(qSFloatDisplay::EType, 0x13801B0Au)

// The integer part of x, truncated toward zero; NaN gives 0 and values beyond the range saturate.
i32 IntegerPart(f32 x);

// The text of value in that display mode; a mode outside the enumeration shows the raw value.
qCTString<qChar> FormatFloatForDisplay(qSFloatDisplay::EType display, f32 value);

struct qSEntityEventListenerScope
{
    enum EType : u32
    {
        Entity = 0,
        EntitySceneContext = 1,
    };
};
Q_META_ENUM(qSEntityEventListenerScope::EType, 0x10A04C7Au)

// The ground-plane (x, z) direction of a stick deflection seen through a camera: zero inside the
// dead zone (its circle included), else the stick pushed along the camera's flattened side and
// back axes, so its length follows the deflection. The axes are the camera's; their y is dropped.
qCVec2 StickToGroundDirection(const qCVec2& stick, const qCVec3& cameraSide, const qCVec3& cameraBack, f32 deadZone);
// (x, 0, y) of the former.
qCVec3 StickToGroundDirection3(const qCVec2& stick, const qCVec3& cameraSide, const qCVec3& cameraBack, f32 deadZone);
// The same with the binding's current value, the camera's side axis and its horizontal back axis.
qCVec2 StickToGroundDirection(const qCCamera& camera, const qSInputStickBinding& stick, f32 deadZone);
qCVec3 StickToGroundDirection3(const qCCamera& camera, const qSInputStickBinding& stick, f32 deadZone);
