// The simulation page's ideal-gas reference: the button that shows the laws over the
// histograms, and the laws themselves, computed on the page's own worker thread whenever the
// vessel or the contact radius changes (a drawn outline takes tens of milliseconds), so that
// the clock and the page never wait for them.
#include <QFutureWatcher>
#include <QPromise>
#include <QPushButton>
#include <QThreadPool>

#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/simulation.h"

namespace statphys {

namespace {

bool same_vessel(const Vessel& a, const Vessel& b) {
    if (a.kind != b.kind || a.rect != b.rect || a.circle != b.circle) return false;
    if (a.poly.has_value() != b.poly.has_value()) return false;
    if (!a.poly) return true;
    return a.poly->rows() == b.poly->rows() && a.poly->cols() == b.poly->cols() &&
           *a.poly == *b.poly;
}

using LawsPtr = std::shared_ptr<const IdealGasLaws>;

}  // namespace

void SimulationWidget::_toggle_reference() {
    reference_on = btn_reference->isChecked();
    if (reference_on) _request_reference_laws();
    _draw_histograms();
}

void SimulationWidget::_update_reference_button() {
    btn_reference->setChecked(reference_on);
    btn_reference->setText(_text("hist.btn.reference"));
    btn_reference->setToolTip(
        _text("hist.btn.reference.tooltip").arg(QString::number(DIFFERS_NOISE_LEVELS)));
}

void SimulationWidget::_toggle_gr() {
    gr_on = btn_gr->isChecked();
    if (gr_on) _request_reference_laws();
    _draw_histograms();
}

void SimulationWidget::_update_gr_button() {
    btn_gr->setChecked(gr_on);
    btn_gr->setText(_text("hist.btn.gr"));
    btn_gr->setToolTip(_text("hist.btn.gr.tooltip"));
    btn_gr->setVisible(distance_display_mode == 0);
}

PairCorrelationInput SimulationWidget::_pair_correlation_input(
    const BoundedSeries& distances) const {
    PairCorrelationInput in;
    if (!gr_on || distance_display_mode != 0) return in;
    in.on = true;
    in.values = distances.current_values();
    in.sizes = distances.current_snapshot_sizes();
    in.particles = system ? system->n() : 0;
    // The laws' state as the lines would have it, whether or not the lines are shown.
    in.laws = _laws_state();
    return in;
}

void SimulationWidget::_request_reference_laws() {
    if ((!reference_on && !gr_on) || !system) return;
    const double radius = system->radius;
    if (_reference_vessel && same_vessel(*_reference_vessel, system->vessel) &&
        _reference_radius == radius) {
        return;
    }
    _reference_vessel = system->vessel;
    _reference_radius = radius;
    reference_laws.reset();
    const std::uint64_t request = ++_reference_request;

    if (reference_worker == nullptr) {
        // A child of the page: deleting it waits for the computation under way.
        reference_worker = new QThreadPool(this);
        reference_worker->setMaxThreadCount(1);
    }
    // Requests that have not started yet are for vessels already replaced: dropped unrun.
    // Each one's promise goes with it, unfinished, which finishes its future with no result.
    reference_worker->clear();

    // The worker owns copies of what it reads, and the promise outlives the page if need be.
    auto promise = std::make_shared<QPromise<LawsPtr>>();
    QFuture<LawsPtr> future = promise->future();
    promise->start();
    reference_worker->start([promise, vessel = system->vessel, radius, runs = reference_runs] {
        runs->fetch_add(1);
        promise->addResult(std::make_shared<const IdealGasLaws>(ideal_gas_laws(vessel, radius)));
        promise->finish();
    });
    auto* watcher = new QFutureWatcher<LawsPtr>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, request] {
        watcher->deleteLater();
        // A later request means the vessel changed while this one was computed.
        if (request != _reference_request || watcher->future().resultCount() == 0) return;
        reference_laws = watcher->future().result();
        if (reference_on || gr_on) _draw_histograms();
    });
    watcher->setFuture(future);
}

void SimulationWidget::_refresh_reference() {
    if (!reference_on && !gr_on) return;
    _request_reference_laws();
    _draw_histograms();
}

ReferenceState SimulationWidget::_reference_state() const {
    return reference_on ? _laws_state() : ReferenceState{};
}

ReferenceState SimulationWidget::_laws_state() const {
    ReferenceState state;
    if (!reference_laws) {
        state.status = ReferenceState::Status::Computing;
        return state;
    }
    switch (reference_laws->reason) {
        case NoLawReason::None:
            state.status = ReferenceState::Status::Ready;
            state.laws = reference_laws;
            break;
        case NoLawReason::EmptyRegion:
            state.status = ReferenceState::Status::EmptyRegion;
            break;
        case NoLawReason::NoVessel:
            state.status = ReferenceState::Status::NoVessel;
            break;
        case NoLawReason::TooIntricate:
            state.status = ReferenceState::Status::TooIntricate;
            break;
    }
    return state;
}

}  // namespace statphys
