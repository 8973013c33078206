// A window that sets its bounds as it shows, for the desktop test: the main window's one button opens it modally,
// each time anew. With "activation" it places itself in its activation step on the screen's right half below the
// top fifth (as the object picker does), with "show" over the whole screen in its show step (as the list of
// variables does).
#include <QPushButton>
#include <cmath>
#include <string>

#include "platform/ui/application.h"
#include "platform/ui/desktop.h"
#include "platform/ui/form.h"

namespace {

class TPlacedAsItShows : public qx::TForm {
 public:
  explicit TPlacedAsItShows(bool inActivation) : inActivation_(inActivation) {
    SetCaption("Placed As It Shows");
    SetBounds(0, 0, 300, 400);
  }
  void DoShow() override {
    TForm::DoShow();
    if (!inActivation_) SetBounds(0, 0, qx::ScreenWidth(), qx::ScreenHeight());
  }
  void DoActivate() override {
    TForm::DoActivate();
    if (!inActivation_) return;
    const double w = qx::ScreenWidth(), h = qx::ScreenHeight();
    SetBounds(static_cast<int>(std::lround(w * 0.5)), static_cast<int>(std::lround(h * 0.2)),
              static_cast<int>(std::lround(w * 0.5)), static_cast<int>(std::lround(h * 0.8)));
  }

 private:
  bool inActivation_;
};

}  // namespace

int main(int argc, char** argv) {
  qx::TApplication app(argc, argv);
  const bool inActivation = argc < 2 || std::string(argv[1]) != "show";
  qx::TForm form;
  form.SetCaption("Bounds Probe");
  form.SetBounds(100, 100, 320, 200);
  auto* open = new QPushButton("Open", form.Client());
  open->setGeometry(0, 0, 400, 300);
  TPlacedAsItShows* placed = nullptr;
  QObject::connect(open, &QPushButton::clicked, [&] {
    if (!placed) placed = new TPlacedAsItShows(inActivation);
    placed->ShowModal();
  });
  app.SetMainForm(&form);
  const int rc = app.Run();
  delete placed;
  return rc;
}
