/*
 * Puts together a form of sample controls: a tool bar, a panel of buttons, a panel of labels, a
 * memo coloured by rules and a status bar. CreateControlsHarness makes the form first and gives
 * the controls parents inside it, so the pointers it returns are valid only as long as the form.
 * The memo's text and its rules come from two separate functions that must fit each other, since
 * the rules name words and markers that occur in the text. A click on a hot spot travels through
 * the memo's callback to the label in the status bar.
 */
#include "tests/harness/controls_harness_window.h"

#include <QPainter>

namespace qx {

namespace {

// A small two-image glyph: a coloured shape, then its grey disabled form.
QImage Glyph(QColor colour, int shape) {
  // Two 16 by 16 images side by side, which is why the tool bar buttons set two glyphs. The shapes
  // keep a margin of 2, so they start at x = 2 and x = 18.
  QImage img(32, 16, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  for (int i = 0; i < 2; ++i) {
    p.setPen(Qt::NoPen);
    p.setBrush(i == 0 ? colour : QColor(128, 128, 128));
    const QRect r(16 * i + 2, 2, 12, 12);
    if (shape == 0)
      p.drawRect(r);
    else if (shape == 1)
      p.drawEllipse(r);
    else
      p.drawPolygon(QPolygon({r.topLeft(), r.bottomLeft(), QPoint(r.right(), r.center().y())}));
  }
  return img;
}

// The size is stored negated, as in Windows font heights, where a negative value means the height
// of the characters and not of the whole line cell.
TFont Font(const char* name, int pixels, TFontStyles style, TColor colour) {
  TFont f;
  f.Name = name;
  f.Height = -pixels;
  f.Style = style;
  f.Color = colour;
  return f;
}

}  // namespace

// The characters 1E and 1F enclose the hot spots. A hex escape in C++ swallows every hex digit
// that follows it, so "help" and "models" work here, but a word starting with a digit or with a to
// f would need the string split after the escape.
std::string HarnessMemoText() {
  return "(* A small model of income and spending *)\r\n"
         "BEGIN\r\n"
         "  Y = C + I + G;   // income\r\n"
         "  C = 20 + 0.8 * Y(-1);\r\n"
         "  IF Y > 100 THEN I = 12 ELSE I = 8;\r\n"
         "END\r\n"
         "\r\n"
         "See \x1Ehelp\x1F for the equations, or \x1Emodels\x1F for more.\r\n"
         "// lines like this one are comments\r\n";
}

void AddHarnessRules(TColorMemo& memo) {
  TDrawRules& rules = memo.ColorRules();
  // Each rule is filled in completely before the next Add, so no reference to a rule is used after
  // the list has grown.
  TColorRule& keywords = rules.Add();
  keywords.KeyDrawingType = dtKeyShow;
  // An entry is a word and its colour. The words are in lower case while the sample text has BEGIN
  // and IF, so their colouring depends on a match that ignores case.
  keywords.SetKeywords({"begin;navy", "end;navy", "if;purple", "then;purple", "else;purple"});
  TColorRule& notes = rules.Add();
  notes.KeyDrawingType = dtBeginEnd;
  notes.ZOrder = 10;
  notes.KeyMaxHeight = 3;
  notes.SetKeyBegEndLst({"(*;*);808080"});
  TColorRule& comments = rules.Add();
  comments.KeyDrawingType = dtBeginLineEnd;
  comments.ZOrder = 10;
  comments.SetKeyLineEndLst({"//;GREEN"});
  memo.HotSpot.Active = true;
}

TControlsHarness CreateControlsHarness() {
  TControlsHarness h;
  h.Form = new TForm;
  h.Form->SetCaption("Controls");
  h.Form->SetClientSize(760, 470);
  QWidget* client = h.Form->Client();

  // A tool bar like the help window's.
  h.Toolbar = new TBvToolbar(client);
  h.Toolbar->SetShowDivider(false);
  h.Toolbar->SetBorderOuter(fsNone);
  // Captures h by reference, so it may be used only inside this function. The size is set here,
  // but the position is 0, 0 for all buttons.
  auto button = [&](const char* name, const char* hint, QColor colour, int shape) {
    auto* b = new TBvToolbarButton(h.Toolbar);
    b->setObjectName(name);
    b->SetBounds(0, 0, 25, 25);
    b->SetHint(hint);
    b->SetGlyph(Glyph(colour, shape));
    b->SetNumGlyphs(2);
    return b;
  };
  auto spacer = [&](const char* name) {
    auto* s = new TBvSpacer(h.Toolbar);
    s->setObjectName(name);
    s->SetGrooved(true);
    return s;
  };
  button("BtnNew", "New", QColor(40, 120, 40), 0);
  button("BtnOpen", "Open", QColor(200, 150, 20), 0);
  spacer("BvSpacer");
  auto* title = new TBvLabel(h.Toolbar, "Controls harness");
  title->setObjectName("BvLabel1");
  title->SetAutoSize(false);
  title->SetBounds(0, 0, 196, 16);
  title->SetFont(Font("Arial", 13, fsBold, clWindowText));
  title->SetTextStyle(tsNormal);
  spacer("BvSpacer1");
  button("BtnPrevious", "Previous", QColor(30, 60, 180), 2);
  button("BtnNext", "Next", QColor(30, 60, 180), 2);
  spacer("BvSpacer2");
  button("BtnPrint", "Print", QColor(90, 90, 90), 1);
  spacer("BvSpacer3");
  button("BtnExit", "Exit", QColor(180, 30, 30), 1);

  // Buttons.
  auto* buttons = new TBvCustomPanel(client);
  buttons->SetBounds(8, 40, 250, 190);
  buttons->SetBorderOuter(fsGroove);
  buttons->SetCaptionAlignmentVertical(avTop);
  buttons->SetAlignment(taLeftJustify);
  buttons->SetCaption(" 3-D buttons");
  auto* plain = new TBvButton(buttons, "Plain");
  plain->SetBounds(12, 24, 100, 25);
  plain->SetDefault(true);
  auto* grey = new TBvButton(buttons, "Exit");
  grey->SetBounds(128, 24, 100, 25);
  grey->SetColor(clGray);
  grey->SetFont(Font("Comic Sans MS", 13, 0, clWhite));
  auto* one = new TBvButton(buttons, "One");
  one->SetBounds(12, 60, 100, 25);
  one->SetGroupIndex(1);
  auto* two = new TBvButton(buttons, "Two");
  two->SetBounds(128, 60, 100, 25);
  two->SetGroupIndex(1);
  two->SetDown(true);
  auto* flat = new TBvButton(buttons, "Flat");
  flat->SetBounds(12, 96, 100, 25);
  flat->SetFrameFlat(true);
  auto* raised = new TBvButton(buttons, "Raised text");
  raised->SetBounds(128, 96, 100, 25);
  raised->SetTextStyle(tsRaised);
  auto* shadow = new TBvButton(buttons, "Shadow");
  shadow->SetBounds(12, 132, 100, 40);
  shadow->SetTextStyle(tsShadow);
  shadow->SetColor(RGBColor(180, 200, 230));
  auto* off = new TBvButton(buttons, "Disabled");
  off->SetBounds(128, 132, 100, 40);
  off->setEnabled(false);

  // Labels.
  auto* labels = new TBvCustomPanel(client);
  labels->SetBounds(8, 238, 250, 200);
  labels->SetBorderOuter(fsLowered);
  labels->SetBorderInner(fsRaised);
  labels->SetBorderWidth(2);
  auto label = [&](const char* text, int x, int y, TTextStyle style) {
    auto* l = new TBvLabel(labels, text);
    l->SetFont(Font("Arial", 16, fsBold, clWindowText));
    l->SetTextStyle(style);
    l->move(x, y);
    return l;
  };
  label("Raised", 14, 12, tsRaised);
  label("Recessed", 14, 40, tsRecessed);
  label("Shadow", 14, 68, tsShadow);
  auto* blinking = label("Blinking", 14, 96, tsNormal);
  blinking->SetBlinkColor(clRed);
  blinking->SetBlinking(true);
  auto* flyBy = label("Fly-by", 14, 124, tsNormal);
  flyBy->SetFlyByEnabled(true);
  flyBy->SetFlyByColor(clBlue);
  auto* turned = label("Turned", 120, 14, tsNormal);
  turned->SetAngle(45);
  auto* curved = new TBvLabel(labels, "Along a curve");
  curved->SetAutoSize(false);
  curved->SetBounds(120, 100, 120, 90);
  curved->SetFont(Font("Arial", 12, 0, clNavy));
  curved->SetTextStyle(tsNormal);
  curved->SetRotation(roCurve);
  curved->SetCenterPoint(cpCenter);
  curved->SetAngle(-70);

  // The colour-rule memo.
  h.Memo = new TColorMemo(client);
  h.Memo->setObjectName("Memo");
  // The right edge is 268 + 484 = 752, which leaves 8 of the 760 pixels; the bottom, 40 + 398 =
  // 438, is level with that of the label panel.
  h.Memo->SetBounds(268, 40, 484, 398);
  h.Memo->SetWordWrap(false);
  TFont mono = Font("Courier New", 14, 0, clWindowText);
  h.Memo->SetFont(mono);
  h.Memo->SetText(HarnessMemoText());
  AddHarnessRules(*h.Memo);

  h.StatusBar = new TBvStatusBar(client);
  h.StatusBar->SetAutoStyle(false);
  h.StatusBar->setFixedHeight(24);
  h.Report = new TBvLabel(h.StatusBar, "Click a hot spot in the memo");
  h.Report->setObjectName("Report");
  h.Report->SetTextStyle(tsNormal);
  h.Report->SetAutoSize(false);
  h.Report->SetBounds(6, 4, 500, 16);
  // The callback outlives this function, so it captures a copy of the label pointer and not the
  // local h. Label and memo belong to the same form.
  TBvLabel* report = h.Report;
  h.Memo->OnHotSpotClick = [report](TColorMemo&, const std::string& text) { report->SetCaption(text); };
  return h;
}

}  // namespace qx
