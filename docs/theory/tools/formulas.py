"""The analytic laws that the theory document states, written once.

The figure script draws these curves and the check script tests them (normalisation,
Monte-Carlo histograms, the program's own histograms), so the document, its figures and its
checks all rest on the same expressions. Every function takes NumPy arrays.
"""

import numpy as np

# The program's defaults (the same numbers as the settings panel at start).
K = 100.0  # strength of the inverse-square interactions
EPS = 10.0  # Lennard-Jones energy scale
SIGMA = 15.0  # Lennard-Jones length; 0.1*SIGMA is the shortest distance for every kind
DE = 20.0  # Morse well depth
A = 0.5  # Morse stiffness
R0 = 2.5  # Morse equilibrium distance
RCUT_LR = 80.0  # cut-off of the inverse-square interactions
RADIUS = 3.0  # particle (contact) radius
HALF = 100.0  # the rectangle is [-100, 100]^2, the circle has radius 100
ACC = HALF - RADIUS  # 97: how far a particle's centre can go from the middle
SIDE = 2 * ACC  # 194: side of the square that the centres fill


def r_min(sigma=SIGMA):
    return max(0.1 * sigma, 0.001)


CUTOFF = {1: RCUT_LR, 2: RCUT_LR, 3: 3 * SIGMA, 4: R0 + 5 / A}


# --- pair interactions: force magnitude f(r) (> 0 pushes apart) and potential U(r) ---------
def force(kind, r):
    r = np.asarray(r, dtype=float)
    if kind == 1:
        return K / r**2
    if kind == 2:
        return -K / r**2
    if kind == 3:
        s = SIGMA / r
        return 24 * EPS * (2 * s**12 - s**6) / r
    if kind == 4:
        e = np.exp(-A * (r - R0))
        return -2 * DE * A * e * (1 - e)
    return np.zeros_like(r)


def potential(kind, r):
    """U(r) with U(inf) = 0, so that force = -dU/dr."""
    r = np.asarray(r, dtype=float)
    if kind == 1:
        return K / r
    if kind == 2:
        return -K / r
    if kind == 3:
        s = SIGMA / r
        return 4 * EPS * (s**12 - s**6)
    if kind == 4:
        e = np.exp(-A * (r - R0))
        return DE * ((1 - e) ** 2 - 1)
    return np.zeros_like(r)


def program_force(kind, r):
    """The pair force that the program applies: the magnitude is frozen at r_min and the
    direction vector is d / r_min, so below r_min the force grows linearly from zero; beyond
    the cut-off it vanishes."""
    r = np.asarray(r, dtype=float)
    rm = r_min()
    f = np.where(r < rm, force(kind, rm) * r / rm, force(kind, np.maximum(r, rm)))
    return np.where(r > CUTOFF[kind], 0.0, f)


def program_potential(kind, r):
    """Potential of program_force, zero beyond the cut-off (so it jumps there)."""
    r = np.asarray(r, dtype=float)
    rm = r_min()
    rc = CUTOFF[kind]
    inner = potential(kind, rm) + force(kind, rm) * (rm**2 - r**2) / (2 * rm)
    u = np.where(r < rm, inner, potential(kind, np.maximum(r, rm)))
    return np.where(r > rc, 0.0, u)


# --- velocities -------------------------------------------------------------------------------
def speed_density(v, T=5.0, m=1.0):
    """Speed density in two dimensions for velocity components N(0, T/m)."""
    v = np.asarray(v, dtype=float)
    return (m * v / T) * np.exp(-m * v**2 / (2 * T))


# --- one-particle densities -------------------------------------------------------------------
def px_square(x, L=SIDE):
    x = np.asarray(x, dtype=float)
    return np.where(np.abs(x) <= L / 2, 1.0 / L, 0.0)


def px_disc(x, Ra=ACC):
    x = np.asarray(x, dtype=float)
    return np.where(np.abs(x) < Ra, 2 * np.sqrt(np.clip(Ra**2 - x**2, 0, None)) / (np.pi * Ra**2), 0.0)


def px_ring(x, Ra=ACC):
    """x of a point moving uniformly round the circle of radius Ra (arcsine law)."""
    x = np.asarray(x, dtype=float)
    with np.errstate(divide="ignore", invalid="ignore"):
        return np.where(np.abs(x) < Ra, 1.0 / (np.pi * np.sqrt(Ra**2 - x**2)), 0.0)


def prho_chord(rho, b, Ra=ACC):
    """Radial density of a point sweeping chords of impact parameter b at constant speed."""
    rho = np.asarray(rho, dtype=float)
    with np.errstate(divide="ignore", invalid="ignore"):
        val = rho / (np.sqrt(rho**2 - b**2) * np.sqrt(Ra**2 - b**2))
    return np.where((rho > b) & (rho < Ra), val, 0.0)


# --- pair densities of independent uniform points ---------------------------------------------
def pr_square(r, L=SIDE):
    """Distance of two independent uniform points in a square of side L."""
    s = np.asarray(r, dtype=float) / L
    out = np.zeros_like(s)
    lo = (s >= 0) & (s <= 1)
    out[lo] = 2 * s[lo] * (np.pi - 4 * s[lo] + s[lo] ** 2)
    hi = (s > 1) & (s <= np.sqrt(2))
    sh = s[hi]
    out[hi] = 2 * sh * (4 * np.sqrt(sh**2 - 1) - (sh**2 + 2 - np.pi) - 4 * np.arccos(1 / sh))
    return out / L


def pr_disc(r, Ra=ACC):
    """Distance of two independent uniform points in a disc of radius Ra."""
    r = np.asarray(r, dtype=float)
    u = np.clip(r / (2 * Ra), 0, 1)
    val = 4 * r / (np.pi * Ra**2) * (np.arccos(u) - u * np.sqrt(1 - u**2))
    return np.where((r >= 0) & (r <= 2 * Ra), val, 0.0)


def pdx_square(d, L=SIDE):
    """Projection dx of the separation, square of side L: the triangle."""
    d = np.asarray(d, dtype=float)
    return np.where(np.abs(d) <= L, (L - np.abs(d)) / L**2, 0.0)


def pdx_disc(d, Ra=ACC):
    """Projection dx in a disc: the self-convolution of the half-ellipse law p_disc(x),
    p(d) = integral of p_disc(x) p_disc(x + d) dx, evaluated by quadrature."""
    d = np.atleast_1d(np.asarray(d, dtype=float))
    out = np.zeros_like(d)
    # p(d) = integral p_disc(x) p_disc(x + d) dx over the common support.
    for k, dk in enumerate(np.abs(d)):
        if dk >= 2 * Ra:
            continue
        lo, hi = -Ra, Ra - dk
        # Substitution x = c + w sin t spreads the nodes towards the square-root ends.
        c, w = (lo + hi) / 2, (hi - lo) / 2
        t = np.linspace(-np.pi / 2, np.pi / 2, 2001)
        x = c + w * np.sin(t)
        f = px_disc(x, Ra) * px_disc(x + dk, Ra) * w * np.cos(t)
        out[k] = np.trapz(f, t)
    return out


def psigned_from(pr):
    """Signed distance density from a distance density: the sign is that of dx, which is
    + or - with equal probability for a randomly ordered pair, so p_s(s) = p(|s|) / 2."""
    return lambda s, *args: 0.5 * pr(np.abs(np.asarray(s, dtype=float)), *args)


psigned_square = psigned_from(pr_square)
psigned_disc = psigned_from(pr_disc)

# Known means, used as one more check of the pair densities.
MEAN_R_SQUARE_UNIT = (2 + np.sqrt(2) + 5 * np.log(1 + np.sqrt(2))) / 15  # ~0.5214
MEAN_R_DISC_UNIT = 128 / (45 * np.pi)  # ~0.9054 (in units of the radius)
