// Shared helpers of the reflection tests: the start-up of the meta classes, a message recorder and
// plain member stand-ins.
#pragma once

#include "kernel/system/StartHook.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// A class given an id another class already has is silently replaced by that class wherever it is
// made: every test program refuses to start with such a clash.
inline qFnMetaMessage& MetaMessageBeforeStart()
{
    static qFnMetaMessage s_pfnPrevious = nullptr;
    return s_pfnPrevious;
}
inline void ReportMetaTypeIdClash(const char* text)
{
    if (std::strstr(text, "is already registered by"))
    {
        std::fprintf(stderr, "%s\n", text);
        std::abort();
    }
    // Anything else goes where it went before (the default handler when none was set).
    const qFnMetaMessage self = SetMetaMessageHandler(MetaMessageBeforeStart());
    MetaMessage("%s", text);
    SetMetaMessageHandler(self);
}

// Runs the reflection's start hooks (priorities 7000 down to 3700: create, adapters, fill, labels,
// names) as the application's start-up does: once per test program, and again after a test that
// ran the application's shutdown destroyed the registry. Call it from every reflection suite's
// SetUpTestSuite, before anything asks for a meta class.
inline void EnsureMetaStarted()
{
    static bool s_bStarted = false;
    static u32 s_uGeneration = 0;
    if (s_bStarted && IsMetaRegistryCreated() && GetMetaRegistryGeneration() == s_uGeneration)
        return;
    std::vector<qSInitHook*> hooks;
    if (qSInitHookList* list = GetInitHookList())
        for (qSInitHook* hook = list->m_pFirst; hook != InitHookEnd(); hook = hook->m_pNext)
            if (hook->m_pCallback && hook->m_uPriority >= 3700 && hook->m_uPriority <= 7000)
                hooks.push_back(hook);
    std::stable_sort(hooks.begin(), hooks.end(),
                     [](const qSInitHook* a, const qSInitHook* b) { return a->m_uPriority > b->m_uPriority; });
    MetaMessageBeforeStart() = SetMetaMessageHandler(&ReportMetaTypeIdClash);
    for (qSInitHook* hook : hooks)
        hook->m_pCallback(true);
    SetMetaMessageHandler(MetaMessageBeforeStart());
    s_bStarted = true;
    s_uGeneration = GetMetaRegistryGeneration();
}

// Collects the reflection's messages while alive.
class CMetaMessages
{
public:
    CMetaMessages() { m_pfnPrevious = SetMetaMessageHandler(&Record); }
    ~CMetaMessages()
    {
        SetMetaMessageHandler(m_pfnPrevious);
        Texts().clear();
    }
    const std::vector<std::string>& Get() const { return Texts(); }
    bool Contains(const char* part) const
    {
        for (const std::string& text : Texts())
            if (text.find(part) != std::string::npos)
                return true;
        return false;
    }

private:
    static std::vector<std::string>& Texts()
    {
        static std::vector<std::string> s_Texts;
        return s_Texts;
    }
    static void Record(const char* text) { Texts().push_back(text); }

    qFnMetaMessage m_pfnPrevious = nullptr;
};

// A member of a given kind, optionally stored at an offset, counting its live instances.
class CTestMember : public qIMetaMember
{
public:
    explicit CTestMember(u32 kind, u64 offset = kNoByteOffset)
        : qIMetaMember(true, kind == MetaKind_Property), m_uKind(kind), m_uOffset(offset)
    {
        ++Alive();
    }
    ~CTestMember() override { --Alive(); }
    u32 GetKind() const override { return m_uKind; }
    u64 GetByteOffset() const override { return m_uOffset; }

    static int& Alive()
    {
        static int s_Alive = 0;
        return s_Alive;
    }

private:
    u32 m_uKind;
    u64 m_uOffset;
};

inline CTestMember* MakeMember(u32 kind, const char* name, u32 id = 0)
{
    auto* member = new CTestMember(kind);
    member->SetName(qCTStringRef<qChar>(name));
    member->SetId(id);
    return member;
}

inline std::string ToStdString(const qCTStringRef<qChar>& text)
{
    return std::string(text.GetData(), text.GetLength());
}

// The same; a template, so that a test's own Str(const qCTStringRef<qChar>&) is preferred.
template <class T>
std::string Str(const qCTStringRef<T>& text)
{
    static_assert(sizeof(T) == 1, "narrow text");
    return std::string(text.GetData(), text.GetLength());
}

// While it lives, registers the classes at minor min(minor, their own): what they write then has
// their older layouts.
class CMetaOlderVersions
{
public:
    CMetaOlderVersions(const qIMetaClass* const* classes, u32 count, u32 minor)
    {
        for (u32 i = 0; i < count; ++i)
        {
            auto* meta = static_cast<qCMetaClass*>(const_cast<qIMetaClass*>(classes[i]));
            const qSClassVersion version = meta->GetVersion();
            m_vSaved.push_back({meta, version});
            meta->SetVersion(version.m_u16Major, u16(std::min<u32>(minor, version.m_u16Minor)));
        }
    }
    ~CMetaOlderVersions()
    {
        for (const SSaved& saved : m_vSaved)
            saved.m_pMeta->SetVersion(saved.m_oVersion.m_u16Major, saved.m_oVersion.m_u16Minor);
    }
    CMetaOlderVersions(const CMetaOlderVersions&) = delete;
    CMetaOlderVersions& operator=(const CMetaOlderVersions&) = delete;

private:
    struct SSaved
    {
        qCMetaClass* m_pMeta;
        qSClassVersion m_oVersion;
    };
    std::vector<SSaved> m_vSaved;
};
