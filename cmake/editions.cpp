// Prints the rows of the editions' table for the build, one line an edition:
//     suffix chip network usb_host hdmi vga on_screen_keyboard
// so that the build chooses each edition's sources from the table itself and never from the editions' names.
#include "firmware/editions/edition.h"

#include <cstdio>

int main()
{
    for (const fw::Edition& edition : fw::kEditions) {
        std::printf("%.*s %s %d %d %d %d %d\n", static_cast<int>(edition.suffix.size()), edition.suffix.data(),
                    edition.is_rp2350 ? "RP2350" : "RP2040", edition.has_network, edition.has_usb_host,
                    edition.has_hdmi, edition.has_vga, edition.has_on_screen_keyboard);
    }
}
