#pragma once

#include <QString>

namespace kesta {

// The texts the update group, its hints and the self-update show. "\n" is a line break.
inline const QString kUpToDateText = QStringLiteral("You are up to date.\nHave fun using Kesta.");
inline const QString kDownloadingText = QStringLiteral("Downloading - ");  // followed by DownloadName
inline const QString kRetrievingText = QStringLiteral("Retrieving update info...");
inline const QString kCheckFailedText = QStringLiteral("Update Info not accessible\nPlease check your firewall settings");
inline const QString kInvalidUpdateFileText = QStringLiteral("Invalid Update File");
inline const QString kDownloadFailedText = QStringLiteral("Server Busy!\nPlease try later!");
inline const QString kSaveFailedFormat = QStringLiteral("The update could not be saved:\n%1");  // the system's reason
// Why a program that arrived whole was not installed; each stands beside "Retry".
inline const QString kNotVerifiedText = QStringLiteral("The update could not be verified and was not installed.");
inline const QString kOtherSystemText = QStringLiteral("The update is for another system and was not installed.");
inline const QString kProgramCheckFailedText =
    QStringLiteral("The new program did not start correctly and was not installed.");
inline const QString kNotSetUpText = QStringLiteral("Updates are not set up for this build");
inline const QString kCancelText = QStringLiteral("Cancel");
inline const QString kCheckCancelledText = QStringLiteral("The update check was cancelled.");
inline const QString kPreviousRestoredText =
    QStringLiteral("The previous program was put back in place. Please restart Kesta.");
inline const QString kUpdateToFormat = QStringLiteral("Update to v%1");
inline const QString kNewVersionHintTitle = QStringLiteral("New Version");
inline const QString kNewVersionHintText = QStringLiteral(
    "There are new updates.\nClick this button to download a new version.\nIf you don't want to receive update "
    "information anymore\njust disable \"Check for Updates\"");
// A package-managed program's note and its news of a newer version.
inline const QString kPackageUpdatesText = QStringLiteral("Updates come from your package manager.");
inline const QString kPackageNewVersionFormat = QStringLiteral("Version %1 is available.");
inline const QString kUpdatedFormat =
    QStringLiteral("Your application was updated to version %1\n\nPress OK to start the brand New Kesta");

}  // namespace kesta
