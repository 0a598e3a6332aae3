/*
 * Checks how the facts of an update (version, file name, target, size, SHA-512) are signed and
 * verified, first through the library calls and then through the publisher's command-line tool.
 * Most cases start from valid facts, change one thing and compare the verdict or the thrown error.
 * The tool test runs keygen before sign, since signing needs the secret key file, then feeds the
 * .sig file to VerifyUpdate and the printed lines to ParseVersionFile.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <filesystem>

#include "UpdateFixtures.h"
#include "core/Error.h"
#include "update/UpdateServer.h"
#include "update/VersionFile.h"

namespace kesta {
namespace {

const std::string kDigestA(128, 'a');
const std::string kDigestB(128, 'b');

UpdateFacts Facts() { return {"1.0.1.0", "kesta", "linux-x86_64", 12345, kDigestA}; }

// Pins the text byte by byte: a header line, then five name=value lines, each ended by a line
// feed, the last one too. With another order, name or ending, signatures made over the old text
// would no longer verify.
TEST(UpdateSignature, MessageLayout) {
  EXPECT_EQ(UpdateSignedMessage(Facts()),
            "Kesta update signature 2\nversion=1.0.1.0\nfile=kesta\ntarget=linux-x86_64\nsize=12345\nsha512=" +
                kDigestA + "\n");
}

// Every fact the publisher signed must match, or the update is refused; a
// valid signature for another system is told apart from a forged one.
TEST(UpdateSignature, BindsEveryFact) {
  const UpdateKeyPair key = MakeUpdateKeyPair();
  const std::string signature = SignUpdate(key.secret_key_hex, Facts());
  // "target=" has 7 characters, "linux-x86_64" 12 and the line feed 1, hence 20. The offsets used
  // further down rest on this length.
  EXPECT_EQ(signature.substr(0, 20), "target=linux-x86_64\n");
  EXPECT_EQ(VerifyUpdate(key.public_key_hex, Facts(), signature), UpdateVerdict::Valid);

  // Captureless lambdas convert to function pointers, so a row can carry its own change. The
  // version that cannot be signed has to come back as a verdict here, while SignUpdate in the next
  // test throws for it.
  const struct {
    const char* name;
    void (*change)(UpdateFacts&);
    UpdateVerdict verdict;
  } cases[] = {
      {"other bytes", [](UpdateFacts& f) { f.sha512_hex = kDigestB; }, UpdateVerdict::NotVerified},
      {"other size", [](UpdateFacts& f) { f.size += 1; }, UpdateVerdict::NotVerified},
      {"older version", [](UpdateFacts& f) { f.version = "1.0.0.10"; }, UpdateVerdict::NotVerified},
      {"other name", [](UpdateFacts& f) { f.file_name = "kesta.exe"; }, UpdateVerdict::NotVerified},
      {"running on windows", [](UpdateFacts& f) { f.target = "windows-x86_64"; }, UpdateVerdict::OtherSystem},
      {"version that cannot be signed", [](UpdateFacts& f) { f.version = "9<b>X</b>"; }, UpdateVerdict::NotVerified},
  };
  for (const auto& c : cases) {
    UpdateFacts facts = Facts();
    c.change(facts);
    EXPECT_EQ(VerifyUpdate(key.public_key_hex, facts, signature), c.verdict) << c.name;
  }

  // Changes the last digit of the named target from 4 to 5 and keeps the length. The verdict must
  // be NotVerified and not OtherSystem: a target line that the signature does not bear out proves
  // nothing about another system.
  std::string retargeted = signature;
  retargeted.replace(0, 19, "target=linux-x86_65");
  std::string flipped = signature;
  // Index 30 lies past the 20-character target line, so this hits the signature proper; choosing
  // between '0' and '1' makes sure the character really changes.
  flipped[30] = flipped[30] == '0' ? '1' : '0';
  const std::string other_key_signature = SignUpdate(MakeUpdateKeyPair().secret_key_hex, Facts());
  const std::string hex_only = signature.substr(20);
  for (const std::string& bad : {retargeted, flipped, other_key_signature, hex_only, signature.substr(0, 80),
                                 std::string("<html>404</html>"), std::string()}) {
    EXPECT_EQ(VerifyUpdate(key.public_key_hex, Facts(), bad), UpdateVerdict::NotVerified) << bad;
  }
  EXPECT_EQ(VerifyUpdate("not a key", Facts(), signature), UpdateVerdict::NotVerified);
}

// SignUpdate must refuse facts whose text could blur the line format. For example, the name
// "kesta\nsize=1" would put a second size line into the message laid out above.
TEST(UpdateSignature, RefusesFactsThatCannotBeSigned) {
  const UpdateKeyPair key = MakeUpdateKeyPair();
  const struct {
    const char* name;
    void (*change)(UpdateFacts&);
  } cases[] = {
      {"second =", [](UpdateFacts& f) { f.version = "1.0=2"; }},
      {"markup", [](UpdateFacts& f) { f.version = "9<b>X</b>"; }},
      {"blank", [](UpdateFacts& f) { f.version = "1.0 beta"; }},
      {"empty version", [](UpdateFacts& f) { f.version = ""; }},
      {"letter in a release part", [](UpdateFacts& f) { f.version = "1.0.0.10a"; }},
      {"letters only", [](UpdateFacts& f) { f.version = "A"; }},
      {"line break in name", [](UpdateFacts& f) { f.file_name = "kesta\nsize=1"; }},
      {"empty name", [](UpdateFacts& f) { f.file_name = ""; }},
      {"name with a blank", [](UpdateFacts& f) { f.file_name = "kesta 1"; }},
      {"name outside the base", [](UpdateFacts& f) { f.file_name = "../kesta"; }},
      {"upper-case target", [](UpdateFacts& f) { f.target = "Linux-x86_64"; }},
      {"short digest", [](UpdateFacts& f) { f.sha512_hex = "abc"; }},
  };
  for (const auto& c : cases) {
    UpdateFacts facts = Facts();
    c.change(facts);
    EXPECT_THROW(SignUpdate(key.secret_key_hex, facts), Error) << c.name;
  }
  for (const char* version : {"1.0.1.0", "2.0-rc1", "1.0+build.7", "7", "1.0.1.0-rc.2+b-7"}) {
    EXPECT_TRUE(IsValidUpdateVersion(version)) << version;
  }
}

TEST(UpdateSignature, DigestOfAFileMatchesTheDigestOfItsPieces) {
  QTemporaryDir dir;
  QFile file(dir.filePath("program"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // 204807 bytes are 1600 SHA-512 blocks of 128 bytes and 7 more, and the split at 100 falls
  // inside a block, so partial blocks are carried over. The one differing byte set below makes the
  // order of the pieces matter.
  QByteArray bytes(200 * 1024 + 7, 'x');
  bytes[5] = 'y';
  file.write(bytes);
  file.close();
  UpdateDigest pieces;
  pieces.Add({reinterpret_cast<const unsigned char*>(bytes.constData()), 100});
  pieces.Add({reinterpret_cast<const unsigned char*>(bytes.constData()) + 100, std::size_t(bytes.size() - 100)});
  std::uint64_t size = 0;
  EXPECT_EQ(Sha512OfFile(file.fileName().toStdString(), &size), pieces.FinishHex());
  EXPECT_EQ(size, std::uint64_t(bytes.size()));
  // SHA-512 of "abc" (FIPS 180-2, appendix C).
  UpdateDigest abc;
  abc.Add({reinterpret_cast<const unsigned char*>("abc"), 3});
  EXPECT_EQ(abc.FinishHex(),
            "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
            "454d4423643ce80e2a9ac94fa54ca49f");
}

// Looks at the form only; whether a matching secret key exists is not tested here.
TEST(UpdateSignature, BuiltInKeyIsWellFormed) { EXPECT_TRUE(IsUpdatePublicKey(BuiltInUpdatePublicKey().toStdString())); }

QString ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Waits up to 30 seconds and returns the exit code. If asked for, output gets standard output
// followed by standard error, which need not be the order they were written in.
int RunTool(const QStringList& arguments, QByteArray* output = nullptr) {
  QProcess tool;
  tool.start(QStringLiteral(KESTA_SIGN_UPDATE_TOOL), arguments);
  EXPECT_TRUE(tool.waitForFinished(30000));
  if (output != nullptr) *output = tool.readAllStandardOutput() + tool.readAllStandardError();
  return tool.exitCode();
}

// The publisher's commands of a release, as README shows them.
TEST(SignUpdateTool, KeygenAndSignMakeWhatTheUpdaterAccepts) {
  QTemporaryDir dir;
  const QString secret = dir.filePath("publisher.key");
  QByteArray output;
  ASSERT_EQ(RunTool({"keygen", secret}, &output), 0) << output.toStdString();
  const std::string public_key = output.trimmed().toStdString();
  EXPECT_TRUE(IsUpdatePublicKey(public_key));
  EXPECT_EQ(std::filesystem::status(secret.toStdString()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  EXPECT_EQ(RunTool({"keygen", secret}), 1) << "an existing key must never be overwritten";

  // The local name may hold blanks and '#', because the last argument of sign gives the name it is
  // served under. The call near the end leaves that argument out and is refused.
  const QString build = dir.filePath("build 1 #2.exe");
  QFile file(build);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("MZ program bytes");
  file.close();
  UpdateFacts facts{"1.0.1.0", "kesta.exe", "windows-x86_64", 16,
                    Sha512OfFile(build.toStdString())};

  ASSERT_EQ(RunTool({"sign", "--target", "windows-x86_64", secret, "1.0.1.0", build, "kesta.exe"}, &output), 0)
      << output.toStdString();
  const std::string for_windows = ReadAll(build + ".sig").toStdString();
  EXPECT_EQ(VerifyUpdate(public_key, facts, for_windows), UpdateVerdict::Valid);
  // It prints the version file's lines for the release, which read back as its facts.
  const QByteArray lines = output.mid(output.indexOf("FILE."));
  EXPECT_EQ(lines, "FILE.windows-x86_64=kesta.exe\nSIZE.windows-x86_64=16\nSHA512.windows-x86_64=" +
                       QByteArray::fromStdString(facts.sha512_hex) + "\n");
  VersionFileFields fields;
  ASSERT_TRUE(ParseVersionFile("VERSION=1.0.1.0\nTEXT=x\n" + QString::fromLatin1(lines), fields, "windows-x86_64"));
  EXPECT_EQ(fields.TargetDownload.Size, 16);
  EXPECT_EQ(fields.TargetDownload.Sha512Hex.toStdString(), facts.sha512_hex);

  // Without --target the tool signs for its own system.
  ASSERT_EQ(RunTool({"sign", secret, "1.0.1.0", build, "kesta.exe"}), 0);
  // The second run has replaced the first .sig, so it is read again. The OtherSystem verdict needs
  // a test system other than windows-x86_64, the target still in facts.
  const std::string for_here = ReadAll(build + ".sig").toStdString();
  EXPECT_EQ(VerifyUpdate(public_key, facts, for_here), UpdateVerdict::OtherSystem);
  facts.target = RunningBuildTarget();
  EXPECT_EQ(VerifyUpdate(public_key, facts, for_here), UpdateVerdict::Valid);

  // Cleared first, so that a .sig found later could only come from a run that should have refused.
  ASSERT_TRUE(QFile::remove(build + ".sig"));
  for (const QString& version : {QStringLiteral("9<b>X</b>"), QStringLiteral("1.0=2")}) {
    EXPECT_EQ(RunTool({"sign", secret, version, build}, &output), 1) << version.toStdString();
    EXPECT_TRUE(output.contains("letters, digits")) << output.toStdString();
    EXPECT_FALSE(QFile::exists(build + ".sig"));
  }
  // The name it is served under must be one the updater takes.
  EXPECT_EQ(RunTool({"sign", secret, "1.0.1.0", build}, &output), 1);
  EXPECT_TRUE(output.contains("ASCII letters")) << output.toStdString();
  EXPECT_FALSE(QFile::exists(build + ".sig"));
  // Exit code 2 stands for missing arguments, here version and build or the build alone, as
  // against 1 for values that are refused.
  EXPECT_EQ(RunTool({"sign", secret}), 2);
  EXPECT_EQ(RunTool({"sign", "--target", "linux-x86_64", secret, "1.0"}), 2);
}

}  // namespace
}  // namespace kesta
