// Windowless controls and the containers that hold them. A control paints itself on the
// form's back buffer in its own coordinates; the form finds it by hit-testing and hands it
// the mouse (enter, leave, down, up, click).
#pragma once

#include <string>
#include <vector>

#include "ui/Canvas.h"
#include "ui/Graphics.h"
#include "ui/Property.h"
#include "ui/Types.h"

namespace ui {

class TControl;
class TForm;

// Holds child controls in z-order (first painted first) and deletes them.
class TContainer {
 public:
  virtual ~TContainer();
  const std::vector<TControl*>& Controls() const { return controls_; }
  virtual TForm* OwnerForm() = 0;
  // Where the children's point 0, 0 lies in form client coordinates.
  virtual POINT ClientOrigin() = 0;
  // The part of the form where the children may paint and be hit, in form coordinates.
  virtual RECT ClientClip() = 0;
  // This container and all that hold it are visible.
  virtual bool ChildrenShowing() = 0;
  virtual TControl* AsControl() { return nullptr; }
  TControl* FindControl(const std::string& name);  // searches nested containers too

 protected:
  void DeleteControls();

 private:
  friend class TControl;
  std::vector<TControl*> controls_;
  bool destroying_ = false;
};

class TControl : public TObject, public ChangeSink {
 public:
  explicit TControl(TContainer* parent);
  ~TControl() override;
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;

  std::string Name;
  Property<int> Left{this, 0};
  Property<int> Top{this, 0};
  Property<int> Width{this, 0};
  Property<int> Height{this, 0};
  Property<bool> Visible{this, true};
  Property<bool> Enabled{this, true};
  Property<std::string> Caption{this, ""};
  TFont Font{this};
  Property<TColor> Color{this, theme::Background};
  Property<bool> Transparent{this, false};
  Property<bool> AutoSize{this, false};
  Property<bool> WordWrap{this, false};
  Property<TAlignment> Alignment{this, taLeftJustify};
  std::string Hint;
  // Reached with Tab / Shift+Tab and the arrow keys; Enter and Space then act as a click.
  bool TabStop = false;
  // What screen readers are told: the name (empty: the caption of AccessibleLabel, a label
  // drawn over a click area, or else the own caption), the role (an oleacc ROLE_SYSTEM_
  // value; 0: a push button) and, for a switch, whether it is on.
  std::string AccessibleName;
  const TControl* AccessibleLabel = nullptr;
  int AccessibleRole = 0;
  bool AccessibleChecked = false;
  int Tag = 0;
  TCursor Cursor = crDefault;

  TNotifyEvent OnClick, OnMouseEnter, OnMouseLeave;
  std::function<void(TObject* sender, int x, int y)> OnMouseDown, OnMouseUp;

  TContainer* Parent() const { return parent_; }
  TForm* Form() const;
  void SetBounds(int left, int top, int width, int height);
  RECT BoundsRect() const;            // in the parent's coordinates
  POINT FormPosition() const;         // top-left corner in form client coordinates
  bool Showing() const;               // visible and every container above it too
  bool MouseInControl() const { return mouseInside_; }
  bool IsPressed() const { return pressed_; }
  void BringToFront();
  void SendToBack();
  void Invalidate();
  void Changed() override;

  // Called by the form.
  virtual void Paint(TCanvas& canvas) {}
  virtual bool Windowed() const { return false; }
  virtual TContainer* AsContainer() { return nullptr; }
  virtual void MouseEnter();
  virtual void MouseLeave();
  virtual void MouseDown(int x, int y);
  virtual void MouseUp(int x, int y);
  virtual void Click();
  virtual bool MouseWheel(int delta) { return false; }  // true when used
  // The mouse moved over the control, in its own coordinates.
  virtual void MouseMove(int x, int y) {}
  // A key while the control has the focus, before the form walks the focus with it; true
  // when used.
  virtual bool KeyDown(WPARAM key) { return false; }
  // What screen readers are told as the control's value (empty: none).
  virtual std::string AccessibleValue() const { return ""; }
  // The form's DPI changed: what the control measured or made in pixels is out of date.
  virtual void ScaleChanged() {}

 protected:
  // Fills the control with Color unless it is transparent.
  void PaintBackground(TCanvas& canvas);

 private:
  TContainer* parent_;
  bool mouseInside_ = false;
  bool pressed_ = false;
};

}  // namespace ui
