// The debug drawing of a moving entity's path request, shared by the components that follow one.
#pragma once

class qCDetourRequest;
class qCImRenderer;

// Draws request's path when it has one and either the component's own debug flag (own) or the
// world's path-finder flag is on; the environment flag adds the query's surroundings.
void DrawPathRequest(qCImRenderer& renderer, const qCDetourRequest& request, bool own);
