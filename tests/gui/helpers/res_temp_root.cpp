/*
 * Gives a test its own resource folder and the pictures to fill it with. The constructor creates
 * the directory and makes it the resource root, the write methods put files below it, and the
 * destructor resets the root before the directory is deleted. The free functions make images in
 * memory, either as pixels or as encoded bytes that a test can damage before writing.
 */
#include "helpers/res_temp_root.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <random>

#include "gui/resources.h"

namespace statphys::testing {

TempResourceRoot::TempResourceRoot(const QString& name_template)
    : dir(QDir::temp().filePath(name_template.isEmpty() ? QStringLiteral("statphys-res-XXXXXX")
                                                        : name_template)) {
    if (dir.isValid()) {
        // The write methods create no folders, so images/ has to exist before the first picture is
        // saved.
        QDir(dir.path()).mkpath(QStringLiteral("images"));
        set_resource_root(dir.path());
    }
}

TempResourceRoot::~TempResourceRoot() {
    set_resource_root({});
}

QString TempResourceRoot::file(const QString& relative) const {
    return dir.filePath(relative);
}

bool TempResourceRoot::write_image(const QString& name, const QImage& image) const {
    // JPEG has no alpha: flatten onto white so that the stored colours are the ones given.
    const bool jpeg = name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive);
    const QImage stored = jpeg ? image.convertToFormat(QImage::Format_RGB32) : image;
    // The null format lets Qt choose the encoder by the suffix; -1 is its default quality.
    return stored.save(file(QStringLiteral("images/") + name), nullptr, jpeg ? 95 : -1);
}

bool TempResourceRoot::write_bytes(const QString& relative, const QByteArray& bytes) const {
    QFile f(file(relative));
    if (!f.open(QIODevice::WriteOnly)) return false;
    // A short write or the error value -1 both differ from the size and give false.
    return f.write(bytes) == bytes.size();
}

bool TempResourceRoot::remove(const QString& relative) const {
    return QFile::remove(file(relative));
}

QImage solid_image(QSize size, QColor colour) {
    QImage image(size, QImage::Format_RGBA8888);
    image.fill(colour);
    return image;
}

QImage noise_image(QSize size) {
    QImage image(size, QImage::Format_RGBA8888);
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> channel(0, 255);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, QColor(channel(rng), channel(rng), channel(rng)));
    }
    return image;
}

QByteArray encoded(const QImage& image, const char* format, bool progressive) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    // The comparison is exact: "jpeg" or "JPG" would get neither the quality setting nor the
    // conversion.
    const bool jpeg = QByteArray(format) == "jpg";
    if (jpeg) writer.setQuality(90);
    writer.write(jpeg ? image.convertToFormat(QImage::Format_RGB32) : image);
    return bytes;
}

}  // namespace statphys::testing
