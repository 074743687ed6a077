/*
 * Keeps one build record for the whole process, which the setters fill, the getters expose by
 * reference and the Append functions turn into text. A hook empties its strings in the stop pass,
 * so text built after that lacks the branch and the label.
 */
#include "kernel/system/BuildInfo.h"

#include "kernel/system/StartHook.h"
#include "kernel/text/ValueWriters.h"

namespace
{
struct qSBuildInfo
{
    // "Dev" until the engine's settings or the build information file name a branch.
    qCTString<qChar> m_sBranch = "Dev"_qs;
    // Signed, as the build information file gives them ("%d"): a negative number shows as one.
    i32 m_iBuild = 0;
    qCTString<qChar> m_sLabel;
    i32 m_iLabelBuild = 0;
};
qSBuildInfo& Build()
{
    // Made on first use, so a static initialiser in another file can already set or read it.
    static qSBuildInfo s_Info;
    return s_Info;
}
} // namespace

void AppendBuildText(qCTString<qChar>& out)
{
    const qSBuildInfo& info = Build();
    AppendBuildVersion(out);
    out.Append(" "_qs);
    out.Append(" Master"_qs);
    // The label's number is shown only together with a label: label "Nightly" with number 12 gives
    // "Dev.0  Master Nightly 12".
    if (!info.m_sLabel.IsEmpty())
    {
        out.AppendChar(' ');
        out.Append(info.m_sLabel);
        out.AppendChar(' ');
        AppendNumber(out, info.m_iLabelBuild);
    }
}

void AppendBuildVersion(qCTString<qChar>& out)
{
    const qSBuildInfo& info = Build();
    out.Append(info.m_sBranch);
    out.AppendChar('.');
    AppendNumber(out, info.m_iBuild);
}

void SetBuildBranch(const qCTStringRef<qChar>& name)
{
    Build().m_sBranch = name;
}

void SetBuildNumber(i32 build)
{
    Build().m_iBuild = build;
}

void SetBuildLabel(const qCTStringRef<qChar>& label, i32 labelBuild)
{
    Build().m_sLabel = label;
    Build().m_iLabelBuild = labelBuild;
}

const qCTString<qChar>& GetBuildJobName()
{
    return Build().m_sLabel;
}

i32 GetBuildJobNumber()
{
    return Build().m_iLabelBuild;
}

// Returns the branch, so SetBuildBranch changes it and SetBuildLabel does not; the text given to
// SetBuildLabel comes back from GetBuildJobName.
const qCTString<qChar>& GetBuildLabel()
{
    return Build().m_sBranch;
}

i32 GetBuildCodeVersion()
{
    return Build().m_iBuild;
}

void ReleaseBuildStrings()
{
    // The numbers stay: with build 7, AppendBuildVersion gives ".7" from here on. References
    // handed out earlier stay valid and now read as empty.
    Build().m_sBranch.Clear();
    Build().m_sLabel.Clear();
}

namespace
{
void ReleaseBuildStringsHook(bool start)
{
    if (!start)
        ReleaseBuildStrings();
}
qSInitHook gReleaseBuildStringsHook(&ReleaseBuildStringsHook, 9999);
} // namespace
