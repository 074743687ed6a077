/*
 * Gives event instances their parameter values, either from stored data or from game code. A
 * data-driven event reconciles its stored list with the event's real parameters on load, then
 * writes volume, stored values and global parameters to each instance prepared from it. A
 * code-driven parameter instead keeps a pointer to a holder and writes to whatever instance that
 * holder has at the time. Both check names through one lookup, which also serves the free query
 * functions at the end.
 */
#include "audio_video/fmod/DrivenEvent.h"

#include "audio_video/audio/AudioModule.h"
#include "audio_video/fmod/FModModule.h"
#include "kernel/serialize/Serializer.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaClass.h"
#include "meta/MetaConstraint.h"
#include "meta/MetaField.h"
#include "meta/MetaRegistry.h"
#include "meta/maths/MathsReflection.h"

namespace
{
// For the free functions, which get a description but no event whose project could supply the
// studio system.
qStudio::StudioSystem* ModuleStudio()
{
    qCFModModule* module = qCFModModule::GetInstance();
    return module ? module->GetStudioSystem() : nullptr;
}

// The tests run left to right, so a missing system, null handle or null name ends the lookup
// before the studio call. The output means something only when this returns true.
bool FindParameter(qStudio::StudioSystem* studio, qStudio::EventDescriptionHandle event, const char* name,
                   qStudio::ParameterDescription& out)
{
    return studio && !event.IsNull() && name &&
           studio->DescriptionGetParameterByName(event, name, &out) == qStudio::Result::Ok;
}

// Copying through the meta class makes a fresh event: the reference itself is never shared.
void CopyAsDefaultCodeDrivenEvent(void* object, const void*)
{
    if (object)
        ::new (object) qCFModCodeDrivenEvent();
}

void FillCodeDrivenEvent(qIMetaClass* meta)
{
    meta->SetLabel("FMod code driven event"_qs);
    static_cast<qCMetaClass*>(meta)->SetCallbacks(&qMetaConstruct<qCFModCodeDrivenEvent>, &CopyAsDefaultCodeDrivenEvent,
                                                  &qMetaDestroyVirtual<qCFModCodeDrivenEvent>);
}

// Two floats and a flag that older files stored after the volume or after the parameters.
bool ReadLegacyTriple(qISerializer& s, float& first, float& second, bool& flag)
{
    return s.SerializeFloat(first, nullptr) && s.SerializeFloat(second, nullptr) && s.SerializeBool(flag, nullptr);
}
} // namespace

Q_META_CLASS_REGISTER(qCFModDataDrivenEventParameter, qCNullClass, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCFModDataDrivenEvent, qCFModEvent, MetaClassOption_NoCopy, &qCFModDataDrivenEvent::_RegisterMembers)
Q_META_CLASS_REGISTER(qCFModCodeDrivenEvent, qCFModEvent, MetaClassOption_NoCopy, &FillCodeDrivenEvent)
Q_META_COLLECTION_INSTANCE(qCFModDataDrivenEventParameter)
Q_META_CLASS_REGISTER(qCFModCodeDrivenEventParameter, qCNullClass, MetaClassOption_None,
                      &qCFModCodeDrivenEventParameter::_RegisterMembers)

void qCFModDataDrivenEvent::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("FMod data driven event"_qs);
    // The 0 to 1 range is a constraint on the reflected field; ApplyToInstance passes the member
    // on as it stands.
    if (auto* volume = Q_META_ATTRIBUTE(meta, qCFModDataDrivenEvent, m_fVolume, 0x229C0001u))
        volume->AddConstraint(new qCTClampMetaConstraint<f32>(0.0f, 1.0f));
    Q_META_ATTRIBUTE(meta, qCFModDataDrivenEvent, m_vParameters, 0x229C0002u);
}

void qCFModCodeDrivenEventParameter::_RegisterMembers(qIMetaClass* meta)
{
    Q_META_ATTRIBUTE(meta, qCFModCodeDrivenEventParameter, m_sName, 0x22980001u);
    if (auto* range = Q_META_ATTRIBUTE(meta, qCFModCodeDrivenEventParameter, m_oRange, 0x22980002u))
        range->SetReadOnly(true);
}

void qCFModDataDrivenEvent::Load()
{
    qCFModEvent::Load();
    // Without a description there is nothing to compare with, so the stored values stay as they
    // were read. Syncing here would lose edited values whenever the project could not be found.
    if (!m_hDescription.IsNull())
        SyncParameters();
}

// Makes the stored list hold the event's parameters while keeping the values of names that remain.
// With A and B in the event and B = 0.5, C = 1 stored, C is removed and A is appended with 0,
// which leaves B = 0.5, A = 0.
void qCFModDataDrivenEvent::SyncParameters()
{
    qStudio::StudioSystem* studio = GetStudio();
    if (!studio)
        return;
    i32 count = 0;
    // A failed count is taken as an event without parameters, so the removal below empties the
    // list.
    if (studio->DescriptionGetParameterCount(m_hDescription, &count) != qStudio::Result::Ok)
        count = 0;
    std::vector<std::string> names;
    for (i32 i = 0; i < count; ++i)
    {
        std::string name;
        if (studio->DescriptionGetParameterByIndex(m_hDescription, i, &name) == qStudio::Result::Ok)
            names.push_back(std::move(name));
    }
    auto known = [&](const qCTString<qChar>& name) {
        for (const std::string& n : names)
            if (n.size() == name.GetLength() && n.compare(0, n.size(), name.CStr(), name.GetLength()) == 0)
                return true;
        return false;
    };
    // Walks backwards because a removal shifts the later entries down; going forwards would skip
    // the entry after each removed one.
    for (u32 i = m_vParameters.GetCount(); i-- > 0;)
        if (!known(m_vParameters[i].m_sName))
            m_vParameters.RemoveAt(i);
    for (const std::string& n : names)
    {
        const qCTString<qChar> name(qCTStringRef<qChar>(n.c_str(), u32(n.size())));
        bool present = false;
        for (const qCFModDataDrivenEventParameter& p : m_vParameters)
            present = present || p.m_sName == name;
        if (!present)
            m_vParameters.AppendDefault()->m_sName = name;
    }
    for (u32 i = m_vParameters.GetCount(); i-- > 0;)
    {
        qCFModDataDrivenEventParameter& p = m_vParameters[i];
        p.m_sLookupName = p.m_sName;
        // The handle is set once the event confirms the name. An entry whose handle stays null
        // fails the lookup in ApplyToInstance and is passed over.
        if (studio->DescriptionGetParameterByName(m_hDescription, p.m_sLookupName.CStr()) == qStudio::Result::Ok)
            p.m_hDescription = m_hDescription;
    }
}

// The order decides who wins: global parameters come last, so one with the same name as a stored
// value replaces it on the instance.
void qCFModDataDrivenEvent::ApplyToInstance(qStudio::EventInstanceHandle instance)
{
    qStudio::StudioSystem* studio = GetStudio();
    if (!studio || instance.IsNull())
        return;
    studio->InstanceSetVolume(instance, m_fVolume);
    for (const qCFModDataDrivenEventParameter& p : m_vParameters)
    {
        qStudio::ParameterDescription description;
        // Read-only parameters are computed by the event system itself and take no value from
        // outside, so they are skipped.
        if (!FindParameter(studio, p.m_hDescription, p.m_sLookupName.CStr(), description) || description.m_bReadOnly)
            continue;
        studio->InstanceSetParameterByName(instance, p.m_sName.CStr(), p.m_fValue, false);
    }
    if (qIAudioModule* audio = qIAudioModule::GetInstance())
        for (auto& [name, value] : audio->GetGlobalParameters())
            studio->InstanceSetParameterByName(instance, name.CStr(), value, false);
}

void qCFModDataDrivenEvent::CopyFrom(const qCFModEvent& other)
{
    qCFModEvent::CopyFrom(other);
    // Another kind of event has neither volume nor parameters to give; this event then keeps its
    // own and takes the base fields alone.
    if (const auto* data = dynamic_cast<const qCFModDataDrivenEvent*>(&other))
    {
        m_fVolume = data->m_fVolume;
        m_vParameters = data->m_vParameters;
    }
}

bool qCFModDataDrivenEvent::Serialize(qISerializer& s)
{
    if (!qCFModEvent::Serialize(s) || !s.SerializeFloat(m_fVolume, "m_fVolume"))
        return false;
    // The minor version decides where pitch and distance data sit. Minor 0 has the pitch triple
    // after the volume, minor 1 has that and the distance triple after the parameters, and minor 2
    // has neither, because the base class stores these fields itself.
    const u32 minor = StoredMinorVersion(s, kTypeId, kVersionMinor);
    if (minor < 2 && !ReadLegacyTriple(s, m_afPitchRange[0], m_afPitchRange[1], m_bRandomPitch))
        return false;
    const bool parameters =
        SerializeVectorWith(s, m_vParameters, [](qISerializer& io, qCFModDataDrivenEventParameter& p, const char* label) {
            // Each entry begins with an integer that is written as 0 and dropped on reading. It
            // must stay, or the name and value after it would be read from the wrong place.
            u32 zero = 0;
            return io.SerializeUInt(zero, label) && io.SerializeString(p.m_sName, "m_sName") &&
                   io.SerializeFloat(p.m_fValue, "m_fValue");
        });
    if (!parameters)
        return false;
    return minor != 1 || ReadLegacyTriple(s, m_fMinDistance, m_fMaxDistance, m_bDistanceOverride);
}

u32 StoredMinorVersion(qISerializer& s, u32 typeId, u32 current)
{
    if (s.IsSaving() || s.IsReleasing())
    {
        // The registered version: a class given an older one writes that version's layout.
        const qIMetaClass* meta = FindMetaClassById(typeId, false);
        return meta ? meta->GetClassVersion().m_u16Minor : current;
    }
    const qSClassInfo version = s.GetClassVersion(typeId);
    // A file at 1.1 gives 1, while one at 2.0 is read with the current layout.
    return version.m_uMajor == 1 ? version.m_uMinor : current;
}

// Name and holder are kept even when this returns false, so IsBound is then true and SetValue can
// work once the holder gets an instance. The range is not touched by a failed bind.
bool qCFModCodeDrivenEventParameter::Bind(const qCFModEventInstance& holder, const qCTStringRef<qChar>& name)
{
    m_sName.Assign(name);
    m_pHolder = &holder;
    qStudio::ParameterDescription description;
    if (!holder.HasInstance() ||
        !FindParameter(holder.GetStudio(), GetInstanceDescription(holder.GetInstance()), m_sName.CStr(), description))
        return false;
    m_oRange = qCVec2(description.m_fMinimum, description.m_fMaximum);
    return true;
}

// The holder is asked for its instance at each call, so the binding follows the holder from one
// instance to the next. The value is not clamped to the stored range here.
bool qCFModCodeDrivenEventParameter::SetValue(float value)
{
    return m_pHolder && m_pHolder->HasInstance() && SetInstanceParameter(m_pHolder->GetInstance(), m_sName.CStr(), value);
}

// Both outputs keep their values when this returns false.
bool GetParameterRange(qStudio::EventDescriptionHandle event, const char* name, float& minimum, float& maximum)
{
    qStudio::ParameterDescription description;
    if (!FindParameter(ModuleStudio(), event, name, description))
        return false;
    minimum = description.m_fMinimum;
    maximum = description.m_fMaximum;
    return true;
}

float GetParameterMidValue(qStudio::EventDescriptionHandle event, const char* name)
{
    float minimum = 0.0f, maximum = 0.0f;
    // A range of -1 to 3 gives 1. A result of 0 can also be a real middle, as for -5 to 5, so
    // callers who must tell the cases apart need GetParameterRange.
    return GetParameterRange(event, name, minimum, maximum) ? (minimum + maximum) * 0.5f : 0.0f;
}

// False covers a writable parameter and an unknown one alike.
bool IsParameterReadOnly(qStudio::EventDescriptionHandle event, const char* name)
{
    qStudio::ParameterDescription description;
    return FindParameter(ModuleStudio(), event, name, description) && description.m_bReadOnly;
}
