#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

/// For a test that must not hang on a FIFO: should a reader still wait for a writer after
/// five seconds, a writer comes and goes, so the reader sees the end of the file and the
/// test fails on its own checks instead of never ending. Stops when it goes out of scope.
class FifoRescue {
public:
    explicit FifoRescue(const QString &fifo)
        : m_thread([this, path = QFile::encodeName(fifo)] {
              for (int i = 0; i < 500 && !m_done; ++i)
                  usleep(10000);
              if (m_done)
                  return;
              // Succeeds only while a reader holds the FIFO open.
              const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
              if (fd >= 0)
                  ::close(fd);
          }) {}
    ~FifoRescue() {
        m_done = true;
        m_thread.join();
    }
    FifoRescue(const FifoRescue &) = delete;
    FifoRescue &operator=(const FifoRescue &) = delete;

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};
