// How a model was imported into a geometry: nine switches that geometry files carry. Nothing in
// the program acts on them; a geometry writes the defaults and drops what it reads.
#pragma once

#include "platform/Types.h"

class qISerializer;

struct qSMeshImportSettings
{
    bool GenNormalsIfNormalError = false;
    bool IgnoreNormalError = false;
    bool ImportUv2 = true;
    bool NeedTbn = true;
    bool UsePivotAsCenter = false;
    bool UseBinormalAsIs = false;
    bool ScaleCompensate = true;
    bool WeldCoincident = true;
    bool ImportUnskinnedBones = true;

    friend bool operator==(const qSMeshImportSettings&, const qSMeshImportSettings&) = default;
};

// A u32 (written 0, ignored when read), then the nine switches in declared order, unlabelled.
bool SerializeMeshImportSettings(qISerializer& s, qSMeshImportSettings& settings);
