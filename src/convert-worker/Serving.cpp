#include "Serving.h"

#include "DiskCacheFolder.h"
#include "FrameChannel.h"
#include "IconMaker.h"
#include "LibraryWords.h"
#include "Magick.h"

#include "convert/WorkerMessages.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// Far more than the largest photo takes; a picture that takes longer is one to give up on.
constexpr unsigned kSecondsPerPicture = 120;
// The file buffer kept between pictures: larger than a phone's photo, far below the largest.
constexpr std::size_t kKeptFileBytes = 32u << 20;
// The least a file is first read into, when it says it is smaller (or says nothing, a pipe's).
constexpr std::uint64_t kLeastFileBuffer = 256u << 10;

int g_out = STDOUT_FILENO;
volatile std::sig_atomic_t g_pictureInHand = 0;
// Built before any deadline is set, because a signal handler can only write what exists.
std::string g_timeUpFrame;
std::string g_timeUpLine;

void writeFromHandler(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        const ssize_t wrote = ::write(fd, bytes, size);
        if (wrote <= 0)
            return;
        bytes += wrote;
        size -= std::size_t(wrote);
    }
}

extern "C" void giveUpOnTime(int) {
    writeFromHandler(g_out, g_timeUpFrame.data(), g_timeUpFrame.size());
    writeFromHandler(STDERR_FILENO, g_timeUpLine.data(), g_timeUpLine.size());
    DiskCacheFolder::removeFromHandler();
    _exit(kGaveUp);
}

void giveUpOnFatalError(ExceptionType severity, const char* reason, const char* description) {
    ::alarm(0);
    const LibraryReport report{severity, plainWords(reason, description)};
    if (g_pictureInHand)
        writeFully(g_out, Outcome::failed(report.isResourceLimit() ? worker::Reason::OutOfMemory
                                                                   : worker::Reason::Failed,
                                          report.words)
                              .frame());
    writeFully(STDERR_FILENO, "brindlewick-convert: " + report.words + "\n");
    DiskCacheFolder::removeFromHandler();
    _exit(kGaveUp);
}

// The time one picture may take, from its File until its answer is ready.
class PictureDeadline {
public:
    PictureDeadline() {
        g_pictureInHand = 1;
        ::alarm(kSecondsPerPicture);
    }
    ~PictureDeadline() {
        ::alarm(0);
        g_pictureInHand = 0;
    }
    PictureDeadline(const PictureDeadline&) = delete;
    PictureDeadline& operator=(const PictureDeadline&) = delete;
};

// A picture between its Request and its File.
struct Picture {
    std::optional<worker::Request> request; // nothing when the Request could not be read
    std::uint64_t received = 0;
};

// The bytes of the pictures that come as open files, kept from one picture to the next: a
// picture costs no fresh memory when the last was as large, and none is cleared only to be
// overwritten.
class FileBuffer {
public:
    char* data() { return m_bytes.get(); }
    std::size_t size() const { return m_size; }
    // Room for at least `size` bytes, the first `kept` of them as they were.
    void grow(std::size_t size, std::size_t kept) {
        if (size <= m_size)
            return;
        std::unique_ptr<char[]> larger(new char[size]); // not cleared
        if (kept > 0)
            std::memcpy(larger.get(), m_bytes.get(), kept);
        m_bytes = std::move(larger);
        m_size = size;
    }

    // Gives the memory back after a picture far larger than most, rather than holding it for
    // the rest of the run.
    void giveBackAbove(std::size_t size) {
        if (m_size > size) {
            m_bytes.reset();
            m_size = 0;
        }
    }

private:
    std::unique_ptr<char[]> m_bytes;
    std::size_t m_size = 0;
};

// The picture that came as an open file: no more than kLargestPicture is taken, so that no
// sender can make the worker hold more, and a file that is larger (or grows while it is read)
// is only known to be. Read with
// pread where it can be, so that the file's offset, which the program shares, does not matter.
// Gives the bytes, in `buffer`; "" in readProblem, or why the file could not be read.
std::string_view takeFile(Picture& picture, int file, FileBuffer& buffer,
                          std::string& readProblem) {
    constexpr std::uint64_t kMost = worker::kLargestPicture + 1; // one more tells "too large"
    // Its size now, and one byte more to see it end (or grow) in the same pass.
    struct stat info {};
    const std::uint64_t expected = ::fstat(file, &info) == 0 ? std::uint64_t(info.st_size) : 0;
    buffer.grow(std::size_t(std::clamp<std::uint64_t>(expected + 1, kLeastFileBuffer, kMost)), 0);
    bool seekable = true;
    for (;;) {
        if (picture.received == buffer.size()) {
            if (picture.received >= kMost)
                break;
            buffer.grow(std::size_t(std::min<std::uint64_t>(2 * buffer.size(), kMost)),
                        std::size_t(picture.received));
        }
        char* at = buffer.data() + picture.received;
        const std::size_t room = buffer.size() - std::size_t(picture.received);
        ssize_t got = seekable ? ::pread(file, at, room, off_t(picture.received)) : -1;
        if (got < 0 && errno == ESPIPE)
            seekable = false; // a pipe, say: read as it comes
        if (!seekable)
            got = ::read(file, at, room);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            readProblem = std::strerror(errno);
            break;
        }
        if (got == 0)
            break;
        picture.received += std::uint64_t(got);
    }
    if (picture.received > worker::kLargestPicture)
        return {};
    return {buffer.data(), std::size_t(picture.received)};
}

Outcome answerFor(const Picture& picture, std::string_view bytes) {
    if (!picture.request)
        return Outcome::failed(worker::Reason::BadRequest, "its request could not be read");
    if (picture.received > worker::kLargestPicture)
        return Outcome::failed(worker::Reason::TooLarge,
                               "more than " + std::to_string(worker::kLargestPicture >> 20) +
                                   " MiB");
    PictureDeadline deadline;
    return makeIcon(*picture.request, bytes);
}

// The icon of a picture read shrunk straight from its open file, or nothing when it is to be
// read whole.
std::optional<Outcome> shrunkFromFile(const Picture& picture, int file) {
    if (!picture.request)
        return std::nullopt;
    PictureDeadline deadline;
    return makeIconFromFile(*picture.request, file);
}

// The program is told, as far as it still listens, and the worker ends: after something that
// is not the conversation there is no telling what the next bytes mean.
int refuseInput(int out, const std::string& why) {
    writeFully(out, Outcome::failed(worker::Reason::BadRequest, why).frame());
    return kBrokenInput;
}

std::string helloFrame() {
    return worker::encodeHello({MagickGetVersion(nullptr)});
}
} // namespace

void answerEvenWhenGivingUp(int out) {
    g_out = out;
    const std::string tooLong =
        "it took longer than " + std::to_string(kSecondsPerPicture) + " seconds";
    g_timeUpFrame = Outcome::failed(worker::Reason::Failed, tooLong).frame();
    g_timeUpLine = "brindlewick-convert: gave up on a picture: " + tooLong + "\n";
    struct sigaction action {};
    action.sa_handler = giveUpOnTime;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    SetFatalErrorHandler(giveUpOnFatalError);
}

int serve(int in, int out) {
    if (!writeFully(out, helloFrame()))
        return kEndedCleanly;
    FrameInput input(in);
    std::optional<Picture> picture; // between a Request and its File
    FileBuffer fileBuffer;
    worker::Frame frame;
    for (;;) {
        switch (input.next(frame)) {
        case FrameInput::Status::Ended:
            // Input that ends inside a picture was cut short, not finished.
            return picture ? kBrokenInput : kEndedCleanly;
        case FrameInput::Status::CutShort:
            return kBrokenInput; // no one is left to tell
        case FrameInput::Status::Broken:
            return refuseInput(out, "what came in is not a row of frames");
        case FrameInput::Status::Frame:
            break;
        }
        switch (frame.kind) {
        case worker::Kind::Request:
            if (picture)
                return refuseInput(out, "a Request came before the last picture's File");
            picture.emplace();
            picture->request = worker::decodeRequest(frame);
            break;
        case worker::Kind::File: {
            if (!picture)
                return refuseInput(out, "a File came outside a Request of its own");
            const int file = input.takeFile();
            if (file < 0)
                return refuseInput(out, "a File came without an open file");
            // A large PNG or TIFF is read shrunk straight from its file; everything else is
            // read whole first.
            std::optional<Outcome> answer = shrunkFromFile(*picture, file);
            if (!answer) {
                std::string readProblem;
                const std::string_view bytes = takeFile(*picture, file, fileBuffer, readProblem);
                answer = readProblem.empty()
                             ? answerFor(*picture, bytes)
                             : Outcome::failed(worker::Reason::Unreadable, readProblem);
            }
            ::close(file);
            picture.reset();
            fileBuffer.giveBackAbove(kKeptFileBytes);
            if (!writeFully(out, answer->frame()))
                return kEndedCleanly; // the program has gone; there is no one left to answer
            break;
        }
        case worker::Kind::Hello:
        case worker::Kind::Icon:
        case worker::Kind::Failure:
            return refuseInput(out, "a frame only a worker sends came in");
        }
    }
}
