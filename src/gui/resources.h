// The resource root (the one directory that holds theory.pdf and images/) and the preparation
// of the pictures that the menu and authors pages show.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace statphys {

// The resource root: set explicitly (tests), or found beside the program.
QString resource_root();
// Points the resource root at `dir`; an empty text returns to finding it beside the program.
void set_resource_root(const QString& dir);
// Finds the root for a program in `app_dir`: its own resources/ folder when that holds images/
// or theory.pdf (a build tree), else ../share/statphys-lab (an installed program moved as a
// whole), else `installed_dir`, the data directory the program was built for.
QString find_resource_root(const QString& app_dir, const QString& installed_dir);

// The resource root joined with `relative`; whether the file exists is not tested.
QString resource_path(const QString& relative);
// resource_path of "images/<file_name>".
QString image_path(const QString& file_name);

// Gives alpha 0 to every pixel whose red, green and blue are all above 240; colours stay.
// `rgba` must be Format_RGBA8888.
void make_near_white_transparent(QImage& rgba);

// The largest size with the aspect ratio of `source` that fits inside `box`, never larger than
// `source` itself; each side at least one pixel.
QSize fit_inside(QSize source, QSize box);

// Resamples a Format_RGBA8888 image to `target` with a separable Lanczos-3 filter. Colours are
// filtered premultiplied by alpha, so transparent pixels lend no colour to their neighbours.
// Returns Format_RGBA8888.
QImage lanczos_resize(const QImage& rgba, QSize target);

// A picture made ready for a page, or the reason why there is none.
struct PreparedPicture {
    QPixmap pixmap;  // null when the file could not be used
    QString error;   // one line naming the file and what went wrong; empty on success
    bool ok() const { return !pixmap.isNull(); }
};

// Decodes the image file at `path`, converts it to RGBA (8 bits per channel), optionally makes
// near-white pixels transparent, shrinks it with the Lanczos filter to fit inside `box` keeping
// its aspect ratio (never enlarging it) and turns it into a pixmap.
PreparedPicture prepare_picture(const QString& path, QSize box, bool near_white_transparent);

}  // namespace statphys
