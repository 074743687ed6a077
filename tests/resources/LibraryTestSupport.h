// A resource class for the library tests: its content is the text of its file. Switches let a
// test make it refuse deletion, fail its API object, or hold another resource. A second class
// reads a cooked copy (also plain text) instead of its file.
#pragma once

#include "kernel/files/File.h"
#include "resources/Library.h"
#include "resources/ResourceDatabase.h"
#include "resources/ResourceTestSupport.h"

#include <string>
#include <vector>

class qCTestResource : public qIResource
{
    Q_META_CLASS(qCTestResource, 0x7E570001u)

public:
    bool Load() override
    {
        ++m_uLoadCount;
        if (!m_pDatabaseEntry || m_pDatabaseEntry->m_sFullPath.IsEmpty())
            return false;
        s_vFilesRead.push_back(m_pDatabaseEntry->m_sFullPath.CStr());
        // A file holding "fail" stands for content the class cannot read.
        return ReadTextFile(qCFilePath(m_pDatabaseEntry->m_sFullPath), m_sContent) && m_sContent != "fail"_qs;
    }
    bool CanBeDeleted() override { return !m_bRefuseDeletion; }
    bool CreateApiObject() override { return !m_bFailApiObject; }
    void OnUnused() override { ++m_uUnusedCalls; }

    qCTString<> m_sContent;
    u32 m_uLoadCount = 0;
    u32 m_uUnusedCalls = 0;
    bool m_bRefuseDeletion = false;
    bool m_bFailApiObject = false;
    qCTResourcePtr<qIResource> m_pHeld;

    // Every file any test resource read, in order.
    static inline std::vector<std::string> s_vFilesRead;
};

class qCTestCookedResource : public qIResource
{
    Q_META_CLASS(qCTestCookedResource, 0x7E570002u)

public:
    bool LoadsCookedCopy() const override { return true; }
    bool Load() override
    {
        m_sReadFrom = "Load";
        return true;
    }
    bool LoadFile(const qCTString<>& path) override
    {
        m_sReadFrom = path.CStr();
        return ReadTextFile(qCFilePath(path), m_sContent);
    }

    qCTString<> m_sContent;
    std::string m_sReadFrom;
};

// A resource class with no library.
class qCTestOrphanResource : public qIResource
{
    Q_META_CLASS(qCTestOrphanResource, 0x7E570003u)
};

qCTLibrary<qCTestResource>& GetTestResourceLibrary();
qCTLibrary<qCTestCookedResource>& GetTestCookedResourceLibrary();

// Resource folders with the libraries registered; every resource is destroyed before the
// database closes.
class LibraryTest : public ResourceFolderTest
{
protected:
    void SetUp() override
    {
        ResourceFolderTest::SetUp();
        qCTestResource::s_vFilesRead.clear();
        RegisterLibraries();
    }
    void TearDown() override
    {
        UnloadAllResources();
        ResourceFolderTest::TearDown();
    }
    // Builds the database from the folders written so far.
    void Open()
    {
        ASSERT_TRUE(BuildDatabaseFromFolders());
    }
    qCTResourcePtr<qCTestResource> Get(const char* folder, const char* name, u32 flags = 1)
    {
        qCTResourcePtr<qCTestResource> slot;
        GetTestResourceLibrary().GetResource(qCResourceRef(qCTStringRef<>(folder), qCTStringRef<>(name)), &flags,
                                             slot);
        return slot;
    }
};
