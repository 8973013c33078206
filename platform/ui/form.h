#pragma once
// Forms: the program's windows.  A form is a top-level window, a child
// window inside the main window's MDI area, or a stay-on-top tool window; it
// may have no frame at all.  Controls go on Client(), below the menu bar.

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "platform/ui/application.h"
#include "platform/ui/canvas.h"
#include "platform/ui/message_boxes.h"
#include "platform/ui/window_messages.h"


class QMenuBar;
class QVBoxLayout;
class QEventLoop;

namespace qx {

class TMainForm;
class TMainMenu;

// A control that may answer Return or Escape for the form it sits on (a
// default or cancel button).  The form offers those keys, when no control
// used them, to each such control in child order until one takes it.
class TDialogKeyControl {
 public:
  virtual ~TDialogKeyControl() = default;
  // key is Qt::Key_Return or Qt::Key_Escape; true when the control used it.
  virtual bool DialogKey(int key) = 0;
};

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

class TForm : public QWidget {
 public:
  explicit TForm(TFormStyle style = fsNormal);
  ~TForm() override;

  std::string Caption() const;
  void SetCaption(const std::string& caption);

  // Bounds of the window with its frame: screen pixels for a top-level
  // window, MDI-area pixels for a child of the main window.
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
  void SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
  void SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
  void SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }
  // The area for controls (below the menu bar).
  int ClientWidth() const;
  int ClientHeight() const;
  void SetClientSize(int width, int height);
  QWidget* Client() const { return client_; }
  // Screen position of the client area's top left corner.
  TPoint ClientOrigin() const;

  TFormStyle FormStyle() const { return style_; }
  void SetFormStyle(TFormStyle style);
  TFormBorderStyle BorderStyle() const { return border_; }
  void SetBorderStyle(TFormBorderStyle border);
  TWindowState WindowState() const;
  void SetWindowState(TWindowState state);
  TColor Color() const { return color_; }
  void SetColor(TColor c);

  // The window that carries the frame (the MDI sub-window of a child form).
  QWidget* Frame() const;
  QMdiSubWindow* SubWindow() const { return subGuard_ ? sub_ : nullptr; }

  void Show();
  void Hide();
  bool Visible() const;
  // Asks to close: OnCloseQuery, then OnClose with the default action (hide;
  // minimise for an MDI child), then the action.  Closing the application's
  // main form ends the program.
  void Close();
  void BringToFront();
  // Frees the form later, from the message loop.
  void Release();

  // Modal use.  ShowModal goes through the interaction service (scripted in
  // tests); ExecModal is the real loop it runs.  A non-zero modal result
  // ends the loop; closing the form gives mrCancel.
  int ShowModal();
  int ExecModal();
  int ModalResult() const { return modalResult_; }
  void SetModalResult(int result);
  bool InModal() const { return loop_ != nullptr; }

  void SetMenu(TMainMenu* menu);

  // With key preview on, the form's key handlers see the keys of its
  // controls first.
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool on);

  // Message handle of the window (created on first use).
  THandle Handle();
  // Handles a message sent or posted to Handle(); calls OnMessage.
  virtual std::intptr_t WndProc(unsigned msg, std::intptr_t wParam, std::intptr_t lParam);

  // Hooks.  The virtual Do* methods call the std::function members; a form
  // class may override either.
  std::function<void()> OnCreate;
  std::function<void()> OnShow;
  std::function<void()> OnHide;
  std::function<void()> OnActivate;
  std::function<void()> OnDeactivate;
  std::function<void(bool& canClose)> OnCloseQuery;
  std::function<void(TCloseAction& action)> OnClose;
  std::function<void()> OnResize;
  std::function<void()> OnMove;
  // Keys are Qt key codes; a handler that sets the key to 0 consumes it.
  std::function<void(int& key, Qt::KeyboardModifiers shift)> OnKeyDown;
  std::function<void(int& key, Qt::KeyboardModifiers shift)> OnKeyUp;
  std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> OnMouseDown;
  std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> OnMouseUp;
  std::function<void(Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y)> OnMouseMove;
  TMessageHandler OnMessage;

  virtual void DoCreate();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoActivate();
  virtual void DoDeactivate();
  virtual bool DoCloseQuery();
  virtual void DoClose(TCloseAction& action);
  virtual void DoResize();

 protected:
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;
  void closeEvent(QCloseEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void moveEvent(QMoveEvent*) override;
  void changeEvent(QEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void keyReleaseEvent(QKeyEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  friend class TMainForm;
  void ApplyStyle();
  Qt::WindowFlags TopLevelFlags() const;
  TMainForm* Host() const;
  QMargins FrameMargins() const;

  TFormStyle style_;
  TFormBorderStyle border_ = bsSizeable;
  TColor color_ = clBtnFace;
  QVBoxLayout* layout_ = nullptr;
  QWidget* client_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  // The frame of a child form; the guard tells whether it still exists.
  QMdiSubWindow* sub_ = nullptr;
  QPointer<QObject> subGuard_;
  THandle handle_ = 0;
  int modalResult_ = mrNone;
  QEventLoop* loop_ = nullptr;
  bool closing_ = false;
  bool keyPreview_ = false;
};

// The main window: its client area is the MDI area that holds the child
// forms.
class TMainForm : public TForm {
 public:
  TMainForm();
  ~TMainForm() override;

  // The main form that MDI children join (the most recent one alive).
  static TMainForm* Current();

  QMdiArea* MdiArea() const { return area_; }
  // Children in stacking order, the front one first.
  int MDIChildCount() const;
  TForm* MDIChildren(int index) const;
  TForm* ActiveMDIChild() const;
  void Cascade();
  void Tile();
  // Screen position and size of the MDI area (where child forms live).
  TPoint MdiOrigin() const;
  int MdiWidth() const;
  int MdiHeight() const;

 private:
  friend class TForm;
  QMdiArea* area_;
};

// Creates a form and runs its creation hook.
template <class F, class... Args>
F* CreateForm(Args&&... args) {
  F* f = new F(std::forward<Args>(args)...);
  f->DoCreate();
  return f;
}

// A form held globally and created on first use; the application owns it.
// If the form frees itself (close with caFree) the next Get creates it again.
template <class F>
class TGlobalForm {
 public:
  F* Get() {
    if (!form_) {
      form_ = CreateForm<F>();
      if (TApplication* app = TApplication::Instance()) app->Own(form_);
    }
    return form_;
  }
  F* operator->() { return Get(); }
  bool Exists() const { return !form_.isNull(); }
  F* IfExists() const { return form_.data(); }
  void Free() {
    delete form_.data();
    form_ = nullptr;
  }

 private:
  QPointer<F> form_;
};

}  // namespace qx
