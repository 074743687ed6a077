#include "render/RenderState.h"

#include "render/RenderModule.h"

namespace
{
// The table holds the default description first, so that a render state made during static
// initialisation finds it.
qCTVector<qSBlendDescription>& Table()
{
    static qCTVector<qSBlendDescription> sTable = [] {
        qCTVector<qSBlendDescription> table;
        table.Append(qSBlendDescription());
        return table;
    }();
    return sTable;
}
} // namespace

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
