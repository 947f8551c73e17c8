// The IR Remote window: an NEC remote with a device code. On the host interpreter a key goes to the program's IR
// receiver; on the core it is played into the receiver pin as marks and spaces. The log also shows the codes that
// a program on the core sends.
#include "common/text/typed_number.h"
#include "host/devices/models/device_link.h"
#include "host/devices/models/frontend.h"
#include "host/devices/models/ir_remote.h"
#include "host/devices/windows/device_window.h"
#include "host/toolkit/feature.h"
#include "host/toolkit/gadgets.h"

#include <vector>

namespace host {
namespace {

constexpr ui::Window kWindow{ui::HostWindowId::IrRemote};
constexpr ui::TextField kDeviceCode{kWindow, 227};
// Key k has the id 228 + k. The next id in use is kLoopBack's 249, which leaves room for 21 keys.
constexpr ui::Button kFirstKey{kWindow, 228};
constexpr ui::CheckBox kLoopBack{kWindow, 249};
constexpr ui::Label kStatus{kWindow, 250};

constexpr int kKeysPerRow = 3;
constexpr int64_t kMostNecDevice = 65535;
constexpr std::string_view kNoReceiver = "Run a program that uses SETPIN pin, IR and IR dev, key, int first";

// All ones, a value that a count starting near zero doesn't reach, so the first Refresh writes the
// status.
uint64_t g_shown_revision = ~uint64_t{0};

void ShowIrReceiverStatus()
{
    if (!kStatus.Exists())
        return;
    const IrReceiver& receiver = g_IrReceiver;
    if (!receiver.open)
        return kStatus.SetText("Waiting for SETPIN pin, IR and an IR dev, key, int command");
    kStatus.SetText("Receiver on GP" + std::to_string(receiver.pin) + ": codes go in " + receiver.device_variable +
                    " and " + receiver.key_variable + ", then " + receiver.routine + " runs");
}

// Rewrites the status only when the receiver's revision has moved. Without this test each tick
// would wipe the message that a key press has just put in the same label.
void Refresh()
{
    if (g_shown_revision == g_IrReceiver.revision)
        return;
    g_shown_revision = g_IrReceiver.revision;
    ShowIrReceiverStatus();
}

std::string KeyText(int64_t device, const IrRemoteKey& key)
{
    return "dev " + std::to_string(device) + ", key " + std::to_string(key.code) + "  (" + std::string(key.label) + ")";
}

// Returns 1 when the key was delivered or started into the pin, -1 when the last key is still
// being sent, and 0 when nothing was sent. The window's buttons ignore the result.
int OnIrRemoteKey(int k)
{
    Refresh(); // so that the key's own message stays
    const IrRemoteKey& key = IrRemoteKeys[k];
    const std::optional<int64_t> device = common::ParseTypedNumber(kDeviceCode.Text());
    // The empty result is tested first, since the comparisons read the value. The limit is the
    // largest 16-bit number: 65535 goes through, while 65536 and -1 are refused before the link is
    // asked.
    if (!device || *device < 0 || *device > kMostNecDevice) {
        kStatus.SetText("The device code must be 0 to 65535");
        return 0;
    }
    // SendIrKey takes no arguments and so finds the key here; this must be filled in before the
    // call. The cast can't lose anything after the range check above.
    g_IrReceiver.key_to_send = {static_cast<int>(*device), key.code};
    switch (CurrentDeviceLink().SendIrKey()) {
    case IrKeySent::NoReceiver:
        kStatus.SetText(kNoReceiver);
        return 0;
    case IrKeySent::StillSending:
        kStatus.SetText("Still sending the last key");
        return -1;
    case IrKeySent::IntoPin:
        kStatus.SetText("Firmware core: the key goes into the receiver pin as an NEC remote sends it");
        AddDeviceLogLine("Sent: " + KeyText(*device, key));
        return 1;
    // The status line is left alone here, so it goes on telling which variables receive the codes;
    // only the log shows the key.
    case IrKeySent::Delivered:
        AddDeviceLogLine("Received: " + KeyText(*device, key));
        return 1;
    }
    // Reached only if the link gives a value that no case names, and treated like a key that
    // wasn't sent.
    return 0;
}

void OnLoopBackChanged()
{
    CurrentDeviceLink().FollowIrLoopBack();
}

void Create()
{
    std::vector<ui::Item> keys;
    for (int k = 0; k < kIrRemoteKeys; ++k) {
        const IrRemoteKey& key = IrRemoteKeys[k];
        // The click handler captures k by value, because the loop variable is gone by the time a
        // button is clicked.
        keys.push_back((kFirstKey + k)
                           .Create(std::string(key.label) + "  (" + std::to_string(key.code) + ")")
                           .OnClick([k] { OnIrRemoteKey(k); })
                           .Width(88)
                           .Height(30));
    }
    CreateDeviceWindow(
        kWindow, "Quillon - IR Remote", {300, 520},
        ui::Column({
            AlwaysOnTopBox(kWindow),
            ui::Row({ui::Caption("Device code sent:"), kDeviceCode.Create("0").Width(80), ui::Stretch()}),
            ui::Grid(kKeysPerRow, std::move(keys)),
            kLoopBack.CreateFor("IR SEND is heard by the receiver (loop back)", g_IrReceiver.loop_back,
                                OnLoopBackChanged),
            kStatus.CreateWrapping("", 2),
            kIrLog.Create(kIrLogRows).Grow(),
        }));
    // The label was created empty and Refresh acts only on a change of revision, so the first text
    // is written directly.
    ShowIrReceiverStatus();
}

void Start()
{
    // The log takes lines from the start, so the window exists from the start too.
    Create();
    // No create function is given, as the window was made just above; showing it only has to bring
    // the status up to date.
    RegisterDeviceWindow(kWindow, {.shown = ShowIrReceiverStatus});
    ui::OnTick(ui::FastTick::Other, Refresh);
}

const ui::Feature kFeature({.start = Start});

} // namespace
} // namespace host
