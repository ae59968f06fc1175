// The numeric routines take the best packed path the processor has, so their direct tests
// would never run the one-value loops nor the narrower instruction sets. ctest runs those tests
// again with STATPHYS_TEST_PACKED_PATH set to "plain" and to the name of each Highway target
// ("AVX2", "SSE4", "SCALAR", …); this listener then caps the path before every test and again
// after it, since tests that compare the paths lift the cap when they finish. A target that
// this build or this processor lacks ends the run before any test with exit code 77, which
// ctest reports as skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "utils/packed_math.h"

using namespace statphys;

namespace {

std::optional<PackedPath> requested_path() {
    const char* text = std::getenv("STATPHYS_TEST_PACKED_PATH");
    if (text == nullptr) return std::nullopt;
    const std::optional<PackedPath> path = packed_path_named(text);
    // A misspelt name must not quietly run everything on the best path.
    if (!path.has_value()) std::abort();
    const std::vector<PackedPath> here = packed_targets();
    if (*path != ONE_VALUE_PATH && std::find(here.begin(), here.end(), *path) == here.end()) {
        std::fprintf(stderr, "packed path %s: not compiled in or not run by this processor\n",
                     text);
        std::exit(77);
    }
    return path;
}

class CapEveryTest : public testing::EmptyTestEventListener {
  public:
    explicit CapEveryTest(PackedPath path) : path_(path) {}
    void OnTestStart(const testing::TestInfo&) override { cap_packed_path(path_); }
    void OnTestEnd(const testing::TestInfo&) override { cap_packed_path(path_); }

  private:
    PackedPath path_;
};

const std::optional<PackedPath> requested = requested_path();

const bool listener_installed = [] {
    if (requested.has_value()) {
        testing::UnitTest::GetInstance()->listeners().Append(new CapEveryTest(*requested));
    }
    return requested.has_value();
}();

TEST(PackedPathRuns, RequestedPathIsInForce) {
    if (!listener_installed) GTEST_SKIP() << "runs on the best path";
    EXPECT_EQ(packed_path_name(packed_path()), packed_path_name(*requested));
}

}  // namespace
