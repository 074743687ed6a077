/*
 * Starts programs and hands documents to the desktop, after turning engine paths into POSIX paths
 * and argument texts into lists. ShellOpen, and RunOrOpenDocument without run, start something and
 * do not wait; with run, RunOrOpenDocument waits in RunPlatformProcess and hands back exit code
 * and output. The headless test stands in ShellOpen and ShowInExplorer only, so running a program
 * for its output does not depend on a desktop.
 */
#include "kernel/files/DocumentOpening.h"

#include <string>
#include <vector>

#include "kernel/system/Process.h"
#include "kernel/files/File.h"
#include "kernel/files/Path.h"
#include "platform/ProcessRunner.h"

namespace
{
std::string ToText(const qCTStringRef<qChar>& text)
{
    return std::string(text.GetData(), text.GetLength());
}
} // namespace

// Walks the text once with two flags: quoted keeps blanks as part of the argument, inArgument says
// there is something to append. A quote sets inArgument by itself, so "" yields an empty argument,
// and quotes inside a word join up: a"b c"d e gives ab cd and e. A quote without a partner groups
// to the end of the text. Results are appended to out, which is not cleared first.
void SplitArguments(const qCTStringRef<qChar>& text, qCTVector<qCTString<qChar>>& out)
{
    qCTString<qChar> current;
    bool inArgument = false;
    bool quoted = false;
    for (u32 i = 0; i < text.GetLength(); ++i)
    {
        const qChar c = text[i];
        if (c == '"')
        {
            quoted = !quoted;
            inArgument = true;
        }
        else if (!quoted && (c == ' ' || c == '\t'))
        {
            if (inArgument)
                out.Append(current);
            current.Clear();
            inArgument = false;
        }
        else
        {
            current.AppendChar(c);
            inArgument = true;
        }
    }
    if (inArgument)
        out.Append(current);
}

bool ShellOpen(const qCTString<qChar>& path, const char* arguments)
{
    if (IsHeadless() || path.IsEmpty())
        return false;
    const qCTString<qChar> folder = GetFolder(path);
    const std::string workingFolder = folder.IsEmpty() ? std::string() : ToPosixPath(folder);
    const std::string file = ToPosixPath(path);
    // A program is started from an argument list, never a command line; a document goes to the
    // desktop's opener alone, which takes no further arguments.
    if (!IsPlatformProgramFile(file.c_str()))
        return StartPlatformProcess({"xdg-open", file}, workingFolder.c_str());
    std::vector<std::string> argv{file};
    qCTVector<qCTString<qChar>> split;
    if (arguments)
        SplitArguments(qCTStringRef<qChar>(arguments), split);
    for (const qCTString<qChar>& argument : split)
        argv.push_back(ToText(argument));
    return StartPlatformProcess(argv, workingFolder.c_str());
}

bool RunOrOpenDocument(const qCTStringRef<qChar>& file, const qCTStringRef<qChar>& arguments, bool run,
                       const qCTStringRef<qChar>& workingFolder, i64 timeLimitMicroseconds, i32* outExitCode,
                       qCTString<qChar>* outStdout, qCTString<qChar>* outStderr)
{
    if (file.IsEmpty())
        return false;
    if (!run)
    {
        const std::string text = ToText(arguments);
        return ShellOpen(qCTString<qChar>(file), text.c_str());
    }
    const qCTString<qChar> fileFolder = GetFolder(file);
    std::vector<std::string> argv{ToPosixPath(file)};
    qCTVector<qCTString<qChar>> split;
    SplitArguments(arguments, split);
    for (const qCTString<qChar>& argument : split)
        argv.push_back(ToText(argument));
    const qCTStringRef<qChar> folderRef = workingFolder.IsEmpty() ? qCTStringRef<qChar>(fileFolder) : workingFolder;
    const std::string folder = folderRef.IsEmpty() ? std::string() : ToPosixPath(folderRef);
    // Starts at -1, so that a run which sets no exit code cannot count as a success.
    i32 exitCode = -1;
    std::string out;
    std::string err;
    const bool ran = RunPlatformProcess(argv, folder.c_str(), timeLimitMicroseconds, exitCode, out, err);
    // The results go out even when the run failed, so the caller can still show what the program
    // wrote.
    if (outExitCode)
        *outExitCode = exitCode;
    if (outStdout)
        outStdout->Assign(qCTStringRef<qChar>(out.data(), u32(out.size())));
    if (outStderr)
        outStderr->Assign(qCTStringRef<qChar>(err.data(), u32(err.size())));
    return ran && exitCode == 0;
}

bool ShowInExplorer(const qCTStringRef<qChar>& path)
{
    if (IsHeadless() || path.IsEmpty())
        return false;
    const qCTString<qChar> folder = GetFolder(path);
    // A bare file name has no folder part; the current folder is shown then.
    return StartPlatformProcess({"xdg-open", folder.IsEmpty() ? std::string(".") : ToPosixPath(folder)}, nullptr);
}
