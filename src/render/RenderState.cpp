#include "render/RenderState.h"

#include "kernel/system/StartHook.h"
#include "render/RenderModule.h"

namespace
{
// The table holds the default description first, so that a render state made during static
// initialisation finds it; a table freed at shutdown takes it again at its next use.
qCTVector<qSBlendDescription>& Table()
{
    static qCTVector<qSBlendDescription> sTable;
    if (sTable.IsEmpty())
        sTable.Append(qSBlendDescription());
    return sTable;
}

// The table's storage goes back to the memory manager at shutdown.
void BlendStateTableHook(bool start)
{
    if (!start)
        qCBlendStateTable::Free();
}

qSInitHook gBlendStateTableHook(&BlendStateTableHook, 600);
} // namespace

void qCBlendStateTable::Free()
{
    Table().Clear();
}

bool qSBlendDescription::IsBlending() const
{
    for (const qSBlendSlot& slot : m_aSlots)
        if (slot.m_iBlendMode != 0)
            return true;
    return false;
}

u32 qCBlendStateTable::RegisterBlendState(const qSBlendDescription& description)
{
    qCTVector<qSBlendDescription>& table = Table();
    for (u32 i = 0; i < table.GetCount(); ++i)
        if (table[i] == description)
            return i;
    table.Append(description);
    if (qIRenderModule* module = qIRenderModule::GetInstance())
        module->OnBlendStateRegistered(description);
    return table.GetCount() - 1;
}

qSBlendDescription qCBlendStateTable::GetBlendState(u32 index)
{
    const qCTVector<qSBlendDescription>& table = Table();
    return index < table.GetCount() ? table[index] : qSBlendDescription();
}

u32 qCBlendStateTable::GetCount()
{
    return Table().GetCount();
}

u32 qCBlendStateTable::GetDefaultIndex()
{
    (void)Table();
    return 0;
}
