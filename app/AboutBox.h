#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace kesta {

// What the About box shows, as the program's version resource carries it.
struct TVersionInfo {
  QString ProductName;
  QString FileVersion;
  QString LegalNotice;
  QString Comments;
  QString InternalName;
};
// The running program's version information, from the build's version constants.
TVersionInfo ProgramVersionInfo();

// The About box: icon, product name, version, legal notice, comment and the
// terms of use, closed by "OK" (also by Enter and Escape). Shown modally.
class TAboutBox : public QDialog {
  Q_OBJECT
public:
  explicit TAboutBox(QWidget* parent = nullptr);

  // Fills the four labels; the main window does this at start-up.
  void ShowVersionInfo(const TVersionInfo& info);

  QFrame* Panel1;
  QLabel* ProgramIcon;
  QLabel* ProductName;
  QLabel* Version;
  QLabel* Copyright;
  QLabel* Comments;
  QPlainTextEdit* TermsOfUse;
  QPushButton* OKButton;
};

}  // namespace kesta
