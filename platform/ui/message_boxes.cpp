#include "platform/ui/message_boxes.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QUrl>
#include <algorithm>
#include <cctype>

#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/form.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/x11_window_state.h"

namespace qx {

namespace {

IInteraction* g_service = nullptr;

constexpr TMsgDlgBtn kButtonOrder[] = {mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore};

std::string CaptionOf(const TMessageRequest& r) {
  return r.Caption.empty() ? TApplication::Title() : r.Caption;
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

namespace {

// The least client width of a box: wide enough for its title beside a
// window manager's caption buttons (or in the box's own caption), however
// short its text.
int WidthForTitle(const QWidget& w, const std::string& title) {
  return QFontMetrics(w.font()).horizontalAdvance(ToQ(title)) * 3 / 2 + 160;
}

// A button of a box.  Return presses the box's default button where the
// focus is on no button (which Return presses itself).
class TBoxButton : public TButton, public TDialogKeyControl {
 public:
  TBoxButton(QWidget* parent, const std::string& caption, int result, bool isDefault)
      : TButton(parent, caption), default_(isDefault) {
    ModalResult = result;
    setAutoDefault(false);
    setDefault(isDefault);
    setMinimumWidth(75);
  }
  bool DialogKey(int key) override {
    if (key != Qt::Key_Return || !default_ || !isEnabled() || !isVisible()) return false;
    click();
    return true;
  }

 private:
  bool default_;
};

// The form of a message or input box: a dialog border with a close box,
// the box's title as its caption.  Escape and the close box answer as the
// box's cancel does; a box of buttons only also takes the letter of a
// button's caption (Y for "Yes", N for "No").
class TBoxForm : public TForm {
 public:
  explicit TBoxForm(const std::string& caption) {
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    SetCaption(caption);
  }
  std::vector<TBoxButton*> Buttons;
  bool LetterKeys = false;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    const auto shifts = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (LetterKeys && !shifts && !e->text().isEmpty() && e->text().at(0).isLetter()) {
      const QChar letter = e->text().at(0).toUpper();
      for (TBoxButton* b : Buttons) {
        const QString text = b->text();
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        if (amp >= 0 && amp + 1 < text.size() && text.at(amp + 1).toUpper() == letter && b->isEnabled()) {
          e->accept();
          b->click();
          return;
        }
      }
    }
    TForm::keyPressEvent(e);
  }
};

const char* ButtonCaption(TMsgDlgBtn b) {
  switch (b) {
    case mbYes: return "&Yes";
    case mbNo: return "&No";
    case mbOK: return "&OK";
    case mbCancel: return "&Cancel";
    case mbAbort: return "&Abort";
    case mbRetry: return "&Retry";
    case mbIgnore: return "&Ignore";
  }
  return "&OK";
}

// A row of buttons at the right of a box's foot.
QHBoxLayout* ButtonRow(TBoxForm& form, const std::vector<std::pair<TMsgDlgBtn, bool>>& buttons) {
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  row->addStretch(1);
  for (const auto& [b, isDefault] : buttons) {
    auto* button = new TBoxButton(form.Client(), ButtonCaption(b), ResultOfButton(b), isDefault);
    button->setObjectName(QString::fromLatin1(ButtonCaption(b) + 1));
    form.Buttons.push_back(button);
    row->addWidget(button);
  }
  return row;
}

// Shows a box's form modally over the window the user works in, sized to
// what it holds, and answers its modal result.  A message box keeps its
// size (a window manager offers no sizing of it).
int RunBox(TBoxForm& form, QLayout& layout, int leastWidth, bool fixedSize) {
  layout.activate();
  const QSize hint = layout.sizeHint();
  form.SetClientSize(std::max(hint.width(), leastWidth), hint.height());
  // (Without a window manager its own dialog border offers none.)
  if (fixedSize && WindowManagerRunning()) form.setFixedSize(form.size());
  return form.ExecModal();
}

}  // namespace

int QtInteraction::MessageBox(const TMessageRequest& r) {
  TBoxForm form(CaptionOf(r));
  form.setObjectName(QStringLiteral("MessageBox"));
  form.LetterKeys = true;
  auto* grid = new QGridLayout(form.Client());
  grid->setContentsMargins(12, 12, 12, 12);
  grid->setHorizontalSpacing(12);
  grid->setVerticalSpacing(14);
  QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
  switch (r.Type) {
    case mtWarning: icon = QStyle::SP_MessageBoxWarning; break;
    case mtError: icon = QStyle::SP_MessageBoxCritical; break;
    case mtInformation: icon = QStyle::SP_MessageBoxInformation; break;
    case mtConfirmation: icon = QStyle::SP_MessageBoxQuestion; break;
    case mtCustom: break;
  }
  int column = 0;
  if (icon != QStyle::SP_CustomBase) {
    auto* picture = new QLabel(form.Client());
    picture->setObjectName(QStringLiteral("MessageIcon"));
    const int size = form.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &form);
    picture->setPixmap(form.style()->standardIcon(icon, nullptr, &form).pixmap(size, size));
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(picture, 0, column++, Qt::AlignTop);
  }
  // The text as written, broken where it says and where it is wider than
  // a box may be.
  auto* text = new QLabel(form.Client());
  text->setObjectName(QStringLiteral("MessageText"));
  text->setTextFormat(Qt::PlainText);
  text->setText(ToQ(r.Text));
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  const QFontMetrics fm(text->font());
  const int limit = 500;
  QRect bounds = fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text->text());
  if (bounds.width() > limit) {
    text->setWordWrap(true);
    bounds = fm.boundingRect(QRect(0, 0, limit, 100000), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                             text->text());
  }
  text->setMinimumSize(bounds.width() + 2, bounds.height() + 2);
  grid->addWidget(text, 0, column, Qt::AlignLeft | Qt::AlignVCenter);
  grid->setColumnStretch(column, 1);

  const TMsgDlgButtons buttons = r.Buttons ? r.Buttons : mbOK;
  // What Escape and the close box answer: Cancel, else No, else the first button.
  const int escape = buttons == mbNoButtons ? mrCancel
                     : (buttons & mbCancel) ? mrCancel
                     : (buttons & mbNo)     ? mrNo
                                            : ResultOfButton(FirstButton(buttons));
  if (buttons != mbNoButtons) {
    TMsgDlgBtn first = FirstButton(buttons);
    if (r.DefaultButton != 0 && (buttons & r.DefaultButton)) first = static_cast<TMsgDlgBtn>(r.DefaultButton);
    std::vector<std::pair<TMsgDlgBtn, bool>> row;
    for (TMsgDlgBtn b : kButtonOrder)
      if (buttons & b) row.emplace_back(b, b == first);
    grid->addLayout(ButtonRow(form, row), 1, 0, 1, column + 1);
    for (TBoxButton* b : form.Buttons)
      if (b->isDefault()) b->setFocus();
  }
  const int chosen = RunBox(form, *grid, WidthForTitle(form, CaptionOf(r)), true);
  for (TBoxButton* b : form.Buttons)
    if (b->ModalResult == chosen) return chosen;
  return escape;
}

bool QtInteraction::InputQuery(const std::string& caption, const std::string& prompt, std::string& value) {
  return InputValue({caption, prompt, {}, {}}, value);
}

bool QtInteraction::InputValue(const TInputRequest& r, std::string& value) {
  TBoxForm form(r.Caption);
  form.setObjectName(QStringLiteral("InputBox"));
  auto* column = new QVBoxLayout(form.Client());
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(8);
  auto* label = new QLabel(form.Client());
  label->setObjectName(QStringLiteral("Prompt"));
  label->setTextFormat(Qt::PlainText);
  label->setText(ToQ(r.Prompt));
  column->addWidget(label);
  TEdit* plain = r.MakeField ? nullptr : new TEdit(form.Client(), value);
  QLineEdit* edit = plain ? plain : r.MakeField(form.Client(), value);
  edit->setObjectName(QStringLiteral("Value"));
  const int width = std::max(320, WidthForTitle(form, r.Caption));
  edit->setMinimumWidth(width - 24);
  label->setBuddy(edit);
  column->addWidget(edit);
  column->addSpacing(6);
  column->addLayout(ButtonRow(form, {{mbOK, true}, {mbCancel, false}}));
  // The field has the keys, its text chosen: what the user types replaces it.
  edit->selectAll();
  edit->setFocus();
  // OK takes the answer its judge takes; a refused one is said, and the
  // user is back in the field to mend it.
  std::string answer;
  form.OnCloseQuery = [&](bool& can) {
    if (form.ModalResult() != mrOk) return;
    answer = plain ? plain->Text() : FromQ(edit->text());
    if (!r.Judge) return;
    const QString typed = edit->text();
    const std::string refusal = r.Judge(answer);
    if (refusal.empty()) return;
    can = false;
    ShowMessage(refusal);
    // Back in the field with what was refused (leaving it for the message
    // may have made the field show something else).
    edit->setText(typed);
    edit->setFocus();
    edit->selectAll();
  };
  if (RunBox(form, *column, width, false) != mrOk) return false;
  value = answer;
  return true;
}

int QtInteraction::ShowModal(TForm& form) { return form.ExecModal(); }

bool QtInteraction::OpenDocument(const std::string& target) {
  if (target.empty()) return false;
  QUrl url = HasScheme(target) ? QUrl(ToQ(target)) : QUrl::fromLocalFile(PathToQ(target));
  return QDesktopServices::openUrl(url);
}

namespace {

// A file dialog shown inside a form of the program's own: the questions it
// asks as the user chooses (a file that exists, a file not found) are boxes
// of the program's own too, with the dialog's title.
class TFormFileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;
  bool ConfirmOverwrite = false;

  void accept() override {
    const QStringList files = selectedFiles();
    if (files.size() == 1 && fileMode() == Directory) {
      const QFileInfo info(files.first());
      if (!info.exists()) {
        QtInteraction().MessageBox({FromQ(windowTitle()),
                                    FromQ(info.fileName()) +
                                        "\nDirectory not found.\nPlease verify the correct directory name was given.",
                                    mtWarning, mbOK});
        return;
      }
    } else if (files.size() == 1) {
      const QFileInfo info(files.first());
      if (!info.isDir()) {
        const std::string title = FromQ(windowTitle());
        if (acceptMode() == AcceptSave && ConfirmOverwrite && info.exists()) {
          TMessageRequest q{title, FromQ(info.fileName()) + " already exists.\nDo you want to replace it?", mtWarning,
                            mbYesNo};
          q.DefaultButton = mbNo;
          if (QtInteraction().MessageBox(q) != mrYes) return;
        } else if (acceptMode() == AcceptOpen && fileMode() == ExistingFile && !info.exists()) {
          QtInteraction().MessageBox(
              {title, FromQ(info.fileName()) + "\nFile not found.\nPlease verify the correct file name was given.",
               mtWarning, mbOK});
          return;
        }
      }
    }
    QFileDialog::accept();
  }
};

bool RunFileDialog(const TFileDialogRequest& r, std::string& fileName, bool save) {
  TFormFileDialog dlg(DialogParent(), ToQ(r.Title), PathToQ(r.InitialDir));
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dlg.setOption(QFileDialog::HideNameFilterDetails, true);
  // The toolkit's own dialog, the same on every desktop: a window of the
  // program, framed as its modal windows are (ExecDialog).
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  if (!WindowManagerRunning()) {
    // Shown inside a form of the program's own, which asks its questions.
    dlg.ConfirmOverwrite = r.ConfirmOverwrite;
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
  } else {
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !r.ConfirmOverwrite);
  }
  if (!r.Filter.empty()) dlg.setNameFilter(ToQ(QtFileFilter(r.Filter)));
  if (!r.DefaultExt.empty()) dlg.setDefaultSuffix(ToQ(r.DefaultExt));
  if (!r.FileName.empty()) dlg.selectFile(PathToQ(r.FileName));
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
  if (ExecDialog(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  fileName = PathFromQ(dlg.selectedFiles().first());
  return true;
}

// A dialog's title; where it has none, that of the window it shows over.
QString TitleOf(const QWidget& dialog) {
  if (!dialog.windowTitle().isEmpty() || !dialog.parentWidget()) return dialog.windowTitle();
  return dialog.parentWidget()->window()->windowTitle();
}

// Runs a dialog of the toolkit's own on the client area of a form of the
// program's own that draws its caption with the dialog's title and a close
// box; the form's run ends as the dialog ends.  A dialog that already runs
// its own modal loop (one the toolkit raised by itself) is ended as
// cancelled where the form closes without it; its loop then returns.
// Answers the dialog's result.
int RunInForm(QDialog& dialog, bool raised) {
  QPointer<QDialog> guard(&dialog);
  const QPointer<QWidget> owner = dialog.parentWidget();
  const Qt::WindowFlags flags = dialog.windowFlags();
  TForm form;
  form.setObjectName(QStringLiteral("DialogForm"));
  form.SetBorderStyle(bsDialog);
  form.SetBorderIcons(biSystemMenu);
  form.SetCaption(FromQ(TitleOf(dialog)));
  const QSize size = dialog.isWindow() && dialog.testAttribute(Qt::WA_Resized) ? dialog.size() : dialog.sizeHint();
  auto* layout = new QVBoxLayout(form.Client());
  layout->setContentsMargins(0, 0, 0, 0);
  dialog.setParent(form.Client(), Qt::Widget);
  dialog.setAttribute(Qt::WA_DontShowOnScreen, false);
  layout->addWidget(&dialog);
  int result = QDialog::Rejected;
  bool finished = false;
  QObject::connect(&dialog, &QDialog::finished, &form, [&form, &result, &finished](int r) {
    result = r;
    finished = true;
    form.SetModalResult(r == QDialog::Accepted ? mrOk : mrCancel);
  });
  form.SetClientSize(size.width(), size.height());
  dialog.show();
  const int modal = form.ExecModal();
  if (!guard) return QDialog::Rejected;
  // Closed by its close box or Escape that the dialog did not see: the
  // dialog's cancel.
  if (modal != mrOk) result = QDialog::Rejected;
  QObject::disconnect(&dialog, nullptr, &form, nullptr);
  if (raised && !finished) dialog.reject();
  // The dialog belongs to its caller: it leaves the form before the form goes.
  layout->removeWidget(&dialog);
  dialog.hide();
  if (raised)
    dialog.setParent(owner, flags);
  else
    dialog.setParent(nullptr, Qt::Dialog);
  return result;
}

// The buttons of a toolkit's message box as the program's boxes know them,
// or none where it holds a button they do not.
TMsgDlgButtons ButtonsOf(const QMessageBox& box) {
  static const std::pair<QMessageBox::StandardButton, TMsgDlgBtn> kKnown[] = {
      {QMessageBox::Yes, mbYes},     {QMessageBox::No, mbNo},         {QMessageBox::Ok, mbOK},
      {QMessageBox::Cancel, mbCancel}, {QMessageBox::Abort, mbAbort}, {QMessageBox::Retry, mbRetry},
      {QMessageBox::Ignore, mbIgnore}};
  TMsgDlgButtons buttons = 0;
  for (QAbstractButton* b : box.buttons()) {
    const QMessageBox::StandardButton standard = box.standardButton(b);
    const auto* known = std::find_if(std::begin(kKnown), std::end(kKnown),
                                     [standard](const auto& k) { return k.first == standard; });
    if (known == std::end(kKnown)) return 0;
    buttons |= known->second;
  }
  return buttons;
}

QMessageBox::StandardButton StandardButtonOf(int result) {
  switch (result) {
    case mrYes: return QMessageBox::Yes;
    case mrNo: return QMessageBox::No;
    case mrOk: return QMessageBox::Ok;
    case mrCancel: return QMessageBox::Cancel;
    case mrAbort: return QMessageBox::Abort;
    case mrRetry: return QMessageBox::Retry;
    case mrIgnore: return QMessageBox::Ignore;
  }
  return QMessageBox::NoButton;
}

std::string PlainTextOf(const QString& text, Qt::TextFormat format) {
  const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
  return FromQ(rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text);
}

// A message box the toolkit raised, asked as a box of the program's own:
// its title (where it has none, the title of the window it was raised
// over), text, icon and buttons; the box then ends with the button chosen.
void AskAsProgramBox(QMessageBox& box, TMsgDlgButtons buttons) {
  QPointer<QMessageBox> guard(&box);
  const std::string title = FromQ(TitleOf(box));
  std::string text = PlainTextOf(box.text(), box.textFormat());
  if (!box.informativeText().isEmpty())
    text += "\n\n" + PlainTextOf(box.informativeText(), box.textFormat());
  TMsgDlgType type = mtCustom;
  switch (box.icon()) {
    case QMessageBox::Warning: type = mtWarning; break;
    case QMessageBox::Critical: type = mtError; break;
    case QMessageBox::Information: type = mtInformation; break;
    case QMessageBox::Question: type = mtConfirmation; break;
    case QMessageBox::NoIcon: break;
  }
  TMessageRequest request{title, text, type, buttons};
  if (QPushButton* d = box.defaultButton())
    for (TMsgDlgBtn b : kButtonOrder)
      if ((buttons & b) && box.standardButton(d) == StandardButtonOf(ResultOfButton(b))) request.DefaultButton = b;
  // Hidden first, it holds the input no longer (its modal run ends as
  // the program's box is answered).
  box.hide();
  const int chosen = QtInteraction().MessageBox(request);
  if (!guard) return;
  if (QAbstractButton* b = box.button(StandardButtonOf(chosen)))
    b->click();
  else
    box.reject();
}

// While a toolkit dialog runs inside a form of the program's own, the boxes
// and dialogs it raises by itself (a question before deleting a file, a
// warning where a file cannot be written, a file dialog to name the file to
// print to) are caught as they are about to show: they show on no screen
// of their own, and as soon as their modal run starts a message box is
// asked as a box of the program's own and any other dialog runs inside a
// form of the program's own, each drawing its caption.  The keys go back to
// the dialog that raised them as they close.
class TRaisedDialogs : public QObject {
 public:
  // Watches while it lives (watches nest).
  struct TWatch {
    TWatch() {
      if (!instance_) instance_ = new TRaisedDialogs(qApp);
      if (depth_++ == 0) qApp->installEventFilter(instance_);
    }
    ~TWatch() {
      if (--depth_ == 0 && qApp && instance_) qApp->removeEventFilter(instance_);
    }
    TWatch(const TWatch&) = delete;
    TWatch& operator=(const TWatch&) = delete;
  };

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog == nullptr || !dialog->isWindow() || dialog->testAttribute(Qt::WA_DontShowOnScreen)) return false;
    // Shown on no screen of its own (its window is never mapped), the
    // dialog is taken over once its modal run has started.
    dialog->setAttribute(Qt::WA_DontShowOnScreen, true);
    QTimer::singleShot(0, dialog, [dialog] { TakeOver(*dialog); });
    return false;
  }

 private:
  explicit TRaisedDialogs(QObject* parent) : QObject(parent) {}

  static void TakeOver(QDialog& dialog) {
    if (!dialog.isVisible()) {
      dialog.setAttribute(Qt::WA_DontShowOnScreen, false);
      return;
    }
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    const TMsgDlgButtons buttons = box ? ButtonsOf(*box) : 0;
    if (box && buttons != 0) {
      QPointer<QMessageBox> guard(box);
      AskAsProgramBox(*box, buttons);
      if (guard) box->setAttribute(Qt::WA_DontShowOnScreen, false);
      return;
    }
    TWatch watch;
    RunInForm(dialog, true);
  }

  static inline int depth_ = 0;
  static inline QPointer<TRaisedDialogs> instance_;
};

// While a dialog of the toolkit's own runs under a window manager, it and
// the dialogs it raises by itself (a question before a file is replaced)
// are framed without a minimise box: a window manager that minimises a
// modal dialog takes the windows it belongs to along (openbox: every window
// of the program, leaving the keys on its own root), and the dialog that
// holds the input is then on no screen.  The frame offers moving, closing
// and, where the dialog may be sized, sizing.  A window manager that does
// not focus such a window by a click on it (openbox, for the window type
// that keeps the box away) has the click ask for the keys.
class TToolkitDialogFrames : public QObject {
 public:
  // Watches while it lives (watches nest).
  struct TWatch {
    TWatch() {
      if (!instance_) instance_ = new TToolkitDialogFrames(qApp);
      if (depth_++ == 0) qApp->installEventFilter(instance_);
    }
    ~TWatch() {
      if (--depth_ == 0 && qApp && instance_) {
        qApp->removeEventFilter(instance_);
        instance_->framed_.clear();
      }
    }
    TWatch(const TWatch&) = delete;
    TWatch& operator=(const TWatch&) = delete;
  };

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* dialog = qobject_cast<QDialog*>(watched);
      if (dialog == nullptr || !dialog->isWindow() || dialog->testAttribute(Qt::WA_DontShowOnScreen)) return false;
      // (Told before the window is mapped: the Show event comes first.)
      TFrameOffers offers;
      offers.Minimise = false;
      offers.Maximise = false;
      offers.Resize = dialog->minimumSize() != dialog->maximumSize();
      SetFrameOffers(dialog, offers);
      framed_.erase(std::remove_if(framed_.begin(), framed_.end(), [](const QPointer<QWidget>& w) { return !w; }),
                    framed_.end());
      framed_.emplace_back(dialog);
      // It takes the keys as it comes, whatever its window type.
      QPointer<QDialog> shown(dialog);
      QTimer::singleShot(0, dialog, [shown] {
        if (shown && shown->isVisible() && !shown->isActiveWindow()) shown->activateWindow();
      });
    } else if (event->type() == QEvent::MouseButtonPress) {
      auto* widget = qobject_cast<QWidget*>(watched);
      QWidget* window = widget ? widget->window() : nullptr;
      if (window && !window->isActiveWindow() &&
          std::find(framed_.begin(), framed_.end(), QPointer<QWidget>(window)) != framed_.end())
        window->activateWindow();
    }
    return false;
  }

 private:
  explicit TToolkitDialogFrames(QObject* parent) : QObject(parent) {}

  std::vector<QPointer<QWidget>> framed_;
  static inline int depth_ = 0;
  static inline QPointer<TToolkitDialogFrames> instance_;
};

}  // namespace

int ExecDialog(QDialog& dialog) {
  if (WindowManagerRunning()) {
    // A window manager draws its caption, with no minimise box.
    TModalRun resume;
    TToolkitDialogFrames::TWatch frames;
    return dialog.exec();
  }
  // The dialog goes on the client area of a form that draws the caption,
  // and so do the boxes it raises by itself.
  TRaisedDialogs::TWatch watch;
  return RunInForm(dialog, false);
}

bool QtInteraction::OpenFileName(const TFileDialogRequest& r, std::string& fileName) {
  return RunFileDialog(r, fileName, false);
}

bool QtInteraction::SaveFileName(const TFileDialogRequest& r, std::string& fileName) {
  return RunFileDialog(r, fileName, true);
}

bool QtInteraction::SelectDirectory(const std::string& caption, std::string& directory) {
  TFormFileDialog dlg(DialogParent(), ToQ(caption), PathToQ(directory));
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOption(QFileDialog::ShowDirsOnly, true);
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  if (ExecDialog(dlg) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return false;
  directory = PathFromQ(dlg.selectedFiles().first());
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
  return ExecDialog(dialog) == QDialog::Accepted;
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
      printer.setOutputFileName(PathToQ(ans.text));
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

bool InputValue(const TInputRequest& request, std::string& value) { return Interaction().InputValue(request, value); }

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
