/*
 * Captures one value from the environment at game start, an ini entry or a command-line argument,
 * and lets scripts compare it with an expected text. Both objects do their lookup in OnGameStart
 * and keep the result, so the Sc_ queries only compare strings and never touch the file or the
 * arguments again. The ini file name is screened by IsFileNameInsideRoot, which Check uses to warn
 * while OnGameStart uses it to refuse the read.
 */
#include "game_objects/ConfigFileEntry.h"

#include "app/CommandLine.h"
#include "game_framework/CheckReport.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/files/File.h"
#include "kernel/files/IniFile.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "kernel/system/Process.h"
#include "kernel/text/Format.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "resources/ResourceDatabase.h"

#include <cstring>

namespace
{
constexpr u32 kReadBufferSize = 1024;

void FillEnvironmentObject(qIMetaClass* meta, const qCTStringRef<qChar>& label)
{
    meta->SetLabel(label);
    meta->SetFlags(MetaItem_Trait2, true);
}

// A string as a C string ("" for an empty one).
const qChar* CText(const qCTString<qChar>& text)
{
    return text.IsEmpty() ? "" : text.CStr();
}

// Shared by the check report and the log, so both show the same wording for the same object.
void FileOutsideRootMessage(const qCConfigFileEntryGo& object, qCTString<qChar>& out)
{
    qCTString<qChar> name;
    object.GetDebugName(name);
    FormatText(out, "{0}: the file '{1}' is not inside the resource root: nothing is read", name, object.m_sFileName);
}
} // namespace

Q_META_CLASS_REGISTER(qCCommandLineArgGo, qIImmaterialGo, MetaClassOption_None, &qCCommandLineArgGo::_RegisterMembers)
Q_META_CLASS_REGISTER(qCConfigFileEntryGo, qIImmaterialGo, MetaClassOption_None, &qCConfigFileEntryGo::_RegisterMembers)

// ---------------------------------------------------------------------------------------------
// qCConfigFileEntryGo

void qCConfigFileEntryGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCConfigFileEntryGo;
    FillEnvironmentObject(meta, "Config file entry"_qs);
    RegisterMetaAttribute<C, &C::m_sFileName>(meta, 0x08658A84u, "m_sFileName"_qs);
    RegisterMetaAttribute<C, &C::m_sSection>(meta, 0x08658A85u, "m_sSection"_qs);
    RegisterMetaAttribute<C, &C::m_sEntry>(meta, 0x08658A86u, "m_sEntry"_qs);
    RegisterMetaAttribute<C, &C::m_sExpectedValue>(meta, 0x08658A87u, "m_sExpectedValue"_qs);
    RegisterMetaMethod<C>(meta, 0x08658A88u, "Sc_HasExpectedValue"_qs, &C::Sc_HasExpectedValue);
    RegisterMetaMethod<C>(meta, 0x08658A89u, "Sc_HasNotExpectedValue"_qs, &C::Sc_HasNotExpectedValue);
}

bool qCConfigFileEntryGo::Serialize(qISerializer& s)
{
    return qIImmaterialGo::Serialize(s) && s.SerializeString(m_sFileName, "m_sFileName") &&
           s.SerializeString(m_sSection, "m_sSection") && s.SerializeString(m_sEntry, "m_sEntry") &&
           s.SerializeString(m_sExpectedValue, "m_sExpectedValue");
}

void qCConfigFileEntryGo::GetClassLabel(qCTString<qChar>& out) const
{
    if (m_sSection.IsEmpty() || m_sEntry.IsEmpty())
    {
        qIImmaterialGo::GetClassLabel(out);
        return;
    }
    out = m_sSection;
    out.Append("-"_qs);
    out.Append(m_sEntry);
}

bool qCConfigFileEntryGo::IsFileNameInsideRoot(const qCTStringRef<qChar>& name)
{
    const u32 length = name.GetLength();
    // An empty name counts as inside, so an entry that is not filled in yet draws no warning;
    // OnGameStart turns it away by its own test.
    if (length == 0)
        return true;
    const qChar* text = name.GetData();
    // A leading separator makes the path absolute or relative to a drive or share, not to the
    // resource root.
    if (text[0] == '\\' || text[0] == '/')
        return false;
    u32 start = 0;
    // The loop runs one step past the last character so that the end of the text closes the final
    // segment as a separator does. For "a/..", start is 2 after the slash, and at i = 4 the
    // segment of length 2 is found to be "..".
    for (u32 i = 0; i <= length; ++i)
    {
        // A colon is refused at any position, which covers drive forms such as "c:file" that have
        // no leading separator.
        if (i < length && text[i] == ':')
            return false;
        if (i == length || text[i] == '\\' || text[i] == '/')
        {
            // Only a segment of exactly two dots is refused, so "..." and "..a" pass. The path is
            // not resolved first: "a/../b" is turned down although it would end up below the root.
            if (i - start == 2 && text[start] == '.' && text[start + 1] == '.')
                return false;
            start = i + 1;
        }
    }
    return true;
}

void qCConfigFileEntryGo::Check(u32 pass, qCCheckReport& report)
{
    qIImmaterialGo::Check(pass, report);
    if (pass != 0 || IsFileNameInsideRoot(m_sFileName))
        return;
    qCTString<qChar> message;
    FileOutsideRootMessage(*this, message);
    report.AddWarning(message, this);
}

void qCConfigFileEntryGo::OnGameStart()
{
    qIImmaterialGo::OnGameStart();
    // Clearing first means that each early return below leaves an empty value instead of the one
    // from an earlier start. A non-empty expected value then compares as different.
    m_sReadValue.Clear();
    if (m_sFileName.IsEmpty() || m_sSection.IsEmpty() || m_sExpectedValue.IsEmpty())
        return;
    if (!IsFileNameInsideRoot(m_sFileName))
    {
        qCTString<qChar> message;
        FileOutsideRootMessage(*this, message);
        qLogWarn("%s", message.CStr());
        return;
    }
    // The name is appended as it stands and cannot begin with a separator at this point, so the
    // one between root and name has to come from GetResourceRoot().
    qCTString<qChar> path(GetResourceRoot());
    path.Append(m_sFileName);
    if (!IsRegularFile(path))
        return;
    qCIniFile ini;
    if (!ini.Open(path))
        return;
    qChar buffer[kReadBufferSize];
    // The stored value changes only when the lookup succeeds; a failed one leaves it cleared.
    if (ini.GetString(CText(m_sSection), CText(m_sEntry), buffer, kReadBufferSize))
        m_sReadValue.Assign(qCTStringRef<qChar>(buffer));
}

// ---------------------------------------------------------------------------------------------
// qCCommandLineArgGo

void qCCommandLineArgGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCCommandLineArgGo;
    FillEnvironmentObject(meta, "Command line argument"_qs);
    RegisterMetaAttribute<C, &C::m_sArgName>(meta, 0x08658A7Du, "m_sArgName"_qs);
    RegisterMetaAttribute<C, &C::m_sArgExpectedValue>(meta, 0x08658A7Eu, "m_sArgExpectedValue"_qs);
    RegisterMetaMethod<C>(meta, 0x08658A7Fu, "Sc_IsInCommandLine"_qs, &C::Sc_IsInCommandLine);
    RegisterMetaMethod<C>(meta, 0x08658A82u, "Sc_IsNotInCommandLine"_qs, &C::Sc_IsNotInCommandLine);
    RegisterMetaMethod<C>(meta, 0x08658A80u, "Sc_HasExpectedValue"_qs, &C::Sc_HasExpectedValue);
    RegisterMetaMethod<C>(meta, 0x08658A81u, "Sc_HasNotExpectedValue"_qs, &C::Sc_HasNotExpectedValue);
}

bool qCCommandLineArgGo::Serialize(qISerializer& s)
{
    return qIImmaterialGo::Serialize(s) && s.SerializeString(m_sArgName, "m_sArgName") &&
           s.SerializeString(m_sArgExpectedValue, "m_sArgExpectedValue");
}

void qCCommandLineArgGo::GetClassLabel(qCTString<qChar>& out) const
{
    if (m_sArgName.IsEmpty())
    {
        qIImmaterialGo::GetClassLabel(out);
        return;
    }
    out = m_sArgName;
    out.Append("="_qs);
    out.Append(m_sArgExpectedValue);
}

void qCCommandLineArgGo::OnGameStart()
{
    qIImmaterialGo::OnGameStart();
    const char* value = FindArgumentValue(qSApplicationArgs::GetInstance(), CText(m_sArgName));
    // The marker separates an absent argument from one that is present with nothing after its
    // name, which would give an empty value. With the name "-map=" and the argument "-map=harbor",
    // the value becomes "harbor".
    m_sArgValue.Assign(qCTStringRef<qChar>(value ? value : kNotFound));
}

bool qCCommandLineArgGo::Sc_IsNotInCommandLine() const
{
    // The answer is meaningful only after OnGameStart has stored a value: until then the text is
    // empty and differs from the marker.
    return m_sArgValue == qCTStringRef<qChar>(kNotFound);
}
