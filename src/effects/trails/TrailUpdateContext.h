// What a trail effect hands its emitters, effectors and renderers for a start or a frame: built on
// the stack, passed by reference.
#pragma once

class qCMatrix4;
class qCTrailGraphic3dObject;
class qIGameScene;

struct qSTrailUpdateContext
{
    // Passed through untouched (null until the effect has one).
    qIGameScene* m_pScene = nullptr;
    qCTrailGraphic3dObject* m_pGraphic = nullptr;
    // Emitter space to simulation space.
    const qCMatrix4* m_pSimulationMatrix = nullptr;
};
