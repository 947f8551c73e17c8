// The Check and Deploy window's gadgets, as the tests that drive it reach them.
#pragma once

#include "host/toolkit/window.h"

namespace test {

inline constexpr ui::Window kDeployWindow{ui::HostWindowId::Deploy};
inline constexpr ui::Combo kPort{ui::HostWindowId::Deploy, 321};
inline constexpr ui::Label kHardware{ui::HostWindowId::Deploy, 325};
inline constexpr ui::Combo kMethod{ui::HostWindowId::Deploy, 324};
inline constexpr ui::CheckBox kRun{ui::HostWindowId::Deploy, 327};
inline constexpr ui::Combo kSaveTo{ui::HostWindowId::Deploy, 329};
inline constexpr ui::List kSteps{ui::HostWindowId::Deploy, 330};
inline constexpr ui::Button kStart{ui::HostWindowId::Deploy, 333};
inline constexpr ui::Label kPortCount{ui::HostWindowId::Deploy, 337};

} // namespace test
