// The pair forces a vector of pairs at a time, written once in Highway operations, compiled for
// every instruction set Highway targets here and chosen at run time: the same pairs, in
// ascending order, the same sums and the same IEEE operations as the one-value loop in
// pair_forces.cpp, so every target gives the same bits. The arithmetic of a vector of pairs is
// in packed_forces-inl.h.
//
// A vector holds one, two, four or eight pairs by target, while a row's terms go into four
// interleaved partial sums (pair_rule.h). The sums are held as vectors of up to four lanes:
// with fewer than four lanes a group of four terms takes one vector per vector of sums; with
// eight, a vector adds its lower four terms, then its upper four, which is the order of two
// groups of four. Lennard-Jones and Morse, whose rows have few near partners, have their terms
// computed across rows first and summed row by row afterwards (all_near_pairs).
// clang-format off
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "utils/pair_forces_packed.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
// clang-format on

#include "utils/pair_forces_packed.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "hwy/highway.h"
#include "utils/packed_forces-inl.h"
#include "utils/packed_lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace statphys::detail::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;
// Up to four lanes: one vector of a row's four sums.
using D4 = hn::CappedTag<double, 4>;
using V4 = hn::Vec<D4>;

constexpr std::size_t LANES = hn::MaxLanes(D());
constexpr std::size_t SUM_LANES = hn::MaxLanes(D4());
constexpr std::size_t SUM_VECTORS = 4 / SUM_LANES;
// Terms per step of a row: whole vectors, and whole groups of four.
constexpr std::size_t GROUP = LANES > 4 ? LANES : 4;
constexpr std::size_t VECTORS_PER_GROUP = GROUP / LANES;

// A row's work: coordinate copies xs, ys, force columns fx, fy, the particle's own position,
// and its four sums, sum m in lane m mod SUM_LANES of vector m / SUM_LANES.
struct Row {
    const double* xs;
    const double* ys;
    double* fx;
    double* fy;
    double xi, yi;
    V4 sum_x[SUM_VECTORS];
    V4 sum_y[SUM_VECTORS];

    Row(const double* xs_, const double* ys_, double* fx_, double* fy_, Eigen::Index i)
        : xs(xs_), ys(ys_), fx(fx_), fy(fy_), xi(xs_[i]), yi(ys_[i]) {
        for (std::size_t k = 0; k < SUM_VECTORS; ++k) {
            sum_x[k] = hn::Zero(D4());
            sum_y[k] = hn::Zero(D4());
        }
    }

    // Vector k of a group of terms to the sums.
    HWY_INLINE void add_group_vector(std::size_t k, V tx, V ty) {
#if HWY_MAX_BYTES > 32
        (void)k;
        add_lower_four(tx, ty);
        sum_x[0] = hn::Add(sum_x[0], hn::UpperHalf(D4(), tx));
        sum_y[0] = hn::Add(sum_y[0], hn::UpperHalf(D4(), ty));
#else
        sum_x[k] = hn::Add(sum_x[k], tx);
        sum_y[k] = hn::Add(sum_y[k], ty);
#endif
    }

    // The lower four terms of a vector of eight to the sums: a group of four left after the
    // groups of eight. Vectors of up to four lanes never leave one.
    HWY_INLINE void add_lower_four([[maybe_unused]] V tx, [[maybe_unused]] V ty) {
#if HWY_MAX_BYTES > 32
        sum_x[0] = hn::Add(sum_x[0], hn::LowerHalf(D4(), tx));
        sum_y[0] = hn::Add(sum_y[0], hn::LowerHalf(D4(), ty));
#endif
    }

    // fx[i] and fy[i] less the four sums, which are added up pairwise.
    HWY_INLINE void subtract_sums(Eigen::Index i, double& fxi, double& fyi) const {
        alignas(32) double sx[4], sy[4];
        for (std::size_t k = 0; k < SUM_VECTORS; ++k) {
            hn::Store(sum_x[k], D4(), sx + k * SUM_LANES);
            hn::Store(sum_y[k], D4(), sy + k * SUM_LANES);
        }
        fxi = fx[i] - ((sx[0] + sx[1]) + (sx[2] + sx[3]));
        fyi = fy[i] - ((sy[0] + sy[1]) + (sy[2] + sy[3]));
    }
};

// "Not beyond the cutoff", which also holds for NaN, as the one-value test does not skip it.
HWY_INLINE auto not_beyond(V r2, V rcut2) {
    return hn::Not(hn::Gt(r2, rcut2));
}

// The lanes not beyond the cutoff as bits (see not_beyond).
HWY_INLINE unsigned near_lanes(D d, V r2, V rcut2) {
    return lane_bits(d, hn::Gt(r2, rcut2)) ^ ((1u << LANES) - 1u);
}

// Vector k of a group, partners j … j + LANES − 1 by position, the cutoff tested per lane.
template <int Kind>
HWY_INLINE void position_vector(const ForceParams& p, Row& row, std::size_t k, Eigen::Index j) {
    const D d;
    const V dx = hn::Sub(hn::LoadU(d, row.xs + j), hn::Set(d, row.xi));
    const V dy = hn::Sub(hn::LoadU(d, row.ys + j), hn::Set(d, row.yi));
    const V r2 = hn::Add(hn::Mul(dx, dx), hn::Mul(dy, dy));
    const auto inside = not_beyond(r2, hn::Set(d, p.rcut2));
    // Most partners are near: a vector with none is rare and predictable. Its terms would be
    // zeros, which leave the sums and the forces as they are.
    if (hn::AllFalse(d, inside)) return;
    V gx, gy;
    pair_terms<Kind>(d, p, dx, dy, gx, gy);
    gx = hn::IfThenElseZero(inside, gx);
    gy = hn::IfThenElseZero(inside, gy);
    row.add_group_vector(k, gx, gy);
    hn::StoreU(hn::Add(hn::LoadU(d, row.fx + j), gx), d, row.fx + j);
    hn::StoreU(hn::Add(hn::LoadU(d, row.fy + j), gy), d, row.fy + j);
}

// Vector k of a group of listed near partners idx[0 … LANES − 1].
template <int Kind>
HWY_INLINE void listed_vector(const ForceParams& p, Row& row, std::size_t k,
                              const std::int32_t* idx) {
    const D d;
    const V dx = hn::Sub(load_listed(d, row.xs, idx), hn::Set(d, row.xi));
    const V dy = hn::Sub(load_listed(d, row.ys, idx), hn::Set(d, row.yi));
    V gx, gy;
    pair_terms<Kind>(d, p, dx, dy, gx, gy);
    row.add_group_vector(k, gx, gy);
    alignas(64) double tx[LANES], ty[LANES];
    hn::Store(gx, d, tx);
    hn::Store(gy, d, ty);
    for (std::size_t t = 0; t < LANES; ++t) {
        row.fx[idx[t]] += tx[t];
        row.fy[idx[t]] += ty[t];
    }
}

// Ends row i with its last `left` (< GROUP + 4) partners: by position from j (Listed false) or
// the listed near partners idx[0 … left − 1]. Their terms are computed a vector at a time (a
// lane's value does not depend on its neighbours, so it equals the one-by-one result; spare
// lanes are dropped); the first `summed` of them (0, or 4 on eight lanes) go to the sums, which
// are then subtracted, and the rest are subtracted one by one in order.
template <int Kind, bool Listed>
HWY_INLINE void finish_row(const ForceParams& p, Row& row, Eigen::Index i, Eigen::Index j,
                           const std::int32_t* idx, std::size_t left, std::size_t summed) {
    const D d;
    alignas(64) double tx[GROUP + 4 + LANES], ty[GROUP + 4 + LANES];
    std::uint64_t near_bits = 0;
    for (std::size_t t = 0; t < left; t += LANES) {
        V dx, dy;
        if constexpr (Listed) {
            // The list is padded with particle 0 (see pair_forces), which the spare lanes read.
            dx = hn::Sub(load_listed(d, row.xs, idx + t), hn::Set(d, row.xi));
            dy = hn::Sub(load_listed(d, row.ys, idx + t), hn::Set(d, row.yi));
        } else {
            dx = hn::Sub(hn::LoadU(d, row.xs + j + t), hn::Set(d, row.xi));
            dy = hn::Sub(hn::LoadU(d, row.ys + j + t), hn::Set(d, row.yi));
        }
        V gx, gy;
        pair_terms<Kind>(d, p, dx, dy, gx, gy);
        if constexpr (!Listed) {
            const V r2 = hn::Add(hn::Mul(dx, dx), hn::Mul(dy, dy));
            const auto inside =
                hn::And(not_beyond(r2, hn::Set(d, p.rcut2)), hn::FirstN(d, left - t));
            gx = hn::IfThenElseZero(inside, gx);
            gy = hn::IfThenElseZero(inside, gy);
            near_bits |= static_cast<std::uint64_t>(lane_bits(d, inside)) << t;
        }
        if (t < summed) row.add_lower_four(gx, gy);
        hn::Store(gx, d, tx + t);
        hn::Store(gy, d, ty + t);
    }
    double fxi, fyi;
    row.subtract_sums(i, fxi, fyi);
    for (std::size_t t = 0; t < left; ++t) {
        if (!Listed && !((near_bits >> t) & 1)) continue;
        const Eigen::Index m =
            Listed ? static_cast<Eigen::Index>(idx[t]) : j + static_cast<Eigen::Index>(t);
        row.fx[m] += tx[t];
        row.fy[m] += ty[t];
        if (t < summed) continue;
        fxi -= tx[t];
        fyi -= ty[t];
    }
    row.fx[i] = fxi;
    row.fy[i] = fyi;
}

// Lennard-Jones and Morse when all near pairs of the system fit the lists (near: not beyond
// the cutoff, or NaN, which the one-value test does not skip either): every row's near
// partners are listed first, the terms of all near pairs are then computed a vector at a time
// across row boundaries (a lane's value does not depend on its neighbours, so rows, most of
// which have only a few near partners, need no half-empty vectors of their own), and each row
// finally adds its terms up in the order of pair_rule.h. False, with nothing written, when the
// pairs do not fit.
template <int Kind>
bool all_near_pairs(const double* xs, const double* ys, Eigen::Index n, double* fx, double* fy,
                    const ForceParams& p) {
    constexpr Eigen::Index CAPACITY = 5120;
    std::int32_t first[CAPACITY + PACKED_SPARE], second[CAPACITY + PACKED_SPARE];
    std::int32_t start[PACKED_MAX_N + 1];
    alignas(64) double terms_x[CAPACITY + PACKED_SPARE], terms_y[CAPACITY + PACKED_SPARE];
    const D d;
    const V rcut2 = hn::Set(d, p.rcut2);
    Eigen::Index total = 0;
    for (Eigen::Index i = 0; i < n; ++i) {
        start[i] = static_cast<std::int32_t>(total);
        if (total + (n - 1 - i) > CAPACITY) return false;
        const Eigen::Index count = list_near<false>(
            d, xs, ys, n, i, [d, rcut2](V r2) { return near_lanes(d, r2, rcut2); }, second + total);
        std::fill(first + total, first + total + count, static_cast<std::int32_t>(i));
        total += count;
    }
    start[n] = static_cast<std::int32_t>(total);
    // The last vector reads past the last pair: pairs of particle 0 with itself, then dropped.
    std::fill(first + total, first + total + PACKED_SPARE, 0);
    std::fill(second + total, second + total + PACKED_SPARE, 0);
    for (Eigen::Index c = 0; c < total; c += static_cast<Eigen::Index>(LANES)) {
        const V dx = hn::Sub(load_listed(d, xs, second + c), load_listed(d, xs, first + c));
        const V dy = hn::Sub(load_listed(d, ys, second + c), load_listed(d, ys, first + c));
        V tx, ty;
        pair_terms<Kind>(d, p, dx, dy, tx, ty);
        hn::Store(tx, d, terms_x + c);
        hn::Store(ty, d, terms_y + c);
    }
    for (Eigen::Index i = 0; i < n; ++i) {
        const Eigen::Index base = start[i], count = start[i + 1] - base;
        const Eigen::Index grouped = count - count % 4;
        Row row(xs, ys, fx, fy, i);
        for (Eigen::Index c = 0; c < grouped; c += 4) {
            for (std::size_t k = 0; k < SUM_VECTORS; ++k) {
                const Eigen::Index at = base + c + static_cast<Eigen::Index>(k * SUM_LANES);
                row.sum_x[k] = hn::Add(row.sum_x[k], hn::LoadU(D4(), terms_x + at));
                row.sum_y[k] = hn::Add(row.sum_y[k], hn::LoadU(D4(), terms_y + at));
            }
        }
        for (Eigen::Index c = base; c < base + grouped; ++c) {
            fx[second[c]] += terms_x[c];
            fy[second[c]] += terms_y[c];
        }
        double fxi, fyi;
        row.subtract_sums(i, fxi, fyi);
        for (Eigen::Index c = base + grouped; c < base + count; ++c) {
            fx[second[c]] += terms_x[c];
            fy[second[c]] += terms_y[c];
            fxi -= terms_x[c];
            fyi -= terms_y[c];
        }
        fx[i] = fxi;
        fy[i] = fyi;
    }
    return true;
}

// The same pairs, sums and order as the one-value loop, a vector of pairs at a time.
template <int Kind>
void pair_forces(const double* xs, const double* ys, Eigen::Index n, double* fx, double* fy,
                 const ForceParams& params) {
    const D d;
    // A copy the compiler can keep in registers: the stores into fx and fy cannot change it.
    const ForceParams p = params;
    const V rcut2 = hn::Set(d, p.rcut2);
    const auto group = static_cast<Eigen::Index>(GROUP);
    const auto lanes = static_cast<Eigen::Index>(LANES);
    if constexpr (SUM_BY_RANK<Kind>) {
        if (all_near_pairs<Kind>(xs, ys, n, fx, fy, p)) return;
    }
    std::int32_t near[PACKED_MAX_N + PACKED_SPARE];
    for (Eigen::Index i = 0; i < n; ++i) {
        Row row(xs, ys, fx, fy, i);
        if constexpr (SUM_BY_RANK<Kind>) {
            const Eigen::Index count = list_near<false>(
                d, xs, ys, n, i, [d, rcut2](V r2) { return near_lanes(d, r2, rcut2); }, near);
            // A whole vector is read past the last near partner.
            std::fill(near + count, near + count + PACKED_SPARE, 0);
            const Eigen::Index grouped = count - count % 4;
            Eigen::Index c = 0;
            for (; c + group <= grouped; c += group) {
                for (std::size_t k = 0; k < VECTORS_PER_GROUP; ++k) {
                    listed_vector<Kind>(p, row, k, near + c + static_cast<Eigen::Index>(k) * lanes);
                }
            }
            finish_row<Kind, true>(p, row, i, 0, near + c, static_cast<std::size_t>(count - c),
                                   static_cast<std::size_t>(grouped - c));
        } else {
            const Eigen::Index partners = n - 1 - i;
            const Eigen::Index grouped_end = i + 1 + (partners - partners % 4);
            Eigen::Index j = i + 1;
            for (; j + group <= grouped_end; j += group) {
                for (std::size_t k = 0; k < VECTORS_PER_GROUP; ++k) {
                    position_vector<Kind>(p, row, k, j + static_cast<Eigen::Index>(k) * lanes);
                }
            }
            finish_row<Kind, false>(p, row, i, j, nullptr, static_cast<std::size_t>(n - j),
                                    static_cast<std::size_t>(grouped_end - j));
        }
    }
}

}  // namespace

void PairForces(int kind, const double* xs, const double* ys, Eigen::Index n, double* fx,
                double* fy, const ForceParams& p) {
    switch (kind) {
        case 1:
            pair_forces<1>(xs, ys, n, fx, fy, p);
            break;
        case 2:
            pair_forces<2>(xs, ys, n, fx, fy, p);
            break;
        case 3:
            pair_forces<3>(xs, ys, n, fx, fy, p);
            break;
        default:
            pair_forces<4>(xs, ys, n, fx, fy, p);
            break;
    }
}

}  // namespace statphys::detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace statphys::detail {

HWY_EXPORT(PairForces);

void pair_forces_packed(int kind, const double* xs, const double* ys, Eigen::Index n, double* fx,
                        double* fy, const ForceParams& p) {
    HWY_DYNAMIC_DISPATCH(PairForces)(kind, xs, ys, n, fx, fy, p);
}

}  // namespace statphys::detail
#endif
