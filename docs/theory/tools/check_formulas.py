"""Checks every law that the theory document states.

For each density: its integral (must be 1), and its agreement with Monte-Carlo histograms,
first an independent one made here with NumPy, then the ones that the program's own core
made (tools/theory_data.cpp: the core's seeding, samplers, kernels and simulation). The
agreement is printed as the largest absolute deviation of a bin from the law averaged over
that bin, and as the largest deviation in units of the bin's statistical error (|z|). The
force curves are checked against the core's force kernel and against -dU/dr; the laws of the
damped walls against the core's runs.

usage: check_formulas.py DATADIR   (exit status 1 when a check fails)
"""

import sys
from pathlib import Path

import numpy as np

import formulas as F

DATA = Path(sys.argv[1]) if len(sys.argv) > 1 else Path("build/data")
FAILED = []
RNG = np.random.default_rng(2024)


def report(name, ok, text):
    print(f"{'ok  ' if ok else 'FAIL'} {name:46s} {text}")
    if not ok:
        FAILED.append(name)


def integral(f, a, b, n=400001):
    x = np.linspace(a, b, n)
    return np.trapz(f(x), x)


def bin_average(f, lo, hi, sub=200):
    """The law averaged over each bin [lo, hi): a histogram estimates this, not f(centre)."""
    t = (np.arange(sub) + 0.5) / sub
    x = lo[:, None] + (hi - lo)[:, None] * t[None, :]
    return f(x.ravel()).reshape(x.shape).mean(axis=1)


def read_hist(name):
    path = DATA / name
    if not path.exists():
        return None
    with open(path) as fh:
        head = fh.readline()
    n = float(head.split("n=")[1].split()[0])
    arr = np.loadtxt(path, delimiter=",", skiprows=2)
    return {"lo": arr[:, 0], "hi": arr[:, 1], "height": arr[:, 2], "count": arr[:, 3], "n": n}


def compare(name, f, h, zmax=5.0, min_count=50, cdf=None, relmax=None):
    """Largest deviation of a histogram from the bin-averaged law, absolute and in standard
    errors; bins with few counts are left out of the z test (their error is not normal).
    A law with integrable infinities at its ends is averaged through its distribution
    function `cdf`. Where the values are correlated (a simulation run) the z score means
    little and `relmax`, the largest deviation relative to the peak, is the test."""
    if h is None:
        report(name, False, "data missing")
        return
    if cdf is not None:
        expect = (cdf(h["hi"]) - cdf(h["lo"])) / (h["hi"] - h["lo"])
    else:
        expect = bin_average(f, h["lo"], h["hi"])
    width = h["hi"] - h["lo"]
    dev = np.abs(h["height"] - expect)
    # Binomial error of a bin height, from the law's own probability for the bin.
    pbin = np.clip(expect * width, 1e-300, 1)
    err = np.sqrt(pbin * (1 - pbin) / h["n"]) / width
    use = expect * width * h["n"] >= min_count
    z = np.max(dev[use] / err[use]) if use.any() else np.nan
    rel = np.max(dev) / np.max(expect)
    ok = z < zmax if relmax is None else rel < relmax
    report(name, ok, f"n={int(h['n']):>9d}  max|dev|={np.max(dev):.2e} ({100 * rel:.2f}% of peak)  max|z|={z:.2f}")


def mc_hist(samples, lo, hi, bins=60):
    counts, edges = np.histogram(samples, bins=bins, range=(lo, hi))
    w = edges[1] - edges[0]
    return {"lo": edges[:-1], "hi": edges[1:], "height": counts / (len(samples) * w), "count": counts, "n": len(samples)}


def uniform_square(n, half=F.ACC):
    return RNG.uniform(-half, half, (n, 2))


def uniform_disc(n, Ra=F.ACC):
    phi = RNG.uniform(0, 2 * np.pi, n)
    rho = Ra * np.sqrt(RNG.uniform(0, 1, n))
    return np.c_[rho * np.cos(phi), rho * np.sin(phi)]


def main():
    Ra, L = F.ACC, F.SIDE
    n = 2_000_000
    print(f"data directory: {DATA}")
    print("-- normalisation (each density must integrate to 1)")
    norms = {
        "speed density, T=5 m=1": (lambda v: F.speed_density(v, 5, 1), 0, 60),
        "speed density, T=0.1 m=10": (lambda v: F.speed_density(v, 0.1, 10), 0, 2),
        "p(x) uniform square": (F.px_square, -Ra, Ra),
        "p(x) uniform disc": (F.px_disc, -Ra, Ra),
        "p(x) ring (arcsine)": (None, None, None),
        "p(rho) chord b=50": (lambda r: F.prho_chord(r, 50.0), 50, Ra),
        "p(r) square": (F.pr_square, 0, np.sqrt(2) * L),
        "p(r) disc": (F.pr_disc, 0, 2 * Ra),
        "p(dx) square (triangle)": (F.pdx_square, -L, L),
        "p(dx) disc (convolution)": (lambda d: F.pdx_disc(d), -2 * Ra, 2 * Ra),
        "p(s) signed, square": (F.psigned_square, -np.sqrt(2) * L, np.sqrt(2) * L),
        "p(s) signed, disc": (F.psigned_disc, -2 * Ra, 2 * Ra),
    }
    for name, (f, a, b) in norms.items():
        if f is None:
            # 1/(pi sqrt(Ra^2 - x^2)) has integrable ends; x = Ra sin t removes them.
            t = np.linspace(-np.pi / 2, np.pi / 2, 200001)
            val = np.trapz(F.px_ring(Ra * np.sin(t) * (1 - 1e-15)) * Ra * np.cos(t), t)
        elif "chord" in name:
            t = np.linspace(0, np.pi / 2, 200001)  # rho = sqrt(b^2 + (Ra^2 - b^2) sin^2 t)
            b = 50.0
            rho = np.sqrt(b**2 + (Ra**2 - b**2) * np.sin(t) ** 2)
            drho = (Ra**2 - b**2) * np.sin(t) * np.cos(t) / rho
            val = np.trapz(F.prho_chord(rho * (1 - 1e-14) + 1e-12, b) * drho, t)
        elif "convolution" in name:
            x = np.linspace(a, b, 4001)
            val = np.trapz(f(x), x)
        else:
            val = integral(f, a, b)
        report(name, abs(val - 1) < 1e-3, f"integral = {val:.6f}")

    print("-- known means")
    pts = np.linspace(0, np.sqrt(2) * L, 400001)
    mean_sq = np.trapz(pts * F.pr_square(pts), pts) / L
    report("mean distance, square / side", abs(mean_sq - F.MEAN_R_SQUARE_UNIT) < 1e-4, f"{mean_sq:.5f} (known {F.MEAN_R_SQUARE_UNIT:.5f})")
    pts = np.linspace(0, 2 * Ra, 400001)
    mean_d = np.trapz(pts * F.pr_disc(pts), pts) / Ra
    report("mean distance, disc / radius", abs(mean_d - F.MEAN_R_DISC_UNIT) < 1e-4, f"{mean_d:.5f} (known {F.MEAN_R_DISC_UNIT:.5f})")
    v = np.linspace(0, 60, 400001)
    mv = np.trapz(v * F.speed_density(v, 5, 1), v)
    report("mean speed, T=5 m=1", abs(mv - np.sqrt(np.pi * 5 / 2)) < 1e-4, f"{mv:.5f} (sqrt(pi T/2m) = {np.sqrt(np.pi * 5 / 2):.5f})")

    print("-- independent Monte-Carlo (NumPy)")
    vel = RNG.normal(0, np.sqrt(5.0), (n, 2))
    compare("speed density T=5 vs normal components", lambda s: F.speed_density(s, 5, 1), mc_hist(np.hypot(*vel.T), 0, 12))
    p, q = uniform_square(n), uniform_square(n)
    d = q - p
    compare("p(x) square", F.px_square, mc_hist(p[:, 0], -Ra, Ra))
    compare("p(r) square", F.pr_square, mc_hist(np.hypot(*d.T), 0, np.sqrt(2) * L))
    compare("p(dx) square", F.pdx_square, mc_hist(d[:, 0], -L, L))
    sgn = np.where(d[:, 0] >= 0, 1, -1) * np.hypot(*d.T)
    compare("p(s) signed square", F.psigned_square, mc_hist(sgn, -np.sqrt(2) * L, np.sqrt(2) * L))
    p, q = uniform_disc(n), uniform_disc(n)
    d = q - p
    compare("p(x) disc", F.px_disc, mc_hist(p[:, 0], -Ra, Ra))
    compare("p(r) disc", F.pr_disc, mc_hist(np.hypot(*d.T), 0, 2 * Ra))
    compare("p(dx) disc", F.pdx_disc, mc_hist(d[:, 0], -2 * Ra, 2 * Ra, bins=40))
    sgn = np.where(d[:, 0] >= 0, 1, -1) * np.hypot(*d.T)
    compare("p(s) signed disc", F.psigned_disc, mc_hist(sgn, -2 * Ra, 2 * Ra))
    phi = RNG.uniform(0, 2 * np.pi, n)
    compare("p(x) ring (arcsine)", F.px_ring, mc_hist(Ra * np.cos(phi), -Ra, Ra),
            cdf=lambda x: 0.5 + np.arcsin(np.clip(x / Ra, -1, 1)) / np.pi)
    b = 50.0
    # A point sweeping the chord at constant speed: uniform position along the chord.
    s = RNG.uniform(-np.sqrt(Ra**2 - b**2), np.sqrt(Ra**2 - b**2), n)
    compare("p(rho) chord b=50", lambda r: F.prho_chord(r, b), mc_hist(np.hypot(b, s), b, Ra),
            cdf=lambda r: np.sqrt(np.clip(r**2 - b**2, 0, None)) / np.sqrt(Ra**2 - b**2))

    print("-- the program's core (tools/theory_data.cpp)")
    compare("speed after seeding, T=5 m=1", lambda s: F.speed_density(s, 5, 1), read_hist("speeds_T5.csv"))
    compare("vx after seeding ~ N(0, T/m)", lambda x: np.exp(-x**2 / 10) / np.sqrt(10 * np.pi), read_hist("vx_T5.csv"))
    for tag, law in [("square", None), ("disc", None)]:
        pr = F.pr_square if tag == "square" else F.pr_disc
        pdx = F.pdx_square if tag == "square" else F.pdx_disc
        ps = F.psigned_square if tag == "square" else F.psigned_disc
        px = F.px_square if tag == "square" else F.px_disc
        compare(f"p(x) {tag}, uniform points", px, read_hist(f"uniform_{tag}_x.csv"))
        # One sample's pair values all come from the same 100 points, so they are correlated
        # and the binomial |z| overstates the evidence: 3 % of the peak is the test here.
        compare(f"p(r) {tag}, distance kernel", pr, read_hist(f"uniform_{tag}_r.csv"), relmax=0.03)
        compare(f"p(dx) {tag}, projection sampler", pdx, read_hist(f"uniform_{tag}_dx.csv"), relmax=0.03)
        compare(f"p(dy) {tag}, projection sampler", pdx, read_hist(f"uniform_{tag}_dy.csv"), relmax=0.03)
        compare(f"p(s) {tag}, signed sampler", ps, read_hist(f"uniform_{tag}_signed.csv"), relmax=0.03)
    # The simulated ideal gas: the 4950 distances of one sample come from only 100 points and
    # successive samples are correlated, so |z| overstates the evidence; 3 % of the peak is
    # the test.
    compare("p(x) ideal gas in the rectangle (run)", F.px_square, read_hist("sim_rect_free_x_all.csv"), relmax=0.03)
    compare("p(r) ideal gas in the rectangle (run)", F.pr_square, read_hist("sim_rect_free_r_all.csv"), relmax=0.03)

    print("-- forces: the document's curves against the core's force kernel")
    path = DATA / "forces.csv"
    if path.exists():
        tab = np.loadtxt(path, delimiter=",", skiprows=1)
        r = tab[:, 0]
        for kind in range(1, 5):
            mine = F.program_force(kind, r)
            dev = np.max(np.abs(mine - tab[:, kind]) / np.maximum(1.0, np.abs(tab[:, kind])))
            report(f"force kind {kind} vs core kernel", dev < 1e-9, f"max rel dev {dev:.1e} over r = 0.1 .. 120")
    else:
        report("forces vs core kernel", False, "data missing")
    for kind in range(1, 5):
        r = np.linspace(F.r_min() * 1.01, F.CUTOFF[kind] * 0.99, 20001)
        h = 1e-5
        num = -(F.potential(kind, r + h) - F.potential(kind, r - h)) / (2 * h)
        dev = np.max(np.abs(num - F.force(kind, r)) / np.maximum(1.0, np.abs(F.force(kind, r))))
        report(f"f = -dU/dr, kind {kind}", dev < 1e-5, f"max rel dev {dev:.1e}")
        r2 = np.linspace(0.01, F.r_min(), 2001)
        num = -np.gradient(F.program_potential(kind, r2), r2)
        dev = np.max(np.abs(num[1:-1] - F.program_force(kind, r2)[1:-1]) / max(1.0, abs(F.force(kind, F.r_min()))))
        report(f"soft core below r_min, kind {kind}", dev < 1e-4, f"max rel dev {dev:.1e}")
    rz = 2 ** (1 / 6) * F.SIGMA
    report("LJ force zero at 2^(1/6) sigma", abs(F.force(3, rz)) < 1e-9, f"r = {rz:.4f}, U = {F.potential(3, rz):.4f} (-eps)")
    report("Morse force zero at r0", abs(F.force(4, F.R0)) < 1e-12, f"U(r0) = {F.potential(4, F.R0):.4f} (-De)")

    print("-- damped walls")
    path = DATA / "single_rect.csv"
    if path.exists():
        tab = np.loadtxt(path, delimiter=",", skiprows=1)
        t, v = tab[:, 0], tab[:, 1]
        c = (1 / 0.95 - 1) / F.SIDE
        law = 2.0 / (1 + c * 2.0 * t)
        dev = np.max(np.abs(v - law) / law)
        report("|vx| = u0 / (1 + c u0 t), rectangle", dev < 0.01, f"{len(t)} wall hits, max rel dev {dev:.1e} (time step granularity)")
    path = DATA / "billiard_rect_energy.csv"
    if path.exists():
        tab = np.loadtxt(path, delimiter=",", skiprows=1)
        t = tab[:, 0] * 0.1
        e0 = tab[0, 1]
        pred = rect_energy_law(t) * e0 / 5.0
        sel = t > 0
        dev = np.max(np.abs(tab[sel, 1] - pred[sel]) / pred[sel])
        report("mean kinetic energy, rectangle, vs law", dev < 0.35, f"max rel dev {dev:.2f} over t = 0 .. {t[-1]:.0f} (N = 100, one run)")
    path = DATA / "billiard_circle_energy.csv"
    if path.exists():
        tab = np.loadtxt(path, delimiter=",", skiprows=1)
        ratio0 = tab[0, 3] / tab[0, 1]
        report("circle: <L^2>/(2 m Ra^2) / <E> at start", abs(ratio0 - 0.25) < 0.08, f"{ratio0:.3f} (1/4 expected for uniform disc, normal velocities)")
        k = np.searchsorted(tab[:, 0], 62000)
        report("circle: E -> L^2/(2 m Ra^2) (grazing orbits)", abs(tab[k, 1] / tab[k, 3] - 1) < 0.1, f"E / (L^2/2mRa^2) = {tab[k, 1] / tab[k, 3]:.3f} at step 62000, {tab[-1, 1] / tab[-1, 3]:.3f} at {int(tab[-1, 0])}")

    print("-- energy: cut-off jumps and the force cap (two particles run by the core)")
    check_energy()

    print("-- placement under a wide repulsive core")
    check_seeding()

    print("-- Lennard-Jones as the program runs it (the runs of the interactions figure)")
    check_lj()

    print("-- time to cross the vessel")
    mean_vx = np.sqrt(2 * 5.0 / np.pi)
    v = np.linspace(-60, 60, 400001)
    num = np.trapz(np.abs(v) * np.exp(-v**2 / 10) / np.sqrt(10 * np.pi), v)
    report("<|vx|> = sqrt(2T/pi m), T=5 m=1", abs(num - mean_vx) < 1e-6 and abs(mean_vx - 1.78) < 0.005,
           f"{num:.4f} (formula {mean_vx:.4f}, document 1.78)")
    h = read_hist("vx_T5.csv")
    if h is None:
        report("<|vx|> after seeding (core)", False, "data missing")
    else:
        centre = 0.5 * (h["lo"] + h["hi"])
        seeded = np.sum(np.abs(centre) * h["count"]) / np.sum(h["count"])
        report("<|vx|> after seeding (core)", abs(seeded / mean_vx - 1) < 0.02, f"{seeded:.4f} from the core's 200 000 seeded velocities")
    t_cross = F.SIDE / mean_vx
    report("t_cross = L / <|vx|> at T=5", abs(t_cross - 109) < 0.5, f"{t_cross:.1f} time units = {t_cross / 0.1:.0f} steps")

    print("-- bin width: bias against noise")
    check_bin_rule()

    print("-- temperature: Maxwell's law, thermal walls, cooling")
    check_temperature()

    print("-- condensation under thermal walls: the energy ledger")
    check_condense()
    check_calorimeter()
    check_ramps()
    check_slow_cooling()

    print("-- the ideal-gas lines and their readouts")
    check_reference()

    print("-- pressure at the walls and the equation of state")
    check_pressure()
    print("-- pair correlation: the square's pairs, neighbours and the crystal's shells")
    check_pair_correlation()

    print()
    if FAILED:
        print(f"{len(FAILED)} check(s) failed: {', '.join(FAILED)}")
        sys.exit(1)
    print("all checks passed")


def lj_b2(T, cut=None):
    """-pi * integral of (exp(-u/T) - 1) r dr for Lennard-Jones with eps = sigma = 1; with `cut`
    the energy the program's motion conserves, u(r) - u(cut) below the cut and 0 beyond."""
    r = np.linspace(1e-4, cut if cut else 60.0, 2_000_001)
    u = 4 * (r**-12.0 - r**-6.0)
    if cut:
        u = u - 4 * (cut**-12.0 - cut**-6.0)
    val = -np.pi * np.trapz(np.expm1(-u / T) * r, r)
    if not cut:
        val -= np.pi * 4 / T * 60.0**-4  # the tail beyond 60, where e^(-u/T) - 1 = -u/T = 4/(T r^6)
    return val


def bisect(g, a, b):
    for _ in range(80):
        m = 0.5 * (a + b)
        if g(a) * g(m) <= 0:
            b = m
        else:
            a = m
    return 0.5 * (a + b)


def check_pressure():
    """The numbers of the pressure section: the ideal flux, the excluded area, hard discs, the
    second virial coefficient of Lennard-Jones (full and as the program cuts it), its finite
    vessel form, and the inverse-square pairs' cut-off integral."""
    side, N, T, m = F.SIDE, 10, 5.0, 1.0
    A, Lc = side**2, 4 * side
    v = np.linspace(0, 60, 600001)
    flux = N / A * np.trapz(2 * m * v * v * np.sqrt(m / (2 * np.pi * T)) * np.exp(-m * v**2 / (2 * T)), v)
    report("ideal wall flux = N T / A_c", abs(flux / (N * T / A) - 1) < 1e-6 and abs(N * T / A - 1.33e-3) < 5e-6,
           f"{flux:.6e} (N T / A_c = {N * T / A:.6e}, document 1.33e-3)")
    report("A_c, L_c of the rectangle; vessel area reads 6 % high", A == 37636 and Lc == 776 and abs(200.0**2 / A - 1.06) < 0.005,
           f"A_c = {A:.0f}, L_c = {Lc:.0f}, 200^2 / A_c = {200.0**2 / A:.4f}")

    eta = 100 * np.pi * 6.0**2 / (4 * A)
    hd = (1 + eta**2 / 8) / (1 - eta) ** 2
    inel = 1 + (1 + 0.9) / 2 * (hd - 1)
    report("hard discs at N = 100: eta, Z_hd, Z_e", abs(eta - 0.0751) < 5e-5 and abs(hd - 1.170) < 5e-4 and abs(inel - 1.161) < 5e-4,
           f"eta = {eta:.4f}, Z_hd = {hd:.4f}, Z_e = {inel:.4f} (document 0.0751, 1.170, 1.161)")

    full = {0.5: -5.99, 1.0: -1.07, 2.0: 0.35, 5.0: 0.96}
    got = {t: lj_b2(t) for t in full}
    report("B2 of the full Lennard-Jones potential", all(abs(got[t] - full[t]) < 0.006 for t in full),
           "  ".join(f"T={t}: {got[t]:+.3f}" for t in full))
    cut = {0.5: -5.69, 0.7: -2.57, 1.0: -0.95, 2.0: 0.41, 3.0: 0.75, 5.0: 0.98}
    got = {t: lj_b2(t, 3.0) for t in cut}
    report("B2 of Lennard-Jones cut at 3 sigma", all(abs(got[t] - cut[t]) < 0.006 for t in cut),
           "  ".join(f"T={t}: {got[t]:+.3f}" for t in cut))
    tb_full = bisect(lambda t: lj_b2(t), 1.0, 3.0)
    tb_cut = bisect(lambda t: lj_b2(t, 3.0), 1.0, 3.0)
    report("Boyle temperatures (full, cut)", abs(tb_full - 1.56) < 0.006 and abs(tb_cut - 1.49) < 0.006,
           f"{tb_full:.3f}, {tb_cut:.3f} (document 1.56, 1.49)")

    # The finite vessel: the square's distance law, p(r) = (2r/L^2)(pi - 4r/L + r^2/L^2) for
    # r <= L, against which the pairs of a vessel of side L are weighted.
    sigma, rc = 15.0, 45.0
    r = np.linspace(1e-3, rc, 400001)
    u = 4 * ((sigma / r) ** 12 - (sigma / r) ** 6) - 4 * ((sigma / rc) ** 12 - (sigma / rc) ** 6)
    rp = 2 * r**2 / side**2 * (np.pi - 4 * r / side + r**2 / side**2)
    drp = np.gradient(rp, r)
    stated = {(10, 0.7): 0.896, (10, 1.0): 0.967, (10, 3.0): 1.040,
              (20, 0.7): 0.779, (20, 1.0): 0.929, (20, 3.0): 1.085}
    ok, text = True, []
    for (n, t), z in stated.items():
        zv = 1 - (n - 1) / 4 * np.trapz(np.expm1(-np.minimum(u, 700 * t) / t) * drp, r)
        ok &= abs(zv - z) < 0.0015
        text.append(f"N={n} T={t}: {zv:.4f}")
    report("Z at low density in the finite square", ok, "  ".join(text))
    # Its limit of an infinite plane is the usual (N - 1) B2 / A_c.
    plane = 1 - (20 - 1) / 4 * np.trapz(np.expm1(-np.minimum(u, 700 * 3.0) / 3.0) * (4 * np.pi * r / side**2), r)
    report("finite-vessel form -> (N-1) B2 / A_c", abs(plane - (1 + 19 * lj_b2(3.0, 3.0) * sigma**2 / side**2)) < 1e-3,
           f"{plane:.4f} against {1 + 19 * lj_b2(3.0, 3.0) * sigma**2 / side**2:.4f}")

    k, rcut = 100.0, 80.0
    r = np.linspace(1e-6, rcut, 4_000_001)
    b2 = -np.pi * np.trapz(np.expm1(-np.minimum(k / r - k / rcut, 700 * T) / T) * r, r)
    report("inverse-square pairs cut at 80: B2, (N-1) B2 / A_c", abs(b2 - 1671) < 1.0 and abs(9 * b2 / A - 0.40) < 0.005,
           f"B2 = {b2:.1f} (linear estimate pi k r_c / 2T = {np.pi * k * rcut / (2 * T):.0f}), 9 B2 / A_c = {9 * b2 / A:.3f}")


def binomial_mad(n, q):
    """E|X - nq| for X binomial(n, q), summed term by term over the binomial's probabilities
    (the program uses de Moivre's closed form instead)."""
    if q <= 0 or q >= 1:
        return 0.0
    k = np.arange(n + 1, dtype=float)
    lfact = np.concatenate([[0.0], np.cumsum(np.log(np.arange(1, n + 1, dtype=float)))])
    logp = lfact[n] - lfact[:n + 1] - lfact[n::-1] + k * np.log(q) + (n - k) * np.log1p(-q)
    return float(np.sum(np.exp(logp) * np.abs(k - n * q)))


def check_reference():
    """The page's ideal-gas lines (the core's ideal_gas_laws, bin_masses, snapshot_agreement,
    judge) against the document's laws, the readouts recomputed here where the pooled counts
    allow it, and the numbers the text states."""
    path = DATA / "reference_agreement.csv"
    if not path.exists():
        report("ideal-gas readouts (core)", False, "data missing")
        return
    rows = np.genfromtxt(path, delimiter=",", names=True, dtype=None, encoding="utf-8")
    dev = np.abs(rows["law_total"] - 1).max()
    report("ideal-gas laws: total mass 1", dev < 1e-6, f"largest |total - 1| = {dev:.1e}")
    laws = {("rect", "x"): lambda x: F.px_square(x), ("rect", "r"): lambda r: F.pr_square(r),
            ("circle", "x"): lambda x: F.px_disc(x), ("circle", "r"): lambda r: F.pr_disc(r)}
    for (tag, value), f in laws.items():
        h = read_hist(f"reference_{tag}_{value}.csv")
        arr = np.loadtxt(DATA / f"reference_{tag}_{value}.csv", delimiter=",", skiprows=2)
        q = arr[:, 4]
        width = h["hi"] - h["lo"]
        # The law's masses against the document's densities integrated over each bin.
        exact = bin_average(f, h["lo"], h["hi"], sub=2000) * width
        err = np.abs(q - exact).max()
        report(f"ideal-gas line {tag} {value}: bin masses = document's law", err < 5e-6,
               f"largest |mass - integral| = {err:.1e} (largest mass {q.max():.4f})")
        # With the lines on the bins span the law's whole support: no law outside them.
        report(f"ideal-gas line {tag} {value}: bins cover the law", q.sum() > 1 - 1e-6,
               f"law inside the bins {q.sum():.8f}")
        # The TV from the counts and the masses, and the level that counting the values as
        # independent gives (eq. tv), by summing the binomials.
        n = int(round(h["count"].sum()))
        frac = h["count"] / n
        tv = 0.5 * (np.abs(frac - q).sum() + max(0.0, 1 - q.sum()))
        last = rows[(rows["case"] == tag) & (rows["value"] == value)]
        last = last[last["step"] == last["step"].max()][0]
        noise = 0.5 * (sum(binomial_mad(n, qk) for qk in q) + binomial_mad(n, max(0.0, 1 - q.sum()))) / n
        report(f"ideal-gas readout {tag} {value}: TV and value-counting noise recomputed",
               n == last["n"] and abs(tv - last["tv"]) < 2e-5
               and abs(noise / last["noise_values"] - 1) < 1e-3,
               f"n = {n}: TV {100 * tv:.2f} % (core {100 * last['tv']:.2f} %), "
               f"noise of independent values {100 * noise:.3f} % (core {100 * last['noise_values']:.3f} %)")
    # The verdict: consistent while TV <= 2.5 noise levels measured between snapshots.
    levels = rows["tv"] / rows["noise"]
    expect = np.where(rows["batches"] == 0, "too_few", np.where(levels <= 2.5, "consistent", "differs"))
    report("ideal-gas readouts: verdicts at 2.5 noise levels",
           np.all(expect == rows["verdict"]) and np.allclose(levels, rows["levels"], rtol=1e-6),
           f"{np.sum(rows['verdict'] == 'consistent')} consistent, {np.sum(rows['verdict'] == 'differs')} differs")

    def at(tag, value, step):
        r = rows[(rows["case"] == tag) & (rows["value"] == value) & (rows["step"] == step)][0]
        return 100 * r["tv"], 100 * r["noise"], r["n"], r["snapshots"]

    # What the document states.
    tv0, nz0, n0, s0 = at("rect", "x", 620)
    tv1, nz1, n1, s1 = at("rect", "x", 62000)
    rect_x = rows[(rows["case"] == "rect") & (rows["value"] == "x")]
    nv1 = 100 * rect_x[rect_x["step"] == 62000][0]["noise_values"]
    report("ideal gas, rectangle: x's TV falls with the run",
           round(tv0, 1) == 7.7 and round(nz0, 1) == 8.4 and n0 == 1100 and s0 == 11
           and round(tv1, 2) == 0.68 and round(nz1, 2) == 0.95 and n1 == 100000 and s1 == 1000
           and round(nv1, 2) == 0.75,
           f"620 steps: {s0} snapshots, n = {n0}, TV {tv0:.1f} % (noise {nz0:.1f} %); "
           f"62 000: {s1} snapshots, n = {n1}, TV {tv1:.2f} % (noise {nz1:.2f} %, "
           f"counting values {nv1:.2f} %)")
    ratio = rect_x["tv"] / rect_x["noise"]
    report("ideal gas, rectangle: x's TV 0.7 to 1.3 noise levels, consistent throughout",
           round(ratio.min(), 1) == 0.7 and round(ratio.max(), 1) == 1.3
           and np.all(rect_x["verdict"] == "consistent"),
           f"TV / noise from {ratio.min():.2f} to {ratio.max():.2f}")
    rect_r = rows[(rows["case"] == "rect") & (rows["value"] == "r") & (rows["n"] == 100000)]
    ratio = rect_r["tv"] / rect_r["noise"]
    by_values = rect_r["tv"] / rect_r["noise_values"]
    report("ideal gas, rectangle: r from 21 snapshots, TV 0.5 to 1.3 noise levels (1.0-2.4 %), "
           "up to 2.7 x the level of independent values (0.65 %)",
           np.all(rect_r["snapshots"] == 21) and round(ratio.min(), 1) == 0.5
           and round(ratio.max(), 1) == 1.3 and round(100 * rect_r["noise"].min(), 1) == 1.0
           and round(100 * rect_r["noise"].max(), 1) == 2.4
           and round(100 * rect_r["noise_values"].max(), 2) == 0.65
           and round(by_values.max(), 1) == 2.7 and np.all(rect_r["verdict"] == "consistent"),
           f"TV / noise from {ratio.min():.2f} to {ratio.max():.2f}; noise "
           f"{100 * rect_r['noise'].min():.1f}-{100 * rect_r['noise'].max():.1f} %; TV up to "
           f"{by_values.max():.2f} x {100 * rect_r['noise_values'].max():.2f} %")
    cx0, cn0, _, _ = at("circle", "x", 620)
    cx1, cn1, _, _ = at("circle", "x", 62000)
    cr0, crn0, _, _ = at("circle", "r", 620)
    cr1, crn1, _, _ = at("circle", "r", 62000)
    circ = rows[rows["case"] == "circle"]
    first = {v: circ[(circ["value"] == v) & (circ["verdict"] == "differs")]["step"].min()
             for v in ("x", "r")}
    lv = {v: circ[(circ["value"] == v) & (circ["step"] == 62000)][0]["levels"] for v in ("x", "r")}
    late = circ[(circ["value"] == "x") & (circ["step"] >= 6200)]["noise"]
    report("damped circle: x's noise level stays at 3-4 % from 6 200 steps on",
           np.all((late > 0.03) & (late < 0.04)),
           f"{100 * late.min():.2f}-{100 * late.max():.2f} %")
    report("damped circle: TV grows away from the noise, differs from 12 400 (x) and 3 100 (r) steps",
           round(cx0, 1) == 8.9 and round(cn0, 1) == 7.6 and round(cx1, 1) == 19.5
           and round(cn1, 1) == 3.5 and round(cr0, 1) == 3.0 and round(crn0, 1) == 2.5
           and round(cr1, 1) == 29.6 and round(crn1, 1) == 1.6
           and first["x"] == 12400 and first["r"] == 3100
           and round(lv["x"], 1) == 5.5 and round(lv["r"]) == 19,
           f"x: {cx0:.1f} % (noise {cn0:.1f} %) -> {cx1:.1f} % (noise {cn1:.1f} %, {lv['x']:.1f} levels); "
           f"r: {cr0:.1f} % (noise {crn0:.1f} %) -> {cr1:.1f} % (noise {crn1:.1f} %, {lv['r']:.1f} levels); "
           f"differs from {first['x']} (x), {first['r']} (r) steps")


def rise_ok(e, withheld):
    """E (the table's U) may rise at the cut-off by 0.055, never by the work a cap withholds."""
    return e.max() - e[0] < 0.01 * withheld


def read_pair_energy(tag):
    path = DATA / f"pair_energy_{tag}.csv"
    if not path.exists():
        return None
    return np.loadtxt(path, delimiter=",", skiprows=1)


def check_energy():
    """E = E_k + U, with the table's U and zero beyond the cut-off, jumps by +U(r_c) when a
    pair comes within r_c and by -U(r_c) when it leaves; E' = E_k + (U - U(r_c)) inside r_c,
    whose gradient the program's force is, goes on smoothly. Under the cap the forces fall
    short of -dU/dr and E grows while a pair is pressed into the core, by the work withheld."""
    for tag, kind, sign in [("repulsion_in", 1, +1), ("attraction_out", 2, -1)]:
        tab = read_pair_energy(tag)
        if tab is None:
            report(f"energy jump at r_c, {tag}", False, "data missing")
            continue
        r, ek, u = tab[:, 1], tab[:, 2], tab[:, 3]
        rc = F.CUTOFF[kind]
        urc = float(F.potential(kind, rc))
        e = ek + u
        shifted = ek + np.where(r <= rc, u - urc, 0.0)
        cross = np.nonzero(np.diff(r <= rc))[0]
        jump = e[cross[0] + 1] - e[cross[0]] if len(cross) == 1 else np.nan
        expect = sign * urc
        report(f"E jumps by {expect:+.2f} at r_c, {tag}", abs(jump - expect) < 0.01,
               f"jump {jump:+.4f}, E' = E_k + U - U(r_c) varies by {np.ptp(shifted):.1e}")
        report(f"E' smooth across r_c, {tag}", np.ptp(shifted) < 0.01, f"{np.ptp(shifted):.1e} over {len(r)} steps")
    # The Boltzmann factor of the conserved pair energy U - U(r_c) against the plain e^(-U/T).
    T = 5.0
    r = np.linspace(2.0, F.RCUT_LR, 1000)
    ratios = [np.exp(-(F.potential(k, r) - F.potential(k, F.RCUT_LR)) / T) / np.exp(-F.potential(k, r) / T) for k in (1, 2)]
    ok = np.ptp(ratios[0]) < 1e-12 and abs(ratios[0][0] - 1.28) < 0.005 and abs(ratios[1][0] - 0.78) < 0.005
    report("Boltzmann factor with U - U(r_c), inverse squares", ok,
           f"= plain e^(-U/T) x {ratios[0][0]:.4f} (repulsion), x {ratios[1][0]:.4f} (attraction) at every r < 80, T = 5")
    tab = read_pair_energy("lj_cap")
    if tab is None:
        report("force cap: E rises by the withheld work", False, "data missing")
        return
    r, ek, u = tab[:, 1], tab[:, 2], tab[:, 3]
    e = ek + u
    rt = r.min()
    rr = np.linspace(rt, 3 * F.SIGMA, 400001)
    # What a cap of the written 500 would withhold on the way in: the step plans its cap from
    # the meeting (eight times the largest force it produces), so none of it is withheld.
    withheld = np.trapz(np.clip(F.force(3, rr) - 500.0, 0, None), rr)
    urc = float(F.potential(3, F.CUTOFF[3]))
    shifted = ek + np.where(r <= F.CUTOFF[3], u - urc, 0.0)
    drift = np.abs(shifted - shifted[0]).max()
    report("force cap: a head-on pair at 625 keeps E' (0.06)", drift < 0.07 and rise_ok(e, withheld) and abs(rt - 11.7) < 0.05,
           f"closest r = {rt:.2f} (text 11.7); E' within {drift:.3f} of {shifted[0]:.0f}; "
           f"E rose by {e.max() - e[0]:.3f}, where a cap of 500 would withhold {withheld:.1f}")
    report("force cap: the rise is given back (one pair)", abs(e[-1] - e[0]) < 1e-3 * e[0], f"E {e[0]:.2f} -> {e[-1]:.2f}")
    # Where the cap starts to act for a single pair, from the core's own force kernel.
    path = DATA / "forces.csv"
    if path.exists():
        ftab = np.loadtxt(path, delimiter=",", skiprows=1)
        above = ftab[ftab[:, 3] > 500.0, 0]
        r500 = above.max() if len(above) else np.nan
        report("LJ pair force exceeds 500 below r = 12.0", abs(r500 - 12.0) < 0.1,
               f"kernel: f > 500 up to r = {r500:.1f}; U(12.0) = {float(F.potential(3, 12.0)):.0f}")


# What the document says of the Lennard-Jones runs, T = 0.1 in the rectangle with contacts:
# kinetic energy per particle at a few steps (N = 100), the lattice peaks of p(r) over the last
# third, and p(r) at the first peak relative to the force-free law over the first and the last
# sixth of the run (N = 100 and N = 40).
LJ_KINETIC = {0: 0.11, 620: 2.9, 62000: 2.4, 372000: 0.79}
LJ_PEAKS = (16.8, 29.1, 33.6)
LJ_GROWTH = {"lj": (7, 10), "lj40": (8, 17)}


def check_seeding():
    """Pairs start at least the distance where their energy is T above a distant pair's:
    14.7 for Lennard-Jones at the defaults, r0 - ln(1 + sqrt(1 + T/De)) / a for Morse, which
    is wider than a contact (6) from r0 = 7.5 on."""
    path = DATA / "seeding.csv"
    if not path.exists():
        report("placement apart under LJ and Morse", False, "data missing")
        return
    rows = np.genfromtxt(path, delimiter=",", names=True, dtype=None, encoding=None)
    least = {c: rows["min_distance"][rows["case"] == c] for c in np.unique(rows["case"])}
    T = 5.0
    core_lj = F.SIGMA / ((1 + np.sqrt(1 + T / F.EPS)) / 2) ** (1 / 6)
    report("LJ core distance at T = 5", abs(core_lj - 14.7) < 0.05, f"{core_lj:.3f} (text 14.7)")
    for c in ("lj_40", "lj_100"):
        report(f"placement keeps {core_lj:.1f} apart, {c}", least[c].min() >= core_lj - 1e-9,
               f"smallest distance over {len(least[c])} placements: {least[c].min():.3f}")
    morse_core = lambda r0: r0 - np.log(1 + np.sqrt(1 + T / F.DE)) / F.A
    threshold = 2 * F.RADIUS + np.log(1 + np.sqrt(1 + T / F.DE)) / F.A
    report("Morse core wider than a contact from r0 = 7.5", abs(threshold - 7.5) < 0.05, f"r0 > {threshold:.3f}")
    report("Morse r0 = 7.6 placed its core apart", least["morse_r0_7.6"].min() >= morse_core(7.6) - 1e-9,
           f"smallest {least['morse_r0_7.6'].min():.3f} >= {morse_core(7.6):.3f}")
    report("Morse r0 = 7.4 placed as without forces", least["morse_r0_7.4"].min() < morse_core(7.6) and least["morse_r0_7.4"].min() >= 6 - 1e-9,
           f"smallest {least['morse_r0_7.4'].min():.3f} (contact 6)")


def shell_ratio(h, lo, hi):
    """Values in [lo, hi) against what the force-free law puts there."""
    use = (h["lo"] >= lo) & (h["hi"] <= hi)
    expect = np.sum(bin_average(F.pr_square, h["lo"][use], h["hi"][use]) * (h["hi"] - h["lo"])[use]) * h["n"]
    return np.sum(h["count"][use]) / expect


def check_lj():
    path = DATA / "inter_lj_kinetic.csv"
    if not path.exists():
        report("LJ kinetic energy (N = 100, T = 0.1)", False, "data missing")
        return
    tab = np.loadtxt(path, delimiter=",", skiprows=1)
    at = dict(zip(tab[:, 0].astype(int), tab[:, 1]))
    # The step of a logged value nearest to each step that the document names.
    got = {k: at[min(at, key=lambda s: abs(s - k))] for k in LJ_KINETIC}
    ok = all(abs(got[k] / v - 1) < 0.08 for k, v in LJ_KINETIC.items())
    ok = ok and abs(tab[:, 1].max() / 4.3 - 1) < 0.08
    report("LJ kinetic energy per particle (N = 100)", ok,
           ", ".join(f"step {k}: {got[k]:.3g} (text {v})" for k, v in LJ_KINETIC.items()) + f"; largest {tab[:, 1].max():.3g}")
    path = DATA / "inter_morse_r10_kinetic.csv"
    if path.exists():
        tab = np.loadtxt(path, delimiter=",", skiprows=1)
        ok = abs(tab[:, 1].max() / 11 - 1) < 0.08 and abs(tab[-1, 1] / 5.4 - 1) < 0.1
        report("Morse r0 = 10 kinetic energy (N = 100)", ok, f"largest {tab[:, 1].max():.3g} (text 11), at the end {tab[-1, 1]:.3g} (text 5.4)")
    else:
        report("Morse r0 = 10 kinetic energy (N = 100)", False, "data missing")
    h = read_hist("inter_lj_r_late.csv")
    if h is None:
        report("LJ lattice peaks of p(r)", False, "data missing")
        return
    r1 = 2 ** (1 / 6) * F.SIGMA
    centre = 0.5 * (h["lo"] + h["hi"])
    peaks = []
    for mult in (1, np.sqrt(3), 2):
        use = (centre >= 0.92 * r1 * mult) & (centre < 1.06 * r1 * mult)
        peaks.append(np.sum(centre[use] * h["count"][use]) / np.sum(h["count"][use]))
    ok = all(abs(p - t) < 0.1 and abs(p / (r1 * m) - 1) < 0.004 for p, t, m in zip(peaks, LJ_PEAKS, (1, np.sqrt(3), 2)))
    report("LJ lattice peaks of p(r) (last third)", ok,
           ", ".join(f"{p:.2f}" for p in peaks) + f" (text {LJ_PEAKS}; 2^(1/6) sigma x 1, sqrt 3, 2 = {r1:.2f}, {r1 * np.sqrt(3):.2f}, {2 * r1:.2f})")
    for tag, (early, late) in LJ_GROWTH.items():
        first, last = read_hist(f"inter_{tag}_r_first.csv"), read_hist(f"inter_{tag}_r_last.csv")
        if first is None or last is None:
            report(f"LJ first peak grows, {tag}", False, "data missing")
            continue
        lo, hi = 15.5, 18.0
        g0, g1 = shell_ratio(first, lo, hi), shell_ratio(last, lo, hi)
        ok = abs(g0 / early - 1) < 0.15 and abs(g1 / late - 1) < 0.15
        report(f"LJ first peak grows, {tag}", ok, f"p(r) / force-free law in [{lo}, {hi}): {g0:.1f} first sixth, {g1:.1f} last sixth (text {early}, {late})")


def check_bin_rule():
    """The bar height read at the bar's centre: bias h^2 p''/24, variance p/(n h). Their sum
    of squares is least at h = (144 p / (p''^2 n))^(1/5), so the best width falls as n^(-1/5);
    the step-function view, bias ~ h p', would give n^(-1/3)."""
    L = F.SIDE
    x0 = 40.0  # p(r) of the square is a cubic on [0, L], so the centre bias is exact there
    p0 = float(F.pr_square(x0))
    s = x0 / L
    p2 = 2 * (6 * s - 8) / L**3
    worst = 0.0
    for h in [2.0, 10.0, 30.0]:
        avg = float(bin_average(F.pr_square, np.array([x0 - h / 2]), np.array([x0 + h / 2]), sub=20000)[0])
        worst = max(worst, abs((avg - p0) / (h**2 * p2 / 24) - 1))
    report("bin-centre bias = h^2 p''/24 (p(r), square)", worst < 1e-3, f"largest relative deviation {worst:.1e} for h = 2, 10, 30")
    ns = np.array([1e3, 1e4, 1e5, 1e6, 1e7])
    hs = np.geomspace(0.1, 80, 200001)
    best = []
    for n in ns:
        pbin = p0 * hs
        mse = (hs**2 * p2 / 24) ** 2 + pbin * (1 - pbin) / (n * hs**2)
        best.append(hs[np.argmin(mse)])
    best = np.array(best)
    slope = np.polyfit(np.log(ns), np.log(best), 1)[0]
    rule = (144 * p0 / (p2**2 * ns)) ** 0.2
    dev = np.max(np.abs(best / rule - 1))
    report("best bin width ~ n^(-1/5)", abs(slope + 0.2) < 0.005 and dev < 0.03,
           f"slope {slope:.4f}; (144 p / p''^2 n)^(1/5) within {100 * dev:.1f} % of the numerical optimum")
    # The whole histogram as a step curve: integrated squared bias of a bar over its width
    # (about h^2 p'^2 / 12) plus the integrated variance 1/(n h). Its best width goes as n^(-1/3).
    x = np.linspace(0, np.sqrt(2) * L, 200001)
    px = F.pr_square(x)
    cum = np.concatenate([[0.0], np.cumsum(0.5 * (px[1:] + px[:-1]) * np.diff(x))])
    widths = np.geomspace(1.0, 60.0, 400)
    bias2 = []
    for h in widths:
        edges = np.arange(0.0, x[-1] + h, h)
        avg = np.diff(np.interp(edges, x, cum)) / h
        k = np.minimum((x / h).astype(int), len(avg) - 1)
        bias2.append(np.trapz((px - avg[k]) ** 2, x))
    bias2 = np.array(bias2)
    best = np.array([widths[np.argmin(bias2 + 1 / (n * widths))] for n in ns[:4]])
    slope3 = np.polyfit(np.log(ns[:4]), np.log(best), 1)[0]
    report("step curve: best bin width ~ n^(-1/3)", abs(slope3 + 1 / 3) < 0.03,
           f"slope {slope3:.3f} for the integrated squared error of p(r), square")
    # The document's example: at the maximum of p(r) in the square.
    sm = (8 - np.sqrt(64 - 12 * np.pi)) / 6
    pm = float(F.pr_square(sm * L))
    p2m = 2 * (6 * sm - 8) / L**3
    h3, h5 = ((144 * pm / (p2m**2 * n)) ** 0.2 for n in (1e3, 1e5))
    report("example at the maximum of p(r), square", abs(sm * L - 93) < 0.5 and abs(h3 - 55) < 1 and abs(h5 - 22) < 0.5,
           f"r = {sm * L:.1f}, p = {pm:.5f}, p'' = {p2m:.2e}; h_opt = {h3:.1f} (n = 1e3), {h5:.1f} (n = 1e5)")


def check_temperature():
    """The temperature section: Maxwell's law in the plane, the wall flux, the thermal walls
    and the cooling gas as the core runs them (theory_data: thermal)."""
    T, m = 5.0, 1.0
    v = np.linspace(0, 60, 600001)
    p = F.speed_density(v, T, m)
    mean = np.trapz(v * p, v)
    mode = v[np.argmax(p)]
    report("2D Maxwell: <v> = sqrt(pi T / 2m)", abs(mean - np.sqrt(np.pi * T / (2 * m))) < 1e-6
           and abs(mean - 2.80) < 0.005, f"{mean:.4f} (document 2.80)")
    report("2D Maxwell: v_mode = sqrt(T/m)", abs(mode - np.sqrt(T / m)) < 1e-3 and abs(mode - 2.24) < 0.005,
           f"{mode:.4f} (document 2.24)")
    # p(v) from the Gaussian: |v| of N(0, T/m) pairs.
    vx = RNG.normal(0, np.sqrt(T / m), (2, 1_000_000))
    compare("2D Maxwell from the Gaussian (MC)", lambda x: F.speed_density(x, T, m),
            mc_hist(np.hypot(vx[0], vx[1]), 0, 12))
    # The wall's draw: sqrt(T/m) sqrt(-2 ln u) has the density (m v/T) e^(-m v^2/2T), and a
    # gas fed by that flux holds |v_n| half-Gaussian: weighting the flux by 1/v_n undoes the v.
    u = 1 - RNG.random(1_000_000)
    vn = np.sqrt(T / m) * np.sqrt(-2 * np.log(u))
    compare("wall draw of v_n is Rayleigh (MC)", lambda x: F.speed_density(x, T, m), mc_hist(vn, 0, 12))
    w = 1 / vn
    half_gauss_var = np.sum(w * vn**2) / np.sum(w)
    report("flux/v_n is the half-Gaussian: <v_n^2> = T/m", abs(half_gauss_var / (T / m) - 1) < 0.01,
           f"{half_gauss_var:.4f} (T/m = {T / m})")
    t_cross20 = F.SIDE / np.sqrt(2 * 20.0 / (np.pi * m))
    report("crossing time at T = 20: 194 / sqrt(40/pi)", abs(t_cross20 - 54) < 0.5, f"{t_cross20:.1f}")
    haff = lambda t: 1 / (1 + t) ** 2  # noqa: E731  (t in units of tau)
    report("Haff: T(tau) / T(3 tau) = 4", abs(haff(1) / haff(3) - 4) < 1e-12, f"{haff(1) / haff(3):.3f}")
    # Energy lost at a damped wall hit: 1 - 0.95^2 of the normal part.
    report("damped wall loses 1 - 0.95^2 of the normal energy", abs(1 - 0.95**2 - 0.0975) < 1e-12, "0.0975")
    # Thermal walls, ideal gas placed at T = 20, walls at 5.
    path = DATA / "thermal_mean.csv"
    if not path.exists():
        report("thermal walls: <T_kin> = T", False, "data missing")
        return
    meanT, _, sdT = np.loadtxt(path, delimiter=",", skiprows=1)
    report("thermal walls, no contacts: <T_kin> = 5 (4.99)", abs(meanT - 4.99) < 0.005, f"{meanT:.3f} after settling (core)")
    report("thermal walls: T_kin's standard deviation 0.50 = T/sqrt(N)", abs(sdT - 0.50) < 0.01,
           f"{sdT:.3f} over the settled run (T/sqrt(N) = {5 / np.sqrt(100):.2f})")
    tab = np.loadtxt(DATA / "thermal_T.csv", delimiter=",", skiprows=1)
    start = tab[0, 1]
    k = np.argmax(tab[:, 1] < 6.0)
    report("thermal walls: T_kin from about 18 to below 6 by t = 60", abs(start - 18) < 0.5 and tab[tab[:, 0] <= 60, 1][-1] < 6.0,
           f"T_kin(0) = {start:.2f}, T_kin(60) = {tab[tab[:, 0] <= 60, 1][-1]:.2f}, first below 6 at t = {tab[k, 0]:.0f}")
    late = tab[tab[:, 0] >= 300, 1]
    report("thermal walls: T_kin stays near 5 after t = 300", abs(late.mean() - 5) < 0.3 and 0.35 < late.std() < 0.45,
           f"mean {late.mean():.2f}, spread {late.std():.2f} (T/sqrt(N) = 0.5)")
    compare("thermal walls: speeds vs Maxwell at T = 5 (core)", lambda x: F.speed_density(x, 5.0, 1.0),
            read_hist("thermal_speeds.csv"), relmax=0.05)
    compare("thermal walls: x stays uniform (core)", F.px_square, read_hist("thermal_x.csv"), relmax=0.05)
    meanC = np.loadtxt(DATA / "thermal_contacts_mean.csv", delimiter=",", skiprows=1)[0]
    report("thermal walls with contacts: steady T_kin below 5", 3.2 < meanC < 3.8, f"{meanC:.2f} (document about 3.5)")
    # The cooling gas with contacts and the program's Haff fit.
    _, t0, T0, tau, tau_err = np.loadtxt(DATA / "cooling_fit.csv", delimiter=",", skiprows=1)
    cool = np.loadtxt(DATA / "cooling_T.csv", delimiter=",", skiprows=1)
    law = T0 / (1 + (cool[:, 0] - t0) / tau) ** 2
    rel = np.abs(cool[:, 1] / law - 1)
    report("cooling: Haff fit by the program, tau about 140", 130 < tau < 150 and abs(T0 - 4.6) < 0.1,
           f"T0 = {T0:.2f}, tau = {tau:.1f}; T_kin(0) = {cool[0, 1]:.2f}, T_kin(1800) = {cool[-1, 1]:.4f}")
    shown = value_error_text(tau, tau_err)
    report("cooling: the view's readout as quoted (Haff's law: tau = 138 ± 4)", shown == ("138", "4"),
           f"tau = {tau:.2f} ± {tau_err:.2f} reads {shown[0]} ± {shown[1]}")
    report("cooling: the data follow the fit (8 % median, 13 % at most)",
           abs(np.median(rel) - 0.08) < 0.01 and 0.125 < rel.max() < 0.135,
           f"median deviation {np.median(rel):.3f}, largest {rel.max():.3f}")
    report("cooling: T_kin(1800) about T0/200", 0.02 < cool[-1, 1] < 0.03 and abs(T0 / cool[-1, 1] - 180) < 30,
           f"T0 / T_kin(1800) = {T0 / cool[-1, 1]:.0f}")
    # The walls alone, for a Maxwell gas at T0: dT/dt = -A T^(3/2), tau_w = 2 / (A sqrt(T0)).
    A = 0.0975 * 2 * np.sqrt(2 / np.pi) / (F.SIDE * np.sqrt(m))
    tau_w = 2 / (A * np.sqrt(T0))
    tau_c = 1 / (1 / tau - 1 / tau_w)
    report("cooling: walls alone tau_w = L sqrt(pi m/2)/(0.0975 sqrt(T0))",
           abs(tau_w - F.SIDE * np.sqrt(np.pi * m / 2) / (0.0975 * np.sqrt(T0))) < 1e-9 and abs(tau_w - 1170) < 20,
           f"tau_w = {tau_w:.0f}, so the contacts give tau_c = {tau_c:.0f}, the walls {tau / tau_w * 100:.0f} % of the rate")
    check_cooling_share_and_theory(T0, tau)


def check_cooling_share_and_theory(T0, tau):
    """The losses measured around each pass (the core's step repeated pass by pass, the same
    bits), kinetic theory's tau (stats/cooling_theory.h) against the fits, and N = 30."""
    c, w, same = np.loadtxt(DATA / "cooling_share.csv", delimiter=",", skiprows=1)
    share = w / (c + w)
    report("cooling: the walls take 15 % of the loss (measured)", same == 1 and abs(share - 0.15) < 0.01,
           f"walls {w:.1f}, contacts {c:.1f}: {100 * share:.1f} %; step repeated bit for bit: {bool(same)}")
    # Kinetic theory, written out here from the document's formulas.
    n = 100 / F.SIDE**2
    phi = n * np.pi * F.RADIUS**2
    chi = (1 - 7 * phi / 16) / (1 - phi) ** 2
    a_c = 0.19 * n * 2 * F.RADIUS * chi * np.sqrt(np.pi)
    a_w = 4 / F.SIDE * 0.0975 / np.sqrt(2 * np.pi)
    tc, tw, tt = (2 / (a * np.sqrt(T0)) for a in (a_c, a_w, a_c + a_w))
    report("kinetic theory at T0 = 4.58: tau 154 (contacts), 136 (with walls)",
           abs(tc - 154) < 1 and abs(tt - 136) < 1 and abs(chi - 1.13) < 0.005 and abs(tt / tau - 1) < 0.03,
           f"chi = {chi:.3f}; tau_c = {tc:.1f}, tau_w = {tw:.0f}, tau = {tt:.1f}; fitted {tau:.1f}")
    rows = np.genfromtxt(DATA / "cooling_seeds.csv", delimiter=",", names=True)
    r100, r30 = rows[rows["N"] == 100], rows[rows["N"] == 30]
    k = np.argmin(np.abs(rows["N"] - 100))
    core_theory = 2 / ((a_c + a_w) * np.sqrt(rows["T0"][k]))
    report("kinetic theory: the core's tau = the formula", abs(rows["tau_theory"][k] / core_theory - 1) < 1e-5,
           f"{rows['tau_theory'][k]:.3f} against {core_theory:.3f}")
    m100, m30 = r100["tau"].mean(), r30["tau"].mean()
    ratio = m30 / m100
    ratio_theory = r30["tau_theory"].mean() / r100["tau_theory"].mean()
    # The spread of tau between runs is mostly their different T0 (tau goes as 1/sqrt(T0));
    # taken out by kinetic theory's tau at each run's T0, what is left scatters about as much
    # as the error the view states for one run.
    for N, rr in ((100, r100), (30, r30)):
        rel = rr["tau"] / rr["tau_theory"]
        spread = rel.std(ddof=1) / rel.mean()
        stated = np.sqrt(np.mean((rr["tau_error"] / rr["tau"]) ** 2))
        report(f"N = {N}: the view's ± of tau against the spread over ten runs",
               0.6 < spread / stated < 1.5 and round(100 * spread) == (5 if N == 100 else 7)
               and round(100 * stated) == (4 if N == 100 else 7),
               f"tau / theory at each T0 scatters by {100 * spread:.1f} %, the stated ± is "
               f"{100 * stated:.1f} % (rms); T0 {rr['T0'].min():.1f}--{rr['T0'].max():.1f}")
    report("N = 30: tau grows 2.5 times, not 3 (theory 2.6)",
           round(m100) == 142 and round(m30) == 358 and round(ratio, 1) == 2.5 and round(ratio_theory, 1) == 2.6
           and round(r100["tau"].std(ddof=1)) == 13,
           f"ten runs each: tau {m100:.1f} (N = 100, spread {r100['tau'].std(ddof=1):.1f}), {m30:.1f} (N = 30), "
           f"ratio {ratio:.2f}; theory {ratio_theory:.2f}")


def check_condense():
    """A Lennard-Jones gas condensing under thermal walls at T = 0.5 (theory_data: condense):
    the energy changes by what the walls exchanged, the cap never acts, and the droplet stays
    warmer than the walls."""
    path = DATA / "condense.csv"
    if not path.exists():
        report("condensation: energy = ledger", False, "data missing")
        return
    rows = np.genfromtxt(path, delimiter=",", names=True)
    last = rows[-1]
    worst = np.abs(rows["mismatch"]).max()
    report("condensation: energy = walls' ledger (to 1.5 of 1145)",
           worst < 1.5 and round(-last["walls"]) == 1145 and last["t"] == 4000 and np.all(rows["cap_hits"] == 0),
           f"walls {last['walls']:.1f} by t = {last['t']:.0f}; largest mismatch {worst:.2f}; K = {int(last['substeps'])}; "
           f"cap acted {int(rows['cap_hits'].max())} times")
    report("condensation: the droplet warmer than the walls (0.60 at t = 4000)",
           round(last["T_kin"], 2) == 0.60 and np.all(rows["T_kin"] > 0.5),
           f"T_kin {', '.join(f'{x:.2f}' for x in rows['T_kin'])} (walls at 0.5)")


def check_calorimeter():
    """The heat capacity of the ideal gas in the plane from a slow ramp of the walls' T
    (theory_data: calorimeter): C/N = 1 (equipartition, k_B = 1) within each reading's error,
    the mean of three within 5 %, and the three as the text quotes them."""
    path = DATA / "calorimeter.csv"
    if not path.exists():
        report("heat capacity of the ideal gas", False, "data missing")
        return
    rows = np.atleast_1d(np.genfromtxt(path, delimiter=",", names=True))
    c, err = rows["C"], rows["error"]
    quoted = [1.005, 1.045, 1.029]
    report("heat capacity: C/N = 1 within 3 errors, mean within 5 %",
           bool(np.all(np.abs(c - 1) < 3 * err) and abs(c.mean() - 1) < 0.05 and np.all(err < 0.05)),
           f"C/N {', '.join(f'{x:.3f} ± {e:.3f}' for x, e in zip(c, err))}")
    report("heat capacity: the three as quoted (1.005, 1.045, 1.029, ± 0.03)",
           len(c) == 3 and all(round(x, 3) == q for x, q in zip(c, quoted)) and np.all(np.round(err, 2) == 0.03),
           f"C/N {', '.join(f'{x:.3f}' for x in c)}")


# The numbers of the slow ramps as the document states them: macros of common.tex, the one
# place the three texts read them from. Each is a range "lo--hi" (or one value) written to the
# decimals that the check compares.
COMMON = Path(__file__).resolve().parent.parent / "common.tex"


def stated(name):
    r"""The text of \newcommand{\NAME}{...} in common.tex, or None."""
    import re
    m = re.search(r"\\newcommand\{\\" + name + r"\}\{([^}]*)\}", COMMON.read_text(encoding="utf-8"))
    return m.group(1) if m else None


def as_stated(name, values):
    """Whether the range of `values`, rounded to the decimals of the macro, is the macro's
    range; and the measured range written so (what the macro should say)."""
    text = stated(name)
    lo, hi = float(np.min(values)), float(np.max(values))
    if text is None:
        return False, f"\\{name} missing from common.tex; measured {lo:g}--{hi:g}"
    text = text.replace("$-$", "-")  # a minus typeset in the text
    parts = text.split("--")
    decimals = max(len(p.split(".")[1]) if "." in p else 0 for p in parts)
    measured = f"{lo:.{decimals}f}" if len(parts) == 1 else f"{lo:.{decimals}f}--{hi:.{decimals}f}"
    ok = measured == text.strip()
    return ok, f"\\{name} = {text}, measured {measured}"


def check_ramps():
    """The page's calorimeter over slow ramps (theory_data: ramps): what its readout shows where
    an ideal gas's ramp from 1 to 5 arrives, at each rate; a Lennard-Jones droplet heated from 0.5
    to 10 and cooled back at 0.002: the peak on heating, the loop, the heat kept and returned."""
    ideal_path, lj_path = DATA / "ramps_ideal.csv", DATA / "ramps_lj.csv"
    if not ideal_path.exists() or not lj_path.exists():
        report("slow ramps as the page reads them", False, "data missing")
        return
    ideal = np.atleast_1d(np.genfromtxt(ideal_path, delimiter=",", names=True))
    for rate, key in ((0.0002, "Slow"), (0.002, "Medium")):
        r = ideal[np.isclose(ideal["rate"], rate)]
        c, e = r["C"], r["error"]
        ok_c, text_c = as_stated(f"RampIdeal{key}C", c)
        ok_e, text_e = as_stated(f"RampIdeal{key}Error", e)
        within = int(np.sum(np.abs(c - 1) < 2 * e))
        ok_w, text_w = as_stated(f"RampIdeal{key}Within", [within])
        # The readout's ± is honest at these rates: most readings lie within twice it of 1,
        # and their mean within three of its own errors.
        report(f"ideal gas ramp at {rate:g}: readout at 5",
               ok_c and ok_e and ok_w and within >= 8 and len(c) == 10
               and abs(c.mean() - 1) < 3 * c.std(ddof=1) / np.sqrt(len(c)),
               f"{text_c}; ± {text_e}; {text_w} of {len(c)} within 2 ± of 1; mean {c.mean():.3f}")
    # All of an ideal gas's energy is kinetic: its dots lie on T_kin = T_kin(0) + Q/N, at
    # every rate, to the step's own error.
    report("ideal gas ramp: T_kin against Q/N on the line of slope 1",
           bool(np.all(ideal["line_off"] < 1e-6)),
           f"largest distance from the line {ideal['line_off'].max():.1e}")
    r = ideal[np.isclose(ideal["rate"], 0.02)]
    off = int(np.sum(np.abs(r["C"] - 1) > 2 * r["error"]))
    ok_c, text_c = as_stated("RampIdealFastC", r["C"])
    ok_off, text_off = as_stated("RampIdealFastOff", [off])
    ok_p, text_p = as_stated("RampIdealFastPoints", r["points"])
    # At the fastest rate the span is the whole ramp, whose start the gas lags most: every
    # reading is low, and its ± (the noise) does not contain the lag.
    report("ideal gas ramp at 0.02: the whole ramp, read low, ± not to be trusted",
           ok_c and ok_off and ok_p and bool(np.all(r["C"] < 1)) and off >= 2,
           f"{text_c}; {text_off} of {len(r)} beyond 2 ±; {text_p}")

    lj = np.atleast_1d(np.genfromtxt(lj_path, delimiter=",", names=True, dtype=None, encoding="utf-8"))
    up, down = lj[lj["direction"] == "heating"], lj[lj["direction"] == "cooling"]
    checks = [
        ("RampLJStartT", up["start_T_kin"]),
        ("RampLJHeatPeak", up["peak"]),
        ("RampLJHeatPeakAt", up["peak_at"]),
        ("RampLJHeatQ", up["end_Q"]),
        ("RampLJHeatEndC", up["end"]),
        ("RampLJHeatEndError", up["end_error"]),
        ("RampLJCoolPeak", down["peak"]),
        ("RampLJColdHeat", up["cold"]),
        ("RampLJColdCool", down["cold"]),
        ("RampLJCoolQ", -down["end_Q"]),
        ("RampLJCoolEndT", down["end_T_kin"]),
    ]
    for name, values in checks:
        ok, text = as_stated(name, values)
        report(f"Lennard-Jones ramp: {name[6:]}", ok, text)
    # What the text draws from them: heating peaks at least twice a solid's 2 and above most
    # cooling peaks, which stay near 3 (below 4: the droplet falls behind the walls); the heat
    # kept beyond an ideal gas's 9.5 (from 0.5 to 10) is 1 to 1.6 epsilon per particle; the
    # loop: over the same walls' T (1 to 3) cooling reads more than heating in every run; the
    # droplet ends warmer than the walls.
    beyond = (up["end_Q"] - 9.5) / 10.0
    report("Lennard-Jones ramp: peak and loop as the text says",
           bool(np.all(up["peak"] > 4.0) and np.min(up["peak"]) > np.median(down["peak"])
                and np.all((down["peak"] > 2.5) & (down["peak"] < 4.0))
                and round(beyond.min(), 1) >= 1.0 and round(beyond.max(), 1) <= 1.6
                and np.all(down["cold"] > up["cold"] + down["cold_error"] + up["cold_error"])
                and np.all(down["end_T_kin"] > 1.0)),
           f"heating peak {np.min(up['peak']):.1f}--{np.max(up['peak']):.1f}, kept beyond 9.5: "
           f"{beyond.min():.2f}--{beyond.max():.2f} epsilon; cooling {np.min(down['peak']):.1f}--{np.max(down['peak']):.1f}; "
           f"walls' T 1--3: heating {np.min(up['cold']):.2f}--{np.max(up['cold']):.2f}, cooling {np.min(down['cold']):.2f}--{np.max(down['cold']):.2f}")


def check_slow_cooling():
    """A Lennard-Jones vapour cooled across its condensation at the slowest rate (theory_data:
    ramps, ramps_lj_slow.csv), against an ideal gas ramped alike: the page's readout (over 0.5 of
    T) and the window of 1.5 of T whose C is surely largest."""
    path = DATA / "ramps_lj_slow.csv"
    if not path.exists():
        report("slow cooling across the condensation", False, "data missing")
        return
    rows = np.atleast_1d(np.genfromtxt(path, delimiter=",", names=True, dtype=None, encoding="utf-8"))
    lj, ideal = rows[rows["gas"] == "lj"], rows[rows["gas"] == "ideal"]
    checks = [
        ("RampLJSlowPeak", lj["peak"]),
        ("RampLJSlowPeakAt", lj["peak_at"]),
        ("RampLJSlowWide", lj["wide"]),
        ("RampLJSlowWideAt", lj["wide_at"]),
        ("RampIdealSlowCoolPeak", ideal["peak"]),
        ("RampIdealSlowCoolWide", ideal["wide"]),
    ]
    for name, values in checks:
        ok, text = as_stated(name, values)
        report(f"slow cooling: {name[4:]}", ok, text)
    # What the text draws from them: the droplet gives its latent heat back, C surely above 3
    # in every gas (the window's C less twice its error), where the ideal gas's surest window
    # is its 1; and even the largest of the ideal gas's many noisy readouts stays below the
    # smallest of the droplet's.
    report("slow cooling: the latent heat comes back, the ideal gas shows none",
           len(lj) == 8 and len(ideal) == 8 and np.all(lj["span"] == 0.5)
           and bool(np.all(lj["wide"] - 2 * lj["wide_error"] > 3.0))
           and bool(np.all(np.abs(ideal["wide"] - 1) < 3 * ideal["wide_error"]))
           and lj["peak"].min() > ideal["peak"].max(),
           f"surest window: droplet {lj['wide'].min():.2f}--{lj['wide'].max():.2f} "
           f"(less 2 errors at least {(lj['wide'] - 2 * lj['wide_error']).min():.2f}), ideal "
           f"{ideal['wide'].min():.2f}--{ideal['wide'].max():.2f}; readout's largest: droplet "
           f"{lj['peak'].min():.1f}--{lj['peak'].max():.1f}, ideal {ideal['peak'].min():.1f}--{ideal['peak'].max():.1f}")


def value_error_text(value, error):
    """A value and its error as the page writes them (gui/number_text.h): both to the place of
    the error's last significant digit, two digits when it begins with 1 or 2, one otherwise."""
    import math
    lead = math.floor(math.log10(error))
    place = lead - 1 if error / 10.0**lead < 3.0 else lead
    unit = 10.0**place
    decimals = max(0, -place)
    return f"{round(value / unit) * unit:.{decimals}f}", f"{round(error / unit) * unit:.{decimals}f}"


def rect_energy_law(t, T=5.0, m=1.0):
    """Mean kinetic energy per particle in the damped rectangle: each velocity component
    slows as u0 / (1 + c u0 t) (c = (1/0.95 - 1) / 194), averaged over u0 ~ N(0, T/m)."""
    c = (1 / 0.95 - 1) / F.SIDE
    u = np.linspace(-12, 12, 4001) * np.sqrt(T / m)
    w = np.exp(-m * u**2 / (2 * T)) / np.sqrt(2 * np.pi * T / m)
    t = np.atleast_1d(t)
    comp = np.array([np.trapz(w * 0.5 * m * (u / (1 + c * np.abs(u) * tk)) ** 2, u) for tk in t])
    return 2 * comp



def square_distance_density(r, L):
    """Distance between two uniform points of an L x L square, for r <= L."""
    return 2 * r / L**4 * (np.pi * L * L - 4 * r * L + r * r)


def check_pair_correlation():
    L = F.SIDE
    # The square's own law against the unbounded plane's 2 pi r / A: its closed form, then
    # the counted distances of random pairs.
    short = {r: 1 - square_distance_density(r, L) / (2 * np.pi * r / L**2) for r in (10, 60)}
    pts = RNG.uniform(0, L, size=(2, 2_000_000, 2))
    d = np.hypot(*(pts[0] - pts[1]).T)
    counted = {}
    for r in (10, 60):
        m = np.mean((d >= r - 2) & (d < r + 2)) / 4
        counted[r] = 1 - m / (2 * np.pi * r / L**2)
    ok = abs(short[10] - 0.065) < 0.0005 and abs(short[60] - 0.36) < 0.005
    ok = ok and all(abs(counted[r] - short[r]) < 0.02 for r in short)
    report("g normalisation: square's pairs cut off", ok,
           f"r=10: {short[10]:.3f}, r=60: {short[60]:.3f} (counted {counted[10]:.3f}, {counted[60]:.3f}; text 6.5 %, 36 %)")
    plane = 99 * np.pi * 23**2 / L**2
    own = 99 * integral(lambda r: square_distance_density(r, L), 0, 23)
    report("ideal-gas neighbours n(23), N = 100", abs(plane - 4.4) < 0.05 and abs(own - 3.9) < 0.05,
           f"rho pi r^2 {plane:.2f} (text 4.4), the square's law {own:.2f} (text 3.9)")
    # Bonds of a triangular patch: three rings around one site, and a compact 100.
    a0 = 1.0
    sites = np.array([(a0 * (i + 0.5 * j), a0 * np.sqrt(3) / 2 * j)
                      for i in range(-3, 4) for j in range(-3, 4) if abs(i + j) <= 3])
    dist = np.hypot(*(sites[:, None, :] - sites[None, :, :]).transpose(2, 0, 1))
    bonds = int(np.sum(np.abs(dist - a0) < 1e-9) // 2)
    compact = 3 * 100 - np.sqrt(12 * 100 - 3)
    ok = len(sites) == 37 and bonds == 90 and abs(2 * bonds / 37 - 4.86) < 0.005
    ok = ok and abs(compact - 265) < 1 and abs(2 * compact / 100 - 5.3) < 0.05
    report("neighbours of triangular patches", ok,
           f"{len(sites)} sites, {bonds} bonds, n = {2 * bonds / len(sites):.2f}; compact 100: {compact:.0f}, n = {2 * compact / 100:.2f}")
    # The shells: at the pair minimum, and of the infinite lattice of the cut-off force at
    # T = 0, where the virial sum of r F(r) over the neighbours vanishes.
    r1 = 2 ** (1 / 6) * F.SIGMA
    pair = [r1, np.sqrt(3) * r1, 2 * r1]
    ij = np.array([(i, j) for i in range(-8, 9) for j in range(-8, 9) if (i, j) != (0, 0)], float)

    def virial(a):
        r = a * np.hypot(ij[:, 0] + 0.5 * ij[:, 1], np.sqrt(3) / 2 * ij[:, 1])
        r = r[r <= F.CUTOFF[3]]
        return float(np.sum(r * F.force(3, r)))

    lo, hi = 0.9 * r1, 1.05 * r1
    for _ in range(80):
        mid = 0.5 * (lo + hi)
        lo, hi = (mid, hi) if virial(mid) > 0 else (lo, mid)
    a = 0.5 * (lo + hi)
    lattice = [a, np.sqrt(3) * a, 2 * a]
    ok = all(abs(p - t) < 0.05 for p, t in zip(pair, (16.8, 29.2, 33.7)))
    ok = ok and abs(a - 16.68) < 0.005 and all(abs(p - t) < 0.05 for p, t in zip(lattice, (16.7, 28.9, 33.4)))
    ok = ok and abs(1 - a / r1 - 0.009) < 0.0005
    report("LJ crystal shells, sigma = 15", ok,
           "pair minimum " + ", ".join(f"{p:.2f}" for p in pair) + "; cut-off lattice "
           + ", ".join(f"{p:.2f}" for p in lattice) + f" ({100 * (1 - a / r1):.2f} % inside)")


if __name__ == "__main__":
    main()
