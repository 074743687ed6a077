/*
 * Carries scene and game notifications down a tree of atoms and keeps older files of these classes
 * loadable. A composite changes its own state before telling its children on the way in, and after
 * them on the way out, so children can rely on the parent's flags during either call.
 */
#include "game_objects/GameAtom.h"

#include "game_framework/GameCall.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillGameAtom(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(qIGameAtom::kVersionMajor, qIGameAtom::kVersionMinor);
}
} // namespace

Q_META_CLASS_REGISTER(qIGameAtom, qISynchronizable, MetaClassOption_Abstract, &FillGameAtom)
Q_META_CLASS_REGISTER(qIGameComposite, qIGameAtom, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qIGameLeaf, qIGameAtom, MetaClassOption_Abstract, nullptr)

void RenameFileClass(qSClassInfoUpgrade& record, const qCTStringRef<qChar>& name, u32 skip)
{
    // The name is replaced in any case; the id changes only when a class of that name is
    // registered, and otherwise keeps its earlier value.
    record.m_sFileName.Assign(name);
    if (const qIMetaClass* meta = FindMetaClassByName(record.m_sFileName.CStr(), false))
        record.m_uFileId = meta->GetTypeId();
    // Added to the count, not assigned, so skips already recorded there remain.
    if (record.m_pSkipCount)
        *record.m_pSkipCount += skip;
}

qIGameAtom* qCGameCallSignal::GetOwnerAtom() const
{
    // Gives null when the owner is null or is not an atom.
    return dynamic_cast<qIGameAtom*>(m_pOwner);
}

bool qIGameAtom::Serialize(qISerializer& s)
{
    if (s.IsSaving() || s.GetClassVersion(kTypeId).m_uMinor >= 1)
        return qISynchronizable::Serialize(s);
    // A file of version 1.0 has no such data, so reading nothing counts as success.
    return true;
}

bool qIGameAtom::UpgradeClassInfo(qSClassInfoUpgrade& record)
{
    const qIMetaClass* synchronizable = qISynchronizable::GetStaticMetaClass();
    // The readiness test comes first, because the replacement reads the class's name.
    if (IsMetaClassReady(synchronizable) &&
        ReplaceLoadedClass(record, qCTString<qChar>("qISerializable"_qs), synchronizable->GetName(), false))
        return true;
    return qISynchronizable::UpgradeClassInfo(record);
}

void qIGameAtom::OnEnterScene()
{
    m_bInScene = true;
    _BuildSyncFields();
}

void qIGameAtom::Check(u32, qCCheckReport&)
{
}

qIGameComposite::~qIGameComposite()
{
    RemoveAllAtoms();
}

bool qIGameComposite::AddAtom(qIGameAtom* atom)
{
    return atom && m_oAtoms.PushFront(atom);
}

bool qIGameComposite::RemoveAtom(qIGameAtom* atom)
{
    return atom && m_oAtoms.Remove(atom);
}

void qIGameComposite::OnEnterScene()
{
    qIGameAtom::OnEnterScene();
    ForEachAtom([](qIGameAtom* atom) { atom->OnEnterScene(); });
}

void qIGameComposite::OnSceneChanged()
{
    // No base call is needed here, nor in OnGameReset: the base versions are empty.
    ForEachAtom([](qIGameAtom* atom) { atom->OnSceneChanged(); });
}

void qIGameComposite::OnExitScene()
{
    ForEachAtom([](qIGameAtom* atom) { atom->OnExitScene(); });
    qIGameAtom::OnExitScene();
}

void qIGameComposite::OnGameStart()
{
    qIGameAtom::OnGameStart();
    ForEachAtom([](qIGameAtom* atom) { atom->OnGameStart(); });
}

void qIGameComposite::OnGameStop()
{
    ForEachAtom([](qIGameAtom* atom) { atom->OnGameStop(); });
    qIGameAtom::OnGameStop();
}

void qIGameComposite::OnGameReset()
{
    ForEachAtom([](qIGameAtom* atom) { atom->OnGameReset(); });
}
