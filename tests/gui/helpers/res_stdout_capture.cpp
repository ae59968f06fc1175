/*
 * Points file descriptor 1 at a temporary file, so that both stdio output and direct writes to the
 * descriptor are caught. Stopping restores the descriptor and the Qt message handler, whether
 * lines() or the destructor does it.
 */
#include "helpers/res_stdout_capture.h"

#include <unistd.h>

#include <cstdio>

namespace statphys::testing {

namespace {

void to_stderr(QtMsgType, const QMessageLogContext&, const QString& message) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
}

}  // namespace

StdoutCapture::StdoutCapture() {
    if (!file.open()) qFatal("cannot create a file to capture standard output");
    // Text buffered before the capture would otherwise be written into the file.
    std::fflush(stdout);
    saved_fd = ::dup(STDOUT_FILENO);
    ::dup2(file.handle(), STDOUT_FILENO);
    previous_handler = qInstallMessageHandler(to_stderr);
}

StdoutCapture::~StdoutCapture() {
    stop();
}

void StdoutCapture::stop() {
    if (saved_fd < 0) return;
    std::fflush(stdout);
    ::dup2(saved_fd, STDOUT_FILENO);
    ::close(saved_fd);
    // Marks the capture as over: the destructor's stop() after lines() then returns at once.
    saved_fd = -1;
    qInstallMessageHandler(previous_handler);
}

QStringList StdoutCapture::lines() {
    stop();
    file.seek(0);
    QString text = QString::fromUtf8(file.readAll());
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    if (text.isEmpty()) return {};
    return text.split(QLatin1Char('\n'));
}

}  // namespace statphys::testing
