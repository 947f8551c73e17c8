// The I2C master window: while the program on the host interpreter is an I2C slave, the user plays the bus master
// here, writing bytes to it and asking it for bytes.
#include "host/devices/models/number_text.h"
#include "host/devices/windows/device_window.h"
#include "host/interpreter/hardware/buses/i2c_statements.h"
#include "host/toolkit/feature.h"

#include <charconv>

namespace host {
namespace {

// The controls are stateless handles, so what has to last between ticks is kept in g_I2cSlave and
// in the one counter below.
constexpr ui::Window kWindow{ui::HostWindowId::I2cMaster};
constexpr ui::Label kSlaveText{kWindow, 372};
constexpr ui::TextField kWriteText{kWindow, 373};
constexpr ui::Button kWrite{kWindow, 374};
constexpr ui::TextField kReadCount{kWindow, 375};
constexpr ui::Button kRead{kWindow, 376};
constexpr ui::List kLog{kWindow, 377};

// How far the list has caught up with g_I2cSlave.log_total, which counts lines added rather than
// lines held.
uint64_t g_shown_log_total = 0;

void OnI2cMasterRead()
{
    const std::string text = kReadCount.Text();
    int64_t count = 0;
    // Only leading decimal digits count: "4 bytes" gives 4 and "&H10" gives 0. Text that doesn't
    // start with a number, or a number too big for int64_t, leaves count at the 0 set above.
    std::from_chars(text.data(), text.data() + text.size(), count);
    ReadFromI2cSlave(count);
}

void OnI2cMasterWrite()
{
    WriteToI2cSlave(kWriteText.Text());
}

void ShowSlave()
{
    kSlaveText.SetText("The program is I2C slave &H" + HexDigits(g_I2cSlave.address, 2) +
                       ". Bytes: decimal, &H.. or 0x.., with commas. Left box below: how many to read");
}

void ShowNewLogLines()
{
    const uint64_t fresh = g_I2cSlave.log_total - g_shown_log_total;
    g_shown_log_total = g_I2cSlave.log_total;
    // The log may hold fewer lines than were added since the last tick. With 250 added, 100 shown
    // and 40 held, fresh is 150 and only the 40 held are listed. If the total has gone back below
    // the shown count, the unsigned subtraction wraps to a huge number and the whole log is
    // listed.
    const size_t count = std::min<uint64_t>(fresh, g_I2cSlave.log.size());
    for (size_t i = g_I2cSlave.log.size() - count; i < g_I2cSlave.log.size(); ++i)
        kLog.AddRow({g_I2cSlave.log[i]});
    if (count > 0)
        kLog.Select(kLog.RowCount() - 1), kLog.ScrollTo(kLog.RowCount() - 1);
}

void Create()
{
    CreateDeviceWindow(kWindow, "Quillon - I2C master (for I2C SLAVE)", {460, 300},
                       ui::Column({
                           kSlaveText.CreateWrapping("", 2),
                           ui::Row({kWriteText.Create("1, 2, 3").Grow(),
                                    kWrite.Create("Write to the Zedu").Width(130).OnClick(OnI2cMasterWrite)}),
                           ui::Row({kReadCount.Create("4").Width(60), ui::Stretch(),
                                    kRead.Create("Read from the Zedu").Width(130).OnClick(OnI2cMasterRead)}),
                           kLog.Create().Grow(),
                       }));
    // A new list is empty, so counting from 0 lets the next tick fill it with the lines that the
    // log still holds.
    g_shown_log_total = 0;
}

void Start()
{
    RegisterDeviceWindow(kWindow, {.create = Create, .shown = ShowSlave});
    ui::OnTick(ui::FastTick::Other, [] {
        // The tick also runs while the window doesn't exist; the counter then stays put and no
        // line is marked as shown.
        if (kLog.Exists() && g_shown_log_total != g_I2cSlave.log_total)
            ShowNewLogLines();
    });
}

const ui::Feature kFeature({.start = Start});

} // namespace
} // namespace host
