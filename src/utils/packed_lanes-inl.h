// The listing of near partners, in Highway operations for every target, shared by the pair
// forces and the contacts. A listing keeps the partners in ascending order, which is the pair
// order every path must follow.

// Included once per target: the guard flips with HWY_TARGET_TOGGLE.
#if defined(STATPHYS_UTILS_PACKED_LANES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef STATPHYS_UTILS_PACKED_LANES_INL_H_
#undef STATPHYS_UTILS_PACKED_LANES_INL_H_
#else
#define STATPHYS_UTILS_PACKED_LANES_INL_H_
#endif

#include <bit>
#include <cstddef>
#include <cstdint>

#include "hwy/highway.h"
#include "utils/packed_lanes.h"

HWY_BEFORE_NAMESPACE();
namespace statphys::detail::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

static_assert(hn::MaxLanes(hn::ScalableTag<double>()) <= PACKED_SPARE,
              "the arrays' spare entries cover a whole vector");

// base[idx[0]], base[idx[1]], … as a vector, built from its halves down to single loads. Where
// the vectors are short, that is quicker than a gather instruction, whose long latency the
// force loop waits on.
template <class D>
HWY_INLINE hn::Vec<D> load_listed(D d, const double* base, const std::int32_t* idx) {
#if HWY_TARGET == HWY_SCALAR
    return hn::LoadU(d, base + idx[0]);
#else
    if constexpr (hn::MaxLanes(D()) == 1) {
        return hn::LoadU(d, base + idx[0]);
    } else {
        const hn::Half<D> half;
        constexpr std::size_t HALF_LANES = hn::MaxLanes(hn::Half<D>());
        return hn::Combine(d, load_listed(half, base, idx + HALF_LANES),
                           load_listed(half, base, idx));
    }
#endif
}

// The lanes of a mask as bits, lane t in bit t.
template <class D, class M>
HWY_INLINE unsigned lane_bits(D d, M mask) {
    std::uint8_t bits[8] = {};
    hn::StoreMaskBits(d, mask, bits);
    return bits[0];
}

// Writes j + t for the lanes t set in `lanes`, in order, to list (a whole vector is written);
// returns how many.
template <class D>
HWY_INLINE Eigen::Index store_set_lanes(D, unsigned lanes, Eigen::Index j, std::int32_t* list) {
    const hn::Rebind<std::int32_t, D> d32;
    const auto first = hn::Set(d32, static_cast<std::int32_t>(j));
#if HWY_MAX_BYTES <= 32
    hn::StoreU(hn::Add(first, hn::LoadU(d32, SET_LANES[lanes].data())), d32, list);
#else
    // Eight lanes: the processor compresses them itself.
    const std::uint8_t bits[8] = {static_cast<std::uint8_t>(lanes)};
    hn::CompressBitsStore(hn::Add(first, hn::Iota(d32, 0)), bits, d32, list);
#endif
    return std::popcount(lanes);
}

// Lists the partners j > i of particle i whose squared distance r2 from it passes
// near_lanes(r2) (lane t in bit t), in order, one vector at a time, into list; returns how
// many. Up to a vector's lanes less one past the last are overwritten; xs and ys are read up
// to PACKED_SPARE entries past n. Sparse: most vectors list nobody, and a jump over them, well
// predicted, is cheaper than writing them.
template <bool Sparse, class D, class NearLanes>
HWY_INLINE Eigen::Index list_near(D d, const double* xs, const double* ys, Eigen::Index n,
                                  Eigen::Index i, NearLanes near_lanes, std::int32_t* list) {
    const auto N = static_cast<Eigen::Index>(hn::Lanes(d));
    const auto xi = hn::Set(d, xs[i]), yi = hn::Set(d, ys[i]);
    const auto r2_at = [&](Eigen::Index j) {
        const auto dx = hn::Sub(hn::LoadU(d, xs + j), xi);
        const auto dy = hn::Sub(hn::LoadU(d, ys + j), yi);
        return hn::Add(hn::Mul(dx, dx), hn::Mul(dy, dy));
    };
    Eigen::Index count = 0;
    Eigen::Index j = i + 1;
    if constexpr (Sparse) {
        // Two vectors per test: fewer jumps, each as well predicted.
        for (; j + 2 * N <= n; j += 2 * N) {
            const unsigned low = near_lanes(r2_at(j));
            const unsigned high = near_lanes(r2_at(j + N));
            if ((low | high) == 0) continue;
            count += store_set_lanes(d, low, j, list + count);
            count += store_set_lanes(d, high, j + N, list + count);
        }
    }
    for (; j + N <= n; j += N) {
        const unsigned lanes = near_lanes(r2_at(j));
        if (Sparse && lanes == 0) continue;
        count += store_set_lanes(d, lanes, j, list + count);
    }
    if (j < n) {
        const unsigned present = (1u << (n - j)) - 1u;
        count += store_set_lanes(d, near_lanes(r2_at(j)) & present, j, list + count);
    }
    return count;
}

}  // namespace statphys::detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // include guard per target
