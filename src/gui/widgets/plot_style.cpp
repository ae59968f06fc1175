#include "gui/widgets/plot_style.h"

#include <qcustomplot.h>

#include <QFontDatabase>
#include <QLocale>
#include <QStringList>

namespace statphys {

namespace {

QString plot_family() {
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const char* f : {"Microsoft YaHei", "SimHei", "Noto Sans CJK SC", "DejaVu Sans"}) {
            if (families.contains(QString::fromLatin1(f))) return QString::fromLatin1(f);
        }
        return QString();
    }();
    return family;
}

}  // namespace

QFont plot_font(double point_size, bool bold) {
    QFont f;
    const QString family = plot_family();
    if (!family.isEmpty()) f.setFamily(family);
    f.setPointSizeF(point_size);
    f.setBold(bold);
    return f;
}

void apply_plot_locale(QCustomPlot* plot) {
    // The C locale writes negative numbers with '-' (U+002D) and no digit grouping.
    QLocale c(QLocale::C);
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    plot->setLocale(c);
}

}  // namespace statphys
