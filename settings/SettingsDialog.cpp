#include "settings/SettingsDialog.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QGridLayout>

#include <variant>

#include "core/ContactSheet.h"
#include "core/Convert.h"
#include "core/Error.h"
#include "core/Globals.h"
#include "core/SettingKeys.h"
#include "media/FileSource.h"
#include "settings/ColorButton.h"
#include "settings/FormStorage.h"
#include "settings/HandlerErrors.h"
#include "settings/ResolutionTemplates.h"
#include "settings/ScreenRoom.h"
#include "settings/WatermarkSample.h"
#include "settings/WheelGuard.h"
#include "settings/WindowsColor.h"

namespace kesta {
namespace {

constexpr int kMinimumWidth = 455;
constexpr int kMinimumHeight = 527;
constexpr int kMargin = 4;
constexpr int kQueuedHintTime = 15000;

// The stored properties, in the order they are written and read back: a
// setting's control, whose property follows from the key's form, or another
// property of the dialog.
using StoredProperty = std::variant<SettingId, const char*>;
using S = SettingId;
constexpr StoredProperty kStoredProperties[] = {
    S::AvoidIndexingStartEnd, S::CheckForUpdates, S::IndexEveryCount, S::IndexEveryUnit, S::Renderer,
    S::CloseOnTray, S::FrameHeight, S::Avoidance, "lblWatermarkSample.Font", S::FrameWidth,
    "cbResolutionTemplates.Text", S::OutputQuality, S::Watermark, S::ActivateWatermark, S::WatermarkPosition,
    S::FileType, S::RowsPerPage, S::PageBackColor, S::ThumbnailSizeType, S::ThumbSize, S::ThumbWidth,
    S::Resampler, S::PicturesPerRow, "pages.ActivePage", S::IndexLocation, S::FrameCounterWatermark,
    S::Description, S::PickRandom, "memReleaseNotes.Lines", "gbReleaseNotes.Visible", "pages.Tag", S::Collage,
    S::SkipBlankFrames, S::CollageHeader, S::QuickLook, S::LeaveOutBlankFrames, S::CollageTimes};

QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The name under which the form storage keeps a stored property.
QString PropertyName(const QWidget& dialog, const StoredProperty& property) {
  if (const auto* other = std::get_if<const char*>(&property)) return QString::fromLatin1(*other);
  const SettingKey& key = KeyOf(std::get<SettingId>(property));
  const QString control = Text(key.Control);
  switch (key.Form) {
    case ValueForm::CheckBox:
      return control + ".Checked";
    case ValueForm::Colour:
      return control + ".SelectedColor";
    case ValueForm::ListBox:
      return control + ".Text";
    case ValueForm::Edit:
      break;
  }
  const bool memo = dialog.findChild<QPlainTextEdit*>(control) != nullptr;
  return control + (memo ? ".Lines" : ".Text");
}

QStringList StoredPropertyNames(const QWidget& dialog) {
  QStringList names;
  for (const StoredProperty& property : kStoredProperties) names << PropertyName(dialog, property);
  return names;
}

}  // namespace

TfrmSettings::TfrmSettings(QWidget* parent) : QDialog(parent) {
  setObjectName("frmSettings");
  setWindowTitle("Settings");
  resize(kMinimumWidth, kMinimumHeight);
  setSizeGripEnabled(true);

  pages = new QTabWidget(this);
  pages->setObjectName("pages");
  TabSheet2 = new QWidget(pages);
  TabSheet2->setObjectName("TabSheet2");
  TabSheet1 = new QWidget(pages);
  TabSheet1->setObjectName("TabSheet1");
  TabSheet3 = new QWidget(pages);
  TabSheet3->setObjectName("TabSheet3");
  // The sheet's layout holds the pages at 455 x 527 at least, and larger when a
  // big font needs more room (an explicit minimum size would let it squeeze
  // controls). The sheet scrolls when the screen is smaller than that (a small
  // screen, a large scale), so the dialog never reaches beyond the screen.
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
  scroller_ = new QScrollArea(this);
  scroller_->setObjectName("scrollPages");
  scroller_->setFrameShape(QFrame::NoFrame);
  scroller_->setWidgetResizable(true);
  auto* sheet = new QWidget;
  auto* sheet_layout = new QGridLayout(sheet);
  sheet_layout->setContentsMargins(0, 0, 0, 0);
  sheet_layout->addWidget(pages, 0, 0);
  sheet_layout->setColumnMinimumWidth(0, kMinimumWidth - 2 * kMargin);
  sheet_layout->setRowMinimumHeight(0, kMinimumHeight - 2 * kMargin);
  scroller_->setWidget(sheet);
  sheet->installEventFilter(this);
  layout->addWidget(scroller_, 0, 0);

  BuildIndexingPage();
  BuildOutputPage();
  BuildOtherPage();
  BuddyLabels();
  pages->addTab(TabSheet2, "Indexing");
  pages->addTab(TabSheet1, "Output");
  pages->addTab(TabSheet3, "Other");
  pages->setCurrentWidget(TabSheet1);
  pages->setProperty("Tag", pages->currentIndex());

  balloon = new TBalloonHint(this);
  FontDialog = new QFontDialog(this);
  FontDialog->setObjectName("FontDialog");

  FillControlsFromSettingKeys();
  FormCreate();
  ConnectHandlers();
  SetUpdateTarget(DefaultUpdateTarget());
  KeepEnterAwayFromButtons();
  form_storage_ = std::make_unique<TFormStorage>(*this, "Settings", StoredPropertyNames(*this));
  FitToScreen();  // sets the minimum size now, before a restored placement is clamped to it
}

void TfrmSettings::FitToScreen() {
  const QSize room = ScreenRoom(*this);
  scroller_->widget()->layout()->activate();
  QSize needed = scroller_->widget()->minimumSizeHint() + QSize(2 * kMargin, 2 * kMargin);
  // A sheet taller than the room scrolls up and down, and its scroll bar takes width of its own.
  if (needed.height() > room.height()) needed.rwidth() += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller_);
  setMinimumSize(needed.boundedTo(room));
  resize(size().expandedTo(minimumSize()).boundedTo(room.expandedTo(minimumSize())));
}

TfrmSettings::~TfrmSettings() {
  // The values are written again at program end, as on every close.
  form_storage_->Save();
}

void TfrmSettings::FillControlsFromSettingKeys() {
  for (const SettingKey& key : SettingKeys()) {
    QWidget* control = findChild<QWidget*>(Text(key.Control));
    switch (key.Form) {
      case ValueForm::CheckBox:
        qobject_cast<QCheckBox*>(control)->setChecked(key.Default == "1");
        break;
      case ValueForm::ListBox: {
        auto* list = qobject_cast<QComboBox*>(control);
        // Each item carries its place in the key's list: that place is the stored
        // value, also once the items not offered are taken out.
        for (std::size_t i = 0; i < key.Items.size(); ++i) list->addItem(Text(key.Items[i]), static_cast<int>(i));
        list->setCurrentIndex(StrToInt(key.Default));
        break;
      }
      case ValueForm::Edit:
        if (auto* edit = qobject_cast<QLineEdit*>(control)) {
          edit->setText(Text(key.Default));
        } else {
          qobject_cast<QPlainTextEdit*>(control)->setPlainText(Text(key.Default));
        }
        break;
      case ValueForm::Colour:
        qobject_cast<TColorButton*>(control)->SetSelectedColor(ColorValueFromText(key.Default));
        break;
    }
  }
  cbResolutionTemplates->addItems(ResolutionTemplates());
  cbResolutionTemplates->setCurrentIndex(kTemplateDefault);
  // The long template names still show whole in the open list.
  cbResolutionTemplates->view()->setMinimumWidth(cbResolutionTemplates->view()->sizeHintForColumn(0) + 24);
  // The dependent controls follow the defaults, as the handlers would set them.
  edtThumbWidth->hide();
  SetAvoidanceVisible(cbAvoidStartEnd->isChecked());
  UpdateStackInPages(cbRenderer->currentIndex());
  SetWatermarkEnabled(cbActivateWatermark->isChecked());
  gbUpdateInfo->FollowCheckBox(cbCheckForUpdates->isChecked());
  lblWatermarkSample->SetSampleText(edtWatermark->text());
}

void TfrmSettings::FormCreate() {
  for (QComboBox* list : {cbIndexLocation, cbRenderer}) {
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i) items.push_back(list->itemText(i).toStdString());
    RemoveDisabledItems(&items);
    for (int i = list->count() - 1; i >= 0; --i) {
      if (std::ranges::find(items, list->itemText(i).toStdString()) == items.end()) list->removeItem(i);
    }
  }
  edit_limits_.SetBalloon(balloon);
  AddEditLimits();
  SetResolutionFieldsEnabled(cbResolutionTemplates->currentIndex() != kTemplateDefault);
}

// Every ranged key of the table limits its field, as kesta-cli limits its value.
void TfrmSettings::AddEditLimits() {
  for (const SettingKey& key : SettingKeys()) {
    if (!key.Range) continue;
    edit_limits_.AddLimit(findChild<QLineEdit*>(Text(key.Control)), key.Range->Min, key.Range->Max,
                          key.Range->Initial);
  }
}

void TfrmSettings::ConnectHandlers() {
  connect(pages, &QTabWidget::currentChanged, this, &TfrmSettings::pagesChange);
  connect(cbAvoidStartEnd, &QCheckBox::toggled, this, &TfrmSettings::cbAvoidStartEndClick);
  connect(cbRenderer, &QComboBox::currentIndexChanged, this, &TfrmSettings::cbRendererChange);
  connect(cbCollage, &QCheckBox::toggled, this, [this] { UpdateStackInPages(cbRenderer->currentIndex()); });
  connect(cbThumbnailSizeType, &QComboBox::currentIndexChanged, this, &TfrmSettings::cbThumbnailSizeTypeChange);
  connect(cbActivateWatermark, &QCheckBox::toggled, this, &TfrmSettings::cbActivateWatermarkClick);
  connect(btnFont, &QPushButton::clicked, this, &TfrmSettings::btnFontClick);
  connect(lblWatermarkSample, &TWatermarkSample::Clicked, this, &TfrmSettings::lblWatermarkSampleClick);
  connect(FontColor, &TColorButton::ColorChange, this, &TfrmSettings::FontColorColorChange);
  connect(collageBackColor, &TColorButton::ColorChange, this, &TfrmSettings::FontColorColorChange);
  connect(cbResolutionTemplates, &QComboBox::currentIndexChanged, this, &TfrmSettings::cbResolutionTemplatesChange);
  connect(btnContactSheet, &QPushButton::clicked, this, &TfrmSettings::btnContactSheetClick);
  ConnectUpdates();
  for (const auto& limit : edit_limits_.Limits()) {
    QLineEdit* edit = limit->Edit();
    connect(edit, &QLineEdit::textChanged, this, [this, edit] { EditChange(edit); });
  }
  for (QComboBox* list : pages->findChildren<QComboBox*>()) {
    list->installEventFilter(this);
    GuardWheel(list);
  }
}

// The dialog has no OK button, so none of its buttons is a default button:
// Enter in a field must not press "&Font" or open a colour dialog.
void TfrmSettings::KeepEnterAwayFromButtons() {
  for (QPushButton* button : findChildren<QPushButton*>()) {
    button->setAutoDefault(false);
    button->setDefault(false);
  }
}

void TfrmSettings::LoadSettings() {
  restoring_ = true;
  form_storage_->Restore();
  restoring_ = false;
  // The font colour button follows the restored caption font, so a later
  // change of either colour re-applies the restored font colour, not white.
  FontColor->SetSelectedColor(lblWatermarkSample->FontColor());
}

void TfrmSettings::SaveSettings() { form_storage_->Save(); }

std::string TfrmSettings::ControlValue(std::string_view control_name) const {
  const QWidget* control = findChild<QWidget*>(Text(control_name));
  if (const auto* check = qobject_cast<const QCheckBox*>(control)) return check->isChecked() ? "1" : "0";
  if (const auto* list = qobject_cast<const QComboBox*>(control)) {
    const QVariant position = list->currentData();
    return std::to_string(position.isValid() ? position.toInt() : list->currentIndex());
  }
  if (const auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text().toStdString();
  if (const auto* memo = qobject_cast<const QPlainTextEdit*>(control)) {
    return memo->toPlainText().replace(QStringLiteral("\n"), QStringLiteral("\r\n")).toStdString();
  }
  if (const auto* colour = qobject_cast<const TColorButton*>(control)) {
    return WindowsColorText(colour->SelectedColor()).toStdString();
  }
  throw Error("No control named " + std::string(control_name));
}

void TfrmSettings::SetControlValue(std::string_view control_name, std::string_view text) {
  QWidget* control = findChild<QWidget*>(Text(control_name));
  if (auto* check = qobject_cast<QCheckBox*>(control)) {
    check->setChecked(text == "1");
  } else if (auto* list = qobject_cast<QComboBox*>(control)) {
    list->setCurrentIndex(list->findData(StrToInt(text)));
  } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->setText(Text(text));
  } else {
    throw Error("No control named " + std::string(control_name) + " takes a stored text");
  }
}

void TfrmSettings::StoreSettings() {
  settings_.Clear();
  for (const SettingKey& key : SettingKeys()) settings_.Add(key.Key, ControlValue(key.Control), key.Fallback);
}

void TfrmSettings::SetResolutionFieldsEnabled(bool value) {
  edWidth->setEnabled(value);
  edHeight->setEnabled(value);
}

void TfrmSettings::ParseResolution(const QString& text) {
  const ResolutionTexts parts = SplitResolutionText(text);
  edWidth->setText(parts.Width);
  edHeight->setText(parts.Height);
}

void TfrmSettings::FillResolution() {
  SetResolutionFieldsEnabled(true);
  const int position = cbResolutionTemplates->currentIndex();
  QString text;
  switch (position) {
    case kTemplateDefault:
      SetResolutionFieldsEnabled(false);
      return;
    case kTemplateCustom:
      text = DefaultResolution;
      break;
    case kTemplateHalfOfCurrent:
      text = QStringLiteral("%1x%2-Half")
                 .arg(StrToInt(edWidth->text().toStdString()) / 2)
                 .arg(StrToInt(edHeight->text().toStdString()) / 2);
      break;
    default:
      text = cbResolutionTemplates->currentText();
      break;
  }
  ParseResolution(text);
}

void TfrmSettings::ApplyResolutionText(const QString& text) {
  SetResolutionFieldsEnabled(true);
  if (cbResolutionTemplates->currentIndex() == kTemplateDefault) SetResolutionFieldsEnabled(false);
  ParseResolution(text);
}

void TfrmSettings::ShowMovieLength(const TFileSource* source) {
  lblMovieLength->setText("?");
  if (source != nullptr) lblMovieLength->setText(QString::fromStdString(source->FileInfo().DurationInWords()));
}

QWidget* TfrmSettings::PageOf(QWidget* control) const {
  for (QWidget* widget = control; widget != nullptr; widget = widget->parentWidget()) {
    if (pages->indexOf(widget) >= 0) return widget;
  }
  return nullptr;
}

void TfrmSettings::QueueHint(QWidget* control, const QString& text, const QString& title, TBalloonIcon icon) {
  queued_hint_control_ = control;
  if (QWidget* page = PageOf(control)) pages->setCurrentWidget(page);
  queued_hint_text_ = text;
  queued_hint_title_ = title;
  queued_hint_icon_ = icon;
  hint_queued_ = true;
}

void TfrmSettings::ShowQueuedHint() {
  balloon->CancelHint();
  ShowBalloonHint(queued_hint_control_, queued_hint_text_, kQueuedHintTime, queued_hint_title_, queued_hint_icon_);
}

void TfrmSettings::ShowBalloonHint(QWidget* control, const QString& text, int time_ms, const QString& title,
                                   TBalloonIcon icon) {
  if (QWidget* page = PageOf(control)) pages->setCurrentWidget(page);
  if (control != nullptr) scroller_->ensureWidgetVisible(control);
  balloon->ActivateHint(control, text, icon, title, time_ms);
}

void TfrmSettings::FormShow() {
  SetAvoidanceVisible(cbAvoidStartEnd->isChecked());
  UpdateStackInPages(cbRenderer->currentIndex());
  SetWatermarkEnabled(cbActivateWatermark->isChecked());
  lblWatermarkSample->SetSampleText(edtWatermark->text());
  FontDialog->setCurrentFont(lblWatermarkSample->font());
  FontColor->SetSelectedColor(lblWatermarkSample->FontColor());
  cbThumbnailSizeTypeChange();
  edit_limits_.CaptureValues();
  if (QWidget* page = pages->widget(pages->property("Tag").toInt())) pages->setCurrentWidget(page);
  if (hint_queued_) ShowQueuedHint();
}

TCaptionFont TfrmSettings::CaptionFont() const { return lblWatermarkSample->CaptionFont(); }

void TfrmSettings::QueueIndexEveryHint(const QString& text, const QString& title, TBalloonIcon icon) {
  QueueHint(edIndexEveryCount, text, title, icon);
}

bool TfrmSettings::DefaultTemplateSelected() const {
  return cbResolutionTemplates->currentIndex() == kTemplateDefault;
}

bool TfrmSettings::StayOnTray() const { return cbStayOnTray->isChecked(); }

void TfrmSettings::DisableStayOnTray() {
  cbStayOnTray->setChecked(false);
  cbStayOnTray->hide();
  Label21->hide();
}

bool TfrmSettings::CheckForUpdatesTicked() const { return cbCheckForUpdates->isChecked(); }

void TfrmSettings::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  if (!shown_before_) FitToScreen();
  if (!shown_before_ && !form_storage_->PlacementRestored()) {
    const QRect area = (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
  shown_before_ = true;
  FormShow();
  // The window and the page holding the hint's control get their final
  // places only once this showing's events are handled: point at it again then.
  if (hint_queued_) {
    QTimer::singleShot(0, this, [this] {
      if (hint_queued_ && isVisible()) ShowQueuedHint();
    });
  }
}

void TfrmSettings::done(int result) {
  FormClose();
  QDialog::done(result);
}

void TfrmSettings::FormClose() {
  StoreSettings();
  balloon->CancelHint();
  form_storage_->Save();
}

void TfrmSettings::changeEvent(QEvent* event) {
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) FormDeactivate();
  QDialog::changeEvent(event);
}

void TfrmSettings::FormDeactivate() { balloon->CancelHint(); }

// cbResolutionTemplatesKeyPress: list boxes take no typed characters, so a
// letter never picks an item; arrow keys still move through the items.
bool TfrmSettings::eventFilter(QObject* watched, QEvent* event) {
  // Shown or hidden controls change what the pages need: the dialog grows as far as the screen allows.
  if (event->type() == QEvent::LayoutRequest && watched == scroller_->widget()) FitToScreen();
  if (event->type() == QEvent::KeyPress && qobject_cast<QComboBox*>(watched) != nullptr) {
    const QString typed = static_cast<QKeyEvent*>(event)->text();
    if (!typed.isEmpty() && typed.at(0).isPrint()) return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmSettings::pagesChange(int index) {
  setWindowTitle(pages->tabText(index) + " Settings");
  pages->setProperty("Tag", index);
}

void TfrmSettings::btnContactSheetClick() {
  for (const auto& [id, text] : ContactSheetSettings()) SetControlValue(KeyOf(id).Control, text);
  // The frames at the movie's own size, as kesta-cli makes them unless told otherwise.
  cbResolutionTemplates->setCurrentIndex(kTemplateDefault);
}

void TfrmSettings::cbAvoidStartEndClick() { SetAvoidanceVisible(cbAvoidStartEnd->isChecked()); }

void TfrmSettings::cbRendererChange() { UpdateStackInPages(cbRenderer->currentIndex()); }

void TfrmSettings::cbThumbnailSizeTypeChange() {
  switch (cbThumbnailSizeType->currentIndex()) {
    case 0:
      edtThumbWidth->hide();
      edtThumbSize->show();
      Label11->setBuddy(edtThumbSize);
      break;
    case 1:
      edtThumbSize->hide();
      edtThumbWidth->show();
      Label11->setBuddy(edtThumbWidth);
      break;
    default:
      break;
  }
}

void TfrmSettings::cbActivateWatermarkClick() { SetWatermarkEnabled(cbActivateWatermark->isChecked()); }

void TfrmSettings::btnFontClick() {
  if (FontDialog->exec() == QDialog::Accepted) lblWatermarkSample->setFont(FontDialog->selectedFont());
}

void TfrmSettings::lblWatermarkSampleClick() { btnFontClick(); }

void TfrmSettings::FontColorColorChange() {
  // The restored caption font carries its own colour; re-applying the button's
  // (not yet restored) colour would lose it at every start.
  if (restoring_) return;
  lblWatermarkSample->SetFontColor(FontColor->SelectedColor());
}

void TfrmSettings::cbResolutionTemplatesChange() {
  // A restored template only sets the fields' state: applying "Custom" or
  // "Half of Current" again at every start would overwrite (or halve) the
  // restored width and height.
  if (restoring_) {
    SetResolutionFieldsEnabled(cbResolutionTemplates->currentIndex() != kTemplateDefault);
    return;
  }
  RunHandler(this, [this] { FillResolution(); });
}

void TfrmSettings::EditChange(QLineEdit* sender) { edit_limits_.Validate(sender); }

void TfrmSettings::SetAvoidanceVisible(bool value) {
  lblAvoid1->setVisible(value);
  edtAvoidance->setVisible(value);
  lblAvoid2->setVisible(value);
}

void TfrmSettings::UpdateStackInPages(int position) {
  pnlStackInPages->setVisible(position == 0);
  // Only contact sheets have pages for the facts to go above; the box keeps its value meanwhile.
  const bool pages_made = position == 0 && cbCollage->isChecked();
  const QString only = pages_made ? QString() : QStringLiteral("; only for File Sequence with Stack in Pages");
  cbCollageHeader->setEnabled(pages_made);
  cbCollageHeader->setToolTip(
      QStringLiteral("Name, file size, duration, picture and sound of the movie, in the caption font") + only);
  cbCollageTimes->setEnabled(pages_made);
  cbCollageTimes->setToolTip(QStringLiteral("The time of each capture under its picture, as hh:mm:ss") + only);
}

void TfrmSettings::SetWatermarkEnabled(bool value) {
  edtWatermark->setEnabled(value);
  btnFont->setEnabled(value);
  cbWatermarkPosition->setEnabled(value);
  gbSample->setEnabled(value);
}

}  // namespace kesta
