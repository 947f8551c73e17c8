// The GPS receiver: sentence collection in interrupt context, parsing on the firmware thread.
#include "firmware/devices/gps/gps_receiver.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/astronomy/sky.h"
#include "common/text/ascii.h"
#include "common/time/calendar.h"
#include "firmware/devices/pins/pin_table.h"
#include "firmware/devices/serial/serial_ports.h"
#include "firmware/editions/edition.h"
#include "firmware/interpreter/arguments.h"
#include "firmware/interpreter/basic.h"
#include "firmware/interpreter/function_result.h"
#include "firmware/interpreter/statement_loop.h"
#include "firmware/sim/runtime/clocks.h"
#include "firmware/sim/sdk/irq.h"
#include "firmware/sim/sdk/uart.h"
#include "firmware/storage/files/file_table.h"
#include "firmware/system/console/console.h"
#include "firmware/system/options/option_record.h"
#include "firmware/system/time/timers.h"

namespace fw {

constinit double GPSlatitude = 0, GPSlongitude = 0, GPSspeed = 0, GPStrack = 0, GPSaltitude = 0, GPSgeoid = 0,
                 GPSdop = 0, GPSSidereal = 0, GPSJulian = 0;
constinit int GPSfix = 0, GPSsatellites = 0;
constinit volatile int GPSvalid = 0;
constinit int GPSut[6] = {};
constinit char GPStime[9] = "00:00:00", GPSdate[11] = "00-00-2000";
constinit int GPSadjust = 0;
constinit bool gpsmonitor = false;
constinit int GPSchannel = 0;
constinit int GPSfnbr = 0;

namespace {

constexpr int kLineSize = 128;
constexpr uint32_t kValidForMs = 2000;

// Two line buffers: the handler fills one while the other waits in gpsready.
constinit char gpsbuf1[kLineSize], gpsbuf2[kLineSize];
constinit char* volatile gpsbuf = gpsbuf1;
constinit volatile int gpscount = 0;
constinit volatile int gpscurrent = 0;
constinit char* volatile gpsready = nullptr;
constinit bool parsing = false;

// The OPTION GPS UART's transmit ring, emptied by its interrupt handler.
constexpr int kTxRingSize = 256;
constinit volatile uint8_t tx_ring[kTxRingSize];
constinit volatile int tx_head = 0, tx_tail = 0;
constinit int option_uart = -1;

void ClearFix()
{
    GPSlatitude = GPSlongitude = GPSspeed = GPStrack = GPSaltitude = GPSgeoid = GPSdop = 0;
    GPSSidereal = GPSJulian = 0;
    GPSfix = GPSsatellites = 0;
    GPSvalid = 0;
    std::memset(GPSut, 0, sizeof GPSut);
    std::strcpy(GPStime, "00:00:00");
    std::strcpy(GPSdate, "00-00-2000");
}

void ResetSentenceBuffer()
{
    gpsready = nullptr;
    gpsbuf = gpsbuf1;
    gpscurrent = 0;
    gpscount = 0;
}

int OptionGpsUart()
{
    if (!Option.GPSTX)
        return -1;
    if (PinCan(Option.GPSTX, kCanUart0Tx))
        return 0;
    return PinCan(Option.GPSTX, kCanUart1Tx) ? 1 : -1;
}

void OnGpsUartInterrupt()
{
    const int uart = option_uart;
    if (uart < 0)
        return;
    if (uart_is_readable(uart))
        GpsTakeByte(uart_getc(uart));
    if (!uart_is_writable(uart))
        return;
    if (tx_head == tx_tail) {
        uart_set_irq_enables(uart, true, false);
        return;
    }
    uart_putc_raw(uart, tx_ring[tx_tail]);
    tx_tail = (tx_tail + 1) % kTxRingSize;
}

// ---- parsing ----

// The text after the next comma, or end when there is none.
const char* nmea_next(const char* field, const char* end)
{
    const char* comma = static_cast<const char*>(std::memchr(field, ',', static_cast<size_t>(end - field)));
    return comma ? comma + 1 : end;
}

// The current field: from here up to the next comma or the end.
std::string_view FieldAt(const char* field, const char* end)
{
    const char* stop = field;
    while (stop < end && *stop != ',')
        ++stop;
    return {field, static_cast<size_t>(stop - field)};
}

// Digits with an optional sign and point, by hand: a library reader would take hexadecimal or exponents too.
double Decimal(std::string_view text)
{
    size_t k = 0;
    bool negative = false;
    if (k < text.size() && (text[k] == '-' || text[k] == '+'))
        negative = text[k++] == '-';
    double value = 0;
    for (; k < text.size() && common::IsDigit(text[k]); ++k)
        value = value * 10 + (text[k] - '0');
    if (k < text.size() && text[k] == '.') {
        double scale = 0.1;
        for (++k; k < text.size() && common::IsDigit(text[k]); ++k, scale /= 10)
            value += (text[k] - '0') * scale;
    }
    return negative ? -value : value;
}

int Whole(std::string_view text)
{
    return static_cast<int>(Decimal(text));
}

// ddmm.mmmm or dddmm.mmmm; the hemisphere letter in the field after it.
double Angle(std::string_view text, int degree_digits, std::string_view hemisphere, char negative_letter)
{
    if (text.size() < static_cast<size_t>(degree_digits))
        return 0;
    const double degrees = Decimal(text.substr(0, degree_digits));
    const double minutes = Decimal(text.substr(degree_digits));
    const double angle = degrees + minutes / 60;
    return !hemisphere.empty() && hemisphere[0] == negative_letter ? -angle : angle;
}

int TwoDigits(std::string_view text, size_t at)
{
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

bool AllDigits(std::string_view text, size_t count)
{
    if (text.size() < count)
        return false;
    for (size_t k = 0; k < count; ++k)
        if (!common::IsDigit(text[k]))
            return false;
    return true;
}

int parseHex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

bool ChecksumHolds(std::string_view sentence)
{
    const size_t star = sentence.size() - 3;
    uint8_t sum = 0;
    for (size_t k = 1; k < star; ++k)
        sum ^= static_cast<uint8_t>(sentence[k]);
    const char high = sentence[star + 1], low = sentence[star + 2];
    return IsHexDigit(high) && IsHexDigit(low) && sum == parseHex(high) * 16 + parseHex(low);
}

// Fields after the talker: time, latitude, N/S, longitude, E/W, fix, satellites, HDOP, altitude, unit, geoid.
void ParseGga(const char* field, const char* end)
{
    std::string_view fields[11];
    for (std::string_view& f : fields) {
        field = nmea_next(field, end);
        f = FieldAt(field, end);
    }
    GPSlatitude = Angle(fields[1], 2, fields[2], 'S');
    GPSlongitude = Angle(fields[3], 3, fields[4], 'W');
    GPSfix = Whole(fields[5]);
    GPSsatellites = Whole(fields[6]);
    GPSdop = Decimal(fields[7]);
    GPSaltitude = Decimal(fields[8]);
    GPSgeoid = Decimal(fields[10]);
}

// The fields of a sentence are two digits each; this says so to the formatter too.
unsigned TwoDigitField(int value)
{
    return static_cast<unsigned>(value) % 100;
}

void SetTimeText(int hour, int minute, int second)
{
    std::snprintf(GPStime, sizeof GPStime, "%02u:%02u:%02u", TwoDigitField(hour), TwoDigitField(minute),
                  TwoDigitField(second));
}

// Fields after the talker: time, status, latitude, N/S, longitude, E/W, speed, track, date.
void ParseRmc(const char* field, const char* end)
{
    std::string_view fields[9];
    for (std::string_view& f : fields) {
        field = nmea_next(field, end);
        f = FieldAt(field, end);
    }
    const std::string_view time = fields[0];
    if (AllDigits(time, 6))
        SetTimeText(TwoDigits(time, 0), TwoDigits(time, 2), TwoDigits(time, 4));
    const char status = fields[1].empty() ? 0 : fields[1][0];
    if (status != 'A' && status != 'V') {
        GPSvalid = 0;
        return;
    }
    GPSlatitude = Angle(fields[2], 2, fields[3], 'S');
    GPSlongitude = Angle(fields[4], 3, fields[5], 'W');
    GPSspeed = Decimal(fields[6]);
    GPStrack = Decimal(fields[7]);
    const std::string_view date = fields[8];
    if (date.size() != 6 || !AllDigits(date, 6) || !AllDigits(time, 6))
        return;

    const common::CivilTime utc{.year = 2000 + TwoDigits(date, 4),
                                .month = TwoDigits(date, 2),
                                .day = TwoDigits(date, 0),
                                .hour = TwoDigits(time, 0),
                                .minute = TwoDigits(time, 2),
                                .second = TwoDigits(time, 4)};
    const int fields_ut[6] = {utc.day, utc.month, static_cast<int>(utc.year), utc.hour, utc.minute, utc.second};
    std::memcpy(GPSut, fields_ut, sizeof GPSut);
    const common::CivilTime local = common::CivilFromEpoch(common::EpochFromCivil(utc) + GPSadjust);
    SetTimeText(local.hour, local.minute, local.second);
    std::snprintf(GPSdate, sizeof GPSdate, "%02u-%02u-%04u", TwoDigitField(local.day), TwoDigitField(local.month),
                  static_cast<unsigned>(local.year) % 10000);
    if constexpr (kEdition.is_rp2350) {
        GPSSidereal = common::SiderealHoursFromDate(utc, GPSlongitude);
        GPSJulian = common::JulianCenturies(utc);
    }
    GPSvalid = status == 'A';
}

bool GpsActive()
{
    return GPSchannel != 0 || OptionGpsUart() >= 0;
}

} // namespace

void StartGpsReceiver(int fnbr, int offset_seconds, bool monitor)
{
    ResetSentenceBuffer();
    GPSfnbr = fnbr;
    GPSadjust = offset_seconds;
    gpsmonitor = monitor;
    GPSTimer = 0;
    // Last, as the port's interrupt handler sends bytes here from now on.
    GPSchannel = ComPortOf(fnbr);
}

void StopGpsReceiver()
{
    GPSchannel = 0;
    GPSfnbr = 0;
    GPSadjust = 0;
    gpsmonitor = false;
    ResetSentenceBuffer();
    ClearFix();
}

void StartGpsUart(int uart, uint32_t baud)
{
    ResetSentenceBuffer();
    tx_head = 0;
    tx_tail = 0;
    option_uart = uart;
    uart_init(uart, baud);
    uart_set_format(uart, 8, 1, UartParity::None);
    uart_set_fifo_enabled(uart, false);
    const int irq = uart == 0 ? UART0_IRQ : UART1_IRQ;
    irq_set_exclusive_handler(irq, OnGpsUartInterrupt);
    irq_set_enabled(irq, true);
    uart_set_irq_enables(uart, true, false);
}

void GpsTakeByte(uint8_t byte)
{
    char* const line = gpsbuf;
    line[gpscount] = static_cast<char>(byte);
    gpscount = gpscount + 1;
    if (byte != '\n' && gpscount < kLineSize - 1)
        return;
    line[gpscount] = 0;
    gpscount = 0;
    gpsready = line;
    gpscurrent = !gpscurrent;
    gpsbuf = gpscurrent ? gpsbuf2 : gpsbuf1;
}

void processgps()
{
    if (GPSTimer > kValidForMs)
        GPSvalid = 0;
    if (parsing || !gpsready)
        return;
    parsing = true;
    // The handler fills the other buffer meanwhile; copying keeps this one from being refilled under the parser.
    char sentence[kLineSize];
    std::strncpy(sentence, gpsready, sizeof sentence - 1);
    sentence[sizeof sentence - 1] = 0;
    gpsready = nullptr;
    GPS_parse(sentence);
    GPSTimer = 0;
    parsing = false;
}

void PollGps()
{
    if (GpsActive())
        processgps();
}

void GPS_parse(char* sentence)
{
    size_t length = std::strlen(sentence);
    while (length > 0 && (sentence[length - 1] == '\r' || sentence[length - 1] == '\n'))
        sentence[--length] = 0;
    if (gpsmonitor) {
        KXPrintString(sentence);
        KXPrintString("\r\n");
    }
    const std::string_view text(sentence, length);
    if (length <= 3 || text[length - 3] != '*' || !ChecksumHolds(text))
        return;
    const char* const end = sentence + length - 3;
    if (text.find("$GPGGA") != text.npos || text.find("$GNGGA") != text.npos)
        ParseGga(sentence, end);
    else if (text.find("$GPRMC") != text.npos || text.find("$GNRMC") != text.npos)
        ParseRmc(sentence, end);
}

bool GpsCanTransmit()
{
    return GpsActive();
}

void GPSPutchar(char c)
{
    if (GPSchannel) {
        SerialPutchar(GPSchannel, static_cast<uint8_t>(c));
        return;
    }
    if (option_uart < 0)
        return;
    while ((tx_head + 1) % kTxRingSize == tx_tail) {
        CheckAbort();
        host_idle();
    }
    tx_ring[tx_head] = static_cast<uint8_t>(c);
    tx_head = (tx_head + 1) % kTxRingSize;
    uart_set_irq_enables(option_uart, true, true);
}

// GPS(item)
void fun_GPS()
{
    if (!GpsActive())
        error("GPS not activated");
    const Text item = ep;
    const auto is = [&](const char* word) { return checkstring(item, word) != nullptr; };
    if (is("LATITUDE"))
        ReturnFloat(GPSlatitude);
    else if (is("LONGITUDE"))
        ReturnFloat(GPSlongitude);
    else if (is("SPEED"))
        ReturnFloat(GPSspeed);
    else if (is("TRACK"))
        ReturnFloat(GPStrack);
    else if (is("ALTITUDE"))
        ReturnFloat(GPSaltitude);
    else if (is("DOP"))
        ReturnFloat(GPSdop);
    else if (is("GEOID"))
        ReturnFloat(GPSgeoid);
    else if (kEdition.is_rp2350 && is("SIDEREAL"))
        ReturnFloat(GPSSidereal);
    else if (kEdition.is_rp2350 && is("JULIAN"))
        ReturnFloat(GPSJulian);
    else if (is("VALID"))
        ReturnInteger(GPSvalid);
    else if (is("SATELLITES"))
        ReturnInteger(GPSsatellites);
    else if (is("FIX"))
        ReturnInteger(GPSfix);
    else if (is("TIME"))
        ReturnString(GPStime);
    else if (is("DATE"))
        ReturnString(GPSdate);
    else
        error("Invalid command");
}

} // namespace fw
