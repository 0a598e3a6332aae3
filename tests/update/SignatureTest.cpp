#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <filesystem>
#include <span>

#include "core/Error.h"
#include "update/UpdateServer.h"
#include "update/UpdateSignature.h"

namespace kesta {
namespace {

std::span<const unsigned char> Bytes(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

TEST(UpdateSignature, CoversVersionNameAndEveryByte) {
  const UpdateKeyPair key = MakeUpdateKeyPair();
  const UpdateKeyPair other_key = MakeUpdateKeyPair();
  const std::string program = "#!/bin/sh\necho new\n";
  const std::string signature = SignUpdate(key.secret_key_hex, "1.0.1.0", "kesta.exe", Bytes(program));
  EXPECT_EQ(signature.size(), 129u);
  EXPECT_TRUE(VerifyUpdate(key.public_key_hex, "1.0.1.0", "kesta.exe", Bytes(program), signature));

  std::string flipped = program;
  flipped[5] ^= 0x01;
  std::string longer = program + '\n';
  std::string bad_signature = signature;
  bad_signature[0] = bad_signature[0] == '0' ? '1' : '0';
  EXPECT_FALSE(VerifyUpdate(key.public_key_hex, "1.0.1.0", "kesta.exe", Bytes(flipped), signature));
  EXPECT_FALSE(VerifyUpdate(key.public_key_hex, "1.0.1.0", "kesta.exe", Bytes(longer), signature));
  EXPECT_FALSE(VerifyUpdate(key.public_key_hex, "1.0.0.10", "kesta.exe", Bytes(program), signature));
  EXPECT_FALSE(VerifyUpdate(key.public_key_hex, "1.0.1.0", "kesta.bin", Bytes(program), signature));
  EXPECT_FALSE(VerifyUpdate(other_key.public_key_hex, "1.0.1.0", "kesta.exe", Bytes(program), signature));
  EXPECT_FALSE(VerifyUpdate(key.public_key_hex, "1.0.1.0", "kesta.exe", Bytes(program), bad_signature));
  EXPECT_FALSE(VerifyUpdate(key.public_key_hex, "1.0.1.0", "kesta.exe", Bytes(program), signature.substr(0, 64)));
  EXPECT_FALSE(VerifyUpdate(key.public_key_hex, "1.0.1.0", "kesta.exe", Bytes(program), "<html>404</html>"));
  EXPECT_FALSE(VerifyUpdate(key.public_key_hex, "1.0.1.0\nfile=x", "kesta.exe", Bytes(program), signature));
}

TEST(UpdateSignature, HeaderLayout) {
  EXPECT_EQ(UpdateSignedHeader("1.0.1.0", "kesta.exe", 12345),
            "Kesta update signature 1\nversion=1.0.1.0\nfile=kesta.exe\nsize=12345\n");
  EXPECT_THROW(UpdateSignedHeader("1.0\r", "kesta.exe", 1), Error);
  EXPECT_THROW(UpdateSignedHeader("1.0", "", 1), Error);
}

TEST(UpdateSignature, BuiltInKeyIsWellFormed) { EXPECT_TRUE(IsUpdatePublicKey(BuiltInUpdatePublicKey().toStdString())); }

QString ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The publisher's commands of a release, as README shows them.
TEST(SignUpdateTool, KeygenAndSignMakeWhatTheUpdaterAccepts) {
  QTemporaryDir dir;
  const QString tool = QStringLiteral(KESTA_SIGN_UPDATE_TOOL);
  const QString secret = dir.filePath("publisher.key");
  QProcess keygen;
  keygen.start(tool, {"keygen", secret});
  ASSERT_TRUE(keygen.waitForFinished(30000));
  ASSERT_EQ(keygen.exitCode(), 0) << keygen.readAllStandardError().toStdString();
  const std::string public_key = keygen.readAllStandardOutput().trimmed().toStdString();
  EXPECT_TRUE(IsUpdatePublicKey(public_key));
  EXPECT_EQ(std::filesystem::status(secret.toStdString()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  QProcess again;
  again.start(tool, {"keygen", secret});
  ASSERT_TRUE(again.waitForFinished(30000));
  EXPECT_EQ(again.exitCode(), 1) << "an existing key must never be overwritten";

  const QString build = dir.filePath("build 1 #2.exe");
  QFile file(build);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("MZ program bytes");
  file.close();
  QProcess sign;
  sign.start(tool, {"sign", secret, "1.0.1.0", build, "kesta.exe"});
  ASSERT_TRUE(sign.waitForFinished(30000));
  ASSERT_EQ(sign.exitCode(), 0) << sign.readAllStandardError().toStdString();
  const std::string signature = ReadAll(build + ".sig").toStdString();
  EXPECT_TRUE(VerifyUpdate(public_key, "1.0.1.0", "kesta.exe", Bytes("MZ program bytes"), signature));
  EXPECT_FALSE(VerifyUpdate(public_key, "1.0.1.0", "build 1 #2.exe", Bytes("MZ program bytes"), signature));

  QProcess usage;
  usage.start(tool, {"sign", secret});
  ASSERT_TRUE(usage.waitForFinished(30000));
  EXPECT_EQ(usage.exitCode(), 2);
}

}  // namespace
}  // namespace kesta
