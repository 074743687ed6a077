// Each context class is found through its own accessor, by exact class or by kind as the class is
// looked up: a subclass attached to the scene answers only the accessors that look up by kind.
#include "entity/EntitySceneContext.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "entity/LosSceneContext.h"
#include "game/core/TkInputSceneContext.h"
#include "game/cutscenes/TkCutsceneContexts.h"
#include "game/cutscenes/TkDialogSceneContext.h"
#include "game/player/TkInteractionSceneContext.h"
#include "game/progression/TkProgressionContexts.h"
#include "game/quests/TkQuestSceneContext.h"
#include "game_framework/GameScene.h"
#include "meta/MetaClass.h"
#include "meta/MetaTestSupport.h"
#include "navigation/navmesh/DetourSceneContext.h"
#include "physics/BulletSceneContext.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Defines a bare subclass for each scene context class under test, registers it with its parent,
// and uses the pairs to show how each accessor searches a scene. The template helper does the
// work: on a scene of its own it asks the accessor with nothing attached, with the base context
// attached, and with the subclass added after it. The test at the end calls it for one accessor at
// a time and states whether a subclass should be accepted. Covering another context class takes a
// subclass, its registration and one such call.
class qCDerivedLos : public qCLosSceneContext
{
    // The numbers given here run from 0x7E5C3301 to 0x7E5C330B with no repeat; keep them distinct
    // when adding a class.
    Q_META_CLASS(qCDerivedLos, 0x7E5C3301u)
};
// Serves two accessors that must disagree about it: one accepts it as a kind of detour context,
// the other passes over it.
class qCDerivedDetour : public qCDetourSceneContext
{
    Q_META_CLASS(qCDerivedDetour, 0x7E5C3302u)
};
class qCDerivedInput : public qCTkInputSceneContext
{
    Q_META_CLASS(qCDerivedInput, 0x7E5C3303u)
};
class qCDerivedInteraction : public qCTkInteractionSceneContext
{
    Q_META_CLASS(qCDerivedInteraction, 0x7E5C3304u)
};
class qCDerivedCutscene : public qCTkCutsceneSceneContext
{
    Q_META_CLASS(qCDerivedCutscene, 0x7E5C3305u)
};
class qCDerivedEntity : public qCEntitySceneContext
{
    Q_META_CLASS(qCDerivedEntity, 0x7E5C3306u)
};
class qCDerivedGlobalValue : public qCGlobalEntityValueSceneContext
{
    Q_META_CLASS(qCDerivedGlobalValue, 0x7E5C3307u)
};
class qCDerivedBullet : public qCBulletSceneContext
{
    Q_META_CLASS(qCDerivedBullet, 0x7E5C3308u)
};
class qCDerivedDialog : public qCTkDialogSceneContext
{
    Q_META_CLASS(qCDerivedDialog, 0x7E5C3309u)
};
class qCDerivedQuest : public qCTkQuestSceneContext
{
    Q_META_CLASS(qCDerivedQuest, 0x7E5C330Au)
};
class qCDerivedSaves : public qCTkSavesSceneContext
{
    Q_META_CLASS(qCDerivedSaves, 0x7E5C330Bu)
};
} // namespace

// Written at global scope, where the names from the unnamed namespace above are still visible. The
// second argument names the parent class, the link that a lookup by kind depends on, so it must
// match the C++ base.
Q_META_CLASS_REGISTER(qCDerivedLos, qCLosSceneContext, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCDerivedDetour, qCDetourSceneContext, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCDerivedInput, qCTkInputSceneContext, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCDerivedInteraction, qCTkInteractionSceneContext, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCDerivedCutscene, qCTkCutsceneSceneContext, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCDerivedEntity, qCEntitySceneContext, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCDerivedGlobalValue, qCGlobalEntityValueSceneContext, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCDerivedBullet, qCBulletSceneContext, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCDerivedDialog, qCTkDialogSceneContext, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCDerivedQuest, qCTkQuestSceneContext, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCDerivedSaves, qCTkSavesSceneContext, MetaClassOption_NoCopy, nullptr)

namespace
{
// Attaches a T, then a subclass of T (newest first in the list): the accessor must answer the
// subclass when it looks up by kind, else the T.
template <class T, class TDerived, class TAccessor>
void ExpectLookup(TAccessor accessor, bool kindOf, const char* name)
{
    // A new scene for every call, so contexts attached for one accessor cannot be found by the
    // next.
    qCGameScene scene;
    // With nothing attached the answer must be null, which also shows that the accessor does not
    // create a context on demand.
    EXPECT_EQ(accessor(&scene), nullptr) << name;
    T* base = scene.CreateContext<T>();
    // An exact match satisfies both ways of looking up, so the flag plays no part yet.
    EXPECT_EQ(accessor(&scene), base) << name;
    // Has to come second. Created first, it would stand behind the base in the list, and both ways
    // of looking up would answer the base, telling nothing apart.
    TDerived* derived = scene.CreateContext<TDerived>();
    // For an exact lookup the newer subclass is met first and must be skipped, with the search
    // going on to the base behind it. The name is printed on failure because all the calls share
    // these lines and the line alone would not tell which accessor failed.
    EXPECT_EQ(accessor(&scene), kindOf ? static_cast<T*>(derived) : base) << name;
}

TEST(TkSceneContextAccess, EachClassIsFoundByExactClassOrByKindAsItIsLookedUp)
{
    // Needed before the first scene and context are made, as the lookups compare registered meta
    // classes.
    EnsureMetaStarted();
    // The accessor's type is deduced, so free functions and static members can be passed alike;
    // the two context classes appear only inside the helper and must be spelled out.
    ExpectLookup<qCLosSceneContext, qCDerivedLos>(&FindLosSceneContext, true, "line of sight");
    ExpectLookup<qCDetourSceneContext, qCDerivedDetour>(&FindDetourSceneContext, true, "detour, kind of");
    // The same pair of classes as the call above with the opposite flag: here the subclass must
    // not be returned, although it is the newest context in the scene.
    ExpectLookup<qCDetourSceneContext, qCDerivedDetour>(&FindDetourSceneContextOfSameType, false, "detour");
    // From here on every accessor is expected to look up by exact class. If one is changed to
    // accept subclasses, its flag has to become true.
    ExpectLookup<qCTkInputSceneContext, qCDerivedInput>(&qCTkInputSceneContext::Find, false, "input");
    ExpectLookup<qCTkInteractionSceneContext, qCDerivedInteraction>(&qCTkInteractionSceneContext::Find, false,
                                                                    "interaction");
    ExpectLookup<qCTkCutsceneSceneContext, qCDerivedCutscene>(&qCTkCutsceneSceneContext::Find, false, "cutscene");
    ExpectLookup<qCEntitySceneContext, qCDerivedEntity>(&GetEntitySceneContext, false, "entity");
    ExpectLookup<qCGlobalEntityValueSceneContext, qCDerivedGlobalValue>(&GetGlobalValueContext, false,
                                                                        "global values");
    ExpectLookup<qCBulletSceneContext, qCDerivedBullet>(&qCBulletSceneContext::Find, false, "physics");
    ExpectLookup<qCTkDialogSceneContext, qCDerivedDialog>(&qCTkDialogSceneContext::Find, false, "dialog");
    ExpectLookup<qCTkQuestSceneContext, qCDerivedQuest>(&qCTkQuestSceneContext::Find, false, "quest");
    ExpectLookup<qCTkSavesSceneContext, qCDerivedSaves>(&qCTkSavesSceneContext::Find, false, "saves");
}
} // namespace
