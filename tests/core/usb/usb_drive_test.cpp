// Drive C: on the HDMI-USB core with a scripted bus: a flash drive whose blocks are an image that mkfs.fat made, used
// from BASIC, and judged afterwards by fsck.fat.
#include <gtest/gtest.h>

#include "tests/support/core_driver.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
void qln_usbfake_msc(int address, int plugged);
void qln_usbfake_msc_image(uint8_t* image, int blocks, int block_size);
void qln_usbfake_msc_behaviour(int silent, int refusals);
int qln_usbfake_msc_transfers(int* largest);
}

namespace test {
namespace {

constexpr int kAddress = 6;

// What a shell command printed, and whether it succeeded.
std::pair<bool, std::string> Shell(const std::string& command)
{
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return {false, ""};
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
    return {pclose(pipe) == 0, output};
}

struct Volume {
    int fat_bits;
    int kilobytes;
};

class UsbDrive : public testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_EDITION("hdmiusb");
        core.emplace("hdmiusb", CoreOptions{.library = DriverPath("usb_fake_core.so")});
    }

    void TearDown() override
    {
        core.reset(); // before the image that the drive reads goes
    }

    CoreDriver& Core() { return *core; }

    // A fresh, empty volume.
    void Format(Volume volume)
    {
        std::filesystem::remove(ImagePath());
        const auto [made, output] = Shell("mkfs.fat -C -F " + std::to_string(volume.fat_bits) + " -s 1 " +
                                          ImagePath().string() + " " + std::to_string(volume.kilobytes));
        ASSERT_TRUE(made) << output;
        std::ifstream file(ImagePath(), std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(file), {});
    }

    void Plug(int block_size = 512)
    {
        QLN(qln_usbfake_msc_image)(image.data(), int(image.size() / block_size), block_size);
        QLN(qln_usbfake_msc)(kAddress, 1);
        Core().WaitFor("USB Flash Drive Connected (addr 6)\r\n> ");
    }

    void Unplug()
    {
        QLN(qln_usbfake_msc)(kAddress, 0);
        Core().WaitFor("USB Flash Drive Disconnected\r\n> ");
    }

    // fsck.fat's verdict on the image as it stands, with the paths that it met.
    std::pair<bool, std::string> Check()
    {
        std::ofstream(ImagePath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        return Shell("fsck.fat -n -l " + ImagePath().string());
    }

    std::filesystem::path ImagePath() const { return folder / "drive.img"; }

    TemporaryFolder folder;
    std::vector<uint8_t> image;
    std::optional<CoreDriver> core;
};

class EveryFatSize : public UsbDrive, public testing::WithParamInterface<Volume> {};

// Long and short names, a directory, and files that are still there once the drive has been out and back.
TEST_P(EveryFatSize, FilesWrittenFromBasicStayOnTheDrive)
{
    Format(GetParam());
    Plug();
    EXPECT_EQ(Core().Type("DRIVE \"C:\" : PRINT CWD$"), "C:/\n");
    EXPECT_EQ(Core().Type("OPEN \"Notes about the drive.txt\" FOR OUTPUT AS #1 : PRINT #1, \"first line\" : CLOSE #1"),
              "");
    EXPECT_EQ(Core().Type("MKDIR \"games\" : CHDIR \"games\" : OPEN \"readme\" FOR OUTPUT AS #2"), "");
    EXPECT_EQ(Core().Type("FOR i = 1 TO 300 : PRINT #2, \"line \"; i : NEXT : CLOSE #2 : CHDIR \"/\""), "");
    EXPECT_EQ(Core().Type("PRINT KX.INFO(FILESIZE \"games/readme\"), KX.INFO(EXISTS DIR \"games\")"), " 3192\t 1\n");
    // Names alike in their first six letters each need a short name of their own.
    EXPECT_EQ(
        Core().Type("FOR i = 1 TO 8 : OPEN \"Report number\" + STR$(i) + \".txt\" FOR OUTPUT AS #3 : CLOSE #3 : NEXT"),
        "");

    Unplug();
    Core().WaitFor("Warning: USB Drive Removed\r\n> ");
    EXPECT_EQ(Core().Type("PRINT CWD$"), "A:/\n");
    Plug();
    EXPECT_EQ(Core().Type("PRINT KX.INFO(USBDRIVE)"), "Ready\n");
    const int kilobytes = GetParam().kilobytes;
    EXPECT_EQ(Core().Type("DRIVE \"C:\" : s = KX.INFO(DISK SIZE) : f = KX.INFO(FREE SPACE) : PRINT s > " +
                          std::to_string(kilobytes * 900) + " AND s < " + std::to_string(kilobytes * 1024) +
                          " AND f < s AND f > s - 65536"),
              " 1\n");
    EXPECT_EQ(Core().Type("DRIVE \"C:\" : OPEN \"NOTES ABOUT THE DRIVE.TXT\" FOR INPUT AS #1 : LINE INPUT #1, a$ : "
                          "CLOSE #1 : PRINT a$"),
              "first line\n");
    EXPECT_EQ(Core().Type("PRINT KX.INFO(FILESIZE \"notesa~1.txt\")"), " 12\n"); // by its short name too
    EXPECT_EQ(Core().Type("COPY \"games/readme\" TO \"A:/readme\" : PRINT KX.INFO(FILESIZE \"A:/readme\")"), " 3192\n");
    const std::string listing = Core().Type("FILES");
    EXPECT_NE(listing.find("Notes about the drive.txt"), std::string::npos) << listing;
    EXPECT_NE(listing.find("<DIR>  games"), std::string::npos) << listing;
    EXPECT_EQ(Core().Type("OPEN \"games/readme\" FOR INPUT AS #1 : DO WHILE NOT EOF(#1) : LINE INPUT #1, a$ : LOOP : "
                          "CLOSE #1 : PRINT a$"),
              "line  300\n");

    EXPECT_EQ(Core().Type("RENAME \"games/readme\" AS \"old readme\" : KILL \"Notes about the drive.txt\" : "
                          "RMDIR \"games\""),
              "");
    Core().Type("KILL \"Report*.txt\", ALL", "Y");
    EXPECT_EQ(Core().Type("PRINT DIR$(\"*\", ALL)"), "old readme\n");
    const auto [consistent, report] = Check();
    EXPECT_TRUE(consistent) << report;
    EXPECT_NE(report.find("/old readme"), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(UsbDrive, EveryFatSize, testing::Values(Volume{12, 1024}, Volume{16, 8192}, Volume{32, 40960}),
                         [](const testing::TestParamInfo<Volume>& info) {
                             return "Fat" + std::to_string(info.param.fat_bits);
                         });

// 100,000 bytes in one write and one read go as chains of commands of at most 127 blocks, even when the stack turns
// some of them away at first.
TEST_F(UsbDrive, LargeTransfersGoAsChainsOfCommands)
{
    Format({16, 8192});
    Plug();
    Core().Type("DRIVE \"C:\" : DIM a%(12500) : FOR i = 0 TO 12500 : a%(i) = i * 7919 : NEXT");
    QLN(qln_usbfake_msc_behaviour)(0, 3);
    const int before = QLN(qln_usbfake_msc_transfers)(nullptr);
    EXPECT_EQ(Core().Type("SAVE DATA \"big.bin\", PEEK(VARADDR a%()), 100000"), "");
    EXPECT_EQ(Core().Type("FOR i = 0 TO 12500 : a%(i) = 0 : NEXT : LOAD DATA \"big.bin\", PEEK(VARADDR a%())"), "");
    EXPECT_EQ(Core().Type("n = 0 : FOR i = 0 TO 12499 : n = n + (a%(i) <> i * 7919) : NEXT : PRINT n, a%(12500)"),
              " 0\t 0\n");
    int largest = 0;
    EXPECT_GE(QLN(qln_usbfake_msc_transfers)(&largest) - before, 4);
    EXPECT_EQ(largest, 127);
    EXPECT_TRUE(Check().first);
}

TEST_F(UsbDrive, OnlyBlocksOf512BytesAreServed)
{
    Format({16, 8192});
    Plug(4096);
    const std::string answer = Core().Type("DRIVE \"C:\"");
    EXPECT_NE(answer.find("USB drive block size 4096 not supported (need 512)\n> "), std::string::npos) << answer;
    EXPECT_NE(answer.find("USB drive not found"), std::string::npos) << answer;
    EXPECT_EQ(Core().Type("PRINT CWD$"), "A:/\n");
}

TEST_F(UsbDrive, ADriveWithoutAVolumeSaysSo)
{
    image.assign(512 * 2048, 0);
    Plug();
    EXPECT_NE(Core().Type("DRIVE \"C:\"").find("There is no valid FAT volume"), std::string::npos);
    EXPECT_EQ(Core().Type("PRINT CWD$"), "A:/\n");
}

// Writing past the last free cluster is an error; what was written stays, and the volume stays whole.
TEST_F(UsbDrive, AFullDriveIsAnErrorAndStaysWhole)
{
    Format({12, 1024});
    Plug();
    Core().Type("DRIVE \"C:\" : free = KX.INFO(FREE SPACE)");
    const std::string filling = Core().Type("OPEN \"fill.bin\" FOR OUTPUT AS #1 : FOR i = 1 TO 5000 : "
                                            "PRINT #1, STRING$(250, \"f\"); : NEXT");
    EXPECT_NE(filling.find("directory full"), std::string::npos) << filling;
    EXPECT_EQ(Core().Type("PRINT KX.INFO(FREE SPACE), KX.INFO(FILESIZE \"fill.bin\") > free - 1024"), " 0\t 1\n");
    const auto [consistent, report] = Check();
    EXPECT_TRUE(consistent) << report;
    EXPECT_EQ(Core().Type("KILL \"fill.bin\" : PRINT KX.INFO(FREE SPACE) = free"), " 1\n");
}

// A chain that leaves the volume, and a directory whose chain comes back on itself, give errors and finite
// listings: never a hang.
TEST_F(UsbDrive, ADamagedVolumeGivesErrorsAndNoHang)
{
    Format({16, 8192});
    Plug();
    Core().Type("DRIVE \"C:\" : MKDIR \"loop\" : OPEN \"loop/a.txt\" FOR OUTPUT AS #1 : PRINT #1, \"a\" : CLOSE #1");
    Core().Type(
        "OPEN \"long.txt\" FOR OUTPUT AS #1 : FOR i = 1 TO 40 : PRINT #1, STRING$(99, \"z\") : NEXT : CLOSE #1");
    Unplug();

    // The root follows the two copies of the table; -s 1 makes each cluster one sector.
    const auto word = [&](size_t at) { return uint32_t(image[at] | image[at + 1] << 8); };
    const size_t table = word(14) * 512;
    const size_t root = table + image[16] * word(22) * 512;
    const auto first_cluster = [&](std::string_view short_name) {
        for (size_t entry = root; entry < root + word(17) * 32; entry += 32) {
            if (std::string_view(reinterpret_cast<const char*>(&image[entry]), 11) == short_name)
                return word(entry + 26);
        }
        ADD_FAILURE() << "no entry " << short_name;
        return 0u;
    };
    const uint32_t loop = first_cluster("LOOP       ");
    const uint32_t text = first_cluster("LONG    TXT");
    image[table + 2 * loop] = uint8_t(loop); // the directory's only cluster comes after itself
    image[table + 2 * loop + 1] = uint8_t(loop >> 8);
    image[table + 2 * text] = 1; // and the file's chain goes nowhere after its first cluster
    image[table + 2 * text + 1] = 0;
    Plug();

    const std::string listing = Core().Type("DRIVE \"C:\" : FILES \"loop/*\"");
    EXPECT_NE(listing.find("a.txt"), std::string::npos) << listing;
    const std::string reading = Core().Type("OPEN \"long.txt\" FOR INPUT AS #1 : PRINT LEN(INPUT$(255, #1)); "
                                            "LEN(INPUT$(255, #1)); LEN(INPUT$(255, #1))");
    EXPECT_NE(reading.find("Error"), std::string::npos) << reading;
    EXPECT_EQ(Core().Type("PRINT KX.INFO(EXISTS FILE \"loop/b.txt\")"), " 0\n"); // the whole circle searched
}

// A drive that stops answering costs its time limits, then the work fails with a disk error.
TEST_F(UsbDrive, ADriveThatStopsAnsweringGivesAnError)
{
    Format({16, 8192});
    Plug();
    Core().Type("DRIVE \"C:\" : OPEN \"data.txt\" FOR OUTPUT AS #1 : PRINT #1, STRING$(200, \"x\") : CLOSE #1");
    QLN(qln_usbfake_msc_behaviour)(1, 0);
    Core().SetPatience(std::chrono::seconds(60));
    const std::string answer = Core().Type("OPEN \"data.txt\" FOR INPUT AS #1 : LINE INPUT #1, a$");
    EXPECT_NE(answer.find("A hard error occurred in the low level disk I/O layer"), std::string::npos) << answer;
    EXPECT_EQ(Core().Type("PRINT 1 + 1"), " 2\n");
}

// A file still open when the drive goes cannot be finished, and says so; the drive is not found afterwards.
TEST_F(UsbDrive, ADrivePulledOutWhileAFileIsOpen)
{
    Format({16, 8192});
    Plug();
    Core().Type("DRIVE \"C:\" : OPEN \"log.txt\" FOR OUTPUT AS #1 : PRINT #1, \"started\"");
    Unplug();
    const std::string closing = Core().Type("CLOSE #1");
    EXPECT_NE(closing.find("Error"), std::string::npos) << closing;
    EXPECT_NE(Core().Type("DRIVE \"C:\"").find("USB drive not found"), std::string::npos);
    EXPECT_EQ(Core().Type("PRINT CWD$"), "A:/\n");
}

// FLASH UF2 writes the file as sectors from 0 on, but only to a board in boot mode, whose drive shows INFO_UF2.TXT:
// an ordinary drive keeps its volume.
TEST_F(UsbDrive, FlashUf2WritesOnlyToABoardInBootMode)
{
    Format({12, 1024});
    Plug();
    const std::string firmware(1100, 'U');
    Core().Type("OPEN \"A:/fw.uf2\" FOR OUTPUT AS #1 : PRINT #1, STRING$(250, \"U\"); : CLOSE #1");
    Core().Type("OPEN \"A:/fw.uf2\" FOR APPEND AS #1 : FOR i = 1 TO 3 : PRINT #1, STRING$(250, \"U\"); : NEXT : "
                "PRINT #1, STRING$(100, \"U\"); : CLOSE #1");
    const std::vector<uint8_t> before = image;
    const std::string refused = Core().Type("FLASH UF2 \"A:/fw\"");
    EXPECT_NE(refused.find("No Zedu in boot mode on USB"), std::string::npos) << refused;
    EXPECT_TRUE(image == before);

    Core().Type("DRIVE \"C:\" : OPEN \"INFO_UF2.TXT\" FOR OUTPUT AS #1 : PRINT #1, \"UF2 Bootloader\" : CLOSE #1");
    Core().Type("DRIVE \"A:\"");
    EXPECT_EQ(Core().Type("FLASH UF2 \"A:/fw\""), "Flashing Zedu...\nDone - 3 sectors written\n");
    EXPECT_EQ(std::string(image.begin(), image.begin() + 1100), firmware);
    EXPECT_TRUE(std::all_of(image.begin() + 1100, image.begin() + 1536, [](uint8_t byte) { return byte == 0; }));
}

} // namespace
} // namespace test
