// The Camera window: what the simulated camera sees, with the red box that the user drags to make movement. It also
// hands a run on the core its frames.
#include "host/devices/models/peripherals/camera.h"
#include "host/devices/windows/device_window.h"
#include "host/devices/windows/frontend.h"
#include "host/interpreter/graphics/picture_files.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/gadgets.h"
#include "platform/clock.h"
#include "platform/files.h"


namespace host {
namespace {

constexpr ui::Window kWindow{ui::HostWindowId::Camera};
constexpr ui::Canvas kView{kWindow, 404};
constexpr ui::CheckBox kTestSceneOption{kWindow, 405};
constexpr ui::CheckBox kPictureOption{kWindow, 406};
constexpr ui::Button kChoosePicture{kWindow, 407};
constexpr ui::CheckBox kMovingBox{kWindow, 408};
constexpr ui::Label kStatus{kWindow, 409};

constexpr int64_t kRedrawPeriodMs = 100;

// Shared by the tick and RedrawNow, so a forced redraw also starts a new period of waiting.
int64_t g_last_redraw_ms = 0; // 0 redraws at the next chance
std::string g_shown_status;   // what the camera's state last gave the status line

void PaintView(ui::Painter& painter)
{
    const Picture& frame = g_CameraState.capture;
    painter.Clear(ui::kBlack);
    // Until a first frame exists the view stays black. A frame is drawn over the whole canvas,
    // whatever its own size.
    if (frame.Exists())
        painter.DrawPixels(painter.Bounds(), ui::PixelView{frame.Pixels(), {frame.Width(), frame.Height()}});
}

// Only a change of the camera replaces the line, so that a hint stays until then.
void ShowCameraStatus()
{
    std::string status = CameraStatusText();
    // The comparison is with the camera's last text and not with what the line now shows, which is
    // how a hint set by ChoosePictureView can stay.
    if (!kStatus.Exists() || status == g_shown_status)
        return;
    kStatus.SetText(status);
    // Moved from only after SetText has used it.
    g_shown_status = std::move(status);
}

// At most every 100 ms, and only while the window is shown: the box may be moving by itself.
void RefreshCameraPicture()
{
    if (!kWindow.IsShown())
        return;
    ShowCameraStatus();
    const int64_t now = platform::ElapsedMilliseconds();
    if (g_last_redraw_ms != 0 && now - g_last_redraw_ms < kRedrawPeriodMs)
        return;
    g_last_redraw_ms = now;
    if (ScaleCameraImage())
        kView.Redraw();
}

void RedrawNow()
{
    // Without this, a change made by the user could wait up to 100 ms for the next redraw. A
    // hidden window is still left alone.
    g_last_redraw_ms = 0;
    RefreshCameraPicture();
}

void ShowView()
{
    // Both options are set from g_CameraState, so a choice that could not be carried out has its
    // tick put back.
    const bool picture = g_CameraState.view == CameraView::Picture;
    kTestSceneOption.SetTicked(!picture);
    kPictureOption.SetTicked(picture);
}

void Drag(const ui::Event& event)
{
    const ui::Rect bounds = kView.Bounds();
    // The position is in canvas pixels, so the canvas size goes with it to relate it to the frame.
    DragCameraBox(event.position.x, event.position.y, bounds.width, bounds.height);
    RedrawNow();
}

void ChoosePictureView()
{
    if (g_CameraState.picture.Exists()) {
        g_CameraState.view = CameraView::Picture;
    } else {
        // Without a picture the choice falls back to the test scene, and ShowView below moves the
        // tick there. The hint outlives RedrawNow as long as CameraStatusText() has not changed.
        g_CameraState.view = CameraView::TestScene;
        kStatus.SetText("No picture yet: click Choose Picture... first.");
    }
    ShowView();
    RedrawNow();
}

void ChoosePicture()
{
    const std::optional<std::string> path =
        AskPcOpenFile("Camera picture", g_CameraState.picture_path,
                      "Pictures (*.jpg;*.png;*.bmp)|*.jpg;*.jpeg;*.png;*.bmp|All files (*.*)|*.*");
    // Cancelling the dialog changes neither picture nor view, but the steps at the end still run.
    if (path && !path->empty()) {
        const std::optional<std::string> bytes = platform::ReadFile(*path);
        // A file that cannot be read and one that cannot be decoded end in the same message. The
        // former picture, its path and the view are replaced only after the new one has proved
        // usable.
        std::optional<Picture> picture = bytes ? DecodePictureFile(*bytes) : std::nullopt;
        if (picture && picture->Exists()) {
            g_CameraState.picture = std::move(*picture);
            g_CameraState.picture_path = *path;
            g_CameraState.view = CameraView::Picture;
        } else {
            ShowMessageDialog("Camera", "Quillon cannot read that picture (use JPG, PNG or BMP).");
        }
    }
    ShowView();
    kView.Focus();
    RedrawNow();
}

void Create()
{
    CreateDeviceWindow(
        kWindow, "Quillon - Camera", {340, 360},
        ui::Fixed({
            kView.Create(PaintView)
                .At(10, 10, 320, 240)
                .Tip("What the camera sees: drag the red box to make movement for CAMERA CHANGE")
                .On(ui::EventType::LeftDown,
                    [](const ui::Event& event) {
                        // Set before the first Drag, so that later movements go on with the box
                        // until the button is released.
                        g_CameraState.box.dragging = true;
                        Drag(event);
                    })
                .On(ui::EventType::MouseMove,
                    [](const ui::Event& event) {
                        // Moving the mouse without a press on the view leaves the box where it is.
                        if (g_CameraState.box.dragging)
                            Drag(event);
                    })
                .On(ui::EventType::LeftUp,
                    [] {
                        g_CameraState.box.dragging = false;
                        RedrawNow();
                    }),
            kTestSceneOption.CreateOption("Test scene", true).At(10, 258, 100, 22).OnChange([] {
                // The handler may also run when the option loses its tick, and that must not
                // change the view.
                if (kTestSceneOption.IsTicked())
                    g_CameraState.view = CameraView::TestScene;
                RedrawNow();
            }),
            kPictureOption.CreateOption("Picture").At(112, 258, 80, 22).OnChange([] {
                if (kPictureOption.IsTicked())
                    ChoosePictureView();
            }),
            kChoosePicture.Create("Choose Picture...").At(200, 256, 130, 26).OnClick(ChoosePicture),
            kMovingBox.CreateFor("Move the box by itself", g_CameraState.box.moving, RedrawNow).At(10, 286, 320, 22),
            kStatus.CreateWrapping(CameraStatusText(), 2).At(10, 312, 320, 40),
        }));
}

void Shown()
{
    ShowView();
    // The window may show an older state than the camera has, so its options and tick are set
    // again from g_CameraState.
    kMovingBox.SetTicked(g_CameraState.box.moving);
    // Forgetting the last text makes ShowCameraStatus write the line even if the camera's state is
    // the same, which removes an old hint.
    g_shown_status.clear();
    ShowCameraStatus();
    RedrawNow();
}

void Start()
{
    RegisterDeviceWindow(kWindow, {.create = Create, .shown = Shown});
    // The tick keeps a box that moves by itself in motion on screen; while the window is hidden it
    // returns at once.
    ui::OnTick(ui::FastTick::Camera, RefreshCameraPicture);
}

const ui::Feature kFeature({.start = Start});

} // namespace
} // namespace host
