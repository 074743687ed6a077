// The game's own data rules for the scene check: warnings only, none stops the game.
#pragma once

#include "kernel/containers/Vector.h"
#include "platform/Types.h"

class qCBasicHeightMapGo;
class qCCheckReport;
class qCTexture;
class qIGameSceneObject;

// The limits of a height map's layers and generators: point counts and spacings of its heights
// and colour layers, the tiled height mesh's simplification, step and slope limit, the physic
// terrain's point step; one warning per broken rule, naming the layer or generator.
void CheckTkHeightMap(const qCBasicHeightMapGo& map, qCCheckReport& report);

// The size rules of one texture: a power of two (when powerOfTwoRule) and a multiple of 4 for DXT
// compression; one warning per broken rule.
void CheckTkTextureSize(const qCTexture& texture, bool powerOfTwoRule, qCCheckReport& report);
// Every texture of the texture library; the power-of-two rule for ordinary textures, not for
// those of render targets.
void CheckTkTextures(qCCheckReport& report);
// The game's data rules over a scene's objects and the texture library: the data pass (0) only.
void CheckTkSceneData(u32 pass, const qCTVector<qIGameSceneObject*>& objects, qCCheckReport& report);
