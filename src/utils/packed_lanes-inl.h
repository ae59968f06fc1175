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
HWY_INLINE hn::Vec<D> load_listed(D d, const double* base, const std::int64_t* idx) {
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

// Writes j + t for the lanes t set in `near`, in order, to list (a whole vector is written);
// returns how many.
template <class D, class M>
HWY_INLINE Eigen::Index store_set_lanes(D d, M near, Eigen::Index j, std::int64_t* list) {
    const hn::RebindToSigned<D> di;
#if HWY_MAX_BYTES <= 32
    std::uint8_t bits[8] = {};
    hn::StoreMaskBits(d, near, bits);
    hn::StoreU(hn::Add(hn::Set(di, j), hn::LoadU(di, SET_LANES[bits[0]].data())), di, list);
    return std::popcount(bits[0]);
#else
    // Eight lanes: the processor compresses them itself.
    return static_cast<Eigen::Index>(hn::CompressStore(
        hn::Add(hn::Set(di, j), hn::Iota(di, 0)), hn::RebindMask(di, near), di, list));
#endif
}

// Lists the partners j > i of particle i whose squared distance r2 from it passes is_near(r2)
// (a mask), in order, one vector at a time, into list; returns how many. Up to a vector's
// lanes less one past the last are overwritten; xs and ys are read up to PACKED_SPARE entries
// past n. Sparse: most vectors list nobody, and a jump over them, well predicted, is cheaper
// than writing them.
template <bool Sparse, class D, class IsNear>
HWY_INLINE Eigen::Index list_near(D d, const double* xs, const double* ys, Eigen::Index n,
                                  Eigen::Index i, IsNear is_near, std::int64_t* list) {
    const auto N = static_cast<Eigen::Index>(hn::Lanes(d));
    const auto xi = hn::Set(d, xs[i]), yi = hn::Set(d, ys[i]);
    Eigen::Index count = 0;
    for (Eigen::Index j = i + 1; j < n; j += N) {
        const auto dx = hn::Sub(hn::LoadU(d, xs + j), xi);
        const auto dy = hn::Sub(hn::LoadU(d, ys + j), yi);
        const auto r2 = hn::Add(hn::Mul(dx, dx), hn::Mul(dy, dy));
        const auto near = hn::And(is_near(r2), hn::FirstN(d, static_cast<std::size_t>(n - j)));
        if (Sparse && hn::AllFalse(d, near)) continue;
        count += store_set_lanes(d, near, j, list + count);
    }
    return count;
}

}  // namespace statphys::detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // include guard per target
