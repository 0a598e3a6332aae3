/*
 * Runs the main window: it builds the drop panel, menu, tray icon and timers, and turns drops,
 * menu choices and command-line names into requests to the batch controller. Movies dropped on the
 * panel wait in a file list until a short timer passes them on, while the other ways in call
 * RequestIndexing directly. Texts and gauge changes end in pnlDragAndDropResize, which computes
 * the whole panel layout afresh. Stored values are read at the first show and may be written only
 * after that. The ways out that quit stop the batch first and then save.
 */
#include "app/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QStatusBar>
#include <QSvgRenderer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdlib>

#include "app/AboutBox.h"
#include "app/BatchController.h"
#include "app/DropTarget.h"
#include "app/GradientStrip.h"
#include "app/PreviewView.h"
#include "app/SettingsLink.h"
#include "app/SupportedFiles.h"
#include "core/Globals.h"
#include "settings/ElidedText.h"
#include "settings/FormStorage.h"
#include "settings/ScreenRoom.h"

namespace kesta {
namespace {

// Sizes both the animation and the icon list, so a picture named tray00.svg to tray10.svg must
// exist for each index below it.
constexpr int kTrayIconCount = 11;
// The room a label keeps beside its text.
constexpr int kLabelPadding = 8;
// The window's show state as the storage keeps it.
constexpr int kShowNormal = 1;
// LoadFormStorage compares with this one value, so a missing entry, read as 0, leaves the window
// normal.
constexpr int kShowMaximized = 3;
// SetMinimumPanelSize measures this text too, so a longer one raises the panel's smallest size.
const char* const kIdleMessage =
    "Mouse-Right-Click to access other functions\nCommon Shortcuts\nCtrl+S - Adjust Settings\nCtrl+I - Select and Index Files";

const char* const kDragHere = "Drag and Drop movies here...";
const char* const kDragOtherHere = "Drag and Drop other movies here...";

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// SetMinimumPanelSize calls this with a sample count of 2 to reserve room for the text before any
// drag takes place.
QString DragFoundMessage(qsizetype count) {
  return QStringLiteral("Found %1 in your selection.\nDrop to start processing\n"
                        "Press Ctrl key and drop to choose settings before processing")
      .arg(Utf8(PluralText(static_cast<std::int32_t>(count), "valid file")));
}

QString DragRefusedMessage() { return QStringLiteral("Please drag only\n%1").arg(SupportedPatterns()); }

// The text with a line-break chance after each ";" and "/", so a list of
// patterns or a path wraps like words do instead of running past the label.
QString Breakable(const QString& text) {
  // U+200B has no width: "a/b;c" looks the same but may now wrap after the slash and after the
  // semicolon. The marks stay in the returned text, so callers keep the plain text for anything
  // but display and measuring.
  QString breakable = text;
  breakable.replace(u';', QStringLiteral(";\u200B")).replace(u'/', QStringLiteral("/\u200B"));
  return breakable;
}

// The height of Text word-wrapped at Width in Font, as a word-wrapped label lays it out.
int WrappedHeight(const QFont& font, const QString& text, int width) {
  // The box is 1 << 20 (1048576) pixels high, in effect unlimited, so the width alone decides the
  // wrapping. A zero or negative width is measured as 1. Breakable is applied here as in
  // SetCurrentMessage; without it the height would be for other line breaks than the label shows.
  return QFontMetrics(font)
      .boundingRect(QRect(0, 0, std::max(width, 1), 1 << 20), Qt::AlignHCenter | Qt::TextWordWrap, Breakable(text))
      .height();
}

// Where this family is not installed Qt substitutes another, so the layout measures the text with
// QFontMetrics instead of trusting fixed sizes.
QFont TrebuchetFont(int pixels) {
  QFont font(QStringLiteral("Trebuchet MS"));
  font.setPixelSize(pixels);
  return font;
}

// The picture at Size device-independent pixels, sharp on a scaled screen.
QPixmap SvgPixmap(const QString& resource, int size) {
  // At a ratio of 2, a size of 16 gives a pixmap of 32 by 32 real pixels. The ratio is set on it
  // before the painter opens, so the drawing below still uses coordinates from 0 to 16.
  const qreal ratio = qApp->devicePixelRatio();
  QPixmap pixmap(QSize(size, size) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  // A new pixmap's contents are undefined; without this fill, stray pixels could show where the
  // picture paints nothing.
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(resource);
  QPainter painter(&pixmap);
  renderer.render(&painter, QRectF(0, 0, size, size));
  return pixmap;
}

// "ShowCmd" becomes "MainForm/ShowCmd". Use it outside beginGroup("MainForm"), or the prefix would
// be applied twice.
QString StoragePath(const QString& name) { return QStringLiteral("MainForm/") + name; }

}  // namespace

// The steps in the body depend on their order: the actions' menu attaches to the panel and logo,
// the tray takes that menu, the version texts set the tray's tooltip, and ConnectBatch needs
// batch_. The default exit_process_ is std::_Exit, which runs no destructors, so whatever must be
// saved has to be saved before it is called.
TfrmKestaMain::TfrmKestaMain(TSettingsLink& settings, TAboutBox* about_box)
    : settings_(settings),
      about_box_(about_box),
      exit_process_([](int code) { std::_Exit(code); }),
      animation_(kTrayIconCount) {
  setObjectName(QStringLiteral("frmKestaMain"));
  CreateControls();
  CreateActions();
  CreateTray();
  ShowTrayIcon();
  FillVersionTexts();
  batch_ = new BatchController(settings_, this);
  ConnectBatch();
  UpdateCaption();
  SetCurrentFile(QString::fromLatin1(kDragHere));
  SetCurrentMessage(QString::fromLatin1(kIdleMessage));
  SetAnimString(QStringLiteral("0"));
  SetMinimumPanelSize();
  // The designed size, unless the screen is smaller (a small or highly scaled one).
  resize(QSize(658, 514).boundedTo(ScreenRoom(*this)).expandedTo(minimumSize()));
}

// The batch is stopped before anything else, so no work goes on while the members it reports to
// are destroyed. A window that was never shown has read no stored values and therefore writes
// none.
TfrmKestaMain::~TfrmKestaMain() {
  batch_->StopAndWait();
  if (form_storage_loaded_) SaveFormStorage();
}

void TfrmKestaMain::CreateControls() {
  auto* bar = new QStatusBar(this);
  bar->setObjectName(QStringLiteral("sb"));
  setStatusBar(bar);
  // A permanent widget stays visible beside showMessage texts, so ElideStatus takes its width off
  // the room for the message.
  lblQueued_ = new QLabel(bar);
  lblQueued_->setObjectName(QStringLiteral("lblQueued"));
  bar->addPermanentWidget(lblQueued_);
  lblQueued_->hide();

  pnlDragAndDrop_ = new QWidget(this);
  pnlDragAndDrop_->setObjectName(QStringLiteral("pnlDragAndDrop"));
  // A plain child widget does not paint its own background unless asked to; the white palette
  // colour below would otherwise have no effect.
  pnlDragAndDrop_->setAutoFillBackground(true);
  QPalette palette = pnlDragAndDrop_->palette();
  palette.setColor(QPalette::Window, Qt::white);
  pnlDragAndDrop_->setPalette(palette);
  pnlDragAndDrop_->setFont(TrebuchetFont(19));
  pnlDragAndDrop_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter brings the panel's own Resize events to eventFilter, which lays out the children
  // again; no Qt layout manages them.
  pnlDragAndDrop_->installEventFilter(this);
  setCentralWidget(pnlDragAndDrop_);

  JvGradient_ = new TGradientStrip(Qt::white, QColor(229, 229, 229), pnlDragAndDrop_);
  JvGradient_->setObjectName(QStringLiteral("JvGradient"));

  imgPreview_ = new TPreviewView(pnlDragAndDrop_);
  imgPreview_->setObjectName(QStringLiteral("imgPreview"));
  imgPreview_->hide();

  imgLogo_ = new QLabel(pnlDragAndDrop_);
  imgLogo_->setObjectName(QStringLiteral("imgLogo"));
  imgLogo_->setCursor(Qt::PointingHandCursor);
  imgLogo_->setContextMenuPolicy(Qt::CustomContextMenu);
  imgLogo_->installEventFilter(this);

  lblMessage_ = new QLabel(pnlDragAndDrop_);
  lblMessage_->setObjectName(QStringLiteral("lblMessage"));
  lblMessage_->setAlignment(Qt::AlignCenter);
  // Plain text keeps a file name that contains something like "<b>" from being read as markup.
  lblMessage_->setTextFormat(Qt::PlainText);
  lblMessage_->setFont(TrebuchetFont(19));
  lblMessage_->setStyleSheet(QStringLiteral("color: rgb(7, 107, 207); background: transparent;"));

  pbarFiles_ = new QProgressBar(pnlDragAndDrop_);
  pbarFiles_->setObjectName(QStringLiteral("pbarFiles"));
  pbarFiles_->setFont(TrebuchetFont(11));
  // FrameRendererProgress sets a percentage, not a frame count, so the range stays fixed whatever
  // the movie's length.
  pbarFiles_->setRange(0, 100);
  pbarFiles_->setValue(0);
  pbarFiles_->hide();

  lblMessageDetail_ = new QLabel(pnlDragAndDrop_);
  lblMessageDetail_->setObjectName(QStringLiteral("lblMessageDetail"));
  lblMessageDetail_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  lblMessageDetail_->setWordWrap(true);
  lblMessageDetail_->setTextFormat(Qt::PlainText);
  lblMessageDetail_->setFont(TrebuchetFont(13));
  lblMessageDetail_->setStyleSheet(QStringLiteral("background: transparent;"));

  // The accept callback filters the names and swaps the message, the leave callback puts the
  // message back, and the drop callback does the same before it starts dropTimer_.
  DropTarget_ = new TDropTarget(
      pnlDragAndDrop_, [this](const QStringList& names) { return DropTargetDragAccept(names); },
      [this](Qt::KeyboardModifiers shift) { DropTargetDragDrop(shift); }, [this] { DropTargetDragLeave(); });

  // The intervals are in milliseconds. Parenting each timer to the window gives Qt the job of
  // deleting it.
  auto make_timer = [this](const char* name, int interval, bool single_shot) {
    auto* timer = new QTimer(this);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(interval);
    timer->setSingleShot(single_shot);
    return timer;
  };
  // Four steps a second; SetAnimString starts and stops this timer, depending on whether the
  // pattern animates.
  animTimer_ = make_timer("animTimer", 250, false);
  // The short delay lets the drop callback return to the event loop before a dialog opens or a
  // batch is requested.
  dropTimer_ = make_timer("dropTimer", 50, true);
  tmrUpdates_ = make_timer("tmrUpdates", 2000, true);
  tmrParams_ = make_timer("tmrParams", 1000, true);
  connect(animTimer_, &QTimer::timeout, this, &TfrmKestaMain::animTimerTimer);
  connect(dropTimer_, &QTimer::timeout, this, &TfrmKestaMain::dropTimerTimer);
  connect(tmrUpdates_, &QTimer::timeout, this, &TfrmKestaMain::tmrUpdatesTimer);
  connect(tmrParams_, &QTimer::timeout, this, &TfrmKestaMain::tmrParamsTimer);
}

void TfrmKestaMain::CreateActions() {
  // Adding the action to the window keeps its shortcut working while the menu is closed, and the
  // application context extends it to the program's other windows.
  auto make_action = [this](const char* name, const char* caption, QKeySequence shortcut,
                            void (TfrmKestaMain::*handler)()) {
    auto* action = new QAction(QString::fromLatin1(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::ApplicationShortcut);
    connect(action, &QAction::triggered, this, handler);
    addAction(action);
    return action;
  };
  actSettings_ = make_action("actSettings", "1 - Adjust Settings", QKeySequence(Qt::CTRL | Qt::Key_S),
                             &TfrmKestaMain::actSettingsExecute);
  actOpenFile_ = make_action("actOpenFile", "2 - Select and Index", QKeySequence(Qt::CTRL | Qt::Key_I),
                             &TfrmKestaMain::actOpenFileExecute);
  actOpenFile_->setStatusTip(QStringLiteral("Index one or several files"));
  actOpenFile_->setToolTip(QStringLiteral("Index one or several files"));
  actShow_ = make_action("actShow", "&Show", QKeySequence(Qt::ALT | Qt::Key_S), &TfrmKestaMain::actShowExecute);
  actHide_ = make_action("actHide", "&Hide", QKeySequence(Qt::ALT | Qt::Key_M), &TfrmKestaMain::actHideExecute);
  actAbout_ = make_action("actAbout", "&About", QKeySequence(Qt::Key_F1), &TfrmKestaMain::actAboutExecute);
  actUninstall_ = make_action("actUninstall", "&Uninstall Kesta", QKeySequence(), &TfrmKestaMain::actUninstallExecute);
  // Stays disabled until SetUninstall supplies a function to run.
  actUninstall_->setEnabled(false);
  actExit_ = make_action("actExit", "&Exit", QKeySequence(Qt::ALT | Qt::Key_X), &TfrmKestaMain::actExitExecute);
  // Esc is the window's key (keyPressEvent), not a shortcut of the whole
  // program, so it still closes dialogs; the menu shows it after the tab.
  actStop_ = make_action("actStop", "Stop Indexing\tEsc", QKeySequence(), &TfrmKestaMain::actStopExecute);
  // ShowBatchStarted reveals the item and ShowBatchEnded hides it again.
  actStop_->setVisible(false);

  // One menu serves the panel, the logo and the tray icon, so a change to an action shows in all
  // three places.
  popTray_ = new QMenu(this);
  popTray_->setObjectName(QStringLiteral("popTray"));
  popTray_->setToolTipsVisible(true);
  popTray_->addAction(actSettings_);
  popTray_->addAction(actOpenFile_);
  popTray_->addAction(actStop_);
  popTray_->addSeparator();
  mnuRecentDelimiter_ = popTray_->addMenu(QStringLiteral("Recent Files"));
  mnuRecentDelimiter_->setObjectName(QStringLiteral("mnuRecentDelimiter"));
  popTray_->addSeparator();
  popTray_->addAction(actShow_);
  popTray_->addAction(actHide_);
  popTray_->addSeparator();
  popTray_->addAction(actAbout_);
  popTray_->addSeparator();
  popTray_->addAction(actUninstall_);
  popTray_->addSeparator();
  popTray_->addAction(actExit_);
  // The list has not been loaded yet at this point; the call disables the submenu while it is
  // empty, and LoadFormStorage rebuilds it.
  RebuildRecentMenu();

  // The requested position is relative to the widget that was clicked, so each connection carries
  // its own owner for the conversion to screen coordinates.
  auto popup = [this](QWidget* owner) {
    return [this, owner](const QPoint& at) { popTray_->popup(owner->mapToGlobal(at)); };
  };
  connect(pnlDragAndDrop_, &QWidget::customContextMenuRequested, this, popup(pnlDragAndDrop_));
  connect(imgLogo_, &QWidget::customContextMenuRequested, this, popup(imgLogo_));
  // The keyboard's ways to the right-click menu, opened at the middle of the window.
  auto* menu_keys = new QAction(this);
  // Shift+F10 and the Menu key share this action, which is not put into the menu itself.
  menu_keys->setObjectName(QStringLiteral("actContextMenu"));
  menu_keys->setShortcuts({QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)});
  connect(menu_keys, &QAction::triggered, this,
          [this, open = popup(pnlDragAndDrop_)] { open(pnlDragAndDrop_->rect().center()); });
  addAction(menu_keys);
}

void TfrmKestaMain::CreateTray() {
  for (int i = 0; i < kTrayIconCount; ++i) {
    // The index is padded to two digits: 3 gives tray03.svg and 10 gives tray10.svg.
    trayIcons_ << QIcon(SvgPixmap(QStringLiteral(":/icons/tray%1.svg").arg(i, 2, 10, QLatin1Char('0')), 16));
  }
  tray_ = new QSystemTrayIcon(trayIcons_[0], this);
  tray_->setObjectName(QStringLiteral("tray"));
  tray_->setContextMenu(popTray_);
  connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) {
      popTray_->popup(QCursor::pos());
    } else if (reason == QSystemTrayIcon::DoubleClick) {
      // A minimised window still counts as visible to Qt, so both tests are needed for a double
      // click to bring it back instead of hiding it.
      if (isVisible() && !isMinimized()) {
        actHideExecute();
      } else {
        actShowExecute();
      }
    }
  });
}

void TfrmKestaMain::ShowTrayIcon() {
  tray_->show();
  // With that setting on, closing the window merely hides it (FormCloseQuery), and without a tray
  // there would be no icon to bring it back.
  if (!QSystemTrayIcon::isSystemTrayAvailable()) settings_.DisableStayOnTray();
}

void TfrmKestaMain::FillVersionTexts() {
  const TVersionInfo info = ProgramVersionInfo();
  // The window may be made without an about box; actAboutExecute tests for that as well.
  if (about_box_ != nullptr) about_box_->ShowVersionInfo(info);
  settings_.SetCurrentVersion(info.FileVersion);
  app_short_name_ = info.InternalName;
  SetApplicationHint(info.ProductName);
}

// --- Properties -------------------------------------------------------------------

void TfrmKestaMain::SetCurrentFile(const QString& text) {
  // The whole text is kept because the layout shortens it anew from here, so widening the window
  // brings cut letters back.
  current_file_ = text;
  // The layout elides the name in the middle to the window's width; the tooltip keeps it whole.
  lblMessage_->setToolTip(text);
  // This call also sets the label's text, so leaving it out would keep the old name on screen.
  pnlDragAndDropResize();
}

void TfrmKestaMain::SetCurrentMessage(const QString& text) {
  // The copy is kept without break marks: a drag saves and restores it through this method, and
  // WrappedHeight adds the marks itself.
  current_message_ = text;
  lblMessageDetail_->setText(Breakable(text));
  pnlDragAndDropResize();
}

// Logo and preview exclude each other: exactly one of them is switched on.
void TfrmKestaMain::SetShowTV(bool value) {
  show_tv_ = value;
  imgLogo_->setVisible(!value);
  imgPreview_->setVisible(value);
  pnlDragAndDropResize();
}

void TfrmKestaMain::SetApplicationHint(const QString& text) {
  application_hint_ = text;
  tray_->setToolTip(text);
}

void TfrmKestaMain::SetAnimString(const QString& pattern) {
  // The icons must be loaded before the first call, as an index into trayIcons_ follows at once.
  // The icon changes here so that a still pattern, which has no timer running, shows too.
  animation_.SetAnimString(pattern);
  tray_->setIcon(trayIcons_[TrayIconIndex()]);
  if (animation_.Animates()) {
    animTimer_->start();
  } else {
    animTimer_->stop();
  }
}

void TfrmKestaMain::SetAnimPos(int position) {
  animation_.SetAnimPos(position);
  tray_->setIcon(trayIcons_[TrayIconIndex()]);
}

void TfrmKestaMain::UpdateCaption() {
  QString caption = app_short_name_;
  if (!file_name_.isEmpty()) caption += QStringLiteral(" - ") + FilePart(file_name_);
  // The two are equal only when no movie has been opened, since a movie adds at least " - " to the
  // caption.
  if (caption == app_short_name_) caption += QStringLiteral(" - The Movie Indexer");
  setWindowTitle(caption);
}

// --- Layout --------------------------------------------------------------------------

DropPanelContent TfrmKestaMain::PanelContent(int message_width, const QString& detail, bool gauge) const {
  // The detail height is passed as a function because it depends on the width the layout settles
  // on. Font and text are captured by value, so it does not rely on the label or the caller's
  // string later. The message row is at least 26 high: a font height of 20 gives 24 and so 26,
  // while 24 gives 28. A gauge height of 0 means no gauge.
  const QFont detail_font = lblMessageDetail_->font();
  return {.Panel = pnlDragAndDrop_->size(),
          .MessageWidth = message_width,
          .MessageHeight = std::max(26, QFontMetrics(lblMessage_->font()).height() + 4),
          .GaugeHeight = gauge ? std::max(13, QFontMetrics(pbarFiles_->font()).height() + 2) : 0,
          .DetailHeight = [detail_font, detail](int width) { return WrappedHeight(detail_font, detail, width); }};
}

// Only the two fixed prompts set the width here; longer movie names are elided instead of widening
// the window.
void TfrmKestaMain::SetMinimumPanelSize() {
  const QFontMetrics message_metrics(lblMessage_->font());
  int message_width = 0;
  for (const char* text : {kDragHere, kDragOtherHere}) {
    message_width = std::max(message_width, message_metrics.horizontalAdvance(QString::fromLatin1(text)) + kLabelPadding);
  }
  // Room for the gauge too, and for the longest of the window's own texts.
  QSize minimum;
  for (const QString& detail : {QString::fromLatin1(kIdleMessage), ReadyMessage(), DragFoundMessage(2), DragRefusedMessage()}) {
    // Width and height grow separately: 300 by 200 and then 250 by 240 give 300 by 240, enough for
    // either text. The gauge is counted in from the start, so the minimum does not change when it
    // appears.
    minimum = minimum.expandedTo(MinimumDropPanelSize(PanelContent(message_width, detail, true)));
  }
  pnlDragAndDrop_->setMinimumSize(minimum);
}

void TfrmKestaMain::pnlDragAndDropResize() {
  // Works from the stored texts and the panel's present size, so it can be called again at any
  // time. The gauge is tested with isVisibleTo, which answers for a window still hidden; isVisible
  // would leave the gauge out of the layout until the window shows.
  const QFontMetrics message_metrics(lblMessage_->font());
  const QString message = FilePart(current_file_);
  const int message_width = message_metrics.horizontalAdvance(message) + kLabelPadding;
  const DropPanelGeometry geometry =
      LayOutDropPanel(PanelContent(message_width, current_message_, pbarFiles_->isVisibleTo(pnlDragAndDrop_)));
  // With a text 400 wide the label needs 408. If the layout grants 300, the name is cut in the
  // middle to fit 292, which keeps its start and its extension.
  lblMessage_->setText(message_width <= geometry.Message.width()
                           ? message
                           : message_metrics.elidedText(message, Qt::ElideMiddle, geometry.Message.width() - kLabelPadding));
  lblMessage_->setGeometry(geometry.Message);
  // Drawing the SVG is skipped while the logo keeps its size, as this runs for each change of
  // text. The null test covers the first call.
  if (geometry.Logo.size() != imgLogo_->size() || imgLogo_->pixmap().isNull()) {
    imgLogo_->setPixmap(SvgPixmap(QStringLiteral(":/icons/kesta.svg"), geometry.Logo.width()));
  }
  imgLogo_->setGeometry(geometry.Logo);
  pbarFiles_->setGeometry(geometry.Gauge);
  lblMessageDetail_->setGeometry(geometry.Detail);
  JvGradient_->setGeometry(geometry.Gradient);
  imgPreview_->setGeometry(geometry.Preview);
  // The layout may run before the constructor has made the controller. The size is passed on at
  // each layout so that the batch knows the current preview area.
  if (batch_ != nullptr) batch_->SetPreviewSize(imgPreview_->size());
  // The order matters: the preview is lowered last and so ends up beneath the gradient, with the
  // labels and the gauge above both.
  JvGradient_->lower();
  imgPreview_->lower();
}

void TfrmKestaMain::ShowStatus(const QString& text, const QStringList& parts) {
  // The full text is stored, not the elided one: ShowBatchEnded compares it with file_status_ to
  // learn whether another message has come since.
  status_text_ = text;
  status_parts_ = parts;
  statusBar()->setToolTip(text);
  ElideStatus();
}

void TfrmKestaMain::ElideStatus() {
  // The message shares the bar with the queue label and the size grip.
  constexpr int kBarFurniture = 32;
  // With a bar 600 wide and a visible queue label of 90, the room is 600 - 32 - 98 = 470; without
  // the label it is 568.
  const int queued = lblQueued_->isVisible() ? lblQueued_->width() + kLabelPadding : 0;
  const int room = std::max(0, statusBar()->width() - kBarFurniture - queued);
  // A hidden window has no width yet: it elides when it shows.
  status_shown_ = isVisible() ? ElidedParts(status_text_, status_parts_, statusBar()->fontMetrics(), room) : status_text_;
  statusBar()->showMessage(status_shown_);
}

void TfrmKestaMain::RefitStatus() {
  // The bar may be showing someone else's message, such as a menu item's status tip, which must
  // not be overwritten. The empty test stops a bar that never had a message from matching.
  if (!status_shown_.isEmpty() && statusBar()->currentMessage() == status_shown_) ElideStatus();
}

// The layout reserves room for the gauge only while it is visible, so a change needs a new layout.
void TfrmKestaMain::SetGaugeVisible(bool visible) {
  pbarFiles_->setVisible(visible);
  pnlDragAndDropResize();
}

void TfrmKestaMain::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  pnlDragAndDropResize();
  RefitStatus();
}

// --- Drag and drop ---------------------------------------------------------------------

bool TfrmKestaMain::FilterSupportedFiles() { return kesta::FilterSupportedFiles(file_list_); }

// The names replace the list left by an earlier drag and are filtered in place; dropTimerTimer
// later reads that same list. The message is saved only if none is saved yet, or a second call
// during one drag would store the drag's own text as the one to restore.
bool TfrmKestaMain::DropTargetDragAccept(const QStringList& names) {
  file_list_ = names;
  const bool accepted = FilterSupportedFiles();
  if (!message_before_drag_) message_before_drag_ = current_message_;
  SetCurrentMessage(accepted ? DragFoundMessage(file_list_.size()) : DragRefusedMessage());
  return accepted;
}

// The modifier keys are kept as they were at the drop, since the user may release Ctrl before the
// timer fires.
void TfrmKestaMain::DropTargetDragDrop(Qt::KeyboardModifiers shift) {
  DropTargetDragLeave();
  drop_shift_ = shift;
  dropTimer_->start();
}

void TfrmKestaMain::DropTargetDragLeave() {
  // An empty value means that no drag text is showing, so a second call changes nothing.
  if (!message_before_drag_) return;
  SetCurrentMessage(*message_before_drag_);
  message_before_drag_.reset();
}

void TfrmKestaMain::dropTimerTimer() {
  dropTimer_->stop();
  // Ctrl adds the settings dialog in front; the request below is made either way.
  if (drop_shift_ & Qt::ControlModifier) actSettingsExecute();
  // The batch walks its own copy: a later drag refills FileList while it runs.
  RequestIndexing(file_list_);
}

// --- Tray animation ------------------------------------------------------------------------

void TfrmKestaMain::animTimerTimer() { SetAnimPos(AnimPos() + 1); }

// --- Timers of start-up --------------------------------------------------------------------

void TfrmKestaMain::EnableUpdateTimer() { tmrUpdates_->start(); }

void TfrmKestaMain::tmrUpdatesTimer() {
  tmrUpdates_->stop();
  // Both the user's setting and a supplied function are needed. FormShow restarts this timer, so
  // the test is made again after each return from the tray.
  if (settings_.CheckForUpdates() && check_for_updates_) check_for_updates_();
}

void TfrmKestaMain::tmrParamsTimer() {
  tmrParams_->stop();
  // The command line is indexed once per run, not again after each restore from the tray.
  if (params_indexed_ || ParamList().empty()) return;
  params_indexed_ = true;
  QStringList files;
  for (const std::string& parameter : ParamList()) files << Utf8(parameter);
  RequestIndexing(files);
}

// --- Actions ------------------------------------------------------------------------------

// A recent file runs as a batch of one: the same gauge, status and title as a drop.
void TfrmKestaMain::RecentsManagerClick(const QString& name) { RequestIndexing({name}); }

void TfrmKestaMain::actOpenFileExecute() {
  const QStringList files = open_dialog_.Execute();
  // An empty choice requests no batch.
  if (!files.isEmpty()) RequestIndexing(files);
}

void TfrmKestaMain::actSettingsExecute() {
  // While a movie is being opened the worker fills the source's facts: the length shows "?" then.
  settings_.ShowMovieLength(batch_->Opening() ? nullptr : &batch_->Source());
  settings_.ShowDialog();
}

void TfrmKestaMain::actAboutExecute() {
  if (about_box_ != nullptr) about_box_->exec();
}

void TfrmKestaMain::actShowExecute() {
  showNormal();
  raise();
  activateWindow();
}

void TfrmKestaMain::actHideExecute() {
  // Without a notification area a hidden window could not come back: minimise it instead.
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    // Closing to the tray and this action both end in hideEvent, which swaps the Show and Hide
    // items.
    hide();
  } else {
    showMinimized();
  }
}

void TfrmKestaMain::actExitExecute() {
  // A user who answers No leaves everything as it was: nothing has been hidden, stopped or saved
  // yet.
  if (!StopForQuit()) return;
  // The process ends at once, as the Exit item promises, but not before the
  // recent files, the Open dialog's folder and the settings are saved.
  FormClose();
  exit_process_(0);
}

void TfrmKestaMain::SetUninstall(std::function<void()> uninstall, const QString& where) {
  uninstall_ = std::move(uninstall);
  // An empty function disables the menu item again. The text in where appears as its tooltip, as
  // popTray_ has tooltips switched on.
  actUninstall_->setEnabled(static_cast<bool>(uninstall_));
  actUninstall_->setToolTip(where);
  actUninstall_->setStatusTip(where);
}

void TfrmKestaMain::actUninstallExecute() {
  if (uninstall_) uninstall_();
}

// --- Recent files --------------------------------------------------------------------------

void TfrmKestaMain::RebuildRecentMenu() {
  // Clearing also deletes the old actions, which belong to the submenu, and their connections with
  // them.
  mnuRecentDelimiter_->clear();
  const QStringList& items = recents_.Items();
  for (qsizetype i = 0; i < items.size(); ++i) {
    QString label = items[i];
    // A single & would mark a shortcut letter and vanish: "A & B.avi" must be passed as "A &&
    // B.avi" to be shown as written. The & in front of the number is meant as a mark, so its digit
    // picks the entry.
    label.replace(u'&', QStringLiteral("&&"));
    QAction* action = mnuRecentDelimiter_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(label));
    // The handler keeps its own copy of the name, because the list may change before the entry is
    // clicked.
    const QString name = items[i];
    connect(action, &QAction::triggered, this, [this, name] { RecentsManagerClick(name); });
  }
  mnuRecentDelimiter_->setEnabled(!items.isEmpty());
}

// --- Show, hide, close ------------------------------------------------------------------------

void TfrmKestaMain::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Spontaneous events come from the window system, for instance when a minimised window is
  // restored; they must not restart the timers as the program's own show does.
  if (!event->spontaneous()) FormShow();
}

void TfrmKestaMain::hideEvent(QHideEvent* event) {
  QMainWindow::hideEvent(event);
  if (!event->spontaneous()) FormHide();
}

void TfrmKestaMain::FormShow() {
  // Reading again at a later show would replace what has changed during this run with the older
  // stored values.
  if (!form_storage_loaded_) LoadFormStorage();
  pnlDragAndDropResize();
  // A status set while the window was hidden was not elided, as there was no width to fit it to.
  RefitStatus();
  actShow_->setVisible(false);
  actHide_->setVisible(true);
  tmrUpdates_->start();
  tmrParams_->start();
}

void TfrmKestaMain::FormHide() {
  actShow_->setVisible(true);
  actHide_->setVisible(false);
}

void TfrmKestaMain::closeEvent(QCloseEvent* event) {
  // A refusal means either that the window went to the tray or that the user chose to go on
  // indexing; in both cases the program keeps running.
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  event->accept();
  FormClose();
  QCoreApplication::quit();
}

bool TfrmKestaMain::StopForQuit() {
  // The question runs an event loop of its own, so the batch goes on and may even end before the
  // answer. StopAndWait is therefore called below without testing again.
  if (batch_->Busy()) {
    const auto answer = QMessageBox::question(this, windowTitle(), QStringLiteral("Indexing is in progress. Stop and quit?"),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes) return false;
  }
  HideForQuit();
  // The frame being made is finished and the renderer ends its output, so
  // what was written is whole; nothing queued runs.
  batch_->StopAndWait();
  return true;
}

void TfrmKestaMain::HideForQuit() {
  hide();
  // The icon is taken away explicitly, as exit_process_ by default ends the process without
  // running the destructor that would remove it.
  tray_->hide();
  // Nothing is drawn while the batch's last frame is finished: the window
  // system is told now, not at the next turn of the event loop.
  QGuiApplication::sync();
}

// Unlike StopForQuit, this asks nothing and does not hide the window.
void TfrmKestaMain::EndSession() {
  batch_->StopAndWait();
  if (form_storage_loaded_) SaveFormStorage();
}

bool TfrmKestaMain::FormCloseQuery() {
  // Hiding leaves a running batch alone; the false result makes closeEvent ignore the close.
  if (settings_.StayOnTray()) {
    hide();
    return false;
  }
  return StopForQuit();
}

void TfrmKestaMain::FormClose() {
  settings_.SaveSettings();
  // Values never read (the window was never shown) would replace the stored ones with nothing.
  if (form_storage_loaded_) SaveFormStorage();
}

// --- Stored values --------------------------------------------------------------------------

void TfrmKestaMain::LoadFormStorage() {
  // From here on SaveFormStorage may run, as the members are about to hold the stored values.
  form_storage_loaded_ = true;
  TFormStorage(*this, QStringLiteral("MainForm"), {}).Restore();
  const auto storage = OpenAppStorage();
  if (storage->value(StoragePath(QStringLiteral("ShowCmd"))).toInt() == kShowMaximized) setWindowState(Qt::WindowMaximized);
  storage->beginGroup(QStringLiteral("MainForm"));
  open_dialog_.Load(*storage);
  // The group must end before the recent files are read: their path already begins with MainForm
  // and would otherwise get the prefix twice.
  storage->endGroup();
  recents_.Load(*storage, StoragePath(QStringLiteral("TfrmKestaMain.RecentsManager")));
  RebuildRecentMenu();
}

void TfrmKestaMain::SaveFormStorage() {
  TFormStorage(*this, QStringLiteral("MainForm"), {}).Save();
  const auto storage = OpenAppStorage();
  // Keys and groups here must match those in LoadFormStorage, or a value would be written and
  // never found again.
  storage->setValue(StoragePath(QStringLiteral("ShowCmd")), isMaximized() ? kShowMaximized : kShowNormal);
  storage->beginGroup(QStringLiteral("MainForm"));
  open_dialog_.Save(*storage);
  storage->endGroup();
  recents_.Save(*storage, StoragePath(QStringLiteral("TfrmKestaMain.RecentsManager")));
}

// --- Events of the logo and the panel ------------------------------------------------------

bool TfrmKestaMain::eventFilter(QObject* watched, QEvent* event) {
  if (watched == imgLogo_ && event->type() == QEvent::MouseButtonDblClick &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    actOpenFileExecute();
    // The double click is consumed here and does not reach the label.
    return true;
  }
  // The main window's layout sizes the panel, so this event, not the window's own, is sure to come
  // with the panel's new size.
  if (watched == pnlDragAndDrop_ && event->type() == QEvent::Resize) pnlDragAndDropResize();
  return QMainWindow::eventFilter(watched, event);
}

void TfrmKestaMain::keyPressEvent(QKeyEvent* event) {
  // While a batch is busy Esc stops it and goes no further; at other times the key gets Qt's usual
  // handling.
  if (event->key() == Qt::Key_Escape && batch_->Busy()) {
    actStopExecute();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

}  // namespace kesta
