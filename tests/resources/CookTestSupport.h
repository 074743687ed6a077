// A level reader for cook tests: the "level" is the text of the file, stored after the level
// buffer's first value; a file holding "fail" is rejected. Installed for the life of the guard.
#pragma once

#include "kernel/files/File.h"
#include "resources/GameStream.h"

#include <string>

class CTextLevelReader : public qIGameStreamLevelReader
{
public:
    CTextLevelReader() : m_pPrevious(GetGameStreamLevelReader()) { SetGameStreamLevelReader(this); }
    ~CTextLevelReader() override { SetGameStreamLevelReader(m_pPrevious); }
    CTextLevelReader(const CTextLevelReader&) = delete;
    CTextLevelReader& operator=(const CTextLevelReader&) = delete;

    // The buffer the reader makes of text.
    static std::string Buffer(const std::string& text)
    {
        const u32 tag = qCGameStream::kLevelBufferTag;
        return std::string(reinterpret_cast<const char*>(&tag), sizeof tag) + text;
    }

    // The levels hold nothing: the text of the last file read stands for the level.
    void CreateLevel(qSGameStreamLevel&) override { m_sText.clear(); }
    void DestroyLevel(qSGameStreamLevel& level) override { level = qSGameStreamLevel(); }
    bool ReadLevelText(qSGameStreamLevel&, const qCTString<>& path) override
    {
        qCTString<> text;
        if (!ReadTextFile(qCFilePath(path), text) || text == "fail"_qs)
            return false;
        m_sText.assign(text.GetData(), text.GetLength());
        return true;
    }
    void DropExcludedObjects(qCGameLevel*) override {}
    void ApplyGameObjectContext(qCGameLevel*) override {}
    bool WriteLevelBinary(const qSGameStreamLevel&, qCMemoryBinaryStream& out) override
    {
        const std::string buffer = Buffer(m_sText);
        return out.Write(buffer.data(), buffer.size()) == i64(buffer.size());
    }

private:
    qIGameStreamLevelReader* m_pPrevious;
    std::string m_sText;
};
