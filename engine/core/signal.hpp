#pragma once
// Synchronous signals. emit() walks a snapshot, so listeners may connect,
// disconnect, free nodes or emit again. A connection bound to a receiver is
// skipped and dropped once that receiver is destroyed.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/object.hpp"

namespace engine {

using ConnectionId = std::uint64_t;

namespace detail {
inline ConnectionId next_connection_id() {
  static ConnectionId next = 1;
  return next++;
}
}  // namespace detail

template <typename... Args>
class Signal {
 public:
  using Fn = std::function<void(Args...)>;

  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  // `receiver` (optional) ties the connection to an object's lifetime.
  ConnectionId connect(Fn fn, const Object* receiver = nullptr, bool one_shot = false) {
    auto c = std::make_shared<Conn>();
    c->id = detail::next_connection_id();
    c->receiver = receiver ? receiver->get_instance_id() : 0;
    c->fn = std::move(fn);
    c->one_shot = one_shot;
    conns_.push_back(c);
    return c->id;
  }
  // Member function of a receiver; dropped when the receiver is destroyed.
  template <typename R, typename M>
  ConnectionId connect(R* receiver, M method) {
    return connect([receiver, method](Args... a) { (receiver->*method)(a...); }, receiver);
  }

  bool disconnect(ConnectionId id) {
    for (auto it = conns_.begin(); it != conns_.end(); ++it) {
      if ((*it)->id == id) {
        (*it)->alive = false;
        conns_.erase(it);
        return true;
      }
    }
    return false;
  }
  // Cuts every connection bound to `receiver`.
  void disconnect_receiver(const Object* receiver) {
    if (!receiver) return;
    ObjectId rid = receiver->get_instance_id();
    conns_.erase(std::remove_if(conns_.begin(), conns_.end(),
                                [rid](const std::shared_ptr<Conn>& c) {
                                  if (c->receiver != rid) return false;
                                  c->alive = false;
                                  return true;
                                }),
                 conns_.end());
  }
  bool is_connected_to(const Object* receiver) const {
    if (!receiver) return false;
    for (const auto& c : conns_)
      if (c->alive && c->receiver == receiver->get_instance_id()) return true;
    return false;
  }
  std::size_t connection_count() const {
    std::size_t n = 0;
    for (const auto& c : conns_)
      if (c->alive && receiver_alive(*c)) ++n;
    return n;
  }
  void disconnect_all() {
    for (auto& c : conns_) c->alive = false;
    conns_.clear();
  }

  void emit(Args... args) {
    if (conns_.empty()) return;
    // The snapshot lives on the stack for the usual handful of listeners.
    constexpr std::size_t INLINE = 4;
    const std::size_t n = conns_.size();
    if (n == 1) {  // the usual case: one listener, one reference taken
      std::shared_ptr<Conn> only = conns_.front();
      run(&only, 1, args...);
    } else if (n <= INLINE) {
      std::shared_ptr<Conn> snapshot[INLINE];
      std::copy(conns_.begin(), conns_.end(), snapshot);
      run(snapshot, n, args...);
    } else {
      std::vector<std::shared_ptr<Conn>> snapshot = conns_;
      run(snapshot.data(), n, args...);
    }
  }

 private:
  struct Conn;
  void run(std::shared_ptr<Conn>* snapshot, std::size_t n, Args&... args) {
    bool prune = false;
    for (std::size_t i = 0; i < n; ++i) {
      Conn& c = *snapshot[i];
      if (!c.alive) continue;
      if (!receiver_alive(c)) {
        c.alive = false;
        prune = true;
        continue;
      }
      if (c.one_shot) {
        c.alive = false;
        prune = true;
      }
      c.fn(args...);
    }
    if (prune) {
      conns_.erase(std::remove_if(conns_.begin(), conns_.end(), [](const std::shared_ptr<Conn>& c) { return !c->alive; }),
                   conns_.end());
    }
  }

  struct Conn {
    ConnectionId id = 0;
    ObjectId receiver = 0;
    Fn fn;
    bool one_shot = false;
    bool alive = true;
  };
  static bool receiver_alive(const Conn& c) { return c.receiver == 0 || Object::exists(c.receiver); }
  std::vector<std::shared_ptr<Conn>> conns_;
};

}  // namespace engine
