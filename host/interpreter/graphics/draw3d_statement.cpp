// DRAW3D and DRAW3D( ): polyhedra with per-face colours and flags, a light, quaternion rotation and three cameras,
// drawn far to near on the drawing target, with a hidden-line mode over a depth buffer.

#include "common/graphics/solid3d.h"
#include "host/devices/models/board.h"
#include "host/devices/models/display/colour_modes.h"
#include "host/interpreter/core/console.h"
#include "host/interpreter/core/errors.h"
#include "host/interpreter/core/formatting.h"
#include "host/interpreter/core/options.h"
#include "host/interpreter/core/run/hooks.h"
#include "host/interpreter/core/subcommands.h"
#include "host/interpreter/core/syntax.h"
#include "host/interpreter/core/variables/array_arguments.h"
#include "host/interpreter/core/variables/arrays.h"
#include "host/interpreter/graphics/arguments.h"
#include "host/interpreter/graphics/raster.h"
#include "host/interpreter/graphics/statements.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace host {
namespace {

using Solid = common::Object3D<double>;
using Quaternion = common::Quaternion<double>;

// An object with the storage that its record points into.
struct HostSolid {
    // Its pointers lead into the vectors below, so none of these may be resized after
    // construction. A plain copy of a HostSolid would still point into the storage of the first
    // one. Owning it through unique_ptr lets it change hands without moving.
    Solid solid;
    std::vector<Quaternion> quaternions; // base vertices, vertices, base centres, centres
    std::vector<int> integers;           // sizes, starts, list, edges, fills, order
    std::vector<uint8_t> flags;
    std::vector<double> reals; // dots, keys
    std::vector<common::Vector3<double>> normals;

    // A cube with 8 vertices, 6 faces and 24 face entries takes 28 quaternions and 5 * 6 + 24 + 1
    // = 55 integers. A new array in either block needs its length added here.
    HostSolid(int nv, int nf, int total)
        : quaternions(2 * nv + 2 * nf), integers(5 * nf + total + 1), flags(nf), reals(2 * nf), normals(nf)
    {
        Solid& s = solid;
        s.vertex_count = nv;
        s.face_count = nf;
        s.total = total;
        // Each run begins where the one before it ends, so these assignments depend on their order
        // and on the lengths used in the constructor's initialisers.
        s.base_vertices = quaternions.data();
        s.vertices = s.base_vertices + nv;
        s.base_centres = s.vertices + nv;
        s.centres = s.base_centres + nf;
        // Sizes, starts, edge colours, fill colours and order take one entry per face. The face
        // list goes last because its length is the total of the face sizes.
        s.face_sizes = integers.data();
        s.face_starts = s.face_sizes + nf;
        s.edge_colours = s.face_starts + nf;
        s.fill_colours = s.edge_colours + nf;
        s.order = s.fill_colours + nf;
        s.face_list = s.order + nf;
        s.flags = flags.data();
        s.dots = reals.data();
        s.keys = s.dots + nf;
        s.normals = normals.data();
    }
};

// Indexed by object number from 1, with element 0 unused. A null pointer means that the object
// does not exist.
std::array<std::unique_ptr<HostSolid>, common::kSolidCount + 1> g_Solids;
std::array<common::Camera3D<double>, common::kSolidCameras + 1> g_Cameras;

// Forgets all objects and cameras without touching the screen. It serves both the reset between
// runs and CLOSE ALL.
void CloseAllObjects3D()
{
    for (auto& solid : g_Solids)
        solid.reset();
    g_Cameras = {};
}

const RunReset kReset{CloseAllObjects3D};

// The drawing target, through the primitives of the other drawing statements.
class TargetSink {
public:
    int Width() const { return g_DisplayState.Width; }
    int Height() const { return g_DisplayState.Height; }
    void ClearScreenBox(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
    {
        // Without a configured display there is nothing to clear, and the call passes quietly.
        if (Width() > 0)
            FillBoxClipped(x1, y1, x2, y2, 0);
    }
    void Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int colour) { DrawWideLine(x1, y1, x2, y2, 1, colour); }
    // The host:: prefix is needed, since the bare name would find this method and not the free
    // function.
    void FillPolygon(std::span<const common::Vertex> corners, int colour) { host::FillPolygon(corners, colour, 0); }
    void Plot(int64_t x, int64_t y, int colour) { PlotClipped(x, y, colour); }
    // The pointer holds until the next call or the end of the sink. New cells start at 0, but
    // cells left from an earlier call on the same sink keep their values.
    double* DepthCells(size_t count)
    {
        depths_.resize(count);
        return depths_.data();
    }
    common::Object3DScratch<double> Scratch(size_t entries, size_t faces)
    {
        points_.resize(entries);
        // An array of bool and not a std::vector<bool>, which packs its elements and has no bool*
        // to hand out. The flags start as false.
        visible_ = std::make_unique<bool[]>(faces);
        return {points_.data(), visible_.get()};
    }

private:
    std::vector<double> depths_;
    std::vector<common::ScreenPoint<double>> points_;
    std::unique_ptr<bool[]> visible_;
};

// Reads an object number and finds its record. A null result comes with a pending error. The
// record belongs to g_Solids, so the pointer ends with the object.
Solid* Object3DArg()
{
    const int64_t n = EvalIntInRange(1, common::kSolidCount);
    // The number can serve as an index only once it is known to have passed the range check.
    if (ErrorPending())
        return nullptr;
    if (!g_Solids[n]) {
        SetInterpreterError("Object " + std::to_string(n) + " does not exist");
        return nullptr;
    }
    return &g_Solids[n]->solid;
}

// Reads a number as a whole one. The clamp keeps the cast within int64_t, which ends near 9.22e18:
// an argument of 1e30 becomes 9e18 and then fails the caller's own range test.
int64_t Nearest()
{
    const double value = EvalNumber();
    return ErrorPending() ? 0 : static_cast<int64_t>(std::clamp(common::RoundHalfAway(value), -9e18, 9e18));
}

// Face sizes are summed in a range that can't overflow; the sum is then checked.
constexpr int64_t kSolidMaxTotal()
{
    // With fewer than 2^16 faces, the sum of the clamped sizes stays below 2^56.
    return int64_t{1} << 40;
}

bool Comma()
{
    // A pending error is tested first, so a bad value before the comma keeps its own message.
    // Callers can therefore test the value and the comma in one step.
    return !ErrorPending() && ExpectText(",", "Argument count");
}

// Counts of vertices, faces and face entries are stored in 16 bits.
bool RequireCount(int64_t count, int64_t lowest)
{
    // Only the upper limit is tested here. The lowest value goes into the message, and Create
    // compares the vertex and face counts with their minimum itself.
    return Require(count <= common::kSolidLimit, std::to_string(count) + " is invalid (valid is " +
                                                     std::to_string(lowest) + " to " +
                                                     std::to_string(common::kSolidLimit) + ")");
}

// Takes floating point arrays as well as integer ones. An empty result tells the caller to stop.
// Otherwise the array has at least the asked number of elements, so the caller can index up to
// that number.
ArrayRef ScanIntegerArray(size_t minimum, std::string_view too_small)
{
    ArrayRef array = ScanArrayArgument();
    if (!array)
        return {};
    if (!Require(!array.IsString(), "Expected a numeric array") ||
        !Require(static_cast<size_t>(array.Count()) >= minimum, too_small))
        return {};
    return array;
}

// Reads the whole statement, fills an object of its own and hands it to g_Solids as the last step.
// An error on the way leaves the slot empty.
void Create()
{
    const int64_t n = EvalIntInRange(1, common::kSolidCount);
    // An existing object is not replaced. It has to be closed before its number can be used again.
    if (ErrorPending() || !Require(!g_Solids[n], "Object already exists") || !Comma())
        return;
    const int64_t nv = Nearest();
    if (ErrorPending() || !Require(nv >= 3, "3D object must have a minimum of 3 vertices") || !RequireCount(nv, 3) ||
        !Comma())
        return;
    const int64_t nf = Nearest();
    if (ErrorPending() || !Require(nf >= 1, "3D object must have a minimum of 1 face") || !RequireCount(nf, 1) ||
        !Comma())
        return;
    const int64_t camera = EvalIntInRange(1, common::kSolidCameras);
    if (!Comma())
        return;
    ArrayRef vertices;
    std::vector<double> coordinates;
    // The values arrive as one flat list, while the array reference is kept for the check of the
    // shape.
    if (ScanTypedNumericArray(coordinates, false, &vertices) < 0)
        return;
    const ArrayShape shape = vertices.Shape();
    // The first dimension holds x, y and z. The array may be longer than needed, and the surplus
    // is ignored.
    if (!Require(shape.dims == 2 && shape.FirstExtent() == 3 && vertices.Count() >= 3 * nv,
                 "Vertex array must be (2, n) with n at least the vertex count") ||
        !Comma())
        return;
    const ArrayRef sizes = ScanIntegerArray(nf, "Vertex count array too small");
    if (!sizes || !Comma())
        return;
    int64_t total = 0;
    for (int64_t k = 0; k < nf; ++k)
        total += std::clamp<int64_t>(sizes.IntegerAt(k), -kSolidMaxTotal(), kSolidMaxTotal());
    if (!RequireCount(total, 3))
        return;
    // The sum can be negative here. Without the lower limit of 0 it would turn into a huge minimum
    // when converted to size_t.
    const ArrayRef list = ScanIntegerArray(std::max<int64_t>(total, 0), "Face/vertex array too small");
    if (!list || !Comma())
        return;
    // Any length will do, because each colour index is checked against the count when it is used.
    const ArrayRef colours = ScanIntegerArray(0, "");
    if (!colours || !Comma())
        return;
    ArrayRef edges, fills;
    // The edge colours may be left empty with a comma following, as in "colours(), , fills()". The
    // reference then stays empty and the faces get the foreground colour.
    if (!AtStatementEnd() && CharCodeAt(g_StatementText.position) != u',') {
        edges = ScanIntegerArray(nf, "Line colour  array too small");
        if (!edges)
            return;
    }
    if (AcceptText(",")) {
        fills = ScanIntegerArray(nf, "Fill colour array too small");
        if (!fills)
            return;
    }
    if (!ExpectStatementEnd())
        return;

    auto made = std::make_unique<HostSolid>(static_cast<int>(nv), static_cast<int>(nf), static_cast<int>(total));
    Solid& s = made->solid;
    s.camera = static_cast<int>(camera);
    // Vertex i takes three values in a row, so vertex 2 reads elements 6, 7 and 8. The base and
    // the current vertices start out equal.
    for (int i = 0; i < nv; ++i)
        s.base_vertices[i] = s.vertices[i] =
            Quaternion::FromPoint(coordinates[3 * i], coordinates[3 * i + 1], coordinates[3 * i + 2]);
    const int base = g_InterpOptions.base;
    int start = 0;
    // The starts are running sums: face sizes 4, 3 and 5 give starts 0, 4 and 7. Each size is
    // checked before it is stored.
    for (int f = 0; f < nf; ++f) {
        const int64_t size = sizes.IntegerAt(f);
        // Messages count faces from OPTION BASE, so with base 1 the first face is reported as 1.
        if (!Require(size >= 3, "Vertex count less than 3 for face " + std::to_string(f + base)) ||
            !Require(size <= common::kLargestFace, "Vertex count more than 20 for face " + std::to_string(f + base)))
            return;
        s.face_sizes[f] = static_cast<int>(size);
        s.face_starts[f] = start;
        s.largest_face = std::max(s.largest_face, s.face_sizes[f]);
        start += s.face_sizes[f];
    }
    for (int e = 0; e < total; ++e) {
        // Vertex numbers count from 0 whatever OPTION BASE says. Only the element number in the
        // message follows it.
        const int64_t v = list.IntegerAt(e);
        if (!Require(v >= 0 && v < nv, "Vertex " + std::to_string(v) + " does not exist (face/vertex array element " +
                                           std::to_string(e + base) + ")"))
            return;
        s.face_list[e] = static_cast<int>(v);
    }
    // Turns a face's entry into a colour from the colour array. Entries count from OPTION BASE:
    // with base 1, entry 3 picks the element at offset 2. The result is false when an error was
    // raised.
    const auto colour_of = [&](const ArrayRef& chosen, int f, int absent, std::string_view message, int& colour) {
        // A first element of -99999 makes the whole array count as absent. Element 0 exists, since
        // the array has one entry per face and there is at least one face.
        if (!chosen || chosen.NumberAt(0) == -99999) {
            colour = absent;
            return true;
        }
        const int64_t index = chosen.IntegerAt(f) - base;
        if (!Require(index >= 0 && index < colours.Count(), std::string(message) + std::to_string(index)))
            return false;
        // The steps keep the low 32 bits. A colour with the top bit set, such as 0xFF000000,
        // doesn't fit an int, and converting the double directly would be undefined.
        colour = static_cast<int>(static_cast<uint32_t>(static_cast<int64_t>(colours.NumberAt(index))));
        return true;
    };
    for (int f = 0; f < nf; ++f) {
        if (!colour_of(edges, f, static_cast<int>(g_DisplayState.ForegroundColour), "Edge colour Index ",
                       s.edge_colours[f]) ||
            !colour_of(fills, f, common::kNoFill, "Fill colour Index ", s.fill_colours[f]))
            return;
    }
    // This needs the vertices and the face tables, so it follows the loops that fill them.
    s.ComputeCentres();
    g_Solids[n] = std::move(made);
}

// Null comes with an error. The index needs no test, because Create accepted the camera number
// only within its range.
const common::Camera3D<double>* DefinedCamera(const Solid& solid)
{
    const auto& camera = g_Cameras[solid.camera];
    return Require(camera.Defined(), "Camera position not defined") ? &camera : nullptr;
}

// Only x and y are held to 32766 either way. z may be any number that Nearest can return.
bool ScanPlace(int64_t& x, int64_t& y, int64_t& z)
{
    x = EvalIntInRange(-32766, 32766);
    if (!Comma())
        return false;
    y = EvalIntInRange(-32766, 32766);
    if (!Comma())
        return false;
    z = Nearest();
    return !ErrorPending();
}

// Right-aligns to nine characters: 12.5 becomes "12.5000" behind two spaces. Longer text is kept
// whole.
std::string Padded(double value)
{
    std::string text = FormatFixed(value, 4);
    return std::string(text.size() < 9 ? 9 - text.size() : 0, ' ') + text;
}

// Each face's distance and facing value, farthest first, or in face order.
void Diagnose()
{
    const int64_t n = EvalIntInRange(1, common::kSolidCount);
    int64_t x = 0, y = 0, z = 0, sorted = 1;
    if (!Comma() || !ScanPlace(x, y, z))
        return;
    if (AcceptText(","))
        sorted = EvalIntInRange(0, 1);
    // The object is looked up only after the statement has been read to its end, so a syntax error
    // is reported before an unknown object.
    if (!ExpectStatementEnd() ||
        !Require(static_cast<bool>(g_Solids[n]), "Object " + std::to_string(n) + " does not exist"))
        return;
    Solid& solid = g_Solids[n]->solid;
    const common::Camera3D<double>* camera = DefinedCamera(solid);
    if (!camera)
        return;
    // This fills the facing values and the sort keys. The keys are squared distances, which is why
    // the loop below takes roots.
    common::MeasureFaces(solid, *camera, {static_cast<double>(x), static_cast<double>(y), static_cast<double>(z)},
                         false);
    // Distances are kept by face number, because the sort is given the keys as well as the order
    // and may rearrange them.
    std::vector<double> distances(solid.face_count);
    for (int f = 0; f < solid.face_count; ++f)
        distances[f] = solid.keys[f] = std::sqrt(solid.keys[f]);
    common::DepthSort(solid.keys, solid.order, solid.face_count);
    // Text still waiting for the console has to come out before the lines printed here.
    FlushPendingConsoleText();
    for (int i = 0; i < solid.face_count; ++i) {
        // Each face with its own distance, whichever order the lines come in.
        const int face = sorted == 1 ? solid.order[i] : i;
        // Zero counts as showing, so a face seen exactly edge-on is not reported as hidden.
        const double dot = solid.dots[face];
        PrintToChannel(0, "Face " + std::to_string(face) + " at distance " + Padded(distances[face]) +
                              " dot product is " + Padded(dot) + " so the face is " +
                              (dot <= 0 ? "Showing" : "Hidden"));
    }
}

void Light()
{
    Solid* solid = Object3DArg();
    if (!solid || !Comma())
        return;
    int64_t values[4];
    // Three coordinates, each followed by a comma, then the ambient share in percent.
    for (int i = 0; i < 4; ++i) {
        values[i] = i < 3 ? EvalIntInRange(-32766, 32766) : EvalIntInRange(0, 100);
        if (i < 3 && !Comma())
            return;
    }
    if (!ExpectStatementEnd())
        return;
    // The object changes only now, so a faulty statement leaves its earlier light. An ambient
    // value of 25 is stored as 0.25.
    solid->light = {static_cast<double>(values[0]), static_cast<double>(values[1]), static_cast<double>(values[2])};
    solid->ambient = values[3] / 100.0;
}

void RenderObject3D(Solid& solid, double x, double y, double z, bool show, bool all_faces, int mode)
{
    // Returns without an error when there is nothing to draw on. Restore counts on this, as it
    // makes no display check of its own.
    if (g_DisplayState.Width == 0 || !DrawingPicture().Exists())
        return;
    // A new sink for each drawing, so the depth and point buffers are released when it ends.
    TargetSink sink;
    common::ObjectRenderer3D<double, TargetSink>(solid, g_Cameras[solid.camera], sink)
        .Draw({x, y, z}, show, all_faces, mode);
}

void Draw3dShowArgs(bool show)
{
    const int64_t n = EvalIntInRange(1, common::kSolidCount);
    int64_t x = 0, y = 0, z = 0, all_faces = 0, mode = 0;
    if (!Comma() || !ScanPlace(x, y, z))
        return;
    // The last two arguments are optional and the first of them may be empty: "1, 0, 0, 500, , 2"
    // leaves all_faces at 0 and sets mode 2.
    if (AcceptText(",")) {
        if (CharCodeAt(g_StatementText.position) != u',' && !AtStatementEnd())
            all_faces = EvalIntInRange(0, 1);
        if (!ErrorPending() && AcceptText(","))
            mode = EvalIntInRange(0, 2);
    }
    if (!ExpectStatementEnd() ||
        !Require(static_cast<bool>(g_Solids[n]), "Object " + std::to_string(n) + " does not exist"))
        return;
    Solid& solid = g_Solids[n]->solid;
    // The first test that fails gives the message. Modes 0 and 1 skip the tests of the board and
    // the target.
    if (!DefinedCamera(solid) || (mode == 2 && !Require(g_Board.rp2350, "depthmode=2 requires rp2350")) ||
        (mode == 2 && !Require(g_DisplayState.DrawTarget != Surface::Display,
                               "Hidden-line mode needs framebuffer/memory display")) ||
        !RequireDisplay())
        return;
    RenderObject3D(solid, static_cast<double>(x), static_cast<double>(y), static_cast<double>(z), show, all_faces == 1,
                   static_cast<int>(mode));
}

void Show()
{
    Draw3dShowArgs(true);
}

void Write()
{
    Draw3dShowArgs(false);
}

void SetFlags()
{
    if (!Require(AcceptKeyword("FLAGS"), "Syntax error: use DRAW3D SET FLAGS"))
        return;
    Solid* solid = Object3DArg();
    if (!solid || !Comma())
        return;
    const int64_t flags = EvalIntInRange(0, 255);
    if (ErrorPending())
        return;
    // At least one pair of start and count is required. Each pair takes effect as it is read, so
    // pairs before a faulty one stay applied.
    do {
        if (!Require(AcceptText(","), "Syntax error"))
            return;
        const int64_t start = Nearest();
        if (ErrorPending() || !Require(AcceptText(","), "Syntax error"))
            return;
        const int64_t count = Nearest();
        // Faces count from 0. Comparing the count with what remains avoids the sum of start and
        // count, which could overflow. With 6 faces, start 4 allows a count of 2 but not 3.
        if (ErrorPending() ||
            !Require(start >= 0 && start < solid->face_count && count > 0 && count <= solid->face_count - start,
                     "Syntax error"))
            return;
        std::fill_n(solid->flags + start, count, static_cast<uint8_t>(flags));
    } while (!AtStatementEnd());
}

// Runs `each` for every object of a list "n [, n ...]".
template <typename Each>
void ForEachObject(Each each)
{
    // Each object is handled before the next number is read. An error at the third number
    // therefore leaves the first two objects changed.
    do {
        Solid* solid = Object3DArg();
        if (!solid)
            return;
        each(*solid);
    } while (!ErrorPending() && AcceptText(","));
    ReportLeftoverText();
}

void Rotate()
{
    const ArrayRef q = ScanArrayArgument();
    // The array must hold exactly five elements, and an integer array is refused.
    if (!q ||
        !Require(!q.IsString() && !q.IsInteger() && q.Count() == 5,
                 "Argument 1 must be a 5 element floating point array") ||
        !Comma())
        return;
    const Quaternion rotation{q.NumberAt(0), q.NumberAt(1), q.NumberAt(2), q.NumberAt(3), q.NumberAt(4)};
    ForEachObject([&](Solid& solid) { solid.RotateByQuaternion(rotation); });
}

void Hide()
{
    // Clears the box of the last drawing and then forgets it, in that order because the clear
    // needs its corners. The whole rectangle goes to colour 0, including what other statements
    // drew inside it.
    const auto hide = [](Solid& solid) {
        if (solid.Shown())
            TargetSink().ClearScreenBox(solid.xmin, solid.ymin, solid.xmax, solid.ymax);
        solid.ForgetBox();
    };
    if (AcceptKeyword("ALL")) {
        if (ExpectStatementEnd()) {
            // Unlike the list form, ALL passes over numbers that have no object.
            for (auto& made : g_Solids) {
                if (made)
                    hide(made->solid);
            }
        }
        return;
    }
    ForEachObject([&](Solid& solid) { hide(solid); });
}

void Reset()
{
    ForEachObject([](Solid& solid) { solid.Rebase(); });
}

void Restore()
{
    do {
        // The lookup is written out here, because the message below needs the number as well as
        // the record.
        const int64_t n = EvalIntInRange(1, common::kSolidCount);
        if (ErrorPending() ||
            !Require(static_cast<bool>(g_Solids[n]), "Object " + std::to_string(n) + " does not exist"))
            return;
        Solid& solid = g_Solids[n]->solid;
        // Hide makes an object ready for this by forgetting its box.
        if (!Require(!solid.Shown(), "Object " + std::to_string(n) + " is not hidden"))
            return;
        // The place, the face option and the depth mode come from the object's record of its last
        // drawing, so the statement takes only numbers.
        RenderObject3D(solid, solid.last_x, solid.last_y, solid.last_z, true, solid.last_all_faces == 1,
                       solid.last_depth_mode);
    } while (AcceptText(","));
    ReportLeftoverText();
}

void Close()
{
    // ALL also drops the cameras and leaves the screen as it is. The numbered form clears each
    // object's box and keeps the cameras.
    if (AcceptKeyword("ALL")) {
        if (ExpectStatementEnd())
            CloseAllObjects3D();
        return;
    }
    do {
        const int64_t n = EvalIntInRange(1, common::kSolidCount);
        if (ErrorPending() ||
            !Require(static_cast<bool>(g_Solids[n]), "Object " + std::to_string(n) + " does not exist"))
            return;
        Solid& solid = g_Solids[n]->solid;
        // The corners live in the object, so the clear must come before the reset.
        if (solid.Shown())
            TargetSink().ClearScreenBox(solid.xmin, solid.ymin, solid.xmax, solid.ymax);
        g_Solids[n].reset();
    } while (AcceptText(","));
    ReportLeftoverText();
}

void Camera()
{
    const int64_t n = EvalIntInRange(1, common::kSolidCameras);
    if (!Comma())
        return;
    // Built apart from the stored camera, so values left out take their defaults and not those of
    // an earlier CAMERA statement.
    common::Camera3D<double> camera;
    camera.distance = EvalNumber();
    // True means that another argument may follow. An empty one keeps its default and still gives
    // true. False stands for both the end of the list and an error, which the check at the end
    // tells apart.
    const auto optional_coordinate = [&](double& value) {
        if (ErrorPending() || !AcceptText(","))
            return false;
        if (CharCodeAt(g_StatementText.position) == u',' || AtStatementEnd())
            return true;
        value = EvalNumber();
        return Require(value >= -32766 && value <= 32766, "Valid is -32766 to 32766");
    };
    if (optional_coordinate(camera.x) && optional_coordinate(camera.y) && !ErrorPending() && AcceptText(",")) {
        // The limits move with the camera so that position plus pan stays within 32766 either way.
        // With x at 1000, the pan may run from -33766 to 31766.
        if (CharCodeAt(g_StatementText.position) != u',' && !AtStatementEnd())
            camera.pan_x =
                static_cast<double>(EvalIntInRange(static_cast<int64_t>(common::RoundHalfAway(-32766 - camera.x)),
                                                   static_cast<int64_t>(common::RoundHalfAway(32766 - camera.x))));
        if (!ErrorPending() && AcceptText(","))
            camera.pan_y =
                static_cast<double>(EvalIntInRange(static_cast<int64_t>(common::RoundHalfAway(-32766 - camera.y)),
                                                   static_cast<int64_t>(common::RoundHalfAway(32766 - camera.y))));
    }
    // The earlier camera stays in force unless the statement ends cleanly.
    if (ExpectStatementEnd())
        g_Cameras[n] = camera;
}

} // namespace

void StmtDraw3d()
{
    if (!Require(!g_Board.network, "DRAW3D is not in the Netwren firmware"))
        return;
    static constexpr Subcommand kForms[] = {
        {"CREATE", Create}, {"DIAGNOSE", Diagnose}, {"LIGHT", Light},   {"SHOW", Show},
        {"WRITE", Write},   {"SET", SetFlags},      {"ROTATE", Rotate}, {"HIDE", Hide},
        {"RESET", Reset},   {"RESTORE", Restore},   {"CLOSE", Close},   {"CAMERA", Camera},
    };
    DispatchSubcommand(kForms, "Syntax error: use DRAW3D CREATE | CAMERA | SHOW | WRITE | ROTATE | RESET | LIGHT | "
                               "SET FLAGS | HIDE | RESTORE | DIAGNOSE | CLOSE");
}

// DRAW3D(selector n), also with a comma before n
void FnDraw3d(InterpValue& result)
{
    if (!ExpectText("("))
        return;
    if (!Require(g_Board.video, "DRAW3D( ) is only in the VGA and HDMI firmware (this board has a display panel)"))
        return;
    const std::string selector = ScanName();
    static constexpr std::string_view kSelectors[] = {"XMIN", "XMAX", "YMIN", "YMAX", "X", "Y", "Z", "DISTANCE"};
    // The position found here is later the index into the values, so both lists must keep the same
    // order. YMIN is at 2 in each.
    const auto* found = std::ranges::find(kSelectors, selector);
    if (!Require(found != std::end(kSelectors), "Use DRAW3D(XMIN | XMAX | YMIN | YMAX | X | Y | Z | DISTANCE n)"))
        return;
    AcceptText(",");
    const Solid* solid = Object3DArg();
    if (!solid || !ExpectText(")"))
        return;
    // All values are gathered first and one is picked. They describe the last drawing, so a
    // rotation alone is no reason to expect new corners here.
    const double values[] = {static_cast<double>(solid->xmin),
                             static_cast<double>(solid->xmax),
                             static_cast<double>(solid->ymin),
                             static_cast<double>(solid->ymax),
                             solid->last_x,
                             solid->last_y,
                             solid->last_z,
                             solid->mean_distance};
    SetValueFloat(result, values[found - std::begin(kSelectors)]);
}

} // namespace host
