// A port is an interface to the outside world with one real implementation;
// a test puts its own in place for a while.
#pragma once

namespace qxd {

template <typename Interface>
class Port {
 public:
  explicit Port(Interface& real) : real_(real), current_(&real) {}
  Interface& Get() const { return *current_; }
  // nullptr puts the real implementation back.
  void Use(Interface* replacement) { current_ = replacement ? replacement : &real_; }

 private:
  Interface& real_;
  Interface* current_;
};

// Puts a replacement in place for the lifetime of the guard.
template <typename Interface>
class PortOverride {
 public:
  PortOverride(Port<Interface>& port, Interface& replacement) : port_(port), previous_(&port.Get()) {
    port_.Use(&replacement);
  }
  ~PortOverride() { port_.Use(previous_); }
  PortOverride(const PortOverride&) = delete;
  PortOverride& operator=(const PortOverride&) = delete;

 private:
  Port<Interface>& port_;
  Interface* previous_;
};

}  // namespace qxd
