#pragma once
// Dropping a popup menu down from a skinned button: the menu runs modally at
// a screen point; the chosen item's command runs after the menu has closed,
// so that a command may itself drop another menu.  Moving through the items
// shows each item's hint (its status tip) as the application's hint.

#include <QMenu>
#include <QPoint>
#include <functional>

namespace qx::skin {

// Shows the menu at the point until it closes; answers the chosen item or
// nullptr.  Tests replace the runner; nullptr restores QMenu::exec.
using TMenuRunner = std::function<QAction*(QMenu* menu, QPoint at)>;
TMenuRunner SetMenuRunner(TMenuRunner runner);

// Drops the menu at `at` (screen pixels, taken as given) and runs the chosen
// item.  Answers the item or nullptr.
QAction* DropDownMenu(QMenu* menu, QPoint at);

// How many drop-downs are open now (nested ones count).
int OpenDropDowns();

}  // namespace qx::skin
