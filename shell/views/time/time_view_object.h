#pragma once
// The time view with its windows: TGraphObjectX (shell/views/time/time_view.h) plus the time
// graph, the data grid and the one-period table, opened by SetSize, set up
// by Setup and driven by Update, ObsUpdate and DateUpdate while the model
// computes.

#include <QPointer>

#include "shell/views/time/time_view.h"

namespace qx::shell {

class TTgf1Form;
class TTgf2Form;
class TTgf3Form;
class TViewForm;

class TGraphObject : public TGraphObjectX {
 public:
  TGraphObject();
  ~TGraphObject() override;

  QPointer<TTgf1Form> Form1;
  QPointer<TTgf2Form> Form2;
  QPointer<TTgf3Form> Form3;

  void SetSize(double left, double top, double right, double bottom) override;
  void GetSize(double& left, double& top, double& right, double& bottom) override;
  void CloseForms() override;
  void Specify() override;
  void BigDot() override { Update(); }
  void Update() override;
  void DateUpdate() override;
  void ObsUpdate(std::int32_t period) override;
  void BringForward() override;
  void FreeMemory() override;

  // The window of the subtype, nullptr when it is not open.
  TViewForm* Window() const;

 protected:
  void SetupWindow() override;
};

// Makes TGraphObject the class of time views in the object factory, so that
// views read from model files and made by the user get their windows.
void RegisterTimeViewWindows();

}  // namespace qx::shell
