// Stored forms of one class at an older version: written as a class given that version writes
// it, read back as a file of the version read says.
#pragma once

#include "meta/MetaTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

// Writes written with its class at writeMinor and reads the records into read as a file of class
// version readMinor; false when either fails.
template <class T>
bool ReadBackAtVersion(T& written, T& read, u32 writeMinor, u32 readMinor)
{
    const qIMetaClass* classes[] = {T::GetStaticMetaClass()};
    CRecords records;
    {
        CMetaOlderVersions older(classes, 1, writeMinor);
        CRecordingSaver saver(records);
        if (!saver.SerializeRoot(&written, "Root"))
            return false;
    }
    CRecordingLoader loader(records);
    loader.m_FileVersions[classes[0]->GetTypeId()] = qSClassInfo{1, readMinor};
    return loader.SerializeRoot(&read, "Root");
}
