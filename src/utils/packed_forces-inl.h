// The force of a vector of pairs, in Highway operations, written once for every instruction set
// (pair_forces_packed.cpp compiles it once per target). Each function does the same IEEE
// operations in the same order as its one-value counterpart in pair_rule.h, lane by lane, so
// every target gives the same bits: separate Mul and Add (never a fused multiply-add; the core
// is also compiled with contraction off), and the clamps exactly as the one-value rule makes
// them (see at_least).

// Included once per target: the guard flips with HWY_TARGET_TOGGLE.
#if defined(STATPHYS_UTILS_PACKED_FORCES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef STATPHYS_UTILS_PACKED_FORCES_INL_H_
#undef STATPHYS_UTILS_PACKED_FORCES_INL_H_
#else
#define STATPHYS_UTILS_PACKED_FORCES_INL_H_
#endif

#include <cstdint>
#include <limits>

#include "hwy/highway.h"
#include "utils/pair_rule.h"

HWY_BEFORE_NAMESPACE();
namespace statphys::detail::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// v < floor ? floor : v on every lane, NaN kept, as the one-value rule clamps. The x86 vector
// instructions' maximum returns its second operand when either is NaN (and on ties), which is
// that rule in one instruction; elsewhere Max may return the number for a NaN, so the rule's
// comparison is written out.
template <class V>
HWY_INLINE V at_least(V v, V floor) {
#if HWY_ARCH_X86 && HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
    return hn::Max(floor, v);
#else
    return hn::IfThenElse(hn::Lt(v, floor), floor, v);
#endif
}

// The Taylor series of e^t in Estrin's order (see exp_parts::taylor_estrin).
template <class D, class V = hn::Vec<D>>
HWY_INLINE V taylor_estrin(D d, V t) {
    using exp_parts::TAYLOR;
    const V t2 = hn::Mul(t, t);
    const V t4 = hn::Mul(t2, t2);
    const V t8 = hn::Mul(t4, t4);
    const auto pair = [d, t](int k) {
        return hn::Add(hn::Set(d, TAYLOR[k]), hn::Mul(hn::Set(d, TAYLOR[k + 1]), t));
    };
    const V q0 = hn::Add(pair(0), hn::Mul(pair(2), t2));
    const V q1 = hn::Add(pair(4), hn::Mul(pair(6), t2));
    const V q2 = hn::Add(pair(8), hn::Mul(pair(10), t2));
    const V low = hn::Add(q0, hn::Mul(q1, t4));
    const V high = hn::Add(q2, hn::Mul(pair(12), t4));
    return hn::Add(low, hn::Mul(high, t8));
}

// exp_morse on every lane.
//
// n = nearbyint(x·log₂e) by adding and taking away 1.5·2⁵²: past 2⁵² a double holds whole
// numbers only, so the sum is rounded to the nearest whole number, ties to even, exactly as
// nearbyint rounds (|x·log₂e| stays far below 2⁵¹ wherever the result is kept). The same sum
// holds n in its low bits, from which 2ⁿ is built. Lanes outside [MIN_ARG, MAX_ARG] (and NaN)
// give a meaningless 2ⁿ and are replaced at the end, as the one-value rule returns early there.
template <class D, class V = hn::Vec<D>>
HWY_INLINE V exp_morse(D d, V x) {
    using namespace exp_parts;
    const hn::RebindToSigned<D> di;
    const V shifter = hn::Set(d, 0x1.8p52);
    const V n_plus_shifter = hn::Add(hn::Mul(x, hn::Set(d, LOG2E)), shifter);
    const V n = hn::Sub(n_plus_shifter, shifter);
    const V t = hn::Sub(hn::Sub(x, hn::Mul(n, hn::Set(d, LN2_HI))), hn::Mul(n, hn::Set(d, LN2_LO)));
    // The low bits of 1.5·2⁵² are zero, so shifting (n + 1023) into the exponent field drops it.
    const auto exponent = hn::Add(hn::BitCast(di, n_plus_shifter), hn::Set(di, int64_t{1023}));
    const V pow2 = hn::BitCast(d, hn::ShiftLeft<52>(exponent));
    V result = hn::Mul(taylor_estrin(d, t), pow2);
    result = hn::IfThenZeroElse(hn::Lt(x, hn::Set(d, MIN_ARG)), result);
    result = hn::IfThenElse(hn::Gt(x, hn::Set(d, MAX_ARG)),
                            hn::Set(d, std::numeric_limits<double>::infinity()), result);
    return hn::IfThenElse(hn::IsNaN(x), x, result);
}

template <int Kind, class D, class V = hn::Vec<D>>
HWY_INLINE V magnitude(D d, V r, V inv, const ForceParams& p) {
    if constexpr (Kind == 1 || Kind == 2) {
        return hn::Mul(hn::Mul(hn::Set(d, Kind == 1 ? p.k : -p.k), inv), inv);
    } else if constexpr (Kind == 3) {
        const V s = hn::Mul(hn::Set(d, p.sigma), inv);
        const V s2 = hn::Mul(s, s);
        const V s6 = hn::Mul(hn::Mul(s2, s2), s2);
        const V c = hn::Mul(hn::Set(d, 24.0), hn::Set(d, p.epsilon));
        const V bracket = hn::Sub(hn::Mul(hn::Set(d, 2.0), hn::Mul(s6, s6)), s6);
        return hn::Mul(hn::Mul(c, bracket), inv);
    } else {
        const V e = exp_morse(d, hn::Mul(hn::Set(d, -p.a), hn::Sub(r, hn::Set(d, p.r0))));
        const V c = hn::Mul(hn::Mul(hn::Set(d, -2.0), hn::Set(d, p.De)), hn::Set(d, p.a));
        return hn::Mul(hn::Mul(c, e), hn::Sub(hn::Set(d, 1.0), e));
    }
}

// The terms g = scale·d of the pairs with offsets (dx, dy), as pair_scale computes them, the
// cutoff left to the caller.
template <int Kind, class D, class V = hn::Vec<D>>
HWY_INLINE void pair_terms(D d, const ForceParams& p, V dx, V dy, V& gx, V& gy) {
    const V r2 = hn::Add(hn::Mul(dx, dx), hn::Mul(dy, dy));
    // r2 < 1e-14 ? 1e-14 : r2, then r < rmin ? rmin : r; NaN passes through both.
    const V r = at_least(hn::Sqrt(at_least(r2, hn::Set(d, 1e-14))), hn::Set(d, p.rmin));
    const V inv = hn::Div(hn::Set(d, 1.0), r);
    const V scale = hn::Mul(magnitude<Kind>(d, r, inv, p), inv);
    gx = hn::Mul(scale, dx);
    gy = hn::Mul(scale, dy);
}

}  // namespace statphys::detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // include guard per target
