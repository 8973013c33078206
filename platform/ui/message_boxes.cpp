#include "platform/ui/message_boxes.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <cctype>

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/qt_text.h"

namespace qx {

namespace {

IInteraction* g_service = nullptr;

constexpr TMsgDlgBtn kButtonOrder[] = {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore};

std::string CaptionOf(const TMessageRequest& r) {
  return r.Caption.empty() ? TApplication::Title() : r.Caption;
}

QMessageBox::StandardButton QtButton(TMsgDlgBtn b) {
  switch (b) {
    case mbYes: return QMessageBox::Yes;
    case mbNo: return QMessageBox::No;
    case mbOK: return QMessageBox::Ok;
    case mbCancel: return QMessageBox::Cancel;
    case mbAbort: return QMessageBox::Abort;
    case mbRetry: return QMessageBox::Retry;
    case mbIgnore: return QMessageBox::Ignore;
  }
  return QMessageBox::Ok;
}

bool HasScheme(const std::string& target) {
  // "http://...", "mailto:..." but not a drive letter "C:".
  auto colon = target.find(':');
  if (colon == std::string::npos || colon < 2) return false;
  for (size_t i = 0; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(target[i]);
    if (!(std::isalnum(c) || c == '+' || c == '-' || c == '.')) return false;
  }
  return true;
}

}  // namespace

std::string QtFileFilter(const std::string& filter) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t bar = filter.find('|', start);
    parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  std::string out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string patterns;
    size_t p = 0;
    const std::string& masks = parts[i + 1];
    while (p <= masks.size()) {
      size_t semi = masks.find(';', p);
      std::string mask = masks.substr(p, semi == std::string::npos ? std::string::npos : semi - p);
      p = semi == std::string::npos ? masks.size() + 1 : semi + 1;
      while (!mask.empty() && mask.front() == ' ') mask.erase(0, 1);
      while (!mask.empty() && mask.back() == ' ') mask.pop_back();
      if (mask.empty()) continue;
      if (mask == "*.*") mask = "*";
      std::string glob;
      for (char ch : mask) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (std::isalpha(c) && c < 0x80) {
          glob += '[';
          glob += static_cast<char>(std::tolower(c));
          glob += static_cast<char>(std::toupper(c));
          glob += ']';
        } else {
          glob += ch;
        }
      }
      if (!patterns.empty()) patterns += ' ';
      patterns += glob;
    }
    if (!out.empty()) out += ";;";
    out += parts[i] + " (" + (patterns.empty() ? std::string("*") : patterns) + ")";
  }
  return out;
}

int ResultOfButton(TMsgDlgBtn b) {
  switch (b) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
  }
  return mrNone;
}

TMsgDlgBtn FirstButton(TMsgDlgButtons buttons) {
  for (TMsgDlgBtn b : kButtonOrder)
    if (buttons & b) return b;
  return mbOK;
}

// ---------------------------------------------------------------------------

int QtInteraction::MessageBox(const TMessageRequest& r) {
  TModalRun resume;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (r.Type) {
    case mtWarning: icon = QMessageBox::Warning; break;
    case mtError: icon = QMessageBox::Critical; break;
    case mtInformation: icon = QMessageBox::Information; break;
    case mtConfirmation: icon = QMessageBox::Question; break;
    case mtCustom: break;
  }
  QMessageBox box(icon, ToQ(CaptionOf(r)), ToQ(r.Text), QMessageBox::NoButton, DialogParent());
  // Wide enough for its title beside a window manager's caption buttons,
  // however short its text: the box takes the least width of its layout.
  const QFontMetrics fm(box.font());
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
    grid->addItem(new QSpacerItem(fm.horizontalAdvance(ToQ(CaptionOf(r))) * 3 / 2 + 160, 0), grid->rowCount(), 0, 1,
                  grid->columnCount());
  if (r.Buttons == mbNoButtons) {
    // Nothing to press: the box goes with Escape or its close box.
    box.addButton(QMessageBox::Cancel)->hide();
    box.exec();
    return mrCancel;
  }
  TMsgDlgButtons buttons = r.Buttons ? r.Buttons : mbOK;
  for (TMsgDlgBtn b : kButtonOrder)
    if (buttons & b) box.addButton(QtButton(b));
  box.setDefaultButton(QtButton(FirstButton(buttons)));
  int chosen = box.exec();
  for (TMsgDlgBtn b : kButtonOrder)
    if ((buttons & b) && chosen == QtButton(b)) return ResultOfButton(b);
  // Closed by the window manager: the escape answer.
  if (buttons & mbCancel) return mrCancel;
  if (buttons & mbNo) return mrNo;
  return ResultOfButton(FirstButton(buttons));
}

bool QtInteraction::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  TModalRun resume;
  QInputDialog dialog(DialogParent());
  dialog.setWindowTitle(ToQ(caption));
  dialog.setLabelText(ToQ(prompt));
  dialog.setTextValue(ToQ(value));
  // Wide enough for its title beside a window manager's caption buttons, so
  // the title shows whole: the edit, which sets the box's width, takes it.
  const QFontMetrics fm(dialog.font());
  const int width = std::max(320, fm.horizontalAdvance(ToQ(caption)) * 3 / 2 + 160);
  if (auto* edit = dialog.findChild<QLineEdit*>()) edit->setMinimumWidth(width - 24);
  if (dialog.exec() != QDialog::Accepted) return false;
  value = FromQ(dialog.textValue());
  return true;
}

int QtInteraction::ShowModal(TForm& form) { return form.ExecModal(); }

bool QtInteraction::OpenDocument(const std::string& target) {
  if (target.empty()) return false;
  QUrl url = HasScheme(target) ? QUrl(ToQ(target)) : QUrl::fromLocalFile(ToQ(target));
  return QDesktopServices::openUrl(url);
}

namespace {

bool RunFileDialog(const TFileDialogRequest& r, std::string& fileName, bool save) {
  TModalRun resume;
  QFileDialog dlg(DialogParent(), ToQ(r.Title), ToQ(r.InitialDir));
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dlg.setOption(QFileDialog::HideNameFilterDetails, true);
  dlg.setOption(QFileDialog::DontConfirmOverwrite, !r.ConfirmOverwrite);
  if (!r.Filter.empty()) dlg.setNameFilter(ToQ(QtFileFilter(r.Filter)));
  if (!r.DefaultExt.empty()) dlg.setDefaultSuffix(ToQ(r.DefaultExt));
  if (!r.FileName.empty()) dlg.selectFile(ToQ(r.FileName));
  // Room for the files' details: the columns take the width of what they
  // show, the name the rest.
  dlg.setViewMode(QFileDialog::Detail);
  dlg.resize(std::max(dlg.sizeHint().width(), 820), std::max(dlg.sizeHint().height(), 480));
  if (auto* view = dlg.findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
  }
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  fileName = FromQ(dlg.selectedFiles().first());
  return true;
}

}  // namespace

bool QtInteraction::OpenFileName(const TFileDialogRequest& r, std::string& fileName) {
  return RunFileDialog(r, fileName, false);
}

bool QtInteraction::SaveFileName(const TFileDialogRequest& r, std::string& fileName) {
  return RunFileDialog(r, fileName, true);
}

bool QtInteraction::SelectDirectory(const std::string& caption, std::string& directory) {
  TModalRun resume;
  QString chosen = QFileDialog::getExistingDirectory(DialogParent(), ToQ(caption), ToQ(directory));
  if (chosen.isEmpty()) return false;
  directory = FromQ(chosen);
  return true;
}

namespace {

// A file name made of a document's name: the characters a file name may not
// or should not hold become blanks.
QString PdfFileName(const std::string& documentName) {
  QString name = ToQ(documentName).trimmed();
  for (QChar& c : name)
    if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') ||
        c.category() == QChar::Other_Control)
      c = QLatin1Char(' ');
  name = name.simplified();
  return (name.isEmpty() ? QStringLiteral("print") : name) + QStringLiteral(".pdf");
}

}  // namespace

bool QtInteraction::PrintSetup(QPrinter& printer, const std::string& documentName) {
  TModalRun resume;
  printer.setDocName(ToQ(documentName));
  if (QPrinterInfo::availablePrinterNames().isEmpty() || !printer.isValid() ||
      printer.outputFormat() == QPrinter::PdfFormat) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    printer.setOutputFileName(QDir(folder).filePath(PdfFileName(documentName)));
  }
  QPrintDialog dialog(&printer, DialogParent());
  dialog.setWindowTitle(QStringLiteral("Print"));
  return dialog.exec() == QDialog::Accepted;
}

// ---------------------------------------------------------------------------

void ScriptedInteraction::AnswerPrint(bool ok, std::string pdfFile) {
  answers_.push_back({kPrint, 0, ok, std::move(pdfFile), {}});
}

bool ScriptedInteraction::PrintSetup(QPrinter& printer, const std::string& documentName) {
  Asked a{kPrint, documentName, documentName, {}, mtCustom, 0, true};
  Answer ans;
  bool ok = false;
  if (Take(kPrint, ans)) {
    ok = ans.ok;
    if (ok && !ans.text.empty()) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(ToQ(ans.text));
    }
  } else {
    a.answered = false;
  }
  asked_.push_back(std::move(a));
  return ok;
}

void ScriptedInteraction::AnswerFile(bool ok, std::string path) {
  answers_.push_back({kFile, 0, ok, std::move(path), {}});
}

bool ScriptedInteraction::FileAnswer(const std::string& title, std::string& path) {
  Asked a{kFile, title, title, path, mtCustom, 0, true};
  Answer ans;
  bool ok = false;
  if (Take(kFile, ans)) {
    ok = ans.ok;
    if (ok) path = ans.text;
  } else {
    a.answered = false;
  }
  asked_.push_back(std::move(a));
  return ok;
}

bool ScriptedInteraction::OpenFileName(const TFileDialogRequest& r, std::string& fileName) {
  std::string path = r.FileName;
  if (!FileAnswer(r.Title, path)) return false;
  fileName = path;
  return true;
}

bool ScriptedInteraction::SaveFileName(const TFileDialogRequest& r, std::string& fileName) {
  return OpenFileName(r, fileName);
}

bool ScriptedInteraction::SelectDirectory(const std::string& caption, std::string& directory) {
  return FileAnswer(caption, directory);
}

void ScriptedInteraction::AnswerMessage(int result) { answers_.push_back({kMessage, result, false, {}, {}}); }

void ScriptedInteraction::AnswerInput(bool ok, std::string text) {
  answers_.push_back({kInput, 0, ok, std::move(text), {}});
}

void ScriptedInteraction::AnswerModal(int result, std::function<void(TForm&)> act) {
  answers_.push_back({kModal, result, false, {}, std::move(act)});
}

bool ScriptedInteraction::Take(Kind kind, Answer& out) {
  if (answers_.empty() || answers_.front().kind != kind) return false;
  out = std::move(answers_.front());
  answers_.pop_front();
  return true;
}

std::vector<std::string> ScriptedInteraction::Texts(Kind kind) const {
  std::vector<std::string> out;
  for (const auto& a : asked_)
    if (a.kind == kind) out.push_back(a.text);
  return out;
}

int ScriptedInteraction::Unanswered() const {
  int n = 0;
  for (const auto& a : asked_)
    if (!a.answered) ++n;
  return n;
}

void ScriptedInteraction::Clear() {
  answers_.clear();
  asked_.clear();
  openResult_ = true;
}

int ScriptedInteraction::MessageBox(const TMessageRequest& r) {
  TMsgDlgButtons buttons = r.Buttons ? r.Buttons : mbOK;
  Asked a{kMessage, CaptionOf(r), r.Text, {}, r.Type, buttons, true};
  Answer ans;
  int result;
  if (Take(kMessage, ans)) {
    result = ans.result;
  } else {
    a.answered = false;
    result = buttons == mbNoButtons ? mrCancel : ResultOfButton(FirstButton(buttons));
  }
  asked_.push_back(std::move(a));
  return result;
}

bool ScriptedInteraction::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  Asked a{kInput, caption, prompt, value, mtCustom, 0, true};
  Answer ans;
  bool ok = false;
  if (Take(kInput, ans)) {
    ok = ans.ok;
    if (ok) value = ans.text;
  } else {
    a.answered = false;
  }
  asked_.push_back(std::move(a));
  return ok;
}

int ScriptedInteraction::ShowModal(TForm& form) {
  Answer ans;
  int result = mrCancel;
  if (!Take(kModal, ans)) {
    asked_.push_back({kModal, form.Caption(), form.Caption(), {}, mtCustom, 0, false});
    form.SetModalResult(result);
    return result;
  }
  // The form shows as a modal form does (its show and activation steps
  // run; its caption is then the one the user reads), the scripted act
  // works on it, and it hides again; the window that was active before
  // takes the focus back, as the window system hands it back.
  QPointer<QWidget> before = QApplication::activeWindow();
  QPointer<TForm> previous = TForm::ActiveForm();
  QPointer<TForm> shown(&form);
  form.SetModalResult(mrNone);
  form.Frame()->setWindowModality(Qt::ApplicationModal);
  form.ShowActivated();
  const std::string caption = shown ? form.Caption() : std::string();
  asked_.push_back({kModal, caption, caption, {}, mtCustom, 0, true});
  if (ans.act && shown) ans.act(form);
  result = ans.result;
  if (shown) {
    form.SetModalResult(result);
    form.Hide();
    form.Frame()->setWindowModality(Qt::NonModal);
  }
  if (previous && previous != shown.data()) TForm::ResumeActiveForm(previous);
  if (before && before != shown.data() && before->isVisible()) before->activateWindow();
  return result;
}

bool ScriptedInteraction::OpenDocument(const std::string& target) {
  asked_.push_back({kOpen, {}, target, {}, mtCustom, 0, true});
  return openResult_;
}

// ---------------------------------------------------------------------------

IInteraction& Interaction() {
  static QtInteraction real;
  return g_service ? *g_service : real;
}

void SetInteraction(IInteraction* service) { g_service = service; }

ScopedInteraction::ScopedInteraction(IInteraction* s) : previous_(g_service) { g_service = s; }
ScopedInteraction::~ScopedInteraction() { g_service = previous_; }

void ShowMessage(const std::string& text) { Interaction().MessageBox({{}, text, mtCustom, mbOK}); }

int MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons) {
  static const char* const kCaptions[] = {"Warning", "Error", "Information", "Confirm", ""};
  return Interaction().MessageBox({kCaptions[type], text, type, buttons});
}

void ShowError(const std::string& text) { Interaction().MessageBox({{}, text, mtError, mbOK}); }

void FatalErrorBox(const std::string& text) { Interaction().MessageBox({{}, text, mtError, mbAbort}); }

bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  return Interaction().InputQuery(caption, prompt, value);
}

std::string InputBox(const std::string& caption, const std::string& prompt, const std::string& defaultValue) {
  std::string value = defaultValue;
  return Interaction().InputQuery(caption, prompt, value) ? value : defaultValue;
}

bool OpenDocument(const std::string& target) { return Interaction().OpenDocument(target); }

bool OpenFileName(const TFileDialogRequest& request, std::string& fileName) {
  return Interaction().OpenFileName(request, fileName);
}

bool SaveFileName(const TFileDialogRequest& request, std::string& fileName) {
  return Interaction().SaveFileName(request, fileName);
}

bool SelectDirectory(const std::string& caption, std::string& directory) {
  return Interaction().SelectDirectory(caption, directory);
}

}  // namespace qx
