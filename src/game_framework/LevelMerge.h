// The level cook's merged-mesh hook: a slot holding the function that merges a level's static
// meshes while the level is cooked, and what the cook tells it.
#pragma once

#include "kernel/containers/Vector.h"
#include "kernel/files/IniFile.h"
#include "kernel/text/String.h"
#include "resources/ResourceRef.h"

class qCGameLevel;

struct qSLevelCookContext
{
    // The level's source file, as the cook reads it.
    qCTString<> m_sSourcePath;
    // The cook's root folders: the first one found in the source path is taken out of the merged
    // files' folder name.
    qCTVector<qCTString<>> m_vRootFolders;
    // The cooking settings, read in order.
    qCTVector<qCIniFile> m_vIniFiles;
    // When set, every file the merge writes is added to it.
    qCTVector<qCResourceRef>* m_pProducedResources = nullptr;
};

using qFnLevelMergeCallback = void (*)(qCGameLevel& level, qSLevelCookContext& context);

// Empty until the world-building module's start-up fills it.
extern qFnLevelMergeCallback LevelMergeCallback;
