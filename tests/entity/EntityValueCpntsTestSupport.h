// Helpers of the value component tests: an entity built in its scene from settings the test owns,
// and a listener that writes every value it receives as text.
#pragma once

#include "EntityTestSupport.h"

#include "entity/EntityCpntConstantValue.h"
#include "game_framework/GameScene.h"
#include "meta/MetaTestSupport.h"

#include <memory>
#include <string>
#include <vector>

struct CValueRecorder
{
    void OnArg(const qCEntityValueUnionArg& value)
    {
        qCTString<qChar> text;
        value.GetValue().ToString(text);
        m_vValues.emplace_back(text.CStr());
    }
    qSDelegate Listener() { return qCEntityValueListener::FromMember<&CValueRecorder::OnArg>(this); }
    // Starts listening to a published value of cpnt; false when cpnt does not publish it.
    bool Listen(qIEntityCpnt* cpnt, u32 valueId)
    {
        qCEntityValueListeners* listeners = cpnt ? cpnt->GetValueListeners(valueId) : nullptr;
        if (listeners)
            listeners->Append(Listener());
        return listeners != nullptr;
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> values;
        values.swap(m_vValues);
        return values;
    }
    std::vector<std::string> m_vValues;
};

// An entity of the settings given, built and in its scene.
class CValueCpntEntity
{
public:
    explicit CValueCpntEntity(std::initializer_list<qIEntityCpntSettings*> settings)
    {
        EnsureMetaStarted();
        for (qIEntityCpntSettings* s : settings)
            m_vpSettings.Append(s);
        m_pEntity = std::make_unique<qCEntity>(&m_oScene);
        m_pEntity->SetSceneHost(&m_oHost);
        m_pEntity->Build(m_vpSettings);
        m_pEntity->EnterScene();
    }
    ~CValueCpntEntity() { m_pEntity.reset(); }

    qIEntityCpnt* Cpnt(u32 index) const { return m_pEntity->GetCpnts()[index]; }
    template <class T>
    T* Get(u32 index) const
    {
        return static_cast<T*>(Cpnt(index));
    }
    qCEntity* Entity() const { return m_pEntity.get(); }
    void RunPhase(EEntityPhase phase, f32 elapsed) { m_oHost.RunPhase(phase, elapsed); }

    qIGameScene m_oScene;
    CTestEntityHost m_oHost;
    qCTVector<qIEntityCpntSettings*> m_vpSettings;
    std::unique_ptr<qCEntity> m_pEntity;
};

// Constant value settings named name holding value.
inline std::unique_ptr<qCEntityCpntConstantValueSettings> MakeConstant(const char* name, const qCEntityValueUnion& value)
{
    EnsureMetaStarted();
    auto settings = std::make_unique<qCEntityCpntConstantValueSettings>();
    settings->m_oName.SetNameString(qCTString<qChar>(name));
    settings->m_oValue.Assign(value);
    return settings;
}

// Points picker at the main value of the constant value component named name.
inline void PickConstant(qCEntityCpntValuePicker& picker, const char* name, qCEntityValueUnion::EType type)
{
    picker.SetSource(qCTStringRef<qChar>(name), i32(qCEntityCpntConstantValue::kValueIdBase + type));
}
