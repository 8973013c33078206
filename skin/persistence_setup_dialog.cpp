/*
 * A dialog that edits the stored values of a ToxPersist without touching the live objects until
 * they are applied. The constructor saves the current values into scratch_ and lists the editable
 * lines; SelectLine resolves the chosen line into item_ and shows the one editor that suits its
 * type. Edits go through Changed as text or through BlobChanged as a serialized object, and both
 * write to scratch_ and enable Apply. Apply and OK load scratch_ back into the objects, so Cancel
 * drops whatever was not yet applied. While loading_ is set, filling an editor does not count as
 * an edit.
 */
#include "skin/persistence_setup_dialog.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>

#include "platform/core/input_limits.h"
#include "platform/core/number_text.h"
#include "platform/core/streams.h"
#include "platform/core/text.h"
#include "platform/ui/canvas.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/message_boxes.h"

namespace qx {

namespace {

constexpr int kEditorTop = 20;
// Room for the 16-pixel picture with one pixel above and one below.
constexpr int kValueItemHeight = 18;
constexpr int kPictureSide = 16;

// The font of a stored font, as the window layer draws it.
TFont UiFontOf(const TPersistentFont& f) {
  TFont font;
  font.Name = f.Name;
  font.Height = f.Height;
  font.Style = f.Style;
  font.Color = f.Color;
  return font;
}

}  // namespace

// ---- the pictures of the properties ---------------------------------------------

QImage ToxPersistEdit::PropertyPicture(int number) {
  // The null image tells DrawValue to draw the caption alone.
  if (number < 101 || number > 110) return {};
  QImage img(kPictureSide, kPictureSide, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  // At this size smoothing would blur the one-pixel lines.
  p.setRenderHint(QPainter::Antialiasing, false);
  const QColor navy(0, 0, 128), black(0, 0, 0), white(255, 255, 255), grey(128, 128, 128), red(192, 0, 0),
      green(0, 128, 0), blue(0, 64, 224), yellow(240, 200, 0), sky(128, 192, 255);
  switch (number) {
    case 101:  // lines of text on a page
      p.setPen(black);
      p.setBrush(white);
      p.drawRect(2, 1, 11, 13);
      p.setPen(navy);
      for (int y = 4; y <= 11; y += 2) p.drawLine(4, y, y == 11 ? 8 : 11, y);
      break;
    case 102:  // a letter
      p.setPen(QPen(navy, 2));
      p.drawLine(2, 14, 7, 2);
      p.drawLine(8, 2, 13, 14);
      p.drawLine(5, 10, 10, 10);
      break;
    case 103:  // a landscape
      p.setPen(black);
      p.setBrush(sky);
      p.drawRect(1, 2, 13, 11);
      p.setPen(Qt::NoPen);
      p.setBrush(green);
      p.drawPolygon(QPolygon({QPoint(2, 13), QPoint(6, 7), QPoint(9, 10), QPoint(11, 8), QPoint(14, 13)}));
      p.setBrush(yellow);
      p.drawEllipse(9, 3, 3, 3);
      break;
    case 104:  // four colours
      p.fillRect(1, 1, 6, 6, red);
      p.fillRect(9, 1, 6, 6, green);
      p.fillRect(1, 9, 6, 6, blue);
      p.fillRect(9, 9, 6, 6, yellow);
      break;
    case 105:  // an edit with its caret
      p.setPen(black);
      p.setBrush(white);
      p.drawRect(1, 4, 13, 7);
      p.setPen(navy);
      p.drawLine(4, 5, 4, 9);
      p.drawLine(3, 5, 5, 5);
      p.drawLine(3, 9, 5, 9);
      break;
    case 106:  // a number sign
      p.setPen(QPen(navy, 2));
      p.drawLine(5, 2, 4, 14);
      p.drawLine(11, 2, 10, 14);
      p.drawLine(2, 6, 14, 6);
      p.drawLine(2, 10, 14, 10);
      break;
    case 107:  // a rectangle with its handles
      p.setPen(QPen(grey, 1, Qt::DashLine));
      p.drawRect(2, 2, 11, 11);
      // The rectangle's outline runs from 2 to 13 both ways, so 3-pixel squares starting at 1 and
      // 12 are centred on its corners.
      for (const QPoint& c : {QPoint(1, 1), QPoint(12, 1), QPoint(1, 12), QPoint(12, 12)})
        p.fillRect(c.x(), c.y(), 3, 3, black);
      break;
    case 108:  // ticked boxes
      for (int y : {1, 6, 11}) {
        p.setPen(black);
        p.setBrush(white);
        p.drawRect(1, y, 4, 4);
        // The middle box stays empty, to show both states. Each box outline spans 1 to 5 across,
        // so the 3-pixel tick fill starting at 2 stays inside it.
        if (y != 6) p.fillRect(2, y + 1, 3, 3, navy);
        p.setPen(navy);
        p.drawLine(7, y + 2, 14, y + 2);
      }
      break;
    case 109:  // a drop-down box
      p.setPen(black);
      p.setBrush(white);
      p.drawRect(0, 4, 15, 7);
      p.fillRect(10, 5, 5, 6, QColor(192, 192, 192));
      p.setPen(Qt::NoPen);
      p.setBrush(black);
      p.drawPolygon(QPolygon({QPoint(11, 7), QPoint(14, 7), QPoint(12, 9)}));
      break;
    case 110:  // two linked components
      p.setPen(black);
      p.setBrush(yellow);
      p.drawRect(1, 1, 6, 5);
      p.setBrush(sky);
      p.drawRect(8, 9, 6, 5);
      p.setPen(navy);
      p.drawLine(4, 7, 4, 11);
      p.drawLine(4, 11, 7, 11);
      break;
    default: break;
  }
  // Painting ends here so that p no longer works on img when it is returned.
  p.end();
  return img;
}

QImage ToxPersistEdit::PictureOfData(const std::string& bytes) {
  // Data whose graphic class is not recognised is refused before Qt tries to decode it.
  if (bytes.empty() || GraphicClassOfData(bytes).empty()) return {};
  // The byte array borrows the string's memory without copying; that is enough because the image
  // is decoded before the call returns.
  return QImage::fromData(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// ---- the dialog ---------------------------------------------------------------------

ToxPersistEdit::ToxPersistEdit(ToxPersist& persist) : persist_(persist) {
  setObjectName("oxPersistEdit");
  SetCaption(persist.SetupDialogCaption());
  SetBorderStyle(bsSingle);
  SetPosition(poScreenCenter);
  SetClientSize(458, 324);
  QWidget* c = Client();
  LabelProperties = new TLabel(c, "&Properties");
  LabelProperties->SetBounds(8, 8, 200, 14);
  lbValues = new TListBox(c);
  lbValues->setObjectName("lbValues");
  lbValues->SetBounds(8, 24, 200, 256);
  lbValues->SetOwnerDrawFixed(kValueItemHeight);
  // The buddy makes the label's Alt+P shortcut move the focus to the list.
  LabelProperties->setBuddy(lbValues);
  LabelSettings = new TLabel(c, "&Settings");
  LabelSettings->SetBounds(216, 8, 200, 14);
  Panel1 = new TPanel(c);
  Panel1->SetBounds(216, 24, 234, 256);
  LabelSettings->setBuddy(Panel1);
  Label1 = new TLabel(Panel1);
  Label1->SetBounds(8, 4, 218, 14);
  lblDescription = new TLabel(Panel1);
  lblDescription->setWordWrap(true);
  Edit1 = new TEdit(Panel1);
  ComboBox1 = new TComboBox(Panel1, csDropDown);
  ListBox1 = new TListBox(Panel1);
  // A set property may hold several elements at once, so several rows must be selectable.
  ListBox1->SetMultiSelect(true);
  Memo1 = new TMemo(Panel1);

  FontPanel = new TPanel(Panel1);
  FontPanel->setObjectName("FontPanel");
  FontPanel->SetBevelOuter(bvLowered);
  FontSample = new TLabel(FontPanel, "AaBbYyZz");
  FontSample->setAlignment(Qt::AlignCenter);
  FontSample->SetBounds(4, 4, 128, 56);
  FontButton = new TButton(FontPanel, "&Font...");
  FontButton->SetBounds(136, 20, 76, 25);

  GraphicPanel = new TPanel(Panel1);
  GraphicPanel->setObjectName("GraphicPanel");
  GraphicPanel->SetBevelOuter(bvLowered);
  Image1 = new TLabel(GraphicPanel);
  Image1->setObjectName("Image1");
  Image1->setAlignment(Qt::AlignCenter);
  Image1->SetBounds(4, 4, 104, 104);
  GraphicButton = new TButton(GraphicPanel, "&Graphic...");
  GraphicButton->SetBounds(116, 8, 96, 25);
  ClearButton = new TButton(GraphicPanel, "&Clear");
  ClearButton->SetBounds(116, 40, 96, 25);

  StatusValue = new TEdit(Panel1);
  StatusValue->setReadOnly(true);
  StatusValue->SetBounds(8, 228, 218, 20);
  OKButton = new TButton(c, "&OK");
  OKButton->SetBounds(216, 290, 75, 25);
  CancelButton = new TButton(c, "Cancel");
  CancelButton->SetBounds(296, 290, 75, 25);
  // Cancel needs only a modal result; OK has a handler instead, because it must apply the values
  // before closing.
  CancelButton->ModalResult = mrCancel;
  ApplyButton = new TButton(c, "&Apply");
  ApplyButton->SetBounds(376, 290, 75, 25);
  // Stays disabled until Changed or BlobChanged has written something to scratch_.
  ApplyButton->SetEnabled(false);

  // Every editor starts hidden, 20 pixels from the panel's top.
  Edit1->setGeometry(8, kEditorTop, 218, 20);
  ComboBox1->setGeometry(8, kEditorTop, 218, 20);
  ListBox1->setGeometry(8, kEditorTop, 218, 120);
  Memo1->setGeometry(8, kEditorTop, 218, 120);
  FontPanel->setGeometry(8, kEditorTop, 218, 64);
  GraphicPanel->setGeometry(8, kEditorTop, 218, 112);
  for (QWidget* e : std::initializer_list<QWidget*>{Edit1, ComboBox1, ListBox1, Memo1, FontPanel, GraphicPanel})
    e->hide();

  // lines_ and lbValues grow together, so a row number in the list box is also the index of its
  // line in lines_. Items whose field 7 is not "1" appear in neither.
  for (int i = 0; i < persist.Items.Count(); ++i)
    if (GetItemField(persist.Items[i], 7) == "1") {
      lines_.push_back(persist.Items[i]);
      lbValues->Add(GetItemField(persist.Items[i], 3));
    }
  // Takes the starting values from the live objects; from here on the editors read and write this
  // copy only.
  persist.SaveToStore(scratch_, true);

  lbValues->OnDrawItem = [this](TCanvas& canvas, int index, const TRect& rect, unsigned) {
    DrawValue(canvas, index, rect);
  };
  lbValues->OnClick = [this] { SelectLine(lbValues->ItemIndex()); };
  Edit1->OnChange = [this] { Changed(Edit1->Text()); };
  ComboBox1->OnChange = [this] { Changed(ComboBox1->Text()); };
  ComboBox1->OnDblClick = [this] { ChooseColourClick(); };
  // Builds the set as text: selected rows a and b give "[a,b]", and no selection gives "[]". A
  // length above 1 means that an element already follows the bracket, so a comma is due.
  ListBox1->OnClick = [this] {
    std::string text = "[";
    for (int i = 0; i < ListBox1->Count(); ++i)
      if (ListBox1->Selected(i)) text += (text.size() > 1 ? "," : "") + ListBox1->Item(i);
    Changed(text + "]");
  };
  Memo1->OnChange = [this] {
    // The loading_ test has to be here because BlobChanged makes none, unlike Changed; otherwise
    // filling the memo for a new line would be stored as an edit.
    if (loading_ || !item_.prop || !item_.prop->GetObj) return;
    // A temporary copy carries the new lines into a blob.
    TPersistentStrings copy(itemClass_.empty() ? "TStringList" : itemClass_);
    for (const std::string& l : Memo1->Lines()) copy.Lines.Add(l);
    BlobChanged(copy);
  };
  FontButton->OnClick = [this] { ChooseFontClick(); };
  GraphicButton->OnClick = [this] { ChooseGraphicClick(); };
  ClearButton->OnClick = [this] { ClearGraphicClick(); };
  ApplyButton->OnClick = [this] { ApplyValues(); };
  OKButton->OnClick = [this] {
    ApplyValues();
    SetModalResult(mrOk);
  };
}

void ToxPersistEdit::DrawValue(TCanvas& canvas, int index, const TRect& rect) {
  // Clears the row first, so an index without a line leaves it blank instead of showing old
  // content.
  canvas.FillRect(rect);
  if (index < 0 || index >= static_cast<int>(lines_.size())) return;
  const std::string& line = lines_[static_cast<std::size_t>(index)];
  // The text starts 18 pixels in, clear of the picture that covers offsets 1 to 16.
  canvas.TextOut(rect.Left + 18, rect.Top + 3, GetItemField(line, 3));
  int number = 0;
  if (TryStrToInt(GetItemField(line, 2), number) && number > 0) {
    const QImage picture = PropertyPicture(number);
    if (!picture.isNull()) canvas.Draw(rect.Left + 1, rect.Top + 1, picture);
  }
}

void ToxPersistEdit::ResetEditors() {
  // Clearing the editors can raise their change events, and item_ still names the previous line at
  // this point. Without the flag, that line's stored value could be overwritten with empty text.
  loading_ = true;
  for (QWidget* e : std::initializer_list<QWidget*>{Edit1, ComboBox1, ListBox1, Memo1, FontPanel, GraphicPanel})
    e->hide();
  Edit1->SetText("");
  ComboBox1->Clear();
  ListBox1->Clear();
  Memo1->Clear();
  Image1->clear();
  FontSample->SetFont(TFont{});
  StatusValue->SetText("");
  Label1->SetCaption("");
  itemClass_.clear();
  colour_ = false;
  loading_ = false;
}

void ToxPersistEdit::ShowEditor(QWidget* editor) {
  // bottom() is the last row inside the editor, hence 9 for a gap of 8: an edit at 20 with height
  // 20 ends at 39, and the description starts at 48.
  editor->show();
  // The description goes 8 pixels below the editor.
  lblDescription->setGeometry(8, editor->geometry().bottom() + 9, 218, 40);
}

// Fills a fresh object from the value in scratch_, so earlier edits not yet applied are seen. With
// no stored value the object keeps its defaults.
void ToxPersistEdit::ReadStored(TPersistent& object) const {
  if (const ToxRegFile::Value* v = scratch_.FindValue(item_.valueName)) ReadObjectBlob(object, v->Data);
}

void ToxPersistEdit::ShowFont(const TPersistentFont& font) { FontSample->SetFont(UiFontOf(font)); }

void ToxPersistEdit::ShowPicture(const std::string& bytes) {
  const QImage image = PictureOfData(bytes);
  if (image.isNull()) {
    Image1->clear();
    return;
  }
  // At its own size; a picture larger than the box is made to fit it.
  QImage shown = image;
  // One side over the limit is enough. With the box at 104 by 104, a picture of 208 by 104 is
  // shown at 104 by 52.
  if (image.width() > Image1->width() || image.height() > Image1->height())
    shown = image.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  Image1->setPixmap(QPixmap::fromImage(shown));
}

void ToxPersistEdit::SelectLine(int index) {
  ResetEditors();
  // Emptied before any early return, so that with no line selected valueName is empty and the
  // change handlers store nothing.
  item_ = {};
  if (index < 0 || index >= static_cast<int>(lines_.size())) return;
  const std::string& line = lines_[static_cast<std::size_t>(index)];
  // Set before the line is resolved, so a line whose object or property cannot be found still
  // shows its description.
  lblDescription->SetCaption(GetItemField(line, 8));
  if (!persist_.ResolveItem(line, item_)) return;
  // ResetEditors has switched the flag off again, so it is set anew while the editors are filled.
  loading_ = true;
  const std::string stored = scratch_.ReadString(item_.valueName);
  StatusValue->SetText(stored);
  if (item_.prop) {
    const TTypeInfo& type = item_.prop->Type;
    switch (type.Kind) {
      case TTypeKind::Integer:
        Label1->SetCaption("integer");
        // Colours are integers too, but they get a list of names that also accepts typed text, and
        // colour_ turns on the colour dialog on double-click.
        if (SameText(type.Name, "TColor")) {
          colour_ = true;
          ComboBox1->SetItems(ColorIdents());
          ComboBox1->SetText(stored);
          ShowEditor(ComboBox1);
        } else {
          Edit1->SetText(stored);
          ShowEditor(Edit1);
        }
        break;
      case TTypeKind::Enumeration:
        Label1->SetCaption("enum");
        ComboBox1->SetItems(type.Names);
        ComboBox1->SetText(stored);
        ShowEditor(ComboBox1);
        break;
      case TTypeKind::String:
      case TTypeKind::Char:
        Label1->SetCaption("string");
        Edit1->SetText(stored);
        ShowEditor(Edit1);
        break;
      case TTypeKind::Set: {
        Label1->SetCaption("set");
        ListBox1->SetItems(type.Names);
        // Drops the brackets: "[a,b]" has 5 characters, so 3 are taken from position 1, giving
        // "a,b". Text shorter than 2 characters counts as an empty set.
        const std::string inner = stored.size() >= 2 ? stored.substr(1, stored.size() - 2) : std::string();
        for (int i = 0; i < ListBox1->Count(); ++i)
          for (int k = 0; !GetItemField(inner, k, ',').empty(); ++k)
            if (SameText(GetItemField(inner, k, ','), ListBox1->Item(i))) ListBox1->SetSelected(i, true);
        ShowEditor(ListBox1);
        break;
      }
      case TTypeKind::Class:
        if (ToxPersist::IsBlobProperty(*item_.prop)) {
          // The live object is asked only for its class; the content shown comes from scratch_. If
          // there is no object, the casts below fail and no editor is shown.
          TPersistent* obj = item_.prop->GetObj ? item_.prop->GetObj(*item_.object) : nullptr;
          itemClass_ = obj ? obj->ClassName() : type.ClassName;
          Label1->SetCaption(itemClass_);
          StatusValue->SetText("(" + itemClass_ + ")");
          if (dynamic_cast<TPersistentFont*>(obj)) {
            // Reads into a local copy, as the branches below do, so the live object stays as it
            // is.
            TPersistentFont font;
            ReadStored(font);
            ShowFont(font);
            ShowEditor(FontPanel);
          } else if (dynamic_cast<TPersistentPicture*>(obj)) {
            TPersistentPicture picture;
            ReadStored(picture);
            ShowPicture(picture.Data());
            ShowEditor(GraphicPanel);
          } else if (dynamic_cast<TPersistentGraphic*>(obj)) {
            // Needs the class name, unlike a picture, because the property accepts one graphic
            // class only.
            TPersistentGraphic graphic(itemClass_);
            ReadStored(graphic);
            ShowPicture(graphic.Data());
            ShowEditor(GraphicPanel);
          } else if (dynamic_cast<TPersistentStrings*>(obj)) {
            TPersistentStrings copy(itemClass_);
            ReadStored(copy);
            for (int i = 0; i < copy.Lines.Count(); ++i) Memo1->Add(copy.Lines[i]);
            ShowEditor(Memo1);
          }
        } else {
          // Any other class property refers to a component and is stored by name. The list offers
          // the owner's components that inherit from the property's type.
          Label1->SetCaption("component");
          if (TComponent* owner = persist_.Owner())
            for (int i = 0; i < owner->ComponentCount(); ++i)
              if (ObjectInheritsFrom(*owner->Components(i), type.ClassName)) ComboBox1->Add(owner->Components(i)->Name());
          ComboBox1->SetText(stored);
          ShowEditor(ComboBox1);
        }
        break;
      default: break;
    }
  } else if (item_.parent) {
    Label1->SetCaption("TWinControl");
    if (TComponent* owner = persist_.Owner())
      for (int i = 0; i < owner->ComponentCount(); ++i)
        if (dynamic_cast<TWinControl*>(owner->Components(i))) ComboBox1->Add(owner->Components(i)->Name());
    ComboBox1->SetText(stored);
    ShowEditor(ComboBox1);
  } else {
    // What remains is the position and size, edited as one text in the form the caption shows.
    Label1->SetCaption("Bounds = (left; top; width; height)");
    Edit1->SetText(stored);
    ShowEditor(Edit1);
  }
  loading_ = false;
}

void ToxPersistEdit::Changed(const std::string& text) {
  // Filling an editor raises the same event as typing, and with no line selected there is no value
  // to write to.
  if (loading_ || item_.valueName.empty()) return;
  scratch_.WriteString(item_.valueName, text);
  StatusValue->SetText(text);
  ApplyButton->SetEnabled(true);
}

void ToxPersistEdit::BlobChanged(const TPersistent& copy) {
  if (item_.valueName.empty()) return;
  // The whole object is written anew on each change, so the copy passed in must be complete and
  // not just hold the altered part.
  const std::string blob = WriteObjectBlob(&copy);
  scratch_.WriteBinaryData(item_.valueName, blob.data(), blob.size());
  StatusValue->SetText("(" + copy.ClassName() + ")");
  ApplyButton->SetEnabled(true);
}

void ToxPersistEdit::ChooseFontClick() {
  // A visible panel means that the selected line is a font, which makes it right to read its value
  // as one.
  if (!FontPanel->isVisible()) return;
  TPersistentFont font;
  ReadStored(font);
  TFont chosen = UiFontOf(font);
  if (!ChooseFont(chosen)) return;
  font.Name = chosen.Name;
  font.Height = chosen.Height;
  // Keeps only these four style bits. The colour is not taken from the dialog, so the stored one
  // remains.
  font.Style = chosen.Style & (fsBold | fsItalic | fsUnderline | fsStrikeOut);
  ShowFont(font);
  BlobChanged(font);
}

void ToxPersistEdit::ChooseGraphicClick() {
  if (!GraphicPanel->isVisible()) return;
  TFileDialogRequest request;
  request.Title = "Open";
  request.Filter = "All (*.*)|*.*";
  request.DefaultExt = "ico";
  std::string path;
  if (!OpenFileName(request, path)) return;
  // The file is read whole and checked before anything changes: a file that
  // is no picture, or one too large, is refused and the value stays.
  std::string bytes;
  try {
    TFileStream file(path, FileMode::OpenRead);
    // Checked before reading, so an oversized file is never loaded into memory.
    if (file.Size() > kMaxDocumentBytes) {
      ShowError("\"" + path + "\" is too large for a picture.");
      return;
    }
    bytes = file.ReadRest();
  } catch (const std::exception& e) {
    ShowError(e.what());
    return;
  }
  // The class comes from the content and not from the file extension. The decoding test that
  // follows also catches data that is recognised but damaged.
  const std::string cls = GraphicClassOfData(bytes);
  if (cls.empty() || PictureOfData(bytes).isNull()) {
    ShowError("\"" + path + "\" is not a picture that can be shown.");
    return;
  }
  // A TPicture can hold any of the graphic classes, so the class found is stored along with the
  // bytes and no match is required.
  if (itemClass_ == "TPicture") {
    TPersistentPicture copy;
    copy.SetGraphic(cls, bytes);
    ShowPicture(bytes);
    BlobChanged(copy);
    return;
  }
  // A graphic property takes a picture of its own class only.
  if (!SameText(cls, itemClass_)) {
    ShowError("\"" + path + "\" is not a picture of the kind " + itemClass_ + ".");
    return;
  }
  TPersistentGraphic copy(itemClass_);
  copy.SetData(bytes);
  ShowPicture(bytes);
  BlobChanged(copy);
}

void ToxPersistEdit::ClearGraphicClick() {
  if (!GraphicPanel->isVisible()) return;
  // Clearing stores an empty object of the same class instead of removing the value, so that
  // applying it has something to load.
  ShowPicture({});
  if (itemClass_ == "TPicture") {
    BlobChanged(TPersistentPicture());
  } else {
    BlobChanged(TPersistentGraphic(itemClass_));
  }
}

void ToxPersistEdit::ChooseColourClick() {
  if (!colour_ || item_.valueName.empty()) return;
  const std::string text = ComboBox1->Text();
  TColor colour = clBlack;
  int number = 0;
  // The dialog opens on the colour now in the box, read first as a name and then as a number;
  // other text starts it at black.
  if (auto named = IdentToColor(Trim(text)))
    colour = *named;
  else if (TryStrToInt(Trim(text), number))
    colour = number;
  if (!ChooseColor(colour)) return;
  // The choice is stored as a number, even when the colour has a name.
  const std::string chosen = IntToStr(colour);
  ComboBox1->SetText(chosen);
  // Called directly so that the choice is recorded whether or not SetText raises OnChange; a
  // second write of the same text changes nothing.
  Changed(chosen);
}

void ToxPersistEdit::ApplyValues() {
  // Loads the whole store and not just the selected line, so edits made to several lines take
  // effect together. scratch_ is kept, and editing can go on from there.
  persist_.LoadFromStore(scratch_, true);
  ApplyButton->SetEnabled(false);
}

bool ShowPersistSetupDialog(ToxPersist& persist) {
  ToxPersistEdit dialog(persist);
  // True only when the dialog was closed with OK. After Apply and then Cancel the answer is false,
  // although the applied values remain in the objects.
  return dialog.ShowModal() == mrOk;
}

}  // namespace qx
