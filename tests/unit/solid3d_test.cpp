/*
 * Checks the drawing and geometry of 3D solids on a small picture held in memory. TwoSquares
 * supplies a solid with all of its arrays, ObjectRenderer3D draws it through PictureSink, and the
 * test looks at single pixels and at the bounds left in the solid. The other tests call the
 * colour, projection and rotation code directly. The renderer borrows its working memory from the
 * sink, so the sink has to outlive the drawing.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/graphics/solid3d.h"

namespace common {
namespace {

// A 64 x 64 target of colours, -1 where nothing was drawn.
class PictureSink {
public:
    int Width() const { return 64; }
    int Height() const { return 64; }
    int At(int64_t x, int64_t y) const { return pixels_[y * 64 + x]; }
    // Corners are inclusive and are clamped to the picture. Cleared pixels become 0, which keeps
    // them apart from the -1 of untouched ones.
    void ClearScreenBox(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
    {
        for (int64_t y = std::max<int64_t>(y1, 0); y <= std::min<int64_t>(y2, 63); ++y)
            for (int64_t x = std::max<int64_t>(x1, 0); x <= std::min<int64_t>(x2, 63); ++x)
                pixels_[y * 64 + x] = 0;
    }
    void Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int colour)
    {
        // One step per pixel along the longer axis, both ends included. A line of no length has 0
        // steps, and the checks below then avoid a division by zero and plot one point.
        const int64_t steps = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
        for (int64_t i = 0; i <= steps; ++i)
            Plot(x1 + (steps ? (x2 - x1) * i / steps : 0), y1 + (steps ? (y2 - y1) * i / steps : 0), colour);
    }
    void FillPolygon(std::span<const Vertex> corners, int colour)
    {
        int64_t crossings[64];
        ScanPolygon(corners, 0, 63, crossings, [&](int64_t a, int64_t b, int64_t y) {
            for (int64_t x = a; x <= b; ++x)
                Plot(x, y, colour);
        });
    }
    void Plot(int64_t x, int64_t y, int colour)
    {
        if (x >= 0 && y >= 0 && x < 64 && y < 64)
            pixels_[y * 64 + x] = colour;
    }
    // The pointer holds until a later call enlarges the vector, and cells kept from an earlier
    // call are not reset.
    double* DepthCells(size_t count)
    {
        depths_.resize(count);
        return depths_.data();
    }
    Object3DScratch<double> Scratch(size_t entries, size_t faces)
    {
        points_.resize(entries);
        // The flags live in a vector of char because a vector of bool packs its bits and has no
        // array to point to.
        visible_.assign(faces, 0);
        return {points_.data(), reinterpret_cast<bool*>(visible_.data())};
    }

private:
    std::vector<int> pixels_ = std::vector<int>(64 * 64, -1);
    std::vector<double> depths_;
    std::vector<ScreenPoint<double>> points_;
    std::vector<char> visible_;
};

// Two outlined squares facing the camera, one at z 100 and a wider one behind it at z 200, whose left part lies
// behind the first on the screen.
struct TwoSquares {
    // The solid only points into the arrays beside it, so a copy of this struct would still refer
    // to the arrays of the original.
    static constexpr int kFaces = 2;
    Quaternion<double> quaternions[2 * 8 + 2 * kFaces];
    int integers[5 * kFaces + 8 + 1];
    uint8_t flags[kFaces] = {};
    double reals[2 * kFaces];
    Vector3<double> normals[kFaces];
    Object3D<double> solid;

    TwoSquares()
    {
        Object3D<double>& s = solid;
        s.vertex_count = 8;
        s.face_count = kFaces;
        s.total = 8;
        // The 20 quaternions are divided into 8 base vertices, 8 current ones, 2 base centres and
        // 2 current ones. The integers are divided likewise: five arrays of one entry per face,
        // then the face list.
        s.base_vertices = quaternions;
        s.vertices = quaternions + 8;
        s.base_centres = quaternions + 16;
        s.centres = quaternions + 18;
        s.face_sizes = integers;
        s.face_starts = integers + 2;
        s.edge_colours = integers + 4;
        s.fill_colours = integers + 6;
        s.order = integers + 8;
        s.face_list = integers + 10;
        s.flags = flags;
        s.dots = reals;
        s.keys = reals + 2;
        s.normals = normals;
        const double corners[8][3] = {{-10, -10, 100}, {-10, 10, 100}, {10, 10, 100}, {10, -10, 100},
                                      {0, -10, 200},   {0, 10, 200},   {40, 10, 200}, {40, -10, 200}};
        for (int i = 0; i < 8; ++i)
            s.base_vertices[i] = s.vertices[i] =
                Quaternion<double>::FromPoint(corners[i][0], corners[i][1], corners[i][2]);
        for (int f = 0; f < kFaces; ++f) {
            // Face f owns the four corners from 4 * f on, so face 1 starts at 4 and uses corners 4
            // to 7.
            s.face_sizes[f] = 4;
            s.face_starts[f] = 4 * f;
            for (int k = 0; k < 4; ++k)
                s.face_list[4 * f + k] = 4 * f + k;
        }
        s.edge_colours[0] = 0x0000FF;
        s.fill_colours[0] = kNoFill;
        s.edge_colours[1] = 0xFFFFFF;
        s.fill_colours[1] = kNoFill;
        s.largest_face = 4;
        s.ComputeCentres();
    }
};

TEST(Solid3d, HiddenLineModeDropsTheEdgesBehindANearerFace)
{
    // The view plane at 100: the near square spans x 22 to 42 and rows 21 to 41, the far one x 32 to 52 and rows 26
    // to 36, so the far one's top edge on row 26 is behind the near face from x 32 to 42.
    const Camera3D<double> camera{.distance = 100};
    for (const int mode : {1, 2}) {
        TwoSquares squares;
        PictureSink sink;
        ObjectRenderer3D<double, PictureSink>(squares.solid, camera, sink).Draw({0, 0, 0}, true, true, mode);
        int behind = 0, clear = 0;
        // Columns 33 to 41 lie between the far square's left edge at 32 and the near one's right
        // edge at 42, so neither upright edge is counted. Columns 44 to 51 are clear of the near
        // square.
        for (int x = 33; x <= 41; ++x)
            behind += sink.At(x, 26) == 0xFFFFFF;
        for (int x = 44; x <= 51; ++x)
            clear += sink.At(x, 26) == 0xFFFFFF;
        EXPECT_EQ(clear, 8) << "mode " << mode;
        EXPECT_EQ(behind, mode == 2 ? 0 : 9) << "mode " << mode;
        EXPECT_EQ(sink.At(22, 30), 0x0000FF) << "mode " << mode;
        EXPECT_EQ(squares.solid.xmin, 22);
        EXPECT_EQ(squares.solid.xmax, 52);
    }
}

TEST(Solid3d, LightingHoldsEachChannelAt255)
{
    // Each channel is limited by itself: 0x80 doubled would be 0x100 and is held at 0xFF, so
    // nothing carries into the next channel.
    EXPECT_EQ(ScaleColour(0x80FF40, 2.0), 0xFFFF80);
    EXPECT_EQ(ScaleColour(0x0000FF, 1.5), 0x0000FF);
    EXPECT_EQ(ScaleColour(0x808080, 0.0), 0);
    EXPECT_EQ(ScaleColour(0x010101, 0.5), 0x010101); // halves round away from zero
}

TEST(Solid3d, PointsAtTheCameraPlaneProjectWithoutOverflow)
{
    const Camera3D<double> camera{.distance = 300};
    for (const double z : {0.0, 1e-9, -1e-9, 1e-300}) {
        const ScreenPoint<double> p = ProjectVertex3D<double>({1e9, -1e9, z}, camera, 320, 240);
        EXPECT_LE(std::abs(p.x), 1 << 24);
        EXPECT_LE(std::abs(p.y), 1 << 24);
        // A depth too close to zero, on either side, is held at 0.0005, which gives 2000 here. The
        // screen position has a limit of its own, since 1e9 * 300 / 0.0005 is far beyond 1 << 24.
        EXPECT_EQ(p.inverse_depth, 1 / 0.0005);
    }
}

TEST(Solid3d, RotationsStartFromTheBaseUntilRebased)
{
    TwoSquares squares;
    Object3D<double>& s = squares.solid;
    const double half = std::sqrt(0.5);
    // A quaternion holds the cosine and sine of half the angle, here 45 degrees, and both are the
    // square root of 0.5.
    const Quaternion<double> quarter{half, 0, 0, half, 1}; // 90 degrees about z
    s.RotateByQuaternion(quarter);
    s.RotateByQuaternion(quarter);
    // Corner 6 starts at (40, 10). Both calls turn the base vertices, so the result is one quarter
    // turn, (-10, 40), and not two.
    const Vector3<double> once = s.Place(s.vertices[6], {0, 0, 0});
    EXPECT_NEAR(once.x, -10, 1e-9);
    EXPECT_NEAR(once.y, 40, 1e-9);
    // Makes the turned vertices the new base, so the next quarter turn takes (-10, 40) to (-40,
    // -10).
    s.Rebase();
    s.RotateByQuaternion(quarter);
    const Vector3<double> twice = s.Place(s.vertices[6], {0, 0, 0});
    EXPECT_NEAR(twice.x, -40, 1e-9);
    EXPECT_NEAR(twice.y, -10, 1e-9);
}

} // namespace
} // namespace common
