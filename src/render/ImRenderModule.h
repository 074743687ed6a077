// The program-wide service behind immediate (debug) drawing outside any object: draw callbacks run
// whenever a view draws its immediate layer, timed spheres that move and fade out after their
// duration, the default font of immediate text, and convenience shapes. Main thread only.
#pragma once

#include "kernel/color/Color.h"
#include "kernel/containers/Singleton.h"
#include "kernel/containers/Vector.h"
#include "maths/ImRenderer.h"

class qC2dDrawer;
class qCFont;
struct qSTime;

// {payload, invoker}, called as invoker(payload, renderer).
struct qSImDrawCallback
{
    void* m_pPayload = nullptr;
    void (*m_pfnInvoker)(void* payload, qCImRenderer& renderer) = nullptr;

    bool operator==(const qSImDrawCallback& o) const { return m_pPayload == o.m_pPayload && m_pfnInvoker == o.m_pfnInvoker; }
};

// {user data, callback}: a 2D drawing the first UI desktop makes after its tree and its own
// overlays, called as callback(user, drawer).
struct qSImOverlayCallback
{
    void* m_pUser = nullptr;
    void (*m_pfnCallback)(void* user, qC2dDrawer& drawer) = nullptr;

    bool operator==(const qSImOverlayCallback& o) const { return m_pUser == o.m_pUser && m_pfnCallback == o.m_pfnCallback; }
};

struct qSImTimedSphere
{
    qCVec3 m_v3Start;
    qCVec3 m_v3End;
    f32 m_fStartRadius = 0.0f;
    f32 m_fEndRadius = 0.0f;
    f32 m_fDuration = 0.0f; // seconds
    f32 m_fElapsed = 0.0f;  // seconds
    qCColor m_oColor;       // white unless given
};

class qCImRenderModule : public qCTSingleton<qCImRenderModule>
{
public:
    qCImRenderModule() = default;
    qCImRenderModule(const qCImRenderModule&) = delete;
    qCImRenderModule& operator=(const qCImRenderModule&) = delete;
    virtual ~qCImRenderModule() = default;

    void AddDrawCallback(const qSImDrawCallback& callback) { m_vCallbacks.Append(callback); }
    // A plain function: the payload is the function itself.
    void AddDrawCallback(void (*function)(qCImRenderer&));
    // Removes the first entry with that payload and invoker.
    void RemoveDrawCallback(const qSImDrawCallback& callback);
    void RemoveDrawCallback(void (*function)(qCImRenderer&));
    // Every callback in list order.
    void CallDrawCallbacks(qCImRenderer& renderer);
    u32 GetDrawCallbackCount() const { return m_vCallbacks.GetCount(); }

    void AddOverlayCallback(const qSImOverlayCallback& callback) { m_vOverlayCallbacks.Append(callback); }
    // Removes the first entry with that user data and callback.
    void RemoveOverlayCallback(const qSImOverlayCallback& callback);
    // Every overlay callback in list order.
    void CallOverlayCallbacks(qC2dDrawer& drawer);
    u32 GetOverlayCallbackCount() const { return m_vOverlayCallbacks.GetCount(); }

    void AddTimedSphere(const qCVec3& start, const qCVec3& end, f32 startRadius, f32 endRadius, f32 duration,
                        const qCColor& colour = qCColor());
    // Each record at its interpolated place and radius, wire, in its colour.
    void DrawTimedSpheres(qCImRenderer& renderer) const;
    // Adds the frame time to every record and removes those whose duration is below their
    // elapsed time, keeping the others' order.
    void Update(f32 frameTime);
    // Once a frame, before anything draws: the timed spheres age by the frame's elapsed time.
    void BeginFrame(const qSTime& time);
    const qCTVector<qSImTimedSphere>& GetTimedSpheres() const { return m_vTimedSpheres; }

    static void SetDefaultFont(qCFont* font) { s_pDefaultFont = font; }
    // The slot's font when set, else the default font (null until the 3D render module starts).
    static qCFont* PickFont(qCFont* slot) { return slot ? slot : s_pDefaultFont; }
    static qCImRenderer& GetNullRenderer() { return qCNullImRenderer::Get(); }

    // --- Convenience shapes --------------------------------------------------------------------
    // An isosceles triangle: base corners at centre ± side width/2 - direction height/2, apex at
    // centre + direction height/2; side = normalise(normal × direction), the x axis when degenerate.
    static void DrawTriangleOutline(qCImRenderer& renderer, const qCVec3& centre, const qCVec3& direction,
                                    const qCVec3& normal, f32 width, f32 height, const qSImDrawParams& params);
    // A segment of the given length centred on centre along direction: filled colour up to
    // value / maximum of it, the remainder colour after.
    static void DrawGaugeLine(qCImRenderer& renderer, f32 value, f32 maximum, f32 length, const qCVec3& centre,
                              const qCVec3& direction, const qCColor& remainder, const qCColor& filled);
    static void DrawArrow2d(qCImRenderer& renderer, const qCVec2& from, const qCVec2& to, const qCColor& colour,
                            f32 shaftWidth, f32 headWidth, f32 headLength);
    static void DrawCircle2d(qCImRenderer& renderer, const qCVec2& centre, f32 radius, const qSImDrawParams& params);
    static void DrawTexturedQuad2d(qCImRenderer& renderer, const qCVec2* corners4, const qSImDrawParams& params);
    // The 30 edges of the unit icosahedron as 60 line points under the parameters' transform;
    // nothing when the parameters are not wire.
    static void DrawIcosahedronWire(qCImRenderer& renderer, const qSImDrawParams& params);
    // The 60 points, edge by edge.
    static const qCVec3* GetIcosahedronEdges();

private:
    qCTVector<qSImDrawCallback> m_vCallbacks;
    qCTVector<qSImOverlayCallback> m_vOverlayCallbacks;
    qCTVector<qSImTimedSphere> m_vTimedSpheres;
    static inline qCFont* s_pDefaultFont = nullptr;
};
