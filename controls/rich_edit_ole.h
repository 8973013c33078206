#pragma once
// TRichEditOle: the rich edit that holds embedded objects.
//
// A rich edit over QTextEdit whose rich text is RTF (platform/ui/rtf_text).
// Data pasted or dropped into it that is a picture, or a file list naming
// picture files, is embedded as one object per picture at the caret and
// reported through OnInsertObject; text and rich text paste as text.  Each
// paste or drop, and each run of typing, is one undo step.  A read-only
// control embeds nothing.  An embedded object in loaded RTF shows its result
// picture.  The right mouse button opens a Cut, Copy, Paste menu.
//
// Objects of other programs cannot be embedded or activated in place here:
// the embedded objects are pictures, which are never "open", so closing them
// on Clear has nothing to do.  OnInPlaceActivate and OnInPlaceDeactivate are
// kept for the forms that name them.

#include <QTextEdit>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/standard_controls.h"

namespace qx {

class TRichEditOle : public TControlOf<QTextEdit> {
 public:
  explicit TRichEditOle(QWidget* parent);

  std::function<void()> OnInsertObject;
  std::function<void()> OnInPlaceActivate;
  std::function<void()> OnInPlaceDeactivate;

  // Replaces the text with the RTF; false (text unchanged) when it is not RTF.
  // A document longer than the control may hold is cut, and `cut` (when
  // given) gets what to tell the user (else it is emptied).
  bool LoadRtf(std::string_view rtf, std::string* error = nullptr, std::string* cut = nullptr);
  std::string SaveRtf() const;
  // Plain text in the program's 8-bit form, CR LF between lines.
  std::string PlainText() const;
  // Replaces the text with plain text; more lines than the control may hold
  // are cut as LoadRtf cuts.
  void SetPlainText(std::string_view text, std::string* cut = nullptr);

  // Empties the text (and with it the embedded objects).
  void Clear();

  bool Modified() const;
  void SetModified(bool m);

  // Embedded objects in the text.
  int ObjectCount() const;

  // Whether a paste may bring something, answered without reading another
  // program's clipboard: such a clipboard is read only by the paste itself
  // (an owner that answers so many requests then has its answers for the
  // paste), so a paste is offered while the text may change; the program's
  // own clipboard is looked at.
  bool MayPaste() const;

  // The caret's line (0-based) and the position of that line's first character.
  int CaretLine() const;
  int CaretColumn() const;

 protected:
  virtual void DoInsertObject();
  virtual void DoInPlaceActivate();
  virtual void DoInPlaceDeactivate();

  void keyPressEvent(QKeyEvent* e) override;
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  QMimeData* createMimeDataFromSelection() const override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  void InsertPicture(const QImage& image);
  void InsertRtf(std::string_view rtf);
  void InsertData(const QMimeData* source);
  // The run of typing goes on while nothing else changed the text or moved
  // the caret since its last letter: one undo step takes it back whole.
  int typedSteps_ = -1;
  int typedPosition_ = -1;
};

}  // namespace qx
