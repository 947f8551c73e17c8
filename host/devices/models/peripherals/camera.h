// The simulated camera module's view: what both engines' cameras see. The Camera window shows it and moves its red
// box; the host interpreter's CAMERA statement and the core's camera take their frames from it. GUI thread only.
#pragma once

#include "host/devices/models/display/picture.h"

#include <cstdint>
#include <string>

namespace host {

inline constexpr int kColourBarsScene = 2;
inline constexpr int kCoreCameraWidth = 160;
inline constexpr int kCoreCameraHeight = 120;
inline constexpr int kMostCameraWidth = 320; // of a frame; stills are larger
inline constexpr int kMostCameraHeight = 240;

enum class CameraView { TestScene, Picture };

// The box that the user drags to make movement. Its place runs from 0 to 1 across the room that the frame leaves it.
struct CameraBox {
    double x = 0.3;
    double y = 0.55;
    double speed_x = 0.35; // range units a second
    double speed_y = 0.22;
    bool moving = false; // "Move the box by itself"
    bool dragging = false;
    int64_t last_step_ms = 0; // 0 before the first step
};

struct CameraState {
    std::string model; // "OV7670" while the core's camera is open; CAMERA OPEN sets the host interpreter's own
    bool open = false;
    int width = kCoreCameraWidth;
    int height = kCoreCameraHeight;
    int scene = 0; // kColourBarsScene shows colour bars
    CameraView view = CameraView::TestScene;
    std::string picture_path;
    Picture picture; // the one chosen in the window; empty until then
    CameraBox box;
    bool core_camera_on = false; // decided before each run on the core
    Picture capture;             // the frame at the camera's size
};

inline CameraState g_CameraState;

// Draws what the camera sees now into the picture, at its size; steps the moving box first.
void RenderCameraScene(Picture& image);

// Makes the capture picture the camera's size and renders into it. False for a size that no camera has.
bool ScaleCameraImage();

void StepCameraBox();

// The box's centre follows the mouse at (x, y) over a view of that size.
void DragCameraBox(double x, double y, double view_width, double view_height);

// The Camera window's status line.
std::string CameraStatusText();

// The capture picture's pixels as RGB565 words, rows from the top.
std::vector<uint16_t> CaptureAsRgb565();

} // namespace host
