// The physics module: the process-wide entry that makes each game scene's physics context and
// turns collision meshes' 3D shape lists into library shapes. One implementation registers itself.
#pragma once

#include "app/EngineModule.h"

class qIPhysicSceneContext;
class qC3dShapeList;
struct qSPhysicShapeSet;

class qIPhysicModule : public qIEngineModule
{
public:
    // The newest module is the current one; destroying it clears the pointer.
    qIPhysicModule() { s_pCurrent = this; }
    ~qIPhysicModule() override
    {
        if (s_pCurrent == this)
            s_pCurrent = nullptr;
    }

    static qIPhysicModule* GetCurrent() { return s_pCurrent; }

    virtual qIPhysicSceneContext* CreateSceneContext() = 0;
    virtual void DestroySceneContext(qIPhysicSceneContext* context) = 0;
    virtual bool CreateShapeSet(const qC3dShapeList& shapes, qSPhysicShapeSet** out) = 0;
    virtual bool DestroyShapeSet(qSPhysicShapeSet* set) = 0;

private:
    static inline qIPhysicModule* s_pCurrent = nullptr;
};
