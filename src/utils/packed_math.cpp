// The packed square roots in Highway operations, compiled for every target, and the choice of
// path: Highway's own detection picks the best target, and the cap leaves better ones out
// through hwy::DisableTargets, which every dispatch of the packed routines then follows.
// clang-format off
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "utils/packed_math.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
// clang-format on

#include "utils/packed_math.h"

#include <atomic>
#include <cmath>

#include "hwy/highway.h"
#include "utils/packed_lanes.h"

HWY_BEFORE_NAMESPACE();
namespace statphys::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

void SqrtInPlace(double* v, std::size_t n) {
    const hn::ScalableTag<double> d;
    const std::size_t N = hn::Lanes(d);
    std::size_t k = 0;
    for (; k + N <= n; k += N) hn::StoreU(hn::Sqrt(hn::LoadU(d, v + k)), d, v + k);
    for (; k < n; ++k) v[k] = std::sqrt(v[k]);
}

void SignedLengths(const double* dx, const double* dy, double* out, std::size_t n) {
    const hn::ScalableTag<double> d;
    const std::size_t N = hn::Lanes(d);
    std::size_t k = 0;
    for (; k + N <= n; k += N) {
        const auto x = hn::LoadU(d, dx + k);
        const auto y = hn::LoadU(d, dy + k);
        const auto r = hn::Sqrt(hn::Add(hn::Mul(x, x), hn::Mul(y, y)));
        hn::StoreU(hn::IfThenElse(hn::Lt(x, hn::Zero(d)), hn::Neg(r), r), d, out + k);
    }
    for (; k < n; ++k) {
        const double r = std::sqrt(dx[k] * dx[k] + dy[k] * dy[k]);
        out[k] = dx[k] < 0.0 ? -r : r;
    }
}

}  // namespace statphys::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace statphys {

namespace {

HWY_EXPORT(SqrtInPlace);
HWY_EXPORT(SignedLengths);

std::atomic<bool> one_value_only{false};

// The targets this processor runs, read once, before any cap is set (a cap changes what
// hwy::SupportedTargets reports).
const std::vector<PackedPath>& supported() {
    static const std::vector<PackedPath> targets = hwy::SupportedAndGeneratedTargets();
    return targets;
}

}  // namespace

namespace detail {
bool packed_paths_on() {
    return !one_value_only.load(std::memory_order_relaxed);
}
}  // namespace detail

std::vector<PackedPath> packed_targets() {
    return supported();
}

PackedPath packed_path() {
    if (!detail::packed_paths_on()) return ONE_VALUE_PATH;
    const std::int64_t in_force = hwy::SupportedTargets() & HWY_TARGETS;
    // The lowest bit is the best target.
    return in_force & -in_force;
}

void cap_packed_path(PackedPath widest) {
    supported();
    one_value_only.store(widest == ONE_VALUE_PATH, std::memory_order_relaxed);
    // Highway orders its targets by bit, the best lowest: leave out every bit below this one.
    hwy::DisableTargets(widest == ONE_VALUE_PATH ? 0 : widest - 1);
}

std::string packed_path_name(PackedPath path) {
    return path == ONE_VALUE_PATH ? "plain" : hwy::TargetName(path);
}

std::optional<PackedPath> packed_path_named(std::string_view name) {
    if (name == "plain") return ONE_VALUE_PATH;
    // Every target Highway knows on this architecture has a name; other bits are "Unknown".
    for (int bit = 0; bit < 63; ++bit) {
        const std::int64_t target = std::int64_t{1} << bit;
        if (name != "Unknown" && name == hwy::TargetName(target)) return target;
    }
    return std::nullopt;
}

void sqrt_in_place(double* v, std::size_t n) {
    if (detail::packed_paths_on()) {
        HWY_DYNAMIC_DISPATCH(SqrtInPlace)(v, n);
        return;
    }
    for (std::size_t k = 0; k < n; ++k) v[k] = std::sqrt(v[k]);
}

void signed_lengths(const double* dx, const double* dy, double* out, std::size_t n) {
    if (detail::packed_paths_on()) {
        HWY_DYNAMIC_DISPATCH(SignedLengths)(dx, dy, out, n);
        return;
    }
    for (std::size_t k = 0; k < n; ++k) {
        const double r = std::sqrt(dx[k] * dx[k] + dy[k] * dy[k]);
        out[k] = dx[k] < 0.0 ? -r : r;
    }
}

}  // namespace statphys
#endif
