// A temporary resource root for tests: a fresh directory with an images/ folder that is the
// program's resource root while the object lives.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

namespace statphys::testing {

class TempResourceRoot {
  public:
    // `name_template` is a file name pattern ending in XXXXXX (QTemporaryDir), placed in the
    // system's temporary folder; empty gives a plain name.
    explicit TempResourceRoot(const QString& name_template = {});
    ~TempResourceRoot();
    TempResourceRoot(const TempResourceRoot&) = delete;
    TempResourceRoot& operator=(const TempResourceRoot&) = delete;

    bool isValid() const { return dir.isValid(); }
    QString path() const { return dir.path(); }
    // `relative` under the root, e.g. "theory.pdf" or "images/rus.png".
    QString file(const QString& relative) const;

    // Writes images/<name>; the format follows the suffix (.png, .jpg).
    bool write_image(const QString& name, const QImage& image) const;
    // Writes raw bytes to `relative` under the root (broken images, a stand-in theory.pdf).
    bool write_bytes(const QString& relative, const QByteArray& bytes) const;
    bool remove(const QString& relative) const;

  private:
    QTemporaryDir dir;
};

// A Format_RGBA8888 image of one colour.
QImage solid_image(QSize size, QColor colour);

// An opaque image of random colours (fixed seed): compressed, most of its bytes are pixel
// data, so cutting the file short cuts into the picture itself.
QImage noise_image(QSize size);

// `image` encoded as `format` ("jpg" or "png"); a progressive JPEG when asked.
QByteArray encoded(const QImage& image, const char* format, bool progressive = false);

}  // namespace statphys::testing
