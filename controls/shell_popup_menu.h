#pragma once
// The popup that shows a shell context menu: its items come from the verb
// menu (TShellMenuItem, each item's Tag is its command id), the Send To
// submenu lists the Send To entries drawn with their icons and answers typed
// first letters, the highlighted shell command's help text goes to
// OnPopupHint, and Track waits for the user's choice and answers its id.

#include <QPoint>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "controls/shell_context_menu.h"
#include "platform/ui/list_view.h"
#include "platform/ui/menus.h"

namespace qx {

class TShellPopupMenu : public TPopupMenu, private TMenuHooks {
 public:
  explicit TShellPopupMenu(QObject* owner = nullptr);
  ~TShellPopupMenu() override;

  // Builds the items; the Send To placeholder is replaced by the entries
  // (ids 1, 2, ...). Context (not owned) gives the shell commands' help
  // texts; FirstId is the id of its offset 0.
  void Load(const std::vector<TShellMenuItem>& items, const TFsContextMenu* context = nullptr, int firstId = 1000);
  // Shows the menu at a screen point and waits: the chosen command id, 0
  // when the menu was closed without a choice.
  int Track(QPoint screen);
  // The item of a command id, or nullptr.
  TMenuItem* ItemOfId(int id) const;

  // The help text of a shell command under the pointer; empty for other items.
  std::function<void(const std::string&)> OnPopupHint;
  // Icons of the Send To entries (the system image list by default).
  const TImageList* SendToImages = nullptr;

 private:
  bool DrawsPopup(TMenuItem& parent) override;
  void MeasureItem(TMenuItem& item, int& width, int& height) override;
  void DrawItem(TMenuItem& item, TCanvas& canvas, const TRect& extent, const TRect& rect, bool selected) override;
  TMenuCharAnswer MenuChar(TMenuItem& parent, char ch, int highlighted) override;
  void AddItems(TMenuItem* parent, const std::vector<TShellMenuItem>& items);
  void Hovered(TMenuItem* item);

  const TFsContextMenu* context_ = nullptr;
  int firstId_ = 1000;
  TMenuItem* sendTo_ = nullptr;
  std::vector<TSendToEntry> entries_;
};

// The system image lists (0 small 16 x 16, 1 large 32 x 32): the theme
// icons of ShellIconNames, by image index, filled up to the names known so
// far each time they are asked for.
const TImageList& GetSystemImageList(int size);
// The link overlay (a small arrow) drawn over shortcut items, made once:
// size 0 the small one (16 x 16), anything else the large one (32 x 32).
const QImage& LinkOverlayImage(int size);

}  // namespace qx
