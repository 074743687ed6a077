// The two ways an event's parameters get their values: a data-driven event carries a volume and
// named values edited in level data and gives them to every instance it makes; a code-driven event
// carries nothing more, and game code sets its parameters through bindings to a held instance.
#pragma once

#include "audio_video/fmod/Event.h"

// One stored value of a data-driven event; after a load it names a parameter the event has.
class qCFModDataDrivenEventParameter
{
    Q_META_CLASS(qCFModDataDrivenEventParameter, 0x22A6u)

public:
    qCFModDataDrivenEventParameter() = default;
    // Name and value only: the match against an event is redone by the next load.
    qCFModDataDrivenEventParameter(const qCFModDataDrivenEventParameter& other)
        : m_sName(other.m_sName), m_fValue(other.m_fValue)
    {
    }
    qCFModDataDrivenEventParameter& operator=(const qCFModDataDrivenEventParameter& other)
    {
        m_sName = other.m_sName;
        m_fValue = other.m_fValue;
        return *this;
    }
    virtual ~qCFModDataDrivenEventParameter() = default;
    // What is stored: the name and the value.
    bool operator==(const qCFModDataDrivenEventParameter& other) const
    {
        return m_sName == other.m_sName && m_fValue == other.m_fValue;
    }

    qStudio::EventDescriptionHandle m_hDescription;
    qCTString<qChar> m_sLookupName;
    qCTString<qChar> m_sName;
    float m_fValue = 0.0f;
};

template <>
struct qSIsRelocatable<qCFModDataDrivenEventParameter> : std::true_type
{
};

class qCFModDataDrivenEvent : public qCFModEvent
{
    Q_META_CLASS(qCFModDataDrivenEvent, 0x229Cu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 2;

    qCFModDataDrivenEvent() = default;
    qCFModDataDrivenEvent& operator=(const qCFModDataDrivenEvent& other)
    {
        qCFModEvent::operator=(other);
        return *this;
    }

    bool Serialize(qISerializer& s) override;
    // With a description, the list is brought in line with the event's parameters.
    void Load() override;
    // Volume, the stored values the event knows and may set, then the global parameters.
    void ApplyToInstance(qStudio::EventInstanceHandle instance) override;
    void CopyFrom(const qCFModEvent& other) override;
    static void _RegisterMembers(qIMetaClass* meta);

    float m_fVolume = 1.0f;
    qCTVector<qCFModDataDrivenEventParameter> m_vParameters;

private:
    void SyncParameters();
};

class qCFModCodeDrivenEvent : public qCFModEvent
{
    Q_META_CLASS(qCFModCodeDrivenEvent, 0x2299u)

public:
    qCFModCodeDrivenEvent() = default;
    qCFModCodeDrivenEvent& operator=(const qCFModCodeDrivenEvent& other)
    {
        qCFModEvent::operator=(other);
        return *this;
    }
};

// One named parameter of the instance a holder plays, bound by game code.
class qCFModCodeDrivenEventParameter
{
    Q_META_CLASS(qCFModCodeDrivenEventParameter, 0x2298u)

public:
    qCFModCodeDrivenEventParameter() = default;
    // Name and binding; the range is cleared.
    qCFModCodeDrivenEventParameter(const qCFModCodeDrivenEventParameter& other)
        : m_sName(other.m_sName), m_pHolder(other.m_pHolder)
    {
    }
    qCFModCodeDrivenEventParameter& operator=(const qCFModCodeDrivenEventParameter& other)
    {
        m_sName = other.m_sName;
        m_pHolder = other.m_pHolder;
        m_oRange = qCVec2(0.0f, 0.0f);
        return *this;
    }
    virtual ~qCFModCodeDrivenEventParameter() = default;
    static void _RegisterMembers(qIMetaClass* meta);

    // False without an instance or when its event has no such parameter; else the range becomes
    // the parameter's. The holder must outlive the binding.
    bool Bind(const qCFModEventInstance& holder, const qCTStringRef<qChar>& name);
    // False when unbound, without instance, or refused.
    bool SetValue(float value);
    bool IsBound() const { return m_pHolder != nullptr; }
    float GetMinimum() const { return m_oRange.GetX(); }
    float GetMaximum() const { return m_oRange.GetY(); }

    qCTString<qChar> m_sName;

private:
    const qCFModEventInstance* m_pHolder = nullptr;
    // Minimum and maximum of the bound parameter; shown, never edited.
    qCVec2 m_oRange{0.0f, 0.0f};
};

// The minor version of a stored layout: when reading, the file's when it records major 1, else
// current; when writing, the registered class's.
u32 StoredMinorVersion(qISerializer& s, u32 typeId, u32 current);

// Queries on one parameter of an event; false or 0 for an event or name it does not know.
bool GetParameterRange(qStudio::EventDescriptionHandle event, const char* name, float& minimum, float& maximum);
float GetParameterMidValue(qStudio::EventDescriptionHandle event, const char* name);
bool IsParameterReadOnly(qStudio::EventDescriptionHandle event, const char* name);
