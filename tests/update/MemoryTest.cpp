#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "TestHttpServer.h"
#include "UpdateFixtures.h"

namespace kesta {
namespace {

using testing::TestHttpServer;

// A 512 MiB update, served from a sparse file, passes through the updater in
// pieces: the updater's process never holds more than 64 MiB. The program is
// all zero bytes, so it is verified and then fails its trial run: nothing is
// installed and its temporary file is gone.
TEST(UpdateMemory, LargeUpdateStaysSmallInMemory) {
#if defined(__SANITIZE_ADDRESS__)
  // AddressSanitizer keeps freed memory in quarantine (256 MiB by default), so
  // the peak says nothing of the updater's own use; plain builds measure it.
  GTEST_SKIP() << "peak memory is not measured under AddressSanitizer";
#endif
  constexpr qint64 kSize = qint64{512} * 1024 * 1024;
  QTemporaryDir served;
  QTemporaryDir installed;
  const QString file = served.filePath("kesta-big");
  {
    QFile sparse(file);
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    ASSERT_TRUE(sparse.resize(kSize));
  }
  const UpdateKeyPair key = MakeUpdateKeyPair();
  std::uint64_t size = 0;
  const std::string digest = Sha512OfFile(file.toStdString(), &size);
  ASSERT_EQ(size, std::uint64_t(kSize));
  const UpdateFacts facts{"1.0.1.0", "kesta-big", std::string(RunningBuildTarget()), size, digest};
  TestHttpServer server;
  server.Set("/kesta/updates/kesta-big", TestHttpServer::Answer{200, {}, TestHttpServer::Behaviour::Normal, {}, file});
  server.Set("/kesta/updates/kesta-big.sig", QByteArray::fromStdString(SignUpdate(key.secret_key_hex, facts)));
  const QString program = installed.filePath("kesta");
  QFile old_program(program);
  ASSERT_TRUE(old_program.open(QIODevice::WriteOnly));
  old_program.write(testing::FakeProgram("1.0.0.9", "old"));
  old_program.close();

  QProcess probe;
  probe.start(QStringLiteral(KESTA_UPDATE_MEMORY_PROBE),
              {server.BaseUrl(), "1.0.1.0", "kesta-big", program, QString::fromStdString(key.public_key_hex)});
  ASSERT_TRUE(probe.waitForStarted(10000));
  // The server runs in this process's event loop while the probe downloads.
  ASSERT_TRUE(QTest::qWaitFor([&] { return probe.state() == QProcess::NotRunning; }, 300000));
  const QString report = QString::fromUtf8(probe.readAllStandardOutput());
  EXPECT_TRUE(report.startsWith("outcome: refused 2")) << report.toStdString();
  const auto peak = QRegularExpression("peak_kib: (\\d+)").match(report);
  ASSERT_TRUE(peak.hasMatch()) << report.toStdString();
  RecordProperty("peak_kib", peak.captured(1).toStdString());
  EXPECT_LT(peak.captured(1).toLongLong(), 64 * 1024) << report.toStdString();
  EXPECT_EQ(QDir(installed.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kesta"});
}

}  // namespace
}  // namespace kesta
