#include "gui/resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#ifndef STATPHYS_INSTALLED_RESOURCE_DIR
#define STATPHYS_INSTALLED_RESOURCE_DIR "/usr/local/share/statphys-lab"
#endif

namespace statphys {

namespace {

// Set by tests to play missing and broken files; the program itself never sets it.
QString explicit_root;

bool holds_resources(const QString& dir) {
    const QDir d(dir);
    return QFileInfo(d.filePath(QStringLiteral("images"))).isDir() ||
           QFileInfo::exists(d.filePath(QStringLiteral("theory.pdf")));
}

constexpr double LANCZOS_A = 3.0;

double lanczos3(double x) {
    x = std::abs(x);
    if (x < 1e-12) return 1.0;
    if (x >= LANCZOS_A) return 0.0;
    const double px = std::numbers::pi * x;
    return LANCZOS_A * std::sin(px) * std::sin(px / LANCZOS_A) / (px * px);
}

// The source pixels and normalised weights that make up one destination pixel.
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

// Weights of a one-dimensional Lanczos resampling from `src` to `dst` pixels. When shrinking,
// the kernel is stretched by the reduction factor so that it averages over every source pixel
// it covers instead of skipping some (which would alias fine detail). Taps that would fall
// outside the image are dropped and the rest renormalised, so edges keep their colour.
std::vector<Taps> lanczos_taps(int src, int dst) {
    const double scale = static_cast<double>(dst) / src;
    const double stretch = std::min(scale, 1.0);
    const double support = LANCZOS_A / stretch;
    std::vector<Taps> taps(static_cast<size_t>(dst));
    for (int i = 0; i < dst; ++i) {
        const double centre = (i + 0.5) / scale;
        const int lo = std::max(0, static_cast<int>(std::floor(centre - support)));
        const int hi = std::min(src, static_cast<int>(std::ceil(centre + support)));
        Taps& t = taps[static_cast<size_t>(i)];
        t.first = lo;
        double sum = 0.0;
        for (int j = lo; j < hi; ++j) {
            const double w = lanczos3((j + 0.5 - centre) * stretch);
            t.weights.push_back(static_cast<float>(w));
            sum += w;
        }
        if (std::abs(sum) > 1e-12) {
            for (float& w : t.weights) w = static_cast<float>(w / sum);
        }
    }
    return taps;
}

// Whether JPEG data run from the start-of-image marker through to the end-of-image marker.
// The decoder fills whatever a cut-off file lacks with grey and reports success, so a
// photograph that was copied only in part would show as a grey block; walking the markers is
// what tells such a file from a whole one. Segments are skipped by their stated lengths; after
// each start-of-scan the entropy-coded data run until the next marker that is neither a
// stuffed 0xFF00 nor a restart marker.
bool jpeg_data_complete(const QByteArray& data) {
    const auto n = static_cast<qsizetype>(data.size());
    const auto at = [&data](qsizetype i) { return static_cast<uchar>(data[i]); };
    if (n < 4 || at(0) != 0xFF || at(1) != 0xD8) return false;
    qsizetype i = 2;
    while (i + 1 < n) {
        if (at(i) != 0xFF) return false;
        const uchar marker = at(i + 1);
        if (marker == 0xFF) {  // fill byte before a marker
            ++i;
            continue;
        }
        i += 2;
        if (marker == 0xD9) return true;                                     // end of image
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (i + 2 > n) return false;
        const qsizetype length = (qsizetype{at(i)} << 8) | at(i + 1);
        if (length < 2 || i + length > n) return false;
        i += length;
        if (marker != 0xDA) continue;
        // Entropy-coded data of the scan.
        for (;;) {
            if (i + 1 >= n) return false;
            if (at(i) == 0xFF) {
                const uchar next = at(i + 1);
                if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                    i += 2;
                    continue;
                }
                if (next != 0xFF) break;  // the marker that ends the scan
            }
            ++i;
        }
    }
    return false;
}

}  // namespace

QString find_resource_root(const QString& app_dir, const QString& installed_dir) {
    const QDir app(app_dir);
    const QString beside = QDir::cleanPath(app.filePath(QStringLiteral("resources")));
    if (holds_resources(beside)) return beside;
    const QString relocated =
        QDir::cleanPath(app.filePath(QStringLiteral("../share/statphys-lab")));
    if (holds_resources(relocated)) return relocated;
    return installed_dir;
}

QString resource_root() {
    if (!explicit_root.isEmpty()) return explicit_root;
    return find_resource_root(QCoreApplication::applicationDirPath(),
                              QStringLiteral(STATPHYS_INSTALLED_RESOURCE_DIR));
}

void set_resource_root(const QString& dir) {
    explicit_root = dir;
}

QString resource_path(const QString& relative) {
    return QDir(resource_root()).filePath(relative);
}

QString image_path(const QString& file_name) {
    return resource_path(QStringLiteral("images/") + file_name);
}

void make_near_white_transparent(QImage& rgba) {
    Q_ASSERT(rgba.format() == QImage::Format_RGBA8888);
    for (int y = 0; y < rgba.height(); ++y) {
        uchar* p = rgba.scanLine(y);
        for (int x = 0; x < rgba.width(); ++x, p += 4) {
            if (p[0] > 240 && p[1] > 240 && p[2] > 240) p[3] = 0;
        }
    }
}

QSize fit_inside(QSize source, QSize box) {
    if (source.isEmpty()) return source;
    const double scale = std::min({1.0, static_cast<double>(box.width()) / source.width(),
                                   static_cast<double>(box.height()) / source.height()});
    if (scale >= 1.0) return source;
    const int w = std::max(1, static_cast<int>(std::lround(source.width() * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(source.height() * scale)));
    return {std::min(w, box.width()), std::min(h, box.height())};
}

QImage lanczos_resize(const QImage& rgba, QSize target) {
    Q_ASSERT(rgba.format() == QImage::Format_RGBA8888);
    const int sw = rgba.width();
    const int sh = rgba.height();
    const int dw = target.width();
    const int dh = target.height();
    if (rgba.isNull() || dw <= 0 || dh <= 0) return {};
    if (sw == dw && sh == dh) return rgba;

    // Premultiplied floats: a fully transparent pixel (for example a white background made
    // transparent) then contributes nothing to the colour of its opaque neighbours.
    std::vector<float> src(static_cast<size_t>(sw) * sh * 4);
    for (int y = 0; y < sh; ++y) {
        const uchar* p = rgba.constScanLine(y);
        float* q = &src[static_cast<size_t>(y) * sw * 4];
        for (int x = 0; x < sw; ++x, p += 4, q += 4) {
            const float a = p[3] / 255.0f;
            q[0] = p[0] * a;
            q[1] = p[1] * a;
            q[2] = p[2] * a;
            q[3] = p[3];
        }
    }

    // Horizontal pass: sw x sh -> dw x sh.
    const std::vector<Taps> htaps = lanczos_taps(sw, dw);
    std::vector<float> mid(static_cast<size_t>(dw) * sh * 4, 0.0f);
    for (int y = 0; y < sh; ++y) {
        const float* row = &src[static_cast<size_t>(y) * sw * 4];
        float* out = &mid[static_cast<size_t>(y) * dw * 4];
        for (int x = 0; x < dw; ++x) {
            const Taps& t = htaps[static_cast<size_t>(x)];
            float acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const float* s = row + (static_cast<size_t>(t.first) + k) * 4;
                const float w = t.weights[k];
                for (int c = 0; c < 4; ++c) acc[c] += w * s[c];
            }
            for (int c = 0; c < 4; ++c) out[x * 4 + c] = acc[c];
        }
    }

    // Vertical pass: dw x sh -> dw x dh, then back to straight 8-bit RGBA. The filter's
    // negative lobes can overshoot, so every channel is clamped, colour to its alpha.
    const std::vector<Taps> vtaps = lanczos_taps(sh, dh);
    QImage result(dw, dh, QImage::Format_RGBA8888);
    for (int y = 0; y < dh; ++y) {
        const Taps& t = vtaps[static_cast<size_t>(y)];
        uchar* out = result.scanLine(y);
        for (int x = 0; x < dw; ++x, out += 4) {
            float acc[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < t.weights.size(); ++k) {
                const float* s = &mid[((static_cast<size_t>(t.first) + k) * dw + x) * 4];
                const float w = t.weights[k];
                for (int c = 0; c < 4; ++c) acc[c] += w * s[c];
            }
            const float alpha = std::clamp(acc[3], 0.0f, 255.0f);
            const auto a8 = static_cast<uchar>(std::lround(alpha));
            out[3] = a8;
            for (int c = 0; c < 3; ++c) {
                float v = 0.0f;
                if (a8 > 0) v = std::clamp(acc[c], 0.0f, alpha) * 255.0f / alpha;
                out[c] = static_cast<uchar>(std::lround(std::clamp(v, 0.0f, 255.0f)));
            }
        }
    }
    return result;
}

PreparedPicture prepare_picture(const QString& path, QSize box, bool near_white_transparent) {
    PreparedPicture result;
    const auto fail = [&](const QString& why) {
        QString line = QDir::toNativeSeparators(path) + QStringLiteral(": ") + why;
        line.replace(QLatin1Char('\n'), QLatin1Char(' '))
            .replace(QLatin1Char('\r'), QLatin1Char(' '));
        result.error = line;
        return result;
    };

    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Asked before reading: once it has read, the reader no longer names the format.
    const QByteArray format = reader.format();
    QImage image = reader.read();
    if (image.isNull()) {
        return fail(reader.errorString());
    }
    if (format == "jpeg" || format == "jpg") {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return fail(file.errorString());
        if (!jpeg_data_complete(file.readAll())) {
            return fail(QStringLiteral("the JPEG data end before the picture is complete"));
        }
    }
    image = image.convertToFormat(QImage::Format_RGBA8888);
    if (image.isNull()) return fail(QStringLiteral("cannot convert the image to RGBA"));

    if (near_white_transparent) make_near_white_transparent(image);

    const QSize target = fit_inside(image.size(), box);
    if (target != image.size()) image = lanczos_resize(image, target);

    result.pixmap = QPixmap::fromImage(image);
    if (result.pixmap.isNull()) return fail(QStringLiteral("cannot make a pixmap of the image"));
    return result;
}

}  // namespace statphys
