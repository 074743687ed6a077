/*
 * Keeps two lists of pointers to entity settings, stores them with the game event and respawn
 * delay, and binds them only while the object is in a scene. Loading may replace the lists with
 * ones of another length, so entering the scene pads them again before binding. Leaving undoes the
 * entry steps, after the exit listeners have run. The getters follow the bound pointers and give
 * null where nothing is bound.
 */
#include "game/core/TkInGameSettingsGo.h"

#include "game/core/TkGameScene.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

namespace
{
void FillInGameSettings(qIMetaClass* meta)
{
    // The cast is unchecked, so this callback may be registered only for a class whose meta object
    // is a qCMetaClass.
    auto* cls = static_cast<qCMetaClass*>(meta);
    cls->SetLabel("Tiklins InGame settings"_qs);
    cls->SetVersion(qCTkInGameSettingsGo::kVersionMajor, qCTkInGameSettingsGo::kVersionMinor);
}
} // namespace

qCTkInGameSettingsGo::qCTkInGameSettingsGo()
{
    Grow(m_vCharacterSettings, kCharacterCount);
    Grow(m_vColourSettings, kColourCount);
}

qCTkInGameSettingsGo::~qCTkInGameSettingsGo() = default;

void qCTkInGameSettingsGo::Grow(Pointers& pointers, u32 count)
{
    // Only adds, never trims: a loaded list of 18 characters gets two empty pointers, one of 25
    // keeps all 25.
    while (pointers.size() < count)
        pointers.push_back(std::make_unique<Pointer>(this, 3));
}

bool qCTkInGameSettingsGo::SerializePointers(qISerializer& s, Pointers& pointers)
{
    u32 count = u32(pointers.size());
    if (!s.SerializeUInt(count, s.IsSaving() ? "Vector.Length" : ""))
        return false;
    if (s.IsSaving())
    {
        for (auto& pointer : pointers)
            if (!pointer->Serialize(s))
                return false;
        return true;
    }
    // The limit is tested before the loop, so an absurd stored count is refused without reading an
    // element.
    if (count > kSerializeVectorMaxCount)
        return false;
    // Elements are made as they are read: a count the input cannot hold fails at its end.
    Pointers read;
    for (u32 i = 0; i < count; ++i)
    {
        read.push_back(std::make_unique<Pointer>(this, 3));
        if (!read.back()->Serialize(s))
            return false;
    }
    // The new list replaces the old one only after every element was read; a failed load leaves
    // the old pointers in place.
    pointers = std::move(read);
    return true;
}

bool qCTkInGameSettingsGo::Serialize(qISerializer& s)
{
    if (!qCGameObject::Serialize(s))
        return false;
    const bool saving = s.IsSaving();
    // Written at the meta class's version, which a test may lower to write older files.
    const u32 minor = saving ? GetStaticMetaClass()->GetVersion().m_u16Minor : s.GetClassVersion(kTypeId).m_uMinor;
    if (!SerializePointers(s, m_vCharacterSettings))
        return false;
    if (minor >= 1 && !s.SerializeObject(m_oGameEvent, nullptr))
        return false;
    if (minor >= 2 && !s.SerializeFloat(m_fRespawnDelay, nullptr))
        return false;
    // Fields newer than the file keep their values: on a fresh object, a minor 1 file leaves the
    // respawn delay at 3 seconds and the nine colour pointers empty.
    if (minor < 3)
        return true;
    return SerializePointers(s, m_vColourSettings);
}

void qCTkInGameSettingsGo::OnEnterScene()
{
    qIImmaterialGo::OnEnterScene();
    Grow(m_vCharacterSettings, kCharacterCount);
    Grow(m_vColourSettings, kColourCount);
    // Bound while in the scene: the getters read the targets as they are.
    for (Pointers* pointers : {&m_vCharacterSettings, &m_vColourSettings})
        for (auto& pointer : *pointers)
        {
            pointer->SetOwner(this);
            pointer->Get(GoPtrReason_Other);
        }
    m_oGameEvent.Load();
    if (auto* scene = dynamic_cast<qCTkGameScene*>(GetScene()))
        scene->SetInGameSettings(this);
}

void qCTkInGameSettingsGo::OnSceneChanged()
{
    qIImmaterialGo::OnSceneChanged();
    // A body whose level left the scene is gone: the pointers look their targets up again, so
    // none keeps a deleted object.
    for (Pointers* pointers : {&m_vCharacterSettings, &m_vColourSettings})
        for (auto& pointer : *pointers)
            pointer->_Reresolve();
}

void qCTkInGameSettingsGo::OnExitScene()
{
    // The listeners run first, while the event is loaded and the pointers are still bound.
    m_oExitListeners.Invoke(this);
    m_oGameEvent.Unload();
    // Another settings object may have registered since; its registration must not be cleared
    // here.
    if (auto* scene = dynamic_cast<qCTkGameScene*>(GetScene()); scene && scene->GetInGameSettings() == this)
        scene->SetInGameSettings(nullptr);
    for (Pointers* pointers : {&m_vCharacterSettings, &m_vColourSettings})
        for (auto& pointer : *pointers)
            pointer->Unresolve();
    qIImmaterialGo::OnExitScene();
}

qCEntitySettings* qCTkInGameSettingsGo::SettingsOf(const Pointers& pointers, u32 index)
{
    if (index >= pointers.size())
        return nullptr;
    // An unbound pointer has a null target, which dynamic_cast passes on as null, as it does for a
    // target of another class.
    auto* target = dynamic_cast<qCEntitySettingsGo*>(pointers[index]->GetTarget());
    return target ? &target->GetSettings() : nullptr;
}

qCEntitySettings* qCTkInGameSettingsGo::GetCharacterSettings(u32 index) const
{
    return SettingsOf(m_vCharacterSettings, index);
}

qCEntitySettings* qCTkInGameSettingsGo::GetColourSettings(u32 index) const
{
    return SettingsOf(m_vColourSettings, index);
}

Q_META_CLASS_REGISTER(qCTkInGameSettingsGo, qIImmaterialGo, MetaClassOption_NoCopy, &FillInGameSettings)
