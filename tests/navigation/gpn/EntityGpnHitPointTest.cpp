// Judging candidates by their hit-point ratio: the filter's bounds, the score ramp, candidates
// without an active hit-point component or with no maximum, and the stored forms.
#include "navigation/gpn/EntityGpnFilters.h"

#include "app/SettingsTestSupport.h"
#include "entity/EntityLogicTestSupport.h"
#include "entity/gameplay/HitPoint.h"
#include "meta/MetaClass.h"
#include "navigation/gpn/EntityCpntGpn.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace EntityGpnHitPointTest
{
class GpnHitPoint : public EntityLogicTest
{
protected:
    // A candidate with a node and hit points (current, max); without them when active is false.
    qCEntityCpntGpn& Candidate(f32 current, f32 max, bool active = true)
    {
        m_vpSettings.Clear();
        m_oHitPoint.m_oMaxHitPointValuePicker.m_oDefault.SetFloat(max);
        Add(m_oGpn);
        Add(m_oHitPoint);
        m_pEntity.reset();
        Build();
        auto* hitPoints = static_cast<qCEntityCpntHitPoint*>(m_pEntity->GetCpnts()[1]);
        if (active)
            hitPoints->Activate();
        hitPoints->SetMaxHitPoints(max);
        hitPoints->SetHitPoints(current);
        return *static_cast<qCEntityCpntGpn*>(m_pEntity->GetCpnts()[0]);
    }
    bool Accepts(qCEntityGpnHitPointFilterSettings& settings, qCEntityCpntGpn& gpn)
    {
        std::unique_ptr<qIEntityGpnFilter> filter(settings.CreateFilter(m_pEntity.get()));
        return filter->Accept(gpn);
    }
    f32 Score(qCEntityGpnHitPointScoreComputerSettings& settings, qCEntityCpntGpn& gpn)
    {
        std::unique_ptr<qIEntityGpnScoreComputer> computer(settings.CreateScoreComputer(m_pEntity.get()));
        return computer->ComputeScore(gpn);
    }

    qCEntityCpntGpnSettings m_oGpn;
    qCEntityCpntHitPointSettings m_oHitPoint;
};

TEST_F(GpnHitPoint, FilterBoundsAndScoreRamp)
{
    struct Case
    {
        const char* m_pName;
        f32 m_fCurrent, m_fMax;
        bool m_bActive;
        bool m_bDefault;     // accepted by the default filter (0 to 1, both inclusive)
        bool m_bMinOpen;     // accepted with min not inclusive
        bool m_bMaxOpen;     // accepted with max not inclusive
        f32 m_fScore;        // default ramp (the ratio itself)
        f32 m_fHalfToFull;   // full at 0.5, zero at 1
    };
    const Case cases[] = {
        {"dead", 0.0f, 10.0f, true, true, false, true, 0.0f, 1.0f},
        {"half", 5.0f, 10.0f, true, true, true, true, 0.5f, 1.0f},
        {"full", 10.0f, 10.0f, true, true, true, false, 1.0f, 0.0f},
        {"no maximum: ratio 0", 0.0f, 0.0f, true, true, false, true, 0.0f, 1.0f},
        {"no active hit points", 5.0f, 10.0f, false, false, false, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.m_pName);
        qCEntityCpntGpn& gpn = Candidate(c.m_fCurrent, c.m_fMax, c.m_bActive);
        qCEntityGpnHitPointFilterSettings filter;
        EXPECT_EQ(Accepts(filter, gpn), c.m_bDefault);
        filter.m_bMinInclusive = false;
        EXPECT_EQ(Accepts(filter, gpn), c.m_bMinOpen);
        filter.m_bMinInclusive = true;
        filter.m_bMaxInclusive = false;
        EXPECT_EQ(Accepts(filter, gpn), c.m_bMaxOpen);

        qCEntityGpnHitPointScoreComputerSettings score;
        EXPECT_FLOAT_EQ(Score(score, gpn), c.m_fScore);
        score.m_oFullScoreRatio.m_oDefault.SetFloat(0.5f);
        score.m_oZeroScoreRatio.m_oDefault.SetFloat(1.0f);
        EXPECT_FLOAT_EQ(Score(score, gpn), c.m_fHalfToFull);
        score.m_oZeroScoreRatio.m_oDefault.SetFloat(0.5f);
        EXPECT_EQ(Score(score, gpn), 0.0f) << "equal ratios score nothing";
    }
}

TEST(GpnHitPointSettings, StoredFormsAndOldNames)
{
    EnsureMetaStarted();
    qCEntityGpnHitPointFilterSettings filter;
    filter.m_bMaxInclusive = false;
    filter.m_oMin.m_oDefault.SetFloat(0.25f);
    qCEntityGpnHitPointFilterSettings filterRead;
    ASSERT_TRUE(LoadFromText(SaveToText(filter), filterRead));
    EXPECT_TRUE(filterRead.m_bMinInclusive);
    EXPECT_FALSE(filterRead.m_bMaxInclusive);
    EXPECT_EQ(filterRead.m_oMin.m_oDefault.GetFloat(), 0.25f);
    EXPECT_EQ(filterRead.m_oMax.m_oDefault.GetFloat(), 1.0f);
    // A bound that is no Float starts at Float 0 once owned.
    filterRead.m_oMax.m_oDefault = qCEntityValueUnion(true);
    filterRead.SetOwner(nullptr);
    EXPECT_EQ(filterRead.m_oMax.m_oDefault.GetType(), qCEntityValueUnion::Type_Float);
    EXPECT_EQ(filterRead.m_oMax.m_oDefault.GetFloat(), 0.0f);

    qCEntityGpnHitPointScoreComputerSettings score;
    score.m_oWeight.m_oDefault.SetFloat(2.0f);
    score.m_oFullScoreRatio.m_oDefault.SetFloat(0.5f);
    qCEntityGpnHitPointScoreComputerSettings scoreRead;
    ASSERT_TRUE(LoadFromText(SaveToText(score), scoreRead));
    EXPECT_EQ(scoreRead.m_oWeight.m_oDefault.GetFloat(), 2.0f);
    EXPECT_EQ(scoreRead.m_oFullScoreRatio.m_oDefault.GetFloat(), 0.5f);
    EXPECT_EQ(scoreRead.m_oZeroScoreRatio.m_oDefault.GetFloat(), 0.0f);

    struct Rename
    {
        const char* m_pFile;
        const char* m_pExpected;
        u32 m_uId;
    };
    // The old base name is read as the base where the base is expected (this class's rule), and
    // as this class where this class is expected (the filter base's rule).
    for (const Rename& r : {Rename{"qCGpnDetectorHitPointFilterSettings", "qCEntityGpnHitPointFilterSettings", 0x124B9E1Du},
                            Rename{"qIGpnDetectorFilterSettings", "qIEntityGpnFilterSettings", 0x124B5E16u},
                            Rename{"qIGpnDetectorFilterSettings", "qCEntityGpnHitPointFilterSettings", 0x124B9E1Du}})
    {
        qSClassInfoUpgrade record;
        record.m_sFileName = qCTString<qChar>(r.m_pFile);
        record.m_sExpectedName = qCTString<qChar>(r.m_pExpected);
        EXPECT_TRUE(filter.UpgradeClassInfo(record)) << r.m_pFile << " as " << r.m_pExpected;
        EXPECT_EQ(std::string(record.m_sFileName.CStr()), r.m_pExpected);
        EXPECT_EQ(record.m_uFileId, r.m_uId);
    }
}
} // namespace EntityGpnHitPointTest
