// A value whose assignment tells its owner, so that `label->Visible = false;` repaints the
// form the way the window code expects of a VCL property.
#pragma once

#include <utility>

namespace ui {

class ChangeSink {
 public:
  virtual void Changed() = 0;

 protected:
  ~ChangeSink() = default;
};

template <typename T>
class Property {
 public:
  Property(ChangeSink* owner, T initial) : owner_(owner), value_(std::move(initial)) {}
  Property(const Property&) = delete;
  Property& operator=(const Property& other) { return *this = other.value_; }
  Property& operator=(const T& value) {
    if (!(value_ == value)) {
      value_ = value;
      if (owner_) owner_->Changed();
    }
    return *this;
  }
  operator const T&() const { return value_; }
  const T& get() const { return value_; }
  // Templates, so that `Font.Color == 0xFFFFFF` needs no conversion and is not ambiguous.
  template <typename U>
  bool operator==(const U& value) const { return value_ == static_cast<T>(value); }
  template <typename U>
  bool operator!=(const U& value) const { return !(*this == value); }

 private:
  ChangeSink* owner_;
  T value_;
};

}  // namespace ui
