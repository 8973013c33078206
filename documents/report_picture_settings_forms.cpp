// The specification forms of report and picture documents (declared in
// document_settings_forms.h): the document's file picked with a folder tree
// and file list (TDocFileSpecForm), previewed as rich text (TDoc4EForm) or
// as a picture (TDoc5EForm).
#include <QPixmap>
#include <fstream>
#include <sstream>

#include "documents/document_settings_forms.h"
#include "documents/document_settings_forms_internal.h"
#include "engine/forms/forms_environment.h"
#include "imaging/qt/picture_drawing.h"
#include "logclient/tracer.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/shell_namespace.h"
#include "shell/document_objects/spreadsheet.h"

namespace qx::documents {

// The filter list must not be empty: front() is taken for the list's first filter. Layout runs
// here before any preview exists, because a virtual call inside this constructor cannot reach the
// derived form; the derived constructors therefore call Layout again once they have made their
// preview widget.
TDocFileSpecForm::TDocFileSpecForm(shell::DocumentObjectX* document, const std::vector<std::string>& filters)
    : document_(document) {
  SetBounds(0, 0, 640, 480);
  QWidget* c = Client();
  Edit1 = new TEdit(c);
  ComboBox1 = new TComboBox(c);
  ComboBox1->SetItems(filters);
  ComboBox1->SetItemIndex(0);
  FsShellTree1 = new TFsShellTree(c);
  FsShellList1 = new TFsShellList(c);
  FsShellList1->SetViewStyle(vsList);
  FsShellList1->SetFileFilter(filters.front());
  // Folders show in the tree above, not among the files.
  FsShellList1->SetOptions(FsShellList1->Options() | ShellListOption(ptsloShowHidden) |
                           ShellListOption(ptsloHideFoldersWhenLinkedToTree));
  FsShellTree1->SetShellList(FsShellList1);
  AddHelp(*this, PopupMenu1);
  ComboBox1->OnChange = [this] {
    GlobalTracer->SendString("file filter", ComboBox1->Text());
    FsShellList1->SetFileFilter(ComboBox1->Text());
  };
  // SelectedPath is empty for a folder or for no selection, so a FileChange started here begins
  // with a file selected.
  FsShellList1->OnSelectionChange = [this] {
    if (!SelectedPath().empty()) FileChange();
  };
  Layout();
}

// The handler calls FileChange, which the derived form implements, and that part is already
// destroyed here. Without the reset, a selection change during the list's teardown would reach it.
TDocFileSpecForm::~TDocFileSpecForm() { FsShellList1->OnSelectionChange = nullptr; }

// For a client area of 640 by 480 the edit is 510 wide, the filter box starts at 518, and tree and
// list get 225 pixels each below the top 30. An odd remainder gives its extra pixel to the list,
// and the max calls keep a very small window from producing negative sizes.
void TDocFileSpecForm::Layout() {
  const int w = ClientWidth(), h = ClientHeight();
  Edit1->SetBounds(4, 4, std::max(0, w - 130), 22);
  ComboBox1->SetBounds(std::max(0, w - 122), 4, 118, 22);
  const int top = 30, rest = std::max(0, h - top);
  FsShellTree1->SetBounds(0, top, 240, rest / 2);
  FsShellList1->SetBounds(0, top + rest / 2, 240, rest - rest / 2);
  if (QWidget* preview = Preview()) preview->setGeometry(PreviewRect());
}

void TDocFileSpecForm::DoResize() {
  Layout();
  TForm::DoResize();
}

QRect TDocFileSpecForm::PreviewRect() const {
  return QRect(242, 30, std::max(0, ClientWidth() - 242), std::max(0, ClientHeight() - 30));
}

// An empty result covers both nothing selected and a folder selected.
std::string TDocFileSpecForm::SelectedPath() const {
  TFsShListData* data = FsShellList1->GetSelectedData();
  if (data == nullptr || data->IsFolder()) return {};
  return IdListToPath(data->AbsIdList());
}

void TDocFileSpecForm::DoActivate() {
  Activated();
  TForm::DoActivate();
}

// Closing is what stores the choice: the text of Edit1 is split into the document's Directory and
// FileName, whatever close action was asked for.
void TDocFileSpecForm::DoClose(TCloseAction& action) {
  shell::SplitSpreadsheetPath(Edit1->Text(), document_->Directory, document_->FileName);
  TForm::DoClose(action);
}

TDoc4EForm::TDoc4EForm(shell::DocumentObjectX* document) : TDocFileSpecForm(document, {"*.rtf", "*.txt", "*.*"}) {
  RichEditOle1 = new TRichEditOle(Client());
  RichEditOle1->setReadOnly(true);
  Layout();
}

// Runs at each activation and refills Edit1 from the document, so a path that DoClose has not
// stored yet is replaced. The preview is cleared first and therefore stays empty when the file
// does not exist.
void TDoc4EForm::Activated() {
  GlobalTracer->SendMsg("Doc4eForm.FormActivate");
  GlobalTracer->SendString("docx.dirname", document_->Directory);
  FsShellTree1->BaseFolder().SetPath(document_->Directory);
  engine::SetHelpPage("reports.htm|Reports");
  SetCaption("DezoruReveza:  " + document_->ShortName);
  Edit1->SetText(document_->Directory + document_->FileName);
  RichEditOle1->Clear();
  if (FileExists(Edit1->Text())) LoadPreview(Edit1->Text());
}

void TDoc4EForm::LoadPreview(const std::string& path) {
  std::ifstream in(SystemName(path), std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  // As a rich edit loads a file: RTF when it reads as RTF, else the text as it stands.
  const std::string text = buffer.str();
  if (!RichEditOle1->LoadRtf(text)) RichEditOle1->SetPlainText(text);
}

void TDoc4EForm::FileChange() {
  const std::string path = SelectedPath();
  LoadPreview(path);
  Edit1->SetText(path);
}

void TDoc4EForm::DoClose(TCloseAction& action) {
  GlobalTracer->SendMsg("Doc4eForm.FormClose");
  GlobalTracer->SendString("Edit1.Text", Edit1->Text());
  TDocFileSpecForm::DoClose(action);
}

TDoc5EForm::TDoc5EForm(shell::DocumentObjectX* document) : TDocFileSpecForm(document, {"*.png", "*.bmp", "*.*"}) {
  ScrollBox1 = new QScrollArea(Client());
  // Made without a parent because setWidget hands the label to the scroll area, which then owns
  // it.
  Image1 = new QLabel;
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  ScrollBox1->setWidget(Image1);
  Layout();
}

bool TDoc5EForm::PictureEmpty() const { return Image1->pixmap().isNull(); }

void TDoc5EForm::Activated() {
  GlobalTracer->SendMsg("Doc5eForm.FormActivate");
  GlobalTracer->SendString("docx.dirname", document_->Directory);
  FsShellTree1->BaseFolder().SetPath(document_->Directory);
  engine::SetHelpPage("images.htm|Images");
  SetCaption("VerazUroru:  " + document_->ShortName);
  Edit1->SetText(document_->Directory + document_->FileName);
}

// The extension alone decides whether a picture is loaded, compared in upper case so that "a.png"
// matches too. With another extension the picture stays null and the old preview is cleared.
void TDoc5EForm::FileChange() {
  const std::string path = SelectedPath();
  Edit1->SetText(path);
  const std::string ext = UpperCase(ExtractFileExt(path));
  QImage picture;
  try {
    // A PNG or a bitmap file, read by the picture library.
    if (ext == ".PNG" || ext == ".BMP") picture = imaging::LoadPictureFileImage(path);
  } catch (const std::exception& e) {
    // A picture that cannot be read leaves the preview empty and says why.
    Image1->setPixmap(QPixmap());
    Image1->adjustSize();
    ShowError(e.what());
    return;
  }
  Image1->setPixmap(picture.isNull() ? QPixmap() : QPixmap::fromImage(picture));
  // The scroll area does not resize its widget here, so the label must take the picture's size
  // itself for the scroll range to fit.
  Image1->adjustSize();
}

}  // namespace qx::documents
