/*
 * Turns requests to load, save or delete the profile, the settings or a slot into saves manager
 * operations. Request queues a qSSaveRequest and calls ProcessRequests, which the scene step calls
 * too, so a request that finds the manager busy is tried again at a later step. The started
 * request stays in m_pCurrentRequest until the manager reports to OnFinished, which records the
 * outcome, tells the listeners and frees it. Attach creates the objects and sets up their buffers,
 * and Detach takes them apart. Slot objects and slot buffers are two vectors that share one index,
 * the slot number.
 */
#include "game_framework/SavesSceneContext.h"

#include "game_framework/GameScene.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "meta/NativeMetaClasses.h"
#include "meta/Serializable.h"

Q_META_CLASS_REGISTER(qCSavesSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, nullptr)

namespace
{
constexpr i32 kStepPriority = 7000;
// Indexed by ESaveTarget, so the order must follow that enum: SaveTarget_Slot is 2 and gives
// "Slot".
const char* const kTargetNames[] = {"Profile", "Settings", "Slot"};
const char* const kOperationNames[] = {"Load", "Save", "Delete"};
} // namespace

qCSavesSceneContext::qCSavesSceneContext()
{
    m_oStep.BindMember<&qCSavesSceneContext::Step>(this);
}

// Works after Detach as well as without it: Detach empties the slot vectors and nulls the object
// pointers, so nothing is freed twice.
qCSavesSceneContext::~qCSavesSceneContext()
{
    ClearRequests();
    FreeCurrentRequest();
    for (qSSaveBuffer* b : m_vSlotBuffers)
        delete b;
    for (qISerializable*& s : m_vpSlots)
        Destroy(s);
    Destroy(m_pProfile);
    Destroy(m_pSettings);
}

qISerializable* qCSavesSceneContext::Create(const qIMetaClass* meta)
{
    // No class, the null class and an abstract class all give null, which Attach takes as having
    // no such object.
    if (!meta || meta == qCNullClass::GetStaticMetaClass() || meta->IsAbstract())
        return nullptr;
    void* made = meta->CreateInstance();
    // The instance arrives as an untyped pointer to its qIBase part. Going through qIBase lets the
    // compiler adjust the address if qISerializable lies elsewhere in the object; a direct cast
    // from void would not.
    return made ? static_cast<qISerializable*>(static_cast<qIBase*>(made)) : nullptr;
}

// Takes the pointer by reference so that the caller's copy becomes null too. The object's own meta
// class deletes it, given the same qIBase address that Create received.
void qCSavesSceneContext::Destroy(qISerializable*& object)
{
    if (object)
        object->GetMetaClass()->DeleteInstance(static_cast<qIBase*>(object));
    object = nullptr;
}

const qIMetaClass* qCSavesSceneContext::GetProfileClass() const { return qCNullClass::GetStaticMetaClass(); }
const qIMetaClass* qCSavesSceneContext::GetSettingsClass() const { return qCNullClass::GetStaticMetaClass(); }
const qIMetaClass* qCSavesSceneContext::GetSlotClass() const { return qCNullClass::GetStaticMetaClass(); }

void qCSavesSceneContext::Attach(qIGameScene* scene)
{
    qIGameSceneContext::Attach(scene);
    if ((m_pProfile = Create(GetProfileClass())) != nullptr)
        m_oProfileBuffer.Setup(m_pProfile, GetProfileFileName());
    if ((m_pSettings = Create(GetSettingsClass())) != nullptr)
        m_oSettingsBuffer.Setup(m_pSettings, GetSettingsFileName());
    const qIMetaClass* slotClass = GetSlotClass();
    if (slotClass && slotClass != qCNullClass::GetStaticMetaClass())
        for (u32 i = 0; i < GetSlotCount(); ++i)
        {
            qISerializable* object = Create(slotClass);
            auto* buffer = new qSSaveBuffer;
            // A slot whose object could not be created still gets its buffer, left without Setup,
            // so that both vectors keep the same length and index.
            if (object)
                buffer->Setup(object, GetSlotFileName(i));
            m_vpSlots.Append(object);
            m_vSlotBuffers.Append(buffer);
        }
    m_oStep.SetPriority(kStepPriority);
    if (scene)
        scene->GetScaledSteps().AddStep(&m_oStep);
}

void qCSavesSceneContext::Detach(qIGameScene* scene)
{
    // The step goes first, so that no request starts from it while the buffers and objects are
    // taken down.
    if (scene)
        scene->GetScaledSteps().UnlinkStep(&m_oStep);
    // A buffer was set up with its object, so it is reset before that object is destroyed. The
    // same order holds for the settings and the slots.
    m_oProfileBuffer.Reset();
    Destroy(m_pProfile);
    m_oSettingsBuffer.Reset();
    Destroy(m_pSettings);
    for (u32 i = 0; i < m_vSlotBuffers.GetCount(); ++i)
    {
        m_vSlotBuffers[i]->Reset();
        delete m_vSlotBuffers[i];
        Destroy(m_vpSlots[i]);
    }
    m_vSlotBuffers.Clear();
    m_vpSlots.Clear();
    qIGameSceneContext::Detach(scene);
}

// An operation that is neither load nor save gets the delete list, matching the default case of
// ProcessRequests.
qISavesManager::Listeners& qCSavesSceneContext::FinishedList(i32 operation)
{
    qISavesManager& m = GetSavesManager();
    return operation == SaveOperation_Load ? m.m_oOnLoadFinished
           : operation == SaveOperation_Save ? m.m_oOnSaveFinished
                                             : m.m_oOnDeleteFinished;
}

void qCSavesSceneContext::ProcessRequests()
{
    // Started over the manager's work for another caller, a request would lose that work: it
    // waits for a step that finds the manager idle.
    if (m_vpRequests.IsEmpty() || m_pCurrentRequest || !GetSavesManager().IsIdle())
        return;
    // The request leaves the queue before the listeners run, so a ClearRequests call from one of
    // them frees the waiting requests and not this one.
    m_pCurrentRequest = m_vpRequests[0];
    m_vpRequests.RemoveAt(0);
    qSSaveBuffer* buffer = GetRequestBuffer(*m_pCurrentRequest);
    // Connected before the operation starts, so that a finish reported from within the start call
    // is heard too.
    FinishedList(m_pCurrentRequest->m_eOperation).ConnectMember<&qCSavesSceneContext::OnFinished>(this);
    m_oOnRequestStarted.Invoke(m_pCurrentRequest);
    // The listeners may have cleared the request.
    if (!m_pCurrentRequest)
        return;
    if (!buffer)
    {
        // Without a buffer there is nothing to start. The request ends as a failure along the
        // usual path, so the listeners are told and the request is freed.
        OnFinished(false);
        return;
    }
    switch (m_pCurrentRequest->m_eOperation)
    {
    case SaveOperation_Load:
        GetSavesManager().StartLoadOne(*buffer);
        break;
    case SaveOperation_Save:
        GetSavesManager().StartSaveOne(*buffer, 0.0f);
        break;
    default:
        GetSavesManager().StartDeleteOne(*buffer, 0.0f);
        break;
    }
}

void qCSavesSceneContext::OnFinished(bool ok)
{
    qSSaveRequest* request = m_pCurrentRequest;
    if (!request)
        return;
    // The manager's lists are shared with its other callers, so the connection lasts for one
    // request and is taken back here.
    FinishedList(request->m_eOperation).RemoveMember<&qCSavesSceneContext::OnFinished>(this);
    request->m_bSuccess = ok;
    if (const qSSaveBuffer* buffer = GetRequestBuffer(*request))
        request->m_eResult = buffer->m_eResult;
    // The request is valid for the listeners during this call only. A request they make now is
    // queued but not started, because m_pCurrentRequest is still set; it waits for a later
    // ProcessRequests.
    m_oOnRequestFinished.Invoke(request);
    FreeCurrentRequest();
}

void qCSavesSceneContext::Request(i32 target, i32 operation, i32 slot)
{
    // While disabled nothing is added, yet requests queued earlier are still processed below.
    if (m_bEnabled)
    {
        // With 3 slots, 0 to 2 pass. The sign is tested before the conversion to u32, which would
        // turn -1 into a huge number.
        if (target == SaveTarget_Slot && (slot < 0 || u32(slot) >= m_vSlotBuffers.GetCount()))
            qLogError("%s: a %s request for slot %d, outside the %u slots, is refused", GetMetaClass()->GetName().CStr(),
                      GetOperationName(operation), slot, m_vSlotBuffers.GetCount());
        else
        {
            if (!IsQueued(target, operation, slot))
            {
                auto* request = new qSSaveRequest;
                request->m_eTarget = target;
                request->m_eOperation = operation;
                request->m_iSlot = slot;
                *m_vpRequests.InsertAt(0) = request;
            }
        }
    }
    ProcessRequests();
}

bool qCSavesSceneContext::IsQueued(i32 target, i32 operation, i32 slot) const
{
    for (const qSSaveRequest* r : m_vpRequests)
        if (r->m_eTarget == target && r->m_eOperation == operation && r->m_iSlot == slot)
            return true;
    return false;
}

void qCSavesSceneContext::RequestLoadAllSlots()
{
    // Requests go in at the front, so the order is not simply ascending. With 3 slots, an idle
    // manager and a first load that is still running, slot 0 starts at once, then slot 2 follows
    // and slot 1 comes last.
    for (u32 i = 0; i < m_vSlotBuffers.GetCount(); ++i)
        Request(SaveTarget_Slot, SaveOperation_Load, i32(i));
}

void qCSavesSceneContext::ClearRequests()
{
    for (qSSaveRequest* r : m_vpRequests)
        delete r;
    m_vpRequests.Clear();
}

void qCSavesSceneContext::FreeCurrentRequest()
{
    delete m_pCurrentRequest;
    m_pCurrentRequest = nullptr;
}

bool qCSavesSceneContext::AnySlotExists() const
{
    if (!m_bEnabled)
        return false;
    for (const qSSaveBuffer* b : m_vSlotBuffers)
        if (b->m_bExists)
            return true;
    return false;
}

bool qCSavesSceneContext::SlotExists(u32 slot) const
{
    return m_bEnabled && slot < m_vSlotBuffers.GetCount() && m_vSlotBuffers[slot]->m_bExists;
}

qSSaveBuffer* qCSavesSceneContext::GetSlotBuffer(u32 slot)
{
    return slot < m_vSlotBuffers.GetCount() ? m_vSlotBuffers[slot] : nullptr;
}

qSSaveBuffer* qCSavesSceneContext::GetRequestBuffer(const qSSaveRequest& request)
{
    if (request.m_eTarget == SaveTarget_Profile)
        return &m_oProfileBuffer;
    if (request.m_eTarget == SaveTarget_Settings)
        return &m_oSettingsBuffer;
    // Any target other than the profile and the settings is taken as a slot. The default slot of
    // -1 gives null here, before the conversion to u32.
    return request.m_iSlot >= 0 ? GetSlotBuffer(u32(request.m_iSlot)) : nullptr;
}

const char* qCSavesSceneContext::GetTargetName(i32 target)
{
    // A value outside the table gives an empty string rather than null, so the result can go
    // straight into a formatted message.
    return target >= 0 && target < 3 ? kTargetNames[target] : "";
}

const char* qCSavesSceneContext::GetOperationName(i32 operation)
{
    return operation >= 0 && operation < 3 ? kOperationNames[operation] : "";
}
