// The stored debug-draw flag states read from the input as an object text file (input starting
// with "//") or an object binary file into a manager that already holds registered flags. A read
// merges by id: the ids stay unique and parallel to the flags, registered flags keep their labels,
// a failed read changes nothing, and what loads writes back a form that reads again the same.
#include "FuzzSupport.h"

#include "render/DebugDrawFlags.h"
#include "serialisation/MemoryStream.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/ObjectText.h"

#include <cstring>

namespace
{
void Register(qCDebugDrawFlagsMgr& flags)
{
    flags.RegisterFlag(qDebugDrawFlagId::WorldOBox, "WorldOBox"_qs, ""_qs);
    flags.RegisterFlag(qDebugDrawFlagId::Detector, "Detector"_qs, ""_qs).m_bActive = true;
    flags.RegisterFlag(7u, "Seven"_qs, "seven.png"_qs);
}

void CheckConsistent(const qCDebugDrawFlagsMgr& flags)
{
    Q_FUZZ_CHECK(flags.m_vIds.GetCount() == flags.m_vFlags.GetCount());
    for (u32 i = 0; i < flags.m_vIds.GetCount(); ++i)
        for (u32 j = i + 1; j < flags.m_vIds.GetCount(); ++j)
            Q_FUZZ_CHECK(flags.m_vIds[i] != flags.m_vIds[j]);
    // The registered flags stay first, labelled.
    Q_FUZZ_CHECK(flags.GetFlagCount() >= 3 && flags.m_vIds[0] == qDebugDrawFlagId::WorldOBox);
    Q_FUZZ_CHECK(flags.FindFlag(7u) && flags.FindFlag(7u)->m_sLabel == "Seven"_qs);
}
} // namespace

Q_FUZZ_START_BEFORE_INPUTS(true)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(true);
    if (size > 0xFFFFFFu)
        return 0;
    qIDebugDrawFlags* program = qIDebugDrawFlags::GetInstance();
    qCDebugDrawFlagsMgr flags;
    Register(flags);
    const bool loaded = FuzzLoadRoot(flags, data, size);
    CheckConsistent(flags);
    if (!loaded)
    {
        // A refused list changes nothing.
        Q_FUZZ_CHECK(flags.GetFlagCount() == 3 && !flags.IsFlagActive(qDebugDrawFlagId::WorldOBox) &&
                     flags.IsFlagActive(qDebugDrawFlagId::Detector));
        qIDebugDrawFlags::SetCurrent(program);
        return 0;
    }

    qCMemoryBinaryStream written;
    {
        qCBinarySaver saver;
        Q_FUZZ_CHECK(saver.Open(written) && saver.SerializeRoot(&flags, "Object"));
    }
    written.Rewind();
    qCDebugDrawFlagsMgr again;
    Register(again);
    {
        qCBinaryLoader loader;
        Q_FUZZ_CHECK(loader.Open(written) && loader.SerializeRoot(&again, "Object"));
    }
    Q_FUZZ_CHECK(again.GetFlagCount() == flags.GetFlagCount());
    for (u32 i = 0; i < flags.GetFlagCount(); ++i)
        Q_FUZZ_CHECK(again.m_vIds[i] == flags.m_vIds[i] &&
                     again.m_vFlags[i].m_bActive == flags.m_vFlags[i].m_bActive);
    qIDebugDrawFlags::SetCurrent(program);
    return 0;
}
