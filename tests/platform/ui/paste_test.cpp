// A paste whose clipboard owner goes away inserts what could be read
// (nothing, when nothing could) and keeps the text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QUrl>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/desktop.h"
#include "platform/ui/form.h"
#include "platform/ui/standard_controls.h"

using namespace qx;

namespace {

// The data of another program's clipboard as the toolkit hands it on: its
// owner answers so many questions (its formats, kept once told; a format's
// data), then quits, and the data offers nothing more, not even its formats.
class TOwnerGoesData : public QMimeData {
 public:
  TOwnerGoesData(QString text, int answers) : text_(std::move(text)), answers_(answers) {}
  QStringList formats() const override {
    const QStringList list{QStringLiteral("text/plain")};
    if (!listed_ && answers_ > 0) {
      listed_ = true;
      --answers_;
      return list;  // its last answer, if so: it quits after it
    }
    return listed_ && answers_ > 0 ? list : QStringList();
  }
  bool hasFormat(const QString& type) const override { return formats().contains(type); }

 protected:
  QVariant retrieveData(const QString& type, QMetaType) const override {
    if (type != QLatin1String("text/plain") || answers_ <= 0) return {};
    --answers_;
    return text_;
  }

 private:
  QString text_;
  mutable int answers_;
  mutable bool listed_ = false;
};

struct PasteCase {
  const char* what;
  std::function<QMimeData*()> clipboard;
  const char* after;  // the text after "typed " and Ctrl+V
};

// Ctrl+V into a text control that holds "typed ", with the caret at its end.
template <class Edit>
QString PasteInto(Edit& edit, QMimeData* data) {
  edit.setPlainText(QStringLiteral("typed "));
  edit.moveCursor(QTextCursor::End);
  QApplication::clipboard()->setMimeData(data);
  QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
  return edit.toPlainText();
}

}  // namespace

// The owner gone before the paste (the data offers nothing), during it (one
// answer: its formats), or there for the whole paste: every text control
// that pastes keeps its text and takes what could be read.  (The toolkit's
// own text controls fail on data without formats.)
TEST(Paste, AClipboardWhoseOwnerGoesLeavesTheTextAsItWas) {
  const std::vector<PasteCase> cases = {
      {"owner gone", [] { return new QMimeData; }, "typed "},
      {"owner answers once", [] { return new TOwnerGoesData(QStringLiteral("pasted"), 1); }, "typed "},
      {"owner answers twice", [] { return new TOwnerGoesData(QStringLiteral("pasted"), 2); }, "typed pasted"},
      {"owner stays",
       [] {
         auto* d = new QMimeData;
         d->setText(QStringLiteral("pasted"));
         return d;
       },
       "typed pasted"},
  };
  TForm form;
  auto* memo = new TMemo(&form);
  auto* plain = new TOwnPasteOf<QPlainTextEdit>(form.Client());
  auto* rich = new TOwnPasteOf<QTextEdit>(form.Client());
  form.Show();
  for (const PasteCase& c : cases) {
    EXPECT_EQ(PasteInto(*memo, c.clipboard()), c.after) << "memo, " << c.what;
    EXPECT_EQ(PasteInto(*plain, c.clipboard()), c.after) << "plain text edit, " << c.what;
    EXPECT_EQ(PasteInto(*rich, c.clipboard()), c.after) << "rich text edit, " << c.what;
  }
  QApplication::clipboard()->clear();
}

TEST(Paste, TheOwnCopyKeepsWhatTextControlsInsert) {
  QMimeData source;
  source.setText(QStringLiteral("words"));
  source.setHtml(QStringLiteral("<b>words</b>"));
  source.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/picture.png"))});
  source.setData(QStringLiteral("text/rtf"), QByteArray("{\\rtf1 words}"));
  QImage picture(4, 3, QImage::Format_RGB32);
  picture.fill(Qt::red);
  source.setImageData(picture);
  const std::unique_ptr<QMimeData> own = OwnCopyOfPastedData(&source);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->text(), "words");
  EXPECT_EQ(own->html(), "<b>words</b>");
  EXPECT_EQ(own->urls(), source.urls());
  EXPECT_EQ(own->data(QStringLiteral("text/rtf")), "{\\rtf1 words}");
  EXPECT_EQ(qvariant_cast<QImage>(own->imageData()).size(), QSize(4, 3));
  // Without pictures the picture is not read.
  EXPECT_FALSE(OwnCopyOfPastedData(&source, false)->hasImage());
  // Nothing to read, nothing to insert.
  QMimeData empty;
  EXPECT_EQ(OwnCopyOfPastedData(&empty), nullptr);
  EXPECT_EQ(OwnCopyOfPastedData(nullptr), nullptr);
}
