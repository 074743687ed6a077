// A small stored object for save tests, a child class that an image may or may not create, a
// temporary saves folder that the manager uses while the fixture lives, and a temporary saves root.
#pragma once

#include "game_framework/SavesManager.h"
#include "game_framework/StateSaveOwnership.h"
#include "kernel/files/File.h"
#include "meta/ClassRegistration.h"
#include "meta/Serializable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

class qCSaveTestChild : public qISerializable
{
    Q_META_CLASS(qCSaveTestChild, 0x7E5C3201u)

public:
    u32 m_uX = 0;
    bool Serialize(qISerializer& s) override { return qISerializable::Serialize(s) && s.SerializeUInt(m_uX, "X"); }
};

class qCSaveTestProfile : public qISerializable
{
    Q_META_CLASS(qCSaveTestProfile, 0x7E5C3202u)

public:
    ~qCSaveTestProfile() override
    {
        for (qCSaveTestChild* c : m_vpChildren)
            delete c;
    }
    u32 m_uValue = 0;
    qCTString<qChar> m_sName;
    qCTVector<qCSaveTestChild*> m_vpChildren;
    bool m_bFailSave = false;

    bool Serialize(qISerializer& s) override
    {
        if (s.IsSaving() && m_bFailSave)
            return false;
        return qISerializable::Serialize(s) && s.SerializeUInt(m_uValue, "Value") && s.SerializeString(m_sName, "Name") &&
               SerializeOwnedVector(s, m_vpChildren);
    }
};

// The saves root that the test folders install (one test at a time).
inline qCTString<qChar>& TestSavesRoot()
{
    static qCTString<qChar> s_Root;
    return s_Root;
}

// The manager works in a fresh temporary folder with backups on and the platform's own functions.
class SavesFolderFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qsaves-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_sFolder = pattern;
        InstallPcSavesPlatform();
        GetSavesManager().Init("Tiklins"_qs, FromPosixPath((m_sFolder + "/").c_str()));
        GetSavesManager().SetBackupEnabled(true);
        // The saves root too (a game started here reads its settings profile below it).
        TestSavesRoot() = FromPosixPath((m_sFolder + "/").c_str());
        m_pOldRoot = SetSavesRootProvider([] { return TestSavesRoot(); });
    }
    void TearDown() override
    {
        SetSavesRootProvider(m_pOldRoot);
        InstallPcSavesPlatform();
        std::error_code ec;
        std::filesystem::remove_all(m_sFolder, ec);
    }
    std::string File(const char* name) const { return m_sFolder + "/" + name; }

    std::string m_sFolder;
    qFnSavesRootProvider m_pOldRoot = nullptr;
};

// A fresh temporary folder as the saves root while it lives, with the platform's own functions and
// the manager in the game's folder below it: whatever a test's game reads or writes there (the
// settings profile, the saves) never touches the user's own folder.
class ScopedSavesRoot
{
public:
    ScopedSavesRoot()
    {
        char pattern[] = "/tmp/qroot-XXXXXX";
        if (!::mkdtemp(pattern))
            ADD_FAILURE() << "no temporary saves root";
        m_sFolder = pattern;
        TestSavesRoot() = FromPosixPath((m_sFolder + "/").c_str());
        m_pOldRoot = SetSavesRootProvider([] { return TestSavesRoot(); });
        InstallPcSavesPlatform();
        GetSavesManager().Init("Tiklins"_qs, ""_qs);
    }
    ~ScopedSavesRoot()
    {
        SetSavesRootProvider(m_pOldRoot);
        std::error_code ec;
        std::filesystem::remove_all(m_sFolder, ec);
    }
    ScopedSavesRoot(const ScopedSavesRoot&) = delete;
    ScopedSavesRoot& operator=(const ScopedSavesRoot&) = delete;
    // The folder as a host path.
    const std::string& GetFolder() const { return m_sFolder; }

private:
    std::string m_sFolder;
    qFnSavesRootProvider m_pOldRoot = nullptr;
};
