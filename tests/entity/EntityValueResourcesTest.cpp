// Entity values' storage, their String and Texture payloads, the resources those hold while
// loaded, and their stored forms (current and older versions).
#include "entity/EntityCpntConstantValue.h"
#include "entity/EntityValue.h"
#include "entity/EntityValueEditing.h"
#include "entity/GlobalEntityValueSceneContext.h"
#include "game_framework/GameScene.h"
#include "kernel/system/LogTestSupport.h"
#include "render/RenderTestSupport.h"
#include "render/TextureCooker.h"
#include "resources/Library.h"
#include "resources/ResourceTestSupport.h"
#include "serialisation/ObjectBinary.h"
#include "serialisation/RecordingSerializerTestSupport.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

#include <string>
#include <thread>
#include <vector>

namespace
{
using V = qCEntityValueUnion;

std::string Str(const qCTString<qChar>& text)
{
    // Built from the stored length, so the comparison does not stop at a zero character inside the
    // text.
    return std::string(text.CStr(), text.GetLength());
}

std::string Text(const V& value)
{
    qCTString<qChar> out;
    value.ToString(out);
    return Str(out);
}

// A texture value's text: its texture's address.
std::string PointerText(const void* texture)
{
    // Room for "0x", 16 digits and the closing zero, 19 characters in all. The padding makes a
    // null pointer read as sixteen zeros, the form the missing texture test expects.
    char text[32];
    std::snprintf(text, sizeof(text), "0x%016" PRIXPTR, reinterpret_cast<uintptr_t>(texture));
    return text;
}

// The path of a texture value's reference.
std::string RefText(const V& value)
{
    // The value must be a Texture: for another type GetTexturePayload gives null and this would
    // crash.
    qCTString<> path;
    value.GetTexturePayload()->m_oRef.GetDisplayText(path);
    return Str(path);
}

qCLocalSentence Sentence(const char* folder, const char* file, const char* id, i32 index)
{
    qCLocalSentence sentence;
    sentence.Set(qCTStringRef<>(folder), qCTStringRef<>(file), qCTStringRef<>(id));
    // Set takes only folder, file and id; the index is separate and takes no part in comparing
    // sentences.
    sentence.m_iIndex = index;
    return sentence;
}

void RecordTexture(std::vector<qCTexture*>* out, const qCEntityValueUnionArg& arg)
{
    // Keeps the bare address without a reference, so recording does not disturb the counts a test
    // checks.
    out->push_back(arg.GetTexture());
}

// A resource root holding one texture, with the libraries registered.
class EntityTextureValueTest : public ResourceFolderTest
{
protected:
    void SetUp() override
    {
        ResourceFolderTest::SetUp();
        // Three letters, not an image: the source only has to exist, since the pixels come from
        // the cooked copy written below.
        Write("Root/Ui/Icons/Rock.png", "png");
        // Textures load from their cooked copies only.
        qCTexture cooked;
        const u8 white[4] = {255, 255, 255, 255};
        MakeCookedRgbaTexture(cooked, white, 1, 1, false);
        qCTVector<u8> bytes;
        ASSERT_TRUE(SaveObjectToBinaryBuffer(&cooked, bytes));
        Write("Root/_Cooking/Ui/Icons/Rock.png.Texture.gen", std::string(bytes.begin(), bytes.end()));
        // Scans the folders, so both files must be on disk by now.
        ASSERT_TRUE(BuildDatabaseFromFolders());
        RegisterLibraries();
    }
    void TearDown() override
    {
        // Resources go before the base class takes down what they were loaded from.
        UnloadAllResources();
        ResourceFolderTest::TearDown();
    }
    // The backslash belongs to the file part. Shown as a path, the folder is joined with a slash,
    // which gives "Ui/Icons\\Rock.png".
    static qCTextureRef Rock() { return qCTextureRef("Ui"_qs, "Icons\\Rock.png"_qs); }
    static qCTexturePtr Load(const qCTextureRef& ref)
    {
        qCTexturePtr slot;
        GetTextureLibrary().GetResource(ref, nullptr, slot);
        return slot;
    }
    // Names the texture without loading it: GetTexture gives null until LoadResources resolves the
    // reference.
    static V TextureValue(const qCTextureRef& ref)
    {
        V value;
        value.SetType(V::Type_Texture);
        value.GetTexturePayload()->m_oRef = ref;
        return value;
    }
};
} // namespace

TEST(EntityValueStorage, PayloadsLiveInlineOrInABlockThatOnlyGrows)
{
    V value;
    EXPECT_EQ(value.GetType(), V::Type_Float);
    EXPECT_EQ(value.GetUnit(), 0);
    EXPECT_TRUE(value.GetStorage().IsInline());
    EXPECT_FALSE(value.AreResourcesLoaded());

    value.SetVec3(qCVec3(1.0f, 2.0f, 3.0f));
    ASSERT_TRUE(value.GetStorage().IsOwnedBlock());
    // The first block is exactly as large as the payload that asked for it; later ones can only
    // enlarge it.
    EXPECT_EQ(value.GetStorage().GetCapacity(), sizeof(qCVec3));
    EXPECT_EQ(value.GetStorage().GetAlignment(), 4u);
    value.SetFloat(2.0f);
    // A Float gives up the block and lives inline again.
    EXPECT_TRUE(value.GetStorage().IsInline());
    EXPECT_EQ(value.GetFloat(), 2.0f);

    // Vec3 (aligned on 4) to Int (aligned on 8): a fresh block.
    value.SetVec3(qCVec3(1.0f, 2.0f, 3.0f));
    value.SetInt(7);
    // The Vec3 block was aligned on 4 only, so it could not be reused even if it was large enough.
    EXPECT_EQ(value.GetStorage().GetAlignment(), 8u);
    EXPECT_EQ(value.GetInt(), 7);
    // Vec3 to Color: the same alignment, grown to the larger payload.
    V color;
    color.SetVec3(qCVec3(0.0f, 0.0f, 0.0f));
    color.SetColor(qCColor(0.5f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(color.GetStorage().GetCapacity(), sizeof(qCColor));
    EXPECT_EQ(color.GetStorage().GetAlignment(), 4u);

    // A String's block is kept through smaller payloads.
    V text("Hello"_qs);
    // For an owned block this is its address, so an equal number after a change of type means
    // nothing was allocated anew.
    const u64 block = text.GetStorage().m_uData;
    const u32 capacity = text.GetStorage().GetCapacity();
    // Each of these types fits in the String's block. Float and Bool are left out because they
    // return to inline storage, as the Bool below shows.
    for (V::EType type : {V::Type_Vec3, V::Type_Int, V::Type_Texture, V::Type_Pointer, V::Type_String})
    {
        text.SetType(type);
        EXPECT_EQ(text.GetStorage().m_uData, block) << type;
        EXPECT_EQ(text.GetStorage().GetCapacity(), capacity) << type;
    }
    EXPECT_TRUE(text.GetString().IsEmpty()); // a new String starts empty
    text.SetBool(true);
    EXPECT_TRUE(text.GetStorage().IsInline());
    EXPECT_TRUE(text.GetBool());
}

TEST(EntityValueStorage, ArgumentsKeepEveryTypeInTheirOwnBuffer)
{
    const qCEntityValueUnionArg arg("A long enough text to need its own allocation"_qs);
    EXPECT_TRUE(arg.GetStorage().IsExternal());
    const void* buffer = arg.GetData();
    // The payload starts inside the argument object itself, between its first byte and its end,
    // even for a String.
    EXPECT_GE(reinterpret_cast<uintptr_t>(buffer), reinterpret_cast<uintptr_t>(&arg));
    EXPECT_LT(reinterpret_cast<uintptr_t>(buffer), reinterpret_cast<uintptr_t>(&arg) + sizeof(arg));

    qCEntityValueUnionArg retyped(arg);
    EXPECT_EQ(Str(retyped.GetText()), "A long enough text to need its own allocation");
    // Goes through all nine types in one object; no switch may leave the argument's buffer for an
    // owned block.
    for (V::EType type : {V::Type_Float, V::Type_Vec3, V::Type_Color, V::Type_Texture, V::Type_Pointer, V::Type_Int,
                          V::Type_Bool, V::Type_Vec2, V::Type_String})
    {
        retyped.SetType(type);
        EXPECT_TRUE(retyped.GetStorage().IsExternal()) << type;
        EXPECT_EQ(retyped.GetType(), type);
    }

    // Listeners that keep a value copy it into storage of their own.
    const V kept(arg);
    // The argument's buffer ends with the argument, so a copy pointing into it would dangle; the
    // kept value has its own block.
    EXPECT_TRUE(kept.GetStorage().IsOwnedBlock());
    EXPECT_EQ(Str(kept.GetText()), Str(arg.GetText()));

    CRecords records;
    CRecordingSaver saver(records);
    qCEntityValueUnionArg stored(1.0f);
    // An argument only carries a value through a call and refuses to be stored, even with a plain
    // float inside.
    EXPECT_FALSE(stored.Serialize(saver));
}

TEST(EntityValueStorage, BlocksMayBeFreedOnAnotherThreadAndAreReused)
{
    // More values than a thread keeps freed blocks of, made on one thread and ended on another.
    std::vector<V> values;
    // The vector is captured by reference without a lock. That holds because this thread does not
    // touch it until join returns.
    std::thread maker([&values] {
        // Spread by the remainder of i: 100 Strings, 100 Vec3 and 100 Colors, so blocks of several
        // sizes are in play.
        for (int i = 0; i < 300; ++i)
        {
            V value;
            if (i % 3 == 0)
                value.SetString(qCTString<qChar>::FromFormat("text %d", i));
            else if (i % 3 == 1)
                value.SetVec3(qCVec3(float(i), 0.0f, 0.0f));
            else
                value.SetColor(qCColor(float(i), 0.0f, 0.0f, 1.0f));
            // Stores a copy; the local value frees its own block on the maker thread at the end of
            // each turn.
            values.push_back(value);
        }
    });
    maker.join();
    // Steps through the Strings only, from "text 0" to "text 297", to see that they outlived their
    // thread.
    for (int i = 0; i < 300; i += 3)
        EXPECT_EQ(Str(values[size_t(i)].GetText()), "text " + std::to_string(i));
    // Frees on this thread the blocks of a thread that has already ended.
    values.clear();

    // Blocks given back are handed out again, whatever their payload's size within a class.
    for (int round = 0; round < 2; ++round)
    {
        // Every element is a copy with its own block; in the second round these can come from
        // those freed in the first.
        std::vector<V> again(100, V("A text long enough for its own buffer"_qs));
        for (V& value : again)
        {
            value.SetInt(5);
            value.SetVec3(1.0f, 2.0f, 3.0f);
            value.SetColor(qCColor(0.5f, 0.5f, 0.5f, 1.0f));
            // Reading back the last value written would show two elements sharing one block.
            EXPECT_EQ(value.GetColor().m_fR, 0.5f);
        }
        std::vector<V> small(100, V(qCVec3(1.0f, 2.0f, 3.0f)));
        for (V& value : small)
        {
            value.SetColor(qCColor(0.25f, 0.5f, 0.5f, 1.0f)); // grows within its block
            EXPECT_EQ(value.GetStorage().GetCapacity(), sizeof(qCColor));
            EXPECT_EQ(value.GetColor().m_fR, 0.25f);
        }
    }
}

TEST(EntityValueStorage, GettersOfAnotherTypeGiveThatTypesDefault)
{
    const V text("x"_qs);
    EXPECT_EQ(text.GetVec3().m_fX, 0.0f);
    // The default Color is opaque, so its alpha is 1 where a zeroed payload would give 0.
    EXPECT_EQ(text.GetColor().m_fA, 1.0f);
    EXPECT_EQ(text.GetPointer().m_pObject, nullptr);
    EXPECT_EQ(text.GetTexture(), nullptr);
    const V number(2.5f);
    EXPECT_TRUE(number.GetText().IsEmpty());
    // Getters that return a pointer to the payload give null for another type, not a default, so
    // callers must check before using it.
    EXPECT_EQ(number.GetLocalSentence(), nullptr);
    EXPECT_EQ(number.GetTexturePayload(), nullptr);
}

TEST(EntityStringValue, EffectiveTextFollowsTheSentence)
{
    V value("Plain"_qs);
    EXPECT_EQ(Str(value.GetText()), "Plain");
    EXPECT_EQ(Text(value), "Plain");

    // From here the sentence decides the effective text and hides "Plain". An index of -1 gives
    // the first message; a valid index without a loaded text gives the second.
    value.SetLocalSentence(Sentence("Texts", "Menu.csv", "TITLE", -1));
    EXPECT_EQ(Str(value.GetString()), "Plain"); // the own text stays
    EXPECT_EQ(Str(value.GetText()), "<local sentence index invalid>");
    value.SetLocalSentence(Sentence("Texts", "Menu.csv", "TITLE", 2));
    EXPECT_EQ(Str(value.GetText()), "<local sentence text not loaded>");
    // No localisation layer: loading holds nothing and the text stays "not loaded".
    value.LoadResources();
    EXPECT_EQ(Str(value.GetText()), "<local sentence text not loaded>");
    value.UnloadResources();

    // Copies hold the same text and sentence, their resources not loaded.
    value.LoadResources();
    const V copy(value);
    EXPECT_FALSE(copy.AreResourcesLoaded());
    EXPECT_EQ(Str(copy.GetString()), "Plain");
    ASSERT_NE(copy.GetLocalSentence(), nullptr);
    EXPECT_TRUE(*copy.GetLocalSentence() == *value.GetLocalSentence());
    // Checked by itself because the comparison above ignores the index.
    EXPECT_EQ(copy.GetLocalSentence()->m_iIndex, 2);
    value.UnloadResources();
}

TEST(EntityStringValue, CopiesReportChangesOfTextOrSentence)
{
    V a("Same"_qs);
    V b("Same"_qs);
    // Two separate objects with equal text: the content is compared, not the address.
    EXPECT_FALSE(a.Assign(b));
    b.SetLocalSentence(Sentence("Texts", "Menu.csv", "TITLE", 0));
    // The texts are still equal, so the change reported comes from the sentence alone.
    EXPECT_TRUE(a.Assign(b));
    EXPECT_FALSE(a.Assign(b));
    // The index alone is no change: it follows the id.
    b.GetLocalSentence()->m_iIndex = 5;
    EXPECT_FALSE(a.Assign(b));
    b.SetString("Other"_qs);
    EXPECT_TRUE(a.Assign(b));
    EXPECT_EQ(Str(a.GetString()), "Other");
    // Re-typing alone is no change.
    V number(3.0f);
    // The 3.0 is dropped unreported: the incoming text is compared with the empty text a new
    // String starts with, and "" equals that.
    EXPECT_FALSE(number.Assign(V(""_qs)));
    EXPECT_EQ(number.GetType(), V::Type_String);
}

// Any one field differing is a change, however the comparison is shortened: texts of other
// lengths, texts of one length differing at their end, and a sentence naming only a folder, a
// file or an id against one naming nothing.
TEST(EntityStringValue, AssignFindsADifferenceInAnyField)
{
    struct SSide
    {
        const char* text;
        const char* folder;
        const char* file;
        const char* id;
    };
    struct SCase
    {
        SSide a, b;
        // What the first assignment of b to a must return.
        bool changed;
    };
    const SCase cases[] = {
        {{"Treasures 12", "", "", ""}, {"Treasures 12", "", "", ""}, false},
        {{"", "", "", ""}, {"", "", "", ""}, false},
        {{"Treasures 12", "", "", ""}, {"Treasures 13", "", "", ""}, true},
        {{"Treasures 12", "", "", ""}, {"Treasures 1", "", "", ""}, true},
        {{"", "", "", ""}, {"a", "", "", ""}, true},
        {{"Same", "", "", ""}, {"Same", "", "", "TITLE"}, true},
        {{"Same", "", "", ""}, {"Same", "Texts", "", ""}, true},
        {{"Same", "", "", ""}, {"Same", "", "Menu.csv", ""}, true},
        {{"Same", "Texts", "", ""}, {"Same", "", "", ""}, true},
        {{"Same", "Texts", "Menu.csv", "TITLE"}, {"Same", "Texts", "Menu.csv", "TITLE"}, false},
        {{"Same", "Texts", "Menu.csv", "TITLE"}, {"Same", "Texts", "Menu.csv", "TITLF"}, true},
    };
    for (const SCase& c : cases)
    {
        V a(qCTStringRef<qChar>(c.a.text));
        // Both sides use index -1, so a difference can come only from the text, folder, file or
        // id.
        a.SetLocalSentence(Sentence(c.a.folder, c.a.file, c.a.id, -1));
        V b(qCTStringRef<qChar>(c.b.text));
        b.SetLocalSentence(Sentence(c.b.folder, c.b.file, c.b.id, -1));
        const std::string label = std::string(c.a.text) + "|" + c.a.folder + "|" + c.a.file + "|" + c.a.id +
                                  " <- " + c.b.text + "|" + c.b.folder + "|" + c.b.file + "|" + c.b.id;
        // The expected result is worked out with std::string, independent of the comparison under
        // test.
        EXPECT_EQ(*a.GetLocalSentence() == *b.GetLocalSentence(),
                  std::string(c.a.folder) == c.b.folder && std::string(c.a.file) == c.b.file &&
                      std::string(c.a.id) == c.b.id)
            << label;
        EXPECT_EQ(a.Assign(b), c.changed) << label;
        // Equal afterwards: a second assignment is no change.
        EXPECT_FALSE(a.Assign(b)) << label;
        // The own text is read here, since GetText would give the sentence's message once one is
        // set.
        EXPECT_EQ(Str(a.GetString()), c.b.text) << label;
    }
}

TEST_F(EntityTextureValueTest, LoadedValuesHoldTheirTextureAndEveryCountReturnsToZero)
{
    // A bare pointer outside the block, so the count can still be read after every holder is gone.
    // The library keeps the texture until TearDown.
    qCTexture* rock = nullptr;
    {
        V value = TextureValue(Rock());
        EXPECT_EQ(value.GetTexture(), nullptr);
        value.LoadResources();
        rock = value.GetTexture();
        ASSERT_NE(rock, nullptr);
        EXPECT_FALSE(rock->IsMissing());
        // Held by the reference and by the pointer.
        EXPECT_EQ(rock->GetReferenceCount(), 2);
        EXPECT_EQ(Text(value), PointerText(rock));

        // A copy takes the held pointer but not the reference's resolution.
        V copy(value);
        EXPECT_FALSE(copy.AreResourcesLoaded());
        // The 2 of value plus the pointer held by the copy.
        EXPECT_EQ(rock->GetReferenceCount(), 3);
        EXPECT_EQ(copy.GetTexture(), nullptr); // the reference is resolved by the next load
        copy.LoadResources();
        EXPECT_EQ(copy.GetTexture(), rock);
        copy.UnloadResources();
        // Loading the copy made it hold both ways. Unloading gives up both, including the pointer
        // it got by copying, and leaves the 2 of value.
        EXPECT_EQ(rock->GetReferenceCount(), 2);

        // Re-typing a loaded value releases the old payload's resources.
        V retyped = TextureValue(Rock());
        retyped.LoadResources();
        // Two holders with two references each: value and retyped.
        EXPECT_EQ(rock->GetReferenceCount(), 4);
        retyped.SetFloat(1.0f);
        EXPECT_EQ(rock->GetReferenceCount(), 2);
        retyped.SetType(V::Type_Texture);
        // Closes the load made before the change of type. The new Texture payload names nothing,
        // so the count stays at 2.
        retyped.UnloadResources();

        // A texture held directly.
        V direct(value.GetTexturePayload()->m_pTexture);
        // With no reference to resolve, GetTexture gives the held pointer. The copy above held one
        // too but gave null, because its reference was set and unresolved.
        EXPECT_EQ(direct.GetTexture(), rock);
        EXPECT_EQ(Text(direct), PointerText(rock));
        EXPECT_EQ(rock->GetReferenceCount(), 3);
        qCEntityValueUnionArg arg(value.GetTexturePayload()->m_pTexture);
        EXPECT_EQ(rock->GetReferenceCount(), 4);
        value.UnloadResources();
        // 4 less the 2 of value; direct and arg hold the rest until the block ends.
        EXPECT_EQ(rock->GetReferenceCount(), 2);
    }
    EXPECT_EQ(rock->GetReferenceCount(), 0);
}

TEST_F(EntityTextureValueTest, AnEditorsNoticeReleasesOrResolvesTheTexture)
{
    V value = TextureValue(Rock());
    NotifyEntityValueTextureResource(value, 1);
    qCTexture* rock = value.GetTexture();
    ASSERT_NE(rock, nullptr);
    EXPECT_EQ(rock->GetReferenceCount(), 2) << "held by the reference and by the pointer";
    EXPECT_EQ(value.GetTexturePayload()->m_pTexture.Get(), rock);
    // 1 resolved the texture and 0 releases it, yet the path stays, so a later notice can resolve
    // it again.
    NotifyEntityValueTextureResource(value, 0);
    EXPECT_EQ(value.GetTexture(), nullptr);
    EXPECT_EQ(value.GetTexturePayload()->m_pTexture.Get(), nullptr);
    EXPECT_EQ(RefText(value), "Ui/Icons\\Rock.png");

    V number(2.0f);
    // A value that is not a Texture must pass through untouched.
    NotifyEntityValueTextureResource(number, 1);
    EXPECT_EQ(number.GetFloat(), 2.0f);
}

TEST_F(EntityTextureValueTest, AMissingTextureIsReportedAndNotHeld)
{
    // Has to exist before the load, which is when the warning is written.
    CLogCapture log;
    V value = TextureValue(qCTextureRef("Ui"_qs, "Icons\\Gone.png"_qs));
    value.LoadResources();
    EXPECT_EQ(value.GetTexture(), nullptr);
    EXPECT_TRUE(log.Contains({"Ui/Icons\\Gone.png", "not found"}, qSLogLevel::Warn));
    value.UnloadResources();
    EXPECT_EQ(Text(value), "0x0000000000000000");
    EXPECT_EQ(RefText(value), "Ui/Icons\\Gone.png");
}

TEST_F(EntityTextureValueTest, ConstantComponentsCopyTheirSettingsTexture)
{
    qCEntityCpntConstantValueSettings settings;
    settings.m_oValue = TextureValue(Rock());
    settings.LoadResources(nullptr);
    qCTexture* rock = settings.m_oValue.GetTexture();
    ASSERT_NE(rock, nullptr);
    {
        V component;
        // The type goes first, so both sides hold a Texture payload when the value is copied.
        component.SetType(settings.m_oValue.GetType());
        component._CopyValueFrom(settings.m_oValue);
        EXPECT_FALSE(component.AreResourcesLoaded());
        // The settings hold 2, by reference and by pointer; the component adds 1 for its pointer
        // alone.
        EXPECT_EQ(rock->GetReferenceCount(), 3);
    }
    // The component has given back its reference at the end of the block, so unloading drops the
    // last 2.
    settings.UnloadResources();
    EXPECT_EQ(rock->GetReferenceCount(), 0);
}

TEST_F(EntityTextureValueTest, GlobalTextureValuesTellTheirListenersOfAnotherTexture)
{
    qIGameScene scene;
    auto* globals = scene.CreateContext<qCGlobalEntityValueSceneContext>();
    const qCTexturePtr rock = Load(Rock());
    const qCTexturePtr gone = Load(qCTextureRef("Ui"_qs, "Gone.png"_qs));
    // The record now holds rock as well, which makes 2 with the local pointer.
    globals->DeclareValue(1, V(rock), "Icon"_qs, ""_qs);
    std::vector<qCTexture*> seen;
    globals->FindValue(1)->m_vListeners.Append(
        qCEntityValueListener::FromFunction<&RecordTexture>(&seen));
    // The same texture in a new value: no call.
    globals->SetValue(1, V(rock));
    globals->SetValue(1, V(gone));
    EXPECT_EQ(seen, (std::vector<qCTexture*>{gone.Get()}));
    // The record let go of rock when it took the other texture, so only the local pointer is left.
    // Setting rock again below brings back 2.
    EXPECT_EQ(rock->GetReferenceCount(), 1);
    globals->SetValue(1, V(rock));
    EXPECT_EQ(rock->GetReferenceCount(), 2);
}

// ---- stored forms

namespace
{
// The records of a fresh union up to its first own field, then fields.
CRecords OldForm(const CRecords& fields)
{
    V value;
    CRecords records;
    CRecordingSaver saver(records);
    EXPECT_TRUE(saver.SerializeRoot(&value, "Root"));
    // Removes records from the end back to the last 'N', which stays. The header is thus in the
    // current form and only the fields after it are the older ones.
    while (!records.empty() && records.back().m_cKind != 'N')
        records.pop_back();
    records.insert(records.end(), fields.begin(), fields.end());
    return records;
}
// Fills the signed and the unsigned field, so one helper serves the 'I', 'B' and 'U' records
// whichever of them the loader reads.
CRecord R(char kind, i64 value)
{
    CRecord r;
    r.m_cKind = kind;
    r.m_iValue = value;
    r.m_uValue = u64(value);
    return r;
}
CRecord F(float value)
{
    CRecord r;
    r.m_cKind = 'F';
    r.m_fValue = value;
    return r;
}
CRecord S(const char* text)
{
    CRecord r;
    r.m_cKind = 'S';
    r.m_sText = text;
    return r;
}

// Presents the records as version 1.minor of the union, which selects the older reading. It must
// match the fields given, or the reader takes one field for another. On failure out may be partly
// filled, which the test of cut forms relies on.
bool ReadAs(const CRecords& records, u32 minor, V& out)
{
    CRecordingLoader loader(records);
    loader.m_FileVersions[V::kTypeId] = {1, minor};
    return loader.SerializeRoot(&out, "Root");
}
} // namespace

TEST(EntityValueStoredForm, StringAndTextureValuesRoundTripByteForByte)
{
    V text("Score {0}"_qs);
    text.SetLocalSentence(Sentence("Texts", "Hud.csv", "SCORE", 4));
    text.SetUnit(qSEntityValueUnionUnit::Ratio);
    V texture;
    texture.SetType(V::Type_Texture);
    texture.GetTexturePayload()->m_oRef.Set("Ui"_qs, "Icons\\Rock.png"_qs);
    for (V* source : {&text, &texture})
    {
        const std::string saved = SaveAsText(*source);
        ASSERT_FALSE(saved.empty());
        V read;
        ASSERT_TRUE(LoadFromText(read, saved)) << saved;
        // Assign serves as the comparison but ignores a sentence's index. Comparing the saved text
        // next covers that too.
        EXPECT_FALSE(read.Assign(*source)) << saved;
        EXPECT_EQ(SaveAsText(read), saved);

        V binary;
        ASSERT_TRUE(BinaryRoundTrip(*source, binary));
        // Both forms are compared through the text one, so a field lost only in binary shows up
        // here.
        EXPECT_EQ(SaveAsText(binary), saved);
    }
    V read;
    ASSERT_TRUE(LoadFromText(read, SaveAsText(text)));
    EXPECT_EQ(read.GetLocalSentence()->m_iIndex, 4);
    EXPECT_EQ(Str(read.GetLocalSentence()->m_sId), "SCORE");
    EXPECT_EQ(read.GetUnit(), qSEntityValueUnionUnit::Ratio);
}

TEST(EntityValueStoredForm, OlderVersionsKeepTheFieldsOfTheStoredType)
{
    // Version 1.2: type, float, int, bool, Vec3, Color, texture reference, text.
    const auto head = [](i32 type) {
        // The old form stores a field for every type, whatever the value's own type is: 1.5, 7,
        // true, (1, 2, 3) and the color. The type number alone decides which one is kept.
        return CRecords{R('I', type), F(1.5f), R('I', 7),   R('B', 1),   F(1.0f), F(2.0f),
                                              F(3.0f),      F(0.5f), F(0.25f),  F(0.125f),   F(1.0f)};
    };
    CRecords v12 = OldForm(head(V::Type_String));
    v12.insert(v12.end(), {S("Ui"), S("A.png"), S("Hello")});
    V string;
    ASSERT_TRUE(ReadAs(v12, 2, string));
    EXPECT_EQ(string.GetType(), V::Type_String);
    // The texture reference "Ui", "A.png" comes before the text and has to be read past, though a
    // String does not keep it.
    EXPECT_EQ(Str(string.GetText()), "Hello");
    // Version 1.2 stores no unit, so it stays 0.
    EXPECT_EQ(string.GetUnit(), 0);

    CRecords texture = OldForm(head(V::Type_Texture));
    texture.insert(texture.end(), {S("Ui"), S("A.png"), S("Hello")});
    V textureValue;
    ASSERT_TRUE(ReadAs(texture, 2, textureValue));
    // The same fields as before under another type number: now the reference is kept and "Hello"
    // is dropped.
    EXPECT_EQ(RefText(textureValue), "Ui/A.png");

    // Version 1.5: then Vec2, unit and the sentence (version, folder, file, index, id).
    CRecords v15 = OldForm(head(V::Type_Vec2));
    // After the text come the Vec2 (4, 5), unit 1 and the sentence, here at its version 3.
    v15.insert(v15.end(), {S(""), S(""), S("Hi"), F(4.0f), F(5.0f), R('I', 1), R('U', 3), S("Texts"), S("Menu.csv"),
                           R('I', 2), S("TITLE")});
    V vec2;
    ASSERT_TRUE(ReadAs(v15, 5, vec2));
    EXPECT_EQ(vec2.GetVec2().m_fY, 5.0f);
    EXPECT_EQ(vec2.GetUnit(), 1);
    CRecords v14 = OldForm(head(V::Type_String));
    // Version 1.4 has no Vec2, so unit 2 follows the text directly. The sentence is at its version
    // 1 and has the same four fields.
    v14.insert(v14.end(), {S(""), S(""), S("Hi"), R('I', 2), R('U', 1), S("Texts"), S("Menu.csv"), R('I', 2),
                           S("TITLE")});
    V sentence;
    ASSERT_TRUE(ReadAs(v14, 4, sentence));
    EXPECT_EQ(Str(sentence.GetString()), "Hi");
    EXPECT_EQ(Str(sentence.GetLocalSentence()->m_sId), "TITLE");
    EXPECT_EQ(sentence.GetLocalSentence()->m_iIndex, 2);
    EXPECT_EQ(sentence.GetUnit(), 2);
    // Writing gives the current form, equal to one written from the value itself.
    V rewritten;
    ASSERT_TRUE(LoadFromText(rewritten, SaveAsText(sentence)));
    EXPECT_FALSE(rewritten.Assign(sentence));

    // A sentence stored at a later version reads as the last known one: its fields are the same.
    CRecords later = v14;
    // The sentence is the last five records: version, folder, file, index, id. Five from the end
    // is therefore its version, raised here from 1 to 4.
    later[later.size() - 5].m_uValue = 4; // the sentence's version
    V read;
    ASSERT_TRUE(ReadAs(later, 4, read));
    EXPECT_EQ(Str(read.GetLocalSentence()->m_sId), "TITLE");
}

TEST(EntityValueStoredForm, AnOlderFormCutShortKeepsTheStoredTypesFieldReadBeforeTheFailure)
{
    // Version 1.2 up to the Color: the texture reference that follows is missing.
    const auto cut = [](i32 type) {
        // Eleven records, the type and ten numbers, each with a different value per type so that a
        // wrong field would show.
        return OldForm(CRecords{R('I', type), F(1.5f), R('I', 7), R('B', 1), F(1.0f), F(2.0f), F(3.0f), F(0.5f),
                                F(0.25f), F(0.125f), F(1.0f)});
    };
    V number;
    // Reading fails at the missing reference, yet the 1.5 read before it must end up in the value.
    EXPECT_FALSE(ReadAs(cut(V::Type_Float), 2, number));
    EXPECT_EQ(number.GetType(), V::Type_Float);
    EXPECT_EQ(number.GetFloat(), 1.5f);
    V integer;
    EXPECT_FALSE(ReadAs(cut(V::Type_Int), 2, integer));
    EXPECT_EQ(integer.GetInt(), 7);
    V vector;
    EXPECT_FALSE(ReadAs(cut(V::Type_Vec3), 2, vector));
    EXPECT_EQ(vector.GetVec3().m_fZ, 3.0f);
    // Version 1.5 cut after the text: the String keeps it.
    CRecords text = cut(V::Type_String);
    // Enough for the reference and the text; the Vec2 that version 1.5 expects next is missing, so
    // the failure comes after "Hi" was read.
    text.insert(text.end(), {S(""), S(""), S("Hi")});
    V string;
    EXPECT_FALSE(ReadAs(text, 5, string));
    EXPECT_EQ(Str(string.GetString()), "Hi");
}
