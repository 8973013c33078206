// The credits panel on a shown form, stepped by the timers' manual clock.
#include "controls/credits_panel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "platform/ui/form.h"

namespace qx {
namespace {

class CreditsPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    TTimer::SetManualTicking(true);
    form_ = new TForm;
    form_->SetClientSize(300, 200);
    marquee_ = new TMarquee(form_);
    marquee_->SetBounds(10, 10, 160, 75);
    marquee_->SetColor(clBlack);
    TFont font;
    font.Name = "Arial";
    font.SetSize(10);
    font.Color = clWhite;
    marquee_->SetFont(font);
    marquee_->OnDone = [this](TMarquee* sender) {
      EXPECT_EQ(sender, marquee_);
      ++done_;
    };
    form_->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_));
  }
  void TearDown() override {
    delete form_;
    TTimer::SetManualTicking(false);
  }
  // Advances the marquee one step at a time until OnDone; the number of steps.
  int TicksToDone(int limit) {
    for (int i = 1; i <= limit; ++i) {
      TTimer::AdvanceTimers(kMarqueeStepInterval);
      if (done_ > 0) return i;
    }
    return -1;
  }
  // Light pixels (the white text) on the marquee's face, inside its bevel.
  int TextPixels() {
    QApplication::processEvents();
    const QImage face = marquee_->grab().toImage();
    int n = 0;
    for (int y = 4; y < face.height() - 4; ++y)
      for (int x = 4; x < face.width() - 4; ++x)
        if (qGray(face.pixel(x, y)) > 160) ++n;
    return n;
  }

  TForm* form_ = nullptr;
  TMarquee* marquee_ = nullptr;
  int done_ = 0;
};

TEST_F(CreditsPanel, ScrollsUpThroughItsFaceAndFiresOnDoneOnce) {
  marquee_->SetItems({"Quorlix", "", "Thanks"});
  marquee_->Activate();
  ASSERT_TRUE(marquee_->Active());
  const int lh = marquee_->LineHeight();
  ASSERT_GT(lh, 0);
  EXPECT_EQ(marquee_->ImageHeight(), 3 * lh + 2 * 75);
  EXPECT_EQ(TextPixels(), 0) << "the text starts below the face";
  // Half the face and a line on, the first line shows.
  TTimer::AdvanceTimers(kMarqueeStepInterval * (75 / 2 + lh));
  EXPECT_GT(TextPixels(), 10);
  // The last line leaves at the top one client height after it came in:
  // OnDone at the step after position 75 + 3 lines.
  const int steps = 75 / 2 + lh + TicksToDone(1000);
  EXPECT_EQ(steps, 75 + 3 * lh + 1);
  EXPECT_FALSE(marquee_->Active());
  EXPECT_EQ(TextPixels(), 0) << "inactive, it paints as a plain panel";
  TTimer::AdvanceTimers(100);
  EXPECT_EQ(done_, 1);
}

// One pixel at a time, at a pace a reader follows: a timer step of at least
// 15 ms, as the window timers the credits were paced for deliver.
TEST_F(CreditsPanel, StepsAtAReadablePace) {
  marquee_->SetItems({"Quorlix"});
  marquee_->Activate();
  EXPECT_GE(marquee_->Timer()->Interval(), 15);
  const int start = marquee_->Position();
  TTimer::AdvanceTimers(marquee_->Timer()->Interval() * 10);
  EXPECT_EQ(marquee_->Position(), start + 10);
}

TEST_F(CreditsPanel, ScrollsDownFromTheFootOfItsPicture) {
  marquee_->ScrollDown = true;
  marquee_->Justify = tjLeft;
  marquee_->SetItems({"one", "two"});
  marquee_->Activate();
  const int lh = marquee_->LineHeight();
  EXPECT_EQ(marquee_->Position(), 2 * lh + 75);
  EXPECT_EQ(TicksToDone(1000), 2 * lh + 75 + 1);
  EXPECT_EQ(marquee_->Position(), 0);
}

// Sized while it scrolls (its window follows the screen), the panel shows
// what a panel made at the new size shows at the same point of its credits:
// the lines drawn for the new width, reaching down to the new foot, each as
// far from the top of the face as it stood, inside the panel's frame; and
// they take as many steps to pass as they had left.
TEST_F(CreditsPanel, SizedWhileItScrollsItIsLaidOutForItsNewSize) {
  const struct {
    const char* what;
    QSize to;
    bool down;
  } cases[] = {
      {"wider and taller", {260, 150}, false},
      {"narrower and lower", {110, 50}, false},
      {"taller, scrolling down", {200, 140}, true},
      {"lower, scrolling down", {160, 60}, true},
  };
  const std::vector<std::string> lines{"Quorlix", "Models of the economy", "", "Thanks", "to all"};
  // A panel as the fixture's, of a size.
  const auto like = [this](TMarquee& m, const QSize& size) {
    m.SetBounds(10, 10, size.width(), size.height());
    m.SetBevelOuter(bvLowered);
    m.setPalette(marquee_->palette());
    m.setAutoFillBackground(true);
    m.setFont(marquee_->font());
    m.show();
  };
  marquee_->SetBevelOuter(bvLowered);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    marquee_->Deactivate();
    done_ = 0;
    marquee_->SetBounds(10, 10, 160, 75);
    marquee_->ScrollDown = c.down;
    marquee_->SetItems(lines);
    marquee_->Activate();
    // Some lines on the face.
    TTimer::AdvanceTimers(std::int64_t{kMarqueeStepInterval} * (75 / 2 + marquee_->LineHeight()));
    ASSERT_GT(TextPixels(), 10);
    const int before = marquee_->Position();
    marquee_->SetBounds(10, 10, c.to.width(), c.to.height());
    QApplication::processEvents();
    ASSERT_TRUE(marquee_->Active());
    EXPECT_EQ(marquee_->Position(), before + c.to.height() - 75) << "the lines moved up or down the face";
    // One made at the new size, scrolled to the same point of its credits
    // (the sized one held meanwhile).
    TMarquee fresh(form_);
    like(fresh, c.to);
    fresh.ScrollDown = c.down;
    fresh.SetItems(lines);
    fresh.Activate();
    marquee_->Timer()->SetEnabled(false);
    for (int i = 0; i < 1000 && fresh.Active() && fresh.Position() != marquee_->Position(); ++i)
      TTimer::AdvanceTimers(kMarqueeStepInterval);
    marquee_->Timer()->SetEnabled(true);
    ASSERT_EQ(fresh.Position(), marquee_->Position());
    QApplication::processEvents();
    EXPECT_TRUE(marquee_->grab().toImage() == fresh.grab().toImage()) << "not what a panel made at this size shows";
    // Its frame as a stopped panel of that size shows it.
    TMarquee still(form_);
    like(still, c.to);
    const QImage face = marquee_->grab().toImage(), frame = still.grab().toImage();
    int differ = 0;
    const int right = face.width() - 1, bottom = face.height() - 1;
    for (int x = 0; x <= right; ++x)
      differ += (face.pixel(x, 0) != frame.pixel(x, 0)) + (face.pixel(x, bottom) != frame.pixel(x, bottom));
    for (int y = 0; y <= bottom; ++y)
      differ += (face.pixel(0, y) != frame.pixel(0, y)) + (face.pixel(right, y) != frame.pixel(right, y));
    EXPECT_EQ(differ, 0) << "the frame is not drawn round the scrolling lines";
    // As many steps left as the one made at this size.
    int steps = 0;
    for (; fresh.Active() && marquee_->Active() && steps < 10000; ++steps) TTimer::AdvanceTimers(kMarqueeStepInterval);
    EXPECT_FALSE(fresh.Active()) << "it ended " << steps << " steps after it was sized, before the other";
    EXPECT_FALSE(marquee_->Active()) << "it scrolled on after the other's credits had passed";
    EXPECT_EQ(done_, 1);
  }
}

TEST_F(CreditsPanel, WithoutLinesNothingStarts) {
  marquee_->Activate();
  EXPECT_FALSE(marquee_->Active());
  marquee_->Deactivate();
  TTimer::AdvanceTimers(100);
  EXPECT_EQ(done_, 0);
  delete marquee_;
  EXPECT_EQ(done_, 0);
}

TEST_F(CreditsPanel, FreedWhileActiveFiresOnDoneOnce) {
  marquee_->SetItems({"credits"});
  marquee_->Activate();
  TTimer::AdvanceTimers(50);
  delete marquee_;
  EXPECT_EQ(done_, 1);
  TTimer::AdvanceTimers(100);
  EXPECT_EQ(done_, 1);
}

TEST_F(CreditsPanel, AHandlerThatFreesTheMarqueeStopsItOnce) {
  marquee_->SetItems({"credits"});
  marquee_->Activate();
  marquee_->OnDone = [this](TMarquee* sender) {
    ++done_;
    delete sender;
  };
  marquee_->Deactivate();
  EXPECT_EQ(done_, 1);
}

// A picture that cannot be drawn leaves the marquee stopped, not half running.
class BrokenMarquee : public TMarquee {
 public:
  using TMarquee::TMarquee;

 protected:
  void BuildImage() override { throw EMarqueeError(kMarqueeErrorMessage); }
};

TEST_F(CreditsPanel, AFailedPictureLeavesItInactive) {
  auto* broken = new BrokenMarquee(form_);
  int done = 0;
  broken->OnDone = [&done](TMarquee*) { ++done; };
  broken->SetItems({"x"});
  EXPECT_THROW(broken->Activate(), EMarqueeError);
  EXPECT_FALSE(broken->Active());
  EXPECT_FALSE(broken->Timer()->Enabled());
  delete broken;
  EXPECT_EQ(done, 0);
}

}  // namespace
}  // namespace qx
