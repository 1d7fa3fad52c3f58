#include "ui/Accessible.h"

#include <oleacc.h>

#include <string>
#include <vector>

#include "ui/Dpi.h"
#include "ui/Form.h"
#include "ui/Utf8.h"

namespace ui {

namespace {

// The form's windowless controls that take focus, in tab order: the children 1 to n of its
// client, asked afresh on every call (pages change what is shown).
std::vector<TControl*> WindowlessChildren(TForm& form) {
  std::vector<TControl*> windowless;
  for (TControl* control : form.TabOrder())
    if (!control->Windowed()) windowless.push_back(control);
  return windowless;
}

// The client of the form as an accessible object: child 0 is the client itself, children 1
// to n the windowless controls of the form's tab order, asked afresh on every call (pages
// change what is shown). Windowed controls answer for themselves through their own windows.
class ClientAccessible final : public IAccessible {
 public:
  explicit ClientAccessible(TForm& form) : form_(form) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (!object) return E_POINTER;
    if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&references_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }

  // IDispatch: not offered (screen readers use the IAccessible methods directly).
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                   EXCEPINFO*, UINT*) override {
    return E_NOTIMPL;
  }

  // IAccessible
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override {
    if (!parent) return E_POINTER;
    *parent = nullptr;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override {
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(Children().size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** child) override {
    if (!child) return E_POINTER;
    *child = nullptr;
    return S_FALSE;  // the children are simple elements of this object
  }
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (!name) return E_POINTER;
    *name = nullptr;
    std::string text;
    if (IsSelf(child)) {
      wchar_t caption[256] = {};
      GetWindowTextW(form_.Handle(), caption, 256);
      *name = SysAllocString(caption);
      return *name ? S_OK : E_OUTOFMEMORY;
    } else if (TControl* control = Child(child)) {
      text = !control->AccessibleName.empty() ? control->AccessibleName
             : control->AccessibleLabel        ? control->AccessibleLabel->Caption.get()
                                               : control->Caption.get();
    } else {
      return E_INVALIDARG;
    }
    *name = SysAllocString(Utf16(text).c_str());
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
    TControl* control = Child(child);
    if (!control || !value || control->AccessibleValue().empty()) return NoText(child, value);
    *value = SysAllocString(Utf16(control->AccessibleValue()).c_str());
    return *value ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    return NoText(child, text);
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    if (!role) return E_POINTER;
    VariantInitLocal(role);
    role->vt = VT_I4;
    if (IsSelf(child)) {
      role->lVal = ROLE_SYSTEM_CLIENT;
    } else if (TControl* control = Child(child)) {
      role->lVal = control->AccessibleRole ? control->AccessibleRole : ROLE_SYSTEM_PUSHBUTTON;
    } else {
      role->vt = VT_EMPTY;
      return E_INVALIDARG;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    if (!state) return E_POINTER;
    VariantInitLocal(state);
    state->vt = VT_I4;
    state->lVal = 0;
    if (IsSelf(child)) {
      state->lVal = STATE_SYSTEM_FOCUSABLE;
      return S_OK;
    }
    TControl* control = Child(child);
    if (!control) {
      state->vt = VT_EMPTY;
      return E_INVALIDARG;
    }
    state->lVal = STATE_SYSTEM_FOCUSABLE;
    if (form_.FocusedControl() == control) state->lVal |= STATE_SYSTEM_FOCUSED;
    if (control->AccessibleChecked) state->lVal |= STATE_SYSTEM_CHECKED;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
    return NoText(child, help);
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, LONG* topic) override {
    if (file) *file = nullptr;
    if (topic) *topic = 0;
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return NoText(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override {
    if (!focus) return E_POINTER;
    VariantInitLocal(focus);
    const std::vector<TControl*> children = Children();
    for (size_t i = 0; i < children.size(); ++i) {
      if (children[i] == form_.FocusedControl()) {
        focus->vt = VT_I4;
        focus->lVal = static_cast<LONG>(i + 1);
        return S_OK;
      }
    }
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
    if (selection) VariantInitLocal(selection);
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    if (!action) return E_POINTER;
    *action = nullptr;
    if (!Child(child)) return S_FALSE;
    *action = SysAllocString(L"Press");
    return *action ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override {
    TControl* control = Child(child);
    if (!control || !(flags & SELFLAG_TAKEFOCUS)) return E_INVALIDARG;
    form_.FocusControl(control);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                        VARIANT child) override {
    if (!left || !top || !width || !height) return E_POINTER;
    POINT at = {0, 0};
    SIZE size = {form_.ClientWidth(), form_.ClientHeight()};
    if (TControl* control = Child(child)) {
      at = control->FormPosition();
      size = {control->Width, control->Height};
    } else if (!IsSelf(child)) {
      return E_INVALIDARG;
    }
    at = {form_.Scaled(at.x), form_.Scaled(at.y)};
    ClientToScreen(form_.Handle(), &at);
    *left = at.x, *top = at.y, *width = form_.Scaled(size.cx), *height = form_.Scaled(size.cy);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG, VARIANT, VARIANT* end) override {
    if (end) VariantInitLocal(end);
    return S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override {
    if (!child) return E_POINTER;
    VariantInitLocal(child);
    POINT at = {x, y};
    ScreenToClient(form_.Handle(), &at);
    at = {ScaleFromDpi(at.x, form_.Dpi()), ScaleFromDpi(at.y, form_.Dpi())};
    const std::vector<TControl*> children = Children();
    for (size_t i = 0; i < children.size(); ++i) {
      const POINT corner = children[i]->FormPosition();
      const RECT area = {corner.x, corner.y, corner.x + children[i]->Width,
                         corner.y + children[i]->Height};
      if (PtInRect(&area, at)) {
        child->vt = VT_I4;
        child->lVal = static_cast<LONG>(i + 1);
        return S_OK;
      }
    }
    child->vt = VT_I4;
    child->lVal = CHILDID_SELF;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    TControl* control = Child(child);
    if (!control) return E_INVALIDARG;
    control->Click();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

 private:
  static void VariantInitLocal(VARIANT* v) {  // VariantInit without oleaut32's import
    ZeroMemory(v, sizeof(*v));
    v->vt = VT_EMPTY;
  }
  static bool IsSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
  }
  std::vector<TControl*> Children() { return WindowlessChildren(form_); }
  TControl* Child(const VARIANT& child) {
    if (child.vt != VT_I4 || child.lVal < 1) return nullptr;
    const std::vector<TControl*> children = Children();
    return static_cast<size_t>(child.lVal) <= children.size() ? children[child.lVal - 1] : nullptr;
  }
  HRESULT NoText(const VARIANT& child, BSTR* text) {
    if (!text) return E_POINTER;
    *text = nullptr;
    return IsSelf(child) || Child(child) ? S_FALSE : E_INVALIDARG;
  }

  TForm& form_;
  LONG references_ = 1;
};

}  // namespace

LRESULT AccessibleClientResult(TForm& form, WPARAM wParam) {
  auto* client = new ClientAccessible(form);
  const LRESULT result = LresultFromObject(__uuidof(IAccessible), wParam, client);
  client->Release();  // the result holds its own reference
  return result;
}

void NotifyValueChanged(TControl& control) {
  TForm* form = control.Form();
  if (!form || !form->Handle()) return;
  const std::vector<TControl*> children = WindowlessChildren(*form);
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i] == &control)
      NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, form->Handle(), OBJID_CLIENT,
                     static_cast<LONG>(i + 1));
}

}  // namespace ui
