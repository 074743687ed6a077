// Data- and code-driven events: the stored values follow the bank's parameters at load, reach
// every instance (read-only ones never), old layouts keep their pitch and distances, and code
// bindings need the instance first.
#include "audio_video/fmod/DrivenEvent.h"

#include "audio_video/fmod/EventBankTestSupport.h"
#include "audio_video/fmod/ReverbPreset.h"
#include "game_objects/RoundTripTestSupport.h"
#include "meta/CollectionMetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace DrivenEventTest
{
// The stored list is matched by name against the bank when the event loads, and the result is
// written to each instance as it starts. The global table is applied after the event's own values,
// so it wins where both name a parameter.
TEST_F(EventBankFixture, LoadKeepsTheBankParametersAndInstancesGetValuesButNeverReadOnlyOnes)
{
    qCFModDataDrivenEvent event;
    Add(event, "gone", 7.0f);
    Add(event, "rpm", 900.0f);
    Add(event, "speed", 4.0f);
    event.m_fVolume = 0.5f;
    *m_oModule.GetGlobalParameters().InsertKey(qCTString<qChar>("wind"_qs)) = 0.25f;
    Use(event);
    // The stored one the bank lacks is dropped, the bank's new one joins at 0, old values stay.
    EXPECT_EQ(Names(event), "rpm=900 speed=4 wind=0 ");
    // Each remaining entry, old or newly added, is tied to the description that was loaded.
    for (const qCFModDataDrivenEventParameter& p : event.m_vParameters)
        EXPECT_EQ(p.m_hDescription, event.GetDescription());

    qCFModEvent3dInstance holder;
    ASSERT_TRUE(event.Play3d(holder, qCVec3()));
    EXPECT_EQ(GetInstanceVolume(holder.GetInstance()), 0.5f);
    EXPECT_EQ(Parameter(holder, "speed"), 4.0f);
    // The stored 900 is not written to the instance, because the bank marks rpm as read-only.
    EXPECT_EQ(Parameter(holder, "rpm"), 0.0f);   // read-only: left to the event
    EXPECT_EQ(Parameter(holder, "wind"), 0.25f); // the global table comes last
    EXPECT_TRUE(IsParameterReadOnly(event.GetDescription(), "rpm"));
    EXPECT_FALSE(IsParameterReadOnly(event.GetDescription(), "speed"));
    // The middle of the range from 2 to 10 is 6. An unknown name answers 0 and does not fail.
    EXPECT_EQ(GetParameterMidValue(event.GetDescription(), "speed"), 6.0f);
    EXPECT_EQ(GetParameterMidValue(event.GetDescription(), "none"), 0.0f);

    // A copy carries names and values; its next load matches them again.
    qCFModDataDrivenEvent copy;
    copy = event;
    EXPECT_EQ(copy.m_fVolume, 0.5f);
    EXPECT_EQ(Names(copy), "rpm=900 speed=4 wind=0 ");
    // The assignment leaves the description handle behind, so the copy is not usable with the bank
    // until its own Load sets it.
    EXPECT_TRUE(copy.m_vParameters[0].m_hDescription.IsNull());
    copy.Load();
    EXPECT_EQ(copy.m_vParameters[0].m_hDescription, event.GetDescription());
    holder.Stop(true);
}

// The editor sees the list the load made, through the event's reflected member.
TEST_F(EventBankFixture, TheParameterListIsTheEventsReflectedCollection)
{
    qCFModDataDrivenEvent event;
    Add(event, "gone", 7.0f);
    Use(event);
    // The list is reached only by its member name and reflected types, the way a generic property
    // view would reach it.
    const auto* member = static_cast<const qIMetaField*>(
        event.GetMetaClass()->FindMemberByName(EMetaMemberList::Attributes, "m_vParameters"_qs, false));
    ASSERT_NE(member, nullptr);
    qIMetaType* type = member->GetValueType();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type, qCTVectorMetaClass<qCTVector<qCFModDataDrivenEventParameter>>::s_pMetaClass);
    qICollectionAccess* access = FindAccess<qICollectionAccess>(type, type->GetDefaultAspect());
    ASSERT_NE(access, nullptr);
    EXPECT_EQ(access->GetItemType(), qCFModDataDrivenEventParameter::GetStaticMetaClass());
    qCVariant value;
    ASSERT_TRUE(member->GetValue(&event, value));
    // The entry gone was dropped by the load, so the count is that of the bank and not that of the
    // entries added above.
    EXPECT_EQ(access->GetCount(value), 3u); // rpm, speed, wind: the bank's

    // Lists compare by their stored names and values, not by their bytes.
    qCTVector<qCFModDataDrivenEventParameter> copy = event.m_vParameters;
    EXPECT_TRUE(type->Equals(&copy, &event.m_vParameters));
    // Index 1 is speed. A single changed value has to be enough to make the lists unequal.
    copy[1].m_fValue = 5.0f;
    EXPECT_FALSE(type->Equals(&copy, &event.m_vParameters));
}

TEST_F(EventBankFixture, CodeBindingsNeedTheInstanceAndTakeTheParameterRange)
{
    qCFModCodeDrivenEvent event;
    Use(event);
    qCFModEvent2dInstance holder;
    qCFModCodeDrivenEventParameter speed;
    // Binding looks the parameter up on the holder's instance, which exists only after Play2d. A
    // failed Bind leaves the binding unset, and SetValue then answers false.
    EXPECT_FALSE(speed.Bind(holder, "speed"_qs)); // before the instance
    EXPECT_FALSE(speed.SetValue(3.0f));
    ASSERT_TRUE(event.Play2d(holder));
    EXPECT_TRUE(speed.Bind(holder, "speed"_qs));
    EXPECT_EQ(speed.GetMinimum(), 2.0f);
    EXPECT_EQ(speed.GetMaximum(), 10.0f);
    EXPECT_TRUE(speed.SetValue(3.0f));
    EXPECT_EQ(Parameter(holder, "speed"), 3.0f);
    qCFModCodeDrivenEventParameter unknown;
    EXPECT_FALSE(unknown.Bind(holder, "none"_qs));
    EXPECT_FALSE(unknown.SetValue(1.0f));
    qCFModCodeDrivenEventParameter rpm;
    // Binding to a read-only parameter works; the refusal comes only when a value is written.
    EXPECT_TRUE(rpm.Bind(holder, "rpm"_qs));
    EXPECT_FALSE(rpm.SetValue(1.0f)); // refused by the event
    // A copy keeps the binding, not the range.
    const qCFModCodeDrivenEventParameter copy(speed);
    EXPECT_EQ(copy.GetMaximum(), 0.0f);
    // copy is const, so the value is written through a temporary made from it. That also shows the
    // binding surviving a second copy.
    EXPECT_TRUE(qCFModCodeDrivenEventParameter(copy).SetValue(5.0f));
    EXPECT_EQ(Parameter(holder, "speed"), 5.0f);
    holder.Stop(true);
    EXPECT_FALSE(speed.SetValue(3.0f)); // the instance is gone
}

TEST(CodeDrivenReflection, TheBindingShowsNameAndReadOnlyRangeAndAnEventCopiesAsDefault)
{
    EnsureMetaStarted();
    const qIMetaClass* binding = qCFModCodeDrivenEventParameter::GetStaticMetaClass();
    EXPECT_EQ(binding->GetTypeId(), 0x2298u);
    ASSERT_NE(binding->FindMemberByName(EMetaMemberList::Attributes, "m_sName"_qs, false), nullptr);
    const auto* range = static_cast<const qIMetaField*>(
        binding->FindMemberByName(EMetaMemberList::Attributes, "m_oRange"_qs, false));
    ASSERT_NE(range, nullptr);
    EXPECT_TRUE(range->IsReadOnly());

    // The meta copy of a code-driven event is a default event, not a second reference.
    const auto* meta = static_cast<const qCMetaClass*>(qCFModCodeDrivenEvent::GetStaticMetaClass());
    ASSERT_TRUE(meta->CanCopy());
    qCFModCodeDrivenEvent source;
    // Gives the source an id that is not zero, so the zero id found in the copy proves that the id
    // was not carried over.
    source.m_oId.m_auWords[3] = 233;
    // CopyConstruct builds the object in memory supplied by the caller, which must have the size
    // and alignment of the class. Nothing destroys an object in such raw storage by itself, hence
    // the Destruct at the end.
    alignas(qCFModCodeDrivenEvent) unsigned char storage[sizeof(qCFModCodeDrivenEvent)];
    ASSERT_TRUE(meta->CopyConstruct(storage, &source));
    auto* copy = reinterpret_cast<qCFModCodeDrivenEvent*>(storage);
    EXPECT_TRUE(copy->m_oId.IsZero());
    meta->Destruct(copy);
}

TEST(DataDrivenEventStore, EachStoredVersionReadsItsOwnFieldsAndTheCurrentOneRoundTrips)
{
    EnsureMetaStarted();
    // The fields at the head of the text in all three versions. RandomPitch, PitchMax and
    // MaxDistance are given neutral values here so that they can be told from the ones in the
    // legacy blocks.
    const std::string base = "u|Version=4\ns|(null)=Audio\ns|(null)=Bank\\\\Tiklins.bankset\ns|EventPath=x\n"
                             "u|m_u32Val1=0\nu|m_u32Val2=0\nu|m_u32Val3=0\nu|m_u32Val4=233\nb|Reserved=0\n"
                             "b|RandomPitch=0\nb|DistanceOverride=0\nf|PitchMin=-1\nf|PitchMax=1\nf|MinDistance=0\n"
                             "f|MaxDistance=0\nf|Unused=0\nf|Unused=0\nf|Unused=0\nf|m_fVolume=0.75\n";
    // Written by versions 0 and 1 between the base fields and the list. Its values replace the
    // ones read before it: the upper pitch becomes 2 where the base said 1, and random pitch is
    // switched on.
    const std::string pitch = "f|(null)=0.5\nf|(null)=2\nb|(null)=1\n";
    const std::string vector = "u|Vector.Length=1\nu|Vector[0]=0\ns|m_sName=speed\nf|m_fValue=3\n";
    // Found only in version 1, after the list. It raises the maximum distance from 0 to 40 and
    // switches the override on.
    const std::string distances = "f|(null)=4\nf|(null)=40\nb|(null)=1\n";
    for (u32 minor = 0; minor <= 2; ++minor)
    {
        SCOPED_TRACE(minor);
        const std::string text = "//QPROJECT qCTextSaver\n//V1.15\n//FLAGS=0\n*Classes=3\n"
                                 "*Class0=qCFModDataDrivenEvent[8860](1." + std::to_string(minor) + ")<[8810]\n"
                                 "*Class1=qCFModEvent[8810](1.0)<[1941868]\n*Class2=qISerializable[1941868](1.0)\n"
                                 "*Objects=0\nObject=C0\n{\n" + base + (minor < 2 ? pitch : "") + vector +
                                 (minor == 1 ? distances : "") + "}\n";
        qCFModDataDrivenEvent event;
        ASSERT_TRUE(LoadFromText(event, text)) << text;
        EXPECT_EQ(event.m_fVolume, 0.75f);
        ASSERT_EQ(event.m_vParameters.GetCount(), 1u);
        EXPECT_EQ(event.m_vParameters[0].m_fValue, 3.0f);
        EXPECT_EQ(event.m_bRandomPitch, minor < 2);
        EXPECT_EQ(event.m_afPitchRange[1], minor < 2 ? 2.0f : 1.0f);
        EXPECT_EQ(event.m_bDistanceOverride, minor == 1);
        EXPECT_EQ(event.m_fMaxDistance, minor == 1 ? 40.0f : 0.0f);
        // Cut short inside the legacy fields or the list: refused.
        const std::string cut = text.substr(0, text.find("s|m_sName")) + "}\n";
        qCFModDataDrivenEvent partial;
        EXPECT_FALSE(LoadFromText(partial, cut));
    }
    // Covers the current layout with values of its own, since the texts above were written by
    // hand.
    ExpectByteIdenticalRoundTrips<qCFModDataDrivenEvent>([](qCFModDataDrivenEvent& event) {
        event.m_fVolume = 0.25f;
        event.m_vParameters.AppendDefault()->m_sName = "speed"_qs;
        event.m_vParameters[0].m_fValue = 2.5f;
    });
}
TEST(ReverbPresetStore, TheNameRoundTripsEmptyOrNot)
{
    EnsureMetaStarted();
    for (const char* name : {"", "Cave"})
    {
        qCFModEventReverbPreset preset;
        preset.m_sName.Assign(qCTStringRef<qChar>(name));
        qCFModEventReverbPreset read;
        // Put there so that the empty case means something: the load must overwrite the old name
        // with an empty one, not skip it.
        read.m_sName = "stale"_qs;
        ASSERT_TRUE(LoadFromText(read, SaveAsText(preset)));
        EXPECT_STREQ(read.m_sName.CStr(), name);
        const qCFModEventReverbPreset copy(preset);
        EXPECT_STREQ(copy.m_sName.CStr(), name);
    }
    EXPECT_STREQ(qCFModEventReverbPreset::GetStaticMetaClass()->GetLabel().CStr(), "Reverb preset");
}
} // namespace DrivenEventTest
