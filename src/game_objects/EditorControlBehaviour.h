// What an editor host offers the engine's tools over the objects it edits: the selection. The
// program itself has no editor host; tools call the behaviour only when one is attached.
#pragma once

#include "kernel/containers/Vector.h"

class qCGameObject;

class qIEditorControlBehaviour
{
public:
    virtual ~qIEditorControlBehaviour() = default;

    // The selection becomes exactly these objects.
    virtual void SetSelection(const qCTVector<qCGameObject*>& objects) = 0;
    // Selects one object.
    virtual void Select(qCGameObject* object) = 0;
    virtual bool IsSelected(const qCGameObject* object) const = 0;
    // Told before a tool walks the selection object by object.
    virtual void BeginSelectionWalk() {}
};

// The attached behaviour; null when none.
qIEditorControlBehaviour* GetEditorControlBehaviour();
void SetEditorControlBehaviour(qIEditorControlBehaviour* behaviour);
