/*
 * Passes the import switches through the serializer as one run without names, so the order of the
 * array is the file format.
 */
#include "render/MeshImportSettings.h"

#include "kernel/serialize/Serializer.h"

bool SerializeMeshImportSettings(qISerializer& s, qSMeshImportSettings& settings)
{
    u32 unused = 0;
    if (!s.SerializeUInt(unused, nullptr))
        return false;
    bool* const switches[] = {&settings.GenNormalsIfNormalError, &settings.IgnoreNormalError, &settings.ImportUv2,
                              &settings.NeedTbn,                 &settings.UsePivotAsCenter,  &settings.UseBinormalAsIs,
                              &settings.ScaleCompensate,         &settings.WeldCoincident,    &settings.ImportUnskinnedBones};
    // The first failure ends the run and leaves the later switches as they were.
    for (bool* value : switches)
        if (!s.SerializeBool(*value, nullptr))
            return false;
    return true;
}
