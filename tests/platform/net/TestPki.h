#pragma once
// The network tests' name for the shared test PKI (tests/support/TestPki.h).
#include "support/TestPki.h"

namespace tolv::net::test {
using tolv::test::TestPki;
} // namespace tolv::net::test
