#include "helpers/res_temp_root.h"

#include <QDir>
#include <QFile>

#include "gui/resources.h"

namespace statphys::testing {

TempResourceRoot::TempResourceRoot(const QString& name_template)
    : dir(QDir::temp().filePath(name_template.isEmpty() ? QStringLiteral("statphys-res-XXXXXX")
                                                        : name_template)) {
    if (dir.isValid()) {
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
    return stored.save(file(QStringLiteral("images/") + name), nullptr, jpeg ? 95 : -1);
}

bool TempResourceRoot::write_bytes(const QString& relative, const QByteArray& bytes) const {
    QFile f(file(relative));
    if (!f.open(QIODevice::WriteOnly)) return false;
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

}  // namespace statphys::testing
