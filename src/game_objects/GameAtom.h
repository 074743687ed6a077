// Game atoms: everything that lives in a game scene and follows its life. An atom enters and
// leaves the scene, hears when the scene's levels change, checks its data, starts, stops and
// resets with the game and may be updated every frame; the base keeps two flags (in scene,
// playing). A composite owns a list of child atoms and passes every notification on to them,
// newest child first; a leaf knows the object that owns it.
#pragma once

#include "app/Scheduler.h"
#include "kernel/containers/NodeList.h"
#include "serialisation/Synchronizable.h"

class qCCheckReport;

// Upgrade rules of the game classes: the file class becomes name (with its registered type id)
// and the loader passes over skip more classes of the chain.
void RenameFileClass(qSClassInfoUpgrade& record, const qCTStringRef<qChar>& name, u32 skip);

class qIGameAtom : public qISynchronizable, public qCTTinyNode<qIGameAtom>
{
    Q_META_CLASS(qIGameAtom, 0x0000B174u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qIGameAtom() = default;
    // Atoms are not copyable (nor through reflection).
    qIGameAtom(const qIGameAtom&) = delete;
    qIGameAtom& operator=(const qIGameAtom&) = delete;
    ~qIGameAtom() override = default;

    // The synchronisable part, when writing or when the file recorded this class at 1.1 or later;
    // older files hold nothing of it.
    bool Serialize(qISerializer& s) override;
    // A file that recorded "qISerializable" where the synchronisable base is expected is read as
    // that base at 1.0; otherwise the rule of qISerializable.
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;

    // The object that owns the atom: none here (leaves answer theirs).
    virtual void* GetOwner() const { return nullptr; }
    virtual void SetOwner(void*) {}
    virtual void ClearOwner() {}

    // Sets the in-scene flag, then builds the synchronisation fields.
    virtual void OnEnterScene();
    virtual void OnSceneChanged() {}
    virtual void OnExitScene() { m_bInScene = false; }
    // pass 0 checks data, pass 2 comes before a state save.
    virtual void Check(u32 pass, qCCheckReport& report);
    virtual void OnGameStart() { m_bPlaying = true; }
    virtual void OnGameStop() { m_bPlaying = false; }
    virtual void OnGameReset() {}
    virtual void GameUpdate(const qSTime&) {}
    virtual bool HasGameUpdate() const { return false; }

    bool IsInScene() const { return m_bInScene; }
    bool IsPlaying() const { return m_bPlaying; }
    // In a composite's child list.
    bool IsInAtomList() const { return qCTTinyNode<qIGameAtom>::IsLinked(); }

protected:
    void SetInScene(bool inScene) { m_bInScene = inScene; }
    void SetPlaying(bool playing) { m_bPlaying = playing; }

private:
    bool m_bInScene = false;
    bool m_bPlaying = false;
};

class qIGameComposite : public qIGameAtom
{
    Q_META_CLASS(qIGameComposite, 0x0000B173u)

public:
    qIGameComposite() = default;
    // Lets every child go (each marked unlinked).
    ~qIGameComposite() override;

    // Links an unlinked atom at the front of the list; false (nothing done) for a null atom or
    // one in a list already.
    bool AddAtom(qIGameAtom* atom);
    // Unlinks the atom, marking it unlinked; false when it is not in this list.
    bool RemoveAtom(qIGameAtom* atom);
    // Marks every child unlinked and empties the list.
    void RemoveAllAtoms() { m_oAtoms.Clear(); }
    // The newest child, then GetNext of each.
    qIGameAtom* GetFirstAtom() const { return m_oAtoms.GetFirst(); }
    u32 GetAtomCount() const { return m_oAtoms.GetCount(); }

    // The composite is in the scene and playing before its children, and stops being so after them.
    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;
    void OnGameStart() override;
    void OnGameStop() override;
    void OnGameReset() override;

protected:
    // Calls member on every child, newest first; a child may leave the list meanwhile.
    template <class F>
    void ForEachAtom(F&& call)
    {
        for (qIGameAtom* atom = m_oAtoms.GetFirst(); atom;)
        {
            qIGameAtom* next = atom->qCTTinyNode<qIGameAtom>::GetNext();
            call(atom);
            atom = next;
        }
    }

private:
    qCTTinyNodeList<qIGameAtom> m_oAtoms;
};

class qIGameLeaf : public qIGameAtom
{
    Q_META_CLASS(qIGameLeaf, 0x0000B17Eu)

public:
    qIGameLeaf() = default;
    explicit qIGameLeaf(void* owner) : m_pOwner(owner) {}

    void* GetOwner() const override { return m_pOwner; }
    void SetOwner(void* owner) override { m_pOwner = owner; }
    void ClearOwner() override { m_pOwner = nullptr; }

private:
    void* m_pOwner = nullptr; // not owned
};
