// The chalkboard's controls: the caption's buttons, the "Input / Output"
// and "Drawing Tools" bars, the board's layers in their scroll box, the side
// panel of colours, widths and font sizes, the hidden bottom bar and the
// menus; and the lookups of its buttons.
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <map>

#include "documents/chalkboard.h"
#include "documents/chalkboard_internal.h"
#include "platform/ui/menus.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/panel_alignment.h"
#include "platform/ui/qt_text.h"
#include "skin/dock_bar.h"
#include "skin/form_decorator.h"

namespace qx::documents {

namespace {
// A column of the 16 grid colours: the left button picks the foreground,
// the right button the background.
class TColorColumn : public QWidget {
 public:
  TColorColumn(const char* hint, std::function<void(bool right, TColor)> pick, QWidget* parent)
      : QWidget(parent), pick_(std::move(pick)) {
    setToolTip(hint);
    // Sixteen cells of 14 pixels make a column 224 pixels high. The count of 16 here, in
    // paintEvent and in the range check of mouseReleaseEvent must change together.
    setFixedSize(25, 16 * kCell);
  }
  static constexpr int kCell = 14;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    for (int i = 0; i < 16; ++i) {
      // The cell is inset by 2 pixels on the left and right and is 13 pixels high, which leaves a
      // one-pixel gap before the next cell.
      const QRect cell(2, i * kCell, width() - 4, kCell - 1);
      p.fillRect(cell, ColorOf(GridColor(i)));
      p.setPen(Qt::black);
      // QPainter draws a one-pixel outline one pixel wider and higher than the rectangle it is
      // given, so the rectangle is shrunk to keep the outline on the fill.
      p.drawRect(cell.adjusted(0, 0, -1, -1));
    }
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    // The height of the pointer gives the colour: y = 30 gives 30 / 14 = 2, the third cell. Qt
    // sends the release to the widget that took the press even after the pointer has left it, so y
    // = 230 gives 16 and is dropped below.
    const int i = e->position().toPoint().y() / kCell;
    if (i < 0 || i > 15) return;
    // Any button other than the right one counts as a foreground pick.
    pick_(e->button() == Qt::RightButton, GridColor(i));
  }

 private:
  // Called without a test for an empty function, so whoever builds a column has to pass a
  // callback.
  std::function<void(bool, TColor)> pick_;
};

// The picture layer (Image1).
class TImageLayer : public QWidget {
 public:
  TImageLayer(TDrawForm& form, QWidget* parent) : QWidget(parent), form_(form) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, form_.Shown());
  }

 private:
  TDrawForm& form_;
};

// The shapes layer (PaintBox1): draws the picture with the pending shapes
// over it and takes the mouse.
class TShapesLayer : public QWidget {
 public:
  TShapesLayer(TDrawForm& form, QWidget* parent) : QWidget(parent), form_(form) {
    // Qt need not clear the widget before a repaint, because paintEvent draws the composed picture
    // itself.
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, form_.Composed());
  }
  // The layer keeps no mouse state; the three handlers hand the events to the form in the widget's
  // own coordinates, the same ones the picture is drawn in from (0, 0).
  void mousePressEvent(QMouseEvent* e) override { form_.BoardPress(e); }
  void mouseMoveEvent(QMouseEvent* e) override { form_.BoardMove(e); }
  void mouseReleaseEvent(QMouseEvent* e) override { form_.BoardRelease(e); }

 private:
  TDrawForm& form_;
};

// The rubber-band overlay (PaintBox2): transparent, lets the mouse through.
class TOverlayLayer : public QWidget {
 public:
  TOverlayLayer(TDrawForm& form, QWidget* parent) : QWidget(parent), form_(form) {
    // This layer lies on top of the shapes layer and would otherwise take the presses meant for
    // it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    form_.PaintOverlay(p);
  }

 private:
  TDrawForm& form_;
};

// The grey scroll box; the board is centred again whenever it changes size.
class TScrollBox : public QScrollArea {
 public:
  using QScrollArea::QScrollArea;
  // May stay empty; resizeEvent tests it before the call.
  std::function<void()> OnResize;

 protected:
  void resizeEvent(QResizeEvent* e) override {
    // The base class goes first, so that the scroll area has dealt with its new size before the
    // callback places the board in it.
    QScrollArea::resizeEvent(e);
    if (OnResize) OnResize();
  }
};

// Makes a small text button owned by its parent. An empty click function is allowed and leaves the
// button without a connection.
QToolButton* Button(QWidget* parent, const QString& caption, const char* hint, std::function<void()> click) {
  auto* b = new QToolButton(parent);
  b->setText(caption);
  b->setToolTip(hint);
  b->setFixedSize(24, 22);
  // The button is also the context object of the connection, so the stored function goes away with
  // it.
  if (click) QObject::connect(b, &QToolButton::clicked, b, [click = std::move(click)] { click(); });
  return b;
}

// A button of a dock bar: square, so that it fits a bar 30 pixels thick,
// showing the picture of its hint.
QToolButton* BarButton(QWidget* bar, const char* hint, std::function<void()> click) {
  QToolButton* b = Button(bar, QString(), hint, std::move(click));
  // The hint is a key as well as a tooltip: it chooses the picture here, and ToolButton and
  // InputOutputButton find buttons by it. Rewording a hint means changing those places too.
  b->setIcon(QIcon(QPixmap::fromImage(ChalkboardToolPicture(hint))));
  b->setIconSize(QSize(16, 16));
  b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  b->setAutoRaise(true);
  // Replaces the 24 by 22 size set by Button. With the offset of 4 used in both dock bars, 4 + 22
  // + 4 fills the thickness of 30.
  b->setFixedSize(22, 22);
  return b;
}

}  // namespace

// Creates the window's parts once and stores them in the form's members, which the button lookups
// below rely on. The click handlers read those members only when they run, so the caption's
// handler can name bars that are created further down.
void TDrawForm::BuildWindow() {
  // The caption's own buttons: "W" the bottom bar, "T" the drawing tools,
  // "+" the input and output bar, "A" the view bar.
  oxForm1 = new skin::ToxForm(this);
  skin::ApplyFormDecoratorSettings(
      *oxForm1, kChalkboardCaption, skin::CaptionButtonBit(skin::oxbRollUp) | skin::CaptionButtonBit(skin::oxbCustom),
      {"W;;;Import / Export -- Words", "T;;;Painting Tools", "+;;;Standard Tools", "A;;;"});
  oxForm1->OnButtonClick = [this](skin::ToxForm*, const std::string& caption) {
    // The comparison uses the same one-character captions as the list above. isHidden tells
    // whether the bar itself was hidden, whereas isVisible would also be false while the window
    // around it is not shown.
    if (caption == "W")
      ToolBar1->setVisible(ToolBar1->isHidden());
    else if (caption == "T")
      DrawingTools->setVisible(DrawingTools->isHidden());
    else if (caption == "+")
      InputOutput->setVisible(InputOutput->isHidden());
    else if (caption == "A")
      CurrentChalkboardHost().ShowViewBar();
  };

  // "Input / Output", docked at the top.
  InputOutput = new ToxDockBar(Client());
  InputOutput->setObjectName("oxDockBar2");
  InputOutput->SetCaption("Input / Output");
  InputOutput->SetOptions(DefaultDockOptions | opAutoHide);
  InputOutput->SetStyle(oxdWin97);
  InputOutput->SetDockHeight(30);
  InputOutput->SetDockWidth(30);
  InputOutput->SetDock(dkTop);
  // Buttons are created in the order they appear from left to right, because the loop below walks
  // the bar's children in that order.
  BarButton(InputOutput, "Paste From Clipbaord", [this] { PasteFromClipboard(); });
  BarButton(InputOutput, "Copy to Clipboard", [this] { SaveToClipboardClick(); });
  BarButton(InputOutput, "Cut to Clipboard", [] { ShowMessage(kNotInServiceMessage); });
  BarButton(InputOutput, "Create a new file", [] { ShowMessage(kNotInServiceMessage); });
  BarButton(InputOutput, "Open an existing file", [this] { FileNameClick(); });
  BarButton(InputOutput, "Save current file", [this] { SaveToFileClick(); });
  BarButton(InputOutput, "Print current file", {});
  (new ToxSpace(InputOutput))->resize(InputOutput->SpacesSize(), 22);
  BarButton(InputOutput, "Dry Paint", [this] { DryPaint(); });
  BarButton(InputOutput, "Undo Paint Since Last Dry", [this] { ClearPaintClick(); });
  {
    // Places the widgets side by side, each starting where the last one ended: the seven buttons
    // before the space stand at 4, 26, 48 and so on, and the space starts at 4 + 7 * 22 = 158. The
    // bar's own system buttons are skipped and keep their positions. The loop has to follow the
    // creation of the children.
    int x = 4;
    for (QObject* o : InputOutput->children())
      if (auto* w = qobject_cast<QWidget*>(o); w && !InputOutput->IsSystemButton(w)) {
        w->move(x, 4);
        x += w->width();
      }
  }
  InputOutput->SetFloatWidth(236);
  InputOutput->SetFloatHeight(52);
  InputOutput->Loaded();

  // "Drawing Tools", docked on the left: one toggle group.
  DrawingTools = new ToxDockBar(Client());
  DrawingTools->setObjectName("oxDockBar1");
  DrawingTools->SetCaption("Drawing Tools");
  DrawingTools->SetOptions(DefaultDockOptions | opAutoHide);
  DrawingTools->SetStyle(oxdWin97);
  DrawingTools->SetDockHeight(30);
  DrawingTools->SetDockWidth(30);
  DrawingTools->SetDock(dkLeft);
  auto* group = new QButtonGroup(DrawingTools);
  // Checking one tool unchecks the one before it.
  group->setExclusive(true);
  // The order of this table is both the order on the bar and the index in toolButtons_, which
  // needs room for its fifteen entries. ToolButton keeps its own list of the same hints and
  // numbers, so a new tool has to be added there as well.
  const struct {
    int tool;
    const char* hint;
  } toolList[] = {
      {DrawTool::Paint, "Paint"},
      {DrawTool::Erase, "Erase"},
      {DrawTool::Fill, "Fill Area with Color"},
      {DrawTool::Line, "Draw Line"},
      {DrawTool::CenteredRect, "Draw Centered Rectangle"},
      {DrawTool::Ellipse, "Draw Ellipse"},
      {DrawTool::Circle, "Draw Circle"},
      {DrawTool::CornerRect, "Draw Rectangle Using Corners"},
      {DrawTool::Text, "Text"},
      {DrawTool::HighlightedText, "Highlighted Text"},
      {DrawTool::BoxedText, "Boxed Text"},
      {DrawTool::LinkedText, "Boxed Text with Connecting Line"},
      {DrawTool::EditText, "Edit Text"},
      {DrawTool::MoveElement, "Move Drawing Element"},
      {DrawTool::DeleteElement, "Delete Drawing Element"},
  };
  int n = 0;
  for (const auto& t : toolList) {
    // Copied so that the click handler holds the number itself; the table is gone when this method
    // returns.
    const int tool = t.tool;
    QToolButton* b = BarButton(DrawingTools, t.hint, [this, tool] { SelectTool(tool); });
    b->setCheckable(true);
    // Matches the model's starting tool, which is Paint. setChecked does not emit clicked, so
    // SelectTool is not run here.
    b->setChecked(tool == DrawTool::Paint);
    // Stacks the buttons downwards: the third one, n = 2, stands at y = 4 + 2 * 22 = 48.
    b->move(4, 4 + n * b->height());
    group->addButton(b);
    toolButtons_[static_cast<std::size_t>(n++)] = b;
  }
  DrawingTools->SetFloatWidth(60);
  DrawingTools->SetFloatHeight(200);
  DrawingTools->Loaded();

  // The board: picture, shapes and overlay in a grey scroll box.
  auto* scrollBox = new TScrollBox(Client());
  scrollBox->OnResize = [this] { PlaceBoard(); };
  ScrollBox1 = scrollBox;
  ScrollBox1->setBackgroundRole(QPalette::Dark);
  ScrollBox1->setStyleSheet("QScrollArea { background: #808080; }");
  // Created without a parent because setWidget below hands it to the scroll area, which then owns
  // it.
  auto* board = new QWidget();
  board->setStyleSheet("background: #808080;");
  // Siblings created later lie on top, so this order puts the picture at the bottom, the shapes
  // over it and the overlay above both.
  Image1 = new TImageLayer(*this, board);
  PaintBox1 = new TShapesLayer(*this, board);
  PaintBox2 = new TOverlayLayer(*this, board);
  ScrollBox1->setWidget(board);
  // The board keeps its own size instead of being stretched to the view, so a larger board can be
  // scrolled.
  ScrollBox1->setWidgetResizable(false);
  SetWidgetAlign(ScrollBox1, alClient);
  // The panel is a child of the client area and not of the board, so scrolling does not carry it
  // along; PlacePanel runs after each change of either bar.
  for (QScrollBar* bar : {ScrollBox1->horizontalScrollBar(), ScrollBox1->verticalScrollBar()})
    connect(bar, &QScrollBar::valueChanged, this, [this] { PlacePanel(); });

  // The side panel: colours and widths, or text colours and font sizes.
  Panel1 = new QWidget(Client());
  // The same width as the colour columns, which therefore fit with no side margins.
  Panel1->setFixedWidth(25);
  auto* side = new QVBoxLayout(Panel1);
  side->setContentsMargins(0, 2, 0, 2);
  side->setSpacing(1);
  // The callbacks write straight into the model, where the next stroke or record picks the colours
  // up; elements already on the board keep theirs.
  ColorGrid1 = new TColorColumn("Colors for Painting and Shapes",
                                [this](bool right, TColor c) { (right ? model_.RightColor : model_.LeftColor) = c; },
                                Panel1);
  ColorGrid2 = new TColorColumn("Colors for Text",
                                [this](bool right, TColor c) { (right ? model_.NoteBackground : model_.NoteColor) = c; },
                                Panel1);
  side->addWidget(ColorGrid1);
  side->addWidget(ColorGrid2);
  for (int i = 0; i < 3; ++i) {
    const int width = i + 1;
    WidthButtons[static_cast<std::size_t>(i)] =
        Button(Panel1, QString::number(width), "Pen Width", [this, width] { model_.PenWidth = width; });
    side->addWidget(WidthButtons[static_cast<std::size_t>(i)]);
  }
  // The size is stored apart from the caption: the button "12" sets NoteSize to 13, so code that
  // looks for this choice has to compare with 13.
  const struct {
    const char* caption;
    const char* hint;
    int size;
  } fonts[] = {{"8", "8 Point Font", 8}, {"11", "11 Point Font", 11}, {"12", "12 Point Bold Font", 13}};
  for (int i = 0; i < 3; ++i) {
    const int size = fonts[i].size;
    FontButtons[static_cast<std::size_t>(i)] =
        Button(Panel1, fonts[i].caption, fonts[i].hint, [this, size] { model_.NoteSize = size; });
    side->addWidget(FontButtons[static_cast<std::size_t>(i)]);
  }
  side->addStretch();
  // The panel shares its parent with the scroll box that fills the client area, and has to stay
  // above it to be seen.
  Panel1->raise();

  // The hidden bottom bar.
  ToolBar1 = new QWidget(Client());
  auto* bottom = new QHBoxLayout(ToolBar1);
  bottom->setContentsMargins(2, 2, 2, 2);
  // Adds a button at the end of the bottom bar and returns it, so that the caller can keep or
  // disable it. It captures local variables by reference and must not be kept beyond this method.
  auto addText = [&](const char* caption, std::function<void()> click) {
    auto* b = new QToolButton(ToolBar1);
    b->setText(caption);
    if (click) connect(b, &QToolButton::clicked, b, [click = std::move(click)] { click(); });
    bottom->addWidget(b);
    return b;
  };
  addText("Load", [this] { PasteFromClipboard(); });
  addText("Save", [this] { SaveToClipboardClick(); });
  addText("Clear Paint", [this] { ClearPaintClick(); });
  addText("Dry Paint", [this] { DryPaint(); });
  addText("Undo List", {})->setEnabled(false);
  NotesButton = addText("Notes", [this] { NotesClick(); });
  PreviewButton = addText("Preview", {});
  bottom->addStretch();
  // Taken after the buttons are in the layout, since the size hint is worked out from them.
  ToolBar1->setFixedHeight(ToolBar1->sizeHint().height());
  ToolBar1->hide();
  SetWidgetAlign(ToolBar1, alBottom);

  // Menus.
  MainMenu1 = new TMainMenu(this);
  TMenuItem* file = MainMenu1->Items()->Add("File");
  file->Add("Paste from Clipboard", [this] { PasteFromClipboard(); });
  // A picture file, chosen as by "File Name".
  file->Add("Load from File", [this] { FileNameClick(); });
  file->Add("Save to Clipboard", [this] { SaveToClipboardClick(); });
  file->Add("Save to File", [this] { SaveToFileClick(); });
  file->Add("Print");
  // Hides the window only; the form and its model stay as they are.
  file->Add("Exit", [this] { Hide(); });
  TestMenu = MainMenu1->Items()->Add("Test");
  TestMenu->Add("Back 1", [this] { RestoreVersion(THistorySlot::Back1); });
  TestMenu->Add("Back 2", [this] { RestoreVersion(THistorySlot::Back2); });
  TestMenu->Add("Back 3", [this] { RestoreVersion(THistorySlot::Back3); });
  TestMenu->Add("File Name", [this] { FileNameClick(); });
  MainMenu1->Items()->Add("Help");
  SetMenu(MainMenu1);
  PopupMenu1 = new TPopupMenu(this);
  PopupMenu1->Items()->Add("File Name", [this] { FileNameClick(); });
  // Latest is the picture left by the last Dry Paint, while the Back entries reach the base
  // pictures that earlier ones replaced.
  PopupMenu1->Items()->Add("Latest Version", [this] { RestoreVersion(THistorySlot::Latest); });
  PopupMenu1->Items()->Add("Back 1", [this] { RestoreVersion(THistorySlot::Back1); });
  PopupMenu1->Items()->Add("Back 2", [this] { RestoreVersion(THistorySlot::Back2); });
  PopupMenu1->Items()->Add("Back 4", [this] { RestoreVersion(THistorySlot::Back3); });
  // Comes last, when the bars and menus that the caption's handler can reach exist.
  oxForm1->Loaded();
}

// Finds a tool's button by its hint: 5 is matched through "Draw Centered Rectangle". The numbers
// repeat the DrawTool constants, and a hint that differs from the one in BuildWindow makes the
// lookup return null.
QAbstractButton* TDrawForm::ToolButton(int tool) const {
  for (QAbstractButton* b : toolButtons_) {
    // Slots that hold no button are passed over.
    if (b == nullptr) continue;
    static const std::map<std::string, int> tools = {
        {"Paint", 1}, {"Erase", 2}, {"Fill Area with Color", 3}, {"Draw Line", 4}, {"Draw Centered Rectangle", 5},
        {"Draw Ellipse", 6}, {"Draw Circle", 7}, {"Draw Rectangle Using Corners", 8}, {"Text", 14},
        {"Highlighted Text", 15}, {"Boxed Text", 16}, {"Boxed Text with Connecting Line", 17}, {"Edit Text", -1},
        {"Move Drawing Element", -2}, {"Delete Drawing Element", -3}};
    auto it = tools.find(FromQ(b->toolTip()));
    if (it != tools.end() && it->second == tool) return b;
  }
  return nullptr;
}

// Compares the whole caption, case included, and returns null when no custom button has it.
// oxForm1 must exist, so BuildWindow has to run first.
skin::TNCCustomButton* TDrawForm::CaptionButton(const std::string& caption) const {
  for (int i = 0; i < oxForm1->CustomButtonCount(); ++i)
    if (oxForm1->CustomButton(i)->Caption == caption) return oxForm1->CustomButton(i);
  return nullptr;
}

// Searches nested children too and returns the first button whose hint equals the text exactly, or
// null. The spelling has to be the one used in BuildWindow.
QAbstractButton* TDrawForm::InputOutputButton(const std::string& hint) const {
  for (auto* b : InputOutput->findChildren<QAbstractButton*>())
    if (FromQ(b->toolTip()) == hint) return b;
  return nullptr;
}

}  // namespace qx::documents
