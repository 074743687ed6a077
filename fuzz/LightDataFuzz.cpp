// Light data read from the input: the first byte picks a class among the light components, the
// light objects, the engine light, its save state, the entity lights, the 3D node and graphic
// object settings, the geometry component, the static mesh, the two cascade records and the
// cascaded shadow controller settings; the rest is an object text file (starting with "//") or an
// object binary file of it. What reads is written, read again and compared.
#include "FuzzSupport.h"

#include "entity/EntityCpnt3dNode.h"
#include "entity/graphics/EntityCpnt3dGraphicObjectSettings.h"
#include "entity/graphics/EntityCpntLight.h"
#include "entity/graphics/EntityCpntShadowController.h"
#include "game_objects/BaseLightGo.h"
#include "game_objects/GoCptGeometry.h"
#include "resources/Library.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectText.h"
#include "world/StaticMeshGo.h"

#include <cstring>

namespace
{
template <class T>
void RunLightData(const uint8_t* data, size_t size)
{
    T object;
    if (!FuzzLoadRoot(object, data, size))
        return;
    T fromText, fromBinary;
    FuzzCheckSavesAreStable(object, fromText, fromBinary);
}
} // namespace

Q_FUZZ_START_BEFORE_INPUTS(true)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    if (size < 1 || size > 0xFFFFFFu)
        return 0;
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    switch (data[0] % 22)
    {
    case 0: RunLightData<qCGoCptOmniLight>(body, length); break;
    case 1: RunLightData<qCGoCptSpotLight>(body, length); break;
    case 2: RunLightData<qCGoCptDirectionnalLight>(body, length); break;
    case 3: RunLightData<qCGoCptAmbientLight>(body, length); break;
    case 4: RunLightData<qCOmniLightGo>(body, length); break;
    case 5: RunLightData<qCSpotLightGo>(body, length); break;
    case 6: RunLightData<qCDirectionnalLightGo>(body, length); break;
    case 7: RunLightData<qCAmbientLightGo>(body, length); break;
    case 8: RunLightData<qCLightGo>(body, length); break;
    case 9: RunLightData<qCGoStateBaseLight>(body, length); break;
    case 10: RunLightData<qCEntityCpntOmniLightSettings>(body, length); break;
    case 11: RunLightData<qCEntityCpntAmbientLightSettings>(body, length); break;
    case 12: RunLightData<qCEntityCpnt3dNodeSettings>(body, length); break;
    case 13: RunLightData<qCGoCptGeometry>(body, length); break;
    case 14: RunLightData<qCStaticMeshGO>(body, length); break;
    case 15: RunLightData<qCPerformanceCascadeInfo>(body, length); break;
    case 16: RunLightData<qCEntityCpntCascadedShadowControllerSettings>(body, length); break;
    case 17: RunLightData<qCEntityCpntSpotLightSettings>(body, length); break;
    case 18: RunLightData<qCEntityCpntDirectionalLightSettings>(body, length); break;
    case 19: RunLightData<qCEntityCpnt3dGraphicObjectSettings>(body, length); break;
    case 20: RunLightData<qCEntityCpntPointLightSettings>(body, length); break;
    default: RunLightData<qCCascadeInfo>(body, length); break;
    }
    DeleteUnusedResourcesOfAllLibraries();
    return 0;
}
