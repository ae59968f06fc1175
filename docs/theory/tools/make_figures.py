"""Draws the figures of the theory document.

Analytic curves come from formulas.py; histograms come from the CSV files that
tools/theory_data.cpp wrote by running the program's core. The figures carry symbols and
numbers only, so one set serves every language of the document; the captions explain them.

usage: make_figures.py DATADIR FIGDIR
"""

import sys
from pathlib import Path

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import formulas as F  # noqa: E402

DATA = Path(sys.argv[1])
OUT = Path(sys.argv[2])
OUT.mkdir(parents=True, exist_ok=True)

plt.rcParams.update({
    "font.size": 8.5,
    "axes.titlesize": 9,
    "axes.labelsize": 9,
    "legend.fontsize": 7.5,
    "lines.linewidth": 1.3,
    "axes.grid": True,
    "grid.alpha": 0.3,
    "grid.linestyle": "--",
    "mathtext.fontset": "cm",
    "savefig.bbox": "tight",
    "savefig.pad_inches": 0.02,
})
W = 6.3  # text width of the document, inches
HIST = {"x": "#8bb7d7", "y": "#f9ad6c", "r": "#8dd38d", "dx": "#FF6B6B", "dy": "#4ECDC4", "s": "#8d6e63"}
LAW = "#1a1a1a"


def read_hist(name):
    arr = np.loadtxt(DATA / name, delimiter=",", skiprows=2, ndmin=2)
    return arr[:, 0], arr[:, 1], arr[:, 2]


def bars(ax, name, color, label=None, alpha=0.8):
    lo, hi, h = read_hist(name)
    ax.bar(lo, h, width=hi - lo, align="edge", color=color, alpha=alpha, label=label, linewidth=0)


def steps(ax, name, label, color, lw=1.2):
    lo, hi, h = read_hist(name)
    x = np.r_[lo, hi[-1]]
    ax.stairs(h, x, label=label, color=color, lw=lw, baseline=None)


def save(fig, name):
    fig.savefig(OUT / name)
    plt.close(fig)
    print("wrote", OUT / name)


def read_reference(name):
    """A histogram with the law's mass in every bin: lo, hi, height, law density."""
    arr = np.loadtxt(DATA / name, delimiter=",", skiprows=2, ndmin=2)
    lo, hi, h, q = arr[:, 0], arr[:, 1], arr[:, 2], arr[:, 4]
    return lo, hi, h, q / (hi - lo)


def read_agreement():
    rows = np.genfromtxt(DATA / "reference_agreement.csv", delimiter=",", names=True, dtype=None,
                         encoding="utf-8")
    return rows


def fig_reference():
    """The ideal-gas lines as the page draws them, with the readouts: an ideal gas in the
    rectangle (thermal walls) and the damped circle, after 62 000 steps, and TV against the
    run's length (the noise level measured between snapshots, as the readout gives it)."""
    rows = read_agreement()
    fig, axes = plt.subplots(2, 3, figsize=(W, 3.7), gridspec_kw={"width_ratios": [1, 1, 1.05]})
    for row, (tag, mark) in enumerate([("rect", "□"), ("circle", "○")]):
        last = rows[rows["case"] == tag]["step"].max()
        for col, (value, color, sym) in enumerate([("x", HIST["x"], "x"), ("r", HIST["r"], "r")]):
            ax = axes[row, col]
            lo, hi, h, law = read_reference(f"reference_{tag}_{value}.csv")
            ax.bar(lo, h, width=hi - lo, align="edge", color=color, alpha=0.8, linewidth=0)
            ax.stairs(law, np.r_[lo, hi[-1]], color=LAW, lw=1.3, baseline=None)
            sel = rows[(rows["case"] == tag) & (rows["value"] == value) & (rows["step"] == last)][0]
            ax.text(0.5, 0.97, rf"$D={100 * sel['tv']:.1f}\,\%$  $\bar D={100 * sel['noise']:.2f}\,\%$",
                    transform=ax.transAxes, ha="center", va="top", fontsize=7)
            ax.set_ylim(0, max(h.max(), law.max()) * 1.3)
            ax.set_title(f"{mark}  $p({sym})$")
            if row == 1:
                ax.set_xlabel(f"${sym}$")
            ax.ticklabel_format(axis="y", style="sci", scilimits=(-2, 2))
        ax = axes[row, 2]
        for value, color in [("x", "#215a93"), ("r", "#28b463")]:
            sel = rows[(rows["case"] == tag) & (rows["value"] == value)]
            ax.loglog(0.1 * sel["step"], 100 * sel["tv"], color=color, marker="o", ms=2.5, label=f"$D$, ${value}$")
            ax.loglog(0.1 * sel["step"], 100 * sel["noise"], color=color, ls="--", lw=0.9,
                      label=rf"$\bar D$, ${value}$")
        ax.set_ylim(0.4, 60)
        ax.set_title(f"{mark}  $D,\\ \\bar D$ (%)")
        if row == 1:
            ax.set_xlabel(r"$t$")
        if row == 0:
            ax.legend(frameon=False, fontsize=6, ncol=2, loc="upper right")
    fig.tight_layout(h_pad=0.5, w_pad=0.5)
    save(fig, "reference.pdf")


def fig_potentials():
    fig, axes = plt.subplots(2, 4, figsize=(W, 3.5), sharex="col")
    titles = {1: r"$1:\ U=k/r$", 2: r"$2:\ U=-k/r$", 3: r"$3:$ LJ", 4: r"$4:$ Morse"}
    xmax = {1: 100, 2: 100, 3: 55, 4: 16}
    ulim = {1: (-5, 80), 2: (-80, 5), 3: (-15, 25), 4: (-25, 15)}
    flim = {1: (-2, 50), 2: (-50, 2), 3: (-8, 30), 4: (-8, 25)}
    for col, kind in enumerate([1, 2, 3, 4]):
        r = np.linspace(0.02, xmax[kind], 4000)
        au, af = axes[0, col], axes[1, col]
        au.plot(r, F.potential(kind, r), color="#999", lw=0.9, ls=":", label="law")
        au.plot(r, F.program_potential(kind, r), color="#215a93", label="program")
        af.plot(r, F.force(kind, r), color="#999", lw=0.9, ls=":")
        af.plot(r, F.program_force(kind, r), color="#c0392b")
        for ax in (au, af):
            ax.axvline(F.r_min(), color="#7f8c8d", ls="--", lw=0.8)
            ax.axvspan(0, 2 * F.RADIUS, color="#f5cba7", alpha=0.35, lw=0)
            if F.CUTOFF[kind] < xmax[kind]:
                ax.axvline(F.CUTOFF[kind], color="#8e44ad", ls="-.", lw=0.8)
            ax.axhline(0, color="k", lw=0.5)
        au.set_ylim(*ulim[kind])
        af.set_ylim(*flim[kind])
        au.set_title(titles[kind])
        af.set_xlabel(r"$r$")
        if kind == 3:
            rm = 2 ** (1 / 6) * F.SIGMA
            au.annotate(r"$2^{1/6}\sigma$", (rm, -10), (rm + 6, -13), fontsize=7, arrowprops=dict(arrowstyle="->", lw=0.6))
        if kind == 4:
            au.annotate(r"$r_0$", (F.R0, -20), (F.R0 + 3, -22), fontsize=7, arrowprops=dict(arrowstyle="->", lw=0.6))
    axes[0, 0].set_ylabel(r"$U(r)$")
    axes[1, 0].set_ylabel(r"$f(r)$")
    axes[0, 0].legend(loc="upper right", frameon=False)
    fig.tight_layout(h_pad=0.4, w_pad=0.6)
    save(fig, "potentials.pdf")


def fig_speed():
    fig, ax = plt.subplots(figsize=(W * 0.55, 2.2))
    bars(ax, "speeds_T5.csv", HIST["r"], alpha=0.7, label=r"seed, $T=5$")
    v = np.linspace(0, 12, 600)
    for T, ls in [(1, ":"), (5, "-"), (20, "--")]:
        ax.plot(v, F.speed_density(v, T, 1), color=LAW, ls=ls, lw=1.1, label=rf"$T={T}$")
    ax.set_xlabel(r"$v$")
    ax.set_ylabel(r"$p(v)$")
    ax.set_xlim(0, 12)
    ax.legend(frameon=False)
    save(fig, "speed.pdf")


def fig_onebody():
    fig, axes = plt.subplots(1, 2, figsize=(W, 2.1))
    x = np.linspace(-100, 100, 800)
    ax = axes[0]
    bars(ax, "sim_rect_free_x_window.csv", HIST["x"])
    ax.plot(x, F.px_square(x), color=LAW)
    ax.set_ylim(0, 0.0075)
    ax.set_title("□")
    ax = axes[1]
    bars(ax, "billiard_circle_x_6200.csv", HIST["x"])
    ax.plot(x, F.px_disc(x), color=LAW)
    ax.set_title("○")
    for ax in axes:
        ax.set_xlabel(r"$x$")
        ax.set_ylabel(r"$p(x)$")
        ax.set_xlim(-105, 105)
        ax.axvline(-97, color="#7f8c8d", ls="--", lw=0.7)
        ax.axvline(97, color="#7f8c8d", ls="--", lw=0.7)
    fig.tight_layout()
    save(fig, "onebody.pdf")


def fig_pairs():
    fig, axes = plt.subplots(1, 3, figsize=(W, 2.1), gridspec_kw={"width_ratios": [1.2, 1.2, 1]})
    ax = axes[0]
    bars(ax, "sim_rect_free_r_window.csv", HIST["r"])
    r = np.linspace(0, 280, 800)
    ax.plot(r, F.pr_square(r), color=LAW)
    ax.set_title("□  " + r"$L=194$")
    ax.set_xlabel(r"$r$")
    ax.set_ylabel(r"$p(r)$")
    ax = axes[1]
    bars(ax, "uniform_disc_r.csv", HIST["r"])
    r = np.linspace(0, 200, 800)
    ax.plot(r, F.pr_disc(r), color=LAW)
    ax.set_title("○  " + r"$R_a=97$")
    ax.set_xlabel(r"$r$")
    ax = axes[2]
    steps(ax, "sim_rect_free_r_small.csv", "off", "#215a93")
    steps(ax, "sim_rect_contacts_r_small.csv", "on", "#c0392b")
    r = np.linspace(0, 30, 300)
    ax.plot(r, F.pr_square(r), color=LAW, lw=0.9)
    ax.axvline(2 * F.RADIUS, color="#7f8c8d", ls="--", lw=0.7)
    ax.set_title(r"$r<30$")
    ax.set_xlabel(r"$r$")
    ax.legend(frameon=False, loc="upper left")
    fig.tight_layout()
    save(fig, "pairs.pdf")


def fig_projections():
    fig, axes = plt.subplots(1, 3, figsize=(W, 2.1))
    d = np.linspace(-200, 200, 800)
    ax = axes[0]
    bars(ax, "uniform_square_dx.csv", HIST["dx"], alpha=0.6, label=r"$\Delta x$")
    bars(ax, "uniform_square_dy.csv", HIST["dy"], alpha=0.6, label=r"$\Delta y$")
    ax.plot(d, F.pdx_square(d), color=LAW)
    ax.set_title("□")
    ax.set_ylabel(r"$p(\Delta)$")
    ax.set_xlabel(r"$\Delta$")
    ax.legend(frameon=False, loc="upper right")
    ax = axes[1]
    bars(ax, "uniform_disc_dx.csv", HIST["dx"], alpha=0.6)
    bars(ax, "uniform_disc_dy.csv", HIST["dy"], alpha=0.6)
    ax.plot(d, F.pdx_disc(d), color=LAW)
    ax.plot(d, F.pdx_square(d), color="#7f8c8d", ls=":", lw=0.9)
    ax.set_title("○")
    ax.set_xlabel(r"$\Delta$")
    ax = axes[2]
    bars(ax, "uniform_square_signed.csv", HIST["s"], alpha=0.85)
    s = np.linspace(-280, 280, 1000)
    ax.plot(s, F.psigned_square(s), color=LAW)
    ax.axvline(0, color="red", ls="--", alpha=0.7)
    ax.set_title("□")
    ax.set_xlabel(r"$r_s$")
    ax.set_ylabel(r"$p(r_s)$")
    fig.tight_layout()
    save(fig, "projections.pdf")


def fig_billiard():
    fig, axes = plt.subplots(1, 3, figsize=(W, 2.3), gridspec_kw={"width_ratios": [1.25, 1, 1.05]})
    x = np.linspace(-97, 97, 800)
    marks = [(6200, "#2e86c1"), (62000, "#28b463"), (250000, "#f39c12"), (1000000, "#c0392b")]
    ax = axes[0]
    for m, c in marks:
        steps(ax, f"billiard_circle_x_{m}.csv", f"{m // 1000}k", c)
    ax.plot(x, F.px_disc(x), color=LAW, ls="--", lw=1)
    xx = np.linspace(-96.5, 96.5, 800)
    ax.plot(xx, F.px_ring(xx), color=LAW, ls=":", lw=1)
    ax.set_ylim(0, 0.0135)
    ax.set_title("○")
    ax.set_xlabel(r"$x$")
    ax.set_ylabel(r"$p(x)$")
    ax.legend(frameon=False, loc="upper center", ncol=2, fontsize=6.5)
    ax = axes[1]
    for m, c in marks:
        steps(ax, f"billiard_rect_x_{m}.csv", f"{m // 1000}k", c)
    ax.axhline(1 / F.SIDE, color=LAW, ls="--", lw=1)
    ax.set_ylim(0, 0.0135)
    ax.set_title("□")
    ax.set_xlabel(r"$x$")
    ax = axes[2]
    for tag, c, lab in [("circle", "#c0392b", "○"), ("rect", "#215a93", "□")]:
        tab = np.loadtxt(DATA / f"billiard_{tag}_energy.csv", delimiter=",", skiprows=1)
        t = tab[1:, 0] * 0.1
        ax.loglog(t, tab[1:, 1], color=c, label=lab)
        if tag == "circle":
            ax.loglog(t, tab[1:, 3], color=c, ls=":", lw=1, label=r"$\langle L^2\rangle/2mR_a^2$")
        else:
            from check_formulas import rect_energy_law
            tt = np.geomspace(t[0], t[-1], 60)
            ax.loglog(tt, rect_energy_law(tt) * tab[0, 1] / 5.0, color=LAW, ls="--", lw=0.9, label="law")
    ax.set_xlabel(r"$t$")
    ax.set_ylabel(r"$\langle E_k\rangle$")
    ax.legend(frameon=False, fontsize=6.5, loc="lower left")
    fig.tight_layout(w_pad=0.5)
    save(fig, "billiard.pdf")


def fig_interactions():
    cases = [("repulsion", r"$1:\ k/r$"), ("attraction", r"$2:\ -k/r$"), ("lj", r"$3:$ LJ, $T=0.1$"),
             ("morse", r"$4:$ Morse, $r_0=2.5$"), ("morse_r10", r"$4:$ Morse, $r_0=10,\ T=0.1$")]
    fig, axes = plt.subplots(3, 5, figsize=(W, 3.1), gridspec_kw={"height_ratios": [0.95, 0.8, 0.8]})
    for col, (tag, title) in enumerate(cases):
        ax = axes[0, col]
        pos = np.loadtxt(DATA / f"inter_{tag}_final.csv", delimiter=",", skiprows=1)
        ax.add_patch(plt.Rectangle((-100, -100), 200, 200, fill=False, lw=1, color="#444"))
        for x, y in pos:
            ax.add_patch(plt.Circle((x, y), F.RADIUS, color="#215a93", ec="k", lw=0.3))
        ax.set_xlim(-105, 105)
        ax.set_ylim(-105, 105)
        ax.set_aspect("equal")
        ax.set_xticks([])
        ax.set_yticks([])
        ax.grid(False)
        ax.set_title(title, fontsize=7.5)
        ax = axes[1, col]
        bars(ax, f"inter_{tag}_x_window.csv", HIST["x"])
        ax.axhline(1 / F.SIDE, color=LAW, ls="--", lw=0.8)
        ax.set_xlim(-100, 100)
        ax.set_xlabel(r"$x$", labelpad=1)
        ax.tick_params(labelsize=6.5)
        ax = axes[2, col]
        lo, hi, h = read_hist(f"inter_{tag}_r_late.csv")
        ax.stairs(h, np.r_[lo, hi[-1]], color="#1e8449", fill=True, alpha=0.6)
        r = np.linspace(0, 120, 400)
        ax.plot(r, F.pr_square(r), color=LAW, ls="--", lw=0.8)
        ax.set_xlim(0, 60 if tag in ("lj", "morse_r10") else 120)
        ax.set_xlabel(r"$r$", labelpad=1)
        ax.tick_params(labelsize=6.5)
        if tag == "lj":
            r1 = 2 ** (1 / 6) * F.SIGMA
            for mult in (1, np.sqrt(3), 2):
                ax.axvline(r1 * mult, color="#8e44ad", ls=":", lw=0.8)
        if tag == "morse_r10":
            ax.axvline(10, color="#8e44ad", ls=":", lw=0.8)
    axes[1, 0].set_ylabel(r"$p(x)$")
    axes[2, 0].set_ylabel(r"$p(r)$")
    fig.tight_layout(h_pad=0.3, w_pad=0.3)
    save(fig, "interactions.pdf")


def fig_bins():
    vals = np.loadtxt(DATA / "sim_rect_free_r_window_values.csv")
    fig, axes = plt.subplots(1, 3, figsize=(W, 1.9), sharey=True)
    r = np.linspace(0, 280, 800)
    for ax, bins, sub in zip(axes, [5, 36, 100], [None, None, None]):
        # The page's rule: equal bins from the smallest to the largest value.
        h, e = np.histogram(vals, bins=bins, range=(vals.min(), vals.max()), density=True)
        ax.bar(e[:-1], h, width=np.diff(e), align="edge", color=HIST["r"], alpha=0.85, lw=0)
        ax.plot(r, F.pr_square(r), color=LAW, lw=1)
        ax.set_title(f"{bins}")
        ax.set_xlabel(r"$r$")
    axes[0].set_ylabel(r"$p(r)$")
    sub = vals[: 4950]  # one single sample
    h, e = np.histogram(sub, bins=100, range=(vals.min(), vals.max()), density=True)
    axes[2].stairs(h, e, color="#c0392b", lw=0.7)
    fig.tight_layout(w_pad=0.4)
    save(fig, "bins.pdf")


def fig_temperature():
    """The thermal walls and the cooling gas, from the core's runs (theory_data: thermal)."""
    fig, axs = plt.subplots(1, 3, figsize=(W, 2.1))
    ax = axs[0]
    tab = np.loadtxt(DATA / "thermal_T.csv", delimiter=",", skiprows=1)
    ax.plot(tab[:, 0], tab[:, 1], color=HIST["dx"], lw=0.9, label=r"$T_{\mathrm{kin}}$")
    ax.axhline(5.0, color=LAW, ls="--", lw=1.0, label=r"$T=5$")
    ax.set_xlabel(r"$t$")
    ax.set_ylabel(r"$T_{\mathrm{kin}}$")
    ax.set_xlim(0, 600)
    ax.set_ylim(0, 20)
    ax.legend(frameon=False)
    ax.set_title("(a)")
    ax = axs[1]
    bars(ax, "thermal_speeds.csv", HIST["r"], alpha=0.7)
    v = np.linspace(0, 10, 500)
    ax.plot(v, F.speed_density(v, 5.0, 1.0), color=LAW, lw=1.1, label=r"$p(v)$, $T=5$")
    ax.set_xlabel(r"$v$")
    ax.set_ylabel(r"$p(v)$")
    ax.set_xlim(0, 10)
    ax.legend(frameon=False, loc="upper right")
    ax.set_title("(b)")
    ax = axs[2]
    tab = np.loadtxt(DATA / "cooling_T.csv", delimiter=",", skiprows=1)
    fit = np.loadtxt(DATA / "cooling_fit.csv", delimiter=",", skiprows=1)
    _, t0, T0, tau, tau_err = fit
    ax.semilogy(tab[:, 0], tab[:, 1], color=HIST["dx"], lw=0.9, label=r"$T_{\mathrm{kin}}$")
    t = np.linspace(tab[0, 0], tab[-1, 0], 400)
    ax.semilogy(t, T0 / (1 + (t - t0) / tau) ** 2, color=LAW, ls="--", lw=1.0,
                label=rf"$T_0/(1+t/\tau)^2$" + "\n" + rf"$\tau={tau:.0f}\pm{tau_err:.0f}$")
    ax.set_xlabel(r"$t$")
    ax.set_ylabel(r"$T_{\mathrm{kin}}$")
    ax.legend(frameon=False, loc="upper right")
    ax.set_title("(c)")
    fig.tight_layout(w_pad=0.8)
    save(fig, "temperature.pdf")


if __name__ == "__main__":
    fig_potentials()
    fig_speed()
    fig_onebody()
    fig_pairs()
    fig_projections()
    fig_billiard()
    fig_interactions()
    fig_bins()
    fig_temperature()
    fig_reference()
