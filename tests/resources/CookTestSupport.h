// A level reader for cook tests: the "level" is the text of the file, stored after the level
// buffer's first value; a file holding "fail" is rejected. Installed for the life of the guard.
#pragma once

#include "kernel/files/File.h"
#include "resources/GameStream.h"

#include <string>

class CTextLevelReader
{
public:
    CTextLevelReader() : m_pPrevious(GetGameStreamLevelReader()) { SetGameStreamLevelReader(&Read); }
    ~CTextLevelReader() { SetGameStreamLevelReader(m_pPrevious); }
    CTextLevelReader(const CTextLevelReader&) = delete;
    CTextLevelReader& operator=(const CTextLevelReader&) = delete;

    // The buffer the reader makes of text.
    static std::string Buffer(const std::string& text)
    {
        const u32 tag = qCGameStream::kLevelBufferTag;
        return std::string(reinterpret_cast<const char*>(&tag), sizeof tag) + text;
    }

private:
    static bool Read(const qCTString<>& levelFile, qCMemoryBinaryStream& out)
    {
        qCTString<> text;
        if (!ReadTextFile(qCFilePath(levelFile), text) || text == "fail"_qs)
            return false;
        const u32 tag = qCGameStream::kLevelBufferTag;
        out.Write(&tag, sizeof tag);
        out.Write(text.GetData(), text.GetLength());
        return true;
    }

    qTGameStreamLevelReader m_pPrevious;
};
