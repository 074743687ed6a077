// A target class for game-object pointers and an owner that resolves paths from a table and
// records what it is told.
#pragma once

#include "meta/GoPtrMetaClass.h"

#include <map>
#include <string>
#include <vector>

// Serves as the pointee type; its id becomes the second part of the pointer type's key.
class qCGoPtrTestTarget
{
    Q_META_CLASS(qCGoPtrTestTarget, 0x7E5C0601u)

public:
    virtual ~qCGoPtrTestTarget() = default;
};

class CTestGoPtrOwner : public qIGoPtrOwner
{
public:
    // "context/name" -> object.
    std::map<std::string, qCGameObject*> m_Objects;
    // One entry has the form "what reason path", for example "resolved 2 a", with the path as it
    // stands at the moment of the call.
    std::vector<std::string> m_Events;
    // Holds the key of each FindGo call, found or not, so a test can also show that no lookup took
    // place.
    std::vector<std::string> m_Lookups;

    // Makes an address to compare and not to dereference: Fake(2) is 0x2000. Numbers start at 1,
    // since 0 would give null, which means not found.
    static qCGameObject* Fake(int n) { return reinterpret_cast<qCGameObject*>(static_cast<std::uintptr_t>(0x1000 * n)); }

    qSGoPtrContext GetContext(const qCTStringRef<qChar>&) override { return {}; }
    qCGameObject* FindGo(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& context) override
    {
        const std::string key = std::string(context.GetData(), context.GetLength()) + "/" +
                                std::string(name.GetData(), name.GetLength());
        m_Lookups.push_back(key);
        auto found = m_Objects.find(key);
        return found == m_Objects.end() ? nullptr : found->second;
    }
    void EnumerateContexts(qIGoPtrOwnerContextLister& lister) override { lister.OnContext("level"_qs); }
    void OnTargetResolved(u32 reason, qIGoPtr& pointer) override { Record("resolved", reason, pointer); }
    void OnTargetUnresolved(u32 reason, qIGoPtr& pointer) override { Record("unresolved", reason, pointer); }

private:
    // Builds the text with the explicit length, so it does not depend on a terminating zero.
    void Record(const char* what, u32 reason, const qIGoPtr& pointer)
    {
        m_Events.push_back(std::string(what) + " " + std::to_string(reason) + " " +
                           std::string(pointer.GetPath().GetData(), pointer.GetPath().GetLength()));
    }
};
