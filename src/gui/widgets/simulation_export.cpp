// Export of what the page shows: the histograms' bars and T_kin over time as CSV tables that a
// spreadsheet or a script reads as they are (English column names, numbers with a dot, UTF-8),
// and the page as a PNG picture.
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QStringList>
#include <cmath>
#include <qcustomplot.h>

#include "gui/widgets/energy_view.h"
#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/simulation.h"
#include "stats/ideal_gas_laws.h"

namespace statphys {

namespace {

// Locale-free and exact enough to read back: C-style digits with a dot.
QString number(double v) { return QString::number(v, 'g', 15); }

bool write_text(const QString& path, const QString& text, QString* reason) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
        *reason = file.errorString();
        return false;
    }
    return true;
}

}  // namespace

QString SimulationWidget::histograms_csv() const {
    QString out = QStringLiteral("histogram,bin,left_edge,right_edge,count,density,law_mass\n");
    // The ideal-gas law's mass in each bin, while its lines are on and its laws are there;
    // the column stays, empty, otherwise, so that every file has the same columns.
    const IdealGasLaws* laws =
        reference_on && reference_laws && reference_laws->ok() ? reference_laws.get() : nullptr;
    // The bars as drawn, each with the series it was drawn from; the count of a bin is its
    // density times the bin's width and the number of finite values drawn.
    const bool pair = particle_selection_mode && !selected_particles.empty();
    const PairSeries& d = stores.selected_particles_data;
    // Each histogram's name in the file, and its law's key.
    const std::array<const char*, 6> law_keys{"x", "y", "distances", "dx", "dy", "signed_distance"};
    const std::array<std::pair<const char*, std::pair<QCPBars*, const BoundedSeries*>>, 6> all{{
        {"x", {hist_panel->bars_x, pair ? &d.x : &stores.accumulated_x}},
        {"y", {hist_panel->bars_y, pair ? &d.y : &stores.accumulated_y}},
        {"distance", {hist_panel->bars_distances, pair ? &d.distances : &stores.accumulated_distances}},
        {"dx", {hist_panel->bars_dx, pair ? &d.dx : &stores.accumulated_dx}},
        {"dy", {hist_panel->bars_dy, pair ? &d.dy : &stores.accumulated_dy}},
        {"signed_distance",
         {hist_panel->bars_signed, pair ? &d.signed_distance : &stores.accumulated_signed}},
    }};
    for (std::size_t h = 0; h < all.size(); ++h) {
        const auto& [name, drawn] = all[h];
        const auto [bars, series] = drawn;
        if (!bars || !bars->visible() || bars->data()->isEmpty()) continue;
        std::size_t finite = 0;
        for (double v : series->values()) finite += std::isfinite(v) ? 1 : 0;
        const double width = bars->width();
        std::vector<double> masses;
        if (const BinnedLaw* law = laws ? laws->by_key(law_keys[h]) : nullptr; law && !law->empty())
            masses = bin_masses(*law, bars->data()->constBegin()->key - width / 2.0, width,
                                static_cast<std::size_t>(bars->data()->size()));
        int bin = 0;
        for (auto it = bars->data()->constBegin(); it != bars->data()->constEnd(); ++it, ++bin) {
            const double count = std::round(it->value * width * static_cast<double>(finite));
            const QString mass =
                std::size_t(bin) < masses.size() ? number(masses[std::size_t(bin)]) : QString();
            out += QStringLiteral("%1,%2,%3,%4,%5,%6,%7\n")
                       .arg(QLatin1String(name))
                       .arg(bin)
                       .arg(number(it->key - width / 2.0), number(it->key + width / 2.0),
                            number(count), number(it->value), mass);
        }
    }
    return out;
}

QString SimulationWidget::temperature_csv() const {
    QString out = QStringLiteral("time,T_kin\n");
    const auto times = experiment.times();
    const auto temps = experiment.temperatures();
    for (std::size_t i = 0; i < times.size() && i < temps.size(); ++i)
        out += number(times[i]) + u',' + number(temps[i]) + u'\n';
    return out;
}

QString SimulationWidget::pressure_csv() const {
    QString out = QStringLiteral("time,P,P_ideal\n");
    const PressureGauge& gauge = experiment.pressure();
    const auto times = gauge.times();
    const auto pressures = gauge.pressures();
    const auto ideal = gauge.ideal();
    for (std::size_t i = 0; i < times.size() && i < pressures.size() && i < ideal.size(); ++i)
        out += number(times[i]) + u',' + number(pressures[i]) + u',' + number(ideal[i]) + u'\n';
    return out;
}

QString SimulationWidget::energy_csv() const {
    QString out = QStringLiteral("time,E_kin,E_pair,E_total,walls,contacts,friction,cap\n");
    for (const EnergyPoint& p : experiment.energy().points()) {
        out += QStringList{number(p.time), number(p.kinetic), number(p.pair), number(p.total()),
                           number(p.walls), number(p.contacts), number(p.friction),
                           number(p.cap)}
                   .join(u',') +
               u'\n';
    }
    return out;
}

QString SimulationWidget::export_data(const QString& path) const {
    QString reason;
    if (path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
        if (const_cast<SimulationWidget*>(this)->grab().save(path, "PNG")) return {};
        return _text("export.failed").arg(path, QStringLiteral("PNG"));
    }
    if (!write_text(path, histograms_csv(), &reason))
        return _text("export.failed").arg(path, reason);
    const QFileInfo info(path);
    const QString temps =
        info.dir().filePath(info.completeBaseName() + QStringLiteral("_temperature.csv"));
    if (!write_text(temps, temperature_csv(), &reason))
        return _text("export.failed").arg(temps, reason);
    // The series of the speed and temperature view, as it shows them: P(t) below the view's
    // plots whenever it is on, E(t) and its ledger while it shows E(t) in place of T_kin.
    const auto beside = [&info](const char* ending) {
        return info.dir().filePath(info.completeBaseName() + QLatin1String(ending));
    };
    if (energy_view) {
        const QString pressure = beside("_pressure.csv");
        if (!write_text(pressure, pressure_csv(), &reason))
            return _text("export.failed").arg(pressure, reason);
        if (hist_panel->energy_view->btn_energy_time->isChecked()) {
            const QString energy = beside("_energy.csv");
            if (!write_text(energy, energy_csv(), &reason))
                return _text("export.failed").arg(energy, reason);
        }
    }
    return {};
}

void SimulationWidget::_on_export() {
    QString selected;
    QString path = QFileDialog::getSaveFileName(this, _text("export.dialog"), QString(),
                                                _text("export.dialog.filter"), &selected);
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty())
        path += selected.contains(QLatin1String("png")) ? QStringLiteral(".png")
                                                        : QStringLiteral(".csv");
    const QString error = export_data(path);
    if (error.isEmpty()) return;
    auto* box = new QMessageBox(QMessageBox::Warning, _text("export.failed.title"), error,
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("box_export_failed"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

}  // namespace statphys
