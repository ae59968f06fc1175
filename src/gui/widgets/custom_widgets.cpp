/*
 * Provides a check box that changes state on the press, and a style sheet for combo and spin boxes
 * whose arrows are drawn at run time. The style sheet refers to the arrows by file path, so
 * list_and_spin_style goes through arrow_image_path, whose first call draws the images and saves
 * them in a temporary directory that later calls share.
 */
#include "gui/widgets/custom_widgets.h"

#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>

namespace statphys {

// Every mouse button toggles, since the event's button is not examined. Listeners hear of it
// through the toggled signal from setChecked; clicked is not emitted, as the base handlers are
// bypassed.
void WinCheckBox::mousePressEvent(QMouseEvent* event) {
    // The base class would only arm the button here and toggle on a completed click.
    setChecked(!isChecked());
    update();
    event->accept();
}

// The press has already made the change, so the release is consumed without reaching the base
// class.
void WinCheckBox::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

namespace {

// Draws one triangle, 10 × 6 logical pixels, at `scale` device pixels per logical pixel.
QImage arrow_image(bool up, int scale) {
    QImage img(10 * scale, 6 * scale, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Lets the path below keep logical coordinates: at scale 2 the image is 20 × 12 and the upper
    // tip (5, 0.5) lands on (10, 1).
    p.scale(scale, scale);
    QPainterPath tri;
    if (up) {
        tri.moveTo(0.5, 5.5);
        tri.lineTo(9.5, 5.5);
        tri.lineTo(5.0, 0.5);
    } else {
        tri.moveTo(0.5, 0.5);
        tri.lineTo(9.5, 0.5);
        tri.lineTo(5.0, 5.5);
    }
    tri.closeSubpath();
    p.fillPath(tri, QColor(0x44, 0x44, 0x44));
    return img;
}

}  // namespace

QString arrow_image_path(bool up) {
    // One directory for the process's lifetime; style sheets read the files whenever a
    // control is polished.
    static QTemporaryDir dir;
    static bool written = false;
    // Both directions are written together, so either path can be asked for first. The flag has no
    // lock, so calls belong on one thread.
    if (!written && dir.isValid()) {
        for (const bool u : {true, false}) {
            const QString base =
                dir.filePath(u ? QStringLiteral("arrow_up") : QStringLiteral("arrow_down"));
            arrow_image(u, 1).save(base + QStringLiteral(".png"));
            // Qt picks the @2x file by itself on high-density screens, so callers need only the
            // plain name.
            arrow_image(u, 2).save(base + QStringLiteral("@2x.png"));
        }
        written = true;
    }
    // A backslash is an escape character in a style sheet, so the path must use forward slashes.
    return QDir::fromNativeSeparators(
        dir.filePath(up ? QStringLiteral("arrow_up.png") : QStringLiteral("arrow_down.png")));
}

// %1 is the down arrow, used by both controls, and %2 the up arrow. One arg call fills both, so a
// percent sequence inside the first path is not taken for a marker.
QString list_and_spin_style() {
    return QStringLiteral(
               "QComboBox, QSpinBox { font-size:16pt; min-width:140px; padding:3px; "
               "border:1px solid #bbb; border-radius:3px; background:white; color:#1a1a1a; }"
               "QComboBox { padding-right:28px; }"
               "QComboBox::drop-down { subcontrol-origin:padding; subcontrol-position:center "
               "right; width:26px; border-left:1px solid #ccc; }"
               "QComboBox::down-arrow { image:url(%1); width:10px; height:6px; }"
               "QComboBox QAbstractItemView { background:white; color:#1a1a1a; "
               "selection-background-color:#3271a8; selection-color:white; outline:0; }"
               "QSpinBox { padding-right:28px; }"
               "QSpinBox::up-button, QSpinBox::down-button { subcontrol-origin:border; "
               "width:26px; border-left:1px solid #ccc; background:#f4f4f4; }"
               "QSpinBox::up-button { subcontrol-position:top right; "
               "border-bottom:1px solid #ddd; border-top-right-radius:3px; }"
               "QSpinBox::down-button { subcontrol-position:bottom right; "
               "border-bottom-right-radius:3px; }"
               "QSpinBox::up-button:hover, QSpinBox::down-button:hover { background:#e4e9f0; }"
               "QSpinBox::up-arrow { image:url(%2); width:10px; height:6px; }"
               "QSpinBox::down-arrow { image:url(%1); width:10px; height:6px; }")
        .arg(arrow_image_path(false), arrow_image_path(true));
}

}  // namespace statphys
