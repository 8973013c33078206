// The controls harness program: shows every 3-D control and the colour-rule
// memo.  With "--grab <file.png>" it draws the window offscreen into a
// picture and ends.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QString>
#include <QTimer>

#include "platform/ui/application.h"
#include "tests/harness/controls_harness_window.h"

int main(int argc, char** argv) {
  QString grab;
  for (int i = 1; i + 1 < argc; ++i)
    if (QString(argv[i]) == "--grab") grab = argv[i + 1];
  if (!grab.isEmpty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  qx::TApplication app(argc, argv);
  qx::TControlsHarness h = qx::CreateControlsHarness();
  h.Form->Show();
  if (!grab.isEmpty()) {
    QApplication::processEvents();
    QDir().mkpath(QFileInfo(grab).absolutePath());
    const bool ok = h.Form->grab().save(grab);
    delete h.Form;
    return ok ? 0 : 1;
  }
  const int rc = QApplication::exec();
  delete h.Form;
  return rc;
}
