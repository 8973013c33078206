/*
 * Runs the report writer: a rich text window with menus, tool bars, a ruler and a status bar, and
 * the symbol picker it opens. Commands change the editor's character or paragraph formats, and the
 * editor's cursor signals lead back to SelectionChange, which sets the controls to match the
 * caret. While it does so updating_ is true, and the format handlers return at once, so showing a
 * format never applies it. New, Open and closing first pass CheckFileSave, and loading and writing
 * go through LoadFile and WriteFile. A file loaded in part is remembered in cutFile_, and both
 * save commands refuse to write over it.
 */
#include "documents/report_writer.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextList>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "documents/document_fetcher.h"
#include "documents/file_finder.h"
#include "documents/help_window.h"
#include "documents/report_rules.h"
#include "documents/tool_buttons.h"
#include "documents/updater.h"
#include "documents/web_document_window.h"
#include "engine/directories.h"
#include "engine/equation.h"
#include "engine/experiment.h"
#include "engine/forms/forms_environment.h"
#include "engine/forms/object_picker.h"
#include "engine/model.h"
#include "engine/object_registry.h"
#include "logclient/tracer.h"
#include "platform/core/input_limits.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"
#include "platform/core/text.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/panel_alignment.h"
#include "platform/ui/printer.h"
#include "platform/ui/rtf_text.h"
#include "shell/startup/startup.h"
#include "shell/views/view_base.h"
#include "shell/views/view_window_base.h"

namespace qx::documents {
namespace {

TReportWriterHost defaultReportWriterHost;
TReportWriterHost* installedReportWriterHost = nullptr;

// Document pixels per point (the editor lays out at 96 pixels per inch).
constexpr double kPixelsPerPoint = 4.0 / 3.0;

// The report writer's menu pictures at Side pixels: "new", "open", "save",
// "cut", "copy", "paste", "undo", "left", "center", "right", "bold",
// "italic", "underline", "font"; the ground is see-through.
QImage ReportMenuPicture(const std::string& name, int side) {
  QImage img(side, side, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  // The pictures are drawn on a grid of 16 by 16 units and scaled to the wanted side, so a
  // 20-pixel picture uses a factor of 1.25. Coordinates below are grid units, not pixels.
  p.scale(side / 16.0, side / 16.0);
  const QColor navy(0, 0, 128), black(0, 0, 0), white(255, 255, 255), grey(128, 128, 128), yellow(240, 200, 0),
      blue(0, 64, 224), red(192, 0, 0);
  auto page = [&](int x, int y, int w, int h) {
    p.setPen(black);
    p.setBrush(white);
    p.drawRect(x, y, w, h);
  };
  // Draws four text lines, each two units thick. A negative indent centres a line about x = 8,
  // zero starts it at 2 and a positive one ends it at 14: a width of 8 starts at 4, 2 or 6.
  auto lines = [&](int indent, int widths[4]) {
    p.setPen(navy);
    for (int i = 0; i < 4; ++i) {
      const int w = widths[i];
      const int x = indent < 0 ? 8 - w / 2 : (indent == 0 ? 2 : 14 - w);
      p.drawLine(x, 3 + 3 * i, x + w - 1, 3 + 3 * i);
      p.drawLine(x, 4 + 3 * i, x + w - 1, 4 + 3 * i);
    }
  };
  auto letter = [&](const QString& text, bool bold, bool italic, bool underline) {
    QFont f = p.font();
    f.setPixelSize(13);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    p.setFont(f);
    p.setPen(black);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, text);
  };
  int ragged[4] = {12, 8, 12, 6};
  if (name == "new") {
    page(3, 1, 9, 13);
  } else if (name == "open") {
    p.setPen(black);
    p.setBrush(yellow);
    p.drawPolygon(QPolygon({QPoint(1, 4), QPoint(5, 4), QPoint(6, 5), QPoint(13, 5), QPoint(13, 13), QPoint(1, 13)}));
  } else if (name == "save") {
    p.setPen(black);
    p.setBrush(navy);
    p.drawRect(1, 1, 13, 13);
    p.fillRect(4, 2, 8, 5, white);
    p.fillRect(5, 10, 6, 4, grey);
  } else if (name == "cut") {
    p.setPen(black);
    p.drawLine(5, 1, 9, 9);
    p.drawLine(10, 1, 6, 9);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(2, 9, 4, 4);
    p.drawEllipse(9, 9, 4, 4);
  } else if (name == "copy") {
    page(1, 1, 8, 10);
    page(6, 4, 8, 10);
  } else if (name == "paste") {
    p.setPen(black);
    p.setBrush(QColor(160, 100, 40));
    p.drawRect(1, 2, 10, 12);
    p.fillRect(4, 1, 4, 3, grey);
    page(6, 6, 8, 8);
  } else if (name == "undo") {
    p.setPen(QPen(blue, 2));
    // Qt counts arc angles in sixteenths of a degree, so this is the upper half of the ellipse,
    // from 0 to 180 degrees. The arrow head below is placed at its left end.
    p.drawArc(QRect(3, 4, 10, 9), 0, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawPolygon(QPolygon({QPoint(0, 8), QPoint(6, 8), QPoint(3, 12)}));
  } else if (name == "left") {
    lines(0, ragged);
  } else if (name == "center") {
    lines(-1, ragged);
  } else if (name == "right") {
    lines(1, ragged);
  } else if (name == "bold") {
    letter("B", true, false, false);
  } else if (name == "italic") {
    letter("I", false, true, false);
  } else if (name == "underline") {
    letter("U", false, false, true);
  } else if (name == "font") {
    p.setPen(QPen(red, 2));
    p.drawLine(2, 14, 7, 2);
    p.drawLine(8, 2, 13, 14);
    p.drawLine(5, 10, 10, 10);
  }
  // Painting ends before the image is handed out, so no painter is still active on it when it is
  // moved to the caller. A name that matches no branch gives a fully transparent picture.
  p.end();
  return img;
}

// The file's bytes; a file larger than a document may be is not read.
std::string ReadWholeFile(const std::string& path, bool& ok, bool& tooLarge) {
  // The two flags are separate results: for a file that is too large ok stays true and the text is
  // empty, so a caller must test tooLarge as well or it would take the file for an empty one.
  tooLarge = false;
  std::ifstream in(SystemName(path), std::ios::binary);
  ok = static_cast<bool>(in);
  if (!ok) return {};
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0, std::ios::beg);
  // The size is taken by seeking to the end before anything is read, so an oversized file costs no
  // memory. A file of exactly kMaxDocumentBytes is still read.
  if (size > kMaxDocumentBytes) {
    tooLarge = true;
    return {};
  }
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

void TReportWriterHost::RunUpdater(const std::string& fileName) { RunSingleFileUpdater(fileName); }
void TReportWriterHost::ShowHelp() { ShowContextHelpModally(); }

// The host is not owned: whoever installs one must keep it alive as long as it is installed.
// Passing nullptr brings the default host back.
void SetReportWriterHost(TReportWriterHost* host) { installedReportWriterHost = host; }
TReportWriterHost& CurrentReportWriterHost() { return installedReportWriterHost != nullptr ? *installedReportWriterHost : defaultReportWriterHost; }

// ---- the symbol picker ------------------------------------------------------------

TDoc4aForm::TDoc4aForm() {
  setObjectName("Doc4aForm");
  SetCaption("Symbols");
  setWindowFlag(Qt::WindowStaysOnTopHint);
  // Nineteen rows of ten make 190 cells, one more than there are symbols; the last cell stays
  // blank and a click on it is ignored.
  StringGrid1 = new QTableWidget(19, kSymbolColumns, Client());
  StringGrid1->horizontalHeader()->hide();
  StringGrid1->verticalHeader()->hide();
  // Cells of 16 by 16 pixels: the smallest size a section may take comes
  // down first, or the header keeps its cells as large as its font asks.
  for (QHeaderView* h : {StringGrid1->horizontalHeader(), StringGrid1->verticalHeader()}) {
    h->setMinimumSectionSize(16);
    h->setDefaultSectionSize(16);
    h->setSectionResizeMode(QHeaderView::Fixed);
  }
  StringGrid1->setShowGrid(true);
  StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  QFont font = StringGrid1->font();
  font.setPixelSize(13);
  StringGrid1->setFont(font);
  SetWidgetAlign(StringGrid1, alClient);
  QObject::connect(StringGrid1, &QTableWidget::cellClicked, this, [this](int row, int column) {
    // Cells count along the rows: row 9, column 4 is index 94, which SymbolCode turns into code
    // 161. Row 18, column 9 is index 189, past the last symbol, and leaves the dialog open.
    const int index = column + row * kSymbolColumns;
    if (index >= kSymbolCells) return;
    // InsertSymbol reads Chosen after the dialog ends, so it must be set before the modal result
    // closes the form.
    Chosen = index;
    SetModalResult(mrOk);
  });
  OnActivate = [this] { FillGrid(); };
  // Room for the ten columns beside the scroll bar, and twelve rows.
  const int frame = 2 * StringGrid1->frameWidth();
  SetBounds(0, 0, 16 * kSymbolColumns + 24, 16 * 12 + 8);
  SetClientSize(16 * kSymbolColumns + StringGrid1->verticalScrollBar()->sizeHint().width() + frame, 16 * 12 + frame);
  FillGrid();
}

void TDoc4aForm::FillGrid() {
  // Can run again at each activation without leaking: the table owns its items, and setItem
  // deletes the one it replaces.
  for (int i = 0; i < 19 * kSymbolColumns; ++i) {
    const QString text = i < kSymbolCells ? QString(QChar(SymbolCharacter(SymbolCode(i)))) : QString();
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    StringGrid1->setItem(i / kSymbolColumns, i % kSymbolColumns, item);
  }
}

// ---- the window ---------------------------------------------------------------------

TRichEditForm::TRichEditForm(shell::DocumentObjectX* document) : document_(document) {
  // The order of construction matters. The editor, the bars and the status bar are made first, the
  // signals that write to them are connected next, and the first SelectionChange runs at the end,
  // once the font and margin it reports are set.
  GlobalTracer->SendMsg("RichEditForm.Create");
  setObjectName("RichEditForm");
  SetCaption(kReportCaption);
  SetKeyPreview(true);

  RichEdit1 = new TRichEditOle(Client());
  RichEdit1->setObjectName("RichEdit1");
  PopupMenu1 = new TPopupMenu(this);
  PopupMenu1->Items()->Add("File Name", [this] { FileNameCommand(); });
  PopupMenu1->Items()->Add("Screen Location", [this] {
    if (document_ != nullptr) EditDocumentPlacement(*this, *document_);
  });
  PopupMenu1->Items()->Add("Documentation");
  BuildMenus();
  BuildToolBars();

  StatusBar = new TPanelStatusBar(Client(), 3);
  StatusBar->SetPanelWidth(0, 120);
  StatusBar->SetPanelWidth(1, 60);
  StatusBar->SetPanelWidth(2, 50);
  StatusBar->setVisible(false);
  SetWidgetAlign(StatusBar, alBottom);
  SetWidgetAlign(RichEdit1, alClient);

  // SelectionChange uses the buttons, the ruler and the status bar without null checks, so these
  // connections must stay after BuildToolBars and the making of the status bar.
  QObject::connect(RichEdit1, &QTextEdit::cursorPositionChanged, this, [this] { SelectionChange(); });
  QObject::connect(RichEdit1, &QTextEdit::selectionChanged, this, [this] { SelectionChange(); });
  QObject::connect(RichEdit1, &QTextEdit::textChanged, this, [this] { MarkModified(); });
  QObject::connect(RichEdit1->document(), &QTextDocument::undoAvailable, this, [this](bool) { UpdateEditCommands(); });
  // The clipboard can change through another program too, and Paste must then be enabled or
  // disabled although nothing happened in this window.
  QObject::connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] { UpdateEditCommands(); });
  // Both the editor and its viewport are watched: mouse events reach the viewport, while a context
  // menu asked for by key may arrive at the editor itself.
  RichEdit1->installEventFilter(this);
  RichEdit1->viewport()->installEventFilter(this);
  // With tracking on, mouse moves are reported with no button held down, which eventFilter needs
  // to call ShowCurrentModelHint while the pointer merely passes over the text.
  RichEdit1->viewport()->setMouseTracking(true);

  oxForm1 = new skin::ToxForm(this);
  skin::ApplyFormDecoratorSettings(*oxForm1, kReportCaption,
                                   skin::CaptionButtonBit(skin::oxbRollUp) | skin::CaptionButtonBit(skin::oxbCustom),
                                   {"S;;;", "R;;;", "F;;;", "+;;;"});
  // The captions are the ones given in the button list above, so both places must change together.
  // isHidden tells a bar's own state even while the window around it is not on screen, where
  // isVisible would say false for each bar.
  oxForm1->OnButtonClick = [this](skin::ToxForm*, const std::string& caption) {
    if (caption == "+") oxDockBar1->setVisible(oxDockBar1->isHidden());
    if (caption == "F") StandardToolBar->setVisible(StandardToolBar->isHidden());
    if (caption == "R") Ruler->setVisible(Ruler->isHidden());
    if (caption == "S") StatusBar->setVisible(StatusBar->isHidden());
  };
  oxForm1->Loaded();

  OnActivate = [this] {
    shell::HelpPage = "reportwr.htm|DezoruReveza";
    if (document_ != nullptr) shell::ViewHelpTopic = document_->HelpTopic;
    KeepToolBoxBeside(*this);
    StatusBar->SetPanel(2, "New File");
  };
  // A modified report is offered for saving before the window goes.
  OnCloseQuery = [this](bool& canClose) {
    // (Closed while minimised, it comes back to ask about its text.)
    if (HoldsUnsavedWork() && !AnsweredOnTheWay()) ComeBackToAsk(*this);
    canClose = CheckFileSave();
  };
  // An MDI child is freed on closing, so the document is told first and document_ is set to null,
  // which keeps the destructor from calling CloseForms a second time. Any other form is hidden and
  // keeps its text for the next showing.
  OnClose = [this](TCloseAction& action) {
    GlobalTracer->SendString("Close Form", Caption());
    if (FormStyle() == fsMDIChild) {
      if (document_ != nullptr) document_->CloseForms();
      document_ = nullptr;
      action = caFree;
    } else {
      action = caHide;
    }
  };
  OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) {
    if (key == Qt::Key_F1 || key == Qt::Key_F4) {
      CurrentReportWriterHost().ShowHelp();
      key = 0;
    } else if (key == Qt::Key_F2) {
      ShowMessage("F2 pushed.");
      key = 0;
    } else if (OpensPopupMenu(key, shift)) {
      key = 0;
      PopUpAtTheCaret();
    }
  };

  // Both file dialogs start in the model directory (the write directory
  // for a project opened from a temporary internet folder).
  SetBounds(0, 0, shell::SetupSettings.ScreenW > 0 ? shell::SetupSettings.ScreenW : 640,
            shell::SetupSettings.ScreenH > 0 ? shell::SetupSettings.ScreenH : 480);
  SetFileName(kUntitled);
  QFont base = RichEdit1->document()->defaultFont();
  base.setFamily("MS Sans Serif");
  base.setPointSize(8);
  RichEdit1->document()->setDefaultFont(base);
  RichEdit1->document()->setDocumentMargin(6);  // the text keeps 6 pixels from the sides
  SelectionChange();
  // The window starts out as an unmodified document: the flag is cleared after the font and margin
  // are set up, and the status panel is then refreshed from it.
  RichEdit1->SetModified(false);
  MarkModified();
}

// The symbol picker is made without a parent, so it has to be deleted here. document_ is still set
// only when the window goes without having passed through the MDI branch of OnClose.
TRichEditForm::~TRichEditForm() {
  if (symbols_) delete symbols_.data();
  if (document_ != nullptr) document_->CloseForms();
}

void TRichEditForm::BuildMenus() {
  // The main menu in the default look, with the tool bar's pictures.
  ToolbarImages.Width = ToolbarImages.Height = 16;
  // A picture's position in this list is its image index, and the table further down refers to
  // those numbers: "cut" is 4 and "font" is 14. A picture added anywhere but at the end shifts the
  // ones after it.
  for (const char* picture : {"new", "open", "save", "", "cut", "copy", "paste", "undo", "left", "center", "right",
                              "bold", "italic", "underline", "font"})
    ToolbarImages.Add(QIcon(QPixmap::fromImage(*picture ? ReportMenuPicture(picture, 16) : ClearToolPicture("print"))));
  MainMenu1 = new skin::ToxMenu(this);
  MainMenu1->SetImageList(&ToolbarImages);
  TMenuItem* file = MainMenu1->Items()->Add("&File");
  file->Add("&New", [this] { FileNew(); }, "Ctrl+N");
  file->Add("&Open...", [this] { FileOpen(); }, "Ctrl+O");
  file->Add("&Save", [this] { FileSave(); }, "Ctrl+S");
  file->Add("Save &As...", [this] { FileSaveAs(); });
  file->Add("&Print", [this] { FilePrint(); }, "Ctrl+P");
  TMenuItem* edit = MainMenu1->Items()->Add("&Edit");
  // These four items are kept in members because UpdateEditCommands enables and disables them
  // together with the matching tool buttons.
  Undo1 = edit->Add("&Undo", [this] { EditUndo(); }, "Ctrl+Z");
  Cut1 = edit->Add("Cu&t", [this] { EditCut(); }, "Ctrl+X");
  Copy1 = edit->Add("&Copy", [this] { EditCopy(); }, "Ctrl+C");
  Paste1 = edit->Add("&Paste", [this] { EditPaste(); }, "Ctrl+V");
  edit->Add("Search");
  edit->Add("Search + Replace");
  TMenuItem* format = MainMenu1->Items()->Add("F&ormat");
  // The menu has no state of its own. It inverts the tool button's value, which SelectionChange
  // keeps at the format of the caret, and SetBold then puts the button in line with the new state.
  format->Add("Bold", [this] { SetBold(!BoldButton->Value()); });
  format->Add("Italic", [this] { SetItalic(!ItalicButton->Value()); });
  format->Add("Underline", [this] { SetUnderline(!UnderlineButton->Value()); });
  format->Add("Left", [this] { Align(0); });
  format->Add("Center", [this] { Align(2); });
  format->Add("Right", [this] { Align(1); });
  format->Add("Fon&t", [this] { SelectFont(); });
  // The commands the tool bar has show its pictures.
  const struct {
    TMenuItem* menu;
    const char* caption;
    int image;
  } pictured[] = {{file, "&New", 0},      {file, "&Open...", 1},     {file, "&Save", 2},    {file, "&Print", 3},
                  {edit, "Cu&t", 4},      {edit, "&Copy", 5},        {edit, "&Paste", 6},   {edit, "&Undo", 7},
                  {format, "Left", 8},    {format, "Center", 9},     {format, "Right", 10}, {format, "Bold", 11},
                  {format, "Italic", 12}, {format, "Underline", 13}, {format, "Fon&t", 14}};
  // Items are found by their exact caption, ampersand included. If a caption is changed in the
  // menu but not in the table, Find no longer matches it and the item simply goes without a
  // picture.
  for (const auto& p : pictured)
    if (TMenuItem* item = p.menu->Find(p.caption)) item->ImageIndex = p.image;
  TMenuItem* insert = MainMenu1->Items()->Add("&Insert");
  insert->Add("Experiment", [this] { InsertListings(engine::ObjectType::Experiment); });
  insert->Add("Model", [this] { InsertListings(engine::ObjectType::Model); });
  insert->Add("Equation", [this] { InsertListings(engine::ObjectType::Equation); });
  TMenuItem* help = MainMenu1->Items()->Add("&Help");
  help->Add("&Help", [] { CurrentReportWriterHost().ShowHelp(); }, "F1");
  SetMenu(MainMenu1);

  ImageList1.Width = ImageList1.Height = 20;
  for (const char* picture : {"left", "center", "right"})
    ImageList1.Add(QIcon(QPixmap::fromImage(ReportMenuPicture(picture, 20))));
  oxPopupMenu1 = new skin::ToxPopupMenu(this);
  oxPopupMenu1->SetImageList(&ImageList1);
  oxPopupMenu1->SetOptions(skin::oxmMultiLine | skin::oxmUseTagAsImageIndex);
  // These tags are indexes into ImageList1, in the order left, center, right. They are not the
  // codes Align takes, where 1 is right and 2 is center.
  int tag = 0;
  for (const char* caption : {"Left", "Center", "Right"}) oxPopupMenu1->Items()->Add(caption)->Tag = tag++;
}

void TRichEditForm::BuildToolBars() {
  oxDockBar1 = new ToxDockBar(Client());
  oxDockBar1->setObjectName("oxDockBar1");
  oxDockBar1->SetCaption("DezoruReveza Tools");
  oxDockBar1->SetOptions(DefaultDockOptions | opAutoHide);
  oxDockBar1->SetStyle(oxdWin97);
  oxDockBar1->SetDock(dkTop);
  // Graphic buttons; each toggle has a group of its own (the three justify
  // buttons share one) and every group may have none down.
  int x = 4;
  // Places buttons from left to right by advancing x, which it captures by reference: the first
  // stands at 4 and, being 40 wide, puts the next at 46. A group other than 0 makes a toggle;
  // group 0 makes a plain push button.
  auto button = [&](const char* caption, const char* name, const char* hint, std::function<void()> action,
                    int group = 0, int width = 40) {
    auto* b = new skin::ToxGraphicButton(oxDockBar1);
    b->setObjectName(name);
    b->SetCaption(caption);
    b->SetTextX(0);
    b->SetTextY(0);
    b->SetBounds(x, 2, width, 24);
    b->SetHint(hint);
    if (group != 0) {
      b->SetButtonType(skin::oxbToggle);
      b->SetGroup(group);
      b->SetGroupAllowNoSel(true);
    }
    b->OnClick = std::move(action);
    x += width + 2;
    return b;
  };
  button("New", "ToolButton1", "New", [this] { FileNew(); });
  button("Open", "OpenButton", "Open", [this] { FileOpen(); });
  button("Save", "SaveButton", "Save", [this] { FileSave(); });
  button("Print", "PrintButton", "Print", [this] { FilePrint(); });
  CutButton = button("Cut", "CutButton", "Cut", [this] { EditCut(); });
  CopyButton = button("Copy", "CopyButton", "Copy", [this] { EditCopy(); });
  PasteButton = button("Paste", "PasteButton", "Paste", [this] { EditPaste(); });
  UndoButton = button("Undo", "UndoButton", "Undo", [this] { EditUndo(); });
  JLeftButton = button("L", "JLeftButton", "Left", [this] { Align(0); }, 6, 24);
  JCenterButton = button("C", "JCenterButton", "Center", [this] { Align(2); }, 6, 24);
  JRightButton = button("R", "JRightButton", "Right", [this] { Align(1); }, 6, 24);
  JLeftButton->Tag = 0;
  JCenterButton->Tag = 2;
  JRightButton->Tag = 1;
  // A toggle passes its own value after the click, unlike the menu, which passes the inverse. The
  // handler reads the button through the member at the time of the click, since the member is not
  // assigned until button() has returned.
  BulletsButton = button("*", "BulletsButton", "Bullets", [this] { SetBullets(BulletsButton->Value()); }, 4, 24);
  BoldButton = button("B", "BoldButton", "Bold", [this] { SetBold(BoldButton->Value()); }, 1, 24);
  ItalicButton = button("I", "ItalicButton", "Italic", [this] { SetItalic(ItalicButton->Value()); }, 2, 24);
  UnderlineButton = button("U", "UnderlineButton", "Underline", [this] { SetUnderline(UnderlineButton->Value()); }, 3, 24);
  button("Font", "FontButton", "Font", [this] { SelectFont(); });
  oxDockBar1->Loaded();

  StandardToolBar = new TPanel(Client());
  StandardToolBar->setObjectName("StandardToolBar");
  StandardToolBar->setFixedHeight(28);
  SetWidgetAlign(StandardToolBar, alTop);
  FontName = new TComboBox(StandardToolBar);
  FontName->SetBounds(4, 2, 160, 24);
  QStringList faces = QFontDatabase::families();
  faces.sort();
  for (const QString& f : faces) FontName->addItem(f);
  FontName->OnChange = [this] {
    // SelectionChange sets this box to the face at the caret. Without the guard that would apply
    // the shown face to the whole selection, even one that mixes several faces.
    if (updating_) return;
    QTextCharFormat f;
    f.setFontFamilies(QStringList{FontName->currentText()});
    ApplyCharFormat(f);
  };
  FontSize = new TEdit(StandardToolBar);
  FontSize->SetBounds(168, 2, 40, 24);
  FontSize->OnChange = [this] {
    // The same guard as for the face: the box shows a rounded size, which would otherwise be
    // written back over the text's exact one.
    if (updating_) return;
    bool ok = false;
    const int size = FontSize->text().toInt(&ok);
    if (!ok) return;  // nothing is applied for a size that is not a number
    QTextCharFormat f;
    f.setFontPointSize(size);
    ApplyCharFormat(f);
  };
  int sx = 212;
  auto small = [&](const char* caption, const char* name, std::function<void()> action) {
    auto* b = new skin::ToxGraphicButton(StandardToolBar);
    b->setObjectName(name);
    b->SetCaption(caption);
    b->SetTextX(0);
    b->SetTextY(0);
    b->SetBounds(sx, 2, 28, 24);
    b->OnClick = std::move(action);
    sx += 30;
  };
  small("sub", "oxGraphicButton1", [this] { SetOffset(1); });
  small("sup", "oxGraphicButton2", [this] { SetOffset(2); });
  small("n", "oxGraphicButton3", [this] { SetOffset(0); });
  small("ab", "oxGraphicButton4", [this] { InsertSymbol(); });
  small("dir", "oxGraphicButton5", [this] { ChooseModelDirectory(); });
  // Starts hidden, as do the ruler and the status bar; the caption buttons "F", "R" and "S" bring
  // them up.
  StandardToolBar->setVisible(false);

  Ruler = new TPanel(Client());
  Ruler->setObjectName("Ruler");
  Ruler->setFixedHeight(26);
  SetWidgetAlign(Ruler, alTop);
  // A marker is a plain label with no mouse handling of its own. The installed event filter sends
  // its mouse events to eventFilter, where dragging is done; its width of 9 gives a drag offset of
  // 4.
  auto marker = [this](const char* glyph, const char* name) {
    auto* l = new TLabel(Ruler, glyph);
    l->setObjectName(name);
    l->SetBounds(0, 12, 9, 12);
    l->installEventFilter(this);
    return l;
  };
  // The scale: a mark at each tab stop of the ruler text, over the line.
  RulerLine = new TRulerLine(Ruler);
  RulerLine->setObjectName("RulerLine");
  RulerLine->setGeometry(kRulerGutter, 1, 4000, 12);
  // The markers are made after the scale line, so as later siblings they lie on top of it where
  // the two overlap.
  FirstInd = marker("\xb7", "FirstInd");
  LeftInd = marker("^", "LeftInd");
  RightInd = marker("^", "RightInd");
  // The markers follow the ruler's width (it has one only once it shows).
  Ruler->installEventFilter(this);
  Ruler->setVisible(false);
}

// ---- the ruler's scale ---------------------------------------------------------

TRulerLine::TRulerLine(QWidget* parent) : QWidget(parent), text_(RulerText()) {
  // Lets mouse events pass through to what lies beneath, so the scale never takes part in dragging
  // the markers.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  QFont f = font();
  f.setPixelSize(9);
  setFont(f);
}

void TRulerLine::paintEvent(QPaintEvent*) {
  // The text with its tabs expanded, each "|" a mark of the scale, and the
  // line along their feet.
  QPainter p(this);
  p.setPen(ToQColor(clBtnText));
  p.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs, ToQ(text_));
  p.setPen(ToQColor(clBtnShadow));
  p.drawLine(0, height() - 1, width() - 1, height() - 1);
}

// ---- caret state -----------------------------------------------------------------

void TRichEditForm::SelectionChange() {
  // The control updates below can set off their change handlers; with updating_ set, those
  // handlers do nothing until the controls agree with the caret.
  updating_ = true;
  UpdateRuler();
  const QTextCursor c = RichEdit1->textCursor();
  const QTextCharFormat f = c.charFormat();
  // Semi-bold and heavier weights count as bold, the same border SelectFont uses when it compares
  // weights.
  BoldButton->SetValue(f.fontWeight() >= QFont::DemiBold);
  ItalicButton->SetValue(f.fontItalic());
  UnderlineButton->SetValue(f.fontUnderline());
  BulletsButton->SetValue(c.currentList() != nullptr);
  // The format at the caret may leave the face or size unset. Resolving against the default font
  // fills the gaps, so the boxes show what the text is really laid out with.
  const QFont font = f.font().resolve(RichEdit1->document()->defaultFont());
  // The box shows whole points, rounded half up: 10.5 is shown as 11. SetOffset works from this
  // shown number, not from the exact size.
  FontSize->setText(QString::number(static_cast<int>(font.pointSizeF() + 0.5)));
  ShowFontName(font);
  const Qt::Alignment a = c.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
  // Left is what remains when neither right nor centre is set, so justified text shows the left
  // button down as well.
  JLeftButton->SetValue(!(a & (Qt::AlignRight | Qt::AlignHCenter)));
  JRightButton->SetValue((a & Qt::AlignRight) != 0);
  JCenterButton->SetValue((a & Qt::AlignHCenter) != 0);
  // The editor counts lines and columns from 0, and the status text from 1.
  StatusBar->SetPanel(0, CaretStatusText(RichEdit1->CaretLine() + 1, RichEdit1->CaretColumn() + 1));
  updating_ = false;
  UpdateEditCommands();
}

// The face of the text at the caret: its name when the list holds it, else
// the installed face it is drawn in; nothing rather than another face.
void TRichEditForm::ShowFontName(const QFont& font) { FontName->setCurrentIndex(FaceIndex(font)); }

// Returns the index in the font box, or -1 for no match, which clears the box when passed on by
// ShowFontName. Qt may list a family with its foundry in brackets, so "Courier" also matches an
// entry such as "Courier [Foundry]", without regard to case.
int TRichEditForm::FaceIndex(const QFont& font) const {
  auto find = [this](const QString& family) {
    if (family.isEmpty()) return -1;
    for (int i = 0; i < FontName->count(); ++i) {
      const QString entry = FontName->itemText(i);
      if (entry.compare(family, Qt::CaseInsensitive) == 0 ||
          entry.startsWith(family + QStringLiteral(" ["), Qt::CaseInsensitive))
        return i;
    }
    return -1;
  };
  // The stored name is tried first. The face Qt substitutes for it is looked up only when the name
  // is not in the list, as with a report written on a machine with other fonts.
  const int index = find(font.family());
  return index >= 0 ? index : find(QFontInfo(font).family());
}

void TRichEditForm::UpdateEditCommands() {
  // Nothing can be updated until both the menu and the tool bar have been built, so a call that
  // comes earlier is ignored.
  if (CutButton == nullptr || Cut1 == nullptr) return;
  const bool selected = RichEdit1->textCursor().hasSelection();
  CutButton->setEnabled(selected);
  CopyButton->setEnabled(selected);
  Cut1->SetEnabled(selected);
  Copy1->SetEnabled(selected);
  const bool canUndo = RichEdit1->document()->isUndoAvailable();
  UndoButton->setEnabled(canUndo);
  Undo1->SetEnabled(canUndo);
  const bool canPaste = RichEdit1->MayPaste();
  PasteButton->setEnabled(canPaste);
  Paste1->SetEnabled(canPaste);
}

void TRichEditForm::MarkModified() {
  StatusBar->SetPanel(1, RichEdit1->Modified() ? "Modified" : "");
}

void TRichEditForm::UpdateRuler() {
  // The document keeps indents in pixels, while the rules take points: a text indent of 48 pixels
  // is 36 points and puts the first marker at 50. The right marker is measured from the ruler's
  // width, so this must run again when the ruler is resized or shown.
  const QTextBlockFormat b = RichEdit1->textCursor().blockFormat();
  const double first = b.textIndent() / kPixelsPerPoint;
  const double left = b.leftMargin() / kPixelsPerPoint;
  const double right = b.rightMargin() / kPixelsPerPoint;
  FirstInd->move(FirstIndentMarkerLeft(first), FirstInd->y());
  LeftInd->move(LeftIndentMarkerLeft(left, first), LeftInd->y());
  RightInd->move(RightIndentMarkerLeft(Ruler->width(), right), RightInd->y());
}

// ---- formats ---------------------------------------------------------------------

// The attributes in use: the selection's, or those of newly typed text.
void TRichEditForm::ApplyCharFormat(const QTextCharFormat& f) {
  // Merging changes only the properties set in f: a format that holds nothing but a weight leaves
  // faces, sizes and colours as they are. Without a selection the format applies to what is typed
  // next at the caret.
  QTextCursor c = RichEdit1->textCursor();
  if (c.hasSelection()) {
    c.mergeCharFormat(f);
  } else {
    RichEdit1->mergeCurrentCharFormat(f);
  }
  UpdateEditCommands();
}

void TRichEditForm::SetBold(bool on) {
  if (updating_) return;
  BoldButton->SetValue(on);
  QTextCharFormat f;
  f.setFontWeight(on ? QFont::Bold : QFont::Normal);
  ApplyCharFormat(f);
}

void TRichEditForm::SetItalic(bool on) {
  if (updating_) return;
  ItalicButton->SetValue(on);
  QTextCharFormat f;
  f.setFontItalic(on);
  ApplyCharFormat(f);
}

void TRichEditForm::SetUnderline(bool on) {
  if (updating_) return;
  UnderlineButton->SetValue(on);
  QTextCharFormat f;
  f.setFontUnderline(on);
  ApplyCharFormat(f);
}

void TRichEditForm::SetBullets(bool on) {
  if (updating_) return;
  // Asking for the state the paragraph already has does nothing, so a repeated call neither nests
  // lists nor changes the indent.
  QTextCursor c = RichEdit1->textCursor();
  if (on && c.currentList() == nullptr) {
    c.createList(QTextListFormat::ListDisc);
  } else if (!on && c.currentList() != nullptr) {
    // Leaving a list can hand the list's indent on to the paragraph, so the indent is set back to
    // 0 afterwards. The format is read after the removal so that it no longer refers to the list.
    c.currentList()->remove(c.block());
    QTextBlockFormat b = c.blockFormat();
    b.setIndent(0);
    c.setBlockFormat(b);
  }
  UpdateEditCommands();
}

// The tag is 0 for left, 1 for right and 2 for center; other values count as left.
void TRichEditForm::Align(int tag) {
  if (updating_) return;
  QTextBlockFormat b;
  b.setAlignment(tag == 1 ? Qt::AlignRight : tag == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
  RichEdit1->textCursor().mergeBlockFormat(b);
  // A change of alignment does not move the caret, so the controls are refreshed by hand. This
  // also presses a button again that the user has just clicked up, since its group allows none to
  // be down.
  SelectionChange();
}

// The dialog opens on the font of the text as the formatting bar shows it:
// the face the box names (a stored face's name stands for an installed
// face), its size and style. Only what the user changed there is applied,
// so OK without a change leaves the text as it was.
void TRichEditForm::SelectFont() {
  const QFont text = RichEdit1->currentFont().resolve(RichEdit1->document()->defaultFont());
  QFont shown = text;
  const int face = FaceIndex(text);
  shown.setFamily(face >= 0 ? FontName->itemText(face) : QFontInfo(text).family());
  QFont chosen = shown;
  if (!ChooseFont(chosen)) return;
  QTextCharFormat f;
  if (chosen.family() != shown.family()) f.setFontFamilies(QStringList{chosen.family()});
  // Sizes are compared with a small tolerance, so that rounding in the font dialog does not count
  // as a change by the user.
  if (std::abs(chosen.pointSizeF() - shown.pointSizeF()) > 0.01) f.setFontPointSize(chosen.pointSizeF());
  // Only crossing the border to bold counts as a change of weight; a shift between two light
  // weights is not applied.
  if ((chosen.weight() >= QFont::DemiBold) != (shown.weight() >= QFont::DemiBold)) f.setFontWeight(chosen.weight());
  if (chosen.italic() != shown.italic()) f.setFontItalic(chosen.italic());
  if (chosen.underline() != shown.underline()) f.setFontUnderline(chosen.underline());
  if (chosen.strikeOut() != shown.strikeOut()) f.setFontStrikeOut(chosen.strikeOut());
  // With no property changed the document is not touched at all, so OK alone does not mark the
  // report as modified.
  if (!f.properties().isEmpty()) ApplyCharFormat(f);
  SelectionChange();
}

// Raised and lowered text: two points smaller, shifted 2 points down or 4 up.
void TRichEditForm::SetOffset(int kind) {
  // Kind 1 lowers the text, 2 raises it and 0 puts it back on the baseline. Kind 0 takes the size
  // from the box as it stands and does not add the two points back.
  if (updating_) return;
  bool ok = false;
  const int size = FontSize->text().toInt(&ok);
  if (!ok) {
    ShowError("'" + FromQ(FontSize->text()) + "' is not a valid integer value");
    return;
  }
  QTextCharFormat f;
  // Sizes are reckoned in twips, 20 to the point. At size 12 both shifted kinds give 200 twips, or
  // 10 points, with an offset of -20 percent for lowered and 40 percent for raised text. The test
  // further down avoids dividing by zero at size 2.
  const int twips = kind == 0 ? size * 20 : (size - 2) * 20;
  const int offset = kind == 1 ? -40 : kind == 2 ? 80 : 0;
  f.setFontPointSize(twips / 20.0);
  // The offset as a share of the font's height, as the document keeps it.
  f.setBaselineOffset(twips > 0 ? 100.0 * offset / twips : 0.0);
  ApplyCharFormat(f);
}

void TRichEditForm::InsertSymbol() {
  // The picker is made at first use and then kept. Chosen is reset before each showing, so an
  // earlier choice cannot be inserted again when the dialog ends without a new one.
  if (!symbols_) symbols_ = new TDoc4aForm();
  symbols_->Chosen = -1;
  if (symbols_->ShowModal() != mrOk || symbols_->Chosen < 0) return;
  // The face of the text at the caret, taken before the selection collapses.
  QTextCharFormat f = RichEdit1->currentCharFormat();
  if (f.fontFamilies().toStringList().isEmpty()) {
    f.setFontFamilies(QStringList{RichEdit1->document()->defaultFont().family()});
  }
  QTextCursor c = RichEdit1->textCursor();
  // The cursor is a copy, and clearing its selection keeps the selected text: the symbol goes in
  // at the cursor's position instead of replacing it.
  c.clearSelection();
  // The chosen character in the symbol's own face, the face kept after it.
  QTextCharFormat symbol = f;
  symbol.setFontFamilies(QStringList{"Symbol"});
  c.insertText(QString(QChar(SymbolCharacter(SymbolCode(symbols_->Chosen)))), symbol);
  // The order matters: a cursor placed behind the symbol takes on the symbol's format, so the
  // former format has to be set last or typing would go on in the symbol face.
  RichEdit1->setTextCursor(c);
  RichEdit1->setCurrentCharFormat(f);
}

// ---- listings ----------------------------------------------------------------------

void TRichEditForm::InsertListings(std::int32_t typeCode) {
  // PickObject gives the first choice and PickedObject the following ones; the loop ends at the
  // first null, so picking nothing inserts nothing. An object of none of the three types gives an
  // empty text.
  engine::BasicObject* picked = engine::PickObject(typeCode, 0, 0.1, 0.1, 0.6, 0.6);
  while (picked != nullptr) {
    std::vector<std::string> lines;
    if (auto* e = dynamic_cast<engine::ExperimentObjectX*>(picked)) {
      engine::ListExperimentText(*e, lines);
    } else if (auto* m = dynamic_cast<engine::ModelObjectX*>(picked)) {
      engine::ListModelText(*m, lines);
    } else if (auto* q = dynamic_cast<engine::EquationObjectX*>(picked)) {
      engine::FormatEquationLines(*q, lines);
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    // The listing goes through the clipboard, as plain text.
    QString plain = ToQ(text);
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // This replaces whatever the user had on the clipboard, and the last listing stays there.
    // Pasting puts the text in place of the selection, if there is one.
    QApplication::clipboard()->setText(plain);
    RichEdit1->paste();
    picked = engine::PickedObject();
  }
}

// ---- files ---------------------------------------------------------------------------

void TRichEditForm::SetFileName(const std::string& name) {
  // This name is where FileSave writes. The untitled name is a marker rather than a file, which is
  // why the caption shows the window's own title for it.
  fileName_ = name;
  SetCaption(name == kUntitled ? std::string(kReportCaption) : name);
}

bool TRichEditForm::CheckFileSave() {
  // (A road that closes the window asked on its way.)
  if (!RichEdit1->Modified() || AnsweredOnTheWay()) return true;
  // The result says whether the caller may go on. Yes counts only if the save succeeds, so backing
  // out of the file dialog also stops the close, New or Open that asked; No goes on without
  // saving, and Cancel stops.
  const int answer = MessageDlg("Save changes to " + fileName_ + "?", mtConfirmation, mbYes | mbNo | mbCancel);
  if (answer == mrYes) return FileSave();
  return answer == mrNo;
}

bool TRichEditForm::IsCutFile(const std::string& path) const {
  if (cutFile_.empty()) return false;
  std::error_code ec;
  // Compares the files themselves rather than their names, so the cut file is recognised through a
  // link or another spelling of its path. When the comparison fails, as for files that do not
  // exist, the plain texts are compared.
  if (std::filesystem::equivalent(SystemName(path), SystemName(cutFile_), ec)) return true;
  return !ec ? false : path == cutFile_;
}

std::string TRichEditForm::CutFileRefusal(const std::string& path) {
  return path +
         " was opened cut: the window holds only its part before the cut, and saving it over the file "
         "would lose everything after the cut.";
}

bool TRichEditForm::LoadFile(const std::string& path) {
  // Reports its own errors and returns false for them. Files that are too large or cannot be
  // opened are turned away before the editor is touched. The window's file name is left to the
  // caller, who sets it after success.
  bool ok = false, tooLarge = false;
  const std::string bytes = ReadWholeFile(path, ok, tooLarge);
  if (tooLarge) {
    ShowError(path + ": the file is larger than 64 MiB, the most a document may be.");
    return false;
  }
  if (!ok) {
    ShowError("Cannot open file \"" + path + "\".");
    return false;
  }
  std::string cut;
  {
    // The control is quiet while it fills: the caret's report (its line is
    // counted from the top) runs once below, not once per paragraph read.
    const QSignalBlocker quiet(RichEdit1);
    // The content decides, not the extension: a ".txt" file that holds RTF is loaded as RTF. In
    // both branches cut receives a message when the text had to be shortened and otherwise stays
    // empty.
    if (LooksLikeRtf(bytes)) {
      std::string error;
      if (!RichEdit1->LoadRtf(bytes, &error, &cut)) {
        ShowError(path + ": " + error);
        return false;
      }
    } else {
      RichEdit1->SetPlainText(bytes, &cut);
    }
  }
  // The editor's signals were blocked during the load, so the status panel and the controls have
  // not followed it and are brought up to date here by hand.
  RichEdit1->SetModified(false);
  MarkModified();
  SelectionChange();
  // A document longer than the window may hold shows its beginning and says
  // so; it is never written back over its file.
  cutFile_ = cut.empty() ? std::string() : path;
  if (!cut.empty()) ShowMessage(path + ": " + cut);
  return true;
}

// The text goes to a temporary file beside the target, which replaces the
// target only once it is complete; a failed save leaves the old file.
bool TRichEditForm::WriteFile(const std::string& path) {
  // The target's extension picks the format: a name ending in ".txt" is written without any
  // formatting, every other name as RTF.
  const std::string bytes = SavesAsPlainText(path) ? RichEdit1->PlainText() : RichEdit1->SaveRtf();
  try {
    WriteFileBytes(path, bytes);
  } catch (const EStreamError& e) {
    ShowError(e.what());  // names the file and gives the reason
    return false;
  }
  // Reached only after the write succeeded. A failed save leaves the report modified, so
  // CheckFileSave asks about it again.
  RichEdit1->SetModified(false);
  MarkModified();
  return true;
}

void TRichEditForm::FileNew() {
  if (!CheckFileSave()) return;
  // The new text has nothing to do with a file that was loaded in part, so the bar against
  // overwriting that file is lifted.
  cutFile_.clear();
  SetFileName(kUntitled);
  RichEdit1->Clear();
  // Reset after Clear, so that emptying the text does not count as an unsaved change.
  RichEdit1->SetModified(false);
  MarkModified();
}

void TRichEditForm::FileOpen() {
  if (!CheckFileSave()) return;
  TFileDialogRequest request;
  request.Title = "Quorlix Documents";
  request.Filter = kReportOpenFilter;
  request.InitialDir = engine::ModelDirectory;
  std::string path;
  if (!OpenFileName(request, path)) return;
  // The name is set after the load, so a file that fails to load does not become the target of the
  // next Save.
  if (!LoadFile(path)) return;
  SetFileName(path);
  RichEdit1->setFocus();
  StatusBar->SetPanel(2, path);
  GlobalTracer->SendString("DezoruReveza loading ", path);
}

bool TRichEditForm::FileSave() {
  // False means that nothing was written, including when the user backs out of a dialog;
  // CheckFileSave relies on this to keep the text.
  if (fileName_ == kUntitled) return FileSaveAs();
  if (IsCutFile(fileName_)) {
    // The window holds only the beginning of this file: written over it,
    // the rest would be gone.  The part shown may go to another file.
    if (MessageDlg(CutFileRefusal(fileName_) + "\nSave the part shown under another name?", mtWarning, mbYes | mbNo) !=
        mrYes)
      return false;
    return FileSaveAs();
  }
  GlobalTracer->SendString("Saving", fileName_);
  return WriteFile(fileName_);
}

bool TRichEditForm::FileSaveAs() {
  TFileDialogRequest request;
  request.Filter = kReportSaveFilter;
  request.DefaultExt = "qxd";
  request.InitialDir = engine::ModelDirectory;
  request.FileName = fileName_ == kUntitled ? std::string() : fileName_;
  request.ConfirmOverwrite = false;  // the question below is the only one
  std::string path;
  if (!SaveFileName(request, path)) return false;
  // The user may pick the very file that was loaded in part, so the check is made on the chosen
  // path as well. cutFile_ is not cleared by a save elsewhere, so the original stays protected
  // afterwards.
  if (IsCutFile(path)) {
    ShowError(CutFileRefusal(path));
    return false;
  }
  std::error_code ec;
  // The test for existence takes an error code instead of throwing; an error counts as "not there"
  // and leads straight to the write, which reports its own failure.
  if (std::filesystem::exists(SystemName(path), ec) &&
      MessageDlg("OK to overwrite " + path, mtConfirmation, mbYes | mbNo | mbCancel) != mrYes) {
    return false;
  }
  GlobalTracer->SendString("Saving ", path);
  // The window takes the new name only once the file is written; after a failure it keeps the old
  // one and stays modified.
  if (!WriteFile(path)) return false;
  SetFileName(path);
  return true;
}

void TRichEditForm::FilePrint() {
  // The dialog names a PDF file after the report; the job itself has no title.
  if (!ChoosePrinter(ExtractFileName(fileName_))) return;
  QPrinter& printer = Printer();
  printer.setDocName(QString());
  RichEdit1->print(&printer);
}

void TRichEditForm::EditCut() {
  RichEdit1->cut();
  SelectionChange();
}
void TRichEditForm::EditCopy() {
  RichEdit1->copy();
  SelectionChange();
}
void TRichEditForm::EditPaste() {
  RichEdit1->paste();
  SelectionChange();
}
void TRichEditForm::EditUndo() { RichEdit1->undo(); }

void TRichEditForm::OpenDocument() {
  if (document_ == nullptr) return;
  RichEdit1->setReadOnly(false);
  // The updater runs before the path is checked and read, so a file it puts in place is found by
  // the code below.
  if (shell::Features[24 - 1]) CurrentReportWriterHost().RunUpdater(ExtractFileName(document_->FileName));
  const std::optional<std::string> allowed =
      document_->FileName.empty() ? std::nullopt : AllowedDocumentPath(document_->Directory + document_->FileName);
  // An empty result has two causes, no file name at all or a path that was refused. The name is
  // tested again to tell them apart, because only the refusal is an error.
  if (!document_->FileName.empty() && !allowed) {
    // The model file names the report; one outside the application's
    // folder is neither read nor written.
    ShowError("Cannot open the file " + document_->Directory + document_->FileName +
              ": it lies outside the application's folder.");
    SetFileName(kUntitled);
  } else if (!document_->FileName.empty()) {
    // From here on the path returned by AllowedDocumentPath is used, not the joined text that was
    // checked.
    const std::string path = *allowed;
    std::error_code ec;
    if (std::filesystem::exists(SystemName(path), ec)) {
      GlobalTracer->SendString("RichEdit loading ", path);
      if (LoadFile(path)) {
        SetFileName(path);
      } else {
        // A report that did not load leaves the window untitled, so a later Save asks for a name
        // instead of writing over the file that could not be read.
        SetFileName(kUntitled);
      }
    } else {
      ShowMessage(path + " not found.");
      GlobalTracer->SendMsg(path + " not found.");
      SetFileName(kUntitled);
    }
  } else {
    SetFileName(kUntitled);
  }
  GlobalTracer->SendRect("DOC4 " + document_->ShortName, {Left(), Top(), Left() + Width(), Top() + Height()});
}

void TRichEditForm::FileNameCommand() {
  if (document_ == nullptr) return;
  TOpen1Form* finder = Open1Form();
  // The window could go while the finder is open. The callback holds a guarded pointer, which
  // turns null then, rather than the bare this.
  QPointer<TRichEditForm> self(this);
  finder->ClientObject = this;
  finder->Callback = [self](QObject*, TFileListBox* list) {
    if (self) self->FileChosen(list->FileName());
  };
  finder->FilterComboBox1->SetFilter(kReportFileFilter);
  finder->ShowModal();
  // The finder is not deleted here, so its links to this window are taken back. After ShowModal
  // only the finder is touched, never a member of this window.
  finder->ClientObject = nullptr;
  finder->Callback = nullptr;
}

// The finder's chosen file becomes the document's file and is loaded; the
// caption stays.
void TRichEditForm::FileChosen(const std::string& path) {
  if (document_ == nullptr || path.empty()) return;
  // Directory and FileName are joined elsewhere without a separator, so the directory has to keep
  // its trailing delimiter, as ExtractFilePath leaves it: "C:\reports\a.rtf" becomes "C:\reports\"
  // and "a.rtf".
  document_->Directory = ExtractFilePath(path);
  document_->FileName = ExtractFileName(path);
  // Cleared first, so a chosen name that does not exist yet leaves an empty text rather than that
  // of the earlier file.
  RichEdit1->Clear();
  std::error_code ec;
  if (std::filesystem::exists(SystemName(path), ec)) LoadFile(path);
}

void TRichEditForm::ChooseModelDirectory() {
  std::string start = engine::ModelDirectory;
  // The trailing delimiter is removed first, because the name after it would be empty:
  // "/home/.cache/" gives ".cache". A last folder that starts with a dot sends the dialog to the
  // write directory instead.
  const std::string name = ExtractFileName(ExcludeTrailingPathDelimiter(start));
  if (!name.empty() && name[0] == '.') {
    ShowMessage("likely system dir");
    start = engine::WriteDirectory;
  }
  // Holds the starting folder on the way in and the user's choice on the way out; if the dialog is
  // cancelled, the model directory stays as it was.
  std::string chosen = start;
  if (!SelectDirectory("", chosen)) return;
  ShowMessage(chosen);
  const std::string chosenName = ExtractFileName(ExcludeTrailingPathDelimiter(chosen));
  const bool hidden = !chosenName.empty() && chosenName[0] == '.';
  ShowMessage(IntToStr(hidden ? 18 : 16));
  if (hidden) ShowMessage("Hidden File");
  // A hidden folder is reported but taken all the same. The model directory is shared by the
  // program, and both file dialogs of this window start in it from now on.
  engine::ModelDirectory = IncludeTrailingPathDelimiter(chosen);
}

// ---- window events ---------------------------------------------------------------------

void TRichEditForm::resizeEvent(QResizeEvent* e) {
  TForm::resizeEvent(e);
  if (StatusBar == nullptr || oxForm1 == nullptr) return;  // still being built
  // A resize can arrive while SelectionChange is at work on the controls; starting it again would
  // clear updating_ too early.
  if (!updating_) SelectionChange();
}

// The window's own menu, as the right button on the text opens it, at the
// caret (the menu key, Shift+F10).
void TRichEditForm::PopUpAtTheCaret() {
  // A menu that is already open is left alone instead of having a second one put over it.
  if (QApplication::activePopupWidget()) return;
  const QPoint at = RichEdit1->viewport()->mapToGlobal(RichEdit1->cursorRect().bottomLeft());
  PopupMenu1->Popup(at.x(), at.y());
}

bool TRichEditForm::eventFilter(QObject* watched, QEvent* e) {
  // Events can arrive while the window is still being built, before the widgets compared below
  // exist.
  if (RichEdit1 == nullptr || Ruler == nullptr) return TForm::eventFilter(watched, e);
  // Neither this line nor the next returns, so the event goes on to its normal handling.
  if (watched == RichEdit1->viewport() && e->type() == QEvent::MouseMove) ShowCurrentModelHint();
  if (watched == Ruler && (e->type() == QEvent::Resize || e->type() == QEvent::Show)) UpdateRuler();
  if ((watched == RichEdit1 || watched == RichEdit1->viewport()) && e->type() == QEvent::ContextMenu) {
    // The window's own menu (file name, screen location) on the right
    // button, and on the menu key at the caret.
    auto* menuEvent = static_cast<QContextMenuEvent*>(e);
    if (menuEvent->reason() == QContextMenuEvent::Keyboard)
      PopUpAtTheCaret();
    else
      PopupMenu1->Popup(menuEvent->globalPos().x(), menuEvent->globalPos().y());
    // Returning true ends the event here, which keeps the editor's own context menu from opening
    // as well.
    return true;
  }
  auto* label = qobject_cast<QLabel*>(watched);
  const bool mouse = e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseMove ||
                     e->type() == QEvent::MouseButtonRelease;
  if (mouse && label != nullptr && (label == FirstInd || label == LeftInd || label == RightInd)) {
    auto* m = static_cast<QMouseEvent*>(e);
    if (e->type() == QEvent::MouseButtonPress) {
      dragOffset_ = label->width() / 2;
      dragging_ = true;
      dragged_ = label;
      // Centres the marker under the pointer. The mouse position is relative to the label, so the
      // label's own place is added: pressed at 7 inside a marker standing at 50, it moves to 50 +
      // 7 - 4 = 53. The move branch below does the same from the marker's latest place.
      label->move(label->x() + m->position().toPoint().x() - dragOffset_, label->y());
      return true;
    }
    if (e->type() == QEvent::MouseMove && dragging_ && dragged_ == label) {
      label->move(label->x() + m->position().toPoint().x() - dragOffset_, label->y());
      return true;
    }
    if (e->type() == QEvent::MouseButtonRelease && dragging_ && dragged_ == label) {
      dragging_ = false;
      // Starts from a copy of the paragraph's format, because setBlockFormat replaces the whole
      // format and would otherwise drop alignment and spacing. With a selection, its paragraphs
      // all receive this format.
      QTextBlockFormat b = RichEdit1->textCursor().blockFormat();
      const int first = FirstIndentFromMarker(FirstInd->x(), dragOffset_);
      b.setTextIndent(first * kPixelsPerPoint);
      // The left margin is measured from the first indent. With the markers at 50 and 74 and
      // offset 4, first is 36 points and left 54 - 36 = 18, or 24 pixels. Both are worked out
      // whichever marker was dragged, so moving the first marker changes the margin too.
      b.setLeftMargin(LeftIndentFromMarker(LeftInd->x(), dragOffset_, first) * kPixelsPerPoint);
      // The right margin is read back only when its own marker was dragged, so moving another one
      // cannot alter it through truncation.
      if (label == RightInd) {
        b.setRightMargin(RightIndentFromMarker(Ruler->width(), RightInd->x(), dragOffset_) * kPixelsPerPoint);
      }
      RichEdit1->textCursor().setBlockFormat(b);
      // Refreshing the ruler moves the markers to where the stored indents, truncated to whole
      // points, place them.
      if (label != FirstInd) SelectionChange();
      return true;
    }
  }
  return TForm::eventFilter(watched, e);
}

// Each document's window is made once and reused while it lives; the guarded pointer turns null
// when the window is deleted, and the next call makes a new one. The window is neither shown nor
// filled here: loading the report is left to OpenDocument.
TRichEditForm* OpenReportWindow(shell::DocumentObjectX& document, QPointer<TRichEditForm>& form) {
  if (!form) form = new TRichEditForm(&document);
  return form.data();
}

}  // namespace qx::documents
