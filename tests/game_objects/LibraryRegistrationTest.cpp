// The registration data of the game-object library's classes and of the standard game objects:
// every row whose class is registered is checked (classes of later subsystems join as they land).
#include "game_objects/GameObject.h"
#include "game_objects/GameObjectClasses.h"
#include "game_objects/GoComponent.h"
#include "game_objects/GoStateStaticMesh.h"

#include "meta/MetaClass.h"
#include "meta/MetaRegistry.h"
#include "meta/MetaTestSupport.h"
#include "meta/RegisteredClassTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// What CheckRow demands when a class is asked for instances. The values fix both construction and
// copying, except that kConcrete leaves copying open and kNotCreatable is settled by the construct
// check alone.
enum EInstances
{
    kAbstract,      // neither made nor copied through the meta class
    kConstructOnly, // made, not copied
    kConstructCopy, // made and copied
    kConcrete,      // made (copy not fixed by the table)
    kNotCreatable,  // refuses to make instances (abstract in the sense of the table)
    kConstructOnlyUnlisted, // a construct entry, no copy, and the flag 0x40 that keeps it out of lists
};

struct SRow
{
    const char* m_pName;
    // Rows are looked up by this id and not by name. A class registered under another id therefore
    // counts as missing and its row is skipped without a failure, so a changed id has to be
    // changed here too.
    u32 m_uTypeId;
    const char* m_pBase; // "" for a root class
    // Null states that the class has no label, but just where CheckRow is told to check labels; in
    // the unit table a null label leaves the matter untested.
    const char* m_pLabel;
    u16 m_uMajor; // 0: the table fixes no version
    u16 m_uMinor;
    EInstances m_eInstances;
    // Rows that leave this out get 0, which is no claim that the bits are clear. qCMultiGameObject
    // has 0 here, yet the listing test below expects it to be hidden. The value counts only when
    // CheckRow runs with checkFillFlags.
    u32 m_uFillFlags = 0; // the bits 0x4 and 0x80 the fill function sets (checked where a table gives them)
};

// The library's batch, in registration order.
const SRow kLibraryRows[] = {
    {"qCCameraShakeCall", 0x07D5CB51u, "qIGameCall", "Camera shake", 1, 2, kConstructCopy},
    {"qCSoundCall", 0x0C54D0ECu, "qIGameCall", "Play sound", 1, 0, kConstructOnly},
    {"qCGoBoneFollow", 0x07283F24u, "", "Bone follow", 1, 0, kConstructOnly},
    {"qCGoBoneAttach", 0x07283F25u, "", "Bone attach", 1, 0, kConstructOnly},
    {"qCGoCptGeometryAnim", 0x004EB918u, "qCGoCptGeometry", "Geometry animated component", 1, 1, kConstructOnly},
    {"qCGoCptAnimTrack", 0x004EBB8Du, "qCGoComponent", "Anim track component", 1, 1, kConstructOnly},
    {"qCGoCptAnimDic", 0x02D2F952u, "qCGoComponent", "Anim Dictionnary component", 1, 0, kConstructOnly},
    {"qCVisualEffectSound", 0x0C26E5F0u, "qIVisualEffect", "Visual effect sound", 1, 0, kConstructOnly},
    {"qCVisualEffectSoundSetting", 0x0C26E5F3u, "qIVisualEffectSetting", "VFX Sound", 1, 0, kConstructOnly},
    {"qCPerformanceProfileSelector", 0x101872D7u, "qISerializable", "Platform profile selector", 1, 0, kConstructCopy},
    {"qCBasicAnimatedMeshSettings", 0x0C3A8903u, "qISerializable", "Basic Animated Mesh Settings", 1, 0, kConstructCopy},
    {"qCBasicAnimatedMesh", 0x0C3A8906u, "", nullptr, 1, 0, kConstructOnly},
    {"qCLocalTransformGo", 0x07282684u, "qCDynPosRotGo", "Local transform", 1, 0, kConstructOnly},
    {"qCMultiGameObject", 0x00001658u, "qCGameObject", "Prefab", 1, 7, kConstructOnly},
    {"qCMultiGameObjectState", 0x08340929u, "qIGoState", "Prefab state", 1, 1, kConstructCopy},
    {"qCGoCpt3dText", 0x064544C6u, "qCGoComponent", nullptr, 1, 4, kConstructOnly},
    {"qC3dTextGo", 0x064543A1u, "qCPosRotGo", "3d text", 1, 3, kConstructOnly},
    {"qCEditionNoteGo", 0x064543A2u, "qCExtentGo", "Edition note", 1, 0, kConstructOnly},
    {"qCPosRotSolidGO", 0x00ADD85Du, "qCPosRotGo", "Engine pos+rot+mesh", 1, 0, kAbstract},
    {"qCExternalValuesGo", 0x08658A8Du, "qIImmaterialGo", "External values", 1, 1, kConstructOnly},
    {"qCGoCptFollowPath", 0x003BFE65u, "qCGoComponent", "Follow path component", 1, 0, kConstructOnly},
    {"qCGoCptDetect", 0x00004790u, "qCGoComponent", "Detect component", 1, 0, kConstructOnly},
    {"qCGoCptVirtualStick", 0x0167202Du, "qCGoComponent", "Virtual stick component", 1, 0, kConstructOnly},
    {"qCVfxControlCineBloc", 0x079D2BB4u, "qIDurationCineBloc", "VFX Schedule", 1, 1, kConstructCopy},
    {"qCVfxEventCineBloc", 0x079D088Cu, "qICineBloc", "Game Named Event", 1, 1, kConstructCopy},
    {"qC2dElementAnimGo", 0x0FBAE85Bu, "qIImmaterialGo", "2d Element Anim", 1, 0, kConstructOnly},
    {"qCUIGameButtonStyle", 0x0F447CC0u, "qI2dElementStyle", "UI Game Button Style", 1, 1, kConstructOnly},
    {"qIUIStyleGo", 0x0F441754u, "qIImmaterialGo", "Ui Style", 1, 0, kConstructOnlyUnlisted},
    {"qCUITextStyleGo", 0x0F441757u, "qIUIStyleGo", "Ui Text Style", 1, 0, kConstructOnly},
    {"qCUISplitPictureStyleGo", 0x0F44175Bu, "qIUIStyleGo", "Ui SplitPicture Style", 1, 0, kConstructOnly},
    {"qCUISplitScrollBarStyleGo", 0x0FA09FE8u, "qIUIStyleGo", "Ui Scrollbar Style", 1, 0, kConstructOnly},
    {"qCUIGameButtonStyleGo", 0x0F447D0Au, "qIUIStyleGo", "Ui Button Style", 1, 0, kConstructOnly},
    {"qCUINavigableDesc", 0x0F445683u, "qC2dElementDesc", "Ui Navigable", 1, 0, kConstructCopy},
    {"qCUIGameButtonDesc", 0x0F447CB6u, "qC2dElementDesc", "UI Game Button", 1, 14, kConstructOnly},
    {"qCUINavigableZoneDesc", 0x0F519341u, "qC2dElementDesc", "Ui NavigableZone", 1, 0, kConstructCopy},
    {"qCUINavigableListener", 0x128C1C78u, "qCUIWindow", nullptr, 1, 0, kConstructOnly},
    {"qCUINavigableListenerDesc", 0x128C1C6Fu, "qC2dElementDesc", "UI Navigable Listener", 1, 0, kConstructCopy},
    {"qCLensFlareRuntimeHelper", 0x0BADA33Au, "", nullptr, 1, 0, kConstructOnly},
    {"qCGoCptLensFlareRuntime", 0x000D6005u, "qCGoComponent", "Lens flare runtime", 1, 5, kConstructOnly},
    {"qCLensFlareSpawner", 0x1949A64Cu, "qCPosRotGo", "Lens flare", 1, 0, kConstructOnly},
    {"qCDecalGo", 0x007FB450u, "qCGameObject", "Texture decal", 1, 13, kConstructOnly},
    {"qCDecalGoState", 0x077188B3u, "qIGoState", "Texture decal state", 1, 0, kConstructCopy},
    {"qCBasicParticleHolderGo", 0x0200CE0Du, "qCPosRotGo", "Basic particle holder", 1, 0, kConstructOnly},
    {"qCMaterialDefParam", 0x04180BDAu, "qISerializable", "Material parameter", 1, 0, kAbstract},
    // The material definitions' own rules win over the library's table: parameter kinds are made
    // and destroyed through their meta classes, never copied.
    {"qCMaterialDefParamFloat", 0x0418A240u, "qCMaterialDefParam", "Float material parameter", 1, 0, kConstructOnly},
    {"qCMaterialDefParamBool", 0x11032629u, "qCMaterialDefParam", "Bool material parameter", 1, 0, kConstructOnly},
    {"qCMaterialDefParamInt", 0x1103278Eu, "qCMaterialDefParam", "Int material parameter", 1, 0, kConstructOnly},
    {"qCMaterialDefParamFloat2", 0x0418A536u, "qCMaterialDefParam", "Float2 material parameter", 1, 0, kConstructOnly},
    {"qCMaterialDefParamFloat3", 0x041880E3u, "qCMaterialDefParam", "Float3 material parameter", 1, 0, kConstructOnly},
    {"qCMaterialDefParamMatrix4", 0x0C8ED5D5u, "qCMaterialDefParam", "Matrix material parameter", 1, 0, kConstructOnly},
    {"qCMaterialDefParamTexture", 0x04838D03u, "qCMaterialDefParam", "Texture material parameter", 1, 0, kConstructOnly},
    {"qCMaterialDefParamCubeMapTexture", 0x0CB8FE47u, "qCMaterialDefParam", "CubeMapTexture material parameter", 1, 0, kConstructOnly},
    {"qCMaterialDefParamColor", 0x0518C620u, "qCMaterialDefParam", "Color material parameter", 1, 0, kConstructOnly},
    {"qCMaterialDefParamList", 0x0C8DBCABu, "qISerializable", "Material param list", 1, 0, kConstructOnly},
    {"qCMaterialDefRenderPass", 0x140BDA60u, "qISerializable", "Material Render Pass", 1, 0, kConstructCopy},
    {"qCMaterialDef", 0x040E5276u, "qISerializable", "Material", 1, 18, kConstructOnly},
    {"qCMaterialEditionListEntry", 0x04DFD3EEu, "qISerializable", "Material entry", 1, 0, kConstructOnly},
    {"qCMaterialEditionListGo", 0x04DFD312u, "qCGameObject", "Material edition list", 1, 0, kConstructOnly},
    {"qCBoneAttachGo", 0x07282682u, "qIImmaterialGo", "Bone attach", 1, 1, kConstructOnly},
    {"qCRenderSettingsGo", 0x0F4DA6D3u, "qIImmaterialGo", "Render settings", 1, 3, kConstructOnly},
    {"qCRenderSettingsZoneGo", 0x113A8D9Du, "qCDynPosRotGo", "Render Settings Zone", 1, 0, kConstructOnly},
};

// The standard game objects' unit, in creation-list order.
const SRow kStandardRows[] = {
    {"qCLightControllerGo", 0x0877FE18u, "qIImmaterialGo", nullptr, 1, 0, kAbstract, 0u},
    {"qCBaseLightGo", 0x019DA502u, "qCGameObject", "Light base", 1, 6, kAbstract, 0u},
    {"qCGoCptLightBase", 0x0150D5F2u, "qCGoComponent", "Base light component", 1, 17, kAbstract, 0u},
    {"qCGoCptSpotLight", 0x0150F826u, "qCGoCptLightBase", "Spot light component", 1, 3, kConcrete, 0x80u},
    {"qCGoCptOmniLight", 0x004143C9u, "qCGoCptLightBase", "PointLight component (Omni)", 1, 2, kConcrete, 0x80u},
    {"qCGoCptDirectionnalLight", 0x016CC89Eu, "qCGoCptLightBase", "Directionnal light component", 1, 2, kConcrete, 0x80u},
    {"qCLightGo", 0x0053B4FCu, "qCGameObject", "Engine light", 1, 3, kConcrete, 0x80u},
    {"qCCameraStagingGoState", 0x00001606u, "qIGoState", "Camera staging state", 1, 0, kConcrete, 0u},
    {"qCCameraSceneContextDebugObject", 0x08095825u, "qISerializable", nullptr, 1, 0, kConcrete, 0u},
    {"qCVisualEffectCameraShake", 0x1079DFC1u, "qIVisualEffect", "Visual effect camera shake", 1, 0, kConcrete, 0u},
    {"qCVisualEffectCameraShakeSetting", 0x1079E1B8u, "qIVisualEffectSetting", "VFX Camera Shake", 1, 0, kConcrete, 0u},
    {"qIScriptValueGO", 0x02A15451u, "qIImmaterialGo", "Script value", 1, 1, kAbstract, 0u},
    {"qCBoolScriptValueGOState", 0x0E17EA54u, "qCTScriptValueGOState", "Boolean script value state", 1, 0, kConcrete, 0u},
    {"qCBoolScriptValueGO", 0x0053BFF0u, "qIScriptValueGO", "Boolean script value", 1, 0, kConcrete, 0x4u},
    {"qCIntScriptValueGOState", 0x0E17F185u, "qCTScriptValueGOState", "Integer script value state", 1, 0, kConcrete, 0u},
    {"qCIntScriptValueGO", 0x0053BFF1u, "qIScriptValueGO", "Integer script value", 1, 0, kConcrete, 0x4u},
    {"qCFloatScriptValueGOState", 0x0E17F1B8u, "qCTScriptValueGOState", "Float script value state", 1, 0, kConcrete, 0u},
    {"qCFloatScriptValueGO", 0x0053BFF2u, "qIScriptValueGO", "Float script value", 1, 0, kConcrete, 0x4u},
    {"qCCounterGo", 0x08142728u, "qIScriptValueGO", "Counter", 1, 0, kConcrete, 0x4u},
    {"qCCounterGoState", 0x08142727u, "qIGoState", "Counter state", 1, 0, kConcrete, 0u},
    {"qIScriptParameter", 0x040C0AC4u, "qISerializable", "Script parameter", 1, 0, kAbstract, 0u},
    {"qCScriptParameterInt", 0x040C0B86u, "qIScriptParameter", nullptr, 1, 0, kConcrete, 0u},
    {"qCScriptParameterFloat", 0x040C0B97u, "qIScriptParameter", nullptr, 1, 0, kConcrete, 0u},
    {"qCScriptParameterString", 0x040C1259u, "qIScriptParameter", nullptr, 1, 0, kConcrete, 0u},
    {"qCScriptParameterGoPtr", 0x040C1BD0u, "qIScriptParameter", nullptr, 1, 0, kConcrete, 0u},
    {"qCTimerGo", 0x00001FAEu, "qIImmaterialGo", "Timer", 2, 0, kConcrete, 0x4u},
    {"qCTimerGoState", 0x08855C69u, "qIGoState", "Timer save state", 1, 0, kConcrete, 0u},
    {"qCDetectorGo", 0x0000201Cu, "qCPosRotGo", "Detector", 1, 3, kConcrete, 0x4u},
    {"qCGoStateDetectorGo", 0x06E65D74u, "qIGoState", "Detector state", 1, 0, kConcrete, 0u},
    {"qCBasicSignalGo", 0x00001FA4u, "qIImmaterialGo", "Basic signal", 1, 2, kConcrete, 0x4u},
    {"qCGoStateBasicSignalGo", 0x08CC6660u, "qIGoState", "Detector state", 1, 0, kConcrete, 0u},
    {"qCSpatiatializedEventReceiverGo", 0x0C0F03E5u, "qCGameObject", "Basic spatialized event receiver", 1, 0, kConcrete, 0x4u},
    {"qCSpatiatializedEventGameCall", 0x0C0F022Cu, "qIGameCall", "Spatialized Event", 1, 0, kConcrete, 0u},
    {"qCBasicSequenceElement", 0x1B19B1A7u, "qISerializable", "Sequence Element", 1, 0, kConcrete, 0u},
    {"qCBasicSequenceGo", 0x1B19B1A6u, "qIImmaterialGo", "Basic sequence", 1, 0, kConcrete, 0x4u},
    {"qCConditionGo", 0x00002030u, "qIImmaterialGo", "Condition", 1, 1, kConcrete, 0x4u},
    {"qCMultiToggleGo", 0x08338F5Du, "qIImmaterialGo", "Multi Toggle", 1, 0, kConcrete, 0x4u},
    {"qCMultiToggleGoState", 0x08338FA0u, "qIGoState", "MultiToggle state", 1, 0, kConcrete, 0u},
    {"qCToggleGo", 0x000017DEu, "qIImmaterialGo", "Toggle", 1, 1, kConcrete, 0x4u},
    {"qCToggleGoState", 0x077183E8u, "qIGoState", "Toggle state", 1, 0, kConcrete, 0u},
    {"qCGoCptMusic", 0x02159448u, "qCGoComponent", "Music component", 1, 0, kConcrete, 0u},
    {"qCBasicMusicGo", 0x0299A320u, "qCGameObject", "Basic music", 1, 1, kConcrete, 0x4u},
    {"qCGoCptSound", 0x003AA0B2u, "qCGoComponent", "Sound component", 1, 9, kConcrete, 0u},
    {"qCBasicSoundGo", 0x0299A087u, "qCGameObject", "Basic 3d sound", 1, 2, kConcrete, 0x4u},
    {"qCCommandLineArgGo", 0x08658A7Cu, "qIImmaterialGo", "Command line argument", 1, 0, kConcrete, 0x4u},
    {"qCConfigFileEntryGo", 0x08658A83u, "qIImmaterialGo", "Config file entry", 1, 0, kConcrete, 0x4u},
    {"qCUIVfxWindowDesc", 0x0FB84CA0u, "qC2dElementDesc", "VFX Window", 1, 0, kConcrete, 0u},
    {"qCScheduledVfxSceneContext", 0x12463D78u, "qIGameSceneContext", "Scheduled VFX scene context", 1, 0, kConcrete, 0u},
    {"qCStickTimeBloc", 0x013920E3u, "qICineBloc", "Stick time bloc", 1, 1, kConcrete, 0u},
    {"qCTScriptValueGOState", 0x0E17E65Eu, "qIGoState", nullptr, 1, 0, kConcrete, 0u},
};

// Classes of the game-object unit itself.
const SRow kUnitRows[] = {
    {"qCGameObject", 0x00001792u, "qIGameObject", "Game object", 1, 13, kAbstract},
    {"qIImmaterialGo", 0x0053BFEFu, "qCGameObject", "Immaterial game object", 1, 0, kAbstract},
    {"qCGoComponent", 0x003AAD34u, "qIGameAtom", "Component", 1, 3, kConstructOnly},
    {"qITransformedGoCpt", 0x0B9EE7FCu, "qCGoComponent", "Transformed component", 1, 1, kConstructOnly},
    {"qCGoStateStaticMesh", 0x06B3FF59u, "qIGoState", "Static Mesh State", 1, 2, kConstructCopy},
    {"qIGoPtr", 0x022E97D6u, "", nullptr, 1, 0, kAbstract},
    {"qCDummyGo", 0x0640083Cu, "qCDynPosRotGo", nullptr, 0, 0, kConstructOnly},
    {"qCGoReader", 0x00002093u, "", "Reader", 0, 0, kConstructOnly},
};

// Copies the characters, so the result outlives a temporary passed in and compares by content with
// a C string. CStr() must not be null, since std::string cannot be built from a null pointer.
std::string Text(const qCTString<qChar>& text)
{
    return std::string(text.CStr());
}

// Checks one row; false when its class is not registered (yet).
bool CheckRow(const SRow& row, bool checkLabel, bool checkFillFlags = false)
{
    // A null result here ends the row quietly. It is the caller's count and its list of required
    // names that notice when too many classes are absent.
    const qIMetaClass* meta = FindMetaClassById(row.m_uTypeId, false);
    if (!meta)
        return false;
    // Adds the row's name to failures reported from here to the end of the function, including
    // those raised inside ExpectRegisteredClass, which could not otherwise be told apart in a loop
    // over tables.
    SCOPED_TRACE(row.m_pName);
    // A base of a later subsystem that is not registered yet cannot be linked: the class then sits
    // under the nearest registered ancestor.
    const bool baseKnown = !*row.m_pBase || FindMetaClassByName(row.m_pBase, false);
    ExpectRegisteredClass(meta, {row.m_pName, row.m_uTypeId, baseKnown ? row.m_pBase : nullptr,
                                 {row.m_uMajor, row.m_uMinor}, checkLabel ? row.m_pLabel : nullptr});
    // An absent label is an expectation of its own. For qCGoCpt3dText, whose label is null, any
    // label found fails the row, and its text is printed to show what was registered.
    if (checkLabel && !row.m_pLabel)
    {
        EXPECT_FALSE(meta->HasLabel()) << Text(meta->GetLabel());
    }
    if (checkFillFlags)
    {
        // Both bits are compared in both directions, so an extra flag fails just as a missing one
        // does. With 0x80, as for qCLightGo, the first line expects false (0x80 & 0x4 is 0) and
        // the second expects true.
        EXPECT_EQ(meta->HasFlags(0x4u), (row.m_uFillFlags & 0x4u) != 0);
        EXPECT_EQ(meta->HasFlags(0x80u), (row.m_uFillFlags & 0x80u) != 0);
    }
    // CanConstruct and CanCopy are asked through qCMetaClass, so the interface pointer has to be
    // narrowed first. A meta class of another kind gives null and fails the row.
    const auto* concrete = dynamic_cast<const qCMetaClass*>(meta);
    EXPECT_NE(concrete, nullptr);
    // The ASSERT macros return without a value and so cannot be used in a function returning bool;
    // this explicit return prevents the null dereference. It answers true because the class is
    // registered, even though its row has failed.
    if (!concrete)
        return true;
    if (row.m_eInstances == kNotCreatable)
    {
        EXPECT_FALSE(concrete->CanConstruct());
        return true;
    }
    const bool abstract = row.m_eInstances == kAbstract;
    // This kind combines two answers that otherwise exclude each other: qIUIStyleGo can be
    // constructed and still carries the MetaClass_Abstract flag. That is why the flag and the
    // construct entry are tested separately below.
    const bool unlisted = row.m_eInstances == kConstructOnlyUnlisted;
    EXPECT_EQ(concrete->CanConstruct(), !abstract);
    // For qIUIStyleGo abstract is false and unlisted is true, so the flag is expected while
    // CanConstruct() is expected to be true. For a kConstructOnly row both are false and the flag
    // must be clear.
    EXPECT_EQ(meta->HasFlags(MetaClass_Abstract), abstract || unlisted);
    // A kConcrete row matches neither branch, so a copy entry may come or go in the standard table
    // without failing here.
    if (row.m_eInstances == kConstructOnly || abstract || unlisted)
    {
        EXPECT_FALSE(concrete->CanCopy());
    }
    else if (row.m_eInstances == kConstructCopy)
    {
        EXPECT_TRUE(concrete->CanCopy());
    }
    return true;
}

class LibraryRegistration : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. The lookups below search the meta registry, so
    // it has to be started by then; a test added under another fixture needs the same call.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
};

// Walks the three tables with different strictness. Library rows have their labels checked,
// standard rows their labels and fill flags, and unit rows a label only if the row gives one. Rows
// whose class is absent add nothing to the count.
TEST_F(LibraryRegistration, EveryRegisteredRowMatchesItsTable)
{
    // Counts the rows that found a class, whether or not their expectations held, because
    // CheckRow's result says registered and not passed.
    u32 checked = 0;
    for (const SRow& row : kLibraryRows)
        checked += CheckRow(row, true) ? 1u : 0u;
    for (const SRow& row : kStandardRows)
        checked += CheckRow(row, true, true) ? 1u : 0u;
    for (const SRow& row : kUnitRows)
        checked += CheckRow(row, row.m_pLabel != nullptr) ? 1u : 0u;
    // The classes built with the components are always there.
    for (const char* name : {"qCGoBoneFollow", "qCGoBoneAttach", "qCLocalTransformGo", "qCGoCptFollowPath",
                             "qCGoCptDetect", "qCBoneAttachGo", "qCGoComponent", "qCGoStateStaticMesh"})
        EXPECT_NE(FindMetaClassByName(name, false), nullptr) << name;
    // Keeps the test from passing with nearly all rows skipped. The eight names required above
    // each have a row in the library or unit table, so 8 is the least the count can be when the
    // ids agree; a lower count means that a class is known by name but not under its row's id.
    EXPECT_GE(checked, 8u);
}

TEST_F(LibraryRegistration, CreatingByNameFollowsTheInstanceRules)
{
    // The unit table marks these three as kAbstract. CheckRow asks the meta class whether it could
    // construct, whereas this loop makes the call itself and expects null back.
    for (const char* refused : {"qCGameObject", "qIGoPtr", "qIImmaterialGo"})
    {
        const qIMetaClass* meta = FindMetaClassByName(refused, false);
        ASSERT_NE(meta, nullptr) << refused;
        EXPECT_EQ(meta->CreateInstance(), nullptr) << refused;
    }
    const qIMetaClass* stateClass = FindMetaClassByName("qCGoStateStaticMesh", false);
    ASSERT_NE(stateClass, nullptr);
    // The cast checks nothing at run time. It relies on the class found by name having been
    // registered for exactly this type, so the name above and the type here must change together.
    auto* state = static_cast<qCGoStateStaticMesh*>(stateClass->CreateInstance());
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(state->m_bVisible);
    EXPECT_FALSE(state->m_bSaveRuntimePosition);
    EXPECT_FALSE(state->m_bSaveRuntimeOrientation);
    EXPECT_EQ(state->m_bSelfIllumActivated.m_uState, u32(qCTriBool::Default));
    // A W of 1 is that of the identity rotation, so a new state does not start with an all-zero
    // quaternion.
    EXPECT_EQ(state->m_qRuntimeOrientation.m_fW, 1.0f);
    // Copies take every field.
    state->m_bVisible = false;
    state->m_v3RuntimePosition = qCVec3(1.0f, 2.0f, 3.0f);
    // The source was changed first so that the copy can be told from a newly made state:
    // m_bVisible starts as true, so false in the copy can only have come from the source.
    auto* copy = static_cast<qCGoStateStaticMesh*>(stateClass->CloneInstance(state));
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->m_bVisible);
    EXPECT_EQ(copy->m_v3RuntimePosition, qCVec3(1.0f, 2.0f, 3.0f));
    // Both objects came from this meta class, one by creation and one by cloning, and are handed
    // back to it instead of being deleted directly. The copy is separate from its source and needs
    // its own call.
    stateClass->DeleteInstance(copy);
    stateClass->DeleteInstance(state);

    // Plain records answer their own class, and the bone attach record cannot be copied.
    const qIMetaClass* attach = FindMetaClassByName("qCGoBoneAttach", false);
    ASSERT_NE(attach, nullptr);
    // The record stays untyped because the test needs none of its members; creation, cloning and
    // deletion all go through the meta class.
    void* record = attach->CreateInstance();
    ASSERT_NE(record, nullptr);
    // A class without a copy entry answers null when asked to clone, so callers of CloneInstance
    // have to check the result. The table lists this class as kConstructOnly.
    EXPECT_EQ(attach->CloneInstance(record), nullptr);
    // Having no copy entry does not affect deletion: the one record made above is still released
    // through its class.
    attach->DeleteInstance(record);
}
} // namespace

namespace
{
TEST_F(LibraryRegistration, StatisticsSampleCollectionsAreKeyedByTheirElements)
{
    // These two ids close both keys below, pointer first and then the sample type, so both
    // collections are described as holding pointers to samples.
    constexpr u32 kSampleTypeId = 352572780u;
    constexpr u32 kPointerTypeId = 0x007CE80Bu;
    // A collection class is found by a sequence of type ids instead of a name. The ids are
    // appended from the collection inwards to the element, and the loop's order is the key's
    // order. The vector's key has four ids and the buffer's has three.
    qSMetaTypeKey vectorKey;
    for (u32 id : {0x010CCA8Cu, 0x00002108u, kPointerTypeId, kSampleTypeId})
        vectorKey.Append(id);
    qSMetaTypeKey bufferKey;
    for (u32 id : {0x010CCA87u, kPointerTypeId, kSampleTypeId})
        bufferKey.Append(id);
    const qIMetaClass* vector = FindMetaClassByKey(vectorKey);
    const qIMetaClass* buffer = FindMetaClassByKey(bufferKey);
    // Both results are asserted before the comparison. The first is about to be dereferenced, and
    // if the second were null, a vector without a base would compare equal to it and the test
    // would pass for the wrong reason.
    ASSERT_NE(vector, nullptr);
    ASSERT_NE(buffer, nullptr);
    // Compares addresses, so the base has to be the very meta class the buffer key finds, not
    // another one with a similar description.
    EXPECT_EQ(vector->GetBaseClass(), buffer) << "a vector sits on the buffer of the same element";
}
} // namespace

namespace
{
// The editor categories, listing tags and listing-exclusion flags the member registrations give.
TEST_F(LibraryRegistration, CategoriesTagsAndListingFlags)
{
    // One expected listing. The strings are compared exactly, and an empty one is an expectation
    // too: qCBasicParticleHolderGo must have an empty icon path, and an empty tag means the class
    // has none.
    struct SListing
    {
        const char* m_pName;
        const char* m_pCategory;
        const char* m_pIcon;
        const char* m_pTag;
        // Holds one value and not a mix of bits, since the checks below compare it with == and a
        // combined 0xC0 would match neither flag.
        u32 m_uFlag; // 0x40, 0x80 or none
    };
    const SListing kListings[] = {
        {"qCMultiGameObject", "Level building", "Editor\\Icon\\icon_level_16.png", "", 0x80},
        {"qC3dTextGo", "Level building", "Editor\\Icon\\icon_level_16.png", "", 0x80},
        {"qCEditionNoteGo", "Level building", "Editor\\Icon\\icon_level_16.png", "", 0},
        {"qCUITextStyleGo", "Ui", "Editor\\Icon\\2dDesc.png", "", 0},
        {"qCUISplitPictureStyleGo", "Ui", "Editor\\Icon\\2dDesc.png", "", 0},
        {"qCUISplitScrollBarStyleGo", "Ui", "Editor\\Icon\\2dDesc.png", "", 0},
        {"qCUIGameButtonStyleGo", "Ui", "Editor\\Icon\\2dDesc.png", "", 0},
        {"qIUIStyleGo", "Default", "Editor\\Icon\\16-gameobject.png", "", 0x40},
        {"qCUINavigableListenerDesc", "Default", "Editor\\Icon\\16-gameobject.png", "", 0x80},
        {"qCDecalGo", "Render", "Editor\\Icon\\16-gameobject.png", "", 0},
        {"qCRenderSettingsGo", "Render", "Editor\\Icon\\16-gameobject.png", "", 0},
        {"qCBasicParticleHolderGo", "Internal", "", "Internal", 0},
        {"qCMaterialEditionListGo", "Render", "Editor\\Icon\\16-gameobject.png", "Internal", 0},
    };
    for (const SListing& row : kListings)
    {
        SCOPED_TRACE(row.m_pName);
        const qIMetaClass* meta = FindMetaClassByName(row.m_pName, false);
        // Unlike the table test, a missing class is an error here. The assertion leaves the whole
        // test, so the rows after the first missing class are not looked at in that run.
        ASSERT_NE(meta, nullptr);
        const qCMetaClassCategory& category = GetClassCategory(meta);
        // Both sides are C strings, so the STREQ form is needed to compare characters; EXPECT_EQ
        // would compare the two addresses.
        EXPECT_STREQ(category.GetName().CStr(), row.m_pCategory);
        EXPECT_STREQ(category.GetIconPath().CStr(), row.m_pIcon);
        // Turning the tag into a std::string makes this a comparison by content, although the
        // expected side is a plain pointer.
        EXPECT_EQ(Text(qCTString<qChar>(GetClassTag(meta))), row.m_pTag);
        // This line and the next also fail when a flag is set that the row does not give, so a row
        // with 0 requires both to be clear.
        EXPECT_EQ(meta->HasFlags(MetaClass_Abstract), row.m_uFlag == 0x40);
        EXPECT_EQ(meta->HasFlags(MetaClass_Hidden), row.m_uFlag == 0x80);
        // A flag or a tag is enough to keep a class out of the lists. qCDecalGo has neither and is
        // listed; qCMaterialEditionListGo has flag 0 but the tag Internal and is not;
        // qCMultiGameObject has no tag but 0x80 and is not.
        EXPECT_EQ(IsClassListed(meta), row.m_uFlag == 0 && !*row.m_pTag);
    }
}
} // namespace
