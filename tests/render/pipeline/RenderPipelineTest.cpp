// The pipeline's support operations: render-layer meta classes, dependency order, the settings
// stack's rebuild modes and the frame-start refresh.
#include "render/pipeline/RenderPipeline.h"
#include "render/pipeline/blocs/PostFxRenderLayer.h"
#include "render/pipeline/deferred/DeferredLightsLayer.h"
#include "render/pipeline/layers/ViewRenderLayer.h"

#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"
#include "meta/Variant.h"
#include "render/RenderView.h"
#include "serialisation/SerializableText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// A settings class with one value (default 10) that blends linearly.
class CTestPipelineSettings : public qIRenderPipelineSettings
{
    // Its own type id gives this class a separate effective object in the stack, and the tests
    // look it up by that id.
    Q_META_CLASS(CTestPipelineSettings, 0x7E57A11Au)

public:
    void ResetToDefaults() override { m_fValue = 10.0f; }
    // A weight of 0 keeps this object's value and 1 takes the other's; 10 towards 30 at 0.5 gives
    // 20. The cast is unchecked, so the other object must be a CTestPipelineSettings or derive
    // from it.
    void Lerp(const qIRenderPipelineSettings& other, f32 t) override
    {
        m_fValue = static_cast<const CTestPipelineSettings&>(other).m_fValue * t + m_fValue * (1.0f - t);
    }
    f32 m_fValue = 10.0f;
};

// The same value and blend under a second type id. Deriving from CTestPipelineSettings keeps the
// casts in Lerp and in the fixture's Effective valid for both classes.
class COtherPipelineSettings : public CTestPipelineSettings
{
    Q_META_CLASS(COtherPipelineSettings, 0x7E57A11Bu)
};

// Owns the settings that the stack merges. The tests make it a local that dies before the
// fixture's users, so no rebuild may run after the test body has ended.
class CSettingsOwner : public qIRenderPipelineSettingsOwner
{
public:
    ~CSettingsOwner() override
    {
        for (qIRenderPipelineSettings* settings : m_vSettings)
            delete settings;
    }
    // Hands out the same list whichever stack asks and whatever the flag says, so any filtering
    // seen in a test is the stack's doing.
    const qCTVector<qIRenderPipelineSettings*>& GetSettings(qCRenderPipelineSettingsStack&, bool) override
    {
        return m_vSettings;
    }
    // The returned pointer is for setting further flags; the object stays owned by this owner and
    // must not be deleted by the caller.
    template <class T>
    T* Add(f32 value, bool active = true)
    {
        auto* settings = new T;
        settings->m_fValue = value;
        settings->SetActive(active);
        m_vSettings.Append(settings);
        return settings;
    }
    qCTVector<qIRenderPipelineSettings*> m_vSettings;
};

// Records the settings objects handed to it, with the values they had then.
class CRecordingBloc : public qIRenderPipelineBloc
{
public:
    qCPostFxRenderLayer* GetOutputLayer() override { return nullptr; }
    // Copies the values instead of keeping the pointer, because the stack reuses its effective
    // object and a later rebuild overwrites it. Settings of a class outside the test family are
    // recorded with the value 0.
    void ApplySettings(qIRenderPipelineSettings* settings) override
    {
        auto* test = dynamic_cast<CTestPipelineSettings*>(settings);
        m_vApplied.push_back({settings->GetTypeId(), test ? test->m_fValue : 0.0f, settings->GetActive()});
    }
    void OnEnable() override { ++m_iEnables; }
    void OnDisable() override { ++m_iDisables; }

    struct Applied
    {
        u32 m_uTypeId;
        f32 m_fValue;
        bool m_bActive;
    };
    // Grows with each settings object applied. The fixture's Rebuild clears it first, while tests
    // that call BeginFrame directly read it as a running total.
    std::vector<Applied> m_vApplied;
    int m_iEnables = 0;
    int m_iDisables = 0;
};

// Joins a pipeline, one recording bloc and a set of users. Tests change the users or the stack,
// trigger a rebuild, then compare what the bloc received with what the stack now holds.
class RenderPipelineTest : public ::testing::Test
{
protected:
    // Meta classes are looked up by id and created by reflection, so the meta system has to run
    // before the first test. Tests outside this fixture that need it start it themselves.
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    void SetUp() override { m_oPipeline.AddBloc(&m_oBloc); }

    qCRenderPipelineSettingsStack& Stack() { return m_oPipeline.GetSettingsStack(); }
    // A user of owner with weight, registered in the stack.
    qCRenderPipelineSettingsUser& User(CSettingsOwner& owner, f32 weight, i32 priority = 0)
    {
        // Held by pointer because the stack remembers the user's address, which must not change
        // when this vector grows.
        m_vUsers.push_back(std::make_unique<qCRenderPipelineSettingsUser>());
        qCRenderPipelineSettingsUser& user = *m_vUsers.back();
        user.m_pOwner = &owner;
        user.m_fWeight = weight;
        user.m_iPriority = priority;
        // The stack places a user by its priority on insertion, so the fields are filled in before
        // this call.
        Stack().AddUser(&user);
        return user;
    }
    void Rebuild()
    {
        // Leaves just the records of the coming rebuild, so a test can count from zero.
        m_oBloc.m_vApplied.clear();
        Stack().Rebuild(m_oPipeline);
    }
    // Returns null until a rebuild has merged settings of exactly this type id; an effective
    // object of the derived class does not answer for its base.
    CTestPipelineSettings* Effective(u32 typeId = CTestPipelineSettings::kTypeId)
    {
        return static_cast<CTestPipelineSettings*>(Stack().FindSettings(typeId));
    }

    // Members are destroyed in reverse order: the users go first and can still leave the stack,
    // which lives inside the pipeline.
    qCRenderPipeline m_oPipeline;
    CRecordingBloc m_oBloc;
    std::vector<std::unique_ptr<qCRenderPipelineSettingsUser>> m_vUsers;
};
} // namespace

Q_META_CLASS_REGISTER(CTestPipelineSettings, qIRenderPipelineSettings, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(COtherPipelineSettings, CTestPipelineSettings, MetaClassOption_None, nullptr)

TEST_F(RenderPipelineTest, RenderLayerClassesRegisterWithTheirIdsAndRefuseCopies)
{
    const qIMetaClass* layer = FindMetaClassById(0x048278CBu);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer, qIRenderLayer::GetStaticMetaClass());
    EXPECT_TRUE(layer->IsAbstract());
    EXPECT_EQ(layer->GetLayout().m_uSize, u32(sizeof(qIRenderLayer)));
    EXPECT_EQ(layer->GetLayout().m_uAlignment, u32(alignof(qIRenderLayer)));
    EXPECT_TRUE(layer->GetMemberList(EMetaMemberList::Properties).IsEmpty());
    // Raw memory large enough for a concrete layer. Construction and copying are both expected to
    // be refused, so no object comes to life here and none has to be destroyed.
    alignas(qCPostFxRenderLayer) unsigned char storage[sizeof(qCPostFxRenderLayer)];
    EXPECT_FALSE(layer->Construct(storage));

    qCPostFxRenderLayer postFx;
    EXPECT_FALSE(layer->CopyConstruct(storage, &postFx));
    // The instance's own class answers.
    EXPECT_EQ(layer->GetDynamicType(&postFx), qCPostFxRenderLayer::GetStaticMetaClass());

    // Unlike the layer base, this class can be instantiated, yet it refuses copying just the same.
    const qIMetaClass* lights = FindMetaClassById(0x0D33A1B4u);
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->GetBaseClass(), qCDependantRenderLayer::GetStaticMetaClass());
    qCDeferredLightsRenderLayer source;
    alignas(qCDeferredLightsRenderLayer) unsigned char copy[sizeof(qCDeferredLightsRenderLayer)];
    EXPECT_FALSE(lights->CopyConstruct(copy, &source));
    // Made through its meta class, a layer is a plain dependant layer without pipeline or target.
    auto* made = static_cast<qCDeferredLightsRenderLayer*>(lights->CreateInstance());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetPipeline(), nullptr);
    EXPECT_FALSE(made->m_oTarget);
    EXPECT_STREQ(made->GetName().CStr(), "UNNAMED Render Layer");
    // The instance was never added to a pipeline, so it has to be given back to the meta class
    // that made it.
    lights->DeleteInstance(made);

    EXPECT_EQ(FindMetaClassById(0x04827AA7u), qCPostFxRenderLayer::GetStaticMetaClass());
    EXPECT_EQ(FindMetaClassById(0x0507F533u), qCDependantRenderLayer::GetStaticMetaClass());
    const qIMetaClass* settings = FindMetaClassById(0x0F4DA6C7u);
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->IsAbstract());
    EXPECT_STREQ(settings->GetLabel().CStr(), "Render pipeline settings");
}

TEST_F(RenderPipelineTest, InputsEndBelowTheirReaderTheFirstLowest)
{
    // AddLayer passes ownership to the pipeline, so these are heap objects and the test deletes
    // just the one it removes again.
    auto* a = new qCDependantRenderLayer;
    auto* b = new qCDependantRenderLayer;
    auto* c = new qCDependantRenderLayer;
    auto* reader = new qCDependantRenderLayer;
    auto* other = new qCDependantRenderLayer;
    for (qIRenderLayer* layer : {static_cast<qIRenderLayer*>(a), static_cast<qIRenderLayer*>(b),
                                 static_cast<qIRenderLayer*>(c), static_cast<qIRenderLayer*>(reader),
                                 static_cast<qIRenderLayer*>(other)})
        EXPECT_EQ(m_oPipeline.AddLayer(layer)->GetPipeline(), &m_oPipeline);
    reader->m_vpInputs.Append(a);
    reader->m_vpInputs.Append(b);
    reader->m_vpInputs.Append(c);
    // b is also read by another layer, whose value is lower.
    other->m_vpInputs.Append(b);

    // Indexed by the layer's position in the pipeline: 0 to 2 are a, b and c, 3 is the reader and
    // 4 is the other layer.
    qCTVector<u32> order;
    for (u32 i = 0; i < 5; ++i)
        order.Append(100);
    order[4] = 50;
    // The reader stands at 100 and has three inputs. The expected values fit 100 - (3 + 1) + i,
    // giving 96, 97 and 98: all below the reader, in the order of its input list.
    reader->AddDependencies(m_oPipeline.GetLayers(), order);
    EXPECT_EQ(order[0], 96u);
    EXPECT_EQ(order[1], 97u);
    EXPECT_EQ(order[2], 98u);
    other->AddDependencies(m_oPipeline.GetLayers(), order);
    // With one input the same rule gives 50 - (1 + 1) + 0 = 48. It replaces b's 97 because b has
    // to come before its earliest reader.
    EXPECT_EQ(order[1], 48u);

    // Removal detaches the layer and returns ownership to the caller; the remaining four are freed
    // with the pipeline.
    EXPECT_TRUE(m_oPipeline.RemoveLayer(other));
    EXPECT_EQ(other->GetPipeline(), nullptr);
    EXPECT_EQ(m_oPipeline.GetLayers().GetCount(), 4u);
    delete other;
}

TEST_F(RenderPipelineTest, ModeZeroStartsEveryObjectActiveAtItsDefaultsAndOtherModesInactive)
{
    CSettingsOwner owner;
    owner.Add<CTestPipelineSettings>(30.0f);
    qCRenderPipelineSettingsUser& user = User(owner, 1.0f);
    Rebuild();
    ASSERT_NE(Effective(), nullptr);
    // This rebuild was the first to meet the type, so the stack had to create an effective object
    // for it.
    EXPECT_TRUE(Stack().m_bGrown);
    // The object merged in this rebuild is applied in the same rebuild.
    ASSERT_EQ(m_oBloc.m_vApplied.size(), 1u);
    EXPECT_EQ(m_oBloc.m_vApplied[0].m_fValue, 30.0f);
    // With no user left, the following rebuilds show the starting state alone. The effective
    // object itself outlives its last contributor.
    Stack().RemoveUser(&user);
    EXPECT_EQ(user.m_pStack, nullptr);

    struct Case
    {
        u8 mode;
        bool active;
    };
    for (const Case& c : {Case{0, true}, Case{2, false}, Case{1, false}})
    {
        SCOPED_TRACE(int(c.mode));
        Stack().m_uMode = c.mode;
        // A planted value that neither the defaults nor a user could produce; reading 10
        // afterwards proves that the rebuild reset the object.
        Effective()->m_fValue = 99.0f;
        Rebuild();
        ASSERT_EQ(m_oBloc.m_vApplied.size(), 1u);
        EXPECT_EQ(m_oBloc.m_vApplied[0].m_fValue, 10.0f);
        EXPECT_EQ(m_oBloc.m_vApplied[0].m_bActive, c.active);
    }
}

TEST_F(RenderPipelineTest, UsersBlendByWeightInPriorityOrder)
{
    CSettingsOwner low, high, flagOnly;
    low.Add<CTestPipelineSettings>(30.0f);
    // Inactive, so that the final flag shows which contributor came last: this one would leave it
    // false, flagOnly leaves it true.
    high.Add<CTestPipelineSettings>(50.0f, false);
    // Without the override flag the value stays out of the blend. At weight 1 it would otherwise
    // turn the result into 1000, yet its active flag still counts.
    flagOnly.Add<CTestPipelineSettings>(1000.0f)->SetOverrideDefaultValues(false);
    // Added out of order: the stack keeps priorities ascending, equal ones in insertion order.
    User(high, 0.5f, 5);
    User(low, 0.5f, 1);
    User(flagOnly, 1.0f, 5);
    ASSERT_EQ(Stack().GetUsers().GetCount(), 3u);
    EXPECT_EQ(Stack().GetUsers()[0]->m_pOwner, &low);
    // flagOnly shares priority 5 with high and was added later, so it stays behind it.
    EXPECT_EQ(Stack().GetUsers()[2]->m_pOwner, &flagOnly);

    Rebuild();
    // 10 -> 20 (half towards 30) -> 35 (half towards 50); the last contributor's flag wins.
    EXPECT_EQ(Effective()->m_fValue, 35.0f);
    EXPECT_TRUE(Effective()->GetActive());

    // A user that dies while registered leaves the stack.
    {
        // Lives just for this scope; its destructor has to unregister it, or the next rebuild
        // would follow a dangling pointer.
        qCRenderPipelineSettingsUser passing;
        passing.m_pOwner = &low;
        Stack().AddUser(&passing);
        EXPECT_EQ(Stack().GetUsers().GetCount(), 4u);
    }
    EXPECT_EQ(Stack().GetUsers().GetCount(), 3u);
    Rebuild();
    EXPECT_EQ(Effective()->m_fValue, 35.0f);
}

TEST_F(RenderPipelineTest, RestrictedModeMergesOnlyFlaggedSettings)
{
    CSettingsOwner owner;
    owner.Add<CTestPipelineSettings>(30.0f);
    // The only one of the two that takes part while the stack is restricted.
    owner.Add<COtherPipelineSettings>(40.0f)->SetRestrictedParticipation(true);
    User(owner, 1.0f);
    Stack().m_uMode = 1;
    Rebuild();
    // An unflagged type is skipped before an effective object is made for it, so the lookup finds
    // nothing rather than an object at its defaults.
    EXPECT_EQ(Effective(), nullptr);
    ASSERT_NE(Effective(COtherPipelineSettings::kTypeId), nullptr);
    EXPECT_EQ(Effective(COtherPipelineSettings::kTypeId)->m_fValue, 40.0f);
    // Objects start inactive in this mode, so the flag can only have come from the merged
    // settings.
    EXPECT_TRUE(Effective(COtherPipelineSettings::kTypeId)->GetActive());
    // Mode 2 is not restricted: both merge.
    Stack().m_uMode = 2;
    Rebuild();
    ASSERT_NE(Effective(), nullptr);
    EXPECT_EQ(Effective()->m_fValue, 30.0f);
}

TEST_F(RenderPipelineTest, TheFrameStartRebuildsWhenTheStackIsDirtyOrEveryFrameWhenForced)
{
    CSettingsOwner owner;
    owner.Add<CTestPipelineSettings>(30.0f);
    User(owner, 1.0f);
    EXPECT_FALSE(m_oPipeline.IsForcingSettingsRefresh());
    // Registering the user marked the stack dirty, so the first frame applies the settings once.
    // That clears the mark, and the second frame adds no record.
    m_oPipeline.BeginFrame();
    EXPECT_EQ(m_oBloc.m_vApplied.size(), 1u);
    m_oPipeline.BeginFrame();
    EXPECT_EQ(m_oBloc.m_vApplied.size(), 1u);
    // Forced: every frame, not once.
    m_oPipeline.SetForceSettingsRefresh(true);
    m_oPipeline.BeginFrame();
    m_oPipeline.BeginFrame();
    // One record from the first frame plus two from the forced ones.
    EXPECT_EQ(m_oBloc.m_vApplied.size(), 3u);
    m_oPipeline.SetForceSettingsRefresh(false);
    m_oPipeline.BeginFrame();
    EXPECT_EQ(m_oBloc.m_vApplied.size(), 3u);

    // The callbacks fire on a change of state, not on each call. The bloc starts enabled and
    // adding it to the pipeline calls neither, so two disables and one enable count once each.
    m_oBloc.SetEnabled(false);
    m_oBloc.SetEnabled(false);
    m_oBloc.SetEnabled(true);
    EXPECT_EQ(m_oBloc.m_iDisables, 1);
    EXPECT_EQ(m_oBloc.m_iEnables, 1);
}

TEST_F(RenderPipelineTest, SettingsFlagsRoundTripAndOldFilesKeepTheirDefaults)
{
    CTestPipelineSettings saved;
    // Both flags start out true, so storing false is what distinguishes a value read from the file
    // from an untouched default.
    saved.SetOverrideDefaultValues(false);
    saved.SetActive(false);
    qCTString<qChar> text;
    ASSERT_TRUE(SaveObjectToTextString(&saved, text));
    CTestPipelineSettings loaded;
    ASSERT_TRUE(LoadObjectFromTextString(&loaded, text)) << text.CStr();
    EXPECT_FALSE(loaded.GetOverrideDefaultValues());
    EXPECT_FALSE(loaded.GetActive());

    // The same file recorded as version 1.0: neither flag is read.
    std::string old = text.CStr();
    const std::string name = "qIRenderPipelineSettings";
    // The search for the version starts at the base class's name, so that an equal number recorded
    // earlier in the text is not changed by mistake.
    const size_t at = old.find(name);
    ASSERT_NE(at, std::string::npos) << old;
    const size_t version = old.find("1.2", at);
    ASSERT_NE(version, std::string::npos) << old;
    // The replacement is as long as the original, three characters, so the rest of the text keeps
    // its position.
    old.replace(version, 3, "1.0");
    CTestPipelineSettings fromOld;
    ASSERT_TRUE(LoadObjectFromTextString(&fromOld, qCTString<qChar>(qCTStringRef<qChar>(old.c_str())))) << old;
    EXPECT_TRUE(fromOld.GetOverrideDefaultValues());
    EXPECT_TRUE(fromOld.GetActive());
}

// Tools edit the two flags through the base's reflected properties.
TEST_F(RenderPipelineTest, TheFlagsAreReflectedProperties)
{
    const qIMetaClass* meta = qIRenderPipelineSettings::GetStaticMetaClass();
    CTestPipelineSettings settings;
    const struct
    {
        const char* m_pName;
        const char* m_pLabel;
        // The result is read through the ordinary getter, which shows that the property changed
        // the object itself.
        bool (qIRenderPipelineSettings::*m_pGet)() const;
    } kFlags[] = {{"GetActive/SetActive", "Active", &qIRenderPipelineSettings::GetActive},
                  {"GetOverrideDefaultValues/SetOverrideDefaultValues", "Override default values",
                   &qIRenderPipelineSettings::GetOverrideDefaultValues}};
    for (const auto& flag : kFlags)
    {
        auto* property = meta->FindPropertyByName<qIMetaField>(qCTStringRef<qChar>(flag.m_pName), false);
        ASSERT_NE(property, nullptr) << flag.m_pName;
        EXPECT_STREQ(property->GetDisplayName().CStr(), flag.m_pLabel);
        bool off = false;
        qCVariant value;
        // The variant refers to the local bool instead of holding a value, so that bool must live
        // until SetValue has returned. The object is passed as the base because the base declares
        // the property.
        value.SetReference(&off, property->GetValueType());
        ASSERT_TRUE(property->SetValue(static_cast<qIRenderPipelineSettings*>(&settings), value)) << flag.m_pName;
        EXPECT_FALSE((settings.*flag.m_pGet)()) << flag.m_pName;
    }
}

TEST(RenderSettingsLerpTest, FieldsBlendLinearlyIntegersTruncateBooleansSwitchAtHalf)
{
    EXPECT_EQ(qLerpSettingsValue(10.0f, 30.0f, 0.5f), 20.0f);
    EXPECT_EQ(qLerpSettingsValue(10.0f, 30.0f, 1.0f), 30.0f);
    // The exact blend is 1.5 and the fraction is dropped. The negative case gives -1, not -2:
    // truncation goes towards zero, not down.
    EXPECT_EQ(qLerpSettingsValue(i32(0), i32(3), 0.5f), 1);
    EXPECT_EQ(qLerpSettingsValue(i32(0), i32(-3), 0.5f), -1);
    EXPECT_EQ(qLerpSettingsValue(u32(0), u32(3), 0.5f), 1u);
    // Equal ends must give back the same value at any weight; a sum rounded to just under 7 would
    // truncate to 6.
    EXPECT_EQ(qLerpSettingsValue(u32(7), u32(7), 0.3f), 7u);
    // The extremes stay in range although single precision rounds them past it.
    EXPECT_EQ(qLerpSettingsValue(i32(2147483647), i32(2147483647), 0.5f), 2147483647);
    EXPECT_EQ(qLerpSettingsValue(i32(-2147483647 - 1), i32(-2147483647 - 1), 1.0f), -2147483647 - 1);
    // In single precision 4294967295 becomes 4294967296, one past the u32 range, so the blend must
    // be limited before it is converted back.
    EXPECT_EQ(qLerpSettingsValue(u32(4294967295u), u32(4294967295u), 0.5f), 4294967295u);
    // Below one half the first value stays, whichever of the two it is; from exactly one half the
    // second is taken.
    EXPECT_FALSE(qLerpSettingsValue(false, true, 0.49f));
    EXPECT_TRUE(qLerpSettingsValue(false, true, 0.5f));
    EXPECT_TRUE(qLerpSettingsValue(true, false, 0.0f));
}

TEST_F(RenderPipelineTest, StackChangesMarkItDirtyAndTheFrameStartAppliesOnce)
{
    CSettingsOwner owner;
    owner.Add<CTestPipelineSettings>(30.0f);
    qCRenderPipelineSettingsUser& user = User(owner, 0.5f);
    // The frame start merges the user, 10 moving halfway to 30, and leaves the stack clean for the
    // checks that follow.
    m_oPipeline.BeginFrame();
    EXPECT_FALSE(Stack().IsDirty());
    EXPECT_EQ(Effective()->m_fValue, 20.0f);

    // Setting the value already held does not count as a change, which spares a needless rebuild.
    // Restriction follows the same rule below.
    user.SetWeight(0.5f);
    EXPECT_FALSE(Stack().IsDirty());
    user.SetWeight(1.0f);
    EXPECT_TRUE(Stack().IsDirty());
    m_oPipeline.BeginFrame();
    EXPECT_EQ(Effective()->m_fValue, 30.0f);

    Stack().SetRestricted(false);
    EXPECT_FALSE(Stack().IsDirty());
    Stack().SetRestricted(true);
    EXPECT_TRUE(Stack().IsDirty() && Stack().IsRestricted());
    Stack().SetRestricted(false);
    // Clears the mark left by the two switches, so that the next dirty check can only be answered
    // by the user's deactivation.
    m_oPipeline.BeginFrame();

    // The last user gone: back to the defaults at the next frame, the object stays.
    user.SetActive(m_oPipeline, false);
    EXPECT_FALSE(user.IsRegisteredIn(Stack()));
    EXPECT_TRUE(Stack().IsDirty());
    m_oPipeline.BeginFrame();
    ASSERT_NE(Effective(), nullptr);
    EXPECT_EQ(Effective()->m_fValue, 10.0f);
    EXPECT_TRUE(Effective()->GetActive());
    user.SetActive(m_oPipeline, true);
    // Activating a user that is already registered must not add it twice, or its weight would be
    // blended in twice.
    user.SetActive(m_oPipeline, true);
    EXPECT_EQ(Stack().GetUsers().GetCount(), 1u);
}

TEST_F(RenderPipelineTest, PipelineSideUserOperationsTakeTheOwnersPriorityAndReleaseFully)
{
    struct CPriorityOwner : CSettingsOwner
    {
        // Differs from the user's default, so finding 7 in the user shows that activation copied
        // it from the owner.
        i32 GetPriority() const override { return 7; }
    };
    CPriorityOwner owner;
    owner.Add<CTestPipelineSettings>(50.0f);
    // The stack will keep the addresses of these elements, so the vector is filled completely
    // before any of them is activated.
    qCTVector<qCRenderPipelineSettingsUser> users;
    users.AppendDefault()->m_pOwner = &owner;
    users.AppendDefault(); // no owner: left alone
    m_oPipeline.SetUsersActive(users, true, 0.5f);
    ASSERT_EQ(Stack().GetUsers().GetCount(), 1u);
    EXPECT_EQ(users[0].GetPriority(), 7);
    EXPECT_EQ(users[0].GetWeight(), 0.5f);
    EXPECT_EQ(users[1].m_pStack, nullptr);
    m_oPipeline.BeginFrame();
    // The weight passed to SetUsersActive applies: 10 moved halfway to 50 is 30.
    EXPECT_EQ(Effective()->m_fValue, 30.0f);

    // A copy carries the stack pointer but is not registered; it never unregisters the original.
    {
        qCRenderPipelineSettingsUser copy(users[0]);
        EXPECT_EQ(copy.m_pStack, &Stack());
        // Registration is decided by whether this very object is in the stack's list, not by the
        // copied pointer. The copy's destructor relies on that to leave the original in place.
        EXPECT_FALSE(copy.IsRegisteredIn(Stack()));
    }
    EXPECT_EQ(Stack().GetUsers().GetCount(), 1u);

    // Besides leaving the stack, the users lose their owner and weight. After this the local
    // vector can be destroyed with nothing pointing into it.
    m_oPipeline.ReleaseUsers(users);
    EXPECT_EQ(Stack().GetUsers().GetCount(), 0u);
    EXPECT_EQ(users[0].m_pOwner, nullptr);
    EXPECT_EQ(users[0].GetWeight(), 0.0f);
}

#ifndef NDEBUG
TEST_F(RenderPipelineTest, ARegisteredUserMovedInMemoryIsCaughtInDebugBuilds)
{
    // The block runs in a child process, so the broken registration does not reach this process.
    // The empty pattern accepts whatever message the failed check prints.
    EXPECT_DEATH(
        {
            CSettingsOwner owner;
            qCTVector<qCRenderPipelineSettingsUser> users;
            users.AppendDefault()->m_pOwner = &owner;
            m_oPipeline.SetUsersActive(users, true, 1.0f);
            // Growing the vector moves the registered user.
            for (int i = 0; i < 64; ++i)
                users.AppendDefault();
            users[0].SetWeight(0.25f);
        },
        "");
}
#endif

// Post-effect layers made by the pipeline, and the passes of its view layers found by their id.
TEST(RenderPipelineLayers, PostFxLayersAndViewLayerPasses)
{
    EnsureMetaStarted();
    qCRenderPipeline pipeline;
    qCPostFxRenderLayer* plain = pipeline.AddPostFxLayer("Glow"_qs);
    // An empty name is passed on purpose, to show that it does not overwrite the layer's default
    // one.
    qCHalfSize* half = pipeline.AddHalfSizeLayer(qCTStringRef<>());
    ASSERT_EQ(pipeline.GetLayers().GetCount(), 2u);
    EXPECT_EQ(pipeline.GetLayers()[0], plain);
    EXPECT_EQ(pipeline.GetLayers()[1], half);
    EXPECT_EQ(plain->GetPipeline(), &pipeline) << "attached";
    EXPECT_EQ(pipeline.FindLayer("Glow"_qs), plain);
    EXPECT_STREQ(half->GetName().CStr(), "UNNAMED Render Layer") << "an empty name keeps the default";
    EXPECT_EQ(half->m_fDownScale, 0.25f);

    qSRenderPassDesc first, second;
    first.m_uPassId = 7;
    second.m_uPassId = 9;
    auto* a = new qCViewRenderLayer;
    auto* b = new qCViewRenderLayer;
    pipeline.AddLayer(a);
    pipeline.AddLayer(b);
    // A pass without a description has no id to compare, so the search must step over it to reach
    // the next pass.
    a->AddOpaquePass(nullptr);
    qCMaterialRenderPass* inA = a->AddOpaquePass(&first);
    qCMaterialRenderPass* inB = b->AddTransparentPass(&second);
    // Repeats id 7 in the second view layer. The search goes through layers in the order they were
    // added, so the pass in the first one still wins.
    b->AddTransparentPass(&first);
    EXPECT_EQ(pipeline.FindViewLayerPass(7), inA) << "the first view layer's first";
    EXPECT_EQ(pipeline.FindViewLayerPass(9), inB);
    EXPECT_EQ(pipeline.FindViewLayerPass(8), nullptr);
}

namespace
{
// A layer that tells when the pipeline owning it deletes it.
class CWatchedLayer : public qCDependantRenderLayer
{
public:
    // Keeps a reference to the caller's flag, so the flag has to outlive the layer and the
    // pipeline that owns it.
    explicit CWatchedLayer(bool& deleted) : m_rDeleted(deleted) {}
    ~CWatchedLayer() override { m_rDeleted = true; }
    bool& m_rDeleted;
};
} // namespace

// A view deletes the pipeline it adopted when it is released; a pipeline only lent to it (the
// game's main pipeline) is forgotten and stays its owner's.
TEST(RenderViewPipeline, ReleaseDeletesAnAdoptedPipelineAndForgetsALentOne)
{
    EnsureMetaStarted();
    bool adoptedGone = false, lentGone = false;
    // Adoption hands this object to the view, so the test never deletes it; the flag of its layer
    // tells when the view does.
    auto* adopted = static_cast<qCRenderPipeline*>(qCRenderPipeline::GetStaticMetaClass()->CreateInstance());
    ASSERT_NE(adopted, nullptr);
    adopted->AddLayer(new CWatchedLayer(adoptedGone));
    auto lent = std::make_unique<qCRenderPipeline>();
    lent->AddLayer(new CWatchedLayer(lentGone));

    qCRenderView view;
    view.AdoptPipeline(adopted);
    EXPECT_TRUE(view.OwnsPipeline());
    view.Release();
    EXPECT_TRUE(adoptedGone);
    EXPECT_EQ(view.m_pPipeline, nullptr);
    EXPECT_FALSE(view.OwnsPipeline());

    // Setting the pointer directly leaves the view without ownership, which is what makes the
    // pipeline a lent one.
    view.m_pPipeline = lent.get();
    view.Release();
    EXPECT_FALSE(lentGone);
    EXPECT_EQ(view.m_pPipeline, nullptr);
    // The owner's own deletion sets the flag, so the earlier false meant that the pipeline was
    // alive, not that the watcher failed.
    lent.reset();
    EXPECT_TRUE(lentGone);
}

// Hash-id lists are found by their id; deleting their ids empties them and frees their storage, and
// the pipeline frees what is left (the leak check sees the rest).
TEST(RenderPipelineHashIdLists, FoundByIdAndEmptiedWithTheirStorage)
{
    qCRenderPipeline pipeline;
    // The ids are neither consecutive nor equal to the positions 0 and 1, so a lookup by position
    // would fail the checks below.
    qSHashIdList* lights = pipeline.AddHashIdList(3, "Lights"_qs);
    qSHashIdList* fog = pipeline.AddHashIdList(9, "Fog"_qs);
    // The list takes over these heap objects; deleting the ids, or the pipeline, frees them.
    lights->m_vpHashIds.Append(new qCHashId(qCTString<>("l_Omni")));
    lights->m_vpHashIds.Append(new qCHashId(qCTString<>("l_Spot")));
    fog->m_vpHashIds.Append(new qCHashId(qCTString<>("s_FogRange")));
    EXPECT_EQ(pipeline.FindHashIdList(9), fog);
    EXPECT_EQ(pipeline.FindHashIdList(3), lights);
    EXPECT_EQ(pipeline.FindHashIdList(4), nullptr);
    EXPECT_STREQ(lights->m_sName.CStr(), "Lights");

    // Deletes the ids but keeps both lists, so the pointers obtained above remain valid.
    pipeline._DeleteHashIdList();
    ASSERT_EQ(pipeline.GetHashIdLists().GetCount(), 2u);
    for (const qSHashIdList* list : pipeline.GetHashIdLists())
    {
        EXPECT_EQ(list->m_vpHashIds.GetCount(), 0u);
        // A zero capacity shows that the array's memory was released as well, not just its count
        // reset.
        EXPECT_EQ(list->m_vpHashIds.GetCapacity(), 0u);
    }
    // An emptied list accepts new ids. This one is left in place so that the pipeline's destructor
    // has something to free.
    fog->m_vpHashIds.Append(new qCHashId(qCTString<>("s_FogColor")));
}
