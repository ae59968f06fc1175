// handle_particle_collisions: the contacts between overlapping particles. The plain loop over
// pairs (i, j), j > i, in ascending order defines the result; the packed path (waves of pairs
// that share no particle, in Highway operations compiled for every target and chosen at run
// time) must end with the same bits.
// clang-format off
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "utils/contacts.cpp"
#include "hwy/foreach_target.h"  // IWYU pragma: keep
// clang-format on

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "hwy/highway.h"
#include "utils/kernels.h"
#include "utils/packed_lanes-inl.h"

// What every target shares, compiled once although foreach_target reads this file once per
// target.
#ifndef STATPHYS_UTILS_CONTACTS_SHARED_
#define STATPHYS_UTILS_CONTACTS_SHARED_
namespace statphys::detail {

// The contact of pair (i, j) if the two overlap, exactly as the pair loop below defines it.
// Returns how far each of the two was moved, 0 when they were not.
inline double resolve_contact(double* p, double* v, Eigen::Index i, Eigen::Index j, double contact,
                              double contact2) {
    constexpr double restitution = 0.9;
    const double dx = p[2 * j] - p[2 * i];
    const double dy = p[2 * j + 1] - p[2 * i + 1];
    const double r2 = dx * dx + dy * dy;
    if (!(r2 < contact2)) return 0.0;
    const double r = std::sqrt(r2);
    // Coincident centres give no direction to push along.
    if (r < 1e-08) return 0.0;
    const double nx = dx / r, ny = dy / r;
    const double penetration = contact - r;
    const double correction = 0.5 * penetration + 0.001;
    p[2 * i] -= correction * nx;
    p[2 * i + 1] -= correction * ny;
    p[2 * j] += correction * nx;
    p[2 * j + 1] += correction * ny;
    const double vn = (v[2 * j] - v[2 * i]) * nx + (v[2 * j + 1] - v[2 * i + 1]) * ny;
    // Only an approaching pair (vn < 0) gets the impulse. Written without a jump, whose
    // outcome is a coin toss in a packed cluster: a pair that is not approaching gets a zero
    // change, which leaves its velocities as they are.
    //
    // The impulse J = −(1 + e)·vn / (2/m) changes each velocity by J/m = −(1 + e)/2 · vn: with
    // equal masses the mass cancels, and the two divisions are left out of a chain that the
    // next contact of the same particle waits on.
    const double dv = vn < 0.0 ? -(0.5 * (1.0 + restitution)) * vn : 0.0;
    v[2 * i] -= dv * nx;
    v[2 * i + 1] -= dv * ny;
    v[2 * j] += dv * nx;
    v[2 * j + 1] += dv * ny;
    return correction;
}

}  // namespace statphys::detail
#endif

HWY_BEFORE_NAMESPACE();
namespace statphys::detail::HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;
constexpr auto LANES = static_cast<Eigen::Index>(hn::MaxLanes(D()));

// Lane t set when partner j + t lies closer than the contact distance to (xi, yi).
HWY_INLINE auto overlapping(const double* xs, const double* ys, Eigen::Index j, V xi, V yi,
                            V limit2) {
    const D d;
    const V dx = hn::Sub(hn::LoadU(d, xs + j), xi);
    const V dy = hn::Sub(hn::LoadU(d, ys + j), yi);
    return hn::Lt(hn::Add(hn::Mul(dx, dx), hn::Mul(dy, dy)), limit2);
}

// The plain loop: finds the next partner of particle i that overlaps it where it is now, a
// vector at a time over the coordinate copies xs, ys (kept equal to p), and resolves that one
// pair; the scan then goes on from the next partner with i's new position. Nothing moves
// between contacts, so the outcome is that of the plain loop.
void scan_contacts(double* p, double* v, Eigen::Index n, double contact, double contact2,
                   double* xs, double* ys) {
    const D d;
    const V limit = hn::Set(d, contact2);
    for (Eigen::Index i = 0; i < n; ++i) {
        Eigen::Index j = i + 1;
        while (j < n) {
            if (j + LANES <= n) {
                const auto lanes =
                    overlapping(xs, ys, j, hn::Set(d, xs[i]), hn::Set(d, ys[i]), limit);
                const intptr_t first = hn::FindFirstTrue(d, lanes);
                if (first < 0) {
                    j += LANES;
                    continue;
                }
                j += first;
            }
            if (resolve_contact(p, v, i, j, contact, contact2) > 0.0) {
                xs[i] = p[2 * i];
                ys[i] = p[2 * i + 1];
                xs[j] = p[2 * j];
                ys[j] = p[2 * j + 1];
            }
            ++j;
        }
    }
}

// (x, y) of the particles idx[0 … LANES − 1] from an interleaved array, as a vector of their
// x and one of their y, and back. Each particle's pair is one 128-bit block: the blocks of
// the even-numbered particles side by side, those of the odd-numbered ones, then one
// interleave apiece gives the x and the y.
#if HWY_TARGET == HWY_SCALAR
HWY_INLINE void load_xy(D d, const double* base, const std::int32_t* idx, V& x, V& y) {
    x = hn::LoadU(d, base + 2 * idx[0]);
    y = hn::LoadU(d, base + 2 * idx[0] + 1);
}
HWY_INLINE void store_xy(D d, V x, V y, double* base, const std::int32_t* idx) {
    hn::StoreU(x, d, base + 2 * idx[0]);
    hn::StoreU(y, d, base + 2 * idx[0] + 1);
}
#else
// The blocks of particles idx[0], idx[2], idx[4], … side by side.
template <class DB>
HWY_INLINE hn::Vec<DB> load_blocks(DB db, const double* base, const std::int32_t* idx) {
    if constexpr (hn::MaxLanes(DB()) == 2) {
        return hn::LoadU(db, base + 2 * idx[0]);
    } else {
        const hn::Half<DB> half;
        constexpr std::size_t UPPER = hn::MaxLanes(DB()) / 2;  // particles before the upper half
        return hn::Combine(db, load_blocks(half, base, idx + UPPER), load_blocks(half, base, idx));
    }
}
template <class DB>
HWY_INLINE void store_blocks(DB db, hn::Vec<DB> v, double* base, const std::int32_t* idx) {
    if constexpr (hn::MaxLanes(DB()) == 2) {
        hn::StoreU(v, db, base + 2 * idx[0]);
    } else {
        const hn::Half<DB> half;
        constexpr std::size_t UPPER = hn::MaxLanes(DB()) / 2;
        store_blocks(half, hn::LowerHalf(half, v), base, idx);
        store_blocks(half, hn::UpperHalf(half, v), base, idx + UPPER);
    }
}
HWY_INLINE void load_xy(D d, const double* base, const std::int32_t* idx, V& x, V& y) {
    const V even = load_blocks(d, base, idx);     // x0 y0 x2 y2 …
    const V odd = load_blocks(d, base, idx + 1);  // x1 y1 x3 y3 …
    x = hn::InterleaveLower(d, even, odd);
    y = hn::InterleaveUpper(d, even, odd);
}
HWY_INLINE void store_xy(D d, V x, V y, double* base, const std::int32_t* idx) {
    store_blocks(d, hn::InterleaveLower(d, x, y), base, idx);
    store_blocks(d, hn::InterleaveUpper(d, x, y), base, idx + 1);
}
#endif

// resolve_contact on a vector of pairs (a[t], b[t]), of which the first `valid` are real; no
// two of them share a particle. Each lane does resolve_contact's operations in its order; the
// new values are kept only where the pair overlaps, so every stored value is the one
// resolve_contact would store. The spare lanes repeat lane 0: they read what it reads before
// anything is stored, so they store exactly what it stores, and the order the stores land in
// does not matter. applied[t] is how far lane t's pair was moved (a whole vector is written).
HWY_INLINE void push_vector(double* p, double* v, const std::int32_t* a, const std::int32_t* b,
                            std::size_t valid, double contact, double contact2, double* applied) {
    constexpr double restitution = 0.9;
    const D d;
    std::int32_t ka[LANES], kb[LANES];
    for (std::size_t t = 0; t < static_cast<std::size_t>(LANES); ++t) {
        ka[t] = a[t < valid ? t : 0];
        kb[t] = b[t < valid ? t : 0];
    }
    V xi, yi, xj, yj, vxi, vyi, vxj, vyj;
    load_xy(d, p, ka, xi, yi);
    load_xy(d, p, kb, xj, yj);
    load_xy(d, v, ka, vxi, vyi);
    load_xy(d, v, kb, vxj, vyj);
    const V dx = hn::Sub(xj, xi);
    const V dy = hn::Sub(yj, yi);
    const V r2 = hn::Add(hn::Mul(dx, dx), hn::Mul(dy, dy));
    const V r = hn::Sqrt(r2);
    const auto keep = hn::AndNot(hn::Lt(r, hn::Set(d, 1e-08)), hn::Lt(r2, hn::Set(d, contact2)));
    const V nx = hn::Div(dx, r);
    const V ny = hn::Div(dy, r);
    const V penetration = hn::Sub(hn::Set(d, contact), r);
    const V correction = hn::Add(hn::Mul(hn::Set(d, 0.5), penetration), hn::Set(d, 0.001));
    const V cx = hn::Mul(correction, nx);
    const V cy = hn::Mul(correction, ny);
    store_xy(d, hn::IfThenElse(keep, hn::Sub(xi, cx), xi),
             hn::IfThenElse(keep, hn::Sub(yi, cy), yi), p, ka);
    store_xy(d, hn::IfThenElse(keep, hn::Add(xj, cx), xj),
             hn::IfThenElse(keep, hn::Add(yj, cy), yj), p, kb);
    const V vn = hn::Add(hn::Mul(hn::Sub(vxj, vxi), nx), hn::Mul(hn::Sub(vyj, vyi), ny));
    const V dv = hn::IfThenElseZero(hn::Lt(vn, hn::Zero(d)),
                                    hn::Mul(hn::Set(d, -(0.5 * (1.0 + restitution))), vn));
    const V ix = hn::Mul(dv, nx);
    const V iy = hn::Mul(dv, ny);
    store_xy(d, hn::IfThenElse(keep, hn::Sub(vxi, ix), vxi),
             hn::IfThenElse(keep, hn::Sub(vyi, iy), vyi), v, ka);
    store_xy(d, hn::IfThenElse(keep, hn::Add(vxj, ix), vxj),
             hn::IfThenElse(keep, hn::Add(vyj, iy), vyj), v, kb);
    hn::StoreU(hn::IfThenElseZero(keep, correction), d, applied);
}

// The contact listing: the pairs (i, j), i < j, whose squared distance in the copies xs, ys is
// below reach2, in the loop's order, into first and second (with PACKED_SPARE spare slots);
// how many, or −1 when they would not fit in capacity.
Eigen::Index list_reach(const double* xs, const double* ys, Eigen::Index n, double reach2,
                        std::int32_t* first, std::int32_t* second, Eigen::Index capacity) {
    const D d;
    const V limit = hn::Set(d, reach2);
    Eigen::Index count = 0;
    for (Eigen::Index i = 0; i < n; ++i) {
        if (count + (n - i) > capacity) return -1;
        const Eigen::Index found = list_near<true>(
            d, xs, ys, n, i, [d, limit](V r2) { return lane_bits(d, hn::Lt(r2, limit)); },
            second + count);
        std::fill(first + count, first + count + found, static_cast<std::int32_t>(i));
        count += found;
    }
    return count;
}

// The plain loop's outcome, found faster: its contacts form chains through shared particles,
// and each test waits on the pushes before it, a jump that no predictor learns in a packed
// cluster. Here the pairs that can touch are listed first, then worked through in waves of
// pairs that share no particle, a vector of pairs at a time and without jumps.
//
// Listing: every pair closer than the contact distance plus a margin, where the particles are
// before anything moves, in the loop's order. A pair not listed cannot overlap when the loop
// reaches it as long as neither particle has been moved, in total, by more than half the
// margin; that is checked at the end, and if a particle went further and one of its unlisted
// pairs could have come within the contact distance, the pass is undone and run as the plain
// scan.
//
// Waves: a listed pair's wave is one more than the latest wave of any earlier listed pair
// that shares a particle with it. Every pair then comes after each earlier pair it depends
// on, and pairs of one wave touch different particles, so the order within a wave changes
// nothing: the outcome, bit for bit, is that of the loop.
void collisions_packed(double* p, double* v, Eigen::Index n, double contact, double contact2) {
    const D d;
    // Spare entries: whole vectors are read past a row's last partner.
    double xs[PACKED_MAX_N + PACKED_SPARE], ys[PACKED_MAX_N + PACKED_SPARE];
    for (Eigen::Index k = 0; k < n; ++k) {
        xs[k] = p[2 * k];
        ys[k] = p[2 * k + 1];
    }
    std::fill(xs + n, xs + n + PACKED_SPARE, 0.0);
    std::fill(ys + n, ys + n + PACKED_SPARE, 0.0);
    // More listed pairs than this (a crowd piled on itself) go to the plain scan.
    constexpr Eigen::Index CAPACITY = 1024;
    if (!(contact > 0.0)) {
        scan_contacts(p, v, n, contact, contact2, xs, ys);
        return;
    }
    const double margin = 0.5 * contact;
    // The bound on one particle's total movement, with room to spare for rounding.
    const double bound = 0.49 * margin;
    const double reach2 = (contact + margin) * (contact + margin);
    std::int32_t first[CAPACITY + PACKED_SPARE], second[CAPACITY + PACKED_SPARE];
    const Eigen::Index count = list_reach(xs, ys, n, reach2, first, second, CAPACITY);
    if (count < 0) {
        scan_contacts(p, v, n, contact, contact2, xs, ys);
        return;
    }
    if (count == 0) return;
    // Waves, numbered from 1; then the pairs sorted by wave, in the loop's order within one.
    std::int32_t wave_of[CAPACITY];
    std::int32_t latest[PACKED_MAX_N];
    std::fill(latest, latest + n, 0);
    std::int32_t waves = 0;
    for (Eigen::Index c = 0; c < count; ++c) {
        const std::int32_t i = first[c], j = second[c];
        const std::int32_t w = std::max(latest[i], latest[j]) + 1;
        latest[i] = w;
        latest[j] = w;
        wave_of[c] = w;
        waves = std::max(waves, w);
    }
    std::int32_t start[CAPACITY + 2];
    std::fill(start, start + waves + 2, 0);
    for (Eigen::Index c = 0; c < count; ++c) ++start[wave_of[c] + 1];
    for (std::int32_t w = 1; w <= waves + 1; ++w) start[w] += start[w - 1];
    std::int32_t a[CAPACITY + PACKED_SPARE], b[CAPACITY + PACKED_SPARE];
    {
        std::int32_t next[CAPACITY + 2];
        std::copy(start, start + waves + 1, next);
        for (Eigen::Index c = 0; c < count; ++c) {
            const std::int32_t slot = next[wave_of[c]]++;
            a[slot] = first[c];
            b[slot] = second[c];
        }
    }
    // The pass can be undone: positions from the copies, velocities from here.
    double v_before[2 * PACKED_MAX_N];
    std::copy(v, v + 2 * n, v_before);
    double applied[CAPACITY + PACKED_SPARE];
    for (std::int32_t w = 1; w <= waves; ++w) {
        for (std::int32_t s = start[w]; s < start[w + 1]; s += static_cast<std::int32_t>(LANES)) {
            const auto valid =
                static_cast<std::size_t>(std::min<Eigen::Index>(LANES, start[w + 1] - s));
            push_vector(p, v, a + s, b + s, valid, contact, contact2, applied + s);
        }
    }
    // How far each particle was moved in total.
    double moved[PACKED_MAX_N];
    std::fill(moved, moved + n, 0.0);
    for (Eigen::Index s = 0; s < count; ++s) {
        moved[a[s]] += applied[s];
        moved[b[s]] += applied[s];
    }
    if (*std::max_element(moved, moved + n) <= bound) return;
    // Someone moved further: the pass still stands if every unlisted pair with such a particle
    // was far enough apart to begin with (the distance in the copies less both particles'
    // total movement still at least the contact distance), as in a gas, where a fast particle
    // can be pushed a long way while its neighbours are far off.
    // Squared distances are compared, with room to spare for rounding; NaN counts as too near.
    const double contact_spare = contact * (1.0 + 1e-9);
    const V reach2_v = hn::Set(d, reach2);
    bool stands = true;
    for (Eigen::Index k = 0; k < n && stands; ++k) {
        if (!(moved[k] > bound)) continue;
        // Particle k itself is at distance 0, which counts as listed.
        const V xk = hn::Set(d, xs[k]), yk = hn::Set(d, ys[k]);
        const V base = hn::Set(d, contact_spare + moved[k]);
        Eigen::Index j = 0;
        for (; j + LANES <= n && stands; j += LANES) {
            const V dx = hn::Sub(hn::LoadU(d, xs + j), xk);
            const V dy = hn::Sub(hn::LoadU(d, ys + j), yk);
            const V r2 = hn::Add(hn::Mul(dx, dx), hn::Mul(dy, dy));
            const V need = hn::Add(base, hn::LoadU(d, moved + j));
            const auto too_near =
                hn::And(hn::Not(hn::Lt(r2, reach2_v)), hn::Not(hn::Gt(r2, hn::Mul(need, need))));
            stands = hn::AllFalse(d, too_near);
        }
        for (; j < n && stands; ++j) {
            const double dx = xs[j] - xs[k], dy = ys[j] - ys[k];
            const double r2 = dx * dx + dy * dy;
            const double need = contact_spare + moved[k] + moved[j];
            stands = r2 < reach2 || r2 > need * need;
        }
    }
    if (stands) return;
    for (Eigen::Index k = 0; k < n; ++k) {
        p[2 * k] = xs[k];
        p[2 * k + 1] = ys[k];
    }
    std::copy(v_before, v_before + 2 * n, v);
    scan_contacts(p, v, n, contact, contact2, xs, ys);
}

}  // namespace

void Collisions(double* p, double* v, Eigen::Index n, double contact, double contact2) {
    collisions_packed(p, v, n, contact, contact2);
}

}  // namespace statphys::detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace statphys {

namespace detail {
namespace {
HWY_EXPORT(Collisions);
}  // namespace
}  // namespace detail

void handle_particle_collisions(ParticleArray& pos, ParticleArray& vel, double radius,
                                double /*mass*/) {
    const Eigen::Index n = pos.rows();
    double* p = pos.data();
    double* v = vel.data();
    const double contact = 2.0 * radius;
    const double contact2 = contact * contact;
    if (n <= detail::PACKED_MAX_N && detail::packed_paths_on()) {
        HWY_DYNAMIC_DISPATCH(detail::Collisions)(p, v, n, contact, contact2);
        return;
    }
    for (Eigen::Index i = 0; i < n; ++i) {
        for (Eigen::Index j = i + 1; j < n; ++j) {
            detail::resolve_contact(p, v, i, j, contact, contact2);
        }
    }
}

}  // namespace statphys
#endif
