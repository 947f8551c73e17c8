/*
 * Keeps one picture for each chip-select pin and swaps them through the display picture as the
 * pins change. UpdateActivePanelsByCs compares the pins with SelectedMask, saves the display into
 * the panels picked until then, and loads the newly picked one. SetPanelCsPins replaces the whole
 * set of panels.
 */
#include "host/devices/models/display/panel_images.h"

#include "common/text/split.h"
#include "host/devices/models/display/display.h"
#include "host/devices/models/pins.h"

#include <bit>
#include <charconv>

namespace host {
namespace {

constexpr int kHighestCsPin = 29;

std::optional<int> ParseCsPin(std::string_view field)
{
    if (field.starts_with("GP"))
        field.remove_prefix(2);
    int gp = -1;
    std::from_chars(field.begin(), field.end(), gp);
    // Comparing with the number written out again refuses leading zeros and trailing text: "GP7"
    // passes, "GP07" and "7X" do not.
    return gp >= 0 && gp <= kHighestCsPin && field == std::to_string(gp) ? std::optional(gp) : std::nullopt;
}

const PinWatcher kChipSelects{[] {
    if (!g_PanelImages.panels.empty())
        UpdateActivePanelsByCs();
}};

} // namespace

std::string SetPanelCsPins(std::string_view text)
{
    const std::string list = common::UpperCase(common::ReplaceAll(text, " ", ""));
    PanelImages chosen;
    std::optional<size_t> mouse_panel;
    for (std::string field : list.empty() ? std::vector<std::string>{} : common::Split(list, ',')) {
        // The panel is not yet added, so the list's size is its index: "GP20, GP21T" sets
        // touch_panel to 1. If several panels carry a mark, the last one counts.
        for (; field.ends_with('T') || field.ends_with('M'); field.pop_back()) {
            if (field.back() == 'T')
                chosen.touch_panel = chosen.panels.size();
            else
                mouse_panel = chosen.panels.size();
        }
        const std::optional<int> gp = ParseCsPin(field);
        if (!gp)
            return "CS pins: GP numbers, e.g. GP20, GP21";
        if (chosen.panels.size() == kMaxPanels)
            return "CS pins: 8 panels at most";
        chosen.panels.push_back({*gp});
    }
    if (chosen.panels.size() == 1)
        return "CS pins: give 2 or more (one panel needs none)";

    chosen.mouse_panel = mouse_panel.value_or(chosen.touch_panel);
    g_PanelImages = std::move(chosen);
    // The new panels have no pixels yet, so they get their pictures before one can be loaded onto
    // the display.
    FreePanelImages();
    UpdateActivePanelsByCs();
    g_DisplayState.RefreshNeeded = true;
    return {};
}

void FreePanelImages()
{
    g_PanelImages.SelectedMask = 0;
    for (PanelImages::Panel& panel : g_PanelImages.panels)
        panel.image = Picture(g_DisplayState.Width, g_DisplayState.Height);
}

unsigned ActivePanelCsMask()
{
    unsigned mask = 0;
    for (size_t i = 0; i < g_PanelImages.panels.size(); ++i)
        mask |= IsOutputDrivenLow(g_PanelImages.panels[i].cs_pin) << i;
    return mask;
}

void UpdateActivePanelsByCs()
{
    const unsigned mask = ActivePanelCsMask();
    if (mask == g_PanelImages.SelectedMask)
        return;
    // Must run while SelectedMask still holds the old selection, or the drawing would be saved to
    // the wrong panels.
    CopyDisplayToActivePanels();
    g_PanelImages.SelectedMask = mask;
    // With several picked, the lowest is loaded: mask 6 loads panel 1. With none picked, the
    // display keeps its picture, but what is drawn meanwhile is not saved to a panel.
    if (mask != 0 && !g_DisplayState.CoreMirrored)
        PictureOf(Surface::Display).Draw(g_PanelImages.panels[std::countr_zero(mask)].image, 0, 0);
    g_DisplayState.RefreshNeeded = true;
}

void CopyDisplayToActivePanels()
{
    for (size_t i = 0; i < g_PanelImages.panels.size() && !g_DisplayState.CoreMirrored; ++i) {
        if (g_PanelImages.SelectedMask >> i & 1)
            g_PanelImages.panels[i].image.Draw(PictureOf(Surface::Display), 0, 0);
    }
}

} // namespace host
