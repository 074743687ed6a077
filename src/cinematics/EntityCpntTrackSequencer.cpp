/*
 * Plays the tracks of a sequencer document on an entity, following the scene's time. The document
 * lives in the settings and is shared; each component keeps lists of its float, vector and
 * activation tracks, with values and listeners at matching indices. While active, it evaluates the
 * tracks at the current frame in each pre-update, then publishes the values and switches the
 * components named by activation keys. The activation track also serves editing: its element picks
 * the component and calls back to set a state at the current frame.
 */
#include "cinematics/EntityCpntTrackSequencer.h"

#include "cinematics/SequencerTrackVec3.h"
#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "entity/EntitySceneHost.h"
#include "entity/EntitySettings.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"

namespace
{
void FillKeyframeActivate(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Keyframe Activate Component"_qs);
    // The key's state is what an editor shows and changes; it has no id and no display name.
    Q_META_ATTRIBUTE(meta, qCSequencerKeyframeActivateCpnt, m_eState, 0);
}

void FillTrackActivate(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Track Activate Component"_qs);
}

void FillSettings(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetLabel("Track Sequencer"_qs);
    AddCategory(meta, MetaCategoryAnimation());
}

bool SerializeState(qISerializer& s, qSActivateEntityCpntTrackSequencerMode::EType& state, const char* what)
{
    // Link is the highest state, so it serves as the upper bound for a stored value.
    return SerializeBoundedWord(s, state, qSActivateEntityCpntTrackSequencerMode::Link, true, what);
}
} // namespace

Q_META_CLASS_REGISTER(qCSequencerKeyframeActivateCpnt, qCSequencerKeyframe, MetaClassOption_None, &FillKeyframeActivate)
Q_META_CLASS_REGISTER(qCSequencerTrackActivateCpnt, qCSequencerTrack, MetaClassOption_NoCopy, &FillTrackActivate)
Q_META_CLASS_REGISTER(qCEntityCpntTrackSequencerSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillSettings)
Q_META_CLASS_REGISTER(qCEntityCpntTrackSequencer, qIEntityCpnt, MetaClassOption_None, nullptr)

bool qCSequencerKeyframeActivateCpnt::Serialize(qISerializer& s)
{
    return qCSequencerKeyframe::Serialize(s) && SerializeState(s, m_eState, "an activation key's state");
}

// ---------------------------------------------------------------------------------------------

qCSequencerTrackActivateCpnt::~qCSequencerTrackActivateCpnt()
{
    // The track owns its element, which is why Serialize must take ownership of a loaded one
    // before storing it here.
    delete m_pElement;
}

// Handles three passes: saving, loading and releasing. The stored order is the base track, the
// element, an owner reference and the default state.
bool qCSequencerTrackActivateCpnt::Serialize(qISerializer& s)
{
    if (!qCSequencerTrack::Serialize(s))
        return false;
    const bool loading = !s.IsSaving() && !s.IsReleasing();
    if (loading)
    {
        // Loading over a used track drops the old element and clears m_bLinked, so that the next
        // Relink binds the new one. The member stays null until ownership of the new element is
        // taken, so a failed load leaves no dangling pointer.
        delete m_pElement;
        m_pElement = nullptr;
        m_bLinked = false;
    }
    qCSequencerCpntElement* element = s.IsSaving() || s.IsReleasing() ? m_pElement : nullptr;
    if (!SerializeTypedReference(s, element, ""))
        return false;
    // An element that cannot be owned is released and not stored, since the destructor would
    // otherwise delete an object the track does not own.
    if (loading && element && !s._TakeOwnership(element, "an activation track's element"))
    {
        s._ReleaseReference(element);
        return false;
    }
    m_pElement = element;
    // The document is embedded in its settings: a reference to it would store it a second time as
    // an object of its own. Null is stored; relinking gives the track its document.
    qISerializable* owner = nullptr;
    if (!s.SerializeReference(&owner, ""))
        return false;
    // Whatever owner reference was read is given up at once; m_pOwner is set by Init or Relink,
    // not from the file.
    if (loading)
        s._ReleaseReference(owner);
    return SerializeState(s, m_eDefaultState, "an activation track's default state");
}

const qIMetaClass* qCSequencerTrackActivateCpnt::GetKeyClass() const
{
    return qCSequencerKeyframeActivateCpnt::s_pMetaClass;
}

qCSequencerKeyframeActivateCpnt* qCSequencerTrackActivateCpnt::GetStateKeyAt(i32 frame) const
{
    // Null both when the frame has no key and when its key is of another class.
    return dynamic_cast<qCSequencerKeyframeActivateCpnt*>(GetKeyAt(frame));
}

void qCSequencerTrackActivateCpnt::SetStateKey(i32 frame, i32 state)
{
    // The unsigned cast catches negative states as well: -1 becomes 4294967295, which is above
    // Link (2), so it turns into 0, Activate. A state of 3 ends the same way, while 2 is kept.
    const auto value = qSActivateEntityCpntTrackSequencerMode::EType(
        u32(state) <= qSActivateEntityCpntTrackSequencerMode::Link ? u32(state) : 0u);
    // An existing key is changed in place, which avoids registering a second one on the frame. A
    // key of another class is left untouched.
    if (HasKeyAt(frame))
    {
        if (qCSequencerKeyframeActivateCpnt* key = GetStateKeyAt(frame))
            key->m_eState = value;
        return;
    }
    auto* key = new qCSequencerKeyframeActivateCpnt();
    key->m_eState = value;
    RegisterKey(frame, key);
}

// Tells the element where to look for components and how to report a chosen state. Without an
// owner the binding still carries the track and the callback. The picker owner is null when the
// document's owner is not a component's settings.
void qCSequencerTrackActivateCpnt::BindElement(qCTrackEditor* owner)
{
    if (!m_pElement)
        return;
    qSSequencerElementBinding binding;
    if (owner)
    {
        binding.m_pSettingsOwner = owner->m_pCpntSettingsOwner;
        binding.m_pPickerOwner = dynamic_cast<qIEntityCpntSettings*>(owner->m_pGoPtrOwner);
    }
    binding.m_pTrack = this;
    binding.m_pfnSetState = &SetStateAtCurrentFrame;
    m_pElement->Bind(binding);
}

// Sets up a track with a fresh element of the first element class. With no such class the element
// stays null, and the track's keys then resolve to no component.
void qCSequencerTrackActivateCpnt::Init(qCTrackEditor* owner)
{
    delete m_pElement;
    m_pElement = nullptr;
    if (const qIMetaClass* elementClass = qCSequencerCpntElement::GetFirstElementClass())
        m_pElement = dynamic_cast<qCSequencerCpntElement*>(static_cast<qISerializable*>(elementClass->CreateInstance()));
    m_pOwner = owner;
    BindElement(owner);
    m_sName.Assign("Activate component Track"_qs);
}

void qCSequencerTrackActivateCpnt::Relink(qCTrackEditor* owner)
{
    // Runs once per load: Serialize clears the flag and the end of this method sets it. Init does
    // not set it, so a first Relink after Init still binds.
    if (m_bLinked)
        return;
    // Restores the keys' pointers to their track.
    for (auto& entry : m_oKeys)
        entry.m_Value->m_pTrack = this;
    m_pOwner = owner;
    BindElement(owner);
    m_bLinked = true;
}

// Static because the element stores it as a plain function pointer; the track argument leads back
// to the object. Without an owner there is no current frame, so nothing changes.
void qCSequencerTrackActivateCpnt::SetStateAtCurrentFrame(qCSequencerTrack* track, i32 state)
{
    auto* self = dynamic_cast<qCSequencerTrackActivateCpnt*>(track);
    if (!self || !self->m_pOwner)
        return;
    self->SetStateKey(self->m_pOwner->GetCurrentFrame(), state);
    // The default state follows the last state set, limited by the same rule as the key, so the
    // two agree.
    self->m_eDefaultState = qSActivateEntityCpntTrackSequencerMode::EType(
        u32(state) <= qSActivateEntityCpntTrackSequencerMode::Link ? u32(state) : 0u);
}

// ---------------------------------------------------------------------------------------------

qCEntityCpntTrackSequencerSettings::qCEntityCpntTrackSequencerSettings()
{
    // Lets BindElement find these settings as the picker owner through the document; set here, it
    // is in place before any track is loaded.
    m_oTrackEditor.m_pGoPtrOwner = this;
}

bool qCEntityCpntTrackSequencerSettings::Serialize(qISerializer& s)
{
    return qIEntityCpntSettings::Serialize(s) && s.SerializeObject(m_oTrackEditor, "");
}

const qIMetaClass* qCEntityCpntTrackSequencerSettings::GetCpntMetaClass() const
{
    return qCEntityCpntTrackSequencer::s_pMetaClass;
}

void qCEntityCpntTrackSequencerSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oTrackEditor.m_pCpntSettingsOwner = GetOwner();
}

// ---------------------------------------------------------------------------------------------

const qCTrackEditor* qCEntityCpntTrackSequencer::GetDocument() const
{
    // Gives the document inside the settings, not a copy. Null settings or settings of another
    // class yield null, which callers treat as nothing to play.
    const auto* settings = dynamic_cast<const qCEntityCpntTrackSequencerSettings*>(m_pSettings);
    return settings ? &settings->m_oTrackEditor : nullptr;
}

void qCEntityCpntTrackSequencer::Init(qCEntity* entity)
{
    qIEntityCpnt::Init(entity);
    BuildValues();
}

// Index i names the same track in the track list, the values and the listeners, so all are rebuilt
// together. Values restart at zero and existing listeners are dropped. The lists hold pointers to
// the document's tracks, so a change to its set of tracks needs another call.
void qCEntityCpntTrackSequencer::BuildValues()
{
    m_vpFloatTracks.Clear();
    m_vpVec3Tracks.Clear();
    m_vpActivateTracks.Clear();
    if (const qCTrackEditor* document = GetDocument())
    {
        // Evaluate casts the tracks statically and relies on this selection by class.
        m_vpFloatTracks = document->GetTracksOfClass(qCSequencerTrackDefault::s_pMetaClass);
        m_vpVec3Tracks = document->GetTracksOfClass(qCSequencerTrackVec3::s_pMetaClass);
        m_vpActivateTracks = document->GetTracksOfClass(qCSequencerTrackActivateCpnt::s_pMetaClass);
    }
    m_voFloatValues.assign(m_vpFloatTracks.GetCount(), 0.0f);
    m_voFloatListeners.assign(m_vpFloatTracks.GetCount(), {});
    m_voVec3Values.assign(m_vpVec3Tracks.GetCount(), qCVec3(0.0f, 0.0f, 0.0f));
    m_voVec3Listeners.assign(m_vpVec3Tracks.GetCount(), {});
}

void qCEntityCpntTrackSequencer::Uninit()
{
    m_voFloatListeners.clear();
    m_voVec3Listeners.clear();
    m_voFloatValues.clear();
    m_voVec3Values.clear();
    m_voActivations.clear();
    m_vpFloatTracks.Clear();
    m_vpVec3Tracks.Clear();
    m_vpActivateTracks.Clear();
    qIEntityCpnt::Uninit();
}

void qCEntityCpntTrackSequencer::PreUpdate(const qSTime&)
{
    Evaluate();
    Publish();
}

// Maps a value id to its track's listeners. The returned pointer goes into a vector, so it does
// not survive BuildValues or Uninit.
qCEntityValueListeners* qCEntityCpntTrackSequencer::GetValueListeners(u32 valueId)
{
    // Unsigned subtraction lets one comparison test both ends: an id below the first wraps to a
    // huge number and fails. The first float id plus 2 gives d = 2, which needs at least three
    // float tracks; a float id with no track returns null and is not tried as a vector id.
    const u32 d = valueId - qCEntityCpntTrackSequencerSettings::kFirstFloatValueId;
    if (d < qCEntityCpntTrackSequencerSettings::kValueIdCount)
        return d < m_voFloatListeners.size() ? &m_voFloatListeners[d] : nullptr;
    const u32 e = valueId - qCEntityCpntTrackSequencerSettings::kFirstVec3ValueId;
    return e < m_voVec3Listeners.size() ? &m_voVec3Listeners[e] : nullptr;
}

void qCEntityCpntTrackSequencer::OnActivate()
{
    // Publishes once right away, so listeners need not wait for the next pre-update.
    Evaluate();
    Publish();
    RegisterPreUpdate(kPhasePriority);
}

void qCEntityCpntTrackSequencer::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_PreUpdate))
        UnregisterPreUpdate(kPhasePriority);
}

void qCEntityCpntTrackSequencer::Evaluate()
{
    // Cleared before the early returns, so Publish cannot repeat activations of an earlier pass.
    m_voActivations.clear();
    const qCTrackEditor* document = GetDocument();
    if (!document)
        return;
    const qIEntitySceneHost* host = m_pEntity ? m_pEntity->GetSceneHost() : nullptr;
    // The frame comes from the scene's time, not from the moment of activation. Without a scene
    // host it is the frame of time 0.
    const i32 frame = document->TimeToFrame(host ? host->GetSceneTime() : 0.0f);
    const i32 length = document->GetEndFrame();
    // This also keeps the modulo below from dividing by zero. The values stay as they are, and
    // Publish still sends them.
    if (length <= 0)
    {
        // No length to loop over: nothing is played.
        if (!m_bLengthReported)
            qLogWarn("Track sequencer: the document \"%s\" is %d frames long; its tracks are not played",
                     document->m_sText.IsEmpty() ? "" : document->m_sText.CStr(), length);
        // Limits the warning to one per component; without it the message would come back in each
        // update.
        m_bLengthReported = true;
        return;
    }
    // Wraps the frame for the value tracks: with a length of 100, frame 130 reads frame 30, and
    // frame 100 reads frame 0.
    const i32 looped = frame % length;
    // A track without keys is skipped and keeps its value, zero since BuildValues.
    for (u32 i = 0; i < m_vpFloatTracks.GetCount() && i < m_voFloatValues.size(); ++i)
        if (m_vpFloatTracks[i]->GetKeyCount() > 0)
            m_voFloatValues[i] = static_cast<const qCSequencerTrackDefault*>(m_vpFloatTracks[i])->GetValueAt(looped);
    for (u32 j = 0; j < m_vpVec3Tracks.GetCount() && j < m_voVec3Values.size(); ++j)
        if (m_vpVec3Tracks[j]->GetKeyCount() > 0)
            m_voVec3Values[j] = static_cast<const qCSequencerTrackVec3*>(m_vpVec3Tracks[j])->GetValueAt(looped);
    for (qCSequencerTrack* track : m_vpActivateTracks)
    {
        const auto* activation = static_cast<const qCSequencerTrackActivateCpnt*>(track);
        const qCSequencerKeyframeActivateCpnt* key = activation->GetStateKeyAt(frame);
        if (!key)
            continue;
        // Resolved against this entity at each evaluation rather than cached. A null result is
        // still recorded, and Publish skips it.
        qIEntityCpnt* cpnt = activation->m_pElement ? activation->m_pElement->ResolveCpnt(m_pEntity) : nullptr;
        m_voActivations.push_back({cpnt, i32(key->m_eState)});
    }
}

void qCEntityCpntTrackSequencer::Publish()
{
    // Values go out on each pass, changed or not, and before any component is switched.
    for (u32 i = 0; i < m_voFloatValues.size() && i < m_voFloatListeners.size(); ++i)
        PublishEntityValue(m_voFloatListeners[i], qCEntityValueUnionArg(m_voFloatValues[i]));
    for (u32 j = 0; j < m_voVec3Values.size() && j < m_voVec3Listeners.size(); ++j)
        PublishEntityValue(m_voVec3Listeners[j], qCEntityValueUnionArg(m_voVec3Values[j]));
    // Switching components may end this one: the pairs are taken first.
    const std::vector<SActivation> activations = m_voActivations;
    for (const SActivation& activation : activations)
    {
        if (!activation.m_pCpnt)
            continue;
        if (activation.m_iState == qSActivateEntityCpntTrackSequencerMode::Activate)
            activation.m_pCpnt->Activate();
        else if (activation.m_iState == qSActivateEntityCpntTrackSequencerMode::Deactivate)
            activation.m_pCpnt->Deactivate();
    }
}
