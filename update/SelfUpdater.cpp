#include "update/SelfUpdater.h"

#include <span>

#include "core/Error.h"
#include "update/HttpClient.h"
#include "update/ProgramInstall.h"
#include "update/UpdateServer.h"
#include "update/UpdateSignature.h"

namespace kesta {

SelfUpdater::SelfUpdater(HttpClient& http, QObject* parent) : QObject(parent), http_(http) {}

void SelfUpdater::Update(const QUrl& base, const QString& version, const QString& download_name,
                         const QString& program, const QString& public_key_hex) {
  if (busy_) {
    return;
  }
  busy_ = true;
  version_ = version;
  download_name_ = download_name;
  program_ = program;
  public_key_hex_ = public_key_hex;
  const QUrl file_url = UpdateFileUrl(base, download_name);
  const QUrl signature_url = UpdateFileUrl(base, download_name + QStringLiteral(".sig"));
  http_.Get(file_url, HttpClient::kProgramLimit, this, [this, signature_url](const HttpResult& file) {
    if (!file.ok) {
      busy_ = false;
      emit DownloadFailed(file.error);
      return;
    }
    http_.Get(signature_url, HttpClient::kSignatureLimit, this, [this, bytes = file.body](const HttpResult& signature) {
      if (!signature.ok) {
        busy_ = false;
        emit DownloadFailed(QStringLiteral("Signature: ") + signature.error);
        return;
      }
      Install(bytes, signature.body);
    });
  });
}

void SelfUpdater::Install(const QByteArray& bytes, const QByteArray& signature) {
  busy_ = false;
  const std::span<const unsigned char> data(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                            static_cast<std::size_t>(bytes.size()));
  if (!VerifyUpdate(public_key_hex_.toStdString(), version_.toStdString(), download_name_.toStdString(), data,
                    signature.toStdString())) {
    emit DownloadFailed(QStringLiteral("The signature of %1 for version %2 is not valid").arg(download_name_, version_));
    return;
  }
  try {
    InstallProgram(program_, bytes);
  } catch (const Error& error) {
    emit InstallFailed(QString::fromStdString(error.what()));
    return;
  }
  emit Updated(version_, program_);
}

}  // namespace kesta
