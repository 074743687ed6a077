// Build identification: the branch, build number and optional label the program shows.
#pragma once

#include "kernel/text/String.h"

// "Dev.0  Master" at start: the branch (when set), ".", the build number, " ", " Master", then
// " <label> <label build>" when a label is set.
void AppendBuildText(qCTString<qChar>& out);
// The branch, "." and the build number.
void AppendBuildVersion(qCTString<qChar>& out);
void SetBuildBranch(const qCTStringRef<qChar>& name);
void SetBuildNumber(i32 build);
void SetBuildLabel(const qCTStringRef<qChar>& label, i32 labelBuild);

// The same record as the build information file: the branch is the build label, the build number
// the code version, the label the job name and the label's build number the job number.
const qCTString<qChar>& GetBuildJobName();
i32 GetBuildJobNumber();
const qCTString<qChar>& GetBuildLabel();
i32 GetBuildCodeVersion();
// Releases the job name and the label, leaving both empty; the stop pass of the program does it.
void ReleaseBuildStrings();
