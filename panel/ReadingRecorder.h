// Recording every status reply the panel shows into a CSV file, for as long
// as the user wants, whatever the charts still hold. Each row is handed to
// the system before the next reply comes (so a crash of the program loses at
// most the row being written), and a write that fails (a full disk, the
// folder removed) ends the recording with one message, keeping what was
// written.
#pragma once

#include "panel/PanelModel.h"
#include "sequences/PanelListener.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace ln {

constexpr const char* kReadingCsvHeader =
    "time,seconds,voltage,current,voltage_set,current_set,output,regulation";

// The file could not be opened or written; what() is the text for the user.
class RecordingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ReadingRecorder : private IPanelListener {
public:
    using WallClock = std::function<std::chrono::system_clock::time_point()>;

    // Listens to the model while it records; the model must outlive it.
    explicit ReadingRecorder(
        PanelModel& model, const IMonotonicClock& clock = SteadyMonotonicClock::Instance(),
        WallClock wallClock = [] { return std::chrono::system_clock::now(); });
    ~ReadingRecorder() override;
    ReadingRecorder(const ReadingRecorder&) = delete;
    ReadingRecorder& operator=(const ReadingRecorder&) = delete;

    // Appends to fileName (the header first when the file is new or empty).
    // Throws RecordingError; nothing changes then.
    void Start(const std::string& fileName);
    void Stop();
    bool Recording() const { return fd_ >= 0; }
    std::int64_t Rows() const { return rows_; }
    const std::string& FileName() const { return fileName_; }

    // The recording started, stopped or wrote a row.
    std::function<void()> Changed;
    // A write failed and the recording stopped; called once with the text.
    std::function<void(const std::string& text)> Failed;

    // The row a status reply gives, without its newline.
    std::string Row(std::chrono::system_clock::time_point when, double seconds) const;

private:
    void StatusShown(double voltage, double current) override;
    bool WriteAll(const std::string& bytes);
    void Fail(const std::string& reason);
    void Notify() {
        if (Changed)
            Changed();
    }

    PanelModel& model_;
    const IMonotonicClock& clock_;
    WallClock wallClock_;
    int fd_ = -1;
    std::string fileName_;
    std::int64_t rows_ = 0;
    IMonotonicClock::time_point began_{};
};

} // namespace ln
