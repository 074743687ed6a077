/*
 * Keeps one map entry per scene, holding plain pointers that the map does not own. Setting a slot
 * creates the entry when needed, and clearing one ends with Prune, which drops the entry once both
 * slots are empty. A component must therefore clear its slot before it dies.
 */
#include "game/player/TkSceneSlots.h"

#include <map>

namespace
{
struct SSlots
{
    qCTkEntityCpntCharacterController* m_pPlayer = nullptr;
    qCTkEntityCpntLanternController* m_pLantern = nullptr;
};

// Main thread only, like every player component.
std::map<const qIGameScene*, SSlots>& Slots()
{
    static std::map<const qIGameScene*, SSlots> s_Slots;
    return s_Slots;
}

void Prune(const qIGameScene* scene)
{
    // Erasing makes iterators to the entry invalid, so the callers prune as their last step.
    auto it = Slots().find(scene);
    if (it != Slots().end() && !it->second.m_pPlayer && !it->second.m_pLantern)
        Slots().erase(it);
}
} // namespace

void qSTkSceneSlots::SetPlayer(const qIGameScene* scene, qCTkEntityCpntCharacterController* player)
{
    // A later player simply replaces the earlier one.
    Slots()[scene].m_pPlayer = player;
}

void qSTkSceneSlots::ClearPlayer(const qIGameScene* scene, const qCTkEntityCpntCharacterController* player)
{
    auto it = Slots().find(scene);
    // If B registered before A leaves, A's call finds B here and leaves it in place.
    if (it != Slots().end() && it->second.m_pPlayer == player)
        it->second.m_pPlayer = nullptr;
    Prune(scene);
}

qCTkEntityCpntCharacterController* qSTkSceneSlots::GetPlayer(const qIGameScene* scene)
{
    // Uses find rather than operator[], so a lookup adds no entry for an unknown scene.
    auto it = Slots().find(scene);
    return it != Slots().end() ? it->second.m_pPlayer : nullptr;
}

void qSTkSceneSlots::SetLantern(const qIGameScene* scene, qCTkEntityCpntLanternController* lantern)
{
    Slots()[scene].m_pLantern = lantern;
}

void qSTkSceneSlots::ClearLantern(const qIGameScene* scene, const qCTkEntityCpntLanternController* lantern)
{
    auto it = Slots().find(scene);
    // Any lantern leaving empties the slot: one lantern runs at a time.
    (void)lantern;
    if (it != Slots().end())
        it->second.m_pLantern = nullptr;
    Prune(scene);
}

qCTkEntityCpntLanternController* qSTkSceneSlots::GetLantern(const qIGameScene* scene)
{
    auto it = Slots().find(scene);
    return it != Slots().end() ? it->second.m_pLantern : nullptr;
}
