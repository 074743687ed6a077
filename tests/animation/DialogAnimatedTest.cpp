/*
 * Checks how dialog character records are saved, copied and loaded. Current records go through a
 * save and load round trip, an old record is written out as literal text, and an out-of-range
 * value is patched into saved text. Whole records are compared through their saved text, which
 * covers every stored item at once.
 */
#include "animation/DialogAnimated.h"

#include "game_objects/RoundTripTestSupport.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
class DialogAnimatedTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { EnsureMetaStarted(); }

    // Sets the items to values other than their defaults. The character takes ownership of the
    // animations appended here, so nothing deletes them separately.
    static void Fill(qCDialogAnimatedCharacter& c)
    {
        c.m_sName = "Tiklin"_qs;
        c.m_bFlag = true;
        c.m_sLookAtName = "second"_qs;
        for (u32 kind : {3u, 8u})
        {
            auto* animation = new qCDialogAnimatedCharacterAnimation;
            animation->m_eFaceAnim = kind;
            animation->m_oLayerAnimation.m_uAnimation = 100 + kind;
            c.m_vpAnimations.Append(animation);
        }
    }
};

TEST_F(DialogAnimatedTest, RecordsRoundTripByteForByteAndCopiesOwnTheirAnimations)
{
    ExpectByteIdenticalRoundTrips<qCDialogAnimatedCharacter>(&Fill);

    qCDialogAnimatedCharacter original;
    Fill(original);
    qCDialogAnimatedCharacter copy(original);
    ASSERT_EQ(copy.m_vpAnimations.GetCount(), 2u);
    // Different pointers show a deep copy; a shared entry would be deleted twice.
    EXPECT_NE(copy.m_vpAnimations[0], original.m_vpAnimations[0]);
    EXPECT_EQ(copy.m_vpAnimations[1]->m_eFaceAnim, 8u);
    EXPECT_EQ(copy.m_vpAnimations[1]->m_oLayerAnimation.m_uAnimation, 108u);
    // The target already holds two animations, so the equal text also shows that assignment
    // replaces them and does not append.
    copy = original;
    EXPECT_EQ(SaveAsText(copy), SaveAsText(original));

    // The body animation is stored unsigned.
    qCDialogAnimatedCharacterLayerAnimation layer;
    layer.m_uAnimation = 2;
    EXPECT_NE(SaveAsText(layer).find("u|(null)=2\n"), std::string::npos) << SaveAsText(layer);
}

TEST_F(DialogAnimatedTest, OldVersionsReadTheirLegacyItemsAndDefaultTheNewOnes)
{
    // A character of 1.0 (no flag, no second text) holding one animation entry of 1.0: after its
    // face animation and layer animation come a bool, a second layer animation and a bool; layer
    // animations of 1.0 carry a float and a word after their body animation.
    const std::string text = "//QPROJECT qCTextSaver\n//V1.15\n//FLAGS=0\n*Classes=4\n"
                             "*Class0=qISerializable[1941868](1.0)\n"
                             "*Class1=qCDialogAnimatedCharacterAnimation[343212207](1.0)<[1941868]\n"
                             "*Class2=qCDialogAnimatedCharacter[343212208](1.0)<[1941868]\n"
                             "*Class3=qCDialogAnimatedCharacterLayerAnimation[343233905](1.0)<[1941868]\n"
                             "*Objects=1\n*SingleObject0=C1\n"
                             "SingleObject0=C1\n{\nu|(null)=5\n(null)=C3\n{\nu|(null)=7\nf|(null)=0.5\nu|(null)=3\n}\n"
                             "b|(null)=1\n(null)=C3\n{\nu|(null)=99\nf|(null)=1.5\nu|(null)=4\n}\nb|(null)=1\n}\n"
                             "Object=C2\n{\ns|(null)=Old\nu|Vector.Length=1\nVector[0]=&0\n}\n";
    qCDialogAnimatedCharacter character;
    ASSERT_TRUE(LoadFromText(character, text));
    EXPECT_STREQ(character.m_sName.CStr(), "Old");
    EXPECT_FALSE(character.m_bFlag);
    EXPECT_TRUE(character.m_sLookAtName.IsEmpty());
    ASSERT_EQ(character.m_vpAnimations.GetCount(), 1u);
    EXPECT_EQ(character.m_vpAnimations[0]->m_eFaceAnim, 5u);
    // 7 comes from the first layer animation; the 99 of the second one is read past and must not
    // overwrite it.
    EXPECT_EQ(character.m_vpAnimations[0]->m_oLayerAnimation.m_uAnimation, 7u);

    // Saved again, it is the current form: no legacy item left.
    qCDialogAnimatedCharacter expected;
    // The flag and the look-at name are left alone, since an old record has to load with their
    // defaults.
    expected.m_sName = "Old"_qs;
    auto* animation = new qCDialogAnimatedCharacterAnimation;
    animation->m_eFaceAnim = 5;
    animation->m_oLayerAnimation.m_uAnimation = 7;
    expected.m_vpAnimations.Append(animation);
    EXPECT_EQ(SaveAsText(character), SaveAsText(expected));
}

TEST_F(DialogAnimatedTest, AnAnimationKindAboveEightFailsTheEntry)
{
    qCDialogAnimatedCharacterAnimation source;
    source.m_eFaceAnim = 8;
    const std::string text = SaveAsText(source);
    // 8 is the highest kind accepted. The last value is the largest 32-bit unsigned number, which
    // would pass as -1 if the check were signed.
    for (const char* kind : {"8", "9", "4294967295"})
    {
        qCDialogAnimatedCharacterAnimation animation;
        // A start value different from each tested kind shows that a refused load leaves the field
        // untouched.
        animation.m_eFaceAnim = 2;
        const bool known = std::string(kind) == "8";
        EXPECT_EQ(LoadFromText(animation, Replaced(text, "u|(null)=8", std::string("u|(null)=") + kind)), known) << kind;
        EXPECT_EQ(animation.m_eFaceAnim, known ? 8u : 2u) << kind;
    }
}
} // namespace
