// Cinematic event blocs: the play bloc starts one instance per entry (the next entry replaces it),
// in 3D at the cinematic's context position unless an object is named, stops on exit only when
// asked, and everything at deactivation; the stop bloc stops the play blocs of its identifier,
// letting them fade or releasing them; older names and layouts still load.
#include "audio_video/fmod/FModCineBlocs.h"

#include "audio_video/fmod/EventBankTestSupport.h"
#include "game_framework/Cinematic.h"
#include "game_objects/RoundTripTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace FModCineBlocsTest
{
// The fixture tests put blocs into a cinematic and call their start, update and stop handlers by
// hand, so each step can be checked on its own. Activating the cinematic loads a play bloc's
// event, and deactivating it releases the instance and unloads the event. Results are read from
// the instance a bloc holds, and fades end only when Run moves the event system on. The storage
// test needs no cinematic: it saves blocs as text, rewrites that text into an older form and loads
// it into fresh blocs.
class FModCineBlocsFixture : public EventBankFixture
{
protected:
    // Sets up the event by project and path but does not load it, so call this before Activate.
    // The bloc is handed to the cinematic and is not deleted here; the returned pointer is good
    // until TearDown clears the blocs.
    qCPlayFModEventCineBloc* AddPlay(const char* identifier, bool is3d)
    {
        auto* bloc = new qCPlayFModEventCineBloc;
        bloc->m_sInstanceIdentifier = qCTStringRef<qChar>(identifier);
        bloc->m_b3d = is3d;
        bloc->m_oEvent.SetResolvedProject(&m_oProject);
        bloc->m_oEvent.SetEventByPath("Sample/Engine"_qs);
        m_oCinematic.AddBloc(bloc);
        return bloc;
    }
    // Asks the playing instance itself for its position, so a test sees what reached the event
    // system and not just what the bloc stored.
    static qCVec3 At(const qCFModEventInstance& holder)
    {
        qCVec3 position, velocity;
        GetInstanceAttributes(holder.GetInstance(), position, velocity);
        return position;
    }
    void TearDown() override
    {
        // The order matters: deactivation ends what still plays, then the blocs go, and the base
        // comes last because the blocs point to its project.
        m_oCinematic.Deactivate();
        m_oCinematic.ClearBlocs();
        EventBankFixture::TearDown();
    }

    qCCinematic m_oCinematic;
};

TEST_F(FModCineBlocsFixture, ThePlayBlocReplacesItsInstanceAtTheContextPositionAndStopsWhenAsked)
{
    m_oCinematic.m_mTransform.SetTranslation(qCVec3(4, 0, 0));
    qCPlayFModEventCineBloc& bloc = *AddPlay("", true);
    m_oCinematic.Activate();
    EXPECT_TRUE(bloc.m_oEvent.IsLoaded());
    bloc.OnStart({});
    // A copy of the handle, so this instance can still be queried after the bloc has moved on to
    // another.
    const qStudio::EventInstanceHandle first = bloc.Get3dInstance().GetInstance();
    ASSERT_FALSE(first.IsNull());
    EXPECT_EQ(At(bloc.Get3dInstance()).GetX(), 4.0f);
    // Without the stop flag the sound outlives the bloc; the next entry cuts it.
    bloc.OnStop({});
    EXPECT_TRUE(IsInstancePlaying(first));
    bloc.OnStart({});
    EXPECT_NE(bloc.Get3dInstance().GetInstance(), first);
    EXPECT_FALSE(IsInstancePlaying(first));
    m_oCinematic.m_mTransform.SetTranslation(qCVec3(6, 0, 0));
    bloc.OnUpdate({0.5f, 0.5f});
    EXPECT_EQ(At(bloc.Get3dInstance()).GetX(), 4.0f); // not asked to follow
    // The context already moved to 6 before the previous update, so the flag alone makes the
    // position go from 4 to 6, without a restart.
    bloc.m_bUpdate3d = true;
    bloc.OnUpdate({0.1f, 0.6f});
    EXPECT_EQ(At(bloc.Get3dInstance()).GetX(), 6.0f);
    bloc.m_bStopOnBlocExit = true;
    bloc.OnStop({});
    EXPECT_TRUE(bloc.Get3dInstance().HasInstance()); // fading
    Run(40);
    EXPECT_FALSE(bloc.Get3dInstance().HasInstance());

    // Starts again so that deactivation meets a playing instance. No Run follows, which shows the
    // release is immediate and not a fade.
    bloc.OnStart({});
    m_oCinematic.Deactivate();
    EXPECT_FALSE(bloc.Get3dInstance().HasInstance());
    EXPECT_FALSE(bloc.m_oEvent.IsLoaded());
    EXPECT_EQ(bloc.GetInformativeDuration(), 0.0f);
}

TEST_F(FModCineBlocsFixture, TheStopBlocStopsThePlayBlocsOfItsIdentifier)
{
    // A plays in 2D and B in 3D; B is the control that must survive both stops.
    qCPlayFModEventCineBloc& a = *AddPlay("A", false);
    qCPlayFModEventCineBloc& b = *AddPlay("B", true);
    auto* stop = new qCStopFModEventCineBloc;
    stop->m_sInstanceIdentifier = "A"_qs;
    m_oCinematic.AddBloc(stop);
    m_oCinematic.Activate();
    a.OnStart({});
    b.OnStart({});
    const qStudio::EventInstanceHandle aFirst = a.Get2dInstance().GetInstance();
    stop->OnStart({});
    // Without force, A fades and stays held; B plays on.
    EXPECT_TRUE(a.Get2dInstance().HasInstance());
    EXPECT_TRUE(IsInstancePlaying(b.Get3dInstance().GetInstance()));
    Run(40);
    EXPECT_FALSE(a.Get2dInstance().HasInstance());
    EXPECT_FALSE(IsInstancePlaying(aFirst));
    a.OnStart({});
    // With force the holder is empty straight after OnStart, with no Run in between.
    stop->m_bForceStop = true;
    stop->OnStart({});
    EXPECT_FALSE(a.Get2dInstance().HasInstance());
    EXPECT_TRUE(b.Get3dInstance().HasInstance());
    EXPECT_EQ(stop->GetDuration(), 1.0f);
}

TEST(FModCineBlocsStore, OlderNamesAndLayoutsLoad)
{
    EnsureMetaStarted();
    qCPlayFModEventCineBloc play;
    play.m_sInstanceIdentifier = "Door"_qs;
    // All three flags are set because a fresh bloc has them off: a flag that failed to load would
    // show.
    play.m_b3d = play.m_bUpdate3d = play.m_bStopOnBlocExit = true;
    play.m_pPlayPosition.SetPath("level:Speaker"_qs);
    std::string text = SaveAsText(play);
    const std::string current = "qCPlayFModEventCineBloc[111325106](1.5)";
    // The replacements below need this match, since replacing at npos would throw.
    ASSERT_NE(text.find(current), std::string::npos) << text;
    {
        std::string old = text;
        // Only the class name changes; the bracketed number and the version stay.
        old.replace(old.find(current), current.size(), "qCCineBlocFModEvent[111325106](1.5)");
        qCPlayFModEventCineBloc read;
        ASSERT_TRUE(LoadFromText(read, old)) << old;
        EXPECT_STREQ(read.m_sInstanceIdentifier.CStr(), "Door");
        EXPECT_TRUE(read.m_b3d && read.m_bUpdate3d && read.m_bStopOnBlocExit);
        EXPECT_STREQ(read.m_pPlayPosition.GetPath().CStr(), "level:Speaker");
        qCTString<qChar> label;
        read.GetClassLabel(label);
        EXPECT_NE(std::string(label.CStr()).find(" (3D at ?)"), std::string::npos) << label.CStr();
    }
    {
        // 1.0 ends with the event.
        std::string old = text;
        old.replace(old.find(current), current.size(), "qCPlayFModEventCineBloc[111325106](1.0)");
        const size_t from = old.find("s|m_sInstanceIdentifier=Door\n");
        const std::string last = "b|m_bUpdate3d=1\n";
        ASSERT_NE(from, std::string::npos) << old;
        // Cuts from the start of the identifier line through the end of the last flag's line. With
        // from at 100 and the 16-character last line found at 200, 116 characters go.
        old.erase(from, old.find(last) + last.size() - from);
        qCPlayFModEventCineBloc read;
        ASSERT_TRUE(LoadFromText(read, old)) << old;
        EXPECT_TRUE(read.m_sInstanceIdentifier.IsEmpty());
        EXPECT_TRUE(read.m_pPlayPosition.GetPath().IsEmpty());
        EXPECT_FALSE(read.m_b3d || read.m_bUpdate3d || read.m_bStopOnBlocExit);
        qCTString<qChar> label;
        read.GetClassLabel(label);
        EXPECT_NE(std::string(label.CStr()).find(" (2D)"), std::string::npos) << label.CStr();
    }
    qCStopFModEventCineBloc stop;
    stop.m_sInstanceIdentifier = "Door"_qs;
    stop.m_bForceStop = true;
    text = SaveAsText(stop);
    const std::string stopName = "qCStopFModEventCineBloc[115140952]";
    ASSERT_NE(text.find(stopName), std::string::npos) << text;
    // The stop bloc is likewise found under its older name, with its fields left untouched.
    text.replace(text.find(stopName), stopName.size(), "qCCineBlocStopFModEvent[115140952]");
    qCStopFModEventCineBloc read;
    ASSERT_TRUE(LoadFromText(read, text)) << text;
    EXPECT_STREQ(read.m_sInstanceIdentifier.CStr(), "Door");
    EXPECT_TRUE(read.m_bForceStop);
}
} // namespace FModCineBlocsTest
