// The build information file "qBuild.nfo": the build label, job name, job number and code version
// shown in the version text. Read once at start-up, beside the executable first, then in the
// resource root. The values live in the kernel's build record.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"

// Of a longer line only its first characters are read.
inline constexpr u32 kBuildInfoMaxLine = 256;

// Applies the lines of a qBuild.nfo text (CR LF or LF): "Q_BUILD_LABEL <text>",
// "Q_BUILD_JOB_NAME <text>", "Q_BUILD_JOB_NUMBER <int>", "Q_BUILD_CODE_VERSION <int>"; later lines
// win, other lines are ignored. Lines with a null byte and numbers that do not read are skipped;
// the number skipped is the result. fileName names the file in the warning.
u32 ApplyBuildInfoText(const u8* data, u64 size, const qCTStringRef<>& fileName);
// Reads one file; false when it cannot be read.
bool ReadBuildInfoFile(const qCTStringRef<>& path);
// The file beside the executable, else the one in the resource root (when the root is set);
// false, nothing changed, when neither exists.
bool ReadBuildInfo();
// label + "." + code version + "  Master", then " " + job name + " " + job number when the job
// name is set.
void FormatBuildVersion(qCTString<>& out);

void SetBuildJobNumber(i32 number);
void SetBuildCodeVersion(i32 version);
void SetBuildJobName(const qCTStringRef<>& name);
void SetBuildLabelText(const qCTStringRef<>& label);
