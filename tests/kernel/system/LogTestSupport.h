// Captures the engine's log while alive, so that a test can check what was reported.
#pragma once

#include "kernel/system/Log.h"

#include <string>
#include <vector>

class CLogCapture
{
public:
    struct SLine
    {
        qSLogLevel::EType m_eLevel;
        std::string m_sText;
    };

    CLogCapture() { m_Previous = SetLogSink({&Record, this}); }
    ~CLogCapture() { SetLogSink(m_Previous); }
    CLogCapture(const CLogCapture&) = delete;
    CLogCapture& operator=(const CLogCapture&) = delete;

    const std::vector<SLine>& Lines() const { return m_Lines; }
    void Clear() { m_Lines.clear(); }

    // True when a line (of level, unless Count) contains every one of parts.
    bool Contains(std::initializer_list<std::string> parts, qSLogLevel::EType level = qSLogLevel::Count) const
    {
        for (const SLine& line : m_Lines)
        {
            if (level != qSLogLevel::Count && line.m_eLevel != level)
                continue;
            bool all = true;
            for (const std::string& part : parts)
                all = all && line.m_sText.find(part) != std::string::npos;
            if (all)
                return true;
        }
        return false;
    }
    bool Contains(const std::string& part, qSLogLevel::EType level = qSLogLevel::Count) const
    {
        return Contains({part}, level);
    }

    // Every line, one per row, for failure messages.
    std::string Text() const
    {
        std::string all;
        for (const SLine& line : m_Lines)
            all += line.m_sText + "\n";
        return all;
    }

private:
    static void Record(qSLogLevel::EType level, const char* text, void* self)
    {
        static_cast<CLogCapture*>(self)->m_Lines.push_back({level, text});
    }

    qSLogSink m_Previous;
    std::vector<SLine> m_Lines;
};
