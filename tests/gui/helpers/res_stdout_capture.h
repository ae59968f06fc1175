// Collects what the process writes to its standard output (file descriptor 1) while the
// object lives. Qt messages raised meanwhile go to standard error, so that the test logger's
// own lines do not mix with the output under test.
#pragma once

#include <QStringList>
#include <QTemporaryFile>
#include <QtGlobal>

namespace statphys::testing {

class StdoutCapture {
  public:
    StdoutCapture();
    ~StdoutCapture();
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // Stops capturing (if still on) and returns the captured text split into lines, without
    // the line ends.
    QStringList lines();

  private:
    void stop();

    QTemporaryFile file;
    int saved_fd = -1;
    QtMessageHandler previous_handler = nullptr;
};

}  // namespace statphys::testing
