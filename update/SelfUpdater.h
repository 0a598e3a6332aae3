#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

namespace kesta {

class HttpClient;

// The self-update: downloads the new program and its ".sig" from the update
// server, checks the publisher's Ed25519 signature over the version offered,
// the file name and the bytes, and puts the program in place with a backup.
// Each update ends with exactly one of DownloadFailed, InstallFailed or Updated.
class SelfUpdater : public QObject {
  Q_OBJECT

public:
  explicit SelfUpdater(HttpClient& http, QObject* parent = nullptr);

  // download_name is DownloadNameFor(the version file's FILE value); program is
  // the running program's full path; public_key_hex the publisher's key.
  // Does nothing while an update is running.
  void Update(const QUrl& base, const QString& version, const QString& download_name, const QString& program,
              const QString& public_key_hex);

  bool Busy() const { return busy_; }

signals:
  // Nothing on disk was touched: a transfer failed or the signature is not valid.
  void DownloadFailed(const QString& reason);
  // Putting the program in place failed; the previous program is under its own name again.
  void InstallFailed(const QString& message);
  // The new program is in place of program.
  void Updated(const QString& version, const QString& program);

private:
  void Install(const QByteArray& bytes, const QByteArray& signature);

  HttpClient& http_;
  bool busy_ = false;
  QString version_;
  QString download_name_;
  QString program_;
  QString public_key_hex_;
};

}  // namespace kesta
