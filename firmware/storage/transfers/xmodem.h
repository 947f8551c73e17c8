// The two block protocols over the console. A transfer goes into or out of `text` (program memory) when it is given,
// else the open file number `fnbr`. Failures raise their messages, after CAN bytes where the other side must stop.
#pragma once

#include <cstdint>
#include <span>

namespace fw {

void xmodemReceive(char* text, int size, int fnbr, bool crunch);
// `length` 0 sends the whole C string `text`.
void xmodemTransmit(const char* text, int fnbr, int length);

// YMODEM receives only into memory or onto drive B:.
void ymodemReceive(char* text, int size, int fnbr, bool crunch);
// `name` goes into the header without its path; absent or empty it is "FILE.DAT".
void ymodemTransmit(const char* text, int fnbr, const char* name, int length);

// What both senders share. Waits up to a minute for the receiver's NAK (the 8-bit sum: false) or 'C' (CRC-16: true).
bool WaitForReceiver();
// SOH or STX, the number and its complement, the data and its check.
void SendBlock(uint8_t start, uint8_t number, std::span<const uint8_t> data, bool crc);

// One YMODEM packet into `buffer` (1024 bytes): its data length, with its number in `block`; -1 for EOT, -2 for two
// CAN bytes, 0 for a time-out or a bad packet.
int receive_packet(uint8_t* buffer, int& block, bool crc_mode);

// The decimal size behind the name of a header block; 0 when there is none.
int parse_file_size(const uint8_t* header);

} // namespace fw
