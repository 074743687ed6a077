// Helpers of the logic component tests: a component that publishes a value of each type on
// demand, a log of published values, and a fixture that builds one entity from settings and puts
// it in its scene.
#pragma once

#include "EntityTestSupport.h"

#include "entity/EntityCpntPersistentData.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Publishes its main value of each type under the typed value ids.
class CValueSourceCpnt : public qIEntityCpnt
{
    Q_META_CLASS(CValueSourceCpnt, 0x7E6C0201u)

public:
    static constexpr u32 kFirstTypedId = 0x0FD2C964u;
    qCEntityValueListeners* GetValueListeners(u32 valueId) override;
    void Publish(const qCEntityValueUnion& value);

    qCEntityValueListeners m_avListeners[qCEntityValueUnion::Type_None + 1];
};

class CValueSourceCpntSettings : public CJournalCpntSettings
{
    Q_META_CLASS(CValueSourceCpntSettings, 0x7E6C0202u)

public:
    using CJournalCpntSettings::CJournalCpntSettings;
    const qIMetaClass* GetCpntMetaClass() const override { return CValueSourceCpnt::s_pMetaClass; }
};

// Every value it is called with, as text ("i:3", "f:0.5", "b:1", "s:2/3").
struct CValueLog
{
    void OnArg(const qCEntityValueUnionArg& value);
    std::vector<std::string> m_vValues;
    std::string Joined() const;
    void Clear() { m_vValues.clear(); }
};

qCEntityValueUnion MakeInt(i32 value);
void NameSettings(qIEntityCpntSettings& settings, const char* name);
void PickCpnt(qCEntityCpntPicker& picker, const char* name);

class EntityLogicTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override { m_pEntity.reset(); }

    // Builds the entity from the settings added so far (a "Source" value component first) and,
    // unless told otherwise, puts it in its scene.
    void Build(bool enterScene = true);
    void Add(qIEntityCpntSettings& settings) { m_vpSettings.Append(&settings); }
    qIEntityCpnt* Find(const char* name) const;
    template <class T>
    T* Get(const char* name) const
    {
        return static_cast<T*>(Find(name));
    }
    CValueSourceCpnt* Source() const { return Get<CValueSourceCpnt>("Source"); }
    // Listens to a value of the named component.
    void Listen(const char* name, u32 valueId, CValueLog& log);
    void Post(const char* event) { m_pEntity->PostNamedEvent(qCGameNamedEvent(qCTStringRef<qChar>(event))); }
    // Names the source's typed value in a picker.
    static void PickSource(qCEntityCpntValuePicker& picker, qCEntityValueUnion::EType type);

    qIGameScene m_oScene;
    CTestEntityHost m_oHost;
    CValueSourceCpntSettings m_oSource{"Source"};
    CJournalCpntSettings m_oA{"A"}, m_oB{"B"}, m_oC{"C"};
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    qCEntityPersistentDataList m_vpData;
    std::unique_ptr<qCEntity> m_pEntity;
};
