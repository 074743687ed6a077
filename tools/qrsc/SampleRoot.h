// The sample resource roots a program sample runs from, made in the build folder: copies of the
// data folder's roots (files newer than their copies only) without the data root's levels and
// their cooked copies, to which the sample writes its own levels.
#pragma once

#include <filesystem>

class qCGameLevel;

constexpr const char* kSampleRoots[] = {"TiklinsResources", "CommonResources"};

// The meta classes the level writers need.
void StartSampleMeta();
// Copies every root of data into out; false (reported under tool's name) on an error.
bool CopySampleRoots(const std::filesystem::path& data, const std::filesystem::path& out, const char* tool);
// Writes level as "<archive>\<name>" in root, its identifier made from key, unless the file
// already holds the same text.
bool WriteSampleRootLevel(const std::filesystem::path& root, const char* archive, const char* name, qCGameLevel& level,
                          const char* key, const char* shortId, const char* editorFolder, const char* tool);
