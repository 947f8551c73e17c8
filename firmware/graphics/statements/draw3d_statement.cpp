// DRAW3D and DRAW3D( ): polyhedra with per-face colours and flags, a light, quaternion rotation and three cameras,
// drawn far to near, with a hidden-line mode over a depth buffer on memory surfaces.
#include "common/graphics/solid3d.h"
#include "firmware/editions/edition.h"
#include "firmware/graphics/cleanup.h"
#include "firmware/graphics/memory/frame_buffers.h"
#include "firmware/graphics/memory/memory_display.h"
#include "firmware/graphics/shapes/pattern_fills.h"
#include "firmware/graphics/shapes/shapes.h"
#include "firmware/interpreter/array_arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/print_numbers.h"
#include "firmware/system/console/console.h"

#include <new>

namespace fw {
namespace {

using Solid = common::Object3D<float>;
using Quaternion = common::Quaternion<float>;

// Indexed by the object number that the program gives, from 1, so slot 0 stays null. A null slot
// means that the number is free.
std::array<Solid*, common::kSolidCount + 1> objects{};
// An object keeps the index of its camera and not a copy, so a new CAMERA statement counts from
// the object's next drawing on. Slot 0 is never set.
std::array<common::Camera3D<float>, common::kSolidCameras + 1> camera{};
// Grown by DepthCells and kept between drawings until closeall3d frees it. The capacity counts
// floats, not bytes, and has to be 0 whenever the pointer is null.
float* hiddenline_zbuf_cache = nullptr;
size_t hiddenline_zbuf_capacity = 0;

// Carves the arrays of an object out of the block that follows its record.
class Carver {
public:
    explicit Carver(uint8_t* at) : at_(at) {}
    template <typename T>
    T* Take(size_t count)
    {
        // Rounds up to the type's alignment, which works because alignments are powers of two.
        // With an alignment of 4, address 13 becomes (13 + 3) & ~3 = 16, and the bytes between
        // stay unused.
        at_ = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(at_) + alignof(T) - 1) & ~(alignof(T) - 1));
        T* taken = reinterpret_cast<T*>(at_);
        at_ += count * sizeof(T);
        return taken;
    }
    size_t Used(const uint8_t* start) const { return static_cast<size_t>(at_ - start); }

private:
    uint8_t* at_;
};

// Lays the arrays out; with a null start it only measures. The face-entry list has one entry to spare.
size_t Layout(Solid& s, uint8_t* start)
{
    // The counts must be in the record already. Create runs this once to measure and once to
    // place, and both passes take the same arrays in the same order, so an array added here is
    // counted and placed together.
    Carver carve(start);
    const size_t nv = s.vertex_count, nf = s.face_count;
    s.base_vertices = carve.Take<Quaternion>(nv);
    s.vertices = carve.Take<Quaternion>(nv);
    s.base_centres = carve.Take<Quaternion>(nf);
    s.centres = carve.Take<Quaternion>(nf);
    s.face_sizes = carve.Take<int>(nf);
    s.face_starts = carve.Take<int>(nf);
    s.face_list = carve.Take<int>(s.total + 1);
    s.edge_colours = carve.Take<int>(nf);
    s.fill_colours = carve.Take<int>(nf);
    s.order = carve.Take<int>(nf);
    s.dots = carve.Take<float>(nf);
    s.keys = carve.Take<float>(nf);
    s.normals = carve.Take<common::Vector3<float>>(nf);
    s.flags = carve.Take<uint8_t>(nf);
    // The measuring pass starts at address 0, which suits every alignment. The real start lies
    // just behind the record and may need padding first, which the extra bytes cover.
    return carve.Used(start) + alignof(std::max_align_t);
}

// One call releases the record and its arrays, since they share a block. The slot is nulled so
// that CREATE can use the number again; an empty slot is left alone.
void Free3DMemory(int n)
{
    if (objects[n])
        FreeMemory(objects[n]);
    objects[n] = nullptr;
}

// The drawing target, through the driver.
class DisplaySink {
public:
    int Width() const { return HRes; }
    int Height() const { return VRes; }
    // Limits a coordinate while it is still 64 bits wide, so that a point far off the display
    // cannot wrap round onto it when narrowed to int: 100000 becomes 32767.
    static int Clamp(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, -32767, 32767)); }
    void ClearScreenBox(int64_t x1, int64_t y1, int64_t x2, int64_t y2)
    {
        // The corners may come in either order. A box wholly off the display is dropped here,
        // because clamping its corners would press it flat against an edge and clear pixels there.
        // On a display 320 wide, a box from x = 330 to 400 clears nothing.
        if (std::max(x1, x2) >= 0 && std::min(x1, x2) < HRes && std::max(y1, y2) >= 0 && std::min(y1, y2) < VRes)
            FillRect(ClampToDisplay(Clamp(x1), Clamp(y1), Clamp(x2), Clamp(y2)), 0);
    }
    void Line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int colour)
    {
        DrawLine(Clamp(x1), Clamp(y1), Clamp(x2), Clamp(y2), 1, colour);
    }
    void FillPolygon(std::span<const common::Vertex> corners, int colour) { fill_polygon_scanline(corners, colour); }
    void Plot(int64_t x, int64_t y, int colour)
    {
        if (x >= 0 && y >= 0 && x < HRes && y < VRes)
            DrawPixel(static_cast<int>(x), static_cast<int>(y), colour);
    }
    float* DepthCells(size_t count)
    {
        // The block only grows, so a smaller request gets the larger block back. The cells are not
        // cleared here and may hold depths from an earlier drawing.
        if (count > hiddenline_zbuf_capacity) {
            FreeMemorySafe(&hiddenline_zbuf_cache);
            // Set to 0 before the allocation and to the new size after it, so that an error raised
            // in between cannot leave a capacity without a block.
            hiddenline_zbuf_capacity = 0;
            hiddenline_zbuf_cache = GetArray<float>(static_cast<int64_t>(count));
            hiddenline_zbuf_capacity = count;
        }
        return hiddenline_zbuf_cache;
    }
    common::Object3DScratch<float> Scratch(size_t entries, size_t faces)
    {
        auto* points = static_cast<common::ScreenPoint<float>*>(
            GetTempMainMemory(static_cast<int64_t>(entries * sizeof(common::ScreenPoint<float>))));
        auto* visible = static_cast<bool*>(GetTempMainMemory(static_cast<int64_t>(faces)));
        return {points, visible};
    }
};

int ObjectNumber(Text text)
{
    return static_cast<int>(getint(text, 1, common::kSolidCount));
}

// The reference is good until Free3DMemory runs for this number.
Solid& Existing(int n)
{
    if (!objects[n])
        error("Object % does not exist", n);
    return *objects[n];
}

// CREATE accepts a camera that has not been set up yet, so the test comes here, when a view is
// needed.
const common::Camera3D<float>& DefinedCamera(const Solid& solid)
{
    if (!camera[solid.camera].Defined())
        error("Camera position not defined");
    return camera[solid.camera];
}

// Counts and array lengths are checked before memory is taken, the contents while the block is
// filled. Once the slot is set, each error path must free the object first, or a half-filled one
// would stay under its number.
void Create(Text text)
{
    const Arguments args(text, 10);
    if (args.size() < 9)
        StandardError(Err::ArgumentCount);
    const int n = ObjectNumber(args[0]);
    if (objects[n])
        error("Object already exists");
    const int64_t nv = args.Int(1);
    if (nv < 3)
        error("3D object must have a minimum of 3 vertices");
    if (nv > common::kSolidLimit)
        StandardError(Err::OutOfRange, nv, 3, common::kSolidLimit);
    const int64_t nf = args.Int(2);
    if (nf < 1)
        error("3D object must have a minimum of 1 face");
    if (nf > common::kSolidLimit)
        StandardError(Err::OutOfRange, nf, 1, common::kSolidLimit);
    const int cam = static_cast<int>(args.Int(3, 1, common::kSolidCameras));
    const FloatArray vertices = parsefloatarray(args[4], {.argument = 5, .rank = 2});
    // A first dimension of three keeps x, y and z of a vertex together: vertex 2 is read from
    // elements 6, 7 and 8.
    if (vertices.Extent(0) != 3 || vertices.count < 3 * nv)
        error("Vertex array must be (2, n) with n at least the vertex count");
    const IntegerArray sizes = parseintegerarray(args[5], {.argument = 6, .rank = 1});
    if (sizes.count < nf)
        error("Vertex count array too small");
    int64_t total = 0;
    // Limiting each size to 2^40 either way keeps two huge entries from wrapping the sum round to
    // a small total that would pass the test below.
    for (int f = 0; f < nf; ++f)
        total += std::clamp<int64_t>(sizes[f], -(int64_t{1} << 40), int64_t{1} << 40);
    if (total > common::kSolidLimit)
        StandardError(Err::OutOfRange, total, 3, common::kSolidLimit);
    const IntegerArray list = parseintegerarray(args[6], {.argument = 7, .rank = 1});
    if (list.count < total)
        error("Face/vertex array too small");
    const IntegerArray palette = parseintegerarray(args[7], {.argument = 8, .rank = 1});
    // The ninth argument may be left empty to give fill colours alone. The edges then take the
    // current foreground colour.
    const bool has_edges = args.Has(8);
    IntegerArray edges{}, fills{};
    if (has_edges) {
        edges = parseintegerarray(args[8], {.argument = 9, .rank = 1});
        if (edges.count < nf)
            error("Line colour  array too small");
    }
    const bool has_fills = args.size() == 10;
    if (has_fills) {
        fills = parseintegerarray(args[9], {.argument = 10, .rank = 1});
        if (fills.count < nf)
            error("Fill colour array too small");
    }

    // Negative sizes can make the total negative. It is raised to 0 here so that the layout can be
    // measured, and the face loop below then refuses those sizes.
    Solid measure{.vertex_count = static_cast<int>(nv),
                  .face_count = static_cast<int>(nf),
                  .total = static_cast<int>(std::max<int64_t>(total, 0))};
    const size_t bytes = sizeof(Solid) + Layout(measure, nullptr);
    auto* block = static_cast<uint8_t*>(GetMemory(static_cast<int64_t>(bytes)));
    // The copy carries the measuring pass's offsets in its pointers, so the second Layout has to
    // run before any array is touched.
    Solid& s = *new (block) Solid{measure};
    objects[n] = &s;
    Layout(s, block + sizeof(Solid));
    s.camera = cam;
    for (int i = 0; i < nv; ++i)
        s.base_vertices[i] = s.vertices[i] =
            Quaternion::FromPoint(static_cast<float>(vertices[3 * i]), static_cast<float>(vertices[3 * i + 1]),
                                  static_cast<float>(vertices[3 * i + 2]));
    int start = 0;
    // The starts are running sums of the sizes: faces of 4, 4 and 3 corners start at 0, 4 and 8 in
    // the face list. Every size is at least 3 once this loop is through, so the total is exact.
    for (int f = 0; f < nf; ++f) {
        if (sizes[f] < 3) {
            Free3DMemory(n);
            error("Vertex count less than 3 for face %", f + g_OptionBase);
        }
        if (sizes[f] > common::kLargestFace) {
            Free3DMemory(n);
            error("Vertex count more than % for face %", common::kLargestFace, f + g_OptionBase);
        }
        s.face_sizes[f] = static_cast<int>(sizes[f]);
        s.face_starts[f] = start;
        s.largest_face = std::max(s.largest_face, s.face_sizes[f]);
        start += s.face_sizes[f];
    }
    for (int e = 0; e < total; ++e) {
        // Vertex numbers count from 0 whatever the array base is. Only the element number in the
        // message is shifted by the base.
        if (list[e] < 0 || list[e] >= nv) {
            const int64_t vertex = list[e];
            Free3DMemory(n);
            error("Vertex % does not exist (face/vertex array element %)", vertex, e + g_OptionBase);
        }
        s.face_list[e] = static_cast<int>(list[e]);
    }
    for (int f = 0; f < nf; ++f) {
        // Turns a face's entry into a palette colour. Entries follow the array base: with base 1,
        // entry 1 picks the first palette element. Without an array the default is returned and
        // the palette is not read.
        const auto colour = [&](bool given, const IntegerArray& chosen, int absent, const char* message) {
            if (!given)
                return absent;
            const int64_t index = chosen[f] - g_OptionBase;
            if (index < 0 || index >= palette.count) {
                Free3DMemory(n);
                error(message, index);
            }
            return static_cast<int>(static_cast<uint32_t>(palette[index]));
        };
        s.edge_colours[f] = colour(has_edges, edges, gui_fcolour, "Edge colour Index %");
        s.fill_colours[f] = colour(has_fills, fills, common::kNoFill, "Fill colour Index %");
    }
    s.ComputeCentres();
}

// Reads arguments 1 to 3. Only x and y have a range; z may be any integer.
void ScanPlace(const Arguments& args, common::Vector3<float>& at)
{
    const int64_t x = args.Int(1, -32766, 32766);
    const int64_t y = args.Int(2, -32766, 32766);
    at = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(args.Int(3))};
}

void Diagnose(Text text)
{
    const Arguments args(text, 5);
    if (args.size() < 4)
        StandardError(Err::ArgumentCount);
    const int n = ObjectNumber(args[0]);
    common::Vector3<float> at{};
    ScanPlace(args, at);
    // Sorted order is the default. With 0 the faces are listed by number.
    const bool sorted = args.size() < 5 || args.Int(4, 0, 1) == 1;
    Solid& s = Existing(n);
    common::MeasureFaces(s, DefinedCamera(s), at, false);
    auto* distances = GetTempArray<float>(s.face_count);
    // The keys arrive as squares. The roots are also kept by face number, because the printing
    // loop looks distances up by face after the keys have gone through the sort. The object's own
    // keys and order are overwritten.
    for (int f = 0; f < s.face_count; ++f)
        distances[f] = s.keys[f] = std::sqrt(s.keys[f]);
    common::DepthSort(s.keys, s.order, s.face_count);
    for (int i = 0; i < s.face_count; ++i) {
        const int face = sorted ? s.order[i] : i;
        KXPrintString("Face ");
        // Face numbers are printed from 0, which is also how SET FLAGS counts them.
        PInt(face);
        KXPrintString(" at distance ");
        PFlt(distances[face]);
        KXPrintString(" dot product is ");
        PFlt(s.dots[face]);
        KXPrintString(" so the face is ");
        KXPrintString(s.dots[face] > 0 ? "Hidden" : "Showing");
        PRet();
    }
}

void Light(Text text)
{
    const Arguments args(text, 5);
    if (args.size() != 5)
        StandardError(Err::ArgumentCount);
    Solid& s = Existing(ObjectNumber(args[0]));
    const int64_t x = args.Int(1, -32766, 32766);
    const int64_t y = args.Int(2, -32766, 32766);
    const int64_t z = args.Int(3, -32766, 32766);
    // The ambient share is given in percent, so 20 is stored as 0.2. All arguments are read before
    // the object changes, so a value out of range leaves the old light as it was.
    s.ambient = static_cast<float>(args.Int(4, 0, 100)) / 100.0f;
    s.light = {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
}

bool is_hiddenline_target()
{
    // Tested first because a buffer that has not been created is null too, and a null target would
    // otherwise compare equal to it.
    if (!WriteBuf)
        return false;
    if (WriteBuf == FrameBuf || WriteBuf == LayerBuf)
        return true;
    return kEdition.is_rp2350 && kEdition.has_video &&
           (WriteBuf == DisplayBuf || WriteBuf == SecondFrame || WriteBuf == SecondLayer);
}

void display3d(Solid& s, const common::Vector3<float>& at, bool erase, bool all_faces, int depth_mode)
{
    DisplaySink sink;
    common::ObjectRenderer3D<float, DisplaySink>(s, camera[s.camera], sink).Draw(at, erase, all_faces, depth_mode);
    AutoRefresh();
}

void Draw3dShowArgs(Text text, bool erase)
{
    const Arguments args(text, 6);
    if (args.size() < 4)
        StandardError(Err::ArgumentCount);
    const int n = ObjectNumber(args[0]);
    common::Vector3<float> at{};
    ScanPlace(args, at);
    // The fifth argument may be left empty so that a depth mode can follow it.
    const bool all_faces = args.size() >= 5 && args.Has(4) && args.Int(4, 0, 1) == 1;
    const int depth_mode = args.size() == 6 ? static_cast<int>(args.Int(5, 0, 2)) : 0;
    Solid& s = Existing(n);
    // Called only for its error, before anything is drawn.
    DefinedCamera(s);
    if (depth_mode == 2 && !kEdition.is_rp2350)
        error("depthmode=2 requires rp2350");
    if (depth_mode == 2 && !is_hiddenline_target())
        error("Hidden-line mode needs framebuffer/memory display");
    display3d(s, at, erase, all_faces, depth_mode);
}

void Show(Text text)
{
    Draw3dShowArgs(text, true);
}

void Write(Text text)
{
    Draw3dShowArgs(text, false);
}

void SetFlags(Text text)
{
    // The object, the flag value, then up to 36 pairs of first face and face count, which makes
    // the number of arguments even.
    const Arguments args(text, 2 + 2 * 36);
    if (args.size() < 4 || args.size() % 2 != 0)
        SyntaxError();
    Solid& s = Existing(ObjectNumber(args[0]));
    const auto value = static_cast<uint8_t>(args.Int(1, 0, 255));
    for (int i = 2; i < args.size(); i += 2) {
        const int64_t start = args.Int(i);
        const int64_t count = args.Int(i + 1);
        // Subtracting keeps a huge count from overflowing, as start + count could. With 6 faces,
        // start 4 and count 2 pass since 6 - 4 = 2, while count 3 fails. Pairs are applied as they
        // are read, so those before a bad one stay in effect.
        if (start < 0 || count < 1 || start >= s.face_count || s.face_count - start < count)
            SyntaxError();
        std::fill_n(s.flags + start, count, value);
    }
}

// Clears the object's whole bounding box to colour 0, including whatever else was drawn inside it.
void Erase(Solid& s)
{
    if (s.Shown())
        DisplaySink().ClearScreenBox(s.xmin, s.ymin, s.xmax, s.ymax);
    s.ForgetBox();
}

// Every object of a list "n [, n ...]".
template <typename Each>
void ForEachObject(Text text, Each each)
{
    const Arguments args(text, 75);
    if (args.size() < 1 || !args.Has(0))
        StandardError(Err::ArgumentCount);
    // Each object is handled before the next number is read. If object 9 does not exist, the list
    // 1, 2, 9 has dealt with 1 and 2 by the time the error is raised.
    for (int i = 0; i < args.size(); ++i) {
        const int n = ObjectNumber(args[i]);
        each(n, Existing(n));
    }
}

void Rotate(Text text)
{
    const Arguments args(text, 75);
    if (args.size() < 2)
        StandardError(Err::ArgumentCount);
    const FloatArray q = parsefloatarray(args[0], {.argument = 1, .rank = 1, .writable = true});
    // The array holds the five members of a Quaternion in order, and any other length is refused.
    if (q.count != 5)
        StandardError(Err::NotAQuaternion, 1);
    const Quaternion rotation{static_cast<float>(q[0]), static_cast<float>(q[1]), static_cast<float>(q[2]),
                              static_cast<float>(q[3]), static_cast<float>(q[4])};
    // Changes the stored objects but draws nothing, so a rotation is seen when the object is next
    // drawn.
    for (int i = 1; i < args.size(); ++i)
        Existing(ObjectNumber(args[i])).RotateByQuaternion(rotation);
}

void HideAll(Text)
{
    for (Solid* s : objects) {
        if (s)
            Erase(*s);
    }
}

void Reset(Text text)
{
    ForEachObject(text, [](int, Solid& s) { s.Rebase(); });
}

void Hide(Text text)
{
    ForEachObject(text, [](int, Solid& s) { Erase(s); });
}

void Restore(Text text)
{
    ForEachObject(text, [](int n, Solid& s) {
        // An object that is on the display is refused. The others are redrawn at the place and
        // with the options recorded from their last drawing.
        if (s.Shown())
            error("Object % is not hidden", n);
        display3d(s, {s.last_x, s.last_y, s.last_z}, true, s.last_all_faces == 1, s.last_depth_mode);
    });
}

void CloseAll(Text)
{
    closeall3d();
}

void Close(Text text)
{
    ForEachObject(text, [](int n, Solid& s) {
        // Erasing comes first, because the box to clear is kept in the block that is about to be
        // freed.
        Erase(s);
        Free3DMemory(n);
    });
}

void Camera(Text text)
{
    const Arguments args(text, 2, 6);
    const int n = static_cast<int>(args.Int(0, 1, common::kSolidCameras));
    common::Camera3D<float> set;
    set.distance = static_cast<float>(args.Number(1));
    // An omitted coordinate keeps the default of a new camera, not the value set earlier. The
    // negated test also refuses NaN, for which both comparisons are false.
    const auto coordinate = [&](int i, float& value) {
        if (args.size() > i && args.Has(i)) {
            const double number = args.Number(i);
            if (!(number >= -32766 && number <= 32766))
                error("Valid is -32766 to 32766");
            value = static_cast<float>(number);
        }
    };
    coordinate(2, set.x);
    coordinate(3, set.y);
    // The range is shifted so that position plus pan stays within 32766 either way: with x = 100
    // the pan may run from -32866 to 32666. The position must therefore be read first.
    if (args.size() > 4 && args.Has(4))
        set.pan_x =
            static_cast<float>(args.Int(4, static_cast<int64_t>(-32766 - set.x), static_cast<int64_t>(32766 - set.x)));
    if (args.size() > 5)
        set.pan_y =
            static_cast<float>(args.Int(5, static_cast<int64_t>(-32766 - set.y), static_cast<int64_t>(32766 - set.y)));
    // Stored only after every argument has passed, so an error leaves the earlier camera in place.
    camera[n] = set;
}

} // namespace

// Frees everything but leaves the display as it is, whereas CLOSE erases each object first.
void closeall3d()
{
    for (int n = 1; n <= common::kSolidCount; ++n)
        Free3DMemory(n);
    camera = {};
    FreeMemorySafe(&hiddenline_zbuf_cache);
    hiddenline_zbuf_capacity = 0;
}

// Drops the pointers without freeing the blocks. That is right only when the heap behind them has
// been reset as a whole; on a live heap it would leak every object.
void Forget3D()
{
    objects = {};
    camera = {};
    hiddenline_zbuf_cache = nullptr;
    hiddenline_zbuf_capacity = 0;
}

// DRAW3D form [arguments]
void cmd_3D()
{
    // HIDE ALL and CLOSE ALL stand before HIDE and CLOSE, so a search from the top cannot take the
    // short form and read ALL as an object number.
    static constexpr Subcommand kForms[] = {
        {"CREATE", Create}, {"DIAGNOSE", Diagnose},  {"LIGHT", Light}, {"SHOW", Show},     {"SET FLAGS", SetFlags},
        {"ROTATE", Rotate}, {"HIDE ALL", HideAll},   {"RESET", Reset}, {"HIDE", Hide},     {"RESTORE", Restore},
        {"WRITE", Write},   {"CLOSE ALL", CloseAll}, {"CLOSE", Close}, {"CAMERA", Camera},
    };
    DispatchSubcommand(cmdline, kForms);
}

// DRAW3D(selector n) or DRAW3D(selector, n)
void fun_3D()
{
    struct Selector {
        const char* keyword;
        int index;
    };
    // Each index is a position in the values array below, so the two must be changed together.
    // Longer keywords come before the X and Y that they begin with.
    static constexpr Selector kSelectors[] = {{"XMIN", 0}, {"XMAX", 1}, {"YMIN", 2},     {"YMAX", 3},
                                              {"X", 4},    {"Y", 5},    {"DISTANCE", 7}, {"Z", 6}};
    Text text = ep;
    const Selector* selector = MatchKeyword(text, kSelectors);
    if (!selector)
        SyntaxError();
    if (*text == ',')
        ++text;
    const Arguments args(text, 1, 1);
    const Solid& s = Existing(ObjectNumber(args[0]));
    // These are the stored results of earlier statements; asking for them measures and draws
    // nothing.
    const double values[] = {static_cast<double>(s.xmin),
                             static_cast<double>(s.xmax),
                             static_cast<double>(s.ymin),
                             static_cast<double>(s.ymax),
                             s.last_x,
                             s.last_y,
                             s.last_z,
                             s.mean_distance};
    ReturnFloat(values[selector->index]);
}

} // namespace fw
