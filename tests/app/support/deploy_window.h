// The Check and Deploy window's gadgets, as the tests that drive it reach them.
#pragma once

#include "host/toolkit/window.h"

namespace test {

inline constexpr ui::Window kDeployWindow{ui::HostWindowId::Deploy};
inline constexpr ui::Combo kPort{321};
inline constexpr ui::Combo kMethod{324};
inline constexpr ui::CheckBox kRun{327};
inline constexpr ui::Combo kSaveTo{329};
inline constexpr ui::List kSteps{330};
inline constexpr ui::Button kStart{333};
inline constexpr ui::Label kPortCount{337};

} // namespace test
