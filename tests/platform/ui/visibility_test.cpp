// When the controls of a form become visible: a form stays hidden until it is
// shown, whatever its style; the controls it has by then appear with it, and
// controls made later on a form already on screen appear as they are made.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFrame>
#include <QMdiSubWindow>
#include <functional>
#include <memory>
#include <ostream>

#include "platform/ui/canvas.h"
#include "platform/ui/form.h"
#include "platform/ui/standard_controls.h"

using namespace qx;

namespace {

void Flush() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

struct Parts {
  TButton* button;
  TPanel* panel;
  TLabel* onPanel;  // a control on a control
  TPaintBox* box;   // a plain widget made on the client area
  QFrame* frame;
};

Parts MakeParts(TForm& f) {
  Parts p;
  p.button = new TButton(&f, "OK");
  p.panel = new TPanel(&f);
  p.onPanel = new TLabel(p.panel, "on the panel");
  p.box = new TPaintBox(f.Client());
  p.frame = new QFrame(f.Client());
  return p;
}

void ExpectShown(const Parts& p, bool shown) {
  EXPECT_EQ(p.button->isVisible(), shown);
  EXPECT_EQ(p.panel->isVisible(), shown);
  EXPECT_EQ(p.onPanel->isVisible(), shown);
  EXPECT_EQ(p.box->isVisible(), shown);
  EXPECT_EQ(p.frame->isVisible(), shown);
}

// A window as the program's classes build one: the style is set first, then
// the parts are made in the constructor.
struct Setup {
  const char* name;
  std::function<void(TForm&)> style;
};
void PrintTo(const Setup& s, std::ostream* os) { *os << s.name; }

class FormVisibility : public ::testing::TestWithParam<Setup> {
 protected:
  void SetUp() override {
    main_ = std::make_unique<TMainForm>();
    main_->SetBounds(0, 0, 800, 600);
    main_->Show();
  }
  void TearDown() override {
    main_.reset();
    Flush();
  }
  std::unique_ptr<TMainForm> main_;
};

TEST_P(FormVisibility, PartsMadeAfterTheStyleAppearWithTheForm) {
  auto* f = new TForm(fsMDIChild);
  GetParam().style(*f);
  Parts p = MakeParts(*f);
  EXPECT_FALSE(f->Visible());  // nothing shows before Show
  ExpectShown(p, false);

  f->Show();
  Flush();
  EXPECT_TRUE(f->Visible());
  ExpectShown(p, true);

  // Hidden and shown again, with an explicitly hidden part that stays so.
  p.frame->hide();
  f->Hide();
  EXPECT_FALSE(p.button->isVisible());
  f->Show();
  Flush();
  EXPECT_TRUE(p.button->isVisible());
  EXPECT_TRUE(p.onPanel->isVisible());
  EXPECT_FALSE(p.frame->isVisible());
  delete f;
}

TEST_P(FormVisibility, PartsMadeOnAShownFormAppear) {
  auto* f = new TForm(fsMDIChild);
  GetParam().style(*f);
  f->Show();
  Flush();
  ASSERT_TRUE(f->Visible());
  Parts p = MakeParts(*f);
  // A control of ours is on screen at once; any other widget by the next
  // turn of the message loop.
  EXPECT_TRUE(p.button->isVisible());
  EXPECT_TRUE(p.onPanel->isVisible());
  Flush();
  ExpectShown(p, true);

  // A part hidden by its maker right away is left hidden.
  auto* hidden = new TButton(f, "later");
  hidden->SetVisible(false);
  auto* plain = new QFrame(f->Client());
  plain->hide();
  Flush();
  EXPECT_FALSE(hidden->isVisible());
  EXPECT_FALSE(plain->isVisible());
  delete f;
}

INSTANTIATE_TEST_SUITE_P(
    Styles, FormVisibility,
    ::testing::Values(Setup{"MdiChild", [](TForm&) {}},
                      Setup{"FramelessMdiChild", [](TForm& f) { f.SetBorderStyle(bsNone); }},
                      Setup{"MdiChildSized",
                            [](TForm& f) {
                              f.SetBorderStyle(bsNone);
                              f.SetClientSize(300, 170);
                              f.SetBounds(10, 10, 300, 200);
                            }},
                      Setup{"TopLevel", [](TForm& f) { f.SetFormStyle(fsNormal); }},
                      Setup{"StayOnTop", [](TForm& f) { f.SetFormStyle(fsStayOnTop); }},
                      Setup{"Dialog", [](TForm& f) {
                              f.SetFormStyle(fsNormal);
                              f.SetBorderStyle(bsDialog);
                            }}),
    [](const ::testing::TestParamInfo<Setup>& info) { return std::string(info.param.name); });

// A child form made before any main window exists, which joins one later.
TEST(FormVisibilityNoHost, ChildFormWithoutMainWindowStaysHiddenUntilShown) {
  auto* f = new TForm(fsMDIChild);
  auto* b = new TButton(f, "OK");
  EXPECT_FALSE(f->Visible());
  f->Show();
  EXPECT_TRUE(b->isVisible());
  delete f;
}

}  // namespace
