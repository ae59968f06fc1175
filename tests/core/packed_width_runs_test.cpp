// The numeric routines take the widest packed path the processor has, so on a machine with the
// vector paths their direct tests would never run the one-value loops (nor the four-wide path
// where eight-wide exists). ctest runs those tests again with STATPHYS_TEST_PACKED_WIDTH set to
// "plain" and to "four"; this listener then caps the width before every test and again after
// it, since tests that compare the widths lift the cap when they finish.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string_view>

#include "utils/packed_math.h"

using namespace statphys;

namespace {

std::optional<PackedWidth> requested_width() {
    const char* text = std::getenv("STATPHYS_TEST_PACKED_WIDTH");
    if (text == nullptr) return std::nullopt;
    const std::string_view name(text);
    if (name == "plain") return PackedWidth::Plain;
    if (name == "four") return PackedWidth::Four;
    if (name == "eight") return PackedWidth::Eight;
    // A misspelt name must not quietly run everything at the widest path.
    std::abort();
}

class CapEveryTest : public testing::EmptyTestEventListener {
  public:
    explicit CapEveryTest(PackedWidth width) : width_(width) {}
    void OnTestStart(const testing::TestInfo&) override { cap_packed_width(width_); }
    void OnTestEnd(const testing::TestInfo&) override { cap_packed_width(width_); }

  private:
    PackedWidth width_;
};

const bool listener_installed = [] {
    const std::optional<PackedWidth> width = requested_width();
    if (width.has_value()) {
        testing::UnitTest::GetInstance()->listeners().Append(new CapEveryTest(*width));
    }
    return width.has_value();
}();

TEST(PackedWidthRuns, RequestedCapIsInForce) {
    if (!listener_installed) GTEST_SKIP() << "runs at the widest path";
    EXPECT_LE(static_cast<int>(packed_width()), static_cast<int>(*requested_width()));
}

}  // namespace
