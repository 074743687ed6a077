// The sample resource roots a program sample runs from, made in the build folder: copies of the
// data folder's roots (files newer than their copies only) without the data root's levels and
// their cooked copies, to which the sample writes its own levels.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

#include "platform/Types.h"

class qC2dElementDesc;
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
// Writes the RGBA picture as a PNG file (its folder made first); false when it cannot.
bool WriteSamplePng(const std::filesystem::path& file, const std::vector<u8>& rgba, u32 width, u32 height);
// Writes a level of one UI screen named key, its root element filled by fill, as
// "<archive>\<file>" in root (WriteSampleRootLevel under key, in the "Ui" folder).
bool WriteSampleScreen(const std::filesystem::path& root, const char* archive, const char* file, const char* key,
                       const char* levelKey, const char* tool, const std::function<void(qC2dElementDesc&)>& fill);
