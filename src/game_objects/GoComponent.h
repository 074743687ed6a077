// Game-object components: pieces of behaviour a game object carries (geometry, light, path
// follower, detection volume...). A component is a game atom like its owner: the owner passes on
// every lifecycle call, links it into its per-frame update list when it asks for updates, and the
// component's game-object pointers resolve through the owner. qITransformedGoCpt is the base of
// components that hear about every change of their owner's transform.
#pragma once

#include "game_objects/GameAtom.h"
#include "kernel/containers/Delegate.h"
#include "meta/GoPtr.h"
#include "maths/Vector.h"

class qCGameObject;
class qCGameScene;
class qCImRenderer;
class qIGame;
struct qSGoDebugDrawParams;

class qCGoComponent : public qIGameAtom, public qIGoPtrOwner
{
    Q_META_CLASS(qCGoComponent, 0x003AAD34u)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 3;

    qCGoComponent() = default;
    ~qCGoComponent() override;

    // The atom part; files that recorded this class at 1.1 or 1.2 hold a legacy settings
    // reference after it, which is read and dropped.
    bool Serialize(qISerializer& s) override;
    // The atom's rule; then a recorded "qISerializable" is read as "qIGameAtom".
    bool UpgradeClassInfo(qSClassInfoUpgrade& record) override;
    // The name; without one the class's label, else its name.
    void GetClassLabel(qCTString<qChar>& out) const override;

    void* GetOwner() const override { return m_pOwnerGo; }
    void SetOwner(void* owner) override { m_pOwnerGo = static_cast<qCGameObject*>(owner); }
    void ClearOwner() override { m_pOwnerGo = nullptr; }
    qCGameObject* GetOwnerGo() const { return m_pOwnerGo; }

    virtual void DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params);
    // The owner was moved by delta (MoveBy).
    virtual void OnOwnerMoved(const qCVec3& delta);

    // Pointers resolve as the owner's would; nothing is found without an owner.
    qSGoPtrContext GetContext(const qCTStringRef<qChar>& context) override;
    qCGameObject* FindGo(const qCTStringRef<qChar>& name, const qCTStringRef<qChar>& context) override;
    void EnumerateContexts(qIGoPtrOwnerContextLister& lister) override;

    // When the owner is in a level: the owner leaves the scene and enters it again.
    void ReenterOwner();

    const qCTString<qChar>& GetName() const { return m_sName; }
    void SetName(const qCTStringRef<qChar>& name) { m_sName = name; }
    qIGame* GetGame() const { return m_pGame; }
    qCGameScene* GetScene() const { return m_pScene; }
    void SetGameAndScene(qIGame* game, qCGameScene* scene)
    {
        m_pGame = game;
        m_pScene = scene;
    }

    // The object whose component list holds this component (kept while the owner is cleared out of
    // the scene, so that a component destroyed first still leaves that list).
    qCGameObject* GetHolder() const { return m_pHolder; }
    void _SetHolder(qCGameObject* holder) { m_pHolder = holder; }

    // The owner's update list (an intrusive list through the components).
    bool IsUpdateLinked() const { return m_bUpdateLinked; }
    qCGoComponent* GetNextUpdate() const { return m_pNextUpdate; }
    void _LinkUpdate(qCGoComponent* next)
    {
        m_pNextUpdate = next;
        m_bUpdateLinked = true;
    }
    void _UnlinkUpdate()
    {
        m_pNextUpdate = nullptr;
        m_bUpdateLinked = false;
    }

private:
    qCGoComponent* m_pNextUpdate = nullptr;
    bool m_bUpdateLinked = false;
    qCTString<qChar> m_sName;
    qIGame* m_pGame = nullptr;
    qCGameScene* m_pScene = nullptr;
    qCGameObject* m_pOwnerGo = nullptr; // not owned
    qCGameObject* m_pHolder = nullptr;  // not owned
};

class qITransformedGoCpt : public qCGoComponent
{
    Q_META_CLASS(qITransformedGoCpt, 0x0B9EE7FCu)

public:
    static constexpr u16 kVersionMajor = 1;
    static constexpr u16 kVersionMinor = 1;

    qITransformedGoCpt() = default;
    // Listeners still registered on an owner are removed.
    ~qITransformedGoCpt() override;

    // The component part, then the transform-notifications flag (files of 1.1 and later).
    bool Serialize(qISerializer& s) override;
    // In the scene; the listeners join the owner when notifications are on.
    void OnEnterScene() override;
    // The listeners leave the owner, then out of the scene.
    void OnExitScene() override;

    // The owner's transform changed: local (mask from its local list) or world.
    virtual void OnOwnerTransformChanged(u32 mask, bool local);

    // Adds (or removes) the two forwarders on the owner's local and world transform lists.
    void RegisterTransformListeners(bool add);
    // The same with callbacks of the caller's choosing in place of the forwarders; removing takes
    // the same pair that was added.
    using TransformCallback = qCDelegateList<void(u32)>::Delegate;
    void RegisterTransformListeners(const TransformCallback& local, const TransformCallback& world, bool add);
    // Turns notifications on; in a scene the listeners join at once.
    void EnableTransformNotifications();
    bool HasTransformNotifications() const { return m_bTransformed; }

private:
    void OnOwnerLocalTransform(u32 mask) { OnOwnerTransformChanged(mask, true); }
    void OnOwnerWorldTransform(u32 mask) { OnOwnerTransformChanged(mask, false); }

    bool m_bTransformed = false;
    qCGameObject* m_pListenedOwner = nullptr; // the owner the listeners are on, when they are
    // The pair on that owner.
    TransformCallback m_oLocalCallback;
    TransformCallback m_oWorldCallback;
};

// A record old files stored inside components: read and dropped.
class qCGoSettingsRef : public qISerializable
{
public:
    explicit qCGoSettingsRef(qCGoComponent* owner = nullptr) : m_pOwner(owner) {}
    // Copies the reference, class and empty flag; the copy has no owner.
    qCGoSettingsRef(const qCGoSettingsRef& other)
        : qISerializable(other), m_sFolder(other.m_sFolder), m_sFile(other.m_sFile), m_pClass(other.m_pClass),
          m_bEmpty(other.m_bEmpty)
    {
    }
    qCGoSettingsRef& operator=(const qCGoSettingsRef&) = delete;

    // Writing: the resource reference (two strings); reading: two strings, dropped.
    bool Serialize(qISerializer& s) override;

private:
    qCGoComponent* m_pOwner = nullptr;
    qCTString<qChar> m_sFolder;
    qCTString<qChar> m_sFile;
    const qIMetaClass* m_pClass = nullptr;
    bool m_bEmpty = true;
};
