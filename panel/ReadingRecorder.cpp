#include "panel/ReadingRecorder.h"

#include "common/IsoTime.h"
#include "core/SupplyStatus.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ln {
namespace {

std::string SystemText(int error) {
    return std::strerror(error);
}

} // namespace

ReadingRecorder::ReadingRecorder(PanelModel& model, const IMonotonicClock& clock,
                                 WallClock wallClock)
    : model_(model), clock_(clock), wallClock_(std::move(wallClock)) {}

ReadingRecorder::~ReadingRecorder() {
    if (Recording()) {
        model_.RemoveListener(this);
        ::close(fd_);
    }
}

void ReadingRecorder::Start(const std::string& fileName) {
    Stop();
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0)
        throw RecordingError("Cannot record into \"" + fileName + "\": " + SystemText(errno));
    struct stat info {};
    fd_ = fd;
    if (::fstat(fd, &info) == 0 && info.st_size == 0 &&
        !WriteAll(std::string(kReadingCsvHeader) + "\n")) {
        const int error = errno;
        ::close(fd);
        fd_ = -1;
        throw RecordingError("Cannot record into \"" + fileName + "\": " + SystemText(error));
    }
    fileName_ = fileName;
    rows_ = 0;
    began_ = clock_.Now();
    model_.AddListener(this);
    Notify();
}

void ReadingRecorder::Stop() {
    if (!Recording())
        return;
    model_.RemoveListener(this);
    ::close(fd_);
    fd_ = -1;
    Notify();
}

std::string ReadingRecorder::Row(std::chrono::system_clock::time_point when, double seconds) const {
    const PanelDisplays& shown = model_.Displays();
    using core::Regulation;
    const Regulation regulation = model_.LampOn(LampId::CV)      ? Regulation::ConstantVoltage
                                  : model_.LampOn(LampId::CC)    ? Regulation::ConstantCurrent
                                  : model_.LampOn(LampId::Unreg) ? Regulation::Unregulated
                                                                 : Regulation::None;
    char row[256];
    std::snprintf(row, sizeof row, "%s,%.3f,%.3f,%.3f,%.3f,%.3f,%s,%s", IsoTime(when).c_str(),
                  seconds, shown.Voltage, shown.Current, shown.PresetV, shown.PresetA,
                  model_.SwitchOn(SwitchId::Run) ? "on" : "off",
                  core::RegulationShortName(regulation));
    return row;
}

void ReadingRecorder::StatusShown(double, double) {
    const double seconds = std::chrono::duration<double>(clock_.Now() - began_).count();
    if (!WriteAll(Row(wallClock_(), seconds) + "\n")) {
        Fail(SystemText(errno));
        return;
    }
    // A file whose folder was removed takes writes that nobody will ever read.
    struct stat info {};
    if (::fstat(fd_, &info) == 0 && info.st_nlink == 0) {
        Fail("the file was removed");
        return;
    }
    ++rows_;
    Notify();
}

bool ReadingRecorder::WriteAll(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void ReadingRecorder::Fail(const std::string& reason) {
    const std::string text = "Recording into \"" + fileName_ + "\" stopped after " +
                             std::to_string(rows_) + " rows: " + reason + ".";
    Stop();
    if (Failed)
        Failed(text);
}

} // namespace ln
