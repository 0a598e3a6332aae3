#pragma once

// What the update tests serve: publisher signatures made as kesta-sign-update
// makes them, and small shell programs that answer --version like kesta.

#include <QByteArray>
#include <QString>

#include <span>
#include <string>

#include "update/BuildTarget.h"
#include "update/UpdateDigest.h"
#include "update/UpdateSignature.h"

namespace kesta::testing {

inline QByteArray SignBytes(const UpdateKeyPair& key, const QString& version, const QString& name,
                            const QByteArray& bytes, std::string_view target = RunningBuildTarget()) {
  UpdateDigest digest;
  digest.Add({reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
  const UpdateFacts facts{version.toStdString(), name.toStdString(), std::string(target),
                          static_cast<std::uint64_t>(bytes.size()), digest.FinishHex()};
  return QByteArray::fromStdString(SignUpdate(key.secret_key_hex, facts));
}

// A program that prints answer for --version and otherwise writes marker into
// the file "started" beside itself.
inline QByteArray FakeProgram(const QByteArray& answer, const QByteArray& marker) {
  return "#!/bin/sh\nif [ \"$1\" = --version ]; then echo " + answer + "; exit 0; fi\necho " + marker +
         " > \"$(dirname \"$0\")/started\"\n";
}

}  // namespace kesta::testing
