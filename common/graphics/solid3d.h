// The 3-D objects of both engines: polyhedra kept as quaternions, rotated, depth-sorted, lit and projected through a
// camera, with a hidden-line pass over a depth buffer. Templated over the engine's number type; the engine holds the
// storage and draws through a sink that provides:
//     int Width() const; int Height() const;
//     void ClearScreenBox(int64_t x1, int64_t y1, int64_t x2, int64_t y2);           // to black
//     void Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int colour);   // one pixel wide
//     void FillPolygon(std::span<const Vertex> corners, int colour);
//     void Plot(int64_t x, int64_t y, int colour);                             // on the target, checked
//     Real* DepthCells(size_t count);       // zeroed by the renderer; may be kept from drawing to drawing
//     Object3DScratch<Real> Scratch(size_t entries, size_t faces);               // for one drawing
// Parsing, messages and the DIAGNOSE listing stay with each engine.
#pragma once

#include "common/graphics/scan_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

namespace common {

// Turns a solid's stored corners into screen polygons and paints them back to front.
// RotateByQuaternion fills the present vertices and centres from the base arrays, Place adds the
// position, and ProjectVertex3D gives pixels with a reciprocal depth. For each drawing Draw runs
// MeasureFaces, then DepthSort, then one of two passes that both read the arrays left in the
// Object3D. The first pass paints faces over each other; the second fills a depth buffer before it
// tests any outline against it. The box kept in the object links one drawing to the next, which
// clears it.
inline constexpr int kSolidCount = 32;
inline constexpr int kSolidCameras = 3;
// Sizes the corner arrays on the stack in both drawing passes, so no entry of face_sizes may
// exceed it.
inline constexpr int kLargestFace = 20;
inline constexpr int kSolidLimit = 32767; // of vertices, faces and face entries
// Lies outside the 24-bit colours, so it must be compared before a colour is masked: -1 & 0xFFFFFF
// would read as white.
inline constexpr int kNoFill = -1;
inline constexpr double kUndefinedCamera = -32767;
// Low above high marks an empty box, so the first point given to Widen sets all four sides.
inline constexpr int64_t kBoxEmptyLow = 32767, kBoxEmptyHigh = -32767;

// Bits that may be combined. The plain pass reads all of them, the hidden-line pass only
// kFaceHidden and kFaceReversed.
enum SolidFaceFlag : uint8_t {
    kFaceHidden = 1,
    kFaceRed = 2,
    kFaceReversed = 4,
    kFaceLit = 8,
};

// A point is held as a unit direction and a length: (3, 4, 0) becomes x 0.6, y 0.8, m 5, and
// multiplying by m gives it back.
template <typename Real>
struct Quaternion {
    Real w, x, y, z, m; // m: the length kept apart from the unit direction

    static Quaternion FromPoint(Real px, Real py, Real pz)
    {
        const Real length = std::sqrt(px * px + py * py + pz * pz);
        // The origin has no direction, and dividing by its length would give NaN. With x, y and z
        // at zero the m of 1 does no harm in Place.
        if (length == 0)
            return {0, 0, 0, 0, 1};
        return {0, px / length, py / length, pz / length, length};
    }

    // The order of the factors matters. The lengths multiply on their own and never enter the four
    // direction parts.
    friend Quaternion operator*(const Quaternion& a, const Quaternion& b)
    {
        return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + b.w * a.x + a.y * b.z - b.y * a.z,
                a.w * b.y - a.x * b.z + b.w * a.y + b.x * a.z, a.w * b.z + a.x * b.y - b.x * a.y + b.w * a.z,
                a.m * b.m};
    }

    // The conjugate, which is the true inverse only for a unit w, x, y, z. m is kept, not
    // inverted.
    Quaternion Inverse() const { return {w, -x, -y, -z, m}; }

    // The point turned by q, and scaled by q's m twice.
    Quaternion RotatedBy(const Quaternion& q) const
    {
        // As Inverse keeps m, the scale does not cancel: a point of length 5 turned by a q with m
        // 2 ends at length 20.
        Quaternion result = q * *this * q.Inverse();
        result.m = m * q.m * q.m;
        return result;
    }
};

template <typename Real>
struct Camera3D {
    Real distance = static_cast<Real>(kUndefinedCamera); // of the view plane
    Real x = 0, y = 0;
    Real pan_x = 0, pan_y = 0;

    bool Defined() const { return distance != static_cast<Real>(kUndefinedCamera); }
};

template <typename Real>
struct Vector3 {
    Real x, y, z;

    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Real Dot(const Vector3& o) const { return x * o.x + y * o.y + z * o.z; }
    Vector3 Cross(const Vector3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    Real LengthSquared() const { return Dot(*this); }
    // Without a zero check, as the facing test has always had.
    Vector3 Unit() const
    {
        const Real length = std::sqrt(LengthSquared());
        return {x / length, y / length, z / length};
    }
};

template <typename Real>
struct ScreenPoint {
    int64_t x, y;
    // Larger means nearer. The reciprocal is kept because it, unlike depth itself, changes
    // linearly across the screen and can be interpolated between pixels.
    Real inverse_depth;
};

template <typename Real>
struct Object3DScratch {
    // Indexed by face_starts[f] + k, so a vertex shared by three faces is projected three times.
    // Only the entries of visible faces are filled.
    ScreenPoint<Real>* points; // one per face entry
    bool* visible;             // one per face
};

// The arrays are the engine's, sized when the object is made; `order` and the working arrays have one entry a face.
template <typename Real>
struct Object3D {
    int vertex_count = 0;
    int face_count = 0;
    int camera = 1;
    int largest_face = 0;
    int total = 0; // face entries
    // The orientation that rotations start from; `vertices` holds the turned copy that is measured
    // and drawn.
    Quaternion<Real>* base_vertices = nullptr;
    Quaternion<Real>* vertices = nullptr;
    Quaternion<Real>* base_centres = nullptr;
    Quaternion<Real>* centres = nullptr;
    int* face_sizes = nullptr;
    // Corner k of face f is vertex face_list[face_starts[f] + k], counted from 0. With sizes 4, 3,
    // 4 packed in order the starts are 0, 4, 7.
    int* face_starts = nullptr;
    int* face_list = nullptr;
    int* edge_colours = nullptr;
    int* fill_colours = nullptr; // kNoFill for an outline
    uint8_t* flags = nullptr;
    // By face number; negative means turned to the camera. The plain pass flips the sign in place
    // for reversed faces, so the values differ before and after it.
    Real* dots = nullptr;
    // By face number only until DepthSort, which moves them with `order`: afterwards keys[i]
    // belongs to face order[i].
    Real* keys = nullptr;
    int* order = nullptr;
    Vector3<Real>* normals = nullptr;

    // Pixel bounds of the last drawing made with erase, not clipped to the target.
    int64_t xmin = kBoxEmptyLow, ymin = kBoxEmptyLow, xmax = kBoxEmptyHigh, ymax = kBoxEmptyHigh;
    Real last_x = -32767, last_y = -32767, last_z = -32767;
    Real mean_distance = 0;
    Real ambient = 0;
    Vector3<Real> light{0, 0, 0};
    int last_all_faces = 0;
    int last_depth_mode = 0;

    bool Shown() const { return xmin != kBoxEmptyLow; }
    void ForgetBox()
    {
        xmin = ymin = kBoxEmptyLow;
        xmax = ymax = kBoxEmptyHigh;
    }
    void Widen(int64_t x, int64_t y)
    {
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }

    // Each call starts again from the base arrays, so two calls do not add up unless Rebase comes
    // between them.
    void RotateByQuaternion(const Quaternion<Real>& q)
    {
        for (int i = 0; i < vertex_count; ++i)
            vertices[i] = base_vertices[i].RotatedBy(q);
        for (int i = 0; i < face_count; ++i)
            centres[i] = base_centres[i].RotatedBy(q);
    }

    // The present orientation becomes the one that rotations start from.
    void Rebase()
    {
        std::copy_n(vertices, vertex_count, base_vertices);
        // The centres must move with the vertices, or the next rotation would turn the two from
        // different orientations.
        std::copy_n(centres, face_count, base_centres);
    }

    // The mean of the face's vertices, as a quaternion; a zero vector where they average to the origin.
    void ComputeCentres()
    {
        for (int f = 0; f < face_count; ++f) {
            Real sx = 0, sy = 0, sz = 0;
            for (int k = 0; k < face_sizes[f]; ++k) {
                const Quaternion<Real>& v = base_vertices[face_list[face_starts[f] + k]];
                sx += v.x * v.m;
                sy += v.y * v.m;
                sz += v.z * v.m;
            }
            const Real n = static_cast<Real>(face_sizes[f]);
            Quaternion<Real> centre = Quaternion<Real>::FromPoint(sx / n, sy / n, sz / n);
            // FromPoint marks the origin with m 1, which is changed to 0 here. A real centre at
            // distance 1 has a nonzero direction and is left alone.
            if (centre.m == 1 && centre.x == 0 && centre.y == 0 && centre.z == 0)
                centre.m = 0;
            // Worked out from base_vertices, so the present centres fit the present vertices only
            // while both vertex arrays agree, or after the next RotateByQuaternion.
            base_centres[f] = centres[f] = centre;
        }
    }

    // The position is added after the rotation, so the solid turns about its own origin wherever
    // it stands.
    Vector3<Real> Place(const Quaternion<Real>& q, const Vector3<Real>& at) const
    {
        return {q.x * q.m + at.x, q.y * q.m + at.y, q.z * q.m + at.z};
    }
    Vector3<Real> Corner(int face, int k, const Vector3<Real>& at) const
    {
        return Place(vertices[face_list[face_starts[face] + k]], at);
    }
};

// A coordinate cut toward zero and held well inside what 64-bit edge functions can multiply.
template <typename Real>
int64_t SaturatePixel(Real value)
{
    constexpr double kLimit = 1 << 24;
    // clamp lets NaN through, and converting NaN to an integer is undefined. Infinities are caught
    // by the clamp.
    if (std::isnan(value))
        return 0;
    return static_cast<int64_t>(std::clamp<double>(value, -kLimit, kLimit));
}

template <typename Real>
Real RoundHalfAway(Real value)
{
    // Symmetric about zero: 2.5 gives 3 and -2.5 gives -3, where floor(value + 0.5) alone would
    // give -2.
    return value < 0 ? -std::floor(-value + Real(0.5)) : std::floor(value + Real(0.5));
}

template <typename Real>
ScreenPoint<Real> ProjectVertex3D(const Vector3<Real>& p, const Camera3D<Real>& camera, int width, int height)
{
    // Only the divisor is kept away from zero; the numerator below still uses p.z. A depth of
    // exactly zero counts as positive.
    Real dz = p.z;
    if (static_cast<double>(dz) > -0.0005 && static_cast<double>(dz) < 0.0005)
        dz = dz < 0 ? Real(-0.0005) : Real(0.0005);
    // s is distance / z - 1, and adding the coordinate back makes the scale distance / z. With
    // distance 500, z 1000, x 100, width 640 and the camera at 0, s is -0.5 and sx is -50 + 100 +
    // 320 = 370.
    const Real s = -(p.z - camera.distance) / dz;
    const Real sx = RoundHalfAway((p.x - camera.x) * s) + p.x + Real(width / 2) - camera.x - camera.pan_x;
    // Rows grow downward, so y is turned over. With the same s, y 100 and height 480, t is 480 -
    // 50 - 1 = 429 and sy is 429 - 240 = 189, above the middle.
    const Real t = Real(height) - RoundHalfAway((p.y - camera.y) * s + p.y) - 1;
    const Real sy = std::trunc(t) - (Real(height / 2) - camera.y - camera.pan_y);
    // Always positive, even for points behind the eye, which get the largest value, 2000. That
    // keeps it above the zero of a cleared depth cell.
    return {SaturatePixel(sx), SaturatePixel(sy), 1 / std::max(dz, Real(0.0005))};
}

// Farthest first; equal keys keep their order.
template <typename Real>
void DepthSort(Real* keys, int* order, int count)
{
    // After each pass the smallest key left stands at `end`. Keys 4, 9, 9 become 9, 9, 4 and the
    // order 0, 1, 2 becomes 1, 2, 0.
    for (int end = count - 1; end > 0; --end) {
        bool swapped = false;
        for (int i = 0; i < end; ++i) {
            // A strict comparison: with >= equal keys would change places and the early stop might
            // never come.
            if (keys[i + 1] > keys[i]) {
                std::swap(keys[i], keys[i + 1]);
                std::swap(order[i], order[i + 1]);
                swapped = true;
            }
        }
        if (!swapped)
            break;
    }
}

// Normals, facing values and distances of the faces of the object at `at`; for DIAGNOSE and the renderer. The keys
// are squared distances, of the face centres or, with `by_vertices`, of the farthest vertices.
template <typename Real>
void MeasureFaces(Object3D<Real>& solid, const Camera3D<Real>& camera, const Vector3<Real>& at, bool by_vertices)
{
    // The eye lies in the plane z = 0; the camera's distance plays no part in facing or sorting.
    const Vector3<Real> eye{camera.x, camera.y, 0};
    for (int f = 0; f < solid.face_count; ++f) {
        const Vector3<Real> p0 = solid.Corner(f, 0, at), p1 = solid.Corner(f, 1, at), p2 = solid.Corner(f, 2, at);
        // Taken from the first three corners only, so a face needs at least three and these must
        // not lie in one line. Their winding sets the sign: with x right and y up, corners running
        // clockwise as seen from the eye give a negative dot.
        const Vector3<Real> normal = (p2 - p1).Cross(p0 - p1).Unit();
        solid.normals[f] = normal;
        solid.dots[f] = (p1 - eye).Unit().Dot(normal);
        // Below any squared distance, so the first corner always replaces it.
        Real key = -32767;
        if (by_vertices) {
            for (int k = 0; k < solid.face_sizes[f]; ++k)
                key = std::max(key, (solid.Corner(f, k, at) - eye).LengthSquared());
        } else {
            key = (solid.Place(solid.centres[f], at) - eye).LengthSquared();
        }
        solid.keys[f] = key;
        // Reset for each drawing, since the last sort left the faces in another order while the
        // keys are written by face number.
        solid.order[f] = f;
    }
}

// Each 8-bit channel scaled, to the nearest integer and at most 255.
template <typename Real>
int ScaleColour(int colour, Real factor)
{
    int result = 0;
    for (int shift = 16; shift >= 0; shift -= 8) {
        // 0x804020 with factor 1.5 gives 128, 64, 32 as 192, 96, 48, so 0xC06030. With factor 3
        // the first channel would be 384 and stops at 255, so it can't spill into its neighbour.
        const Real channel = RoundHalfAway(((colour >> shift) & 0xFF) * factor);
        result |= static_cast<int>(std::clamp<Real>(channel, 0, 255)) << shift;
    }
    return result;
}

template <typename Sink>
void DrawFace3D(Sink& sink, std::span<const Vertex> corners, int edge, int fill)
{
    const size_t count = corners.size();
    const auto outline = [&](int colour) {
        for (size_t k = 0; k < count; ++k)
            sink.Line(corners[k].x, corners[k].y, corners[(k + 1) % count].x, corners[(k + 1) % count].y, colour);
    };
    edge &= 0xFFFFFF;
    // Tested before fill is masked, as the mask would turn kNoFill into a colour.
    if (fill == kNoFill)
        return outline(edge);
    fill &= 0xFFFFFF;
    // Four corners are filled as two triangles that share the diagonal from corner 0 to corner 2.
    // Here the outline is left out when it has the fill's colour.
    if (count == 4) {
        const Vertex first[3] = {corners[0], corners[1], corners[2]};
        const Vertex second[3] = {corners[0], corners[2], corners[3]};
        sink.FillPolygon(first, fill);
        sink.FillPolygon(second, fill);
        if (fill != edge)
            outline(edge);
        return;
    }
    sink.FillPolygon(corners, fill);
    outline(edge);
}

template <typename Real, typename Sink>
class ObjectRenderer3D {
public:
    // Keeps references, so the solid, camera and sink must outlive it. The target's size is read
    // once, here.
    ObjectRenderer3D(Object3D<Real>& solid, const Camera3D<Real>& camera, Sink& sink)
        : s_(solid), camera_(camera), sink_(sink), width_(sink.Width()), height_(sink.Height())
    {
    }

    // SHOW (erase) or WRITE at (x, y, z): all faces or only those turned to the camera; depth mode 2 hides the
    // hidden parts of outlines.
    void Draw(const Vector3<Real>& at, bool erase, bool all_faces, int depth_mode)
    {
        if (erase && s_.Shown())
            sink_.ClearScreenBox(s_.xmin, s_.ymin, s_.xmax, s_.ymax);
        // Must follow the clearing above, which needs the old box. After a drawing without erase
        // the box stays empty, so the next SHOW clears nothing.
        s_.ForgetBox();
        // Any depth mode but 0 sorts by the farthest corner instead of the centre.
        MeasureFaces(s_, camera_, at, depth_mode != 0);
        Real sum = 0;
        for (int f = 0; f < s_.face_count; ++f)
            sum += std::sqrt(s_.keys[f]);
        s_.mean_distance = sum / s_.face_count;
        DepthSort(s_.keys, s_.order, s_.face_count);
        // When the hidden-line pass gives up it has drawn nothing and left the dots unflipped, so
        // the plain pass can start from the same measurements.
        if (depth_mode != 2 || !DrawHiddenLine(at, erase, all_faces))
            DrawPlain(at, erase, all_faces);
        s_.last_x = at.x;
        s_.last_y = at.y;
        s_.last_z = at.z;
        s_.last_all_faces = all_faces;
        s_.last_depth_mode = depth_mode;
    }

private:
    ScreenPoint<Real> Project(int face, int k, const Vector3<Real>& at) const
    {
        return ProjectVertex3D(s_.Corner(face, k, at), camera_, width_, height_);
    }

    // A face seen edge on, with a dot of 0, counts as turned away, and so does a NaN dot, because
    // the comparison is then false.
    bool Faces(int face, bool all_faces) const { return all_faces || s_.dots[face] < 0; }

    void DrawPlain(const Vector3<Real>& at, bool erase, bool all_faces)
    {
        Vertex corners[kLargestFace];
        for (int i = 0; i < s_.face_count; ++i) {
            const int f = s_.order[i];
            const uint8_t flags = s_.flags[f];
            // Flipped in the array itself, so this pass may run only once for each MeasureFaces; a
            // second run would undo it.
            if (flags & kFaceReversed)
                s_.dots[f] = -s_.dots[f];
            if (!Faces(f, all_faces))
                continue;
            const int size = s_.face_sizes[f];
            for (int k = 0; k < size; ++k) {
                const ScreenPoint<Real> p = Project(f, k, at);
                corners[k] = {p.x, p.y};
                if (erase)
                    s_.Widen(p.x, p.y);
            }
            // Tested after the corners have widened the box, so hidden faces still count towards
            // the area that the next SHOW clears.
            if (flags & kFaceHidden)
                continue;
            int fill = s_.fill_colours[f], edge = s_.edge_colours[f];
            if (flags & kFaceRed)
                fill = 0xFF0000;
            if (flags & kFaceLit) {
                const Vector3<Real> towards = (s_.Corner(f, 1, at) - s_.light).Unit();
                // The absolute value lights both sides of a face alike. The factor runs from
                // ambient to twice ambient: with 0.5, a face edge on to the light gets 0.5 and one
                // square to it gets 1.
                const Real factor = s_.ambient * (1 + std::abs(towards.Dot(s_.normals[f])));
                fill = ScaleColour(fill & 0xFFFFFF, factor);
                edge = ScaleColour(edge & 0xFFFFFF, factor);
            }
            DrawFace3D(sink_, std::span<const Vertex>(corners, size), edge, fill);
        }
    }

    // False when no visible face reaches the target; the plain pass then draws.
    bool DrawHiddenLine(const Vector3<Real>& at, bool erase, bool all_faces)
    {
        const Object3DScratch<Real> scratch = sink_.Scratch(s_.total, s_.face_count);
        // Starts inverted, so that with no visible face left stays above right and the pass
        // returns false.
        int64_t left = width_, top = height_, right = -1, bottom = -1;
        for (int i = 0; i < s_.face_count; ++i) {
            const int f = s_.order[i];
            // The sign is flipped in a local only, because DrawPlain may still run and flips the
            // stored value itself.
            const Real dot = s_.flags[f] & kFaceReversed ? -s_.dots[f] : s_.dots[f];
            scratch.visible[f] = !(s_.flags[f] & kFaceHidden) && (all_faces || dot < 0);
            if (!scratch.visible[f])
                continue;
            for (int k = 0; k < s_.face_sizes[f]; ++k) {
                const ScreenPoint<Real> p = Project(f, k, at);
                scratch.points[s_.face_starts[f] + k] = p;
                left = std::min(left, p.x);
                right = std::max(right, p.x);
                top = std::min(top, p.y);
                bottom = std::max(bottom, p.y);
                if (erase)
                    s_.Widen(p.x, p.y);
            }
        }
        // The bounds are clipped only now, after Widen has had the full coordinates. This also
        // keeps the depth buffer no larger than the target.
        left = std::max<int64_t>(left, 0);
        top = std::max<int64_t>(top, 0);
        right = std::min<int64_t>(right, width_ - 1);
        bottom = std::min<int64_t>(bottom, height_ - 1);
        if (left > right || top > bottom)
            return false;
        const Box box{left, top, right, bottom};
        const size_t cells = static_cast<size_t>(right - left + 1) * static_cast<size_t>(bottom - top + 1);
        Real* depths = sink_.DepthCells(cells);
        // Zero is the reciprocal of an infinite depth, so any face is nearer than an empty cell.
        // Kept cells from an earlier drawing must not survive.
        std::fill_n(depths, cells, Real(0));

        // All visible faces enter the buffer before the first line is tested; otherwise a line
        // could show through a face that comes later.
        for (int i = 0; i < s_.face_count; ++i) {
            const int f = s_.order[i];
            if (!scratch.visible[f])
                continue;
            const ScreenPoint<Real>* p = &scratch.points[s_.face_starts[f]];
            // A fan from corner 0: five corners give (0, 1, 2), (0, 2, 3) and (0, 3, 4). It
            // matches the outline of a convex face.
            for (int j = 1; j + 1 < s_.face_sizes[f]; ++j)
                ZBufferTriangle(p[0], p[j], p[j + 1], box, depths);
        }
        for (int i = 0; i < s_.face_count; ++i) {
            const int f = s_.order[i];
            if (!scratch.visible[f])
                continue;
            const ScreenPoint<Real>* p = &scratch.points[s_.face_starts[f]];
            const int size = s_.face_sizes[f];
            // Filled faces are not tested against the buffer; they hide what is behind them by
            // being painted farthest first.
            if (s_.fill_colours[f] != kNoFill) {
                Vertex corners[kLargestFace];
                for (int k = 0; k < size; ++k)
                    corners[k] = {p[k].x, p[k].y};
                DrawFace3D(sink_, std::span<const Vertex>(corners, size), s_.edge_colours[f], s_.fill_colours[f]);
                continue;
            }
            for (int k = 0; k < size; ++k)
                ZTestedLine(p[k], p[(k + 1) % size], s_.edge_colours[f] & 0xFFFFFF, box, depths);
        }
        return true;
    }

    // Both ends are included, hence the + 1 in Width. Depth cells are stored row by row from the
    // top left corner of this box.
    struct Box {
        int64_t left, top, right, bottom;
        int64_t Width() const { return right - left + 1; }
        bool Holds(int64_t x, int64_t y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    };

    static void ZBufferTriangle(const ScreenPoint<Real>& a, const ScreenPoint<Real>& b, const ScreenPoint<Real>& c,
                                const Box& box, Real* depths)
    {
        const int64_t area = (b.y - c.y) * (a.x - c.x) - (a.y - c.y) * (b.x - c.x);
        // A triangle seen edge on covers no area and would divide by zero below.
        if (area == 0)
            return;
        // Makes the inside test work for either winding, as faces turned away are stored too when
        // all faces are drawn.
        const int64_t sign = area < 0 ? -1 : 1;
        const int64_t x0 = std::max(box.left, std::min({a.x, b.x, c.x}));
        const int64_t x1 = std::min(box.right, std::max({a.x, b.x, c.x}));
        const int64_t y0 = std::max(box.top, std::min({a.y, b.y, c.y}));
        const int64_t y1 = std::min(box.bottom, std::max({a.y, b.y, c.y}));
        for (int64_t y = y0; y <= y1; ++y) {
            for (int64_t x = x0; x <= x1; ++x) {
                // The three values add up to area, and each one is largest at the corner opposite
                // its edge. For (0,0), (4,0), (0,4) area is 16, and pixel (1,1) has e12 8, e20 4,
                // e01 4, so weights 1/2, 1/4, 1/4.
                const int64_t e01 = x * (a.y - b.y) + y * (b.x - a.x) + a.x * b.y - b.x * a.y;
                const int64_t e20 = x * (c.y - a.y) + y * (a.x - c.x) + c.x * a.y - a.x * c.y;
                const int64_t e12 = x * (b.y - c.y) + y * (c.x - b.x) + b.x * c.y - c.x * b.y;
                // Pixels exactly on an edge are kept, so the outlines drawn later find their own
                // face's depth there.
                if (sign * e12 < 0 || sign * e20 < 0 || sign * e01 < 0)
                    continue;
                const Real z =
                    (Real(e12) * a.inverse_depth + Real(e20) * b.inverse_depth + Real(e01) * c.inverse_depth) /
                    Real(area);
                Real& cell = depths[(y - box.top) * box.Width() + (x - box.left)];
                // The largest reciprocal, the nearest surface, wins, so the order of the triangles
                // does not matter.
                cell = std::max(cell, z);
            }
        }
    }

    void ZTestedLine(const ScreenPoint<Real>& from, const ScreenPoint<Real>& to, int colour, const Box& box,
                     const Real* depths)
    {
        // Holds must come first, as it keeps the index inside the buffer. The 0.0005 lets an edge
        // pass against its own face, whose interpolated depth can differ slightly by rounding.
        const auto test = [&](int64_t x, int64_t y, Real z) {
            if (box.Holds(x, y) &&
                static_cast<double>(z) >=
                    static_cast<double>(depths[(y - box.top) * box.Width() + (x - box.left)]) - 0.0005)
                sink_.Plot(x, y, colour);
        };
        const int64_t dx = std::abs(to.x - from.x), dy = std::abs(to.y - from.y);
        const int64_t steps = std::max(dx, dy);
        // A line of one point has no steps to divide the depth change by.
        if (steps == 0)
            return test(from.x, from.y, from.inverse_depth);
        // Only the part that can reach the box is walked.
        const int64_t sx = to.x > from.x ? 1 : -1, sy = to.y > from.y ? 1 : -1;
        int64_t x = from.x, y = from.y, error = dx - dy;
        Real z = from.inverse_depth;
        const Real dz = (to.inverse_depth - from.inverse_depth) / Real(steps);
        // Each step moves one pixel along the longer axis, so after the start's own offset plus
        // the target's size the line has passed the box. This bounds the walk for corners
        // projected millions of pixels away.
        const int64_t limit = std::min<int64_t>(steps, 4 * (width_ + height_) + std::abs(from.x) + std::abs(from.y));
        for (int64_t i = 0; i <= limit; ++i) {
            test(x, y, z);
            // Taken once, before either branch changes error, since both must judge the same
            // value. From (0,0) to (3,1) the error starts at 2 and the points are (0,0), (1,0),
            // (2,1), (3,1).
            const int64_t e2 = 2 * error;
            if (e2 > -dy) {
                error -= dy;
                x += sx;
            }
            if (e2 < dx) {
                error += dx;
                y += sy;
            }
            z += dz;
        }
    }

    Object3D<Real>& s_;
    const Camera3D<Real>& camera_;
    Sink& sink_;
    int width_;
    int height_;
};

} // namespace common
