// The editor's switches in the Options menu, and the other settings of its look.
#pragma once

#include "host/toolkit/font.h"

namespace host {

inline constexpr int kMinHoverDelayMs = 100;
inline constexpr int kMaxHoverDelayMs = 3000;

struct EditorOptions {
    bool word_wrap = false;
    bool auto_caps = true;
    bool auto_complete = true;
    bool auto_close = true;
    bool auto_indent = true;
    bool variable_case = true;
    bool block_guides = true;

    ui::Font font = ui::FixedFont();
    int zoom = 0;
    bool hover_values = true;
    int hover_delay_ms = 600;
};

inline EditorOptions g_EditorOptions;

} // namespace host
