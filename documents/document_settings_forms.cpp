/*
 * Edits the settings of a model's document and stores them in the document object. The web form
 * works on the document it was constructed with: activation copies the document's paths and index
 * flag into the controls, picking a file replaces one of the two paths and previews it, and
 * closing writes the paths back. Font and colour changes take a shorter way: the font dialog or a
 * preset button sets five document values at once, and ComposeFontSpec joins them into one text
 * and redraws the preview. The font dialog itself knows nothing of the document; its caller fills
 * it before showing it and reads it back after OK. Specify makes the form for the document's mode
 * on first use and runs it modally.
 */
#include "documents/document_settings_forms.h"

#include <QFontDatabase>
#include <algorithm>

#include "documents/document_fetcher.h"
#include "documents/document_settings_forms_internal.h"
#include "engine/directories.h"
#include "engine/forms/forms_environment.h"
#include "logclient/tracer.h"
#include "platform/core/number_text.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/shell_namespace.h"
#include "shell/document_objects/spreadsheet.h"

namespace qx::documents {

namespace {

// The sixteen colours of the colour grids, in the grids' order.
constexpr TColor kGridColors[16] = {clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray,
                                    clSilver, clRed, clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite};

// The class library's standard colour names without the system colours.
const std::vector<std::string>& BackgroundNames() {
  // Built once, on the first call, and shared by every later font dialog. ColorToIdent's result is
  // dereferenced unchecked, so each colour in kGridColors must have a name.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (TColor c : kGridColors) out.push_back(*ColorToIdent(c));
    out.push_back("clNone");
    out.push_back("clDefault");
    return out;
  }();
  return names;
}

// A colour from its name or number text; false when it is neither.
bool TextToColor(const std::string& text, TColor& color) {
  // Names are tried first, then numbers: "$" starts a hexadecimal one, anything else is read as
  // decimal. "$000000FF" loses its "$" and is read in base 16 as 255. The caller's colour is
  // written only on success.
  if (auto named = IdentToColor(TrimBlanks(text))) {
    color = *named;
    return true;
  }
  std::string t = TrimBlanks(text);
  int base = 10;
  if (!t.empty() && t[0] == '$') {
    t.erase(0, 1);
    base = 16;
  }
  // Ten characters are enough for the largest 32-bit value in decimal, 4294967295. A lone "$" is
  // empty by now and is refused here too.
  if (t.empty() || t.size() > 10) return false;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(t.c_str(), &end, base);
  // The number must use up the whole text, so "12x" fails, and it must fit in 32 bits.
  if (end == nullptr || *end != '\0' || v > 0xFFFFFFFFull) return false;
  color = static_cast<TColor>(v);
  return true;
}

void PlaceEditText(TEdit* edit, const std::string& text) { edit->SetText(text); }

}  // namespace

// The forms' "Help" (F1, also from the pop-up menu): the help window.
void AddHelp(TForm& form, TPopupMenu*& menu) {
  // The form is passed to the menu as its owner, and the caller's pointer is set through the
  // reference so that the form can keep it in its own field.
  menu = new TPopupMenu(&form);
  menu->Items()->Add("Help", [] { engine::ShowHelpWindow(); }, "F1");
  form.PopupMenu = menu;
  // Key preview lets the form see F1 before the focused control does; without it the handler below
  // would depend on where the focus is.
  form.SetKeyPreview(true);
  form.OnKeyDown = [](int& key, Qt::KeyboardModifiers) {
    if (key != Qt::Key_F1) return;
    // A zeroed key counts as handled, so the focused control does not act on F1 as well.
    key = 0;
    engine::ShowHelpWindow();
  };
}

// TextToColor reads both results back, which the background list relies on: a colour without a
// name, such as 0x123456, becomes "$00123456" and parses to the same value.
std::string ColorToString(TColor color) {
  if (auto name = ColorToIdent(color)) return *name;
  return "$" + UIntToHex(static_cast<std::uint32_t>(color), 8);
}

// The order of the five parts is fixed. Arial at 12 with black text, blue links and a white
// background gives "Arial,12,clBlack,clBlue,clWhite".
std::string FontSpecText(const std::string& name, int size, TColor font, TColor link, TColor background) {
  return name + "," + IntToStr(size) + "," + ColorToString(font) + "," + ColorToString(link) + "," +
         ColorToString(background);
}

// ---------------------------------------------------------------------------
// TFontForm

TFontForm::TFontForm() {
  SetCaption("Edit Default Font and Colors");
  SetBorderStyle(bsDialog);
  SetClientSize(307, 339);
  QWidget* c = Client();
  auto* nameLabel = new TLabel(c, "Font &Name");
  FontListBox = new TListBox(c);
  for (const QString& family : QFontDatabase::families()) FontListBox->Add(FromQ(family));
  // Added by hand so that SetFontName's fallback has a row to find even when Qt reports no family
  // of that name.
  FontListBox->Add("System");
  auto* fontColorLabel = new TLabel(c, "&Font Color");
  FontColorGrid = new TColorGrid(c);
  auto* linkColorLabel = new TLabel(c, "&Link Color");
  HotSpotColorGrid = new TColorGrid(c);
  auto* backLabel = new TLabel(c, "&Background");
  BackListBox = new TListBox(c);
  BackListBox->SetItems(BackgroundNames());
  auto* sizeLabel = new TLabel(c, "Font &Size");
  FontSizeEdit = new TSpinEdit(c);
  FontSizeEdit->SetRange(6, 24);
  // Matches the initial fontSize_ of 12. OnChange is assigned further down, so this call does not
  // reach that handler.
  FontSizeEdit->SetValue(12);
  FontViewer = new html::TPageViewerWidget(c);
  FontViewer->SetViewImages(false);
  FontViewer->SetNoSelect(true);
  FontViewer->DefFontName = "Times New Roman";
  OKButton = new TButton(c, "O&K");
  // A ModalResult ends ShowModal, and FontClick takes the values over only on mrOk. The Reset
  // button gets none, so it leaves the dialog open.
  OKButton->ModalResult = mrOk;
  OKButton->setDefault(true);
  CancelButton = new TButton(c, "Cancel");
  CancelButton->ModalResult = mrCancel;
  ResetButton = new TButton(c, "&Reset");
  // Each label's "&" letter, typed with Alt, takes the focus to its field.
  nameLabel->setBuddy(FontListBox);
  fontColorLabel->setBuddy(FontColorGrid);
  linkColorLabel->setBuddy(HotSpotColorGrid);
  backLabel->setBuddy(BackListBox);
  sizeLabel->setBuddy(FontSizeEdit);

  // The font list and the preview above, the colours and the size below.
  nameLabel->SetBounds(8, 4, 140, 14);
  FontListBox->SetBounds(8, 20, 140, 120);
  FontViewer->setGeometry(156, 4, 143, 136);
  fontColorLabel->SetBounds(8, 146, 70, 14);
  FontColorGrid->SetBounds(8, 162, 70, 70);
  linkColorLabel->SetBounds(84, 146, 70, 14);
  HotSpotColorGrid->SetBounds(84, 162, 70, 70);
  backLabel->SetBounds(160, 146, 140, 14);
  BackListBox->SetBounds(160, 162, 139, 70);
  sizeLabel->SetBounds(8, 240, 70, 14);
  FontSizeEdit->SetBounds(8, 256, 70, 22);
  OKButton->SetBounds(60, 300, 75, 25);
  CancelButton->SetBounds(142, 300, 75, 25);
  ResetButton->SetBounds(224, 300, 75, 25);

  FontViewer->LoadFromBuffer(kFontSample, static_cast<int>(std::string(kFontSample).size()));
  // This handler and the four below follow one pattern: store or read the new choice, hand it to
  // the viewer as a default, then call Preview so that the sample is laid out with it.
  FontListBox->OnClick = [this] {
    FontViewer->DefFontName = GetFontName();
    Preview();
  };
  BackListBox->OnClick = [this] {
    FontViewer->SetDefBackground(GetBackground());
    Preview();
  };
  FontSizeEdit->OnChange = [this] {
    fontSize_ = FontSizeEdit->Value();
    FontViewer->SetDefFontSize(fontSize_);
    Preview();
  };
  FontColorGrid->OnChange = [this] {
    // The grid reports a cell index, not a colour, so kGridColors must keep the same order as the
    // grid's cells. Index 9, for example, is clRed.
    fontColor_ = kGridColors[FontColorGrid->ForegroundIndex()];
    FontViewer->DefFontColor = fontColor_;
    Preview();
  };
  HotSpotColorGrid->OnChange = [this] {
    linkColor_ = kGridColors[HotSpotColorGrid->ForegroundIndex()];
    FontViewer->SetDefHotSpotColor(linkColor_);
    Preview();
  };
  ResetButton->OnClick = [this] { Reset(); };
}

void TFontForm::Preview() {
  // Loads the same sample again so that the viewer's changed defaults take effect on it. The
  // length is that of the text without its closing zero.
  FontViewer->LoadFromBuffer(kFontSample, static_cast<int>(std::string(kFontSample).size()));
}

void TFontForm::SetFontName(const std::string& name) {
  // The search ignores case and stops at the first match. If the name is missing, a second pass
  // looks for "System", so GetFontName may return another name than the one given here.
  int found = -1;
  for (int i = 0; i < FontListBox->Count() && found < 0; ++i)
    if (SameText(FontListBox->Item(i), name)) found = i;
  if (found < 0)
    for (int i = 0; i < FontListBox->Count() && found < 0; ++i)
      if (FontListBox->Item(i) == "System") found = i;
  FontListBox->SetItemIndex(found);
  FontViewer->DefFontName = GetFontName();
}

std::string TFontForm::GetFontName() const {
  const int i = FontListBox->ItemIndex();
  return i < 0 ? std::string("System") : FontListBox->Item(i);
}

void TFontForm::SetFontSize(int size) {
  // Sets the field and the viewer before the spin box, whose change handler would read the box's
  // value back into both. The setters for name, colours and background do not redraw the sample
  // themselves; DoShow or Reset does that once after them all.
  fontSize_ = size;
  FontViewer->SetDefFontSize(size);
  FontSizeEdit->SetValue(size);
}

void TFontForm::SetFontColor(TColor color) {
  fontColor_ = color;
  FontViewer->DefFontColor = color;
}

void TFontForm::SetLinkColor(TColor color) {
  linkColor_ = color;
  FontViewer->SetDefHotSpotColor(color);
}

void TFontForm::SetBackground(TColor color) {
  // The list holds texts, so the colour is looked up by the text ColorToString gives it. With no
  // matching row, a new one goes in at the top: 0x123456 adds "$00123456" as row 0 and selects it.
  const std::string name = ColorToString(color).substr(0, 80);
  int found = -1;
  for (int i = 0; i < BackListBox->Count() && found < 0; ++i)
    if (SameText(BackListBox->Item(i), name)) found = i;
  if (found < 0) {
    BackListBox->insertItem(0, ToQ(name));
    found = 0;
  }
  BackListBox->SetItemIndex(found);
  FontViewer->SetDefBackground(color);
}

TColor TFontForm::GetBackground() const {
  // The background has no field of its own; the selected row is where it is kept. No selection, or
  // a row that is not a colour, gives clBtnFace.
  const int i = BackListBox->ItemIndex();
  TColor c = clBtnFace;
  if (i < 0 || !TextToColor(BackListBox->Item(i), c)) return clBtnFace;
  return c;
}

void TFontForm::DoShow() {
  // Remembers the values at the moment of showing, which are what Reset returns to. The caller
  // must therefore call the setters before ShowModal. The Preview call then draws the sample once
  // with all of them.
  shownName_ = GetFontName();
  shownSize_ = fontSize_;
  shownFont_ = fontColor_;
  shownLink_ = linkColor_;
  shownBack_ = GetBackground();
  Preview();
  TForm::DoShow();
}

void TFontForm::Reset() {
  // Goes through the setters so that controls, fields and viewer defaults are restored together,
  // then redraws once.
  SetFontName(shownName_);
  SetFontSize(shownSize_);
  SetFontColor(shownFont_);
  SetLinkColor(shownLink_);
  SetBackground(shownBack_);
  Preview();
}

// ---------------------------------------------------------------------------
// TDoc1eForm

TDoc1eForm::TDoc1eForm(shell::DocumentObjectX* document) : document_(document) {
  SetCaption("Web Browser Specification");
  SetBounds(0, 0, 640, 480);
  SetPosition(poOwnerFormCenter);
  QWidget* c = Client();
  FsShellTree1 = new TFsShellTree(c);
  FsShellList1 = new TFsShellList(c);
  FsShellList1->SetViewStyle(vsList);
  // Folders show in the tree above, not among the pages.
  FsShellList1->SetOptions(FsShellList1->Options() | ShellListOption(ptsloHideFoldersWhenLinkedToTree));
  FsShellList1->SetFileFilter("*.htm;*.html");
  FsShellTree1->SetShellList(FsShellList1);
  FrameViewer1 = new html::TFrameSetViewer(c);
  FrameViewer1->SetDefFontName("Times New Roman");
  FrameViewer1->SetHistoryMaxCount(0);
  FrameViewer1->OnStreamRequest = [this](html::TFrameSet*, const std::string& src, TStream*& stream) {
    PreviewRequest(src, stream);
  };
  FrameViewer1->OnImageRequest = [this](void*, const std::string& src, TStream*& stream) {
    PreviewImageRequest(src, stream);
  };
  FrameViewer1->ViewerEventsChanged();
  FontButton = new skin::ToxGraphicButton(c);
  FontButton->SetCaption("Font");
  BlackButton = new skin::ToxGraphicButton(c);
  BlackButton->SetCaption("Black");
  WhiteButton = new skin::ToxGraphicButton(c);
  WhiteButton->SetCaption("White");
  Edit1 = new TEdit(c);
  Edit2 = new TEdit(c);
  HomePageButton = new TControlOf<QRadioButton>(c);
  HomePageButton->setText("Home Page");
  HomePageButton->setChecked(true);
  StartPageButton = new TControlOf<QRadioButton>(c);
  StartPageButton->setText("Start Page");
  IndexIconBox = new TCheckBox(c, "Index Icon");
  AddHelp(*this, PopupMenu1);

  FontButton->OnClick = [this] { FontClick(); };
  BlackButton->OnClick = [this] { BlackClick(); };
  WhiteButton->OnClick = [this] { WhiteClick(); };
  // Written to the document as soon as the box is clicked, not when the form closes.
  IndexIconBox->OnClick = [this] { document_->IndexIcon = IndexIconBox->Checked(); };
  FsShellList1->OnSelectionChange = [this] { FileChange(); };
  // Layout moves every control, so it can run only after all of them have been created.
  Layout();
}

// The list empties itself as it goes: no picks from then on.
TDoc1eForm::~TDoc1eForm() { FsShellList1->OnSelectionChange = nullptr; }

void TDoc1eForm::DoResize() {
  Layout();
  TForm::DoResize();
}

void TDoc1eForm::Layout() {
  // The two edits share the width with margins and a gap of 4: at a width of 640 the first spans 4
  // to 318 and the second 322 to 636.
  const int w = ClientWidth(), h = ClientHeight();
  const int left = 240;
  FontButton->setGeometry(4, 4, 56, 24);
  BlackButton->setGeometry(64, 4, 56, 24);
  WhiteButton->setGeometry(124, 4, 56, 24);
  IndexIconBox->SetBounds(188, 8, 90, 18);
  HomePageButton->SetBounds(284, 8, 90, 18);
  StartPageButton->SetBounds(376, 8, 90, 18);
  Edit1->SetBounds(4, 32, w / 2 - 6, 22);
  Edit2->SetBounds(w / 2 + 2, 32, w / 2 - 6, 22);
  // The list takes what the tree leaves, so an odd height loses no pixel: 401 splits into 200 and
  // 201. The lower bound of 0 keeps a very small window from giving negative sizes.
  const int top = 58, rest = std::max(0, h - top);
  FsShellTree1->SetBounds(0, top, left, rest / 2);
  FsShellList1->SetBounds(0, top + rest / 2, left, rest - rest / 2);
  FrameViewer1->setGeometry(left + 2, top, std::max(0, w - left - 2), rest);
}

void TDoc1eForm::DoActivate() {
  GlobalTracer->SendMsg("Doc1eForm.FormActivate");
  GlobalTracer->SendString("docx.dirname", document_->Directory);
  // The document's directory becomes the tree's root, and the model directory, when there is one,
  // is then selected in it.
  FsShellTree1->BaseFolder().SetPath(document_->Directory);
  if (!engine::ModelDirectory.empty()) FsShellTree1->SetSelectedPath(engine::ModelDirectory);
  // ShowHelpWindow takes no page, so the page is named here, when the form becomes active, for F1
  // and the menu.
  engine::SetHelpPage("webs.htm|Webs");
  SetCaption("Browser:  " + document_->ShortName);
  // The two parts are joined with nothing between them, so Directory has to end with its
  // separator.
  PlaceEditText(Edit1, document_->Directory + document_->FileName);
  PlaceEditText(Edit2, document_->StartPage);
  IndexIconBox->SetChecked(document_->IndexIcon);
  // The document's fonts and colours are set before any page is loaded, so the page is shown with
  // them from the start. Clearing the viewer next keeps an earlier page from staying when the file
  // is missing or is not loaded here.
  ApplyToPreview();
  FrameViewer1->Clear();
  const std::string page = Edit1->Text();
  if (FileExists(page) && UpperCase(ExtractFileExt(page)) == ".HTM") {
    GlobalTracer->SendMsg("FrameViewer Load on Activate");
    FrameViewer1->LoadFromFile(page);
  }
  TForm::DoActivate();
}

void TDoc1eForm::ApplyToPreview() {
  FrameViewer1->SetDefFontName(document_->DocFontName);
  FrameViewer1->SetDefFontSize(document_->DocFontSize);
  FrameViewer1->SetDefFontColor(document_->DocFontColor);
  FrameViewer1->SetDefHotSpotColor(document_->DocLinkColor);
  FrameViewer1->SetDefBackground(document_->DocBackground);
}

void TDoc1eForm::FileChange() {
  TFsShListData* data = FsShellList1->GetSelectedData();
  // Without a selection there is nothing to take; the paths and the preview stay as they are. The
  // same goes for a folder and for a shell item that has no file path.
  if (data == nullptr) return;
  const std::string path = IdListToPath(data->AbsIdList());
  if (path.empty() || data->IsFolder()) return;
  (HomePageButton->isChecked() ? Edit1 : Edit2)->SetText(path);
  GlobalTracer->SendMsg("FrameViewer Load on Change");
  // Set before the load because PreviewRequest passes it to FetchAllowedDocument: the picked file
  // may lie outside the application's and the program's folders, and it is admitted only as the
  // user's own choice.
  userChosen_ = path;
  FrameViewer1->LoadFromFile(path);
}

void TDoc1eForm::PreviewRequest(const std::string& src, TStream*& stream) {
  // The stream handed to the viewer is this form's member, reused for each page. The form keeps
  // ownership, and the contents last only until the next page request.
  pageStream_.Clear();
  if (!FetchAllowedDocument(src, userChosen_, pageStream_)) {
    pageStream_.Clear();
    pageStream_.WriteString(RefusedDocumentPage(src));
  }
  // Remembers the folder of the page just asked for; PreviewImageRequest resolves relative picture
  // names against it.
  previewBase_ = ExtractFilePath(src);
  // Writing leaves the position at the end, so it goes back to the start for the viewer to read.
  // An empty result is reported as nullptr rather than as an empty stream.
  pageStream_.Seek(0, SeekOrigin::Beginning);
  stream = pageStream_.Size() > 0 ? &pageStream_ : nullptr;
}

void TDoc1eForm::PreviewImageRequest(const std::string& src, TStream*& stream) {
  // Pictures have a stream of their own, so fetching one leaves the page's stream alone. Unlike
  // for pages, the user's chosen file is not passed on: a picture has to lie where
  // FetchAllowedDocument admits it without that. A refused one gives nullptr, with no page of
  // explanation.
  imageStream_.Clear();
  // The viewer asks by the address on the page; a name no page could take
  // in a folder is the previewed page's.
  if (!FetchAllowedDocument(AddressOfName(previewBase_, src), "", imageStream_)) imageStream_.Clear();
  imageStream_.Seek(0, SeekOrigin::Beginning);
  stream = imageStream_.Size() > 0 ? &imageStream_ : nullptr;
}

void TDoc1eForm::ComposeFontSpec() {
  shell::DocumentObjectX& d = *document_;
  // The stored text is rebuilt from the five values, so they must be set before this is called.
  // The viewer gets its new defaults before Reload, which shows the current page with them.
  d.DisplaySettings = FontSpecText(d.DocFontName, d.DocFontSize, d.DocFontColor, d.DocLinkColor, d.DocBackground);
  ApplyToPreview();
  FrameViewer1->Reload();
}

void TDoc1eForm::FontClick() {
  // The dialog is local and works on copies, so leaving it by anything but OK keeps the document
  // unchanged. All five values are set before ShowModal because they also become its Reset values.
  TFontForm form;
  shell::DocumentObjectX& d = *document_;
  form.SetFontName(d.DocFontName);
  form.SetFontColor(d.DocFontColor);
  form.SetFontSize(d.DocFontSize);
  form.SetLinkColor(d.DocLinkColor);
  form.SetBackground(d.DocBackground);
  if (form.ShowModal() != mrOk) return;
  d.DocFontName = form.GetFontName();
  d.DocFontColor = form.GetFontColor();
  d.DocFontSize = form.GetFontSize();
  d.DocLinkColor = form.GetLinkColor();
  d.DocBackground = form.GetBackground();
  ComposeFontSpec();
}

void TDoc1eForm::BlackClick() {
  shell::DocumentObjectX& d = *document_;
  // Light text on black. TColor keeps blue in the high byte, so 0x00FFFF is yellow, and the stored
  // text becomes "Comic Sans MS,10,clWhite,clYellow,clBlack".
  d.DocFontName = "Comic Sans MS";
  d.DocFontSize = 10;
  d.DocFontColor = 0xFFFFFF;
  d.DocLinkColor = 0x00FFFF;
  d.DocBackground = 0;
  ComposeFontSpec();
}

void TDoc1eForm::WhiteClick() {
  shell::DocumentObjectX& d = *document_;
  // The counterpart on white: 0xFF0000 is blue in TColor's order, which gives "Comic Sans
  // MS,10,clBlack,clBlue,clWhite".
  d.DocFontName = "Comic Sans MS";
  d.DocFontSize = 10;
  d.DocFontColor = 0;
  d.DocLinkColor = 0xFF0000;
  d.DocBackground = 0xFFFFFF;
  ComposeFontSpec();
}

void TDoc1eForm::DoClose(TCloseAction& action) {
  GlobalTracer->SendMsg("Doc1eForm.FormClose");
  GlobalTracer->SendString("Edit1.Text", Edit1->Text());
  std::string directory, name, unused;
  // The form has no cancel: whatever the edits hold on closing goes into the document, typed or
  // picked.
  shell::SplitSpreadsheetPath(Edit1->Text(), directory, name);
  document_->Directory = directory;
  document_->FileName = name;
  // Only the name part of the start page is kept; its folder goes into a throwaway variable.
  shell::SplitSpreadsheetPath(Edit2->Text(), unused, document_->StartPage);
  TForm::DoClose(action);
}

// ---------------------------------------------------------------------------

TDocumentForms::~TDocumentForms() {
  // The forms are owned here. A kind that was not used is still nullptr, which delete accepts.
  delete e1_;
  delete e4_;
  delete e5_;
}

void TDocumentForms::Specify(shell::DocumentObjectX& document) {
  TForm* form = nullptr;
  // Each form is tied to the document given on the call that created it, and later calls show it
  // again without looking at their argument's identity. One TDocumentForms therefore belongs to
  // one document. If the document's Subtype changes, another form is made beside the first.
  switch (document.Subtype) {
    case shell::DocumentMode::Web:
      if (e1_ == nullptr) e1_ = new TDoc1eForm(&document);
      form = e1_;
      break;
    case shell::DocumentMode::Report:
      if (e4_ == nullptr) e4_ = new TDoc4EForm(&document);
      form = e4_;
      break;
    case shell::DocumentMode::Chalkboard:
      if (e5_ == nullptr) e5_ = new TDoc5EForm(&document);
      form = e5_;
      break;
    // Returns before ShowModal, since no form has been chosen for an unknown mode.
    default: ShowMessage(shell::kUnknownDocumentModeMessage); return;
  }
  form->ShowModal();
}

}  // namespace qx::documents
