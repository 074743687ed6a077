// A temporary folder for audio fixtures: files written by POSIX path, named by engine path.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

class AudioFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qAudioTestXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_sFolder = pattern;
    }
    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(m_sFolder, error);
    }
    static std::string EnginePath(std::string posix)
    {
        for (char& c : posix)
            if (c == '/')
                c = '\\';
        return posix;
    }
    // Writes name (which may hold "/" folders) and returns its engine path.
    std::string Make(const std::string& name, const std::string& text) const
    {
        const std::string posix = m_sFolder + "/" + name;
        std::filesystem::create_directories(std::filesystem::path(posix).parent_path());
        std::ofstream(posix, std::ios::binary) << text;
        return EnginePath(posix);
    }

    std::string m_sFolder;
};
