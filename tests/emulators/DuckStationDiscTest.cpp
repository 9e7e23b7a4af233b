// The serial read from images the test makes: the same file system as .iso, as raw .bin of each
// mode, and behind a cue whose data track is not where the file starts.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

#include "app/emulators/DuckStationCue.h"
#include "app/emulators/DuckStationDisc.h"
#include "emulators/DuckStationFixture.h"

namespace {

// Each test starts from an ISO built from a small folder tree, from which the raw and cue images
// are made.
class DuckStationDisc : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FTemp.isValid());
        FDir = FTemp.path().toStdString();
        const std::string Files = FDir + "/disc";
        ::mkdir(Files.c_str(), 0755);
        ::mkdir((Files + "/DATA").c_str(), 0755);
        // Files before and after it in the root folder, and one in a folder below.
        WriteTestFile(Files + "/ABC.DAT", std::string(5000, 'a'));
        // The boot file's name is what the serial is read from: SLUS_005.94 becomes SLUS-00594.
        WriteTestFile(Files + "/SLUS_005.94", std::string(3000, 'x'));
        // A second SYSTEM.CNF in a subfolder with another boot name; a reader that took it instead
        // of the root one would not give SLUS-00594.
        WriteTestFile(Files + "/DATA/SYSTEM.CNF", "BOOT = cdrom:\\WRONG_000.00;1\r\n");
        WriteTestFile(Files + "/SYSTEM.CNF", "BOOT = cdrom:\\SLUS_005.94;1\r\nTCB = 4\r\nEVENT = 10\r\n");
        FIso = FDir + "/game.iso";
        // This needs xorriso on the PATH; without it, setup fails here.
        ASSERT_TRUE(MakeIso(Files, FIso)) << "xorriso could not make the image";
    }
    // Returns the serial, or else the error, so one string can be compared with either. The EXPECT
    // checks that exactly one of the two is set.
    std::string Serial(const std::string& Path) {
        const TDiscSerial Read = ReadDiscSerial(Path);
        EXPECT_EQ(Read.Error.empty(), !Read.Serial.empty()) << Read.Error;
        return Read.Serial.empty() ? Read.Error : Read.Serial;
    }

    QTemporaryDir FTemp;
    std::string FDir, FIso;
};

TEST_F(DuckStationDisc, ReadsTheSerialOfAnIso) { EXPECT_EQ(Serial(FIso), "SLUS-00594"); }

TEST_F(DuckStationDisc, ReadsRawImagesOfEachModeAlone) {
    // Both modes with both extensions, each read as raw 2352-byte sectors.
    for (int Mode : {1, 2}) {
        for (const char* Ext : {".bin", ".img"}) {
            const std::string Raw = FDir + "/mode" + std::to_string(Mode) + Ext;
            WriteRawImage(FIso, Raw, Mode);
            EXPECT_EQ(Serial(Raw), "SLUS-00594") << Raw;
        }
    }
}

TEST_F(DuckStationDisc, ReadsTheFirstDataTrackOfACue) {
    // The file name in the cue has spaces and parentheses, so it must be read from the quotes.
    WriteRawImage(FIso, FDir + "/Game (Track 1).bin", 1);
    WriteTestFile(FDir + "/mode1.cue", "FILE \"Game (Track 1).bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n");
    EXPECT_EQ(Serial(FDir + "/mode1.cue"), "SLUS-00594");

    // An audio track in a file of its own first; the data track 2 seconds into its file.
    WriteRawImage(FIso, FDir + "/data.bin", 2, 150);
    WriteTestFile(FDir + "/audio.bin", std::string(2352 * 200, '\x55'));
    WriteTestFile(FDir + "/mixed.cue",
                  "REM made by a test\r\nFILE audio.bin BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n"
                  "FILE \"data.bin\" BINARY\r\n  TRACK 02 MODE2/2352\r\n    INDEX 00 00:00:00\r\n    INDEX 01 00:02:00\r\n");
    EXPECT_EQ(Serial(FDir + "/mixed.cue"), "SLUS-00594");

    const std::string Cooked = FDir + "/cooked.cue";
    // A MODE1/2048 track pointing at the ISO itself: cooked sectors behind a cue.
    WriteTestFile(Cooked, "FILE \"game.iso\" BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\n");
    EXPECT_EQ(Serial(Cooked), "SLUS-00594");
}

TEST_F(DuckStationDisc, NamesWhatCannotBeRead) {
    // The file holds only a CHD-style header, and the error tells the player to convert the image.
    WriteTestFile(FDir + "/game.chd", "MComprHD" + std::string(200, '\0'));
    const TDiscSerial Chd = ReadDiscSerial(FDir + "/game.chd");
    EXPECT_TRUE(Chd.Serial.empty());
    EXPECT_NE(Chd.Error.find("chd image cannot be read here"), std::string::npos) << Chd.Error;
    EXPECT_NE(Chd.Error.find("convert it to .bin/.cue"), std::string::npos) << Chd.Error;
    // game.pbp is never written, so the format is told from the extension before the file is
    // opened.
    EXPECT_NE(Serial(FDir + "/game.pbp").find("pbp image cannot be read here"), std::string::npos);

    const std::string Plain = FDir + "/plain.iso";
    // Twenty sectors of 'z' hold no ISO 9660 volume descriptor.
    WriteTestFile(Plain, std::string(2048 * 20, 'z'));
    EXPECT_NE(Serial(Plain).find("no ISO 9660 file system"), std::string::npos);
    const std::string Short = FDir + "/short.bin";
    // Cut to 20480 bytes, the file is under nine raw sectors of 2352 bytes.
    WriteTestFile(Short, ReadTestFile(FIso).substr(0, 2048 * 10));
    EXPECT_NE(Serial(Short).find("no data sectors"), std::string::npos);
    // The ISO read as raw sectors, as a misnamed image would be.
    const std::string Misnamed = FDir + "/misnamed.bin";
    // The ISO read as raw sectors has no sync or header in place, so no serial is found.
    WriteTestFile(Misnamed, ReadTestFile(FIso));
    EXPECT_NE(Serial(Misnamed).find("Cannot read the serial"), std::string::npos);
    EXPECT_NE(Serial(FDir + "/missing.iso").find("cannot be opened"), std::string::npos);
    WriteTestFile(FDir + "/audio.cue", "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
    EXPECT_NE(Serial(FDir + "/audio.cue").find("no data track"), std::string::npos);
}

TEST_F(DuckStationDisc, NamesADiscWithoutSystemCnf) {
    const std::string Files = FDir + "/other";
    ::mkdir(Files.c_str(), 0755);
    WriteTestFile(Files + "/README.TXT", "hello");
    ASSERT_TRUE(MakeIso(Files, FDir + "/other.iso"));
    // The ISO is valid, but its root holds only README.TXT.
    EXPECT_NE(Serial(FDir + "/other.iso").find("it has no SYSTEM.CNF"), std::string::npos);
}

// The cases cover CRLF and LF, lower case made upper, doubled backslashes, and a boot file in a
// subfolder. Also covered: BOOT2, a missing BOOT line, stray characters, a space before ";1", and
// names that lack letters, digits or the underscore.
TEST(DuckStationSerial, ReadsTheBootLine) {
    const struct {
        const char* SystemCnf;
        const char* Serial;
    } Cases[] = {
        {"BOOT = cdrom:\\SLUS_005.94;1\nTCB = 4\n", "SLUS-00594"},
        {"TCB=4\r\nBOOT=cdrom:SCES_012.34;1\r\n", "SCES-01234"},
        {"boot = cdrom:\\\\slps_123.45;1", "SLPS-12345"},
        {"BOOT = cdrom:\\DATA\\SCUS_944.26;1", "SCUS-94426"},
        {"BOOT2 = cdrom0:\\SLUS_203.12;1", ""},  // a PlayStation 2 disc
        {"TCB = 4\n", ""},
        {"BOOT = cdrom:\\SLUS*005;1", ""},
        {"BOOT = cdrom:\\SLUS_005.94 ;1", "SLUS-00594"},
        {"BOOT = cdrom:\\PSX.EXE;1", ""},
        {"BOOT = cdrom:\\SLUS_;1", ""},
        {"BOOT = cdrom:\\_00594;1", ""},
    };
    for (const auto& Case : Cases) EXPECT_EQ(SerialFromSystemCnf(Case.SystemCnf), Case.Serial) << Case.SystemCnf;
}

TEST(DuckStationCue, PlacesTheFirstDataTrack) {
    // The audio track comes first; the MODE2 track is the one expected.
    const std::optional<TDataTrack> Track = FirstDataTrack(
        "FILE \"a b.bin\" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 MODE2/2352\nINDEX 01 01:02:03\n");
    ASSERT_TRUE(Track);
    EXPECT_EQ(Track->File, "a b.bin");
    // MODE2/2352 puts data after the 24-byte sync, header and subheader.
    EXPECT_EQ(Track->SectorSize, 2352u);
    EXPECT_EQ(Track->DataOffset, 24u);
    // The MSF 01:02:03 is (60 + 2) × 75 + 3 = 4653 sectors.
    EXPECT_EQ(Track->StartSector, (1u * 60 + 2) * 75 + 3);
    EXPECT_FALSE(FirstDataTrack("TRACK 01 MODE1/2352\nINDEX 01 00:00:00\n"));  // no FILE
    // A frame count of 75 is out of range, since frames run 0 to 74, so no track is given.
    EXPECT_FALSE(FirstDataTrack("FILE a.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:75:00\n"));
}

}  // namespace
