#include "firmware/sim/chip/qmi.h"

#include <array>

#include "firmware/sim/runtime/memory.h"

namespace fw {
namespace {

// DIRECT_TX reads as this once its byte has been sent.
constexpr uint32_t kNothingToSend = UINT32_MAX;

constexpr uint8_t kReadId = 0x9F;
// The command and three address bytes come first; then the maker, "known good die" and the size.
constexpr std::array<uint8_t, 7> kIdAnswer = {0, 0, 0, 0, 0x0D, 0x5D, 0x40};

constinit QmiRegisters s_qmi{.direct_tx = kNothingToSend};
uint8_t s_qmi_cmd = 0;
unsigned s_qmi_n = 0;

uint8_t ExchangeWithPsram(uint8_t sent)
{
    const unsigned index = s_qmi_n++;
    if (index == 0)
        s_qmi_cmd = sent;
    return s_qmi_cmd == kReadId && host_psram_ok && index < kIdAnswer.size() ? kIdAnswer[index] : 0;
}

} // namespace

QmiRegisters& qln_qmi()
{
    const bool selected = s_qmi.direct_csr & QmiRegisters::kAssertCs1;
    if (!selected)
        s_qmi_n = 0;
    if (const uint32_t sent = s_qmi.direct_tx; sent != kNothingToSend) {
        s_qmi.direct_rx = selected ? ExchangeWithPsram(static_cast<uint8_t>(sent)) : 0;
        s_qmi.direct_tx = kNothingToSend;
    }
    hw_write_masked(s_qmi.direct_csr, QmiRegisters::kTxEmpty, QmiRegisters::kTxEmpty | QmiRegisters::kBusy);
    return s_qmi;
}

} // namespace fw
