// The notifications port: a desktop notification that needs no answer
// (freedesktop notifications over the session bus). Without a session bus,
// or when nobody serves notifications, a notification is dropped.
#pragma once

#include <string>

#include "platform/port.h"

namespace qxd {

class Notifier {
 public:
  virtual ~Notifier() = default;
  // Never blocks for an answer; false when the notification could not be sent.
  virtual bool Notify(const std::string& summary, const std::string& body) = 0;
};

Port<Notifier>& NotifierPort();
inline Notifier& TheNotifier() { return NotifierPort().Get(); }

}  // namespace qxd
