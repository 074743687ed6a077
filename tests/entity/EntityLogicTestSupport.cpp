/*
 * Carries a test value from a source component to readable text and builds the entity around it.
 * Publish hands the value to the listeners of its type, a CValueLog bound through Listen turns it
 * into a string, and Joined gives the whole sequence for comparison. The fixture gathers settings
 * pointers first, with the source in front, and Build makes the entity from them, so settings must
 * be added before Build, while Find and Listen work only after it.
 */
#include "EntityLogicTestSupport.h"

#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(CValueSourceCpnt, qIEntityCpnt, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(CValueSourceCpntSettings, CJournalCpntSettings, MetaClassOption_NoCopy, nullptr)

qCEntityValueListeners* CValueSourceCpnt::GetValueListeners(u32 valueId)
{
    // The upper bound is inclusive because the array has Type_None + 1 slots. The lower bound is
    // tested first so the unsigned subtraction cannot wrap: id 0x0FD2C966 gives slot 2.
    if (valueId >= kFirstTypedId && valueId <= kFirstTypedId + qCEntityValueUnion::Type_None)
        return &m_avListeners[valueId - kFirstTypedId];
    return qIEntityCpnt::GetValueListeners(valueId);
}

void CValueSourceCpnt::Publish(const qCEntityValueUnion& value)
{
    PublishEntityValue(m_avListeners[value.GetType()], qCEntityValueUnionArg(value));
}

void CValueLog::OnArg(const qCEntityValueUnionArg& arg)
{
    const qCEntityValueUnion& value = arg.GetValue();
    switch (value.GetType())
    {
    case qCEntityValueUnion::Type_Int:
        m_vValues.push_back("i:" + std::to_string(value.GetInt()));
        break;
    case qCEntityValueUnion::Type_Bool:
        m_vValues.push_back(std::string("b:") + (value.GetBool() ? "1" : "0"));
        break;
    case qCEntityValueUnion::Type_String:
        m_vValues.push_back(std::string("s:") + value.GetText().CStr());
        break;
    default:
    {
        char text[32];
        // %g keeps six significant digits, so 0.5 becomes "f:0.5" and nearly equal floats may read
        // the same.
        snprintf(text, sizeof(text), "f:%g", static_cast<double>(value.GetFloat()));
        m_vValues.push_back(text);
    }
    }
}

std::string CValueLog::Joined() const
{
    std::string out;
    // The space goes in front of every value but the first: "i:3" and "b:1" give "i:3 b:1".
    for (const std::string& value : m_vValues)
        out += (out.empty() ? "" : " ") + value;
    return out;
}

qCEntityValueUnion MakeInt(i32 value)
{
    qCEntityValueUnion result;
    result.SetInt(value);
    return result;
}

void NameSettings(qIEntityCpntSettings& settings, const char* name)
{
    settings.m_oName.SetNameString(qCTString<qChar>(name));
}

void PickCpnt(qCEntityCpntPicker& picker, const char* name)
{
    picker.m_oMainId.SetNameString(qCTString<qChar>(name));
}

void EntityLogicTest::SetUp()
{
    EnsureMetaStarted();
    CJournalCpnt::s_sJournal.clear();
    m_vpSettings.Append(&m_oSource);
    m_oSource.m_bInitiallyActive = true;
}

void EntityLogicTest::Build(bool enterScene)
{
    m_pEntity = std::make_unique<qCEntity>(&m_oScene);
    m_pEntity->SetSceneHost(&m_oHost);
    m_pEntity->m_oSpawnData.m_oPersistentDataProvider = MakePersistentDataProvider(&m_vpData);
    m_pEntity->Build(m_vpSettings);
    if (enterScene)
        m_pEntity->EnterScene();
}

qIEntityCpnt* EntityLogicTest::Find(const char* name) const
{
    const u32 id = qCHashId(qCTStringRef<qChar>(name)).GetId();
    return m_pEntity->FindCpntByName(&id);
}

void EntityLogicTest::Listen(const char* name, u32 valueId, CValueLog& log)
{
    qCEntityValueListeners* listeners = Find(name)->GetValueListeners(valueId);
    // A failure here leaves only this helper, and the calling test runs on.
    ASSERT_NE(listeners, nullptr);
    listeners->Append(qCEntityValueListener::FromMember<&CValueLog::OnArg>(&log));
}

void EntityLogicTest::PickSource(qCEntityCpntValuePicker& picker, qCEntityValueUnion::EType type)
{
    picker.SetSource("Source"_qs, static_cast<i32>(CValueSourceCpnt::kFirstTypedId + type));
}
