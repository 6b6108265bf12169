// The simulated machine's private-profile (INI) reads (the cases: sim_profile_cases.h).
#include "tests/os/sim/sim_profile_cases.h"

namespace {

INSTANTIATE_TYPED_TEST_SUITE_P(Machine, SimProfile, ::testing::Types<os::SimMachine>);

}  // namespace
