#include "documents/chalkboard.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "documents/file_finder.h"
#include "engine/directories.h"
#include "engine/name_tables.h"
#include "imaging/png_graphic.h"
#include "imaging/qt/picture_drawing.h"
#include "logclient/tracer.h"
#include "platform/core/paths.h"
#include "platform/core/streams.h"
#include "platform/core/text.h"
#include "platform/ui/font.h"
#include "platform/ui/menus.h"
#include "platform/ui/qt_text.h"
#include "shell/document_objects/document_windows.h"
#include "shell/startup/startup.h"
#include "shell/toolbox/toolbox_window.h"
#include "shell/views/view_base.h"
#include "shell/views/view_window_base.h"
#include "skin/dock_bar.h"
#include "skin/form_decorator.h"
#include "platform/ui/panel_alignment.h"

namespace qx::documents {

namespace {

TChalkboardHost defaultHost;
TChalkboardHost* installedHost = nullptr;

QColor ColorOf(TColor c) { return QColor(RedOf(c), GreenOf(c), BlueOf(c)); }

TColor GridColor(int index) {
  const engine::RgbColor c = engine::ColorOfIndex(index + 1);
  return RGBColor(c.Red, c.Green, c.Blue);
}

// A column of the 16 grid colours: the left button picks the foreground,
// the right button the background.
class TColorColumn : public QWidget {
 public:
  TColorColumn(const char* hint, std::function<void(bool right, TColor)> pick, QWidget* parent)
      : QWidget(parent), pick_(std::move(pick)) {
    setToolTip(hint);
    setFixedSize(25, 16 * kCell);
  }
  static constexpr int kCell = 14;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    for (int i = 0; i < 16; ++i) {
      const QRect cell(2, i * kCell, width() - 4, kCell - 1);
      p.fillRect(cell, ColorOf(GridColor(i)));
      p.setPen(Qt::black);
      p.drawRect(cell.adjusted(0, 0, -1, -1));
    }
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    const int i = e->position().toPoint().y() / kCell;
    if (i < 0 || i > 15) return;
    pick_(e->button() == Qt::RightButton, GridColor(i));
  }

 private:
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
    setAttribute(Qt::WA_NoSystemBackground);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawImage(0, 0, form_.Composed());
  }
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
  std::function<void()> OnResize;

 protected:
  void resizeEvent(QResizeEvent* e) override {
    QScrollArea::resizeEvent(e);
    if (OnResize) OnResize();
  }
};

QToolButton* Button(QWidget* parent, const QString& caption, const char* hint, std::function<void()> click) {
  auto* b = new QToolButton(parent);
  b->setText(caption);
  b->setToolTip(hint);
  b->setFixedSize(24, 22);
  if (click) QObject::connect(b, &QToolButton::clicked, b, [click = std::move(click)] { click(); });
  return b;
}

// A button of a dock bar: square, so that it fits a bar 30 pixels thick.
QToolButton* BarButton(QWidget* bar, const QString& caption, const char* hint, std::function<void()> click) {
  QToolButton* b = Button(bar, caption, hint, std::move(click));
  b->setAutoRaise(true);
  b->setFixedSize(22, 22);
  return b;
}

QFont NoteFont(int size) {
  QFont f(ToQ(MapFontFace("Arial")));
  f.setPointSize(size > 0 ? size : 8);
  f.setBold(size > 11);
  return f;
}

// The two arcs of an ellipse outline centred at (cx, cy).
void DrawArcs(QPainter& p, int cx, int cy, int rx, int ry) {
  const QRect box(cx - rx, cy - ry, 2 * rx, 2 * ry);
  p.drawArc(box, 135 * 16, 180 * 16);
  p.drawArc(box, 315 * 16, 180 * 16);
}

QPen ShapePen(const DrawingNotes& s) {
  QPen pen(ColorOf(s.Color));
  pen.setWidth(std::max(1, s.Size));
  return pen;
}

TDrawForm* appDrawForm = nullptr;
QPointer<TDrawForm> appDrawFormGuard;

// The chalkboards of documents (mode 5), by document.
std::map<engine::BasicObject*, QPointer<TDrawForm>>& Boards() {
  static std::map<engine::BasicObject*, QPointer<TDrawForm>> boards;
  return boards;
}

TDrawForm* BoardOf(engine::BasicObject& document) {
  auto it = Boards().find(&document);
  return it == Boards().end() ? nullptr : it->second.data();
}

}  // namespace

// ---- host ----

bool TChalkboardHost::TestButtons() { return shell::Features[16]; }

void SetChalkboardHost(TChalkboardHost* host) { installedHost = host; }
TChalkboardHost& CurrentChalkboardHost() { return installedHost != nullptr ? *installedHost : defaultHost; }

// ---- pictures ----

QImage ChalkboardHelpPicture() {
  QImage image(300, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing, false);
  // A band of the 16 colours along the left, as the side panel shows them.
  for (int i = 0; i < 16; ++i) p.fillRect(0, i * 12 + 4, 14, 11, ColorOf(GridColor(i)));
  p.setPen(ColorOf(clNavy));
  QFont title(ToQ(MapFontFace("Arial")));
  title.setPixelSize(22);
  title.setBold(true);
  p.setFont(title);
  p.drawText(QRect(20, 6, 276, 30), Qt::AlignCenter, "VerazUroru");
  QFont body(ToQ(MapFontFace("Arial")));
  body.setPixelSize(12);
  p.setFont(body);
  p.setPen(Qt::black);
  p.drawText(QRect(24, 40, 270, 100), Qt::AlignLeft | Qt::TextWordWrap,
             "Paste a picture from the clipboard, then paint on it, draw lines, rectangles, "
             "ellipses and circles, and place notes. Dry Paint fixes the shapes; Save stores "
             "the picture as a PNG file.");
  // A few shapes in the tools' own colours.
  p.setPen(QPen(ColorOf(clRed), 2));
  p.drawLine(30, 150, 90, 185);
  p.setPen(QPen(ColorOf(clBlue), 2));
  p.drawRect(110, 150, 50, 35);
  p.setPen(QPen(ColorOf(clGreen), 2));
  DrawArcs(p, 205, 168, 28, 17);
  p.setPen(Qt::black);
  p.setBrush(ColorOf(clYellow));
  p.drawRect(245, 155, 45, 22);
  p.drawText(QRect(245, 155, 45, 22), Qt::AlignCenter, "Note");
  p.end();
  // Held to the 16 standard colours.
  QVector<QRgb> table;
  for (int i = 0; i < 16; ++i) table.push_back(ColorOf(GridColor(i)).rgb());
  return image.convertToFormat(QImage::Format_Indexed8, table, Qt::ThresholdDither)
      .convertToFormat(QImage::Format_RGB32);
}

QImage ToImage(const TBoardPicture& picture) {
  if (picture.Empty()) return {};
  QImage image(picture.Width, picture.Height, QImage::Format_RGB32);
  for (int y = 0; y < picture.Height; ++y)
    std::memcpy(image.scanLine(y), picture.Pixels.data() + static_cast<std::size_t>(y) * picture.Width,
                static_cast<std::size_t>(picture.Width) * 4);
  return image;
}

TBoardPicture FromImage(const QImage& source) {
  TBoardPicture picture;
  if (source.isNull()) return picture;
  const QImage image = source.convertToFormat(QImage::Format_RGB32);
  picture.Width = image.width();
  picture.Height = image.height();
  picture.Pixels.resize(static_cast<std::size_t>(picture.Width) * picture.Height);
  for (int y = 0; y < picture.Height; ++y)
    std::memcpy(picture.Pixels.data() + static_cast<std::size_t>(y) * picture.Width, image.constScanLine(y),
                static_cast<std::size_t>(picture.Width) * 4);
  return picture;
}

void DrawShape(QImage& picture, DrawingNotes& s) {
  if (s.Kind == DrawTool::Fill) {
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32)
      picture = picture.convertToFormat(QImage::Format_RGB32);
    FloodFill(reinterpret_cast<std::uint32_t*>(picture.bits()), picture.width(), picture.height(),
              static_cast<int>(picture.bytesPerLine() / 4), s.X1, s.Y1, ColorOf(s.Color).rgb());
    return;
  }
  QPainter p(&picture);
  switch (s.Kind) {
    case DrawTool::Line:
      p.setPen(ShapePen(s));
      p.drawLine(s.X1, s.Y1, s.X2, s.Y2);
      break;
    case DrawTool::CenteredRect:
    case DrawTool::CornerRect: {
      p.setPen(ShapePen(s));
      const QPoint corners[] = {{s.BoxLeft, s.BoxTop},
                                {s.BoxRight, s.BoxTop},
                                {s.BoxRight, s.BoxBottom},
                                {s.BoxLeft, s.BoxBottom},
                                {s.BoxLeft, s.BoxTop}};
      p.drawPolyline(corners, 5);
      break;
    }
    case DrawTool::Ellipse:
    case DrawTool::Circle: {
      int rx = std::abs(s.X2 - s.X1), ry = std::abs(s.Y2 - s.Y1);
      if (s.Kind == DrawTool::Circle) {
        const double dx = s.X2 - s.X1, dy = s.Y2 - s.Y1;
        rx = ry = static_cast<int>(std::lround(std::sqrt(dx * dx + dy * dy)));
      }
      s.RadiusX = rx, s.RadiusY = ry;
      p.setPen(ShapePen(s));
      DrawArcs(p, s.X1, s.Y1, rx, ry);
      break;
    }
    default:
      if (IsNoteTool(s.Kind)) {
        const QFont font = NoteFont(s.Size);
        const QFontMetrics fm(font);
        const QString text = ToQ(s.Text);
        PlaceNote(s, fm.horizontalAdvance(text) + 10, fm.height() + 8);
        p.setFont(font);
        p.setPen(ColorOf(s.Color));
        if (s.LineFlag > 0) p.drawLine(s.X1, s.Y1, s.X2, s.Y2);
        const QRect box(s.BoxLeft, s.BoxTop, s.BoxRight - s.BoxLeft, s.BoxBottom - s.BoxTop);
        if (s.BoxFlag > 0) {
          p.setBrush(ColorOf(s.Background));
          p.drawRect(box);
        }
        const QRect textBox(s.BoxLeft + 5, s.BoxTop + 4, fm.horizontalAdvance(text), fm.height());
        p.fillRect(textBox, ColorOf(s.Background));
        p.drawText(textBox, Qt::AlignLeft | Qt::AlignTop, text);
      }
      break;
  }
}

// ---- the window ----

TDrawForm::TDrawForm(shell::DocumentObjectX* document) : document_(document) {
  SetCaption(kChalkboardCaption);
  SetKeyPreview(true);
  BuildWindow();
  model_.NewBase(FromImage(ChalkboardHelpPicture()));
  if (QScreen* screen = QGuiApplication::primaryScreen())
    SetBounds(0, 0, screen->geometry().width(), screen->geometry().height());
  SetPanelForTool(DrawTool::Paint);
  const bool test = CurrentChalkboardHost().TestButtons();
  NotesButton->setEnabled(test);
  PreviewButton->setEnabled(test);
  TestMenu->SetVisible(shell::DeveloperMachine);
  RedrawBoard();
  OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) {
    if (key == Qt::Key_Q && (shift & Qt::ControlModifier) && InModal()) {
      key = 0;
      SetModalResult(mrOk);
    }
  };
}

TDrawForm::~TDrawForm() {
  if (appDrawForm == this) appDrawForm = nullptr;
}

void TDrawForm::BuildWindow() {
  // The caption's own buttons: "W" the bottom bar, "T" the drawing tools,
  // "+" the input and output bar, "A" the view bar.
  oxForm1 = new skin::ToxForm(this);
  skin::ApplyFormDecoratorSettings(
      *oxForm1, kChalkboardCaption, skin::CaptionButtonBit(skin::oxbRollUp) | skin::CaptionButtonBit(skin::oxbCustom),
      {"W;;;Import / Export -- Words", "T;;;Painting Tools", "+;;;Standard Tools", "A;;;"});
  oxForm1->OnButtonClick = [this](skin::ToxForm*, const std::string& caption) {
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
  BarButton(InputOutput, "P", "Paste From Clipbaord", [this] { PasteFromClipboard(); });
  BarButton(InputOutput, "C", "Copy to Clipboard", [this] { SaveToClipboardClick(); });
  BarButton(InputOutput, "X", "Cut to Clipboard", [] { ShowMessage(kNotInServiceMessage); });
  BarButton(InputOutput, "N", "Create a new file", [] { ShowMessage(kNotInServiceMessage); });
  BarButton(InputOutput, "O", "Open an existing file", {});
  BarButton(InputOutput, "S", "Save current file", [this] { SaveToFileClick(); });
  BarButton(InputOutput, "Pr", "Print current file", {});
  (new ToxSpace(InputOutput))->resize(InputOutput->SpacesSize(), 22);
  BarButton(InputOutput, "D", "Dry Paint", [this] { DryPaint(); });
  BarButton(InputOutput, "U", "Undo Paint Since Last Dry", [this] { ClearPaintClick(); });
  {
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
  group->setExclusive(true);
  const struct {
    int tool;
    const char* caption;
    const char* hint;
  } toolList[] = {
      {DrawTool::Paint, "P", "Paint"},
      {DrawTool::Erase, "E", "Erase"},
      {DrawTool::Fill, "F", "Fill Area with Color"},
      {DrawTool::Line, "/", "Draw Line"},
      {DrawTool::CenteredRect, "[+]", "Draw Centered Rectangle"},
      {DrawTool::Ellipse, "()", "Draw Ellipse"},
      {DrawTool::Circle, "O", "Draw Circle"},
      {DrawTool::CornerRect, "[]", "Draw Rectangle Using Corners"},
      {DrawTool::Text, "T", "Text"},
      {DrawTool::HighlightedText, "Th", "Highlighted Text"},
      {DrawTool::BoxedText, "Tb", "Boxed Text"},
      {DrawTool::LinkedText, "Tl", "Boxed Text with Connecting Line"},
      {DrawTool::EditText, "Ed", "Edit Text"},
      {DrawTool::MoveElement, "Mv", "Move Drawing Element"},
      {DrawTool::DeleteElement, "Del", "Delete Drawing Element"},
  };
  int n = 0;
  for (const auto& t : toolList) {
    const int tool = t.tool;
    QToolButton* b = BarButton(DrawingTools, t.caption, t.hint, [this, tool] { SelectTool(tool); });
    b->setCheckable(true);
    b->setChecked(tool == DrawTool::Paint);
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
  auto* board = new QWidget();
  board->setStyleSheet("background: #808080;");
  Image1 = new TImageLayer(*this, board);
  PaintBox1 = new TShapesLayer(*this, board);
  PaintBox2 = new TOverlayLayer(*this, board);
  ScrollBox1->setWidget(board);
  ScrollBox1->setWidgetResizable(false);
  SetWidgetAlign(ScrollBox1, alClient);
  for (QScrollBar* bar : {ScrollBox1->horizontalScrollBar(), ScrollBox1->verticalScrollBar()})
    connect(bar, &QScrollBar::valueChanged, this, [this] { PlacePanel(); });

  // The side panel: colours and widths, or text colours and font sizes.
  Panel1 = new QWidget(Client());
  Panel1->setFixedWidth(25);
  auto* side = new QVBoxLayout(Panel1);
  side->setContentsMargins(0, 2, 0, 2);
  side->setSpacing(1);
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
  Panel1->raise();

  // The hidden bottom bar.
  ToolBar1 = new QWidget(Client());
  auto* bottom = new QHBoxLayout(ToolBar1);
  bottom->setContentsMargins(2, 2, 2, 2);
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
  ToolBar1->setFixedHeight(ToolBar1->sizeHint().height());
  ToolBar1->hide();
  SetWidgetAlign(ToolBar1, alBottom);

  // Menus.
  MainMenu1 = new TMainMenu(this);
  TMenuItem* file = MainMenu1->Items()->Add("File");
  file->Add("Paste from Clipboard", [this] { PasteFromClipboard(); });
  file->Add("Load from File");
  file->Add("Save to Clipboard", [this] { SaveToClipboardClick(); });
  file->Add("Save to File", [this] { SaveToFileClick(); });
  file->Add("Print");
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
  PopupMenu1->Items()->Add("Latest Version", [this] { RestoreVersion(THistorySlot::Latest); });
  PopupMenu1->Items()->Add("Back 1", [this] { RestoreVersion(THistorySlot::Back1); });
  PopupMenu1->Items()->Add("Back 2", [this] { RestoreVersion(THistorySlot::Back2); });
  PopupMenu1->Items()->Add("Back 4", [this] { RestoreVersion(THistorySlot::Back3); });
  oxForm1->Loaded();
}

QAbstractButton* TDrawForm::ToolButton(int tool) const {
  for (QAbstractButton* b : toolButtons_) {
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

skin::TNCCustomButton* TDrawForm::CaptionButton(const std::string& caption) const {
  for (int i = 0; i < oxForm1->CustomButtonCount(); ++i)
    if (oxForm1->CustomButton(i)->Caption == caption) return oxForm1->CustomButton(i);
  return nullptr;
}

QAbstractButton* TDrawForm::InputOutputButton(const std::string& hint) const {
  for (auto* b : InputOutput->findChildren<QAbstractButton*>())
    if (FromQ(b->toolTip()) == hint) return b;
  return nullptr;
}

void TDrawForm::SelectTool(int tool) {
  model_.Tool = tool;
  if (tool >= 1) SetPanelForTool(tool);
}

void TDrawForm::SetPanelForTool(int tool) {
  const bool note = IsNoteTool(tool);
  ColorGrid1->setVisible(!note);
  ColorGrid2->setVisible(note);
  for (auto* b : WidthButtons) b->setVisible(!note);
  for (auto* b : FontButtons) b->setVisible(note);
}

QImage TDrawForm::Composed() {
  QImage picture = shown_.copy();
  for (int i = 1; i <= model_.Count(); ++i) DrawShape(picture, model_.Shape(i));
  return picture;
}

void TDrawForm::PlaceBoard() {
  QWidget* board = PaintBox1->parentWidget();
  const QSize view = ScrollBox1->viewport()->size();
  const int w = std::max(view.width(), shown_.width());
  const int h = std::max(view.height(), shown_.height());
  board->resize(w, h);
  const QRect place((w - shown_.width()) / 2, (h - shown_.height()) / 2, shown_.width(), shown_.height());
  Image1->setGeometry(place);
  PaintBox1->setGeometry(place);
  PaintBox2->setGeometry(place);
  PaintBox2->raise();
  PlacePanel();
}

void TDrawForm::PlacePanel() {
  // Over the picture's right edge, the last 25 pixels of it; a picture whose
  // edge lies outside the view keeps the panel at the view's edge.
  const QWidget* view = ScrollBox1->viewport();
  const QRect viewRect(view->mapTo(Client(), QPoint(0, 0)), view->size());
  const int edge = PaintBox1->mapTo(Client(), QPoint(PaintBox1->width(), 0)).x();
  const int left = std::clamp(edge - Panel1->width(), viewRect.left(), std::max(viewRect.left(), viewRect.right() + 1 - Panel1->width()));
  Panel1->setGeometry(left, viewRect.top(), Panel1->width(), viewRect.height());
  Panel1->raise();
}

void TDrawForm::RedrawBoard() {
  shown_ = ToImage(model_.Base);
  model_.ClearSelection();
  PlaceBoard();
  Image1->update();
  PaintBox1->update();
  PaintBox2->update();
}

void TDrawForm::PlaceDockBars() {
  // Where the bars float, beside the client origin: "Input / Output" first,
  // "Drawing Tools" to its right.
  const TPoint origin = ClientOrigin();
  InputOutput->SetFloatTop(origin.Y + 10);
  InputOutput->SetFloatLeft(origin.X + 10);
  DrawingTools->SetFloatTop(origin.Y + 10);
  DrawingTools->SetFloatLeft(InputOutput->FloatLeft() + InputOutput->FloatWidth() + 10);
}

void TDrawForm::DoShow() {
  TForm::DoShow();
  for (ToxDockBar* bar : {InputOutput, DrawingTools})
    if (bar->Dock() == dkFloat && !bar->isHidden() && bar->FloatWindow()) bar->FloatWindow()->show();
}

void TDrawForm::DoHide() {
  for (ToxDockBar* bar : {InputOutput, DrawingTools})
    if (bar->Dock() == dkFloat && bar->FloatWindow()) bar->FloatWindow()->hide();
  TForm::DoHide();
}

void TDrawForm::PasteFromClipboard() {
  if (!DrawingFileName.empty()) {
    // A missing or unreadable file leaves the picture as it was.
    const std::string path = ResolveFileCase(JoinPath(ToSlashes(DrawingDirectory), ToSlashes(DrawingFileName)));
    QImage image;
    if (!image.load(ToQ(path))) {
      ShowError("Cannot open file \"" + path + "\".");
    } else {
      model_.NewBase(FromImage(image));
    }
  } else {
    const QImage image = QGuiApplication::clipboard()->image();
    if (image.isNull())
      ShowMessage(kNoGraphicsMessage);
    else
      model_.NewBase(FromImage(image));
  }
  RedrawBoard();
  PlaceDockBars();
  SetCaption(kChalkboardCaption);
}

bool TDrawForm::AskToDry() {
  if (!model_.HasChanges()) return true;
  if (MessageDlg(kDryPaintQuestion, mtConfirmation, mbYesNo) == mrYes) DryPaint();
  return true;
}

void TDrawForm::SaveToClipboardClick() {
  AskToDry();
  QGuiApplication::clipboard()->setImage(ToImage(model_.Base));
}

void TDrawForm::DryPaint() {
  QImage picture = shown_.copy();
  for (int i = 1; i <= model_.Count(); ++i) DrawShape(picture, model_.Shape(i));
  model_.Dry(FromImage(picture));
  RedrawBoard();
}

void TDrawForm::ClearPaintClick() {
  model_.ClearShapes();
  RedrawBoard();
}

void TDrawForm::RestoreVersion(THistorySlot slot) {
  if (!model_.Restore(slot)) ShowMessage(kNoImageMessage);
  RedrawBoard();
}

void TDrawForm::FileNameClick() {
  TOpen1Form* finder = Open1Form();
  finder->ClientObject = this;
  finder->Callback = [board = QPointer<TDrawForm>(this)](QObject*, TFileListBox* list) {
    if (board && !list->FileName().empty()) board->LoadFile1(list->FileName());
  };
  finder->FilterComboBox1->SetFilter(kPictureFileFilter);
  finder->Show();
}

void TDrawForm::LoadFile1(const std::string& path) {
  DrawingDirectory = ExtractFilePath(path);
  DrawingFileName = ExtractFileName(path);
  if (!std::filesystem::exists(path)) return;
  // The file becomes the base picture, so the next redraw keeps it.
  QImage image;
  if (!image.load(ToQ(path))) {
    ShowError("Cannot open file \"" + path + "\".");
    return;
  }
  model_.NewBase(FromImage(image));
  RedrawBoard();
}

void TDrawForm::SavePicture(const std::string& fileName) {
  imaging::TPngGraphic png;
  imaging::AssignQImage(png, shown_);
  TMemoryStream stream;
  png.SaveToStream(stream);
  WriteFileBytes(fileName, stream.Bytes());
}

void TDrawForm::SaveToFileClick() {
  DryPaint();
  TFileDialogRequest request;
  request.Filter = kPngFilter;
  request.DefaultExt = "png";
  request.InitialDir = engine::ModelDirectory;
  const std::string base = ExcludeTrailingPathDelimiter(engine::ModelDirectory);
  const std::string leaf = std::filesystem::path(base).filename().string();
  if (!leaf.empty() && leaf[0] == '.') request.InitialDir = engine::WriteDirectory;
  std::string fileName;
  if (!SaveFileName(request, fileName)) return;
  if (UpperCase(std::filesystem::path(fileName).extension().string()) != ".PNG")
    MessageDlg(kPngExtensionWarning, mtWarning, mbOK);
  try {
    SavePicture(fileName);
  } catch (const std::exception& e) {
    ShowError(e.what());
  }
}

void TDrawForm::NotesClick() {
  TDrawListForm list(*this);
  list.FillList();
  list.ShowModal();
}

void TDrawForm::PaintDot(QPoint at, TBoardButton button) {
  const QColor color = ColorOf(model_.StrokeColor(button));
  auto dot = [&](QImage& image) {
    if (image.isNull()) return;
    QPainter p(&image);
    if (model_.PenWidth <= 1) {
      if (image.rect().contains(at)) image.setPixelColor(at, color);
      return;
    }
    QPen pen(color, model_.PenWidth, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.drawPoint(at);
  };
  dot(shown_);
  // The base picture takes the same pen, so a redraw before drying keeps
  // the stroke as it was painted.
  QImage base(reinterpret_cast<uchar*>(model_.Base.Pixels.data()), model_.Base.Width, model_.Base.Height,
              model_.Base.Width * 4, QImage::Format_RGB32);
  dot(base);
  Image1->update();
  PaintBox1->update();
}

namespace {
TBoardButton BoardButton(Qt::MouseButton b) {
  return b == Qt::LeftButton ? TBoardButton::Left : b == Qt::RightButton ? TBoardButton::Right : TBoardButton::Other;
}
}  // namespace

void TDrawForm::BoardPress(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  model_.Press(at.x(), at.y());
  if (model_.Tool == DrawTool::Paint || model_.Tool == DrawTool::Erase) {
    painting_ = true;
    strokeButton_ = BoardButton(e->button());
    PaintBox1->setCursor(Qt::CrossCursor);
  }
  PaintBox2->update();
}

void TDrawForm::BoardMove(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  const bool left = e->buttons() & Qt::LeftButton;
  const bool right = e->buttons() & Qt::RightButton;
  if (model_.Tool == DrawTool::Paint || model_.Tool == DrawTool::Erase) {
    if (left || right) PaintDot(at, left ? TBoardButton::Left : TBoardButton::Right);
    return;
  }
  model_.Drag(at.x(), at.y(), left, right);
  PaintBox2->update();
}

void TDrawForm::BoardRelease(QMouseEvent* e) {
  const QPoint at = e->position().toPoint();
  if (painting_) {
    painting_ = false;
    PaintBox1->unsetCursor();
    return;
  }
  const bool redraw = model_.Release(at.x(), at.y(), BoardButton(e->button()), [](std::string& text) {
    return InputQuery(kNoteEditorCaption, kNoteEditorPrompt, text);
  });
  PaintBox2->update();
  if (redraw) {
    model_.ClearSelection();
    PaintBox1->update();
  }
}

void TDrawForm::PaintOverlay(QPainter& p) {
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(QColor(255, 0, 0), 1));
  p.setBrush(Qt::NoBrush);
  const int tool = model_.Tool;
  if (tool < 0) {
    if (model_.Selected() == 0) return;
    int l, t, r, b;
    model_.FocusRect(l, t, r, b);
    p.setPen(QPen(QColor(255, 0, 0), 1, Qt::DotLine));
    p.drawRect(QRect(QPoint(l, t), QPoint(r, b)));
    return;
  }
  if (!model_.RubberShown()) return;
  const TBoardPoint a = model_.PressPoint(), z = model_.LastPoint();
  switch (tool) {
    case DrawTool::Line: p.drawLine(a.X, a.Y, z.X, z.Y); break;
    case DrawTool::CenteredRect: {
      const int hx = std::abs(z.X - a.X), hy = std::abs(z.Y - a.Y);
      p.drawRect(QRect(QPoint(a.X - hx, a.Y - hy), QPoint(a.X + hx, a.Y + hy)));
      break;
    }
    case DrawTool::CornerRect:
      p.drawRect(QRect(QPoint(std::min(a.X, z.X), std::min(a.Y, z.Y)), QPoint(std::max(a.X, z.X), std::max(a.Y, z.Y))));
      break;
    case DrawTool::Ellipse: DrawArcs(p, a.X, a.Y, std::abs(z.X - a.X), std::abs(z.Y - a.Y)); break;
    case DrawTool::Circle: {
      const double dx = z.X - a.X, dy = z.Y - a.Y;
      const int r = static_cast<int>(std::lround(std::sqrt(dx * dx + dy * dy)));
      DrawArcs(p, a.X, a.Y, r, r);
      break;
    }
    default: break;
  }
}

void TDrawForm::DoActivate() {
  shell::HelpPage = "drawing.htm|Images";
  if (shell::ToolBoxFormExists() && shell::ToolBoxForm()->Visible()) shell::ToolBoxForm()->Hide();
  TForm::DoActivate();
}

bool TDrawForm::DoCloseQuery() {
  AskToDry();
  return TForm::DoCloseQuery();
}

void TDrawForm::DoClose(TCloseAction& action) {
  GlobalTracer->SendString("Close Form", Caption());
  TForm::DoClose(action);
}

// ---- the step list ----

TDrawListForm::TDrawListForm(TDrawForm& board) : board_(board) {
  SetCaption("Notes");
  auto* layout = new QVBoxLayout(Client());
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QHBoxLayout();
  for (const char* caption : {"Edit", "Move", "Delete"}) {
    auto* b = new QToolButton(Client());
    b->setText(caption);
    bar->addWidget(b);
  }
  bar->addStretch();
  layout->addLayout(bar);
  List = new QTreeWidget(Client());
  List->setRootIsDecorated(false);
  // One column per value of the row.
  List->setHeaderLabels({"Note", "Type", "Text", "x1", "y1", "x2", "y2", "box left", "box top", "box right",
                         "box bottom"});
  layout->addWidget(List);
  SetBounds(40, 40, 720, 300);
}

void TDrawListForm::FillList() {
  List->clear();
  const TChalkboardModel& m = board_.Model();
  for (int i = 1; i <= m.Count(); ++i) {
    const DrawingNotes& s = m.Shape(i);
    QStringList row = {"Note", ToQ(ShapeKindName(s.Kind)), ToQ(s.Text)};
    for (int v : {s.X1, s.Y1, s.X2, s.Y2, s.BoxLeft, s.BoxTop, s.BoxRight, s.BoxBottom}) row << QString::number(v);
    List->addTopLevelItem(new QTreeWidgetItem(row));
  }
}

// ---- the application's chalkboard and the documents' ----

TDrawForm* DrawForm() { return appDrawFormGuard ? appDrawForm : nullptr; }

TDrawForm& EnsureDrawForm() {
  if (DrawForm() == nullptr) {
    appDrawForm = new TDrawForm(nullptr);
    appDrawFormGuard = appDrawForm;
  }
  return *appDrawForm;
}

void RegisterChalkboard() {
  shell::TModeWindows windows;
  windows.Open = [](engine::BasicObject& document, double left, double top, double right, double bottom) {
    TDrawForm* board = BoardOf(document);
    if (board == nullptr) {
      board = new TDrawForm(dynamic_cast<shell::DocumentObjectX*>(&document));
      board->DrawingDirectory = engine::ModelDirectory;
      board->DrawingFileName.clear();
      board->setAttribute(Qt::WA_DeleteOnClose, false);
      Boards()[&document] = board;
    }
    const shell::TPixelPlace p =
        shell::PixelsOfFractions({left, top, right, bottom}, shell::CurrentViewArea(), false);
    if (p.W > 0 && p.H > 0) board->SetBounds(p.X, p.Y, p.W, p.H);
  };
  windows.Window = [](engine::BasicObject& document) -> QWidget* { return BoardOf(document); };
  windows.Shown = [](engine::BasicObject& document) {
    if (TDrawForm* board = BoardOf(document)) board->PasteFromClipboard();
  };
  windows.Forget = [](engine::BasicObject& document) {
    auto it = Boards().find(&document);
    if (it == Boards().end()) return;
    if (it->second) {
      it->second->Unlink();
      delete it->second.data();
    }
    Boards().erase(it);
  };
  shell::SetModeWindows(shell::DocumentMode::Chalkboard, std::move(windows));
}

}  // namespace qx::documents
