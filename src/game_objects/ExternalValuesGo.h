// The external values object: member values kept for another game object (its target) outside
// that object, which tools apply to it on request. The values may inherit from the value sets of
// other external values objects (its parents) for the members they do not set themselves.
#pragma once

#include "game_objects/GameObject.h"
#include "meta/GoPtrMetaClass.h"
#include "serialisation/ExternalValue.h"

class qCExternalValuesGo;

// Parent pointers answer to their external values object, which keeps no reference to any of them:
// a vector may move them as bytes.
template <>
struct qSIsRelocatable<qCTGoPtrImpl<qCExternalValuesGo>> : std::true_type
{
};

class qCExternalValuesGo : public qIImmaterialGo
{
    Q_META_CLASS(qCExternalValuesGo, 0x08658A8Du)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;
    // Owner-bound, so that the parents can be copied (reflection reads and writes them as a vector).
    using ParentPtr = qCTGoPtrImpl<qCExternalValuesGo>;
    using Parents = qCTVector<ParentPtr>;

    qCExternalValuesGo() = default;
    qCExternalValuesGo(const qCExternalValuesGo&) = delete;
    qCExternalValuesGo& operator=(const qCExternalValuesGo&) = delete;

    // The game-object part, the value set, the target path, then the parents (absent from files of
    // class version 1.0).
    bool Serialize(qISerializer& s) override;
    // The target and the parents are looked up (owner told); OnSceneChanged looks them up again;
    // OnExitScene drops them.
    void OnEnterScene() override;
    void OnSceneChanged() override;
    void OnExitScene() override;

    const qCTGoPtr<qCGameObject>& GetTargetPtr() const { return m_oTargetPtr; }
    // Takes the path of target; when a target is then held, the values become values for its class.
    void _Ui_SetTargetPtr(const qCTGoPtr<qCGameObject>& target);
    // The class of the held target (qCNullClass without one): its name, and its label (the name
    // when it has none).
    qCTString<qChar> GetTargetClassName() const;
    qCTString<qChar> GetTargetClassLabel() const;
    const Parents& _Ui_GetParents() const { return m_vParents; }
    // The parents become the paths of parents (a repeated path kept once, the first time), bound
    // to this object; then the inherited sets are rebuilt from them.
    void _Ui_SetParents(Parents parents);
    // Appends a parent with an empty path.
    void AddParent();
    // The inherited sets: the value sets of the held parents whose class is the values' class or
    // one of its bases, in order. Only setting the parents rebuilds them.
    void _RebuildParentSets();
    // Writes the values (own first, then inherited) into the held target; nothing without one.
    // Inherited sets whose parent is no longer held are dropped first.
    void _Ui_Apply();

    qCExternalValueSet m_oValueSet;

    static void _RegisterMembers(qIMetaClass* meta);

private:
    void Bind(ParentPtr& parent);

    qCTGoPtrImpl<qCGameObject> m_oTargetPtr{this, 3};
    Parents m_vParents;
};
