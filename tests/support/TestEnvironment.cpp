// Compiled into every test program: points the tests at the build's assets and the fixtures,
// and keeps SDL away from real displays and sound cards, unless the caller set these already.
#include <cstdlib>

namespace {
struct TestEnvironment {
    TestEnvironment() {
        setenv("RELAY_ASSETS", RELAY_TEST_ASSETS, 0);
        setenv("RELAY_FIXTURES", RELAY_TEST_FIXTURES, 0);
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
} testEnvironment;
} // namespace
