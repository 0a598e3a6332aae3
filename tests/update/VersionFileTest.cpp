/*
 * Pins down how the text of a version file becomes fields, and how version texts are ordered and
 * offered. The first half parses short bodies, starting from fields that hold leftovers, so a case
 * shows both what was read and what was cleared. A refused file still fills fields, so the return
 * value and the fields are checked apart. The last two tests leave the parser and compare plain
 * version texts: first their order, then whether one may replace the other, which takes more than
 * being higher.
 */
#include <gtest/gtest.h>

#include "update/VersionCompare.h"
#include "update/VersionFile.h"

namespace kesta {
namespace {

struct VersionFileCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold letters,
  // digits or underscores.
  const char* name;
  // Decoded with fromUtf8 before parsing, so malformed bytes such as \xC0\xAE reach the parser as
  // replacement characters. In a new row, a hex digit straight after a \x escape would be taken
  // into the escape.
  const char* body;
  bool accepted;
  // Empty when no VERSION line held a usable value. A later good line is still stored after a bad
  // one, though the file stays refused: 9<b>X</b> followed by 9.0 gives "9.0" and false.
  const char* version;  // LatestVersion afterwards (was "old": nothing of an earlier file stays)
  const char* file;     // Download.FileName afterwards (was "old.exe")
  // True once a RELEASENOTES block was closed by ENDTEXT, even an empty one; this tells empty
  // notes that were read from notes that were not.
  bool notes_read;
  QStringList notes;    // ReleaseNotes afterwards (were {"old notes"})
};

// GoogleTest finds this by the argument's namespace, so it must stay beside the struct. Without it
// a failure would show the row as raw bytes.
void PrintTo(const VersionFileCase& c, std::ostream* out) { *out << c.name; }

class VersionFileTest : public ::testing::TestWithParam<VersionFileCase> {};

TEST_P(VersionFileTest, ReadsFields) {
  const VersionFileCase& c = GetParam();
  // Filled with values that no body contains, so a field the parser forgets to reset shows up as a
  // mismatch.
  VersionFileFields fields{QStringLiteral("old"),
                           {QStringLiteral("old.exe"), 99, QString(128, QLatin1Char('a'))},
                           {QStringLiteral("old-linux"), 98, QString(128, QLatin1Char('b'))},
                           {QStringLiteral("old notes")},
                           true};
  // EXPECT, not ASSERT: the field checks below must also run when the result is wrong.
  EXPECT_EQ(ParseVersionFile(QString::fromUtf8(c.body), fields), c.accepted);
  EXPECT_EQ(fields.LatestVersion, QString::fromUtf8(c.version));
  EXPECT_EQ(fields.Download.FileName, QString::fromUtf8(c.file));
  // Bodies without SIZE must end with no size and no digest. Here -1 stands for a size that was
  // not stated, which keeps it apart from 0.
  if (!QString::fromUtf8(c.body).contains(QStringLiteral("SIZE"))) {
    EXPECT_EQ(fields.Download.Size, -1);
    EXPECT_EQ(fields.Download.Sha512Hex, QString());
  }
  // The seeded "old-linux" must be gone. The table's one line for a named system, FILE.other-cpu,
  // carries a refused name.
  EXPECT_EQ(fields.TargetDownload.FileName, QString());
  EXPECT_EQ(fields.ReleaseNotesRead, c.notes_read);
  EXPECT_EQ(fields.ReleaseNotes, c.notes);
}

// Must equal the notes ReadsFields starts with: rows use it to say that the notes were left
// untouched.
const QStringList kOld = {QStringLiteral("old notes")};

// Keys match in any case but are not trimmed: "VERSION =4.0" is passed over and the version stays
// 3.0. Values are trimmed, and TEXT=RELEASENOTES=x still opens the notes because the value is cut
// at the second equals sign, whereas VERSION=5.0=junk is refused. A second ENDTEXT with nothing
// collected since the first replaces the notes with an empty list.
INSTANTIATE_TEST_SUITE_P(
    Files, VersionFileTest,
    ::testing::Values(
        VersionFileCase{"Typical", "VERSION=1.0.1.0\r\nFILE=kesta-1.0.1.0.exe\r\nTEXT=RELEASENOTES\r\nFaster.\r\n\r\n"
                        "Fixed X=1.\r\nENDTEXT\r\n",
                        true, "1.0.1.0", "kesta-1.0.1.0.exe", true, {"Faster.", "", "Fixed X=1."}},
        VersionFileCase{"OnlyVersion", "VERSION=1.0.1.0\n", false, "1.0.1.0", "", false, kOld},
        VersionFileCase{"TwoVersionsNoBlock", "VERSION=1.0.1.0\nVERSION=1.0.2.0\n", true, "1.0.2.0", "", false,
                        kOld},
        VersionFileCase{"OtherBlockKeepsNotes", "VERSION=2.0\nTEXT=CHANGES\nsomething\nENDTEXT\n", true, "2.0",
                        "", false, kOld},
        VersionFileCase{"CarriageReturnsOnly", "VERSION=1.0.1.0\rTEXT=ReleaseNotes\rline one\rline two\rENDTEXT", true,
                        "1.0.1.0", "", true, {"line one", "line two"}},
        VersionFileCase{"KeysUpperCasedNotTrimmed", "version=3.0\nVERSION =4.0\nFile=new.exe\nTEXT=x\n", true, "3.0",
                        "new.exe", false, kOld},
        VersionFileCase{"ValueTrimmedAndCutAtSecondEquals", "VERSION=\t 5.0 \x01\nTEXT=RELEASENOTES=x\nENDTEXT", true,
                        "5.0", "", true, {}},
        // A version the publisher could not have signed makes the whole file invalid.
        VersionFileCase{"VersionWithSecondEquals", "VERSION=5.0=junk\nTEXT=RELEASENOTES\nENDTEXT", false, "",
                        "", true, {}},
        VersionFileCase{"VersionWithMarkup", "VERSION=9<b>X</b>\nVERSION=9.0\n", false, "9.0", "", false, kOld},
        VersionFileCase{"VersionWithBlank", "VERSION=1.0 beta\nTEXT=x\n", false, "", "", false, kOld},
        VersionFileCase{"EmptyVersion", "VERSION=\nTEXT=x\n", false, "", "", false, kOld},
        VersionFileCase{"VersionLettersDashPlus", "VERSION=2.0-rc1+b7\nTEXT=x\n", true, "2.0-rc1+b7", "", false,
                        kOld},
        VersionFileCase{"EndTextWithNothingCollectedEmptiesNotes",
                        "VERSION=6.0\nTEXT=RELEASENOTES\nkept\nENDTEXT\nafter\nENDTEXT\n", true, "6.0", "", true,
                        {}},
        VersionFileCase{"VersionInsideBlockCollectedAndTaken", "TEXT=RELEASENOTES\nVERSION=7.0\nENDTEXT\n", true, "7.0",
                        "", true, {"VERSION=7.0"}},
        // The file to download stays below the base address.
        VersionFileCase{"PlainFileName", "VERSION=7.0\nFILE=Kesta_7.0-linux.x86\nTEXT=x\n", true, "7.0",
                        "Kesta_7.0-linux.x86", false, kOld},
        VersionFileCase{"FileWithBlank", "VERSION=7.0\nFILE=kesta 7.0.exe\nTEXT=x\n", false, "7.0", "", false, kOld},
        VersionFileCase{"FileWithPercent", "VERSION=7.0\nFILE=kesta100%.exe\nTEXT=x\n", false, "7.0", "", false,
                        kOld},
        VersionFileCase{"FileWithMarkup", "VERSION=7.0\nFILE=<h1><u>VERIFIED BY YOUR BANK<br>kesta\nTEXT=x\n", false,
                        "7.0", "", false, kOld},
        VersionFileCase{"FileHidden", "VERSION=7.0\nFILE=.kesta\nTEXT=x\n", false, "7.0", "", false, kOld},
        VersionFileCase{"FileOverlongUtf8Dots", "VERSION=7.0\nFILE=\xC0\xAE\xC0\xAE\nTEXT=x\n", false, "7.0", "",
                        false, kOld},
        VersionFileCase{"FileFullWidthDots", "VERSION=7.0\nFILE=\xEF\xBC\x8E\xEF\xBC\x8E\nTEXT=x\n", false, "7.0", "",
                        false, kOld},
        VersionFileCase{"FileNonAsciiLetter", "VERSION=7.0\nFILE=k\xC3\xA9sta\nTEXT=x\n", false, "7.0", "", false,
                        kOld},
        VersionFileCase{"FileUpTwoFolders", "VERSION=7.0\nFILE=../../x\nTEXT=x\n", false, "7.0", "", false,
                        kOld},
        VersionFileCase{"FileInAFolder", "VERSION=7.0\nFILE=sub/kesta\nTEXT=x\n", false, "7.0", "", false, kOld},
        VersionFileCase{"FileWithBackslash", "VERSION=7.0\nFILE=..\\kesta.exe\nTEXT=x\n", false, "7.0", "",
                        false, kOld},
        VersionFileCase{"FileDotDot", "VERSION=7.0\nFILE=..\nTEXT=x\n", false, "7.0", "", false, kOld},
        VersionFileCase{"FileEscapedDots", "VERSION=7.0\nFILE=%2e%2E\nTEXT=x\n", false, "7.0", "", false, kOld},
        VersionFileCase{"FileEscapedSlash", "VERSION=7.0\nFILE=a%2Fb\nTEXT=x\n", false, "7.0", "", false, kOld},
        VersionFileCase{"FileEscapedTwice", "VERSION=7.0\nFILE=%252e%252e%255cx\nTEXT=x\n", false, "7.0", "",
                        false, kOld},
        VersionFileCase{"FileEscapedEscapes", "VERSION=7.0\nFILE=%%32%65%%32%65\nTEXT=x\n", false, "7.0", "", false,
                        kOld},
        // Release parts are numbers: one with a letter would compare as text.
        VersionFileCase{"VersionPartWithLetter", "VERSION=1.0.0.10a\nTEXT=x\n", false, "", "", false, kOld},
        VersionFileCase{"VersionLetterFirst", "VERSION=v1.0.1.0\nTEXT=x\n", false, "", "", false, kOld},
        VersionFileCase{"VersionEmptyPart", "VERSION=1..0\nTEXT=x\n", false, "", "", false, kOld},
        VersionFileCase{"VersionEmptyPreRelease", "VERSION=1.0-\nTEXT=x\n", false, "", "", false, kOld},
        VersionFileCase{"VersionPreReleaseDots", "VERSION=1.0.1.0-rc.2\nTEXT=x\n", true, "1.0.1.0-rc.2", "", false,
                        kOld},
        VersionFileCase{"OtherSystemsFileToo", "VERSION=7.0\nFILE=k\nFILE.other-cpu=../k\nTEXT=x\n", false, "7.0",
                        "k", false, kOld},
        VersionFileCase{"ErrorPage", "<html><body>404 Not Found</body></html>", false, "", "", false, kOld},
        VersionFileCase{"Empty", "", false, "", "", false, kOld}),
    [](const auto& info) { return std::string(info.param.name); });

// One file serves several systems: each build takes the FILE.<target> line of its own.
TEST(VersionFile, FileOfThisSystem) {
  // The lower-case key and the blanks around kesta-linux are deliberate: both must be accepted.
  const QString body = QStringLiteral(
      "VERSION=1.0.1.0\nFILE=kesta\nfile.windows-x86_64=kesta.exe\nFILE.linux-x86_64= kesta-linux \nTEXT=x\n");
  VersionFileFields linux_fields;
  ASSERT_TRUE(ParseVersionFile(body, linux_fields, "linux-x86_64"));
  EXPECT_EQ(linux_fields.Download.FileName, "kesta");
  EXPECT_EQ(linux_fields.TargetDownload.FileName, "kesta-linux");
  VersionFileFields windows_fields;
  ASSERT_TRUE(ParseVersionFile(body, windows_fields, "windows-x86_64"));
  EXPECT_EQ(windows_fields.TargetDownload.FileName, "kesta.exe");
  VersionFileFields other_fields;
  ASSERT_TRUE(ParseVersionFile(body, other_fields, "linux-aarch64"));
  // With no line for this system the target's entry stays empty; the parser does not copy the
  // plain FILE into it.
  EXPECT_EQ(other_fields.TargetDownload.FileName, "");
  EXPECT_EQ(other_fields.Download.FileName, "kesta");
}

// SIZE and SHA512 state the signed size and digest of the FILE beside them,
// per system like FILE; a value that is not one makes the file invalid.
TEST(VersionFile, SizeAndDigestOfTheDownload) {
  // 128 hex digits are the 512 bits of a SHA-512 digest, at four bits a digit.
  const QString digest(128, QLatin1Char('c'));
  const QString head = QStringLiteral("VERSION=1.0.1.0\nTEXT=x\nFILE=kesta\n");
  VersionFileFields fields;
  // The digest goes in upper-case and must come out lower-case, so later comparisons see one
  // spelling.
  ASSERT_TRUE(ParseVersionFile(head + "SIZE=1234\nSHA512=" + digest.toUpper() + "\nFILE.linux-x86_64=kesta-linux\n"
                                   "size.linux-x86_64=77\nSHA512.windows-x86_64=" + QString(128, QLatin1Char('d')) + "\n",
                               fields, "linux-x86_64"));
  EXPECT_EQ(fields.Download.Size, 1234);
  EXPECT_EQ(fields.Download.Sha512Hex, digest);
  EXPECT_EQ(fields.TargetDownload.FileName, "kesta-linux");
  EXPECT_EQ(fields.TargetDownload.Size, 77);
  // The digest given for windows-x86_64 is well formed, so the file passes, but it must not end up
  // with the linux entry.
  EXPECT_EQ(fields.TargetDownload.Sha512Hex, QString());
  // Lines for other-cpu are checked although this build does not use them. The sixteen-digit size
  // would fit in 64 bits, so its refusal comes from a tighter bound than overflow.
  for (const char* line : {"SIZE=", "SIZE=12a", "SIZE=-1", "SIZE=1234567890123456", "SIZE.other-cpu=x", "SHA512=abc",
                           "SHA512.other-cpu=zz"}) {
    EXPECT_FALSE(ParseVersionFile(head + line + "\n", fields, "linux-x86_64")) << line;
  }
}

struct VersionOrderCase {
  const char* a;
  const char* b;
  // Exactly 1, 0 or -1 for a above, equal to or below b; the test compares the value, not just its
  // sign.
  int order;
};

TEST(CompareVersions, OrdersAsSemanticVersions) {
  const VersionOrderCase cases[] = {
      {"1.0.0.10", "1.0.0.9", 1},  {"1.0.1.0", "1.0.0.9", 1},
      {"1.0.0.9", "1.0.0.9", 0},   {"1.0.0.8", "1.0.0.9", -1},
      {"1.0", "1.0.0.0", 0},       {"1.0.0.1", "1.0", 1},
      {"1.0.0.010", "1.0.0.10", 0}, {"1.99999999999999999999999", "1.100", 1},
      {"2", "1.9.9.9", 1},         {"1.0.0.9b", "1.0.0.9", 1},
      {"1.0.beta", "1.0.0", 1},    {"", "0.0", 0},
      // A pre-release is below its release and above the release before.
      {"1.0.0.9-beta", "1.0.0.9", -1}, {"1.0.0.9-beta", "1.0.0.8", 1},
      {"1.0.0.9-", "1.0.0.9", -1},    {"1.0.0.10-alpha", "1.0.0.9", 1},
      // Pre-release identifiers: numbers as numbers, below texts; more identifiers are above.
      {"1.0-alpha", "1.0-beta", -1},  {"1.0-rc.2", "1.0-rc.10", -1},
      {"1.0-rc.1", "1.0-rc.a", -1},   {"1.0-alpha", "1.0-alpha.1", -1},
      {"1.0-2", "1.0-10", -1},        {"1.0-alpha.beta", "1.0-alpha.1", 1},
      // Build data plays no part.
      {"1.0.1.0+b7", "1.0.1.0", 0},   {"2.0-rc1+b7", "2.0-rc1+b9", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareVersions(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), c.order) << c.a << " vs " << c.b;
    // The swapped call must give the opposite sign, so the table needs each pair in one direction.
    EXPECT_EQ(CompareVersions(QString::fromUtf8(c.b), QString::fromUtf8(c.a)), -c.order) << c.b << " vs " << c.a;
  }
}

// A pre-release is offered only to a pre-release: a signed pre-release of
// the running version can never come back as an update.
TEST(CompareVersions, OffersPreReleasesOnlyToPreReleases) {
  const struct {
    const char* latest;
    const char* running;
    bool offered;
  } cases[] = {
      {"1.0.1.0", "1.0.0.9", true},            {"1.0.0.9", "1.0.0.9", false},
      {"1.0.0.9-beta", "1.0.0.9", false},      {"1.0.1.0-beta", "1.0.0.9", false},
      {"1.0.1.0-beta", "1.0.1.0-alpha", true}, {"1.0.1.0", "1.0.1.0-beta", true},
      {"1.0.1.0-beta", "1.0.1.0-beta", false}, {"1.0.1.0+b2", "1.0.1.0", false},
  };
  for (const auto& c : cases) {
    // The order of arguments matters: the candidate comes first, the running version second.
    EXPECT_EQ(IsOfferedUpdate(c.latest, c.running), c.offered) << c.latest << " to " << c.running;
  }
}

}  // namespace
}  // namespace kesta
