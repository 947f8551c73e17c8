// KX.INFO: finds the keyword in the tables of info_tables.h.

#include "firmware/editions/edition.h"
#include "firmware/system/info/info_tables.h"

namespace fw {

namespace {

constexpr InfoTable kNoRows;

// The files come before the system, so that BOOT COUNT is not taken for BOOT.
constexpr const InfoTable* kTables[] = {
    &kDisplayInfo, &kFileInfo, &kSystemInfo, &kDeviceInfo, kEdition.has_network ? &kNetworkInfo : &kNoRows,
};

} // namespace

void fun_info()
{
    for (const InfoTable* table : kTables) {
        if (TrySubcommand(ep, *table))
            return;
    }
    SyntaxError();
}

void ReturnDigits(int64_t number)
{
    char digits[kNumberTextSize];
    ReturnString(IntToStr(digits, number));
}

} // namespace fw
