// Every particle effector settings class writes each of its stored versions in that version's
// layout (how the fuzz seeds are made) and reads it back whole: the writer and the reader of each
// layout take the same fields.
#include "effects/ParticleEffector.h"
#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ParticleEffectorStoredForms, EveryVersionIsWrittenInItsLayoutAndReadBackWhole)
{
    EnsureMetaStarted();
    qCTVector<qIMetaClass*> classes;
    CollectMetaClassesOfKind(qI3dParticleEffectorSetting::GetStaticMetaClass(), classes, false);
    ASSERT_GE(classes.GetCount(), 30u);
    u32 layouts = 0;
    for (qIMetaClass* cmeta : classes)
    {
        auto* meta = static_cast<qCMetaClass*>(cmeta);
        const qSClassVersion current = meta->GetVersion();
        for (u16 minor = 0; minor <= current.m_u16Minor; ++minor)
        {
            std::unique_ptr<qISerializable> written(static_cast<qISerializable*>(meta->CreateInstance()));
            CRecords records;
            CRecordingSaver saver(records);
            meta->SetVersion(current.m_u16Major, minor);
            const bool saved = saver.SerializeObject(*written, nullptr);
            meta->SetVersion(current.m_u16Major, current.m_u16Minor);
            ASSERT_TRUE(saved) << meta->GetName().CStr() << " 1." << minor;
            std::unique_ptr<qISerializable> read(static_cast<qISerializable*>(meta->CreateInstance()));
            CRecordingLoader loader(records);
            loader.m_FileVersions[meta->GetTypeId()] = qSClassInfo{current.m_u16Major, minor};
            EXPECT_TRUE(loader.SerializeObject(*read, nullptr)) << meta->GetName().CStr() << " 1." << minor;
            EXPECT_EQ(loader.GetPosition(), records.size()) << meta->GetName().CStr() << " 1." << minor;
            ++layouts;
        }
    }
    EXPECT_GE(layouts, 60u);
}
