#include "platform/OperatingSystem.h"

#include "platform/FileSystem.h"

#include <sys/utsname.h>

#include <sstream>

namespace
{
// A value as the shell would read it: double quotes allow \" \\ \$ \` escapes, single quotes none.
std::string Unquote(const std::string& value)
{
    std::string out;
    char quote = 0;
    for (size_t i = 0; i < value.size(); ++i)
    {
        const char c = value[i];
        if (quote == 0 && (c == '"' || c == '\''))
            quote = c;
        else if (quote != 0 && c == quote)
            quote = 0;
        else if (quote != '\'' && c == '\\' && i + 1 < value.size())
            out += value[++i];
        else if (quote == 0 && (c == ' ' || c == '\t' || c == '#'))
            break;
        else
            out += c;
    }
    return out;
}

std::string ReadFile(const char* path)
{
    std::vector<u8> bytes;
    if (!ReadPlatformFileBytes(path, bytes))
        return std::string();
    return std::string(bytes.begin(), bytes.end());
}
} // namespace

std::string ParseOsReleaseName(const std::string& text)
{
    std::string pretty;
    std::string name;
    std::string version;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        const size_t equals = line.find('=', start);
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(start, equals - start);
        std::string value = line.substr(equals + 1);
        if (!value.empty() && value.back() == '\r')
            value.pop_back();
        if (key == "PRETTY_NAME")
            pretty = Unquote(value);
        else if (key == "NAME")
            name = Unquote(value);
        else if (key == "VERSION")
            version = Unquote(value);
    }
    if (!pretty.empty())
        return pretty;
    if (!name.empty() && !version.empty())
        return name + " " + version;
    return name;
}

bool GetPlatformOsDescription(std::string& out)
{
    utsname system{};
    if (uname(&system) != 0)
        return false;
    std::string release = ReadFile("/etc/os-release");
    if (release.empty())
        release = ReadFile("/usr/lib/os-release");
    std::string distribution = ParseOsReleaseName(release);
    if (distribution.empty())
        distribution = system.sysname;
    out = distribution + " (" + system.sysname + " " + system.release + ", " + system.machine + ")";
    return true;
}
