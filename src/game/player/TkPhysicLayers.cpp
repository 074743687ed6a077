/*
 * Holds the constant tables behind the 64 physics layers, the 16 ground flags and the filter
 * presets, and copies them into the engine's registries. Layers and flags are known by index: a
 * name's place in its array is the bit number used in the masks, so names, colours and presets
 * have to change together. The getters read the tables and give a fallback for an index out of
 * range. DefineGamePhysicLayersAndFlags fills the registries through them and ends by calling
 * DefineGamePhysicFlags for the presets. The tables stay constant after static initialisation.
 */
#include "game/player/TkPhysicLayers.h"

#include "app/Flags.h"
#include "game_framework/physics/PhysicFlags.h"

#include <string>

namespace
{
// Folds layer numbers into a mask with one bit for each: Bits(0, 8, 19) is 1 + 256 + 524288 =
// 0x80101. Each number must be below 64, since a wider shift is undefined.
template <class... T>
constexpr u64 Bits(T... layers)
{
    // The one is widened to u64 before the shift, as a plain int has no room for layers such as
    // 63. The closing u64(0) makes an empty list give 0.
    return ((u64(1) << layers) | ... | u64(0));
}

// The position is the layer number, so a name inserted in the middle shifts the later ones away
// from the bits that kFlags uses. The shadow controller finds layer 25 by its exact text, "Water
// Dead Zone"; with another text there its water test would give false.
const char* const kLayerNames[qSTkPhysicLayers::kUsedLayerCount] = {
    "Ground", "Wall", "Character collision", "Enemy collision", "Misc collision", "Attack", "Attack receiver",
    "Platform", "Path-finding Create", "Path-finding Hole", "Path-finding Ignore", "Camera obstacle to avoid",
    "Camera obstacle to collide on move", "Camera obstacle to hide [not used yet]", "Camera avoidance cast",
    "Camera collision", "Camera-to-Target bounding volume [not used yet]", "Opaque", "Moving Solid Object",
    "Projectile Stopper", "Vegetation", "Debug - TP Under Mouse Cursor", "No Sprint collide",
    "Character Detectable", "Character Detector", "Water Dead Zone", "Projectile Detector"};

// Indexed by bit. Bit 2, "No Pastille", is the one the shadow controller tests as kNoPastilleFlag,
// so the order has to hold.
const char* const kGroundFlagNames[5] = {"No slide", "Force Slide", "No Pastille", "Not Valid Ground",
                                         "Pastille Target"};

// Built at static initialisation, before any hook runs.
struct STables
{
    // Entries below 27 stay empty, because GetLayerName takes those names from kLayerNames. The
    // strings are never changed after construction, which lets the getters hand out their c_str()
    // pointers.
    std::string m_asUnused[qSTkPhysicLayers::kLayerCount];
    std::string m_asUnusedGround[qSTkPhysicLayers::kGroundFlagCount];
    qCColor m_aColours[qSTkPhysicLayers::kLayerCount];

    STables()
    {
        for (u32 i = qSTkPhysicLayers::kUsedLayerCount; i < qSTkPhysicLayers::kLayerCount; ++i)
            m_asUnused[i] = "Unused " + std::to_string(i);
        // The 5 is the length of kGroundFlagNames and comes back in GetGroundFlagName, so a new
        // ground flag name changes all three places.
        for (u32 i = 5; i < qSTkPhysicLayers::kGroundFlagCount; ++i)
            m_asUnusedGround[i] = "Unused " + std::to_string(i);
        const qCColor black(0, 0, 0, 1), blue(0, 0, 1, 1);
        // Black goes in first, so a layer without a line below keeps it. GetLayerColour relies on
        // layer 63 staying black for its out of range answer.
        for (qCColor& colour : m_aColours)
            colour = black;
        m_aColours[0] = qCColor(0, 0.5f, 0, 1);
        m_aColours[1] = qCColor(1, 0.6f, 0, 1);
        m_aColours[2] = m_aColours[3] = m_aColours[4] = blue;
        m_aColours[5] = qCColor(0.5f, 0, 0, 1);
        m_aColours[6] = qCColor(1, 0.5f, 0.5f, 1);
        m_aColours[7] = qCColor(1, 1, 0, 1);
        m_aColours[18] = qCColor(1, 0, 1, 1);
        m_aColours[20] = qCColor(0, 1, 0, 1);
        m_aColours[23] = m_aColours[24] = blue;
    }
};
const STables kTables;

constexpr const char* kColmesh = "Editor\\Icon\\icon_colmesh.png";
constexpr const char* kHeightmap = "Editor\\Icon\\icon_heightmap.png";
constexpr const char* kCharacter = "Editor\\Icon\\16-character.png";
constexpr const char* kEntity = "Editor\\Icon\\icon_entity_16.png";
constexpr const char* kComponent = "Editor\\Icon\\icon_component.png";
constexpr const char* kDart = "Editor\\Icon\\dart.png";
constexpr const char* kBlast = "Editor\\Icon\\punch-blast.png";
constexpr const char* kCamera = "Editor\\Icon\\camera-go.png";
constexpr const char* kEye = "Editor\\Icon\\16-eye-closed.png";
constexpr const char* kPathfind = "Editor\\Icon\\icon_pathfind_area_64.png";

// Solid things collide with characters, enemies, misc objects and the two camera casts.
constexpr u64 kSolid = Bits(2, 3, 4, 14, 15);
// The layers of kSolid plus 5, so static objects also collide with attacks.
constexpr u64 kStatic = Bits(2, 3, 4, 5, 14, 15);
// Ground, wall, character, enemy, misc and platform layers, shared by the enemy and PNJ dodge
// presets and by dynamic objects.
constexpr u64 kMover = Bits(0, 1, 2, 3, 4, 7);

// Each row ends with the layers an object is in and the layers it collides with. Some rows mirror
// each other: "Attack" is in 5 and meets 6, "Attack receiver" is in 6 and meets 5, so they change
// as a pair. In the ground, wall and platform rows, leaving out 11 drops camera avoidance, 12
// camera collision on move and 17 opacity, while 8, 9 or 10 sets the path-finding role. With fewer
// rows than kFlagCount the table would still compile, but with null strings at its end.
const qSTkPhysicFlagDef kFlags[qSTkPhysicLayers::kFlagCount] = {
    {"Ground", kColmesh, 0x0D1510EFu, Bits(0, 8, 11, 12, 17, 19, 21), kSolid},
    {"Ground - NOT opaque (Ignored by camera)", kColmesh, 0x141F9C3Du, Bits(0, 8, 19), kSolid},
    {"DO NOT USE (Aldous 02.07.2021) / Ground - NO camera avoidance, BUT camera collision on move", kColmesh,
     0x13CEE7F1u, Bits(0, 8, 12, 17, 19, 21), kSolid},
    {"Ground - Camera Avoidance, NO camera collision on move", kColmesh, 0x1580B726u, Bits(0, 8, 11, 17, 19, 21),
     kSolid},
    {"Ground - Ignored by camera (NO camera avoidance, NO camera collision on move)", kColmesh, 0x153AD15Eu,
     Bits(0, 8, 17, 19, 21), kSolid},
    {"Ground Height-Map", kHeightmap, 0x14E13A3Au, Bits(0, 8, 11, 12, 17, 19, 21), kSolid},
    {"Wall", kColmesh, 0x0D15153Cu, Bits(1, 9, 11, 12, 17, 19, 21), kSolid},
    {"Wall - NOT opaque (Ignored by camera)", kColmesh, 0x141F9C37u, Bits(1, 9, 19), kSolid},
    {"Wall - NOT opaque (Ignored by camera) + Ignored by Path-Finding", kColmesh, 0x15A2ECEFu, Bits(1, 10, 19),
     kSolid},
    {"Wall - NOT opaque, BUT camera avoidance and NO camera collision on move", kColmesh, 0x15AF288Bu,
     Bits(1, 9, 11, 19), kSolid},
    {"DO NOT USE (Aldous 02.07.2021) / Wall - NO camera avoidance, BUT camera collision on move", kColmesh,
     0x13CEE890u, Bits(1, 9, 12, 17, 19, 21), kSolid},
    {"Wall - Camera avoidance, NO camera collision on move", kColmesh, 0x1580B6BFu, Bits(1, 9, 11, 17, 19, 21),
     kSolid},
    {"Wall - Ignored by camera (NO camera avoidance, NO camera collision on move)", kColmesh, 0x153AD1C5u,
     Bits(1, 9, 17, 19, 21), kSolid},
    {"Wall - No sprint collide", kColmesh, 0x14E42547u, Bits(1, 9, 11, 12, 17, 19, 21, 22), kSolid},
    {"Wall - Character Only (+ Ignored by camera)", kColmesh, 0x14E3B017u, Bits(1, 10, 17, 19, 21), Bits(2, 14, 15)},
    {"Platform", kColmesh, 0x1340CB7Cu, Bits(0, 7, 8, 11, 12, 17, 19, 21), kSolid},
    {"DO NOT USE (Aldous 29.07.2021) / Platform - NO camera avoidance, BUT camera collision on move", kColmesh,
     0x13CF0188u, Bits(0, 7, 8, 12, 17, 19, 21), kSolid},
    {"Platform - Camera avoidance, NO camera collision on move", kColmesh, 0x1580BC14u,
     Bits(0, 7, 8, 11, 17, 19, 21), kSolid},
    {"Platform - Ignored by camera (NO camera avoidance, NO camera collision on move)", kColmesh, 0x1580BC15u,
     Bits(0, 7, 8, 17, 19, 21), kSolid},
    {"Platform Detector", kColmesh, 0x13D591E7u, Bits(4), Bits(7)},
    {"Platform - No sprint collide", kColmesh, 0x14E42A97u, Bits(0, 7, 8, 11, 12, 17, 19, 21, 22), kSolid},
    {"Hero Physic collision", kCharacter, 0x1123F943u, Bits(2), Bits(0, 1, 7, 18, 22)},
    {"Hero Ground (useless => use 'Hero Physic collision'", kCharacter, 0x1123F94Au, Bits(2), Bits(0, 1, 7, 18, 22)},
    {"Hero Character dodge collision", kCharacter, 0x13CD9DB1u, Bits(2), Bits(2, 3, 4)},
    {"Enemy Physic collision", kEntity, 0x0D151598u, Bits(3), Bits(0, 1, 7)},
    {"Enemy dodge collision", kEntity, 0x1123F924u, Bits(3), kMover},
    {"Enemy dodge Character-Only collision", kEntity, 0x15DD211Du, Bits(3), Bits(2)},
    {"Static object", kComponent, 0x1123FD3Bu, Bits(1, 9, 11, 12), kStatic},
    {"Static object + Ignored by Path-Finding", kComponent, 0x15A2ED2Eu, Bits(1, 10, 11, 12), kStatic},
    {"DO NOT USE (Aldous 02.07.2021) / Static object - NO avoidance camera, BUT camera collision", kComponent,
     0x13CEE9D6u, Bits(1, 9, 12), kStatic},
    {"Static object - Camera avoidance, NO camera collision on move", kComponent, 0x1580BF27u, Bits(1, 9, 11),
     kStatic},
    {"Static object - Ignored by camera (NO camera avoidance, NO camera collision on move)", kComponent,
     0x1580BF28u, Bits(1, 9), kStatic},
    {"Dynamic object", kComponent, 0x111F08A5u, Bits(4), kMover},
    {"Projectile Physic", kDart, 0x140A378Du, Bits(4), Bits(19)},
    {"Projectile Stopper", kDart, 0x15EE4EECu, Bits(19), Bits(4)},
    {"Attack", kBlast, 0x1123FE7Au, Bits(5), Bits(6)},
    {"Water Dead Zone Attack", kBlast, 0x15E13913u, Bits(5, 25), Bits(6)},
    {"Attack receiver", kBlast, 0x1123FEE1u, Bits(6), Bits(5)},
    {"Water Dead Zone Detector", kBlast, 0x15E13A3Eu, Bits(6), Bits(25)},
    {"Camera avoider-cast", kCamera, 0x13CE1E2Du, Bits(14), Bits(11)},
    {"Camera collision", kCamera, 0x14E1392Bu, Bits(15), Bits(12)},
    {"Opaque", kEye, 0x14F539EAu, Bits(17), Bits(17)},
    {"Moving solid object", kColmesh, 0x1431E147u, Bits(18), Bits(2)},
    {"UI Raycast to camera", kCamera, 0x14F550AAu, Bits(4), Bits(17)},
    {"Ground Detector", kColmesh, 0x1507C5CDu, Bits(4), Bits(0)},
    {"Character Detector", kColmesh, 0x1507C6AAu, Bits(24), Bits(23)},
    {"Character Detectable", kColmesh, 0x1508BF2Eu, Bits(23), Bits(24)},
    {"Combat Zone Closer", kColmesh, 0x152B49F8u, Bits(1, 10, 11, 12, 17, 19, 21), kSolid},
    {"Combat Zone Closer - Camera avoidance, NO camera collision on move", kColmesh, 0x1580DE36u,
     Bits(1, 10, 11, 17, 19, 21), kSolid},
    {"Interact with Debug-Tp-Under-Mouse", kEntity, 0x14F4E8EEu, ~u64(0), Bits(21)},
    {"Vacuum Physic Filter", kColmesh, 0x155808DBu, Bits(2), Bits(17)},
    {"PNJ dodge collision", kEntity, 0x155824D3u, Bits(3, 19), kMover},
    {"Pathfinding hole", kPathfind, 0x1598732Eu, Bits(9), Bits(63)},
    {"Projectible Detectable", kDart, 0x15F4E2ABu, Bits(26), Bits(4)},
    {"Projectible Detector", kDart, 0x15F4E2A5u, Bits(4), Bits(26)},
};
} // namespace

// The result is never null and is not the caller's to free: 25 reads kLayerNames, 30 gives "Unused
// 30" from kTables, and 64 or more gives an empty string.
const char* qSTkPhysicLayers::GetLayerName(u32 layer)
{
    if (layer < kUsedLayerCount)
        return kLayerNames[layer];
    return layer < kLayerCount ? kTables.m_asUnused[layer].c_str() : "";
}

const qCColor& qSTkPhysicLayers::GetLayerColour(u32 layer)
{
    // An index past the end becomes 63, so the reference always points into the table.
    return kTables.m_aColours[layer < kLayerCount ? layer : kLayerCount - 1];
}

const qSTkPhysicFlagDef* qSTkPhysicLayers::GetFlags()
{
    // The array holds kFlagCount rows and has no end marker, so a caller has to loop by that
    // count.
    return kFlags;
}

const char* qSTkPhysicLayers::GetGroundFlagName(u32 bit)
{
    // Works like GetLayerName: bit 2 gives "No Pastille", bit 7 "Unused 7" and bit 16 an empty
    // string.
    if (bit < 5)
        return kGroundFlagNames[bit];
    return bit < kGroundFlagCount ? kTables.m_asUnusedGround[bit].c_str() : "";
}

void qSTkPhysicLayers::DefineGamePhysicLayersAndFlags()
{
    qSPhysicFlags& flags = qSPhysicFlags::GetInstance();
    for (u32 i = 0; i < kLayerCount; ++i)
    {
        flags.SetFlagName(i, qCTStringRef<qChar>(GetLayerName(i)));
        flags.SetFlagColour(i, GetLayerColour(i));
        // Layers 27 to 63 are named and coloured like the rest, but marked as not in use.
        flags.SetFlagUsed(i, i < kUsedLayerCount);
    }
    // The surface flags of collision meshes ("No slide"...) name the physics user flags.
    if (qCPhysicUserFlagsMgr* ground = qCPhysicUserFlagsMgr::GetCurrent())
        for (u32 bit = 0; bit < kGroundFlagCount; ++bit)
            ground->m_aFlagDefs[bit].m_sName.Assign(qCTStringRef<qChar>(GetGroundFlagName(bit)));
    // Runs even without a current user flags manager; a null one skips only the ground flag names.
    DefineGamePhysicFlags();
}

void qSTkPhysicLayers::DefineGamePhysicFlags()
{
    qSPhysicFlags& flags = qSPhysicFlags::GetInstance();
    // The presets go in by table order. The ids in the table lie below 0x80000000, so the cast to
    // i32 keeps them positive; a larger one would turn negative.
    for (const qSTkPhysicFlagDef& def : kFlags)
        flags.AddPreset(qCTStringRef<qChar>(def.m_pName), qCTStringRef<qChar>(def.m_pIcon), i32(def.m_uId),
                        def.m_uLayers, def.m_uCollidesWith);
}
