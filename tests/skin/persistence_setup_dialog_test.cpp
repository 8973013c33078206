#include "skin/persistence_setup_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/core/paths.h"
#include "platform/core/streams.h"
#include "platform/ui/canvas.h"
#include "skin/persistence_window_hooks.h"
#include "tests/common/message_box_parts.h"
#include "tests/common/scratch_dir.h"
#include "tests/common/widget_clicks.h"

namespace qx {
namespace {

class TLinesBox : public TWinControl {
 public:
  using TWinControl::TWinControl;
  std::string ClassName() const override { return "TLinesBox"; }
  TPersistentStrings Items{"TListBoxStrings"};
};

// A label with a font, a colour, a picture and a glyph.
class TPictureLabel : public TWinControl {
 public:
  using TWinControl::TWinControl;
  std::string ClassName() const override { return "TPictureLabel"; }
  TPersistentFont Font;
  TColor Color = clBtnFace;
  TPersistentPicture Picture;
  TPersistentGraphic Glyph{"TIcon"};
};

void RegisterDialogTestClasses() {
  RegisterBasicClasses();
  TPropInfo items;
  items.Name = "Items";
  items.Type = {TTypeKind::Class, "TStrings", {}, "TStrings"};
  items.GetObj = [](const TPersistent& o) -> TPersistent* {
    return &const_cast<TLinesBox&>(static_cast<const TLinesBox&>(o)).Items;
  };
  RegisterPublishedClass("TLinesBox", "TWinControl", {items});

  auto object = [](const char* name, const char* cls, TPersistent* (*get)(TPictureLabel&)) {
    TPropInfo p;
    p.Name = name;
    p.Type = {TTypeKind::Class, cls, {}, cls};
    p.GetObj = [get](const TPersistent& o) {
      return get(const_cast<TPictureLabel&>(static_cast<const TPictureLabel&>(o)));
    };
    return p;
  };
  TPropInfo color;
  color.Name = "Color";
  color.Type = {TTypeKind::Integer, "TColor", {}, {}};
  color.GetOrd = [](const TPersistent& o) -> std::int64_t { return static_cast<const TPictureLabel&>(o).Color; };
  color.SetOrd = [](TPersistent& o, std::int64_t v) { static_cast<TPictureLabel&>(o).Color = static_cast<TColor>(v); };
  RegisterPublishedClass("TPictureLabel", "TWinControl",
                         {object("Font", "TFont", [](TPictureLabel& l) -> TPersistent* { return &l.Font; }), color,
                          object("Picture", "TPicture", [](TPictureLabel& l) -> TPersistent* { return &l.Picture; }),
                          object("Glyph", "TIcon", [](TPictureLabel& l) -> TPersistent* { return &l.Glyph; })});
}

struct Favourites {
  Favourites() {
    RegisterDialogTestClasses();
    form.SetName("Doc1FavForm");
    form.Caption = "Favourites";
    list = new TLinesBox(&form);
    list->SetName("ListBox1");
    list->Items.Lines.Add("first");
    label = new TPictureLabel(&form);
    label->SetName("Label1");
    persist = new ToxPersist(&form);
    persist->SetName("oxPersist1");
    persist->Items.Add("(TForm);Caption;105;Title;;;0;1;The window's title");
    persist->Items.Add("ListBox1;Items;101;Lines;;;0;1;The favourites");
    persist->Items.Add("ListBox1;Items;101;NotOffered;;;0;0;");
    persist->Items.Add("Label1;Font;102;Label font;;;0;1;The label's font");
    persist->Items.Add("Label1;Color;104;Label colour;;;0;1;");
    persist->Items.Add("Label1;Picture;103;Label picture;;;0;1;");
    persist->Items.Add("Label1;Glyph;0;Label glyph;;;0;1;");
    persist->Items.Add("Label1;Bounds;999;Label place;;;0;1;");
  }
  TCustomForm form{nullptr};
  TLinesBox* list;
  TPictureLabel* label;
  ToxPersist* persist;
};

// The rows of the dialog's list, by their value names.
enum Row { kTitle, kLines, kFont, kColour, kPicture, kGlyph, kPlace };

void ClickItem(TListBox* box, int index) { testing::ClickRow(box, index); }

// Runs Act on the modal dialog of type D as soon as it is up (the dialog a
// button of the setup dialog opens).
template <class D>
void WhenDialogUp(std::function<void(D*)> act) {
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [poll, act] {
    if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
      poll->stop();
      poll->deleteLater();
      act(d);
    }
  });
  poll->start();
}

// What the list box shows of one row.
QImage RowImage(TListBox* box, int row) {
  const QRect r = box->visualItemRect(box->item(row));
  return box->viewport()->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(PersistenceSetupDialog, EditsOfferedItemsAndApplies) {
  Favourites f;
  ToxPersistEdit dialog(*f.persist);
  dialog.Show();
  EXPECT_EQ(dialog.Caption(), "Favourites Setup Dialog");
  ASSERT_EQ(dialog.lbValues->Items(), (std::vector<std::string>{"Title", "Lines", "Label font", "Label colour",
                                                                "Label picture", "Label glyph", "Label place"}));

  ClickItem(dialog.lbValues, kTitle);
  EXPECT_EQ(dialog.Label1->Caption(), "string");
  ASSERT_TRUE(dialog.Edit1->isVisible());
  EXPECT_EQ(dialog.Edit1->Text(), "Favourites");
  EXPECT_EQ(dialog.lblDescription->Caption(), "The window's title");
  EXPECT_FALSE(dialog.ApplyButton->isEnabled());
  dialog.Edit1->selectAll();
  QTest::keyClicks(dialog.Edit1, "Links I keep");
  EXPECT_TRUE(dialog.ApplyButton->isEnabled());
  EXPECT_EQ(dialog.StatusValue->Text(), "Links I keep");
  EXPECT_EQ(f.form.Caption, "Favourites");  // nothing changes before Apply
  QTest::mouseClick(dialog.ApplyButton, Qt::LeftButton);
  EXPECT_EQ(f.form.Caption, "Links I keep");
  EXPECT_FALSE(dialog.ApplyButton->isEnabled());

  ClickItem(dialog.lbValues, kLines);
  EXPECT_EQ(dialog.Label1->Caption(), "TListBoxStrings");
  ASSERT_TRUE(dialog.Memo1->isVisible());
  EXPECT_EQ(dialog.Memo1->Lines(), std::vector<std::string>{"first"});
  dialog.Memo1->moveCursor(QTextCursor::End);
  QTest::keyClick(dialog.Memo1, Qt::Key_Return);
  QTest::keyClicks(dialog.Memo1, "second");
  QTest::mouseClick(dialog.OKButton, Qt::LeftButton);
  EXPECT_EQ(f.list->Items.Lines.Lines(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(dialog.ModalResult(), mrOk);
}

// Each row is 18 pixels high: its picture at (1, 1), see-through where the
// picture has no ink, and its name from 18 pixels in; a row without a
// picture number, or with one that has no picture, shows its name alone.
TEST(PersistenceSetupDialog, RowsAreDrawnWithTheirPictures) {
  ScopedClassicPalette palette;
  Favourites f;
  ToxPersistEdit dialog(*f.persist);
  dialog.Show();
  QApplication::processEvents();
  const QRgb paper = ToQColor(clWindow).rgb();
  for (const auto& [row, number] :
       std::vector<std::pair<int, int>>{{kTitle, 105}, {kLines, 101}, {kFont, 102}, {kColour, 104}, {kPicture, 103}}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(dialog.lbValues->visualItemRect(dialog.lbValues->item(row)).height(), 18);
    const QImage shown = RowImage(dialog.lbValues, row);
    const QImage picture = ToxPersistEdit::PropertyPicture(number);
    ASSERT_FALSE(picture.isNull());
    int ink = 0, ground = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const QRgb p = picture.pixel(x, y);
        if (qAlpha(p) == 255) {
          EXPECT_EQ(shown.pixel(x + 1, y + 1), p | 0xFF000000u) << "picture pixel " << x << "," << y;
          ++ink;
        } else if (qAlpha(p) == 0) {
          EXPECT_EQ(shown.pixel(x + 1, y + 1), paper) << "ground pixel " << x << "," << y;
          ++ground;
        }
      }
    EXPECT_GT(ink, 10);
    EXPECT_GT(ground, 10);
    // The name: ink from x 18 on, none in the column between the picture
    // and the name (inside the focus outline the list box draws round its
    // current row).
    int nameInk = 0;
    for (int y = 1; y + 1 < shown.height(); ++y) {
      EXPECT_EQ(shown.pixel(17, y), paper);
      for (int x = 18; x < shown.width(); ++x) nameInk += qGray(shown.pixel(x, y)) < 100;
    }
    EXPECT_GT(nameInk, 5);
  }
  // No picture: nothing left of the name.
  for (int row : {kGlyph, kPlace}) {
    const QImage shown = RowImage(dialog.lbValues, row);
    for (int y = 1; y + 1 < shown.height(); ++y)
      for (int x = 1; x < 18; ++x) EXPECT_EQ(shown.pixel(x, y), paper) << "row " << row << " at " << x << "," << y;
  }
  // A chosen row keeps its picture on the highlight.
  ClickItem(dialog.lbValues, kLines);
  QApplication::processEvents();
  const QImage chosen = RowImage(dialog.lbValues, kLines);
  EXPECT_EQ(chosen.pixel(30, 1), ToQColor(clHighlight).rgb());
  EXPECT_EQ(chosen.pixel(3, 2), ToxPersistEdit::PropertyPicture(101).pixel(2, 1) | 0xFF000000u);
}

// The font panel: the sample in the stored font, "&Font..." opens the font
// dialog preset with it, the chosen font shows in the sample and reaches the
// label on Apply.
TEST(PersistenceSetupDialog, FontPanelTakesTheFontDialogsChoice) {
  Favourites f;
  f.label->Font.Name = "Arial";
  f.label->Font.Height = -13;
  ToxPersistEdit dialog(*f.persist);
  dialog.Show();
  ClickItem(dialog.lbValues, kFont);
  EXPECT_EQ(dialog.Label1->Caption(), "TFont");
  EXPECT_EQ(dialog.StatusValue->Text(), "(TFont)");
  ASSERT_TRUE(dialog.FontPanel->isVisible());
  EXPECT_EQ(dialog.FontSample->text(), "AaBbYyZz");
  EXPECT_EQ(dialog.FontSample->font().pixelSize(), 13);
  EXPECT_EQ(dialog.lblDescription->geometry().top(), dialog.FontPanel->geometry().bottom() + 9);

  int presetPixels = 0;
  WhenDialogUp<QFontDialog>([&](QFontDialog* d) {
    const QFont preset = d->currentFont();
    presetPixels = static_cast<int>(std::lround(preset.pointSizeF() * 96 / 72));
    d->setCurrentFont(QFont(preset.family(), 15, QFont::Bold));
    d->accept();
  });
  testing::ClickOn(dialog.FontButton);
  EXPECT_EQ(presetPixels, 13);
  EXPECT_TRUE(dialog.ApplyButton->isEnabled());
  EXPECT_EQ(dialog.FontSample->font().pixelSize(), 20);
  EXPECT_TRUE(dialog.FontSample->font().bold());
  EXPECT_EQ(f.label->Font.Height, -13);  // not before Apply
  testing::ClickOn(dialog.ApplyButton);
  EXPECT_EQ(f.label->Font.Height, -20);
  EXPECT_TRUE(f.label->Font.Style & fsBold);

  // Cancelled, the font dialog changes nothing.
  WhenDialogUp<QFontDialog>([](QFontDialog* d) { d->reject(); });
  testing::ClickOn(dialog.FontButton);
  EXPECT_FALSE(dialog.ApplyButton->isEnabled());
}

// A double click on the colour box opens the colour dialog; the chosen
// colour's number goes into the box and, on Apply, into the label.
TEST(PersistenceSetupDialog, ColourBoxDoubleClickOpensTheColourDialog) {
  Favourites f;
  f.label->Color = clRed;
  ToxPersistEdit dialog(*f.persist);
  dialog.Show();
  ClickItem(dialog.lbValues, kColour);
  EXPECT_EQ(dialog.Label1->Caption(), "integer");
  ASSERT_TRUE(dialog.ComboBox1->isVisible());
  EXPECT_EQ(dialog.ComboBox1->Text(), "clRed");
  EXPECT_GT(dialog.ComboBox1->Count(), 16);  // the plain colours and the system's
  QColor preset;
  WhenDialogUp<QColorDialog>([&](QColorDialog* d) {
    preset = d->currentColor();
    d->setCurrentColor(QColor(10, 200, 30));
    d->accept();
  });
  QLineEdit* text = dialog.ComboBox1->lineEdit();
  QTest::mouseDClick(text, Qt::LeftButton, {}, text->rect().center());
  EXPECT_EQ(preset, QColor(255, 0, 0));
  const std::string number = std::to_string(RGBColor(10, 200, 30));
  EXPECT_EQ(dialog.ComboBox1->Text(), number);
  EXPECT_EQ(dialog.StatusValue->Text(), number);
  testing::ClickOn(dialog.OKButton);
  EXPECT_EQ(f.label->Color, RGBColor(10, 200, 30));
}

// The graphic panel: "&Graphic..." opens the open dialog (any file, ".ico"
// added to a bare name), the picture shows, Apply gives it to the label;
// "&Clear" empties it; a file that is no picture is refused and changes
// nothing.
TEST(PersistenceSetupDialog, GraphicPanelOpensAPictureAndClearsIt) {
  testing::ScratchDir dir("setup-dialog");
  ASSERT_TRUE(dir.ok());
  QImage drawn(24, 20, QImage::Format_RGB32);
  drawn.fill(QColor(0, 0, 255));
  drawn.setPixel(0, 0, qRgb(255, 255, 0));
  const std::string icon = (dir.path() / "mark.ico").string();
  ASSERT_TRUE(drawn.save(QString::fromStdString(icon), "ICO"));
  const std::string notPicture = (dir.path() / "notes.txt").string();
  std::ofstream(notPicture) << "not a picture";

  Favourites f;
  ToxPersistEdit dialog(*f.persist);
  dialog.Show();
  ClickItem(dialog.lbValues, kPicture);
  EXPECT_EQ(dialog.Label1->Caption(), "TPicture");
  ASSERT_TRUE(dialog.GraphicPanel->isVisible());
  EXPECT_TRUE(dialog.Image1->pixmap().isNull());

  QStringList filters;
  QString suffix;
  WhenDialogUp<QFileDialog>([&](QFileDialog* d) {
    filters = d->nameFilters();
    suffix = d->defaultSuffix();
    d->selectFile(QString::fromStdString(icon));
    static_cast<QDialog*>(d)->accept();
  });
  testing::ClickOn(dialog.GraphicButton);
  EXPECT_EQ(suffix, "ico");
  ASSERT_EQ(filters.size(), 1);
  EXPECT_TRUE(filters[0].startsWith("All")) << filters[0].toStdString();
  const QImage shown = dialog.Image1->pixmap().toImage();
  ASSERT_EQ(shown.size(), QSize(24, 20));
  EXPECT_EQ(shown.pixel(5, 5) & 0xFFFFFFu, 0x0000FFu);
  EXPECT_EQ(shown.pixel(0, 0) & 0xFFFFFFu, 0xFFFF00u);
  EXPECT_EQ(dialog.StatusValue->Text(), "(TPicture)");
  testing::ClickOn(dialog.ApplyButton);
  EXPECT_EQ(f.label->Picture.GraphicClass(), "TIcon");
  EXPECT_EQ(f.label->Picture.Data(), ReadFileBytes(icon));

  // A file that holds no picture: a message, and the picture stays.
  std::string message;
  WhenDialogUp<QFileDialog>([&](QFileDialog* d) {
    d->selectFile(QString::fromStdString(notPicture));
    static_cast<QDialog*>(d)->accept();
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, &message] {
      if (QWidget* box = testing::ModalBox("MessageBox")) {
        poll->stop();
        poll->deleteLater();
        message = testing::BoxText(box).toStdString();
        testing::BoxButton(box, "OK")->click();
      }
    });
    poll->start();
  });
  testing::ClickOn(dialog.GraphicButton);
  EXPECT_NE(message.find("notes.txt\" is not a picture"), std::string::npos) << message;
  EXPECT_FALSE(dialog.Image1->pixmap().isNull());
  EXPECT_FALSE(dialog.ApplyButton->isEnabled());

  testing::ClickOn(dialog.ClearButton);
  EXPECT_TRUE(dialog.Image1->pixmap().isNull());
  testing::ClickOn(dialog.OKButton);
  EXPECT_TRUE(f.label->Picture.Empty());

  // A graphic of one class (an icon here) takes only pictures of that class.
  ToxPersistEdit again(*f.persist);
  again.Show();
  ClickItem(again.lbValues, kGlyph);
  EXPECT_EQ(again.Label1->Caption(), "TIcon");
  WhenDialogUp<QFileDialog>([&](QFileDialog* d) {
    d->selectFile(QString::fromStdString(icon));
    static_cast<QDialog*>(d)->accept();
  });
  testing::ClickOn(again.GraphicButton);
  testing::ClickOn(again.ApplyButton);
  EXPECT_EQ(f.label->Glyph.Data(), ReadFileBytes(icon));
}

// The component opens its dialog modally with the form's caption; OK ends
// it with the values applied.
TEST(PersistenceSetupDialog, TheComponentShowsItModally) {
  InstallPersistenceWindowHooks();
  Favourites f;
  std::string caption;
  auto* poll = new QTimer;
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, [&caption, poll] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* d = dynamic_cast<ToxPersistEdit*>(w);
      if (!d || !d->isVisible()) continue;
      poll->stop();
      poll->deleteLater();
      caption = d->Caption();
      testing::ClickRow(d->lbValues, kTitle);
      d->Edit1->selectAll();
      QTest::keyClicks(d->Edit1, "Kept links");
      testing::ClickOn(d->OKButton);
      return;
    }
  });
  poll->start();
  EXPECT_TRUE(f.persist->ShowSetupDialog());
  EXPECT_EQ(caption, "Favourites Setup Dialog");
  EXPECT_EQ(f.form.Caption, "Kept links");
  ToxPersist::QueueCall = nullptr;
  ToxPersist::ShowExceptBox = nullptr;
  ToxPersist::SetupDialog = nullptr;
}

TEST(PersistenceSetupDialog, RestoreWaitsForTheMessageLoop) {
  InstallPersistenceWindowHooks();
  const auto dir = std::filesystem::temp_directory_path() / ("persist_ui_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  ::setenv("QX_CONFIG_DIR", (dir.string() + "/").c_str(), 1);
  {
    Favourites f;
    f.persist->Loaded();
    f.list->Items.Lines.Add("kept");
  }
  {
    Favourites f;
    f.list->Items.Lines.Clear();
    f.persist->Loaded();
    EXPECT_EQ(f.list->Items.Lines.Count(), 0);
    QApplication::processEvents();
    EXPECT_EQ(f.list->Items.Lines.Lines(), (std::vector<std::string>{"first", "kept"}));
  }
  ::unsetenv("QX_CONFIG_DIR");
  ToxPersist::QueueCall = nullptr;
  ToxPersist::ShowExceptBox = nullptr;
  ToxPersist::SetupDialog = nullptr;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qx
