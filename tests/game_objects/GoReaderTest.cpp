/*
 * Tests a reader that finds a game object by path and fetches the value of one of its members by
 * id. A test class offers an attribute, a property and two methods through the meta system, and a
 * reader gets its path, member id, owner and value type before it enters the scene. From then on
 * it can be read, described, checked, pointed at another object or made to leave the scene. The
 * last test stores a reader inside a holder and loads it back, also from records written by hand.
 */
#include "game_framework/CheckReport.h"
#include "game_framework/GameLevel.h"
#include "game_framework/GameScene.h"
#include "game_framework/SceneLevelSet.h"
#include "game_objects/GoReader.h"
#include "game_objects/PosRotGo.h"
#include "maths/Vector.h"
#include "kernel/system/LogTestSupport.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"
#include "meta/MetaTestSupport.h"
#include "meta/maths/MathsReflection.h"
#include "serialisation/ObjectBinaryTestSupport.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <string>

// An object with one readable member of each kind.
class qCReaderTestGo : public qCDynPosRotGo
{
    Q_META_CLASS(qCReaderTestGo, 0x7E5C6C40u)

public:
    // Fill registers the members under these ids, and the readers look them up by the same values,
    // so they must stay distinct within the class.
    static constexpr u32 kCount = 0x7E5C6C41u, kSpeed = 0x7E5C6C42u, kIsOn = 0x7E5C6C43u, kNeedsArgument = 0x7E5C6C44u;
    static constexpr u32 kGetPos = 0x028966B0u; // every game object's

    f32 GetSpeed() const { return m_fSpeed; }
    void SetSpeed(f32 speed) { m_fSpeed = speed; }
    bool Sc_IsOn() { return m_bOn; }
    void Sc_Add(i32 amount) { m_iCount += amount; }

    // Handed to the class registration below as its callback. The property joins getter and setter
    // under one id and one name, "GetSpeed/SetSpeed", and that whole name turns up in
    // descriptions.
    static void Fill(qIMetaClass* meta)
    {
        using C = qCReaderTestGo;
        RegisterMetaAttribute<C, &C::m_iCount>(meta, kCount, "m_iCount"_qs);
        RegisterMetaProperty<C>(meta, kSpeed, "GetSpeed/SetSpeed"_qs, &C::GetSpeed, &C::SetSpeed);
        RegisterMetaMethod<C>(meta, kIsOn, "Sc_IsOn"_qs, &C::Sc_IsOn, {});
        RegisterMetaMethod<C>(meta, kNeedsArgument, "Sc_Add"_qs, &C::Sc_Add, {"Amount"_qs});
    }

    i32 m_iCount = 0;
    f32 m_fSpeed = 0.0f;
    bool m_bOn = false;
};
Q_META_CLASS_REGISTER(qCReaderTestGo, qCDynPosRotGo, MetaClassOption_NoCopy, &qCReaderTestGo::Fill)

// A holder that streams one reader.
class qCReaderHolder : public qISerializable
{
    Q_META_CLASS(qCReaderHolder, 0x7E5C6C45u)

public:
    // The base part comes first; if it fails, the reader is not touched and the failure is
    // returned.
    bool Serialize(qISerializer& s) override { return qISerializable::Serialize(s) && m_oReader.Serialize(s); }
    qCGoReader m_oReader;
};
Q_META_CLASS_REGISTER(qCReaderHolder, qISerializable, MetaClassOption_NoCopy, nullptr)

namespace
{
class GoReader : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }
    // The three objects share one level without a name, so the tests reach them by "level:" or
    // "scene:" paths.
    void SetUp() override
    {
        qCLevelRecord* record = m_oScene.GetLevelSet().CreateEmptyLevel();
        m_pHolder = Add(record, "holder");
        m_pTarget = Add(record, "target");
        m_pOther = Add(record, "other");
        m_oScene.StartGame();
    }
    void TearDown() override { m_oScene.StopGame(); }
    qCReaderTestGo* Add(qCLevelRecord* record, const char* name)
    {
        auto* object = new qCReaderTestGo;
        object->SetName(qCTStringRef<qChar>(name));
        record->m_oLevel.AddGameObject(object);
        return object;
    }
    // reader bound to path and member, owned by the holder, entered in the scene.
    void Bind(qCGoReader& reader, const char* path, u32 member)
    {
        reader.m_pTarget.SetPath(qCTStringRef<qChar>(path));
        reader.m_uMemberId = member;
        // The type is f32 for each reader bound here, whatever the member yields. It is what
        // GetValueType returns, and it does not stop an i32, bool or vector from being read.
        reader.SetOwner(m_pHolder, GetMetaType<f32>());
        reader.OnEnterScene();
    }

    qCGameScene m_oScene;
    qCReaderTestGo* m_pHolder = nullptr;
    qCReaderTestGo* m_pTarget = nullptr;
    qCReaderTestGo* m_pOther = nullptr;
};

TEST_F(GoReader, ReadsAttributesPropertiesAndMethodsOfItsTarget)
{
    m_pTarget->m_iCount = 12;
    m_pTarget->m_fSpeed = 2.5f;
    m_pTarget->m_bOn = true;
    m_pTarget->SetPosition(qCVec3(1.0f, 2.0f, 3.0f));
    struct SCase
    {
        u32 m_uMember;
        // Turns the value into text so that one table can hold several types. A value of another
        // type gives "-", which fails the comparison instead of following a null pointer.
        std::string (*m_pfnText)(const qCVariant&);
        const char* m_pExpected;
        const char* m_pDescription; // the member's name, not its label
    };
    const SCase cases[] = {
        {qCReaderTestGo::kCount, [](const qCVariant& v) { return v.GetValueAs<i32>() ? std::to_string(*v.GetValueAs<i32>()) : "-"; }, "12", "target.m_iCount"},
        {qCReaderTestGo::kSpeed, [](const qCVariant& v) { return v.GetValueAs<f32>() ? std::to_string(*v.GetValueAs<f32>()) : "-"; }, "2.500000", "target.GetSpeed/SetSpeed"},
        {qCReaderTestGo::kIsOn, [](const qCVariant& v) { return v.GetValueAs<bool>() ? std::to_string(*v.GetValueAs<bool>()) : "-"; }, "1", "target.Sc_IsOn"},
        {qCReaderTestGo::kGetPos, [](const qCVariant& v) { return v.GetValueAs<qCVec3>() ? std::to_string(v.GetValueAs<qCVec3>()->GetZ()) : "-"; }, "3.000000", "target.GetPos"},
    };
    for (const SCase& c : cases)
    {
        qCGoReader reader;
        Bind(reader, "level:target", c.m_uMember);
        SCOPED_TRACE(c.m_pExpected);
        ASSERT_TRUE(reader.IsValid());
        EXPECT_TRUE(reader.IsResolved());
        EXPECT_EQ(reader.GetValueType(), GetMetaType<f32>());
        qCVariant value;
        ASSERT_TRUE(reader.TryRead(value));
        EXPECT_EQ(c.m_pfnText(value), c.m_pExpected);
        qCTString<qChar> description;
        reader.GetDescription(description);
        EXPECT_STREQ(description.CStr(), c.m_pDescription);

        // Leaving the scene undoes the binding: the target is dropped and reads fail until the
        // reader enters again.
        reader.OnExitScene();
        EXPECT_FALSE(reader.IsValid());
        EXPECT_FALSE(reader.IsResolved());
        EXPECT_FALSE(reader.TryRead(value));
        EXPECT_EQ(reader.m_pTarget.GetTarget(), nullptr);
    }

    // A method that needs an argument reads nothing; neither does a member id the class lacks.
    qCGoReader needy;
    Bind(needy, "level:target", qCReaderTestGo::kNeedsArgument);
    qCVariant value;
    // The capture has to exist before the read, because the message about the argument is logged
    // during it.
    CLogCapture log;
    EXPECT_FALSE(needy.TryRead(value));
    EXPECT_TRUE(log.Contains("takes 1 arguments")) << log.Text();
    // The count is still the 12 set at the top, so Sc_Add was not run with a made-up argument.
    EXPECT_EQ(m_pTarget->m_iCount, 12);
    qCGoReader missing;
    // The target itself is found, as the "target." in the description shows; only the name after
    // the dot is left out.
    Bind(missing, "level:target", 0x12345678u);
    EXPECT_FALSE(missing.IsValid());
    qCTString<qChar> description;
    description.Clear();
    missing.GetDescription(description);
    EXPECT_STREQ(description.CStr(), "target.");
    qCGoReader nowhere;
    Bind(nowhere, "scene:nobody", qCReaderTestGo::kCount);
    // The description is appended and goes on after "<not found>" with the path and the dot.
    description = "Read "_qs;
    nowhere.GetDescription(description);
    EXPECT_STREQ(description.CStr(), "Read <not found>scene:nobody.");

    // Reset forgets path, member and owner.
    qCGoReader reset;
    Bind(reset, "level:target", qCReaderTestGo::kCount);
    reset.Reset();
    EXPECT_TRUE(reset.m_pTarget.GetPath().IsEmpty());
    EXPECT_EQ(reset.GetMember(), nullptr);
    EXPECT_EQ(reset.GetRelayTarget(), nullptr);
}

TEST_F(GoReader, ANewPathUnbindsOnlyMembersOfTheTargetsOwnClass)
{
    qCTGoPtrImpl<qCGameObject> other;
    other.SetPath("level:other"_qs);
    m_pOther->m_iCount = 5;
    m_pOther->SetPosition(qCVec3(0.0f, 0.0f, 9.0f));

    qCGoReader own;
    Bind(own, "level:target", qCReaderTestGo::kCount);
    // The other object has the same class and would have m_iCount too, yet the member is dropped,
    // because it is declared in the target's own class and not in a base.
    own.m_pTarget.Assign(other);
    EXPECT_EQ(own.m_pTarget.GetTarget(), m_pOther);
    EXPECT_EQ(own.GetMember(), nullptr);
    EXPECT_FALSE(own.IsValid());

    qCGoReader common;
    Bind(common, "level:target", qCReaderTestGo::kGetPos);
    // GetPos comes from a base that game objects share, so the binding survives the new path, and
    // the read gives the other object's 9 in place of the old target's position.
    common.m_pTarget.Assign(other);
    ASSERT_TRUE(common.IsValid());
    qCVariant value;
    ASSERT_TRUE(common.TryRead(value));
    ASSERT_NE(value.GetValueAs<qCVec3>(), nullptr);
    EXPECT_EQ(value.GetValueAs<qCVec3>()->GetZ(), 9.0f);
}

TEST_F(GoReader, ChecksNameWhatIsMissing)
{
    struct SCase
    {
        const char* m_pPath;
        u32 m_uMember;
        // In the last case the text has the bare name "nobody" after "<not found>", while the
        // pointer's own message further on quotes the full path.
        const char* m_pMessage; // null: no entry
    };
    const SCase cases[] = {
        {"level:target", qCReaderTestGo::kSpeed, nullptr},
        {"level:target", qCReaderTestGo::kCount, nullptr},
        {"level:target", 0, "Test target. method not set"},
        {"level:target", 0x12345678u, "Test target. method not found"},
        {"level:nobody", qCReaderTestGo::kIsOn, "Test <not found>nobody. target error: Pointer (Game object): 'level:nobody' not found"},
    };
    for (const SCase& c : cases)
    {
        qCGoReader reader;
        Bind(reader, c.m_pPath, c.m_uMember);
        qCCheckReport report;
        reader.Check(report, 0, "Test", m_pHolder);
        // Pass 2 goes into the same report, so the expected count of 0 or 1 also proves that this
        // pass adds nothing.
        reader.Check(report, 2, "Test", m_pHolder);
        if (!c.m_pMessage)
        {
            EXPECT_EQ(report.GetEntryCount(), 0u) << c.m_uMember;
            // Without an expected message there is no entry 0 to look at.
            continue;
        }
        ASSERT_EQ(report.GetEntryCount(), 1u) << c.m_pMessage;
        EXPECT_STREQ(report.GetEntry(0)->m_sMessage.GetData(), c.m_pMessage);
        // The report holds its subject as a qIBase pointer; the cast makes the comparison use that
        // base's address.
        EXPECT_EQ(report.GetEntry(0)->m_pSubject, static_cast<const qIBase*>(m_pHolder));
    }
}

TEST_F(GoReader, StoredFormKeepsTypeMemberAndPath)
{
    qCReaderHolder holder;
    holder.m_oReader.m_pTarget.SetPath("scene:target"_qs);
    holder.m_oReader.m_uMemberId = qCReaderTestGo::kSpeed;
    holder.m_oReader.SetOwner(m_pHolder, GetMetaType<f32>());
    qCReaderHolder back;
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(holder), back));
    EXPECT_EQ(back.m_oReader.GetValueType(), GetMetaType<f32>());
    EXPECT_EQ(back.m_oReader.m_uMemberId, qCReaderTestGo::kSpeed);
    EXPECT_STREQ(back.m_oReader.m_pTarget.GetPath().GetData(), "scene:target");

    // Without a value type an empty key is stored; a key no type answers reads as none.
    qCReaderHolder untyped;
    // The holder is reused on purpose: it still has f32 from the load above, so a null type shows
    // that loading overwrote it.
    ASSERT_TRUE(LoadBinaryBytes(SaveBinaryBytes(untyped), back));
    EXPECT_EQ(back.m_oReader.GetValueType(), nullptr);
    CRecords records;
    // The loader hands these out in sequence, so their order and kinds must follow what the holder
    // and the reader ask for, from the type key through the member id to the path.
    records.push_back(MakeRecordU('N', 0));
    records.push_back(MakeRecordU('U', 0));
    records.push_back(MakeRecordU('U', 1));
    records.push_back(MakeRecordU('U', 0x7E5C6CFFu));
    records.push_back(MakeRecordU('B', 0));
    records.push_back(MakeRecordU('U', qCReaderTestGo::kIsOn));
    CRecord version;
    version.m_cKind = 'I';
    version.m_iValue = 2;
    records.push_back(version);
    records.push_back(MakeRecordS("level:target"));
    CRecordingLoader loader(records);
    qCReaderHolder unknown;
    // The f32 set here must be gone afterwards, which proves that the unknown key replaces the
    // type with none and does not merely leave it alone.
    unknown.m_oReader.SetOwner(m_pHolder, GetMetaType<f32>());
    // An unknown type key is no failure: the load succeeds, and the member id and path that follow
    // it are still read.
    ASSERT_TRUE(loader.SerializeRoot(&unknown, "Root"));
    EXPECT_EQ(unknown.m_oReader.GetValueType(), nullptr);
    EXPECT_EQ(unknown.m_oReader.m_uMemberId, qCReaderTestGo::kIsOn);
    EXPECT_STREQ(unknown.m_oReader.m_pTarget.GetPath().GetData(), "level:target");
}
} // namespace
