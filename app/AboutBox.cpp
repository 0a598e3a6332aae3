/*
 * Builds a dialog of fixed size that shows the program's version details above a read-only text of
 * terms. The constructor creates the widgets, arranges them in a framed panel with a button below,
 * and passes ProgramVersionInfo's record to ShowVersionInfo. Filling the labels has to come before
 * the size is worked out, because the layout's minimum depends on their text.
 */
#include "app/AboutBox.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppIcon.h"
#include "app/AppVersion.h"
#include "settings/ScreenRoom.h"

namespace kesta {
namespace {

// The preferred size in device-independent pixels; the constructor may settle on a smaller or
// larger one.
constexpr int kWidth = 495;
constexpr int kHeight = 417;

const char* const kTermsOfUse =
    "Terms of use\n\n"
    "Kesta is provided \"as is\", without warranty of any kind, express or implied, including but not "
    "limited to the warranties of merchantability, fitness for a particular purpose and non-infringement. "
    "In no event shall the authors be liable for any claim, damages or other liability arising from the "
    "use of the program.\n\n"
    "You may use Kesta free of charge to index movies that you are entitled to use. The frame images, "
    "pages and descriptions it writes belong to you; respect the rights of the owners of the movies you "
    "index before you publish them.\n\n"
    "This is a test version: keep copies of your movies and of anything you cannot afford to lose.";

// The size is set in pixels, so it does not follow the screen's font DPI as a point size would. Qt
// substitutes another family where this one is not installed.
QFont TrebuchetFont(int pixels, bool bold) {
  QFont font("Trebuchet MS");
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

}  // namespace

// The values fill the struct by position. All its fields are strings, so a changed field order
// would still compile and show texts under the wrong labels.
TVersionInfo ProgramVersionInfo() {
  return {kProductName, kFileVersion, kLegalNotice, kComment, kInternalName};
}

// Each widget gets a parent here, so Qt deletes it with the dialog and the pointer members own
// nothing.
TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
  setObjectName("AboutBox");
  setWindowTitle("About");
  setWindowIcon(KestaIcon());

  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  Panel1->setFrameShape(QFrame::StyledPanel);
  Panel1->setFrameShadow(QFrame::Sunken);

  ProgramIcon = new QLabel(Panel1);
  ProgramIcon->setObjectName("ProgramIcon");
  ProgramIcon->setPixmap(KestaIcon().pixmap(32, 32));
  ProgramIcon->setFixedSize(32, 32);

  ProductName = new QLabel(Panel1);
  ProductName->setObjectName("ProductName");
  ProductName->setFont(TrebuchetFont(16, true));
  Version = new QLabel(Panel1);
  Version->setObjectName("Version");
  Version->setFont(TrebuchetFont(16, true));
  Copyright = new QLabel(Panel1);
  Copyright->setObjectName("Copyright");
  Copyright->setWordWrap(true);
  Comments = new QLabel(Panel1);
  Comments->setObjectName("Comments");
  Comments->setFont(TrebuchetFont(13, true));
  Comments->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // This is a copy: the colour takes effect only once the palette is set back on the label.
  QPalette red = Comments->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  Comments->setPalette(red);

  TermsOfUse = new QPlainTextEdit(Panel1);
  TermsOfUse->setObjectName("TermsOfUse");
  TermsOfUse->setReadOnly(true);
  TermsOfUse->setPlainText(kTermsOfUse);

  auto* panel_layout = new QGridLayout(Panel1);
  // The icon spans rows 0 and 1, beside the product name and the version.
  panel_layout->addWidget(ProgramIcon, 0, 0, 2, 1, Qt::AlignTop);
  panel_layout->addWidget(ProductName, 0, 1);
  panel_layout->addWidget(Version, 1, 1);
  panel_layout->addWidget(Copyright, 2, 1);
  panel_layout->addWidget(Comments, 3, 0, 1, 2);
  panel_layout->addWidget(TermsOfUse, 4, 0, 1, 2);
  panel_layout->setColumnStretch(1, 1);
  // Only the row of the terms stretches, so spare height goes to the text.
  panel_layout->setRowStretch(4, 1);

  OKButton = new QPushButton("OK", this);
  OKButton->setObjectName("OKButton");
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Panel1, 1);
  layout->addWidget(OKButton, 0, Qt::AlignHCenter);

  ShowVersionInfo(ProgramVersionInfo());
  // A fixed size, grown only when a large font needs more room, and smaller
  // when the screen is (a small or highly scaled one); the terms then scroll.
  const QSize needed = minimumSizeHint();
  // The order matters: the minimum is applied last and wins over the screen. With room for 400x300
  // and a minimum of 420x350, 495x417 is first cut to 400x300 and then raised to 420x350.
  setFixedSize(QSize(kWidth, kHeight).boundedTo(ScreenRoom(*this)).expandedTo(needed));
}

// InternalName is carried in the record but not displayed.
void TAboutBox::ShowVersionInfo(const TVersionInfo& info) {
  ProductName->setText(info.ProductName);
  Version->setText(info.FileVersion);
  Copyright->setText(info.LegalNotice);
  Comments->setText(info.Comments);
}

}  // namespace kesta
