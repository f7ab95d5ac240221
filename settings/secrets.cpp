/*
 * Holds the one Secrets object of the process, created on first use.
 */
#include "settings/secrets.h"

namespace qxd {

Secrets& TheSecrets() {
  static Secrets secrets;
  return secrets;
}

}  // namespace qxd
