#include "entity/EntityCategories.h"

#include "game_framework/InputKeyAction.h"
#include "kernel/text/Format.h"
#include "render/Camera.h"

#include <cstring>

namespace
{
// The icon paths are globals: several categories share one.
const qCTString<qChar> g_sIconEntityCpnt("Editor\\Icon\\icon_entity_cpnt_16.png"_qs);
const qCTString<qChar> g_sIconRadar("Editor\\Icon\\icon_radar_32.png"_qs);
const qCTString<qChar> g_sIconTestGo("Editor\\Icon\\icon_test_go_24.png"_qs);
const qCTString<qChar> g_sIconCharacter("Editor\\Icon\\16-character.png"_qs);
const qCTString<qChar> g_sIconAnim("Editor\\Icon\\anim-16.png"_qs);
const qCTString<qChar> g_sIconPathfind("Editor\\Icon\\icon_pathfind_64.png"_qs);
const qCTString<qChar> g_sIconColmesh("Editor\\Icon\\icon_colmesh.png"_qs);
const qCTString<qChar> g_sIconCamera("Editor\\Icon\\camera-go.png"_qs);
const qCTString<qChar> g_sIconEye("Editor\\Icon\\16-eye-opened.png"_qs);
const qCTString<qChar> g_sIconGpn("Editor\\Icon\\gpn.png"_qs);
const qCTString<qChar> g_sIconRandom("Editor\\Icon\\random-16.png"_qs);
const qCTString<qChar> g_sIcon2dDesc("Editor\\Icon\\2dDesc.png"_qs);
const qCTString<qChar> g_sIconScript("Editor\\Icon\\16-script.png"_qs);
const qCTString<qChar> g_sIconGear("Editor\\Icon\\gear.png"_qs);
const qCTString<qChar> g_sIconImpact("Editor\\Icon\\gooey-impact.png"_qs);
const qCTString<qChar> g_sIconQuestion("Editor\\Icon\\icon_question_32.png"_qs);
const qCTString<qChar> g_sIconLocator("Editor\\Icon\\16-locator.png"_qs);
const qCTString<qChar> g_sIconEntity("Editor\\Icon\\icon_entity_16.png"_qs);

void FillFloatDisplay(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {qSFloatDisplay::Raw, "Raw", nullptr},
        {qSFloatDisplay::Percent, "Percent (0.109 => 10%)", nullptr},
        {qSFloatDisplay::Int, "Int (1.9 => 1)", nullptr},
        {qSFloatDisplay::TimeMinutes, "Time (mm:ss)", nullptr},
        {qSFloatDisplay::TimeHours, "Time (hh:mm:ss)", nullptr},
        {qSFloatDisplay::Ratio, "Ratio (0.109 => 10)", nullptr},
    };
    FillEnumMetaClass(meta, "qSFloatDisplay", "Float Display", kValues, 6);
}

void FillEventListenerScope(qIMetaClass* meta)
{
    static const qSMetaEnumValueDesc kValues[] = {
        {qSEntityEventListenerScope::Entity, "Entity", nullptr},
        {qSEntityEventListenerScope::EntitySceneContext, "Entity Scene Context", nullptr},
    };
    FillEnumMetaClass(meta, "qSEntityEventListenerScope", "Entity Event Scope", kValues, 2);
}

} // namespace

i32 IntegerPart(f32 x)
{
    if (!(x == x))
        return 0;
    if (x >= 2147483647.0f)
        return 2147483647;
    if (x <= -2147483648.0f)
        return -2147483647 - 1;
    return static_cast<i32>(x);
}

Q_META_ENUM_REGISTER(qSFloatDisplay::EType, &FillFloatDisplay)
Q_META_ENUM_REGISTER(qSEntityEventListenerScope::EType, &FillEventListenerScope)

#define Q_ENTITY_CATEGORY(getter, name, icon)                                                                    \
    const qCMetaClassCategory& getter()                                                                          \
    {                                                                                                            \
        static const qCMetaClassCategory s_Category(name##_qs, icon);                                            \
        return s_Category;                                                                                       \
    }

Q_ENTITY_CATEGORY(MetaCategoryBasic, "Basic", g_sIconEntityCpnt)
Q_ENTITY_CATEGORY(MetaCategoryNetwork, "Network", g_sIconRadar)
Q_ENTITY_CATEGORY(MetaCategoryDebug, "Debug", g_sIconTestGo)
Q_ENTITY_CATEGORY(MetaCategoryCommonController, "Common Controller", g_sIconCharacter)
Q_ENTITY_CATEGORY(MetaCategoryIA, "IA", g_sIconCharacter)
Q_ENTITY_CATEGORY(MetaCategoryMove, "Move", g_sIconAnim)
Q_ENTITY_CATEGORY(MetaCategoryPathFinding, "Path finding", g_sIconPathfind)
Q_ENTITY_CATEGORY(MetaCategoryPhysic, "Physic", g_sIconColmesh)
Q_ENTITY_CATEGORY(MetaCategoryCamera, "Camera", g_sIconCamera)
Q_ENTITY_CATEGORY(MetaCategoryLineOfSight, "Line of sight", g_sIconEye)
Q_ENTITY_CATEGORY(MetaCategoryGPN, "GPN", g_sIconGpn)
Q_ENTITY_CATEGORY(MetaCategoryAnimation, "Animation", g_sIconAnim)
Q_ENTITY_CATEGORY(MetaCategoryRandom, "Random", g_sIconRandom)
Q_ENTITY_CATEGORY(MetaCategoryGameUI, "Game UI", g_sIcon2dDesc)
Q_ENTITY_CATEGORY(MetaCategoryScripting, "Scripting", g_sIconScript)
Q_ENTITY_CATEGORY(MetaCategoryValue, "Value", g_sIconGear)
Q_ENTITY_CATEGORY(MetaCategoryAttack, "Attack", g_sIconImpact)
Q_ENTITY_CATEGORY(MetaCategoryQuest, "Quest", g_sIconQuestion)
Q_ENTITY_CATEGORY(MetaCategoryGraphic, "Graphic", g_sIconLocator)
Q_ENTITY_CATEGORY(MetaCategoryWipTiklins, "WIP Tiklins", qCTString<qChar>())
Q_ENTITY_CATEGORY(MetaCategoryTiklins, "Tiklins", qCTString<qChar>())
Q_ENTITY_CATEGORY(MetaCategoryGameEntity, "Game Entity", g_sIconEntity)

#undef Q_ENTITY_CATEGORY

const qCMetaClassCategory* FindMetaCategory(const char* name)
{
    using Getter = const qCMetaClassCategory& (*)();
    static const Getter kGetters[] = {
        &MetaCategoryBasic,     &MetaCategoryNetwork,  &MetaCategoryDebug,      &MetaCategoryCommonController,
        &MetaCategoryIA,        &MetaCategoryMove,     &MetaCategoryPathFinding, &MetaCategoryPhysic,
        &MetaCategoryCamera,    &MetaCategoryLineOfSight, &MetaCategoryGPN,     &MetaCategoryAnimation,
        &MetaCategoryRandom,    &MetaCategoryGameUI,   &MetaCategoryScripting,  &MetaCategoryValue,
        &MetaCategoryAttack,    &MetaCategoryQuest,    &MetaCategoryGraphic,    &MetaCategoryWipTiklins,
        &MetaCategoryGameEntity, &MetaCategoryTiklins,
    };
    if (!name)
        return nullptr;
    for (Getter getter : kGetters)
        if (std::strcmp(getter().GetName().CStr(), name) == 0)
            return &getter();
    return nullptr;
}

qCTString<qChar> FormatFloatForDisplay(qSFloatDisplay::EType display, f32 value)
{
    qCTString<qChar> out;
    switch (display)
    {
    case qSFloatDisplay::Percent:
        FormatText(out, "{0} %", static_cast<f32>(IntegerPart(value * 100.0f)));
        break;
    case qSFloatDisplay::Int:
        FormatText(out, "{0}", IntegerPart(value));
        break;
    case qSFloatDisplay::TimeMinutes:
    {
        const i32 s = IntegerPart(value);
        out.Printf("%02d:%02d", s / 60, s % 60);
        break;
    }
    case qSFloatDisplay::TimeHours:
    {
        const i32 s = IntegerPart(value);
        out.Printf("%02d:%02d:%02d", s / 3600, (s % 3600) / 60, s % 60);
        break;
    }
    case qSFloatDisplay::Ratio:
        FormatText(out, "{0}", static_cast<f32>(IntegerPart(value * 100.0f)));
        break;
    case qSFloatDisplay::Raw:
    default:
        FormatText(out, "{0}", value);
        break;
    }
    return out;
}

qCVec2 StickToGroundDirection(const qCVec2& stick, const qCVec3& cameraSide, const qCVec3& cameraBack, f32 deadZone)
{
    const f32 sx = stick.m_fX, sy = stick.m_fY;
    if (!(sx * sx + sy * sy > deadZone * deadZone))
        return qCVec2(0.0f, 0.0f);
    qCVec2 side(cameraSide.m_fX, cameraSide.m_fZ);
    qCVec2 back(cameraBack.m_fX, cameraBack.m_fZ);
    qCVec2::SetLength(side, side, 1.0f);
    qCVec2::SetLength(back, back, 1.0f);
    return qCVec2(-(sy * back.m_fX) - sx * side.m_fX, -(sy * back.m_fY) - sx * side.m_fY);
}

qCVec3 StickToGroundDirection3(const qCVec2& stick, const qCVec3& cameraSide, const qCVec3& cameraBack, f32 deadZone)
{
    const qCVec2 direction = StickToGroundDirection(stick, cameraSide, cameraBack, deadZone);
    return qCVec3(direction.m_fX, 0.0f, direction.m_fY);
}

qCVec2 StickToGroundDirection(const qCCamera& camera, const qSInputStickBinding& stick, f32 deadZone)
{
    return StickToGroundDirection(stick.GetValue(), camera.GetRightAxis(), camera.GetBackAxisXZ(), deadZone);
}

qCVec3 StickToGroundDirection3(const qCCamera& camera, const qSInputStickBinding& stick, f32 deadZone)
{
    const qCVec2 direction = StickToGroundDirection(camera, stick, deadZone);
    return qCVec3(direction.m_fX, 0.0f, direction.m_fY);
}
