#include "skin/button_menu_list.h"

#include <QPointer>

#include "platform/ui/application.h"
#include "platform/ui/qt_text.h"

namespace qx::skin {

namespace {
TMenuRunner g_runner;
int g_open = 0;
}  // namespace

TMenuRunner SetMenuRunner(TMenuRunner runner) {
  auto old = std::move(g_runner);
  g_runner = std::move(runner);
  return old;
}

int OpenDropDowns() { return g_open; }

QAction* DropDownMenu(QMenu* menu, QPoint at) {
  if (!menu) return nullptr;
  QPointer<QMenu> guard(menu);
  // The item under the pointer tells its hint; an item without one, or none,
  // clears it, and so does the menu as it closes, chosen from or not.
  const auto hover = QObject::connect(menu, &QMenu::hovered, menu,
                                      [](QAction* a) { SetApplicationHint(a ? FromQ(a->statusTip()) : std::string()); });
  const auto closing = QObject::connect(menu, &QMenu::aboutToHide, menu, [] { SetApplicationHint({}); });
  QAction* chosen = nullptr;
  ++g_open;
  if (g_runner) {
    chosen = g_runner(menu, at);
    // The runner only chooses; the command runs here, as after exec.
    if (chosen && guard) chosen->trigger();
  } else {
    chosen = menu->exec(at);  // triggers the chosen item itself
  }
  --g_open;
  if (guard) {
    QObject::disconnect(hover);
    QObject::disconnect(closing);
  }
  return chosen;
}

}  // namespace qx::skin
