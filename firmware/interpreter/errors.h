// Raising errors. Nothing here returns: an error leaves by a long jump, to the next statement under ON ERROR SKIP or
// IGNORE and to the prompt otherwise, so no frame that it crosses may own an object with a destructor.
//
//     error("Pin %/| is reserved", pin, pin);
//     error("Cannot open $", file_name);   // run-time text is an argument, never the format
//     StandardError(Err::OutOfRange, value, 1, 4);
//
// Each escape of a format takes the next argument:
//     $  text (C string, string_view or tokenised text)     % and ~  integer        \  integer, in hexadecimal
//     &  float                                              @  character            |  the name of a pin
#pragma once

#include <cstdint>
#include <string_view>
#include <type_traits>

#pragma GCC visibility push(hidden)

namespace fw {

inline constexpr int kErrorMessageSize = 64;
inline constexpr int kGeneralErrorNumber = 16;

// The last error, as KX.ERRMSG$, KX.ERRNO and KX.ERRLINE give it. A raiser that has a number of its own (file errors
// do) sets KXerrno first.
extern char KXErrMsg[kErrorMessageSize];
extern int KXerrno;
extern int KXerrline;
void ClearLastError();

extern bool optionlogging; // OPTION LOGGING: every error is appended to log.txt on drive A:

// The ON ERROR mode: one of these, or a count of statements whose errors are still to be skipped.
inline constexpr int kOnErrorAbort = 0;
inline constexpr int kOnErrorIgnore = -1;
inline constexpr int kOnErrorRestart = 999999;
inline constexpr int kOnErrorSkipLimit = 100000;
extern int OptionErrorSkip;
extern int ErrorSkipDepth; // the ExecDepth at which that count runs down

// The standard messages, by their numbers.
enum class Err : uint8_t {
    None = 0,
    NotAvailableOnDisplay = 1,    // Not available on this display
    ArgumentCount = 2,            // Argument count
    Pio0NotAvailable = 3,         // PIO 0 not available
    Pio1NotAvailable = 4,         // PIO 1 not available
    Pio2NotAvailable = 5,         // PIO 2 not available
    InvalidVariable = 6,          // Invalid variable
    NoSuchObject = 7,             // Object % does not exist
    InvalidConfiguration = 8,     // Invalid configuration
    InvalidPin = 9,               // Invalid pin
    InvalidInProgram = 10,        // Invalid in a program
    InvalidOnDisplay = 11,        // Invalid on this display
    PinNotPwm = 12,               // Pin not set for PWM
    NoGuiMemory = 13,             // No memory allocated for GUI controls
    StringLength = 14,            // String length
    Overflow = 15,                // Overflow
    ArraySizeMismatch = 16,       // Array size mismatch
    ArraySize = 17,               // Array size
    FileNumber = 18,              // File number
    FileNotOpen = 19,             // File number is not open
    ExpectedNumber = 20,          // Expected a number
    NumberOutOfBounds = 21,       // Number out of bounds
    CannotChangeConstant = 22,    // Cannot change a constant
    DestinationTooSmall = 23,     // Destination array too small
    AlreadySetToPin = 24,         // Already Set to pin %
    LibraryUsesSlot = 25,         // Library is using Slot %
    OutOfRange = 26,              // % is invalid (valid is % to %)
    PinInUse = 27,                // Pin %/| is in use
    InsufficientData = 28,        // Insufficient data
    NotEnoughMemory = 29,         // Not enough memory
    RtcNotResponding = 30,        // RTC not responding
    AlreadyOpen = 31,             // Already open
    InsufficientArraySpace = 32,  // Insufficient space in array
    MaximumCharacters = 33,       // Maximum % characters
    Coordinates = 34,             // Coordinates
    FirstMustBeIntegerArray = 35, // Argument 1 must be integer array
    UnknownCommand = 36,          // Unknown command
    InvalidBuffer = 37,           // Invalid buffer
    NoFrameBuffer = 38,           // Frame buffer not created
    VariableAbove255 = 39,        // Variable > 255
    InvalidForScreenMode = 40,    // Invalid for this screen mode
    NotAQuaternion = 41,          // Argument % must be a 5 element floating point array
    PinNotOffOrAdc = 42,          // Pin $ is not off or an ADC input
    PinNotOffOrOutput = 43,       // Pin %/| is not off or an output
    NoSystemI2c = 44,             // SYSTEM I2C not configured
    NoSystemSpi = 45,             // System SPI not configured
    IllegalEscape = 46,           // Illegal escape sequence, use CHR$(0) for the Null character
    MemberArray = 47,             // Struct member arrays not supported for this command
    NotEnoughMemoryFor = 48,      // Not enough memory for % bytes
};

// One argument of a message. It knows its own type, so an escape can never misread it.
struct ErrorArgument {
    enum class Kind : uint8_t { Integer, Float, Text };

    template <typename T>
    requires std::is_integral_v<T> || std::is_enum_v<T> ErrorArgument(T number)
        : kind(Kind::Integer), integer(static_cast<int64_t>(number))
    {
    }
    ErrorArgument(double number) : kind(Kind::Float), real(number) {}
    ErrorArgument(std::string_view characters) : kind(Kind::Text), text(characters) {}
    ErrorArgument(const char* characters) : kind(Kind::Text), text(characters ? characters : "") {}
    ErrorArgument(const uint8_t* tokenised) : ErrorArgument(reinterpret_cast<const char*>(tokenised)) {}

    Kind kind;
    int64_t integer = 0;
    double real = 0;
    std::string_view text;
};

// An escape with no argument left for it is printed as it stands.
[[noreturn, gnu::cold]] void RaiseError(const char* format, const ErrorArgument* arguments, int count);
const char* StandardMessage(Err number);

template <typename... Args>
[[noreturn, gnu::cold, gnu::noinline]] void error(const char* format, Args... args)
{
    if constexpr (sizeof...(args) == 0) {
        RaiseError(format, nullptr, 0);
    } else {
        const ErrorArgument packed[] = {ErrorArgument(args)...};
        RaiseError(format, packed, sizeof...(args));
    }
}

template <typename... Args>
[[noreturn, gnu::cold, gnu::noinline]] void StandardError(Err number, Args... args)
{
    error(StandardMessage(number), args...);
}

[[noreturn, gnu::cold]] void SyntaxError(); // "Invalid syntax"

} // namespace fw

#pragma GCC visibility pop
