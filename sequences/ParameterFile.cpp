#include "sequences/ParameterFile.h"

#include "common/AtomicFile.h"
#include "common/FileView.h"
#include "language/CodePage.h"
#include "sequences/LittleEndian.h"

#include <cstring>
#include <limits>

namespace ln {

namespace {

constexpr char kExtension[] = ".Par";

std::size_t CharacterCount(const std::string& utf8) {
    std::size_t count = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

// Walks a file image; every read checks that the bytes are there first.
class ImageReader {
public:
    ImageReader(const std::uint8_t* data, std::size_t size, const std::string& fileName)
        : data_(data), size_(size), fileName_(fileName) {}

    std::size_t Left() const { return size_ - pos_; }

    const std::uint8_t* Take(std::size_t count, const char* what) {
        if (count > Left())
            Fail(std::string("it ends inside ") + what);
        const std::uint8_t* at = data_ + pos_;
        pos_ += count;
        return at;
    }

    std::int32_t Count(const char* what) { return le::GetI32(Take(4, what)); }

    // How many records a count announces; the records must all be in the image.
    std::size_t Records(std::int32_t count, std::size_t recordSize, const char* what) {
        if (count <= 0)
            return 0;
        const auto n = static_cast<std::size_t>(count);
        if (n > Left() / recordSize)
            Fail(std::string("it announces ") + std::to_string(count) + " " + what +
                 " but holds only " + std::to_string(Left() / recordSize));
        return n;
    }

    std::string StringRecord(const char* what) {
        const std::uint8_t* length = Take(2, what);
        const std::size_t n = static_cast<std::size_t>(length[0] | (length[1] << 8));
        const std::uint8_t* text = Take(n, what);
        Take(1, what); // terminator, ignored
        return std::string(reinterpret_cast<const char*>(text), n);
    }

    [[noreturn]] void Fail(const std::string& why) const {
        throw ParameterFileError("File \"" + fileName_ +
                                 "\" is not a valid parameter file: " + why + ".");
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    const std::string& fileName_;
};

// The image is made into memory (EncodeParameterFile) or straight into the file
// being saved, which spares a large file a copy of itself in memory.
void Append(std::string& out, const void* bytes, std::size_t count) {
    out.append(static_cast<const char*>(bytes), count);
}

void Append(AtomicFileWriter& out, const void* bytes, std::size_t count) {
    out.Write(bytes, count);
}

template <typename Sink> void AppendCount(Sink& out, std::size_t count) {
    if (count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw ParameterFileError("Too many steps for a parameter file.");
    std::uint8_t bytes[4];
    le::PutI32(bytes, static_cast<std::int32_t>(count));
    Append(out, bytes, 4);
}

} // namespace

std::string ParameterFileTarget(const std::string& name) {
    if (CharacterCount(name) > kMaxParameterFileName)
        throw ParameterFileError("The file name is longer than " +
                                 std::to_string(kMaxParameterFileName) + " characters: \"" + name +
                                 "\".");
    const std::size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash);
    const std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
    const std::string base = file.substr(0, file.find('.'));
    return (slash == std::string::npos ? std::string() : folder + "/") + base + kExtension;
}

namespace {

template <typename Sink>
void EncodeImage(Sink& out, const TParameterSet& set,
                 const std::array<std::string, kHotKeyCount>& captions) {
    const SettingsBlockBytes block = EncodeSettingsBlock(set.Settings);
    Append(out, block.data(), block.size());
    AppendCount(out, set.ProgramSteps.size());
    for (const TProgramStep& step : set.ProgramSteps) {
        const ProgramStepBytes bytes = EncodeProgramStep(step);
        Append(out, bytes.data(), bytes.size());
    }
    AppendCount(out, set.GoNgSteps.size());
    for (const TGoNgStep& step : set.GoNgSteps) {
        const GoNgStepBytes bytes = EncodeGoNgStep(step);
        Append(out, bytes.data(), bytes.size());
    }
    for (const std::string& caption : captions) {
        if (caption.size() > 0xFFFF)
            throw ParameterFileError("A hot-key caption is too long for a parameter file.");
        const std::uint8_t length[2] = {static_cast<std::uint8_t>(caption.size() & 0xFF),
                                        static_cast<std::uint8_t>(caption.size() >> 8)};
        Append(out, length, 2);
        Append(out, caption.c_str(), caption.size() + 1); // with its terminating zero
    }
}

} // namespace

std::string EncodeParameterFile(const TParameterSet& set) {
    std::string out;
    out.reserve(kSettingsBlockSize + 8 + set.ProgramSteps.size() * kProgramStepSize +
                set.GoNgSteps.size() * kGoNgStepSize + kHotKeyCount * 16);
    EncodeImage(out, set, set.HotKeyCaptions);
    return out;
}

TParameterSet DecodeParameterFile(const std::uint8_t* data, std::size_t size,
                                  const std::string& fileName) {
    ImageReader in(data, size, fileName);
    TParameterSet set;
    set.Settings = DecodeSettingsBlock(in.Take(kSettingsBlockSize, "the settings block"));

    const std::size_t programCount =
        in.Records(in.Count("the program step count"), kProgramStepSize, "program steps");
    set.ProgramSteps.reserve(programCount);
    for (std::size_t i = 0; i < programCount; ++i)
        set.ProgramSteps.push_back(
            DecodeProgramStep(in.Take(kProgramStepSize, "the program steps")));

    const std::size_t goNgCount =
        in.Records(in.Count("the GO/NG step count"), kGoNgStepSize, "GO/NG steps");
    set.GoNgSteps.reserve(goNgCount);
    for (std::size_t i = 0; i < goNgCount; ++i) {
        TGoNgStep step = DecodeGoNgStep(in.Take(kGoNgStepSize, "the GO/NG steps"));
        step.PassFlag = 1;
        set.GoNgSteps.push_back(step);
    }

    for (std::string& caption : set.HotKeyCaptions)
        caption = in.StringRecord("the hot-key captions");
    return set;
}

std::string SaveParameterFile(const std::string& name, const TParameterSet& set, int codePage) {
    const std::string target = ParameterFileTarget(name);
    std::array<std::string, kHotKeyCount> captions;
    try {
        for (int k = 0; k < kHotKeyCount; ++k)
            captions[k] = EncodeCodePage(set.HotKeyCaptions[k], codePage);
        AtomicFileWriter file(target);
        EncodeImage(file, set, captions);
        file.Commit();
    } catch (const FileSaveError& e) {
        throw ParameterFileError(e.what());
    } catch (const std::exception& e) {
        throw ParameterFileError("Cannot create file \"" + target + "\". " + e.what());
    }
    return target;
}

TParameterSet LoadParameterFile(const std::string& name, int codePage) {
    const FileView file(name);
    if (!file.Opened())
        throw ParameterFileError("Cannot open file \"" + name + "\". " +
                                 std::strerror(file.Error()));
    TParameterSet set = DecodeParameterFile(file.Data(), file.Size(), name);
    for (std::string& caption : set.HotKeyCaptions)
        caption = DecodeCodePage(caption, codePage);
    return set;
}

} // namespace ln
