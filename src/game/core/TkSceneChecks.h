// The game's own data rules for the scene check: warnings only, none stops the game.
#pragma once

#include "platform/Types.h"

class qCCheckReport;
class qCTexture;

// The size rules of one texture: a power of two (when powerOfTwoRule) and a multiple of 4 for DXT
// compression; one warning per broken rule.
void CheckTkTextureSize(const qCTexture& texture, bool powerOfTwoRule, qCCheckReport& report);
// Every texture of the texture library; the power-of-two rule for ordinary textures, not for
// those of render targets.
void CheckTkTextures(qCCheckReport& report);
