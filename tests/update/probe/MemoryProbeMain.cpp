// Runs one self-update in a process of its own and reports how it ended and
// the process's peak resident memory, so a test can measure what a large
// download costs, or end the process in the middle of an update.
// Usage: update_memory_probe BASE_URL VERSION NAME PROGRAM PUBLIC_KEY
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QUrl>

#include "update/HttpClient.h"
#include "update/SelfUpdater.h"

namespace {

// VmHWM of /proc/self/status: the most memory the process has held, in KiB.
QString PeakResidentKib() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return QStringLiteral("unknown");
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:")) return QString::fromLatin1(line.mid(6).trimmed().split(' ').first());
  }
  return QStringLiteral("unknown");
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments();
  if (args.size() != 6) {
    QTextStream(stderr) << "usage: update_memory_probe BASE_URL VERSION NAME PROGRAM PUBLIC_KEY\n";
    return 2;
  }
  kesta::HttpClient http;
  kesta::SelfUpdater updater(http);
  auto finish = [](const QString& outcome) {
    QTextStream(stdout) << "outcome: " << outcome << "\npeak_kib: " << PeakResidentKib() << "\n";
    QCoreApplication::exit(0);
  };
  QObject::connect(&updater, &kesta::SelfUpdater::DownloadFailed, [&](const QString& r) { finish("download failed: " + r); });
  QObject::connect(&updater, &kesta::SelfUpdater::Refused, [&](kesta::UpdateRefusal why, const QString& r) {
    finish(QStringLiteral("refused %1: ").arg(int(why)) + r);
  });
  QObject::connect(&updater, &kesta::SelfUpdater::SaveFailed, [&](const QString& r) { finish("save failed: " + r); });
  QObject::connect(&updater, &kesta::SelfUpdater::InstallFailed, [&](const QString& r) { finish("install failed: " + r); });
  QObject::connect(&updater, &kesta::SelfUpdater::Updated, [&] { finish("updated"); });
  updater.Update(QUrl(args[1]), args[2], kesta::VersionFileDownload{args[3], -1, {}}, args[4], args[5]);
  return QCoreApplication::exec();
}
