// A GPS receiver on a serial port: the UART's interrupt handler collects one NMEA sentence at a time, the background
// checks parse it, and GPS( ), STAR and PRINT #GPS read or talk to the result.
//
// The receiver is attached by OPEN "COMn:" AS GPS (GPSchannel is then the port) or by OPTION GPS, whose UART gets
// its own interrupt handler at start-up.
#pragma once

#include <cstdint>

namespace fw {

// The last good fix; south and west are negative.
extern double GPSlatitude, GPSlongitude;
extern double GPSspeed, GPStrack;     // knots, degrees
extern double GPSaltitude, GPSgeoid;  // metres as sent
extern double GPSdop;                 // horizontal dilution of precision
extern double GPSSidereal, GPSJulian; // for the RP2350 editions' STAR
extern int GPSfix, GPSsatellites;
extern volatile int GPSvalid;        // falls to 0 two seconds after the last sentence
extern int GPSut[6];                 // day, month, year, hour, minute, second of the last RMC fix
extern char GPStime[9], GPSdate[11]; // "hh:mm:ss" and "dd-mm-yyyy", local time
extern int GPSadjust;                // the time-zone offset in seconds
extern bool gpsmonitor;              // echo each sentence to the console
extern int GPSchannel;               // the COM port opened AS GPS, 0 when none
extern int GPSfnbr;                  // that port's file number

// OPEN ... AS GPS, once the port is open; closing the port's file number stops it again and clears the fix.
void StartGpsReceiver(int fnbr, int offset_seconds, bool monitor);
void StopGpsReceiver();

// At start-up for OPTION GPS: the UART, its rate and its interrupt handler.
void StartGpsUart(int uart, uint32_t baud);

// From a UART interrupt handler: one received byte. A line feed or 127 bytes end the sentence.
void GpsTakeByte(uint8_t byte);

// Background: parses a sentence that waits while a GPS is open or configured.
void PollGps();
void processgps();
void GPS_parse(char* sentence);

// PRINT #GPS: through the port opened AS GPS, else through the OPTION GPS UART.
bool GpsCanTransmit();
void GPSPutchar(char c);

} // namespace fw
