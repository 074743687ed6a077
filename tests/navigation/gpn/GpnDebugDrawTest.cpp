// Debug drawing of the point-network queries: each kind's shape at its locator, the band's two
// heights, the filters' viewing point, and when the detector draws them.
#include "navigation/gpn/EntityCpntGpnDetector.h"

#include "entity/EntityLogicTestSupport.h"
#include "maths/ImRenderer.h"
#include "navigation/gpn/EntityCpntGpnTraverser.h"
#include "navigation/los/LosFilters.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace GpnDebugDrawTest
{
// Checks debug drawing without a screen, by recording the draw calls and comparing them with
// expected values. The recorder keeps only what the tests compare: circle radius, height and
// colour, line colours, box maximum corners and icon paths. The fixture describes an entity whose
// Eyes component holds seven queries and two filters, and whose Detector refers to Eyes by name.
// SetUp only fills the settings; a test may still change them before Start builds the entity. One
// test draws through the traverser component directly, the other through DebugDraw of both
// components.
class CRecordingDrawer : public qCImRenderer
{
public:
    // Radius, height and colour of each horizontal circle.
    std::multiset<std::tuple<f32, f32, char>> m_Circles;
    // One colour letter per line; the end points are dropped, so tests can check only how many
    // lines were drawn and in which colour.
    std::vector<char> m_vLines;
    std::vector<qCVec3> m_vBoxMax;
    std::vector<std::string> m_vIcons;

    static char Name(const qCColor& c)
    {
        // The comparison is exact, so a shade that is even slightly off becomes '?' and fails the
        // expectations.
        return c == qCColor(1, 0, 0, 1) ? 'r' : c == qCColor(0, 0, 1, 1) ? 'b' : c == qCColor(0.75f, 0.75f, 0.75f, 1) ? 'g' : '?';
    }
    void DrawCircleAxes(const qCVec3& centre, f32 r, const qCVec3&, const qCVec3&, const qSImDrawParams& params) override
    {
        // The radius comes first and identifies the query. A multiset ignores drawing order but
        // still counts a circle drawn twice.
        m_Circles.insert({r, centre.m_fY, Name(params.m_oColor)});
    }
    void DrawLine(const qCVec3&, const qCVec3&, const qSImDrawParams& params) override
    {
        m_vLines.push_back(Name(params.m_oColor));
    }
    void DrawBoxMinMax(const qCVec3&, const qCVec3& max, const qCMatrix4&, const qSImDrawParams&) override
    {
        m_vBoxMax.push_back(max);
    }
    void DrawIcon(const qCTStringRef<qChar>& path, const qCVec3&, const qSImDrawParams&) override
    {
        // The temporary string lives until the end of the statement, long enough for its text to
        // be copied.
        m_vIcons.emplace_back(qCTString<qChar>(path).CStr());
    }
    size_t Lines(char colour) const { return size_t(std::count(m_vLines.begin(), m_vLines.end(), colour)); }
};

class GpnDebugDraw : public EntityLogicTest
{
protected:
    void SetUp() override
    {
        EntityLogicTest::SetUp();
        m_oScene.CreateContext<qCGpnSceneContext>()->AddBodyWorld();
        NameSettings(m_oEyes, "Eyes");
        m_oEyes.m_oCommon.m_oGpnFilter.m_iValue = i32(qCGpnSceneContext::kBodyId);
        // The limits have no effect until a test switches the band on.
        m_oEyes.m_oCommon.m_fVerticalBandMin = -0.5f;
        m_oEyes.m_oCommon.m_fVerticalBandMax = 1.5f;
        auto* around = new qCEntityGpnAroundPositionTraverserSettings();
        // Radii differ across all the queries (1, 5, 6, 8, 9), so a recorded circle can be traced
        // back to its query.
        around->m_oMinRadius.m_oDefault.SetFloat(1.0f), around->m_oMaxRadius.m_oDefault.SetFloat(5.0f);
        auto* cone = new qCEntityGpnInConeTraverserSettings(); // no minimum: one sector of 18 lines
        cone->m_oMaxDistance.m_oDefault.SetFloat(4.0f), cone->m_oAngle.m_oDefault.SetFloat(1.0f);
        auto* line = new qCEntityGpnInLineTraverserSettings(); // 4 lines
        line->m_oWidth.m_oDefault.SetFloat(2.0f), line->m_oLength.m_oDefault.SetFloat(3.0f);
        auto* box = new qCEntityGpnInBoxTraverserSettings();
        box->m_oHalfSizeX.m_oDefault.SetFloat(1.0f), box->m_oHalfSizeY.m_oDefault.SetFloat(2.0f);
        box->m_oHalfSizeZ.m_oDefault.SetFloat(3.0f);
        auto* closest = new qCEntityGpnClosestTraverserSettings();
        closest->m_oMaxDistance.m_oDefault.SetFloat(6.0f);
        auto* facing = new qCEntityGpnBestFacingTraverserSettings(); // a full circle and 32 lines of equal score
        // An angle of 7 is more than a full turn of about 6.28 radians, hence the full circle.
        facing->m_oMaxDistance.m_oDefault.SetFloat(8.0f), facing->m_oAngle.m_oDefault.SetFloat(7.0f);
        facing->m_fAngleWeight = 0.5f;
        m_pOff = new qCEntityGpnClosestTraverserSettings();
        m_pOff->m_oMaxDistance.m_oDefault.SetFloat(9.0f);
        m_pOff->m_oEnabled.m_oDefault.SetBool(false);
        // The list type is spelled out because a bare braced list of different pointer types can't
        // be deduced.
        for (qIEntityGpnTraverserSettings* t : std::initializer_list<qIEntityGpnTraverserSettings*>{around, cone, line, box, closest, facing, m_pOff})
            m_oEyes.AddTraverser(t);
        m_oEyes.AddFilter(new qCEntityGpnLosFilterSettings());
        m_oEyes.AddFilter(new qCEntityGpnPhysicLosFilterSettings());
        NameSettings(m_oDetector, "Detector");
        PickCpnt(m_oDetector.m_oTraverserCpnt, "Eyes");
        Add(m_oEyes);
        Add(m_oDetector);
    }
    void Start()
    {
        m_oEyes.LoadResources(nullptr);
        Build();
    }

    qCEntityCpntGpnTraverserSettings m_oEyes;
    qCEntityCpntGpnDetectorSettings m_oDetector;
    qCEntityGpnClosestTraverserSettings* m_pOff = nullptr;
};

TEST_F(GpnDebugDraw, EachQueryShapeAtItsLocatorAndTheBandsHeights)
{
    for (bool band : {false, true})
    {
        SCOPED_TRACE(band ? "banded" : "flat");
        m_oEyes.m_oCommon.m_oUseVerticalBand.m_oDefault.SetBool(band);
        Start();
        CRecordingDrawer drawer;
        Get<qCEntityCpntGpnTraverser>("Eyes")->DebugDrawTraversals(&drawer, qCColor(0, 0, 1, 1));
        std::multiset<std::tuple<f32, f32, char>> circles;
        const std::vector<f32> heights = band ? std::vector<f32>{-0.5f, 1.5f} : std::vector<f32>{0.0f};
        // Five circles per height: 5 when flat, 10 when banded.
        for (f32 y : heights)
            circles.insert({{1.0f, y, 'r'}, {5.0f, y, 'b'}, {6.0f, y, 'b'}, {8.0f, y, 'b'}, {9.0f, y, 'g'}});
        EXPECT_EQ(drawer.m_Circles, circles) << "minimum in red, disabled in grey";
        // 54 lines per height, so 108 with the band.
        EXPECT_EQ(drawer.Lines('b'), (18u + 4u + 32u) * heights.size()) << "sector, strip, line of equal score";
        // No line has another colour, so the red minimum and the grey disabled query consist of
        // circles alone.
        EXPECT_EQ(drawer.m_vLines.size(), drawer.Lines('b'));
        ASSERT_EQ(drawer.m_vBoxMax.size(), heights.size());
        EXPECT_EQ(drawer.m_vBoxMax[0], qCVec3(1.0f, 2.0f, 3.0f));
        // The count stays 2 with the band on: icons are not repeated per height.
        EXPECT_EQ(drawer.m_vIcons, std::vector<std::string>(2, "Editor\\Icon\\rss-target.png")) << "once per filter";
        // Drops the entity so that the next pass builds a new one with the changed band setting.
        m_pEntity.reset();
    }
}

TEST_F(GpnDebugDraw, TheDetectorDrawsWhenAskedOrWhileItsWorldsFlagIsOn)
{
    Start();
    auto* detector = Get<qCEntityCpntGpnDetector>("Detector");
    // Each call uses a new recorder, so the counts don't add up from one call to the next.
    const auto Drawn = [&](const qSEntityDebugDrawParams& params) {
        CRecordingDrawer drawer;
        detector->DebugDraw(&drawer, &params);
        Get<qIEntityCpnt>("Eyes")->DebugDraw(&drawer, &params);
        return drawer.m_Circles.size();
    };
    const size_t once = 5;
    EXPECT_EQ(Drawn({}), 0u) << "nothing asked";
    qSEntityDebugDrawParams asked;
    asked.m_abViewFlags[1] = true;
    EXPECT_EQ(Drawn(asked), 2 * once) << "the detector and the traverser component each";
    // Changed after Start without a rebuild, so the expectation holds only if the built component
    // reads its settings when drawing.
    m_oDetector.m_bDebugDraw = true;
    EXPECT_EQ(Drawn({}), once) << "the detector's own switch";
}
} // namespace GpnDebugDrawTest
