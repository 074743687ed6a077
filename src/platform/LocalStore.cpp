#include "platform/LocalStore.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <unordered_set>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace
{
constexpr char kHeader[] = "QLOCALSTORE 1";
// A store file holds names of a game's achievements: anything larger is not one.
constexpr std::size_t kMaxFileSize = 1u << 20;

bool IsNameChar(unsigned char c)
{
    return c >= 0x20 && c != 0x7F;
}

std::string Lower(const std::string& text)
{
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}
} // namespace

bool ParseLocalStoreText(const char* data, std::size_t size, std::vector<qSLocalStoreEntry>& out,
                         std::string& problem)
{
    out.clear();
    problem.clear();
    if (size > kMaxFileSize)
    {
        problem = "file too large";
        return false;
    }
    std::size_t at = 0;
    u32 line = 0;
    // Seen names: the check stays linear for a file of a hundred thousand lines.
    std::unordered_set<std::string> names;
    auto fail = [&](const char* what) {
        problem = "line " + std::to_string(line) + ": " + what;
        out.clear();
        return false;
    };
    while (at < size)
    {
        ++line;
        const char* begin = data + at;
        const void* newline = std::memchr(begin, '\n', size - at);
        if (!newline)
            return fail("no line end");
        const std::size_t length = std::size_t(static_cast<const char*>(newline) - begin);
        at += length + 1;
        const std::string text(begin, length);
        if (line == 1)
        {
            if (text != kHeader)
                return fail("not a local store file");
            continue;
        }
        if (length < 5 || text[0] != 'A' || text[1] != ' ')
            return fail("unknown entry");
        std::size_t pos = 2;
        u64 time = 0;
        const std::size_t digitsStart = pos;
        while (pos < length && text[pos] >= '0' && text[pos] <= '9')
        {
            time = time * 10 + u64(text[pos] - '0');
            if (time > 0xFFFFFFFFull)
                return fail("unlock time out of range");
            ++pos;
        }
        if (pos == digitsStart || pos >= length || text[pos] != ' ')
            return fail("bad unlock time");
        ++pos;
        const std::string name = text.substr(pos);
        if (name.empty() || name.size() > qCLocalStore::kMaxNameLength)
            return fail("bad name length");
        if (!std::all_of(name.begin(), name.end(), [](char c) { return IsNameChar(static_cast<unsigned char>(c)); }))
            return fail("control character in name");
        if (!names.insert(name).second)
            return fail("name listed twice");
        out.push_back({name, u32(time)});
    }
    if (line == 0)
        return fail("empty file");
    return true;
}

std::string FormatLocalStoreText(const std::vector<qSLocalStoreEntry>& entries)
{
    std::string text = kHeader;
    text += '\n';
    for (const qSLocalStoreEntry& entry : entries)
    {
        text += "A ";
        text += std::to_string(entry.m_uUnlockTime);
        text += ' ';
        text += entry.m_sName;
        text += '\n';
    }
    return text;
}

std::string StoreLanguageFromLocale(const char* locale)
{
    if (!locale)
        return {};
    std::string text = locale;
    // "ll_CC.codeset@modifier": the codeset and modifier do not matter here.
    text = text.substr(0, text.find_first_of(".@"));
    const std::size_t separator = text.find_first_of("_-");
    const std::string language = Lower(text.substr(0, separator));
    const std::string country = separator == std::string::npos ? "" : Lower(text.substr(separator + 1));
    if (language == "pt")
        return country == "br" ? "brazilian" : "portuguese";
    if (language == "zh")
        return (country == "tw" || country == "hk" || country == "mo") ? "tchinese" : "schinese";
    static const char* const kCodes[][2] = {
        {"en", "english"},  {"fr", "french"},    {"de", "german"},    {"es", "spanish"},   {"it", "italian"},
        {"nl", "dutch"},    {"no", "norwegian"}, {"nb", "norwegian"}, {"nn", "norwegian"}, {"sv", "swedish"},
        {"fi", "finnish"},  {"pl", "polish"},    {"cs", "czech"},     {"el", "greek"},     {"ro", "romanian"},
        {"bg", "bulgarian"}, {"hu", "hungarian"}, {"uk", "ukrainian"}, {"ru", "russian"},  {"ja", "japanese"},
        {"ko", "koreana"},  {"da", "danish"},    {"th", "thai"},      {"tr", "turkish"},   {"br", "brazilian"},
    };
    for (const auto& code : kCodes)
        if (language == code[0])
            return code[1];
    return {};
}

void qCLocalStore::Init(const char*, const char*, const char* dataFolder)
{
    // The client identifier and secret mean nothing offline: they are not kept.
    m_bStarted = true;
    m_iError = kStoreNoError;
    m_vEntries.clear();
    m_sLoadProblem.clear();
    m_bDirty = false;
    m_bReadOnly = m_bWritesRefused;
    if (!dataFolder || !*dataFolder)
    {
        m_sFilePath.clear();
        m_eLoad = ELoad::Memory;
        return;
    }
    m_sFilePath = std::string(dataFolder) + "/" + kFileName;
    Load();
}

void qCLocalStore::Load()
{
    m_sSetAsidePath.clear();
    FILE* file = OpenPlatformFile(m_sFilePath.c_str(), kPlatformOpenRead, "rb");
    if (!file)
    {
        const int error = errno;
        if (error == ENOENT)
        {
            m_eLoad = ELoad::Missing;
            return;
        }
        // Not damage: the file may be whole and only closed to this user (or be no file at all).
        // It is neither moved nor overwritten; this run keeps its unlocks in memory.
        m_eLoad = ELoad::Unreadable;
        m_sLoadProblem = error == kPlatformNotRegularError ? "not a regular file" : std::strerror(error);
        m_bReadOnly = true;
        return;
    }
    std::string text;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0 && text.size() <= kMaxFileSize)
        text.append(buffer, got);
    const bool readError = std::ferror(file) != 0;
    std::fclose(file);
    if (readError)
    {
        m_eLoad = ELoad::Unreadable;
        m_sLoadProblem = "cannot be read";
        m_bReadOnly = true;
        return;
    }
    if (ParseLocalStoreText(text.data(), text.size(), m_vEntries, m_sLoadProblem))
    {
        m_eLoad = ELoad::Loaded;
        return;
    }
    // Kept aside for the user, never overwritten by the next store: every damaged file keeps its
    // own numbered copy.
    m_eLoad = ELoad::Damaged;
    m_vEntries.clear();
    for (u32 n = 1; n <= kMaxSetAsideCopies; ++n)
    {
        std::string bad = m_sFilePath + ".bad";
        if (n != 1)
            bad.append(1, '.').append(std::to_string(n));
        if (MovePlatformFile(m_sFilePath.c_str(), bad.c_str()))
        {
            m_sSetAsidePath = bad;
            return;
        }
        if (errno != EEXIST)
            break;
    }
    // Not set aside: left where it is, and not overwritten by this run.
    m_sLoadProblem += " (could not be set aside)";
    m_bReadOnly = true;
}

void qCLocalStore::RegisterAuthListener(qIStoreAuthListener* listener)
{
    if (listener && std::find(m_vListeners.begin(), m_vListeners.end(), listener) == m_vListeners.end())
        m_vListeners.push_back(listener);
}

void qCLocalStore::UnregisterAuthListener(qIStoreAuthListener* listener)
{
    m_vListeners.erase(std::remove(m_vListeners.begin(), m_vListeners.end(), listener), m_vListeners.end());
}

void qCLocalStore::SignIn()
{
    m_bSignInPending = true;
}

void qCLocalStore::ProcessData()
{
    // Listeners may unregister while called: walk a copy.
    const std::vector<qIStoreAuthListener*> listeners = m_vListeners;
    if (m_bLosePending)
    {
        m_bLosePending = false;
        m_bSignedIn = false;
        for (qIStoreAuthListener* listener : listeners)
            listener->OnSignInLost();
        return;
    }
    if (!m_bSignInPending)
        return;
    m_bSignInPending = false;
    m_bSignedIn = m_eSignIn != ESignIn::Fail;
    m_bLosePending = m_eSignIn == ESignIn::Lose;
    for (qIStoreAuthListener* listener : listeners)
    {
        if (m_bSignedIn)
            listener->OnSignInSucceeded();
        else
            listener->OnSignInFailed();
    }
}

bool qCLocalStore::TakeInjectedError()
{
    if (m_uInjectedCount == 0)
        return false;
    --m_uInjectedCount;
    m_iError = m_iInjectedError;
    return true;
}

bool qCLocalStore::MayCall()
{
    if (TakeInjectedError())
        return false;
    if (!m_bSignedIn)
    {
        m_iError = StoreError_UnauthorizedAccess;
        return false;
    }
    return true;
}

void qCLocalStore::FailNextCalls(i32 error, u32 count)
{
    m_iInjectedError = error;
    m_uInjectedCount = count;
}

void qCLocalStore::GetAchievement(const char* name, bool& unlocked, u32& unlockTime)
{
    unlocked = false;
    unlockTime = 0;
    if (!MayCall())
        return;
    if (!name)
    {
        m_iError = StoreError_InvalidArgument;
        return;
    }
    m_iError = kStoreNoError;
    for (const qSLocalStoreEntry& entry : m_vEntries)
    {
        if (entry.m_sName == name)
        {
            unlocked = true;
            unlockTime = entry.m_uUnlockTime;
        }
    }
}

void qCLocalStore::SetAchievement(const char* name)
{
    if (!MayCall())
        return;
    const std::size_t length = name ? std::strlen(name) : 0;
    if (length == 0 || length > kMaxNameLength ||
        !std::all_of(name, name + length, [](char c) { return IsNameChar(static_cast<unsigned char>(c)); }))
    {
        m_iError = StoreError_InvalidArgument;
        return;
    }
    m_iError = kStoreNoError;
    for (const qSLocalStoreEntry& entry : m_vEntries)
        if (entry.m_sName == name)
            return;
    m_vEntries.push_back({name, u32(std::time(nullptr))});
    m_bDirty = true;
}

void qCLocalStore::ClearAchievement(const char* name)
{
    if (!MayCall())
        return;
    m_iError = kStoreNoError;
    const std::size_t before = m_vEntries.size();
    m_vEntries.erase(std::remove_if(m_vEntries.begin(), m_vEntries.end(),
                                    [name](const qSLocalStoreEntry& entry) { return name && entry.m_sName == name; }),
                     m_vEntries.end());
    m_bDirty |= m_vEntries.size() != before;
}

void qCLocalStore::StoreStatsAndAchievements()
{
    if (!MayCall())
        return;
    m_iError = kStoreNoError;
    if (!m_bDirty || m_sFilePath.empty() || m_bReadOnly)
        return;
    const std::string text = FormatLocalStoreText(m_vEntries);
    errno = 0;
    if (!ReplaceFileAtomically(m_sFilePath.c_str(), text.data(), text.size()))
    {
        // Kept dirty: the next store tries again.
        const int error = errno;
        m_iError = StoreError_RuntimeError;
        m_sWriteProblem = error ? std::strerror(error) : "cannot be written";
        return;
    }
    m_sWriteProblem.clear();
    m_bDirty = false;
}

void qCLocalStore::SetRichPresence(const char* key, const char* value)
{
    m_iError = kStoreNoError;
    if (key)
        m_mRichPresence[key] = value ? value : "";
}

std::string qCLocalStore::GetRichPresence(const std::string& key) const
{
    const auto found = m_mRichPresence.find(key);
    return found == m_mRichPresence.end() ? std::string() : found->second;
}

void qCLocalStore::GetCurrentGameLanguage(char* buffer, u32 size)
{
    if (!buffer || size == 0)
        return;
    std::string language;
    if (!m_sLanguageOverride.empty())
    {
        language = StoreLanguageFromLocale(m_sLanguageOverride.c_str());
        if (language.empty())
            language = Lower(m_sLanguageOverride);
    }
    if (language.empty())
    {
        std::string locale;
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        {
            if (GetPlatformEnvironment(name, locale) && !locale.empty())
                break;
            locale.clear();
        }
        language = StoreLanguageFromLocale(locale.c_str());
    }
    if (language.empty())
        language = "english";
    const std::size_t length = std::min<std::size_t>(language.size(), size - 1);
    std::memcpy(buffer, language.data(), length);
    buffer[length] = '\0';
    m_iError = kStoreNoError;
}

void qCLocalStore::Shutdown()
{
    m_bStarted = false;
    m_bSignedIn = false;
    m_bSignInPending = false;
    m_bLosePending = false;
    m_vListeners.clear();
}
