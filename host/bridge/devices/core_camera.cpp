// The Camera window's picture as the core's OV7670 sees it: a frame each time the program's camera is due one.
#include "host/bridge/devices/core_camera.h"

#include "host/bridge/core/core_table.h"
#include "host/devices/models/peripherals/camera.h"
#include "host/interpreter/text/device_scan.h"

#include <array>
#include <vector>

namespace host {
namespace {

// The pace of the Camera window's own redraws.
constexpr int64_t kFramePeriodMs = 100;

PollTimer g_frame_timer{kFramePeriodMs};

void SendCameraFrameToCore()
{
    const CameraState& camera = g_CameraState;
    if (!g_CoreApi.qln_camera_frame || !ScaleCameraImage())
        return;
    const std::vector<uint16_t> frame = CaptureAsRgb565();
    g_CoreApi.qln_camera_frame(frame.data(), camera.width, camera.height);
}

// The core's camera is there only for a program that uses one, so no other run pays for its frames.
void PrepareCoreCamera()
{
    CameraState& camera = g_CameraState;
    camera.core_camera_on = g_CoreApi.qln_camera && ProgramUsesCamera(g_CoreRunProgram);
    if (camera.core_camera_on) {
        camera.open = false;
        camera.scene = 0;
        camera.width = kCoreCameraWidth;
        camera.height = kCoreCameraHeight;
    }
    g_frame_timer = PollTimer{kFramePeriodMs};
}

// A reboot of the core switches its camera off, so this waits until the core is set up for the run.
void SwitchCoreCamera()
{
    if (g_CoreApi.qln_camera)
        g_CoreApi.qln_camera(g_CameraState.core_camera_on ? 1 : 0);
}

void PollCoreCamera()
{
    CameraState& camera = g_CameraState;
    if (!camera.core_camera_on || !g_CoreApi.qln_camera_info || !g_frame_timer.IsDue())
        return;
    std::array<int, 7> setup{};
    camera.open = g_CoreApi.qln_camera_info(setup.data()) != 0;
    if (!camera.open)
        return;
    camera.model = "OV7670";
    camera.width = setup[4];
    camera.height = setup[5];
    SendCameraFrameToCore();
}

const CoreStep kPrepare{CoreMoment::RunStart, PrepareCoreCamera};
const CoreStep kSwitch{CoreMoment::Attach, SwitchCoreCamera};
const CoreStep kPoll{CorePoll::Camera, PollCoreCamera};

} // namespace

bool CoreHasCamera()
{
    return g_CoreApi.qln_camera && g_CoreApi.qln_camera_frame && g_CoreApi.qln_camera_info;
}

} // namespace host
