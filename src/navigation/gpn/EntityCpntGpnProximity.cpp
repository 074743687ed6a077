/*
 * Tracks which testers are near an entity, using one traversal to let them in and another to keep
 * them. An active tester registers itself with the node components of its own entity, which lets a
 * proximity get from a found node to its owner and on to the tester. The relation is stored on
 * both sides, in the proximity's near list and the tester's proximity list, together with a signal
 * connection, and Leave undoes all three. A tester's linked component is activated as proximities
 * take the tester in and deactivated when the last one lets go.
 */
#include "navigation/gpn/EntityCpntGpnProximity.h"

#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/gameplay/StoredLayout.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "navigation/gpn/EntityCpntGpn.h"
#include "navigation/gpn/EntityCpntGpnTraverser.h"

namespace
{
void FillProximitySettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Gpn Proximity"_qs);
    metaClass->SetVersion(qCEntityCpntGpnProximitySettings::kVersionMajor, qCEntityCpntGpnProximitySettings::kVersionMinor);
    AddCategory(meta, MetaCategoryGPN());
}

void FillTesterSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Gpn Proximity Tester"_qs);
    metaClass->SetVersion(1, 0);
    AddCategory(meta, MetaCategoryGPN());
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntGpnProximitySettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillProximitySettings)
Q_META_CLASS_REGISTER(qCEntityCpntGpnProximity, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCEntityCpntGpnProximityTesterSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillTesterSettings)
Q_META_CLASS_REGISTER(qCEntityCpntGpnProximityTester, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Proximity

qCEntityCpntGpnProximitySettings::qCEntityCpntGpnProximitySettings()
{
    for (qCEntityCpntPicker* picker : {&m_oEnterTraverserCpnt, &m_oStayTraverserCpnt})
    {
        picker->m_pRequiredClass = qCEntityCpntGpnTraverserSettings::s_pMetaClass;
        picker->m_bAcceptAny = true;
    }
}

bool qCEntityCpntGpnProximitySettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    // Data of minor 0 ends after the tester name, so the stay picker keeps its constructed state.
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    return s.SerializeObject(m_oEnterTraverserCpnt, "") && SerializeHashId(s, m_oTesterName) &&
           (minor < 1 || s.SerializeObject(m_oStayTraverserCpnt, ""));
}

const qIMetaClass* qCEntityCpntGpnProximitySettings::GetCpntMetaClass() const
{
    return qCEntityCpntGpnProximity::s_pMetaClass;
}

qCEntityCpntGpnProximity::~qCEntityCpntGpnProximity()
{
    // Testers hold raw pointers to this proximity, and their signals are connected to it, so both
    // must be undone before it goes.
    DropAll();
}

void qCEntityCpntGpnProximity::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntGpnProximitySettings*>(m_pSettings);
    if (!settings || !m_pEntity)
        return;
    m_pEnter = static_cast<qCEntityCpntGpnTraverser*>(
        settings->m_oEnterTraverserCpnt.PickOfType(m_pEntity, qCEntityCpntGpnTraverser::s_pMetaClass));
    m_pStay = static_cast<qCEntityCpntGpnTraverser*>(
        settings->m_oStayTraverserCpnt.PickOfType(m_pEntity, qCEntityCpntGpnTraverser::s_pMetaClass));
}

void qCEntityCpntGpnProximity::UnresolveLinks()
{
    m_pEnter = nullptr;
    m_pStay = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntGpnProximity::OnActivate()
{
    // Both traversals are required. On this path m_bJoined stays false, so OnDeactivate does not
    // unregister an update that was never registered.
    if (!m_pEnter || !m_pStay)
    {
        // Asked during the activation: undone as soon as it ends.
        Deactivate();
        return;
    }
    RegisterPostUpdate(kPostUpdatePriority);
    m_bJoined = true;
}

void qCEntityCpntGpnProximity::OnDeactivate()
{
    if (m_bJoined)
        UnregisterPostUpdate(kPostUpdatePriority);
    m_bJoined = false;
    DropAll();
}

void qCEntityCpntGpnProximity::DropAll()
{
    // The loop ends because each Leave removes the entry it was given; taking the last one avoids
    // depending on indices that shift.
    while (!m_vpNear.IsEmpty())
        Leave(*m_vpNear[m_vpNear.GetCount() - 1]);
}

// Returns the first matching tester in the order they registered, or null when the node has no
// owning component or nothing matches. With a wanted name id of 7 and testers named 3 and 7, the
// second is returned; with id 0 the first is returned whatever its name.
qCEntityCpntGpnProximityTester* qCEntityCpntGpnProximity::FindTester(const qCGpn& node) const
{
    const qCEntityCpntGpn* gpn = GetOwnerGpnCpnt(node);
    if (!gpn)
        return nullptr;
    const auto* settings = static_cast<const qCEntityCpntGpnProximitySettings*>(m_pSettings);
    const u32 name = settings ? settings->m_oTesterName.GetId() : 0;
    for (void* entry : gpn->GetProximityTesters())
    {
        // The list holds untyped pointers, so this cast requires that only proximity testers
        // register themselves there.
        auto* tester = static_cast<qCEntityCpntGpnProximityTester*>(entry);
        if (name == 0 || (tester->GetSettings() && tester->GetSettings()->m_oName.GetId() == name))
            return tester;
    }
    return nullptr;
}

void qCEntityCpntGpnProximity::PostUpdate(const qSTime& time)
{
    (void)time;
    if (!m_pEnter || !m_pStay)
        return;
    // Entering comes first, then the stay traversal checks the whole list, newcomers included.
    // With A near, enter finding B and stay finding only B, the list grows to A and B and then A
    // leaves. A tester found by enter but not by stay is added and dropped within the same update.
    qCTVector<qCGpn*> found;
    m_pEnter->TraverseGpn(found);
    for (const qCGpn* node : found)
    {
        qCEntityCpntGpnProximityTester* tester = node ? FindTester(*node) : nullptr;
        // Several nodes may lead to the same tester; it is taken in once.
        if (!tester || m_vpNear.Contains(tester))
            continue;
        // AddProximity comes last because it can activate the tester's linked component. By then
        // the tester is listed and connected, so a deactivation set off by that is already
        // handled.
        m_vpNear.Append(tester);
        tester->m_oDeactivationBeginSignal.ConnectMember<&qCEntityCpntGpnProximity::_OnTesterDeactivating>(this);
        tester->AddProximity(this);
    }
    found.Clear();
    m_pStay->TraverseGpn(found);
    // Works on a copy, since Leave edits m_vpNear while the last loop runs.
    qCTVector<qCEntityCpntGpnProximityTester*> gone = m_vpNear;
    for (const qCGpn* node : found)
        if (qCEntityCpntGpnProximityTester* tester = node ? FindTester(*node) : nullptr)
            gone.Remove(tester);
    for (qCEntityCpntGpnProximityTester* tester : gone)
        Leave(*tester);
}

void qCEntityCpntGpnProximity::Leave(qCEntityCpntGpnProximityTester& tester)
{
    tester.m_oDeactivationBeginSignal.RemoveMember<&qCEntityCpntGpnProximity::_OnTesterDeactivating>(this);
    tester.RemoveProximity(this);
    m_vpNear.Remove(&tester);
}

void qCEntityCpntGpnProximity::_OnTesterDeactivating(qIEntityCpnt* tester)
{
    for (qCEntityCpntGpnProximityTester* near : m_vpNear)
        if (near == tester)
        {
            // Leave has just changed the list being iterated, so the loop must not continue.
            Leave(*near);
            return;
        }
}

// ---------------------------------------------------------------------------------------------
// Tester

bool qCEntityCpntGpnProximityTesterSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oNearCpnt, "");
}

const qIMetaClass* qCEntityCpntGpnProximityTesterSettings::GetCpntMetaClass() const
{
    return qCEntityCpntGpnProximityTester::s_pMetaClass;
}

qCEntityCpntGpnProximityTester::~qCEntityCpntGpnProximityTester()
{
    // No proximity or node may keep a tester that goes without deactivating.
    while (!m_vpProximities.IsEmpty())
        m_vpProximities[m_vpProximities.GetCount() - 1]->_OnTesterDeactivating(this);
    LeaveGpns();
}

void qCEntityCpntGpnProximityTester::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const auto* settings = static_cast<const qCEntityCpntGpnProximityTesterSettings*>(m_pSettings);
    m_pNear = settings && m_pEntity ? settings->m_oNearCpnt.Pick(m_pEntity) : nullptr;
}

void qCEntityCpntGpnProximityTester::UnresolveLinks()
{
    m_pNear = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntGpnProximityTester::OnActivate()
{
    if (!m_pEntity)
        return;
    // An entity may have several node components, derived classes included; the tester joins each
    // one once and remembers it in m_vpJoined.
    for (qIEntityCpnt* cpnt : m_pEntity->GetCpnts())
        if (cpnt && cpnt->GetMetaClass()->IsKindOf(qCEntityCpntGpn::s_pMetaClass) &&
            !m_vpJoined.Contains(static_cast<qCEntityCpntGpn*>(cpnt)))
        {
            auto* gpn = static_cast<qCEntityCpntGpn*>(cpnt);
            gpn->AddProximityTester(this);
            m_vpJoined.Append(gpn);
        }
}

void qCEntityCpntGpnProximityTester::OnDeactivate()
{
    // Once off the nodes, FindTester can no longer reach this tester.
    LeaveGpns();
    m_vpProximities.Clear();
}

void qCEntityCpntGpnProximityTester::LeaveGpns()
{
    // Goes through the remembered components rather than the entity's current ones, undoing
    // exactly what OnActivate registered.
    for (qCEntityCpntGpn* gpn : m_vpJoined)
        gpn->RemoveProximityTester(this);
    m_vpJoined.Clear();
}

void qCEntityCpntGpnProximityTester::AddProximity(qCEntityCpntGpnProximity* proximity)
{
    // Duplicates are not checked here; PostUpdate prevents them by testing its near list first.
    m_vpProximities.Append(proximity);
    if (m_pNear)
        m_pNear->Activate();
}

void qCEntityCpntGpnProximityTester::RemoveProximity(qCEntityCpntGpnProximity* proximity)
{
    // An unlisted proximity changes nothing; without this test, a repeated call on an empty list
    // would deactivate the linked component again.
    if (!m_vpProximities.Remove(proximity))
        return;
    // With two proximities listed, the first to leave keeps the component active and the second
    // deactivates it.
    if (m_vpProximities.IsEmpty() && m_pNear)
        m_pNear->Deactivate();
}
