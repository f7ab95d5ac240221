// A list's rows read ahead, while the passwords are still being checked, by a
// connection of its own that checks no password: the rows are taken only once
// the normal open of the same file has passed its check, and only while
// nothing was committed to the file since they were read. Nothing of it is
// seen: any failure leaves the rows to be read as without it.
#pragma once

#include <functional>
#include <string>

#include "jet/database.h"

namespace qxd {

class ListReadAhead {
 public:
  // Opens the list at path to read ahead; false when it cannot be (nothing is kept then).
  bool Open(const std::string& path);
  // The hash of the list's password as its file keeps it (empty when none, or not open).
  jet::PasswordHash StoredPassword() const;
  // Reads table T000 of the list opened in the order of index Key00 through
  // read; false when it cannot be (nothing is kept then, and what read filled
  // in is not to be used).
  bool Read(const std::function<void(const jet::Recordset&)>& read);
  // Whether the rows read are those db, opened normally, would read now; the
  // connection is closed either way.
  bool Adopt(const jet::Database& db);
  void Discard();

 private:
  jet::Database db_;
  long long version_ = -1;
};

}  // namespace qxd
