/*
 * Holds the figures, system menu and event types behind a frame that forms draw themselves.
 * FrameSizesFor reads one shared TFrameMetrics, so replacing it affects later calls, not sizes
 * already returned. Event types are registered with Qt on first request and then keep their
 * number.
 */
#include "platform/ui/form_frame.h"

namespace qx {

namespace {
TFrameMetrics& Metrics() {
  static TFrameMetrics m;
  return m;
}
}  // namespace

// Relies on the sizing codes being consecutive, 10 to 17; HTBORDER, 18, falls outside, so a fixed
// border does not count as sizing.
bool IsSizingHitTest(int code) { return code >= HTLEFT && code <= HTBOTTOMRIGHT; }

const TFrameMetrics& FrameMetrics() { return Metrics(); }
void SetFrameMetrics(const TFrameMetrics& m) { Metrics() = m; }

// The old figures are copied before the new ones go in. Nested objects must end in reverse order
// to bring back the first figures.
ScopedFrameMetrics::ScopedFrameMetrics(const TFrameMetrics& m) : saved_(Metrics()) { Metrics() = m; }
ScopedFrameMetrics::~ScopedFrameMetrics() { Metrics() = saved_; }

TFrameSizes FrameSizesFor(TFormBorderStyle border) {
  const TFrameMetrics& m = Metrics();
  switch (border) {
    case bsNone: return {};
    case bsSingle:
    case bsDialog: return {m.CxDlgFrame, m.CyDlgFrame, m.CaptionHeight, m.CaptionWidth};
    case bsSizeable: return {m.CxFrame, m.CyFrame, m.CaptionHeight, m.CaptionWidth};
    case bsToolWindow: return {m.CxDlgFrame, m.CyDlgFrame, m.SmCaptionHeight, m.SmCaptionWidth};
    case bsSizeToolWin: return {m.CxFrame, m.CyFrame, m.SmCaptionHeight, m.SmCaptionWidth};
  }
  return {};
}

TSystemMenu::TSystemMenu() {
  items_ = {{SC_RESTORE, "Restore"},   {SC_MOVE, "Move"}, {SC_SIZE, "Size"},  {SC_MINIMIZE, "Minimize"},
            {SC_MAXIMIZE, "Maximize"}, {0, ""},           {SC_CLOSE, "Close"}};
}

void TSystemMenu::AppendSeparator() { items_.push_back({}); }

void TSystemMenu::Append(unsigned command, const std::string& text) { items_.push_back({command, text}); }

bool TSystemMenu::Modify(unsigned command, const std::string& text, bool checked) {
  // The test against 0 keeps separators from matching; with duplicate commands the first item
  // wins.
  for (TSystemMenuItem& i : items_)
    if (i.Command == command && command != 0) {
      i.Text = text;
      i.Checked = checked;
      return true;
    }
  return false;
}

// The pointer goes into items_, so a later append may invalidate it.
const TSystemMenuItem* TSystemMenu::Find(unsigned command) const {
  for (const TSystemMenuItem& i : items_)
    if (i.Command == command && command != 0) return &i;
  return nullptr;
}

bool TSystemMenu::Enable(unsigned command, bool enabled) {
  for (TSystemMenuItem& i : items_)
    if (i.Command == command && command != 0) {
      i.Enabled = enabled;
      return true;
    }
  return false;
}

namespace {
QEvent::Type Registered(int& slot) {
  // 0 marks an unregistered slot; Qt's user types start at 1000, so the two cannot be confused.
  if (slot == 0) slot = QEvent::registerEventType();
  return static_cast<QEvent::Type>(slot);
}
// Each function below needs its own index, or two events would share a type.
int g_types[8] = {};
}  // namespace

QEvent::Type TFrameEventTypes::HitTest() { return Registered(g_types[0]); }
QEvent::Type TFrameEventTypes::Paint() { return Registered(g_types[1]); }
QEvent::Type TFrameEventTypes::Activate() { return Registered(g_types[2]); }
QEvent::Type TFrameEventTypes::Mouse() { return Registered(g_types[3]); }
QEvent::Type TFrameEventTypes::SysCommand() { return Registered(g_types[4]); }
QEvent::Type TFrameEventTypes::MinMaxInfo() { return Registered(g_types[5]); }
QEvent::Type TFrameEventTypes::EraseBackground() { return Registered(g_types[6]); }
QEvent::Type TFrameEventTypes::ContextHelp() { return Registered(g_types[7]); }

}  // namespace qx
