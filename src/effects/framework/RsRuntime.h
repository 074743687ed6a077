// The two halves of every effect element: settings (authored, stored, shared by every instance)
// and a runtime (the state of one playing instance). A settings class names its runtime class by
// meta class, so runtimes are made by reflection. A runtime points at its settings, never owns them.
//
// Objects made through a meta class live in a memory-manager block; only DisposeRsObject (used
// by pools and groups) gives them back, never an ordinary delete.
#pragma once

#include "meta/Serializable.h"

class qIRsSettings;

class qIRsRuntime
{
    Q_META_CLASS(qIRsRuntime, 0x04BEC1F0u)

public:
    qIRsRuntime() = default;
    // A copy follows the same settings.
    qIRsRuntime(const qIRsRuntime&) = default;
    qIRsRuntime& operator=(const qIRsRuntime&) = delete;
    virtual ~qIRsRuntime() = default;

    // Stores settings (null allowed); an unchanged pointer runs no hook. Otherwise _ApplySettings
    // runs with non-null settings, _ReleaseSettings with null.
    virtual void SetSettings(qIRsSettings* settings);
    qIRsSettings* GetSettings() const { return m_pSettings; }

protected:
    virtual void _ApplySettings(qIRsSettings*) {}
    virtual void _ReleaseSettings() {}

private:
    qIRsSettings* m_pSettings = nullptr;
};

class qIRsSettings : public qISerializable
{
    Q_META_CLASS(qIRsSettings, 0x04BEBF2Cu)

public:
    qIRsSettings() = default;
    // Settings are duplicated only through their stored form (Duplicate): a member-wise copy would
    // share what the source owns, so no settings class offers a copy to its meta class.
    qIRsSettings(const qIRsSettings&) = delete;
    qIRsSettings& operator=(const qIRsSettings&) = delete;

    // The meta class of the runtime class these settings drive.
    virtual qIMetaClass* GetRuntimeMetaClass() const = 0;
    // A new runtime (from a memory-manager block) already following these settings; null (with a
    // message naming the class) when the runtime class cannot be built. The caller owns it.
    qIRsRuntime* CreateRuntime();
};

// Walks runtimes: Visit returning false ends the walk.
class qIRsRuntimeTraverser
{
public:
    virtual ~qIRsRuntimeTraverser() = default;
    virtual bool Visit(qIRsRuntime*) { return true; }
};

// Stops at the first runtime whose class is exactly the wanted one.
class qCTypeRuntimeFilter : public qIRsRuntimeTraverser
{
public:
    explicit qCTypeRuntimeFilter(const qIMetaClass* wanted) : m_pWanted(wanted) {}
    bool Visit(qIRsRuntime* runtime) override;

    const qIMetaClass* m_pWanted = nullptr;
    qIRsRuntime* m_pFound = nullptr;
};

// Builds one object of meta's class in a memory-manager block; null (with a message) when the
// class cannot be built.
qIRsRuntime* CreateRsRuntime(const qIMetaClass* meta);
// Runs the virtual destructor without freeing, then returns the block to the memory manager.
void DisposeRsObject(qIRsRuntime* runtime);
void DisposeRsObject(qIRsSettings* settings);

// Declares a runtime class R and the settings class S that makes it, for element classes that have
// only their identity so far.
#define Q_RS_CLASS_PAIR(S, SBase, settingsId, R, RBase, runtimeId)                                                 \
    class R : public RBase                                                                                       \
    {                                                                                                            \
        Q_META_CLASS(R, runtimeId)                                                                               \
    };                                                                                                           \
    class S : public SBase                                                                                       \
    {                                                                                                            \
        Q_META_CLASS(S, settingsId)                                                                              \
                                                                                                                 \
    public:                                                                                                      \
        qIMetaClass* GetRuntimeMetaClass() const override { return R::GetStaticMetaClass(); }                   \
    };

// Sets an element class's display name (none when null) and class version: the whole
// member-registration of classes that have no reflected members yet.
void DescribeRsClass(qIMetaClass* meta, const char* label, u16 major, u16 minor);
#define Q_RS_CLASS_FILL(Fill, label, major, minor)                                                                 \
    void Fill(qIMetaClass* meta) { DescribeRsClass(meta, label, major, minor); }
