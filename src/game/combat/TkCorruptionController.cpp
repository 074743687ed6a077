// The corruption controller and its persistent data (TkCorruption.h).
#include "game/combat/TkCorruption.h"

#include "entity/Entity.h"
#include "entity/EntityCpntConstantValue.h"
#include "entity/EntityCpntEntitySpawner.h"
#include "entity/EntityCpntNamedEventSender.h"
#include "entity/EntityValue.h"
#include "entity/gameplay/StoredLayout.h"
#include "game/core/TkGameScene.h"
#include "game/hud/TkHud.h"
#include "game/player/TkCharacterController.h"
#include "game/progression/TkProgressionContexts.h"
#include "game_framework/SavesManager.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/BoneTransform.h"
#include "maths/ImRenderer.h"
#include "maths/Quaternion.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"

#include <cmath>
#include <numbers>

namespace
{
void FillControllerSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Corruption Controller"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntCorruptionControllerSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Tiklins"));
}
void FillControllerData(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Tiklins Corruption Controller Persistent Data"_qs);
    metaClass->SetVersion(1, qCTkEntityCpntCorruptionControllerPersistentData::kVersionMinor);
}

// A damaged controller record in a game save costs that zone alone.
[[maybe_unused]] const bool s_bFailsAloneInSaves = [] {
    // Registered once, during static initialisation. The reset hook is the same ResetDamaged that
    // Serialize uses, and the damaged hook reads the flag that ResetDamaged sets and a good read
    // clears, so both ways of finding damage leave the record in one state.
    qSSaveRecordFailingAlone kind;
    kind.m_uTypeId = qCTkEntityCpntCorruptionControllerPersistentData::kTypeId;
    kind.m_pszWhat = "corruption controller record";
    kind.m_pszOutcome = "the zone loads uncleansed with no flowers counted";
    kind.m_pfnReset = [](qISerializable& record) {
        static_cast<qCTkEntityCpntCorruptionControllerPersistentData&>(record).ResetDamaged();
    };
    kind.m_pfnWasDamaged = [](const qISerializable& record) {
        return static_cast<const qCTkEntityCpntCorruptionControllerPersistentData&>(record).m_bReadDamaged;
    };
    RegisterSaveRecordFailingAlone(kind);
    return true;
}();

// rand() % 1000 as a fraction.
f32 Draw1000()
{
    // The result runs from 0.0 to 0.999 in steps of 0.001 and does not reach 1.0. A test such as
    // Draw1000() < odds therefore passes for every draw at odds 1.0 and for none at odds 0.0.
    return f32(qRand() % 1000) * 0.001f;
}

// Looks the component up by the hash of its name. A component of that name but of another kind
// gives null, as a missing one does, because the static_cast is valid only after the kind test.
// Users of the result must test it.
qCEntityCpntEntitySpawner* FindSpawner(const qCEntity& entity, const char* name)
{
    const u32 id = qCHashId(qCTStringRef<qChar>(name)).GetId();
    qIEntityCpnt* cpnt = entity.FindCpntByName(&id);
    return cpnt && cpnt->GetMetaClass()->IsKindOf(qCEntityCpntEntitySpawner::s_pMetaClass)
               ? static_cast<qCEntityCpntEntitySpawner*>(cpnt)
               : nullptr;
}

qCEntityCpntConstantValue* FindConstant(const qCEntity& entity, const char* name)
{
    const u32 id = qCHashId(qCTStringRef<qChar>(name)).GetId();
    qIEntityCpnt* cpnt = entity.FindCpntByName(&id);
    return cpnt && cpnt->GetMetaClass()->IsKindOf(qCEntityCpntConstantValue::s_pMetaClass)
               ? static_cast<qCEntityCpntConstantValue*>(cpnt)
               : nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCTkEntityCpntCorruptionControllerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillControllerSettings)
Q_META_CLASS_REGISTER(qCTkEntityCpntCorruptionControllerPersistentData, qCEntityCpntPersistentData,
                      MetaClassOption_None, &FillControllerData)
Q_META_CLASS_REGISTER(qCTkEntityCpntCorruptionController, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)

// --- Settings ----------------------------------------------------------------------------------

qCTkEntityCpntCorruptionControllerSettings::qCTkEntityCpntCorruptionControllerSettings()
{
    m_oZone.SetBox(qCVec3(1.0f, 1.0f, 1.0f));
    m_SpawnerGos.SetOwner(this);
}

// Fields are stored in the order the minor versions added them, so a new field goes at the end
// behind its own version test. When an older layout is read, the fields it lacks keep their
// current values: a fresh object reading minor 10 gets everything up to the pulse fields and stays
// at 10 pickups, inside progression, with no minimum. The && chain stops at the first field that
// fails.
bool qCTkEntityCpntCorruptionControllerSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    const u32 v = StoredMinor(s, *s_pMetaClass);
    const bool ok =
        (v < 1 || m_oZone.Serialize(s)) &&
        (v < 2 || (s.SerializeFloat(m_fLinkRadius, "") && s.SerializeBool(m_bLinkNearbyElements, "") &&
                   s.SerializeFloat(m_fSpreadDelay, ""))) &&
        (v < 3 || s.SerializeFloat(m_fSpreadCheckTime, "")) &&
        (v < 4 || (s.SerializeFloat(m_fSpreadRandomRange, "") && s.SerializeBool(m_bRedrawSpreadTimes, ""))) &&
        (v < 5 || s.SerializeObject(m_SpawnerGos, "")) &&
        (v < 6 || (s.SerializeBool(m_bTimed, "") && s.SerializeFloat(m_fCountdownDuration, ""))) &&
        (v < 7 || (s.SerializeFloat(m_fPulseInterval, "") && s.SerializeFloat(m_fFirstPulsePhase, "") &&
                   s.SerializeFloat(m_fLatePulseInterval, ""))) &&
        (v < 11 || s.SerializeUInt(m_uPickupCount, "")) && (v < 12 || s.SerializeBool(m_bOutsideProgression, "")) &&
        (v < 13 || s.SerializeUInt(m_uMinElementCount, ""));
    if (!ok)
        return false;
    // Only 1.14 stored a spawner of its own after the minimum; an older registered layout (old-file
    // seeds) writes an empty one.
    if (v == 14)
    {
        // Read into a local and discarded: the value has no use here, but the stream must move
        // past it to stay in step with what follows.
        qCTGoPtr<qCEntitySpawnerGo> dropped;
        if (!dropped.Serialize(s))
            return false;
    }
    if (reading)
    {
        // These run after the base class has read its flags, so they replace whatever an older
        // layout stored there. The limits build on each other: minor 7 gets all three values,
        // minor 9 just the last, and minor 10 and up keep their flags as read.
        if (v <= 7)
            m_bKeepsPersistentData = true;
        if (v <= 8)
            m_bInitiallyActive = true;
        if (v <= 9)
            m_bAutoDeactivate = false;
    }
    return true;
}

const qIMetaClass* qCTkEntityCpntCorruptionControllerSettings::GetCpntMetaClass() const
{
    return qCTkEntityCpntCorruptionController::s_pMetaClass;
}

void qCTkEntityCpntCorruptionControllerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    // Claims compares listeners with the entities of these spawners, so they are resolved as part
    // of loading. UnloadResources undoes the two steps in reverse order.
    m_SpawnerGos.ResolveAll();
}

void qCTkEntityCpntCorruptionControllerSettings::UnloadResources()
{
    m_SpawnerGos.UnresolveAll();
    qIEntityCpntSettings::UnloadResources();
}

qCEntityCpntPersistentData* qCTkEntityCpntCorruptionControllerSettings::CreatePersistentData() const
{
    return new qCTkEntityCpntCorruptionControllerPersistentData();
}

void qCTkEntityCpntCorruptionControllerSettings::FillPersistentData(qCEntityCpntPersistentData& data) const
{
    qIEntityCpntSettings::FillPersistentData(data);
    // The record is checked for its kind before the cast. Only the cleared flag is reset here; the
    // village and flower transforms are left as they are.
    if (data.GetMetaClass() && data.GetMetaClass()->IsKindOf(qCTkEntityCpntCorruptionControllerPersistentData::s_pMetaClass))
        static_cast<qCTkEntityCpntCorruptionControllerPersistentData&>(data).m_bCleared = false;
}

// --- Persistent data ---------------------------------------------------------------------------

qCTkEntityCpntCorruptionControllerPersistentData::qCTkEntityCpntCorruptionControllerPersistentData(
    const qCTkEntityCpntCorruptionControllerPersistentData& other)
    : qCEntityCpntPersistentData(other), m_bCleared(other.m_bCleared), m_uVillage(other.m_uVillage),
      m_bRegenerateFlowers(other.m_bRegenerateFlowers)
{
    // m_bReadDamaged is not taken over, so a copy starts with it false, whatever the source's last
    // read found.
    m_vFlowerTransforms.Assign(other.m_vFlowerTransforms.GetData(), other.m_vFlowerTransforms.GetCount());
}

bool qCTkEntityCpntCorruptionControllerPersistentData::Serialize(qISerializer& s)
{
    const bool reading = !s.IsSaving() && !s.IsReleasing();
    const u32 v = StoredMinor(s, *s_pMetaClass);
    // The village passes through a local so that an out-of-range number never reaches m_uVillage.
    // When saving, the local holds the current village and is what gets written; when reading
    // minor 0, which has no village, it simply keeps the old value.
    u32 village = m_uVillage;
    const bool ok = qCEntityCpntPersistentData::Serialize(s) && s.SerializeBool(m_bCleared, "") &&
                    (v < 1 || s.SerializeUInt(village, "")) && (v < 2 || SerializeVector(s, m_vFlowerTransforms));
    if (!reading)
        return ok;
    // Two kinds of damage end in the same reset but return differently. A field that fails returns
    // false, since the stream position can no longer be relied on. A village of 5 was read
    // completely, so the result is still true; 4 is the highest number accepted.
    if (!ok || village >= kVillageCount)
    {
        // A damaged record stands for an uncleansed zone with nothing counted. A village out of
        // range leaves the stream in step, so the rest of the save still reads.
        if (ok)
            s.ReportError("corruption controller data '%s': village %u is not one of the %u villages; the zone "
                          "loads uncleansed",
                          GetName().GetNameString().CStr(), village, kVillageCount);
        ResetDamaged();
        return ok;
    }
    m_uVillage = village;
    // Records up to minor 2 have their flower spots drawn again, even though minor 2 already
    // stores transforms. The flag makes OnActivate hold back its flowers and leaves the work to
    // PreUpdate.
    m_bRegenerateFlowers = v <= 2;
    m_bReadDamaged = false;
    return true;
}

void qCTkEntityCpntCorruptionControllerPersistentData::ResetDamaged()
{
    m_bCleared = false;
    m_uVillage = 0;
    m_vFlowerTransforms.Clear();
    m_bRegenerateFlowers = false;
    m_bReadDamaged = true;
}

void qCTkEntityCpntCorruptionControllerPersistentData::CopyFrom(const qCEntityCpntPersistentData& other)
{
    qCEntityCpntPersistentData::CopyFrom(other);
    // The base part has been copied by now, so a record of another kind still passes on its common
    // fields and leaves the corruption fields alone.
    if (!other.GetMetaClass() || !other.GetMetaClass()->IsKindOf(s_pMetaClass))
        return;
    const auto& data = static_cast<const qCTkEntityCpntCorruptionControllerPersistentData&>(other);
    m_bCleared = data.m_bCleared;
    m_uVillage = data.m_uVillage;
    m_vFlowerTransforms.Assign(data.m_vFlowerTransforms.GetData(), data.m_vFlowerTransforms.GetCount());
    m_bRegenerateFlowers = data.m_bRegenerateFlowers;
}

// --- Controller --------------------------------------------------------------------------------

qCTkEntityCpntCorruptionController::~qCTkEntityCpntCorruptionController()
{
    // Listeners still linked learn that their controller went.
    while (qCTkEntityCpntCorruptionListener* listener = m_Listeners.PopFirst())
        listener->SetController(nullptr);
}

// Returns null when there is no data or it is of another kind, and the callers rely on that:
// OnActivate treats it as nothing to regenerate, ClearZone then stores and spawns no flowers, and
// GetPublishedVillage falls back to kNoVillage.
qCTkEntityCpntCorruptionControllerPersistentData* qCTkEntityCpntCorruptionController::GetControllerData() const
{
    qCEntityCpntPersistentData* data = GetPersistentData();
    return data && data->GetMetaClass() &&
                   data->GetMetaClass()->IsKindOf(qCTkEntityCpntCorruptionControllerPersistentData::s_pMetaClass)
               ? static_cast<qCTkEntityCpntCorruptionControllerPersistentData*>(data)
               : nullptr;
}

f32 qCTkEntityCpntCorruptionController::SceneTime() const
{
    return m_pEntity && m_pEntity->GetSceneHost() ? m_pEntity->GetSceneHost()->GetSceneTime() : 0.0f;
}

qCTkProgressionSceneContext* qCTkEntityCpntCorruptionController::FindProgression() const
{
    return m_pEntity ? FindSceneContextOfSameType<qCTkProgressionSceneContext>(m_pEntity->GetScene()) : nullptr;
}

void qCTkEntityCpntCorruptionController::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    if (!m_pEntity)
        return;
    // The spawners and constants are found by these exact names, so renaming one on the entity
    // silently switches its feature off. Without the pickup spawner no pickups appear; without
    // either flower spawner or the small share SpawnFlowers does nothing; without the odds no
    // spots are drawn.
    m_pPickupSpawner = FindSpawner(*m_pEntity, "Pickup Spawner");
    m_pFlowerSpawner = FindSpawner(*m_pEntity, "Flower Spawner");
    m_pSmallFlowerSpawner = FindSpawner(*m_pEntity, "Small Flower Spawner");
    m_pEventSender = m_pEntity->FindCpnt(qCEntityCpntNamedEventSender::s_pMetaClass);
    m_pFlowerOdds = FindConstant(*m_pEntity, "Flower Odds");
    m_pFlowerSmallShare = FindConstant(*m_pEntity, "Flower Small Share");
}

void qCTkEntityCpntCorruptionController::UnresolveLinks()
{
    m_pPickupSpawner = m_pFlowerSpawner = m_pSmallFlowerSpawner = nullptr;
    m_pEventSender = nullptr;
    m_pFlowerOdds = m_pFlowerSmallShare = nullptr;
    qIEntityCpnt::UnresolveLinks();
}

void qCTkEntityCpntCorruptionController::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    // The saved state has to be taken over before the publish below, which sends the opposite of
    // m_bCleared: true means still corrupted. Without data the flag keeps its present value and is
    // published all the same.
    if (const qCTkEntityCpntCorruptionControllerPersistentData* data = GetControllerData())
        m_bCleared = data->m_bCleared;
    PublishEntityValue(m_IsCorruptedListeners, qCEntityValueUnionArg(qCEntityValueUnion(!m_bCleared)));
    // OnActivate joins the context only through this pointer, so binding has to come before
    // activation for the controller to receive listeners.
    m_pContext = m_pEntity ? FindSceneContextOfSameType<qCTkCorruptionSceneContext>(m_pEntity->GetScene()) : nullptr;
    if (const qCTkEntityCpntCorruptionControllerSettings* settings = GetControllerSettings())
        m_fCountdownDuration = settings->m_fCountdownDuration;
}

void qCTkEntityCpntCorruptionController::UnbindPersistentData()
{
    // OnDeactivate needs this pointer to take the controller out of the context, so deactivation
    // has to come before unbinding. Otherwise the context would go on holding the controller.
    m_pContext = nullptr;
    qIEntityCpnt::UnbindPersistentData();
}

qCEntityValueListeners* qCTkEntityCpntCorruptionController::GetValueListeners(u32 valueId)
{
    if (valueId == kExtraOutputValueId)
        return &m_IsCorruptedListeners;
    return qIEntityCpnt::GetValueListeners(valueId);
}

void qCTkEntityCpntCorruptionController::OnActivate()
{
    // Joining the context can hand over waiting listeners at once through AddListener, which tells
    // them straight away when the zone is already cleared.
    if (m_pContext)
        m_pContext->AddController(this);
    const qCTkEntityCpntCorruptionControllerPersistentData* data = GetControllerData();
    // With regeneration pending the flowers are left to PreUpdate, which draws new spots first.
    // Spawning here as well would place the old set and then a second one.
    if (m_bCleared && !(data && data->m_bRegenerateFlowers))
        SpawnFlowers();
    if (!m_bInPreUpdate)
        RegisterPreUpdate(kPreUpdatePriority);
    m_bInPreUpdate = true;
}

// Runs once per activation, as it unregisters itself at the end. AddListener does not check for
// completion, so the check here is what clears a zone whose elements were all cleansed already
// when they joined.
void qCTkEntityCpntCorruptionController::PreUpdate(const qSTime&)
{
    qCTkEntityCpntCorruptionControllerPersistentData* data = GetControllerData();
    if (m_bCleared && data && data->m_bRegenerateFlowers)
    {
        GenerateFlowerSpots();
        SpawnFlowers();
        // Dropped once the new spots are in the record, so the next activation spawns from the
        // stored transforms instead of drawing again.
        data->m_bRegenerateFlowers = false;
    }
    else if (!m_bCleared && !m_vpElements.IsEmpty())
        CheckCompletion();
    if (m_bInPreUpdate)
        UnregisterPreUpdate(kPreUpdatePriority);
    m_bInPreUpdate = false;
}

void qCTkEntityCpntCorruptionController::OnDeactivate()
{
    // Flowers go first: RemoveListener also takes an element out of m_vpFlowers, so a flower
    // released with the other listeners beforehand would be missed by DespawnFlowers.
    if (m_bCleared)
        DespawnFlowers();
    if (m_pContext)
        m_pContext->RemoveController(this);
    if (m_bCountdownRunning)
        StopCountdown();
    if (m_bInPreUpdate)
        UnregisterPreUpdate(kPreUpdatePriority);
    m_bInPreUpdate = false;
}

bool qCTkEntityCpntCorruptionController::IsInZone(const qCVec3& worldPosition) const
{
    const qCTkEntityCpntCorruptionControllerSettings* settings = GetControllerSettings();
    if (!settings || !m_pEntity)
        return false;
    return settings->m_oZone.Contains(ZoneFrame().WorldToLocalScaled(worldPosition));
}

qCMatrix4 qCTkEntityCpntCorruptionController::ZoneFrame() const
{
    qCMatrix4 frame = qCMatrix4::Identity;
    if (!m_pEntity)
        return frame;
    frame.SetRotationScale(m_pEntity->GetRotation(), m_pEntity->GetScale());
    frame.SetTranslation(m_pEntity->GetPosition());
    return frame;
}

bool qCTkEntityCpntCorruptionController::Claims(const qCTkEntityCpntCorruptionListener& listener) const
{
    const qCTkEntityCpntCorruptionControllerSettings* settings = GetControllerSettings();
    const qCTkEntityCpntCorruptionListenerSettings* own = listener.GetListenerSettings();
    qCEntity* entity = listener.GetEntity();
    // The two progression flags must agree before position counts at all, so a listener standing
    // in the middle of the zone is still refused when its flag differs.
    if (!settings || !own || !entity || own->m_bOutsideProgression != settings->m_bOutsideProgression)
        return false;
    if (IsInZone(entity->GetPosition()))
        return true;
    // An entity outside the zone is also claimed when it is the entity of one of the listed
    // spawners. Entries that give no spawner are skipped.
    for (u32 i = 0; i < settings->m_SpawnerGos.GetCount(); ++i)
        if (const qCEntitySpawnerGo* spawner = settings->m_SpawnerGos.Get(i); spawner && spawner->GetEntity() == entity)
            return true;
    return false;
}

void qCTkEntityCpntCorruptionController::AddListener(qCTkEntityCpntCorruptionListener* listener)
{
    if (!listener)
        return;
    // The listener is linked and knows its controller before it is registered or told anything, so
    // the reactions below can already ask the controller for its state.
    m_Listeners.Prepend(listener);
    listener->SetController(this);
    if (listener->IsElement())
        RegisterElement(static_cast<qCTkEntityCpntCorruptionElement*>(listener));
    // ClearZone has already gone through its listeners, so one that joins a cleared zone later is
    // brought up to date here.
    if (m_bCleared)
    {
        listener->OnZoneCleared();
        listener->PublishVillage();
    }
}

void qCTkEntityCpntCorruptionController::RemoveListener(qCTkEntityCpntCorruptionListener* listener)
{
    if (!listener)
        return;
    // The element is unregistered while it still has its controller, which removes the pointers
    // its neighbours hold to it.
    if (listener->IsElement())
        UnregisterElement(static_cast<qCTkEntityCpntCorruptionElement*>(listener));
    // Unlink takes just the listener, not the list, so the test keeps it from pulling the listener
    // out of some other list it may be in. The controller pointer is dropped either way.
    if (m_Listeners.Contains(listener))
        qCTkCorruptionListenerList::Unlink(listener);
    listener->SetController(nullptr);
}

void qCTkEntityCpntCorruptionController::RegisterElement(qCTkEntityCpntCorruptionElement* element)
{
    const qCTkEntityCpntCorruptionControllerSettings* settings = GetControllerSettings();
    if (settings && settings->m_bLinkNearbyElements && element->GetEntity())
    {
        const qCVec3 at = element->GetEntity()->GetPosition();
        for (qCTkEntityCpntCorruptionElement* other : m_vpElements)
        {
            if (!other->GetEntity())
                continue;
            const qCVec3 there = other->GetEntity()->GetPosition();
            // Distance is measured on the ground plane, without height, and must be strictly below
            // the radius. With a radius of 0.5, offsets of 0.3 in X and 0.3 in Z give about 0.42
            // and link; 0.4 and 0.4 give about 0.57 and do not.
            const f32 dx = there.m_fX - at.m_fX, dz = there.m_fZ - at.m_fZ;
            if (std::sqrt(dx * dx + dz * dz) < settings->m_fLinkRadius)
            {
                // Links are made in both directions. UnregisterElement depends on this: it finds
                // the elements that point to the leaving one by walking that element's own list.
                other->m_vpNeighbours.Append(element);
                element->m_vpNeighbours.Append(other);
            }
        }
    }
    // Appended after the search, so an element does not become its own neighbour.
    m_vpElements.Append(element);
}

void qCTkEntityCpntCorruptionController::UnregisterElement(qCTkEntityCpntCorruptionElement* element)
{
    const qCTkEntityCpntCorruptionControllerSettings* settings = GetControllerSettings();
    if (settings && settings->m_bLinkNearbyElements)
    {
        // Without this the neighbours would keep a pointer to an element that has left the zone.
        for (qCTkEntityCpntCorruptionElement* neighbour : element->m_vpNeighbours)
            neighbour->m_vpNeighbours.Remove(element);
        element->m_vpNeighbours.Clear();
    }
    m_vpElements.Remove(element);
    // An element can be in both lists when a spawned flower was also claimed as a listener, so it
    // is taken out of both.
    m_vpFlowers.Remove(element);
}

// Counted afresh on each call instead of kept as a running number, so an element that has turned
// corrupted again drops out by itself.
u32 qCTkEntityCpntCorruptionController::CountCleansed() const
{
    u32 count = 0;
    for (const qCTkEntityCpntCorruptionElement* element : m_vpElements)
        count += element->IsCleansed() ? 1u : 0u;
    return count;
}

// With 3 elements and a minimum of 5 the total is 5; with 7 elements it is 7. CheckCompletion
// applies the same minimum, so a zone that shows 3 of 5 is indeed not finished.
u32 qCTkEntityCpntCorruptionController::GetDisplayedTotal() const
{
    const qCTkEntityCpntCorruptionControllerSettings* settings = GetControllerSettings();
    const u32 minimum = settings ? settings->m_uMinElementCount : 0u;
    return m_vpElements.GetCount() > minimum ? m_vpElements.GetCount() : minimum;
}

i32 qCTkEntityCpntCorruptionController::GetPublishedVillage() const
{
    const qCTkEntityCpntCorruptionControllerPersistentData* data = GetControllerData();
    return data ? i32(data->m_uVillage) : qCTkEntityCpntCorruptionListener::kNoVillage;
}

// The element passed in is not used: completion and counts are worked out from the whole element
// list.
void qCTkEntityCpntCorruptionController::OnElementCleansed(qCTkEntityCpntCorruptionElement*)
{
    const qCTkEntityCpntCorruptionControllerSettings* settings = GetControllerSettings();
    if (!settings)
        return;
    // A timed zone's counter and gauge show on the HUD from its first cleansed element.
    if (settings->m_bTimed && !m_bCleared)
    {
        if (qCTkHud* hud = Hud())
        {
            hud->TrackObjectiveCounter(this, true);
            hud->SetObjectiveTimer(this, m_fRemaining, m_fCountdownDuration, true);
        }
        // Just the first cleansed element starts the countdown. Later ones neither restart nor
        // extend it, and a second start would register PostUpdate twice.
        if (!m_bCountdownRunning)
            StartCountdown();
    }
    // Has to follow the start above, because clearing the zone stops the countdown. In a timed
    // zone with a single element, the countdown starts and ends within this one call.
    CheckCompletion();
    if (settings->m_bLinkNearbyElements && settings->m_bRedrawSpreadTimes)
    {
        const f32 now = SceneTime();
        // Every element of the zone gets a new start time, not just the cleansed one, so one
        // cleansing holds back the spread for all. At scene time 20.0 with a range of 0.1, a draw
        // of 0.5 gives 20.05; the spread of values keeps elements from acting together.
        for (qCTkEntityCpntCorruptionElement* element : m_vpElements)
            element->SetSpreadStartTime(now + Draw1000() * settings->m_fSpreadRandomRange);
    }
    else if (settings->m_bTimed)
        if (qCTkHud* hud = Hud())
            hud->SetObjectiveCount(this, i32(CountCleansed()), i32(GetDisplayedTotal()));
}

qCTkHud* qCTkEntityCpntCorruptionController::Hud() const
{
    auto* scene = dynamic_cast<qCTkGameScene*>(m_pEntity ? m_pEntity->GetScene() : nullptr);
    return scene ? &scene->GetHud() : nullptr;
}

void qCTkEntityCpntCorruptionController::CheckCompletion()
{
    // In a cleared zone this watches the flowers instead. Once all of them are cleansed they are
    // committed again, which changes the counts only if the current village differs from the
    // recorded one. With no flowers the loop falls straight through to the commit.
    if (m_bCleared)
    {
        for (const qCTkEntityCpntCorruptionElement* flower : m_vpFlowers)
            if (!flower->IsCleansed())
                return;
        CommitFlowers();
        return;
    }
    const qCTkEntityCpntCorruptionControllerSettings* settings = GetControllerSettings();
    // A zone without elements never clears, although zero cleansed out of zero would match.
    // Reaching the minimum matters too: 3 of 3 cleansed with a minimum of 5 leaves the zone
    // corrupted.
    if (m_vpElements.IsEmpty() || CountCleansed() != m_vpElements.GetCount() ||
        m_vpElements.GetCount() < (settings ? settings->m_uMinElementCount : 0u))
        return;
    // Set before ClearZone runs, so an element cleansed or a listener added while it works meets a
    // cleared zone and cannot start the clearing a second time.
    m_bCleared = true;
    ClearZone();
}

void qCTkEntityCpntCorruptionController::ClearZone()
{
    const qCTkEntityCpntCorruptionControllerSettings* settings = GetControllerSettings();
    const bool outside = settings && settings->m_bOutsideProgression;
    // The element test also protects the random pick below, which would otherwise take a remainder
    // by zero.
    if (m_pPickupSpawner && !m_vpElements.IsEmpty())
    {
        for (u32 i = 0; i < (settings ? settings->m_uPickupCount : 0u); ++i)
            m_pPickupSpawner->Activate();
        // Each pickup moves to an element picked at random, independently of the others, so
        // several can land on the same one; 10 pickups over 4 elements must share.
        for (qCEntity* pickup : m_pPickupSpawner->m_vpSpawnedEntities)
        {
            qCTkEntityCpntCorruptionElement* element = m_vpElements[qRand() % m_vpElements.GetCount()];
            if (pickup && element->GetEntity())
                pickup->SetPosition(element->GetEntity()->GetPosition(), "corruption pickup");
        }
    }
    if (!outside)
        if (qCTkProgressionSceneContext* progression = FindProgression())
            if (auto* scene = dynamic_cast<qCTkGameScene*>(m_pEntity ? m_pEntity->GetScene() : nullptr))
                if (scene->GetCurrentLevel() <= kLastReportedLevel)
                    progression->AddCleansedBatch(scene->GetCurrentLevel());
    // A countdown left running would reach zero later and have PostUpdate turn the elements
    // corrupted again in a cleared zone.
    if (m_bCountdownRunning)
        StopCountdown();
    // The next node is read after the call, so OnZoneCleared must leave the listener linked in
    // this list.
    for (qCTkEntityCpntCorruptionListener* listener = m_Listeners.GetFirst(); listener != m_Listeners.GetEnd();
         listener = qCTkCorruptionListenerList::Next(listener))
        listener->OnZoneCleared();
    if (qCTkEntityCpntCorruptionControllerPersistentData* data = GetControllerData())
    {
        // The order matters: spots are drawn into the record, flowers are spawned from them, and
        // the commit counts those spawned. The record may be marked cleared only afterwards. With
        // both villages at 0, a flag set earlier would make CommitFlowers return at once and the
        // new flowers would never be counted.
        if (!outside)
        {
            GenerateFlowerSpots();
            SpawnFlowers();
            CommitFlowers();
        }
        data->m_bCleared = true;
    }
    if (m_pEventSender)
        m_pEventSender->Activate();
    if (!outside)
        if (auto* scene = dynamic_cast<qCTkGameScene*>(m_pEntity ? m_pEntity->GetScene() : nullptr))
            if (qCTkEntityCpntCharacterController* player = scene->GetPlayer())
                player->RequestReaction(true);
}

void qCTkEntityCpntCorruptionController::GenerateFlowerSpots()
{
    qCTkEntityCpntCorruptionControllerPersistentData* data = GetControllerData();
    if (!data)
        return;
    // Emptied before the odds are looked up, so a controller without that constant ends with no
    // spots rather than old ones.
    data->m_vFlowerTransforms.Clear();
    if (!m_pFlowerOdds)
        return;
    const f32 odds = m_pFlowerOdds->GetValue().GetFloat();
    for (const qCTkEntityCpntCorruptionElement* element : m_vpElements)
    {
        // Each element is drawn for separately. Odds of 0.25 let the draws 0.000 to 0.249 through,
        // so about a quarter of the elements get a flower, and the number varies from one clearing
        // to the next.
        if (!(Draw1000() < odds) || !element->GetEntity())
            continue;
        // This is half the turn, as a quaternion about Y needs. A draw of 0.25 gives a quarter of
        // pi here and a flower turned by 90 degrees; over all draws the turn covers the full
        // circle. It is combined with the element's own rotation, while the element's scale is not
        // stored.
        const f32 a = Draw1000() * 2.0f * std::numbers::pi_v<f32> * 0.5f;
        qCQuaternion rotation;
        rotation.SetProduct(element->GetEntity()->GetRotation(), qCQuaternion(0.0f, std::sin(a), 0.0f, std::cos(a)));
        qCMatrix4 transform = qCMatrix4::Identity;
        transform.SetRotationFromQuaternion(rotation);
        transform.SetTranslation(element->GetEntity()->GetPosition());
        data->m_vFlowerTransforms.Append(transform);
    }
}

void qCTkEntityCpntCorruptionController::SpawnFlowers()
{
    const qCTkEntityCpntCorruptionControllerPersistentData* data = GetControllerData();
    if (!m_pFlowerSpawner || !m_pSmallFlowerSpawner || !m_pFlowerSmallShare || !data)
        return;
    const u32 n = data->m_vFlowerTransforms.GetCount();
    const f32 smallShare = m_pFlowerSmallShare->GetValue().GetFloat();
    // Counting from 1 makes the last ratio exactly 1.0, so with a share of up to 1.0 the last
    // flower is never small. With 4 flowers and a share of 0.5 the ratios are 0.25, 0.5, 0.75 and
    // 1.0: one small, three normal. With no transforms the loop, and so the division, does not
    // run.
    for (u32 i = 1; i <= n; ++i)
        (f32(i) / f32(n) < smallShare ? m_pSmallFlowerSpawner : m_pFlowerSpawner)->Activate();
    u32 j = 0;
    // Spots are dealt out in sequence, normal flowers first and small ones after them, with j
    // running on across both spawners. The j < n test keeps the index within the transforms if the
    // spawners hold more entities than there are spots. An empty entry still uses up its spot.
    for (qCEntityCpntEntitySpawner* spawner : {m_pFlowerSpawner, m_pSmallFlowerSpawner})
        for (u32 k = 0; k < spawner->m_vpSpawnedEntities.GetCount() && j < n; ++k, ++j)
        {
            qCEntity* flower = spawner->m_vpSpawnedEntities[k];
            if (!flower)
                continue;
            const qCMatrix4& transform = data->m_vFlowerTransforms[j];
            qSBoneTransform parts;
            parts.SetFromMatrix(transform);
            flower->SetPosition(transform.GetTranslation(), "corruption flower");
            flower->SetRotation(parts.m_qRotation);
            if (auto* element = static_cast<qCTkEntityCpntCorruptionElement*>(
                    flower->FindCpnt(qCTkEntityCpntCorruptionElement::s_pMetaClass)))
            {
                // This list is what CommitFlowers counts, so a spawned entity without an element
                // component is placed but does not count.
                m_vpFlowers.Append(element);
                element->PublishVillage();
            }
        }
}

void qCTkEntityCpntCorruptionController::CommitFlowers()
{
    qCTkEntityCpntCorruptionControllerPersistentData* data = GetControllerData();
    qCTkProgressionSceneContext* progression = FindProgression();
    if (!data)
        return;
    const u32 village = progression ? progression->GetCurrentVillage() : 0u;
    // Already counted for this village, so committing again must not add the flowers twice. An
    // uncleared record passes even when the numbers match, since nothing has been counted for it
    // yet.
    if (data->m_uVillage == village && data->m_bCleared)
        return;
    const u32 flowers = m_vpFlowers.GetCount();
    // Moves the flowers of a zone that was counted before. With 6 flowers, a recorded village 1
    // and a current village 3, village 1 loses 6 here and village 3 gains 6 below. This needs the
    // recorded village, so it comes before the overwrite.
    if (progression && data->m_bCleared)
        progression->RemoveVillageFlowers(data->m_uVillage, flowers);
    data->m_uVillage = village;
    // The demo run's program test counts this line: its text stays.
    qLogInfo("corruption: controller '%s' counted %u flowers for village %u",
             m_pSettings ? m_pSettings->m_oName.GetNameString().CStr() : "", flowers, village);
    if (progression)
    {
        progression->AddVillageFlowers(village, flowers);
        if (flowers > 0)
            progression->CheckFlowerAchievement();
    }
    // Comes after the village is written, because GetPublishedVillage returns the recorded one.
    for (qCTkEntityCpntCorruptionListener* listener = m_Listeners.GetFirst(); listener != m_Listeners.GetEnd();
         listener = qCTkCorruptionListenerList::Next(listener))
        listener->PublishVillage();
}

void qCTkEntityCpntCorruptionController::DespawnFlowers()
{
    if (m_pFlowerSpawner)
        for (qCTkEntityCpntCorruptionElement* flower : m_vpFlowers)
            if (flower->GetEntity())
                flower->GetEntity()->QueueDeferredNotify();
    // Emptied even when there is no flower spawner, since SpawnFlowers appends and would otherwise
    // add to old entries on the next activation.
    m_vpFlowers.Clear();
}

void qCTkEntityCpntCorruptionController::StartCountdown()
{
    // Must be called just when no countdown is running, because it registers PostUpdate without a
    // test of its own. The duration is the copy taken when the persistent data was bound.
    RegisterPostUpdate(kPostUpdatePriority);
    m_fRemaining = m_fCountdownDuration;
    m_bCountdownRunning = true;
}

void qCTkEntityCpntCorruptionController::StopCountdown()
{
    // Serves timeout, clearing and deactivation alike. It undoes the single registration made by
    // StartCountdown, so callers check that a countdown is running first.
    UnregisterPostUpdate(kPostUpdatePriority);
    m_fRemaining = 0.0f;
    m_bCountdownRunning = false;
    if (qCTkHud* hud = Hud())
        hud->TrackObjectiveCounter(this, false);
}

void qCTkEntityCpntCorruptionController::PostUpdate(const qSTime& time)
{
    const qCTkEntityCpntCorruptionControllerSettings* settings = GetControllerSettings();
    m_fRemaining -= time.m_fElapsed;
    if (m_fRemaining <= 0.0f)
    {
        // Time is up: every element with a corrupted state is sent back to it. Walking down from
        // the end keeps the remaining indices valid if activating a state takes that element out
        // of the list.
        for (u32 i = m_vpElements.GetCount(); i-- > 0;)
            if (qIEntityCpnt* corrupted = m_vpElements[i]->GetCorruptedState())
                corrupted->Activate();
        StopCountdown();
        return;
    }
    m_fPulseTimer -= time.m_fElapsed;
    // The timer starts at zero, so in the first countdown the first update already pulses.
    if (m_fPulseTimer <= 0.0f)
    {
        for (u32 i = m_vpElements.GetCount(); i-- > 0;)
            if (qIEntityCpnt* pulse = m_vpElements[i]->GetPulse())
                pulse->Activate();
        // With a countdown of 3.0 and a first phase of 1.0, pulses while more than 2.0 remains are
        // followed by the normal interval, later ones by the late interval. The timer is set, not
        // added to, so time overshot by a long frame is dropped. Without settings it stays at zero
        // and each update pulses.
        const bool early = settings && m_fRemaining > m_fCountdownDuration - settings->m_fFirstPulsePhase;
        m_fPulseTimer = settings ? (early ? settings->m_fPulseInterval : settings->m_fLatePulseInterval) : 0.0f;
    }
    if (qCTkHud* hud = Hud())
        hud->SetObjectiveTimer(this, m_fRemaining, m_fCountdownDuration, true);
}

void qCTkEntityCpntCorruptionController::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    if (!renderer || !m_pEntity)
        return;
    const qCVec3 at = m_pEntity->GetPosition();
    qSImDrawParams draw;
    draw.m_oColor = m_bCleared ? qCColor(0.0f, 0.5f, 0.0f, 1.0f) : qCColor(0.5f, 0.0f, 0.0f, 1.0f);
    renderer->DrawMarker(at, 0.5f, 0.0f, draw);
    const qCTkEntityCpntCorruptionControllerSettings* settings = GetControllerSettings();
    // The marker above is drawn in any case, green when cleared and red when not. The zone, the
    // lines to listeners and the link radius need the view's request or the settings' switch.
    if (!settings || !((params && params->IsRequested()) || settings->m_bDebugDraw))
        return;
    // The zone in the view's style, then filled, see-through, red (magenta outside progression).
    const qCMatrix4 frame = ZoneFrame();
    qSImDrawParams view;
    if (params)
        view.m_oColor = params->m_cColor;
    settings->m_oZone.Draw(*renderer, frame, view);
    qSImDrawParams fill;
    fill.m_oColor = settings->m_bOutsideProgression ? qCColor(1.0f, 0.0f, 1.0f, settings->m_fZoneDebugAlpha)
                                                    : qCColor(1.0f, 0.0f, 0.0f, settings->m_fZoneDebugAlpha);
    fill.m_bWireframe = 0;
    fill.m_bAlphaBlend = true;
    settings->m_oZone.Draw(*renderer, frame, fill);
    for (qCTkEntityCpntCorruptionListener* listener = m_Listeners.GetFirst(); listener != m_Listeners.GetEnd();
         listener = qCTkCorruptionListenerList::Next(listener))
    {
        if (!listener->GetEntity())
            continue;
        // Lines to elements are green when cleansed and red when not; grey marks listeners that
        // are not elements and so have no bearing on completion.
        if (listener->IsElement())
            draw.m_oColor = static_cast<const qCTkEntityCpntCorruptionElement*>(listener)->IsCleansed()
                                ? qCColor(0.0f, 0.5f, 0.0f, 1.0f)
                                : qCColor(0.5f, 0.0f, 0.0f, 1.0f);
        else
            draw.m_oColor = qCColor(0.5f, 0.5f, 0.5f, 1.0f);
        renderer->DrawLine(at, listener->GetEntity()->GetPosition(), draw);
    }
    // Shown around the first element alone, as a sample of the radius. The flat circle matches the
    // distance test in RegisterElement, which ignores height.
    if (settings->m_bLinkNearbyElements && !m_vpElements.IsEmpty() && m_vpElements[0]->GetEntity())
        renderer->DrawHorizontalCircle(m_vpElements[0]->GetEntity()->GetPosition(), settings->m_fLinkRadius, view);
}
