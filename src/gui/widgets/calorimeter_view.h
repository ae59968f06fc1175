// The slow heating or cooling run, under the speed and temperature view in place of the
// pressure while a ramp runs or has run in this experiment: the gas's kinetic T against the
// heat per particle the gas kept since the ramp began, and the heat capacity
// per particle read over the recent part of the ramp, or why there is none yet.
#pragma once

#include <QWidget>
#include <span>

#include "config/strings.h"
#include "stats/calorimeter.h"

class QCustomPlot;
class QCPAxisRect;
class QCPCurve;
class QCPItemText;
class QCPTextElement;

namespace statphys {

struct CalorimeterViewData {
    std::span<const double> heats;          // per particle, since the ramp began
    std::span<const double> kinetic_temps;  // the gas's T_kin at the same points
    HeatCapacity capacity;                  // over the recent part of the ramp
    double span = CALORIMETER_MIN_SPAN;     // that part's width in the walls' T
    bool gas_lags = false;                  // the ramp outruns the gas: the ± leaves the lag out
};

class CalorimeterView : public QWidget {
    Q_OBJECT
  public:
    explicit CalorimeterView(QWidget* parent = nullptr);

    QCustomPlot* canvas_calorimeter = nullptr;
    QCPAxisRect* ax = nullptr;
    QCPTextElement* title = nullptr;
    QCPCurve* curve = nullptr;  // the points in the order they were taken
    QCPItemText* readout = nullptr;  // "C/N = v ± e", or why there is no value

    void draw(const CalorimeterViewData& data, Lang lang);
    void request_repaint();
};

}  // namespace statphys
