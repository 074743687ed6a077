/*
 * Switches between the components picked for each level of detail and tells listeners which level
 * is current. Init sizes the per-level listener lists, which define the level count; ResolveLinks
 * then picks the components and finds the category, and OnActivate enters the first level used.
 * Later changes go through SetLevel, which keeps the running component, the category's queue and
 * the published values in step. The component must be out of its queue before its links or the
 * object itself go away.
 */
#include "game/core/TkEntityCpntLod.h"

#include "entity/Entity.h"
#include "game/core/TkLod.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"
#include "render/ImRenderer.h"

namespace
{
void FillLodCpntSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Level of Detail"_qs);
    metaClass->SetVersion(1, 0);
}

void Publish(const qCEntityValueListeners& listeners, const qCEntityValueUnionArg& value)
{
    PublishEntityValue(listeners, value);
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntLodSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillLodCpntSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntLod, qIEntityCpnt, MetaClassOption_None, nullptr)

qCTkEntityCpntLodSettings::qCTkEntityCpntLodSettings() : m_oCategory("(None)"_qs) {}

bool qCTkEntityCpntLodSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && SerializeHashId(s, m_oCategory) && SerializeVector(s, m_vLevelCpnts);
}

const qIMetaClass* qCTkEntityCpntLodSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntLod::s_pMetaClass;
}

void qCTkEntityCpntLodSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    // The pickers need their owner set before ResolveLinks uses them to pick components.
    for (qCEntityCpntPicker& picker : m_vLevelCpnts)
        picker.m_pOwner = this;
    m_pCategory = nullptr;
}

void qCTkEntityCpntLodSettings::UnloadResources()
{
    m_pCategory = nullptr;
    qIEntityCpntSettings::UnloadResources();
}

qCTkLODCategory* qCTkEntityCpntLodSettings::FindCategory(const qCTkLodSceneContext* context)
{
    // Only a category that was found is cached, so a miss is looked up again on the next call.
    // Once cached, it is returned without consulting the context, which is why loading and
    // unloading reset it.
    if (!m_pCategory && context)
        m_pCategory = context->FindCategory(m_oCategory.GetId());
    return m_pCategory;
}

// ---------------------------------------------------------------------------------------------

qCTkEntityCpntLod::qCTkEntityCpntLod(const qCTkEntityCpntLod& other)
    : qIEntityCpnt(other)
    , qCTNodeListNode<qCTkEntityCpntLod>()
    , m_vLevelListeners(other.m_vLevelListeners)
    , m_vIsLastListeners(other.m_vIsLastListeners)
    , m_vIsNotLastListeners(other.m_vIsNotLastListeners)
    , m_vLevelValueListeners(other.m_vLevelValueListeners)
    , m_uCurrentLevel(other.m_uCurrentLevel)
    , m_bReportedLevel(other.m_bReportedLevel)
    , m_vpLevelCpnts(other.m_vpLevelCpnts)
    , m_pCategory(other.m_pCategory)
    , m_pContext(other.m_pContext)
{
}

qCTkEntityCpntLod::~qCTkEntityCpntLod()
{
    // A destroyed component left in a queue would leave a dangling node there.
    qCTkLODCategory::Dequeue(*this);
}

void qCTkEntityCpntLod::Init(qCEntity* entity)
{
    qIEntityCpnt::Init(entity);
    const auto* settings = static_cast<const qCTkEntityCpntLodSettings*>(m_pSettings);
    // Cleared first, so that a repeated Init does not add to the count. There is one list per
    // picker, and without settings the level count is 0.
    m_vLevelListeners.Clear();
    for (u32 i = 0; settings && i < settings->m_vLevelCpnts.GetCount(); ++i)
        m_vLevelListeners.AppendDefault();
}

void qCTkEntityCpntLod::Uninit()
{
    m_vLevelListeners.Clear();
    qIEntityCpnt::Uninit();
}

void qCTkEntityCpntLod::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    auto* settings = static_cast<qCTkEntityCpntLodSettings*>(m_pSettings);
    m_vpLevelCpnts.Clear();
    if (settings)
        for (const qCEntityCpntPicker& picker : settings->m_vLevelCpnts)
            m_vpLevelCpnts.Append(picker.Pick(m_pEntity));
    m_pContext = qCTkLodSceneContext::Find(m_pEntity ? m_pEntity->GetScene() : nullptr);
    // A refused category leaves m_pCategory null, and OnActivate then does not start. With three
    // pickers and a category of four levels, for example, the component never enters a level.
    m_pCategory = m_pContext && settings ? settings->FindCategory(m_pContext) : nullptr;
    // More pickers than levels would queue past the category's levels: such a category is refused.
    if (m_pCategory && m_pCategory->GetLevelCount() != m_vpLevelCpnts.GetCount())
        m_pCategory = nullptr;
}

void qCTkEntityCpntLod::UnresolveLinks()
{
    qCTkLODCategory::Dequeue(*this);
    m_pContext = nullptr;
    m_pCategory = nullptr;
    m_vpLevelCpnts.Clear();
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntLod::OnActivate()
{
    // The level count is tested as well because GetLevelCount() - 1 below would wrap to
    // 0xFFFFFFFF, which is kNoLevel.
    if (!m_pContext || !m_pCategory || GetLevelCount() == 0)
    {
        ++m_uPendingDeactivations;
        return;
    }
    // Listeners of every level start from false; SetLevel then publishes true for the one level
    // entered.
    for (const qCEntityValueListeners& listeners : m_vLevelListeners)
        Publish(listeners, qCEntityValueUnionArg(false));
    SetLevel(qTkUsesLoDDistances() ? GetLevelCount() - 1 : 0u);
}

void qCTkEntityCpntLod::OnDeactivate()
{
    if (!m_pCategory)
        return;
    // SetLevel(kNoLevel) does not touch the queue, so the component is taken out here first.
    qCTkLODCategory::Dequeue(*this);
    SetLevel(kNoLevel);
}

qCTNodeList<qCTkEntityCpntLod>* qCTkEntityCpntLod::GetLevelQueue() const
{
    // kNoLevel is the largest u32, so this comparison also covers a component without a level.
    if (!m_pCategory || m_uCurrentLevel >= m_pCategory->GetLevelCount())
        return nullptr;
    return &m_pCategory->m_vLevels[m_uCurrentLevel]->m_oQueue;
}

void qCTkEntityCpntLod::SetLevel(u32 level)
{
    const u32 count = GetLevelCount();
    // A level the component does not have is refused: it keeps its level.
    if (level != kNoLevel && level >= count)
    {
        if (!m_bReportedLevel)
            qLogWarn("Level of detail: level %u is refused, the component has %u", level, count);
        m_bReportedLevel = true;
        return;
    }
    const u32 previous = m_uCurrentLevel;
    if (level == previous)
    {
        // The same level again only puts the component back in the queue; nothing is switched or
        // published.
        if (level != kNoLevel && m_pCategory)
            m_pCategory->Enqueue(*this);
        return;
    }
    auto cpntAt = [this](u32 l) { return l < m_vpLevelCpnts.GetCount() ? m_vpLevelCpnts[l] : nullptr; };
    // Neighbouring levels may share a component, which then runs on without a restart. With A, A,
    // B picked, going from 0 to 1 only publishes, while 1 to 2 stops A and starts B.
    const bool changed = previous == kNoLevel || level == kNoLevel || cpntAt(previous) != cpntAt(level);
    if (previous != kNoLevel && previous < count)
    {
        if (changed)
            if (qIEntityCpnt* old = cpntAt(previous))
                qIEntityCpnt::DeactivateCpnt(this, old);
        Publish(m_vLevelListeners[previous], qCEntityValueUnionArg(false));
    }
    // Set before queueing and publishing, so that code reached from there reads the new level
    // through GetLevel and GetLevelQueue.
    m_uCurrentLevel = level;
    if (level != kNoLevel)
    {
        if (m_pCategory)
            m_pCategory->Enqueue(*this);
        Publish(m_vLevelListeners[level], qCEntityValueUnionArg(true));
        if (changed)
            if (qIEntityCpnt* next = cpntAt(level))
                next->Activate();
    }
    // kNoLevel reaches the listeners as -1.
    Publish(m_vLevelValueListeners, qCEntityValueUnionArg(i32(level)));
    // Without the count test, a count of 0 would make count - 1 equal to kNoLevel and report the
    // last level.
    Publish(m_vIsLastListeners, qCEntityValueUnionArg(count != 0 && level == count - 1));
    Publish(m_vIsNotLastListeners, qCEntityValueUnionArg(!(count != 0 && level == count - 1)));
}

qCEntityValueListeners* qCTkEntityCpntLod::GetValueListeners(u32 valueId)
{
    switch (valueId)
    {
    case kIsAtLastLevelId:
        return &m_vIsLastListeners;
    case kCurrentLevelId:
        return &m_vLevelValueListeners;
    case kIsNotAtLastLevelId:
        return &m_vIsNotLastListeners;
    default:
        break;
    }
    // The level ids run on from the base id: 0x140E1DE0 is level 2. The first comparison keeps the
    // unsigned subtraction from wrapping for smaller ids.
    if (valueId >= kIsLevelActiveId && valueId - kIsLevelActiveId < m_vLevelListeners.GetCount())
        return &m_vLevelListeners[valueId - kIsLevelActiveId];
    return qIEntityCpnt::GetValueListeners(valueId);
}

void qCTkEntityCpntLod::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    qIEntityCpnt::DebugDraw(renderer, params);
    const auto* settings = static_cast<const qCTkEntityCpntLodSettings*>(m_pSettings);
    if (!renderer || !m_bActive || !m_pEntity || !settings || !settings->m_bDebugDraw)
        return;
    qCTString<> text;
    const u32 level = m_uCurrentLevel;
    FormatText(text, "LOD : {0}", level);
    renderer->DrawText3d(text, m_pEntity->GetPosition() + qCVec3(0.0f, 1.0f, 0.0f), 1.0f, qSImDrawParams());
}
