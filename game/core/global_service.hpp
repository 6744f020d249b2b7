#pragma once
// How the global services (settings stores, debug bridge, battle setup) are
// reached: each holds a ServiceSlot for itself, so `T::instance()` answers the
// one made last and still alive, nullptr before start-up made one. Start-up
// makes each as a node under the tree's root, in any order; tests make fresh
// ones of their own.
namespace game {

template <typename T>
class ServiceSlot {
 public:
  explicit ServiceSlot(T* self) : self_(self) { current() = self; }
  ~ServiceSlot() {
    if (current() == self_) current() = nullptr;
  }
  ServiceSlot(const ServiceSlot&) = delete;
  ServiceSlot& operator=(const ServiceSlot&) = delete;

  static T* get() { return current(); }

 private:
  static T*& current() {
    static T* instance = nullptr;
    return instance;
  }
  T* self_;
};

}  // namespace game
