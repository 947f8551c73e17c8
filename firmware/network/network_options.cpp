// The options of the network editions.

#include "firmware/devices/pins/pin_table.h"
#include "firmware/devices/startup/radio_pins.h"
#include "firmware/network/network.h"
#include "firmware/system/boot/restart.h"
#include "firmware/system/options/option_forms.h"
#include "firmware/system/options/option_names.h"
#include "firmware/system/options/option_pins.h"
#include "firmware/system/options/option_store.h"

#include <algorithm>

namespace fw {

namespace {

constexpr RadioGpios kUsualRadioGpios = {23, 24, 25, 29};

// OPTION WIFI ssid$, password$ [, ...]
void Wifi(Text text)
{
    setwifi(text);
    SoftReset();
}

void SetServer(Text text, uint16_t& port, uint16_t& timeout_ms)
{
    const Arguments args(text, 2);
    const int number = args.Int(0, 0, 65535);
    timeout_ms = args.Int(1, 1000, 20000, kDefaultServerTimeoutMs);
    port = number;
    SaveOptionsAndRestart();
}

// OPTION TCP SERVER PORT port [, timeout]
void TcpServer(Text text)
{
    SetServer(text, Option.TCP_PORT, Option.ServerResponceTime);
}

// OPTION UDP SERVER PORT port [, timeout]
void UdpServer(Text text)
{
    SetServer(text, Option.UDP_PORT, Option.UDPServerResponceTime);
}

// OPTION TELNET CONSOLE OFF | ON | ONLY
void Telnet(Text text)
{
    Option.Telnet = GetKeyword(text, kTelnetModeNames);
    SaveOptionsAndRestart();
}

// OPTION TFTP ON | OFF
void Tftp(Text text)
{
    Option.disabletftp = !GetEnabled(text);
    SaveOptionsAndRestart();
}

RadioGpios GetRadioGpios(Text text)
{
    if (checkstring(text, "DEFAULT"))
        return kUsualRadioGpios;
    RadioGpios gpios;
    const Arguments args(text, gpios.size());
    if (args.size() != std::ssize(gpios))
        SyntaxError();
    for (size_t i = 0; i < gpios.size(); ++i)
        gpios[i] = GpioOf(getpinarg(args[i]));
    return gpios;
}

// OPTION CYW43 PINS on, data, cs, clock | DEFAULT
void RadioPins(Text text)
{
    const RadioGpios gpios = GetRadioGpios(text);
    if constexpr (kHasRadioPins) {
        for (const int gpio : gpios) {
            if (std::ranges::count(cyw43_gp, gpio) == 0)
                RequireFreePin(PINMAP[gpio]);
        }
        if (const char* objection = CheckCYW43Pins(gpios))
            error("$", objection);
    }
    uint8_t* const fields[] = {&Option.CYW43_ON, &Option.CYW43_D, &Option.CYW43_CS, &Option.CYW43_CLK};
    for (size_t i = 0; i < gpios.size(); ++i)
        *fields[i] = gpios == kUsualRadioGpios ? 0 : PINMAP[gpios[i]];
    SaveOptionsAndRestart();
}

constexpr OptionForm kForms[] = {
    {"WEB MESSAGES", [](Text text) { optionsuppressstatus = !GetOptionWord(text, kOnOff); }},
    {"WIFI", Wifi},
    {"TCP SERVER PORT", TcpServer, Allowed::AtPrompt},
    {"UDP SERVER PORT", UdpServer, Allowed::AtPrompt},
    {"TELNET CONSOLE", Telnet, Allowed::AtPrompt},
    {"TFTP", Tftp, Allowed::AtPrompt},
    {"CYW43 PINS", OnlyIf(kHasRadioPins, RadioPins), Allowed::AtPrompt},
};

} // namespace

constinit const OptionForms kNetworkOptions = kForms;

} // namespace fw
