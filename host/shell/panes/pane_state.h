// How the user has arranged the right pane, and the heights that follow from that.
#pragma once

namespace host {

inline constexpr int kPaneHeaderHeight = 24;
inline constexpr int kSectionHeaderHeight = 22;
inline constexpr int kSplitterBarSize = 6;
inline constexpr int kNarrowestRightPane = 220;
inline constexpr int kLowestSection = 40;

struct Section {
    bool open = true;
    bool keep_open = true; // opening another section leaves this one open
    int height = 0;        // as dragged; 0 is automatic
};

struct PaneState {
    bool right_pane_shown = true;
    int right_pane_width = 480;
    bool board_docked = true;
    Section board;
    Section variables;
    Section pins;
    Section watch{.open = false};

    // Closes the others that are not kept open.
    void Open(Section& section);
};

inline PaneState g_Panes;

// Of the sections' contents, without their headers. A closed section has 0; an open Watch section's
// height holds its controls as well as its list.
struct SectionHeights {
    int board = 0;
    int variables = 0;
    int pins = 0;
    int watch = 0;
    bool operator==(const SectionHeights&) const = default;
};

SectionHeights ShareRightPaneHeight(const PaneState& panes, int pane_height, int natural_board_height,
                                    int watch_controls_height);

} // namespace host
