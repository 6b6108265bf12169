// The medium's block rules: versions of another product that must not be installed over.
#pragma once

#include <cstdint>
#include <string>

#include "checks/admission.h"

namespace checks {

// Refuses the install when the registry holds a version that one of the medium's rules
// blocks: the rule's message goes to the master setup of a pushed install, otherwise to a
// warning box (in a quiet run one that closes itself after kQuietBoxTimeoutMs) and to a
// status host. productName fills the rule's message.
Admission CheckBlockRules(const std::string& productName);

constexpr std::uint32_t kQuietBoxTimeoutMs = 60000;

}  // namespace checks
