// A decorated window for the desktop test: each click on its one button
// turns the decorator's task-bar option over, so that the test can read the
// window's state as the window system keeps it.
#include <QPushButton>

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "skin/form_decorator.h"

int main(int argc, char** argv) {
  qx::TApplication app(argc, argv);
  qx::TForm form;
  auto* ox = new qx::skin::ToxForm(&form);
  qx::skin::ApplyFormDecoratorSettings(*ox, "Task Bar Probe", 0, {});
  ox->Loaded();
  form.SetBounds(200, 200, 320, 200);
  auto* toggle = new QPushButton("Task bar", form.Client());
  toggle->setGeometry(0, 0, 400, 300);
  QObject::connect(toggle, &QPushButton::clicked,
                   [ox] { ox->SetOptions(ox->Options() ^ qx::skin::OptionBit(qx::skin::oxfShowInTaskbar)); });
  app.SetMainForm(&form);
  return app.Run();
}
