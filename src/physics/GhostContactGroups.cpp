/*
 * Sorts ghost contacts for gameplay code, either into one group per touching object or into a flat
 * list chosen by collision group bits. Both functions empty the output first.
 */
#include "physics/GhostContactGroups.h"

void GroupGhostContacts(const qCTVector<qSGhostContact>& contacts, std::vector<qSCollisionContactGroup>& out)
{
    out.clear();
    for (u32 i = 0; i < contacts.GetCount(); ++i)
    {
        const qSGhostContact& contact = contacts[i];
        qSCollisionContactGroup* group = nullptr;
        for (qSCollisionContactGroup& g : out)
            if (g.m_pOther == contact.m_pOther)
            {
                group = &g;
                break;
            }
        if (!group)
        {
            out.emplace_back();
            // The pointer stays valid because the vector grows only before it is taken, once per
            // contact at most.
            group = &out.back();
            group->m_pOther = contact.m_pOther;
        }
        group->m_vPoints.push_back({contact.m_v3Point, contact.m_v3Normal});
    }
}

void SelectGhostContactsInGroups(const qCTVector<qSGhostContact>& contacts, std::initializer_list<u64> masks,
                                 std::vector<qSGhostContact>& out)
{
    out.clear();
    for (u32 i = 0; i < contacts.GetCount(); ++i)
        for (u64 mask : masks)
            if (contacts[i].m_uGroup & mask)
            {
                out.push_back(contacts[i]);
                // Stops a contact that matches several masks from being listed twice.
                break;
            }
}
