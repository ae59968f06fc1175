#include "gui/app_setup.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QEvent>
#include <QLocale>
#include <QLoggingCategory>

namespace statphys {

namespace {

// Gives every plot widget the plot number format when it is first polished, which happens
// before it is first shown.
class PlotDefaultsFilter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish) {
            if (auto* plot = qobject_cast<QCustomPlot*>(watched)) {
                // QCustomPlot writes tick numbers in the locale that its constructor copies
                // from the user's, whose minus sign may be U+2212.
                QLocale locale(QLocale::C);
                locale.setNumberOptions(QLocale::OmitGroupSeparator);
                plot->setLocale(locale);
            }
        }
        return false;
    }
};

}  // namespace

QStringList interface_font_families() {
    return {QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC"),
            QStringLiteral("SimSun"), QStringLiteral("Arial")};
}

bool font_family_matches_exactly(const QString& family) {
    return QFont(family).exactMatch();
}

std::optional<QString> choose_interface_family(
    const std::function<bool(const QString&)>& exact_match) {
    for (const QString& family : interface_font_families()) {
        if (exact_match(family)) return family;
    }
    return std::nullopt;
}

std::optional<QString> apply_interface_font(
    QApplication& app, const std::function<bool(const QString&)>& exact_match) {
    const std::optional<QString> family = choose_interface_family(exact_match);
    if (family) app.setFont(QFont(*family, INTERFACE_FONT_POINT_SIZE));
    return family;
}

QString plotting_log_rules() {
    // The plotting library reports through the default category (qDebug); font lookup goes
    // through the font database categories.
    return QStringLiteral(
        "default.debug=false\n"
        "default.info=false\n"
        "qt.qpa.fonts=false\n"
        "qt.qpa.fonts.*=false\n"
        "qt.text.font.*=false\n");
}

void install_plot_defaults(QApplication& app) {
    QLoggingCategory::setFilterRules(plotting_log_rules());
    app.installEventFilter(new PlotDefaultsFilter(&app));
}

void setup_application(QApplication& app) {
    apply_interface_font(app);
    install_plot_defaults(app);
}

}  // namespace statphys
