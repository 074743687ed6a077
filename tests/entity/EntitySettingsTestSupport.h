// Component settings classes for the entity settings tests, and a settings object whose look-ups
// find other settings objects by name without a scene.
#pragma once

#include "entity/EntityCpnt.h"
#include "entity/EntityCpntSettings.h"
#include "entity/EntitySettings.h"

#include <map>
#include <string>
#include <vector>

class qCTestCpnt : public qIEntityCpnt
{
    Q_META_CLASS(qCTestCpnt, 0x7E5E0104u)
};

class qCTestCpntSettingsA : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTestCpntSettingsA, 0x7E5E0101u)

public:
    const qIMetaClass* GetCpntMetaClass() const override { return qCTestCpnt::s_pMetaClass; }
    bool GetDefaultAutoDeactivate() const override { return true; }
    bool GetDefaultKeepsPersistentData() const override { return true; }
    i32 GetOrderPriority() const override { return m_iPriority; }
    bool IsResolved() const override { return m_bResolved; }
    void LoadResources(qCEntitySettings* owner) override
    {
        qIEntityCpntSettings::LoadResources(owner);
        s_vSteps.push_back("load " + std::string(m_oName.GetNameString().CStr()));
    }
    void PostLoadResources() override { s_vSteps.push_back("post " + std::string(m_oName.GetNameString().CStr())); }

    i32 m_iPriority = 0;
    bool m_bResolved = true;
    // The resource steps of every such settings object, in order.
    static inline std::vector<std::string> s_vSteps;
};

class qCTestCpntSettingsB : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTestCpntSettingsB, 0x7E5E0102u)

public:
    const qIMetaClass* GetCpntMetaClass() const override { return qCTestCpnt::s_pMetaClass; }
};

// Holds data only: no runtime component.
class qCTestDataCpntSettings : public qIEntityCpntSettings
{
    Q_META_CLASS(qCTestDataCpntSettings, 0x7E5E0103u)

public:
    const qIMetaClass* GetCpntMetaClass() const override;
};

// An entity settings object that finds the others of the table by name.
class CTestSettingsGo : public qCEntitySettingsGo
{
public:
    static std::map<std::string, qCGameObject*>& Table()
    {
        static std::map<std::string, qCGameObject*> s_Table;
        return s_Table;
    }
    qCGameObject* FindGo(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>&) override
    {
        const auto found = Table().find(std::string(name.GetData(), name.GetLength()));
        return found == Table().end() ? nullptr : found->second;
    }
};
