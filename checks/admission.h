// What an admission check answers: whether this machine and this moment admit the install.
// Every check of this folder answers it, so that a caller reads each alike; a refusal has
// already been told (log, box, status host) by the check itself.
#pragma once

namespace checks {

enum class Admission {
  kRefused,
  kAdmitted,
};

}  // namespace checks
