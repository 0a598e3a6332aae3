// The controls of the settings dialog's three pages and their layouts.
#include <type_traits>
#include <utility>

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "core/ContactSheet.h"
#include "settings/ColorButton.h"
#include "settings/SettingsDialog.h"
#include "settings/LabelBuddy.h"
#include "update/UpdateTexts.h"
#include "settings/WatermarkSample.h"

namespace kesta {
namespace {

// The 48 resolution templates would fill a screen's height in one open list.
constexpr int kTemplateRowsShown = 20;

// The view's length is passed on because a string_view need not end in a null character; an empty
// view gives an empty string.
QString Text(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Returns the pointer with its own type, so a control is created, named and assigned to its member
// in one expression. The names given here match the member names, which lets code that knows a
// control only by its name find it; a renamed member needs its string changed too.
template <typename T>
T* Named(T* widget, const char* name) {
  widget->setObjectName(name);
  return widget;
}

// The parent owns the label, so no builder deletes one. An ampersand in the caption marks a
// shortcut letter, but a QLabel treats it so only once it has a buddy; a new caption with an
// ampersand therefore also needs its entry in BuddyLabels.
QLabel* MakeLabel(const char* name, const QString& caption, QWidget* parent, bool bold = false) {
  auto* label = Named(new QLabel(caption, parent), name);
  if (bold) {
    // The font is copied, changed and set again, which keeps the family and size the label already
    // has.
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
  }
  return label;
}

// For the short number fields of the pages. It sets widths only: the allowed range is not checked
// by the field made here.
QLineEdit* MakeNumberEdit(const char* name, QWidget* parent) {
  auto* edit = Named(new QLineEdit(parent), name);
  // Wide enough for the five digits the largest limit allows.
  edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
  // Without an upper bound the field would take the spare width of a stretching column. Seven
  // digits' width plus 12 pixels leaves it at most one digit wider than its minimum.
  edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
  return edit;
}

// The list comes back empty; the builders of the pages only place it, so its items have to be
// added before a selection can mean anything.
QComboBox* MakeListBox(const char* name, QWidget* parent) {
  auto* list = Named(new QComboBox(parent), name);
  list->setEditable(false);
  // The box grows with the layout; long items do not force a wide window.
  list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  // With this policy the preferred width follows from this count, room for about six characters,
  // instead of from the longest item. The Expanding policy below then lets the box take whatever
  // width its row has left.
  list->setMinimumContentsLength(6);
  list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return list;
}

// Boxes that have a label in the first column are given an empty caption; the others carry their
// text, and its shortcut letter, themselves.
QCheckBox* MakeCheckBox(const char* name, const QString& caption, QWidget* parent) {
  return Named(new QCheckBox(caption, parent), name);
}

QGroupBox* MakeGroup(const char* name, const QString& title, QWidget* parent) {
  return Named(new QGroupBox(title, parent), name);
}

// A label in the first column and its field (a control or a row of them) in the second.
template <typename Field>
void AddRow(QGridLayout* grid, int row, QWidget* label, Field* field) {
  grid->addWidget(label, row, 0);
  // The choice has to be made at compile time: in an ordinary if both branches must compile, and
  // addWidget does not accept a layout. A QHBoxLayout holding a number field and its unit goes to
  // addLayout, a single QLabel to addWidget.
  if constexpr (std::is_base_of_v<QLayout, Field>) {
    grid->addLayout(field, row, 1);
  } else {
    grid->addWidget(field, row, 1);
  }
}

// For controls whose maker has no bold option; it takes any widget, so number fields and lists
// share it.
void SetBold(QWidget* widget) {
  QFont font = widget->font();
  font.setBold(true);
  widget->setFont(font);
}

}  // namespace

// Needs TabSheet2 to exist and to have no layout yet, since the new layout installs itself on the
// page. The control members have no initial value in the class, so nothing may read them before
// their builder has run. Qt's default Tab order follows creation, not grid position: moving a line
// that creates a control can change where Tab goes even if its cell stays the same.
void TfrmSettings::BuildIndexingPage() {
  auto* page_layout = new QVBoxLayout(TabSheet2);

  GroupBox1 = MakeGroup("GroupBox1", " Indexing ", TabSheet2);
  auto* grid = new QGridLayout(GroupBox1);
  Label1 = MakeLabel("Label1", "Full Movie Length", GroupBox1);
  lblMovieLength = MakeLabel("lblMovieLength", "?", GroupBox1, true);
  AddRow(grid, 0, Label1, lblMovieLength);

  Label4 = MakeLabel("Label4", "Index &Every", GroupBox1, true);
  edIndexEveryCount = MakeNumberEdit("edIndexEveryCount", GroupBox1);
  SetBold(edIndexEveryCount);
  cbIndexEveryUnit = MakeListBox("cbIndexEveryUnit", GroupBox1);
  SetBold(cbIndexEveryUnit);
  // The row layout is made without a parent; the grid adopts it when AddRow adds it. The fields in
  // it already belong to the group box.
  auto* every = new QHBoxLayout;
  every->addWidget(edIndexEveryCount);
  // The stretch of 1 gives the list the row's spare width, while the number field stays within its
  // own bounds.
  every->addWidget(cbIndexEveryUnit, 1);
  AddRow(grid, 1, Label4, every);

  Label10 = MakeLabel("Label10", "Pick &Random", GroupBox1);
  cbRandom = MakeCheckBox("cbRandom", "(avoid having same index every time)", GroupBox1);
  AddRow(grid, 2, Label10, cbRandom);

  Label5 = MakeLabel("Label5", "&Avoid Start/End", GroupBox1);
  cbAvoidStartEnd = MakeCheckBox("cbAvoidStartEnd", QString(), GroupBox1);
  cbAvoidStartEnd->setToolTip("Avoid the starting and ending titles. Usefull for full length movies");
  AddRow(grid, 3, Label5, cbAvoidStartEnd);

  lblAvoid1 = MakeLabel("lblAvoid1", "Avoidance &Time", GroupBox1);
  edtAvoidance = MakeNumberEdit("edtAvoidance", GroupBox1);
  lblAvoid2 = MakeLabel("lblAvoid2", "% of the entire movie", GroupBox1);
  auto* avoidance = new QHBoxLayout;
  avoidance->addWidget(edtAvoidance);
  avoidance->addWidget(lblAvoid2, 1);
  AddRow(grid, 4, lblAvoid1, avoidance);

  lblSkipBlankFrames = MakeLabel("lblSkipBlankFrames", "Skip &blank frames", GroupBox1);
  cbSkipBlankFrames = MakeCheckBox("cbSkipBlankFrames", QString(), GroupBox1);
  cbSkipBlankFrames->setToolTip(
      "A capture that is nearly one colour takes the nearest frame that is not, up to half the way to the next capture");
  AddRow(grid, 5, lblSkipBlankFrames, cbSkipBlankFrames);
  cbLeaveOutBlankFrames = MakeCheckBox("cbLeaveOutBlankFrames", "&Leave out frames that stay blank", GroupBox1);
  cbLeaveOutBlankFrames->setToolTip(
      "A capture whose picture is blank (after the search, with Skip blank frames) is left out of the pages and files");
  // Placed in the second column with the first left empty, so the box lines up with those above
  // it. Its own caption can be clicked, so it needs no entry in BuddyLabels.
  grid->addWidget(cbLeaveOutBlankFrames, 6, 1);
  chkQuickLook = MakeCheckBox("chkQuickLook", "&Quick look (nearest keyframes)", GroupBox1);
  chkQuickLook->setToolTip(
      "Each capture takes the keyframe nearest its time and decodes only that frame: much faster, "
      "a few frames off; exact for movies whose every frame is a keyframe");
  grid->addWidget(chkQuickLook, 7, 1);
  grid->setColumnStretch(1, 1);
  page_layout->addWidget(GroupBox1);

  GroupBox2 = MakeGroup("GroupBox2", " Short Description to be added to the HTML Index ", TabSheet2);
  auto* description = new QVBoxLayout(GroupBox2);
  memDescr = Named(new QPlainTextEdit(GroupBox2), "memDescr");
  // Tab moves on to the next control, as in every other field.
  memDescr->setTabChangesFocus(true);
  memDescr->setMinimumHeight(memDescr->fontMetrics().height() * 3);
  description->addWidget(memDescr);
  // Only this group has a stretch factor, so extra height goes to the description and the indexing
  // group keeps its natural height.
  page_layout->addWidget(GroupBox2, 1);
}

// Needs TabSheet1 without a layout, like the other builders. The groups are stacked in the order
// they are added, which is also the order in which they are created.
void TfrmSettings::BuildOutputPage() {
  auto* page_layout = new QVBoxLayout(TabSheet1);

  GroupBox9 = MakeGroup("GroupBox9", " Export to ", TabSheet1);
  auto* export_grid = new QGridLayout(GroupBox9);
  cbRenderer = MakeListBox("cbRenderer", GroupBox9);
  SetBold(cbRenderer);
  Label6 = MakeLabel("Label6", "Export &Location ", GroupBox9);
  cbIndexLocation = MakeListBox("cbIndexLocation", GroupBox9);
  // Created after the location list although it stands in the row above it, so by default Tab
  // reaches it after that list.
  btnContactSheet = Named(new QPushButton("&Contact Sheet", GroupBox9), "btnContactSheet");
  btnContactSheet->setToolTip(Text(kContactSheetSummary) + QStringLiteral(" (sets the controls of every page)"));
  // The grid has three columns: the renderer list covers the first two and leaves the third to the
  // button, and the location list below covers the second and third.
  export_grid->addWidget(cbRenderer, 0, 0, 1, 2);
  export_grid->addWidget(btnContactSheet, 0, 2);
  export_grid->addWidget(Label6, 1, 0);
  export_grid->addWidget(cbIndexLocation, 1, 1, 1, 2);
  export_grid->setColumnStretch(1, 1);
  page_layout->addWidget(GroupBox9);

  GroupBox8 = MakeGroup("GroupBox8", " Thumbnails ", TabSheet1);
  auto* thumb_grid = new QGridLayout(GroupBox8);
  Label11 = MakeLabel("Label11", "Thumbnail &Size", GroupBox8);
  edtThumbSize = MakeNumberEdit("edtThumbSize", GroupBox8);
  edtThumbWidth = MakeNumberEdit("edtThumbWidth", GroupBox8);
  cbThumbnailSizeType = MakeListBox("cbThumbnailSizeType", GroupBox8);
  // The two size fields share one place; only one of them is visible.
  auto* size = new QGridLayout;
  // Both fields go into cell 0,0. A hidden widget takes no room in a layout, so changing which one
  // is visible leaves the list beside them in place; with both visible they would lie on top of
  // each other.
  size->addWidget(edtThumbSize, 0, 0);
  size->addWidget(edtThumbWidth, 0, 0);
  size->addWidget(cbThumbnailSizeType, 0, 1);
  size->setColumnStretch(1, 1);
  Label20 = MakeLabel("Label20", "Resample &Method", GroupBox8);
  cbResampler = MakeListBox("cbResampler", GroupBox8);
  AddRow(thumb_grid, 0, Label11, size);
  AddRow(thumb_grid, 1, Label20, cbResampler);
  thumb_grid->setColumnStretch(1, 1);
  page_layout->addWidget(GroupBox8);

  GroupBox7 = MakeGroup("GroupBox7", " Output Files ", TabSheet1);
  auto* files_grid = new QGridLayout(GroupBox7);
  Label3 = MakeLabel("Label3", "Output &Resolution", GroupBox7);
  edWidth = MakeNumberEdit("edWidth", GroupBox7);
  Label2 = MakeLabel("Label2", "x", GroupBox7);
  edHeight = MakeNumberEdit("edHeight", GroupBox7);
  cbResolutionTemplates = MakeListBox("cbResolutionTemplates", GroupBox7);
  // Styles that open the list over the box (Fusion among them) ignore the row
  // count and fill the screen's height; the plain drop-down list keeps it.
  cbResolutionTemplates->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
  cbResolutionTemplates->setMaxVisibleItems(kTemplateRowsShown);
  // The template list has a line of its own, so long template names show whole.
  auto* resolution = new QHBoxLayout;
  resolution->addWidget(edWidth);
  resolution->addWidget(Label2);
  resolution->addWidget(edHeight);
  // The empty stretch takes the rest of the line, which keeps width, "x" and height together at
  // the left.
  resolution->addStretch(1);
  Label9 = MakeLabel("Label9", "File &Type", GroupBox7);
  cbFileType = MakeListBox("cbFileType", GroupBox7);
  Label13 = MakeLabel("Label13", "&Quality", GroupBox7);
  cbOutputQuality = MakeListBox("cbOutputQuality", GroupBox7);
  AddRow(files_grid, 0, Label3, resolution);
  auto* format = new QHBoxLayout;
  // Type and quality both have stretch 1 and so share the spare width equally, with the label
  // between them at its natural width.
  format->addWidget(cbFileType, 1);
  format->addWidget(Label13);
  format->addWidget(cbOutputQuality, 1);
  files_grid->addWidget(cbResolutionTemplates, 1, 1);
  AddRow(files_grid, 2, Label9, format);
  files_grid->setColumnStretch(1, 1);
  page_layout->addWidget(GroupBox7);

  GroupBox6 = MakeGroup("GroupBox6", " Paging ", TabSheet1);
  auto* paging_grid = new QGridLayout(GroupBox6);
  Label12 = MakeLabel("Label12", "&Pictures per Row", GroupBox6);
  edtPicturesPerRow = MakeNumberEdit("edtPicturesPerRow", GroupBox6);
  Label15 = MakeLabel("Label15", "Ro&ws per Page", GroupBox6);
  edtRowsPerPage = MakeNumberEdit("edtRowsPerPage", GroupBox6);
  Label16 = MakeLabel("Label16", "&Background Color ", GroupBox6);
  collageBackColor = new TColorButton("collageBackColor", 0xFFFFFF, GroupBox6);
  // Label and box sit in a panel of their own, so one call on the panel hides, shows or disables
  // both.
  pnlStackInPages = Named(new QWidget(GroupBox6), "pnlStackInPages");
  auto* stack = new QHBoxLayout(pnlStackInPages);
  // Without this the style's default margins would set the panel's contents in from the boxes that
  // share its column.
  stack->setContentsMargins(0, 0, 0, 0);
  Label14 = MakeLabel("Label14", "Stac&k in Pages", pnlStackInPages, true);
  cbCollage = MakeCheckBox("cbCollage", QString(), pnlStackInPages);
  stack->addWidget(Label14);
  stack->addWidget(cbCollage);
  stack->addStretch(1);
  AddRow(paging_grid, 0, Label12, edtPicturesPerRow);
  AddRow(paging_grid, 1, Label15, edtRowsPerPage);
  paging_grid->addWidget(pnlStackInPages, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
  paging_grid->addWidget(Label16, 2, 0);
  // The alignment keeps the button at its preferred size; without one it could be stretched to
  // fill the cell.
  paging_grid->addWidget(collageBackColor, 2, 1, Qt::AlignLeft);
  // What goes on the pages besides the pictures, under "Stack in Pages".
  cbCollageHeader = MakeCheckBox("cbCollageHeader", "Movie &facts above each page", GroupBox6);
  paging_grid->addWidget(cbCollageHeader, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
  cbCollageTimes = MakeCheckBox("cbCollageTimes", "T&ime under each picture", GroupBox6);
  paging_grid->addWidget(cbCollageTimes, 2, 2, Qt::AlignRight | Qt::AlignVCenter);
  // The third column takes the spare width. Its contents are aligned right, so they stay at the
  // group's edge while the number fields keep to the left.
  paging_grid->setColumnStretch(2, 1);
  page_layout->addWidget(GroupBox6);
  // The groups have no stretch factor, so this spacer takes the spare height and they stay
  // together at the top.
  page_layout->addStretch(1);
}

void TfrmSettings::BuildOtherPage() {
  auto* page_layout = new QVBoxLayout(TabSheet3);

  GroupBox5 = MakeGroup("GroupBox5", " Watermark ", TabSheet3);
  auto* mark_grid = new QGridLayout(GroupBox5);
  Label18 = MakeLabel("Label18", "&Enable", GroupBox5);
  cbActivateWatermark = MakeCheckBox("cbActivateWatermark", QString(), GroupBox5);
  // Made directly and not with MakeNumberEdit, because it holds free text and must not have that
  // maker's width limit.
  edtWatermark = Named(new QLineEdit(GroupBox5), "edtWatermark");
  btnFont = Named(new QPushButton("&Font", GroupBox5), "btnFont");
  FontColor = new TColorButton("FontColor", 0xFFFFFF, GroupBox5);
  gbSample = MakeGroup("gbSample", " Sample ", GroupBox5);
  auto* sample_layout = new QVBoxLayout(gbSample);
  lblWatermarkSample = new TWatermarkSample(gbSample);
  lblWatermarkSample->setMinimumHeight(lblWatermarkSample->fontMetrics().height() + 12);
  sample_layout->addWidget(lblWatermarkSample);
  lblPosition = MakeLabel("lblPosition", "&Position", GroupBox5);
  cbWatermarkPosition = MakeListBox("cbWatermarkPosition", GroupBox5);
  Label19 = MakeLabel("Label19", "Frame &Counter", GroupBox5);
  cbFrameCounterWatermark = MakeListBox("cbFrameCounterWatermark", GroupBox5);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnFont);
  buttons->addWidget(FontColor);
  buttons->addStretch(1);
  AddRow(mark_grid, 0, Label18, cbActivateWatermark);
  mark_grid->addWidget(edtWatermark, 1, 0, 1, 2);
  mark_grid->addLayout(buttons, 2, 0, 1, 2);
  // Starts at row 0, column 2 and covers three rows, so the sample stands beside the enable box,
  // the text and the font buttons. The lists in rows 3 and 4 then run across columns 1 and 2
  // beneath it.
  mark_grid->addWidget(gbSample, 0, 2, 3, 1);
  mark_grid->addWidget(lblPosition, 3, 0);
  mark_grid->addWidget(cbWatermarkPosition, 3, 1, 1, 2);
  mark_grid->addWidget(Label19, 4, 0);
  mark_grid->addWidget(cbFrameCounterWatermark, 4, 1, 1, 2);
  mark_grid->setColumnStretch(1, 1);
  mark_grid->setColumnStretch(2, 1);
  page_layout->addWidget(GroupBox5);

  GroupBox3 = MakeGroup("GroupBox3", " Application ", TabSheet3);
  auto* app_grid = new QGridLayout(GroupBox3);
  Label22 = MakeLabel("Label22", "Check for &Updates", GroupBox3);
  cbCheckForUpdates = MakeCheckBox("cbCheckForUpdates", QString(), GroupBox3);
  Label21 = MakeLabel("Label21", "Close &Minimizes on Tray", GroupBox3);
  cbStayOnTray = MakeCheckBox("cbStayOnTray", QString(), GroupBox3);
  Label17 = MakeLabel("Label17", "Current Version", GroupBox3);
  lblCurrentVersion = MakeLabel("lblCurrentVersion", "?", GroupBox3, true);
  gbUpdateInfo = new TUpdateGroup(GroupBox3);
  AddRow(app_grid, 0, Label22, cbCheckForUpdates);
  AddRow(app_grid, 1, Label21, cbStayOnTray);
  AddRow(app_grid, 2, Label17, lblCurrentVersion);
  app_grid->addWidget(gbUpdateInfo, 3, 0, 1, 2);
  lblPackageUpdates = MakeLabel("lblPackageUpdates", kPackageUpdatesText, GroupBox3);
  // Hidden explicitly, so showing the dialog does not bring it up; until something shows it, its
  // grid row takes no height for it.
  lblPackageUpdates->hide();
  app_grid->addWidget(lblPackageUpdates, 4, 0, 1, 2);
  app_grid->setColumnStretch(1, 1);
  page_layout->addWidget(GroupBox3);

  gbReleaseNotes = MakeGroup("gbReleaseNotes", " Release Notes ", TabSheet3);
  auto* notes_layout = new QVBoxLayout(gbReleaseNotes);
  memReleaseNotes = Named(new QPlainTextEdit(gbReleaseNotes), "memReleaseNotes");
  memReleaseNotes->setReadOnly(true);
  memReleaseNotes->setTabChangesFocus(true);
  // A scroll bar that is always present keeps the text width constant, so lines do not wrap anew
  // when the notes outgrow the box.
  memReleaseNotes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  QFont notes_font("Courier New");
  // Where Courier New is not installed, the hint asks Qt for another fixed-width font.
  notes_font.setStyleHint(QFont::Monospace);
  notes_font.setPixelSize(13);
  memReleaseNotes->setFont(notes_font);
  // Has to follow setFont: the three lines are measured in the notes font, not in the dialog's.
  memReleaseNotes->setMinimumHeight(memReleaseNotes->fontMetrics().height() * 3);
  notes_layout->addWidget(memReleaseNotes);
  gbReleaseNotes->hide();
  // While visible, this group takes all spare height, as its factor of 1 outweighs the zeros of
  // the others. While it is hidden, the expanding spacer added after it takes that height instead,
  // and the groups above stay at the top.
  page_layout->addWidget(gbReleaseNotes, 1);
  page_layout->addStretch(0);
}

// Each label stands for the control beside it: a click on "Enable" ticks the box.
void TfrmSettings::BuddyLabels() {
  // Copies the pointers as they are now, so the three builders must have run first. Where a row
  // holds several controls the label goes with one of them: Label4 with the count and not its
  // unit, Label3 with the width and not the height. Labels that only show something, such as
  // lblMovieLength, have no entry.
  const std::pair<QLabel*, QWidget*> pairs[] = {
      {Label4, edIndexEveryCount},   {Label10, cbRandom},          {Label5, cbAvoidStartEnd},
      {lblSkipBlankFrames, cbSkipBlankFrames},
      {lblAvoid1, edtAvoidance},     {Label6, cbIndexLocation},    {Label11, edtThumbSize},
      {Label20, cbResampler},        {Label3, edWidth},            {Label9, cbFileType},
      {Label13, cbOutputQuality},    {Label12, edtPicturesPerRow}, {Label15, edtRowsPerPage},
      {Label16, collageBackColor},   {Label14, cbCollage},         {Label18, cbActivateWatermark},
      {lblPosition, cbWatermarkPosition}, {Label19, cbFrameCounterWatermark}, {Label22, cbCheckForUpdates},
      {Label21, cbStayOnTray}};
  for (const auto& [label, control] : pairs) MakeBuddy(label, control);
}

}  // namespace kesta
