// A control array: controls of one kind under one name, addressed by index
// (VSEBtn(10), Check0(3)). Elements made with the form are its design-time
// elements; Load adds a copy of the lowest element (same container, size,
// position, font, colours and caption, hidden), Unload removes a loaded one.
//
// Errors are run-time errors as the forms expect them: 340 for an index
// without an element, 360 for loading an index twice, 362 for unloading a
// design-time element.
#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "platform/error.h"

namespace qxd {

namespace err {
constexpr long kNoSuchElement = 340;
constexpr long kAlreadyLoaded = 360;
constexpr long kDesignElement = 362;
}  // namespace err

// T is a control kind (a QWidget that is a Control) constructible from its parent.
template <typename T>
class ControlArray {
 public:
  explicit ControlArray(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const { return name_; }

  // A design-time element.
  T& Add(int index, QWidget* parent) {
    if (Exists(index)) throw RuntimeError(err::kAlreadyLoaded, "オブジェクトは既に読み込まれています。");
    auto* control = new T(parent);
    control->SetName(name_, index);
    elements_[index] = Element{control, true};
    return *control;
  }

  // A run-time copy of the lowest element.
  T& Load(int index) {
    if (Exists(index)) throw RuntimeError(err::kAlreadyLoaded, "オブジェクトは既に読み込まれています。");
    T& first = (*this)(LBound());
    auto* control = new T(first.parentWidget());
    control->SetName(name_, index);
    control->CopyDesign(first);
    elements_[index] = Element{control, false};
    return *control;
  }

  void Unload(int index) {
    T& control = (*this)(index);
    if (elements_[index].design)
      throw RuntimeError(err::kDesignElement, "デザイン時に作成したコントロールはアンロードできません。");
    elements_.erase(index);
    control.hide();
    control.deleteLater();
  }

  bool Exists(int index) const {
    auto it = elements_.find(index);
    return it != elements_.end() && it->second.control;
  }

  T& operator()(int index) const {
    auto it = elements_.find(index);
    if (it == elements_.end() || !it->second.control)
      throw RuntimeError(err::kNoSuchElement,
                         "コントロール配列の要素 '" + std::to_string(index) + "' は存在しません。");
    return *it->second.control;
  }

  // Lowest and highest index (340 when the array is empty).
  int LBound() const {
    for (auto& [index, e] : elements_)
      if (e.control) return index;
    throw RuntimeError(err::kNoSuchElement, "コントロール配列の要素 '0' は存在しません。");
  }
  int UBound() const {
    for (auto it = elements_.rbegin(); it != elements_.rend(); ++it)
      if (it->second.control) return it->first;
    throw RuntimeError(err::kNoSuchElement, "コントロール配列の要素 '0' は存在しません。");
  }
  int Count() const {
    int n = 0;
    for (auto& [index, e] : elements_) n += e.control ? 1 : 0;
    return n;
  }

  // The elements in index order (the order of the array's collection).
  std::vector<T*> Elements() const {
    std::vector<T*> all;
    for (auto& [index, e] : elements_)
      if (e.control) all.push_back(e.control.data());
    return all;
  }

 private:
  struct Element {
    QPointer<T> control;
    bool design = false;
  };
  std::string name_;
  std::map<int, Element> elements_;
};

}  // namespace qxd
