// What the chip and its devices need to know about the firmware that runs on it. The firmware defines each function
// beside the state that it reads. The tick thread calls them while the firmware may be stopped at any instruction, so
// none of them takes a lock, allocates or does I/O: each reads a few of the firmware's globals and returns.
#pragma once

#include <cstdint>

namespace fw {

// No program line is being executed and the firmware's own console buffer is empty.
bool FirmwareIsIdle();

// A line of a program is being executed.
bool ProgramIsRunning();

// A statement is being executed: of a program, of the line typed at the prompt or of a routine that the firmware runs.
bool StatementIsRunning();

// Makes a running program reach a reboot check after its current statement.
void AskFirmwareToPoll();

// Makes the statement loop call host_flash_statement_ended (sdk/flash.h) after each statement, or no longer.
void AskForStatementEnd(bool wanted);

// The stored program; null until the firmware has set its program memory up.
const uint8_t* StoredProgram();

// The UART that carries the console (0 or 1), or -1.
int ConsoleUart();

// The bytes that the console's input ring has room for.
int ConsoleRxFree();

// Whether the program's COM port on the UART (COM1 on UART 0, COM2 on UART 1) or the GPS uses it, and the console
// does not.
bool UartServesComPort(int uart);

// Whether the program has set the SPI controller (0 or 1) up on pins of its own, rather than the system using it.
bool ProgramOwnsSpi(int spi);

// The GPIO of the IR receiver while the firmware listens to it, else -1.
int IrReceiverGpio();

// The GPIOs of a PS/2 channel's clock and data as the options set them (channel 0 the keyboard, 1 the mouse), each
// -1 where none is set.
struct Ps2Gpios {
    int clock = -1;
    int data = -1;
};
Ps2Gpios Ps2ChannelGpios(int channel);

// The keyboard layout of OPTION KEYBOARD (common/keyboard/ps2_keys.h), so that what the host types arrives as typed.
int Ps2KeyboardLayout();

// The resistive touch controller's wiring by the options.
struct TouchWiring {
    bool resistive = false; // OPTION TOUCH names a resistive controller
    int cs_gpio = -1;       // its own chip select; -1 where it has none or shares the panel's
    int irq_gpio = -1;      // its pen interrupt, or -1
};
TouchWiring ResistiveTouchWiring();

// The SPI colour panel of OPTION LCDPANEL, as the simulated panel controllers must know it.
struct SpiPanelFacts {
    bool decoded = false;           // a panel whose command set the simulated controllers speak
    bool has_cd = false;            // its command/data pin is set
    int cs_gpio = -1;               // the chip select of a single panel; -1 where it has none
    int cd_gpio = -1;
    bool takes_18_bit_pixels = false;
    bool inverts_pixels = false;    // it shows the complement of what it is sent
    bool reads_back_rgb565 = false; // a memory read answers two bytes a pixel, not three
};
SpiPanelFacts SpiPanel();

// How the audio output that OPTION AUDIO sets carries its samples, on the PWM slice whose wrap interrupt feeds it.
enum class AudioPath { None, Pwm, I2s, Dac, Codec };
struct AudioWiring {
    AudioPath path = AudioPath::None;
    unsigned slice = 0;
    int32_t cpu_khz = 0; // OPTION CPUSPEED, by which the firmware times its samples
};
AudioWiring CurrentAudioWiring();

// Whether the next wrap would take the last frame of the buffer playing while the other is still empty, so that the
// buffer would be played again.
bool AudioWouldReplay();

// For the simulated DAC: the levels last sent.
uint16_t LastLeftLevel();
uint16_t LastRightLevel();

// The time of day, in seconds since 1970, for the drives' time stamps.
int64_t CurrentEpoch();

} // namespace fw
