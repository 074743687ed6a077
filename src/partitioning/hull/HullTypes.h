// Value types of the convex hull builder: points, views of point arrays, unnormalised planes and
// lines. Self-contained on the standard library, for single (float) and double precision.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// Indices are 64-bit; the largest value stands for none.
constexpr size_t kHullNone = std::numeric_limits<size_t>::max();

template <typename T>
struct HullVec3
{
    T x = 0;
    T y = 0;
    T z = 0;

    HullVec3 operator-(const HullVec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    HullVec3 operator+(const HullVec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    T dot(const HullVec3& o) const { return x * o.x + y * o.y + z * o.z; }
    T squaredLength() const { return x * x + y * y + z * z; }
    T squaredDistance(const HullVec3& o) const { return (*this - o).squaredLength(); }
    bool operator!=(const HullVec3& o) const { return x != o.x || y != o.y || z != o.z; }
    bool operator==(const HullVec3& o) const { return !(*this != o); }
};

// A view of a contiguous point array that it does not own.
template <typename T>
class PointView
{
public:
    PointView() = default;
    PointView(const HullVec3<T>* data, size_t count) : m_data(data), m_count(count) {}
    explicit PointView(const std::vector<HullVec3<T>>& points) : m_data(points.data()), m_count(points.size()) {}

    const HullVec3<T>& operator[](size_t i) const { return m_data[i]; }
    size_t size() const { return m_count; }
    const HullVec3<T>* data() const { return m_data; }

private:
    const HullVec3<T>* m_data = nullptr;
    size_t m_count = 0;
};

// (a - c) x (b - c), not normalised: the right-handed normal of a, b, c.
template <typename T>
HullVec3<T> HullTriangleNormal(const HullVec3<T>& a, const HullVec3<T>& b, const HullVec3<T>& c)
{
    return {(a.y - c.y) * (b.z - c.z) - (a.z - c.z) * (b.y - c.y), (a.z - c.z) * (b.x - c.x) - (a.x - c.x) * (b.z - c.z),
            (a.x - c.x) * (b.y - c.y) - (a.y - c.y) * (b.x - c.x)};
}

// A plane with an unnormalised normal: its value at a point is the signed distance times |N|.
template <typename T>
struct HullPlane
{
    HullVec3<T> m_N;
    T m_D = 0;
    T m_sqrNLength = 0;

    HullPlane() = default;
    HullPlane(const HullVec3<T>& n, const HullVec3<T>& p) : m_N(n), m_D(-n.dot(p)), m_sqrNLength(n.dot(n)) {}
    T value(const HullVec3<T>& q) const { return m_N.dot(q) + m_D; }
    bool isOnPositiveSide(const HullVec3<T>& q) const { return value(q) >= 0; }
};

template <typename T>
struct HullRay
{
    HullVec3<T> m_S;
    HullVec3<T> m_V;
    T m_VInvLengthSquared = 0;

    HullRay(const HullVec3<T>& s, const HullVec3<T>& v) : m_S(s), m_V(v), m_VInvLengthSquared(1 / v.squaredLength()) {}
    T squaredDistance(const HullVec3<T>& p) const
    {
        const HullVec3<T> s = p - m_S;
        const T t = s.dot(m_V);
        return s.squaredLength() - t * t * m_VInvLengthSquared;
    }
};

template <typename T>
constexpr T defaultHullEpsilon();
template <>
constexpr float defaultHullEpsilon<float>()
{
    return 0.0001f;
}
template <>
constexpr double defaultHullEpsilon<double>()
{
    return 0.0000001;
}
